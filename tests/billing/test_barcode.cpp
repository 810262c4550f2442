/*
 * Checks the 44-digit bar code of a slip, its typed line and its picture. Test banks are
 * registered for a scope and supply the 25-character free field; the slip adds bank, due-date
 * factor, amount and general digit around it. The resulting code object then yields the typed
 * line, a string of narrow and wide elements, and an image drawn from that string. Later tests
 * read the image back, pixel by pixel and with an external scanner. Drawing text needs a running
 * Qt application, so one is set up around the whole run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "billing/barcode.h"
#include "billing/cobranca.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"
#include "testbank.h"

using namespace billing;

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QGuiApplication keeps references to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "billing_barcode_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application while the process is still running normally, not during static
    // destruction.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

// Registered before main starts the tests. GoogleTest owns the object and deletes it, so nothing
// here may.
[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Currency counts ten-thousandths, hence the factor 100: 12345 centavos become 1234500, which is
// 123.45.
void Configurar(TqvTitulo& t, const std::string& banco, rtl::TDateTime vencimento, int64_t centavos)
{
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t.DataVencimento = vencimento;
    t.ValorDocumento = rtl::Currency::fromRaw(centavos * 100);
}

bool Preto(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

} // namespace

TEST(CodigoBarra, WorkedExamples)
{
    // The code is bank (3), currency 9, general digit, factor (4), amount (10) and free field
    // (25). In the first row the other 43 digits, weighted 2 to 9 from the right, sum to 665; 665
    // mod 11 is 5, and 11 - 5 gives the digit 6. Changing the last digit to 3, 8 or 9 adds 6, 16
    // or 18, which leaves remainders 0, 10 and 1.
    struct Case {
        const char* banco;
        rtl::TDateTime vencimento;
        int64_t centavos;
        const char* campoLivre;
        const char* codigo;
        const char* linha;
    } cases[] = {
        {"341", rtl::EncodeDate(2025, 3, 10), 12345, "1101234567880057123457000",
         "34196101600000123451101234567880057123457000", "34191.10121 34567.880058 71234.570001 6 10160000012345"},
        // Without a due date the factor field is "0000".
        {"237", 0, 10000, "0001190000000000212345670", "23799000000000100000001190000000000212345670",
         "23790.00116 90000.000001 02123.456705 9 00000000010000"},
        // Weighted sums leaving remainder 0, 10 and 1: general digit 1.
        {"341", rtl::EncodeDate(2025, 3, 10), 12345, "1101234567880057123457003",
         "34191101600000123451101234567880057123457003", nullptr},
        {"341", rtl::EncodeDate(2025, 3, 10), 12345, "1101234567880057123457008",
         "34191101600000123451101234567880057123457008", nullptr},
        {"341", rtl::EncodeDate(2025, 3, 10), 12345, "1101234567880057123457009",
         "34191101600000123451101234567880057123457009", nullptr},
    };
    for (const auto& c : cases) {
        ScopedBank banco(ScopedBank::Simple(c.banco, c.campoLivre));
        TqvTitulo t;
        Configurar(t, c.banco, c.vencimento, c.centavos);
        const TqvCobCodBar codigo = t.CodigoBarra();
        EXPECT_EQ(codigo.Codigo, c.codigo);
        if (c.linha) {
            EXPECT_EQ(codigo.LinhaDigitavel(), c.linha);
            // 47 digits, three dots and four spaces.
            EXPECT_EQ(codigo.LinhaDigitavel().size(), 54u);
        }
    }
}

TEST(CodigoBarra, FieldsOfTheCode)
{
    ScopedBank banco(ScopedBank::Simple("041", std::string(25, '0')));
    // The factor counts days from 1997-10-07, so 2000-07-03 is 1000 and 2025-02-21 is 9999. The
    // next day starts again at 1000, and a round lasts 9000 days. The added 0.75 is a time of day
    // and must not move the date. A raw amount of 1 is a hundredth of a centavo and rounds to
    // zero.
    struct Case {
        rtl::TDateTime vencimento;
        int64_t valorRaw;
        const char* fator;
        const char* valor;
    } cases[] = {
        {rtl::EncodeDate(2000, 7, 3), 1234500, "1000", "0000012345"}, // 123.45
        {rtl::EncodeDate(2025, 2, 21), 1, "9999", "0000000000"},
        {rtl::EncodeDate(2025, 2, 22) + 0.75, 50, "1000", "0000000001"}, // half a cent rounds up
        {rtl::EncodeDate(2049, 10, 13), 999999999900, "9999", "9999999999"},
        {rtl::EncodeDate(2049, 10, 14), 10000, "1000", "0000000100"}, // the field restarts at 1000
        {rtl::EncodeDate(2049, 10, 15), 10000, "1001", "0000000100"},
        {0, 10000, "0000", "0000000100"},
    };
    for (const auto& c : cases) {
        TqvTitulo t;
        t.Cedente.ContaBancaria.Banco.SetCodigo("41"); // looked up as 041
        t.DataVencimento = c.vencimento;
        t.ValorDocumento = rtl::Currency::fromRaw(c.valorRaw);
        const std::string codigo = t.CodigoBarra().Codigo;
        // Stops here on a wrong length, since the fixed positions cut out below would then mean
        // nothing.
        ASSERT_EQ(codigo.size(), 44u);
        EXPECT_EQ(codigo.substr(0, 4), "0419");
        // Starts at 5 because position 4 holds the general digit, which this table does not check.
        EXPECT_EQ(codigo.substr(5, 4), c.fator) << c.vencimento;
        EXPECT_EQ(codigo.substr(9, 10), c.valor) << c.vencimento;
    }
}

TEST(CodigoBarra, ChaveAsbaceOnlyForBank021)
{
    const std::string campo = "0000000100012345678402130";
    {
        ScopedBank banco(ScopedBank::Simple("021", campo));
        TqvTitulo t;
        Configurar(t, "021", rtl::EncodeDate(2025, 3, 10), 100);
        t.CodigoBarra();
        EXPECT_EQ(t.ChaveASBACE, campo);
    }
    ScopedBank banco(ScopedBank::Simple("341", campo));
    TqvTitulo t;
    Configurar(t, "341", rtl::EncodeDate(2025, 3, 10), 100);
    // A value from an earlier bank has to be erased, not just left alone, when the slip moves to a
    // bank other than 021.
    t.ChaveASBACE = "antiga";
    t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, "");
}

TEST(CodigoBarra, Failures)
{
    // Bank 342 exists but publishes no free-field method, while 343 is not registered at all. The
    // two cases give different messages, and an empty code is reported as 000.
    ScopedBank semCampo(BankClass("TqvBanco342"));
    TqvTitulo t;
    Configurar(t, "343", rtl::EncodeDate(2025, 3, 10), 100);
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }), "Os boletos para o banco 343 não estão disponíveis");
    t.Cedente.ContaBancaria.Banco.SetCodigo("");
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }), "Os boletos para o banco 000 não estão disponíveis");
    t.Cedente.ContaBancaria.Banco.SetCodigo("342");
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }),
              "A geração de código de barras para títulos do banco 342 não está disponível");

    {
        // The letter sits inside the free field, so the length is right and the failure comes from
        // turning it into a digit.
        ScopedBank letra(ScopedBank::Simple("341", "11012345678800571234570A0"));
        TqvTitulo x;
        Configurar(x, "341", rtl::EncodeDate(2025, 3, 10), 100);
        EXPECT_THROW(x.CodigoBarra(), rtl::EConvertError);
        ScopedBank certo(ScopedBank::Simple("341", std::string(25, '1')));
        // A due date before 1997-10-07 has a negative factor: refused, whether its four
        // characters would keep the sign (-1) or lose it (-2836 would read as 2836).
        for (const rtl::TDateTime data :
             {rtl::EncodeDate(1997, 10, 6), rtl::EncodeDate(1995, 1, 1), rtl::EncodeDate(1990, 1, 1), std::nan("")}) {
            // NaN compares false with every date, so a plain "earlier than" test would let it
            // through; it must end in the same refusal.
            x.DataVencimento = data;
            EXPECT_EQ(Mensagem([&] { x.CodigoBarra(); }),
                      "A data de vencimento é anterior a 07/10/1997 e não cabe no código de barras")
                << data;
        }
        // A valid date is put back first, so that the negative amount is what fails next.
        x.DataVencimento = rtl::EncodeDate(2025, 3, 10);
        x.ValorDocumento = rtl::Currency::fromRaw(-10000);
        EXPECT_THROW(x.CodigoBarra(), rtl::EConvertError);
    }
    {
        // A free field of another length or an amount that does not fit would give a code
        // of another length than 44: refused with a clear message.
        ScopedBank curto(ScopedBank::Simple("341", "123"));
        TqvTitulo x;
        Configurar(x, "341", rtl::EncodeDate(2025, 3, 10), 100);
        // The refusal must come before the slip is changed, so this value has to survive it.
        x.ChaveASBACE = "intacta";
        EXPECT_EQ(Mensagem([&] { x.CodigoBarra(); }),
                  "O campo livre do código de barras do banco 341 tem 3 caracteres em vez de 25");
        EXPECT_EQ(x.ChaveASBACE, "intacta");
        ScopedBank certo(ScopedBank::Simple("341", std::string(25, '1')));
        // 99,999,999.99 is the largest amount that fits ten digits. Half a centavo more rounds up
        // to an eleventh digit, while 49 ten-thousandths round down and still fit.
        x.ValorDocumento = rtl::Currency::fromRaw(999999999900 + 50); // rounds to 100,000,000.00
        EXPECT_THROW(x.CodigoBarra(), rtl::Exception);
        x.ValorDocumento = rtl::Currency::fromRaw(999999999900 + 49);
        EXPECT_EQ(x.CodigoBarra().Codigo.substr(9, 10), "9999999999");
    }
    {
        BankClass falha("TqvBanco344");
        // An error raised inside the bank's own method reaches the caller with its text unchanged.
        falha.Publish("GetCampoLivreCodigoBarra",
                      [](const TqvTitulo&) -> std::string { throw rtl::Exception("Erro do banco"); });
        ScopedBank banco(std::move(falha));
        TqvTitulo x;
        Configurar(x, "344", rtl::EncodeDate(2025, 3, 10), 100);
        EXPECT_EQ(Mensagem([&] { x.CodigoBarra(); }), "Erro do banco");
    }
}

TEST(CodCodBar, LinhaDigitavelOfShortOrBadCodes)
{
    TqvCobCodBar vazio;
    // With no digits, each of the first three fields is just its check digit 0 and a dot. The
    // general digit and the last field are empty, which leaves the two spaces at the end.
    EXPECT_EQ(vazio.LinhaDigitavel(), "0. 0. 0.  ");
    TqvCobCodBar letra("3419610160000012345110123456788005712345700A");
    EXPECT_THROW(letra.LinhaDigitavel(), rtl::EConvertError);
}

// 1 stands for a wide element and 0 for a narrow one. Digits go in pairs, the first in the bars
// and the second in the spaces: 1 is 10001 and 2 is 01001, which interleave to 1001000011. Pairs
// need an even count, so "123" gets a leading zero. A character that is not a digit gives the text
// "Erro", not an exception.
TEST(CodCodBar, MontarBarras)
{
    EXPECT_EQ(TqvCobCodBar("").MontarBarras(), "0000100");
    EXPECT_EQ(TqvCobCodBar("12").MontarBarras(), "0000"
                                                 "1001000011"
                                                 "100");
    EXPECT_EQ(TqvCobCodBar("123").MontarBarras(), TqvCobCodBar("0123").MontarBarras());
    EXPECT_EQ(TqvCobCodBar("12a4").MontarBarras(), "Erro");
    EXPECT_EQ(TqvCobCodBar("12 4").MontarBarras(), "Erro");
    const std::string padrao = TqvCobCodBar(std::string(44, '7')).MontarBarras();
    EXPECT_EQ(padrao.size(), 4u + 44 * 5 + 3);
}

TEST(CodCodBar, Imagem)
{
    const TqvCobCodBar codigo("34196101600000123451101234567880057123457000");
    const QImage img = codigo.Imagem();
    // Each digit has three narrow and two wide elements, 3 + 2 * 3 = 9 pixels. With 4 for the
    // start and 5 for the stop, 44 digits need 4 + 396 + 5 = 405, and the stop begins at x = 400.
    EXPECT_EQ(img.width(), 405);
    EXPECT_EQ(img.height(), 50);
    // Start pattern: four narrow elements, bar first.
    for (int y : {0, 25, 49}) {
        EXPECT_TRUE(Preto(img, 0, y));
        EXPECT_FALSE(Preto(img, 1, y));
        EXPECT_TRUE(Preto(img, 2, y));
        EXPECT_FALSE(Preto(img, 3, y));
    }
    // Stop pattern "100": a wide bar, a narrow space, a narrow bar.
    EXPECT_TRUE(Preto(img, 400, 10));
    EXPECT_TRUE(Preto(img, 402, 10));
    EXPECT_FALSE(Preto(img, 403, 10));
    EXPECT_TRUE(Preto(img, 404, 10));

    // Read back: bars and spaces alternate, so every run of one colour is one element,
    // 1 pixel narrow or 3 wide, over the full height.
    std::string lido;
    for (int x = 0; x < img.width();) {
        const bool preto = Preto(img, x, 0);
        int w = 0;
        while (x + w < img.width() && Preto(img, x + w, 0) == preto) {
            for (int y = 1; y < img.height(); ++y) ASSERT_EQ(Preto(img, x + w, y), preto) << x + w << "," << y;
            ++w;
        }
        // Another width would mean that two elements had merged or that one was drawn wrongly.
        // Stopping here keeps the string below from being filled with guesses.
        ASSERT_TRUE(w == 1 || w == 3) << "run of " << w << " at " << x;
        lido += w == 3 ? '1' : '0';
        x += w;
    }
    EXPECT_EQ(lido, codigo.MontarBarras());

    EXPECT_EQ(TqvCobCodBar("123").Imagem().width(), 4 + 4 * 9 + 5); // as "0123"

    // A bad code shows the word "Erro": the image must be wide enough to show it.
    const QImage erro = TqvCobCodBar("12a4").Imagem();
    ASSERT_GT(erro.width(), 0);
    EXPECT_EQ(erro.height(), 50);
    // Counts dark pixels and does not compare shapes, because the drawn letters depend on the
    // fonts installed.
    int escuros = 0;
    for (int y = 0; y < erro.height(); ++y)
        for (int x = 0; x < erro.width(); ++x) escuros += Preto(erro, x, y);
    EXPECT_GT(escuros, 10);
}

TEST(CodCodBar, ImagemReadsBackWithAScanner)
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";

    const std::string digitos = "34196101600000123451101234567880057123457000";
    const QImage barras = TqvCobCodBar(digitos).Imagem();
    // Quiet zones around the symbol, as on a printed slip.
    QImage pagina(barras.width() + 80, barras.height() + 40, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the margins are not white until this runs.
    pagina.fill(Qt::white);
    {
        // The block ends the painter before the page is saved.
        QPainter p(&pagina);
        p.drawImage(40, 20, barras);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath("codigo.png");
    ASSERT_TRUE(pagina.save(arquivo));

    QProcess proc;
    // The order of the options matters: every symbology is switched off, then Interleaved 2 of 5
    // alone is switched on. With --raw the output is the digits without a type prefix.
    proc.start(zbarimg, {"--raw", "-q", "-Sdisable", "-Si25.enable", arquivo});
    ASSERT_TRUE(proc.waitForFinished(60000));
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(proc.readAllStandardOutput()).trimmed().toStdString(), digitos);
}

TEST(Titulo, ModuloHsbc)
{
    TqvTitulo t;
    const char separador = rtl::formatSettings().DecimalSeparator;
    // The separator is global and decides how the texts are read and written, so it is set for the
    // test and put back afterwards. The expected result fits 1,5 * 2 + 0,25 = 3,75.
    rtl::formatSettings().DecimalSeparator = ',';
    EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
    EXPECT_THROW(t.ModuloHsbc("1,5", "x", "0"), rtl::EConvertError);
    rtl::formatSettings().DecimalSeparator = separador;
}
