#pragma once
// Numbers of a PSP's JSON answers read into their fields: a value outside the field's range is
// refused with an error naming the field, never converted with an undefined result.
#include "billing/pix/errors.h"
#include "rtl/currency.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace pix {

// The largest amount a currency field holds, either way, in whole units.
constexpr double kMoedaMaxima = 922337203685477.0;

[[noreturn]] inline void ForaDaFaixa(const char* campo, const std::string& valor, const std::string& faixa)
{
    throw EACBrPixException(std::string("Valor fora da faixa no campo \"") + campo + "\": " + valor + " (aceito " +
                            faixa + ")");
}

// An integer member (a JSON number, or a string holding one; a fraction is cut) within
// [minimo, maximo]; absent or null reads as 0, other types as 0 or 1 (Booleans).
template <class J>
int64_t LerInteiro(const J& j, const char* campo, int64_t minimo = std::numeric_limits<int64_t>::min(),
                   int64_t maximo = std::numeric_limits<int64_t>::max())
{
    const auto it = j.find(campo);
    if (it == j.end() || it->is_null()) return 0;
    if (it->is_boolean()) return it->template get<bool>() ? 1 : 0;
    const auto faixa = [&] { return "de " + std::to_string(minimo) + " a " + std::to_string(maximo); };
    int64_t v = 0;
    bool cabe = true;
    if (it->is_number_unsigned()) {
        const uint64_t u = it->template get<uint64_t>();
        cabe = u <= uint64_t(std::numeric_limits<int64_t>::max());
        v = cabe ? int64_t(u) : 0;
    } else if (it->is_number_integer()) {
        v = it->template get<int64_t>();
    } else if (it->is_number_float()) {
        // 2^63 itself is the first double past the largest 64-bit integer.
        const double d = std::trunc(it->template get<double>());
        cabe = std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        v = cabe ? int64_t(d) : 0;
    } else if (it->is_string()) {
        const std::string s = it->template get<std::string>();
        errno = 0;
        v = std::strtoll(s.c_str(), nullptr, 10);
        cabe = errno != ERANGE;
    } else {
        return 0;
    }
    if (!cabe || v < minimo || v > maximo) ForaDaFaixa(campo, it->dump(), faixa());
    return v;
}

// An amount member (a JSON number, or a string holding one) within the currency's range;
// absent, null or of another type reads as zero.
template <class J>
rtl::Currency LerMoeda(const J& j, const char* campo)
{
    const auto it = j.find(campo);
    if (it == j.end() || it->is_null()) return {};
    double v = 0;
    if (it->is_number()) v = it->template get<double>();
    else if (it->is_string()) v = std::strtod(it->template get<std::string>().c_str(), nullptr);
    else return {};
    if (!std::isfinite(v) || std::fabs(v) >= kMoedaMaxima)
        ForaDaFaixa(campo, it->dump(), "abaixo de 922337203685477 em valor absoluto");
    return rtl::Currency::fromDouble(v);
}

} // namespace pix
