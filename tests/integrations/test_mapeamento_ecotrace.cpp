// The slaughter-traceability column mappings: the eight lists as built at load, look-up by
// column name, and their teardown.
#include "integrations/UMapeamentoEcotrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test here reads the global list pointers, which hold nothing until Initialization has run,
// so the build happens once before the first test and not once per test.
class Loaded : public ::testing::Environment {
public:
    void SetUp() override { UMapeamentoEcotrace::Initialization(); }
    void TearDown() override { UMapeamentoEcotrace::Finalization(); }
};
// The call runs while the program's statics are being set up, before the tests are run. The
// framework takes ownership of the environment, so nothing here deletes it.
const auto* const loaded = ::testing::AddGlobalTestEnvironment(new Loaded);

using T = TJSONTipoCampo;

struct Esperado {
    const char* nome;
    // This is the address of the global pointer and not the pointer itself. The table is filled
    // before the lists are built, so a copy taken then would be null. Dereferencing at the time of
    // use gives the current list, also after an unload and a new load.
    TDeDadosParaJSONList* const* lista;
    int entradas;
    const char* primeiraColuna;
    const char* primeiroCampo;
    T primeiroTipo;
    const char* ultimaColuna;
    const char* ultimoCampo;
    T ultimoTipo;
};

// Each row fixes the length and both ends of one list. An entry added, dropped or moved to an end
// shows up here, while a swap of two inner entries would not.
const Esperado kListas[] = {
    {"MapaEscalaAbate", &MapaEscalaAbate, 36, "NUMERO_ORDEM_PRODUCAO", "nr_op", T::tpString, "NUMERO_MONITORAMENTO_TAC",
     "id_monitoramento", T::tpString},
    {"MapaNotaProdutor", &MapaNotaProdutor, 3, "CHAVE_ACESSO", "chave", T::tpString, "SERIE", "serie", T::tpString},
    {"MapaClassificacaoCarcaca", &MapaClassificacaoCarcaca, 23, "id_acabamento", "in_id_acabamento", T::tpInteger,
     "cod_barra_ind", "in_cod_barra_ind", T::tpString},
    {"MapaPesagemCarcaca", &MapaPesagemCarcaca, 5, "DATA_ABATE", "in_dt_abate", T::tpDate, "ID_LOTE_ECOTRACE",
     "in_nr_lote_abate", T::tpString},
    {"MapaPesagemCarcacaSemLote", &MapaPesagemCarcacaSemLote, 4, "DATA_ABATE", "in_dt_abate", T::tpDate, "PESO",
     "in_peso", T::tpNumeric},
    {"MapaCarcacaLote", &MapaCarcacaLote, 4, "DATA_ABATE", "in_dt_abate", T::tpDate, "ID_LOTE_ECOTRACE",
     "in_nr_lote_abate", T::tpString},
    {"MapaFornecedorLote", &MapaFornecedorLote, 8, "data_abate", "v_dt_abate", T::tpDate, "id_escala_abate",
     "v_nr_escala_abate", T::tpInteger},
    {"MapaLadoCarcaca", &MapaLadoCarcaca, 4, "dt_abate", "in_dt_abate", T::tpDate, "nr_lado", "in_nr_lado",
     T::tpInteger},
};

void ExpectEntry(const TDeDadosParaJSONList& l, int i, const char* coluna, const char* campo, T tipo)
{
    // The assertion leaves only this function, not the calling test. It has to come first because
    // the lines below go through the pointer.
    ASSERT_NE(l.Objects(i), nullptr);
    EXPECT_EQ(l.Strings(i), coluna);
    EXPECT_EQ(l.Objects(i)->NomeColunaDataSet(), coluna);
    EXPECT_EQ(l.Objects(i)->NomeColunaAPI(), campo);
    EXPECT_EQ(l.Objects(i)->TipoDoCampoJSON(), tipo);
}

TEST(MapeamentoEcotrace, EachListHasItsEntriesInOrder)
{
    for (const Esperado& e : kListas) {
        // ExpectEntry fails on the same lines for all the lists, so the trace adds the list's name
        // to the message.
        SCOPED_TRACE(e.nome);
        const TDeDadosParaJSONList* l = *e.lista;
        ASSERT_NE(l, nullptr);
        // The count is asserted before the ends are read: with 5 entries the last index is 4, and
        // a shorter list would be read past its end.
        ASSERT_EQ(l->Count(), e.entradas);
        ExpectEntry(*l, 0, e.primeiraColuna, e.primeiroCampo, e.primeiroTipo);
        ExpectEntry(*l, l->Count() - 1, e.ultimaColuna, e.ultimoCampo, e.ultimoTipo);
        // The string of each item is its entry's column name.
        for (int i = 0; i < l->Count(); ++i) EXPECT_EQ(l->Strings(i), l->Objects(i)->NomeColunaDataSet());
    }
    // Two inner positions are sampled as well, since the table covers only the ends.
    ExpectEntry(*MapaEscalaAbate, 20, "QUANTIDADE", "qtde", T::tpInteger);
    ExpectEntry(*MapaClassificacaoCarcaca, 5, "id_destino_mercado", "in_id_destino_mercado", T::tpNumeric);
}

