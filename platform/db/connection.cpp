/*
 * Implements a connection that runs Oracle-style SQL on SQLite files or on a PostgreSQL server.
 * openAll picks one by the path; afterwards pg_ is set for a server, and the methods branch on it.
 * On SQLite, registered C functions supply Oracle's semantics, and a second handle keeps the
 * sequences. Texts pass through translation or mapSchemas, and prepared statements are reused from
 * two caches until schemaChanged empties them. An exception inside an SQL function is parked on
 * the connection, and raise or execScript throws it again once SQLite has returned.
 */
#include "db/connection.h"
#include "db/errors.h"
#include "db/pgbackend.h"
#include "db/schemamap.h"
#include "db/sqltranslate.h"
#include "db/statement.h"
#include "db/stmtcache.h"
#include "db/values.h"

#include "rtl/strings.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace db {

using detail::fromSqlite;
using detail::isoDateTime;
using detail::resultVariant;

namespace {

std::string messageOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "Unknown error";
    }
}

// The user data is the connection that registerFunctions passed when it created the function.
Connection* self(sqlite3_context* ctx) { return static_cast<Connection*>(sqlite3_user_data(ctx)); }

// Runs f; an exception is parked on the connection and reported to SQLite as an error.
template <class F>
void guarded(sqlite3_context* ctx, F&& f)
{
    // A C++ exception must not unwind through SQLite's C frames. SQLite gets the message only,
    // while the parked exception keeps its type for raise and execScript.
    try {
        f();
    } catch (...) {
        auto e = std::current_exception();
        self(ctx)->parkError(e);
        std::string msg = messageOf(e);
        sqlite3_result_error(ctx, msg.c_str(), int(msg.size()));
    }
}

std::string text(sqlite3_value* v)
{
    // The text is asked for before its length, because sqlite3_value_text may convert the value
    // and so change the byte count. Null gives an empty string.
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

// A value as Oracle's string functions see it: numbers written as Oracle writes them
// (77, not SQLite's 77.0).
std::string oracleText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return detail::numberText(sqlite3_value_double(v));
    default:
        return text(v);
    }
}

// UTF-8 characters of s, each as its byte range.
std::vector<std::string_view> utf8Chars(std::string_view s)
{
    std::vector<std::string_view> r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three;
        // 0xF0 >> 3 is 30, so four. A stray continuation byte counts as one character.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off at the end of the text is clipped to the bytes that remain.
        n = std::min(n, s.size() - i);
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass temporary
// strings.
void resultText(sqlite3_context* ctx, const std::string& s)
{
    if (s.empty()) sqlite3_result_null(ctx); // Oracle: an empty text is null
    else sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// One place in a statement that calls a routine: the routine, found once per run of the
// statement, and the value of a stable one without arguments.
struct CallSite {
    std::shared_ptr<const Connection::Routine> routine;
    bool known = false;
    rtl::Variant value;
};

// The first SQL argument is the routine's name and the others are its own arguments. SQLite's
// auxiliary data for argument 0 carries the CallSite from row to row while the name is a constant.
void fnCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Connection& c = *self(ctx);
        CallSite local;
        auto* site = static_cast<CallSite*>(sqlite3_get_auxdata(ctx, 0));
        if (!site) {
            local.routine = c.function(text(argv[0]));
            // SQLite owns the new CallSite from here and frees it through the deleter. It may drop
            // it at once, so the pointer is fetched again before use, with the local copy as
            // fallback.
            sqlite3_set_auxdata(ctx, 0, new CallSite(local), [](void* p) { delete static_cast<CallSite*>(p); });
            site = static_cast<CallSite*>(sqlite3_get_auxdata(ctx, 0)); // none kept: the name is no constant
            if (!site) site = &local;
        }
        if (site->known) return resultVariant(ctx, site->value);
        Args args;
        args.reserve(size_t(argc - 1));
        for (int i = 1; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
        rtl::Variant v = c.call(*site->routine, args);
        // An argc of 1 means the name alone. A stable routine without arguments therefore runs
        // once for a query over 1000 rows, and the later rows take the stored value. With the
        // local fallback nothing is remembered and the routine runs for each row.
        if (site->routine->stable && argc == 1) {
            site->value = v;
            site->known = true;
        }
        resultVariant(ctx, v);
    });
}

void fnNextVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, self(ctx)->nextVal(text(argv[0]))); });
}

void fnCurrVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, self(ctx)->currVal(text(argv[0]))); });
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The time comes from serverNow, so a clock set with setServerClock also governs SYSDATE
    // inside SQL.
    guarded(ctx, [&] { resultText(ctx, isoDateTime(self(ctx)->serverNow())); });
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] { resultText(ctx, self(ctx)->session().userName); });
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The chosen value is passed on untouched, so a number stays a number and a blob a blob.
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, rtl::AnsiUpperCase(oracleText(argv[0])));
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, rtl::AnsiLowerCase(oracleText(argv[0])));
}

// Oracle SUBSTR: position 0 counts as 1, a negative position counts from the end,
// a length below 1 or an empty result gives null.
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = oracleText(argv[0]);
    // Positions count characters, not bytes, so an accented letter is never cut in half.
    auto chars = utf8Chars(s);
    long long n = (long long)chars.size();
    long long pos = (long long)std::trunc(sqlite3_value_double(argv[1]));
    if (pos == 0) pos = 1;
    // SUBSTR('ABCDE', -2): n is 5, pos becomes 5 - 2 + 1 = 4, and the loop takes characters 4 and
    // 5, 'DE'. A position before the start stays below 1 and gives null.
    if (pos < 0) pos = n + pos + 1;
    if (pos < 1 || pos > n) return sqlite3_result_null(ctx);
    // Without a length the whole character count is used, which reaches the end from whichever
    // start.
    long long len = argc > 2 ? (long long)std::trunc(sqlite3_value_double(argv[2])) : n;
    if (len < 1) return sqlite3_result_null(ctx);
    std::string r;
    for (long long i = pos - 1; i < n && i < pos - 1 + len; ++i) r += chars[size_t(i)];
    resultText(ctx, r);
}

// Common body of RPAD and LPAD. The width counts characters, and a null argument, a width below 1
// or an empty fill gives null.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool right)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    auto s = oracleText(argv[0]);
    long long width = (long long)std::trunc(sqlite3_value_double(argv[1]));
    std::string fill = argc > 2 ? oracleText(argv[2]) : std::string(" ");
    if (width < 1 || fill.empty()) return sqlite3_result_null(ctx);
    auto chars = utf8Chars(s);
    std::string r;
    // A text already wide enough is cut on its right side for both functions: LPAD('ABCDE', 3)
    // gives 'ABC'.
    if ((long long)chars.size() >= width) {
        for (long long i = 0; i < width; ++i) r += chars[size_t(i)];
        return resultText(ctx, r);
    }
    // The fill repeats character by character until the gap is closed: LPAD('7', 4, 'xy') needs
    // three characters, 'xyx', and gives 'xyx7'.
    auto fillChars = utf8Chars(fill);
    std::string padding;
    for (long long i = 0, need = width - (long long)chars.size(); i < need; ++i)
        padding += fillChars[size_t(i) % fillChars.size()];
    resultText(ctx, right ? s + padding : padding + s);
}

void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

