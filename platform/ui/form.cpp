/*
 * Runs the life of a top-level window on top of Qt: creation, showing, the modal and closing
 * protocol, focus moves and key handling. Showing runs the show step, places the window, activates
 * it and then enters a first control. ShowModal shows the form and lets the desktop wait until a
 * result is set and CloseModal agrees. Focus changes, from code or from Qt events, pass through
 * FocusControl, which runs the old control's exit step before the new one's enter step. Handlers
 * may hide or free the form or move the focus, so the state is checked again after they run.
 */
#include "ui/form.h"

#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/menus.h"
#include "ui/style.h"

#include "rtl/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Guards the form's own focus moves, so the Qt focus events they cause are not taken for
// the person's.
struct DepthGuard {
    // HandleFocusIn and HandleFocusOut do nothing while this count is above 0. A count, not a
    // flag, lets guards nest: when an inner one ends, the outer one still holds it at 1.
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
};
} // namespace

Form::Form(Component* owner) : ControlOf_<QWidget>(owner, nullptr)
{
    Application::Instance(); // the event filter must be in place before any event
    // Closing the window must not delete the object. Close and CloseModal choose what happens, and
    // deletion goes through Release.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(DefaultFont());
    SetColor(clBtnFace());
    setFocusPolicy(Qt::NoFocus);
    applyWindowFlags();
}

Form::~Form() = default;

// Runs once, on the first show at the latest. The flag is set before the handlers, so an OnCreate
// that shows the form does not start the creation again. Translation comes first, so texts set in
// OnCreate are not overwritten by it.
void Form::AfterConstruction()
{
    if (created_) return;
    created_ = true;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* l = dynamic_cast<LangContainer*>(Components(i))) l->Translate();
    Dispatch(this, [this] {
        if (OnCreate) OnCreate(this);
    });
}

std::string Form::Caption() const { return windowTitle().toStdString(); }
void Form::SetCaption(const std::string& text) { setWindowTitle(qs(text)); }

void Form::Show() { SetVisible(true); }
void Form::Hide() { SetVisible(false); }

// visible_ is the form's own record and changes before OnShow or OnHide runs. A handler can
// therefore call Hide or Show and have it take effect, and a repeated Show only raises the window
// without running OnShow again.
void Form::SetVisible(bool v)
{
    if (!created_) AfterConstruction();
    if (v == visible_) {
        if (v) bringToFront();
        return;
    }
    if (v) {
        visible_ = true;
        Dispatch(this, [this] {
            if (OnShow) OnShow(this);
        });
        if (!visible_ || Destroying()) return; // the show step hid or freed the form
        // Centring happens on the first show only; later shows keep the place the window was moved
        // to.
        if (!positioned_) {
            positioned_ = true;
            if (position_ == Position::ScreenCenter) centre();
        }
        // The size is fixed only now, so that one set in OnCreate or OnShow still counts.
        if (borderStyle_ == BorderStyle::Single || borderStyle_ == BorderStyle::Dialog) setFixedSize(size());
        attachToModalWindow();
        if (windowState_ == WindowState::Maximized) showMaximized();
        else if (windowState_ == WindowState::Minimized) showMinimized();
        else QWidget::show();
        bringToFront();
        // OnActivate runs here without waiting for the window system. The activation event that
        // may follow finds active_ already true and is dropped.
        HandleActivation(true);
        // OnActivate may have hidden the form, and a hidden form must not enter a control.
        if (visible_) enterInitialControl();
    } else {
        visible_ = false;
        Dispatch(this, [this] {
            if (OnHide) OnHide(this);
        });
        QWidget::hide();
        active_ = false;
        // A modal form that is hidden ends its modal loop.
        if (modal_ && modalResult_ == mrNone) SetModalResult(mrCancel);
    }
}

