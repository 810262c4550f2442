// The slip's outputs read back: PDF files rendered and scanned, the slip images, printing and
// the preview.
#include <QDir>
#include <QPainter>

#include <filesystem>

#include "billing/pix/brcode.h"
#include "boleto_fixture.h"
#include "pdf_tools.h"
#include "report/preview.h"
#include "report/printers.h"
#include "rtl/errors.h"

using namespace billing;
using slip::BoletoTest;

namespace {

class SaidaTest : public BoletoTest {
protected:
    void SetUp() override
    {
        BoletoTest::SetUp();
        dir = std::make_unique<pdftest::TempDir>("boleto");
        tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(dir->path().string()));
    }
    void TearDown() override
    {
        if (tmp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmp);
        dir.reset();
        BoletoTest::TearDown();
    }

    // The PDF of the slip, its first page as a PNG at 300 dpi.
    std::string Pdf(TqvTitulo& t, rtl::TStringList* mensagens = nullptr)
    {
        rtl::TStringList m;
        const std::string path = t.GerarPDF("", "A", mensagens ? *mensagens : m);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), dir->path());
        return path;
    }

    std::unique_ptr<pdftest::TempDir> dir;
    QByteArray tmp;
};

TEST_F(SaidaTest, EachBanksPdfCarriesItsBarCodeQrCodeAndDigitableLine)
{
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
        std::filesystem::rename(Pdf(*t), pdf);
        EXPECT_EQ(pdftest::Pages(pdf), 1);
        EXPECT_NE(pdftest::PageSize(pdf).find("A4"), std::string::npos);
        const std::string png = pdftest::Png(pdf, 1, 300);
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
    EXPECT_EQ(slip::LerQr(pdftest::Png(pdf, 1, 300)), slip::kBRCode + "\n" + slip::kBRCode + "\n");
}

} // namespace
