#pragma once
// The criterion a person writes in the expression filter goes into the list's statement. It may
// hold only what the filter's buttons write: comparisons of known columns with literals, LIKE,
// BETWEEN ... AND, IS NULL, AND, OR and balanced parentheses. Anything else (a sub-select,
// a comment, a semicolon, a function, a column compared with a column) is refused, so that a
// criterion can neither lift the caller's own restriction nor read other tables.
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// Empty when the criterion is acceptable (blank text included); otherwise what is wrong, for
// the person. Column names are compared exactly, as double-quoted names are.
std::string CriterionProblem(std::string_view criterion, const std::vector<std::string>& columns);

} // namespace framework
