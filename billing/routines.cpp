#include "routines.h"

#include <QChar>
#include <cmath>
#include <limits>

#include "rtl/convert.h"
#include "rtl/editmask.h"
#include "rtl/errors.h"
#include "rtl/utf8.h"

namespace billing {

namespace {

constexpr double kBaseFator = 35710;     // 1997-10-07
constexpr double kBaseFatorNovo = 45710; // 2025-02-22, where the factor restarts at 1000

char32_t UpperChar(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // One code point in, one out: the length of a field never changes by upper-casing.
    return QChar::toUpper(c);
}

// Folds an upper-cased character to what a fixed-width field may hold.
char FoldChar(char32_t c)
{
    if (c >= 32 && c <= 126) return c == '?' ? ' ' : static_cast<char>(c);
    if (c >= 192 && c <= 196) return 'A';
    if (c == 199) return 'C';
    if (c >= 200 && c <= 203) return 'E';
    if (c >= 204 && c <= 207) return 'I';
    if (c == 209) return 'N';
    if (c >= 210 && c <= 214) return 'O';
    if (c >= 217 && c <= 220) return 'U';
    return ' ';
}

template <class Weight>
int WeightedSum(std::string_view valor, Weight weight)
{
    int sum = 0;
    for (size_t i = valor.size(), k = 0; i-- > 0; ++k) {
        // Walk back over continuation bytes so that a multi-byte character is reported whole.
        const size_t start = rtl::Utf8Start(valor, i);
        sum += DigitValue(valor, start) * weight(k);
        i = start;
    }
    return sum;
}

int Modulo11Remainder(std::string_view valor, int base)
{
    int w = 2;
    const int sum = WeightedSum(valor, [&](size_t k) {
        if (k > 0) w = w < base ? w + 1 : 2;
        return w;
    });
    return sum % 11;
}

} // namespace

int DigitValue(std::string_view text, size_t pos)
{
    const char c = text[pos];
    if (c >= '0' && c <= '9') return c - '0';
    size_t end = pos;
    const std::string_view ch = rtl::Utf8Next(text, end);
    rtl::StrToInt(ch); // raises the conversion error with the run-time's own message
    throw rtl::EConvertError("'" + std::string(ch) + "' is not a valid integer value");
}

std::string FatorVencimentoBoleto(rtl::TDateTime Data)
{
    const double dias =
        Data >= kBaseFatorNovo ? std::trunc(Data - kBaseFatorNovo) + 1000 : std::trunc(Data - kBaseFator);
    // A day count that no 64-bit integer holds (not a number, infinite) truncates to the
    // smallest one, as the processor's conversion does with its faults masked.
    if (!(dias >= -9.2e18 && dias <= 9.2e18)) return std::to_string(std::numeric_limits<long long>::min());
    return std::to_string(static_cast<long long>(dias));
}

std::string DigitoModulo10(std::string_view Valor)
{
    int sum = 0;
    for (size_t i = Valor.size(), k = 0; i-- > 0; ++k) {
        const size_t start = rtl::Utf8Start(Valor, i);
        const int p = DigitValue(Valor, start) * (k % 2 == 0 ? 2 : 1);
        sum += p / 10 + p % 10;
        i = start;
    }
    const int d = 10 - sum % 10;
    return std::to_string(d == 10 ? 0 : d);
}

std::string DigitoModulo11(std::string_view Valor, int Base, bool Resto)
{
    const int r = Modulo11Remainder(Valor, Base);
    if (Resto) return std::to_string(r);
    const int d = 11 - r;
    return std::to_string(d > 9 ? 0 : d);
}

std::string DigitoModulo11Base9(std::string_view Valor)
{
    const int r = Modulo11Remainder(Valor, 9);
    return std::to_string(r < 2 ? 0 : 11 - r);
}

std::string DigitoModulo11ZeroUm(std::string_view Valor, int Base, bool Resto)
{
    const int r = Modulo11Remainder(Valor, Base);
    if (Resto) return std::to_string(r);
    if (r == 0) return "1";
    if (r == 1) return "0";
    return std::to_string(11 - r);
}

std::string DigitoModulo10Pesos1973(std::string_view Valor)
{
    static constexpr std::string_view kPesos = "019731973197319731973";
    int sum = 0;
    size_t k = 0;
    for (size_t i = 0; i < Valor.size(); ++k) {
        const int d = DigitValue(Valor, i);
        if (k >= kPesos.size()) rtl::StrToInt(""); // no weight for a 22nd digit
        sum += d * (kPesos[k] - '0');
        ++i;
    }
    return std::to_string(sum % 10);
}

std::string AjustarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento)
{
    const bool fillOk = (Preenchimento >= '0' && Preenchimento <= '9') ||
                        (Preenchimento >= 'A' && Preenchimento <= 'Z') ||
                        (Preenchimento >= 'a' && Preenchimento <= 'z');
    char fill = fillOk ? Preenchimento : ' ';
    if (fill >= 'a' && fill <= 'z') fill = static_cast<char>(fill - 32);

    // Upper-case, trim codes 0 to 32, then fold each character to one ASCII character.
    std::string s;
    bool ascii = true;
    for (char c : Texto) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        size_t a = 0, b = Texto.size();
        while (a < b && static_cast<unsigned char>(Texto[a]) <= 32) ++a;
        while (b > a && static_cast<unsigned char>(Texto[b - 1]) <= 32) --b;
        s.reserve(b - a);
        for (size_t i = a; i < b; ++i) s += FoldChar(UpperChar(static_cast<unsigned char>(Texto[i])));
    } else {
        // A character beyond the 16-bit range counts as the two characters of its surrogate
        // pair, neither of them a letter: two blanks, as a 16-bit text holds it.
        std::u32string u;
        for (size_t i = 0; i < Texto.size();) {
            const char32_t cp = rtl::Utf8Decode(Texto, i);
            if (cp > 0xFFFF) u.append(2, 0xFFFD);
            else u += UpperChar(cp);
        }
        size_t a = 0, b = u.size();
        while (a < b && u[a] <= 32) ++a;
        while (b > a && u[b - 1] <= 32) --b;
        s.reserve(b - a);
        for (size_t i = a; i < b; ++i) s += FoldChar(u[i]);
    }

    if (Tamanho <= 0) return {};
    const size_t width = static_cast<size_t>(Tamanho);
    const size_t n = s.size();
    const size_t fillCount = width > n ? width - n : 0;
    if (AlinharEsquerda) return s.substr(0, width) + std::string(fillCount, fill);
    return std::string(fillCount, fill) + (n > width ? s.substr(n - width) : s);
}

std::string AplicarMascara(std::string_view Mascara, std::string_view Texto)
{
    return rtl::FormatMaskText(Mascara, Texto);
}

std::string RemoverZerosEsquerda(std::string_view Valor)
{
    for (size_t i = 0; i < Valor.size(); ++i) {
        const char c = Valor[i];
        if (c == '-' || (c >= '1' && c <= '9')) return std::string(Valor.substr(i));
    }
    return {};
}

} // namespace billing