// TO_DATE(text, format) with the elements DD, MM, YYYY, YY, HH24, HH, MI, SS; any
// punctuation in the text matches any punctuation of the format, as Oracle allows.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        std::string in = text(argv[0]);
        if (rtl::Trim(in).empty()) return sqlite3_result_null(ctx);
        // Without a format there is no session date format to fall back on, so just the ISO form
        // is accepted.
        if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            rtl::TDateTime d;
            if (!rtl::TryIsoToDateTime(rtl::Trim(in), d))
                throw EDatabaseError("TO_DATE without a format needs an ISO date: '" + in + "'");
            return resultText(ctx, isoDateTime(d));
        }
        std::string fmt = rtl::UpperCase(text(argv[1]));
        auto bad = [&]() { throw EDatabaseError("TO_DATE: '" + in + "' does not match the format '" + fmt + "'"); };
        rtl::DateParts today = rtl::DecodeDate(self(ctx)->serverNow());
        // Elements the format leaves out take the current year and month, day 1 and midnight.
        // TO_DATE('15', 'DD') is thus the 15th of the current month, which is why to_date is not
        // registered as deterministic.
        int year = today.year, month = today.month, day = 1, hour = 0, minute = 0, second = 0;
        size_t f = 0, i = 0;
        auto skipBlanks = [&] {
            while (i < in.size() && in[i] == ' ') ++i;
        };
        // Reads one to maxDigits digits after skipping blanks, so '5/3/2024' fits 'DD/MM/YYYY'
        // without leading zeros. No digit at all is a mismatch.
        auto number = [&](int maxDigits) {
            skipBlanks();
            int v = 0, n = 0;
            while (i < in.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(in[i])))
                v = v * 10 + (in[i++] - '0'), ++n;
            if (n == 0) bad();
            return v;
        };
        while (f < fmt.size()) {
            // The longer elements must be tested first: YYYY before YY and HH24 before HH.
            // Otherwise YYYY would be read as two years of two digits.
            auto is = [&](const char* e) { return fmt.compare(f, std::strlen(e), e) == 0; };
            if (is("YYYY")) {
                year = number(4);
                f += 4;
            } else if (is("HH24")) {
                hour = number(2);
                f += 4;
            } else if (is("YY")) {
                // Two-digit years all fall in this century: 24 is 2024 and 99 is 2099.
                year = 2000 + number(2);
                f += 2;
            } else if (is("MM")) {
                month = number(2);
                f += 2;
            } else if (is("DD")) {
                day = number(2);
                f += 2;
            } else if (is("HH")) {
                hour = number(2);
                f += 2;
            } else if (is("MI")) {
                minute = number(2);
                f += 2;
            } else if (is("SS")) {
                second = number(2);
                f += 2;
            } else if (std::isalnum(static_cast<unsigned char>(fmt[f]))) {
                throw EDatabaseError("TO_DATE: format element not supported in '" + fmt + "'");
            } else {
                // Separator: any run of punctuation or blanks in the text (or none).
                while (f < fmt.size() && !std::isalnum(static_cast<unsigned char>(fmt[f]))) ++f;
                while (i < in.size() && !std::isalnum(static_cast<unsigned char>(in[i]))) ++i;
            }
        }
        skipBlanks();
        // Text left over after the format is an error: '01/02/2024 10:00' with 'DD/MM/YYYY' is
        // refused rather than losing its time.
        if (i != in.size()) bad();
        // Checked here because reading the digits sets no upper limit: 31/02 and minute 75 get
        // this far.
        if (!rtl::IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59) bad();
        resultText(ctx, isoDateTime(rtl::EncodeDateTime(year, month, day, hour, minute, second)));
    });
}

// TO_CHAR of a date: the elements YYYY, MM, DD, HH24, HH, MI, SS; other characters and
// "quoted" texts are written as they stand.
std::string dateToChar(rtl::TDateTime d, const std::string& format)
{
    const rtl::DateParts date = rtl::DecodeDate(d);
    const rtl::TimeParts time = rtl::DecodeTime(d);
    auto digits = [](int v, int width) {
        char b[16];
        std::snprintf(b, sizeof b, "%0*d", width, v);
        return std::string(b);
    };
    // Elements are matched in the upper-case copy, while quoted and other text is taken from the
    // original to keep its case. The index f runs over both, so the two must stay the same length.
    const std::string fmt = rtl::UpperCase(format);
    std::string out;
    for (size_t f = 0; f < fmt.size();) {
        auto is = [&](const char* e) { return fmt.compare(f, std::strlen(e), e) == 0; };
        if (is("YYYY")) {
            out += digits(date.year, 4);
            f += 4;
        } else if (is("HH24")) {
            out += digits(time.hour, 2);
            f += 4;
        } else if (is("HH")) {
            // Twelve-hour clock: hour 0 is written 12, and hour 13 is written 01.
            out += digits(time.hour % 12 == 0 ? 12 : time.hour % 12, 2);
            f += 2;
        } else if (is("MM")) {
            out += digits(date.month, 2);
            f += 2;
        } else if (is("DD")) {
            out += digits(date.day, 2);
            f += 2;
        } else if (is("MI")) {
            out += digits(time.minute, 2);
            f += 2;
        } else if (is("SS")) {
            out += digits(time.second, 2);
            f += 2;
        } else if (fmt[f] == '"') {
            const size_t close = format.find('"', f + 1);
            if (close == std::string::npos) throw EDatabaseError("TO_CHAR: unterminated text in '" + format + "'");
            out += format.substr(f + 1, close - f - 1);
            f = close + 1;
        } else if (std::isalnum(static_cast<unsigned char>(fmt[f]))) {
            throw EDatabaseError("TO_CHAR: date format element not supported in '" + format + "'");
        } else {
            out += format[f++];
        }
    }
    return out;
}

// TO_CHAR of a number with a format of 9, 0, G, D, "," and "." (optionally after FM): a sign
// position in front, blanks for leading zeros under 9, and number signs when the integer part
// has more digits than the format holds.
std::string numberToChar(double v, const std::string& format, char decimal, char group)
{
    std::string fmt = rtl::UpperCase(format);
    const bool fm = fmt.rfind("FM", 0) == 0;
    if (fm) fmt.erase(0, 2);
    for (char c : fmt)
        if (!std::strchr("90GD,.", c)) throw EDatabaseError("TO_CHAR: number format not supported: '" + format + "'");
    // The decimal point is the first D or '.'; what follows it sets the number of decimals, and
    // what precedes it is the integer picture.
    const size_t point = fmt.find_first_of("D.");
    const std::string intPart = fmt.substr(0, point);
    const int fracDigits = point == std::string::npos ? 0 : int(fmt.size() - point - 1);
    int intDigits = 0;
    for (char c : intPart) intDigits += c == '9' || c == '0';

    char b[400];
    // printf rounds to the decimals of the format, so the digits below already include a carry:
    // 9.99 with one decimal arrives as 10.0.
    std::snprintf(b, sizeof b, "%.*f", fracDigits, std::fabs(v));
    const std::string text = b;
    const size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    // A zero integer part counts as no digits, so that the format decides whether a 0 appears in
    // front of the point.
    if (whole == "0") whole.clear();
    const std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // The sign follows the rounded digits: -0.001 with two decimals is 0.00 and gets no minus.
    const bool negative = v < 0 && text.find_first_not_of("0.") != std::string::npos;
    // 12345 under '999' has five digits for three places, so the result is four number signs, one
    // of them for the sign position. Under FM there is no sign position.
    if (int(whole.size()) > intDigits) return std::string(fmt.size() + (fm ? 0 : 1), '#');

    std::string out;
    bool started = false;
    int remaining = intDigits;
    for (char c : intPart) {
        if (c == '9' || c == '0') {
            // Aligns the digits to the right of the picture. 1234 under '999G999' has six places,
            // so index runs -2, -1, 0 and on: two blanks, '1', the group character, then '234'.
            const int index = int(whole.size()) - remaining--;
            if (index >= 0) out += whole[size_t(index)];
            else if (c == '0' || started) out += '0';
            else out += ' ';
            started = started || index >= 0 || c == '0';
        } else {
            // A separator before the first digit becomes a blank. G writes the group character of
            // the setting, while a comma in the format stays a comma.
            out += started ? (c == 'G' ? group : ',') : ' ';
        }
    }
    // Zero under a picture of nines without decimals would be blank altogether, so its last place
    // shows 0.
    if (!started && fracDigits == 0 && !out.empty()) out.back() = '0';
    if (point != std::string::npos) out += (fmt[point] == 'D' ? decimal : '.') + frac;
    const size_t first = out.find_first_not_of(' ');
    if (fm) out.erase(0, first == std::string::npos ? out.size() : first);
    const std::string sign = negative ? "-" : (fm ? "" : " ");
    const size_t at = out.find_first_not_of(' ');
    // The sign goes directly before the first character that is not blank: -5 under '999' is '  5'
    // and becomes '  -5'.
    return at == std::string::npos ? out + sign : out.substr(0, at) + sign + out.substr(at);
}

