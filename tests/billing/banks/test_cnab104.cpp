// CNAB240 and CNAB400 remittance and return files of bank 104.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../testbank.h"
#include "../testcnab.h"
#include "billing/bankregistry.h"
#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/datetime.h"
#include "rtl/stringlist.h"

using namespace billing;

namespace {

// Fixture for the bank 104 tests. Its static helpers build two contrasting titles and a batch
// holding both, and pass batches and lines to the shared bank helpers under code 104. The expected
// records further down spell out, column by column, the values set here, so changing a literal in
// a builder means changing the matching record text as well.
class Caixa : public ::testing::Test {
protected:
    // GoogleTest runs this before each test, so registration is repeated within one process and
    // has to tolerate that.
    void SetUp() override { banks::RegisterBankModules(); }

    // The account fields are set after CedenteEmpresa so that they hold whatever it filled in.
    // They are deliberately shorter than their columns: agency 1234 is expected as 01234, account
    // 987654 as 000000987654 and code 123456 as sixteen digits, which exercises the zero padding.
    static void Cedente(TqvTitulo& t)
    {
        CedenteEmpresa(t, "104");
        t.Cedente.CodigoCedente = "123456";
        TqvContaBancaria& conta = t.Cedente.ContaBancaria;
        conta.CodigoAgencia = "1234";
        conta.DigitoAgencia = "5";
        conta.NumeroConta = "987654";
        conta.DigitoConta = "3";
    }

    // The title with charges. Its due date is 10 April 2024, as segment P shows, so protest on 20
    // April gives a term of 10 days and interest starts the day after the due date. SeuNumero is
    // set here and left alone in Segundo, which covers both the filled and the empty field.
    static void Primeiro(TqvTitulo& t)
    {
        Cedente(t);
        TituloComEncargos(t);
        t.NossoNumero = "12345";
        t.SeuNumero = "SN1";
        t.Carteira = "14";
        t.DataMoraJuros = rtl::EncodeDate(2024, 4, 11);
        t.DataProtesto = rtl::EncodeDate(2024, 4, 20);
        // Two separate instructions, because the CNAB400 detail is expected to join them in one
        // 30-column field with two spaces between them.
        t.Instrucoes.Add("PROTESTAR");
        t.Instrucoes.Add("NAO RECEBER");
    }

    // The title without charges, with the occurrence chosen by the caller since CNAB400 accepts
    // only registration. Its due date is 31 December 2024: protest on 1 December falls before it
    // and must come out as no protest, while write-off on 30 January 2025 is 30 days after it and
    // must come out as 030.
    static void Segundo(TqvTitulo& t, TTipoOcorrencia ocorrencia)
    {
        Cedente(t);
        // The city is given with an accent and in mixed case so that the records can prove it is
        // written as SAO PAULO.
        TituloSemEncargos(t, "São Paulo");
        t.TipoOcorrencia = ocorrencia;
        t.EmissaoBoleto = ebBancoEmite;
        t.DataProtesto = rtl::EncodeDate(2024, 12, 1);
        t.DataBaixa = rtl::EncodeDate(2025, 1, 30);
    }

    // Fills a batch with both titles, always in the same order, so index 0 is the title with
    // charges and index 1 the one without. Tests change Titulos[1] to make a later title differ
    // from a valid first one.
    static void Lote(TqvCobranca& lote, TLayoutArquivo layout, TTipoOcorrencia segunda)
    {
        lote.LayoutArquivo = layout;
        // Date and time have different digits in each part, so swapped fields would show: they are
        // expected as 01032024 and 140509 in CNAB240, and as 010324 in CNAB400.
        lote.DataArquivo = rtl::EncodeDateTime(2024, 3, 1, 14, 5, 9);
        // A different number for each layout: 7 is expected as 000007 in the CNAB240 file header
        // and 00000007 in its batch header, 12 as 00012 in CNAB400.
        lote.NumeroArquivo = layout == laCNAB240 ? 7 : 12;
        lote.TipoMovimento = tmRemessa;
        TqvTitulo a, b;
        Primeiro(a);
        Segundo(b, segunda);
        lote.Titulos.Add(a);
        lote.Titulos.Add(b);
    }

