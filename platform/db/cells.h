#pragma once
// Layer-internal: reading stored cells as the field types see them, and the type rules that
// fields and parameters share.
#include "db/field.h"
#include "db/rowstore.h"

#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <string>
#include <string_view>

namespace db::detail {

// Declared column types as the Oracle driver maps them (numbers are floating point unless
// declared integer); size gets the declared length of text columns.
FieldType typeFromDecl(const char* decl, int& size);
bool looksLikeIsoDateTime(std::string_view s);

double cellDouble(const Cell& c);
rtl::TDateTime cellDateTime(const Cell& c);
rtl::Variant cellValue(const Cell& c, FieldType t);
std::string cellString(const Cell& c, FieldType t);
std::string cellDisplay(const Field& f, const Cell& c);

FieldType typeOfVariant(const rtl::Variant& v);
rtl::Variant convertTo(FieldType t, const rtl::Variant& v);

} // namespace db::detail
