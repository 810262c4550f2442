/*
 * Shows the records of a query in Qt table views, either as a plain grid or as one with band
 * captions above and footer texts below. Both grids hand the work to a shared core, which owns the
 * columns, feeds the view through a table model and listens to the dataset. Dataset events update
 * the model and move the view's current cell, while the person's moves and edits travel the other
 * way, through moveTo and writeCell. The flags syncing_ and writing_ keep the two directions from
 * answering each other. Column settings made by the program reset the model and then restore
 * widths and the current cell.
 */
#include "ui/dbgrid.h"

#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/form.h"
#include "ui/numeric.h"
#include "ui/style.h"

#include "rtl/convert.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// A null field counts as not numeric, so callers may pass the result of a failed field lookup
// directly.
bool numeric(const db::Field* f)
{
    return f && (f->DataType() == db::FieldType::Float || f->DataType() == db::FieldType::Integer);
}
// Keys typed into a cell editor over a number: only what a number can hold.
class NumericKeys : public QObject {
public:
    NumericKeys(QObject* parent, bool decimals) : QObject(parent), decimals_(decimals) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(event);
        // Keys without exactly one character of text (arrows, function keys) and combinations with
        // Ctrl, Alt or Meta go through untouched, so moving the caret and shortcuts such as copy
        // keep working.
        if (e->text().size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const KeyChar typed = e->text()[0].unicode();
        // NumericKey has three answers: the same character lets the key pass, 0 refuses it with a
        // beep, and another character replaces the typed one.
        const KeyChar taken = NumericKey(typed, decimals_);
        if (taken == typed) return false;
        if (taken != 0) {
            const char32_t u = taken;
            // The replacement is sent to the editor as a key press of its own, and returning true
            // below stops the typed key, so one character arrives and not two.
            QKeyEvent changed(QEvent::KeyPress, e->key(), e->modifiers(), QString::fromUcs4(&u, 1));
            Application::Instance().SendUnfiltered(watched, &changed);
        } else {
            QApplication::beep();
        }
        return true;
    }

private:
    bool decimals_;
};

// One source shared by all grids and memo viewers, kept in a function-local static. It starts
// empty, and an empty source means the menus are left to Qt, so callers test it before asking for
// translated menus.
GridTextSource& gridTexts()
{
    static GridTextSource source;
    return source;
}

// The entry of the translation file for each action of the standard context menus: the
// action is known by its name, or by its text (Qt's own, translated in the editor's context).
struct MenuEntry {
    const char* action;
    const char* source;
    const char* entry;
};
constexpr MenuEntry kMenuEntries[] = {
    {"edit-undo", "&Undo", "cxSEditUndo"},
    {"edit-redo", "&Redo", "cxSEditRedo"},
    {"edit-cut", "Cu&t", "cxSEditCut"},
    {"edit-copy", "&Copy", "cxSEditCopy"},
    {"edit-paste", "&Paste", "cxSEditPaste"},
    {"edit-delete", "Delete", "cxSEditDelete"},
    {"select-all", "Select All", "cxSEditSelectAll"},
    {"link-copy", "Copy &Link Location", "cxSEditCopyLink"},
};

// The label must come without its shortcut but with its ampersand, because it is compared with the
// whole translated source text. Both contexts are tried: QLineEdit for cell editors and
// QWidgetTextControl for the memo viewer. An action that matches nothing gives nullptr and keeps
// its own text.
const MenuEntry* entryOf(const QAction* a, const QString& label)
{
    for (const MenuEntry& e : kMenuEntries)
        if (a->objectName() == QLatin1String(e.action) || label == QCoreApplication::translate("QLineEdit", e.source) ||
            label == QCoreApplication::translate("QWidgetTextControl", e.source))
            return &e;
    return nullptr;
}

// Shows a standard context menu with the source's texts; the shortcut after a tab stays.
void popupTranslated(QMenu* menu, const QPoint& at)
{
    for (QAction* a : menu->actions()) {
        const QString text = a->text();
        // For "&Copy\tCtrl+C" the tab is at 5, so the label is "&Copy" and the tail "\tCtrl+C" is
        // put back behind the new text. Without a tab the whole text is the label. The source also
        // receives the label, next to the entry's name.
        const qsizetype tab = text.indexOf('\t');
        const QString label = tab < 0 ? text : text.left(tab);
        if (const MenuEntry* e = entryOf(a, label))
            a->setText(qs(gridTexts()(e->entry, label.toStdString())) + (tab < 0 ? QString() : text.mid(tab)));
    }
    // popup() returns while the menu is still open, so the menu has to outlive this call. It
    // deletes itself on closing, and the caller must not keep or delete it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// A cell editor's context menu in the source's texts.
class EditorMenu : public QObject {
public:
    // The editor is also the parent, so the filter goes away together with the widget it points
    // to.
    explicit EditorMenu(QLineEdit* editor) : QObject(editor), editor_(editor) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu || !gridTexts()) return false;
        popupTranslated(editor_->createStandardContextMenu(), static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QLineEdit* editor_;
};

// The grids' cell editors: a number's editor takes only what a number can hold.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(DataGridCore& core, QObject* parent) : QStyledItemDelegate(parent), core_(core) {}
    // The base class picks the editor for the value, and the filters are added to it afterwards.
    // Both are children of the editor and need no cleanup. Decimals are allowed for Float fields
    // and refused for Integer ones. A section without a column or field gets an editor without the
    // number filter.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const GridColumn* c = core_.columnAtSection(index.column());
        const db::Field* f = c ? c->Field() : nullptr;
        if (editor && numeric(f))
            editor->installEventFilter(new NumericKeys(editor, f->DataType() == db::FieldType::Float));
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->installEventFilter(new EditorMenu(line));
        return editor;
    }

private:
    DataGridCore& core_;
};

Qt::Alignment qtAlignment(ColumnAlignment a)
{
    switch (a) {
    case ColumnAlignment::Right:
        return Qt::AlignRight;
    case ColumnAlignment::Center:
        return Qt::AlignHCenter;
    case ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}
} // namespace

