#include "desktop.h"

#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace desktop {

void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "vorda_desktop_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

namespace {

// The application ends with the tests, and the X connection's and D-Bus's threads with it, so
// the leak check at exit stops no thread of Qt at work (which has made the checker fail).
class ApplicationEnd : public ::testing::Environment {
    void TearDown() override { delete QCoreApplication::instance(); }
};
[[maybe_unused]] const auto* const applicationEnd = ::testing::AddGlobalTestEnvironment(new ApplicationEnd);

} // namespace

QWidget* Window(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

bool Active(QWidget* window)
{
    // The window system's focus, which the keys follow. QApplication's active window lags behind
    // it when a window is hidden and shown again before the window manager has moved the focus
    // away: the focus comes back to the same window, so Qt sees no change to report.
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
           QGuiApplication::focusWindow() == window->windowHandle();
}

namespace {

std::string describe(const QWidget* w)
{
    if (!w) return "nothing";
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " " + w->objectName().toStdString();
    if (w->window() != w) s += " of " + describe(w->window());
    return s;
}

// How long a window may take to come up, settle or take the focus on a loaded machine.
constexpr int kSettle = 10000;

// Events made through the window system are queued as the display's are: each is handled before
// the test goes on, in the order a person's would be.
void Deliver() { QCoreApplication::processEvents(); }

} // namespace

std::string WindowsShown()
{
    std::ostringstream out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        out << "[" << describe(w) << " \"" << w->windowTitle().toStdString() << "\"";
        if (auto* box = qobject_cast<QMessageBox*>(w)) out << " saying \"" << box->text().toStdString() << "\"";
        if (auto* memo = w->findChild<QPlainTextEdit*>("Memo1"))
            out << " saying \"" << memo->toPlainText().toStdString() << "\"";
        if (w->windowHandle() && w->windowHandle() == QGuiApplication::focusWindow()) out << " active";
        if (w == QApplication::activeModalWidget()) out << " modal";
        out << "] ";
    }
    return out.str();
}

bool Click(QWidget* target, QPoint at)
{
    if (!target || !target->isVisible()) {
        ADD_FAILURE() << "nothing visible to click: " << describe(target) << "; windows: " << WindowsShown();
        return false;
    }
    // A window that has just come up may still be placed by the window manager: the point is
    // looked at again until it settles.
    const QPoint local = at.x() < 0 ? target->rect().center() : at;
    QPoint global;
    QWidget* under = nullptr;
    const auto onTarget = [&] {
        global = target->mapToGlobal(local);
        under = QApplication::widgetAt(global);
        return under == target || target->isAncestorOf(under);
    };
    if (!onTarget() && !QTest::qWaitFor(onTarget, kSettle)) {
        ADD_FAILURE() << describe(target) << " is covered by " << describe(under) << "; windows: " << WindowsShown();
        return false;
    }
    // The window manager activates a window that is clicked.
    QWidget* window = target->window();
    if (!Active(window)) {
        window->activateWindow();
        if (!QTest::qWaitFor([window] { return Active(window); }, kSettle)) {
            ADD_FAILURE() << describe(window) << " does not take input; windows: " << WindowsShown();
            return false;
        }
    }
    // Through the window system, as the display's events arrive: modality and focus apply.
    QWindow* handle = window->windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(global));
    Deliver();
    return true;
}

namespace {

// The window that keys go to: an open pop-up (which holds the keyboard), else the window that has
// the focus, waited for while the window manager hands the focus over.
QWindow* KeyWindow(const char* what)
{
    const auto window = [] {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->windowHandle() : QGuiApplication::focusWindow();
    };
    if (!window() && !QTest::qWaitFor([&] { return window() != nullptr; }, kSettle))
        ADD_FAILURE() << "no window has the focus " << what << "; windows: " << WindowsShown();
    return window();
}

} // namespace

void Type(const QString& text)
{
    for (QChar c : text) {
        QWindow* w = KeyWindow("to type into");
        if (!w) return;
        QTest::keyClick(w, c.toLatin1());
        Deliver();
    }
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* w = KeyWindow("for the key");
    if (!w) return;
    QTest::keyClick(w, key, modifiers);
    Deliver();
}

// ---------------------------------------------------------------- script

Script::Script() : timers_(std::make_unique<QObject>()) {}
Script::~Script() = default;

void Script::Then(std::string what, std::function<bool()> ready, std::function<void()> act)
{
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
}

void Script::Start(std::chrono::milliseconds stepTimeout)
{
    timeout_ = stepTimeout;
    since_ = std::chrono::steady_clock::now();
    QTimer::singleShot(0, timers_.get(), [this] { tick(); });
}

void Script::tick()
{
    if (givingUp_) {
        // Closes what is still up, one modal window at a time, so every modal loop returns; a
        // question is answered No, which closes without saving.
        if (QWidget* m = QApplication::activeModalWidget()) {
            if (std::chrono::steady_clock::now() - since_ > std::chrono::seconds(20)) {
                ADD_FAILURE() << "the windows could not be closed: " << WindowsShown();
                std::fflush(stdout);
                std::_Exit(1);
            }
            auto* box = qobject_cast<QMessageBox*>(m);
            QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr;
            if (box && !no)
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::NoRole) no = b;
            if (no) no->click();
            else if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            else if (auto* f = dynamic_cast<ui::Form*>(m)) f->SetModalResult(ui::mrCancel);
            else m->close();
            QTimer::singleShot(20, timers_.get(), [this] { tick(); });
        } else {
            givingUp_ = false;
        }
        return;
    }
    if (steps_.empty()) return;
    // The next tick first: this step may open a modal loop, inside which the next steps run.
    QTimer::singleShot(20, timers_.get(), [this] { tick(); });
    // A step that is still running lets the next one go only from a modal loop it opened, not
    // while it waits for a window to settle.
    const int level = QThread::currentThread()->loopLevel();
    if (!running_.empty() && level <= running_.back()) return;
    if (!steps_.front().ready()) {
        if (std::chrono::steady_clock::now() - since_ > timeout_)
            giveUp("step \"" + steps_.front().what + "\" did not become ready; windows: " + WindowsShown());
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    since_ = std::chrono::steady_clock::now();
    SCOPED_TRACE(step.what);
    running_.push_back(level);
    step.act();
    running_.pop_back();
}

void Script::giveUp(const std::string& why)
{
    ADD_FAILURE() << why;
    steps_.clear();
    givingUp_ = true;
    since_ = std::chrono::steady_clock::now();
}

void Script::Wait()
{
    if (!QTest::qWaitFor([this] { return steps_.empty() && !givingUp_; }, 120000))
        ADD_FAILURE() << "the script did not finish; windows: " << WindowsShown();
}

} // namespace desktop
