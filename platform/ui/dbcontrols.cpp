/*
 * Binds Qt widgets to the fields of a db::Query. A DataSource observes one data set and passes its
 * events to its DataLinks; a control's link turns them into load(), which shows the field. The
 * other way, input first asks link_.Edit() to put the data set in edit, then the value is written
 * at once (check box, radio group, combos) or held under modified_ until UpdateRecord(), which
 * runs on leaving the control or when the data set asks for it. Flags such as loading_ and
 * setting_ are raised around changes made by code, so that they are not taken for user input.
 */
#include "ui/dbcontrols.h"

#include "ui/application.h"
#include "ui/form.h"
#include "ui/numeric.h"

#include "db/errors.h"

#include "rtl/convert.h"
#include "rtl/editmask.h"
#include "rtl/errors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Keys that change an edit's text: they need the dataset in edit first.
bool changesText(const QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete) ||
        e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    // Backspace and Delete are tested before the modifiers, so they count as changes even with
    // Ctrl or Shift held.
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    // A key held with Ctrl, Alt or Meta counts as a shortcut, even when it carries text.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    return !t.isEmpty() && (t[0].isPrint() || t[0] == '\r' || t[0] == '\n');
}

bool isNumeric(const db::Field* f)
{
    return f && (f->DataType() == db::FieldType::Float || f->DataType() == db::FieldType::Integer);
}

// Does the field hold this text value? Numbers compare as numbers.
bool fieldEquals(const db::Field* f, const std::string& value)
{
    // A null field matches no value, not even an empty one, so a check box shows it unchecked and
    // a radio group shows no choice.
    if (!f || f->IsNull()) return false;
    if (isNumeric(f)) {
        try {
            // The tolerance absorbs rounding, and different spellings of one number match: "1"
            // equals a stored 1.0. A value that does not parse as a number simply does not match.
            return std::fabs(f->AsFloat() - rtl::StrToFloat(value)) < 1e-9;
        } catch (const std::exception&) {
            return false;
        }
    }
    return f->AsString() == value;
}

bool sameKey(const rtl::Variant& a, const rtl::Variant& b)
{
    // Two nulls are the same key, but null never equals 0 or an empty text.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    try {
        // One numeric side is enough to compare as numbers, so 5 and 5.0 match whatever their
        // texts look like. If a conversion throws, the texts decide.
        if (a.isNumeric() || b.isNumeric()) return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    } catch (const std::exception&) {}
    return a.toString() == b.toString();
}

} // namespace

// ---------------------------------------------------------------- DataLink / DataSource

