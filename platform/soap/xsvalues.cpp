/*
 * Converts between XML Schema text and native values in both directions. Reading trims surrounding
 * blanks (base64 text goes to its decoder as it stands), then needs the whole remaining text to
 * match; anything else ends in badValue, which throws ESOAPError quoting the text. TXSDecimal
 * keeps a normalized string rather than a number, so no digits are lost. TXSDateTime keeps
 * separate fields, fraction digits and zone offset, and the plain date-time writer goes through
 * it: SetAsDateTime, then NativeToXS.
 */
#include "soap/xsvalues.h"

#include "soap/errors.h"

#include "net/hash.h"
#include "rtl/errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace soap {

namespace {

std::string_view trimmed(std::string_view s)
{
    // The four XML white space characters, tested directly so that the locale plays no part.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // Still a view into the caller's text, valid only as long as that is.
    return s;
}

// Being noreturn lets value-returning callers such as XSToBool end with this call.
[[noreturn]] void badValue(std::string_view text, const char* typeName)
{
    throw ESOAPError("'" + std::string(text) + "' is not a valid " + typeName + " value");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits at pos.
bool digits(std::string_view s, size_t& pos, int n, int& out)
{
    if (pos + n > s.size()) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(s[pos + i])) return false;
        v = v * 10 + (s[pos + i] - '0');
    }
    // Reached only when all n digits matched; on failure pos and out keep their old values.
    pos += n;
    out = v;
    return true;
}

} // namespace

// ---------------------------------------------------------------- TXSDecimal

void TXSDecimal::XSToNative(std::string_view text)
{
    const std::string_view t = trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const size_t intStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    std::string_view intPart = t.substr(intStart, i - intStart);
    std::string_view fracPart;
    if (i < t.size() && t[i] == '.') {
        const size_t fracStart = ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
        fracPart = t.substr(fracStart, i - fracStart);
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "1e5"
    // do not.
    if (i != t.size() || (intPart.empty() && fracPart.empty())) badValue(text, "decimal");
    while (intPart.size() > 1 && intPart.front() == '0') intPart.remove_prefix(1);
    std::string r;
    const bool zero = intPart.find_first_not_of('0') == std::string_view::npos &&
                      fracPart.find_first_not_of('0') == std::string_view::npos;
    // Zero loses its sign, so "-0.00" becomes "0.00". Otherwise "-007.50" becomes "-7.50": leading
    // zeros go, trailing ones stay.
    if (negative && !zero) r += '-';
    r += intPart.empty() ? std::string_view("0") : intPart;
    if (!fracPart.empty()) {
        r += '.';
        r += fracPart;
    }
    text_ = std::move(r);
}

// ---------------------------------------------------------------- TXSDateTime

void TXSDateTime::XSToNative(std::string_view text)
{
    const std::string_view t = trimmed(text);
    size_t p = 0;
    // Parsed into a fresh object and moved over at the end, so a failure leaves this one
    // unchanged.
    TXSDateTime r;
    // A date without a time part is accepted and means midnight.
    r.hour_ = r.minute_ = r.second_ = 0;
    auto fail = [&] { badValue(text, "dateTime"); };
    // The order matters: each test advances p for the next, and || stops at the first mismatch,
    // before t[p] could be read past the end.
    if (!digits(t, p, 4, r.year_) || p >= t.size() || t[p++] != '-' || !digits(t, p, 2, r.month_) || p >= t.size() ||
        t[p++] != '-' || !digits(t, p, 2, r.day_))
        fail();
    if (p < t.size() && t[p] == 'T') {
        ++p;
        if (!digits(t, p, 2, r.hour_) || p >= t.size() || t[p++] != ':' || !digits(t, p, 2, r.minute_) ||
            p >= t.size() || t[p++] != ':' || !digits(t, p, 2, r.second_))
            fail();
        if (p < t.size() && t[p] == '.') {
            const size_t start = ++p;
            while (p < t.size() && isDigit(t[p])) ++p;
            if (p == start) fail();
            r.fraction_ = std::string(t.substr(start, p - start));
        }
    }
    if (p < t.size()) {
        if (t[p] == 'Z') {
            ++p;
            r.hasZone_ = true;
        } else if (t[p] == '+' || t[p] == '-') {
            const int sign = t[p++] == '-' ? -1 : 1;
            int hh = 0, mm = 0;
            if (!digits(t, p, 2, hh) || p >= t.size() || t[p++] != ':' || !digits(t, p, 2, mm) || hh > 14 || mm > 59)
                fail();
            r.hasZone_ = true;
            // The sign covers hours and minutes alike: "-05:30" gives -(5 * 60 + 30) = -330.
            r.offsetMinutes_ = sign * (hh * 60 + mm);
        }
    }
    if (p != t.size()) fail();
    // Hour 24 is allowed only as 24:00:00, the end of the day; AsDateTime turns it into the next
    // midnight.
    const bool endOfDay = r.hour_ == 24 && r.minute_ == 0 && r.second_ == 0;
    if (!rtl::IsValidDate(r.year_, r.month_, r.day_) || (r.hour_ > 23 && !endOfDay) || r.minute_ > 59 || r.second_ > 59)
        fail();
    *this = std::move(r);
}

std::string TXSDateTime::NativeToXS() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
    std::string r = buf;
    if (!fraction_.empty()) r += "." + fraction_;
    if (hasZone_) {
        // An offset of zero is written as Z, even when it was read as "+00:00".
        if (offsetMinutes_ == 0) {
            r += 'Z';
        } else {
            // Split without the sign, since / and % would each give a negative part: -330 gives
            // 330, then "-05:30".
            const int m = std::abs(offsetMinutes_);
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes_ < 0 ? '-' : '+', m / 60, m % 60);
            r += buf;
        }
    }
    return r;
}

