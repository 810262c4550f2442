/*
 * Checks the entries that map a dataset column to an API field with a type code, the lists that
 * hold them, and the five module-wide lists built from them. A list keeps each entry under an item
 * text and finds it again by index or by text. The first tests use local objects only. The
 * UnitLists tests share global pointers: InitializeUDeDadosParaJSON creates and fills the lists,
 * FinalizeUDeDadosParaJSON frees them and sets the pointers to null, and the fixture repeats that
 * teardown so no test sees another's entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "rtl/errors.h"
#include "services/UDeDadosParaJSON.h"

namespace {

TEST(TJSONTipoCampo, OneByteWithFixedOrdinals)
{
    // Checked while compiling, so a wider underlying type stops the build, whereas the ordinals
    // below are compared when the test runs.
    static_assert(sizeof(TJSONTipoCampo) == 1);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpString), 0);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpNumeric), 1);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpInteger), 2);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpBoolean), 3);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpDate), 4);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpDateTime), 5);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpMoney), 6);
}

TEST(TDeDadosParaJSON, CreateStoresArgumentsInOrder)
{
    TDeDadosParaJSON e("VALOR", "TituloValor", TJSONTipoCampo::tpMoney);
    EXPECT_EQ(e.NomeColunaDataSet(), "VALOR");
    EXPECT_EQ(e.NomeColunaAPI(), "TituloValor");
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
}

TEST(TDeDadosParaJSON, EmptyAndBlankNamesAreKept)
{
    TDeDadosParaJSON vazio("", "", TJSONTipoCampo::tpString);
    EXPECT_EQ(vazio.NomeColunaDataSet(), "");
    EXPECT_EQ(vazio.NomeColunaAPI(), "");
    // A single blank is not trimmed to an empty name: it comes back as " ", distinct from the ""
    // kept above.
    TDeDadosParaJSON branco(" ", "faz_num_sisbov", TJSONTipoCampo::tpDate);
    EXPECT_EQ(branco.NomeColunaDataSet(), " ");
    EXPECT_EQ(branco.TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
}

TEST(TDeDadosParaJSON, SettersOnlyAssign)
{
    TDeDadosParaJSON e("A", "B", TJSONTipoCampo::tpString);
    // An empty column is accepted after construction too; the setter neither refuses it nor falls
    // back to "A".
    e.SetNomeColunaDataSet("");
    e.SetNomeColunaAPI("in_peso");
    e.SetTipoDoCampoJSON(TJSONTipoCampo::tpNumeric);
    EXPECT_EQ(e.NomeColunaDataSet(), "");
    EXPECT_EQ(e.NomeColunaAPI(), "in_peso");
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpNumeric);
}

// Builds an entry on the heap and passes its ownership to the caller, which hands it on to
// AddObject. The type defaults to tpString so that calls where it plays no part stay short.
std::unique_ptr<TDeDadosParaJSON> Entrada(const char* coluna, const char* api,
                                          TJSONTipoCampo tipo = TJSONTipoCampo::tpString)
{
    return std::make_unique<TDeDadosParaJSON>(coluna, api, tipo);
}

TEST(TDeDadosParaJSONList, KeepsInsertionOrderAndDuplicates)
{
    TDeDadosParaJSONList l;
    // AddObject returns the index of the new item, so five calls give 0 to 4, and the empty text
    // is taken both at 1 and at 3.
    EXPECT_EQ(l.AddObject("LOCAL_PAGAMENTO", Entrada("LOCAL_PAGAMENTO", "TituloLocalPagamento")), 0);
    EXPECT_EQ(l.AddObject("", Entrada("", "TituloCodDesconto")), 1);
    EXPECT_EQ(l.AddObject("VALOR", Entrada("VALOR", "TituloValor", TJSONTipoCampo::tpMoney)), 2);
    EXPECT_EQ(l.AddObject("", Entrada("", "TituloCodDesconto2")), 3);
    EXPECT_EQ(l.AddObject("ACEITE", Entrada("ACEITE", "TituloAceite")), 4);
    // Fatal on purpose: the index accesses that follow need the items to be there.
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Strings(2), "VALOR");
    EXPECT_EQ(l.Objects(3)->NomeColunaAPI(), "TituloCodDesconto2");

    // Look-up finds the first match; later duplicates are reached by index only.
    EXPECT_EQ(l.IndexOf("VALOR"), 2);
    EXPECT_EQ(l.Objects(l.IndexOf("VALOR"))->TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(l.IndexOf(""), 1);
    // The search ignores case, so "valor" finds "VALOR" at 2, but it does not trim: the trailing
    // blank in the next check makes it a miss.
    EXPECT_EQ(l.IndexOf("valor"), 2);
    EXPECT_EQ(l.IndexOf("VALOR "), -1);
    EXPECT_EQ(l.IndexOf("NADA"), -1);
}

TEST(TDeDadosParaJSONList, OutOfRangeIndexRaises)
{
    TDeDadosParaJSONList l;
    // With no items even index 0 is out of range and raises instead of returning an empty text.
    EXPECT_THROW(l.Strings(0), rtl::Exception);
    l.AddObject("A", Entrada("A", "a"));
    // One item leaves 0 as the sole valid index. Both the count itself and -1 raise, so a missed
    // IndexOf result passed straight to Objects ends in an exception.
    EXPECT_THROW(l.Objects(1), rtl::Exception);
    EXPECT_THROW(l.Objects(-1), rtl::Exception);
    EXPECT_NO_THROW(l.Objects(0));
}

TEST(TDeDadosParaJSONList, ClearEmptiesTheList)
{
    TDeDadosParaJSONList l;
    l.AddObject("A", Entrada("A", "a"));
    l.AddObject("B", Entrada("B", "b"));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.IndexOf("A"), -1);
    // Clearing a list that is already empty is allowed and changes nothing.
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// The unit's lists are module-wide state: each test leaves them torn down.
class UnitLists : public ::testing::Test {
protected:
    // Runs even when a fatal assertion ended the test early. It may also follow a test that
    // finalized by itself, because finalization skips null pointers.
    void TearDown() override { FinalizeUDeDadosParaJSON(); }
};

TEST_F(UnitLists, InitializationCreatesTheFiveLists)
{
    InitializeUDeDadosParaJSON();
    for (TDeDadosParaJSONList* l :
         {ListaTituloJSON, ListaImpressaoJSON, ListaCedenteJSON, ListaContaJSON, ListaConvenioJSON})
        ASSERT_NE(l, nullptr);
    // Five distinct lists.
    EXPECT_NE(ListaTituloJSON, ListaImpressaoJSON);
    EXPECT_NE(ListaContaJSON, ListaConvenioJSON);
}

// Counts the entries per type. A type that does not occur gets no key at all, so comparing two of
// these maps also fails on an unexpected type, not just on a wrong count.
std::map<TJSONTipoCampo, int> Tipos(const TDeDadosParaJSONList& lista)
{
    std::map<TJSONTipoCampo, int> tipos;
    for (int i = 0; i < lista.Count(); ++i) ++tipos[lista.Objects(i)->TipoDoCampoJSON()];
    return tipos;
}

TEST_F(UnitLists, LoadFillsTheBankSlipLists)
{
    using enum TJSONTipoCampo;
    // Has to come before the table below, which copies the values of the global pointers when it
    // is built; earlier they would be null.
    InitializeUDeDadosParaJSON();
    struct Lista {
        const char* nome;
        TDeDadosParaJSONList* lista;
        int entradas;
        const char* primeiro;
        const char* ultimo;
        // The counts add up to entradas, for example 57 + 1 + 1 = 59 for the title list.
        std::map<TJSONTipoCampo, int> tipos;
    };
    const std::vector<Lista> listas = {
        {"ListaTituloJSON",
         ListaTituloJSON,
         59,
         "LOCAL_PAGAMENTO",
         "hibrido",
         {{tpString, 57}, {tpBoolean, 1}, {tpMoney, 1}}},
        {"ListaImpressaoJSON",
         ListaImpressaoJSON,
         1,
         "TIPO_IMPRESSAO_PLUGBOLETO",
         "TIPO_IMPRESSAO_PLUGBOLETO",
         {{tpInteger, 1}}},
        {"ListaCedenteJSON", ListaCedenteJSON, 11, "CedenteRazaoSocial", "CedenteEmail", {{tpString, 11}}},
        {"ListaContaJSON",
         ListaContaJSON,
         10,
         "ContaCodigoBanco",
         "ContaImpressaoAtualizada",
         {{tpString, 8}, {tpBoolean, 2}}},
        {"ListaConvenioJSON",
         ListaConvenioJSON,
         15,
         "ConvenioNumero",
         "ConvenioNossoNumeroBanco",
         {{tpString, 10}, {tpInteger, 2}, {tpBoolean, 3}}},
    };
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.nome);
        ASSERT_NE(l.lista, nullptr);
        // Fatal, because the reads of the first and the last item below rely on this exact count.
        ASSERT_EQ(l.lista->Count(), l.entradas);
        EXPECT_EQ(l.lista->Strings(0), l.primeiro);
        EXPECT_EQ(l.lista->Strings(l.entradas - 1), l.ultimo);
        EXPECT_EQ(Tipos(*l.lista), l.tipos);
        std::set<std::string> campos;
        for (int i = 0; i < l.lista->Count(); ++i) {
            const TDeDadosParaJSON& e = *l.lista->Objects(i);
            if (l.lista == ListaTituloJSON || l.lista == ListaImpressaoJSON) {
                // The item text is the dataset column.
                EXPECT_EQ(e.NomeColunaDataSet(), l.lista->Strings(i)) << i;
                campos.insert(e.NomeColunaAPI());
            } else {
                // The item text names the service's field; the entry carries no names.
                EXPECT_EQ(e.NomeColunaDataSet(), "") << i;
                EXPECT_EQ(e.NomeColunaAPI(), "") << i;
                campos.insert(l.lista->Strings(i));
            }
        }
        // The set drops repeated names, so its size equals the number of entries only when each
        // field occurs once in the list.
        EXPECT_EQ(campos.size(), static_cast<size_t>(l.entradas)) << "a field twice";
    }

    // Title entries without a column: 26, the first of them after TituloDocEspecie.
    int semColuna = 0;
    // empty() yields a bool, which adds 1 for an entry without a column and 0 otherwise.
    for (int i = 0; i < ListaTituloJSON->Count(); ++i) semColuna += ListaTituloJSON->Strings(i).empty();
    EXPECT_EQ(semColuna, 26);
    EXPECT_EQ(ListaTituloJSON->IndexOf(""), ListaTituloJSON->IndexOf("TituloDocEspecie") + 1);

    // The seven entries whose column bears the field's own name.
    std::set<std::string> mesmoNome;
    for (int i = 0; i < ListaTituloJSON->Count(); ++i) {
        const TDeDadosParaJSON& e = *ListaTituloJSON->Objects(i);
        // An exact, case-sensitive comparison; differently cased pairs such as "CODIGO_PROTESTO"
        // and "titulocodprotesto" do not count as the same name.
        if (e.NomeColunaDataSet() == e.NomeColunaAPI()) mesmoNome.insert(e.NomeColunaAPI());
    }
    EXPECT_EQ(mesmoNome,
              (std::set<std::string>{"SacadoEnderecoPais", "SacadoTelefone", "SacadoCelular", "TituloDocEspecie",
                                     "TituloCodigoMulta", "TituloDataMulta", "hibrido"}));
}

TEST_F(UnitLists, LookUpsInTheBankSlipLists)
{
    using enum TJSONTipoCampo;
    InitializeUDeDadosParaJSON();
    struct Busca {
        const TDeDadosParaJSONList* lista;
        std::string texto;
        int indice;
        std::string coluna;
        std::string campo;
        TJSONTipoCampo tipo;
    };
    // The indices tie the look-ups to the load order: "hibrido" at 58 is the last of 59 title
    // entries, and "" gives 25, the first of the entries without a column.
    const std::vector<Busca> buscas = {
        {ListaTituloJSON, "VALOR", 22, "VALOR", "TituloValor", tpMoney},
        {ListaTituloJSON, "", 25, "", "TituloCodDesconto", tpString},
        {ListaTituloJSON, "CODIGO_PROTESTO", 37, "CODIGO_PROTESTO", "titulocodprotesto", tpString},
        {ListaTituloJSON, "TituloDataMulta", 35, "TituloDataMulta", "TituloDataMulta", tpString},
        {ListaTituloJSON, "hibrido", 58, "hibrido", "hibrido", tpBoolean},
        {ListaImpressaoJSON, "TIPO_IMPRESSAO_PLUGBOLETO", 0, "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
        {ListaCedenteJSON, "CedenteEnderecoCidadeIBGE", 8, "", "", tpString},
        {ListaContaJSON, "ContaValidacaoAtiva", 8, "", "", tpBoolean},
        {ListaContaJSON, "ContaImpressaoAtualizada", 9, "", "", tpBoolean},
        {ListaConvenioJSON, "Conta", 8, "", "", tpInteger},
        {ListaConvenioJSON, "ConvenioDensidaDeRemessa", 9, "", "", tpInteger},
        {ListaConvenioJSON, "ConvenioUtilizaVan", 7, "", "", tpBoolean},
    };
    for (const Busca& b : buscas) {
        SCOPED_TRACE(b.texto);
        const int i = b.lista->IndexOf(b.texto);
        // Fatal, since a miss would give -1 and the Objects call below would raise on it.
        ASSERT_EQ(i, b.indice);
        const TDeDadosParaJSON& e = *b.lista->Objects(i);
        EXPECT_EQ(e.NomeColunaDataSet(), b.coluna);
        EXPECT_EQ(e.NomeColunaAPI(), b.campo);
        EXPECT_EQ(e.TipoDoCampoJSON(), b.tipo);
    }
    // Field names are no item texts of the title list.
    EXPECT_EQ(ListaTituloJSON->IndexOf("TituloValor"), -1);
}

TEST_F(UnitLists, LoadAfterUnloadBuildsTheListsAfresh)
{
    InitializeUDeDadosParaJSON();
    FinalizeUDeDadosParaJSON();
    InitializeUDeDadosParaJSON();
    ASSERT_NE(ListaTituloJSON, nullptr);
    // The same counts as after a first load, so the second load neither doubles the entries nor
    // finds the lists empty.
    EXPECT_EQ(ListaTituloJSON->Count(), 59);
    EXPECT_EQ(ListaConvenioJSON->Count(), 15);
}

TEST_F(UnitLists, InitializationKeepsAListThatExists)
{
    InitializeUDeDadosParaJSON();
    TDeDadosParaJSONList* antes = ListaContaJSON;
    // The extra entry marks the list: a fresh load holds 10 entries, this one now 11, so a list
    // that was rebuilt or refilled by the second initialization would show in the count.
    ListaContaJSON->AddObject("ContaValidacaoAtiva", Entrada("", "", TJSONTipoCampo::tpBoolean));
    const int count = ListaContaJSON->Count();
    InitializeUDeDadosParaJSON();
    EXPECT_EQ(ListaContaJSON, antes);
    EXPECT_EQ(ListaContaJSON->Count(), count);
}

TEST_F(UnitLists, FinalizationFreesEveryListAndClearsTheGlobals)
{
    InitializeUDeDadosParaJSON();
    // Entries added by hand after the load belong to the lists as well and must be freed together
    // with the loaded ones.
    ListaTituloJSON->AddObject("VALOR", Entrada("VALOR", "TituloValor", TJSONTipoCampo::tpMoney));
    ListaTituloJSON->AddObject("", Entrada("", "TituloCodDesconto"));
    ListaConvenioJSON->AddObject("Conta", Entrada("", "", TJSONTipoCampo::tpInteger));
    FinalizeUDeDadosParaJSON();
    // Entries and lists freed: the leak checker of the sanitizer build would report them.
    EXPECT_EQ(ListaTituloJSON, nullptr);
    EXPECT_EQ(ListaImpressaoJSON, nullptr);
    EXPECT_EQ(ListaCedenteJSON, nullptr);
    EXPECT_EQ(ListaContaJSON, nullptr);
    EXPECT_EQ(ListaConvenioJSON, nullptr);
}

TEST_F(UnitLists, FinalizationSkipsListsThatDoNotExist)
{
    InitializeUDeDadosParaJSON();
    delete ListaCedenteJSON;
    // Setting the pointer to null is what tells finalization to skip this list; a dangling pointer
    // would be deleted a second time.
    ListaCedenteJSON = nullptr;
    ListaTituloJSON->AddObject("A", Entrada("A", "a"));
    FinalizeUDeDadosParaJSON();
    EXPECT_EQ(ListaTituloJSON, nullptr);
    EXPECT_EQ(ListaContaJSON, nullptr);
    // Nothing left: a second teardown does nothing.
    EXPECT_NO_THROW(FinalizeUDeDadosParaJSON());
    EXPECT_EQ(ListaConvenioJSON, nullptr);
}

TEST_F(UnitLists, FinalizationWithoutInitializationDoesNothing)
{
    // The pointers are still null here, so there is nothing to free, and the fixture's own
    // teardown afterwards meets the same state.
    EXPECT_NO_THROW(FinalizeUDeDadosParaJSON());
    EXPECT_EQ(ListaTituloJSON, nullptr);
}

} // namespace