DataLink::~DataLink()
{
    // The source holds plain pointers to its links, so a dying link must take itself out. A source
    // that dies first has already set source_ to null.
    if (source_) {
        auto& v = source_->links_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void DataLink::SetDataSource(DataSource* s)
{
    if (s == source_) return;
    if (source_) {
        auto& v = source_->links_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    source_ = s;
    if (source_) source_->links_.push_back(this);
    // Sent after the switch, so the handlers read from the new source; with a null source they
    // find no data set and show nothing.
    DataEvent({db::DataSetEvent::Reset});
}

db::Query* DataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool DataLink::Active() const
{
    db::Query* q = DataSet();
    return q && q->Active();
}

bool DataLink::Editing() const
{
    db::Query* q = DataSet();
    return q && (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert);
}

DataSource::DataSource(Component* owner, const std::string& name, db::Query* dataSet) : Component(owner)
{
    SetName(name);
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    // The order matters: each link loses its source_ before any handler runs, so a handler
    // reacting to Closed finds no data set instead of reaching into this half-destroyed object.
    // The copy keeps the list usable after links_ is cleared.
    if (dataSet_) dataSet_->removeObserver(this);
    dataSet_ = nullptr;
    const auto links = links_;
    for (DataLink* l : links) l->source_ = nullptr;
    links_.clear();
    for (DataLink* l : links) l->DataEvent({db::DataSetEvent::Closed});
}

void DataSource::SetDataSet(db::Query* q)
{
    if (q == dataSet_) return;
    if (dataSet_) dataSet_->removeObserver(this);
    dataSet_ = q;
    if (dataSet_) dataSet_->addObserver(this);
    // Reset makes the controls reload from the new data set, or go empty when it is null.
    forward({db::DataSetEvent::Reset});
}

db::DataSetState DataSource::State() const { return dataSet_ ? dataSet_->State() : db::DataSetState::Inactive; }

bool DataSource::CanModify() const
{
    // An active data set counts as modifiable only if it caches updates or has an update object to
    // write them with.
    return dataSet_ && dataSet_->Active() && (dataSet_->CachedUpdates() || dataSet_->UpdateObject() != nullptr);
}

bool DataSource::Edit()
{
    if (!dataSet_ || !dataSet_->Active()) return false;
    const auto st = dataSet_->State();
    // Tested before AutoEdit, which therefore only stops an edit from being started here: with
    // AutoEdit off, a data set in Browse gives false, but one already in Insert gives true.
    if (st == db::DataSetState::Edit || st == db::DataSetState::Insert) return true;
    if (!AutoEdit || !CanModify()) return false;
    dataSet_->Edit();
    // The state is read again because the call to Edit() alone does not prove that the data set is
    // now in edit.
    const auto now = dataSet_->State();
    return now == db::DataSetState::Edit || now == db::DataSetState::Insert;
}

void DataSource::UpdateRecord()
{
    // Storing one control's value can run code that adds or removes links. The loop therefore
    // walks a copy and calls a link only if it is still registered, so a link deleted on the way
    // is never dereferenced.
    const auto links = links_;
    for (DataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->UpdateData();
}

void DataSource::dataSetChanged(db::Query&, const db::DataSetEvent& e)
{
    // The data set is going away: the pointer is dropped before the links are told, and they
    // receive Closed, so their lookups already find nothing.
    if (e.kind == db::DataSetEvent::Destroying) {
        dataSet_ = nullptr;
        forward({db::DataSetEvent::Closed});
        return;
    }
    // Here data flows the other way: the links are asked to put their pending input into the
    // fields, and OnDataChange is not raised.
    if (e.kind == db::DataSetEvent::UpdateRecord) {
        UpdateRecord();
        return;
    }
    // The links come first, so the handlers below run when the controls have already been told of
    // the event.
    forward(e);
    if (e.kind == db::DataSetEvent::StateChanged && OnStateChange) Dispatch(this, [this] { OnStateChange(this); });
    if (OnDataChange && (e.kind == db::DataSetEvent::Scrolled || e.kind == db::DataSetEvent::FieldChanged ||
                         e.kind == db::DataSetEvent::Opened || e.kind == db::DataSetEvent::Reset ||
                         e.kind == db::DataSetEvent::RowChanged))
        Dispatch(this, [this] { OnDataChange(this); });
}

void DataSource::forward(const db::DataSetEvent& e)
{
    // Same copy and membership check as in UpdateRecord(), since a handler may detach or destroy
    // other controls.
    const auto links = links_;
    for (DataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(e);
}

// ---------------------------------------------------------------- FieldDataLink

db::Field* FieldDataLink::Field() const
{
    // The field is looked up by name on each call, so no field pointer is kept across a close or a
    // change of data set. Callers must expect null.
    db::Query* q = DataSet();
    if (!q || !q->Active() || FieldName.empty()) return nullptr;
    return q->FindField(FieldName);
}

bool FieldDataLink::CanModify() const
{
    db::Field* f = Field();
    return !ReadOnly && f && !f->ReadOnly() && GetDataSource() && GetDataSource()->CanModify();
}

bool FieldDataLink::Edit()
{
    if (!CanModify()) return false;
    return GetDataSource()->Edit();
}

void FieldDataLink::UpdateData()
{
    if (OnUpdateData) OnUpdateData();
}

void FieldDataLink::DataEvent(const db::DataSetEvent& e)
{
    using K = db::DataSetEvent;
    switch (e.kind) {
    case K::Opened:
    case K::Closed:
    case K::Reset:
    case K::Scrolled:
    case K::RowChanged:
    case K::RowInserted:
        // The value is refreshed before OnActiveChange, which follows only when the data set was
        // opened, closed or replaced.
        if (OnDataChange) OnDataChange();
        if ((e.kind == K::Opened || e.kind == K::Closed || e.kind == K::Reset) && OnActiveChange) OnActiveChange();
        break;
    case K::FieldChanged: {
        db::Field* f = Field();
        db::Query* q = DataSet();
        // Only a change to this link's own field in the current row matters: a link on field index
        // 2 ignores an event for field 3, and one for field 2 in another row.
        if (f && q && f->Index() == e.field && e.row == q->CurrentRow() && OnDataChange) OnDataChange();
        break;
    }
    case K::StateChanged: {
        db::Query* q = DataSet();
        // Back in Browse or Inactive, the edit has ended, so the control shows what the field
        // holds now. Entering Edit or Insert does not reload, since that would wipe the input that
        // has just started the edit.
        if (!q || q->State() == db::DataSetState::Browse || q->State() == db::DataSetState::Inactive)
            if (OnDataChange) OnDataChange();
        break;
    }
    default:
        break;
    }
}

void DataControl::SetDataSource(DataSource* s)
{
    link_.SetDataSource(s);
    load();
}

void DataControl::SetDataField(const std::string& name)
{
    link_.FieldName = name;
    // Changing the name raises no data set event, so the control has to be reloaded here.
    load();
}

// ---------------------------------------------------------------- EditMask

EditMask::EditMask(const std::string& delphiMask)
{
    // An empty mask leaves qtMask and places empty, and textOf() then returns an empty text.
    if (delphiMask.empty()) return;
    const rtl::MaskLayout m = rtl::ParseEditMask(delphiMask);
    saveLiterals = m.saveLiterals;
    // Only the first character serves as the blank, and at(0) needs the parsed blank to be
    // non-empty.
    blank = qs(m.blank).at(0);

    // Qt's mask letters for ours; Qt's own meta characters written as literals are escaped.
    const QString qtMeta = "AaNnXx90Dd#HhBb><!{}[]\\;";
    // Two strings grow together: q is the mask for Qt, and places has one mark for each character
    // shown, 'p' for a typed place and 'l' for a literal. Items 0, 0, "/", 0, 0 with blank "_"
    // give q "99/99", places "pplpp" and finally qtMask "99/99;_".
    QString q;
    for (const rtl::MaskItem& item : m.items) {
        switch (item.kind) {
        case rtl::MaskItem::Kind::Place: {
            // The strings pair up by position, and the digits swap: our required "0" is Qt's "9",
            // our optional "9" is Qt's "0". The lookup must succeed, so a new place letter has to
            // be added to both.
            static const std::string ours = "09#LlAaCc", qt = "90#AaNnXx";
            q += QChar(qt[ours.find(item.place)]);
            places += 'p';
            break;
        }
        case rtl::MaskItem::Kind::Literal:
            for (QChar c : qs(item.literal)) {
                // The backslash is not displayed, so it gets no mark in places; otherwise all
                // later positions would shift.
                if (qtMeta.contains(c)) q += '\\';
                q += c;
                places += 'l';
            }
            break;
        case rtl::MaskItem::Kind::Upper:
            // Case switches take no room in the shown text either, so they leave places alone.
            q += '>';
            break;
        case rtl::MaskItem::Kind::Lower:
            q += '<';
            break;
        case rtl::MaskItem::Kind::AsTyped:
            q += '!';
            break;
        }
    }
    // A "!" (value to the right) has no Qt counterpart: the edit keeps its own alignment.
    qtMask = (q + ';' + blank).toStdString();
}

std::string EditMask::textOf(const std::string& display) const
{
    const QString d = qs(display);
    QString out;
    for (int i = 0; i < d.size() && i < int(places.size()); ++i) {
        // An unfilled place becomes a space so that later characters keep their position. With
        // places "pplpp" and blank "_", the display "12/3_" gives "12/3 " when literals are saved
        // and "123 " when they are not.
        if (places[size_t(i)] == 'p') out += d[i] == blank ? QChar(' ') : d[i];
        else if (saveLiterals) out += d[i];
    }
    return out.toStdString();
}

bool EditMask::isBlank(const std::string& display) const
{
    // Literals are ignored, so "__/__" is blank while "1_/__" is not. An empty display is blank
    // too.
    const QString d = qs(display);
    for (int i = 0; i < d.size() && i < int(places.size()); ++i)
        if (places[size_t(i)] == 'p' && d[i] != blank && d[i] != QChar(' ')) return false;
    return true;
}

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QLineEdit>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 21);
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] { UpdateRecord(); };
    // Qt emits textEdited for user edits and not for setText(), so SetText() has to set modified_
    // and call OnChange itself. modified_ is set before the handler runs, so the handler can
    // already rely on it.
    QObject::connect(this, &QLineEdit::textEdited, [this] {
        if (loading_) return;
        modified_ = true;
        Dispatch(this, [this] {
            if (OnChange) OnChange(this);
        });
    });
}

void DBEdit::applyField()
{
    db::Field* f = Field();
    const std::string m = f ? f->EditMask() : std::string();
    // Installing a mask makes Qt lay the text out again, so it happens only when the field's mask
    // differs from the one in use.
    if (m != maskText_) {
        maskText_ = m;
        mask_ = m.empty() ? nullptr : std::make_unique<EditMask>(m);
        setInputMask(mask_ ? qs(mask_->qtMask) : QString());
    }
    // The control's own limit wins, then the size of a text field, then Qt's default of 32767.
    // With maxLength_ 0, a text field of size 40 gives 40, and a Float field gives 32767. With a
    // mask the limit is left alone, because Qt takes the length from the mask.
    int len = maxLength_;
    if (len <= 0 && f && f->DataType() == db::FieldType::String && f->Size() > 0) len = f->Size();
    // Setting the limit sets the text again, which would move the caret to its end.
    const int limit = len > 0 ? len : 32767;
    if (!mask_ && maxLength() != limit) setMaxLength(limit);
    QLineEdit::setReadOnly(link_.ReadOnly || (f && f->ReadOnly()));
}

void DBEdit::load()
{
    // Discards whatever was typed. The mask and limit are applied before the text, so that it is
    // set under the rules of the current field. A focused edit gets the plain value and an
    // unfocused one the formatted text.
    loading_ = true;
    const std::string before = text().toStdString();
    applyField();
    db::Field* f = Field();
    const bool editing = Focused();
    std::string t;
    if (f) t = editing ? f->AsString() : f->DisplayText();
    setText(qs(t));
    // A text longer than the edit is read from its start, not scrolled to its tail.
    if (!editing) home(false);
    modified_ = false;
    loading_ = false;
    // Compared with the text before the reload, so a refresh that shows the same thing raises no
    // OnChange. The flags are already reset when the handler runs.
    if (text().toStdString() != before && OnChange) Dispatch(this, [this] { OnChange(this); });
}

void DBEdit::Reset()
{
    load();
    selectAll();
}

std::string DBEdit::Text() const
{
    // textOf() matches characters by position, so it needs displayText(), which keeps the blanks;
    // text() drops them from a masked edit.
    if (mask_) return mask_->textOf(displayText().toStdString());
    return text().toStdString();
}

void DBEdit::SetText(const std::string& t)
{
    // Called before the text is set, so that a reload caused by starting the edit cannot overwrite
    // it. The result is not needed here: UpdateRecord() asks again before it writes.
    link_.Edit();
    loading_ = true;
    setText(qs(t));
    loading_ = false;
    modified_ = true;
    if (OnChange) OnChange(this);
}

void DBEdit::SetReadOnly(bool v)
{
    link_.ReadOnly = v;
    applyField();
}

bool DBEdit::allowEdit()
{
    // Stays false unless the lambda runs to its end, so an edit that fails to start also blocks
    // the key.
    bool ok = false;
    Dispatch(this, [&] { ok = link_.Edit(); });
    return ok;
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && modified_) {
        // Esc abandons the typed text.
        Reset();
        e->accept();
        return;
    }
    if (changesText(e) && !isReadOnly()) {
        // A number takes only what a number can hold; "," and "." give the decimal separator.
        db::Field* f = Field();
        // Paste and other shortcuts with modifiers pass by this filter, as do masked edits, where
        // the mask decides what fits.
        if (isNumeric(f) && !mask_ && e->text().size() == 1 &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const KeyChar typed = e->text()[0].unicode();
            const KeyChar taken = NumericKey(typed, f->DataType() == db::FieldType::Float);
            if (taken == 0) {
                QApplication::beep();
                e->accept();
                return;
            }
            // NumericKey gave another character than the one typed, so a new event carrying it
            // replaces the original, which must not reach the edit as well. An unchanged character
            // goes on to the common path below.
            if (taken != typed) {
                if (!allowEdit()) {
                    e->accept();
                    return;
                }
                const char32_t u = taken;
                QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString::fromUcs4(&u, 1), e->isAutoRepeat(),
                                  e->count());
                QLineEdit::keyPressEvent(&changed);
                return;
            }
        }
        if (!allowEdit()) {
            e->accept();
            return;
        }
        // Only the typed key is converted, so with UpperCase "a" arrives as "A", while pasted text
        // keeps its case.
        if (charCase_ != CharCase::Normal && !e->text().isEmpty() && e->text()[0].isLetter()) {
            const QString t = charCase_ == CharCase::UpperCase ? e->text().toUpper() : e->text().toLower();
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), t, e->isAutoRepeat(), e->count());
            QLineEdit::keyPressEvent(&changed);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::UpdateRecord()
{
    // Without this check, leaving an untouched edit would write its display text back to the
    // field.
    if (!modified_) return;
    db::Field* f = Field();
    if (!f) return;
    // Read before Edit() below, so that a reload raised by starting the edit cannot lose the typed
    // text.
    std::string t = Text();
    if (mask_) {
        const std::string shown = displayText().toStdString();
        if (mask_->isBlank(shown)) t.clear(); // nothing typed into the mask: the field is empty
        else if (!hasAcceptableInput())
            throw rtl::Exception("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
    }
    // If editing is refused, or setAsString throws, modified_ stays set: the typed text remains
    // pending and the next call tries again.
    if (!link_.Editing() && !link_.Edit()) return;
    f->setAsString(t);
    modified_ = false;
}

void DBEdit::DoEnter()
{
    // Text that is still pending, for example from SetText(), must not be replaced by the field's
    // old value.
    if (!modified_) {
        // While focused the edit shows the field's edit text (no display format).
        loading_ = true;
        applyField();
        if (db::Field* f = Field()) setText(qs(f->AsString()));
        loading_ = false;
    }
    Control::DoEnter();
}

void DBEdit::DoExit()
{
    try {
        UpdateRecord();
    } catch (...) {
        // The rejected text is selected for retyping, and the error goes on to the caller, so
        // Control::DoExit() does not run.
        selectAll();
        throw;
    }
    // Once stored, the text goes back to its display format. If it could not be stored it stays as
    // typed.
    if (!modified_) {
        loading_ = true;
        if (db::Field* f = Field()) setText(qs(f->DisplayText()));
        home(false);
        loading_ = false;
    }
    Control::DoExit();
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QPlainTextEdit>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(185, 89);
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] { UpdateRecord(); };
    // Unlike textEdited in DBEdit, textChanged also fires for text set by code, so loading_ is
    // what keeps a load from counting as input.
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
        if (loading_) return;
        // Catches text that gets past the key check, such as a paste: with a limit of 10, 12
        // characters are cut to the first 10. loading_ keeps the inner setPlainText from entering
        // this handler again.
        if (maxLength_ > 0 && toPlainText().size() > maxLength_) {
            loading_ = true;
            setPlainText(toPlainText().left(maxLength_));
            moveCursor(QTextCursor::End);
            loading_ = false;
        }
        modified_ = true;
        Dispatch(this, [this] {
            if (OnChange) OnChange(this);
        });
    });
}

