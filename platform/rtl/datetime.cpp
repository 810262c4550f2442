/*
 * Turns calendar dates and clock times into a double counted in days and back, and formats and
 * parses them as text. Encoding counts days from year 1 and subtracts a fixed offset; decoding
 * first rounds to whole milliseconds, and the date, time and weekday functions take their numbers
 * from that one split. FormatDateTime and parseDate follow the shared format settings, which also
 * live here, while the ISO functions use a fixed layout. Now and Date ask a replaceable clock.
 */
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rtl {

// Built on the first call, so it exists even for code that runs during static initialization.
// Callers get a reference to the one object, so a changed separator or format applies from the
// next conversion on.
FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

namespace {

// Holds an empty function until SetClock is called, which Now takes to mean the system clock.
ClockFn& clockFn()
{
    static ClockFn fn;
    return fn;
}

// Days from 0001-01-01 (day 1) in the proleptic Gregorian calendar.
long long daysBeforeYear(int y)
{
    // The full years before y times 365, plus their leap days. For 1900 that is 1899 * 365 + 474 -
    // 18 + 4 = 693595.
    long long py = y - 1;
    return py * 365 + py / 4 - py / 100 + py / 400;
}

// Days before each month, indexed by leap year and month - 1. Entry [m] is therefore also the last
// day of month m, which DecodeDate uses, and the final entry is the length of the year.
const int kCumDays[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                             {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Serial of 1899-12-30 counted from 0001-01-01.
constexpr long long kDelta = 693594;

// The month must already be valid, as it indexes the table. 1900-01-01 gives 693595 + 0 + 1 =
// 693596, which is day 2 after kDelta is taken off.
long long serialOf(int y, int m, int d) { return daysBeforeYear(y) + kCumDays[IsLeapYear(y) ? 1 : 0][m - 1] + d; }

std::string two(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth is called, because that function uses it as an array
    // index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
    return double(serialOf(year, month, day) - kDelta);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    // The result is at least 0 and below 1, so it can be added to a whole day: 06:00 is 21600000 /
    // 86400000 = 0.25.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
}

long long DateTimeToMSecs(TDateTime value) { return std::llround(value * MSecsPerDay); }

TDateTime MSecsToDateTime(long long msecs) { return double(msecs) / MSecsPerDay; }

namespace {
// Whole day (towards minus infinity for the time part) and milliseconds of the day.
void split(TDateTime value, long long& day, long long& msOfDay)
{
    // Rounds the whole value before dividing, so that a time just short of midnight carries into
    // the day. 1.999999999 gives 172800000 ms, which is day 2 at 00:00.
    long long ms = DateTimeToMSecs(std::fabs(value));
    day = ms / 86400000LL;
    msOfDay = ms % 86400000LL;
    // Only the day takes the sign: -1.25 is day -1 at 06:00.
    if (value < 0) day = -day; // negative values: the time part counts forward from the day
}
} // namespace

DateParts DecodeDate(TDateTime value)
{
    long long day, ms;
    split(value, day, ms);
    long long serial = day + kDelta; // days since 0001-01-01 (1-based)
    // Estimates the year from the 146097 days in 400 years; the two loops then correct it until
    // the serial lies inside year y. Serial 693596 is first put in 1899, and the first loop moves
    // it to 1900 with day of year 1.
    int y = int((serial - 1) * 400 / 146097) + 1;
    while (daysBeforeYear(y + 1) < serial) ++y;
    while (daysBeforeYear(y) >= serial) --y;
    int doy = int(serial - daysBeforeYear(y));
    int leap = IsLeapYear(y) ? 1 : 0;
    int m = 1;
    while (m < 12 && doy > kCumDays[leap][m]) ++m;
    return {y, m, doy - kCumDays[leap][m - 1]};
}

TimeParts DecodeTime(TDateTime value)
{
    long long day, ms;
    split(value, day, ms);
    return {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
}

// Day 2, 1900-01-01, gives (2 + 6) % 7 = 1 and returns 2, a Monday. Adding 7 and taking the
// remainder again keeps r from being negative for early days.
int DayOfWeek(TDateTime value)
{
    long long day, ms;
    split(value, day, ms);
    // 1899-12-30 was a Saturday (7).
    long long r = ((day + 6) % 7 + 7) % 7; // 0 = Sunday
    return int(r) + 1;
}

TDateTime SystemNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as t, because std::tm has no milliseconds.
    int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    // std::tm counts years from 1900 and months from 0. A leap second of 60 is held at 59, since
    // EncodeTime would throw on it.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec > 59 ? 59 : tm.tm_sec, ms);
}

TDateTime Now() { return clockFn() ? clockFn()() : SystemNow(); }

TDateTime Date() { return std::floor(Now()); }

void SetClock(ClockFn clock) { clockFn() = std::move(clock); }

std::string FormatDateTime(const std::string& format, TDateTime value)
{
    const FormatSettings& fs = formatSettings();
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    std::string out;
    size_t i = 0;
    // Counts how often the lower-case letter c repeats from i on, in either case, so "YYYY" works
    // like "yyyy".
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c) ++n;
        return n;
    };
    // Makes 'm' mean minutes after an hour. Quoted text, separators and blanks leave it set, so
    // the m run in "hh:mm" prints minutes; that run then clears it, and a later 'm' is the month
    // again.
    bool lastWasHour = false;
    while (i < format.size()) {
        char c = format[i];
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            if (end == std::string::npos) end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        if (lc == 'c') {
            out += FormatDateTime(fs.ShortDateFormat, value);
            // The test uses the decoded parts, so a time that rounds to midnight is left out.
            if (t.hour || t.minute || t.second || t.msec) out += " " + FormatDateTime(fs.LongTimeFormat, value);
            ++i;
            continue;
        }
        size_t n = run(lc);
        switch (lc) {
        case 'd':
            out += n >= 2 ? two(d.day) : std::to_string(d.day);
            break;
        case 'y': {
            if (n >= 3) {
                char b[8];
                std::snprintf(b, sizeof b, "%04d", d.year);
                out += b;
            } else out += two(d.year % 100);
            break;
        }
        case 'm':
            if (lastWasHour) out += n >= 2 ? two(t.minute) : std::to_string(t.minute);
            else out += n >= 2 ? two(d.month) : std::to_string(d.month);
            break;
        case 'h':
            out += n >= 2 ? two(t.hour) : std::to_string(t.hour);
            break;
        case 'n':
            out += n >= 2 ? two(t.minute) : std::to_string(t.minute);
            break;
        case 's':
            out += n >= 2 ? two(t.second) : std::to_string(t.second);
            break;
        case 'z': {
            if (n >= 3) {
                char b[8];
                std::snprintf(b, sizeof b, "%03d", t.msec);
                out += b;
            } else out += std::to_string(t.msec);
            break;
        }
        default:
            // Copies one character and moves on by one even when the run is longer, so each keeps
            // its own case.
            out += c;
            n = 1;
            break;
        }
        if (lc != ' ') lastWasHour = (lc == 'h');
        i += n;
    }
    return out;
}

std::string DateToStr(TDateTime value) { return FormatDateTime(formatSettings().ShortDateFormat, value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime(formatSettings().LongTimeFormat, value); }

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

namespace {

// Skips blanks, then reads at most maxDigits digits without a sign, which also keeps v from
// overflowing. On success i stands after the last digit read, and further digits are left for the
// caller to reject.
bool readInt(const std::string& s, size_t& i, int& out, size_t maxDigits = 4)
{
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    int v = 0;
    while (i < s.size() && i - start < maxDigits && std::isdigit(static_cast<unsigned char>(s[i])))
        v = v * 10 + (s[i++] - '0');
    if (i == start) return false;
    out = v;
    return true;
}

bool parseDate(const std::string& s, size_t& i, TDateTime& out)
{
    const FormatSettings& fs = formatSettings();
    // Order of the fields follows the short date format.
    std::string order;
    // Notes each field letter where it first appears, so "yyyy-mm-dd" gives "ymd". A format that
    // lacks one of the three falls back to day, month, year.
    for (char c : fs.ShortDateFormat) {
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    if (order.size() != 3) order = "dmy";
    int v[3];
    size_t digits[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            while (i < s.size() && s[i] == ' ') ++i;
            // Four separators are accepted whatever the settings say, so "31-12-2024" can be read
            // with a '/' format.
            if (i >= s.size() || (s[i] != fs.DateSeparator && s[i] != '/' && s[i] != '-' && s[i] != '.')) return false;
            ++i;
        }
        size_t before = i;
        if (!readInt(s, i, v[k])) return false;
        digits[k] = i - before;
    }
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'd') day = v[k];
        else if (order[k] == 'm') month = v[k];
        else {
            year = v[k];
            // Short years fall between 1950 and 2049: 49 becomes 2049 and 50 becomes 1950. A year
            // written "0049" stays 49.
            if (digits[k] <= 2) year += year < 50 ? 2000 : 1900;
        }
    }
    // Checked here because EncodeDate throws, while the Try functions must report bad text by
    // returning false.
    if (!IsValidDate(year, month, day)) return false;
    out = EncodeDate(year, month, day);
    return true;
}

bool parseTime(const std::string& s, size_t& i, TDateTime& out)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!readInt(s, i, h, 2)) return false;
    if (i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!readInt(s, i, m, 2)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, sec, 2)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            size_t start = i;
            if (!readInt(s, i, ms, 3)) return false;
            // Scales a short fraction to milliseconds: ".5" is read as 5 and becomes 500, ".05"
            // becomes 50.
            for (size_t n = i - start; n < 3; ++n) ms *= 10;
        }
    }
    if (h > 23 || m > 59 || sec > 59) return false;
    out = EncodeTime(h, m, sec, ms);
    return true;
}

