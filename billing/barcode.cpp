/*
 * Computes the check digit of a bar code and shows a stored code as a typed line or as a picture.
 * DigitoCodigoBarra and LinhaDigitavel each have a fast path for digits of the expected length and
 * a general path for other input; both must agree on valid codes, so a change to one belongs in
 * the other too. Imagem draws the element pattern that MontarBarras returns, and takes the text
 * "Erro" from it as the sign of a non-digit.
 */
#include "barcode.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <array>
#include <cstring>

#include "routines.h"
#include "rtl/utf8.h"

namespace billing {

namespace {

// Five elements per digit, two of them wide, so each digit takes 2 * 3 + 3 * 1 = 9 pixels whatever
// its value.
constexpr const char* kPadroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                      "10100", "01100", "00011", "10010", "01010"};
constexpr int kAltura = 50;

// Modulo-10 digit of the digits s, weights 2 and 1 from the right; a doubled digit counts the
// sum of its two digits.
char Modulo10(std::string_view s)
{
    // Entry d is the digit sum of 2 * d: 7 doubles to 14 and counts 5.
    static constexpr int kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int sum = 0;
    // The characters index the table unchecked, so s must hold digits only. For "1234" the sum is
    // 8 + 3 + 4 + 1 = 16 and the digit is 4.
    for (size_t i = s.size(), k = 0; i-- > 0; ++k) sum += k % 2 == 0 ? kDobro[s[i] - '0'] : s[i] - '0';
    return char('0' + (10 - sum % 10) % 10);
}

} // namespace

std::string DigitoCodigoBarra(std::string_view codigo43)
{
    if (codigo43.size() == 43 && SoDigitos(codigo43)) {
        // Weights 2 to 9 from the right, over and over.
        static constexpr auto kPesos = [] {
            std::array<int, 43> p{};
            // The last position (i = 42) weighs 2, i = 35 weighs 9 and i = 34 starts again at 2,
            // which leaves 4 for the first position.
            for (size_t i = 0; i < p.size(); ++i) p[i] = int(2 + (42 - i) % 8);
            return p;
        }();
        int sum = 0;
        for (size_t i = 0; i < 43; ++i) sum += kPesos[i] * (codigo43[i] - '0');
        // The remainder lies in 0 to 10, so d lies in 1 to 11: a sum of 24 leaves 2 and gives 9,
        // while remainders 0 and 1 give 11 and 10, which have no single digit.
        const int d = 11 - sum % 11;
        return std::string(1, char('0' + (d >= 10 || d <= 1 ? 1 : d)));
    }
    int sum = 0;
    int peso = 2;
    for (size_t i = codigo43.size(); i-- > 0;) {
        const char c = codigo43[i];
        if (c >= '0' && c <= '9') {
            sum += (c - '0') * peso;
        } else {
            // Steps back to the first byte of a multi-byte character, so that DigitValue sees it
            // whole.
            i = rtl::Utf8Start(codigo43, i);
            sum += DigitValue(codigo43, i) * peso; // raises, naming the character
        }
        peso = peso < 9 ? peso + 1 : 2;
    }
    const int d = 11 - sum % 11;
    return std::to_string(d >= 10 || d <= 1 ? 1 : d);
}

std::string TqvCobCodBar::LinhaDigitavel() const
{
    const std::string_view c = Codigo;
    if (c.size() == 44 && SoDigitos(c)) {
        // The usual case written straight into the line; the general one below gives the same.
        char campo1[9];
        // Field 1 joins code positions 0 to 3 with 19 to 23, which are not adjacent; its check
        // digit needs the nine digits in one run.
        std::memcpy(campo1, c.data(), 4);
        std::memcpy(campo1 + 4, c.data() + 19, 5);
        // The blanks are already in place, so the writer only steps over the separators: 12 + 13 +
        // 13 + 2 + 14 = 54 characters.
        std::string linha(54, ' ');
        char* o = linha.data();
        auto put = [&o](const char* from, size_t n) {
            std::memcpy(o, from, n);
            o += n;
        };
        put(campo1, 5);
        *o++ = '.';
        put(campo1 + 5, 4);
        *o++ = Modulo10({campo1, 9});
        ++o;
        // Fields 2 and 3 are the code's last twenty digits, ten each; the digit is taken over the
        // ten without the point.
        for (size_t start : {24, 34}) {
            put(c.data() + start, 5);
            *o++ = '.';
            put(c.data() + start + 5, 5);
            *o++ = Modulo10(c.substr(start, 10));
            ++o;
        }
        *o++ = c[4];
        ++o;
        put(c.data() + 5, 14);
        return linha;
    }
    // The index counts from 1. A start past the end gives an empty text, where substr alone would
    // throw, so a short code still yields a line.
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
    // Fields 2 and 3 hold eleven characters with their digit, one more than field 1, hence 6 after
    // the point.
    linha += copy(campo2, 1, 5) + "." + copy(campo2, 6, 6) + " ";
    linha += copy(campo3, 1, 5) + "." + copy(campo3, 6, 6) + " ";
    linha += copy(c, 5, 1) + " " + copy(c, 6, 14);
    return linha;
}

std::string TqvCobCodBar::MontarBarras() const
{
    // This check must precede the pattern lookups below, which use each character as an array
    // index.
    for (char ch : Codigo) {
        if (ch < '0' || ch > '9') return "Erro";
    }
    // Digits are encoded in pairs, so an odd count gets a leading zero: "123" is drawn as "0123".
    std::string digits = Codigo.size() % 2 == 1 ? "0" + Codigo : Codigo;
    std::string out = "0000";
    out.reserve(4 + digits.size() * 5 + 3);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const char* barras = kPadroes[digits[i] - '0'];
        const char* espacos = kPadroes[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            // The first digit of a pair sets the bars and the second the spaces between them: "12"
            // mixes 10001 and 01001 into 1001000011.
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
        // Font metrics and text drawing need a running QGuiApplication; without one the result is
        // a plain white image 30 pixels wide.
        if (qGuiApp) largura = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Erro")) + 2;
        QImage img(largura, kAltura, QImage::Format_RGB32);
        img.fill(Qt::white);
        if (qGuiApp) {
            QPainter p(&img);
            p.setPen(Qt::black);
            const QFontMetrics fm(p.font());
            // drawText takes the baseline as its y, so the ascent keeps the word's top inside the
            // image.
            p.drawText(0, fm.ascent(), QStringLiteral("Erro"));
        }
        return img;
    }

    int largura = 0;
    // The image needs its width before any drawing. A 44-digit code takes 4 + 44 * 9 + 5 = 405
    // pixels, start and stop included.
    for (char e : padrao) largura += e == '1' ? 3 : 1;
    QImage img(largura, kAltura, QImage::Format_RGB32);
    const QRgb preto = qRgb(0, 0, 0);
    const QRgb branco = qRgb(255, 255, 255);
    int x = 0;
    for (size_t k = 0; k < padrao.size(); ++k) {
        const QRgb cor = k % 2 == 0 ? preto : branco; // element 1 (k = 0) is a bar
        const int w = padrao[k] == '1' ? 3 : 1;
        for (int y = 0; y < kAltura; ++y) {
            // Format_RGB32 stores one 32-bit value per pixel, which is what allows writing a row
            // as QRgb.
            QRgb* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int i = 0; i < w; ++i) linha[x + i] = cor;
        }
        x += w;
    }
    return img;
}

} // namespace billing