TEST(MapeamentoEcotrace, BlankColumnsAreReachedByIndexOnly)
{
    const TDeDadosParaJSONList& l = *MapaEscalaAbate;
    // Several entries share the column name " ", and the look-up returns the lowest index, 6. The
    // later ones can be found only by walking the list, as the loop below does.
    EXPECT_EQ(l.IndexOf(" "), 6);
    EXPECT_EQ(l.Objects(l.IndexOf(" "))->NomeColunaAPI(), "faz_num_lar_lau");
    std::vector<std::string> campos;
    for (int i = 0; i < l.Count(); ++i)
        if (l.Strings(i) == " ") campos.push_back(l.Objects(i)->NomeColunaAPI());
    EXPECT_EQ(campos, (std::vector<std::string>{"faz_num_lar_lau", "faz_num_licenca_ambiental",
                                                "faz_num_licenca_operacao", "faz_num_sisbov", "dt_alteracao_escala"}));
    // The type is read by position, as a look-up of " " would give entry 6 instead.
    EXPECT_EQ(l.Objects(34)->TipoDoCampoJSON(), T::tpDate);
}

TEST(MapeamentoEcotrace, LookUpByColumnNameIgnoresCase)
{
    // The database answers with upper-case column names.
    EXPECT_EQ(MapaClassificacaoCarcaca->IndexOf("DATA_ABATE"), 3);
    EXPECT_EQ(MapaFornecedorLote->IndexOf("FORN_NFS"), 3);
    EXPECT_EQ(MapaLadoCarcaca->IndexOf("DT_ABATE"), 0);
    EXPECT_EQ(MapaPesagemCarcaca->IndexOf("peso"), 3);
    // Case is ignored but spelling is not: this list calls the column dt_abate, so DATA_ABATE
    // gives -1, the result for a name that is not in the list.
    EXPECT_EQ(MapaLadoCarcaca->IndexOf("DATA_ABATE"), -1);
    // One field, three spellings of its column.
    EXPECT_EQ(MapaClassificacaoCarcaca->Objects(3)->NomeColunaAPI(), "in_dt_abate");
    EXPECT_EQ(MapaCarcacaLote->Objects(MapaCarcacaLote->IndexOf("data_abate"))->NomeColunaAPI(), "in_dt_abate");
    EXPECT_EQ(MapaLadoCarcaca->Objects(0)->NomeColunaAPI(), "in_dt_abate");
    // The carcass weighing lists share their first three columns; only one has weight and batch.
    for (const TDeDadosParaJSONList* l : {MapaPesagemCarcaca, MapaPesagemCarcacaSemLote, MapaCarcacaLote})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(l->Objects(i)->NomeColunaAPI(), MapaPesagemCarcaca->Objects(i)->NomeColunaAPI());
    // Past the three shared columns, each four-entry list has one of the two extra columns, and
    // the five-entry list has both.
    EXPECT_EQ(MapaPesagemCarcacaSemLote->IndexOf("ID_LOTE_ECOTRACE"), -1);
    EXPECT_EQ(MapaCarcacaLote->IndexOf("PESO"), -1);
}

// The list owns its entries. Callers release it to a raw pointer because LiberaListaMapeamento
// takes that pointer by reference and sets it to null.
std::unique_ptr<TDeDadosParaJSONList> ListaDeTres()
{
    auto l = std::make_unique<TDeDadosParaJSONList>();
    for (const char* c : {"A", "B", "C"}) l->AddObject(c, std::make_unique<TDeDadosParaJSON>(c, c, T::tpString));
    return l;
}

TEST(MapeamentoEcotrace, AnEntryThatCannotBeFreedDoesNotStopTheTeardown)
{
    TDeDadosParaJSONList* lista = ListaDeTres().release();
    std::vector<std::string> liberadas;
    // The callback receives ownership of each entry. When it throws on B, unwinding destroys its
    // parameter, so B is still freed. The exception stays inside the teardown, which goes on to C.
    LiberaListaMapeamento(lista, [&](std::unique_ptr<TDeDadosParaJSON> e) {
        if (e->NomeColunaDataSet() == "B") throw std::runtime_error("falha ao liberar");
        liberadas.push_back(e->NomeColunaDataSet());
    });
    EXPECT_EQ(liberadas, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(lista, nullptr);
}

TEST(MapeamentoEcotrace, TearingDownANullListDoesNothing)
{
    TDeDadosParaJSONList* lista = nullptr;
    int chamadas = 0;
    LiberaListaMapeamento(lista, [&](std::unique_ptr<TDeDadosParaJSON>) { ++chamadas; });
    EXPECT_EQ(lista, nullptr);
    EXPECT_EQ(chamadas, 0);
    lista = ListaDeTres().release();
    // Without a callback the list and its entries are simply released. The pointer is null
    // afterwards, so the repeated call below has nothing to do.
    LiberaListaMapeamento(lista);
    EXPECT_EQ(lista, nullptr);
    LiberaListaMapeamento(lista);
    EXPECT_EQ(lista, nullptr);
}

TEST(MapeamentoEcotrace, UnloadClearsEveryGlobalAndLoadBuildsThemAgain)
{
    UMapeamentoEcotrace::Finalization();
    for (const Esperado& e : kListas) EXPECT_EQ(*e.lista, nullptr) << e.nome;
    UMapeamentoEcotrace::Initialization();
    for (const Esperado& e : kListas) {
        ASSERT_NE(*e.lista, nullptr) << e.nome;
        EXPECT_EQ((*e.lista)->Count(), e.entradas) << e.nome;
    }
    // A second initialization keeps the lists it built.
    TDeDadosParaJSONList* antes = MapaEscalaAbate;
    UMapeamentoEcotrace::Initialization();
    // The same address shows that no second list was built. A rebuild would have replaced the
    // pointer and left the first list without an owner.
    EXPECT_EQ(MapaEscalaAbate, antes);
    // The test ends with all the lists released, so a test that reads the globals has to run
    // before it. The environment's own Finalization then finds only null pointers.
    UMapeamentoEcotrace::Finalization();
}

} // namespace
