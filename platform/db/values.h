#pragma once
// Layer-internal conversions between rtl::Variant and SQLite values.
#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace db::detail {

// Dates are kept in SQLite as "yyyy-mm-dd hh:nn:ss" (Oracle DATE: whole seconds).
std::string isoDateTime(rtl::TDateTime value);

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" without allocating; false for anything else.
bool parseIsoDateTime(std::string_view s, rtl::TDateTime& out);

rtl::Variant fromSqlite(sqlite3_value* v);
rtl::Variant columnValue(sqlite3_stmt* st, int col);

// A bound text may not hold a NUL (errors.h); binary values may. Raises with the statement shown.
void refuseNul(const rtl::Variant& v, const std::string& shownSql);

// Oracle stores an empty text as null, so empty strings and blobs bind as null.
void bindVariant(sqlite3_stmt* st, int index, const rtl::Variant& v);
void resultVariant(sqlite3_context* ctx, const rtl::Variant& v);

// A number as Oracle turns it into text (no exponent for ordinary values, ".5" for 0.5).
std::string numberText(double d);

} // namespace db::detail
