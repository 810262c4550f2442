// CNAB400 remittance and return files of banks 341 and 653.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../testbank.h"
#include "../testcnab.h"
#include "billing/bankregistry.h"
#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/cp1252.h"
#include "rtl/datetime.h"
#include "rtl/stringlist.h"

using namespace billing;

namespace {

// Fixture for both directions of the exchange. Its static helpers build remittance batches; the
// return tests use the free functions further down and take from the fixture only the registration
// of the banks in SetUp.
class Cnab400 : public ::testing::Test {
protected:
    void SetUp() override { banks::RegisterBankModules(); }

    // The beneficiary of every title of the batches below.
    static void Cedente(TqvTitulo& t, const std::string& banco)
    {
        CedenteEmpresa(t, banco);
        TqvContaBancaria& conta = t.Cedente.ContaBancaria;
        // Set after CedenteEmpresa, so these three values stand. They are kept as short as a user
        // may type them: agency 57 is expected as 0057 in positions 27 to 30 of the header and 18
        // to 21 of a detail.
        conta.CodigoAgencia = "57";
        conta.NumeroConta = "12345";
        conta.DigitoConta = "6";
    }

    // A registration with every amount and a payer with a full address.
    static void Primeiro(TqvTitulo& t, const std::string& banco)
    {
        Cedente(t, banco);
        TituloComEncargos(t);
        t.SeuNumero = "SN-0001";
        t.NossoNumero = "1234";
        t.Carteira = "109";
        t.NumeroDocumento = "DOC1";
    }

    // A write-off request with the fields left empty that may be.
    static void Segundo(TqvTitulo& t, const std::string& banco)
    {
        Cedente(t, banco);
        // The city tests the clean-up of text: São Paulo? is expected as SAO PAULO with blanks up
        // to position 349, so the accent, the small letters and the question mark must all go.
        TituloSemEncargos(t, "São Paulo?");
        t.TipoOcorrencia = toRemessaBaixar;
        t.Carteira = "9";
        t.NumeroDocumento = "NF 12345678901";
    }

    static void Lote(TqvCobranca& lote, const std::string& banco)
    {
        // A fixed file date keeps the expected header constant: it appears there as 010324, which
        // is day, month and two-digit year.
        lote.DataArquivo = rtl::EncodeDate(2024, 3, 1);
        TqvTitulo a, b;
        Primeiro(a, banco);
        Segundo(b, banco);
        lote.Titulos.Add(a);
        lote.Titulos.Add(b);
    }

    static std::vector<std::string> Gerar(TqvCobranca& lote)
    {
        // The bank is read from the first title, so the batch must hold at least one before this
        // is called. The result has one string for each record, without line ends.
        return RemessaDoBanco(lote.Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), lote);
    }
};

// The expected records of the two-title batch, field by field.
std::string Header(const std::string& banco, const std::string& nome)
{
    // Each call gives a first and a last position, counted from 1 and both included, and the text
    // between them. The ranges run on from 1 to 400 without a gap, so a field that moves has to
    // move its neighbours too.
    return Linha::Completa(400)(1, 11, "01REMESSA01")(12, 26, "COBRANCA       ")(27, 30, "0057")(31, 32, "00")(
               33, 37, "12345")(38, 38, "6")
        .Brancos(39, 46)(47, 76, Largura("FRIGORIFICO VORDA LTDA", 30))(77, 79, banco)(80, 94, nome)(95, 100, "010324")
        .Brancos(101, 394)(395, 400, "000001");
}

