#pragma once
#include "ui/component.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

class QButtonGroup;
class QGridLayout;

namespace ui {

enum class BevelKind { None, Raised, Lowered };

// A plain container (TPanel).
class Panel : public ControlOf_<QFrame> {
public:
    UI_CLASS("TPanel", "TCustomPanel", "TCustomControl", "TWinControl", "TControl", "TComponent")
    Panel(Component* owner, QWidget* parent, std::string_view name = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    void SetBevelOuter(BevelKind k);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::string caption_;
};

// A line or frame (TBevel).
class Bevel : public ControlOf_<QFrame> {
public:
    UI_CLASS("TBevel", "TGraphicControl", "TControl", "TComponent")
    enum class Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
    Bevel(Component* owner, QWidget* parent, std::string_view name = {});
    void SetShape(Shape s);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Shape shape_ = Shape::Box;
};

// A static text (TLabel); "&" marks the accelerator of its focus control.
class Label : public ControlOf_<QLabel> {
public:
    UI_CLASS("TLabel", "TCustomLabel", "TGraphicControl", "TControl", "TComponent")
    Label(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    void SetFocusControl(Control* c);
    void SetAutoSize(bool v);

private:
    std::string caption_;
    bool autoSize_ = true;
};

// A picture (TImage).
class Image : public ControlOf_<QLabel> {
public:
    UI_CLASS("TImage", "TGraphicControl", "TControl", "TComponent")
    Image(Component* owner, QWidget* parent, std::string_view name = {});
    void SetPicture(const QPixmap& p);
    void SetStretch(bool v);
};

// A flat tool-bar button that never takes the focus (TSpeedButton).
class SpeedButton : public ControlOf_<QToolButton> {
public:
    UI_CLASS("TSpeedButton", "TGraphicControl", "TControl", "TComponent")
    SpeedButton(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    void SetGlyph(const QIcon& icon);
    void SetFlat(bool v);
    // Glyph above the caption (the framework's tool bars) or beside it.
    void SetGlyphTop(bool v);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::string caption_;
};

// A push button (TButton); its ModalResult closes a modal form.
class Button : public ControlOf_<QPushButton> {
public:
    UI_CLASS("TButton", "TCustomButton", "TButtonControl", "TWinControl", "TControl", "TComponent")
    Button(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    int ModalResult = 0;
    void Click() override;

private:
    std::string caption_;
};

enum class CharCase { Normal, UpperCase, LowerCase };

// A single-line edit (TEdit).
class Edit : public ControlOf_<QLineEdit> {
public:
    UI_CLASS("TEdit", "TCustomEdit", "TWinControl", "TControl", "TComponent")
    Edit(Component* owner, QWidget* parent, std::string_view name = {});
    std::string Text() const;
    // Setting the text runs OnChange.
    void SetText(const std::string& t);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }
    void SetMaxLength(int n);
    void SetCharCase(CharCase c) { charCase_ = c; }
    CharCase GetCharCase() const { return charCase_; }
    void SelectAll() { selectAll(); }
    void Clear() { SetText({}); }
    NotifyEvent OnChange;
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::string GetTextProperty(std::string_view property) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    virtual void Change();

private:
    CharCase charCase_ = CharCase::Normal;
    bool settingText_ = false;
};

// A multi-line edit (TMemo).
class Memo : public ControlOf_<QPlainTextEdit> {
public:
    UI_CLASS("TMemo", "TCustomMemo", "TCustomEdit", "TWinControl", "TControl", "TComponent")
    Memo(Component* owner, QWidget* parent, std::string_view name = {});
    // Lines joined with CR LF as the run-time's Text does; SetText accepts LF or CR LF.
    std::string Text() const;
    void SetText(const std::string& t);
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void Clear() { SetText({}); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }
    void SetMaxLength(int n) { maxLength_ = n; }
    int MaxLength() const { return maxLength_; }
    void SetWordWrap(bool v);
    NotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int maxLength_ = 0;
    bool settingText_ = false;
};

// A check box (TCheckBox); setting Checked runs OnClick, as a click does.
class CheckBox : public ControlOf_<QCheckBox> {
public:
    UI_CLASS("TCheckBox", "TCustomCheckBox", "TButtonControl", "TWinControl", "TControl", "TComponent")
    CheckBox(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool v);

protected:
    virtual void Toggled();
    bool settingState_ = false;

private:
    std::string caption_;
};

// A radio button (TRadioButton).
class RadioButton : public ControlOf_<QRadioButton> {
public:
    UI_CLASS("TRadioButton", "TButtonControl", "TWinControl", "TControl", "TComponent")
    RadioButton(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool v);

private:
    std::string caption_;
    bool settingState_ = false;
};

// A framed group (TGroupBox).
class GroupBox : public ControlOf_<QGroupBox> {
public:
    UI_CLASS("TGroupBox", "TCustomGroupBox", "TCustomControl", "TWinControl", "TControl", "TComponent")
    GroupBox(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;

private:
    std::string caption_;
};

// A group of exclusive choices (TRadioGroup); setting ItemIndex runs OnClick, as a click does.
class RadioGroup : public ControlOf_<QGroupBox> {
public:
    UI_CLASS("TRadioGroup", "TCustomRadioGroup", "TCustomGroupBox", "TCustomControl", "TWinControl", "TControl",
             "TComponent")
    RadioGroup(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    void SetItems(const std::vector<std::string>& items);
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    void SetColumns(int n);
    QRadioButton* Button(int i) const;
    QWidget* FocusWidget() override;
    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::string GetTextProperty(std::string_view property) const override;

protected:
    // Asked before the person's choice is taken; false keeps the old choice.
    virtual bool CanChange() { return true; }
    virtual void Changed() {}
    void rebuild();
    void userSelected(int i);

private:
    std::string caption_;
    std::vector<std::string> items_;
    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_;
    QGridLayout* layout_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool setting_ = false;
};

// The newer editor pack's radio group (TcxRadioGroup): same behaviour, its own kind.
class CxRadioGroup : public RadioGroup {
public:
    UI_CLASS("TcxRadioGroup", "TcxCustomRadioGroup", "TcxCustomEdit", "TWinControl", "TControl", "TComponent")
    using RadioGroup::RadioGroup;
};

// A whole number with up and down arrows (TcxSpinEdit).
class SpinEdit : public ControlOf_<QSpinBox> {
public:
    UI_CLASS("TcxSpinEdit", "TcxCustomSpinEdit", "TcxCustomEdit", "TWinControl", "TControl", "TComponent")
    SpinEdit(Component* owner, QWidget* parent, std::string_view name = {});
    int Value() const { return value(); }
    void SetValue(int v);
    void SetRange(int min, int max) { setRange(min, max); }
    NotifyEvent OnChange;

private:
    bool setting_ = false;
};

enum class ComboStyle { DropDown, DropDownList };

// A drop-down list (TComboBox). OnChange runs for the person's choices and typing.
class ComboBox : public ControlOf_<QComboBox> {
public:
    UI_CLASS("TComboBox", "TCustomComboBox", "TCustomCombo", "TWinControl", "TControl", "TComponent")
    ComboBox(Component* owner, QWidget* parent, std::string_view name = {});
    void SetStyle(ComboStyle s);
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i);
    std::string Text() const;
    void SetText(const std::string& t);
    NotifyEvent OnChange;
    NotifyEvent OnDropDown;
    NotifyEvent OnCloseUp;
    bool SetTextProperty(std::string_view property, const std::string& value) override;

