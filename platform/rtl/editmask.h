#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// One element of an edit mask.
struct MaskItem {
    enum class Kind : char { Place, Literal, Upper, Lower, AsTyped };
    Kind kind;
    char place = 0;      // of a place: the mask character 0 9 # L l A a C c
    std::string literal; // of a literal: one UTF-8 character
};

// An edit mask "mask[;save-literals[;blank]]" taken apart. In the mask, 0 9 # L l A a C c
// each take one character of the value; "\x" is the literal x; "_" is a literal blank
// (a space); ">" upper-cases what follows, "<" lower-cases it, "<>" ends either; a "!"
// aligns the value to the right. Any other character is a literal. Save-literals "0" means
// the value holds only the characters for the places. The blank character marks a place
// without a value ('_' when the mask names none).
struct MaskLayout {
    std::vector<MaskItem> items;
    size_t places = 0;
    bool rightAligned = false;
    bool saveLiterals = true;
    std::string blank = "_";
};

MaskLayout ParseEditMask(std::string_view editMask);

// Formats a value with an edit mask. With a "!" the value fills the places from the right,
// blanks taking the leading places it does not fill. With save-literals the value's own
// literals are skipped where the mask has them. Places left without a value character get
// the blank character. Characters of the value beyond the mask are kept at the end.
std::string FormatMaskText(std::string_view editMask, std::string_view value);

} // namespace rtl