std::string Detalhe1(const std::string& banco)
{
    // Amounts are thirteen digits of centavos without a separator, so 0000000123456 is 1,234.56
    // and 0000000000041 is 0.41. Dates are day, month and two-digit year: 100424 is 10 April 2024.
    // The bank code at 140 to 142 is the only part that differs between the two banks.
    return Linha::Completa(400)(1, 1, "1")(2, 3, "02")(4, 17, "12345678000195")(18, 21, "0057")(22, 23, "00")(
               24, 28, "12345")(29, 29, "6")
        .Brancos(30, 37)(38, 62, Largura("SN-0001", 25))(63, 70, "00001234")
        .Zeros(71, 83)(84, 86, "109")
        .Brancos(87, 107)(108, 108, "I")(109, 110, "01")(111, 120, "DOC1      ")(121, 126, "100424")(
            127, 139, "0000000123456")(140, 142, banco)
        .Zeros(143, 147)(148, 149, "01")(150, 150, "A")(151, 156, "010324")
        .Brancos(157, 160)(161, 173, "0000000000041")(174, 179, "050424")(180, 192, "0000000001000")
        .Zeros(193, 205)(206, 218, "0000000000550")(219, 220, "01")(221, 234, "00012345678909")(
            235, 264, Largura("JOSE DA SILVA", 30))
        .Brancos(265, 274)(275, 314, Largura("RUA DAS FLORES 100 APTO 3", 40))(315, 326, "CENTRO HISTO")(
            327, 334, "12345000")(335, 349, "CAMPO GRANDE   ")(350, 351, "MS")
        .Brancos(352, 394)(395, 400, "000002");
}

std::string Detalhe2(const std::string& banco)
{
    // Shows what empty fields become: text turns to blanks, as in 30 to 62, while amounts and the
    // discount date turn to zeros, as in 161 to 192. The payer's name fills its thirty positions
    // exactly and ends in the middle of a word, where it is cut.
    return Linha::Completa(400)(1, 1, "1")(2, 3, "02")(4, 17, "12345678000195")(18, 21, "0057")(22, 23, "00")(
               24, 28, "12345")(29, 29, "6")
        .Brancos(30, 62)(63, 70, "00098765")
        .Zeros(71, 83)(84, 86, "009")
        .Brancos(87, 107)(108, 108, "I")(109, 110, "02")(111, 120, "NF 1234567")(121, 126, "311224")(
            127, 139, "0000000000001")(140, 142, banco)
        .Zeros(143, 147)(148, 149, "99")(150, 150, "N")(151, 156, "010324")
        .Brancos(157, 160)
        .Zeros(161, 192)(193, 205, "0000000000123")
        .Zeros(206, 218)(219, 220, "03")
        .Zeros(221, 234)(235, 264, "AGROPECUARIA TRES IRMAOS DO PA")
        .Brancos(265, 326)(327, 334, "00000000")(335, 349, "SAO PAULO      ")(350, 351, "SP")
        .Brancos(352, 394)(395, 400, "000003");
}

std::string Trailer(const std::string& numero)
{
    // numero is the ready six-digit text. The trailer counts itself and the header, so two titles
    // give 000004.
    return Linha::Completa(400)(1, 1, "9").Brancos(2, 394)(395, 400, numero);
}

TEST_F(Cnab400, RemittanceFileOfBank341ByteForByte)
{
    PastaTemporaria pasta;
    TqvCobranca lote;
    Lote(lote, "341");
    lote.NomeArquivo = pasta.Arquivo("remessa.txt");
    ASSERT_TRUE(lote.GerarRemessa());

    const std::string esperado =
        Arquivo({Header("341", "BANCO ITAU S.A."), Detalhe1("341"), Detalhe2("341"), Trailer("000004")});
    const std::string gravado = LerArquivo(lote.NomeArquivo);
    EXPECT_EQ(gravado, esperado);
    // Four records of 400 characters, each followed by a line end of two bytes, the last one
    // included: 4 times 402 is 1608.
    EXPECT_EQ(gravado.size(), 4u * 402);
    EXPECT_EQ(lote.TipoMovimento, tmRemessa);
}

