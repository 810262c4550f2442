// The batch's remittance and return files (dispatch, file writing and reading) and its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/datetime.h"
#include "rtl/formatsettings.h"
#include "rtl/stringlist.h"
#include "testbank.h"
#include "testcnab.h"

using namespace billing;

namespace {

// Bank 998 of the tests: its writer and reader are whatever a test gives it.
BankClass BancoArquivos(std::function<GerarRemessaFn> gerar, std::function<LerRetornoFn> ler = {})
{
    BankClass cls = ScopedBank::Simple("998", std::string(25, '0'));
    // An empty function is not published: it would count as an operation that exists, and the
    // tests for a missing writer or reader would fail on the call instead of getting the message.
    if (gerar) cls.Publish<GerarRemessaFn>("GerarRemessa", std::move(gerar));
    if (ler) cls.Publish<LerRetornoFn>("LerRetorno", std::move(ler));
    return cls;
}

// Adds a title that carries nothing but its bank code, since the batch finds its bank class for a
// remittance through the titles it holds. Add stores a copy, and the assignor's bank is among the
// fields that are copied.
void UmTitulo(TqvCobranca& lote, const std::string& banco = "998")
{
    TqvTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    lote.Titulos.Add(t);
}

// Names come in the order the file system gives, so compare only results of one name or none. The
// tests use this to see that no other file is left beside the target.
std::vector<std::string> Pasta(const PastaTemporaria& pasta)
{
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta.Caminho())) nomes.push_back(e.path().filename());
    return nomes;
}

