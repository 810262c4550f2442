#pragma once
#include "ui/component.h"

namespace ui {

// The screen cursor shown over every window of the module.
namespace Screen {
void SetCursor(Cursor c);
Cursor GetCursor();
} // namespace Screen

// Shows the hourglass while alive; the default cursor comes back also when an error leaves
// the scope.
class HourGlass {
public:
    explicit HourGlass(Cursor c = Cursor::HourGlass) { Screen::SetCursor(c); }
    ~HourGlass() { Screen::SetCursor(Cursor::Default); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

} // namespace ui
