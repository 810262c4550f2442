#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "rtl/errors.h"
#include "services/UDeDadosParaJSON.h"

namespace {

TEST(TJSONTipoCampo, OneByteWithFixedOrdinals)
{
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
    TDeDadosParaJSON branco(" ", "faz_num_sisbov", TJSONTipoCampo::tpDate);
    EXPECT_EQ(branco.NomeColunaDataSet(), " ");
    EXPECT_EQ(branco.TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
}

TEST(TDeDadosParaJSON, SettersOnlyAssign)
{
    TDeDadosParaJSON e("A", "B", TJSONTipoCampo::tpString);
    e.SetNomeColunaDataSet("");
    e.SetNomeColunaAPI("in_peso");
    e.SetTipoDoCampoJSON(TJSONTipoCampo::tpNumeric);
    EXPECT_EQ(e.NomeColunaDataSet(), "");
    EXPECT_EQ(e.NomeColunaAPI(), "in_peso");
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpNumeric);
}

std::unique_ptr<TDeDadosParaJSON> Entrada(const char* coluna, const char* api,
                                          TJSONTipoCampo tipo = TJSONTipoCampo::tpString)
{
    return std::make_unique<TDeDadosParaJSON>(coluna, api, tipo);
}

TEST(TDeDadosParaJSONList, KeepsInsertionOrderAndDuplicates)
{
    TDeDadosParaJSONList l;
    EXPECT_EQ(l.AddObject("LOCAL_PAGAMENTO", Entrada("LOCAL_PAGAMENTO", "TituloLocalPagamento")), 0);
    EXPECT_EQ(l.AddObject("", Entrada("", "TituloCodDesconto")), 1);
    EXPECT_EQ(l.AddObject("VALOR", Entrada("VALOR", "TituloValor", TJSONTipoCampo::tpMoney)), 2);
    EXPECT_EQ(l.AddObject("", Entrada("", "TituloCodDesconto2")), 3);
    EXPECT_EQ(l.AddObject("ACEITE", Entrada("ACEITE", "TituloAceite")), 4);
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Strings(2), "VALOR");
    EXPECT_EQ(l.Objects(3)->NomeColunaAPI(), "TituloCodDesconto2");

    // Look-up finds the first match; later duplicates are reached by index only.
    EXPECT_EQ(l.IndexOf("VALOR"), 2);
    EXPECT_EQ(l.Objects(l.IndexOf("VALOR"))->TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(l.IndexOf(""), 1);
    EXPECT_EQ(l.IndexOf("valor"), 2);
    EXPECT_EQ(l.IndexOf("VALOR "), -1);
    EXPECT_EQ(l.IndexOf("NADA"), -1);
}

TEST(TDeDadosParaJSONList, OutOfRangeIndexRaises)
{
    TDeDadosParaJSONList l;
    EXPECT_THROW(l.Strings(0), rtl::Exception);
    l.AddObject("A", Entrada("A", "a"));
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
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// The unit's lists are module-wide state: each test leaves them torn down.
class UnitLists : public ::testing::Test {
protected:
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

TEST_F(UnitLists, InitializationKeepsAListThatExists)
{
    InitializeUDeDadosParaJSON();
    TDeDadosParaJSONList* antes = ListaContaJSON;
    ListaContaJSON->AddObject("ContaValidacaoAtiva", Entrada("", "", TJSONTipoCampo::tpBoolean));
    const int count = ListaContaJSON->Count();
    InitializeUDeDadosParaJSON();
    EXPECT_EQ(ListaContaJSON, antes);
    EXPECT_EQ(ListaContaJSON->Count(), count);
}

TEST_F(UnitLists, FinalizationFreesEveryListAndClearsTheGlobals)
{
    InitializeUDeDadosParaJSON();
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
    EXPECT_NO_THROW(FinalizeUDeDadosParaJSON());
    EXPECT_EQ(ListaTituloJSON, nullptr);
}

} // namespace
