/*
 * Wraps Qt widgets as controls that keep their caption as a std::string and report events through
 * Click and the On... handlers. User actions arrive as Qt signals, and the connected lambdas pass
 * them through Dispatch to a method or handler. Because several of those signals also fire when
 * the program sets a value, setters raise a guard flag (settingText_, settingState_, setting_)
 * around the Qt call and the lambdas check it. Setters of Edit, Memo, CheckBox, RadioButton and
 * RadioGroup then run the event themselves, once and without Dispatch, while those of SpinEdit,
 * ComboBox and PageControl stay silent. ToolBar is separate: it re-flows its children whenever one
 * reports a layout change.
 */
#include "ui/controls.h"

#include <QProxyStyle>
#include <QTabBar>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/style.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextBlock>

namespace ui {

namespace {
// Qt reads the std::string as UTF-8; toStdString makes the reverse trip in the getters.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// "&Sair" -> "Sair", "&&" -> "&": for texts that show no accelerator.
QString stripAccel(const std::string& s)
{
    QString r;
    const QString q = qs(s);
    for (int i = 0; i < q.size(); ++i) {
        if (q[i] == '&') {
            if (i + 1 < q.size() && q[i + 1] == '&') {
                r += '&';
                ++i;
            }
            continue;
        }
        r += q[i];
    }
    return r;
}

// CR LF, a lone CR and a lone LF each end a line. Text after the last break counts as a line only
// if it is not empty: "a\r\n\nb" gives "a", "", "b", while "a\n" gives just "a". Memo::Text relies
// on this and adds the final break back itself.
std::vector<std::string> splitLines(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out.push_back(cur);
            cur.clear();
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        } else cur += s[i];
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The separator goes between lines only, never after the last one, and an empty list gives an
// empty string.
std::string joinLines(const std::vector<std::string>& lines, const char* sep)
{
    std::string r;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) r += sep;
        r += lines[i];
    }
    return r;
}
} // namespace

// ---------------------------------------------------------------- Panel

Panel::Panel(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QFrame>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    SetBevelOuter(BevelKind::Raised);
    resize(185, 41);
}

void Panel::SetCaption(const std::string& c)
{
    caption_ = c;
    update();
}

void Panel::SetBevelOuter(BevelKind k)
{
    switch (k) {
    case BevelKind::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case BevelKind::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case BevelKind::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    setLineWidth(1);
}

// The base class paints the frame first, then the caption is centred inside it. QFrame itself has
// no text, so SetCaption has to ask for the repaint.
void Panel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    if (caption_.empty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, stripAccel(caption_));
}

// ---------------------------------------------------------------- Bevel

Bevel::Bevel(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QFrame>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::NoFrame);
    resize(50, 50);
}

void Bevel::SetShape(Shape s)
{
    shape_ = s;
    update();
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor dark(0xA0, 0xA0, 0xA0), light(Qt::white);
    // One pixel is held back at the right and bottom, since each line is drawn as a pair, the
    // light one a pixel below or to the right of the dark one, which gives the engraved look.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto hline = [&](int y) {
        p.setPen(dark);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(light);
        p.drawLine(r.left(), y + 1, r.right(), y + 1);
    };
    auto vline = [&](int x) {
        p.setPen(dark);
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(light);
        p.drawLine(x + 1, r.top(), x + 1, r.bottom());
    };
    switch (shape_) {
    case Shape::TopLine:
        hline(r.top());
        break;
    case Shape::BottomLine:
        // The pair needs two rows, so it starts one above r.bottom(). The max keeps it from
        // starting above the widget when the height is only a pixel or two.
        hline(std::max(r.top(), r.bottom() - 1));
        break;
    case Shape::LeftLine:
        vline(r.left());
        break;
    case Shape::RightLine:
        vline(std::max(r.left(), r.right() - 1));
        break;
    case Shape::Box:
    case Shape::Frame:
        p.setPen(dark);
        // With a one-pixel pen drawRect reaches one pixel past the QRect's right and bottom. In a
        // 50 x 50 bevel the dark outline therefore covers 0 to 48 and the light one 1 to 49, which
        // together fill the widget exactly.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(light);
        p.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    case Shape::Spacer:
        break;
    }
}

