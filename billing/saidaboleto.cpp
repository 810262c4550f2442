// The slip's outputs: preview, print, PDF and images. Each call creates, fills and frees its
// own layout.
#include <QDir>

#include "boleto.h"
#include "cobranca.h"
#include "report/preview.h"
#include "report/printers.h"
#include "rtl/datetime.h"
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
    const std::string caminho = QDir::tempPath().toStdString() + "/" + NomeArquivoPDF(*this);
    const std::unique_ptr<TLayoutBoleto> boleto = CriarBoleto();
    MensagemInstrucao.Clear();
    if (const auto* memo = boleto->Item<report::Memo>("txtInstrucoes", Secao::Recibo))
        for (const std::string& linha : memo->Lines) MensagemInstrucao.Add(linha);
    if (OrigemGeracao != "A") SelecionarImpressoraPDF(*boleto);
    ExportarPDF(*boleto, caminho);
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

QImage TqvTitulo::ImagemBoleto()
{
    TBoleto boleto;
    PreencherBoleto(boleto);
    boleto.Prepare();
    return boleto.PageImage(0, report::kDesignDpi).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage TqvTitulo::ImagemFichaCompensacao()
{
    const QImage boleto = ImagemBoleto();
    const int altura = boleto.height() - 719;
    if (altura <= 0) return QImage();
    const QImage regiao = boleto.copy(QRect(35, 720, 762 - 35, boleto.height() - 720));
    return regiao.convertToFormat(QImage::Format_RGB32)
        .scaled(boleto.width(), altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace billing