    // Returns the remittance as lines indexed from 0. With CNAB240 the file header is 0, the batch
    // header 1, and each title then takes two lines, P and Q, so title n starts at 2 + 2n.
    static std::vector<std::string> Gerar(TqvCobranca& lote) { return RemessaDoBanco("104", lote); }
    static std::string ErroGerar(TqvCobranca& lote) { return ErroRemessaDoBanco("104", lote); }
    static bool Ler(TqvCobranca& lote, const std::vector<std::string>& linhas)
    {
        return RetornoDoBanco("104", lote, linhas);
    }
};

// ---- CNAB240 remittance ----

const std::string kNome30 = Largura("FRIGORIFICO VORDA LTDA", 30);

// Expected file header for the batch built by Lote. Column pairs are 1-based and inclusive, and
// together they cover 1 to 240 without a gap. The only part that varies is columns 192 to 211,
// blank for a normal remittance and filled with a marker for a test one.
std::string HeaderArquivo(const std::string& movimento = std::string(20, ' '))
{
    return Linha::Completa(240)(1, 3, "104")(4, 7, "0000")(8, 8, "0")
        .Brancos(9, 17)(18, 18, "2")(19, 32, "12345678000195")(33, 48, "0000000000123456")
        .Brancos(49, 52)(53, 57, "01234")(58, 58, "5")(59, 70, "000000987654")(71, 71, "3")(72, 72, "1")(
            73, 102, kNome30)(103, 132, Largura("CAIXA ECONOMICA FEDERAL", 30))
        .Brancos(133, 142)(143, 143, "1")(144, 151, "01032024")(152, 157, "140509")(158, 163, "000007")(164, 166, "030")
        .Zeros(167, 171)
        .Brancos(172, 191)(192, 211, movimento)
        .Brancos(212, 240);
}

// Expected batch header. It repeats the company and account of the file header, but the
// registration number takes 15 digits instead of 14, which moves the fields after it one column to
// the right. The file number also widens, from six digits to eight.
std::string HeaderLote()
{
    return Linha::Completa(240)(1, 3, "104")(4, 7, "0001")(8, 8, "1")(9, 9, "R")(10, 11, "01")(12, 13, "00")(
               14, 16, "020")(17, 17, " ")(18, 18, "2")(19, 33, "012345678000195")(34, 49, "0000000000123456")
        .Brancos(50, 53)(54, 58, "01234")(59, 59, "5")(60, 71, "000000987654")(72, 72, "3")(73, 73, "1")(74, 103,
                                                                                                         kNome30)
        .Brancos(104, 183)(184, 191, "00000007")(192, 199, "01032024")
        .Brancos(200, 240);
}

// The fields every segment P starts with: batch, record number, occurrence and account.
Linha InicioP(const std::string& registro, const std::string& ocorrencia)
{
    // Columns 18 to 37 form the account block: agency, its digit, account, its digit, and a final
    // digit for the pair. The final 1 agrees with modulus 11 over agency and account, weights 2 to
    // 9 repeating from the right: the sum is 263, 263 mod 11 is 10, and 11 - 10 = 1.
    Linha l = Linha::Completa(240);
    l(1, 3, "104")(4, 7, "0001")(8, 8, "3")(9, 13, registro)(14, 14, "P")(15, 15, " ")(16, 17, ocorrencia)(
        18, 22, "01234")(23, 23, "5")(24, 35, "000000987654")(36, 36, "3")(37, 37, "1")
        .Brancos(38, 46);
    // Returned as a Linha rather than a string so that P1 and P2 can go on chaining from column
    // 47.
    return l;
}

std::string P1()
{
    // Amounts are cents without a separator, so 1,234.56 is 123456 padded to 15 digits. Columns
    // 118 to 141 hold the interest code, date and amount, and 142 to 165 the same for the
    // discount. In 221 to 223, 1 and 10 are the protest code and the days from 10 to 20 April; in
    // 224 to 227, 2 and 000 mean no write-off term.
    return InicioP("00001", "01")(47, 57, "00000012345")(58, 60, "111")(61, 62, "22")(63, 73, "00000000SN1")
        .Brancos(74, 77)(78, 85, "10042024")(86, 100, "000000000123456")
        .Zeros(101, 105)(106, 106, " ")(107, 108, "02")(109, 109, "A")(110, 117, "01032024")(118, 118, "1")(
            119, 126, "11042024")(127, 141, "000000000000041")(142, 142, "1")(143, 150, "05042024")(151, 165,
                                                                                                    "000000000001000")
        .Zeros(166, 180)(181, 195, "000000000000550")(196, 220, Largura("SN1", 25))(221, 221, "1")(222, 223, "10")(
            224, 224, "2")(225, 227, "000")(228, 229, "09")
        .Brancos(230, 240);
}

std::string Q1()
{
    // The record number goes on from segment P, 00002 after 00001, and the occurrence is the same
    // as P's. The district is cut to its 15 columns, ending in HISTORIC; the CNAB400 detail cuts
    // the same text at 12.
    return Linha::Completa(240)(1, 3, "104")(4, 7, "0001")(8, 8, "3")(9, 13, "00002")(14, 14, "Q")(15, 15, " ")(
               16, 17, "01")(18, 18, "1")(19, 33, "000012345678909")(34, 73, Largura("JOSE DA SILVA", 40))(
               74, 113, Largura("RUA DAS FLORES 100 APTO 3", 40))(114, 128, "CENTRO HISTORIC")(129, 136, "12345000")(
               137, 151, "CAMPO GRANDE   ")(152, 153, "MS")(154, 154, "0")
        .Zeros(155, 169)
        .Brancos(170, 240);
}

std::string P2()
{
    // The counterpart of P1 with nothing to charge: interest code 4 and discount code 0 are
    // followed by zeros, and the empty SeuNumero becomes zeros in 63 to 73 but blanks in 196 to
    // 220. Protest before the due date gives 3 and 00, and write-off 30 days after it gives 1 and
    // 030.
    return InicioP("00003", "02")(47, 57, "00000098765")(58, 60, "111")(61, 62, "11")
        .Zeros(63, 73)
        .Brancos(74, 77)(78, 85, "31122024")(86, 100, "000000000000001")
        .Zeros(101, 105)(106, 106, " ")(107, 108, "01")(109, 109, "N")(110, 117, "01032024")(118, 118, "4")
        .Zeros(119, 141)(142, 142, "0")
        .Zeros(143, 165)(166, 180, "000000000000123")
        .Zeros(181, 195)
        .Brancos(196, 220)(221, 221, "3")(222, 223, "00")(224, 224, "1")(225, 227, "030")(228, 229, "09")
        .Brancos(230, 240);
}

std::string Q2()
{
    // A payer without a document number: type 9 and fifteen zeros. The name fills its 40 columns
    // exactly, so one lost or extra character would shift the rest. The missing address is blank,
    // but the missing postal code is zeros.
    return Linha::Completa(240)(1, 3, "104")(4, 7, "0001")(8, 8, "3")(9, 13, "00004")(14, 14, "Q")(15, 15, " ")(
               16, 17, "02")(18, 18, "9")
        .Zeros(19, 33)(34, 73, "AGROPECUARIA TRES IRMAOS DO PANTANAL S/A")
        .Brancos(74, 128)(129, 136, "00000000")(137, 151, Largura("SAO PAULO", 15))(152, 153, "SP")(154, 154, "0")
        .Zeros(155, 169)
        .Brancos(170, 240);
}

TEST_F(Caixa, Cnab240RemittanceByteForByte)
{
    PastaTemporaria pasta;
    TqvCobranca lote;
    Lote(lote, laCNAB240, toRemessaBaixar);
    lote.NomeArquivo = pasta.Arquivo("remessa.rem");
    ASSERT_TRUE(lote.GerarRemessa());
    // The batch trailer counts the batch's own records, headers included: batch header, four
    // segments and this trailer make 6.
    const std::string trailerLote = Linha::Completa(240)(1, 3, "104")(4, 7, "0001")(8, 8, "5")
                                        .Brancos(9, 17)(18, 23, "000006")
                                        .Zeros(24, 46)
                                        .Brancos(47, 69)
                                        .Zeros(70, 92)
                                        .Brancos(93, 240);
    // One batch and eight lines in the whole file, counting the file header and this trailer.
    const std::string trailerArquivo = Linha::Completa(240)(1, 3, "104")(4, 7, "9999")(8, 8, "9")
                                           .Brancos(9, 17)(18, 23, "000001")(24, 29, "000008")
                                           .Brancos(30, 240);
    // Compares the file on disk as a whole, so line order and line endings count as well as the
    // fields.
    EXPECT_EQ(LerArquivo(lote.NomeArquivo),
              Arquivo({HeaderArquivo(), HeaderLote(), P1(), Q1(), P2(), Q2(), trailerLote, trailerArquivo}));

    // A title of another account of the bank: its own account block and check digit.
    lote.Titulos[1].Cedente.ContaBancaria.CodigoAgencia = "4321";
    // The account digit stays 3, so the expected block is 04321, 9, 000000000112, 3 and a final 8.
    // That 8 agrees with modulus 11: the weighted sum of agency 4321 and account 112 is 91, 91 mod
    // 11 is 3, and 11 - 3 = 8.
    lote.Titulos[1].Cedente.ContaBancaria.DigitoAgencia = "9";
    lote.Titulos[1].Cedente.ContaBancaria.NumeroConta = "112";
    EXPECT_EQ(Gerar(lote)[4].substr(17, 20), "04321900000000011238");
    // The first title must keep its own block, which shows that the account is taken from each
    // title and not shared by the batch.
    EXPECT_EQ(Gerar(lote)[2].substr(17, 20), "01234500000098765431");

    // A test remittance is marked in the file header.
    lote.TipoMovimento = tmRemessaTeste;
    EXPECT_EQ(Gerar(lote)[0], HeaderArquivo(Largura("REMESSA-TESTE", 20)));

    // Another layout: nothing is written.
    lote.LayoutArquivo = laOutro;
    lote.NomeArquivo = pasta.Arquivo("outro.rem");
    EXPECT_FALSE(lote.GerarRemessa());
    EXPECT_FALSE(std::filesystem::exists(lote.NomeArquivo));
}

TEST_F(Caixa, SegmentPCases)
{
    // One change to the title from Primeiro and the columns it must affect. The bounds de and ate
    // are 1-based and inclusive like the layout's positions, hence the minus one and plus one when
    // they are used for substr.
    struct Caso {
        const char* nome;
        std::function<void(TqvTitulo&)> muda;
        int de, ate;
        std::string esperado;
    };
    // Has to equal the due date that Primeiro leaves in the title, since the day counts in the
    // table are measured from it. Adding a whole number to a TDateTime moves it by that many days.
    const rtl::TDateTime venc = rtl::EncodeDate(2024, 4, 10);
    // The table works at the edges. A missing interest or discount date zeroes only the date and
    // keeps code and amount, while a missing amount drops all three. A protest term is sent only
    // from the day after the due date: the due date itself gives 300. 99 and 999 are the longest
    // terms that fit their two and three digits; one day more is refused in the next test.
    const Caso casos[] = {
        {"interest without a date", [](TqvTitulo& t) { t.DataMoraJuros = 0; }, 118, 141,
         "1" + std::string(8, '0') + "000000000000041"},
        {"no interest", [](TqvTitulo& t) { t.ValorMoraJuros = rtl::Currency(); }, 118, 141, "4" + std::string(23, '0')},
        {"discount without a date", [](TqvTitulo& t) { t.DataDesconto = 0; }, 142, 165,
         "1" + std::string(8, '0') + "000000000001000"},
        {"no discount", [](TqvTitulo& t) { t.ValorDesconto = rtl::Currency(); }, 142, 165, "0" + std::string(23, '0')},
        {"protest 10 days after", [&](TqvTitulo& t) { t.DataProtesto = venc + 10; }, 221, 223, "110"},
        {"protest 99 days after", [&](TqvTitulo& t) { t.DataProtesto = venc + 99; }, 221, 223, "199"},
        {"protest on the due date", [&](TqvTitulo& t) { t.DataProtesto = venc; }, 221, 223, "300"},
        {"protest before", [&](TqvTitulo& t) { t.DataProtesto = venc - 3; }, 221, 223, "300"},
        {"no protest", [](TqvTitulo& t) { t.DataProtesto = 0; }, 221, 223, "300"},
        {"write-off 30 days after", [&](TqvTitulo& t) { t.DataBaixa = venc + 30; }, 224, 227, "1030"},
        {"write-off 999 days after", [&](TqvTitulo& t) { t.DataBaixa = venc + 999; }, 224, 227, "1999"},
        {"write-off before", [&](TqvTitulo& t) { t.DataBaixa = venc - 1; }, 224, 227, "2000"},
        {"bank reissues", [](TqvTitulo& t) { t.EmissaoBoleto = ebBancoReemite; }, 61, 62, "41"},
        {"bank does not reissue", [](TqvTitulo& t) { t.EmissaoBoleto = ebBancoNaoReemite; }, 61, 62, "52"},
        {"promissory note", [](TqvTitulo& t) { t.EspecieDocumento = edNotaPromissoria; }, 107, 108, "12"},
        {"consortium instalment", [](TqvTitulo& t) { t.EspecieDocumento = edParcelaConsorcio; }, 107, 108, "22"},
        {"warrant", [](TqvTitulo& t) { t.EspecieDocumento = edWarrant; }, 107, 108, "99"},
        {"grant a discount", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaConcederDesconto; }, 16, 17, "07"},
        {"cancel the protest", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaCancelarInstrucaoProtesto; }, 16, 17,
         "10"},
        {"waive interest", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaDispensarJuros; }, 16, 17, "31"},
        {"change the payer", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNomeEnderecoSacado; }, 16, 17, "31"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TqvCobranca lote;
        lote.LayoutArquivo = laCNAB240;
        TqvTitulo t;
        Primeiro(t);
        c.muda(t);
        lote.Titulos.Add(t);
        const std::vector<std::string> linhas = Gerar(lote);
        // File header, batch header, P, Q and two trailers. It is an ASSERT because the indexing
        // below would run past the end of a shorter list.
        ASSERT_EQ(linhas.size(), 6u);
        EXPECT_EQ(linhas[2].substr(c.de - 1, c.ate - c.de + 1), c.esperado);
        EXPECT_EQ(linhas[3].substr(15, 2), linhas[2].substr(15, 2)); // Q repeats P's occurrence
        for (const std::string& l : linhas) EXPECT_EQ(l.size(), 240u);
    }
}