// ---------------------------------------------------------------- GridColumn

void GridColumn::changed() { core_.columnsChanged(); }
GridColumn& GridColumn::SetFieldName(const std::string& f)
{
    field_ = f;
    changed();
    return *this;
}
// An alignment set by the program wins. Otherwise numbers go right and the rest left, judged by
// the bound field, so a numeric column counts as left-aligned while the dataset is closed and
// Field() is null.
ColumnAlignment GridColumn::Alignment() const
{
    if (alignSet_) return align_;
    return numeric(Field()) ? ColumnAlignment::Right : ColumnAlignment::Left;
}

GridColumn& GridColumn::SetAlignment(ColumnAlignment a)
{
    align_ = a;
    alignSet_ = true;
    changed();
    return *this;
}

GridColumn& GridColumn::SetTitleAlignment(ColumnAlignment a)
{
    titleAlign_ = a;
    changed();
    return *this;
}

GridColumn& GridColumn::SetTitle(const std::string& t)
{
    title_ = t;
    changed();
    return *this;
}
GridColumn& GridColumn::SetWidth(int w)
{
    width_ = w;
    changed();
    return *this;
}
GridColumn& GridColumn::SetVisible(bool v)
{
    visible_ = v;
    changed();
    return *this;
}
GridColumn& GridColumn::SetReadOnly(bool v)
{
    readOnly_ = v;
    changed();
    return *this;
}
GridColumn& GridColumn::SetColor(const QColor& c)
{
    color_ = c;
    changed();
    return *this;
}
GridColumn& GridColumn::SetSortOrder(SortOrder s)
{
    sort_ = s;
    changed();
    return *this;
}
GridColumn& GridColumn::SetFooterFormat(const std::string& f)
{
    footer_ = f;
    changed();
    return *this;
}
GridColumn& GridColumn::SetLink(bool v)
{
    link_ = v;
    changed();
    return *this;
}
GridColumn& GridColumn::SetMemo(bool v)
{
    memo_ = v;
    changed();
    return *this;
}
GridColumn& GridColumn::SetBand(int band)
{
    band_ = band;
    changed();
    return *this;
}

// The two values are what the cell compares with and writes: display text equal to checkedValue
// shows a tick, any other text shows none, and a click stores one of the two strings.
GridColumn& GridColumn::SetCheckBox(const std::string& checkedValue, const std::string& uncheckedValue)
{
    checkBox_ = true;
    checked_ = checkedValue;
    unchecked_ = uncheckedValue;
    changed();
    return *this;
}

namespace {

// The read-only viewer of a memo cell: gone when it loses the focus or on Esc.
class MemoViewer : public QPlainTextEdit {
public:
    // No caller keeps a pointer to the viewer. Closing it deletes it, and otherwise it goes with
    // its parent widget.
    MemoViewer(QWidget* parent, const QString& text) : QPlainTextEdit(text, parent)
    {
        setObjectName("MemoViewer");
        setReadOnly(true);
        setAttribute(Qt::WA_DeleteOnClose);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long lines wrap
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        // A context menu of its own keeps it open.
        if (e->reason() != Qt::PopupFocusReason) close();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // popupTranslated calls the source without testing it, so the empty case has to be sent to
        // Qt's own menu here.
        if (!gridTexts()) return QPlainTextEdit::contextMenuEvent(e);
        popupTranslated(createStandardContextMenu(e->pos()), e->globalPos());
    }
};

} // namespace

void SetGridTextSource(GridTextSource source) { gridTexts() = std::move(source); }

Control* GridColumn::Grid() const { return &core_.owner; }

// The field is looked up on every call and not cached, so a column holds no field pointer across
// closing and reopening the dataset. Callers must handle nullptr, which covers a missing dataset,
// a closed one and a column without a field name.
db::Field* GridColumn::Field() const
{
    db::Query* q = core_.DataSet();
    if (!q || !q->Active() || field_.empty()) return nullptr;
    return q->FindField(field_);
}

// ---------------------------------------------------------------- model

int QueryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(core_.visible.size());
}

// Answers Qt from the rows the query has already fetched and reads nothing further from the
// database. Any row can be asked for without moving the dataset's cursor, because values are taken
// by row number and field index.
QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    db::Query* q = core_.DataSet();
    const int row = index.row();
    // The row is tested against the dataset's own count and not rows_, because the two can differ
    // until the event about a change has reached the model.
    if (!q || !q->Active() || row >= q->FetchedRowCount() || index.column() >= int(core_.visible.size())) return {};
    GridColumn* c = core_.visible[size_t(index.column())];
    db::Field* f = c->Field();
    // A check box cell gives no text, so only the box is drawn. The remaining roles (colours,
    // alignment) fall through to the common part below.
    if (c->IsCheckBox()) {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
        if (role == Qt::CheckStateRole)
            return f && q->RowDisplayText(row, f->Index()) == c->CheckedValue() ? Qt::Checked : Qt::Unchecked;
    }
    switch (role) {
    case Qt::DisplayRole: {
        if (!f) return {};
        QString t = qs(q->RowDisplayText(row, f->Index()));
        // The pair is replaced before the single line feed, so "a\r\nb" becomes "a b" with one
        // space and no stray carriage return. The tool tip role keeps the line breaks, and
        // showMemo takes its text from there.
        t.replace("\r\n", " ");
        t.replace('\n', ' ');
        return t;
    }
    // An editor starts from the raw value and not from the formatted display text, so the
    // formatting of the cell is not written back into the field.
    case Qt::EditRole:
        if (!f) return {};
        return qs(q->RowValue(row, f->Index()).toString());
    case Qt::ToolTipRole: {
        if (!f || (f->DataType() != db::FieldType::Memo && !c->IsMemo())) return {};
        return qs(q->RowDisplayText(row, f->Index()));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlignment(c->Alignment()) | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const CellStyle s = core_.styleOf(row, c);
        if (s.font.isValid()) return QBrush(s.font);
        if (c->IsLink()) return QBrush(QColor(0, 0, 0xCC));
        return {};
    }
    case Qt::BackgroundRole: {
        const CellStyle s = core_.styleOf(row, c);
        if (s.background.isValid()) return QBrush(s.background);
        return {};
    }
    case Qt::FontRole: {
        const CellStyle s = core_.styleOf(row, c);
        if (!s.bold && !c->IsLink()) return {};
        QFont font = core_.view.font();
        font.setBold(s.bold);
        font.setUnderline(c->IsLink());
        return font;
    }
    default:
        return {};
    }
}

