#pragma once
// Tests that use the module as a person does: its real windows on a real X display with a
// window manager (xsession.sh), a click landing on whatever widget is under the point, keys
// going to whatever has the focus, modal windows running their own loops. Nothing is scripted
// behind the windows' backs: a window that comes up behind another, or that a modal window
// blocks, fails the step that needs it.
#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

// The QApplication on the display the session gives (xcb).
void EnsureApplication();

// The visible top-level window of this object name (nullptr when there is none).
QWidget* Window(const QString& name);
// The widget of this object name inside a window (nullptr when there is none).
template <class T = QWidget>
T* Find(QWidget* window, const QString& name)
{
    return window ? window->findChild<T*>(name) : nullptr;
}
// True when the window is on screen, mapped and has the keyboard focus of the window system.
bool Active(QWidget* window);

// A click as a person makes it, at a point of target (its middle by default): the widget on
// screen under that point gets it, after its window was activated as the window manager does
// on a click. Records a failure and returns false when another widget covers the point or the
// window cannot be activated.
bool Click(QWidget* target, QPoint at = QPoint(-1, -1));
// Typing and keys go to the widget that has the focus (to an open pop-up, which holds the
// keyboard), once a window has it.
void Type(const QString& text);
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Names the windows on screen, for failure messages.
std::string WindowsShown();

// Steps run one after the other from the event loop, also from inside the modal loops that
// earlier steps open (never while a step waits for a window without such a loop): each waits
// until its condition holds, then acts. A step that waits too long records a failure and the
// script closes every modal window, so the test ends.
class Script {
public:
    Script();
    ~Script();
    void Then(std::string what, std::function<bool()> ready, std::function<void()> act);
    // Starts polling; steps run once control reaches an event loop.
    void Start(std::chrono::milliseconds stepTimeout = std::chrono::seconds(20));
    // Waits in an event loop until every step has run or the script gave up.
    void Wait();

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void tick();
    void giveUp(const std::string& why);
    std::deque<Step> steps_;
    std::vector<int> running_; // the event loop level of each step running, innermost last
    std::unique_ptr<QObject> timers_;
    std::chrono::milliseconds timeout_{};
    std::chrono::steady_clock::time_point since_;
    bool givingUp_ = false;
};

} // namespace desktop
