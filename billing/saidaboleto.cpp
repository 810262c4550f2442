// The slip's outputs: preview, print, PDF and images. Each call creates, fills and frees its
// own layout.
#include <QDir>
#include <QPainter>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "boleto.h"
#include "cobranca.h"
#include "report/preview.h"
#include "report/printers.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"
#include "rtl/strings.h"

namespace billing {

namespace {

// The slip's numbers go into a file name: a character that a path gives a meaning to (a
// separator, above all) is written as "_", so the file stays in the temporary folder.
std::string ParaNomeArquivo(std::string_view texto)
{
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        const bool reservado =
            static_cast<unsigned char>(c) < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        r += reservado ? '_' : c;
    }
    return r;
}

// "Tit" + nosso número + document number + the digits of the date and time + ".pdf".
std::string NomeArquivoPDF(const TqvTitulo& titulo)
{
    const rtl::TDateTime agora = rtl::Now();
    const std::string carimbo = rtl::FormatDateTime("dd/mm/yyyy", agora) + " " +
                                rtl::FormatDateTime(rtl::formatSettings().LongTimeFormat, agora);
    std::string nome = ParaNomeArquivo(titulo.NossoNumero + titulo.NumeroDocumento);
    if (nome == "." || nome == "..") nome = "_";
    return "Tit" + nome + rtl::OnlyDigits(carimbo) + ".pdf";
}

// A folder of this call's own in the temporary folder, readable by its user alone: the file's
// name is predictable, and in the shared folder another user could plant a link there or read
// the payer's data.
std::filesystem::path PastaPrivada()
{
    std::string modelo = QDir::tempPath().toStdString() + "/boleto-XXXXXX";
    if (!::mkdtemp(modelo.data()))
        throw rtl::Exception("Não foi possível criar a pasta temporária do boleto: " +
                             std::string(std::strerror(errno)));
    return modelo;
}

// The file made empty, mode 0600, where nothing was; the writer then replaces it keeping its mode.
void CriarArquivoPrivado(const std::filesystem::path& caminho)
{
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw rtl::Exception("Não foi possível criar o arquivo " + caminho.string() + ": " + std::strerror(errno));
    ::close(fd);
}

void ExportarPDF(TLayoutBoleto& boleto, const std::string& caminho)
{
    boleto.Prepare();
    boleto.ExportPreparedToPdf(caminho);
}

} // namespace

void TqvTitulo::Visualizar()
{
    const std::unique_ptr<TLayoutBoleto> boleto = CriarBoleto();
    boleto->Preview();
}

void TqvTitulo::Imprimir()
{
    const std::unique_ptr<TLayoutBoleto> boleto = CriarBoleto();
    boleto->Copies = 1;
    boleto->PrintPages();
}

std::string TqvTitulo::GerarPDF(std::string_view Operacao, std::string_view OrigemGeracao,
                                rtl::TStringList& MensagemInstrucao)
{
    const std::string nome = NomeArquivoPDF(*this);
    const std::unique_ptr<TLayoutBoleto> boleto = CriarBoleto();
    MensagemInstrucao.Clear();
    if (const auto* memo = boleto->Item<report::Memo>("txtInstrucoes", Secao::Recibo))
        for (const std::string& linha : memo->Lines) MensagemInstrucao.Add(linha);
    if (OrigemGeracao != "A") SelecionarImpressoraPDF(*boleto);
    const std::filesystem::path pasta = PastaPrivada();
    const std::string caminho = (pasta / nome).string();
    try {
        CriarArquivoPrivado(caminho);
        ExportarPDF(*boleto, caminho);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
        throw;
    }
    const char operacao = Operacao.empty() ? '\0' : Operacao.front();
    if (operacao == 'I') boleto->PrintPages(1, 0, true);
    else if (operacao == 'V') report::ShowPreview(*boleto);
    return caminho;
}

void TqvTitulo::SelecionarImpressoraPDF(TLayoutBoleto& ABoleto)
{
    const std::vector<std::string> nomes = report::InstalledPrinters().Names();
    for (size_t i = 0; i < nomes.size(); ++i)
        if (rtl::AnsiUpperCase(nomes[i]).find("PDF") != std::string::npos) {
            ABoleto.SetPrinterIndex(int(i));
            return;
        }
}

