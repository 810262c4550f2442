#include "routines.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Value of the character that ends at byte i, walking i back to its first byte: a digit at
// once, anything else through DigitValue, which raises naming the whole character.
int DigitBack(std::string_view valor, size_t& i)
{
    const char c = valor[i];
    if (c >= '0' && c <= '9') return c - '0';
    i = rtl::Utf8Start(valor, i);
    return DigitValue(valor, i);
}

template <class Weight>
int WeightedSum(std::string_view valor, Weight weight)
{
    int sum = 0;
    for (size_t i = valor.size(), k = 0; i-- > 0; ++k) sum += DigitBack(valor, i) * weight(k);
    return sum;
}

// An ASCII character as a fixed-width field holds it: upper case, '?' and controls as blanks.
constexpr std::array<char, 128> kFoldAscii = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[size_t(c)] = c >= 'a' && c <= 'z' ? char(c - 32) : c < 32 || c > 126 || c == '?' ? ' ' : char(c);
    return t;
}();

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

long long FatorVencimentoDias(rtl::TDateTime Data)
{
    const double dias =
        Data >= kBaseFatorNovo ? std::trunc(Data - kBaseFatorNovo) + 1000 : std::trunc(Data - kBaseFator);
    // A day count that no 64-bit integer holds (not a number, infinite) truncates to the
    // smallest one, as the processor's conversion does with its faults masked.
    if (!(dias >= -9.2e18 && dias <= 9.2e18)) return std::numeric_limits<long long>::min();
    return static_cast<long long>(dias);
}

std::string FatorVencimentoBoleto(rtl::TDateTime Data) { return std::to_string(FatorVencimentoDias(Data)); }

bool SoDigitos(std::string_view text)
{
    // Eight characters at a time: a digit is 0x30 to 0x39, its high half 3 before and after
    // adding 6 (which cannot carry into the next byte once every high half is 3).
    constexpr uint64_t kAlto = 0xF0F0F0F0F0F0F0F0, kTres = 0x3030303030303030, kSeis = 0x0606060606060606;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        if ((x & kAlto) != kTres || ((x + kSeis) & kAlto) != kTres) return false;
    }
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string DigitoModulo10(std::string_view Valor)
{
    if (SoDigitos(Valor)) {
        static constexpr int kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}; // digit sum of 2 d
        int sum = 0;
        for (size_t i = Valor.size(), k = 0; i-- > 0; ++k) sum += k % 2 == 0 ? kDobro[Valor[i] - '0'] : Valor[i] - '0';
        return std::string(1, char('0' + (10 - sum % 10) % 10));
    }
    int sum = 0;
    for (size_t i = Valor.size(), k = 0; i-- > 0; ++k) {
        const int p = DigitBack(Valor, i) * (k % 2 == 0 ? 2 : 1);
        sum += p / 10 + p % 10;
    }
    const int d = 10 - sum % 10;
    return std::string(1, char('0' + (d == 10 ? 0 : d)));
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
    std::string out;
    AcrescentarCampo(out, Texto, Tamanho, AlinharEsquerda, Preenchimento);
    return out;
}

void AcrescentarCampo(std::string& out, std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento)
{
    const bool fillOk = (Preenchimento >= '0' && Preenchimento <= '9') ||
                        (Preenchimento >= 'A' && Preenchimento <= 'Z') ||
                        (Preenchimento >= 'a' && Preenchimento <= 'z');
    char fill = fillOk ? Preenchimento : ' ';
    if (fill >= 'a' && fill <= 'z') fill = static_cast<char>(fill - 32);

    // Upper-case, trim codes 0 to 32, then fold each character to one ASCII character.
    unsigned char bits = 0;
    for (char c : Texto) bits |= static_cast<unsigned char>(c);
    const bool ascii = bits < 0x80;
    if (ascii) {
        // One character per byte: the field is written at once, cut or filled.
        size_t a = 0, b = Texto.size();
        while (a < b && static_cast<unsigned char>(Texto[a]) <= 32) ++a;
        while (b > a && static_cast<unsigned char>(Texto[b - 1]) <= 32) --b;
        if (Tamanho <= 0) return;
        const size_t width = static_cast<size_t>(Tamanho);
        const size_t n = std::min(b - a, width);
        const size_t at = out.size();
        out.append(width, fill);
        const size_t from = AlinharEsquerda ? a : b - n; // the first or the last characters
        char* to = out.data() + at + (AlinharEsquerda ? 0 : width - n);
        for (size_t k = 0; k < n; ++k) to[k] = kFoldAscii[static_cast<unsigned char>(Texto[from + k])];
        return;
    }

    // A character beyond the 16-bit range counts as the two characters of its surrogate pair,
    // neither of them a letter: two blanks, as a 16-bit text holds it.
    std::u32string u;
    for (size_t i = 0; i < Texto.size();) {
        const char32_t cp = rtl::Utf8Decode(Texto, i);
        if (cp > 0xFFFF) u.append(2, 0xFFFD);
        else u += UpperChar(cp);
    }
    size_t a = 0, b = u.size();
    while (a < b && u[a] <= 32) ++a;
    while (b > a && u[b - 1] <= 32) --b;
    std::string s;
    s.reserve(b - a);
    for (size_t i = a; i < b; ++i) s += FoldChar(u[i]);

    if (Tamanho <= 0) return;
    const size_t width = static_cast<size_t>(Tamanho);
    const size_t n = s.size();
    const size_t fillCount = width > n ? width - n : 0;
    if (AlinharEsquerda) {
        out.append(s, 0, width);
        out.append(fillCount, fill);
    } else {
        out.append(fillCount, fill);
        out.append(s, n > width ? n - width : 0);
    }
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