TEST_F(Caixa, Cnab240RemittanceRefusals)
{
    // A change that makes the title impossible to send, with the full text of the error. Messages
    // about a title quote both of its numbers so that the user can find it in the batch.
    struct Caso {
        const char* nome;
        std::function<void(TqvTitulo&)> muda;
        std::string mensagem;
    };
    const rtl::TDateTime venc = rtl::EncodeDate(2024, 4, 10);
    // Each limit is crossed by the smallest value that does so. Terms of 100 and 1000 days need
    // one digit more than the record has, and 10,000,000,000,000.00 is 10 to the power 15 in
    // cents, sixteen digits for a 15-digit field. A value too wide must raise an error, never be
    // cut.
    const Caso casos[] = {
        {"protest 100 days after", [&](TqvTitulo& t) { t.DataProtesto = venc + 100; },
         "Prazo de protesto em dias não cabe no arquivo: 100 (2 dígitos) - Nosso número: 12345 / Seu número: SN1"},
        {"protest 105 days after", [&](TqvTitulo& t) { t.DataProtesto = venc + 105; },
         "Prazo de protesto em dias não cabe no arquivo: 105 (2 dígitos) - Nosso número: 12345 / Seu número: SN1"},
        {"write-off 1000 days after", [&](TqvTitulo& t) { t.DataBaixa = venc + 1000; },
         "Prazo de baixa em dias não cabe no arquivo: 1000 (3 dígitos) - Nosso número: 12345 / Seu número: SN1"},
        {"occurrence without a code", [](TqvTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNumeroControle; },
         "Ocorrência inválida em remessa - Nosso número: 12345 / Seu número: SN1"},
        {"title of another bank", [](TqvTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); },
         "O título (Nosso Número: 12345) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"amount beyond 15 digits", [](TqvTitulo& t) { t.ValorDocumento = rtl::Currency::fromInt(10000000000000); },
         "Valor do documento não cabe no arquivo: 10.000.000.000.000,00 (15 dígitos de centavos, sem sinal) - Nosso "
         "número: 12345 / Seu número: SN1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case runs twice, with the bad title alone and then behind a valid one. The message
        // must be identical, so a later title is checked too and the error quotes its numbers.
        for (bool primeiro : {true, false}) {
            TqvCobranca lote;
            lote.LayoutArquivo = laCNAB240;
            TqvTitulo t, ok;
            Primeiro(t);
            Primeiro(ok);
            c.muda(t);
            if (!primeiro) lote.Titulos.Add(ok);
            lote.Titulos.Add(t);
            EXPECT_EQ(ErroGerar(lote), c.mensagem);
        }
    }
    TqvCobranca lote;
    lote.LayoutArquivo = laCNAB240;
    // Seven digits for the six columns 158 to 163. The number belongs to the file, so this message
    // names no title.
    lote.NumeroArquivo = 1000000;
    TqvTitulo t;
    Primeiro(t);
    lote.Titulos.Add(t);
    EXPECT_EQ(ErroGerar(lote), "Número do arquivo não cabe no arquivo: 1000000 (6 dígitos)");
    // The file number is still too large here, so the expected message also fixes the order: an
    // empty batch is reported before the number is checked.
    lote.Titulos.Clear();
    EXPECT_EQ(ErroGerar(lote), "Não há títulos para gerar remessa");
}

