/*
 * Builds the quoted ordering line and finds a marker comment in a statement by reading it as
 * tokens. Counting parentheses keeps markers of nested selects out of the result.
 */
#include "framework/SqlMarkers.h"

#include "db/errors.h"
#include "db/sqltranslate.h"

namespace framework {

std::string QuotedIdentifier(std::string_view name)
{
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"') q += '"';
    }
    return q + "\"";
}

std::string OrderByLine(std::string_view column, std::string_view direction)
{
    std::string line = "ORDER BY " + QuotedIdentifier(column);
    if (!direction.empty()) line += " " + std::string(direction);
    return line;
}

size_t LastTopLevelMarker(std::string_view sql, std::string_view marker)
{
    std::vector<db::sql::Token> tokens;
    try {
        tokens = db::sql::tokenize(sql);
    } catch (const db::EDatabaseError&) {
        // Text that cannot be read as tokens fails on opening anyway; the plain search serves.
        return sql.rfind(marker);
    }
    size_t found = std::string_view::npos;
    int depth = 0;
    for (const db::sql::Token& t : tokens) {
        if (t.type == db::sql::TokenType::Op) {
            // A stray ")" leaves depth at 0, so markers after it still count.
            if (t.text == "(") ++depth;
            else if (t.text == ")" && depth > 0) --depth;
        } else if (t.type == db::sql::TokenType::Comment && depth == 0) {
            const size_t at = t.text.find(marker);
            // The pointer difference is an offset into sql only because token text is a view of
            // sql itself. Later matches overwrite found, so the last one wins.
            if (at != std::string_view::npos) found = size_t(t.text.data() - sql.data()) + at;
        }
    }
    return found;
}

} // namespace framework