// The column caption falls back from the set title to the field's label and then to the field
// name, followed by a sort mark. Check box columns show just their title. The row header is empty
// except at the dataset's current row, where the sign tells browsing, editing and inserting apart.
QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(core_.visible.size())) return {};
        GridColumn* c = core_.visible[size_t(section)];
        if (role == Qt::DisplayRole && c->IsCheckBox()) return qs(c->Title());
        if (role == Qt::DisplayRole) {
            QString t =
                qs(c->Title().empty() ? (c->Field() ? c->Field()->DisplayLabel() : c->FieldName()) : c->Title());
            if (c->GetSortOrder() == SortOrder::Ascending) t += QString::fromUtf8(" \u25B2");
            else if (c->GetSortOrder() == SortOrder::Descending) t += QString::fromUtf8(" \u25BC");
            return t;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(qtAlignment(c->TitleAlignment()) | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    db::Query* q = core_.DataSet();
    if (!core_.rowIndicator || !q || !q->Active() || section != q->CurrentRow()) return QString();
    switch (q->State()) {
    case db::DataSetState::Edit:
        return QStringLiteral("I");
    case db::DataSetState::Insert:
        return QStringLiteral("*");
    default:
        return QString::fromUtf8("\u25B8");
    }
}

// A cell is changeable when neither the grid, the column nor the field is read-only and the data
// source can take changes. Check box cells become checkable and not editable, so no text editor
// opens over them. A click on the box reaches writeCell through setData, without passing
// beginEdit.
Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (core_.readOnly || index.column() >= int(core_.visible.size())) return fl;
    GridColumn* c = core_.visible[size_t(index.column())];
    db::Field* f = c->Field();
    if (!c->ReadOnly() && f && !f->ReadOnly() && core_.GetDataSource() && core_.GetDataSource()->CanModify())
        fl |= c->IsCheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

// Accepts a check state for check box columns and a text for the others, and refuses every other
// combination. Both end in writeCell as text, so the field does the conversion.
bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() >= int(core_.visible.size())) return false;
    GridColumn* c = core_.visible[size_t(index.column())];
    if (role == Qt::CheckStateRole && c->IsCheckBox()) {
        const bool checked = value.toInt() == Qt::Checked;
        return core_.writeCell(index.row(), c, qs(checked ? c->CheckedValue() : c->UncheckedValue()));
    }
    if (role != Qt::EditRole || c->IsCheckBox()) return false;
    return core_.writeCell(index.row(), c, value.toString());
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid()) return false;
    db::Query* q = core_.DataSet();
    return q && q->Active() && !q->AllRowsFetched();
}

// Only asks the query for the next block of up to 256 rows. The model's row count does not change
// here: it grows when DataEvent handles the RowsFetched event.
void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid()) return;
    db::Query* q = core_.DataSet();
    if (!q || !q->Active()) return;
    Dispatch(&core_.owner, [q] { q->FetchRows(256); });
}

// rows_ is the count Qt has been told about. It changes just between a begin and an end call, here
// and in the methods below, because Qt's views rely on that order to keep their indexes right.
void QueryTableModel::resetAll()
{
    beginResetModel();
    db::Query* q = core_.DataSet();
    rows_ = q && q->Active() ? q->FetchedRowCount() : 0;
    endResetModel();
}