// ---- CNAB240 return ----

std::string HeaderRetorno240(const std::vector<std::pair<int, std::string>>& troca = {})
{
    // The mark in column 143 is 2 for a return, where the remittance header has 1. File number and
    // date are not set here, so a test that expects them can only get them from the batch header.
    std::string l = Linha::Livre(240)(1, 3, "104")(4, 7, "0000")(8, 8, "0")(18, 18, "2")(19, 32, "12345678000195")(
        33, 48, "0000000000123456")(53, 57, "01234")(58, 58, "5")(59, 70, "000000987654")(71, 71, "3")(
        73, 102, kNome30)(143, 143, "2");
    // Each pair is a 1-based column and the text to write over it. The replaced length equals the
    // new text's length, so the record stays at 240 characters whatever is swapped in.
    for (const auto& [pos, texto] : troca) l.replace(static_cast<size_t>(pos - 1), texto.size(), texto);
    return l;
}

// Carries the file number and date that the reader must report. Passing R01, the mark of a
// remittance batch, gives a batch the reader has to refuse.
std::string LoteRetorno(const std::string& tipo = "T01")
{
    return Linha::Livre(240)(1, 3, "104")(4, 7, "0001")(8, 8, "1")(9, 11, tipo)(184, 191, "00000007")(192, 199,
                                                                                                      "15032024");
}

// Segment T identifies the title: occurrence, numbers, due date, face value, payer, fee and
// reason. The fee in 199 to 213 is 250 cents, expected back as 2.50.
std::string T(const std::string& ocorrencia, const std::string& nosso, const std::string& valor)
{
    return Linha::Livre(240)(1, 3, "104")(8, 8, "3")(14, 14, "T")(16, 17, ocorrencia)(47, 56, nosso)(
        59, 69, "00000000SN1")(74, 81, "10042024")(82, 96, valor)(133, 133, "1")(134, 148, "000012345678909")(
        149, 188, Largura("JOSE DA SILVA", 40))(199, 213, "000000000000250")(214, 223, "MOTIVO0001");
}

// Segment U carries the amounts that complete the preceding T. Each fixed amount is different
// (10.00, 5.50, 0.10, 1.00 and 0.05), so a value read from the wrong columns cannot match by
// chance.
std::string U(const std::string& mora, const std::string& credito)
{
    return Linha::Livre(240)(1, 3, "104")(8, 8, "3")(14, 14, "U")(18, 32, mora)(33, 47, "000000000001000")(
        48, 62, "000000000000550")(63, 77, "000000000000010")(108, 122, "000000000000100")(123, 137, "000000000000005")(
        146, 153, credito);
}

const std::string kTrailerLote = Linha::Livre(240)(1, 3, "104")(8, 8, "5");
// Batch number 9999 and record type 9 are written together as one run of five columns.
const std::string kTrailerArquivo = Linha::Livre(240)(1, 3, "104")(4, 8, "99999");