// TO_CHAR(value [, format [, 'NLS_NUMERIC_CHARACTERS=''dg''']]).
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL) return resultText(ctx, oracleText(argv[0]));
        const std::string format = text(argv[1]);
        const int t = sqlite3_value_type(argv[0]);
        rtl::TDateTime d;
        // Dates are kept as text, so text that parses as an ISO date and time is formatted as a
        // date. Other text goes on to the number branch.
        if (t == SQLITE_TEXT && detail::parseIsoDateTime(text(argv[0]), d))
            return resultText(ctx, dateToChar(d, format));
        char decimal = '.', group = ',';
        if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
            const std::string nls = text(argv[2]);
            const size_t key = rtl::UpperCase(nls).find("NLS_NUMERIC_CHARACTERS");
            // The two characters after the first quote following the setting's name are the
            // decimal and group characters. With ',.' the value 1234.5 under '9G999D00' gives '
            // 1.234,50'.
            const size_t quote = key == std::string::npos ? key : nls.find('\'', key);
            // Both characters must lie within the text, so a setting that ends too early is
            // refused before they are read.
            if (quote == std::string::npos || quote + 2 >= nls.size())
                throw EDatabaseError("TO_CHAR: setting not supported: '" + nls + "'");
            decimal = nls[quote + 1];
            group = nls[quote + 2];
        }
        double v;
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            v = sqlite3_value_double(argv[0]);
        } else {
            const std::string str = rtl::Trim(text(argv[0]));
            char* end = nullptr;
            v = std::strtod(str.c_str(), &end);
            if (str.empty() || *end) throw EDatabaseError("TO_CHAR: '" + str + "' is neither a date nor a number");
        }
        resultText(ctx, numberToChar(v, format, decimal, group));
    });
}

// Oracle's TRUNC: a date loses its time of day (format 'DD' or none); a number is cut
// toward zero at the given decimal place (0 by default, negative places allowed).
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        const int t = sqlite3_value_type(argv[0]);
        if (t == SQLITE_TEXT) {
            std::string in = text(argv[0]);
            rtl::TDateTime d;
            if (detail::parseIsoDateTime(in, d)) {
                if (argc > 1 && rtl::UpperCase(rtl::Trim(text(argv[1]))) != "DD")
                    throw EDatabaseError("TRUNC: date format '" + text(argv[1]) + "' is not supported");
                // The small addition, less than a tenth of a millisecond, keeps a midnight stored
                // a hair below its whole number from falling to the day before.
                return resultText(ctx, isoDateTime(std::floor(d + 1e-9)));
            }
        }
        double v;
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            v = sqlite3_value_double(argv[0]);
        } else {
            std::string s = rtl::Trim(text(argv[0]));
            char* end = nullptr;
            v = std::strtod(s.c_str(), &end);
            if (s.empty() || *end) throw EDatabaseError("TRUNC: '" + s + "' is neither a date nor a number");
        }
        const int places = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 0;
        // An integer has no decimals to cut, and returning it as it is avoids a detour through
        // double, which would lose digits of very large values.
        if (t == SQLITE_INTEGER && places >= 0) return sqlite3_result_value(ctx, argv[0]);
        // TRUNC(1234.5, -2): scale is 100, x is 12.345, and the cut value 12 times 100 gives 1200.
        // With positive places the value is multiplied first and divided afterwards.
        const double scale = std::pow(10.0, std::abs(places));
        double x = places >= 0 ? v * scale : v / scale;
        // 1.15 * 100 is 114.99999...: a product that misses a whole number only by the
        // binary representation counts as that whole number.
        if (std::fabs(x - std::round(x)) < 1e-9 * std::max(1.0, std::fabs(x))) x = std::round(x);
        const double r = places >= 0 ? std::trunc(x) / scale : std::trunc(x) * scale;
        // A whole result is returned as an integer, so it does not show as 1200.0. The bound lies
        // below 2 to the power of 53, up to which a double holds integers exactly.
        if (r == std::floor(r) && std::fabs(r) < 9e15) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
        sqlite3_result_double(ctx, r);
    });
}

// Oracle's date arithmetic, on the dates as the layer keeps them (text, whole seconds).
bool dateOf(sqlite3_value* v, long long& seconds)
{
    rtl::TDateTime d;
    if (sqlite3_value_type(v) != SQLITE_TEXT || !detail::parseIsoDateTime(text(v), d)) return false;
    seconds = rtl::DateTimeToMSecs(d) / 1000;
    return true;
}

// The caller may use n only when the answer is true, since strtod writes to it before the text has
// been judged.
bool numberOf(sqlite3_value* v, double& n)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        n = sqlite3_value_double(v);
        return true;
    }
    const std::string s = rtl::Trim(text(v));
    char* end = nullptr;
    n = std::strtod(s.c_str(), &end);
    // The whole trimmed text must be a number. isfinite refuses 'inf' and 'nan', which strtod
    // would accept.
    return t == SQLITE_TEXT && !s.empty() && !*end && std::isfinite(n);
}

// A date plus a number of days, fractions to the nearest second.
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        long long secs;
        double days;
        if (!dateOf(argv[0], secs)) throw EDatabaseError("Date arithmetic: '" + text(argv[0]) + "' is not a date");
        // The limit of four million days, almost 11,000 years, also keeps the conversion to whole
        // seconds well inside 64 bits.
        if (!numberOf(argv[1], days) || std::fabs(days) > 4e6)
            throw EDatabaseError("Date arithmetic: '" + text(argv[1]) + "' is not a number of days");
        // Adding 1/24 gives a product of about 3600 that may lie slightly beside it; rounding
        // makes it exactly one hour, where cutting could give 3599 seconds.
        const long long moved = secs + std::llround(days * 86400.0);
        resultText(ctx, isoDateTime(rtl::MSecsToDateTime(moved * 1000)));
    });
}

// A date minus a date: days, with the fraction of a day.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        long long a, b;
        for (int i = 0; i < 2; ++i)
            if (!dateOf(argv[i], i ? b : a))
                throw EDatabaseError("Date arithmetic: '" + text(argv[i]) + "' is not a date");
        const long long secs = a - b;
        // Whole days stay an integer: two midnights two days apart give 2, while twelve hours give
        // 0.5.
        if (secs % 86400 == 0) return sqlite3_result_int64(ctx, secs / 86400);
        sqlite3_result_double(ctx, double(secs) / 86400.0);
    });
}

// An operand of + or - whose type the text does not show: a date there would be computed as
// a number, so one is refused.
void fnNum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        long long secs;
        if (dateOf(argv[0], secs))
            throw EDatabaseError("Date arithmetic on a value whose type is not known: '" + text(argv[0]) +
                                 "' (write the date as a date column, TRUNC(...) or TO_DATE(...))");
        // A value that is no date goes through with its type unchanged, so the surrounding
        // arithmetic works as it would without this call.
        sqlite3_result_value(ctx, argv[0]);
    });
}

