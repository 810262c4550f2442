#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace rtl {

// Fixed point with four decimal places in a 64-bit integer.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw)
    {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // Rounds to the nearest ten-thousandth, ties to even, as the floating-point unit does.
    static Currency fromDouble(double v) { return fromRaw(int64_t(std::nearbyint(v * 10000.0))); }
    static constexpr Currency fromInt(int64_t v) { return fromRaw(v * 10000); }

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / 10000.0; }
    // Whole cents, rounded half away from zero (files carry amounts in cents).
    constexpr int64_t cents() const { return (raw_ >= 0 ? raw_ + 50 : raw_ - 50) / 100; }

    friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.raw_ + b.raw_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.raw_ - b.raw_); }
    friend constexpr Currency operator-(Currency a) { return fromRaw(-a.raw_); }
    Currency& operator+=(Currency o)
    {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        raw_ -= o.raw_;
        return *this;
    }
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    int64_t raw_ = 0;
};

} // namespace rtl
