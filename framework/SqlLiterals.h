#pragma once
// Values that the filters place in SQL text: every value is a literal, never SQL of its own.
#include "db/query.h"

#include <string>
#include <string_view>

namespace framework {

// 'text' with every inner single quote doubled.
std::string QuotedLiteral(std::string_view text);

// An optional sign, at least one digit and at most one decimal point.
bool IsPlainNumber(std::string_view text);

// A date typed in the short date format, as TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY') (the slashes
// of the date written are the format settings' date separator). Raises rtl::EConvertError when the text is
// not a date.
std::string DateLiteral(const std::string& text);

// The literal of a value compared with a column, by the class of the column's field: a string
// column quoted, a date column as DateLiteral, any other column the number as typed or, when it
// is not one, quoted.
std::string FieldLiteral(db::FieldType type, const std::string& text);

} // namespace framework
