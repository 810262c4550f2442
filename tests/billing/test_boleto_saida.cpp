// The slip's outputs read back: PDF files rendered and scanned, the slip images, printing and
// the preview.
#include <QDir>
#include <QPainter>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "billing/pix/brcode.h"
#include "boleto_fixture.h"
#include "pdf_tools.h"
#include "report/preview.h"
#include "report/printers.h"
#include "rtl/errors.h"
#include "testbank.h"

using namespace billing;
using slip::BoletoTest;

namespace {

// Every test here works inside a folder of its own: TMPDIR points to it while the test runs, so
// the files GerarPDF writes land where the test can list, move and delete them. Pdf() makes the
// file only, and EsperaArquivoPrivado() checks where a file lies and who may read it.
class SaidaTest : public BoletoTest {
protected:
    void SetUp() override
    {
        BoletoTest::SetUp();
        dir = std::make_unique<pdftest::TempDir>("boleto");
        // The old value must be read before the next line overwrites it, since TearDown puts it
        // back for the tests that follow.
        tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(dir->path().string()));
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Only the null case is unset again, so both states come back as
        // they were.
        if (tmp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmp);
        // The folder goes only after TMPDIR has stopped pointing to it. The base class is torn
        // down last, in the reverse order of SetUp.
        dir.reset();
        BoletoTest::TearDown();
    }

    // The PDF of the slip, its first page as a PNG at 300 dpi.
    std::string Pdf(TqvTitulo& t, rtl::TStringList* mensagens = nullptr)
    {
        rtl::TStringList m;
        // An empty first argument makes the file without printing or previewing. A caller that
        // does not want the messages leaves them in the local list.
        const std::string path = t.GerarPDF("", "A", mensagens ? *mensagens : m);
        // Two steps up, because the file lies in a folder of its own inside the temporary one:
        // dir/own folder/Tit....pdf.
        EXPECT_EQ(std::filesystem::path(path).parent_path().parent_path(), dir->path());
        return path;
    }

    // The file of that name, 0600, alone in a folder of its own (0700) in the temporary folder.
    void EsperaArquivoPrivado(const std::string& caminho, const std::string& nome)
    {
        const std::filesystem::path arquivo(caminho), pasta = arquivo.parent_path();
        EXPECT_EQ(arquivo.filename(), nome);
        EXPECT_EQ(pasta.parent_path(), dir->path());
        struct stat st {};
        // lstat does not follow links, so a symbolic link in place of the folder or of the file
        // fails the type checks below. An ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(::lstat(pasta.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::lstat(arquivo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_GT(st.st_size, 1000);
        // The one entry counted is the file itself, so no leftovers lie beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
    }

    std::unique_ptr<pdftest::TempDir> dir;
    QByteArray tmp;
};

TEST_F(SaidaTest, EachBanksPdfCarriesItsBarCodeQrCodeAndDigitableLine)
{
    // The sample code is checked first: its last four characters are the hexadecimal CRC of
    // everything before them. A wrong constant would otherwise show up as a QR code failure in the
    // loop.
    ASSERT_EQ(pix::Crc16CcittFalse(slip::kBRCode.substr(0, slip::kBRCode.size() - 4)),
              std::stoul(slip::kBRCode.substr(slip::kBRCode.size() - 4), nullptr, 16));
    for (const std::string banco : {"341", "237", "748", "001", "033", "399", "594", "756", "104", "021"}) {
        SCOPED_TRACE("bank " + banco);
        auto t = slip::Titulo(banco);
        t->EmissaoQrCode.Gerar = 1;
        t->QRCodePix.QrCode = slip::kBRCode;
        const std::string codigo = t->CodigoBarra().Codigo;
        const std::string linha = t->CodigoBarra().LinhaDigitavel();
        ASSERT_EQ(codigo.size(), 44u);
        const std::string pdf = dir->file("banco" + banco + ".pdf");
        // The move gives each bank's file a known name. Source and target both lie under dir, so a
        // plain rename is enough.
        std::filesystem::rename(Pdf(*t), pdf);
        EXPECT_EQ(pdftest::Pages(pdf), 1);
        EXPECT_NE(pdftest::PageSize(pdf).find("A4"), std::string::npos);
        const std::string png = pdftest::Png(pdf, 1, 300);
        // The comparison is with the whole output of the reader, so one bar code with exactly
        // these 44 digits is expected on the page.
        EXPECT_EQ(slip::LerBarras(png), codigo + "\n");
        // One symbol in the payer's receipt, one in the compensation slip; the layouts of banks
        // 104 and 021 have none.
        const std::string qr = banco == "104" || banco == "021" ? "" : slip::kBRCode + "\n" + slip::kBRCode + "\n";
        EXPECT_EQ(slip::LerQr(png), qr);
        EXPECT_NE(pdftest::Text(pdf).find(linha), std::string::npos) << pdftest::Text(pdf);
    }
}

