/*
 * Converts numbers to text and text to numbers. The integer readers share one overflow-checked
 * parser, and the float reader rewrites its text into the form strtod takes; the throwing and
 * fallback versions are thin wrappers round the Try functions. Float output starts from snprintf
 * and is then adapted to the separators in formatSettings(). FormatFloat parses a section into a
 * Picture, gets decimal digits from roundedDigits and joins the two.
 */
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rtl {

namespace {

// Leaves out untouched on failure. Only leading blanks are skipped, so "12 " fails, and the sign
// goes before the hex prefix: "-$10" gives -16.
bool parseInt64(std::string_view s, int64_t& out)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses text that ends after the blanks, sign or prefix, such as "", "-", "$" or "0x", which
    // would otherwise read as 0.
    if (i >= s.size()) return false;
    unsigned long long v = 0;
    // The negative range reaches one further, so -9223372036854775808 is accepted while the same
    // digits without the sign are not.
    const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Tests before multiplying, since v * base + d could wrap. With the positive limit, v =
        // 922337203685477580 can still take a 7, because (limit - 7) / 10 equals v; an 8 makes the
        // quotient one smaller and is refused.
        if (v > (limit - d) / base) return false;
        v = v * base + d;
    }
    // Negates in unsigned arithmetic, because the magnitude 2^63 does not fit a positive int64_t.
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

} // namespace

bool TryStrToInt64(std::string_view text, int64_t& out) { return parseInt64(text, out); }