TEST(Remittance, WritesTheBanksLinesInWindows1252WithCrLf)
{
    TTipoMovimento visto = tmOutro;
    ScopedBank banco(BancoArquivos([&](TqvCobranca& c, rtl::TStringList& r) {
        visto = c.TipoMovimento;
        r.Add("AÇÃO");
        r.Add("");
        r.Add("fim");
        return true;
    }));
    PastaTemporaria pasta;
    TqvCobranca lote;
    UmTitulo(lote, "998");
    lote.NomeArquivo = pasta.Arquivo("remessa.rem");
    // The new content takes 13 bytes, so a tail of this text would remain if the file were written
    // over without being cut or replaced.
    GravarArquivo(lote.NomeArquivo, "um arquivo anterior, mais longo que o novo");
    chmod(lote.NomeArquivo.c_str(), 0640);

    // The writer sees tmRetornoTeste already turned into tmRemessa; tmRemessaTeste, tried further
    // down, is kept.
    lote.TipoMovimento = tmRetornoTeste;
    EXPECT_TRUE(lote.GerarRemessa());
    EXPECT_EQ(visto, tmRemessa);
    // Ç and Ã take one byte each in Windows-1252, C7 and C3. The empty line stays, and the last
    // line gets its CR LF as well.
    EXPECT_EQ(LerArquivo(lote.NomeArquivo), "A\xC7\xC3O\r\n\r\nfim\r\n");
    struct stat info;
    ASSERT_EQ(stat(lote.NomeArquivo.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u); // the replaced file keeps its permissions
    EXPECT_EQ(Pasta(pasta), std::vector<std::string>{"remessa.rem"});

    lote.TipoMovimento = tmRemessaTeste;
    EXPECT_TRUE(lote.GerarRemessa());
    EXPECT_EQ(visto, tmRemessaTeste);

    // Through a link, the file it points at is replaced and the link stays.
    lote.NomeArquivo = pasta.Arquivo("link.rem");
    // The target is a relative name, resolved from the folder of the link and not from the working
    // directory.
    std::filesystem::create_symlink("remessa.rem", lote.NomeArquivo);
    GravarArquivo(pasta.Arquivo("remessa.rem"), "anterior");
    EXPECT_TRUE(lote.GerarRemessa());
    EXPECT_TRUE(std::filesystem::is_symlink(lote.NomeArquivo));
    EXPECT_EQ(LerArquivo(pasta.Arquivo("remessa.rem")), "A\xC7\xC3O\r\n\r\nfim\r\n");
}

TEST(Remittance, FailuresLeaveTheFileAsItWas)
{
    struct Caso {
        const char* nome;
        std::string banco;
        std::function<GerarRemessaFn> gerar;
        std::string mensagem; // empty: the bank answers false
    };
    // The first two writers add a line before they give up, so an untouched file shows that lines
    // do not reach it unless the bank answers true. In the last case class 998 is registered but
    // the title asks for 229.
    const Caso casos[] = {
        {"the bank writes no file", "998",
         [](TqvCobranca&, rtl::TStringList& r) {
             r.Add("linha");
             return false;
         },
         ""},
        {"the bank fails half-way", "998",
         [](TqvCobranca&, rtl::TStringList& r) -> bool {
             r.Add("linha");
             throw rtl::Exception("Titulo não pertence ao banco 998 - Banco de Teste");
         },
         "Titulo não pertence ao banco 998 - Banco de Teste"},
        {"no writer", "998", nullptr, "A geração de arquivo remessa para o banco 998 não está disponível"},
        {"no bank", "229", nullptr, "Processamento de arquivos remessa / retorno para o banco 229 não está disponível"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ScopedBank banco(BancoArquivos(c.gerar));
        PastaTemporaria pasta;
        TqvCobranca lote;
        UmTitulo(lote, c.banco);
        lote.NomeArquivo = pasta.Arquivo("remessa.rem");
        GravarArquivo(lote.NomeArquivo, "anterior");
        if (c.mensagem.empty()) EXPECT_FALSE(lote.GerarRemessa());
        else EXPECT_EQ(Mensagem([&] { lote.GerarRemessa(); }), c.mensagem);
        EXPECT_EQ(LerArquivo(lote.NomeArquivo), "anterior");
        EXPECT_EQ(Pasta(pasta), std::vector<std::string>{"remessa.rem"});
    }

    // This batch has neither titles nor a file name; the message shows that the titles are checked
    // first.
    TqvCobranca vazio;
    EXPECT_EQ(Mensagem([&] { vazio.GerarRemessa(); }),
              "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");

    // A folder that does not exist: nothing is written anywhere.
    ScopedBank banco(BancoArquivos([](TqvCobranca&, rtl::TStringList&) { return true; }));
    PastaTemporaria pasta;
    TqvCobranca lote;
    UmTitulo(lote);
    // The folder falta is not created, so the system's own text for a missing path follows the
    // file name in the message.
    lote.NomeArquivo = pasta.Arquivo("falta/remessa.rem");
    EXPECT_EQ(Mensagem([&] { lote.GerarRemessa(); }),
              "Não foi possível criar o arquivo " + lote.NomeArquivo + ": No such file or directory");
    EXPECT_TRUE(Pasta(pasta).empty());
}

// A return file whose first line has the length and marks of the layout and the bank code.
std::string Primeira240(const std::string& banco, char tipo = '2')
{
    std::string l = Linha::Livre(240)(1, 3, banco);
    // Index 142 counts from 0: it is column 143, where 2 marks a return file and 1 a remittance.
    l[142] = tipo;
    return l;
}
std::string Primeira400(const std::string& banco)
{
    // In 400 columns the opening text marks the file as a return, and the bank code sits at 77 to
    // 79 instead of 1 to 3.
    return Linha::Livre(400)(1, 19, "02RETORNO01COBRANCA")(77, 79, banco);
}

TEST(ReturnFile, RecognisesTheLayoutAndHandsTheLinesToTheBank)
{
    std::vector<std::string> vistas;
    ScopedBank banco(BancoArquivos(nullptr, [&](TqvCobranca& c, rtl::TStringList& r) {
        vistas = r.Lines();
        c.DataArquivo = 1;
        c.Titulos.Add(TqvTitulo());
        return true;
    }));
    PastaTemporaria pasta;
    struct Caso {
        const char* nome;
        std::string bytes;
        TLayoutArquivo layout;
        std::vector<std::string> linhas;
    };
    const std::string l240 = Primeira240("998");
    const std::string l400 = Primeira400("998");
    // The first block ends after 3 + 1048576 = 1048579 bytes. The first line and its CR LF take
    // 402 and the CR after this text one more, so its length is 1048176 and that CR lands on the
    // block's last byte. In the last case "b" and its CR LF take three bytes more, hence
    // substr(3): there the CR ends both the block and the file.
    const std::string longa = std::string((3 + (1 << 20)) - 402 - 1, 'x');
    // CR LF, LF alone and CR alone each end one line. In the third case the first CR LF closes the
    // long line, then CR LF, LF and CR give one empty line each before x. Each case has three
    // lines or more, because a file of two is turned away, as the next test shows.
    const Caso casos[] = {
        {"CNAB240, CR LF", l240 + "\r\nb\r\nc\r\n", laCNAB240, {l240, "b", "c"}},
        {"CNAB400, LF and CR", l400 + "\nb\rc", laCNAB400, {l400, "b", "c"}},
        {"empty lines count", l400 + "\r\n\r\n\n\rx", laCNAB400, {l400, "", "", "", "x"}},
        {"Windows-1252", l400 + "\r\n\xC9\x80\r\nc", laCNAB400, {l400, "É€", "c"}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + l400 + "\r\nÉ€\r\nc", laCNAB400, {l400, "É€", "c"}},
        // The file is read in blocks of 1 MiB after its first three bytes: this CR is the last
        // byte of the first block and its LF the first of the next.
        {"CR LF across blocks", l400 + "\r\n" + longa + "\r\nc", laCNAB400, {l400, longa, "c"}},
        {"CR alone at the end of a block", l400 + "\r\n" + longa + "\rd\r\nc", laCNAB400, {l400, longa, "d", "c"}},
        {"CR at the end of the file",
         l400 + "\r\nb\r\n" + longa.substr(3) + "\r",
         laCNAB400,
         {l400, "b", longa.substr(3)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TqvCobranca lote;
        lote.NomeArquivo = pasta.Arquivo("retorno.ret");
        GravarArquivo(lote.NomeArquivo, c.bytes);
        EXPECT_TRUE(lote.LerRetorno());
        EXPECT_EQ(vistas, c.linhas);
        EXPECT_EQ(lote.LayoutArquivo, c.layout);
        EXPECT_EQ(lote.TipoMovimento, tmRetorno);
        EXPECT_EQ(lote.Titulos.Count(), 1);
    }

    // UTF-16 with its mark.
    std::string utf16 = "\xFF\xFE";
    // Each character is followed by a zero byte, low byte first as FF FE announces. This works
    // because these lines are plain ASCII.
    for (char ch : l400 + "\r\nb\r\nc") utf16 += std::string{ch, '\0'};
    TqvCobranca lote;
    lote.NomeArquivo = pasta.Arquivo("utf16.ret");
    GravarArquivo(lote.NomeArquivo, utf16);
    EXPECT_TRUE(lote.LerRetorno());
    EXPECT_EQ(vistas, (std::vector<std::string>{l400, "b", "c"}));
}

TEST(ReturnFile, FailuresLeaveNoTitles)
{
    struct Caso {
        const char* nome;
        std::string bytes;
        std::function<LerRetornoFn> ler;
        std::string mensagem; // empty: LerRetorno answers false
        TLayoutArquivo layout;
    };
    // Four titles are added whatever the answer, so a false answer shows that the batch drops
    // titles already read. The answer is captured by value since the inner lambda outlives the
    // call.
    auto leQuatro = [](bool resposta) {
        return [resposta](TqvCobranca& c, rtl::TStringList&) {
            for (int i = 0; i < 4; ++i) c.Titulos.Add(TqvTitulo());
            return resposta;
        };
    };
    auto falhaNoMeio = [](TqvCobranca& c, rtl::TStringList&) -> bool {
        c.Titulos.Add(TqvTitulo());
        throw rtl::EConvertError("Campo inválido na linha 3, posições 153 a 165: \"x\"");
    };
    const std::string l400 = Primeira400("998");
    const std::string resto = "\r\nb\r\nc\r\n";
    // The expected layouts tell how far the reading got. Two lines are too few: the answer is
    // false and the layout keeps the value set before the call. A first line of 400 columns gives
    // laCNAB400 even when the file then turns out to be a remittance, and 239 columns give
    // laOutro. The code 99 with a blank in the third column is used untrimmed, which is why the
    // last message has two spaces after 99.
    const Caso casos[] = {
        {"two lines", l400 + "\r\nb\r\n", leQuatro(true), "", laCNAB240},
        {"the bank reads nothing", l400 + resto, leQuatro(false), "", laCNAB400},
        {"the bank fails half-way", l400 + resto, falhaNoMeio, "Campo inválido na linha 3, posições 153 a 165: \"x\"",
         laCNAB400},
        {"a CNAB240 remittance", Primeira240("998", '1') + resto, leQuatro(true),
         "/retorno.ret não é um arquivo de retorno de cobrança com layout CNAB240", laCNAB240},
        {"a CNAB400 remittance", Linha::Livre(400)(1, 11, "01REMESSA01")(77, 79, "998").str() + resto, leQuatro(true),
         "/retorno.ret não é um arquivo de retorno de cobrança com layout CNAB400", laCNAB400},
        {"239 characters", std::string(239, ' ') + resto, leQuatro(true),
         "/retorno.ret não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400", laOutro},
        {"no reader", l400 + resto, nullptr, "O processamento de arquivo retorno do banco 998 não está disponível",
         laCNAB400},
        {"no bank", Primeira240("99 ") + resto, leQuatro(true),
         "Processamento de arquivos remessa / retorno para o banco 99  não está disponível", laCNAB240},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ScopedBank banco(BancoArquivos(nullptr, c.ler));
        PastaTemporaria pasta;
        TqvCobranca lote;
        // A new batch starts with laCNAB400, so without this change the cases that expect
        // laCNAB400 would not prove that the layout was set from the file.
        lote.LayoutArquivo = laCNAB240;
        UmTitulo(lote); // a list from before is cleared in every case
        lote.NomeArquivo = pasta.Arquivo("retorno.ret");
        GravarArquivo(lote.NomeArquivo, c.bytes);
        // An empty text stands for a false answer; one that begins with a slash is completed with
        // the folder, created anew for each case; any other is compared whole.
        if (c.mensagem.empty()) EXPECT_FALSE(lote.LerRetorno());
        else if (c.mensagem[0] == '/') // after the file's name
            EXPECT_EQ(Mensagem([&] { lote.LerRetorno(); }), pasta.Caminho().string() + c.mensagem);
        else EXPECT_EQ(Mensagem([&] { lote.LerRetorno(); }), c.mensagem);
        EXPECT_EQ(lote.Titulos.Count(), 0);
        EXPECT_EQ(lote.LayoutArquivo, c.layout);
    }
}

TEST(ReturnFile, MissingFile)
{
    PastaTemporaria pasta;
    TqvCobranca lote;
    UmTitulo(lote);
    lote.NomeArquivo = pasta.Arquivo("nada.ret");
    EXPECT_EQ(Mensagem([&] { lote.LerRetorno(); }), "O arquivo " + lote.NomeArquivo + " não foi localizado");
    // The old title is gone although no file was read: clearing the list does not wait for a
    // successful read.
    EXPECT_EQ(lote.Titulos.Count(), 0);
    lote.NomeArquivo = pasta.Caminho().string(); // a folder is no file
    EXPECT_EQ(Mensagem([&] { lote.LerRetorno(); }), "O arquivo " + lote.NomeArquivo + " não foi localizado");
}

// The report's numbers and dates follow the format settings: pinned here.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bank 341 goes through its real class here, which the golden text needs for the bank's
        // name and the digit of the number.
        banks::RegisterBankModules();
        // The settings are one object shared beyond this test; without the copy and its return in
        // TearDown, later tests would run with these separators and formats.
        antes_ = rtl::formatSettings();
        rtl::FormatSettings& f = rtl::formatSettings();
        f.DecimalSeparator = ',';
        f.ThousandSeparator = '.';
        f.DateSeparator = '/';
        f.TimeSeparator = ':';
        f.ShortDateFormat = "dd/mm/yyyy";
        f.LongTimeFormat = "hh:nn:ss";
    }
    void TearDown() override { rtl::formatSettings() = antes_; }

private:
    rtl::FormatSettings antes_;
};

// Parentheses matter: with braces this would be a string of two characters, the first with code
// 80.
const std::string kRegua(80, '=');
const std::string kTracos(80, '-');

std::vector<std::string> Cabeca()
{
    return {kRegua,
            "",
            "Nome do arquivo  : retorno.ret",
            "Número do arquivo: 42",
            "Data do arquivo  : 15/03/2024 10:30:00",
            "Layout do arquivo: CNAB400",
            "Tipo de movimento: Retorno",
            "",
            kRegua};
}

TEST_F(Report, GoldenText)
{
    TqvCobranca lote;
    lote.NomeArquivo = "retorno.ret";
    lote.NumeroArquivo = 42;
    lote.DataArquivo = rtl::EncodeDateTime(2024, 3, 15, 10, 30);
    lote.TipoMovimento = tmRetorno;
    EXPECT_EQ(lote.Relatorio().Lines(), Cabeca()); // an empty batch: the head alone

    TqvTitulo t;
    t.TipoOcorrencia = toRetornoLiquidado;
    // Blanks count as no reason: the expected text has no line for it.
    t.MotivoRejeicaoComando = "  ";
    t.SeuNumero = "SN-0001";
    t.NossoNumero = "12345678";
    t.Carteira = "109";
    t.NumeroDocumento = "DOC1";
    t.DataDocumento = rtl::EncodeDate(2024, 3, 1);
    t.DataVencimento = rtl::EncodeDate(2024, 3, 10);
    t.DataOcorrencia = rtl::EncodeDate(2024, 3, 14);
    t.DataCredito = rtl::EncodeDate(2024, 3, 15);
    t.ValorDocumento = rtl::Currency::fromRaw(12345600);
    t.ValorDespesaCobranca = rtl::Currency::fromRaw(25000);
    t.DataAbatimento = rtl::EncodeDate(2024, 3, 5);
    t.ValorAbatimento = rtl::Currency::fromInt(10);
    t.DataDesconto = rtl::EncodeDate(2024, 3, 8);
    t.ValorDesconto = rtl::Currency::fromRaw(15000);
    t.ValorMoraJuros = rtl::Currency::fromRaw(4100);
    t.ValorOutrosCreditos = rtl::Currency::fromInt(3);
    t.ValorIOF = rtl::Currency::fromRaw(2000);
    // The credit line follows from these amounts: 1234.56 - 2.50 - 10.00 - 1.50 + 0.41 + 3.00 -
    // 1.00 = 1222.97. The IOF of 0.20 is printed but does not enter the sum, while these other
    // expenses enter it without a line of their own.
    t.ValorOutrasDespesas = rtl::Currency::fromInt(1);
    t.DataProtesto = rtl::EncodeDate(2024, 4, 10);
    TqvCedente& c = t.Cedente;
    c.TipoInscricao = tiPessoaJuridica;
    c.Nome = "Frigorífico Vorda Ltda";
    c.NumeroCPFCGC = "12345678000195";
    c.Endereco.Rua = "Av. Brasil";
    c.Endereco.Numero = "1000";
    c.Endereco.Bairro = "Centro";
    c.Endereco.Cidade = "Cuiabá";
    c.Endereco.Estado = "MT";
    c.Endereco.CEP = "78000000";
    c.ContaBancaria.Banco.SetCodigo("341");
    // The blanks here and in the account number are trimmed in the report: 0057 / 12345-6.
    c.ContaBancaria.CodigoAgencia = " 0057";
    c.ContaBancaria.NumeroConta = "12345 ";
    c.ContaBancaria.DigitoConta = "6";
    c.CodigoCedente = "12345";
    c.DigitoCodigoCedente = "6";
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.Nome = "José da Silva";
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Instrucoes.Add("Não receber após o vencimento");
    t.Instrucoes.Add("Protestar em 30 dias");
    lote.Titulos.Add(t);
    // Not copied into the list's title: set on the copy.
    lote.Titulos[0].Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;

    // The second title mirrors the first: it has an interest date and no discount date, so the
    // other wording of both pairs of lines appears.
    TqvTitulo u;
    u.TipoOcorrencia = toRemessaAlterarNumeroControle;
    u.ValorDesconto = rtl::Currency::fromInt(2);
    u.ValorMoraJuros = rtl::Currency::fromInt(1);
    u.DataMoraJuros = rtl::EncodeDate(2024, 5, 2);
    u.Cedente.TipoInscricao = tiOutro;
    u.Cedente.Nome = "X";
    u.Cedente.NumeroCPFCGC = "ABC";
    u.Cedente.DigitoCodigoCedente = "0";
    u.Sacado.TipoInscricao = tiPessoaJuridica;
    u.Sacado.Nome = "Y";
    u.Sacado.NumeroCPFCGC = "98765432000110";
    // One filled address field is enough for the whole address line, separators included; the
    // single digit is fitted into the CEP mask and padded with blanks. The assignor, with no
    // address, gets no such line.
    u.Sacado.Endereco.CEP = "1";
    lote.Titulos.Add(u);

    std::vector<std::string> esperado = Cabeca();
    // The digit in 12345678-0 agrees with modulus 10 over agency 0057, account 12345, carteira 109
    // and the number in a row: doubling each second digit from the right and adding up the digits
    // gives 80, hence 0. The two instructions form a single element with CR LF inside and at the
    // end, not two lines.
    const std::vector<std::string> titulos = {
        "",
        "Tipo ocorrência  : O título foi liquidado",
        "Seu número       : SN-0001",
        "Nosso número     : 12345678-0",
        "Carteira         : 109",
        "Número documento : DOC1",
        "Data documento   : 01/03/2024",
        "Data vencimento  : 10/03/2024",
        "Data ocorrência  : 14/03/2024",
        "Data crédito     : 15/03/2024",
        "Valor documento  : 1.234,56",
        "Despesa cobrança : 2,50",
        "Abatimento até   : 05/03/2024",
        "Valor abatimento : 10,00",
        "Desconto até     : 08/03/2024",
        "Vr. desconto/dia : 1,50",
        "Valor mora/juros : 0,41",
        "Outros acréscimos: 3,00",
        "Valor IOF        : 0,20",
        "Valor do crédito : 1.222,97",
        "Protestar em     : 10/04/2024",
        "CEDENTE",
        " Nome / CNPJ     : Frigorífico Vorda Ltda / 12.345.678/0001-95",
        " Endereço        : Av. Brasil 1000  - Centro - Cuiabá - MT - 78000-000",
        " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 0057 / 12345-6",
        " Código cedente  : 12345-6",
        "SACADO",
        " Nome / CPF      : José da Silva / 123.456.789-09",
        "<INSTRUÇÕES>     :",
        "Não receber após o vencimento\r\nProtestar em 30 dias\r\n",
        "",
        kTracos,
        "",
        "Tipo ocorrência  : Outra ocorrência não identificada",
        "Valor documento  : 0,00",
        "Valor desconto   : 2,00",
        "Juros a partir de: 02/05/2024",
        "Valor juros/dia  : 1,00",
        "CEDENTE",
        " Nome / Inscrição: X / ABC",
        " Código cedente  : -0",
        "SACADO",
        " Nome / CNPJ     : Y / 98.765.432/0001-10",
        " Endereço        :    -  -  -  - 1    -  ",
        "",
        kTracos,
    };
    esperado.insert(esperado.end(), titulos.begin(), titulos.end());
    EXPECT_EQ(lote.Relatorio().Lines(), esperado);
}

TEST_F(Report, OccurrenceTextsAndOmittedLines)
{
    // The last two have no text of their own and fall back to the wording for unknown occurrences,
    // as toRemessaAlterarNumeroControle does above.
    const std::pair<TTipoOcorrencia, std::string> textos[] = {
        {toRemessaRegistrar, "Registrar o título no banco"},
        {toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
        {toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
        {toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
        {toRetornoDebitoTarifas, "Débito de tarifas"},
        {toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"},
        {toRetornoLiquidadoEmCartorio, "Outra ocorrência não identificada"},
        {toRetornoAcertoDepositaria, "Outra ocorrência não identificada"},
    };
    for (const auto& [ocorrencia, texto] : textos) {
        TqvCobranca lote;
        TqvTitulo t;
        t.TipoOcorrencia = ocorrencia;
        t.DataDesconto = rtl::EncodeDate(2024, 1, 1); // no discount amount: no discount line
        lote.Titulos.Add(t);
        const std::vector<std::string> linhas = lote.Relatorio().Lines();
        // Nine lines of head and nine of title. Stopping on a wrong size keeps the indexes below
        // in range; index 9 is the blank line that opens the title, so the occurrence is at 10.
        ASSERT_EQ(linhas.size(), 9u + 9u);
        EXPECT_EQ(linhas[10], "Tipo ocorrência  : " + texto);
        EXPECT_EQ(linhas[11], "Valor documento  : 0,00");
        EXPECT_EQ(linhas[12], "CEDENTE");
    }

    // A payer's account of a bank that no class serves stops the report.
    TqvCobranca lote;
    TqvTitulo t;
    // The loop above shows that an empty bank code is passed over; a code with no class raises,
    // and no partial report is returned.
    t.Sacado.ContaBancaria.Banco.SetCodigo("229");
    lote.Titulos.Add(t);
    EXPECT_EQ(Mensagem([&] { lote.Relatorio(); }), "O banco 229 não está disponível");
}

} // namespace