TEST_F(Cnab400, Bank653WritesTheSameLayoutUnderItsOwnCodeAndName)
{
    TqvCobranca lote;
    Lote(lote, "653");
    EXPECT_EQ(Gerar(lote), (std::vector<std::string>{Header("653", "BANCO INDUSVAL "), Detalhe1("653"), Detalhe2("653"),
                                                     Trailer("000004")}));

    // A title of bank 341 in the batch of bank 653.
    TqvTitulo outro;
    Primeiro(outro, "341");
    lote.Titulos.Add(outro);
    // The first two titles are good, so the refusal comes from the added third. The bank is passed
    // by code here, and the message names that bank and not the one of the title.
    EXPECT_EQ(ErroRemessaDoBanco("653", lote), "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter");
}

TEST_F(Cnab400, DetailFieldsByPosition)
{
    struct Caso {
        const char* nome;
        std::function<void(TqvTitulo&)> muda;
        int de, ate;
        std::string esperado;
    };
    // Each change is made alone to the title of Primeiro. A due date of 0 is printed as 301299,
    // because day zero of TDateTime is 30 December 1899, but a discount date of 0 becomes zeros.
    // Currency counts ten-thousandths: raw 50 is half a centavo and rounds up to 1, and raw
    // 999999999999900 is 9999999999999 centavos, the most that thirteen digits hold. A state of
    // one letter is moved to the right.
    const Caso casos[] = {
        {"no due date", [](TqvTitulo& t) { t.DataVencimento = 0; }, 121, 126, "301299"},
        {"no discount date", [](TqvTitulo& t) { t.DataDesconto = 0; }, 174, 179, "000000"},
        {"half a cent goes up", [](TqvTitulo& t) { t.ValorDocumento = rtl::Currency::fromRaw(50); }, 127, 139,
         "0000000000001"},
        {"greatest amount", [](TqvTitulo& t) { t.ValorDocumento = rtl::Currency::fromRaw(999999999999900); }, 127, 139,
         "9999999999999"},
        {"not accepted", [](TqvTitulo& t) { t.AceiteDocumento = adNao; }, 150, 150, "N"},
        {"one-letter state", [](TqvTitulo& t) { t.Sacado.Endereco.Estado = "M"; }, 350, 351, " M"},
        {"postal code with its digits", [](TqvTitulo& t) { t.Sacado.Endereco.CEP = "78000000"; }, 327, 334, "78000000"},
        {"no account digit", [](TqvTitulo& t) { t.Cedente.ContaBancaria.DigitoConta = ""; }, 29, 29, " "},
        {"company payer", [](TqvTitulo& t) { t.Sacado.TipoInscricao = tiPessoaJuridica; }, 219, 220, "02"},
        {"individual beneficiary", [](TqvTitulo& t) { t.Cedente.TipoInscricao = tiPessoaFisica; }, 2, 3, "01"},
        {"other beneficiary", [](TqvTitulo& t) { t.Cedente.TipoInscricao = tiOutro; }, 2, 3, "03"},
        {"bank code given short", [](TqvTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); }, 140, 142,
         "341"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TqvCobranca lote;
        TqvTitulo t;
        Primeiro(t, "341");
        c.muda(t);
        lote.Titulos.Add(t);
        const std::vector<std::string> linhas = Gerar(lote);
        // Header, one detail and trailer. Another count has to stop the test, since the next check
        // reads linhas[1].
        ASSERT_EQ(linhas.size(), 3u);
        // Turns positions into an index and a length: 127 to 139 becomes substr(126, 13).
        EXPECT_EQ(linhas[1].substr(c.de - 1, c.ate - c.de + 1), c.esperado);
        for (const std::string& l : linhas) EXPECT_EQ(l.size(), 400u);
    }
}

