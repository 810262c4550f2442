/*
 * Reads stored cells as the type of their field asks, since a cell's own kind can differ from the
 * declared column type. typeFromDecl derives the field type from the declaration, and cellValue,
 * cellString and cellDisplay then turn a cell into a variant, plain text or formatted text,
 * sharing cellDouble and cellDateTime for the conversions. typeOfVariant and convertTo apply
 * matching rules to values that do not come from a cell. Text that does not fit the wanted type
 * raises EConvertError.
 */
#include "db/cells.h"
#include "db/values.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/strings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace db::detail {

namespace {

[[noreturn]] void notNumber(std::string_view s, const char* what)
{
    throw rtl::EConvertError("'" + std::string(s) + "' is not a valid " + what);
}

// Numbers the database returns as text are written with a dot.
double textToDouble(std::string_view s)
{
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string t(s);
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(t.c_str(), &end);
    while (end && *end == ' ') ++end;
    // Trailing spaces have been passed over by now, so "12.5 " gives 12.5, while "12x" stops at
    // the x and is refused.
    if (t.empty() || !end || *end) notNumber(s, "floating point value");
    return d;
}

} // namespace

FieldType typeFromDecl(const char* decl, int& size)
{
    size = 0;
    if (!decl || !*decl) return FieldType::Unknown;
    std::string d = rtl::UpperCase(decl);
    // atoi stops at the first character that is no digit: VARCHAR2(30) gives 30 and NUMBER(10,2)
    // gives 10.
    if (auto p = d.find('('); p != std::string::npos) size = std::atoi(d.c_str() + p + 1);
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    if (has("INT")) return FieldType::Integer;
    if (d.rfind("DATE", 0) == 0 || has("TIMESTAMP") || has("DATETIME")) return FieldType::DateTime;
    // Tested before LONG, so that LONG RAW becomes a blob and a plain LONG a memo.
    if (has("BLOB") || has("RAW") || has("BFILE")) return FieldType::Blob;
    if (has("CLOB") || d == "LONG") return FieldType::Memo;
    if (has("CHAR") || has("TEXT")) return FieldType::String;
    if (has("NUMBER") || has("NUMERIC") || has("DECIMAL") || has("REAL") || has("FLOA") || has("DOUB"))
        return FieldType::Float;
    return FieldType::String;
}

// Checks the shape alone, not the ranges: month 99 passes, so a match does not prove a valid date.
bool looksLikeIsoDateTime(std::string_view s)
{
    if (s.size() != 19) return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i]) return false;
    }
    return true;
}

// Null reads as 0, so a caller that must tell null from zero has to look at the kind first.
double cellDouble(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null:
        return 0.0;
    case Cell::Int:
        return double(c.i);
    case Cell::Real:
        return c.d;
    default:
        return textToDouble(c.bytes());
    }
}

// Numbers are taken directly as day values. Text is tried in the ISO form first and then in the
// form TryStrToDateTime accepts, before it is refused.
rtl::TDateTime cellDateTime(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null:
        return 0.0;
    case Cell::Int:
        return double(c.i);
    case Cell::Real:
        return c.d;
    default: {
        rtl::TDateTime t;
        if (parseIsoDateTime(c.bytes(), t)) return t;
        std::string s(c.bytes());
        if (rtl::TryIsoToDateTime(s, t) || rtl::TryStrToDateTime(s, t)) return t;
        throw rtl::EConvertError("'" + s + "' is not a valid date and time");
    }
    }
}

rtl::Variant cellValue(const Cell& c, FieldType t)
{
    if (c.kind == Cell::Null) return {};
    switch (t) {
    case FieldType::Integer:
        if (c.kind == Cell::Int) return rtl::Variant(c.i);
        // nearbyint follows the current rounding mode, by default half to even: 2.5 becomes 2 and
        // 3.5 becomes 4.
        return rtl::Variant(int64_t(std::nearbyint(cellDouble(c))));
    case FieldType::Float:
        return rtl::Variant(cellDouble(c));
    case FieldType::DateTime:
        return rtl::Variant::DateTime(cellDateTime(c));
    case FieldType::Blob:
        return rtl::Variant::Blob(
            std::string(c.kind == Cell::Text || c.kind == Cell::Blob ? c.bytes() : std::string_view()));
    default:
        // For text, memo and unknown fields the stored kind decides, so a number kept in a text
        // column stays a number here.
        switch (c.kind) {
        case Cell::Int:
            return rtl::Variant(c.i);
        case Cell::Real:
            return rtl::Variant(c.d);
        default:
            return rtl::Variant(std::string(c.bytes()));
        }
    }
}

std::string cellString(const Cell& c, FieldType t)
{
    if (c.kind == Cell::Null) return {};
    switch (t) {
    case FieldType::Integer:
        return rtl::IntToStr(c.kind == Cell::Int ? c.i : int64_t(std::nearbyint(cellDouble(c))));
    case FieldType::Float:
        return rtl::FloatToStr(cellDouble(c));
    case FieldType::DateTime:
        return rtl::DateTimeToStr(cellDateTime(c));
    default:
        switch (c.kind) {
        case Cell::Int:
            return rtl::IntToStr(c.i);
        case Cell::Real:
            return rtl::FloatToStr(c.d);
        default:
            return std::string(c.bytes());
        }
    }
}

// The display format counts for numbers and dates only; other types, and fields without a format,
// show the same text as cellString.
std::string cellDisplay(const Field& f, const Cell& c)
{
    if (c.kind == Cell::Null) return {};
    if (!f.DisplayFormat().empty()) {
        if (f.DataType() == FieldType::Float || f.DataType() == FieldType::Integer)
            return rtl::FormatFloat(f.DisplayFormat(), cellDouble(c));
        if (f.DataType() == FieldType::DateTime) return rtl::FormatDateTime(f.DisplayFormat(), cellDateTime(c));
    }
    return cellString(c, f.DataType());
}

FieldType typeOfVariant(const rtl::Variant& v)
{
    switch (v.type()) {
    case rtl::Variant::Type::Bool:
    case rtl::Variant::Type::Int:
        return FieldType::Integer;
    case rtl::Variant::Type::Double:
        return FieldType::Float;
    case rtl::Variant::Type::String:
        return FieldType::String;
    case rtl::Variant::Type::DateTime:
        return FieldType::DateTime;
    case rtl::Variant::Type::Blob:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

rtl::Variant convertTo(FieldType t, const rtl::Variant& v)
{
    if (v.isNull()) return {};
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return rtl::Variant(v.toString());
    case FieldType::Integer:
        return rtl::Variant(v.toInt64());
    case FieldType::Float:
        return rtl::Variant(v.toDouble());
    case FieldType::DateTime: {
        // ISO text is tried first, so that its reading does not depend on the variant's own date
        // conversion, which handles the rest.
        if (v.type() == rtl::Variant::Type::String) {
            rtl::TDateTime d;
            if (rtl::TryIsoToDateTime(v.stringValue(), d)) return rtl::Variant::DateTime(d);
        }
        return rtl::Variant::DateTime(v.toDateTime());
    }
    case FieldType::Blob:
        return rtl::Variant::Blob(v.blob());
    default:
        return v;
    }
}

} // namespace db::detail