// Oracle's division: integers are not divided as integers (1/24 is no 0), a zero divisor is an
// error rather than null, and a date or a text that is no number is refused.
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // Null is settled before the zero check, so NULL / 0 is null and not an error.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        double n[2];
        for (int i = 0; i < 2; ++i) {
            long long secs;
            if (dateOf(argv[i], secs)) throw EDatabaseError("A date cannot be divided: '" + text(argv[i]) + "'");
            if (!numberOf(argv[i], n[i])) throw EDatabaseError("Division: '" + text(argv[i]) + "' is not a number");
        }
        if (n[1] == 0) throw EDatabaseError("division by zero");
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const long long a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            // 6 / 3 stays the integer 2, while 7 / 2 falls through to 3.5. A divisor of -1 is left
            // to the double branch, because the smallest 64-bit integer divided by -1 overflows.
            if (b != -1 && a % b == 0) return sqlite3_result_int64(ctx, a / b); // exact: stays an integer
        }
        sqlite3_result_double(ctx, n[0] / n[1]);
    });
}

// Other namespaces than USERENV give null, but an unknown USERENV attribute is an error.
// hiddenValue answers the same attributes for hidden parameters, so a new one belongs in both.
void fnSysContext(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        std::string ns = rtl::UpperCase(text(argv[0])), attr = rtl::UpperCase(text(argv[1]));
        if (ns != "USERENV") return sqlite3_result_null(ctx);
        SessionInfo& s = self(ctx)->session();
        if (attr == "SESSION_USER" || attr == "CURRENT_USER" || attr == "CURRENT_SCHEMA")
            return resultText(ctx, s.userName);
        if (attr == "DB_NAME") return resultText(ctx, s.dbName);
        if (attr == "OS_USER") return resultText(ctx, s.osUser);
        if (attr == "HOST" || attr == "TERMINAL") return resultText(ctx, s.host);
        if (attr == "SERVER_HOST") return resultText(ctx, s.serverHost);
        if (attr == "IP_ADDRESS") return resultText(ctx, "127.0.0.1");
        throw EDatabaseError("SYS_CONTEXT: USERENV parameter " + attr + " is not supported");
    });
}

// Oracle's ||: null operands are skipped, numbers written as Oracle writes them, and an
// empty result is null.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::string r;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            r += std::to_string(sqlite3_value_int64(argv[i]));
            break;
        case SQLITE_FLOAT:
            r += detail::numberText(sqlite3_value_double(argv[i]));
            break;
        default:
            r += text(argv[i]);
            break; // text and blobs as they are
        }
    }
    resultText(ctx, r);
}

// Oracle's GREATEST: null when any argument is null; the first argument decides whether
// the others compare as numbers (text that is no number is an error) or as text.
void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The type of the first argument sets the comparison: GREATEST(9, '10') compares numbers and
    // gives 10, while GREATEST('9', 10) compares text and gives '9'.
    guarded(ctx, [&] {
        if (argc < 1) throw EDatabaseError("GREATEST needs at least one argument");
        for (int i = 0; i < argc; ++i)
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        const int first = sqlite3_value_type(argv[0]);
        if (first == SQLITE_INTEGER || first == SQLITE_FLOAT) {
            int best = 0;
            double bestValue = sqlite3_value_double(argv[0]);
            for (int i = 1; i < argc; ++i) {
                double d;
                const int t = sqlite3_value_type(argv[i]);
                if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
                    d = sqlite3_value_double(argv[i]);
                } else {
                    std::string s = rtl::Trim(text(argv[i]));
                    char* end = nullptr;
                    d = std::strtod(s.c_str(), &end);
                    if (s.empty() || *end) throw EDatabaseError("GREATEST: '" + s + "' is not a number");
                }
                // The position is kept along with the value, so that a winning number can be
                // returned as it came. On a tie the earlier argument stays.
                if (d > bestValue) best = i, bestValue = d;
            }
            const int t = sqlite3_value_type(argv[best]);
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[best]);
            // The winner was text that reads as a number, so its numeric value is returned to
            // match the type of the first argument.
            return sqlite3_result_double(ctx, bestValue);
        }
        auto asText = [&](int i) {
            const int t = sqlite3_value_type(argv[i]);
            if (t == SQLITE_INTEGER) return std::to_string(sqlite3_value_int64(argv[i]));
            if (t == SQLITE_FLOAT) return detail::numberText(sqlite3_value_double(argv[i]));
            return text(argv[i]);
        };
        std::string best = asText(0);
        for (int i = 1; i < argc; ++i) {
            std::string s = asText(i);
            // Compares bytes, not a language's order: lower-case letters rank above upper-case
            // ones.
            if (s > best) best = std::move(s);
        }
        resultText(ctx, best);
    });
}

std::vector<std::pair<int, std::function<void(Connection&)>>>& openHooks()
{
    // Created on first use, so a hook can be added during another unit's static initialization,
    // before this file's globals would be ready.
    static std::vector<std::pair<int, std::function<void(Connection&)>>> hooks;
    return hooks;
}

// Another connection held its lock past the busy timeout: said so in the user's words.
bool inUse(int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }

// A lock conflict replaces the technical message, but the exception still carries the statement
// and the original code, by which a caller can recognise the case.
[[noreturn]] void fail(const std::string& message, const std::string& statement, int code)
{
    throw EDatabaseError(inUse(code) ? std::string(kRegistroEmUso) : message, statement, code);
}

// Row and done count as success too, so the check serves after a step as well as after a prepare.
// A null handle, as after a failed open, takes its text from the code alone.
void check(sqlite3* db, int rc, const std::string& what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), what, rc);
}

void run(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before the buffer is freed, and freed before fail throws, since
        // SQLite leaves that buffer to the caller.
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        fail(msg, sql, rc);
    }
}

// Finalizes its statement on leaving the scope, also when an exception passes; a null statement is
// harmless. It must not be copied, because both copies would finalize the same statement.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// A statement that creates, drops or alters objects.
bool changesSchema(std::string_view sql)
{
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    auto starts = [&](const char* w) { return rtl::StartsText(w, sql.substr(i)); };
    return starts("CREATE") || starts("DROP") || starts("ALTER");
}

// Switches a database file to write-ahead logging (kept in the file once set).
void writeAheadLog(sqlite3* db, const std::string& file)
{
    Stmt s;
    check(db, sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s.st, nullptr), file);
    int rc = sqlite3_step(s.st);
    check(db, rc, file);
    const unsigned char* mode = rc == SQLITE_ROW ? sqlite3_column_text(s.st, 0) : nullptr;
    if (!mode || !rtl::SameText(reinterpret_cast<const char*>(mode), "wal"))
        throw EDatabaseError("Write-ahead logging is not available for the database file", file);
}

} // namespace

const std::vector<std::string>& Connection::schemaNames() { return sql::schemaNames(); }

std::unique_ptr<Connection> Connection::open(const std::string& path)
{
    std::unique_ptr<Connection> c(new Connection());
    c->openAll(path);
    // Works on a copy of the list, so a hook may add or remove hooks while it runs. If a hook
    // throws, the unique_ptr closes the connection.
    for (auto hooks = openHooks(); auto& h : hooks) h.second(*c);
    return c;
}