TEST_F(Caixa, Cnab240ReturnPairsTAndU)
{
    TqvCobranca lote;
    // Three titles from eight lines between headers and trailers or fewer: a T with its U, a Y
    // segment that is passed over, a T followed directly by another T, and that last one with its
    // own U. A title therefore has to be closed by the next T as well as by a U.
    ASSERT_TRUE(Ler(lote, {HeaderRetorno240(), LoteRetorno(), T("06", "0000012345", "000000000123456"),
                           U("000000000000041", "15032024"), Linha::Livre(240)(14, 14, "Y"),
                           T("02", "0000098765", "000000000000001"), T("17", "0000011111", "000000000000200"),
                           U("000000000000007", "00000000"), kTrailerLote, kTrailerArquivo}));
    EXPECT_EQ(lote.LayoutArquivo, laCNAB240);
    EXPECT_EQ(lote.NumeroArquivo, 7);
    EXPECT_EQ(lote.DataArquivo, rtl::EncodeDate(2024, 3, 15));
    ASSERT_EQ(lote.Titulos.Count(), 3);

    const TqvTitulo& a = lote.Titulos[0];
    EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "104");
    EXPECT_EQ(a.Cedente.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(a.Cedente.NumeroCPFCGC, "12345678000195");
    // Numbers come back with their padding zeros, while the names are expected without trailing
    // blanks. The company data appears only in the file header, yet it must be present in each
    // title.
    EXPECT_EQ(a.Cedente.CodigoCedente, "0000000000123456");
    EXPECT_EQ(a.Cedente.ContaBancaria.CodigoAgencia, "01234");
    EXPECT_EQ(a.Cedente.ContaBancaria.DigitoAgencia, "5");
    EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, "000000987654");
    EXPECT_EQ(a.Cedente.ContaBancaria.DigitoConta, "3");
    EXPECT_EQ(a.Cedente.Nome, "FRIGORIFICO VORDA LTDA");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(a.NossoNumero, "0000012345");
    EXPECT_EQ(a.SeuNumero, "00000000SN1");
    EXPECT_EQ(a.DataVencimento, rtl::EncodeDate(2024, 4, 10));
    // Currency counts ten-thousandths, so 123456 cents, or 1,234.56, is the raw value 12345600:
    // cents times 100.
    EXPECT_EQ(a.ValorDocumento, rtl::Currency::fromRaw(12345600));
    EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(a.Sacado.NumeroCPFCGC, "000012345678909");
    EXPECT_EQ(a.Sacado.Nome, "JOSE DA SILVA");
    EXPECT_EQ(a.ValorDespesaCobranca, rtl::Currency::fromRaw(25000));
    EXPECT_EQ(a.MotivoRejeicaoComando, "MOTIVO0001");
    EXPECT_EQ(a.ValorMoraJuros, rtl::Currency::fromRaw(4100));
    EXPECT_EQ(a.ValorDesconto, rtl::Currency::fromInt(10));
    EXPECT_EQ(a.ValorAbatimento, rtl::Currency::fromRaw(55000));
    EXPECT_EQ(a.ValorIOF, rtl::Currency::fromRaw(1000));
    EXPECT_EQ(a.ValorOutrasDespesas, rtl::Currency::fromInt(1));
    EXPECT_EQ(a.ValorOutrosCreditos, rtl::Currency::fromRaw(500));
    EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2024, 3, 15));

    // A T without its U carries none of the previous title's amounts or credit date.
    const TqvTitulo& b = lote.Titulos[1];
    EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(b.NossoNumero, "0000098765");
    EXPECT_EQ(b.ValorDocumento, rtl::Currency::fromRaw(100));
    EXPECT_EQ(b.ValorMoraJuros, rtl::Currency());
    EXPECT_EQ(b.ValorDesconto, rtl::Currency());
    EXPECT_EQ(b.ValorAbatimento, rtl::Currency());
    EXPECT_EQ(b.ValorIOF, rtl::Currency());
    EXPECT_EQ(b.ValorOutrasDespesas, rtl::Currency());
    EXPECT_EQ(b.ValorOutrosCreditos, rtl::Currency());
    EXPECT_EQ(b.DataCredito, 0);
    EXPECT_EQ(b.Cedente.Nome, "FRIGORIFICO VORDA LTDA");
    EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), "104");

    const TqvTitulo& c = lote.Titulos[2];
    EXPECT_EQ(c.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(c.ValorMoraJuros, rtl::Currency::fromRaw(700));
    EXPECT_EQ(c.DataCredito, 0); // a zeroed credit date: not paid yet
}

