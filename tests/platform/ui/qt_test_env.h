#pragma once
// Test support for widget tests: the test program plays the host and creates the
// QApplication (offscreen); each test gets a scripted desktop and a fresh application object.
#include "ui/application.h"
#include "ui/form.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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

// What a rendered picture shows, for tests that look at pixels. Areas are in the picture's
// coordinates; "ink" is a pixel that differs clearly from the area's most common colour.

// The widget's rectangle in the coordinates of a picture of the form (Form::grab).
QRect AreaOf(const QWidget* w, const QWidget* form);
// The smallest rectangle holding the ink of the area (null when there is none).
QRect InkBox(const QImage& image, const QRect& area);
// Runs of rows with ink, top to bottom: one per line of text.
std::vector<std::pair<int, int>> InkRows(const QImage& image, const QRect& area);
// Pixels of the area within tol of colour c on every channel.
int CountNear(const QImage& image, const QRect& area, const QColor& c, int tol = 40);

} // namespace uitest