// With 256 rows known, an event for 256 more starting at 256 inserts rows 256 to 511. A block that
// starts elsewhere shows that model and dataset have drifted apart, and the model is then rebuilt
// from the dataset's count.
void QueryTableModel::rowsAppended(int first, int count)
{
    if (first != rows_) {
        resetAll();
        return;
    }
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

// A row equal to rows_ is valid here, since it adds a row at the end, while rowRemoved has to
// refuse that number. Rows out of range lead to a full reset.
void QueryTableModel::rowInserted(int row)
{
    if (row < 0 || row > rows_) {
        resetAll();
        return;
    }
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void QueryTableModel::rowRemoved(int row)
{
    if (row < 0 || row >= rows_) {
        resetAll();
        return;
    }
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
}

// The row header is refreshed along with the cells because its sign depends on the dataset's state
// and current row. Rows out of range, such as -1 for no current row, are ignored.
void QueryTableModel::rowChanged(int row)
{
    if (row < 0 || row >= rows_) return;
    if (!core_.visible.empty()) emit dataChanged(index(row, 0), index(row, int(core_.visible.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

// A reset makes Qt ask for the column count, the captions and the flags again. It also drops the
// view's current cell, so callers follow it with syncCurrent.
void QueryTableModel::columnsChanged()
{
    beginResetModel();
    db::Query* q = core_.DataSet();
    rows_ = q && q->Active() ? q->FetchedRowCount() : 0;
    endResetModel();
}

// ---------------------------------------------------------------- core

DataGridCore::DataGridCore(Control& o, QTableView& v) : owner(o), view(v)
{
    view.setModel(&model);
    // The view does not take ownership of a delegate; being its parent is what gets the delegate
    // deleted.
    view.setItemDelegate(new CellDelegate(*this, &view));
    view.setFont(GridFont());
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setWordWrap(false);
    view.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::DoubleClicked);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setAlternatingRowColors(false);
    view.setGridStyle(Qt::SolidLine);
    QPalette p = view.palette();
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    view.setPalette(p);
    view.setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #C8C8C8; background: white; }"
                       "QHeaderView::section { background: #ECE9D8; border: 0px; border-right: 1px solid #ACA899;"
                       " border-bottom: 1px solid #ACA899; padding: 1px 4px; }"));
    auto* vh = view.verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(18);
    vh->setMinimumSectionSize(16);
    vh->setFixedWidth(12);
    vh->setDefaultAlignment(Qt::AlignCenter);
    auto* hh = view.horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setStretchLastSection(false);
    hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hh->setMinimumHeight(18);
    QObject::connect(hh, &QHeaderView::sectionClicked, [this](int section) {
        GridColumn* c = columnAtSection(section);
        if (!c) return;
        Dispatch(&owner, [this, c] {
            if (onTitleClick) onTitleClick(c);
        });
    });
    // The width goes straight into width_ and not through SetWidth, which would reset the model
    // and set the widths again at every step of a drag. The footer and band strips follow through
    // onLayout.
    QObject::connect(hh, &QHeaderView::sectionResized, [this](int section, int, int size) {
        if (GridColumn* c = columnAtSection(section)) c->width_ = size;
        if (onLayout) onLayout();
    });
    QObject::connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, [this] {
        if (onLayout) onLayout();
    });
    // For a link column the address is the cell's display text with outer blanks removed, and an
    // empty one opens nothing. The link is opened before the program's click handler runs.
    QObject::connect(&view, &QAbstractItemView::clicked, [this](const QModelIndex& index) {
        GridColumn* c = columnAtSection(index.column());
        if (!c) return;
        Dispatch(&owner, [this, c, index] {
            if (c->IsLink()) {
                const std::string url = model.data(index, Qt::DisplayRole).toString().trimmed().toStdString();
                if (!url.empty()) OpenUrl(url);
            }
            if (onCellClick) onCellClick(c);
        });
    });
}

DataGridCore::~DataGridCore() = default;

// Sections count the visible columns, while GridColumn::Index and selected_ count all of them.
// With columns A, B and C and B hidden, section 1 is C, whose index is 2. Mixing the two numbers
// selects the wrong column.
GridColumn* DataGridCore::columnAtSection(int section) const
{
    return section >= 0 && section < int(visible.size()) ? visible[size_t(section)] : nullptr;
}

int DataGridCore::sectionOf(const GridColumn* c) const
{
    for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i] == c) return int(i);
    return -1;
}

// Builds one column per visible field, unless the program has added columns itself. Old columns
// are destroyed here while visible still points to them, so the caller must refill visible before
// anything reads it. The members are set directly because the setters would reset the model for a
// half-built list.
void DataGridCore::defaultColumns()
{
    if (!autoColumns && !columns.empty()) return;
    autoColumns = true;
    columns.clear();
    db::Query* q = DataSet();
    if (q && q->Active())
        for (int i = 0; i < q->FieldCount(); ++i) {
            db::Field& f = q->Fields(i);
            if (!f.Visible()) continue;
            auto c = std::unique_ptr<GridColumn>(new GridColumn(*this, int(columns.size())));
            c->field_ = f.FieldName();
            c->title_ = f.DisplayLabel();
            // About 7 pixels per character of the longer of label and field size, plus 8, kept
            // within 48 and 240. A size of 20 gives 148, a size of 2 gives 22 and is raised to 48,
            // and a size of 100 gives 708 and is cut to 240.
            c->width_ = std::clamp(int(std::max<size_t>(f.DisplayLabel().size(), size_t(f.Size()))) * 7 + 8, 48, 240);
            columns.push_back(std::move(c));
        }
    selected_ = 0;
}

// The first column added by the program throws away the automatic ones and ends automatic mode.
// The returned reference stays good when more columns are added, since the list holds pointers and
// growing it does not move the columns.
GridColumn& DataGridCore::addColumn(const std::string& fieldName, const std::string& title, int width)
{
    if (autoColumns) {
        columns.clear();
        autoColumns = false;
    }
    auto c = std::unique_ptr<GridColumn>(new GridColumn(*this, int(columns.size())));
    GridColumn& ref = *c;
    ref.field_ = fieldName;
    ref.title_ = title;
    ref.width_ = width;
    columns.push_back(std::move(c));
    columnsChanged();
    return ref;
}

// Takes the number out of a property path, or gives -1 when the path is of another kind. With the
// prefix "Bands[", the path "Bands[2].Caption" has its bracket at 7, the digit between gives 2,
// and the rest matches ".Caption". Callers still have to check the number against their own count.
int DataGridCore::columnOfPath(std::string_view property, std::string_view prefix)
{
    if (property.size() <= prefix.size() || !SameText(property.substr(0, prefix.size()), prefix)) return -1;
    const auto close = property.find(']');
    if (close == std::string_view::npos) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < close; ++i) {
        if (property[i] < '0' || property[i] > '9') return -1;
        n = n * 10 + (property[i] - '0');
    }
    const std::string_view rest = property.substr(close + 1);
    return SameText(rest, ".Title.Caption") || SameText(rest, ".Caption") ? n : -1;
}

GridColumn* DataGridCore::findColumn(const std::string& fieldName) const
{
    for (auto& c : columns)
        if (SameText(c->FieldName(), fieldName)) return c.get();
    return nullptr;
}

// The order matters: visible is rebuilt first because the model takes its column count from it,
// widths are set once the view has its new sections, and syncCurrent comes after the reset that
// cleared the current cell.
void DataGridCore::columnsChanged()
{
    visible.clear();
    for (auto& c : columns)
        if (c->visible_) visible.push_back(c.get());
    model.columnsChanged();
    for (size_t i = 0; i < visible.size(); ++i) view.setColumnWidth(int(i), visible[i]->width_);
    view.verticalHeader()->setVisible(rowIndicator);
    syncCurrent();
    if (onLayout) onLayout();
}