std::string DBMemo::Text() const
{
    QString t = toPlainText();
    // The widget separates lines with "\n" and the field gets "\r\n". The limit counts the
    // widget's form: "a", a line break and "b" count as 3 characters but are stored as 4.
    t.replace('\n', "\r\n");
    return t.toStdString();
}

void DBMemo::SetText(const std::string& t)
{
    link_.Edit();
    QString q = qs(t);
    q.replace("\r\n", "\n");
    loading_ = true;
    setPlainText(q);
    loading_ = false;
    modified_ = true;
    if (OnChange) OnChange(this);
}

void DBMemo::SetReadOnly(bool v)
{
    link_.ReadOnly = v;
    load();
}

void DBMemo::load()
{
    loading_ = true;
    db::Field* f = Field();
    QString t = f ? qs(f->AsString()) : QString();
    t.replace("\r\n", "\n");
    // Setting equal text again would lose the caret position and the undo history for nothing.
    if (t != toPlainText()) setPlainText(t);
    setReadOnly(link_.ReadOnly || (f && f->ReadOnly()));
    modified_ = false;
    loading_ = false;
}

bool DBMemo::allowEdit()
{
    bool ok = false;
    Dispatch(this, [&] { ok = link_.Edit(); });
    return ok;
}

void DBMemo::keyPressEvent(QKeyEvent* e)
{
    if (changesText(e) && !isReadOnly()) {
        if (!allowEdit()) {
            e->accept();
            return;
        }
        // A full memo swallows printable keys, unless a selection is there to be replaced. Enter
        // is not printable, so it passes and the textChanged handler does the trimming.
        if (maxLength_ > 0 && !e->text().isEmpty() && e->text()[0].isPrint() && !textCursor().hasSelection() &&
            toPlainText().size() >= maxLength_) {
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    // Pasted and dropped text both arrive here, and a drop involves no key press, so the edit has
    // to be requested again.
    if (!allowEdit()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::UpdateRecord()
{
    if (!modified_) return;
    db::Field* f = Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    f->setAsString(Text());
    modified_ = false;
}

void DBMemo::DoExit()
{
    // An error while storing leaves from here, so Control::DoExit() does not run.
    UpdateRecord();
    Control::DoExit();
}

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : CheckBox(owner, parent, name, caption)
{
    // No OnUpdateData is needed, as Toggled() writes each change to the field at once.
    link_.OnDataChange = [this] { load(); };
}

void DBCheckBox::load()
{
    const bool on = fieldEquals(Field(), ValueChecked);
    if (on == isChecked()) return;
    // Raised only around setChecked(), to tell a state shown from the record from a click.
    settingState_ = true;
    setChecked(on);
    settingState_ = false;
}

void DBCheckBox::nextCheckState()
{
    // Qt calls this on a click before the state changes, so a refused edit leaves the box as it
    // was, with no flip back to undo.
    bool ok = false;
    Dispatch(this, [&] { ok = link_.Edit(); });
    if (ok) QCheckBox::nextCheckState();
}

void DBCheckBox::Toggled()
{
    // The field is written before Click(), so click handlers see the new value. Click() also runs
    // when there is no field or the edit is refused.
    if (db::Field* f = Field())
        if (link_.Editing() || link_.Edit()) f->setAsString(isChecked() ? ValueChecked : ValueUnchecked);
    Click();
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(Component* owner, QWidget* parent, std::string_view name, const std::string& caption)
    : RadioGroup(owner, parent, name, caption)
{
    link_.OnDataChange = [this] { load(); };
}

void DBRadioGroup::SetValues(const std::vector<std::string>& values)
{
    values_ = values;
    load();
}

std::string DBRadioGroup::Value() const
{
    const int i = ItemIndex();
    if (i < 0) return {};
    // Values pair with items by position, and an item without one stands for itself: with items
    // "Yes" and "No" and the single value "1", index 0 gives "1" and index 1 gives "No".
    if (size_t(i) < values_.size()) return values_[size_t(i)];
    return Items()[size_t(i)];
}

void DBRadioGroup::load()
{
    db::Field* f = Field();
    // Stays -1, no button chosen, when no item matches. With the values "S" and "N", a field
    // holding "N" gives 1. The first match wins.
    int idx = -1;
    for (size_t i = 0; i < Items().size(); ++i) {
        const std::string v = i < values_.size() ? values_[i] : Items()[i];
        if (fieldEquals(f, v)) {
            idx = int(i);
            break;
        }
    }
    if (idx == ItemIndex()) return;
    loading_ = true;
    // A value shown from the record is no click.
    const auto click = OnClick;
    // The handler is put back on both paths, also when SetItemIndex throws. loading_ keeps
    // Changed() from writing the shown value back to the field.
    OnClick = nullptr;
    try {
        SetItemIndex(idx);
    } catch (...) {
        OnClick = click;
        loading_ = false;
        throw;
    }
    OnClick = click;
    loading_ = false;
}

// Starts the edit when a choice is about to change, which is why Changed() only checks Editing()
// and does not call Edit() itself.
bool DBRadioGroup::CanChange() { return link_.Edit(); }

void DBRadioGroup::Changed()
{
    if (loading_) return;
    db::Field* f = Field();
    if (f && link_.Editing()) f->setAsString(Value());
}

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(Component* owner, QWidget* parent, std::string_view name) : ComboBox(owner, parent, name)
{
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] { UpdateRecord(); };
}

void DBComboBox::load()
{
    db::Field* f = Field();
    const std::string t = f ? f->AsString() : std::string();
    // Setting equal text is skipped; otherwise loading_ keeps Change() from taking it for input.
    if (t != Text()) {
        loading_ = true;
        SetText(t);
        loading_ = false;
    }
    modified_ = false;
}

void DBComboBox::Change()
{
    if (loading_) return;
    db::Field* f = Field();
    if (f) {
        // When editing is refused, load() puts the field's text back and ComboBox::Change() is not
        // called. Without a field the choice stands and the base still runs.
        if (!link_.Editing() && !link_.Edit()) {
            load();
            return;
        }
        f->setAsString(Text());
    }
    modified_ = false;
    ComboBox::Change();
}

void DBComboBox::keyPressEvent(QKeyEvent* e)
{
    // Only an editable combo takes typed text; a choice from the list goes through Change(), which
    // asks for the edit itself.
    if (isEditable() && changesText(e)) {
        bool ok = false;
        Dispatch(this, [&] { ok = link_.Edit(); });
        if (!ok) {
            e->accept();
            return;
        }
    }
    ComboBox::keyPressEvent(e);
}

void DBComboBox::UpdateRecord()
{
    if (!modified_) return;
    db::Field* f = Field();
    if (f && (link_.Editing() || link_.Edit())) f->setAsString(Text());
    modified_ = false;
}

void DBComboBox::DoExit()
{
    UpdateRecord();
    Control::DoExit();
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QComboBox>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    setEditable(false);
    resize(145, 21);
    link_.OnDataChange = [this] { load(); };
    QObject::connect(this, qOverload<int>(&QComboBox::currentIndexChanged), [this](int i) {
        // The flags filter out index changes made by showKey() and rebuild(), and -1 means that
        // nothing is selected.
        if (setting_ || rebuilding_ || i < 0) return;
        Dispatch(this, [this, i] { SelectItem(i); });
    });
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::SetListSource(DataSource* s)
{
    list_.SetDataSource(s);
    rebuild();
}

void DBLookupComboBox::ListLink::DataEvent(const db::DataSetEvent& e)
{
    using K = db::DataSetEvent;
    // Scrolling the list's data set or editing one of its fields does not rebuild, since the items
    // do not depend on its current row.
    switch (e.kind) {
    case K::Opened:
    case K::Closed:
    case K::Reset:
    case K::RowChanged:
    case K::RowInserted:
    case K::RowDeleted:
    case K::RowsFetched:
        c_.rebuild();
        break;
    default:
        break;
    }
}

void DBLookupComboBox::rebuild()
{
    // Fetching rows below can raise RowsFetched, which leads back here through ListLink.
    if (rebuilding_) return;
    rebuilding_ = true;
    clear();
    keys_.clear();
    db::Query* q = list_.DataSet();
    if (q && q->Active()) {
        // Only the first listed field is shown: "NAME;CITY" gives "NAME". Without ";" find returns
        // npos, and substr keeps the whole name.
        std::string listName = ListField.substr(0, ListField.find(';'));
        db::Field* kf = q->FindField(KeyField);
        db::Field* lf = q->FindField(listName);
        if (kf && lf) {
            // All rows are needed, since a key in an unfetched row could not be shown. A fetch
            // that brings no rows ends the loop even if the data set does not report the end.
            while (!q->AllRowsFetched())
                if (q->FetchRows(256) == 0) break;
            for (int r = 0; r < q->FetchedRowCount(); ++r) {
                // Keys and items are added in step, so item i always belongs to keys_[i].
                keys_.push_back(q->RowValue(r, kf->Index()));
                addItem(qs(q->RowDisplayText(r, lf->Index())));
            }
        }
    }
    rebuilding_ = false;
    // Qt selects the first item added to an empty combo, so the index must be set again from key_,
    // which the rebuild left untouched.
    showKey();
}

void DBLookupComboBox::showKey()
{
    // The first row with the key wins. With no match, nothing is selected but key_ is kept, so a
    // later rebuild can still find it.
    int idx = -1;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (sameKey(keys_[i], key_)) {
            idx = int(i);
            break;
        }
    setting_ = true;
    setCurrentIndex(idx);
    setting_ = false;
}

void DBLookupComboBox::load()
{
    if (link_.FieldName.empty()) return; // not bound: keeps its own key
    db::Field* f = Field();
    // A null field gives a null key, which selects nothing unless the list has a row with a null
    // key.
    key_ = f ? f->Value() : rtl::Variant();
    showKey();
}

void DBLookupComboBox::SetKeyValue(const rtl::Variant& v)
{
    // Changes only what is shown: the bound field is not written and OnChange is not raised.
    key_ = v;
    showKey();
}

void DBLookupComboBox::SelectItem(int i)
{
    if (i < 0 || size_t(i) >= keys_.size()) return;
    // The same key is no change. If key 5 is in rows 1 and 3, picking row 3 returns the display to
    // row 1 without raising OnChange.
    if (sameKey(keys_[size_t(i)], key_)) {
        showKey();
        return;
    }
    if (!link_.FieldName.empty()) {
        db::Field* f = Field();
        if (!f || (!link_.Editing() && !link_.Edit())) {
            // key_ still has the old value, so this takes the user's choice back.
            showKey();
            return;
        }
        key_ = keys_[size_t(i)];
        f->setValue(key_);
    } else {
        key_ = keys_[size_t(i)];
    }
    showKey();
    if (OnChange) OnChange(this);
}

void DBLookupComboBox::showPopup()
{
    // A drop-down handler that does not complete successfully keeps the list closed.
    if (OnDropDown && !Dispatch(this, [this] { OnDropDown(this); })) return;
    popupShown_ = true;
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Qt also asks to hide a list that is not shown (when the combo hides): no close-up then.
    if (!popupShown_) return;
    // Cleared before the handler runs, so a further request to hide cannot raise OnCloseUp twice.
    popupShown_ = false;
    if (OnCloseUp) Dispatch(this, [this] { OnCloseUp(this); });
}

// ---------------------------------------------------------------- DateEdit

QDate ToQDate(rtl::TDateTime d) { return QDate(1899, 12, 30).addDays(qint64(std::floor(d))); }

// Day 0 is 30 December 1899, so 1 January 1900 gives 2.0. The result is a whole number of days,
// with no time of day.
rtl::TDateTime FromQDate(const QDate& d) { return rtl::TDateTime(QDate(1899, 12, 30).daysTo(d)); }

DateEdit::DateEdit(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QDateEdit>(owner, parent, name)
{
    detail::UseWindowColor(this);
    setFocusPolicy(Qt::StrongFocus);
    setCalendarPopup(true);
    setDisplayFormat("dd/MM/yyyy");
    // The first day stands for "no date" and shows empty.
    setMinimumDate(QDate(1899, 12, 30));
    // Qt shows this text in place of the minimum date. It has to be a space because an empty text
    // would switch the feature off.
    setSpecialValueText(" ");
    setDate(minimumDate());
    resize(100, 21);
    QObject::connect(this, &QDateEdit::dateChanged, [this] {
        // Only changes not made by SetDate() reach userChanged().
        if (!setting_) Dispatch(this, [this] { userChanged(); });
    });
}

rtl::TDateTime DateEdit::Date() const
{
    const QDate d = date();
    return d == minimumDate() ? 0.0 : FromQDate(d);
}

void DateEdit::SetDate(rtl::TDateTime d)
{
    setting_ = true;
    // 0.0 means "no date" and maps to the minimum date, and Date() maps it back, so an empty value
    // survives the round trip.
    setDate(d == 0.0 ? minimumDate() : ToQDate(d));
    setting_ = false;
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    // Up and Down carry no text but step the date, so they need permission as well.
    if ((changesText(e) || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !isReadOnly()) {
        bool ok = false;
        Dispatch(this, [&] { ok = allowEdit(); });
        if (!ok) {
            e->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(e);
}

void DateEdit::userChanged()
{
    if (OnChange) OnChange(this);
}

DBDateEdit::DBDateEdit(Component* owner, QWidget* parent, std::string_view name) : DateEdit(owner, parent, name)
{
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] { UpdateRecord(); };
}

void DBDateEdit::load()
{
    db::Field* f = Field();
    // Any time of day is cut off: 45000.75 shows as day 45000. Null becomes 0.0, which shows
    // empty.
    SetDate(f && !f->IsNull() ? std::floor(f->AsDateTime()) : 0.0);
    setReadOnly(link_.ReadOnly || (f && f->ReadOnly()));
    modified_ = false;
}

bool DBDateEdit::allowEdit() { return link_.Edit(); }

void DBDateEdit::userChanged()
{
    // A date picked in the calendar does not pass through keyPressEvent(), so permission is asked
    // here too. If refused, load() brings back the field's date.
    if (!link_.Editing() && !link_.Edit()) {
        load();
        return;
    }
    modified_ = true;
    DateEdit::userChanged();
}

void DBDateEdit::UpdateRecord()
{
    if (!modified_) return;
    db::Field* f = Field();
    if (!f) return;
    if (!link_.Editing() && !link_.Edit()) return;
    const rtl::TDateTime d = Date();
    // "No date" is stored as null and not as day 0. Otherwise the whole day is written, without a
    // time.
    if (d == 0.0) f->Clear();
    else f->setAsDateTime(d);
    modified_ = false;
}

void DBDateEdit::DoExit()
{
    UpdateRecord();
    Control::DoExit();
}

// ---------------------------------------------------------------- DBText

DBText::DBText(Component* owner, QWidget* parent, std::string_view name) : ControlOf_<QLabel>(owner, parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    link_.OnDataChange = [this] { load(); };
}

void DBText::load()
{
    db::Field* f = Field();
    // Display only: it shows the formatted text, or nothing without a field, and never writes
    // back.
    setText(f ? qs(f->DisplayText()) : QString());
}

} // namespace ui
