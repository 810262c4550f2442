/*
 * Converts values between rtl::Variant and SQLite, with date-times travelling as fixed-width text,
 * and formats numbers as text. Binding a parameter and returning a function result follow the same
 * rules. Reading goes by SQLite's storage class, so a stored date comes back as a string, which
 * parseIsoDateTime can turn into a date-time. The last part is separate: a process-wide pool,
 * guarded by a mutex, that recycles the row store's memory chunks.
 */
#include "db/values.h"
#include "db/errors.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace db::detail {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. 1970-01-01 becomes year 1969, day 306, and the result is 0.
    y -= m <= 2;
    // Rounds down for negative years too: year -1 lies in era -1, where plain division would give
    // 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March is month 0 and February month 11; (153 * month + 2) / 5 gives the days before a month,
    // for April 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// The date of a count of days from 1970-01-01 (not before the year 1).
void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = z / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, and without it the year would come out as 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the month formula of daysFromCivil: day 306 gives month 10, which is January, and
    // day 1 of it.
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Comes to -25569, so 1970-01-01 is day 25569 of the date-time.
const long long kEpochDays = daysFromCivil(1899, 12, 30); // day 0 of the date-time

} // namespace

std::string isoDateTime(rtl::TDateTime value)
{
    // Truncate to the second, as the database keeps whole seconds.
    long long ms = rtl::DateTimeToMSecs(value);
    // Rounds down on both sides of zero: -1500 ms becomes -2 s, where plain division would give
    // -1, a later second than the value lies in.
    long long secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int y, mo, d, h, mi, se;
    if (secs >= 0 && secs < 2958466LL * 86400) { // from 1899-12-30 to the year 9999: by arithmetic alone
        civilFromDays(secs / 86400 + kEpochDays, y, mo, d);
        const long long sod = secs % 86400;
        h = int(sod / 3600), mi = int(sod / 60 % 60), se = int(sod % 60);
    } else {
        rtl::TDateTime t = rtl::MSecsToDateTime(secs * 1000);
        rtl::DateParts dp = rtl::DecodeDate(t);
        rtl::TimeParts tp = rtl::DecodeTime(t);
        y = dp.year, mo = dp.month, d = dp.day, h = tp.hour, mi = tp.minute, se = tp.second;
        char b[40];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, se);
        return b;
    }
    // Exactly 19 characters without a terminator, so the length is passed when the string is made.
    // The range check above keeps the year to four digits, written as two pairs.
    char b[19];
    auto two = [&](int at, int v) {
        b[at] = char('0' + v / 10);
        b[at + 1] = char('0' + v % 10);
    };
    two(0, y / 100);
    two(2, y % 100);
    b[4] = '-';
    two(5, mo);
    b[7] = '-';
    two(8, d);
    b[10] = ' ';
    two(11, h);
    b[13] = ':';
    two(14, mi);
    b[16] = ':';
    two(17, se);
    return std::string(b, 19);
}

bool parseIsoDateTime(std::string_view s, rtl::TDateTime& out)
{
    auto digits = [&](size_t at, size_t n, int& v) {
        v = 0;
        for (size_t k = 0; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(s[at + k]);
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    // Must come before the other tests: they and digits index into s without checking its length.
    if (s.size() != 10 && s.size() != 19) return false;
    if (s[4] != '-' || s[7] != '-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d)) return false;
    if (s.size() == 19 &&
        (s[10] != ' ' || s[13] != ':' || s[16] != ':' || !digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, se)))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The leap day is added as 0 or 1, so February 29 passes in 2000 but not in 1900.
    if (d > mdays[mo - 1] + (mo == 2 && leap)) return false;
    // Whole days plus the fraction of a day: "1900-01-01 12:00:00" gives 2.5. out is left alone
    // when parsing fails.
    out = double(daysFromCivil(y, unsigned(mo), unsigned(d)) - kEpochDays) + double(h * 3600 + mi * 60 + se) / 86400.0;
    return true;
}

rtl::Variant fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return rtl::Variant(int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return rtl::Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return rtl::Variant(
            std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        int n = sqlite3_value_bytes(v);
        return rtl::Variant::Blob(std::string(static_cast<const char*>(p), size_t(n)));
    }
    default:
        return {};
    }
}

// col counts from 0 and a row must be current. Text and blobs are copied out, because SQLite's
// pointers do not survive the next step or reset.
rtl::Variant columnValue(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return rtl::Variant(int64_t(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return rtl::Variant(sqlite3_column_double(st, col));
    case SQLITE_TEXT:
        return rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                        size_t(sqlite3_column_bytes(st, col))));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(st, col);
        int n = sqlite3_column_bytes(st, col);
        return rtl::Variant::Blob(std::string(static_cast<const char*>(p), size_t(n)));
    }
    default:
        return {};
    }
}

