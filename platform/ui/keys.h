#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class QKeyEvent;

namespace ui {

// Virtual key codes as the forms' key handlers see them (Windows numbering).
using Word = std::uint16_t;
// The character of a key press; 0 means "consumed".
using KeyChar = char32_t;

constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
               VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
               VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114,
               VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122,
               VK_F12 = 123;

// Modifier keys held with a key.
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

// A menu shortcut: virtual key plus modifier bits.
using ShortCut = std::uint16_t;
constexpr ShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

ShortCut MakeShortCut(Word key, ShiftState shift);
// "Esc", "Enter", "Ins"/"Insert", "Del"/"Delete", "Ctrl+F", "Alt+Enter", "Alt+F4", "F3"... ; 0 when not understood.
ShortCut TextToShortCut(std::string_view text);
std::string ShortCutToText(ShortCut shortCut);

// Translation of Qt key events.
Word VirtualKeyOf(const QKeyEvent& event);
ShiftState ShiftOf(const QKeyEvent& event);
// The character a key press types (13 for Enter, 27 for Esc, 8 for Backspace); 0 when it types none.
KeyChar CharOf(const QKeyEvent& event);
int QtKeyOf(Word vk);

} // namespace ui