namespace {

// Black and white with the cut well into the light greys: the thin strokes of small texts,
// smoothed into greys, stay black instead of dropping out.
QImage Monocromatica(const QImage& img)
{
    const QImage cinza = img.convertToFormat(QImage::Format_Grayscale8);
    QImage mono(cinza.size(), QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 0; y < cinza.height(); ++y) {
        const uchar* linha = cinza.constScanLine(y);
        for (int x = 0; x < cinza.width(); ++x)
            if (linha[x] < 192) mono.setPixel(x, y, 1);
    }
    return mono;
}

// Where the compensation slip's bar code lies on the first page (empty when the slip is on
// another page).
QRectF LugarDasBarras(const TLayoutBoleto& boleto)
{
    const auto* barras = boleto.Item<report::Image>("imgCodigoBarras", Secao::Compensacao);
    if (!barras || barras->Picture.isNull() || boleto.PageCount() != 1) return {};
    const report::Band& banda = boleto.Banda(Secao::Compensacao);
    const int x = report::MmToPixels(boleto.LeftMargin) + barras->Left;
    const int y = boleto.PageHeight() - report::MmToPixels(boleto.BottomMargin) - banda.Height + barras->Top;
    return QRectF(x, y, barras->Width, barras->Height);
}

// Bars a pixel wide do not survive resampling (stretched they come out one or two pixels
// wide, and then no longer scan): in the images the bar code is drawn again over its place,
// one pixel for each narrow element.
QImage RedesenharBarras(const QImage& mono, const QRectF& lugar, const QImage& barras)
{
    if (lugar.isEmpty()) return mono;
    QImage img = mono.convertToFormat(QImage::Format_RGB32);
    const QRect r = lugar.toAlignedRect();
    QPainter p(&img);
    p.fillRect(r, Qt::white);
    p.drawImage(QRect(r.topLeft(), QSize(barras.width(), r.height())), barras);
    p.end();
    return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// The region of the slip image that holds the compensation slip.
constexpr int kFichaEsquerda = 35, kFichaDireita = 762, kFichaTopo = 720;

const QImage& FiguraBarras(const TLayoutBoleto& boleto)
{
    return boleto.Item<report::Image>("imgCodigoBarras", Secao::Compensacao)->Picture;
}

} // namespace

QImage ImagemPrimeiraPagina(TLayoutBoleto& boleto)
{
    if (!boleto.Prepared()) boleto.Prepare();
    const QImage mono = Monocromatica(boleto.PageImage(0, report::kDesignDpi));
    return RedesenharBarras(mono, LugarDasBarras(boleto), FiguraBarras(boleto));
}

QImage TqvTitulo::ImagemBoleto()
{
    TBoleto boleto;
    PreencherBoleto(boleto);
    return ImagemPrimeiraPagina(boleto);
}

QImage TqvTitulo::ImagemFichaCompensacao()
{
    TBoleto boleto;
    PreencherBoleto(boleto);
    const QImage imagem = ImagemPrimeiraPagina(boleto);
    const int altura = imagem.height() - (kFichaTopo - 1);
    if (altura <= 0) return QImage();
    const QRect regiao(kFichaEsquerda, kFichaTopo, kFichaDireita - kFichaEsquerda, imagem.height() - kFichaTopo);
    const QImage ficha =
        imagem.copy(regiao).scaled(imagem.width(), altura, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QRectF lugar = LugarDasBarras(boleto);
    if (!lugar.isEmpty()) {
        const double sx = double(ficha.width()) / regiao.width(), sy = double(altura) / regiao.height();
        lugar = QRectF((lugar.left() - regiao.left()) * sx, (lugar.top() - regiao.top()) * sy, lugar.width() * sx,
                       lugar.height() * sy);
    }
    return RedesenharBarras(ficha, lugar, FiguraBarras(boleto));
}

} // namespace billing
