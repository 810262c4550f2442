#pragma once
#include "ui/component.h"

#include <QPointer>

class QEventLoop;
class QKeyEvent;

namespace ui {

enum class CloseAction { None, Hide, Free, Minimize };
using CloseEvent = std::function<void(Component* Sender, CloseAction& Action)>;
using CloseQueryEvent = std::function<void(Component* Sender, bool& CanClose)>;

// Modal results (also the answers of message dialogs).
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8;

enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow };
using BorderIcons = unsigned;
constexpr BorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4;
enum class Position { Designed, ScreenCenter };
enum class WindowState { Normal, Minimized, Maximized };

// A top-level window of the module. Construct derived forms with CreateForm<T>(owner), which
// runs the create step (translations, then OnCreate) once the whole object exists.
class Form : public ControlOf_<QWidget> {
public:
    UI_CLASS("TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")

    explicit Form(Component* owner);
    ~Form() override;

    // The create step: applies the translation containers and runs OnCreate (an error there
    // goes to the application's handler and creation goes on). Runs once.
    void AfterConstruction();

    std::string Caption() const override;
    void SetCaption(const std::string& text) override;

    // Showing runs OnShow (errors go to the application's handler), shows the window and
    // puts the focus on the active control or the first one in tab order.
    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    void SetVisible(bool v) override;
    // Shows the form modally through the desktop seam; returns the modal result.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    // Non-modal: the close query, OnClose and the action (hide, free, nothing). Modal: sets the
    // modal result to cancel; the modal loop then runs the close query and OnClose.
    void Close();
    bool CloseQuery();
    // Frees the form once the current event has been handled.
    void Release();
    // The modal loop's close step; false when the form refused to close.
    bool CloseModal();

    Control* ActiveControl() const;
    void SetActiveControl(Control* c);
    Control* FindNextControl(Control* current, bool forward, bool checkTabStop) const;
    void SelectNext(Control* current, bool forward, bool checkTabStop);
    // Moves the focus to c, running the exit step of the control that has it and the enter
    // step of c. With userAction the errors go to the application's handler; otherwise they
    // reach the caller. In both cases an error on exit keeps the focus where it was.
    void FocusControl(Control* c, bool userAction = false);

    bool KeyPreview = false;

    void SetBorderStyle(BorderStyle s);
    void SetBorderIcons(BorderIcons icons);
    void SetPosition(Position p) { position_ = p; }
    void SetWindowState(WindowState s);
    void SetClientSize(int width, int height);

    NotifyEvent OnCreate;
    NotifyEvent OnDestroy;
    NotifyEvent OnShow;
    NotifyEvent OnHide;
    NotifyEvent OnActivate;
    NotifyEvent OnDeactivate;
    CloseEvent OnClose;
    CloseQueryEvent OnCloseQuery;

    // Used by the application's event filter.
    bool HandleKeyPress(QWidget* receiver, QKeyEvent* event);
    bool HandleShortCut(QWidget* receiver, QKeyEvent* event);
    void HandleFocusIn(QWidget* w, Qt::FocusReason reason);
    void HandleFocusOut(QWidget* w, Qt::FocusReason reason);
    bool HandleContextMenu(QWidget* w, const QPoint& globalPos);
    void HandleActivation(bool active);

    // Used by the desktop seam's modal loop.
    void SetModalLoop(QEventLoop* loop) { modalLoop_ = loop; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void BeforeDestruction() override;

private:
    void doClose(CloseAction& action);
    void applyWindowFlags();
    void centre();
    void bringToFront();
    void attachToModalWindow();
    void enterInitialControl();
    Control* focusedControl() const;
    void setQtFocus(Control* c);

    bool created_ = false;
    bool visible_ = false;
    bool modal_ = false;
    bool active_ = false;
    int modalResult_ = mrNone;
    int focusDepth_ = 0;
    Control* exiting_ = nullptr;
    bool releasePending_ = false;
    bool positioned_ = false;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    BorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    Position position_ = Position::Designed;
    WindowState windowState_ = WindowState::Normal;
    QPointer<QWidget> activeControl_;  // the control that has (or gets, once shown) the focus
    QPointer<QWidget> focusedControl_; // the control whose enter step ran
    QEventLoop* modalLoop_ = nullptr;
};

// Creates a form and runs its create step.
template <class T, class... A>
T* CreateForm(Component* owner, A&&... args)
{
    T* f = new T(owner, std::forward<A>(args)...);
    f->AfterConstruction();
    return f;
}

} // namespace ui