// A window opened while a modal one is up belongs to that modal window: it stays in front of it
// and takes input, since a modal window blocks only the windows that were there before it.
void Form::attachToModalWindow()
{
    QWindow* modal = QGuiApplication::modalWindow();
    winId(); // the native window, whose owner is set before it is shown
    QWindow* self = windowHandle();
    if (!self) return;
    // A window cannot belong to itself or to one it already owns, directly or through a chain, as
    // that would make a circle of owners. If this form owns the modal dialog and is shown again,
    // it therefore gets no owner.
    if (modal == self || (modal && self->isAncestorOf(modal, QWindow::IncludeTransients))) modal = nullptr;
    self->setTransientParent(modal);
}

void Form::bringToFront()
{
    // The offscreen platform (tests) has no stacking order.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

void Form::centre()
{
    QScreen* s = screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    QRect r = frameGeometry();
    // The frame is centred, title bar included, in the area free of task bars. For an area of 1920
    // x 1040 at 0,0 and a frame of 800 x 600 the corner lands at 560,220.
    r.moveCenter(area.center());
    move(r.topLeft());
}

void Form::applyWindowFlags()
{
    // CustomizeWindowHint switches off Qt's default buttons, so only those asked for below appear.
    // With all three icons set, a Dialog gets just the close button, a Single form also minimize,
    // and a Sizeable one all three.
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (borderStyle_ == BorderStyle::None) f = Qt::Window | Qt::FramelessWindowHint;
    else {
        if (borderIcons_ & biSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((borderIcons_ & biMinimize) && borderStyle_ != BorderStyle::Dialog) f |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) && borderStyle_ == BorderStyle::Sizeable) f |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a window that is showing, so it has to be shown again. QWidget::show is
    // used directly to keep OnShow from running.
    const bool shown = isVisible();
    setWindowFlags(f);
    if (shown) QWidget::show();
}

void Form::SetBorderStyle(BorderStyle s)
{
    borderStyle_ = s;
    // Lifts the limits that setFixedSize put on a form shown earlier with a fixed border; without
    // this it could not be resized.
    if (s == BorderStyle::Sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyWindowFlags();
}

void Form::SetBorderIcons(BorderIcons icons)
{
    borderIcons_ = icons;
    applyWindowFlags();
}

// Before the form is shown the state is only stored; SetVisible applies it.
void Form::SetWindowState(WindowState s)
{
    windowState_ = s;
    if (!visible_) return;
    if (s == WindowState::Maximized) showMaximized();
    else if (s == WindowState::Minimized) showMinimized();
    else showNormal();
}

void Form::SetClientSize(int width, int height)
{
    // A fixed size sets minimum and maximum alike, and resize would be held to it, so the limits
    // are removed first.
    if (borderStyle_ == BorderStyle::Single || borderStyle_ == BorderStyle::Dialog) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    resize(width, height);
}

// ---------------------------------------------------------------- modal

int Form::ShowModal()
{
    if (!created_) AfterConstruction();
    if (visible_ || !isEnabled() || modal_) throw rtl::Exception("Cannot make a visible window modal");
    modal_ = true;
    // Cleared before Show, since OnShow may already set a result, which then ends the modal run
    // without waiting. The modality too must be set before Show, because Qt does not apply it to a
    // window already showing.
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QPointer<Form> self(this);
    try {
        Show();
        if (self && !Destroying()) CurrentDesktop().RunModal(*this);
    } catch (...) {
        if (self) {
            // Cleared before Hide, which would otherwise treat this as a hidden modal form and set
            // mrCancel.
            modal_ = false;
            Hide();
            setWindowModality(Qt::NonModal);
        }
        throw;
    }
    // The form was destroyed while it was up, so no member may be read and the caller gets a
    // cancel.
    if (!self) return mrCancel;
    const int result = modalResult_;
    modal_ = false;
    Hide();
    setWindowModality(Qt::NonModal);
    return result;
}

// Stops the waiting loop but does not close the form: RunModal then asks CloseModal. Outside the
// loop the value is just stored, and mrNone lets the waiting go on.
void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && modalLoop_) modalLoop_->exit();
}