TEST_F(SaidaTest, AllFourSectionsTakeTwoA4Pages)
{
    auto t = slip::Titulo("748");
    t->ImprimeComprovanteEntrega = aSim;
    t->ImprimeFichaRegistro = tSim;
    // The optional texts are filled in as well, so the count of two pages holds for a slip with
    // its extra lines and not just for a bare one.
    t->Cedente.EnderecoCedente = "Rodovia BR-163, 1200 - Distrito Industrial - Campo Grande/MS";
    t->Cedente.LinhaDigitavelRecibPagador = "1";
    t->SacadoAvalista.Nome = "Maria Avalista";
    t->SacadoAvalista.NumeroCPFCGC = "98765432100";
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->ValorMoraJuros = rtl::Currency::fromDouble(1.23);
    t->DataProtesto = rtl::EncodeDate(2024, 5, 1);
    t->EmissaoQrCode.Gerar = 1;
    t->QRCodePix.QrCode = slip::kBRCode;
    const std::string pdf = dir->file("quatro.pdf");
    std::filesystem::rename(Pdf(*t), pdf);
    ASSERT_EQ(pdftest::Pages(pdf), 2);
    EXPECT_NE(pdftest::PageSize(pdf).find("A4"), std::string::npos);
    const std::string pagina1 = pdftest::PageText(pdf, 1);
    EXPECT_NE(pagina1.find("Comprovante de Entrega"), std::string::npos);
    EXPECT_NE(pagina1.find("Ficha de Registro"), std::string::npos);
    EXPECT_NE(pdftest::PageText(pdf, 2).find("Ficha de Compensação"), std::string::npos);
    EXPECT_EQ(slip::LerBarras(pdftest::Png(pdf, 2, 300)), t->CodigoBarra().Codigo + "\n");
    // Both QR symbols are on page 1, while the bar code is read from the compensation slip on page
    // 2.
    EXPECT_EQ(slip::LerQr(pdftest::Png(pdf, 1, 300)), slip::kBRCode + "\n" + slip::kBRCode + "\n");
}

TEST_F(SaidaTest, GerarPdfNamesItsFileWritesTheMessagesAndPrintsOrPreviewsAfterwards)
{
    auto t = slip::Titulo("341");
    t->NossoNumero = "123";
    rtl::TStringList mensagens{"linha antiga"};
    // The recorder keeps the jobs in a list that grows through the whole test, so later checks
    // look at the last job or at the count.
    report::RecordingPrinters impressoras({"Laser", "Microsoft Print to PDF", "PDF24"});
    const std::string caminho = t->GerarPDF("X", "B", mensagens);
    // The name is "Tit", the slip's number 123, the document number NF10 and the time 05/03/2024
    // 14:30:15 as 05032024143015. It can be compared as fixed text because the fixture's clock
    // does not move.
    EsperaArquivoPrivado(caminho, "Tit123NF1005032024143015.pdf");
    // The list is replaced, not added to: "linha antiga" is gone and the slip's instruction stands
    // alone.
    EXPECT_EQ(mensagens.Lines(), std::vector<std::string>{"Não receber após 30 dias do vencimento."});
    EXPECT_TRUE(impressoras.Jobs().empty()) << "X: the file only";

    t->Instrucoes.Clear();
    t->GerarPDF("", "A", mensagens);
    // With no instructions the list comes back empty; the line of the call before does not stay.
    EXPECT_EQ(mensagens.Count(), 0);
    EXPECT_TRUE(impressoras.Jobs().empty());

    const struct {
        const char* origem;
        // Origin "A" keeps the first printer, "Laser"; "B" and an empty origin go to the PDF
        // printer.
        const char* impressora;
    } casos[] = {{"B", "Microsoft Print to PDF"}, {"A", "Laser"}, {"", "Microsoft Print to PDF"}};
    for (const auto& c : casos) {
        t->GerarPDF("Imprimir", c.origem, mensagens);
        ASSERT_FALSE(impressoras.Jobs().empty());
        const auto& job = impressoras.Jobs().back();
        EXPECT_EQ(job.Settings.Printer, c.impressora) << c.origem;
        EXPECT_EQ(job.Pages.size(), 1u);
        EXPECT_TRUE(job.Finished);
    }

    int vistos = 0;
    desk->OnModal([&](ui::Form& f) {
        // The cast is to a reference, so a modal form of another kind throws instead of passing
        // unnoticed.
        auto& w = dynamic_cast<report::PreviewWindow&>(f);
        EXPECT_EQ(w.report().PageCount(), 1);
        ++vistos;
        // The handler has to close the window, or the modal call inside GerarPDF would not return.
        f.Close();
    });
    EXPECT_TRUE(std::filesystem::exists(t->GerarPDF("v", "A", mensagens))) << "only an upper-case V previews";
    EXPECT_EQ(vistos, 0);
    t->GerarPDF("V", "A", mensagens);
    EXPECT_EQ(vistos, 1);
}