// SQLite's ?1 and ? placeholders of the stand-in's plain statements as the server's $1.
static std::string serverPlaceholders(const std::string& sql)
{
    std::string out;
    int next = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A quoted text or name is copied whole, so a question mark inside it stays. A doubled
        // quote is stepped over as a pair and does not end the text.
        if (c == '\'' || c == '"') {
            size_t e = i + 1;
            while (e < sql.size() && !(sql[e] == c && (e + 1 >= sql.size() || sql[e + 1] != c))) e += sql[e] == c ? 2 : 1;
            out.append(sql, i, e - i + 1);
            i = e;
        } else if (c == '?') {
            size_t e = i + 1;
            while (e < sql.size() && std::isdigit(static_cast<unsigned char>(sql[e]))) ++e;
            out += '$';
            // A numbered placeholder keeps its number, and plain ones are counted: "a = ? AND b =
            // ?" becomes "a = $1 AND b = $2".
            out += e > i + 1 ? sql.substr(i + 1, e - i - 1) : std::to_string(++next);
            // The loop adds one itself, so i is left on the last character consumed.
            i = e - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Sets up the chosen database and the session data that USER and SYS_CONTEXT report. If a step
// throws, open's unique_ptr destroys the half-built connection, so the destructor has to cope with
// handles that are still null.
void Connection::openAll(const std::string& path)
{
    path_ = path;
    // The server branch returns early: db_, seq_ and both statement caches stay null, which other
    // methods have to respect.
    if (detail::isServerUri(path)) {
        pg_ = std::make_unique<detail::PgSession>(*this, path);
        session_.dbName = rtl::UpperCase(pg_->databaseName());
        const char* u = std::getenv("USER");
        session_.osUser = u && *u ? u : "user";
        char host[256] = {0};
        // One byte less than the buffer is offered, so a name that fills it still ends in the zero
        // from the initialization.
        if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
        session_.host = host[0] ? host : "localhost";
        session_.serverHost = session_.host;
        return;
    }
    // With this name both handles open a private database in memory, and nothing is written to
    // disk.
    const bool memory = path == ":memory:";
    std::filesystem::path dir(path);
    if (!memory) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) throw EDatabaseError("Cannot create the database folder: " + ec.message(), path);
    }
    auto file = [&](const std::string& name) {
        return memory ? std::string(":memory:") : (dir / (name + ".db")).string();
    };
    // Without this stop, opening such a folder would create a new, empty database beside the old
    // files, and the data would seem to be gone.
    if (!memory && std::filesystem::exists(dir / "main.db") && !std::filesystem::exists(file("database")))
        throw EDatabaseError("The folder holds a database of the older layout of one file per schema (main.db, "
                             "vorda.db, ...); open it with the version that wrote it, or choose another folder",
                             path);

    statements_ = std::make_unique<detail::StatementCache>();
    rawStatements_ = std::make_unique<detail::StatementCache>();
    // NOMUTEX turns off SQLite's own locking of the handle, so a connection must not be used by
    // two threads at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file("database").c_str(), &db_, flags, nullptr);
    check(db_, rc, file("database"));
    // Sequences live behind their own handle, so an increment is committed apart from the
    // transaction on db_. A rollback there does not give a number back, as on Oracle.
    rc = sqlite3_open_v2(file("sequences").c_str(), &seq_, flags, nullptr);
    check(seq_, rc, file("sequences"));
    // With extended codes a failure says more precisely what happened; inUse masks them back to
    // the primary code.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_extended_result_codes(seq_, 1);
    setBusyTimeout(5000);
    // A double-quoted word is a name, as on Oracle. SQLite would otherwise read a quoted
    // name that matches no column as a text literal, and a misspelt column would run.
    for (sqlite3* h : {db_, seq_}) {
        for (int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL}) {
            int on = -1;
            check(h, sqlite3_db_config(h, option, 0, &on), "double-quoted string literals off");
        }
    }
    if (!memory) {
        writeAheadLog(db_, file("database"));
        writeAheadLog(seq_, file("sequences"));
        // The log grows while a workstation keeps an old read open (a long list); once it is
        // written back, it shrinks to this size again.
        run(db_, "PRAGMA journal_size_limit = 67108864");
    }
    // SQLite keeps this setting per connection and not in the file, so it has to be made on each
    // open.
    run(db_, "PRAGMA foreign_keys = ON");
    run(db_, "PRAGMA case_sensitive_like = ON"); // Oracle's LIKE tells upper from lower case
    // A temporary table belongs to this connection alone and leaves nothing in the file, so DUAL
    // is created anew each time.
    run(db_, "CREATE TEMP TABLE dual (dummy VARCHAR2(1)); INSERT INTO temp.dual VALUES ('X')");
    // DUAL belongs to the database's owner: a session may read it, never write it.
    for (const char* what : {"INSERT", "UPDATE", "DELETE"})
        run(db_, std::string("CREATE TEMP TRIGGER dual_") + what + " BEFORE " + what +
                     " ON dual BEGIN SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges'); END");
    run(seq_, "CREATE TABLE IF NOT EXISTS sequences ("
              " name TEXT PRIMARY KEY COLLATE NOCASE,"
              " next_value INTEGER NOT NULL,"
              " increment_by INTEGER NOT NULL)");
    registerFunctions();

    // A path with a trailing slash has an empty last part, so its parent's name is used: both
    // /data/farm and /data/farm/ give FARM.
    session_.dbName = memory ? "MEMORY"
                             : rtl::UpperCase(dir.filename().empty() ? dir.parent_path().filename().string()
                                                                     : dir.filename().string());
    const char* u = std::getenv("USER");
    session_.osUser = u && *u ? u : "user";
    char host[256] = {0};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    session_.host = host[0] ? host : "localhost";
    session_.serverHost = session_.host;
}

// Makes the Oracle functions known to SQLite for this handle. Those named like a built-in with the
// same number of arguments, such as upper and substr, replace it for this connection.
void Connection::registerFunctions()
{
    struct F {
        const char* name;
        int argc;
        bool deterministic;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // An argument count of -1 accepts whatever number is given. Deterministic functions may be
    // evaluated once for constant arguments, so those that read a sequence, the clock or the
    // session, or call a routine, must not carry the mark.
    static const F fns[] = {
        {"db_call", -1, false, fnCall},
        {"db_nextval", 1, false, fnNextVal},
        {"db_currval", 1, false, fnCurrVal},
        {"db_concat", -1, true, fnConcat},
        {"sysdate", 0, false, fnSysdate},
        {"user", 0, false, fnUser},
        {"nvl", 2, true, fnNvl},
        {"upper", 1, true, fnUpper},
        {"lower", 1, true, fnLower},
        {"substr", 2, true, fnSubstr},
        {"substr", 3, true, fnSubstr},
        {"rpad", 2, true, fnRpad},
        {"rpad", 3, true, fnRpad},
        {"lpad", 2, true, fnLpad},
        {"lpad", 3, true, fnLpad},
        {"to_date", 1, false, fnToDate},
        {"to_date", 2, false, fnToDate},
        {"sys_context", 2, false, fnSysContext},
        {"greatest", -1, true, fnGreatest},
        {"trunc", 1, true, fnTrunc},
        {"trunc", 2, true, fnTrunc},
        {"to_char", 1, true, fnToChar},
        {"to_char", 2, true, fnToChar},
        {"to_char", 3, true, fnToChar},
        {"db_date_add", 2, true, fnDateAdd},
        {"db_date_diff", 2, true, fnDateDiff},
        {"db_num", 1, true, fnNum},
        {"db_div", 2, true, fnDiv},
    };
    for (const F& f : fns) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Passing this as user data is what lets self find the connection, so the handle must not
        // outlive the object.
        int rc = sqlite3_create_function_v2(db_, f.name, f.argc, flags, this, f.fn, nullptr, nullptr, nullptr);
        check(db_, rc, f.name);
    }
}

namespace {

// SQLite's advice for connections that come and go: on closing, analyse the tables whose
// statistics are missing or stale for the queries this connection planned, so the next start
// can choose an index order (the register's list then streams its first rows instead of
// sorting every property). It never waits for another workstation and never fails a close.
void leavePlannerStatistics(sqlite3* db)
{
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA optimize", nullptr, nullptr, nullptr);
}

} // namespace

Connection::~Connection()
{
    // The loop runs over a copy, because a user may remove itself from users_ while it is being
    // told.
    for (auto users = users_; ConnectionUser * u : users) u->connectionDestroyed(*this);
    // The cached statements belong to db_ and are released before it is closed.
    statements_.reset();
    rawStatements_.reset();
    // Asked while pg_ still exists, as the next line destroys the session.
    const bool server = isServer();
    pg_.reset();
    // Comes after the caches are gone and before the handle closes. A database in memory ends
    // here, so statistics for it would serve nobody.
    if (!server && db_ && path_ != ":memory:") leavePlannerStatistics(db_);
    // Closing a null handle does nothing, which covers the server case and an open that failed
    // early.
    sqlite3_close_v2(db_);
    sqlite3_close_v2(seq_);
}

