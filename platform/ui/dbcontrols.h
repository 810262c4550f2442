#pragma once
// Data-aware controls: bound to a field of a query through a data source.
#include "ui/controls.h"

#include "db/query.h"

#include "rtl/variant.h"

#include <QDateEdit>

namespace ui {

class DataSource;

// Something bound to a data source (a control or a grid model).
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    DataSource* GetDataSource() const { return source_; }
    void SetDataSource(DataSource* s);
    db::Query* DataSet() const;
    // A data source with an open dataset.
    bool Active() const;
    // The dataset is in edit or insert state.
    bool Editing() const;

    // What the dataset reported (forwarded by the data source).
    virtual void DataEvent(const db::DataSetEvent& e) = 0;
    // Write an edit held by the control into the record (before a post); errors reach the caller.
    virtual void UpdateData() {}

private:
    friend class DataSource;
    DataSource* source_ = nullptr;
};

// The link between a query and its controls (TDataSource). Controls bound to it follow the
// dataset it points to; pointing it elsewhere rebinds them all.
class DataSource : public Component, private db::DataSetObserver {
public:
    UI_CLASS("TDataSource", "TComponent")
    DataSource(Component* owner, const std::string& name, db::Query* dataSet = nullptr);
    ~DataSource() override;

    db::Query* DataSet() const { return dataSet_; }
    void SetDataSet(db::Query* q);
    db::DataSetState State() const;
    // Typing into a bound control puts the dataset into edit.
    bool AutoEdit = true;
    // Puts the dataset into edit for a control when allowed; true when it is in edit or insert state.
    bool Edit();
    // Makes every bound control hand a pending edit to its field. The dataset asks for this
    // before it posts.
    void UpdateRecord();
    // The dataset can take changes (cached updates or an update object).
    bool CanModify() const;

    NotifyEvent OnStateChange;
    NotifyEvent OnDataChange;

private:
    friend class DataLink;
    void dataSetChanged(db::Query& q, const db::DataSetEvent& e) override;
    void forward(const db::DataSetEvent& e);
    db::Query* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

// A control's link to one field.
class FieldDataLink : public DataLink {
public:
    std::string FieldName;
    // The bound field of the open dataset, or nullptr.
    db::Field* Field() const;
    // May the control change the field now? Puts the dataset into edit when needed.
    bool Edit();
    bool CanModify() const;
    bool ReadOnly = false;

    std::function<void()> OnDataChange; // the record or the field changed: show it
    std::function<void()> OnUpdateData; // the control must write its pending edit
    std::function<void()> OnActiveChange;

    void DataEvent(const db::DataSetEvent& e) override;
    void UpdateData() override;
};

// Common part of the data-aware controls.
class DataControl {
public:
    virtual ~DataControl() = default;
    DataSource* GetDataSource() const { return link_.GetDataSource(); }
    void SetDataSource(DataSource* s);
    const std::string& DataField() const { return link_.FieldName; }
    void SetDataField(const std::string& name);
    db::Field* Field() const { return link_.Field(); }
    // Writes a pending edit to the field (errors reach the caller).
    virtual void UpdateRecord() {}
    // Shows the field's value again, dropping a pending edit.
    virtual void Reset() { load(); }

protected:
    virtual void load() = 0;
    FieldDataLink link_;
};

// Delphi edit mask ("mask;save-literals;blank") as the masked edit uses it.
struct EditMask {
    explicit EditMask(const std::string& delphiMask);
    bool empty() const { return places.empty(); }
    std::string qtMask; // for QLineEdit::setInputMask
    std::string places; // per display position: 'p' a place, 'l' a literal
    QChar blank = '_';
    bool saveLiterals = true;
    // The text as the run-time's masked edit gives it: blanks as spaces, literals kept when saved.
    std::string textOf(const std::string& display) const;
    bool isBlank(const std::string& display) const; // no place filled
};

// Data-aware edit (TDBEdit). Shows the field's display text, its edit text while focused;
// typing puts the dataset into edit; the text goes to the field on leaving.
class DBEdit : public ControlOf_<QLineEdit>, public DataControl {
public:
    UI_CLASS("TDBEdit", "TCustomMaskEdit", "TCustomEdit", "TWinControl", "TControl", "TComponent")
    DBEdit(Component* owner, QWidget* parent, std::string_view name = {});