TEST_F(Caixa, Cnab240ReturnCodes)
{
    // Several codes may lead to one occurrence, as 03 and 30 do. Codes without an entry of their
    // own, here 01 and 99, must still produce a title, marked as another occurrence, and not make
    // the whole return fail.
    const std::pair<std::string, TTipoOcorrencia> codigos[] = {
        {"02", toRetornoRegistroConfirmado},
        {"03", toRetornoRegistroRecusado},
        {"30", toRetornoRegistroRecusado},
        {"06", toRetornoLiquidado},
        {"09", toRetornoBaixado},
        {"12", toRetornoRecebimentoInstrucaoConcederAbatimento},
        {"13", toRetornoRecebimentoInstrucaoCancelarAbatimento},
        {"14", toRetornoRecebimentoInstrucaoAlterarVencimento},
        {"19", toRetornoRecebimentoInstrucaoProtestar},
        {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
        {"23", toRetornoEncaminhadoACartorio},
        {"24", toRetornoRetiradoDeCartorio},
        {"25", toRetornoProtestado},
        {"26", toRetornoComandoRecusado},
        {"27", toRetornoRecebimentoInstrucaoAlterarDados},
        {"28", toRetornoDebitoTarifas},
        {"36", toRetornoRecebimentoInstrucaoConcederDesconto},
        {"37", toRetornoRecebimentoInstrucaoCancelarDesconto},
        {"43", toRetornoProtestoOuSustacaoEstornado},
        {"44", toRetornoBaixaOuLiquidacaoEstornada},
        {"45", toRetornoDadosAlterados},
        {"01", toRetornoOutrasOcorrencias},
        {"99", toRetornoOutrasOcorrencias},
    };
    for (const auto& [codigo, esperado] : codigos) {
        TqvCobranca lote;
        // A lone T is enough for a title, so the U is left out and only the occurrence code
        // varies.
        ASSERT_TRUE(Ler(lote, {HeaderRetorno240(), LoteRetorno(), T(codigo, "0000000001", "000000000000001"),
                               kTrailerLote, kTrailerArquivo}));
        ASSERT_EQ(lote.Titulos.Count(), 1);
        EXPECT_EQ(lote.Titulos[0].TipoOcorrencia, esperado) << codigo;
    }
}

TEST_F(Caixa, Cnab240ReturnErrors)
{
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        std::string mensagem;
        // The layout expected in the batch after the failure. The test never sets it: with no
        // lines it reads laCNAB400, with a first line of 239 characters laOutro, and once the
        // width is recognised laCNAB240.
        TLayoutArquivo layout;
    };
    const std::string t = T("06", "0000012345", "000000000123456");
    const std::string u = U("000000000000041", "15032024");
    std::string tCurta = t;
    // Only this detail is shortened. The header keeps its 240 characters, so the layout is still
    // recognised and the error has to come from the check on the single line.
    tCurta.resize(200);
    // Each fixture breaks one check and those after it: the messages come in their order.
    const Caso casos[] = {
        {"empty", {}, "O retorno está vazio. Não há dados para processar", laCNAB400},
        {"239 characters",
         {std::string(239, ' '), LoteRetorno(), t, u, kTrailerLote, kTrailerArquivo},
         "Tamanho de registro inválido: 239",
         laOutro},
        {"a remittance",
         {HeaderRetorno240({{143, "1"}, {1, "237"}, {8, "1"}}), LoteRetorno("R01"), kTrailerLote},
         "retorno.ret não é um arquivo de retorno de cobrança com layout CNAB240",
         laCNAB240},
        {"another bank",
         {HeaderRetorno240({{1, "237"}, {8, "1"}}), LoteRetorno("R01"), kTrailerLote},
         "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal",
         laCNAB240},
        {"not a file header",
         {HeaderRetorno240({{8, "1"}}), LoteRetorno("R01"), kTrailerLote},
         "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240",
         laCNAB240},
        {"not a return batch",
         {HeaderRetorno240(), LoteRetorno("R01"), t, u, kTrailerLote, kTrailerArquivo},
         "Este não é um lote de retorno de cobrança",
         laCNAB240},
        {"header alone", {HeaderRetorno240()}, "Este não é um lote de retorno de cobrança", laCNAB240},
        {"U without T",
         {HeaderRetorno240(), LoteRetorno(), t, u, u, kTrailerLote, kTrailerArquivo},
         "Segmento U sem o segmento T na linha 5",
         laCNAB240},
        {"cut short",
         {HeaderRetorno240(), LoteRetorno(), t, u, t, u},
         "O retorno termina sem os registros trailer: a linha 5 é um segmento T",
         laCNAB240},
        {"U first",
         {HeaderRetorno240(), LoteRetorno(), u, kTrailerLote, kTrailerArquivo},
         "Segmento U sem o segmento T na linha 3",
         laCNAB240},
        {"short T",
         {HeaderRetorno240(), LoteRetorno(), t, u, tCurta, u, kTrailerLote, kTrailerArquivo},
         "Registro de tamanho inválido na linha 5: 200 caracteres em vez de 240",
         laCNAB240},
        {"letter in an amount",
         {HeaderRetorno240(), LoteRetorno(), t, u, T("06", "0000000001", "00000000000012X"), kTrailerLote,
          kTrailerArquivo},
         "Campo inválido na linha 5, posições 82 a 96: \"00000000000012X\"",
         laCNAB240},
        {"no such credit date",
         {HeaderRetorno240(), LoteRetorno(), t, U("000000000000041", "31042024"), kTrailerLote, kTrailerArquivo},
         "Campo inválido na linha 4, posições 146 a 153: \"31042024\"",
         laCNAB240},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TqvCobranca lote;
        lote.NomeArquivo = "retorno.ret";
        // A title left from before. The count of zero below shows that a failed read keeps neither
        // this one nor those read ahead of the bad line.
        lote.Titulos.Add(TqvTitulo());
        EXPECT_EQ(Mensagem([&] { Ler(lote, c.linhas); }), c.mensagem);
        EXPECT_EQ(lote.Titulos.Count(), 0);
        EXPECT_EQ(lote.LayoutArquivo, c.layout);
    }
}

// ---- CNAB400 ----

std::string Header400()
{
    // CNAB400 uses two-digit years and narrower numbers than CNAB240: five digits for the file
    // number in 390 to 394. Columns 395 to 400 number the lines, beginning with 1 at this header.
    return Linha::Completa(400)(1, 11, "01REMESSA01")(12, 26, "COBRANCA       ")(27, 30, "1234")(31, 41, "00000987654")(
               42, 42, "3")
        .Brancos(43, 46)(47, 76, kNome30)(77, 79, "104")(80, 94, "C ECON FEDERAL ")(95, 100, "010324")
        .Brancos(101, 389)(390, 394, "00012")(395, 400, "000001");
}

// Expected detail of one title; the arguments are the parts that differ between the two titles,
// already padded to their widths. The argument sacado is the two-digit document type with the
// 14-digit number, and pagador is the 117 columns of name and address: 40 + 40 + 12 + 8 + 15 + 2.
std::string Detalhe400(const std::string& nosso, const std::string& digito, const std::string& instrucoes,
                       const std::string& carteira, const std::string& seuNumero25, const std::string& seuNumero10,
                       const std::string& vencimento, const std::string& valor, const std::string& sacado,
                       const std::string& pagador, const std::string& registro)
{
    // Columns 161 to 218 are zeros for both titles, even though the first one has a 0.41 interest
    // amount and a 10.00 discount that its CNAB240 segment P does send.
    Linha l = Linha::Completa(400);
    l(1, 1, "1")(2, 3, "02")(4, 17, "12345678000195")(18, 21, "1234")(22, 32, "00000987654")(33, 33, "3")
        .Brancos(34, 35)(36, 37, "00")(38, 62, seuNumero25)(63, 72, nosso)(73, 73, digito)
        .Brancos(74, 76)(77, 106, instrucoes)(107, 108, carteira)(109, 110, "01")(111, 120, seuNumero10)(
            121, 126, vencimento)(127, 139, valor)(140, 142, "104")
        .Zeros(143, 147)(148, 149, "09")(150, 150, "N")(151, 156, "010324")
        .Brancos(157, 160)
        .Zeros(161, 173)
        .Zeros(174, 179)
        .Zeros(180, 218);
    l(219, 234, sacado)(235, 351, pagador)
        .Zeros(352, 367)
        .Brancos(368, 389)(390, 391, "00")(392, 393, "00")(394, 394, "1")(395, 400, registro);
    return l.str();
}

