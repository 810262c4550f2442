/*
 * Implements component ownership, the map from Qt widgets to controls, and the layout of aligned
 * and anchored children. A control enters the map when its widget is built and leaves it on
 * destruction; event routing, parent lookup and child lists all read that map. A change of bounds,
 * alignment or visibility goes up through notifyParentLayout to the parent's Realign, while a Qt
 * resize starts Realign on the resized control itself. The flags realigning_ and placed_ keep
 * these two paths from calling each other endlessly.
 */
#include "ui/component.h"

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menus.h"

#include "rtl/errors.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace ui {

namespace {

// Kept for the whole run: widgets may still go away while the program ends.
std::unordered_map<const QWidget*, Control*>& registry()
{
    static auto* r = new std::unordered_map<const QWidget*, Control*>;
    return *r;
}

Control* registered(const QWidget* w)
{
    auto& r = registry();
    auto it = r.find(w);
    return it == r.end() ? nullptr : it->second;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

bool SameText(std::string_view a, std::string_view b)
{
    // Folds case byte by byte, so texts of different byte length can never match. The unsigned
    // cast is required: tolower is undefined for negative values other than EOF.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---------------------------------------------------------------- Component

Component::Component(Component* owner) : owner_(owner)
{
    if (owner_) owner_->insert(this);
}

Component::~Component()
{
    // Reached through Free or by a Qt parent deleting the widget. In the second case
    // BeforeDestruction has not run, so the owner's entry and the owned components are dealt with
    // here.
    destroying_ = true;
    if (owner_) owner_->remove(this);
    owner_ = nullptr;
    DestroyComponents();
}

void Component::remove(Component* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

void Component::SetName(const std::string& name)
{
    name_ = name;
    NameChanged();
}

Component* Component::FindComponent(std::string_view name) const
{
    // Unnamed components have an empty name, so an empty search would otherwise return the first
    // of them.
    if (name.empty()) return nullptr;
    for (Component* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void Component::Free()
{
    // A handler run by BeforeDestruction may call Free again; the flag turns that into nothing
    // instead of a second delete. BeforeDestruction must come before delete, while the derived
    // parts and their virtual methods still exist.
    if (destroying_) return;
    BeforeDestruction();
    delete this;
}

void Component::BeforeDestruction()
{
    destroying_ = true;
    DestroyComponents();
}

void Component::DestroyComponents()
{
    // Each component is taken off the list and cut from its owner before it is freed, so its
    // destructor does not search this list. The end is read afresh each round, because freeing one
    // component may remove others. Created as A, B, C, they go C, B, A.
    while (!components_.empty()) {
        Component* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        c->Free();
    }
}

bool Component::SetTextProperty(std::string_view, const std::string&) { return false; }
std::string Component::GetTextProperty(std::string_view) const { return {}; }

// ---------------------------------------------------------------- registry

Control* ControlOf(const QWidget* w)
{
    // The map is asked before the window test, so a form finds itself, but a search starting in a
    // dialog never reaches the window behind it.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (Control* c = registered(p)) return c;
        if (p->isWindow()) break;
    }
    return nullptr;
}

Form* FormOf(const QWidget* w)
{
    if (!w) return nullptr;
    return dynamic_cast<Form*>(registered(w->window()));
}

// ---------------------------------------------------------------- Control

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() = default;

bool Control::InheritsFrom(std::string_view n) const { return SameText(n, "TControl") || Component::InheritsFrom(n); }

void Control::registerWidget()
{
    // Needs widget(), which is pure virtual in Control, so the joining template's constructor
    // calls this rather than Control's own.
    registry()[widget()] = this;
    registered_ = true;
}

void Control::unregisterWidget()
{
    // Runs from BeforeDestruction and again from the template's destructor; the flag makes the
    // second call do nothing. The entry is erased only if it still points to this control.
    if (!registered_) return;
    registered_ = false;
    auto& r = registry();
    auto it = r.find(widget());
    if (it != r.end() && it->second == this) r.erase(it);
}

void Control::BeforeDestruction()
{
    // Owned components go first, so while they are freed their widgets can still find this control
    // in the map.
    Component::BeforeDestruction();
    unregisterWidget();
}

void Control::NameChanged() { widget()->setObjectName(qs(Name())); }

Form* Control::ParentForm() const { return FormOf(widget()); }

Control* Control::Parent() const
{
    const QWidget* w = widget();
    if (w->isWindow()) return nullptr;
    return ControlOf(w->parentWidget());
}

namespace {
void collectControls(const QObject* o, std::vector<Control*>& out)
{
    for (QObject* child : o->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow()) continue;
        // The search goes through plain Qt widgets but stops at the first control on each branch.
        // A button in an unregistered container thus counts as a direct child, which is why
        // Realign also compares parentWidget().
        if (Control* c = registered(w)) out.push_back(c);
        else collectControls(w, out);
    }
}
} // namespace

std::vector<Control*> Control::Controls() const
{
    std::vector<Control*> out;
    collectControls(widget(), out);
    return out;
}

int Control::Left() const { return widget()->x(); }
int Control::Top() const { return widget()->y(); }
int Control::Width() const { return widget()->width(); }
int Control::Height() const { return widget()->height(); }
int Control::ClientWidth() const { return widget()->contentsRect().width(); }
int Control::ClientHeight() const { return widget()->contentsRect().height(); }

void Control::SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
void Control::SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
void Control::SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
void Control::SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

void Control::SetBounds(int left, int top, int width, int height)
{
    QWidget* w = widget();
    if (w->isWindow()) {
        w->resize(width, height);
        if (left || top) w->move(left, top);
        return;
    }
    w->setGeometry(left, top, std::max(0, width), std::max(0, height));
    // Records the distance to the parent's far edges, which Realign later keeps. In a parent 400
    // wide, a control at 300 with width 80 has a right margin of 20.
    if (anchors_ & (akRight | akBottom)) {
        if (QWidget* p = w->parentWidget()) {
            anchorInfo_.right = p->width() - (left + width);
            anchorInfo_.bottom = p->height() - (top + height);
            anchorInfo_.valid = true;
        }
    }
    notifyParentLayout();
}

void Control::SetAlign(Align a)
{
    align_ = a;
    notifyParentLayout();
}

void Control::SetAnchors(Anchors a)
{
    anchors_ = a;
    // Margins are taken from the present geometry, so the bounds and the parent's size should be
    // set before the anchors.
    if (QWidget* p = widget()->parentWidget()) {
        anchorInfo_.right = p->width() - (Left() + Width());
        anchorInfo_.bottom = p->height() - (Top() + Height());
        anchorInfo_.valid = true;
    }
}

void Control::notifyParentLayout()
{
    // Says nothing while this control lays out its own children or is being placed by its parent.
    // The parent must also be the direct Qt parent, since Realign does not place controls inside
    // plain containers.
    if (realigning_ || placed_) return;
    Control* p = Parent();
    if (p && p->widget() == widget()->parentWidget()) p->ChildLayoutChanged(this);
}

void Control::ChildLayoutChanged(Control* child)
{
    if (child->GetAlign() != Align::None) Realign();
}

void Control::WidgetResized() { Realign(); }

void Control::Realign()
{
    // Placing children can lead back here through their own notifications; the pass already
    // running covers them.
    if (realigning_) return;
    QWidget* self = widget();
    const auto kids = Controls();
    bool any = false;
    for (Control* c : kids)
        if (c->widget()->parentWidget() == self && (c->align_ != Align::None || (c->anchors_ & (akRight | akBottom)))) {
            any = true;
            break;
        }
    if (!any) return;
    realigning_ = true;
    QRect r = self->contentsRect();
    if (auto* gb = dynamic_cast<QGroupBox*>(self)) {
        // Leave room for the group's title.
        const int title = gb->fontMetrics().height();
        r.adjust(2, title, -2, -2);
    }
    // A placed control lays out its own children at its new size, without asking its parent
    // (which is placing it) to lay out again.
    auto place = [](Control* c, int x, int y, int w, int h) {
        c->placed_ = true;
        c->widget()->setGeometry(x, y, std::max(0, w), std::max(0, h));
        c->placed_ = false;
    };
    auto pass = [&](Align a) {
        std::vector<Control*> list;
        for (Control* c : kids)
            if (c->align_ == a && c->widget()->parentWidget() == self && c->Visible()) list.push_back(c);
        // Controls on the same edge are stacked by their current position, nearest to the edge
        // first; the stable sort keeps child order for equal positions.
        if (a == Align::Top || a == Align::Bottom)
            std::stable_sort(list.begin(), list.end(), [a](Control* x, Control* y) {
                return a == Align::Top ? x->Top() < y->Top() : x->Top() > y->Top();
            });
        if (a == Align::Left || a == Align::Right)
            std::stable_sort(list.begin(), list.end(), [a](Control* x, Control* y) {
                return a == Align::Left ? x->Left() < y->Left() : x->Left() > y->Left();
            });
        for (Control* c : list) {
            switch (a) {
            case Align::Top:
                place(c, r.left(), r.top(), r.width(), c->Height());
                r.setTop(r.top() + c->Height());
                break;
            case Align::Bottom:
                // QRect::bottom() is top + height - 1, hence the + 1. With top 0 and height 100 it
                // is 99, so a control 20 high goes to y = 80 and the remaining area ends at 79.
                // The right edge works the same way.
                place(c, r.left(), r.bottom() + 1 - c->Height(), r.width(), c->Height());
                r.setBottom(r.bottom() - c->Height());
                break;
            case Align::Left:
                place(c, r.left(), r.top(), c->Width(), r.height());
                r.setLeft(r.left() + c->Width());
                break;
            case Align::Right:
                place(c, r.right() + 1 - c->Width(), r.top(), c->Width(), r.height());
                r.setRight(r.right() - c->Width());
                break;
            case Align::Client:
                place(c, r.left(), r.top(), r.width(), r.height());
                break;
            case Align::None:
                break;
            }
        }
    };
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // the height between them, client the rest. In 400 x 300 with top 30, bottom 20 and left 100,
    // the client control gets 300 x 250 at (100, 30).
    pass(Align::Top);
    pass(Align::Bottom);
    pass(Align::Left);
    pass(Align::Right);
    pass(Align::Client);
    for (Control* c : kids) {
        if (c->align_ != Align::None || c->widget()->parentWidget() != self || !c->anchorInfo_.valid) continue;
        if (!(c->anchors_ & (akRight | akBottom))) continue;
        int x = c->Left(), y = c->Top(), w = c->Width(), h = c->Height();
        // Anchored to both sides a control stretches; to the right alone it moves. With left 300,
        // width 80 and margin 20, a parent grown to 500 gives width 180 in the first case and left
        // 400 in the second.
        if (c->anchors_ & akRight) {
            if (c->anchors_ & akLeft) w = self->width() - x - c->anchorInfo_.right;
            else x = self->width() - w - c->anchorInfo_.right;
        }
        if (c->anchors_ & akBottom) {
            if (c->anchors_ & akTop) h = self->height() - y - c->anchorInfo_.bottom;
            else y = self->height() - h - c->anchorInfo_.bottom;
        }
        // Placing does not touch the recorded margins. If the parent shrinks to 300, the stretched
        // width of -20 becomes 0, and back at 400 it is 80 again.
        place(c, x, y, w, h);
    }
    realigning_ = false;
}

bool Control::Enabled() const
{
    const QWidget* w = widget();
    // Asks for the control's own state: a child on a disabled panel still counts as enabled unless
    // it was disabled itself.
    return w->parentWidget() && !w->isWindow() ? w->isEnabledTo(w->parentWidget()) : w->isEnabled();
}

void Control::SetEnabled(bool v) { widget()->setEnabled(v); }

bool Control::Visible() const
{
    const QWidget* w = widget();
    if (w->isWindow() || !w->parentWidget()) return w->isVisible();
    // Measured against the parent, so children count as visible before their form is shown and can
    // already be laid out.
    return w->isVisibleTo(w->parentWidget());
}

void Control::SetVisible(bool v)
{
    if (Visible() == v) return;
    widget()->setVisible(v);
    notifyParentLayout();
}

std::string Control::Hint() const { return widget()->toolTip().toStdString(); }
void Control::SetHint(const std::string& text) { widget()->setToolTip(qs(text)); }

namespace detail {
void UseWindowColor(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::white);
    w->setPalette(p);
}
} // namespace detail

void Control::SetColor(const QColor& c)
{
    QWidget* w = widget();
    QPalette p = w->palette();
    // Widgets paint their background from different roles: text fields from Base, buttons from
    // Button, most others from Window. Color() reads back Window. Without auto-fill, a plain child
    // widget would let its parent show through.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor Control::Color() const { return widget()->palette().color(QPalette::Window); }

void Control::SetFontColor(const QColor& c)
{
    QWidget* w = widget();
    QPalette p = w->palette();
    // A disabled control keeps the palette's grey, as the desktop draws it whatever the font's colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) p.setColor(g, r, c);
    w->setPalette(p);
}

void Control::SetFontBold(bool bold)
{
    QFont f = widget()->font();
    f.setBold(bold);
    widget()->setFont(f);
}

void Control::SetFontSize(int pixelSize)
{
    QFont f = widget()->font();
    f.setPixelSize(pixelSize);
    widget()->setFont(f);
}

void Control::SetCursor(Cursor c)
{
    switch (c) {
    case Cursor::Default:
        widget()->unsetCursor();
        break;
    case Cursor::HourGlass:
    case Cursor::SQLWait:
        widget()->setCursor(Qt::WaitCursor);
        break;
    case Cursor::Arrow:
        widget()->setCursor(Qt::ArrowCursor);
        break;
    case Cursor::IBeam:
        widget()->setCursor(Qt::IBeamCursor);
        break;
    case Cursor::HandPoint:
        widget()->setCursor(Qt::PointingHandCursor);
        break;
    case Cursor::No:
        widget()->setCursor(Qt::ForbiddenCursor);
        break;
    }
}

bool Control::TabStop() const { return (widget()->focusPolicy() & Qt::TabFocus) != 0; }

void Control::SetTabStop(bool v)
{
    QWidget* w = FocusWidget();
    // Turning the tab stop off still leaves focus by mouse click, and a widget that takes no focus
    // at all is not given any.
    if (v) w->setFocusPolicy(Qt::StrongFocus);
    else if (w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
}

bool Control::CanFocus() const
{
    const QWidget* w = const_cast<Control*>(this)->FocusWidget();
    if (w->focusPolicy() == Qt::NoFocus) return false;
    Form* f = ParentForm();
    if (!f || static_cast<Control*>(f) == this) return widget()->isEnabled();
    const QWidget* fw = f->widget();
    // Checked up to the form but not beyond it, so a control can be chosen before the form is
    // shown, while a hidden or disabled panel in between rules it out.
    return widget()->isVisibleTo(fw) && widget()->isEnabledTo(fw);
}

bool Control::Focused() const
{
    Form* f = ParentForm();
    return f && f->Visible() && f->ActiveControl() == this;
}

void Control::SetFocus()
{
    Form* f = ParentForm();
    if (!f || static_cast<Control*>(f) == this) {
        widget()->activateWindow();
        return;
    }
    if (!CanFocus()) throw rtl::Exception("Cannot focus a disabled or invisible window");
    f->FocusControl(this, false);
}

void Control::Click()
{
    if (OnClick) OnClick(this);
}

void Control::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void Control::DoExit()
{
    if (OnExit) OnExit(this);
}

bool Control::SetTextProperty(std::string_view property, const std::string& value)
{
    if (SameText(property, "Caption")) {
        SetCaption(value);
        return true;
    }
    if (SameText(property, "Hint")) {
        SetHint(value);
        return true;
    }
    return false;
}

std::string Control::GetTextProperty(std::string_view property) const
{
    if (SameText(property, "Caption")) return Caption();
    if (SameText(property, "Hint")) return Hint();
    return {};
}

namespace detail {
Control* RegisteredControl(const QWidget* w) { return registered(w); }

void placeOnParent(Control* c)
{
    QWidget* p = c->widget()->parentWidget();
    if (!p) return;
    auto* bar = dynamic_cast<ToolBar*>(registered(p));
    if (!bar) return;
    // A control dropped on a tool bar goes after the ones already there.
    int right = 0;
    // The new control is already registered and so in this list, hence the test against c. With
    // visible buttons at 0 and 23, each 23 wide, it is placed at 46.
    for (Control* k : bar->Controls())
        if (k != c && k->Visible()) right = std::max(right, k->Left() + k->Width());
    c->widget()->move(right, 0);
}
} // namespace detail

} // namespace ui