    // The text as the run-time gives it: with an edit mask, blanks as spaces ("     -   ").
    std::string Text() const;
    // Sets the text as if typed (puts the dataset into edit; the field gets it on leaving).
    void SetText(const std::string& t);
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v);
    void SetCharCase(CharCase c) { charCase_ = c; }
    void SetMaxLength(int n)
    {
        maxLength_ = n;
        applyField();
    }
    bool Modified() const { return modified_; }
    void SelectAll() { selectAll(); }
    NotifyEvent OnChange;

    void UpdateRecord() override;
    void Reset() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void load() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void applyField();

private:
    bool allowEdit();
    // The display position of the mask's first empty place; -1 when none is empty.
    int firstBlank() const;
    void caretToFirstBlank(bool clicked);
    std::unique_ptr<EditMask> mask_;
    std::string maskText_;
    CharCase charCase_ = CharCase::Normal;
    int maxLength_ = 0;
    bool modified_ = false;
    bool loading_ = false;
};

// Data-aware memo (TDBMemo).
class DBMemo : public ControlOf_<QPlainTextEdit>, public DataControl {
public:
    UI_CLASS("TDBMemo", "TCustomMemo", "TCustomEdit", "TWinControl", "TControl", "TComponent")
    DBMemo(Component* owner, QWidget* parent, std::string_view name = {});
    std::string Text() const;
    void SetText(const std::string& t);
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v);
    void SetMaxLength(int n) { maxLength_ = n; }
    bool Modified() const { return modified_; }
    NotifyEvent OnChange;

    void UpdateRecord() override;
    void DoExit() override;

protected:
    void load() override;
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool allowEdit();
    int maxLength_ = 0;
    bool modified_ = false;
    bool loading_ = false;
};

// Data-aware check box (TDBCheckBox): the field takes ValueChecked or ValueUnchecked at once.
class DBCheckBox : public CheckBox, public DataControl {
public:
    UI_CLASS("TDBCheckBox", "TCustomCheckBox", "TButtonControl", "TWinControl", "TControl", "TComponent")
    DBCheckBox(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    std::string ValueChecked = "1";
    std::string ValueUnchecked = "0";
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v) { link_.ReadOnly = v; }

protected:
    void load() override;
    void nextCheckState() override;
    void Toggled() override;
};

// Data-aware radio group (TDBRadioGroup): item i stores Values[i] (or the item's text).
class DBRadioGroup : public RadioGroup, public DataControl {
public:
    UI_CLASS("TDBRadioGroup", "TCustomRadioGroup", "TCustomGroupBox", "TCustomControl", "TWinControl", "TControl",
             "TComponent")
    DBRadioGroup(Component* owner, QWidget* parent, std::string_view name = {}, const std::string& caption = {});
    void SetValues(const std::vector<std::string>& values);
    const std::vector<std::string>& Values() const { return values_; }
    // The stored value of the selected item, empty when none.
    std::string Value() const;
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v) { link_.ReadOnly = v; }

protected:
    void load() override;
    bool CanChange() override;
    void Changed() override;

private:
    std::vector<std::string> values_;
    bool loading_ = false;
};

// The newer editor pack's data-aware radio group (TcxDBRadioGroup).
class CxDBRadioGroup : public DBRadioGroup {
public:
    UI_CLASS("TcxDBRadioGroup", "TcxCustomRadioGroup", "TcxCustomEdit", "TWinControl", "TControl", "TComponent")
    using DBRadioGroup::DBRadioGroup;
};