    void showPopup() override;
    void hidePopup() override;

protected:
    virtual void Change();
    bool setting_ = false;
    bool popupShown_ = false;
};

class PageControl;

// A page of a page control (TTabSheet).
class TabSheet : public ControlOf_<QWidget> {
public:
    UI_CLASS("TTabSheet", "TWinControl", "TControl", "TComponent")
    TabSheet(Component* owner, PageControl* pages, std::string_view name = {}, const std::string& caption = {});
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& c) override;
    bool TabVisible() const;
    void SetTabVisible(bool v);
    int PageIndex() const;
    PageControl* GetPageControl() const { return pages_; }

private:
    PageControl* pages_;
    std::string caption_;
};

// Tabbed pages (TPageControl). OnChange runs when the person picks a page.
class PageControl : public ControlOf_<QTabWidget> {
public:
    UI_CLASS("TPageControl", "TCustomTabControl", "TWinControl", "TControl", "TComponent")
    PageControl(Component* owner, QWidget* parent, std::string_view name = {});
    TabSheet* ActivePage() const;
    void SetActivePage(TabSheet* page);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int i);
    int PageCount() const { return count(); }
    TabSheet* Pages(int i) const;
    NotifyEvent OnChange;

private:
    bool setting_ = false;
};

// A tool bar: lays its visible controls out left to right in the order of their positions,
// speed buttons ButtonWidth x ButtonHeight; hidden controls take no room.
class ToolBar : public ControlOf_<QWidget> {
public:
    UI_CLASS("TToolBar", "TToolWindow", "TWinControl", "TControl", "TComponent")
    ToolBar(Component* owner, QWidget* parent, std::string_view name = {});
    int ButtonWidth = 70;
    int ButtonHeight = 26;
    // The bar keeps its controls side by side in the order of their Left, so setting one
    // Left re-flows them all. Between BeginUpdate and EndUpdate (nestable) it does not:
    // each control stays exactly where it was put, also after EndUpdate. Later changes
    // re-flow again in the order those positions give.
    void BeginUpdate() { ++updating_; }
    void EndUpdate()
    {
        if (updating_ > 0) --updating_;
    }
    bool Updating() const { return updating_ > 0; }
    void Realign() override;
    void ChildLayoutChanged(Control* child) override;

private:
    int updating_ = 0;
};

// A grid whose selected column moves with the keyboard conventions (the data grid).
class ColumnCursor {
public:
    virtual ~ColumnCursor() = default;
    virtual int ColumnCount() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;
};

} // namespace ui