TEST_F(Caixa, Cnab400RemittanceByteForByte)
{
    PastaTemporaria pasta;
    TqvCobranca lote;
    // Both titles must be registrations, as this layout refuses the write-off used in the CNAB240
    // test.
    Lote(lote, laCNAB400, toRemessaRegistrar);
    // Interest and a different kind and acceptance: this layout sends none of them.
    lote.Titulos[1].ValorMoraJuros = rtl::Currency::fromInt(5);
    lote.Titulos[1].AceiteDocumento = adSim;
    lote.NomeArquivo = pasta.Arquivo("remessa.rem");
    ASSERT_TRUE(lote.GerarRemessa());

    // Payer: name (235-274), address (275-314), district, postal code, city and state (315-351).
    const std::string d1 =
        Detalhe400("0000012345", "5", Largura("PROTESTAR  NAO RECEBER", 30), "14", Largura("SN1", 25),
                   Largura("SN1", 10), "100424", "0000000123456", "0100012345678909",
                   Largura("JOSE DA SILVA", 40) + Largura("RUA DAS FLORES 100 APTO 3", 40) + "CENTRO HISTO" +
                       "12345000" + "CAMPO GRANDE   " + "MS",
                   "000002");
    // The digit after the title number agrees with modulus 11, weights rising from 2 at the right.
    // For 98765 the sum is 10 + 18 + 28 + 40 + 54 = 150, 150 mod 11 is 7, and 11 - 7 = 4; for
    // 12345 the sum is 50, which gives 5. An empty Carteira becomes 00, and the absent document is
    // type 03 with zeros.
    const std::string d2 = Detalhe400("0000098765", "4", std::string(30, ' '), "00", std::string(25, ' '),
                                      std::string(10, ' '), "311224", "0000000000001", "0300000000000000",
                                      Largura("AGROPECUARIA TRES IRMAOS DO PANTANAL S/A", 40) +
                                          std::string(40 + 12, ' ') + "00000000" + Largura("SAO PAULO", 15) + "SP",
                                      "000003");
    const std::string trailer = Linha::Completa(400)(1, 1, "9").Brancos(2, 394)(395, 400, "000004");
    EXPECT_EQ(LerArquivo(lote.NomeArquivo), Arquivo({Header400(), d1, d2, trailer}));
}

TEST_F(Caixa, Cnab400RemittanceRefusals)
{
    // The first title is a valid registration and only the second has the other occurrence, so the
    // refusal must come from checking beyond the first. The message ends after the last colon
    // because the second title has no SeuNumero.
    for (TTipoOcorrencia ocorrencia : {toRemessaBaixar, toRemessaAlterarVencimento, toRemessaProtestar}) {
        TqvCobranca lote;
        Lote(lote, laCNAB400, ocorrencia);
        EXPECT_EQ(ErroGerar(lote), "A remessa CNAB400 do banco 104 só registra títulos: ocorrência inválida - Nosso "
                                   "número: 98765 / Seu número: ")
            << ocorrencia;
    }
    TqvCobranca lote;
    Lote(lote, laCNAB400, toRemessaRegistrar);
    lote.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341");
    EXPECT_EQ(ErroGerar(lote), "Titulo não pertence ao banco 104 - Caixa Econ. Federal");
    // Puts the bank back so that the only thing left to refuse is the file number.
    lote.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("104");
    lote.NumeroArquivo = 100000;
    EXPECT_EQ(ErroGerar(lote), "Número do arquivo não cabe no arquivo: 100000 (5 dígitos)");
    // The largest number that fits the five columns, against 100000 just above, which is refused.
    lote.NumeroArquivo = 99999;
    EXPECT_EQ(Gerar(lote)[0].substr(389, 5), "99999");
}

// The first 19 columns tell a return from a remittance, and 77 to 79 hold the bank. Both are
// arguments so that the error cases can break one and leave the other valid.
std::string Header400Retorno(const std::string& inicio = "02RETORNO01COBRANCA", const std::string& banco = "104")
{
    return Linha::Livre(400)(1, 19, inicio)(47, 76, kNome30)(77, 79, banco)(95, 100, "150324")(390, 394, "00012");
}

// Starts from the detail shared by the banks' tests and sets this bank's fields over it. The
// shared amounts are checked by EsperarValoresRetorno400, so the two must stay in step.
std::string Detalhe400Retorno(const std::string& codigo, const std::string& credito = "150324")
{
    return DetalheRetorno400()(2, 3, "01")(4, 17, "00012345678909")(18, 21, "1234")(22, 32, "00000987654")(33, 33, "3")(
        38, 62, Largura("SN1", 25))(63, 72, "0000012345")(80, 82, codigo)(107, 108, "14")(294, 299, credito);
}

