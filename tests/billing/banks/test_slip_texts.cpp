/*
 * Builds titles for each bank and compares the texts that its slip formatter hands back with
 * worked expectations. A column has one table of rules: Verificar lays a row's fields over kBase,
 * calls Formatar and looks at a single member of Textos. Formatar finds the formatter by class
 * name, so the modules must be registered first, which the fixture does before it stops the clock.
 * The banks that Verificar returns must equal kBancos, so a bank added to banks.def fails until
 * all five tables cover it. The last tests take up bank 399 and digits that raise an error.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "billing/bankregistry.h"
#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "titulo.h"

using namespace billing;
using titulo_teste::MontarTitulo;

namespace {

using Campos = std::vector<std::pair<std::string, std::string>>;

// The five texts as the printed slip hands them over. The defaults stand for what the
// caller filled in: a text the bank does not set comes back with them.
struct Textos {
    // Each text is distinct and not empty, which lets a test tell a text left alone from one set
    // to nothing and from one written into the wrong parameter.
    std::string agencia = "<agência/código>";
    std::string nossoNumero = "<nosso número>";
    std::string carteira = "<carteira>";
    std::string especie = "<espécie>";
    std::string usoBanco = "<uso do banco>";
};
const Textos kChamador;

// FormatarBoleto as the printed slip reaches it: by class name and operation name.
Textos Formatar(const TqvTitulo& t)
{
    Textos textos;
    const auto cls = GetClass("TqvBanco" + t.Cedente.ContaBancaria.Banco.Codigo());
    const auto* formatar = cls ? cls->MethodAddress<FormatarBoletoFn>("FormatarBoleto") : nullptr;
    if (!formatar) {
        // Records the failure and goes on with the defaults, so the remaining banks of the table
        // are still checked. Without it a row that expects the defaults would pass for a bank that
        // has no formatter.
        ADD_FAILURE() << "no FormatarBoleto for bank " << t.Cedente.ContaBancaria.Banco.Codigo();
        return textos;
    }
    (*formatar)(t, textos.agencia, textos.nossoNumero, textos.carteira, textos.especie, textos.usoBanco);
    return textos;
}

// What most rows share; a row's own fields are filled over it.
const Campos kBase = {
    {"CodigoAgencia", "57"}, {"DigitoAgencia", "1"},          {"NumeroConta", "12345"},
    {"DigitoConta", "5"},    {"CodigoCedente", "12345"},      {"DigitoCodigoCedente", "9"},
    {"Carteira", "109"},     {"NossoNumero", "123456789012"}, {"CodigoConvenio", "4455667"},
    {"UsoBanco", " 12 "},
};

// One rule of a column and the banks that share it. "{DV}" in the expected text stands for
// the bank's own nosso-número digit of the title (the digits have tests of their own).
struct Linha {
    // Shown in the trace on failure and used for nothing else. A figure in brackets is the width
    // to which a value is filled, on the left with zeros unless the text says otherwise: code[7]
    // turns 12345 into 0012345.
    std::string regra;
    std::vector<std::string> bancos;
    Campos campos;
    std::string esperado;
    TEspecieDocumento especie = edRecibo;
};

// The banks the module registers: every column's table covers each of them.
const std::set<std::string> kBancos = {
#define BANK(code) #code,
#include "billing/banks/banks.def"
#undef BANK
};

// Checks one column over every row and bank of its table; answers the banks it covered.
std::set<std::string> Verificar(const std::vector<Linha>& tabela, std::string Textos::*coluna)
{
    std::set<std::string> cobertos;
    for (const Linha& linha : tabela) {
        for (const std::string& banco : linha.bancos) {
            SCOPED_TRACE(banco + ": " + linha.regra);
            TqvTitulo t;
            // The order matters: the second call replaces values of the first. Swapped, kBase
            // would put back its own agency, number and carteira over those of the row.
            MontarTitulo(t, banco, kBase);
            MontarTitulo(t, banco, linha.campos);
            t.EspecieDocumento = linha.especie;
            std::string esperado = linha.esperado;
            // Works on a copy, since the row serves several banks with different digits. The digit
            // is asked for only when the mark is present and after all fields are in place; one
            // mark at most is replaced.
            if (const size_t p = esperado.find("{DV}"); p != std::string::npos)
                esperado.replace(p, 4, t.DigitoNossoNumero());
            EXPECT_EQ(Formatar(t).*coluna, esperado);
            // Reached after a mismatch too, as EXPECT_EQ does not stop; the final comparison of
            // sets thus reports missing rows and not wrong texts.
            cobertos.insert(banco);
        }
    }
    return cobertos;
}

class SlipTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        banks::RegisterBankModules();
        // Bank 237 with the correspondent 422 prints the current year.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 6, 15, 10, 30); });
    }
    void TearDown() override { rtl::SetClock({}); }
};

TEST_F(SlipTexts, AgencyAndBeneficiaryCode)
{
    // For the seven banks tested with it, a width of 7 fills the code but does not cut it:
    // 123456789 stays whole. A digit marked [1] keeps the last character, so 12 prints as 2 and 79
    // as 9. For bank 356 the stored digit 8 is ignored and a calculated 5 is printed; the final 0
    // of bank 347 is calculated as well. Bank 399 prints a stored 5 as 05 when registered without
    // a correspondent, but leaves a 5 as it is with correspondent 637.
    const std::vector<Linha> tabela = {
        {"agency-digit/code[7]-digit", {"707", "004"}, {}, "0057-1/0012345-9"},
        {"agency-digit/code[8]-digit", {"001"}, {}, "0057-1/00012345-9"},
        {"code filled to seven",
         {"237", "457", "274", "133", "208", "094", "336"},
         {{"CodigoCedente", "123"}},
         "0057-1/0000123-9"},
        {"code of nine never cut",
         {"237", "457", "274", "133", "208", "094", "336"},
         {{"CodigoCedente", "123456789"}},
         "0057-1/123456789-9"},
        {"agency/code[W]-digit", {"329", "594"}, {{"CodigoCedente", "123456789"}}, "0057/123456789-9"},
        {"agency/code[5]-digit",
         {"341"},
         {{"CodigoAgencia", "57"}, {"CodigoCedente", "12345"}, {"DigitoCodigoCedente", "7"}},
         "0057/12345-7"},
        {"agency/code[9]-digit", {"653"}, {}, "0057/000012345-9"},
        {"agency/code[11]-digit", {"021"}, {}, "0057/00000012345-9"},
        {"code of six and its digit", {"104"}, {}, "0057/012345-9"},
        {"code of seven positions", {"104"}, {{"Cedente7posicoes", "1"}}, "0057/0012345-9"},
        {"code[W] and digit without hyphen", {"637"}, {}, "0057/00123459"},
        {"code[9] and digit without hyphen", {"224"}, {}, "0057/0000123459"},
        {"code[7] without digit", {"643"}, {}, "0057/0012345"},
        {"agency[5]/code[8] and digit", {"246", "212"}, {}, "00057/000123459"},
        {"agency with digit[1]/code[8] and digit[1]",
         {"604"},
         {{"DigitoAgencia", "12"}, {"DigitoCodigoCedente", "79"}},
         "00572/000123459"},
        {"agency[5]/code[8]-digit[1]", {"422"}, {{"DigitoCodigoCedente", "79"}}, "00057/00012345-9"},
        {"code of seven characters", {"033"}, {}, "0057/0012345"},
        {"code of more than seven characters", {"033"}, {{"CodigoCedente", "12345678"}}, "0057/012345678"},
        {"account[7]-digit as stored", {"275"}, {{"DigitoConta", "x"}}, "0057/0012345-x"},
        {"agency, account kind, account and digit", {"453"}, {{"TipoConta", "1"}}, "0057 01.0012345-5"},
        {"account and a digit over nosso número[7], agency, account",
         {"356"},
         {{"DigitoConta", "8"}},
         "0057/0012345-5"},
        {"agency.code.digit over nosso número, agency, code", {"347"}, {}, "0057.0012345.0"},
        {"registered: account[5]-digit[2]", {"399"}, {}, "0057/12345-05"},
        {"registered as the bar code reads it", {"399"}, {{"CobrancaRegistrada", "2"}}, "0057/12345-05"},
        {"correspondent 637, one-character digit",
         {"399"},
         {{"BancoCorrespondente", "637"}, {"NumeroConta", "123456"}},
         "0057/123456-5"},
        {"correspondent 637, two-character digit",
         {"399"},
         {{"BancoCorrespondente", "637"}, {"DigitoConta", "51"}},
         "0057/12345-51"},
        {"unregistered keeps the caller's", {"399"}, {{"CobrancaRegistrada", "0"}}, kChamador.agencia},
        {"agency and code as stored", {"479"}, {{"CodigoAgencia", " 57"}, {"CodigoCedente", "abc12"}}, " 57/abc12"},
        {"agency[4, blank]-digit[1]/code[6]-digit[1]",
         {"409"},
         {{"DigitoAgencia", "12"}, {"DigitoCodigoCedente", "79"}},
         "  57-2/012345-9"},
        {"agency/agreement[9]", {"745"}, {}, "0057/004455667"},
        {"agency.post as stored.code[5]", {"748"}, {{"PostoAgencia", "5"}}, "0057.5.12345"},
        {"client code without leading zeros", {"756"}, {{"CodigoCedente", "000012345"}}, "0057/0123459"},
    };
    // Fails both for a bank of banks.def without a row and for a row with a bank that is not
    // listed there. Several rows for one bank count once.
    EXPECT_EQ(Verificar(tabela, &Textos::agencia), kBancos);
}

TEST_F(SlipTexts, NossoNumero)
{
    // With 123456789012 the results show which end is kept: number[10] takes the last ten,
    // 3456789012, bank 637 takes the first ten, 1234567890, and number[15] fills up to
    // 000123456789012. Bank 237 has three forms: numbering 1 without a correspondent gives the
    // first rule, correspondent 422 gives the year 24, the last eight digits 56789012 and a digit
    // 1, and the other combinations tested give the third rule. Banks 341 and 409 have their
    // digits written out, so these rows do not lean on DigitoNossoNumero.
    const std::vector<Linha> tabela = {
        {"agency with digit as stored/carteira/number[10]-digit",
         {"707"},
         {{"DigitoAgencia", "12"}},
         "005712/109/3456789012-{DV}"},
        {"agency with digit[1]/carteira/number[10]-digit",
         {"246", "212", "604"},
         {{"DigitoAgencia", "12"}},
         "00572/109/3456789012-{DV}"},
        {"agency/carteira/number[10]-digit", {"224"}, {}, "0057/109/3456789012-{DV}"},
        {"digit without hyphen", {"643"}, {}, "0057/109/3456789012{DV}"},
        {"the first ten characters", {"637"}, {}, "0057/109/1234567890-{DV}"},
        {"carteira[2]/number[11]: the last eleven", {"457", "274", "133", "208"}, {}, "09/23456789012-{DV}"},
        {"third rule: no correspondent, other numbering", {"237"}, {}, "09/23456789012-{DV}"},
        {"third rule: a correspondent under numbering 1",
         {"237"},
         {{"NossoNumeroRegraPadrao", "1"}, {"BancoCorrespondente", "320"}},
         "09/23456789012-{DV}"},
        {"first rule", {"237"}, {{"NossoNumeroRegraPadrao", "1"}}, "109/1234/6789012-{DV}"},
        {"correspondent 422: year, number[8] and its own digit",
         {"237"},
         {{"NossoNumeroRegraPadrao", "1"}, {"BancoCorrespondente", "422"}},
         "09/24567890121-{DV}"},
        {"the first eleven characters", {"329", "594"}, {}, "12345678901-{DV}"},
        {"the first ten characters", {"094"}, {}, "1234567890-{DV}"},
        {"carteira, number and digit without separators", {"336"}, {}, "1093456789012{DV}"},
        {"number[7]-digit", {"004", "453"}, {}, "6789012-{DV}"},
        {"number[8]-digit", {"422", "021"}, {}, "56789012-{DV}"},
        {"number[10]-digit", {"399", "745"}, {}, "3456789012-{DV}"},
        {"registered as the bar code reads it", {"399"}, {{"CobrancaRegistrada", "2"}}, "3456789012-{DV}"},
        {"unregistered keeps the caller's", {"399"}, {{"CobrancaRegistrada", "0"}}, kChamador.nossoNumero},
        {"number[15]-digit", {"275"}, {}, "000123456789012-{DV}"},
        {"number[17]-digit", {"104"}, {}, "00000123456789012-{DV}"},
        {"more than seven characters: number[12]", {"033"}, {}, "123456789012-{DV}"},
        {"seven characters", {"033"}, {{"NossoNumero", "1234567"}}, "1234567-{DV}"},
        {"carteira/number[8]-digit",
         {"341"},
         {{"CodigoAgencia", "57"}, {"NumeroConta", "12345"}, {"Carteira", "110"}, {"NossoNumero", "12345678"}},
         "110/12345678-8"},
        {"number[7] without digit", {"356"}, {}, "6789012"},
        {"number[13] without digit", {"347"}, {}, "0123456789012"},
        {"number[8] without digit", {"653"}, {}, "56789012"},
        {"agreement of seven: number[17], digit printed",
         {"001"},
         {{"CodigoConvenio", "1234567"}, {"ImprimirDigitoBoleto", "1"}},
         "00000123456789012-{DV}"},
        {"other agreement: number[11], digit not printed", {"001"}, {{"CodigoConvenio", "123456"}}, "23456789012"},
        {"digit printed", {"756"}, {{"ImprimirDigitoBoleto", "1"}}, "6789012-{DV}"},
        {"digit not printed", {"756"}, {}, "6789012"},
        {"number[14, blank]-digit", {"479"}, {{"NossoNumero", "1234"}}, "          1234-{DV}"},
        {"1/number[10], digit/second digit", {"409"}, {}, "1/34567890125/7"},
        {"year/number-digit", {"748"}, {{"NossoNumero", "21200001"}}, "21/200001-{DV}"},
        {"short number", {"748"}, {{"NossoNumero", "2"}}, "02/000000-{DV}"},
    };
    EXPECT_EQ(Verificar(tabela, &Textos::nossoNumero), kBancos);
}

TEST_F(SlipTexts, Carteira)
{
    // The carteira 109 shows the side that is cut: [2] keeps the last two characters, 09, and [1]
    // the last, 9, but with left and blank the first two stay, 10. A carteira of 9 shows the
    // filling: 009 with zeros, and 9 followed by two blanks for banks 479 and 409.
    const std::vector<Linha> tabela = {
        {"carteira[3]",
         {"707", "033", "341", "653", "748", "246", "212", "643", "224", "604", "329", "336", "594", "637"},
         {{"Carteira", "9"}},
         "009"},
        {"carteira[3] under the first rule", {"237"}, {{"Carteira", "9"}, {"NossoNumeroRegraPadrao", "1"}}, "009"},
        {"carteira[2]", {"001", "004", "356", "422", "021", "457", "274", "133", "094", "208", "237"}, {}, "09"},
        {"carteira[2] with correspondent 422",
         {"237"},
         {{"NossoNumeroRegraPadrao", "1"}, {"BancoCorrespondente", "422"}},
         "09"},
        {"carteira[1]", {"275", "756"}, {}, "9"},
        {"carteira[3, left, blank]", {"479", "409"}, {{"Carteira", "9"}}, "9  "},
        {"carteira[2, left, blank]", {"347", "104"}, {}, "10"},
        {"a fixed text", {"453"}, {}, "CV"},
        {"not set", {"399", "745"}, {}, kChamador.carteira},
        {"unregistered", {"399"}, {{"CobrancaRegistrada", "0"}}, kChamador.carteira},
    };
    EXPECT_EQ(Verificar(tabela, &Textos::carteira), kBancos);
}

TEST_F(SlipTexts, DocumentKind)
{
    const std::vector<std::string> dm = {"707", "237", "001", "004", "356", "033", "341", "453", "422", "479",
                                         "409", "653", "748", "756", "246", "212", "643", "224", "021", "604",
                                         "329", "457", "094", "274", "594", "133", "336", "208", "637"};
    // Emptied and not set are different results: banks 275 and 399 clear the text, as bank 347
    // does for edCheque, while bank 745 leaves the caller's text for a kind other than its two
    // trade bills.
    const std::vector<Linha> tabela = {
        {"DM whatever the kind", dm, {}, "DM", edRecibo},
        {"DM whatever the kind", dm, {}, "DM", edOutros},
        {"emptied", {"275", "399"}, {}, ""},
        {"emptied also unregistered", {"399"}, {{"CobrancaRegistrada", "0"}}, ""},
        {"trade bill", {"745"}, {}, "DM", edDuplicataMercantil},
        {"trade bill by indication", {"745"}, {}, "DMI", edDuplicataMercantialIndicacao},
        {"any other kind is not set", {"745"}, {}, kChamador.especie, edRecibo},
        {"trade bill", {"347"}, {}, "01", edDuplicataMercantil},
        {"trade bill by indication", {"347"}, {}, "01", edDuplicataMercantialIndicacao},
        {"service bill", {"347"}, {}, "08", edDuplicataServico},
        {"service bill by indication", {"347"}, {}, "08", edDuplicataServicoIndicacao},
        {"insurance note", {"347"}, {}, "03", edNotaSeguro},
        {"receipt", {"347"}, {}, "05", edRecibo},
        {"any other kind is emptied", {"347"}, {}, "", edCheque},
        {"abbreviation", {"104"}, {}, "AP", edApoliceSeguro},
        {"abbreviation", {"104"}, {}, "DMI", edDuplicataMercantialIndicacao},
        {"abbreviation", {"104"}, {}, "FAT", edFatura},
        {"abbreviation", {"104"}, {}, "NCE", edNotaCreditoExportacao},
        {"abbreviation", {"104"}, {}, "RC", edRecibo},
        {"abbreviation", {"104"}, {}, "TS", edTriplicataServico},
        {"no abbreviation", {"104"}, {}, "", edOutros},
        {"no abbreviation", {"104"}, {}, "", edAluguel},
        {"no abbreviation", {"104"}, {}, "", edWarrant},
    };
    EXPECT_EQ(Verificar(tabela, &Textos::especie), kBancos);

    // Bank 104 gives 22 of the 31 kinds an abbreviation of their own.
    std::set<std::string> siglas;
    // Counts the kinds that have an abbreviation, while siglas drops repeats; both being 22 proves
    // that no two kinds share one.
    int comSigla = 0;
    // Relies on edAluguel and edWarrant being the ends of the enumeration and on its values
    // following one another; a kind added outside them would not be visited.
    for (int k = edAluguel; k <= edWarrant; ++k) {
        TqvTitulo t;
        MontarTitulo(t, "104", kBase);
        t.EspecieDocumento = static_cast<TEspecieDocumento>(k);
        const std::string sigla = Formatar(t).especie;
        if (sigla.empty()) continue;
        ++comSigla;
        siglas.insert(sigla);
    }
    EXPECT_EQ(comSigla, 22);
    EXPECT_EQ(siglas.size(), 22u);
}

TEST_F(SlipTexts, BankUse)
{
    // Blanks around the value are dropped here but kept by the banks of comoEsta: the base value,
    // 12 between two blanks, gives a bare 12 in one group and comes back whole in the other.
    const std::vector<std::string> aparado = {"001", "004", "275", "356", "033", "341", "422", "479", "409", "347",
                                              "653", "745", "756", "104", "246", "212", "021", "604", "399"};
    const std::vector<std::string> comoEsta = {"707", "643", "224", "457", "274", "133", "336", "208", "237"};
    // Bank 237 takes its first rule with numbering 1 and no correspondent; the others ignore it.
    const std::vector<std::string> sete = {"748", "329", "094", "594", "637", "237"};
    const Campos regra1 = {{"NossoNumeroRegraPadrao", "1"}};
    // A blank value separates the groups: it empties the text, is printed as blanks, is left to
    // the caller, turns into ten zeros for bank 453, or gives CIP130 for bank 237 with
    // correspondent 422. Bank 237 is in both comoEsta and sete, and without a correspondent
    // NossoNumeroRegraPadrao decides between them, which is why the rows of sete carry it.
    const std::vector<Linha> tabela = {
        {"trimmed", aparado, {}, "12"},
        {"trimmed, a blank value empties", aparado, {{"UsoBanco", "   "}}, ""},
        {"as stored", comoEsta, {}, " 12 "},
        {"as stored, blanks kept", comoEsta, {{"UsoBanco", "   "}}, "   "},
        {"value[7]", sete, regra1, "0000012"},
        {"a blank value is not set", sete, {{"UsoBanco", "   "}, {"NossoNumeroRegraPadrao", "1"}}, kChamador.usoBanco},
        {"correspondent 422: trimmed", {"237"}, {{"BancoCorrespondente", "422"}}, "12"},
        {"correspondent 422: CIP130 for a blank value",
         {"237"},
         {{"BancoCorrespondente", "422"}, {"UsoBanco", "   "}},
         "CIP130"},
        {"value[10]", {"453"}, {}, "0000000012"},
        {"value[10] of a blank value", {"453"}, {{"UsoBanco", "   "}}, "0000000000"},
        {"unregistered keeps the caller's", {"399"}, {{"CobrancaRegistrada", "0"}}, kChamador.usoBanco},
    };
    EXPECT_EQ(Verificar(tabela, &Textos::usoBanco), kBancos);
}

TEST_F(SlipTexts, UnregisteredHsbcOnlyEmptiesTheDocumentKind)
{
    TqvTitulo t;
    MontarTitulo(t, "399", kBase);
    t.CobrancaRegistrada = 0;
    const Textos textos = Formatar(t);
    EXPECT_EQ(textos.agencia, kChamador.agencia);
    EXPECT_EQ(textos.nossoNumero, kChamador.nossoNumero);
    EXPECT_EQ(textos.carteira, kChamador.carteira);
    EXPECT_EQ(textos.especie, "");
    EXPECT_EQ(textos.usoBanco, kChamador.usoBanco);
}

// Any value but 0 is registered for the bar code; the printed texts read it the same way, so
// the slip shows the numbers that its bar code encodes.
TEST_F(SlipTexts, HsbcTextsAgreeWithTheBarCode)
{
    for (const int registrada : {1, 2}) {
        SCOPED_TRACE(registrada);
        TqvTitulo t;
        MontarTitulo(t, "399", kBase);
        t.CobrancaRegistrada = registrada;
        const std::string dv = t.DigitoNossoNumero();
        EXPECT_EQ(Formatar(t).nossoNumero, "3456789012-" + dv);
        // Index 19 is the twentieth position of the bar code, where the part that the bank lays
        // out itself begins. The ten digits of the number and its check digit fill eleven places
        // there, without the hyphen of the slip.
        EXPECT_EQ(t.CodigoBarra().Codigo.substr(19, 11), "3456789012" + dv);
    }
}

TEST_F(SlipTexts, DigitThatRaisesLeavesTheCallersTexts)
{
    // Each value has a character that is not a digit in a field that goes into a check digit: for
    // bank 356, for example, the account number, which the agency text needs.
    const std::vector<std::pair<std::string, Campos>> casos = {
        {"341", {{"NossoNumero", "1234A678"}}},
        {"237", {{"Carteira", "X9"}}},
        {"409", {{"NossoNumero", "12 34"}}},
        {"356", {{"NumeroConta", "12B45"}}},
    };
    for (const auto& [banco, campos] : casos) {
        SCOPED_TRACE(banco);
        TqvTitulo t;
        MontarTitulo(t, banco, kBase);
        MontarTitulo(t, banco, campos);
        // Formatar cannot be used here: it returns its texts by value, so they would be lost with
        // the exception.
        Textos textos;
        const auto cls = GetClass("TqvBanco" + banco);
        const auto& formatar = *cls->MethodAddress<FormatarBoletoFn>("FormatarBoleto");
        EXPECT_THROW(formatar(t, textos.agencia, textos.nossoNumero, textos.carteira, textos.especie, textos.usoBanco),
                     rtl::EConvertError);
        // All five still hold the defaults, so a formatter has to work out its digits before it
        // writes to any parameter; otherwise a slip could be left half filled.
        EXPECT_EQ(textos.agencia, kChamador.agencia);
        EXPECT_EQ(textos.nossoNumero, kChamador.nossoNumero);
        EXPECT_EQ(textos.carteira, kChamador.carteira);
        EXPECT_EQ(textos.especie, kChamador.especie);
        EXPECT_EQ(textos.usoBanco, kChamador.usoBanco);
    }
}

} // namespace