// Starts from the column's colour and lets the program's handler change it. The model calls this
// separately for the text colour, background and font of a cell, so the handler runs several times
// per painted cell and should be quick and free of side effects.
CellStyle DataGridCore::styleOf(int row, GridColumn* c) const
{
    CellStyle s;
    if (c->Color().isValid()) s.background = c->Color();
    if (onDrawColumnCell) {
        db::Query* q = DataSet();
        DrawCellInfo info;
        info.row = row;
        info.column = c;
        info.selected = q && row == q->CurrentRow() && c->Index() == selected_;
        // An open cell editor is a child of the view and holds the focus itself, so the grid
        // counts as focused then too.
        info.gridFocused =
            view.hasFocus() || (QApplication::focusWidget() && view.isAncestorOf(QApplication::focusWidget()));
        try {
            onDrawColumnCell(&owner, info, s);
        } catch (...) {
            // Reported once the painting is over, so a failing handler cannot loop inside it.
            if (!drawError_) {
                // Set until the queued report runs, so a handler that fails for many cells in one
                // painting gives one message. The cell is still drawn with whatever the handler
                // had set before it failed.
                drawError_ = true;
                QPointer<QTableView> alive(&view);
                auto error = std::current_exception();
                QMetaObject::invokeMethod(
                    &view,
                    [this, alive, error] {
                        if (!alive) return;
                        drawError_ = false;
                        Application::Instance().HandleException(&owner, error);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    return s;
}

// Moves the view's current cell to the dataset's current row and the selected column. While
// syncing_ is set, viewCurrentChanged ignores the move, which would otherwise go back to the
// dataset as a request. The former value is restored, not false, because DataEvent calls this with
// the flag already set.
void DataGridCore::syncCurrent()
{
    db::Query* q = DataSet();
    const int row = q && q->Active() ? q->CurrentRow() : -1;
    const bool wasSyncing = syncing_;
    syncing_ = true;
    if (row >= 0 && row < model.rows() && !visible.empty()) {
        int section = 0;
        // A selected column that is hidden has section -1, and the first visible column is shown
        // as current in its place. selected_ itself is left as it was.
        if (selected_ >= 0 && size_t(selected_) < columns.size())
            section = std::max(0, sectionOf(columns[size_t(selected_)].get()));
        view.selectionModel()->setCurrentIndex(model.index(row, section), QItemSelectionModel::ClearAndSelect);
    } else {
        view.selectionModel()->clearCurrentIndex();
        view.selectionModel()->clearSelection();
    }
    syncing_ = wasSyncing;
}

// Moves to a row and a column in a fixed order: column exit handler, dataset cursor, view, column
// enter handler. A user action runs each step through Dispatch, and a failed exit or row move
// cancels the whole move with false. For calls from the program, errors reach the caller directly.
// Row -1 leaves the row alone, and an invalid column keeps the present one.
bool DataGridCore::moveTo(int row, int columnIndex, bool userAction)
{
    db::Query* q = DataSet();
    auto run = [&](const std::function<void()>& fn) {
        if (userAction) return Dispatch(&owner, fn);
        fn();
        return true;
    };
    const int oldCol = selected_;
    if (columnIndex < 0 || size_t(columnIndex) >= columns.size()) columnIndex = oldCol;
    const bool colChanges = columnIndex != oldCol;
    if (colChanges && onColExit && !run([&] { onColExit(&owner); })) return false;
    // Set before the cursor moves, so handlers that run during the scroll already see the new
    // column. The old value comes back when the row move is refused.
    selected_ = columnIndex;
    if (q && q->Active() && row >= 0 && row != q->CurrentRow()) {
        // Rows count from 0 in the view and records from 1 in setRecNo, so row 4 is record 5.
        if (!run([&] { q->setRecNo(row + 1); })) {
            selected_ = oldCol;
            return false;
        }
    }
    syncCurrent();
    if (colChanges && onColEnter) run([&] { onColEnter(&owner); });
    return true;
}

// Turns a move in the view into a move of the dataset. Moves made by syncCurrent are skipped
// through syncing_, and a cell that already matches the dataset needs nothing, so the column
// handlers do not run for it.
void DataGridCore::viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (syncing_ || !current.isValid()) return;
    GridColumn* c = columnAtSection(current.column());
    db::Query* q = DataSet();
    const int colIndex = c ? c->Index() : selected_;
    if (q && q->Active() && current.row() == q->CurrentRow() && colIndex == selected_) return;
    if (!moveTo(current.row(), colIndex, true)) {
        (void)previous;
        syncCurrent(); // refused: back where the dataset is
    }
}

// Called by the edit overrides before Qt opens an editor. The dataset has to stand on the clicked
// row first, because Edit works on the current record. A false result keeps the editor closed.
bool DataGridCore::beginEdit(const QModelIndex& index)
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || readOnly) return false;
    GridColumn* c = columnAtSection(index.column());
    if (!c) return false;
    if (index.row() != q->CurrentRow() && !moveTo(index.row(), c->Index(), true)) return false;
    bool ok = false;
    Dispatch(&owner, [&] { ok = GetDataSource() && GetDataSource()->Edit(); });
    return ok;
}

// The single way from a cell to its field. It moves the cursor to the row if needed, puts the
// dataset into edit and sets the field's text. Normally an error is dealt with by Dispatch, but
// during UpdateData it is stored for that method to throw.
bool DataGridCore::writeCell(int row, GridColumn* c, const QString& text)
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || writing_) return false;
    // Moving the cursor or changing the field can make the dataset ask for pending edits again.
    // With the flag set, UpdateData and a nested writeCell return at once. Done clears it on every
    // way out, exceptions included.
    writing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{writing_};
    auto write = [&] {
        if (row != q->CurrentRow()) q->setRecNo(row + 1);
        db::Field* f = c->Field();
        if (!f) return;
        if (q->State() != db::DataSetState::Edit && q->State() != db::DataSetState::Insert) {
            if (!GetDataSource() || !GetDataSource()->Edit()) return;
        }
        // Text equal to the field's present text is not written, so closing an editor without a
        // change does not touch the value.
        if (QString::fromStdString(f->AsString()) != text) f->setAsString(text.toStdString());
    };
    if (directError_) {
        // Asked by the dataset before a post: a refused text stops the post. Kept here, not
        // thrown through Qt's delegate.
        try {
            write();
        } catch (...) {
            *directError_ = std::current_exception();
            return false;
        }
        return true;
    }
    return Dispatch(&owner, write);
}

