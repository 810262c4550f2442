#include "framework/SqlMarkers.h"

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

} // namespace framework