// Decides whether a set result may end the modal run. If OnCloseQuery refuses after mrOk, the
// result returns to mrNone and false makes RunModal wait again. OnClose can also refuse by
// choosing None; every other action ends the run.
bool Form::CloseModal()
{
    try {
        CloseAction action = CloseAction::None;
        if (CloseQuery()) {
            action = CloseAction::Hide;
            doClose(action);
        }
        if (action == CloseAction::None) {
            modalResult_ = mrNone;
            return false;
        }
        if (action == CloseAction::Free) Release();
        return true;
    } catch (...) {
        // A failing handler counts as a refusal: the error is reported and the form stays up
        // instead of closing with work undone.
        modalResult_ = mrNone;
        Application::Instance().HandleException(this, std::current_exception());
        return false;
    }
}

// For a modal form only the result is set. The close question is left to CloseModal, so it is not
// asked twice. Otherwise the form hides unless OnClose picks another action.
void Form::Close()
{
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = CloseAction::Hide;
    doClose(action);
    switch (action) {
    case CloseAction::None:
        break;
    case CloseAction::Hide:
        Hide();
        break;
    case CloseAction::Minimize:
        showMinimized();
        break;
    case CloseAction::Free:
        Release();
        break;
    }
}

bool Form::CloseQuery()
{
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void Form::doClose(CloseAction& action)
{
    if (OnClose) OnClose(this, action);
}

// Deletion waits until control is back in the event loop, because the caller is often a handler of
// this very form. The flag keeps a second call from queuing it twice, and the guarded pointer
// covers a form destroyed in between.
void Form::Release()
{
    if (releasePending_ || Destroying()) return;
    releasePending_ = true;
    QPointer<Form> self(this);
    QMetaObject::invokeMethod(
        qApp,
        [self] {
            if (self) self->Free();
        },
        Qt::QueuedConnection);
}

void Form::closeEvent(QCloseEvent* e)
{
    // The window's close box: the form's own close protocol decides.
    e->ignore();
    if (Destroying()) return;
    Dispatch(this, [this] { Close(); });
}

// The modal loop is told to stop so that RunModal can return. OnDestroy runs before the base class
// starts its own teardown. The window is then hidden through QWidget, so OnHide does not run.
void Form::BeforeDestruction()
{
    unregisterWidget();
    if (modalLoop_) modalLoop_->exit();
    Dispatch(this, [this] {
        if (OnDestroy) OnDestroy(this);
    });
    QWidget::hide();
    visible_ = false;
    Control::BeforeDestruction();
}

// ---------------------------------------------------------------- focus

Control* Form::focusedControl() const { return detail::RegisteredControl(focusedControl_.data()); }

Control* Form::ActiveControl() const
{
    // While the form is hidden, the answer is the control chosen for its next show; once visible,
    // it is the one that really has the focus.
    return detail::RegisteredControl((visible_ ? focusedControl_ : activeControl_).data());
}

void Form::SetActiveControl(Control* c)
{
    if (c == this) c = nullptr;
    if (c && !c->CanFocus()) throw rtl::Exception("Cannot focus a disabled or invisible window");
    // Passing false lets an error from the old control's exit step reach the caller.
    FocusControl(c, false);
}

// Counts focus moves on visible forms. FocusControl remembers its own number and compares it after
// the exit step: a difference means a nested move has taken over.
static int g_focusSerial = 0;

void Form::setQtFocus(Control* c)
{
    DepthGuard g(focusDepth_);
    if (!visible_) {
        if (c) c->FocusWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no control to focus, the form's own widget takes the focus, so the control left behind
    // does not keep receiving keys.
    if (c) c->FocusWidget()->setFocus(Qt::OtherFocusReason);
    else QWidget::setFocus(Qt::OtherFocusReason);
}

void Form::FocusControl(Control* c, bool userAction)
{
    if (c == this) c = nullptr;
    // A control that hands its focus to an inner one (a grid to its cell area) is entered there.
    if (c)
        if (Control* inner = ControlOf(c->FocusWidget()); inner && inner != this) c = inner;
    // On a hidden form the choice is only remembered. No exit or enter step runs until
    // enterInitialControl makes the move after showing.
    if (!visible_) {
        activeControl_ = c ? c->widget() : nullptr;
        setQtFocus(c);
        return;
    }
    Control* old = focusedControl();
    const int serial = ++g_focusSerial;
    if (old == c) {
        activeControl_ = c ? c->widget() : nullptr;
        setQtFocus(c);
        return;
    }
    // If A's exit step moves the focus to C during a move from A to B, the nested call finds A in
    // exiting_ and does not run its exit step again. It enters C, and the outer call then sees a
    // newer serial and gives up on B. A step that focuses A again cancels the move in the same
    // way.
    if (old && old != exiting_) {
        exiting_ = old;
        try {
            old->DoExit();
        } catch (...) {
            exiting_ = nullptr;
            // The exit step refused: the focus stays (unless the step moved it itself).
            if (serial == g_focusSerial) setQtFocus(old);
            // A move made by code passes the error on to its caller. One made by the person comes
            // from an event with no caller to catch it, so it is reported here.
            if (!userAction) throw;
            Application::Instance().HandleException(old, std::current_exception());
            return;
        }
        exiting_ = nullptr;
        if (serial != g_focusSerial) return; // the exit step moved the focus itself
    }
    // Both are set before the enter step, so a handler that asks for ActiveControl gets the new
    // control.
    focusedControl_ = activeControl_ = c ? c->widget() : nullptr;
    setQtFocus(c);
    if (!c) return;
    if (userAction) Dispatch(c, [c] { c->DoEnter(); });
    else c->DoEnter();
}

void Form::enterInitialControl()
{
    Control* target = detail::RegisteredControl(activeControl_.data());
    // The remembered control may have been disabled or hidden since it was chosen; the first tab
    // stop takes its place.
    if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true);
    if (!target) return;
    FocusControl(target, true);
}

Control* Form::FindNextControl(Control* current, bool forward, bool checkTabStop) const
{
    // Qt's focus chain is a ring, so the walk ends when it is back at its start; the guard bounds
    // it in any case. Visibility and enabling are tested relative to the form, which gives the
    // right answer even before the form is shown. Other widgets of the current control are passed
    // over, and null means there is nowhere to go.
    QWidget* start = current ? current->FocusWidget() : const_cast<Form*>(this);
    QWidget* w = start;
    const QWidget* self = this;
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        if (w == self || w->window() != self) continue;
        const auto policy = w->focusPolicy();
        if (checkTabStop ? !(policy & Qt::TabFocus) : policy == Qt::NoFocus) continue;
        if (!w->isVisibleTo(self) || !w->isEnabledTo(self)) continue;
        Control* c = ControlOf(w);
        if (!c || c == this || c == current) continue;
        return c;
    }
    return nullptr;
}

