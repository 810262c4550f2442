#pragma once
// Typing numbers: which characters an edit over a number takes, and the number a typed text
// holds. The data-aware edits and the grids' cell editors use them for numeric fields.
#include "ui/keys.h"

#include <string_view>

namespace ui {

// The character a numeric edit takes for a typed one: digits and the sign as they are; "," and
// "." both stand for the decimal separator of the format settings (and give it) when decimals
// are allowed. Control characters (Backspace, Ctrl+C...) pass. 0 when the character is refused.
KeyChar NumericKey(KeyChar k, bool decimals);

// The number a text holds: its digits and its first decimal separator, in order, read after a
// leading "0"; negative when the text starts with "-". Letters, blanks and thousands
// separators are ignored; an empty text reads 0.
double NumericValue(std::string_view text);

} // namespace ui
