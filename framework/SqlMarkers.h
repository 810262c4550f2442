#pragma once
// The marker lines of the framework's queries: "/* Clausula WHERE */" opens the generated
// condition and "/* Clausula ORDER BY */" the generated ordering. Forms rewrite only what follows
// the last marker. Works on any list of lines with Count(), operator[], Add, Insert and Delete
// (a query's SQL or a string list).
#include <string>
#include <string_view>

namespace framework {

inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

// Index of the last line that contains the marker; 0 when none. A marker on line 0 is thus
// treated as absent, as every form of the framework does.
template <class Lines>
int LastMarkerLine(const Lines& lines, std::string_view marker)
{
    for (int i = int(lines.Count()) - 1; i > 0; --i)
        if (std::string_view(lines[size_t(i)]).find(marker) != std::string_view::npos) return i;
    return 0;
}

template <class Lines>
bool ContainsMarker(const Lines& lines, std::string_view marker)
{
    for (size_t i = 0; i < lines.Count(); ++i)
        if (std::string_view(lines[i]).find(marker) != std::string_view::npos) return true;
    return false;
}

// A column name as a double-quoted identifier, inner double quotes doubled.
std::string QuotedIdentifier(std::string_view name);

// When the WHERE marker line is added in front of a new ordering.
enum class WhereMarkerRule {
    WhenTextHasNone,   // list forms: when no line anywhere holds a WHERE marker
    WhenNoOrderMarker, // detail and consultation forms: when no ORDER BY marker was found after line 0
    Never,             // search dialogs: their text always has both markers
};

// Replaces the generated ordering: deletes the lines from the last ORDER BY marker (after line 0)
// to the end, adds the WHERE marker as the rule says, then the ORDER BY marker and orderByLine.
template <class Lines>
void ReplaceOrderBy(Lines& lines, const std::string& orderByLine, WhereMarkerRule rule)
{
    const bool hasWhere = ContainsMarker(lines, kWhereMarker);
    const int k = LastMarkerLine(lines, kOrderByMarker);
    if (k > 0)
        while (int(lines.Count()) > k) lines.Delete(lines.Count() - 1);
    if ((rule == WhereMarkerRule::WhenTextHasNone && !hasWhere) ||
        (rule == WhereMarkerRule::WhenNoOrderMarker && k == 0))
        lines.Add(kWhereMarker);
    lines.Add(kOrderByMarker);
    lines.Add(orderByLine);
}

// Where the last marker comment outside any parenthesis (and outside literals) starts in a
// statement's text; npos when there is none. A marker inside a wrapped sub-select is not the
// outer statement's.
size_t LastTopLevelMarker(std::string_view sql, std::string_view marker);

// "ORDER BY " + the quoted column, with an optional direction ("ASC", "DESC").
std::string OrderByLine(std::string_view column, std::string_view direction = {});

} // namespace framework