bool onlyBlanksFrom(const std::string& s, size_t i)
{
    while (i < s.size() && s[i] == ' ') ++i;
    return i == s.size();
}

} // namespace

bool TryStrToDate(const std::string& text, TDateTime& out)
{
    size_t i = 0;
    TDateTime d;
    // Text after the date, even a valid time, makes the call fail; only blanks may follow.
    if (!parseDate(text, i, d) || !onlyBlanksFrom(text, i)) return false;
    out = d;
    return true;
}

bool TryStrToDateTime(const std::string& text, TDateTime& out)
{
    size_t i = 0;
    TDateTime d, t = 0;
    // Text that does not start with a date is read again from the beginning as a time alone, which
    // gives a value on day 0: "12:00" is 0.5. parseDate may have moved i, hence the reset.
    if (!parseDate(text, i, d)) {
        i = 0;
        if (!parseTime(text, i, t) || !onlyBlanksFrom(text, i)) return false;
        out = t;
        return true;
    }
    if (!onlyBlanksFrom(text, i)) {
        if (!parseTime(text, i, t) || !onlyBlanksFrom(text, i)) return false;
    }
    out = d + t;
    return true;
}

TDateTime StrToDate(const std::string& text)
{
    TDateTime d;
    if (!TryStrToDate(text, d)) throw EConvertError("'" + text + "' is not a valid date");
    return d;
}

