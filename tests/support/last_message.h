#pragma once
// The last message a test's scripted desktop showed, checked before it is read.
#include "ui/scripted.h"

#include <gtest/gtest.h>

namespace shown {

// Fails the test at the caller's line when no message was shown, and then gives an empty record,
// so that the checks after it fail one by one instead of a null pointer ending the test program.
inline const ui::ScriptedDesktop::Shown& LastMessage(const ui::ScriptedDesktop& desk, const char* file, int line)
{
    if (const ui::ScriptedDesktop::Shown* m = desk.lastMessage()) return *m;
    ADD_FAILURE_AT(file, line) << "no message was shown";
    static const ui::ScriptedDesktop::Shown none = [] {
        ui::ScriptedDesktop::Shown s;
        s.kind = ui::ScriptedDesktop::Kind::Message;
        return s;
    }();
    return none;
}

} // namespace shown

#define LAST_MESSAGE(desk) ::shown::LastMessage((desk), __FILE__, __LINE__)
