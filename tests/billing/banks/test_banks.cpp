/*
 * Tests the bank modules from a filled title to the printed bar code, and the answers of banks
 * that offer no remittance or return files. Each row of a case table is turned into a title by
 * MontarTitulo; the title then yields its nosso-número digit, its free field, its 44-digit bar
 * code and its digitable line, and local helpers recompute the check digits and read the line
 * back. The fixture registers the modules and sets the clock before each test, because classes are
 * looked up by name and some fields contain the current year. The list of expected banks is built
 * from banks.def, so registry and case table are both measured against it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../testbank.h"
#include "billing/bankregistry.h"
#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/stringlist.h"
#include "titulo.h"

using namespace billing;
using titulo_teste::MontarTitulo;

namespace {

// The banks the module registers.
const std::vector<std::string> kBancos = {
#define BANK(code) #code,
#include "billing/banks/banks.def"
#undef BANK
};

// Registers the banks and fixes the clock (banks 237 and 208 read the current year).
class Banks : public ::testing::Test {
protected:
    // Runs before each test, so the modules are registered again and again within one process;
    // registration therefore has to tolerate repetition. The year 2024 is what the rows for
    // correspondent 422 expect, with 24 inside the free field.
    void SetUp() override
    {
        banks::RegisterBankModules();
        Relogio(2024);
    }
    // Drops the clock function set by SetUp or by a test, so that a year chosen here does not
    // carry over into tests of other suites in the same process.
    void TearDown() override { rtl::SetClock({}); }

    // Can be called again in the middle of a test to move to another year. The lambda captures ano
    // by value because the clock is read long after this call has returned.
    static void Relogio(int ano)
    {
        rtl::SetClock([ano] { return rtl::EncodeDateTime(ano, 6, 15, 10, 30); });
    }
};

// Calls the bank's own routine directly, without going through CodigoBarra. That lets a test see a
// free field that CodigoBarra would refuse, such as the one of 26 characters for bank 399. The
// class pointer is used at once, so the title's bank must be a registered one.
std::string CampoLivre(const TqvTitulo& t)
{
    const auto cls = GetClass("TqvBanco" + t.Cedente.ContaBancaria.Banco.Codigo());
    return (*cls->MethodAddress<GetCampoLivreCodigoBarraFn>("GetCampoLivreCodigoBarra"))(t);
}

// Check digits recomputed here from the banks' standard, apart from the component.
int Modulo10(const std::string& s)
{
    // Weights 2 and 1 alternate from the rightmost digit, and a product of two digits counts as
    // the sum of its digits. For "57": 7 * 2 = 14 counts as 5, 5 * 1 = 5, the sum is 10 and the
    // digit is 0.
    int soma = 0;
    // The index is tested before it is decremented, so the unsigned counter can reach position 0
    // and stop there; an empty string gives digit 0.
    for (size_t i = s.size(), k = 0; i-- > 0; ++k) {
        const int p = (s[i] - '0') * (k % 2 == 0 ? 2 : 1);
        soma += p / 10 + p % 10;
    }
    // The outer remainder turns the 10 that comes from a sum ending in 0 into the digit 0.
    return (10 - soma % 10) % 10;
}

// Computes the general digit over the other 43 digits of the bar code; the caller must take the
// digit itself out first, or every weight to its left would shift by one place.
int DigitoGeral(const std::string& codigo43)
{
    int soma = 0, peso = 2;
    for (size_t i = codigo43.size(); i-- > 0;) {
        soma += (codigo43[i] - '0') * peso;
        // Weights run from 2 to 9 starting at the right and then begin again at 2, so the ninth
        // digit from the right has weight 2 once more.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int d = 11 - soma % 11;
    // The result must fit one position and is never 0. Remainder 0 gives 11 and remainder 1 gives
    // 10, and both become 1; remainder 4 gives 7 and stays 7.
    return d == 0 || d == 1 || d > 9 ? 1 : d;
}

// The 44 digits read back from a digitable line, after checking its three field digits.
std::string CodigoDaLinha(const std::string& linha)
{
    // The 54 characters are 47 digits, three dots and four spaces: fields of 10, 11, 11, 1 and 14
    // digits, with a dot inside each of the first three.
    EXPECT_EQ(linha.size(), 54u) << linha;
    std::string campos[5];
    size_t n = 0;
    for (char ch : linha) {
        // A space moves on to the next field and dots are dropped. The test n < 5 keeps a line
        // with too many spaces from writing past the array; the count is then reported by the
        // check after the loop.
        if (ch == ' ') ++n;
        else if (ch != '.' && n < 5) campos[n] += ch;
    }
    EXPECT_EQ(n, 4u) << linha;
    // Only the first three fields end in a modulo 10 digit of their own. The fourth is the general
    // digit of the bar code and the fifth holds due date factor and amount.
    for (int i = 0; i < 3; ++i) {
        const std::string& f = campos[i];
        EXPECT_EQ(Modulo10(f.substr(0, f.size() - 1)), f.back() - '0') << "field " << i + 1 << " of " << linha;
    }
    const std::string& f1 = campos[0];
    // Puts the digits back into bar code order: bank and currency (4), general digit (1), factor
    // and amount (14), then the free field, which the line spreads over three fields as 5 + 10 +
    // 10 digits. Together that is 44; the three field digits are left out because they exist only
    // in the digitable line.
    return f1.substr(0, 4) + campos[3] + campos[4] + f1.substr(4, 5) + campos[1].substr(0, 10) +
           campos[2].substr(0, 10);
}

// One row of the table: the bank, a text that appears in the trace when a check fails, the fields
// handed to MontarTitulo as name and value, and the two expected results. A bank may have several
// rows, one for each branch of its rules.
struct Caso {
    std::string banco;
    std::string descricao;
    std::vector<std::pair<std::string, std::string>> campos;
    // Text rather than a number, because bank 021 has two digits ("91") and bank 237 can give a
    // letter. With carteira 09 and number 2, weights 2 to 7 from the right give 4 + 63 = 67,
    // remainder 1, which is written P; with number 7 the sum is 77, remainder 0, and the digit is
    // 0.
    std::string digito;
    // Always 25 digits in the table. The first row of bank 237 reads as agency 0001, carteira 19,
    // the number filled to eleven digits 00000000002, account 1234567 and a closing 0.
    std::string campoLivre;
};

// Expected digits and free fields computed apart from this code, by the rules and the
// banks' worked examples.
const std::vector<Caso> kCasos = {
    {"707",
     "agency, carteira, agreement",
     {{"CodigoAgencia", "0019"}, {"Carteira", "121"}, {"CodigoConvenio", "4455667"}, {"NossoNumero", "3007654321"}},
     "4",
     "0019121445566730076543214"},
    {"237",
     "no correspondent",
     {{"CodigoAgencia", "0001"}, {"Carteira", "19"}, {"NossoNumero", "2"}, {"NumeroConta", "1234567"}},
     "8",
     "0001190000000000212345670"},
    {"237",
     "remainder 1 gives P",
     {{"CodigoAgencia", "3456"}, {"Carteira", "09"}, {"NossoNumero", "2"}, {"NumeroConta", "0098765"}},
     "P",
     "3456090000000000200987650"},
    {"237",
     "remainder 0 gives 0",
     {{"CodigoAgencia", "3456"}, {"Carteira", "09"}, {"NossoNumero", "7"}, {"NumeroConta", "0098765"}},
     "0",
     "3456090000000000700987650"},
    {"237",
     "correspondent 320",
     {{"CodigoAgencia", "3456"},
      {"Carteira", "09"},
      {"NossoNumero", "123456789"},
      {"NumeroConta", "98765"},
      {"BancoCorrespondente", "320"},
      {"CodigoAgenciaCorrespondente", "47"}},
     "1",
     "3456090012345678900987650"},
    {"237",
     "correspondent 422 in 2024",
     {{"CodigoAgencia", "3456"},
      {"Carteira", "09"},
      {"NossoNumero", "12345678"},
      {"NumeroConta", "98765"},
      {"BancoCorrespondente", "422"}},
     "6",
     "3456092412345678900987650"},
    {"237",
     "correspondent 229",
     {{"CodigoAgencia", "3456"},
      {"Carteira", "09"},
      {"NossoNumero", "55512"},
      {"NumeroConta", "98765"},
      {"CodigoCedente", "7654321"},
      {"BancoCorrespondente", "229"}},
     "9",
     "3456090000005551276543210"},
    {"237",
     "correspondent 707",
     {{"CodigoAgencia", "3456"},
      {"Carteira", "09"},
      {"NossoNumero", "55512"},
      {"NumeroConta", "98765"},
      {"CodigoCedente", "7654321"},
      {"BancoCorrespondente", "707"}},
     "9",
     "3456090000005551276543210"},
    {"237",
     "other correspondent as none",
     {{"CodigoAgencia", "3456"},
      {"Carteira", "09"},
      {"NossoNumero", "55512"},
      {"NumeroConta", "98765"},
      {"CodigoCedente", "7654321"},
      {"BancoCorrespondente", "001"}},
     "9",
     "3456090000005551200987650"},
    {"001",
     "seven-digit agreement",
     {{"CodigoConvenio", "1234567"}, {"NossoNumero", "12345670000000001"}, {"Carteira", "18"}},
     "3",
     "0000001234567000000000118"},
    {"001",
     "six-digit agreement",
     {{"CodigoConvenio", "123456"},
      {"NossoNumero", "12345600001"},
      {"CodigoAgencia", "3064"},
      {"CodigoCedente", "00012345"},
      {"Carteira", "18"}},
     "7",
     "1234560000130640001234518"},
    {"004",
     "longer nosso numero keeps its last digits",
     {{"CodigoAgencia", "0015"},
      {"NumeroConta", "0012345"},
      {"DigitoConta", "6"},
      {"NossoNumero", "123456789"},
      {"Carteira", "21"}},
     "5",
     "0015001234563456789521000"},
    {"275",
     "account digit",
     {{"CodigoAgencia", "0501"}, {"NumeroConta", "6703255"}, {"DigitoConta", "3"}, {"NossoNumero", "0000000003020"}},
     "1",
     "0501670325530000000003020"},
    {"356",
     "digit over number, agency, account",
     {{"CodigoAgencia", "0501"}, {"NumeroConta", "6703255"}, {"NossoNumero", "0000000003020"}},
     "1",
     "0501670325510000000003020"},
    {"033",
     "seven characters",
     {{"CodigoCedente", "4444555"}, {"NossoNumero", "1234567"}, {"Carteira", "102"}},
     "9",
     "9444455500000123456790102"},
    {"033",
     "eight characters take twelve digits",
     {{"CodigoCedente", "4444555"}, {"NossoNumero", "12345678"}, {"Carteira", "102"}},
     "9",
     "9444455500001234567890102"},
    {"341",
     "itau example",
     {{"CodigoAgencia", "0057"}, {"NumeroConta", "12345"}, {"Carteira", "110"}, {"NossoNumero", "12345678"}},
     "8",
     "1101234567880057123457000"},
    {"453",
     "remainder 1",
     {{"CodigoAgencia", "0123"},
      {"TipoContrato", "01"},
      {"NumeroContrato", "0000123"},
      {"DigitoContrato", "5"},
      {"NossoNumero", "1"}},
     "9",
     "0123010000123500000019000"},
    {"453",
     "remainder 0",
     {{"CodigoAgencia", "0123"},
      {"TipoContrato", "01"},
      {"NumeroContrato", "0000123"},
      {"DigitoContrato", "5"},
      {"NossoNumero", "123"}},
     "0",
     "0123010000123500001230000"},
    {"422",
     "safra",
     {{"CodigoAgencia", "02900"},
      {"NumeroConta", "00052134"},
      {"DigitoCodigoCedente", "7"},
      {"NossoNumero", "12345679"}},
     "7",
     "7029000005213471234567972"},
    {"399",
     "registered, two-digit account digit",
     {{"NossoNumero", "9876543210"}, {"CodigoAgencia", "1234"}, {"NumeroConta", "56789"}, {"DigitoConta", "5"}},
     "3",
     "9876543210312345678905001"},
    {"399",
     "registered, correspondent 637, one digit",
     {{"NossoNumero", "9876543210"},
      {"CodigoAgencia", "1234"},
      {"NumeroConta", "567890"},
      {"DigitoConta", "5"},
      {"BancoCorrespondente", "637"}},
     "3",
     "9876543210312345678905001"},
    {"399",
     "registered, correspondent 637, two digits",
     {{"NossoNumero", "9876543210"},
      {"CodigoAgencia", "1234"},
      {"NumeroConta", "56789"},
      {"DigitoConta", "51"},
      {"BancoCorrespondente", "637"}},
     "3",
     "9876543210312345678951001"},
    {"399",
     "registered, longer nosso numero keeps its last ten",
     {{"NossoNumero", "9991234567890"}, {"CodigoAgencia", "1234"}, {"NumeroConta", "56789"}, {"DigitoConta", "5"}},
     "3",
     "1234567890312345678905001"},
    {"399",
     "unregistered",
     {{"CobrancaRegistrada", "0"},
      {"NossoNumero", "1234567890123"},
      {"CodigoCedente", "3511236"},
      {"DataJuliana", "0654"}},
     "0",
     "3511236000123456789006542"},
    {"479",
     "bank boston",
     {{"CodigoCedente", "123456789"}, {"NossoNumero", "87654321"}},
     "2",
     "1234567890000008765432128"},
    {"409",
     "due date in the field",
     {{"CodigoAgencia", "1234"}, {"DigitoAgencia", "5"}, {"NossoNumero", "1234567890"}},
     "0",
     "0424030512345123456789007"},
    {"347",
     "sudameris",
     {{"CodigoAgencia", "0501"}, {"CodigoCedente", "6703255"}, {"Carteira", "57"}, {"NossoNumero", "0000000123456"}},
     "9",
     "0501670325500000000123456"},
    {"653",
     "company code",
     {{"NossoNumero", "12345678"}, {"CodigoEmpresaBanco", "87654321"}},
     "2",
     "3000012345678876543210000"},
    {"745",
     "citibank",
     {{"Carteira", "112"}, {"CodigoConvenio", "123456789"}, {"NossoNumero", "12345678901"}},
     "0",
     "3112123456789123456789010"},
    {"748",
     "sicredi example",
     {{"CobrancaRegistrada", "1"},
      {"Carteira", "1"},
      {"NossoNumero", "21200001"},
      {"CodigoAgencia", "0710"},
      {"PostoAgencia", "05"},
      {"CodigoCedente", "12345"}},
     "4",
     "1121200001407100512345103"},
    {"748",
     "account when no beneficiary code, unregistered",
     {{"CobrancaRegistrada", "0"},
      {"Carteira", "3"},
      {"NossoNumero", "24300012"},
      {"CodigoAgencia", "0710"},
      {"PostoAgencia", "05"},
      {"NumeroConta", "67890"}},
     "9",
     "3324300012907100567890104"},
    {"756",
     "digit example, parcel 1 as 001",
     {{"Carteira", "101"},
      {"CodigoAgencia", "4321"},
      {"CodigoCedente", "123456789"},
      {"DigitoCodigoCedente", "0"},
      {"NossoNumero", "1"},
      {"Parcela", "1"}},
     "5",
     "1432101456789000000015001"},
    {"756",
     "parcel 001",
     {{"Carteira", "101"},
      {"CodigoAgencia", "4321"},
      {"CodigoCedente", "000012345"},
      {"DigitoCodigoCedente", "6"},
      {"NossoNumero", "7654321"},
      {"Parcela", "001"}},
     "8",
     "1432101012345676543218001"},
    {"104",
     "six-digit code and digit",
     {{"CodigoCedente", "123456"}, {"DigitoCodigoCedente", "7"}, {"NossoNumero", "14000000000000001"}},
     "4",
     "1234567000100040000000014"},
    {"104",
     "seven-digit code",
     {{"CodigoCedente", "1234567"}, {"Cedente7posicoes", "1"}, {"NossoNumero", "24000000000012345"}},
     "9",
     "1234567000200040000123454"},
    {"246",
     "abc",
     {{"CodigoAgencia", "0001"}, {"Carteira", "110"}, {"CodigoConvenio", "0123456"}, {"NossoNumero", "9876543210"}},
     "9",
     "0001110012345698765432109"},
    {"212",
     "original",
     {{"CodigoAgencia", "0001"}, {"Carteira", "110"}, {"CodigoConvenio", "0123456"}, {"NossoNumero", "9876543210"}},
     "9",
     "0001110012345698765432109"},
    {"643",
     "pine",
     {{"CodigoAgencia", "0001"}, {"Carteira", "121"}, {"CodigoConvenio", "7654321"}, {"NossoNumero", "45678"}},
     "3",
     "0001121765432100000456783"},
    {"224",
     "fibra",
     {{"CodigoAgencia", "0001"}, {"Carteira", "110"}, {"CodigoConvenio", "1111111"}, {"NossoNumero", "2222"}},
     "4",
     "0001110111111100000022224"},
    {"021",
     "double digit without carry",
     {{"NossoNumero", "1"}, {"NumeroConta", "1234567"}, {"DigitoConta", "8"}},
     "91",
     "0000000100012345678402130"},
    {"021",
     "first digit moved up",
     {{"NossoNumero", "4"}, {"NumeroConta", "1234567"}, {"DigitoConta", "8"}},
     "34",
     "0000000400012345678402118"},
    {"604",
     "industrial",
     {{"CodigoAgencia", "0002"}, {"Carteira", "112"}, {"CodigoConvenio", "3456789"}, {"NossoNumero", "1234567890"}},
     "4",
     "0002112345678912345678904"},
    {"329",
     "twelve digits encode the last eleven",
     {{"CodigoAgencia", "0001"}, {"Carteira", "01"}, {"NossoNumero", "123456789012"}, {"NumeroConta", "7654321"}},
     "5",
     "0001012345678901276543210"},
    {"457",
     "uy3",
     {{"CodigoAgencia", "0001"}, {"Carteira", "01"}, {"NossoNumero", "12345"}, {"NumeroConta", "7654321"}},
     "9",
     "0001010000001234576543210"},
    {"094",
     "finaxis",
     {{"CodigoCedente", "123456789012"}, {"NossoNumero", "1234567890"}, {"Carteira", "09"}},
     "4",
     "1234567890121234567890093"},
    {"274",
     "bmp",
     {{"CodigoAgencia", "0001"}, {"Carteira", "09"}, {"NossoNumero", "987"}, {"NumeroConta", "1122334"}},
     "6",
     "0001090000000098711223340"},
    {"594",
     "asa",
     {{"CodigoAgencia", "0001"}, {"Carteira", "101"}, {"CodigoConvenio", "2345678"}, {"NossoNumero", "1234567890"}},
     "8",
     "0001101234567812345678908"},
    {"133",
     "cresol",
     {{"CodigoAgencia", "3301"}, {"Carteira", "09"}, {"NossoNumero", "445566"}, {"NumeroConta", "0099887"}},
     "8",
     "3301090000044556600998870"},
    {"336",
     "printed by the bank",
     {{"CodigoCedente", "000123456789"},
      {"NossoNumero", "1234567890"},
      {"Carteira", "10"},
      {"TipoImpressaoBoleto", "0"}},
     "7",
     "0001234567891234567890103"},
    {"336",
     "printed by the client",
     {{"CodigoCedente", "000123456789"},
      {"NossoNumero", "1234567890"},
      {"Carteira", "10"},
      {"TipoImpressaoBoleto", "1"}},
     "7",
     "0001234567891234567890104"},
    {"208",
     "btg as bradesco",
     {{"CodigoAgencia", "0050"}, {"Carteira", "09"}, {"NossoNumero", "1234567"}, {"NumeroConta", "0012345"}},
     "7",
     "0050090000123456700123450"},
    {"208",
     "btg correspondent 422 in 2024",
     {{"CodigoAgencia", "0050"},
      {"Carteira", "09"},
      {"NossoNumero", "1234567"},
      {"NumeroConta", "0012345"},
      {"BancoCorrespondente", "422"}},
     "7",
     "0050092401234567900123450"},
    {"637",
     "agreement in positions 8 to 14",
     {{"CodigoAgencia", "0001"}, {"Carteira", "109"}, {"CodigoConvenio", "1234567"}, {"NossoNumero", "1234567890"}},
     "1",
     "0001109123456712345678901"},
};

} // namespace

// Takes each row through the whole chain, from the digit to the digitable line. The position
// checks rely on the fixed layout of the bar code: bank (3), currency (1), general digit (1),
// factor (4), amount (10), free field (25).
TEST_F(Banks, DigitFreeFieldAndBarCodeOfEveryBank)
{
    std::set<std::string> cobertos;
    for (const Caso& c : kCasos) {
        // The trace names bank and case in each failure message, since all the rows share the same
        // check lines.
        SCOPED_TRACE(c.banco + " " + c.descricao);
        cobertos.insert(c.banco);
        // A new title for each row, so that fields set for one bank cannot reach the next one.
        TqvTitulo t;
        MontarTitulo(t, c.banco, c.campos);

        EXPECT_EQ(t.DigitoNossoNumero(), c.digito);
        const std::string campoLivre = CampoLivre(t);
        EXPECT_EQ(campoLivre, c.campoLivre);
        // A hard stop, unlike the checks around it: with another length the bar code could not
        // have 44 digits. It ends the whole test, so the rows after the failing one are not run.
        ASSERT_EQ(campoLivre.size(), 25u);
        EXPECT_EQ(campoLivre.find_first_not_of("0123456789"), std::string::npos);

        const TqvCobCodBar codigo = t.CodigoBarra();
        // Must hold before the substr calls below, which throw when their start lies beyond the
        // end of the string.
        ASSERT_EQ(codigo.Codigo.size(), 44u);
        // The 9 after the bank is the currency code for the real.
        EXPECT_EQ(codigo.Codigo.substr(0, 4), c.banco + "9");
        // The factor counts the days since 7 October 1997: up to 7 October 2023 there are 9496,
        // and another 150 lead to the due date, which makes 9646.
        EXPECT_EQ(codigo.Codigo.substr(5, 4), "9646"); // 2024-03-05
        // The amount is in cents, filled with zeros to ten digits, so this stands for 1234.56.
        EXPECT_EQ(codigo.Codigo.substr(9, 10), "0000123456");
        EXPECT_EQ(codigo.Codigo.substr(19), c.campoLivre);
        // Index 4 is the general digit. It is cut out and the remaining 4 + 39 digits are joined
        // again, which gives the 43 digits that DigitoGeral needs.
        EXPECT_EQ(codigo.Codigo[4] - '0', DigitoGeral(codigo.Codigo.substr(0, 4) + codigo.Codigo.substr(5)));
        // A round trip: the line is decoded without the component's help and has to give back the
        // same 44 digits.
        EXPECT_EQ(CodigoDaLinha(codigo.LinhaDigitavel()), codigo.Codigo);
        // Bank 021 is the one bank whose free field is expected again in this key, so the check
        // separates it from all the others.
        EXPECT_EQ(t.ChaveASBACE, c.banco == "021" ? c.campoLivre : "");
    }
    // The set counts a bank once however many rows it has. A bank added to banks.def without a row
    // in kCasos makes the numbers differ here.
    EXPECT_EQ(cobertos.size(), kBancos.size());
}

// Compares the registry with banks.def in both directions and checks the display names, the lookup
// of short codes and the effect of repeated registration and finalisation.
TEST_F(Banks, RegistryHoldsExactlyTheBanksWithTheirNames)
{
    // Names are compared character by character, including the leading space of bank 212. The same
    // name goes into the messages about remittance files, which is why the message for 212 has two
    // spaces after its hyphen.
    const std::map<std::string, std::string> nomes = {
        {"707", "DAYCOVAL"},
        {"237", "BRADESCO S.A."},
        {"001", "Banco do Brasil SA"},
        {"004", "BANCO DO NORDESTE"},
        {"275", "Banco Real S.A."},
        {"356", "Banco Real ABN AMRO"},
        {"033", "Santander"},
        {"341", "Banco Itaú S.A."},
        {"453", "BANCO RURAL"},
        {"422", "Banco Safra"},
        {"399", "HSBC"},
        {"479", "Bank Boston"},
        {"409", "UNIBANCO"},
        {"347", "SUDAMERIS"},
        {"653", "Banco Indusval S. A. - Voiter"},
        {"745", "CITIBANK"},
        {"748", "SICREDI"},
        {"756", "SICOOB"},
        {"104", "Caixa Econ. Federal"},
        {"246", "ABC do Brasil"},
        {"212", " Banco Original S/A"},
        {"643", "Banco Pine S/A"},
        {"224", "BANCO FIBRA"},
        {"021", "BANESTES"},
        {"604", "BANCO INDUSTRIAL DO BRASIL"},
        {"329", "QI SCD"},
        {"457", "UY3"},
        {"094", "Banco FINAXIS"},
        {"274", "Banco BMP"},
        {"594", "ASA SCD."},
        {"133", "CRESOL"},
        {"336", "C6 BANK"},
        {"208", "BTG Pactual"},
        {"637", "Banco Sofisa S.A."},
    };
    std::vector<std::string> registrados;
    // Tries every three-digit code instead of only the listed ones, so a class registered without
    // an entry in banks.def is found too. The buffer holds three digits and the terminator, which
    // is enough up to 999.
    for (int i = 0; i < 1000; ++i) {
        char codigo[4];
        std::snprintf(codigo, sizeof codigo, "%03d", i);
        if (GetClass(std::string("TqvBanco") + codigo)) registrados.emplace_back(codigo);
    }
    // The comparison of sets below would hide a code listed twice in banks.def; the comparison of
    // sizes shows it, because the sweep finds each code once.
    EXPECT_EQ(registrados.size(), kBancos.size());
    EXPECT_EQ(std::set<std::string>(registrados.begin(), registrados.end()),
              std::set<std::string>(kBancos.begin(), kBancos.end()));
    // Walks the table of names, so the name of a newly added bank is checked once it has a row in
    // nomes.
    for (const auto& [codigo, nome] : nomes) {
        TqvBanco banco;
        banco.SetCodigo(codigo);
        EXPECT_EQ(banco.Nome(), nome) << codigo;
    }

    // A code with fewer than three digits is looked up with leading zeros.
    TqvBanco um;
    um.SetCodigo("1");
    EXPECT_EQ(um.Nome(), "Banco do Brasil SA");

    // Registering again and finalising leave the classes in place.
    banks::RegisterBankModules();
    banks::FinalizeBankModules();
    banks::FinalizeBankModules();
    EXPECT_NE(GetClass("TqvBanco341"), nullptr);
    EXPECT_NE(GetClass("TqvBanco637"), nullptr);
}

TEST_F(Banks, MissingBankAndMissingOperation)
{
    // No unit serves bank 229: the messages name the bank of the account.
    TqvTitulo t;
    // Bank 229 does appear in kCasos, but as a correspondent of bank 237. That needs no class of
    // its own, whereas the bank of the account does.
    MontarTitulo(t, "229", {{"NossoNumero", "1"}});
    // The call is wrapped in a lambda so that Mensagem can run it and return the text of the
    // error. The title and the bank object word the same absence differently, and both wordings
    // are checked.
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }), "Os boletos para o banco 229 não estão disponíveis");
    EXPECT_EQ(Mensagem([&] { t.DigitoNossoNumero(); }), "Os boletos para o banco 229 não estão disponíveis");
    EXPECT_EQ(Mensagem([&] { t.Cedente.ContaBancaria.Banco.Nome(); }), "O banco 229 não está disponível");
    TqvBanco vazio;
    // A bank that was never given a code reports itself as 000.
    EXPECT_EQ(Mensagem([&] { vazio.Nome(); }), "O banco 000 não está disponível");
}

// Sorts the banks into three groups: those whose two file routines just return false, those that
// raise a message naming the bank, and those that really handle files, for which only the presence
// of the routines is checked here.
TEST_F(Banks, RemittanceAndReturnAsEachBankHasThem)
{
    // A bank in none of these three sets is expected to raise, so a new module that returns false
    // or handles files has to be entered in the matching set.
    const std::set<std::string> respondemFalso = {"707", "237", "748", "756", "224", "329",
                                                  "457", "094", "274", "133", "336", "208"};
    const std::set<std::string> retornoDizRemessa = {"347", "604"};
    // Their CNAB files have tests of their own.
    const std::set<std::string> arquivosCnab = {"341", "653", "104"};

    for (const std::string& codigo : kBancos) {
        SCOPED_TRACE(codigo);
        const auto cls = GetClass("TqvBanco" + codigo);
        ASSERT_NE(cls, nullptr);
        const auto* remessa = cls->MethodAddress<GerarRemessaFn>("GerarRemessa");
        const auto* retorno = cls->MethodAddress<LerRetornoFn>("LerRetorno");
        // Both routines must be published by every bank, even one that has no such service, so
        // these checks come before the file-handling banks are skipped.
        ASSERT_NE(remessa, nullptr);
        ASSERT_NE(retorno, nullptr);
        if (arquivosCnab.count(codigo)) continue;

        TqvCobranca lote;
        TqvTitulo t;
        MontarTitulo(t, codigo, {{"NossoNumero", "1"}});
        // Five titles and a file of one line make sure that a refusal does not come from empty
        // input.
        for (int i = 0; i < 5; ++i) lote.Titulos.Add(t);
        rtl::TStringList linhas;
        rtl::TStringList arquivo;
        arquivo.Add("linha");

        if (respondemFalso.count(codigo)) {
            EXPECT_FALSE((*remessa)(lote, linhas));
            // Returning false must leave the output untouched: no line written here, and no title
            // added to the batch by the return routine below.
            EXPECT_EQ(linhas.Count(), 0u);
            TqvCobranca vazio;
            EXPECT_FALSE((*retorno)(vazio, arquivo));
            EXPECT_EQ(vazio.Titulos.Count(), 0);
            continue;
        }
        TqvBanco banco;
        banco.SetCodigo(codigo);
        // The ending shared by both messages; for bank 001 it closes with "001 - Banco do Brasil
        // SA".
        const std::string sufixo = " não está disponível para o banco " + codigo + " - " + banco.Nome();
        EXPECT_EQ(Mensagem([&] { (*remessa)(lote, linhas); }), "Geração de arquivo remessa" + sufixo);
        // The noun in the return message depends on the bank: 347 and 604 say "remessa", the
        // others "retorno".
        EXPECT_EQ(Mensagem([&] { (*retorno)(lote, arquivo); }),
                  std::string("Processamento de arquivo ") + (retornoDizRemessa.count(codigo) ? "remessa" : "retorno") +
                      sufixo);
        // Raising must not leave a partly written file behind either.
        EXPECT_EQ(linhas.Count(), 0u);
    }

    rtl::TStringList linhas;
    TqvCobranca lote;
    // Written out in full, because the texts in the loop are put together from Nome() and would
    // follow any change in it. The batch is empty here, so the refusal does not depend on having
    // titles.
    EXPECT_EQ(
        Mensagem([&] { (*GetClass("TqvBanco212")->MethodAddress<GerarRemessaFn>("GerarRemessa"))(lote, linhas); }),
        "Geração de arquivo remessa não está disponível para o banco 212 -  Banco Original S/A");
    EXPECT_EQ(
        Mensagem([&] { (*GetClass("TqvBanco275")->MethodAddress<GerarRemessaFn>("GerarRemessa"))(lote, linhas); }),
        "Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A.");
}

// Under correspondent 422 the eleven-digit number is built as the two-digit year, the eight digits
// of the title and a 9: 24123456789 in 2024 and 25123456789 in 2025. Banks 237 and 208 must give
// the same results.
TEST_F(Banks, CorrespondentSafraFollowsTheCurrentYear)
{
    for (const std::string codigo : {"237", "208"}) {
        SCOPED_TRACE(codigo);
        TqvTitulo t;
        MontarTitulo(t, codigo,
                     {{"CodigoAgencia", "3456"},
                      {"Carteira", "09"},
                      {"NossoNumero", "12345678"},
                      {"NumeroConta", "98765"},
                      {"BancoCorrespondente", "422"}});
        // Over carteira 09 and 24123456789, weights 2 to 7 from the right sum to 269; the
        // remainder by 11 is 5, so the digit is 6.
        EXPECT_EQ(t.DigitoNossoNumero(), "6");
        EXPECT_EQ(CampoLivre(t), "3456092412345678900987650");
        // The title itself stays as it is. The year's last digit has weight 5, so the sum rises to
        // 274, the remainder is 10 and the digit becomes 1; a digit or field kept from the first
        // call would fail here.
        Relogio(2025);
        EXPECT_EQ(t.DigitoNossoNumero(), "1");
        EXPECT_EQ(CampoLivre(t), "3456092512345678900987650");
        // Back to 2024 for the second bank, whose first two checks expect that year again.
        Relogio(2024);
    }
}

// A character that is not a digit must raise a conversion error, but only in the calculation that
// reads the field concerned. That is why each case has separate answers for the digit and for the
// bar code.
TEST_F(Banks, NonDigitRaisesConversionError)
{
    struct Falha {
        std::string banco;
        std::vector<std::pair<std::string, std::string>> campos;
        bool digito;      // the nosso-número digit raises
        bool codigoBarra; // the bar code raises
    };
    // For 021, 104 and 653 the bad character is in an account or company field that the
    // nosso-número digit does not read. For unregistered 399 it is the reverse: the free field
    // drops the last three characters of "12 34" and keeps "12", so only the digit meets the
    // blank.
    const std::vector<Falha> casos = {
        {"341", {{"NossoNumero", "1234A678"}}, true, true},
        {"237", {{"Carteira", "X9"}}, true, true},
        {"399", {{"CobrancaRegistrada", "0"}, {"NossoNumero", "12 34"}}, true, false},
        {"756", {{"CodigoCedente", "12B"}}, true, true},
        {"021", {{"NossoNumero", "7"}, {"NumeroConta", "12C4"}}, false, true},
        {"104", {{"CodigoCedente", "12345X"}}, false, true},
        {"653", {{"CodigoEmpresaBanco", "ABC"}}, false, true},
    };
    for (const Falha& f : casos) {
        SCOPED_TRACE(f.banco);
        TqvTitulo t;
        MontarTitulo(t, f.banco, f.campos);
        if (f.digito) {
            EXPECT_THROW(t.DigitoNossoNumero(), rtl::EConvertError);
        } else {
            // The absence of an error is checked as well, so a digit routine that began to
            // validate unrelated fields would fail here.
            EXPECT_NO_THROW(t.DigitoNossoNumero());
        }
        if (f.codigoBarra) {
            EXPECT_THROW(t.CodigoBarra(), rtl::EConvertError);
        } else {
            EXPECT_NO_THROW(t.CodigoBarra());
        }
    }
}

TEST_F(Banks, FreeFieldOfAnotherLengthStopsTheBarCode)
{
    // With the correspondent 637 the account digit enters as stored: three characters make
    // a free field of 26, which no bar code of 44 digits can hold.
    TqvTitulo t;
    MontarTitulo(t, "399",
                 {{"NossoNumero", "9876543210"},
                  {"CodigoAgencia", "1234"},
                  {"NumeroConta", "56789"},
                  {"DigitoConta", "123"},
                  {"BancoCorrespondente", "637"}});
    // The field is 9876543210, 3, 1234, 56789, 123 and 001, that is 10 + 1 + 4 + 5 + 3 + 3 = 26.
    // The bank's routine returns it without complaint; the length is refused only when the bar
    // code is built.
    EXPECT_EQ(CampoLivre(t), "98765432103123456789123001");
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }),
              "O campo livre do código de barras do banco 399 tem 26 caracteres em vez de 25");
}

TEST_F(Banks, UnregisteredHsbcWithoutDigitsComputesOverNothing)
{
    TqvTitulo t;
    // The number has just three characters, so nothing of it is left for the free field, and its
    // thirteen places after the beneficiary code 0000001 are all zeros.
    MontarTitulo(t, "399", {{"CobrancaRegistrada", "0"}, {"NossoNumero", "123"}, {"CodigoCedente", "1"}});
    EXPECT_EQ(t.DigitoNossoNumero(), "6");
    // The last three characters never enter the field.
    EXPECT_EQ(CampoLivre(t), "0000001000000000000000002");
    // An empty number must give the digit 0 instead of raising an error.
    t.NossoNumero.clear();
    EXPECT_EQ(t.DigitoNossoNumero(), "0");
}

// Bank 409 writes the due date into its free field: without one the field agrees with the
// bar code's "0000" factor instead of writing 1899-12-30.
TEST_F(Banks, Bank409WithoutDueDateWritesZeros)
{
    TqvTitulo t;
    MontarTitulo(t, "409", {{"CodigoAgencia", "1234"}, {"DigitoAgencia", "5"}, {"NossoNumero", "1234567890"}});
    // Zero is how a title says that it has no due date; it replaces the date set by MontarTitulo.
    t.DataVencimento = 0;
    // Compared with the row for bank 409 in kCasos, only the six date digits after 04 differ:
    // 240305 there, 000000 here. The zeros keep the field at 25 digits, so the bar code can still
    // be built.
    EXPECT_EQ(CampoLivre(t), "0400000012345123456789007");
    const TqvCobCodBar codigo = t.CodigoBarra();
    EXPECT_EQ(codigo.Codigo.substr(5, 4), "0000");
    EXPECT_EQ(codigo.Codigo.substr(19), "0400000012345123456789007");
}