// ---------------------------------------------------------------- Label

Label::Label(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QLabel>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    SetCaption(caption);
}

void Label::SetCaption(const std::string& c)
{
    caption_ = c;
    // QLabel treats "&" as an accelerator mark only while it has a buddy and would otherwise show
    // it literally, so without one it is stripped. caption_ keeps the original text for Caption()
    // and for a later change of buddy.
    if (buddy()) setText(qs(c));
    else setText(stripAccel(c));
    if (autoSize_) adjustSize();
}

void Label::SetFocusControl(Control* c)
{
    setBuddy(c ? c->FocusWidget() : nullptr);
    // The displayed text depends on whether there is a buddy, so the caption is applied again
    // after the buddy is set or removed.
    SetCaption(caption_);
}

void Label::SetAutoSize(bool v)
{
    autoSize_ = v;
    // Turning the option off leaves the label at its current size.
    if (v) adjustSize();
}

// ---------------------------------------------------------------- Image

Image::Image(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QLabel>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
}

void Image::SetPicture(const QPixmap& p) { setPixmap(p); }
void Image::SetStretch(bool v) { setScaledContents(v); }

// ---------------------------------------------------------------- SpeedButton

SpeedButton::SpeedButton(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QToolButton>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The bar's button size is read once, here. Changing ButtonWidth or ButtonHeight later does
    // not resize buttons that already exist, so they must be set before the buttons are created.
    if (auto* bar = dynamic_cast<ToolBar*>(detail::RegisteredControl(parentWidget())))
        resize(bar->ButtonWidth, bar->ButtonHeight);
    else resize(23, 22);
    SetCaption(caption);
    QObject::connect(this, &QToolButton::clicked, [this] { Dispatch(this, [this] { Click(); }); });
}

void SpeedButton::SetCaption(const std::string& c)
{
    caption_ = c;
    setText(qs(c));
}

