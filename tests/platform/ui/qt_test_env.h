#pragma once
// Test support for widget tests: the test program plays the host and creates the
// QApplication (offscreen); each test gets a scripted desktop and a fresh application object.
#include "ui/application.h"
#include "ui/form.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace uitest {

// Makes sure the QApplication exists (offscreen).
void EnsureQApplication();

// Base fixture: a scripted desktop, an application object whose exception handler records
// the messages of the errors that reached it.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows a form and makes its window the active one, as a person's click would.
    static void ShowActive(ui::Form* f);
    static void Activate(ui::Form* f);
    static void ProcessEvents();

    std::unique_ptr<ui::ScriptedDesktop> desk;
    std::vector<std::string> errors; // messages that reached the application's handler
};

} // namespace uitest