TEST_F(Cnab400, OccurrenceAndDocumentKindCodes)
{
    const std::pair<TTipoOcorrencia, std::string> ocorrencias[] = {
        {toRemessaRegistrar, "01"},          {toRemessaBaixar, "02"},
        {toRemessaConcederAbatimento, "04"}, {toRemessaCancelarAbatimento, "05"},
        {toRemessaAlterarVencimento, "06"},  {toRemessaAlterarNumeroControle, "08"},
        {toRemessaProtestar, "09"},          {toRemessaCancelarInstrucaoProtesto, "18"},
        {toRemessaDispensarJuros, "47"},
    };
    const std::pair<TEspecieDocumento, std::string> especies[] = {
        {edDuplicataMercantil, "01"},
        {edDuplicataMercantialIndicacao, "01"},
        {edNotaPromissoria, "02"},
        {edNotaPromissoriaRural, "02"},
        {edNotaSeguro, "03"},
        {edMensalidadeEscolar, "04"},
        {edRecibo, "05"},
        {edContrato, "06"},
        {edCosseguros, "07"},
        {edDuplicataServico, "08"},
        {edDuplicataServicoIndicacao, "08"},
        {edLetraCambio, "09"},
        {edNotaDebito, "13"},
        {edFatura, "99"},
        {edWarrant, "99"},
    };
    // One batch serves both tables: 9 occurrences and then 15 kinds make 24 titles, in records 1
    // to 24 behind the header. The same t is altered and added again, so the test relies on the
    // list keeping a separate title each time.
    TqvCobranca lote;
    TqvTitulo t;
    Primeiro(t, "341");
    for (const auto& [ocorrencia, codigo] : ocorrencias) {
        t.TipoOcorrencia = ocorrencia;
        lote.Titulos.Add(t);
    }
    // The loop above leaves its last occurrence in t; registration is put back so that the kinds
    // are tested on plain registrations.
    t.TipoOcorrencia = toRemessaRegistrar;
    for (const auto& [especie, codigo] : especies) {
        t.EspecieDocumento = especie;
        lote.Titulos.Add(t);
    }
    const std::vector<std::string> linhas = Gerar(lote);
    // Starts behind the header and runs on through both loops, which must therefore follow the
    // order in which the titles were added. The offsets 108 and 147 are positions 109 and 148.
    size_t i = 1;
    for (const auto& [ocorrencia, codigo] : ocorrencias) EXPECT_EQ(linhas[i++].substr(108, 2), codigo) << ocorrencia;
    for (const auto& [especie, codigo] : especies) EXPECT_EQ(linhas[i++].substr(147, 2), codigo) << especie;

    // Three titles: five records numbered 000001 to 000005.
    TqvCobranca tres;
    for (int k = 0; k < 3; ++k) tres.Titulos.Add(t);
    const std::vector<std::string> cinco = Gerar(tres);
    ASSERT_EQ(cinco.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(cinco[k].substr(394), "00000" + std::to_string(k + 1));
}

TEST_F(Cnab400, RemittanceErrorsLeaveNoFile)
{
    struct Caso {
        const char* nome;
        std::function<void(TqvTitulo&)> muda;
        std::string mensagem;
    };
    // The limit is thirteen digits of centavos: 100000000000 in whole units is 10000000000000
    // centavos, which has fourteen. A negative amount is refused because the field has no place
    // for a sign. Messages about the content of a title end with its two numbers; the one about a
    // foreign bank names the bank of the batch instead.
    const Caso casos[] = {
        {"title of another bank", [](TqvTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("237"); },
         "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"occurrence without a code", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaDebitarEmConta; },
         "Ocorrência inválida em remessa - Nosso número: 1234 / Seu número: SN-0001"},
        {"a return occurrence", [](TqvTitulo& t) { t.TipoOcorrencia = toRetornoLiquidado; },
         "Ocorrência inválida em remessa - Nosso número: 1234 / Seu número: SN-0001"},
        {"amount too large", [](TqvTitulo& t) { t.ValorDocumento = rtl::Currency::fromInt(100000000000); },
         "Valor do documento não cabe no arquivo: 100.000.000.000,00 (13 dígitos de centavos, sem sinal) - Nosso "
         "número: 1234 / Seu número: SN-0001"},
        {"negative rebate", [](TqvTitulo& t) { t.ValorAbatimento = rtl::Currency::fromInt(-5); },
         "Valor do abatimento não cabe no arquivo: -5,00 (13 dígitos de centavos, sem sinal) - Nosso número: 1234 / "
         "Seu número: SN-0001"},
        {"interest too large", [](TqvTitulo& t) { t.ValorMoraJuros = rtl::Currency::fromInt(100000000000); },
         "Valor de mora/juros não cabe no arquivo: 100.000.000.000,00 (13 dígitos de centavos, sem sinal) - Nosso "
         "número: 1234 / Seu número: SN-0001"},
    };
    PastaTemporaria pasta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TqvCobranca lote;
        Lote(lote, "341");
        TqvTitulo t;
        Primeiro(t, "341");
        c.muda(t);
        lote.Titulos.Add(t); // the third title: two records are written before it fails
        lote.NomeArquivo = pasta.Arquivo("remessa.txt");
        EXPECT_EQ(Mensagem([&] { lote.GerarRemessa(); }), c.mensagem);
        EXPECT_FALSE(std::filesystem::exists(lote.NomeArquivo));
    }
    // The checks in the loop look for the named file only; this also rules out a partial file left
    // under another name.
    EXPECT_TRUE(std::filesystem::is_empty(pasta.Caminho()));
}