TEST_F(SaidaTest, GerarPdfNeverFollowsALinkAndTwoSlipsInTheSameSecondBothStay)
{
    auto t = slip::Titulo("341");
    t->NossoNumero = "123";
    const std::string nome = "Tit123NF1005032024143015.pdf";
    const std::filesystem::path vitima = dir->path() / "vitima.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before GerarPDF runs.
    std::ofstream(vitima) << "não me sobrescreva";
    // Where the file went before: straight into the shared temporary folder.
    std::filesystem::create_symlink(vitima, dir->path() / nome);
    rtl::TStringList mensagens;
    const std::string primeiro = t->GerarPDF("", "A", mensagens);
    // The clock stands still, so both calls build the same file name, and only the separate
    // folders keep the second from replacing the first.
    const std::string segundo = t->GerarPDF("", "A", mensagens);
    EsperaArquivoPrivado(primeiro, nome);
    EsperaArquivoPrivado(segundo, nome);
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(pdftest::Pages(primeiro), 1);
    EXPECT_EQ(pdftest::Pages(segundo), 1);
    std::ifstream in(vitima);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "não me sobrescreva");
    // The link itself must also survive: the new file neither writes through it nor takes its
    // place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir->path() / nome));
}

TEST_F(SaidaTest, GerarPdfWithoutAPdfPrinterOrWithAFailingFill)
{
    report::RecordingPrinters impressoras({"Laser", "Matricial"});
    auto t = slip::Titulo("237");
    rtl::TStringList mensagens{"antes"};
    t->GerarPDF("I", "B", mensagens);
    ASSERT_EQ(impressoras.Jobs().size(), 1u);
    // Origin "B" asks for a PDF printer, but neither name on this list is one, so the job goes to
    // "Laser".
    EXPECT_EQ(impressoras.Jobs()[0].Settings.Printer, "Laser") << "the layout keeps its printer";

    // The slip's numbers cannot move the file out of the temporary folder.
    t->NumeroDocumento = "../../x/y\\z";
    const std::string caminho = t->GerarPDF("", "A", mensagens);
    // Slashes and the backslash become underscores while the dots stay: "../../x/y\z" turns into
    // ".._.._x_y_z", which no longer holds a path separator.
    EsperaArquivoPrivado(caminho, "Tit12345678.._.._x_y_z05032024143015.pdf");

    // The files of the calls above are removed so that an empty folder afterwards proves the
    // failing call left nothing behind.
    for (const auto& e : std::filesystem::directory_iterator(dir->path())) std::filesystem::remove_all(e.path());
    t->NossoNumero = "000";
    mensagens = rtl::TStringList{"antes"};
    // A number made of zeros is refused like a blank one. The error comes before the file, the
    // messages and the print job, so the next three checks find them untouched.
    EXPECT_EQ(Mensagem([&] { t->GerarPDF("I", "A", mensagens); }), "Nosso Número em branco ou Inválido (000)!");
    EXPECT_TRUE(std::filesystem::is_empty(dir->path())) << "no file";
    EXPECT_EQ(mensagens.Lines(), std::vector<std::string>{"antes"});
    EXPECT_EQ(impressoras.Jobs().size(), 1u);
}

