#pragma once
#include "ui/component.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// The module's application object: owner of forms, holder of the one exception handler.
// Every event handler of every form runs through Dispatch, so that no exception crosses
// Qt's event loop: a silent abort (rtl::EAbort) is swallowed, anything else goes to
// OnException (or, without a handler, to an error message).
// The host creates the QApplication; this object uses it.
class Application : public Component {
public:
    using ExceptionHandler = std::function<void(Component* Sender, const std::exception& E)>;

    static Application& Instance();
    // Frees the application object and the forms it still owns (module unload).
    static void DestroyInstance();
    static bool Exists();

    const char* ClassName() const override { return "TApplication"; }

    ExceptionHandler OnException;

    // Runs fn; returns false when it raised (the error was handled).
    bool Dispatch(Component* sender, const std::function<void()>& fn);
    void HandleException(Component* sender, std::exception_ptr error);
    // The default display of an error: an error message with its text.
    void ShowException(const std::exception& e);

    void ProcessMessages();
    // The application's window handle stands for the module having been synchronised.
    void CreateHandle() { handleAllocated_ = true; }
    bool HandleAllocated() const { return handleAllocated_; }
    std::string ExeName() const;
    std::string Title() const;

    // Windows-style message box: flags as MB_* (buttons | icon); returns IDOK=1 ... IDNO=7.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Delivers an event past the module's key and focus handling (a replaced key press).
    void SendUnfiltered(QObject* receiver, QEvent* event);

private:
    Application();
    ~Application() override;
    class Filter;
    std::unique_ptr<QObject> filter_;
    bool handleAllocated_ = false;
};

// The running application object (created on first use).
inline Application& App() { return Application::Instance(); }

// Runs fn as an event handler (see Application::Dispatch).
inline bool Dispatch(Component* sender, const std::function<void()>& fn)
{
    return Application::Instance().Dispatch(sender, fn);
}

constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                   MB_RETRYCANCEL = 5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

} // namespace ui
