/*
 * Checks PIX keys and address fields by their text alone, with no shared state or look-up.
 * DetectarTipoChave runs the single validators in turn to classify a key, and they expect
 * documents as bare digits, so punctuation has to be removed beforehand.
 */
#include "billing/pix/validator.h"

#include <algorithm>
#include <array>

namespace pix {

namespace {

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for an empty text, which is why callers test the length first.
bool AllSame(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; });
}

// Needs digits only and at least as many weights as digits. For 123456789 with weights 10 down to
// 2 the sum is 210, the remainder 1 and the digit 0; a remainder of 2 gives 9.
int Mod11Digit(std::string_view digits, const int* weights)
{
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * weights[i];
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool ValidarCPF(std::string_view d)
{
    // Repeated digits must be refused here because they can satisfy the arithmetic: 11111111111
    // yields 1 for both check digits.
    if (d.size() != 11 || !AllDigits(d) || AllSame(d)) return false;
    static constexpr int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return Mod11Digit(d.substr(0, 9), w1) == d[9] - '0' && Mod11Digit(d.substr(0, 10), w2) == d[10] - '0';
}

bool ValidarCNPJ(std::string_view d)
{
    if (d.size() != 14 || !AllDigits(d) || AllSame(d)) return false;
    // Weights count up from 2 at the right end to 9 and then restart. The second row has one more
    // because it also covers the first check digit.
    static constexpr int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return Mod11Digit(d.substr(0, 12), w1) == d[12] - '0' && Mod11Digit(d.substr(0, 13), w2) == d[13] - '0';
}

bool ValidarEmail(std::string_view s)
{
    const auto at = s.find('@');
    if (at == std::string_view::npos || at == 0 || s.find('@', at + 1) != std::string_view::npos) return false;
    const auto local = s.substr(0, at), domain = s.substr(at + 1);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    for (char c : local)
        if (!IsAlnum(c) && std::string_view("._%+-").find(c) == std::string_view::npos) return false;
    if (domain.find('.') == std::string_view::npos) return false;
    size_t start = 0;
    // The bound includes the end, so a trailing dot as in "x.com." produces an empty last label
    // and is refused.
    while (start <= domain.size()) {
        const auto dot = domain.find('.', start);
        const auto label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAlnum(c) && c != '-') return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

// Returns an empty text when the code is known, else the error message. Case matters: "sp" is
// refused.
std::string ValidarUF(std::string_view uf)
{
    static constexpr std::array<std::string_view, 28> kUFs = {
        "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
        "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
    if (std::find(kUFs.begin(), kUFs.end(), uf) != kUFs.end()) return {};
    return "UF inválido: " + std::string(uf);
}

TACBrPIXTipoChave DetectarTipoChave(std::string_view k)
{
    if (k.size() == 11 && ValidarCPF(k)) return tchCPF;
    if (k.size() == 14 && ValidarCNPJ(k)) return tchCNPJ;
    // Shares its length with the CNPJ, but the plus sign keeps them apart: "+5511987654321" has 14
    // characters.
    if (k.size() == 14 && k.substr(0, 3) == "+55" && AllDigits(k.substr(3))) return tchCelular;
    if (k.find('@') != std::string_view::npos && ValidarEmail(k)) return tchEmail;
    if (k.size() == 36) {
        bool ok = true;
        for (size_t i = 0; i < k.size() && ok; ++i) {
            // Hyphens at these places give groups of 8, 4, 4, 4 and 12 characters.
            const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
            ok = hyphenPlace ? k[i] == '-' : IsAlnum(k[i]);
        }
        if (ok) return tchAleatoria;
    }
    return tchNenhuma;
}

} // namespace pix