// Names are stored in upper case, so calls match in whatever case they are written. Defining a
// name again replaces the entry, while a call still running keeps the old routine through its
// shared pointer.
void Connection::defineFunction(std::string dottedName, int argc, FunctionBody body, bool stable)
{
    auto r = std::make_shared<Routine>();
    r->name = rtl::UpperCase(dottedName);
    r->argc = argc;
    r->stable = stable;
    r->function = std::move(body);
    routines_[r->name] = std::move(r);
    translations_.clear(); // a name may now read as a call
}

// Functions and procedures share one map, so a procedure with the name of an existing function
// replaces it. Its argument count is not checked, as that is done for functions in call.
void Connection::defineProcedure(std::string dottedName, ProcedureBody body)
{
    auto r = std::make_shared<Routine>();
    r->name = rtl::UpperCase(dottedName);
    r->procedure = true;
    r->proc = std::move(body);
    routines_[r->name] = std::move(r);
    translations_.clear();
}

bool Connection::isFunction(const std::string& dottedName) const
{
    // On a server its own routines alone decide; functions defined on the connection are not
    // consulted.
    if (pg_) return pg_->routineKind(rtl::UpperCase(dottedName)) == sql::RoutineKind::Function;
    auto it = routines_.find(rtl::UpperCase(dottedName));
    return it != routines_.end() && !it->second->procedure;
}

bool Connection::isProcedure(const std::string& dottedName) const
{
    // Unlike isFunction, this goes on to the connection's own procedures when the server has none
    // of that name, in the same order as callProcedure.
    if (pg_ && pg_->routineKind(rtl::UpperCase(dottedName)) == sql::RoutineKind::Procedure) return true;
    auto it = routines_.find(rtl::UpperCase(dottedName));
    return it != routines_.end() && it->second->procedure;
}

// Returns shared ownership, so the routine stays valid for a CallSite or a running call even if
// its name is redefined meanwhile.
std::shared_ptr<const Connection::Routine> Connection::function(const std::string& dottedName) const
{
    auto it = routines_.find(rtl::UpperCase(dottedName));
    if (it == routines_.end() || it->second->procedure)
        throw EDatabaseError("Function " + rtl::UpperCase(dottedName) + " is not defined");
    return it->second;
}

rtl::Variant Connection::call(const Routine& f, const Args& args)
{
    // A negative count in the definition accepts whatever number of arguments comes.
    if (f.argc >= 0 && size_t(f.argc) != args.size())
        throw EDatabaseError("Wrong number of arguments in the call of " + f.name);
    return f.function(*this, args);
}

// A routine of the server database, called with the arguments bound; the out arguments
// (and a function's result) come back in its result row.
rtl::Variant Connection::callServerRoutine(const std::string& dottedName, Args& args, bool procedure)
{
    const std::string key = rtl::UpperCase(dottedName);
    const sql::ServerRoutine r = pg_->routine(key);
    std::string text = (r.callStatement ? "CALL " : "SELECT ") + r.sqlName + "(";
    // Only placeholders enter the text, numbered from 1: three arguments give ($1, $2, $3). The
    // values are bound separately and need no quoting.
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", $" : "$") + std::to_string(i + 1);
    text += ")";
    detail::Statement st;
    st.prepare(*this, text, key);
    for (size_t i = 0; i < args.size(); ++i) st.bind(int(i + 1), args[i]);
    rtl::Variant result;
    if (st.step()) {
        if (!procedure) result = st.value(0);
        size_t column = 0;
        // The result row holds the out values alone, so column advances only for the modes 'o' and
        // 'b'. With modes i, o, b, column 0 goes to args[1] and column 1 to args[2].
        for (size_t i = 0; procedure && i < args.size() && i < r.modes.size(); ++i)
            if (r.modes[i] == 'o' || r.modes[i] == 'b') args[i] = st.value(int(column++));
    }
    // Steps to the end, so that the statement is finished before the result is handed back.
    while (st.step()) {}
    return result;
}

rtl::Variant Connection::callFunction(const std::string& dottedName, const Args& args)
{
    if (pg_ && pg_->routineKind(rtl::UpperCase(dottedName)) == sql::RoutineKind::Function) {
        // callServerRoutine takes arguments it may change, while a function's caller passed
        // constant ones, hence the copy.
        Args copy = args;
        return callServerRoutine(dottedName, copy, false);
    }
    const std::shared_ptr<const Routine> f = function(dottedName); // the routine may redefine itself
    return call(*f, args);
}

void Connection::callProcedure(const std::string& dottedName, Args& args)
{
    if (pg_ && pg_->routineKind(rtl::UpperCase(dottedName)) == sql::RoutineKind::Procedure) {
        callServerRoutine(dottedName, args, true);
        return;
    }
    auto it = routines_.find(rtl::UpperCase(dottedName));
    if (it == routines_.end() || !it->second->procedure)
        throw EDatabaseError("Procedure " + rtl::UpperCase(dottedName) + " is not defined");
    // The local shared pointer keeps the body alive in case the procedure defines its own name
    // again while running.
    const std::shared_ptr<const Routine> p = it->second;
    p->proc(*this, args);
}

void Connection::setServerClock(std::function<rtl::TDateTime()> clock) { clock_ = std::move(clock); }

// Falls back to this machine's clock when none is set; a clock must return the time in the same
// form, as a TDateTime.
rtl::TDateTime Connection::serverNow() const { return clock_ ? clock_() : rtl::SystemNow(); }