TEST_F(SaidaTest, PrintAndPreview)
{
    report::RecordingPrinters impressoras({"Laser"});
    auto t = slip::Titulo("021");
    t->ImprimeComprovanteEntrega = aSim;
    t->ImprimeFichaRegistro = tSim;
    t->Imprimir();
    ASSERT_EQ(impressoras.Jobs().size(), 1u);
    EXPECT_EQ(impressoras.Jobs()[0].Settings.Printer, "Laser");
    EXPECT_EQ(impressoras.Jobs()[0].Settings.Copies, 1);
    // The two optional sections bring the slip to two pages, still in one job with one copy.
    EXPECT_EQ(impressoras.Jobs()[0].Pages.size(), 2u);

    const struct {
        const char* banco;
        int registrada;
        ui::WindowState estado;
    } casos[] = {{"341", 1, ui::WindowState::Normal},
                 {"104", 1, ui::WindowState::Normal},
                 {"021", 1, ui::WindowState::Normal},
                 {"399", 0, ui::WindowState::Maximized}};
    for (const auto& c : casos) {
        auto v = slip::Titulo(c.banco);
        v->CobrancaRegistrada = c.registrada;
        // The options are copied out while the window is open and compared after Visualizar
        // returns.
        report::PreviewSettings visto;
        std::string classe;
        desk->OnModal([&](ui::Form& f) {
            auto& w = dynamic_cast<report::PreviewWindow&>(f);
            visto = w.report().PreviewOptions;
            classe = w.report().ClassName();
            f.Close();
        });
        v->Visualizar();
        EXPECT_EQ(visto.State, c.estado) << classe;
        EXPECT_EQ(visto.InitialZoom, report::PreviewSettings::Zoom::WholePage);
        EXPECT_TRUE(visto.SavePdf);
        // Place and size are checked only for a normal window; for the maximized one the state is
        // enough.
        if (c.estado == ui::WindowState::Normal) {
            EXPECT_EQ(visto.Width, 500);
            EXPECT_EQ(visto.Height, 500);
            EXPECT_EQ(visto.Left, 0);
            EXPECT_EQ(visto.Top, 0);
        }
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
}

TEST_F(SaidaTest, SlipImagesUseTheGeneralLayoutAndReadBack)
{
    auto t = slip::Titulo("104");
    const QImage boleto = t->ImagemBoleto();
    // An A4 page at 96 dpi: 210 mm / 25.4 * 96 = 793.7 and 297 mm / 25.4 * 96 = 1122.5, rounded up
    // to 794 and 1123.
    EXPECT_EQ(boleto.size(), QSize(794, 1123));
    EXPECT_EQ(boleto.format(), QImage::Format_Mono);
    // The general layout's first page, whatever the bank.
    TBoleto geral;
    t->PreencherBoleto(geral);
    EXPECT_EQ(boleto, ImagemPrimeiraPagina(geral));
    TBoleto104 proprio;
    t->PreencherBoleto104(proprio);
    // Bank 104's own layout gives another picture, so the equality above really tells the two
    // layouts apart.
    EXPECT_NE(boleto, ImagemPrimeiraPagina(proprio));

    const QImage ficha = t->ImagemFichaCompensacao();
    EXPECT_EQ(ficha.size(), QSize(794, 404));
    const std::string codigo = t->CodigoBarra().Codigo;
    for (const auto& [nome, img] : {std::pair{"boleto.png", boleto}, std::pair{"ficha.png", ficha}}) {
        ASSERT_TRUE(img.save(QString::fromStdString(dir->file(nome))));
        EXPECT_EQ(slip::LerBarras(dir->file(nome)), codigo + "\n") << nome;
    }

    // The image needs a valid number just as the PDF does; the empty number shows as "()" in the
    // message.
    t->NossoNumero.clear();
    EXPECT_EQ(Mensagem([&] { t->ImagemFichaCompensacao(); }), "Nosso Número em branco ou Inválido ()!");
}

} // namespace