void SpeedButton::SetGlyph(const QIcon& icon)
{
    setIcon(icon);
    setIconSize(toolButtonStyle() == Qt::ToolButtonTextUnderIcon ? QSize(10, 10) : QSize(16, 16));
    // A text-only button would not show its icon, so the first glyph switches it to icon beside
    // text. The icon size above is chosen from the style before this switch, which gives 16 x 16
    // in that case.
    if (toolButtonStyle() == Qt::ToolButtonTextOnly) setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::SetFlat(bool v) { setAutoRaise(v); }

// Glyph above the caption: drawn here rather than by the style, whose layout leaves the caption
// less than its full height in a 26-pixel button and cuts the descenders.
void SpeedButton::paintEvent(QPaintEvent* e)
{
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
        QToolButton::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt); // the raised or sunken frame only

    const QSize glyph = iconSize();
    const int textHeight = QFontMetrics(font()).height();
    // Glyph, a one-pixel gap and one line of text are centred as a block. In a 26-pixel button
    // with a 10-pixel glyph and a 13-pixel font, top is (26 - 10 - 1 - 13) / 2 = 1 and the text
    // starts at 12. With a taller font the result could go negative; it is held at 0 so the glyph
    // stays whole.
    const int top = std::max(0, (height() - glyph.height() - 1 - textHeight) / 2);
    const bool enabled = isEnabled();
    icon().paint(&p, QRect((width() - glyph.width()) / 2, top, glyph.width(), glyph.height()), Qt::AlignCenter,
                 enabled ? QIcon::Normal : QIcon::Disabled);
    p.setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(QRect(0, top + glyph.height() + 1, width(), textHeight),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

void SpeedButton::SetGlyphTop(bool v)
{
    setToolButtonStyle(v ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    // A tool-bar button is 26 pixels high: a small glyph over one line of text, no padding.
    setIconSize(v ? QSize(10, 10) : QSize(16, 16));
    // The style sheet applies only to the glyph-on-top layout; the empty string removes it again
    // when the glyph goes back beside the caption.
    setStyleSheet(v ? QStringLiteral("QToolButton { padding: 0px; margin: 0px; }") : QString());
}

// ---------------------------------------------------------------- Button

Button::Button(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QPushButton>(owner, parent, name)
{
    setFocusPolicy(Qt::StrongFocus);
    // Inside a QDialog an auto-default button becomes the default one when it gets the focus; this
    // keeps Enter from being taken over that way.
    setAutoDefault(false);
    resize(75, 25);
    SetCaption(caption);
    QObject::connect(this, &QPushButton::clicked, [this] { Dispatch(this, [this] { Click(); }); });
}

void Button::SetCaption(const std::string& c)
{
    caption_ = c;
    setText(qs(c));
}

void Button::Click()
{
    // Zero means the button does not end the form. The result is handed to the form before
    // Control::Click, so whatever the click runs already finds it set.
    if (ModalResult != 0)
        if (Form* f = ParentForm()) f->SetModalResult(ModalResult);
    Control::Click();
}

// ---------------------------------------------------------------- Edit

Edit::Edit(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QLineEdit>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 21);
    // textChanged fires for typing and for setText alike. The flag leaves SetText to call Change
    // itself, so one change is reported once.
    QObject::connect(this, &QLineEdit::textChanged, [this] {
        if (!settingText_) Dispatch(this, [this] { Change(); });
    });
}

std::string Edit::Text() const { return text().toStdString(); }

void Edit::SetText(const std::string& t)
{
    const QString q = qs(t);
    // Setting the text that is already there changes nothing and does not run OnChange.
    if (q == text()) return;
    settingText_ = true;
    setText(q);
    settingText_ = false;
    Change();
}

// Zero or a negative length means no limit of its own and restores QLineEdit's default, 32767.
void Edit::SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }

void Edit::Change()
{
    if (OnChange) OnChange(this);
}

// With a forced case, a typed letter is replaced by a copy of the key event carrying the converted
// text, so QLineEdit still does the insertion with its own selection, limit and undo handling.
// Typing "a" under UpperCase inserts "A". Only keystrokes are converted; SetText stores the case
// it is given.
void Edit::keyPressEvent(QKeyEvent* e)
{
    if (charCase_ != CharCase::Normal && !e->text().isEmpty() && e->text()[0].isLetter()) {
        const QString t = charCase_ == CharCase::UpperCase ? e->text().toUpper() : e->text().toLower();
        if (t != e->text()) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), t, e->isAutoRepeat(), e->count());
            QLineEdit::keyPressEvent(&changed);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

// Gives by-name access to the text; other property names go on to Control. Going through SetText
// means OnChange runs here too if the text differs.
bool Edit::SetTextProperty(std::string_view property, const std::string& value)
{
    if (SameText(property, "Text")) {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::string Edit::GetTextProperty(std::string_view property) const
{
    if (SameText(property, "Text")) return Text();
    return Control::GetTextProperty(property);
}

// ---------------------------------------------------------------- Memo

Memo::Memo(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QPlainTextEdit>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(185, 89);
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
        if (settingText_) return;
        // A limit of 0 or less means none. The length counts UTF-16 units as the widget holds
        // them, so a line break counts as one here although Text() returns it as two characters.
        if (maxLength_ > 0 && toPlainText().size() > maxLength_) {
            // Text pasted or typed past the limit is cut back to it.
            settingText_ = true;
            QTextCursor c = textCursor();
            // setPlainText moves the cursor to the start, so its position is saved first and put
            // back, capped at the new end: with a limit of 10, a cursor at 14 ends up at 10. The
            // flag keeps the inner textChanged from re-entering this handler, and OnChange runs
            // once, after the cut.
            const int pos = std::min<int>(c.position(), maxLength_);
            setPlainText(toPlainText().left(maxLength_));
            c = textCursor();
            c.setPosition(pos);
            setTextCursor(c);
            settingText_ = false;
        }
        Dispatch(this, [this] {
            if (OnChange) OnChange(this);
        });
    });
}

// Lines() drops a break at the very end, so it is added back here: a widget holding "a\n" returns
// "a\r\n", and one holding "a" returns "a".
std::string Memo::Text() const { return joinLines(Lines(), "\r\n") + (toPlainText().endsWith('\n') ? "\r\n" : ""); }

void Memo::SetText(const std::string& t)
{
    settingText_ = true;
    QString q = qs(t);
    // CR LF must be folded before lone CR; in the other order "a\r\nb" would become "a\n\nb", with
    // an extra empty line. The limit is applied after this, to the text as the widget will hold
    // it.
    q.replace("\r\n", "\n");
    q.replace('\r', '\n');
    if (maxLength_ > 0 && q.size() > maxLength_) q = q.left(maxLength_);
    setPlainText(q);
    settingText_ = false;
    // Unlike Edit::SetText there is no comparison with the old text, so OnChange runs on every
    // call.
    if (OnChange) OnChange(this);
}

std::vector<std::string> Memo::Lines() const
{
    std::vector<std::string> out;
    const QString t = toPlainText();
    // An empty memo has no lines at all, not one empty line.
    if (t.isEmpty()) return out;
    return splitLines(t.toStdString());
}

void Memo::SetLines(const std::vector<std::string>& lines) { SetText(joinLines(lines, "\n")); }

void Memo::SetWordWrap(bool v) { setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

void Memo::keyPressEvent(QKeyEvent* e)
{
    // Only printable characters are stopped at the limit, so Backspace, arrows and shortcuts still
    // work. With a selection the key is let through because it replaces text instead of adding to
    // it. Text that gets past this check, such as a paste, is cut by the textChanged handler.
    if (maxLength_ > 0 && !isReadOnly() && !e->text().isEmpty() && e->text()[0].isPrint() &&
        !textCursor().hasSelection() && toPlainText().size() >= maxLength_)
        return; // full
    QPlainTextEdit::keyPressEvent(e);
}

void Memo::insertFromMimeData(const QMimeData* source) { QPlainTextEdit::insertFromMimeData(source); }

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QCheckBox>(owner, parent, name)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(97, 17);
    SetCaption(caption);
    QObject::connect(this, &QCheckBox::toggled, [this] {
        if (!settingState_) Dispatch(this, [this] { Toggled(); });
    });
}

void CheckBox::SetCaption(const std::string& c)
{
    caption_ = c;
    setText(qs(c));
}

void CheckBox::SetChecked(bool v)
{
    // The same state again is not a change, so Click does not run. Otherwise the flag silences the
    // toggled signal and Toggled is called directly, once.
    if (v == isChecked()) return;
    settingState_ = true;
    setChecked(v);
    settingState_ = false;
    Toggled();
}

// User clicks and SetChecked both end here, so an override sees every reported change of state.
void CheckBox::Toggled() { Click(); }

// ---------------------------------------------------------------- RadioButton

RadioButton::RadioButton(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QRadioButton>(owner, parent, name)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(113, 17);
    SetCaption(caption);
    QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
        // Choosing a radio button also makes Qt turn off the sibling that was on, and that one
        // emits toggled(false). Only the button being turned on counts as clicked.
        if (!settingState_ && on) Dispatch(this, [this] { Click(); });
    });
}

