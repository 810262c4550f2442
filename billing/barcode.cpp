#include "barcode.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "routines.h"
#include "rtl/utf8.h"

namespace billing {

namespace {

constexpr const char* kPadroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                      "10100", "01100", "00011", "10010", "01010"};
constexpr int kAltura = 50;

} // namespace

std::string DigitoCodigoBarra(std::string_view codigo43)
{
    int sum = 0;
    int peso = 2;
    for (size_t i = codigo43.size(); i-- > 0;) {
        const size_t start = rtl::Utf8Start(codigo43, i);
        sum += DigitValue(codigo43, start) * peso;
        peso = peso < 9 ? peso + 1 : 2;
        i = start;
    }
    const int d = 11 - sum % 11;
    return std::to_string(d >= 10 || d <= 1 ? 1 : d);
}

std::string TqvCobCodBar::LinhaDigitavel() const
{
    const std::string_view c = Codigo;
    auto copy = [](std::string_view s, size_t index, size_t count) {
        return std::string(index - 1 < s.size() ? s.substr(index - 1, count) : std::string_view());
    };
    std::string campo1 = copy(c, 1, 4) + copy(c, 20, 5);
    campo1 += DigitoModulo10(campo1);
    std::string campo2 = copy(c, 25, 10);
    campo2 += DigitoModulo10(campo2);
    std::string campo3 = copy(c, 35, 10);
    campo3 += DigitoModulo10(campo3);

    std::string linha;
    linha.reserve(54);
    linha += copy(campo1, 1, 5) + "." + copy(campo1, 6, 5) + " ";
    linha += copy(campo2, 1, 5) + "." + copy(campo2, 6, 6) + " ";
    linha += copy(campo3, 1, 5) + "." + copy(campo3, 6, 6) + " ";
    linha += copy(c, 5, 1) + " " + copy(c, 6, 14);
    return linha;
}

std::string TqvCobCodBar::MontarBarras() const
{
    for (char ch : Codigo) {
        if (ch < '0' || ch > '9') return "Erro";
    }
    std::string digits = Codigo.size() % 2 == 1 ? "0" + Codigo : Codigo;
    std::string out = "0000";
    out.reserve(4 + digits.size() * 5 + 3);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const char* barras = kPadroes[digits[i] - '0'];
        const char* espacos = kPadroes[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            out += barras[k];
            out += espacos[k];
        }
    }
    out += "100";
    return out;
}

QImage TqvCobCodBar::Imagem() const
{
    const std::string padrao = MontarBarras();
    if (padrao == "Erro") {
        // Wide enough for the word itself, so that a bad code is visible on the slip.
        int largura = 30;
        if (qGuiApp) largura = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Erro")) + 2;
        QImage img(largura, kAltura, QImage::Format_RGB32);
        img.fill(Qt::white);
        if (qGuiApp) {
            QPainter p(&img);
            p.setPen(Qt::black);
            const QFontMetrics fm(p.font());
            p.drawText(0, fm.ascent(), QStringLiteral("Erro"));
        }
        return img;
    }

    int largura = 0;
    for (char e : padrao) largura += e == '1' ? 3 : 1;
    QImage img(largura, kAltura, QImage::Format_RGB32);
    const QRgb preto = qRgb(0, 0, 0);
    const QRgb branco = qRgb(255, 255, 255);
    int x = 0;
    for (size_t k = 0; k < padrao.size(); ++k) {
        const QRgb cor = k % 2 == 0 ? preto : branco; // element 1 (k = 0) is a bar
        const int w = padrao[k] == '1' ? 3 : 1;
        for (int y = 0; y < kAltura; ++y) {
            QRgb* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int i = 0; i < w; ++i) linha[x + i] = cor;
        }
        x += w;
    }
    return img;
}

} // namespace billing