// Finds the stored name of a sequence. The name as given wins; if it has no dot, the schemas are
// tried in the order of schemaNames, and the first match is taken. A dotted name is not looked up
// elsewhere.
std::string Connection::resolveSequence(const std::string& name) const
{
    std::string key = rtl::UpperCase(rtl::Trim(name));
    auto exists = [&](const std::string& n) {
        Stmt s;
        sqlite3_prepare_v2(seq_, "SELECT 1 FROM sequences WHERE name = ?1", -1, &s.st, nullptr);
        sqlite3_bind_text(s.st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
        return sqlite3_step(s.st) == SQLITE_ROW;
    };
    if (exists(key)) return key;
    if (key.find('.') == std::string::npos)
        for (const std::string& schema : schemaNames()) {
            std::string q = rtl::UpperCase(schema) + "." + key;
            if (exists(q)) return q;
        }
    throw EDatabaseError("Sequence " + key + " does not exist");
}

void Connection::createSequence(const std::string& dottedName, int64_t startWith, int64_t incrementBy)
{
    if (pg_) return pg_->createSequence(dottedName, startWith, incrementBy);
    // With a step of 0, nextVal would hand out the same number for ever.
    if (incrementBy == 0) throw EDatabaseError("A sequence cannot increment by 0", dottedName);
    Stmt s;
    const char* sql = "INSERT INTO sequences (name, next_value, increment_by) VALUES (?1, ?2, ?3)";
    check(seq_, sqlite3_prepare_v2(seq_, sql, -1, &s.st, nullptr), sql);
    std::string key = rtl::UpperCase(rtl::Trim(dottedName));
    sqlite3_bind_text(s.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // next_value is the number to be handed out next, so the first nextVal returns startWith
    // itself.
    sqlite3_bind_int64(s.st, 2, startWith);
    sqlite3_bind_int64(s.st, 3, incrementBy);
    int rc = sqlite3_step(s.st);
    // The name is the primary key, so creating an existing sequence ends here with SQLite's
    // message.
    if (rc != SQLITE_DONE) throw EDatabaseError("Sequence " + key + " cannot be created: " + sqlite3_errmsg(seq_));
}

// On SQLite the lookup of resolveSequence answers, so a bare name counts as existing when one of
// the schemas has it.
bool Connection::sequenceExists(const std::string& dottedName) const
{
    if (pg_) return pg_->sequenceExists(dottedName);
    try {
        resolveSequence(dottedName);
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

int64_t Connection::nextVal(const std::string& name)
{
    if (pg_) return pg_->nextVal(name);
    std::string key = resolveSequence(name);
    Stmt s;
    // Reading and raising the number in one statement keeps two workstations from getting the same
    // one. With next_value 10 and a step of 5 the row becomes 15, and RETURNING gives 15 - 5 = 10.
    const char* sql = "UPDATE sequences SET next_value = next_value + increment_by WHERE name = ?1 RETURNING "
                      "next_value - increment_by";
    check(seq_, sqlite3_prepare_v2(seq_, sql, -1, &s.st, nullptr), sql);
    sqlite3_bind_text(s.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_ROW) throw EDatabaseError(std::string("Sequence ") + key + ": " + sqlite3_errmsg(seq_));
    int64_t v = sqlite3_column_int64(s.st, 0);
    // The second step runs the statement to its end, which completes the update before the number
    // is used.
    sqlite3_step(s.st);
    // Kept per connection and under the resolved name, so CURRVAL finds it whether or not the
    // schema was written.
    currVals_[key] = v;
    return v;
}

int64_t Connection::currVal(const std::string& name)
{
    if (pg_) return pg_->currVal(name);
    std::string key = resolveSequence(name);
    auto it = currVals_.find(key);
    // As on Oracle, CURRVAL needs a NEXTVAL in the same session first; the numbers other sessions
    // drew do not count.
    if (it == currVals_.end()) throw EDatabaseError("Sequence " + key + ".CURRVAL is not yet defined in this session");
    return it->second;
}

// SQLite switches autocommit off between BEGIN and the end of the transaction, so off means that
// one is open.
bool Connection::inTransaction() const { return pg_ ? pg_->inTransaction() : sqlite3_get_autocommit(db_) == 0; }

// How long a statement waits for a lock held by another connection, in milliseconds. On SQLite
// both handles need it, since they lock separate files.
void Connection::setBusyTimeout(int milliseconds)
{
    if (pg_) return pg_->setLockTimeout(milliseconds);
    sqlite3_busy_timeout(db_, milliseconds);
    sqlite3_busy_timeout(seq_, milliseconds);
}

namespace {

// A statement of the raw cache while in use; given back when it goes out of scope.
class RawStatement {
public:
    RawStatement(detail::StatementCache& cache, detail::StatementPtr s, bool keep)
        : cache_(cache), s_(std::move(s)), keep_(keep)
    {}
    ~RawStatement()
    {
        if (keep_) cache_.give(std::move(s_));
    }
    sqlite3_stmt* get() const { return s_->st; }

private:
    detail::StatementCache& cache_;
    detail::StatementPtr s_;
    bool keep_;
};

} // namespace

detail::StatementPtr Connection::takeRaw(const std::string& sqliteSql)
{
    // The cache is searched by the text as the caller wrote it, so a hit saves the schema mapping
    // as well as the preparation.
    if (auto s = rawStatements_->take(sqliteSql)) return s;
    const std::string mapped = sql::mapSchemas(sqliteSql);
    sqlite3_stmt* st = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for a long time. A text
    // without a statement, such as a comment, succeeds and leaves st null.
    int rc = sqlite3_prepare_v3(db_, mapped.c_str(), int(mapped.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) raise(rc, sqliteSql);
    return std::make_unique<detail::PreparedStatement>(sqliteSql, st);
}

// Drops what may depend on the old tables. It has to run after a change of schema, or a
// translation could still treat a column by its former type.
void Connection::schemaChanged()
{
    if (statements_) statements_->clear(); // SQLite's only
    if (rawStatements_) rawStatements_->clear();
    translations_.clear(); // they may rest on a column's type
    dateColumns_.clear();
}

// An empty result and a missing one differ: nullopt means that there is no such table, an empty
// set that the table has no date columns.
std::optional<std::set<std::string>> Connection::readDateColumns(const std::string& upperTable)
{
    const std::string table = rtl::LowerCase(upperTable);
    std::set<std::string> dates;
    if (pg_) {
        // The leading T tells an existing table without date columns ('T') from a missing one
        // (null); it is cut off before the names are split.
        const rtl::Variant found = pg_->selectValue(
            "SELECT CASE WHEN to_regclass($1) IS NULL THEN NULL ELSE 'T' || COALESCE(string_agg(upper(a.attname), ',')"
            " FILTER (WHERE a.atttypid IN ('timestamp'::regtype, 'timestamptz'::regtype, 'date'::regtype)), '') END"
            " FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped",
            {rtl::Variant(table)});
        if (found.isNull()) return std::nullopt;
        const std::string names = found.toString().substr(1);
        for (size_t at = 0; at < names.size();) {
            // The last name has no comma after it, so the search result is limited to the length.
            // For 'A,B' the loop takes A, then B with comma at 3, and stops at 4.
            const size_t comma = std::min(names.find(',', at), names.size());
            dates.insert(names.substr(at, comma - at));
            at = comma + 1;
        }
        return dates;
    }
    Stmt s;
    check(db_,
          sqlite3_prepare_v2(db_, "SELECT upper(name), upper(type) FROM pragma_table_info(?1)", -1, &s.st, nullptr),
          table);
    sqlite3_bind_text(s.st, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    // SQLite returns no rows for an unknown table and no error, so seeing a row is what proves
    // that the table exists.
    bool any = false;
    while (sqlite3_step(s.st) == SQLITE_ROW) {
        any = true;
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1));
        if (type && (std::strstr(type, "DATE") || std::strstr(type, "TIMESTAMP")))
            dates.insert(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
    }
    if (!any) return std::nullopt;
    return dates;
}

// Tells the translation whether a column holds dates, reading a table's columns once and
// remembering them. A table found missing is remembered too, until schemaChanged.
sql::ColumnKind Connection::columnKind(const std::string& upperTable, const std::string& upperColumn)
{
    auto it = dateColumns_.find(upperTable);
    if (it == dateColumns_.end()) {
        std::optional<std::set<std::string>> dates;
        try {
            dates = readDateColumns(upperTable);
        } catch (const EDatabaseError&) {
            return sql::ColumnKind::Unknown; // asked again next time
        }
        it = dateColumns_.emplace(upperTable, std::move(dates)).first;
    }
    // The table was looked up and does not exist, so nothing can be said about its columns.
    if (!it->second) return sql::ColumnKind::Unknown;
    return it->second->count(upperColumn) ? sql::ColumnKind::Date : sql::ColumnKind::Other;
}

// Runs one statement for its effect and returns the number of rows changed. Both databases take
// the SQLite way of writing; on a server the placeholders are rewritten first.
int Connection::exec(const std::string& sqliteSql, const Args& args)
{
    for (const rtl::Variant& a : args) detail::refuseNul(a, sqliteSql);
    if (pg_) {
        const std::string text = serverPlaceholders(sqliteSql);
        const int n = pg_->exec(text, args, sqliteSql);
        // The statement may have added or dropped a routine, which changes whether a name reads as
        // a call.
        if (pg_->routinesChanged()) translations_.clear();
        if (changesSchema(sqliteSql)) schemaChanged();
        return n;
    }
    const bool ddl = changesSchema(sqliteSql);
    // A statement that changes the schema is not kept. It would otherwise go back to the cache at
    // the end of this method, after schemaChanged has emptied it.
    RawStatement s(*rawStatements_, takeRaw(sqliteSql), !ddl);
    // The text held no statement, so there is nothing to run and nothing changed.
    if (!s.get()) return 0;
    for (size_t i = 0; i < args.size(); ++i) detail::bindVariant(s.get(), int(i + 1), args[i]);
    int rc;
    // Rows that a statement returns are passed over; stepping to the end is what completes it.
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) raise(rc, sqliteSql);
    const int changed = sqlite3_changes(db_);
    if (ddl) schemaChanged();
    return changed;
}

void Connection::execScript(const std::string& sqliteScript)
{
    if (pg_) {
        pg_->execScript(sqliteScript);
        if (pg_->routinesChanged()) translations_.clear();
        const std::string up = rtl::UpperCase(sqliteScript);
        // Looks for the words anywhere in the script, even in a text or comment. A false match
        // costs only repeated preparation and lookups.
        if (up.find("CREATE ") != std::string::npos || up.find("ALTER ") != std::string::npos ||
            up.find("DROP ") != std::string::npos)
            schemaChanged();
        return;
    }
    const std::string mapped = sql::mapSchemas(sqliteScript);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, mapped.c_str(), nullptr, nullptr, &err);
    // Done before the result is checked, since a script that fails halfway may already have
    // changed tables.
    schemaChanged();
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        // An exception thrown inside an SQL function goes first, with its own type, since SQLite's
        // message carries only its text.
        auto parked = takeParkedError();
        if (parked) std::rethrow_exception(parked);
        fail(msg, {}, rc);
    }
}

// Returns the first column of the first row. No row and a null value look the same to the caller,
// as both give an empty variant.
rtl::Variant Connection::selectValue(const std::string& sqliteSql, const Args& args)
{
    for (const rtl::Variant& a : args) detail::refuseNul(a, sqliteSql);
    if (pg_) return pg_->selectValue(serverPlaceholders(sqliteSql), args);
    RawStatement s(*rawStatements_, takeRaw(sqliteSql), true);
    if (!s.get()) return {};
    for (size_t i = 0; i < args.size(); ++i) detail::bindVariant(s.get(), int(i + 1), args[i]);
    int rc = sqlite3_step(s.get());
    // The value is read into the result before s goes out of scope and gives the statement back to
    // the cache.
    if (rc == SQLITE_ROW) return detail::columnValue(s.get(), 0);
    if (rc != SQLITE_DONE) raise(rc, sqliteSql);
    return {};
}

// Prepares text that is already translated, under which it is also cached. Errors name shownSql
// instead, so that the user sees the statement as it was written.
detail::StatementPtr Connection::takeStatement(const std::string& sqliteSql, const std::string& shownSql)
{
    if (auto s = statements_->take(sqliteSql)) return s;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sqliteSql.c_str(), int(sqliteSql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) raise(rc, shownSql);
    return std::make_unique<detail::PreparedStatement>(sqliteSql, st);
}

void Connection::giveStatement(detail::StatementPtr s) { statements_->give(std::move(s)); }

std::shared_ptr<const sql::Translation> Connection::translation(const std::string& oracleSql,
                                                                const std::vector<std::string>& dateBinds)
{
    // The same text translates differently when other parameters are dates, so their names join
    // the key, each after a separator character that does not occur in ordinary SQL.
    std::string key = oracleSql;
    for (const std::string& b : dateBinds) key += '\x01' + b;
    auto it = translations_.find(key);
    if (it != translations_.end()) return it->second;
    sql::Dialect dialect;
    dialect.dateBinds = dateBinds;
    dialect.column = [this](const std::string& table, const std::string& column) { return columnKind(table, column); };
    if (pg_) {
        dialect.postgres = true;
        dialect.routine = [this](const std::string& name) {
            // A name the server does not know may still be a procedure defined on this connection,
            // which the empty description stands for.
            if (pg_->routineKind(name) != sql::RoutineKind::None) return pg_->routine(name);
            return sql::ServerRoutine{}; // a procedure defined on the connection
        };
    }
    auto tr = std::make_shared<const sql::Translation>(sql::translate(oracleSql, detail::routineLookup(*this), dialect));
    // Clears the whole table at 512 entries and does not track which are in use. Callers hold
    // shared pointers, so a translation they are working with survives.
    if (translations_.size() >= 512) translations_.clear(); // a run of one-off texts
    translations_.emplace(std::move(key), tr);
    return tr;
}

// Hooks apply to connections opened later, not to those already open. The ids start at 1, and the
// returned one is what removeOpenHook needs.
int Connection::addOpenHook(std::function<void(Connection&)> hook)
{
    static int next = 0;
    openHooks().emplace_back(++next, std::move(hook));
    return next;
}

// An unknown id removes nothing, so removing a hook twice does no harm.
void Connection::removeOpenHook(int id)
{
    auto& h = openHooks();
    h.erase(std::remove_if(h.begin(), h.end(), [&](auto& p) { return p.first == id; }), h.end());
}

// The list does not own its users, so one that is destroyed earlier has to call removeUser. Adding
// one twice has no effect, and it is told of the end only once.
void Connection::addUser(ConnectionUser* u)
{
    if (std::find(users_.begin(), users_.end(), u) == users_.end()) users_.push_back(u);
}

void Connection::removeUser(ConnectionUser* u)
{
    users_.erase(std::remove(users_.begin(), users_.end(), u), users_.end());
}

// Cursors are plain pointers as well: one must be unregistered before it is destroyed, or
// beginWrite would call into freed memory.
void Connection::registerCursor(OpenCursor* c)
{
    if (std::find(cursors_.begin(), cursors_.end(), c) == cursors_.end()) cursors_.push_back(c);
}

void Connection::unregisterCursor(OpenCursor* c)
{
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), c), cursors_.end());
}

