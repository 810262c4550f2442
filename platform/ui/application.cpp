/*
 * Routes Qt events to the forms and stops exceptions from their handlers before they reach the
 * event loop. A filter on the QApplication takes key, focus, context-menu and activation events,
 * finds the form through the control registry and calls it. Code run through Dispatch hands what
 * it throws to HandleException, which reports through OnException or a message on the current
 * desktop. The single instance in g_app is built on first use, needs an existing QApplication and
 * lasts until DestroyInstance.
 */
#include "ui/application.h"

#include "ui/desktop.h"
#include "ui/form.h"

#include "rtl/errors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include <stdexcept>

namespace ui {

namespace {
Application* g_app = nullptr;
} // namespace

// Watches every event of the process once: keys (shortcuts, key preview, Enter handling),
// focus moves between controls (enter and exit steps), right clicks (pop-up menus) and window
// activation, and hands them to the form they belong to.
class Application::Filter : public QObject {
public:
    bool bypass = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (bypass || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // A key press that nobody accepted travels up to the parents as a copy; it is handled once.
            if (lastKey_.receiver && k->key() == lastKey_.key && k->timestamp() == lastKey_.timestamp &&
                k->modifiers() == lastKey_.modifiers && lastKey_.receiver != w && w->isAncestorOf(lastKey_.receiver))
                return false;
            // The first receiver stays recorded while the press climbs. For an edit on a panel,
            // the edit's press is handled, then the panel is recognised as its ancestor and
            // skipped. The QPointer turns null if a handler deletes the widget.
            lastKey_ = {w, k->key(), k->timestamp(), k->modifiers()};
            Form* f = FormOf(w);
            if (!f || f->Destroying()) return false;
            return f->HandleKeyPress(w, k);
        }
        case QEvent::FocusIn: {
            if (Form* f = FormOf(w)) f->HandleFocusIn(w, static_cast<QFocusEvent*>(e)->reason());
            return false;
        }
        case QEvent::FocusOut: {
            if (Form* f = FormOf(w)) f->HandleFocusOut(w, static_cast<QFocusEvent*>(e)->reason());
            return false;
        }
        case QEvent::ContextMenu: {
            Form* f = FormOf(w);
            if (!f) return false;
            return f->HandleContextMenu(w, static_cast<QContextMenuEvent*>(e)->globalPos());
        }
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            // Qt sends activation events to the widgets inside a window too; this test makes the
            // form react once per change.
            if (!w->isWindow()) return false;
            if (auto* f = dynamic_cast<Form*>(detail::RegisteredControl(w)))
                if (f->Visible()) f->HandleActivation(e->type() == QEvent::WindowActivate);
            return false;
        }
        default:
            return false;
        }
    }

private:
    struct LastKey {
        QPointer<QWidget> receiver;
        int key = 0;
        quint64 timestamp = 0;
        Qt::KeyboardModifiers modifiers;
    } lastKey_;
};

Application::Application() : Component(nullptr)
{
    if (!qApp) throw std::logic_error("The host must create the QApplication before the module's application object");
    auto* f = new Filter;
    qApp->installEventFilter(f);
    filter_.reset(f);
}

Application::~Application()
{
    DestroyComponents();
    if (qApp && filter_) qApp->removeEventFilter(filter_.get());
}

Application& Application::Instance()
{
    if (!g_app) g_app = new Application();
    return *g_app;
}

bool Application::Exists() { return g_app != nullptr; }

void Application::DestroyInstance()
{
    Application* a = g_app;
    if (!a) return;
    // g_app stays set while the owned forms are destroyed, so handlers calling App() still get
    // this object. Clearing it first would make Instance build a second one.
    a->BeforeDestruction();
    g_app = nullptr;
    delete a;
}

bool Application::Dispatch(Component* sender, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        HandleException(sender, std::current_exception());
        // A silent abort gives false too: the result tells whether fn ran to its end, not whether
        // an error was shown.
        return false;
    }
}

void Application::HandleException(Component* sender, std::exception_ptr error)
{
    // Nothing escapes from reporting: an abort in the handler ends quietly, and if showing the
    // handler's own error fails, that failure is dropped.
    auto report = [&](const std::exception& e) {
        try {
            if (OnException) OnException(sender, e);
            else ShowException(e);
        } catch (const rtl::EAbort&) {
        } catch (const std::exception& inner) {
            // The handler itself failed: show that failure plainly rather than lose it.
            try {
                ShowException(inner);
            } catch (...) {}
        } catch (...) {}
    };
    try {
        std::rethrow_exception(error);
    } catch (const rtl::EAbort&) {
        // Silent abort: the action simply ends.
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(rtl::Exception("Exceção desconhecida"));
    }
}

void Application::ShowException(const std::exception& e)
{
    std::string msg = e.what();
    // Compares the last byte with '.' (46): "Disk full" gets a full stop, "Stop!" does not, as '!'
    // is 33. The unsigned cast makes the bytes of accented UTF-8 letters, 128 and up, count as
    // greater.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    MessageRequest r;
    r.text = msg;
    r.caption = Title();
    r.type = MsgDlgType::Error;
    r.buttons = mbOK;
    CurrentDesktop().Message(r);
}

void Application::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::string Application::ExeName() const { return QCoreApplication::applicationFilePath().toStdString(); }

std::string Application::Title() const
{
    const QString n = QCoreApplication::applicationName();
    return n.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString() : n.toStdString();
}

int Application::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    // The low four bits choose the buttons, the next four the icon. MB_YESNO | MB_ICONQUESTION is
    // 0x24: 4 gives Yes and No, 0x20 gives Confirmation. Icons are compared as whole values
    // because 0x30 contains the bits of 0x10 and 0x20.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        r.buttons = mbOK | mbCancel;
        break;
    case MB_ABORTRETRYIGNORE:
        r.buttons = mbAbort | mbRetry | mbIgnore;
        break;
    case MB_YESNOCANCEL:
        r.buttons = mbYesNoCancel;
        break;
    case MB_YESNO:
        r.buttons = mbYesNo;
        break;
    case MB_RETRYCANCEL:
        r.buttons = mbRetry | mbCancel;
        break;
    default:
        r.buttons = mbOK;
        break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        r.type = MsgDlgType::Error;
        break;
    case MB_ICONQUESTION:
        r.type = MsgDlgType::Confirmation;
        break;
    case MB_ICONWARNING:
        r.type = MsgDlgType::Warning;
        break;
    case MB_ICONINFORMATION:
        r.type = MsgDlgType::Information;
        break;
    default:
        r.type = MsgDlgType::Custom;
        break;
    }
    return CurrentDesktop().Message(r);
}

void Application::SendUnfiltered(QObject* receiver, QEvent* event)
{
    auto* f = static_cast<Filter*>(filter_.get());
    // sendEvent returns after delivery, so the flag covers this event and whatever its handling
    // sends meanwhile. It is cleared on a throw as well; left set, it would switch off shortcuts,
    // focus steps and pop-up menus everywhere.
    f->bypass = true;
    try {
        QCoreApplication::sendEvent(receiver, event);
    } catch (...) {
        f->bypass = false;
        throw;
    }
    f->bypass = false;
}

} // namespace ui