rtl::TDateTime TXSDateTime::AsDateTime() const
{
    int ms = 0;
    // Takes the first three fraction digits, padding with zeros and cutting the rest: "5" gives
    // 500, "1239" gives 123.
    for (size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < fraction_.size() ? fraction_[i] - '0' : 0);
    const rtl::TDateTime date = rtl::EncodeDate(year_, month_, day_);
    if (hour_ == 24) return date + 1;
    const rtl::TDateTime time = rtl::EncodeTime(hour_, minute_, second_, ms);
    // Before day zero the time of day counts away from zero, so it is subtracted: day -1 at 06:00
    // is -1.25, not -0.75.
    return date >= 0 ? date + time : date - time;
}

void TXSDateTime::SetAsDateTime(rtl::TDateTime value)
{
    const rtl::DateParts d = rtl::DecodeDate(value);
    const rtl::TimeParts t = rtl::DecodeTime(value);
    year_ = d.year;
    month_ = d.month;
    day_ = d.day;
    hour_ = t.hour;
    minute_ = t.minute;
    second_ = t.second;
    char buf[8];
    // Padded to three digits because the text follows a decimal point: 50 ms must be "050", as
    // "50" would read back as 500 ms.
    std::snprintf(buf, sizeof buf, "%03d", t.msec);
    fraction_ = t.msec ? buf : "";
}

rtl::TDateTime TXSDateTime::AsUTCDateTime() const
{
    // Local time minus offset, so 10:00 at +02:00 is 08:00. Whole milliseconds run evenly across
    // day zero, where the TDateTime fraction changes direction.
    return rtl::MSecsToDateTime(rtl::DateTimeToMSecs(AsDateTime()) - int64_t(offsetMinutes_) * 60000);
}

// ---------------------------------------------------------------- scalars

namespace xs {

std::string IntToXS(int64_t value) { return std::to_string(value); }

int64_t XSToInt(std::string_view text, int64_t min, int64_t max, const char* typeName)
{
    std::string_view t = trimmed(text);
    // from_chars does not accept a leading plus sign, which the schema types allow.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Numbers too large for int64_t are reported through ec, narrower types through min and max;
    // the end check rejects trailing text such as "12x".
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < min || v > max) badValue(text, typeName);
    return v;
}

std::string DoubleToXS(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 stays "0.1".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

double XSToDouble(std::string_view text)
{
    std::string_view t = trimmed(text);
    if (t == "INF" || t == "+INF") return HUGE_VAL;
    if (t == "-INF") return -HUGE_VAL;
    if (t == "NaN") return std::nan("");
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) badValue(text, "double");
    return v;
}

std::string BoolToXS(bool value) { return value ? "true" : "false"; }

bool XSToBool(std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    badValue(text, "boolean");
}

std::string Base64ToXS(std::string_view bytes) { return net::Base64Encode(bytes); }

std::string XSToBase64(std::string_view text)
{
    try {
        return net::Base64Decode(text);
    } catch (const rtl::Exception&) {
        // Quotes at most 40 bytes, as the content can be very long.
        badValue(text.substr(0, 40), "base64Binary");
    }
}

std::string DateTimeToXS(rtl::TDateTime value)
{
    TXSDateTime d;
    d.SetAsDateTime(value);
    return d.NativeToXS();
}

} // namespace xs

} // namespace soap