bool TryStrToInt(std::string_view text, int& out)
{
    int64_t v;
    // The range is checked in 64 bits before narrowing, so "3000000000" fails instead of wrapping.
    if (!parseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    return true;
}

int StrToInt(std::string_view text)
{
    int v;
    if (!TryStrToInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view text)
{
    int64_t v;
    if (!TryStrToInt64(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view text, int fallback)
{
    int v;
    return TryStrToInt(text, v) ? v : fallback;
}

// Builds a checked copy with '.' as the point, so strtod never sees "inf", "nan" or hex, which it
// would accept. With ',' as the separator "1,5" becomes "1.5", while "1.5" itself is refused.
bool TryStrToFloat(std::string_view text, double& out)
{
    const char dec = formatSettings().DecimalSeparator;
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    if (a == b) return false;
    std::string s;
    bool digits = false, point = false, exp = false;
    // A sign may stand first or right after the exponent letter. The letter needs a digit before
    // it and something after it, so "e5" and "1e" fail here; "1e+" passes and is caught by the end
    // check below.
    for (size_t i = a; i < b; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            s += c;
        } else if (c == dec && !point && !exp) {
            point = true;
            s += '.';
        } else if ((c == '+' || c == '-') && (i == a || text[i - 1] == 'e' || text[i - 1] == 'E')) s += c;
        else if ((c == 'e' || c == 'E') && digits && !exp && i + 1 < b) {
            exp = true;
            s += 'e';
        } else return false;
    }
    if (!digits) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a stale ERANGE would reject
    // good text.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view text)
{
    double v;
    if (!TryStrToFloat(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double fallback)
{
    double v;
    return TryStrToFloat(text, v) ? v : fallback;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string ZeroPad(int64_t value, int width)
{
    char b[40];
    std::snprintf(b, sizeof b, "%0*lld", width, (long long)value);
    return b;
}

std::string FloatToStr(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char b[64];
    std::snprintf(b, sizeof b, "%.15G", value);
    std::string s = b;
    // "%G" writes E+05 / E-05; the run-time writes E+5 / E-5.
    size_t e = s.find('E');
    // Mantissa and exponent are split so that each can be rewritten alone: 0.000015 prints as
    // "1.5E-05" and ends as "1.5" plus "E-5".
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    std::string expo;
    if (e != std::string::npos) {
        char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
        expo = std::string("E") + (sign == '-' ? "-" : "+") + digits;
    }
    for (char& c : mant)
        if (c == '.') c = formatSettings().DecimalSeparator;
    return mant + expo;
}

namespace {

struct Picture {
    std::string prefix, suffix; // literal text around the number
    int minInt = 0;             // '0' places before the point
    // maxFrac is the number of places to round to, and trailing zeros beyond minFrac are dropped
    // again: "0.0##" has 1 and 3.
    int minFrac = 0, maxFrac = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Moves through three states: text before the number, the number, text after it. A number that has
// ended does not start again, so "0 m0" has one digit place and the suffix " m0".
Picture parsePicture(std::string_view f)
{
    Picture p;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"' || c == '\'') {
            size_t end = f.find(c, i + 1);
            if (end == std::string_view::npos) end = f.size();
            (afterNumber || inNumber ? p.suffix : p.prefix) += std::string(f.substr(i + 1, end - i - 1));
            if (inNumber) {
                inNumber = false;
                afterNumber = true;
            }
            i = end;
            continue;
        }
        if (c == '0' || c == '#') {
            if (afterNumber) {
                p.suffix += c;
                continue;
            }
            inNumber = true;
            p.hasDigits = true;
            if (afterPoint) {
                ++p.maxFrac;
                // A '0' makes the places before it mandatory too, so ".#0" has minFrac 2.
                if (c == '0') p.minFrac = p.maxFrac;
            } else if (c == '0') {
                ++p.minInt;
            }
            continue;
        }
        if (c == '.' && !afterNumber && !afterPoint) {
            afterPoint = true;
            inNumber = true;
            continue;
        }
        if (c == ',') {
            p.thousands = true;
            continue;
        } // anywhere outside quotes
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? p.suffix : p.prefix) += c;
    }
    return p;
}

// Digits of |value| rounded half away from zero to `decimals` places, from 18 significant digits.
std::string roundedDigits(double value, int decimals, std::string& intPart, std::string& fracPart)
{
    char b[64];
    // The sign is dropped here and handled by FormatFloat. Rounding works on this text: 1.005
    // prints as 1.00499999999999989, so two decimals give 1.00.
    std::snprintf(b, sizeof b, "%.17e", std::fabs(value));
    std::string s = b; // d.ddddddddddddddddde±XX
    size_t e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2); // 18 digits, value = 0.digits * 10^(exp10+1)
    int pointPos = exp10 + 1;                                 // digits before the point
    // Pad so that the point falls inside the digit string.
    if (pointPos <= 0) {
        // For 0.05 the exponent is -2 and pointPos is -1, so two zeros go in front and the point
        // falls after the first of them.
        digits.insert(0, size_t(1 - pointPos), '0');
        pointPos = 1;
    }
    // Makes sure that digits[keep], the digit that decides the rounding, exists.
    if ((int)digits.size() < pointPos + decimals + 1)
        digits.append(size_t(pointPos + decimals + 1 - (int)digits.size()), '0');
    int keep = pointPos + decimals;
    bool roundUp = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        // Carries through trailing nines. For 9.75 with no decimals keep is 1 and the 7 rounds up:
        // "9" turns into "0", a 1 goes in front, and pointPos 2 gives "10".
        int i = keep - 1;
        while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
        if (i >= 0) digits[size_t(i)]++;
        else {
            digits.insert(0, "1");
            ++pointPos;
        }
    }
    intPart = digits.substr(0, size_t(pointPos));
    fracPart = digits.substr(size_t(pointPos));
    // A value below 1 ends with an empty intPart, which the zero test in FormatFloat relies on.
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "" : intPart.substr(nz);
    return digits;
}

} // namespace

std::string FormatFloat(std::string_view format, double value)
{
    // Pick the section: positive;negative;zero.
    std::string_view sections[3];
    int count = 0;
    size_t start = 0;
    char quote = 0;
    // i runs up to format.size() so that the last section is closed without a ';'. Sections after
    // the third are ignored.
    for (size_t i = 0; i <= format.size() && count < 3; ++i) {
        if (i < format.size() && (format[i] == '"' || format[i] == '\''))
            quote = quote == format[i] ? 0 : (quote ? quote : format[i]);
        if (i == format.size() || (format[i] == ';' && !quote)) {
            sections[count++] = format.substr(start, i - start);
            start = i + 1;
        }
    }
    if (format.empty()) return FloatToStr(value);
    Picture pic = parsePicture(sections[0]);
    std::string ip, fp;
    // The positive section's decimals decide whether the value counts as zero: -0.004 with "0.00"
    // does, and so gets no minus sign.
    roundedDigits(value, pic.maxFrac, ip, fp);
    bool isZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    bool useNegSection = value < 0 && !isZero && count >= 2 && !sections[1].empty();
    if (isZero && count >= 3 && !sections[2].empty()) pic = parsePicture(sections[2]);
    else if (useNegSection) pic = parsePicture(sections[1]);
    // The chosen section may have other decimals, so the digits are taken again from value and not
    // from rounded ones.
    if (useNegSection || (isZero && count >= 3)) roundedDigits(value, pic.maxFrac, ip, fp);
    if (!pic.hasDigits) return pic.prefix + pic.suffix;

    while ((int)fp.size() > pic.minFrac && fp.back() == '0') fp.pop_back();
    if ((int)ip.size() < pic.minInt) ip.insert(0, size_t(pic.minInt - (int)ip.size()), '0');
    if (pic.thousands) {
        std::string g;
        int n = 0;
        // Grouping follows the zero padding, so 12 with "0,000" becomes 0012 and then 0,012. The i
        // > 0 test keeps a separator from leading the number.
        for (int i = (int)ip.size() - 1; i >= 0; --i) {
            g.insert(g.begin(), ip[size_t(i)]);
            if (++n % 3 == 0 && i > 0) g.insert(g.begin(), formatSettings().ThousandSeparator);
        }
        ip = g;
    }
    std::string number = ip;
    if (!fp.empty()) number += formatSettings().DecimalSeparator + fp;
    // A negative section brings its own sign or brackets, so the minus is added only when another
    // section is in use.
    bool negative = value < 0 && !isZero && !useNegSection;
    return (negative ? "-" : "") + pic.prefix + number + pic.suffix;
}

} // namespace rtl
