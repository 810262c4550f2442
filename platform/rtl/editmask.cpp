/*
 * Parses an edit mask into a list of items and uses that list to lay a stored value out for
 * display. ParseEditMask splits the mask into its sections and turns the first into places,
 * literals and case marks. FormatMaskText then walks the items, filling places from the value and
 * writing the literals between them.
 */
#include "editmask.h"

#include "utf8.h"

namespace rtl {

namespace {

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

MaskItem Literal(std::string_view c) { return {MaskItem::Kind::Literal, 0, std::string(c)}; }

} // namespace

MaskLayout ParseEditMask(std::string_view editMask)
{
    // The sections split on unescaped semicolons.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < editMask.size(); ++i) {
        // Steps over the escaped character, so "\;" stays inside its section.
        if (editMask[i] == '\\') {
            ++i;
            continue;
        }
        if (editMask[i] == ';') {
            sections.push_back(editMask.substr(start, i - start));
            start = i + 1;
        }
    }
    // Runs even for an empty mask, so sections[0] exists below.
    sections.push_back(editMask.substr(start));

    MaskLayout m;
    m.saveLiterals = sections.size() < 2 || sections[1] != "0";
    if (sections.size() >= 3 && !sections[2].empty()) {
        size_t p = 0;
        m.blank = Utf8Next(sections[2], p);
    }

    const std::string_view mask = sections[0];
    for (size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        // A lone backslash at the end has nothing to escape and falls through to the last branch
        // as a literal.
        if (c == '\\' && i + 1 < mask.size()) {
            ++i;
            m.items.push_back(Literal(Utf8Next(mask, i)));
        } else if (IsPlace(c)) {
            m.items.push_back({MaskItem::Kind::Place, c, {}});
            ++m.places;
            ++i;
        } else if (c == '!') {
            m.rightAligned = true;
            ++i;
        } else if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
            m.items.push_back({MaskItem::Kind::AsTyped, 0, {}});
            i += 2;
        } else if (c == '>' || c == '<') {
            m.items.push_back({c == '>' ? MaskItem::Kind::Upper : MaskItem::Kind::Lower, 0, {}});
            ++i;
        } else if (c == '_') {
            m.items.push_back(Literal(" "));
            ++i;
        } else {
            m.items.push_back(Literal(Utf8Next(mask, i)));
        }
    }
    return m;
}

std::string FormatMaskText(std::string_view editMask, std::string_view value)
{
    const MaskLayout m = ParseEditMask(editMask);

    std::vector<std::string_view> chars;
    for (size_t i = 0; i < value.size();) chars.push_back(Utf8Next(value, i));

    size_t leadingBlanks = 0;
    // With "!(99) 00;0;_" and "123" there are 4 places for 3 characters, so one blank goes first
    // and the result is "(_1) 23".
    if (m.rightAligned && !m.saveLiterals && chars.size() < m.places) leadingBlanks = m.places - chars.size();

    std::string out;
    size_t next = 0;
    for (const MaskItem& item : m.items) {
        if (item.kind == MaskItem::Kind::Place) {
            if (leadingBlanks > 0) {
                --leadingBlanks;
                out += m.blank;
            } else if (next < chars.size()) {
                out += chars[next++];
            } else {
                out += m.blank;
            }
        } else if (item.kind == MaskItem::Kind::Literal) {
            // A value stored with its literals already holds this one, so it is skipped to avoid
            // writing it twice. A value without them does not match and is laid out normally.
            if (m.saveLiterals && next < chars.size() && chars[next] == item.literal) ++next;
            out += item.literal;
        }
    }
    // Characters beyond the last place are appended, so a value too long for the mask is not cut.
    for (; next < chars.size(); ++next) out += chars[next];
    return out;
}

} // namespace rtl
