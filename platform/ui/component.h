#pragma once
#include "ui/keys.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Component;
class Control;
class Form;
class PopupMenu;

// Event signatures of the forms' handlers. Sender is the component that raised the event.
using NotifyEvent = std::function<void(Component* Sender)>;
using KeyEvent = std::function<void(Component* Sender, Word& Key, ShiftState Shift)>;
using KeyPressEvent = std::function<void(Component* Sender, KeyChar& Key)>;

bool SameText(std::string_view a, std::string_view b);

// The owner model: an owner frees, last first, every component it owns. Free() runs the
// component's before-destruction step (a form's OnDestroy) and deletes it; deleting a
// component some other way (a Qt parent going away) also takes it off its owner's list.
class Component {
public:
    explicit Component(Component* owner);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Kind as the forms test it: ClassName() is exact; InheritsFrom() follows the class line.
    virtual const char* ClassName() const { return "TComponent"; }
    virtual bool InheritsFrom(std::string_view className) const { return SameText(className, "TComponent"); }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    Component* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    Component* Components(int index) const { return components_.at(size_t(index)); }
    // Owned component by name, without regard to case; nullptr when none.
    Component* FindComponent(std::string_view name) const;
    template <class T>
    T* Find(std::string_view name) const
    {
        return dynamic_cast<T*>(FindComponent(name));
    }

    int Tag = 0;

    void Free();
    bool Destroying() const { return destroying_; }
    // Frees the owned components, last first.
    void DestroyComponents();

    // Text properties by name, for translation containers ("Caption", "Hint", ...).
    virtual bool SetTextProperty(std::string_view property, const std::string& value);
    virtual std::string GetTextProperty(std::string_view property) const;

protected:
    virtual void BeforeDestruction();
    virtual void NameChanged() {}

private:
    void insert(Component* c) { components_.push_back(c); }
    void remove(Component* c);

    Component* owner_ = nullptr;
    std::vector<Component*> components_;
    std::string name_;
    bool destroying_ = false;
};

// Frees a component and clears the pointer that held it (the global is cleared first).
template <class T>
void FreeAndNil(T*& p)
{
    T* c = p;
    p = nullptr;
    if (c) c->Free();
}

enum class Align { None, Top, Bottom, Left, Right, Client };
using Anchors = unsigned;
constexpr Anchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

enum class Cursor { Default, HourGlass, SQLWait, Arrow, IBeam, HandPoint, No };

// A visual control: a Qt widget with the component's name as objectName, the events the
// forms attach to, and the run-time kind of the control it stands for.
class Control : public Component {
public:
    explicit Control(Component* owner);
    ~Control() override;

    virtual QWidget* widget() = 0;
    virtual const QWidget* widget() const = 0;
    // The widget that takes the keyboard focus for this control.
    virtual QWidget* FocusWidget() { return widget(); }

    const char* ClassName() const override { return "TControl"; }
    bool InheritsFrom(std::string_view n) const override;

    Form* ParentForm() const;
    Control* Parent() const;
    // Direct child controls in child order.
    std::vector<Control*> Controls() const;
    int ControlCount() const { return int(Controls().size()); }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    Align GetAlign() const { return align_; }
    void SetAlign(Align a);
    void SetAnchors(Anchors a);
    Anchors GetAnchors() const { return anchors_; }
    // Lays out the children with Align and Anchors.
    virtual void Realign();

    bool Enabled() const;
    virtual void SetEnabled(bool v);
    bool Visible() const;
    virtual void SetVisible(bool v);

    std::string Hint() const;
    void SetHint(const std::string& text);
    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string&) {}

    PopupMenu* GetPopupMenu() const { return popup_; }
    void SetPopupMenu(PopupMenu* menu) { popup_ = menu; }

    void SetColor(const QColor& c);
    QColor Color() const;
    void SetFontColor(const QColor& c);
    void SetFontBold(bool bold);
    void SetFontSize(int pixelSize);
    void SetCursor(Cursor c);

    bool TabStop() const;
    void SetTabStop(bool v);
    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus here; the control that loses it runs its exit step first, and an error
    // there keeps the focus where it was and reaches the caller.
    void SetFocus();

    virtual void Click();

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyEvent OnKeyDown;
    KeyPressEvent OnKeyPress;

    // Focus bookkeeping; the form calls these when the focus moves between its controls.
    virtual void DoEnter();
    virtual void DoExit();

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::string GetTextProperty(std::string_view property) const override;

    // Called by a child control whose size, alignment or visibility changed.
    virtual void ChildLayoutChanged(Control* child);
    // The Qt widget was resized or shown.
    void WidgetResized();

protected:
    void BeforeDestruction() override;
    void NameChanged() override;
    void registerWidget();
    void unregisterWidget();
    void notifyParentLayout();

private:
    struct AnchorInfo {
        int right = 0, bottom = 0;
        bool valid = false;
    };
    Align align_ = Align::None;
    Anchors anchors_ = akLeft | akTop;
    AnchorInfo anchorInfo_;
    PopupMenu* popup_ = nullptr;
    bool registered_ = false;
    bool realigning_ = false;
    bool placed_ = false; // being placed by its parent's layout
    friend class Form;
};

// The registered control behind a widget (walking up to the nearest one inside the same
// window); nullptr when none.
Control* ControlOf(const QWidget* w);
// The form a widget lies on, or nullptr.
Form* FormOf(const QWidget* w);

// Joins a Qt widget class and the control model.
template <class W>
class ControlOf_ : public W, public Control {
public:
    ControlOf_(Component* owner, QWidget* parent, std::string_view name = {}) : W(parent), Control(owner)
    {
        registerWidget();
        if (!name.empty()) SetName(std::string(name));
        placed();
    }
    ~ControlOf_() override { unregisterWidget(); }
    QWidget* widget() override { return this; }
    const QWidget* widget() const override { return this; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        W::resizeEvent(e);
        WidgetResized();
    }
    bool event(QEvent* e) override
    {
        const bool r = W::event(e);
        if (e->type() == QEvent::Show) WidgetResized();
        return r;
    }

private:
    void placed();
};

namespace detail {
void placeOnParent(Control* c);
// An editing control keeps the window colour (white) whatever colour its form has.
void UseWindowColor(QWidget* w);
// The control registered for exactly this widget, or nullptr.
Control* RegisteredControl(const QWidget* w);
} // namespace detail
template <class W>
void ControlOf_<W>::placed()
{
    detail::placeOnParent(this);
}

// Declares the run-time kind of a control class: its class name first, then its ancestors.
#define UI_CLASS(...)                                                                                                  \
    const char* ClassName() const override { return ::ui::detail::firstOf({__VA_ARGS__}); }                            \
    bool InheritsFrom(std::string_view n) const override                                                               \
    {                                                                                                                  \
        for (std::string_view a : {__VA_ARGS__})                                                                       \
            if (::ui::SameText(a, n)) return true;                                                                     \
        return false;                                                                                                  \
    }

namespace detail {
inline const char* firstOf(std::initializer_list<const char*> l) { return *l.begin(); }
} // namespace detail

} // namespace ui