// Opens the full text of a memo cell that cannot be edited; an editable one gets the normal
// editor. A cell scrolled out of view has an empty rectangle and opens nothing.
void DataGridCore::showMemo(const QModelIndex& index)
{
    GridColumn* c = columnAtSection(index.column());
    if (!c || !c->IsMemo() || (model.flags(index) & Qt::ItemIsEditable)) return;
    const QRect cell = view.visualRect(index);
    if (cell.isEmpty()) return;
    auto* memo = new MemoViewer(view.viewport(), model.data(index, Qt::ToolTipRole).toString());
    const QRect area = view.viewport()->rect();
    // At least 280 pixels wide and seven text lines high. In an area 400 wide, a 280 wide viewer
    // at x 300 would end at 579 and is moved to end at 399, so it starts at 120. In an area 200
    // wide the right edge becomes 279, which keeps the left edge at 0 and lets the right side be
    // cut.
    QRect r(cell.topLeft(), QSize(std::max(cell.width(), 280), memo->fontMetrics().lineSpacing() * 7 + 10));
    // Inside the cells' area where it fits: moved left and up rather than cut off.
    if (r.right() > area.right()) r.moveRight(std::max(area.left() + r.width() - 1, area.right()));
    // The same rule for the height: if the viewer is taller than the area, its top stays visible
    // and the bottom is cut.
    if (r.bottom() > area.bottom()) r.moveBottom(std::max(area.top() + r.height() - 1, area.bottom()));
    memo->setGeometry(r);
    memo->show();
    memo->setFocus(Qt::OtherFocusReason);
}

// Hands the text of a still open cell editor to its field before the dataset posts. The delegate
// calls the model's setData, which ends in writeCell. A refused text comes back as an exception
// from here, which stops the post. Without an open editor in the current cell there is nothing to
// do.
void DataGridCore::UpdateData()
{
    if (writing_ || directError_) return;
    const QModelIndex index = view.currentIndex();
    QWidget* editor = index.isValid() ? view.indexWidget(index) : nullptr;
    QAbstractItemDelegate* delegate = editor ? view.itemDelegateForIndex(index) : nullptr;
    if (!delegate) return;
    std::exception_ptr error;
    directError_ = &error;
    delegate->setModelData(editor, &model, index);
    // Cleared before the throw, because it points to a local variable and because later writes
    // must report through Dispatch again.
    directError_ = nullptr;
    if (error) std::rethrow_exception(error);
}

// Brings model and view in line with what the dataset reported. Row events must arrive one by one
// and in order for the model's count to stay right; the row methods fall back to a reset when a
// number does not fit. Nearly every event ends with onLayout, which redraws the strips of the
// banded grid.
void DataGridCore::DataEvent(const db::DataSetEvent& e)
{
    using K = db::DataSetEvent;
    db::Query* q = DataSet();
    // The view moves its current cell when rows come and go; the dataset's cursor is not
    // moved in answer: the grid follows the dataset here, not the other way round.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{syncing_, wasSyncing};
    switch (e.kind) {
    case K::Opened:
    case K::Reset:
    case K::Closed:
        if (autoColumns || columns.empty()) {
            defaultColumns();
            visible.clear();
            for (auto& c : columns)
                if (c->visible_) visible.push_back(c.get());
            for (size_t i = 0; i < visible.size(); ++i) view.setColumnWidth(int(i), visible[i]->width_);
        }
        model.resetAll();
        // Needed after the reset as well, since sections that the reset has just created start
        // with the header's default width.
        for (size_t i = 0; i < visible.size(); ++i) view.setColumnWidth(int(i), visible[i]->width_);
        syncCurrent();
        break;
    case K::RowsFetched:
        if (!q || !q->Active()) return;
        model.rowsAppended(e.row, e.count);
        break;
    case K::RowInserted:
        model.rowInserted(e.row);
        syncCurrent(); // the new row is the current one
        break;
    case K::RowDeleted:
        model.rowRemoved(e.row);
        syncCurrent();
        break;
    case K::RowChanged:
    case K::FieldChanged:
        model.rowChanged(e.row);
        break;
    case K::StateChanged:
        if (q) model.rowChanged(q->CurrentRow());
        break;
    case K::Scrolled: {
        // The old cell is taken before syncCurrent moves it, so that both the row left and the row
        // reached are redrawn. The row sign moves between them, and a draw handler may colour the
        // current row differently.
        const QModelIndex cur = view.currentIndex();
        syncCurrent();
        if (cur.isValid()) model.rowChanged(cur.row());
        if (q) model.rowChanged(q->CurrentRow());
        break;
    }
    default:
        break;
    }
    if (onLayout) onLayout();
}

// ---------------------------------------------------------------- DBGrid

DBGrid::DBGrid(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QTableView>(owner, parent, name), core_(*this, *this)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(320, 120);
}

DBGrid::~DBGrid() = default;

GridColumn& DBGrid::AddColumn(const std::string& fieldName, const std::string& title, int width)
{
    return core_.addColumn(fieldName, title, width);
}

GridColumn* DBGrid::FindColumn(const std::string& fieldName) const { return core_.findColumn(fieldName); }

bool DBGrid::SetTextProperty(std::string_view property, const std::string& value)
{
    const int i = DataGridCore::columnOfPath(property);
    if (i >= 0 && i < ColumnCount()) {
        Columns(i).SetTitle(value);
        return true;
    }
    return Control::SetTextProperty(property, value);
}