void RadioButton::SetCaption(const std::string& c)
{
    caption_ = c;
    setText(qs(c));
}

void RadioButton::SetChecked(bool v)
{
    if (v == isChecked()) return;
    settingState_ = true;
    setChecked(v);
    settingState_ = false;
    // Clearing the button from code is silent; only checking it runs Click.
    if (v) Click();
}

// ---------------------------------------------------------------- GroupBox

GroupBox::GroupBox(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QGroupBox>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    resize(185, 105);
    SetCaption(caption);
}

void GroupBox::SetCaption(const std::string& c)
{
    caption_ = c;
    setTitle(qs(c));
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : ControlOf_<QGroupBox>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    resize(185, 105);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(8, 4, 8, 4);
    layout_->setSpacing(2);
    SetCaption(caption);
    // idClicked comes after Qt has already checked the new button, while itemIndex_ still holds
    // the old choice. CanChange can therefore still read the old index, and a refusal has to undo
    // what is on screen.
    QObject::connect(group_, &QButtonGroup::idClicked, [this](int id) {
        if (setting_ || id == itemIndex_) return;
        // Starts as false so that the choice counts as refused if CanChange does not get as far as
        // returning a value.
        bool allowed = false;
        Dispatch(this, [&] { allowed = CanChange(); });
        if (!allowed) {
            // Refused: the old choice stays checked.
            setting_ = true;
            if (QRadioButton* old = Button(itemIndex_)) old->setChecked(true);
            else {
                // With no earlier choice there is no button to check instead, and an exclusive
                // group does not let its checked button be unchecked. Exclusivity is lifted just
                // long enough to clear it.
                group_->setExclusive(false);
                if (QRadioButton* b = Button(id)) b->setChecked(false);
                group_->setExclusive(true);
            }
            setting_ = false;
            return;
        }
        Dispatch(this, [this, id] { userSelected(id); });
    });
}

