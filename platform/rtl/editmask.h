#pragma once
#include <string>
#include <string_view>

namespace rtl {

// Formats a value with an edit mask "mask[;save-literals[;blank]]".
// Mask characters: 0 9 # L l A a C c take one character of the value each; "\x" is the
// literal x; any other character is a literal. A leading "!" aligns the value to the right,
// blanks taking the leading places it does not fill. Save-literals "0" means the value holds
// only the characters for the places; otherwise the value's own literals are skipped where
// the mask has them. Places left without a value character get the blank character ('_' by
// default). Characters of the value beyond the mask are kept at the end.
std::string FormatMaskText(std::string_view editMask, std::string_view value);

} // namespace rtl