void Connection::beginWrite()
{
    // Runs over a copy of the list, as a cursor may unregister itself while it is drained.
    for (auto cursors = cursors_; OpenCursor * c : cursors) c->drainCursor();
}

rtl::Variant Connection::hiddenValue(const std::string& paramName)
{
    // The first character is the mark of a hidden parameter. The rest is SYSDATE, USER or CTX:
    // with an attribute, and is compared as it stands, so it must be in upper case.
    const std::string what = paramName.substr(1);
    if (what == "SYSDATE") return rtl::Variant::DateTime(serverNow());
    if (what == "USER") return rtl::Variant(session_.userName);
    // Drops the four characters of the prefix: CTX:HOST leaves HOST.
    const std::string attr = what.substr(4); // CTX:
    if (attr == "SESSION_USER" || attr == "CURRENT_USER" || attr == "CURRENT_SCHEMA") return session_.userName;
    if (attr == "DB_NAME") return session_.dbName;
    if (attr == "OS_USER") return session_.osUser;
    if (attr == "HOST" || attr == "TERMINAL") return session_.host;
    if (attr == "SERVER_HOST") return session_.serverHost;
    if (attr == "IP_ADDRESS") return rtl::Variant("127.0.0.1");
    throw EDatabaseError("SYS_CONTEXT: USERENV parameter " + attr + " is not supported");
}

void Connection::raise(int rc, const std::string& shownSql)
{
    // Message and code are read first, because a later call on the handle, even a successful one,
    // may replace them.
    std::string msg = sqlite3_errmsg(db_);
    int code = sqlite3_extended_errcode(db_);
    // A parked exception is the real cause, and SQLite's error merely its echo. Taking it also
    // clears it, so it cannot be blamed on the next statement.
    if (auto parked = takeParkedError()) {
        try {
            std::rethrow_exception(parked);
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const EDatabaseError& e) {
            // An error that already names its statement, as from a query run inside a routine, is
            // passed on; one without gets the outer statement, with message and code kept.
            if (!e.statement().empty()) throw;
            throw EDatabaseError(e.message(), shownSql, e.code());
        } catch (const std::exception& e) {
            throw EDatabaseError(e.what(), shownSql);
        }
    }
    // The extended code is preferred for its detail; rc serves when the handle reports none.
    fail(msg, shownSql, code ? code : rc);
}

} // namespace db