// ---- return files ----

std::string HeaderRetorno(const std::string& banco = "341")
{
    return Linha::Livre(400)(1, 19, "02RETORNO01COBRANCA")(47, 76, Largura("FRIGORIFICO VORDA LTDA", 30))(
        77, 79, banco)(95, 100, "150324")(109, 113, "00042")(395, 400, "000001");
}

// A detail of a settled title; `troca` puts other text at some positions.
std::string DetalheRetorno(const std::vector<std::pair<int, std::string>>& troca = {})
{
    // DetalheRetorno400 brings the amounts that EsperarValoresRetorno400 later expects; the rest
    // is laid over it. The layout is not that of the remittance: the carteira stands at 83 to 85
    // here and at 84 to 86 there.
    std::string l = DetalheRetorno400()(2, 3, "02")(4, 17, "12345678000195")(18, 21, "0057")(24, 28, "12345")(
        29, 29, "6")(38, 62, Largura("SN-0001", 25))(63, 70, "00001234")(83, 85, "109")(109, 110, "06")(174, 175, "01")(
        296, 301, "150324")(395, 400, "000002");
    // Overwrites as many characters as it puts in, so the record keeps its 400. A text must
    // therefore fit before the end of the line: {109, "02"} replaces the characters at index 108
    // and 109.
    for (const auto& [pos, texto] : troca) l.replace(static_cast<size_t>(pos - 1), texto.size(), texto);
    return l;
}

// The number 000009 does not have to match the place of the record: tests below put the trailer
// third or fifth and expect the read to succeed.
std::string TrailerRetorno() { return Linha::Livre(400)(1, 1, "9")(395, 400, "000009"); }

bool Ler(TqvCobranca& lote, std::vector<std::string> linhas) { return RetornoDoBanco("341", lote, std::move(linhas)); }

