/*
 * Writes and reads fixed-width text records by character position. A Registro starts blank; its
 * setters get a bounds-checked pointer from Posicao, fill their own span and return the record, so
 * calls can be chained. Text is folded and cut to its field, whereas numbers and amounts must pass
 * Cabe or raise an error carrying the record's context. In the other direction LinhaRetorno views
 * one line and maps character positions to bytes where needed. Its typed readers build on Campo
 * and end in Invalido when the content is malformed.
 */
#include "cnab.h"

#include <cstring>
#include <stdexcept>

#include "routines.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/utf8.h"

namespace billing::cnab {

namespace {

// Entry n is 10 to the power n, the smallest value too long for n digits.
constexpr int64_t kPotencia10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000};

// For width 2 the limit is 100, so 99 passes and 100 does not. Numero and Valor call Posicao
// first, which refuses a negative width before it could index this table.
bool Cabe(int64_t valor, int largura)
{
    return valor >= 0 && (largura >= static_cast<int>(std::size(kPotencia10)) || valor < kPotencia10[largura]);
}

// Fills from the right, one remainder at a time: 123 in width 5 gives "00123". Digits beyond the
// width are dropped without notice, so the caller has to check the range first.
void Digitos(char* destino, int64_t valor, int largura)
{
    for (int i = largura - 1; i >= 0; --i) {
        destino[i] = static_cast<char>('0' + valor % 10);
        valor /= 10;
    }
}

// What AjustarCampo makes of each character below 128 (upper case; controls, DEL and the
// question mark become blanks), as a table: a field is mostly this lookup.
struct TabelaDobra {
    char c[128];
    constexpr TabelaDobra() : c()
    {
        for (int i = 0; i < 128; ++i) {
            if (i >= 'a' && i <= 'z') c[i] = static_cast<char>(i - 32);
            else if (i < 32 || i > 126 || i == '?') c[i] = ' ';
            else c[i] = static_cast<char>(i);
        }
    }
};
constexpr TabelaDobra kDobra;

// The mask keeps the index inside the 128 entries.
char Dobra(char c) { return kDobra.c[static_cast<unsigned char>(c) & 0x7F]; }

// Without the cast, a byte from 0x80 up would be negative where char is signed and would count as
// a blank.
bool Espaco(char c) { return static_cast<unsigned char>(c) <= 32; }

// A character of the Latin-1 range after upper-casing: the letter it folds to, or DEL, which
// becomes a blank like any other character without a fold but is not trimmed away.
char DobraLatin1(unsigned cp)
{
    // Lower-case letters lie 0x20 above their capitals; 0xF7 is the division sign and has no
    // capital. For 0xE7 (c with cedilla) this gives 0xC7, which folds to 'C'.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 0x20;
    if (cp >= 0xC0 && cp <= 0xC4) return 'A';
    if (cp == 0xC7) return 'C';
    if (cp >= 0xC8 && cp <= 0xCB) return 'E';
    if (cp >= 0xCC && cp <= 0xCF) return 'I';
    if (cp == 0xD1) return 'N';
    if (cp >= 0xD2 && cp <= 0xD6) return 'O';
    if (cp >= 0xD9 && cp <= 0xDC) return 'U';
    return 0x7F;
}

// Text whose characters all lie in the Latin-1 range (names with accents), one byte per
// character in `saida`; false for any other text.
bool Latin1(std::string_view texto, char* saida, size_t capacidade, size_t& n)
{
    n = 0;
    for (size_t i = 0; i < texto.size(); ++n) {
        // Tested before the write; a text too long for the buffer sends Campo to AjustarCampo
        // instead.
        if (n == capacidade) return false;
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            saida[n] = static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < texto.size() && rtl::Utf8IsContinuation(texto[i + 1])) {
            // Lead bytes C2 and C3 cover U+0080 to U+00FF. The pair C3 A7 gives 3 * 64 + 0x27 =
            // 0xE7.
            saida[n] = DobraLatin1(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(texto[i + 1]) & 0x3Fu));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool Ascii(std::string_view texto)
{
    // Eight bytes at a time: records are long and nearly always plain ASCII.
    const char* p = texto.data();
    size_t n = texto.size();
    uint64_t alto = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t bloco;
        std::memcpy(&bloco, p, 8);
        alto |= bloco;
    }
    // The leftover bytes land in the low byte of `alto`, which the mask tests too. An empty text
    // counts as ASCII.
    for (; n > 0; ++p, --n) alto |= static_cast<unsigned char>(*p);
    return (alto & 0x8080808080808080ULL) == 0;
}

void Registro::ForaDoRegistro(int pos, int largura) const
{
    // Wrong positions are an error of the calling code, so this is a logic_error, unlike the
    // rtl::Exception raised for values that do not fit.
    throw std::logic_error("field " + std::to_string(pos) + "+" + std::to_string(largura) + " outside a record of " +
                           std::to_string(linha_.size()));
}

Registro& Registro::Campo(int pos, int largura, std::string_view texto, bool esquerda, char preenchimento)
{
    char* destino = Posicao(pos, largura);
    // Declared outside the branch because `texto` may point into it until the end of the method.
    char latin1[512];
    if (!Ascii(texto)) {
        size_t n;
        if (!Latin1(texto, latin1, sizeof latin1, n)) {
            // The copy below reads `largura` bytes, so AjustarCampo must return at least that
            // many.
            const std::string campo = AjustarCampo(texto, largura, esquerda, preenchimento);
            std::memcpy(destino, campo.data(), static_cast<size_t>(largura));
            return *this;
        }
        texto = std::string_view(latin1, n);
    }
    // The same rules as AjustarCampo, written in place for plain and Latin-1 text.
    const bool letraOuDigito = (preenchimento >= '0' && preenchimento <= '9') ||
                               (preenchimento >= 'A' && preenchimento <= 'Z') ||
                               (preenchimento >= 'a' && preenchimento <= 'z');
    // A fill other than a letter or digit becomes a blank, and a lower-case one is raised: '-'
    // gives ' ', 'x' gives 'X'.
    const char fill = letraOuDigito ? Dobra(preenchimento) : ' ';
    size_t a = 0, b = texto.size();
    while (a < b && Espaco(texto[a])) ++a;
    while (b > a && Espaco(texto[b - 1])) --b;
    const size_t n = b - a;
    const size_t w = static_cast<size_t>(largura);
    if (esquerda) {
        // Left-aligned text keeps its beginning: "12345" in width 3 becomes "123".
        const size_t k = n < w ? n : w;
        for (size_t i = 0; i < k; ++i) destino[i] = Dobra(texto[a + i]);
        std::memset(destino + k, fill, w - k);
    } else {
        // Right-aligned text keeps its end: "12345" in width 3 becomes "345", and "7" filled with
        // '0' becomes "007".
        const size_t k = n < w ? n : w;
        std::memset(destino, fill, w - k);
        for (size_t i = 0; i < k; ++i) destino[w - k + i] = Dobra(texto[b - k + i]);
    }
    return *this;
}

Registro& Registro::Literal(int pos, std::string_view texto)
{
    // The width is the text's size in bytes, and no folding or trimming takes place.
    std::memcpy(Posicao(pos, static_cast<int>(texto.size())), texto.data(), texto.size());
    return *this;
}

Registro& Registro::Zeros(int pos, int largura)
{
    std::memset(Posicao(pos, largura), '0', static_cast<size_t>(largura));
    return *this;
}

Registro& Registro::Numero(int pos, int largura, int64_t valor, std::string_view oque)
{
    char* destino = Posicao(pos, largura);
    // Checked before Digitos, which would cut the number; a refused field keeps what it held.
    if (!Cabe(valor, largura))
        throw rtl::Exception(std::string(oque) + " não cabe no arquivo: " + std::to_string(valor) + " (" +
                             std::to_string(largura) + " dígitos)" + Contexto());
    Digitos(destino, valor, largura);
    return *this;
}

Registro& Registro::Valor(int pos, int largura, rtl::Currency valor, std::string_view oque)
{
    char* destino = Posicao(pos, largura);
    // Written without a decimal separator: 12.34 is 1234 cents, or "0000001234" in ten positions.
    const int64_t centavos = valor.cents();
    if (!Cabe(centavos, largura))
        throw rtl::Exception(std::string(oque) +
                             " não cabe no arquivo: " + rtl::FormatFloat("#,##0.00", valor.toDouble()) + " (" +
                             std::to_string(largura) + " dígitos de centavos, sem sinal)" + Contexto());
    Digitos(destino, centavos, largura);
    return *this;
}

Registro& Registro::Data(int pos, int largura, rtl::TDateTime data)
{
    char* destino = Posicao(pos, largura);
    const rtl::DateParts d = rtl::DecodeDate(data);
    // Outside this range the year would not fit four digits.
    if (d.year < 0 || d.year > 9999)
        throw rtl::Exception("Data fora do intervalo do arquivo: ano " + std::to_string(d.year) + Contexto());
    Digitos(destino, d.day, 2);
    Digitos(destino + 2, d.month, 2);
    // 9 March 2025 gives "090325" in six positions and "09032025" in eight.
    if (largura == 6) Digitos(destino + 4, d.year % 100, 2);
    else Digitos(destino + 4, d.year, largura - 4);
    return *this;
}

Registro& Registro::Hora(int pos, rtl::TDateTime data)
{
    char* destino = Posicao(pos, 6);
    const rtl::TimeParts t = rtl::DecodeTime(data);
    Digitos(destino, t.hour, 2);
    Digitos(destino + 2, t.minute, 2);
    Digitos(destino + 4, t.second, 2);
    return *this;
}

// Keeps a view, so the text of the line must outlive this object and the views Campo returns.
// `inicio_` stays empty for an ASCII line, where characters and bytes coincide.
LinhaRetorno::LinhaRetorno(std::string_view linha, int numero) : linha_(linha), numero_(numero)
{
    if (Ascii(linha)) return;
    inicio_.reserve(linha.size() + 1);
    for (size_t i = 0; i < linha.size(); ++i) {
        if (!rtl::Utf8IsContinuation(linha[i])) inicio_.push_back(static_cast<uint32_t>(i));
    }
    // The extra entry marks the end of the last character. For bytes 41 C3 A9 31 the offsets are
    // 0, 1, 3 and 4, so the length is 3 and character 2 spans bytes 1 to 3.
    inicio_.push_back(static_cast<uint32_t>(linha.size()));
}

std::string_view LinhaRetorno::Campo(int pos, int largura) const
{
    const size_t n = static_cast<size_t>(Tamanho());
    size_t a = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
    size_t b = a + static_cast<size_t>(largura < 0 ? 0 : largura);
    // Clamping shortens a field that runs past the end: at position 9 with width 5, a line of 10
    // characters yields two, and a field wholly beyond it yields an empty view.
    if (a > n) a = n;
    if (b > n) b = n;
    if (inicio_.empty()) return linha_.substr(a, b - a);
    return linha_.substr(inicio_[a], inicio_[b] - inicio_[a]);
}

std::string_view LinhaRetorno::Aparado(int pos, int largura) const
{
    // Bytes of a multi-byte character are all above 32, so trimming cannot split one.
    std::string_view s = Campo(pos, largura);
    while (!s.empty() && Espaco(s.front())) s.remove_prefix(1);
    while (!s.empty() && Espaco(s.back())) s.remove_suffix(1);
    return s;
}

void LinhaRetorno::Invalido(int pos, int largura) const
{
    throw rtl::EConvertError("Campo inválido na linha " + std::to_string(numero_) + ", posições " +
                             std::to_string(pos) + " a " + std::to_string(pos + largura - 1) + ": \"" +
                             std::string(Campo(pos, largura)) + "\"");
}

int64_t LinhaRetorno::Inteiro(int pos, int largura) const
{
    std::string_view s = Campo(pos, largura);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Eighteen digits stay within int64_t. A blank field is an error here, not zero, and so is a
    // tab, since just spaces were trimmed.
    if (s.empty() || s.size() > 18) Invalido(pos, largura);
    int64_t valor = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Invalido(pos, largura);
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

rtl::Currency LinhaRetorno::Centavos(int pos, int largura) const
{
    // The raw amount counts ten-thousandths, so cents are multiplied by 100: 1234 becomes raw
    // 123400, that is 12.34.
    return rtl::Currency::fromRaw(Inteiro(pos, largura) * 100);
}

rtl::TDateTime LinhaRetorno::Data(int pos, int largura) const
{
    const std::string_view s = Campo(pos, largura);
    // The size is in bytes, so this refuses both a field cut off by the end of the line and one
    // with multi-byte characters.
    if (static_cast<int>(s.size()) != largura) Invalido(pos, largura);
    // `vazia` falls only on a digit from 1 to 9, so a mix of blanks and zeros is also no date.
    bool vazia = true, branco = false;
    for (char c : s) {
        if (c == ' ') branco = true;
        else if (c < '0' || c > '9') Invalido(pos, largura);
        else if (c != '0') vazia = false;
    }
    // Unpaid titles carry a blank or zeroed credit date: no date.
    if (vazia) return 0;
    // Must follow the test of `vazia`, as a wholly blank field sets `branco` too. From here on the
    // field holds digits alone, which `numero` relies on.
    if (branco) Invalido(pos, largura);
    auto numero = [&](size_t i, size_t n) {
        int v = 0;
        for (size_t k = i; k < i + n; ++k) v = v * 10 + (s[k] - '0');
        return v;
    };
    const int dia = numero(0, 2);
    const int mes = numero(2, 2);
    int ano = numero(4, s.size() - 4);
    // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
    if (largura == 6) ano += ano > 69 ? 1900 : 2000;
    if (!rtl::IsValidDate(ano, mes, dia)) Invalido(pos, largura);
    return rtl::EncodeDate(ano, mes, dia);
}

} // namespace billing::cnab