TEST_F(Caixa, Cnab400Return)
{
    const std::string trailer = Linha::Livre(400)(1, 1, "9");
    TqvCobranca lote;
    // The second detail has a credit date of 000000, which must be read as no date instead of
    // being refused as an invalid one.
    ASSERT_TRUE(Ler(lote, {Header400Retorno(), Detalhe400Retorno("021"), Detalhe400Retorno("007", "000000"), trailer}));
    EXPECT_EQ(lote.LayoutArquivo, laCNAB400);
    EXPECT_EQ(lote.NumeroArquivo, 12);
    EXPECT_EQ(lote.DataArquivo, rtl::EncodeDate(2024, 3, 15));
    ASSERT_EQ(lote.Titulos.Count(), 2);
    const TqvTitulo& a = lote.Titulos[0];
    EXPECT_EQ(a.Cedente.Nome, "FRIGORIFICO VORDA LTDA");
    EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "104");
    EXPECT_EQ(a.Cedente.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(a.Cedente.NumeroCPFCGC, "00012345678909");
    EXPECT_EQ(a.Cedente.ContaBancaria.CodigoAgencia, "1234");
    EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, "00000987654");
    EXPECT_EQ(a.Cedente.ContaBancaria.DigitoConta, "3");
    // Unlike the company name, SeuNumero keeps the blanks that pad it to 25 columns.
    EXPECT_EQ(a.SeuNumero, Largura("SN1", 25));
    EXPECT_EQ(a.NossoNumero, "0000012345");
    EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
    // The three-digit code is also kept as text, so codes that share one occurrence can still be
    // told apart.
    EXPECT_EQ(a.MotivoRejeicaoComando, "021");
    EXPECT_EQ(a.Carteira, "14");
    EsperarValoresRetorno400(a);
    EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(a.EspecieDocumento, edRecibo);
    EXPECT_EQ(lote.Titulos[1].TipoOcorrencia, toRetornoDadosAlterados);
    EXPECT_EQ(lote.Titulos[1].MotivoRejeicaoComando, "007");
    EXPECT_EQ(lote.Titulos[1].DataCredito, 0);

    // Here too several codes share an occurrence, such as 002, 023 and 024 for a write-off. 013
    // and 100 have no entry and must fall to the general one.
    const std::pair<std::string, TTipoOcorrencia> codigos[] = {
        {"001", toRetornoRegistroConfirmado},
        {"002", toRetornoBaixado},
        {"023", toRetornoBaixado},
        {"024", toRetornoBaixado},
        {"003", toRetornoAbatimentoConcedido},
        {"004", toRetornoAbatimentoCancelado},
        {"005", toRetornoVencimentoAlterado},
        {"006", toRetornoDadosAlterados},
        {"012", toRetornoDadosAlterados},
        {"030", toRetornoDadosAlterados},
        {"020", toRetornoTituloEmSer},
        {"022", toRetornoLiquidado},
        {"025", toRetornoProtestado},
        {"026", toRetornoEncaminhadoACartorio},
        {"027", toRetornoProtestoSustado},
        {"028", toRetornoProtestoOuSustacaoEstornado},
        {"029", toRetornoProtestoOuSustacaoEstornado},
        {"031", toRetornoDebitoTarifas},
        {"032", toRetornoDebitoTarifas},
        {"033", toRetornoBaixaOuLiquidacaoEstornada},
        {"099", toRetornoRegistroRecusado},
        {"013", toRetornoOutrasOcorrencias},
        {"100", toRetornoOutrasOcorrencias},
    };
    for (const auto& [codigo, esperado] : codigos) {
        TqvCobranca um;
        ASSERT_TRUE(Ler(um, {Header400Retorno(), Detalhe400Retorno(codigo), trailer}));
        EXPECT_EQ(um.Titulos[0].TipoOcorrencia, esperado) << codigo;
    }
}

// Each title's segments, and each CNAB400 detail, are freed once the title is in the batch; the
// headers, the trailers and the segments passed over are left as they were.
TEST_F(Caixa, ReturnFreesEachTitlesLinesOnceRead)
{
    const std::string outro = Linha::Livre(240)(14, 14, "Y");
    struct Caso {
        std::vector<std::string> linhas;
        int titulos;
        std::vector<int> liberadas;
    } casos[] = {
        {{HeaderRetorno240(), LoteRetorno(), T("06", "0000012345", "000000000123456"), U("000000000000041", "15032024"),
          outro, T("02", "0000098765", "000000000000001"), kTrailerLote, kTrailerArquivo},
         2,
         {3, 4, 6}},
        {{Header400Retorno(), Detalhe400Retorno("021"), Linha::Livre(400)(1, 1, "4"),
          Detalhe400Retorno("007", "000000"), Linha::Livre(400)(1, 1, "9")},
         2,
         {2, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas[0].size());
        TqvCobranca lote;
        rtl::TStringList retorno;
        // This form also hands back the list the reader worked on, which is the only way to see
        // what became of the lines.
        ASSERT_TRUE(RetornoDoBanco("104", lote, c.linhas, retorno));
        EXPECT_EQ(lote.Titulos.Count(), c.titulos);
        EXPECT_EQ(LinhasLiberadas(retorno), c.liberadas);
        // Compares the text of each line not listed as freed, so a reader that altered a line
        // without emptying it would be caught as well.
        for (size_t i = 0; i < c.linhas.size(); ++i)
            if (std::find(c.liberadas.begin(), c.liberadas.end(), int(i) + 1) == c.liberadas.end())
                EXPECT_EQ(retorno[i], c.linhas[i]) << "linha " << i + 1;
    }
}

TEST_F(Caixa, Cnab400ReturnErrors)
{
    const std::string trailer = Linha::Livre(400)(1, 1, "9");
    std::string curta = Detalhe400Retorno("021");
    // Cut to 300 so that columns 294 to 299, the credit date, are still there: the length itself
    // has to be refused, not a field found missing.
    curta.resize(300);
    const std::vector<RetornoRecusado> casos = {
        {"a remittance",
         {Header400Retorno("01REMESSA01COBRANCA"), trailer},
         "retorno.ret não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"another bank",
         {Header400Retorno("02RETORNO01COBRANCA", "341"), trailer},
         "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
        {"cut short",
         {Header400Retorno(), Detalhe400Retorno("021")},
         "O retorno termina sem o registro trailer: a linha 2 é um registro de detalhe"},
        {"short detail",
         {Header400Retorno(), Detalhe400Retorno("021"), curta, trailer},
         "Registro de tamanho inválido na linha 3: 300 caracteres em vez de 400"},
        {"blank occurrence",
         {Header400Retorno(), Detalhe400Retorno("021"), Detalhe400Retorno("   "), trailer},
         "Campo inválido na linha 3, posições 80 a 82: \"   \""},
        {"no such credit date",
         {Header400Retorno(), Detalhe400Retorno("021", "290223"), trailer},
         "Campo inválido na linha 2, posições 294 a 299: \"290223\""},
    };
    EsperarRecusas("104", casos);
}

} // namespace