TEST_F(Cnab400, ReturnDetailIntoATitle)
{
    TqvCobranca lote;
    lote.Titulos.Add(TqvTitulo()); // cleared before reading
    ASSERT_TRUE(Ler(lote, {HeaderRetorno(), DetalheRetorno(), Linha::Livre(400)(1, 1, "4"),
                           DetalheRetorno({{109, "02"}, {296, "000000"}}), TrailerRetorno()}));
    EXPECT_EQ(lote.DataArquivo, rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(lote.NumeroArquivo, 42);
    ASSERT_EQ(lote.Titulos.Count(), 2);
    const TqvTitulo& t = lote.Titulos[0];
    EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO VORDA LTDA");
    EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(t.Cedente.NumeroCPFCGC, "12345678000195");
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "341");
    EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia, "0057");
    // One field fills two members: positions 24 to 28 supply both the account number and the
    // beneficiary code, and position 29 supplies both digits.
    EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "12345");
    EXPECT_EQ(t.Cedente.CodigoCedente, "12345");
    EXPECT_EQ(t.Cedente.ContaBancaria.DigitoConta, "6");
    EXPECT_EQ(t.Cedente.DigitoCodigoCedente, "6");
    // This text keeps the blanks that fill its 25 positions, while the beneficiary's name above
    // comes back trimmed; code that compares SeuNumero has to allow for that.
    EXPECT_EQ(t.SeuNumero, Largura("SN-0001", 25));
    EXPECT_EQ(t.NossoNumero, "00001234");
    EXPECT_EQ(t.Carteira, "109");
    EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
    EsperarValoresRetorno400(t);
    EXPECT_EQ(t.DataCredito, rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(t.Sacado.TipoInscricao, tiOutro);
    // The second: registered, not paid.
    EXPECT_EQ(lote.Titulos[1].TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(lote.Titulos[1].DataCredito, 0);
}

// A large return and its titles are not held side by side: each detail line is freed once its
// title is in the batch; the header, the trailer and the lines passed over are left as they were.
TEST_F(Cnab400, ReturnFreesEachDetailOnceRead)
{
    for (const std::string banco : {"341", "653"}) {
        SCOPED_TRACE(banco);
        TqvCobranca lote;
        rtl::TStringList retorno;
        const std::string passada = Linha::Livre(400)(1, 1, "4");
        ASSERT_TRUE(RetornoDoBanco(
            banco, lote,
            {HeaderRetorno(banco), DetalheRetorno(), passada, DetalheRetorno({{109, "02"}}), TrailerRetorno()},
            retorno));
        ASSERT_EQ(lote.Titulos.Count(), 2);
        EXPECT_EQ(lote.Titulos[1].TipoOcorrencia, toRetornoRegistroConfirmado);
        EXPECT_EQ(LinhasLiberadas(retorno), (std::vector<int>{2, 4}));
        EXPECT_EQ(retorno[0], HeaderRetorno(banco));
        EXPECT_EQ(retorno[2], passada);
        EXPECT_EQ(retorno[4], TrailerRetorno());
    }
}

TEST_F(Cnab400, ReturnCodeTables)
{
    // Codes of the return have meanings of their own: 02 asks for a write-off in a remittance but
    // confirms a registration here, and 09 asks for protest there and reports a write-off here.
    // Several codes fold into one occurrence, and codes such as 00 and 57 end as
    // toRetornoOutrasOcorrencias instead of an error.
    const std::pair<std::string, TTipoOcorrencia> ocorrencias[] = {
        {"02", toRetornoRegistroConfirmado},
        {"03", toRetornoRegistroRecusado},
        {"08", toRetornoLiquidado},
        {"09", toRetornoBaixado},
        {"11", toRetornoTituloEmSer},
        {"12", toRetornoAbatimentoConcedido},
        {"13", toRetornoAbatimentoCancelado},
        {"14", toRetornoVencimentoAlterado},
        {"16", toRetornoComandoRecusado},
        {"17", toRetornoComandoRecusado},
        {"19", toRetornoRecebimentoInstrucaoProtestar},
        {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
        {"23", toRetornoEncaminhadoACartorio},
        {"32", toRetornoProtestado},
        {"34", toRetornoDespesasProtesto},
        {"45", toRetornoDespesasProtesto},
        {"35", toRetornoDespesasSustacaoProtesto},
        {"46", toRetornoDespesasSustacaoProtesto},
        {"26", toRetornoDebitoTarifas},
        {"30", toRetornoDebitoTarifas},
        {"33", toRetornoDebitoTarifas},
        {"36", toRetornoDebitoTarifas},
        {"44", toRetornoDebitoTarifas},
        {"48", toRetornoDebitoTarifas},
        {"51", toRetornoDebitoTarifas},
        {"56", toRetornoDebitoTarifas},
        {"47", toRetornoOutrasOcorrencias},
        {"31", toRetornoOutrasOcorrencias},
        {"57", toRetornoOutrasOcorrencias},
        {"00", toRetornoOutrasOcorrencias},
    };
    for (const auto& [codigo, esperado] : ocorrencias) {
        TqvCobranca lote;
        ASSERT_TRUE(Ler(lote, {HeaderRetorno(), DetalheRetorno({{109, codigo}}), TrailerRetorno()}));
        EXPECT_EQ(lote.Titulos[0].TipoOcorrencia, esperado) << codigo;
    }
    // A blank kind is accepted and becomes edOutros, like the codes 10 and 99; a blank occurrence
    // is an error, as the cases of ReturnErrorsLeaveNoTitles show.
    const std::pair<std::string, TEspecieDocumento> especies[] = {
        {"  ", edOutros},      {"01", edDuplicataMercantil}, {"02", edNotaPromissoria},
        {"03", edNotaSeguro},  {"04", edMensalidadeEscolar}, {"05", edRecibo},
        {"06", edContrato},    {"07", edCosseguros},         {"08", edDuplicataServico},
        {"09", edLetraCambio}, {"13", edNotaDebito},         {"10", edOutros},
        {"99", edOutros},
    };
    for (const auto& [codigo, esperado] : especies) {
        TqvCobranca lote;
        ASSERT_TRUE(Ler(lote, {HeaderRetorno(), DetalheRetorno({{174, codigo}}), TrailerRetorno()}));
        EXPECT_EQ(lote.Titulos[0].EspecieDocumento, esperado) << codigo;
    }
    // Two-digit years are split at 70: 70 to 99 belong to the 1900s and 00 to 69 to the 2000s,
    // with both edges tested. Blanks and zeros mean no date and give 0.
    const std::pair<std::string, rtl::TDateTime> datas[] = {
        {"010170", rtl::EncodeDate(1970, 1, 1)},
        {"311299", rtl::EncodeDate(1999, 12, 31)},
        {"010100", rtl::EncodeDate(2000, 1, 1)},
        {"311269", rtl::EncodeDate(2069, 12, 31)},
        {"      ", 0},
        {"000000", 0},
    };
    for (const auto& [data, esperado] : datas) {
        TqvCobranca lote;
        ASSERT_TRUE(Ler(lote, {HeaderRetorno(), DetalheRetorno({{296, data}}), TrailerRetorno()}));
        EXPECT_EQ(lote.Titulos[0].DataCredito, esperado) << data;
    }
    // Other records between header and trailer are passed over.
    TqvCobranca lote;
    EXPECT_TRUE(Ler(lote, {HeaderRetorno(), Linha::Livre(400)(1, 1, "4"), TrailerRetorno()}));
    EXPECT_EQ(lote.Titulos.Count(), 0);
}

TEST_F(Cnab400, ReturnErrorsLeaveNoTitles)
{
    std::string curta = DetalheRetorno();
    curta.pop_back();
    const std::vector<RetornoRecusado> casos = {
        {"no line", {}, "O retorno está vazio. Não há dados para processar"},
        {"a remittance",
         {Linha::Livre(400)(1, 11, "01REMESSA01"), DetalheRetorno(), TrailerRetorno()},
         "retorno.ret não é um arquivo de retorno de cobrança"},
        {"another bank",
         {HeaderRetorno("237"), DetalheRetorno(), TrailerRetorno()},
         "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A."},
        {"cut short",
         {HeaderRetorno(), DetalheRetorno(), DetalheRetorno()},
         "O retorno termina sem o registro trailer: a linha 3 é um registro de detalhe"},
        {"short detail",
         {HeaderRetorno(), DetalheRetorno(), curta, TrailerRetorno()},
         "Registro de tamanho inválido na linha 3: 399 caracteres em vez de 400"},
        {"letter in an amount",
         {HeaderRetorno(), DetalheRetorno(), DetalheRetorno({{160, "O"}}), TrailerRetorno()},
         "Campo inválido na linha 3, posições 153 a 165: \"0000000O23456\""},
        {"blank amount",
         {HeaderRetorno(), DetalheRetorno({{241, std::string(13, ' ')}}), TrailerRetorno()},
         "Campo inválido na linha 2, posições 241 a 253: \"             \""},
        {"no such day",
         {HeaderRetorno(), DetalheRetorno(), DetalheRetorno({{296, "300224"}}), TrailerRetorno()},
         "Campo inválido na linha 3, posições 296 a 301: \"300224\""},
        {"blank occurrence",
         {HeaderRetorno(), DetalheRetorno({{109, "  "}}), TrailerRetorno()},
         "Campo inválido na linha 2, posições 109 a 110: \"  \""},
        {"letter in the file number",
         {Linha::Livre(400)(1, 19, "02RETORNO01COBRANCA")(77, 79, "341")(109, 113, "0004X"), DetalheRetorno(),
          TrailerRetorno()},
         "Campo inválido na linha 1, posições 109 a 113: \"0004X\""},
    };
    EsperarRecusas("341", casos);
}

TEST_F(Cnab400, ReturnFileThroughTheBatchInEitherEncoding)
{
    // The payer's name with an accent: one byte in Windows-1252, two in UTF-8, one position.
    std::string detalhe = DetalheRetorno();
    // Index 324 is position 325. The new name has 13 characters and 17 blanks, thirty in all, but
    // 31 bytes, because É takes two in UTF-8; the string therefore grows to 401 bytes for 400
    // characters.
    detalhe.replace(324, 30, "JOSÉ DA SILVA" + std::string(17, ' '));
    const std::string texto = Arquivo({HeaderRetorno(), detalhe, TrailerRetorno()});
    PastaTemporaria pasta;
    const std::pair<std::string, std::string> arquivos[] = {
        {"ansi.ret", rtl::Utf8ToCp1252(texto)},
        {"bom.ret", "\xEF\xBB\xBF" + texto},
    };
    for (const auto& [nome, bytes] : arquivos) {
        SCOPED_TRACE(nome);
        TqvCobranca lote;
        lote.NomeArquivo = pasta.Arquivo(nome);
        // Wrong on purpose: reading has to replace both the layout and the direction of the batch
        // with what the file shows.
        lote.LayoutArquivo = laCNAB240;
        lote.TipoMovimento = tmRemessa;
        GravarArquivo(lote.NomeArquivo, bytes);
        ASSERT_TRUE(lote.LerRetorno());
        EXPECT_EQ(lote.LayoutArquivo, laCNAB400);
        EXPECT_EQ(lote.TipoMovimento, tmRetorno);
        EXPECT_EQ(lote.NumeroArquivo, 42);
        ASSERT_EQ(lote.Titulos.Count(), 1);
        EXPECT_EQ(lote.Titulos[0].Sacado.Nome, "JOSÉ DA SILVA" + std::string(17, ' '));
        EXPECT_EQ(lote.Titulos[0].ValorDocumento, rtl::Currency::fromRaw(12345600));
    }

    // UTF-8 without its mark is read as Windows-1252: the accent takes two positions, the
    // line is one character too long, and the file is refused rather than misread.
    TqvCobranca lote;
    lote.NomeArquivo = pasta.Arquivo("utf8.ret");
    GravarArquivo(lote.NomeArquivo, texto);
    EXPECT_EQ(Mensagem([&] { lote.LerRetorno(); }),
              "Registro de tamanho inválido na linha 2: 401 caracteres em vez de 400");
    EXPECT_EQ(lote.Titulos.Count(), 0);
}

} // namespace