void refuseNul(const rtl::Variant& v, const std::string& shownSql)
{
    if (v.type() == rtl::Variant::Type::String && v.stringValue().find('\0') != std::string::npos)
        throw EDatabaseError(kCaractereNulo, shownSql);
}

void bindVariant(sqlite3_stmt* st, int index, const rtl::Variant& v)
{
    using T = rtl::Variant::Type;
    switch (v.type()) {
    case T::Null:
        sqlite3_bind_null(st, index);
        break;
    case T::Bool:
        sqlite3_bind_int64(st, index, v.toBool() ? 1 : 0);
        break;
    case T::Int:
        sqlite3_bind_int64(st, index, v.intValue());
        break;
    case T::Double:
        sqlite3_bind_double(st, index, v.doubleValue());
        break;
    case T::String: {
        const std::string& s = v.stringValue();
        if (s.empty()) sqlite3_bind_null(st, index);
        else sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case T::DateTime: {
        std::string s = isoDateTime(v.toDateTime());
        // s ends with this case, so SQLite is told to take its own copy of the bytes.
        sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case T::Blob: {
        const std::string& s = v.blob();
        if (s.empty()) sqlite3_bind_null(st, index);
        else sqlite3_bind_blob(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The cases mirror bindVariant. Change both together, or a function's result would be stored
// differently from the same value bound as a parameter.
void resultVariant(sqlite3_context* ctx, const rtl::Variant& v)
{
    using T = rtl::Variant::Type;
    switch (v.type()) {
    case T::Null:
        sqlite3_result_null(ctx);
        break;
    case T::Bool:
        sqlite3_result_int64(ctx, v.toBool() ? 1 : 0);
        break;
    case T::Int:
        sqlite3_result_int64(ctx, v.intValue());
        break;
    case T::Double:
        sqlite3_result_double(ctx, v.doubleValue());
        break;
    case T::String: {
        const std::string& s = v.stringValue();
        if (s.empty()) sqlite3_result_null(ctx);
        else sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case T::DateTime: {
        std::string s = isoDateTime(v.toDateTime());
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case T::Blob: {
        const std::string& s = v.blob();
        if (s.empty()) sqlite3_result_null(ctx);
        else sqlite3_result_blob(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

std::string numberText(double d)
{
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "~" : "-~";
    // Whole numbers go through an integer because %.15g would print 1e15 with an exponent. The
    // limit keeps the cast within the range of long long.
    if (d == std::floor(d) && std::fabs(d) < 1e18) {
        char b[32];
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(d));
        return b;
    }
    char b[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3 and ends up as ".3". Very small
    // values keep their exponent, such as 1e-05.
    std::snprintf(b, sizeof b, "%.15g", d);
    std::string s = b;
    if (s.find('e') != std::string::npos) return s;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

} // namespace db::detail

// ---- chunk pool of the row store
#include "db/rowstore.h"

#include <mutex>

namespace db::detail {

namespace {
std::mutex poolMutex;
bool poolGone = false; // stores destroyed after the pool free their chunks directly
struct Pool {
    std::vector<char*> chunks;
    ~Pool()
    {
        for (char* c : chunks) delete[] c;
        chunks.clear();
        poolGone = true;
    }
};
// Built on first use; takeChunk and giveChunk call it while holding poolMutex.
std::vector<char*>& pool()
{
    static Pool p;
    return p.chunks;
}
constexpr size_t PoolLimit = 256; // 64 MB kept at most
} // namespace

// The caller owns the chunk until giveChunk. A recycled one still holds its old bytes, so the
// contents must not be relied on.
char* takeChunk()
{
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        // poolGone is tested first, because pool() must not be touched once its vector is
        // destroyed.
        if (!poolGone && !pool().empty()) {
            char* c = pool().back();
            pool().pop_back();
            return c;
        }
    }
    return new char[ChunkSize];
}

// Takes ownership; the chunk must have been allocated with new char[] and be ChunkSize long, since
// it may be handed out again.
void giveChunk(char* chunk)
{
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (!poolGone && pool().size() < PoolLimit) {
            pool().push_back(chunk);
            return;
        }
    }
    delete[] chunk;
}

} // namespace db::detail