void Form::SelectNext(Control* current, bool forward, bool checkTabStop)
{
    if (Control* c = FindNextControl(current, forward, checkTabStop)) c->SetFocus();
}

void Form::HandleFocusIn(QWidget* w, Qt::FocusReason reason)
{
    if (focusDepth_ > 0 || !visible_ || Destroying()) return;
    Control* c = ControlOf(w);
    if (c == this) c = nullptr;
    // The focus only moved between widgets of one control, so neither its exit nor its enter step
    // may run.
    if (c == focusedControl()) {
        activeControl_ = c ? c->widget() : nullptr;
        return;
    }
    // Activating the window gave the focus to no control; the recorded one stays and is not made
    // to exit.
    if (reason == Qt::ActiveWindowFocusReason && !c) return;
    FocusControl(c, true);
}

void Form::HandleFocusOut(QWidget*, Qt::FocusReason reason)
{
    if (focusDepth_ > 0 || !visible_ || Destroying()) return;
    // Switching windows or opening a menu is only a pause: the control remains the focused one and
    // its exit step does not run.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    if (QApplication::focusWidget()) return; // a focus-in follows, or the focus went to another window
    FocusControl(nullptr, true);
}

// Repeated reports of the same state are dropped, so OnActivate and OnDeactivate take turns.
void Form::HandleActivation(bool active)
{
    if (active == active_) return;
    active_ = active;
    if (active)
        Dispatch(this, [this] {
            if (OnActivate) OnActivate(this);
        });
    else
        Dispatch(this, [this] {
            if (OnDeactivate) OnDeactivate(this);
        });
}

// ---------------------------------------------------------------- keys