// An index out of range becomes 0. Hidden columns are stepped over with wrap-around: of four
// columns with 1 and 2 hidden, index 1 selects 3. The loop stops after one full round, so it also
// ends when no column is visible.
void DBGrid::SetSelectedIndex(int index)
{
    const int n = int(core_.columns.size());
    if (n == 0) return;
    if (index < 0 || index >= n) index = 0;
    // A hidden column cannot be selected: the next visible one is.
    for (int k = 0; k < n && !core_.columns[size_t(index)]->Visible(); ++k) index = (index + 1) % n;
    db::Query* q = core_.DataSet();
    core_.moveTo(q && q->Active() ? q->CurrentRow() : -1, index, false);
}

db::Field* DBGrid::SelectedField() const
{
    const int i = core_.selectedIndex();
    return i >= 0 && size_t(i) < core_.columns.size() ? core_.columns[size_t(i)]->Field() : nullptr;
}

int DBGrid::Row() const
{
    db::Query* q = core_.DataSet();
    return q && q->Active() ? q->CurrentRow() : -1;
}

// The triggers stop the view from opening editors, and readOnly takes the editable flags away,
// which also locks check boxes. The reset makes the view read those flags again, and syncCurrent
// restores the current cell that it cleared.
void DBGrid::SetReadOnly(bool v)
{
    core_.readOnly = v;
    setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                      : QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::DoubleClicked);
    core_.model.columnsChanged();
    core_.syncCurrent();
}

void DBGrid::SetRowIndicator(bool v)
{
    core_.rowIndicator = v;
    verticalHeader()->setVisible(v);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    core_.viewCurrentChanged(current, previous);
}

// Qt calls this for many triggers that open no editor, such as a plain change of the current cell.
// The condition repeats Qt's own tests, so the dataset goes into edit just when an editor is about
// to open. Without it, moving through the grid could put records into edit.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool wouldEdit = index.isValid() && (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                           (core_.model.flags(index) & Qt::ItemIsEditable) && state() != EditingState;
    if (wouldEdit && !core_.beginEdit(index)) return false;
    return QTableView::edit(index, trigger, event);
}

// The base class goes first because it may open an editor. The memo viewer and the program's
// handler get the double click only when no editor is open afterwards.
void DBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (state() != EditingState) core_.showMemo(indexAt(e->position().toPoint()));
    if (state() != EditingState)
        Dispatch(this, [this] {
            if (OnDblClick) OnDblClick(this);
        });
}

// ---------------------------------------------------------------- CxGrid

// A strip drawn in line with the grid's columns: the band captions above them or the
// footer texts below them.
class CxGrid::Bar : public QWidget {
public:
    // The strip is a child of the grid and not of the table, so it does not scroll. paintEvent
    // reads the column positions from the header each time, and layoutBars has to ask for a
    // repaint when they change.
    Bar(CxGrid& g, bool bands) : QWidget(&g), grid_(g), bands_(bands)
    {
        setFont(GridFont());
        setFixedHeight(19);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CxGridSite* site = grid_.site_;
        auto* hh = site->horizontalHeader();
        // Section positions are relative to the table's viewport. Adding the viewport's offset
        // inside the table and the table's own offset in the grid gives positions in the strip.
        const int x0 = site->viewport()->geometry().left() + site->geometry().left();
        DataGridCore& core = grid_.core_;
        p.setPen(QColor(0xAC, 0xA8, 0x99));
        p.drawLine(0, bands_ ? height() - 1 : 0, width(), bands_ ? height() - 1 : 0);
        if (bands_) {
            for (int b = 0; b < int(grid_.bands_.size()); ++b) {
                // A band reaches from the left edge of its first visible column to the right edge
                // of its last. Columns at 0 and 60 with widths 60 and 80 give 0 to 140. A band
                // without visible columns keeps these start values, so left is not below right and
                // it is skipped.
                int left = INT_MAX, right = INT_MIN;
                for (size_t s = 0; s < core.visible.size(); ++s) {
                    if (core.visible[s]->Band() != b) continue;
                    const int x = x0 + hh->sectionViewportPosition(int(s));
                    left = std::min(left, x);
                    right = std::max(right, x + hh->sectionSize(int(s)));
                }
                if (left >= right) continue;
                const QRect r(left, 0, right - left, height() - 1);
                p.setPen(QColor(0xAC, 0xA8, 0x99));
                p.drawLine(r.right(), r.top(), r.right(), r.bottom());
                p.setPen(Qt::black);
                // A band wider than the cells' area keeps its caption in the part that shows.
                const QRect shown = r.intersected(QRect(x0, 0, site->viewport()->width(), height()));
                p.drawText(shown.adjusted(4, 0, -4, 0), Qt::AlignCenter, qs(grid_.bands_[size_t(b)]));
            }
            return;
        }
        p.setPen(Qt::black);
        for (size_t s = 0; s < core.visible.size(); ++s) {
            const std::string text = grid_.FooterText(*core.visible[s]);
            if (text.empty()) continue;
            // The rectangle follows the column when the table is scrolled sideways, so its left
            // edge can be negative and the text moves out of view together with its column.
            const QRect r(x0 + hh->sectionViewportPosition(int(s)), 1, hh->sectionSize(int(s)), height() - 2);
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, qs(text));
        }
    }

private:
    CxGrid& grid_;
    bool bands_;
};

CxGridSite::CxGridSite(CxGrid& grid, QWidget* parent) : ControlOf_<QTableView>(nullptr, parent), grid_(grid)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CxGridSite::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    grid_.core_.viewCurrentChanged(current, previous);
}

// Same gate as in DBGrid::edit, with the core reached through the owning grid: the dataset must
// agree to edit before Qt opens the editor.
bool CxGridSite::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool wouldEdit = index.isValid() && (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                           (grid_.core_.model.flags(index) & Qt::ItemIsEditable) && state() != EditingState;
    if (wouldEdit && !grid_.core_.beginEdit(index)) return false;
    return QTableView::edit(index, trigger, event);
}

