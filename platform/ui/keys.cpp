/*
 * Converts keys between Windows-numbered virtual codes, Qt key numbers and shortcut text such as
 * Ctrl+F. Two tables hold the named keys and are searched from the top, so row order decides the
 * answer when a key occurs twice; letters, digits and F1 to F12 are computed by offset after the
 * table search fails. A shortcut packs the virtual code into the low byte and the modifiers into
 * the high bits. No state is kept, and 0 or an empty string reports a key without a counterpart.
 */
#include "ui/keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <cctype>
#include <utility>

namespace ui {

namespace {

struct KeyName {
    Word vk;
    const char* name;
};

// First name of a key is the one written back.
const KeyName kNames[] = {
    {VK_BACK, "BkSp"},  {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},       {VK_RETURN, "Enter"}, {VK_RETURN, "Return"},
    {VK_ESCAPE, "Esc"}, {VK_ESCAPE, "Escape"},  {VK_SPACE, "Space"},   {VK_PRIOR, "PgUp"},   {VK_NEXT, "PgDn"},
    {VK_END, "End"},    {VK_HOME, "Home"},      {VK_LEFT, "Left"},     {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},     {VK_INSERT, "Insert"}, {VK_DELETE, "Del"},   {VK_DELETE, "Delete"},
};

std::string lower(std::string_view s)
{
    std::string r(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return r;
}

// Ignores case and gives 0 for an unknown name. The one-character test comes before the function
// keys, so "f" is the letter F while "f5" becomes 112 + 5 - 1 = 116.
Word keyOfName(std::string_view name)
{
    const std::string l = lower(name);
    for (const auto& k : kNames)
        if (l == lower(k.name)) return k.vk;
    if (l.size() == 1) {
        const char c = char(std::toupper(static_cast<unsigned char>(l[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return Word(c);
    }
    if (l.size() >= 2 && l[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < l.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(l[i]))) return 0;
            n = n * 10 + (l[i] - '0');
        }
        if (n >= 1 && n <= 12) return Word(VK_F1 + n - 1);
    }
    return 0;
}

} // namespace

// The ss and sc bits are ordered differently (ssAlt is below ssCtrl, scAlt above scCtrl), so each
// is mapped singly and not shifted. Ctrl with F4 gives 0x73 | 0x4000 = 0x4073.
ShortCut MakeShortCut(Word key, ShiftState shift)
{
    ShortCut s = key & 0xFF;
    if (shift & ssShift) s |= scShift;
    if (shift & ssCtrl) s |= scCtrl;
    if (shift & ssAlt) s |= scAlt;
    return s;
}

ShortCut TextToShortCut(std::string_view text)
{
    ShortCut mods = 0;
    std::string_view rest = text;
    for (;;) {
        const auto plus = rest.find('+');
        // A plus sign at the very end is not taken as a separator, so "Ctrl+" stays whole and
        // fails as a key name below.
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        const std::string mod = lower(rest.substr(0, plus));
        if (mod == "ctrl") mods |= scCtrl;
        else if (mod == "alt") mods |= scAlt;
        else if (mod == "shift") mods |= scShift;
        else return 0;
        rest = rest.substr(plus + 1);
    }
    const Word key = keyOfName(rest);
    // Modifiers without a known key give 0, never a bare modifier value.
    return key ? ShortCut(key | mods) : 0;
}

// Modifiers are written in a fixed order, so "Ctrl+Shift+F" comes back as "Shift+Ctrl+F";
// TextToShortCut reads both to the same value. A key without a name gives an empty text even when
// modifier bits are set.
std::string ShortCutToText(ShortCut s)
{
    const Word key = s & 0xFF;
    std::string name;
    for (const auto& k : kNames)
        if (k.vk == key) {
            name = k.name;
            break;
        }
    if (name.empty()) {
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = std::string(1, char(key));
        else if (key >= VK_F1 && key <= VK_F12) name = "F" + std::to_string(key - VK_F1 + 1);
        else return {};
    }
    std::string r;
    if (s & scShift) r += "Shift+";
    if (s & scCtrl) r += "Ctrl+";
    if (s & scAlt) r += "Alt+";
    return r + name;
}

namespace {
// Read in both directions. Where two Qt keys share a virtual code, QtKeyOf returns the upper one,
// so Key_Tab must stay before Key_Backtab and Key_Return before Key_Enter.
const std::pair<int, Word> kQtKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},   {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},   {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};
}

Word VirtualKeyOf(const QKeyEvent& e)
{
    const int k = e.key();
    for (const auto& [q, vk] : kQtKeys)
        if (q == k) return vk;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return Word('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return Word('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return Word(VK_F1 + (k - Qt::Key_F1));
    return 0;
}

int QtKeyOf(Word vk)
{
    for (const auto& [q, v] : kQtKeys)
        if (v == vk) return q;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    return 0;
}

ShiftState ShiftOf(const QKeyEvent& e)
{
    ShiftState s = 0;
    const auto m = e.modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

KeyChar CharOf(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0; // moves the focus; no character reaches the handlers
    default:
        break;
    }
    const QString t = e.text();
    if (t.isEmpty()) return 0;
    // UCS-4 joins a surrogate pair into one character; if the event carries longer text, only its
    // first character is reported.
    const auto ucs = t.toUcs4();
    return ucs.isEmpty() ? 0 : KeyChar(ucs.front());
}

} // namespace ui
