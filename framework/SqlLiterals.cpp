/*
 * Turns a value typed into a filter into SQL text. FieldLiteral chooses the form by field class
 * and relies on the other functions for quoting, the number test and the date.
 */
#include "framework/SqlLiterals.h"

#include "rtl/datetime.h"

#include <cctype>

namespace framework {

std::string QuotedLiteral(std::string_view text)
{
    // O'Brien becomes 'O''Brien', and empty text becomes ''.
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

bool IsPlainNumber(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int digits = 0, points = 0;
    // "-3", ".5" and "5." pass; "+", "1.2.3", "1,5" and "1e5" do not.
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) ++digits;
        else if (text[i] == '.' && ++points == 1) continue;
        else return false;
    }
    return digits > 0;
}

std::string DateLiteral(const std::string& text)
{
    // FormatDateTime writes "/" as the settings' date separator.
    return "TO_DATE('" + rtl::FormatDateTime("dd/mm/yyyy", rtl::StrToDate(text)) + "', 'DD-MM-YYYY')";
}

std::string FieldLiteral(db::FieldType type, const std::string& text)
{
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        return QuotedLiteral(text);
    case db::FieldType::DateTime:
        return DateLiteral(text);
    default:
        // Text goes in without quotes only after the number test.
        return IsPlainNumber(text) ? text : QuotedLiteral(text);
    }
}

} // namespace framework