void CxGridSite::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (state() != EditingState) grid_.core_.showMemo(indexAt(e->position().toPoint()));
    if (state() != EditingState)
        Dispatch(&grid_, [this] {
            if (grid_.OnDblClick) grid_.OnDblClick(&grid_);
        });
}

CxGrid::CxGrid(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QWidget>(owner, parent, name), site_(new CxGridSite(*this, this)), core_(*this, *site_)
{
    setFocusPolicy(Qt::NoFocus);
    core_.rowIndicator = false;
    site_->verticalHeader()->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bandBar_ = new Bar(*this, true);
    footerBar_ = new Bar(*this, false);
    layout->addWidget(bandBar_);
    layout->addWidget(site_, 1);
    layout->addWidget(footerBar_);
    bandBar_->hide();
    footerBar_->hide();
    // Connected after both strips exist, because layoutBars uses them without a test.
    core_.onLayout = [this] { layoutBars(); };
    // Sorting is the title click's business: the click shows the new order after the handler ran.
    QObject::connect(site_->horizontalHeader(), &QHeaderView::sectionClicked, [this](int section) {
        if (GridColumn* c = core_.columnAtSection(section))
            c->SetSortOrder(c->GetSortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
    });
    resize(320, 150);
}

// Unhooked first, so that events or header signals arriving while the members are being destroyed
// no longer call layoutBars.
CxGrid::~CxGrid() { core_.onLayout = nullptr; }

QWidget* CxGrid::FocusWidget() { return site_; }

void CxGrid::SetDataSource(DataSource* s) { core_.SetDataSource(s); }
DataSource* CxGrid::GetDataSource() const { return core_.GetDataSource(); }

GridColumn& CxGrid::AddColumn(const std::string& fieldName, const std::string& title, int width)
{
    return core_.addColumn(fieldName, title, width);
}

int CxGrid::ColumnCount() const { return int(core_.columns.size()); }
GridColumn& CxGrid::Columns(int i) const { return *core_.columns.at(size_t(i)); }

GridColumn* CxGrid::FindColumn(const std::string& fieldName) const { return core_.findColumn(fieldName); }

bool CxGrid::SetTextProperty(std::string_view property, const std::string& value)
{
    // Column captions are tried first, then band captions. An index beyond the existing columns or
    // bands is not an error here and goes on to the general property handling.
    if (const int i = DataGridCore::columnOfPath(property); i >= 0 && i < ColumnCount()) {
        Columns(i).SetTitle(value);
        return true;
    }
    if (const int b = DataGridCore::columnOfPath(property, "Bands["); b >= 0 && b < int(bands_.size())) {
        bands_[size_t(b)] = value;
        bandBar_->update();
        return true;
    }
    return Control::SetTextProperty(property, value);
}

// The result is the number that GridColumn::SetBand takes. The strip stays hidden until the first
// band is added.
int CxGrid::AddBand(const std::string& caption)
{
    bands_.push_back(caption);
    bandBar_->show();
    layoutBars();
    return int(bands_.size()) - 1;
}

GridColumn* CxGrid::FocusedColumn() const
{
    const int i = core_.selectedIndex();
    return i >= 0 && size_t(i) < core_.columns.size() ? core_.columns[size_t(i)].get() : nullptr;
}

// The column must belong to this grid, since just its index is passed on. A null column is
// ignored. The row does not change: the current one is given, or -1 when the dataset is closed.
void CxGrid::SetFocusedColumn(GridColumn* c)
{
    if (!c) return;
    db::Query* q = core_.DataSet();
    core_.moveTo(q && q->Active() ? q->CurrentRow() : -1, c->Index(), false);
}

int CxGrid::FocusedRow() const
{
    db::Query* q = core_.DataSet();
    return q && q->Active() ? q->CurrentRow() : -1;
}

bool CxGrid::ReadOnly() const { return core_.readOnly; }

void CxGrid::SetReadOnly(bool v)
{
    core_.readOnly = v;
    site_->setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::DoubleClicked);
    core_.model.columnsChanged();
    core_.syncCurrent();
}

void CxGrid::SetFooterVisible(bool v)
{
    footerVisible_ = v;
    footerBar_->setVisible(v);
    layoutBars();
}

// The number in a footer is the count of fetched rows, whatever field the column shows. A closed
// dataset counts as 0, and a hidden footer or an empty format gives an empty text, which the strip
// skips.
std::string CxGrid::FooterText(const GridColumn& c) const
{
    if (!footerVisible_ || c.FooterFormat().empty()) return {};
    db::Query* q = core_.DataSet();
    const int count = q && q->Active() ? q->FetchedRowCount() : 0;
    return rtl::FormatFloat(c.FooterFormat(), double(count));
}

// Repaints both strips after a change of columns, scrolling or data. With a visible footer it
// first reads the rest of the query, so showing the footer over a large result means loading all
// of it.
void CxGrid::layoutBars()
{
    // A footer counts every row: the grid reads them all.
    db::Query* q = core_.DataSet();
    if (footerVisible_ && q && q->Active() && !q->AllRowsFetched()) {
        // Every fetched block raises an event that comes back here through DataEvent and onLayout.
        // The flag lets those inner calls go straight to the repaint, where they would otherwise
        // start nested fetch loops. It is shared by the grids of a thread.
        static thread_local bool fetching = false;
        if (!fetching) {
            fetching = true;
            // Reads blocks of up to 1024 rows until the query has no more. The break on 0 ends the
            // loop if the query returns nothing although it does not report itself as complete.
            Dispatch(this, [q] {
                while (!q->AllRowsFetched())
                    if (q->FetchRows(1024) == 0) break;
            });
            fetching = false;
        }
    }
    bandBar_->update();
    footerBar_->update();
}

} // namespace ui