void RadioGroup::SetCaption(const std::string& c)
{
    caption_ = c;
    setTitle(qs(c));
}

void RadioGroup::SetItems(const std::vector<std::string>& items)
{
    items_ = items;
    rebuild();
}

void RadioGroup::SetColumns(int n)
{
    // At least one column is kept, because rebuild divides by this number.
    columns_ = std::max(1, n);
    rebuild();
}

// Replaces all the buttons with new ones made from items_. Each button's group id is its index in
// items_ and buttons_, which the click handler and Button() depend on. Neither Changed nor Click
// runs, even when the selection is lost.
void RadioGroup::rebuild()
{
    setting_ = true;
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    const int n = int(items_.size());
    // Rounded up, and the grid is filled down each column before the next one starts. Five items
    // in two columns give (5 + 2 - 1) / 2 = 3 rows: items 0 to 2 in the first column, 3 and 4 in
    // the second, with item 4 at row 1, column 1.
    const int rows = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(qs(items_[size_t(i)]), this);
        b->setFocusPolicy(Qt::StrongFocus);
        group_->addButton(b, i);
        layout_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        buttons_.push_back(b);
    }
    // The choice is kept by position, not by text. If the new list is too short for it, nothing is
    // selected.
    if (itemIndex_ >= n) itemIndex_ = -1;
    if (itemIndex_ >= 0) buttons_[size_t(itemIndex_)]->setChecked(true);
    setting_ = false;
}

QRadioButton* RadioGroup::Button(int i) const
{
    return i >= 0 && i < int(buttons_.size()) ? buttons_[size_t(i)] : nullptr;
}

// The frame itself takes no focus, so the chosen button stands in for it, or the first button when
// nothing is chosen. An empty group can only return itself.
QWidget* RadioGroup::FocusWidget()
{
    if (QRadioButton* b = Button(itemIndex_)) return b;
    if (QRadioButton* b = Button(0)) return b;
    return this;
}

void RadioGroup::SetItemIndex(int i)
{
    // An index out of range is treated as -1, no selection, rather than as an error.
    if (i < -1 || i >= int(items_.size())) i = -1;
    if (i == itemIndex_) return;
    setting_ = true;
    if (i < 0) {
        // Every button can only be off while the group is not exclusive.
        group_->setExclusive(false);
        for (QRadioButton* b : buttons_) b->setChecked(false);
        group_->setExclusive(true);
    } else {
        buttons_[size_t(i)]->setChecked(true);
    }
    setting_ = false;
    // The index is stored before Changed and Click so that both see the new choice. Changed runs
    // first, as it does for a user's choice in userSelected.
    itemIndex_ = i;
    Changed();
    Click();
}

void RadioGroup::userSelected(int i)
{
    if (i == itemIndex_) return;
    itemIndex_ = i;
    Changed();
    Click();
}

