/*
 * Reduces typed tax numbers to their digits, then checks or masks them. Validation is strict and
 * rejects unexpected characters, while masking goes through soNumero, which just skips them.
 */
#include "documentos.h"

namespace hostdb {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a tax number typed with its usual punctuation; nullopt when any other
// character is present.
std::optional<std::string> digitsOfMasked(std::string_view text)
{
    std::string digits;
    for (char c : text) {
        if (isDigit(c)) digits += c;
        else if (c != '.' && c != '/' && c != '-' && c != ' ') return std::nullopt;
    }
    return digits;
}

// Mod-11 check digit over the given weights: remainder below 2 gives 0.
int mod11(std::string_view digits, std::initializer_list<int> weights)
{
    // The weights decide how many digits are read, so the text must hold at least that many.
    int sum = 0;
    size_t i = 0;
    for (int w : weights) sum += (digits[i++] - '0') * w;
    int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool allEqual(const std::string& digits) { return digits.find_first_not_of(digits[0]) == std::string::npos; }

std::optional<std::string> mask(std::string_view text, size_t width, std::string_view pattern)
{
    auto digits = soNumero(text);
    if (!digits) return std::nullopt;
    if (digits->size() > width) return digits;
    // For a CPF, 12345 is padded to 00000012345 and comes out as 000.000.123-45. The pattern must
    // have exactly width zeros.
    std::string padded = std::string(width - digits->size(), '0') + *digits;
    std::string out;
    size_t next = 0;
    for (char p : pattern) out += p == '0' ? padded[next++] : p;
    return out;
}

} // namespace

std::optional<std::string> soNumero(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (isDigit(c)) digits += c;
    if (digits.empty()) return std::nullopt;
    return digits;
}

bool cnpjValido(std::string_view text)
{
    auto d = digitsOfMasked(text);
    // Fourteen zeros would otherwise pass, since a sum of 0 gives check digits 0 and 0.
    if (!d || d->size() != 14 || allEqual(*d)) return false;
    int d1 = mod11(*d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    // Also weighs the first check digit. For 12.345.678/0001-95 the sums are 222 and 237, the
    // remainders 2 and 6, the digits 9 and 5.
    int d2 = mod11(*d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return (*d)[12] - '0' == d1 && (*d)[13] - '0' == d2;
}

std::optional<std::string> formataCpf(std::string_view text) { return mask(text, 11, "000.000.000-00"); }

std::optional<std::string> formataCnpj(std::string_view text) { return mask(text, 14, "00.000.000/0000-00"); }

} // namespace hostdb