TDateTime StrToDateTime(const std::string& text)
{
    TDateTime d;
    if (!TryStrToDateTime(text, d)) throw EConvertError("'" + text + "' is not a valid date and time");
    return d;
}

bool TryIsoToDateTime(const std::string& text, TDateTime& out)
{
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    size_t i = 0;
    // Reads exactly n digits, with no blanks or sign, and advances i only on success, so
    // "2024-1-05" is refused.
    auto fixed = [&](int& v, size_t n) {
        if (i + n > text.size()) return false;
        v = 0;
        for (size_t k = 0; k < n; ++k) {
            char c = text[i + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        i += n;
        return true;
    };
    auto sep = [&](char c) { return i < text.size() && text[i] == c ? (++i, true) : false; };
    if (!fixed(y, 4) || !sep('-') || !fixed(mo, 2) || !sep('-') || !fixed(d, 2)) return false;
    if (i < text.size()) {
        if (text[i] != ' ' && text[i] != 'T') return false;
        ++i;
        if (!fixed(h, 2) || !sep(':') || !fixed(mi, 2)) return false;
        if (sep(':')) {
            if (!fixed(s, 2)) return false;
            if (sep('.')) {
                size_t start = i;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
                // Digits past the third are cut off, not rounded, and short fractions are filled
                // with zeros: ".1239" gives 123 and ".5" gives 500.
                std::string frac = text.substr(start, std::min<size_t>(3, i - start));
                while (frac.size() < 3) frac += '0';
                ms = std::stoi(frac);
            }
        }
        // Whatever follows the time, such as a 'Z' or a zone offset, makes the text invalid.
        if (i != text.size()) return false;
    }
    if (!IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return false;
    out = EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
    return true;
}

std::string DateTimeToIso(TDateTime value)
{
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    char b[40];
    // Picks the shortest layout that keeps all the decoded parts; TryIsoToDateTime reads all
    // three.
    if (t.hour == 0 && t.minute == 0 && t.second == 0 && t.msec == 0)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    else if (t.msec == 0)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute, t.second);
    else
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, t.hour, t.minute,
                      t.second, t.msec);
    return b;
}

} // namespace rtl