bool Form::HandleShortCut(QWidget* receiver, QKeyEvent* e)
{
    const Word key = VirtualKeyOf(*e);
    if (!key) return false;
    const ShortCut sc = MakeShortCut(key, ShiftOf(*e));
    Control* c = ControlOf(receiver);
    // Searches from the receiving control up to the form. The nearest popup menu that holds the
    // shortcut wins, and the search does not go on to parents beyond this form.
    for (; c; c = c->Parent()) {
        if (PopupMenu* m = c->GetPopupMenu()) {
            if (MenuItem* item = m->FindShortCut(sc)) {
                Dispatch(item, [item] { item->Click(); });
                return true;
            }
        }
        if (c == this) break;
    }
    return false;
}

bool Form::HandleKeyPress(QWidget* receiver, QKeyEvent* e)
{
    const Word key = VirtualKeyOf(*e);
    const ShiftState shift = ShiftOf(*e);
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) return false; // the focus moves; handlers never see Tab
    if (HandleShortCut(receiver, e)) return true;

    // Any handler below may free the receiver. It is tested after each one, and a vanished
    // receiver counts as a handled key.
    QPointer<QWidget> alive(receiver);
    Control* ctrl = ControlOf(receiver);
    if (ctrl == this) ctrl = nullptr;
    if (key) {
        Word k = key;
        if (KeyPreview && OnKeyDown) {
            // A handler consumes the key by setting it to 0. The form's preview comes first, so a
            // 0 there keeps the key from the control and skips the character step as well.
            // Returning true means that Qt gets nothing more to do.
            if (!Dispatch(this, [&] { OnKeyDown(this, k, shift); }) || k == 0 || !alive) return true;
        }
        if (ctrl && ctrl->OnKeyDown) {
            if (!Dispatch(ctrl, [&] { ctrl->OnKeyDown(ctrl, k, shift); }) || k == 0 || !alive) return true;
        }
    }
    const KeyChar ch = CharOf(*e);
    // Keys without a character, such as arrows, go on to the widget's own handling.
    if (!ch) return false;
    KeyChar c2 = ch;
    // Looked up again because a key-down handler may have changed which control stands behind the
    // receiver.
    ctrl = ControlOf(receiver);
    if (ctrl == this) ctrl = nullptr;
    if (KeyPreview && OnKeyPress) {
        if (!Dispatch(this, [&] { OnKeyPress(this, c2); }) || c2 == 0 || !alive) return true;
    }
    if (ctrl && ctrl->OnKeyPress) {
        if (!Dispatch(ctrl, [&] { ctrl->OnKeyPress(ctrl, c2); }) || c2 == 0 || !alive) return true;
    }
    if (c2 != ch) {
        // A handler changed the character: the control gets the new one instead.
        const char32_t u = c2;
        const QString text = QString::fromUcs4(&u, 1);
        // If "a" was changed to "A", the new event carries the text "A" and key code 65. Return,
        // Backspace and Escape need Qt's own codes, which differ from 13, 8 and 27. A letter such
        // as "é" lies outside the first 128 codes, so its key stays unknown and the text alone
        // carries it.
        int qkey = Qt::Key_unknown;
        if (c2 == 13) qkey = Qt::Key_Return;
        else if (c2 == 8) qkey = Qt::Key_Backspace;
        else if (c2 == 27) qkey = Qt::Key_Escape;
        else if (text.size() == 1 && text[0].toUpper().unicode() < 128) qkey = text[0].toUpper().unicode();
        QKeyEvent replacement(QEvent::KeyPress, qkey, e->modifiers(), text);
        Application::Instance().SendUnfiltered(receiver, &replacement);
        return true;
    }
    return false;
}

// The closest popup menu on the way from the clicked control up to the form is opened, so a
// control's own menu hides that of its parent. False means none was found.
bool Form::HandleContextMenu(QWidget* w, const QPoint& globalPos)
{
    for (Control* c = ControlOf(w); c; c = c->Parent()) {
        if (PopupMenu* m = c->GetPopupMenu()) {
            m->Popup(globalPos);
            return true;
        }
        if (c == this) break;
    }
    return false;
}

} // namespace ui
