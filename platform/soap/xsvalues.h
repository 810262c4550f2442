#pragma once
// Schema values held as objects (decimal, date-time) and the lexical forms of the scalar
// types. Every conversion here ignores the process locale: numbers always use ".".
#include "rtl/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace soap {

// An exact decimal number, kept as its digits: it never passes through a double.
class TXSDecimal {
public:
    TXSDecimal() = default;
    // Raises ESOAPError when the text is no decimal number.
    explicit TXSDecimal(std::string_view text) { XSToNative(text); }
    void XSToNative(std::string_view text);
    // Sign, integer digits without leading zeros, and the fraction digits as given.
    const std::string& NativeToXS() const { return text_; }
    const std::string& DecimalString() const { return text_; }
    bool operator==(const TXSDecimal& other) const = default;

private:
    std::string text_ = "0";
};

// A date and time as it travels: the wall-clock fields, the fraction of a second as written,
// and the time zone when one was given.
class TXSDateTime {
public:
    TXSDateTime() = default;
    // Raises ESOAPError when the text is no date-time ("2024-05-06T07:08:09.123-03:00"; a date
    // alone is taken as midnight).
    explicit TXSDateTime(std::string_view text) { XSToNative(text); }
    void XSToNative(std::string_view text);
    std::string NativeToXS() const;

    // The wall-clock time as written, whatever its zone.
    rtl::TDateTime AsDateTime() const;
    // Sets the wall-clock time to the millisecond; the zone is left as it is.
    void SetAsDateTime(rtl::TDateTime value);
    // The same instant in UTC (the wall-clock time when no zone was given).
    rtl::TDateTime AsUTCDateTime() const;

    bool HasTimeZone() const { return hasZone_; }
    int TimeZoneOffsetMinutes() const { return offsetMinutes_; } // east of UTC
    void SetTimeZone(int offsetMinutes)
    {
        hasZone_ = true;
        offsetMinutes_ = offsetMinutes;
    }
    void ClearTimeZone()
    {
        hasZone_ = false;
        offsetMinutes_ = 0;
    }

    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    // Digits after the decimal point of the seconds, as written ("" when none).
    const std::string& Fraction() const { return fraction_; }

    bool operator==(const TXSDateTime& other) const = default;

private:
    int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0;
    std::string fraction_;
    bool hasZone_ = false;
    int offsetMinutes_ = 0;
};

// Lexical forms of the scalar schema types. The readers raise ESOAPError naming the type
// when the text does not fit it (whitespace around the value is ignored).
namespace xs {
std::string IntToXS(int64_t value);
int64_t XSToInt(std::string_view text, int64_t min, int64_t max, const char* typeName);
std::string DoubleToXS(double value);
double XSToDouble(std::string_view text);
std::string BoolToXS(bool value);
bool XSToBool(std::string_view text);
std::string Base64ToXS(std::string_view bytes);
std::string XSToBase64(std::string_view text);
// A local date-time without zone ("2024-05-06T07:08:09.123", the fraction only when not 0).
std::string DateTimeToXS(rtl::TDateTime value);
} // namespace xs

} // namespace soap