bool RadioGroup::SetTextProperty(std::string_view property, const std::string& value)
{
    if (SameText(property, "Items")) {
        items_ = splitLines(value);
        // Relabels the existing buttons instead of calling rebuild, so no button is destroyed, the
        // choice stays and no event runs.
        for (size_t i = 0; i < buttons_.size() && i < items_.size(); ++i) buttons_[i]->setText(qs(items_[i]));
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::string RadioGroup::GetTextProperty(std::string_view property) const
{
    if (SameText(property, "Items")) return joinLines(items_, "\n");
    return Control::GetTextProperty(property);
}

// ---------------------------------------------------------------- SpinEdit

SpinEdit::SpinEdit(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QSpinBox>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    // The range is symmetric, so the lowest int, -2147483648, is not included.
    setRange(-2147483647, 2147483647);
    resize(80, 21);
    QObject::connect(this, qOverload<int>(&QSpinBox::valueChanged), [this] {
        if (!setting_)
            Dispatch(this, [this] {
                if (OnChange) OnChange(this);
            });
    });
}

// Does not run OnChange. QSpinBox moves a value outside the range to the nearest limit.
void SpinEdit::SetValue(int v)
{
    setting_ = true;
    setValue(v);
    setting_ = false;
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QComboBox>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    resize(145, 21);
    SetStyle(ComboStyle::DropDown);
    // activated fires only when the user picks an item, not on setCurrentIndex; typed text is
    // reported by the line edit connected in SetStyle.
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
        if (!setting_) Dispatch(this, [this] { Change(); });
    });
}

void ComboBox::SetStyle(ComboStyle s)
{
    setEditable(s == ComboStyle::DropDown);
    // Qt creates the line edit when the combo becomes editable and deletes it when it stops being
    // so, hence the connection is made here and not once in the constructor. textEdited reports
    // typing only, not setEditText.
    if (isEditable())
        QObject::connect(lineEdit(), &QLineEdit::textEdited, [this] {
            if (!setting_) Dispatch(this, [this] { Change(); });
        });
}

void ComboBox::SetItems(const std::vector<std::string>& items)
{
    setting_ = true;
    // Filling an empty combo makes Qt select its first item. An editable combo therefore gets its
    // earlier text back, even if it is not in the new list, and a plain list is left with nothing
    // selected.
    const QString keep = currentText();
    clear();
    for (const auto& i : items) addItem(qs(i));
    if (isEditable()) setEditText(keep);
    else setCurrentIndex(-1);
    setting_ = false;
}