// Data-aware drop-down list (TDBComboBox): the field holds the chosen text.
class DBComboBox : public ComboBox, public DataControl {
public:
    UI_CLASS("TDBComboBox", "TCustomComboBox", "TCustomCombo", "TWinControl", "TControl", "TComponent")
    DBComboBox(Component* owner, QWidget* parent, std::string_view name = {});
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v) { link_.ReadOnly = v; }
    void UpdateRecord() override;
    void DoExit() override;

protected:
    void load() override;
    void Change() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool modified_ = false;
    bool loading_ = false;
};

// Look-up list (TDBLookupComboBox): shows ListField of the rows of ListSource's dataset and
// keeps the KeyField value of the chosen row; bound to a field, the field takes the key.
class DBLookupComboBox : public ControlOf_<QComboBox>, public DataControl {
public:
    UI_CLASS("TDBLookupComboBox", "TDBLookupControl", "TCustomControl", "TWinControl", "TControl", "TComponent")
    DBLookupComboBox(Component* owner, QWidget* parent, std::string_view name = {});
    ~DBLookupComboBox() override;

    void SetListSource(DataSource* s);
    DataSource* ListSource() const { return list_.GetDataSource(); }
    std::string KeyField;
    std::string ListField;
    void SetKeyField(const std::string& f)
    {
        KeyField = f;
        rebuild();
    }
    void SetListField(const std::string& f)
    {
        ListField = f;
        rebuild();
    }

    rtl::Variant KeyValue() const { return key_; }
    // Selects the row with this key (no events).
    void SetKeyValue(const rtl::Variant& v);
    std::string Text() const { return currentText().toStdString(); }
    int ItemCount() const { return count(); }
    bool ReadOnly() const { return link_.ReadOnly; }
    void SetReadOnly(bool v) { link_.ReadOnly = v; }

    NotifyEvent OnChange;
    NotifyEvent OnCloseUp;
    NotifyEvent OnDropDown;

    // The person picks row i of the list (as choosing it in the drop-down does).
    void SelectItem(int i);

    void showPopup() override;
    void hidePopup() override;

protected:
    void load() override;

private:
    class ListLink : public DataLink {
    public:
        explicit ListLink(DBLookupComboBox& c) : c_(c) {}
        void DataEvent(const db::DataSetEvent& e) override;

    private:
        DBLookupComboBox& c_;
    };
    void rebuild();
    void showKey();
    ListLink list_{*this};
    std::vector<rtl::Variant> keys_;
    rtl::Variant key_;
    bool rebuilding_ = false;
    bool setting_ = false;
    bool popupShown_ = false;
};

// Date editor without time (TcxDateEdit); an empty date is 0.
class DateEdit : public ControlOf_<QDateEdit> {
public:
    UI_CLASS("TcxDateEdit", "TcxCustomDateEdit", "TcxCustomEdit", "TWinControl", "TControl", "TComponent")
    DateEdit(Component* owner, QWidget* parent, std::string_view name = {});
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime d); // 0 clears
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }
    NotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    virtual bool allowEdit() { return true; }
    virtual void userChanged();
    bool setting_ = false;
};

// Data-aware date editor (TcxDBDateEdit).
class DBDateEdit : public DateEdit, public DataControl {
public:
    UI_CLASS("TcxDBDateEdit", "TcxCustomDateEdit", "TcxCustomEdit", "TWinControl", "TControl", "TComponent")
    DBDateEdit(Component* owner, QWidget* parent, std::string_view name = {});
    void UpdateRecord() override;
    void DoExit() override;

protected:
    void load() override;
    bool allowEdit() override;
    void userChanged() override;

private:
    bool modified_ = false;
};

// Field value as a label (TDBText).
class DBText : public ControlOf_<QLabel>, public DataControl {
public:
    UI_CLASS("TDBText", "TCustomLabel", "TGraphicControl", "TControl", "TComponent")
    DBText(Component* owner, QWidget* parent, std::string_view name = {});
    std::string Caption() const override { return text().toStdString(); }

protected:
    void load() override;
};

// TDateTime <-> QDate (day 0 is 1899-12-30).
QDate ToQDate(rtl::TDateTime d);
rtl::TDateTime FromQDate(const QDate& d);

} // namespace ui
