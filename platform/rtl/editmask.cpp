#include "editmask.h"

#include <vector>

namespace rtl {

namespace {

// One UTF-8 character starting at s[i]; advances i.
std::string_view NextChar(std::string_view s, size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size()) len = s.size() - i;
    const std::string_view c = s.substr(i, len);
    i += len;
    return c;
}

bool IsPlace(char c)
{
    switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
        return true;
    default:
        return false;
    }
}

struct Item {
    bool place;
    std::string_view literal;
};

} // namespace

std::string FormatMaskText(std::string_view editMask, std::string_view value)
{
    // Split the sections on unescaped semicolons.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < editMask.size(); ++i) {
        if (editMask[i] == '\\') {
            ++i;
            continue;
        }
        if (editMask[i] == ';') {
            sections.push_back(editMask.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(editMask.substr(start));
    std::string_view mask = sections[0];
    const bool saveLiterals = sections.size() < 2 || sections[1] != "0";
    std::string_view blank = "_";
    if (sections.size() >= 3 && !sections[2].empty()) {
        size_t p = 0;
        blank = NextChar(sections[2], p);
    }

    bool rightAligned = false;
    if (!mask.empty() && mask[0] == '!') {
        rightAligned = true;
        mask.remove_prefix(1);
    }

    std::vector<Item> items;
    size_t places = 0;
    for (size_t i = 0; i < mask.size();) {
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            ++i;
            items.push_back({false, NextChar(mask, i)});
        } else if (IsPlace(mask[i])) {
            items.push_back({true, {}});
            ++places;
            ++i;
        } else {
            items.push_back({false, NextChar(mask, i)});
        }
    }

    std::vector<std::string_view> chars;
    for (size_t i = 0; i < value.size();) chars.push_back(NextChar(value, i));

    size_t leadingBlanks = 0;
    if (rightAligned && !saveLiterals && chars.size() < places) leadingBlanks = places - chars.size();

    std::string out;
    size_t next = 0;
    for (const Item& item : items) {
        if (item.place) {
            if (leadingBlanks > 0) {
                --leadingBlanks;
                out += blank;
            } else if (next < chars.size()) {
                out += chars[next++];
            } else {
                out += blank;
            }
        } else {
            if (saveLiterals && next < chars.size() && chars[next] == item.literal) ++next;
            out += item.literal;
        }
    }
    for (; next < chars.size(); ++next) out += chars[next];
    return out;
}

} // namespace rtl