bool ComboBox::SetTextProperty(std::string_view property, const std::string& value)
{
    if (SameText(property, "Items")) {
        // The texts change, the choice stays.
        const auto lines = splitLines(value);
        // Items are renamed in place: with fewer lines than items the rest keep their texts, and
        // surplus lines are ignored.
        for (int i = 0; i < count() && size_t(i) < lines.size(); ++i) setItemText(i, qs(lines[size_t(i)]));
        return true;
    }
    if (SameText(property, "Text")) {
        SetText(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

std::vector<std::string> ComboBox::Items() const
{
    std::vector<std::string> r;
    for (int i = 0; i < count(); ++i) r.push_back(itemText(i).toStdString());
    return r;
}

void ComboBox::SetItemIndex(int i)
{
    setting_ = true;
    setCurrentIndex(i);
    setting_ = false;
}

std::string ComboBox::Text() const { return currentText().toStdString(); }

void ComboBox::SetText(const std::string& t)
{
    setting_ = true;
    // The match is exact and case-sensitive; -1 means the text is not in the list. An editable
    // combo still shows such a text, a plain list ends up with no selection.
    const int i = findText(qs(t));
    if (isEditable()) {
        setCurrentIndex(i);
        // Must follow setCurrentIndex, which overwrites the edit text with the selected item's or
        // clears it.
        setEditText(qs(t));
    } else {
        setCurrentIndex(i);
    }
    setting_ = false;
}

void ComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void ComboBox::showPopup()
{
    // OnDropDown runs before the list opens, so it can still fill in the items. If Dispatch
    // returns false the list stays closed, and popupShown_ stays false with it.
    if (OnDropDown && !Dispatch(this, [this] { OnDropDown(this); })) return;
    popupShown_ = true;
    QComboBox::showPopup();
}

void ComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!popupShown_) return; // asked while hiding the combo: no list was open
    // Cleared before OnCloseUp runs, so a further hidePopup from the handler does not report the
    // same closing twice.
    popupShown_ = false;
    if (OnCloseUp) Dispatch(this, [this] { OnCloseUp(this); });
}

// ---------------------------------------------------------------- PageControl / TabSheet

TabSheet::TabSheet(Component* owner, PageControl* pages, std::string_view name, const std::string& caption)
    : ControlOf_<QWidget>(owner, nullptr, name), pages_(pages), caption_(caption)
{
    setFocusPolicy(Qt::NoFocus);
    if (pages_) {
        // The sheet is built without a parent; addTab makes it a child of the page control.
        // Without a page control it has no tab, and PageIndex returns -1.
        pages_->addTab(this, qs(caption));
    }
}

void TabSheet::SetCaption(const std::string& c)
{
    caption_ = c;
    if (pages_) {
        const int i = pages_->indexOf(this);
        if (i >= 0) pages_->setTabText(i, qs(c));
    }
}

bool TabSheet::TabVisible() const
{
    const int i = pages_ ? pages_->indexOf(const_cast<TabSheet*>(this)) : -1;
    return i >= 0 && pages_->isTabVisible(i);
}

void TabSheet::SetTabVisible(bool v)
{
    const int i = pages_ ? pages_->indexOf(this) : -1;
    // Hiding a tab leaves its page in place, so the indexes of the other pages do not move and
    // PageIndex counts hidden tabs as well.
    if (i >= 0) pages_->setTabVisible(i, v);
}

int TabSheet::PageIndex() const { return pages_ ? pages_->indexOf(const_cast<TabSheet*>(this)) : -1; }

namespace {
class CompactTabs : public QProxyStyle {
public:
    // Passing the style's name makes QProxyStyle create its own base style. Given the pointer it
    // would take ownership of a style that other widgets may share.
    explicit CompactTabs(QStyle* base) : QProxyStyle(base->name()) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

PageControl::PageControl(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QTabWidget>(owner, parent, name)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(289, 193);
    // Tabs as narrow as the desktop's own: a caption and a few pixels each side.
    auto* compact = new CompactTabs(tabBar()->style());
    // QWidget::setStyle does not take ownership, so the tab bar is made the parent and deletes the
    // style along with itself.
    compact->setParent(tabBar());
    tabBar()->setStyle(compact);
    // currentChanged fires for changes made by code as well as by the user, so the SetActivePage
    // setters raise setting_ to stay silent.
    QObject::connect(this, &QTabWidget::currentChanged, [this](int) {
        if (!setting_)
            Dispatch(this, [this] {
                if (OnChange) OnChange(this);
            });
    });
}

TabSheet* PageControl::ActivePage() const
{
    return dynamic_cast<TabSheet*>(detail::RegisteredControl(currentWidget()));
}

void PageControl::SetActivePage(TabSheet* page)
{
    setting_ = true;
    // A null page leaves the current one active.
    if (page) setCurrentWidget(page);
    setting_ = false;
}

void PageControl::SetActivePageIndex(int i)
{
    setting_ = true;
    setCurrentIndex(i);
    setting_ = false;
}

TabSheet* PageControl::Pages(int i) const
{
    // The call is qualified because the control classes have a widget() of their own.
    return dynamic_cast<TabSheet*>(detail::RegisteredControl(QTabWidget::widget(i)));
}

// ---------------------------------------------------------------- ToolBar

ToolBar::ToolBar(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QWidget>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    resize(150, 29);
}

void ToolBar::ChildLayoutChanged(Control*) { Realign(); }

// Packs the direct, visible children from x = 0 along the top edge, ordered by their current Left.
// With three 70-pixel buttons at 0, 70 and 140, moving the first to 75 puts it second, and the bar
// settles again at 0, 70, 140 in the new order. Nothing wraps when the widths exceed the bar.
void ToolBar::Realign()
{
    if (updating_ > 0) return; // positions are being set one by one
    std::vector<Control*> list;
    for (Control* c : Controls())
        if (c->widget()->parentWidget() == this && c->Visible()) list.push_back(c);
    // The sort is stable, so controls with the same Left keep their order from Controls() and do
    // not swap from one pass to the next.
    std::stable_sort(list.begin(), list.end(), [](Control* a, Control* b) { return a->Left() < b->Left(); });
    int x = 0;
    for (Control* c : list) {
        c->widget()->move(x, 0);
        x += c->Width();
    }
}

} // namespace ui
