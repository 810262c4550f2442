// What the desktop tests stand on: the steps of a script run in order (a step that waits for a
// window to settle holds the next one back, and a step that opens a modal window lets the next
// ones run inside its loop), and a window counts as active when it has the keyboard.
#include "desktop.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

using namespace desktop;

namespace {

TEST(DesktopScript, AStepThatWaitsHoldsTheNextOneBack)
{
    EnsureApplication();
    std::vector<std::string> ran;
    Script script;
    script.Then(
        "first", [] { return true; },
        [&] {
            ran.push_back("first begins");
            QTest::qWait(300); // as a click waits for its window to come up
            ran.push_back("first ends");
        });
    script.Then(
        "second", [] { return true; }, [&] { ran.push_back("second"); });
    script.Start(std::chrono::seconds(10));
    script.Wait();
    EXPECT_EQ(ran, (std::vector<std::string>{"first begins", "first ends", "second"}));
}

TEST(DesktopScript, NextStepsRunInsideTheModalLoopAStepOpens)
{
    EnsureApplication();
    std::vector<std::string> ran;
    QDialog dialog;
    Script script;
    script.Then(
        "opens", [] { return true; },
        [&] {
            ran.push_back("opens");
            dialog.exec();
            ran.push_back("closed");
        });
    script.Then(
        "inside", [&] { return dialog.isVisible(); },
        [&] {
            ran.push_back("inside");
            dialog.accept();
        });
    script.Start(std::chrono::seconds(10));
    script.Wait();
    EXPECT_EQ(ran, (std::vector<std::string>{"opens", "inside", "closed"}));
}

// The error form is hidden and shown again for each error: the window manager gives it the focus
// back before Qt has seen it leave.
TEST(DesktopWindows, AWindowShownAgainAtOnceIsActiveAgain)
{
    EnsureApplication();
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Active(&window); }, 10000)) << WindowsShown();
    for (int again = 0; again < 3; ++again) {
        window.hide();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Active(&window); }, 10000)) << again << ": " << WindowsShown();
    }
}

} // namespace
