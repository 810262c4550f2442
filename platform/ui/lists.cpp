/*
 * Implements a list box and two controls bound to a dataset. The grid has one real panel, which it
 * moves to the slot of the current record, and it paints the other records' values as plain text
 * in the remaining slots. Clicks and the wheel only move the dataset; the panel follows when the
 * resulting data event reaches placePanel. The navigator likewise acts on the dataset and sets its
 * buttons from data events. Record numbers count from 1, while slots and painted rows count from
 * 0.
 */
#include "ui/lists.h"

#include "db/query.h"
#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
} // namespace

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QListWidget>(owner, parent, name)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ListBox::SetSorted(bool v)
{
    // Existing items are sorted once here and later ones are placed by Add. Switching sorting off
    // leaves the present order.
    sorted_ = v;
    if (v) sortItems();
}

std::vector<std::string> ListBox::Items() const
{
    std::vector<std::string> r;
    for (int i = 0; i < count(); ++i) r.push_back(Item(i));
    return r;
}

void ListBox::SetItems(const std::vector<std::string>& items)
{
    Clear();
    for (const auto& s : items) Add(s);
}

// The row must exist: Qt's item() returns null outside the list.
std::string ListBox::Item(int i) const { return item(i)->text().toStdString(); }

void ListBox::Add(const std::string& text)
{
    if (!sorted_) {
        addItem(qs(text));
        return;
    }
    // The list's own order: by text, without regard to case, as the run-time's sorted lists.
    int at = 0;
    // Stepping past equal texts as well puts a duplicate after those already there.
    const QString t = qs(text);
    while (at < count() && QString::compare(item(at)->text(), t, Qt::CaseInsensitive) <= 0) ++at;
    insertItem(at, t);
}

// takeItem hands over ownership, so the item must be deleted here; for a missing row it returns
// null and nothing happens.
void ListBox::Delete(int i) { delete takeItem(i); }

void ListBox::Clear() { clear(); }

// Compares exactly, including case, unlike the ordering used by Add.
int ListBox::IndexOf(const std::string& text) const
{
    for (int i = 0; i < count(); ++i)
        if (Item(i) == text) return i;
    return -1;
}

void ListBox::SetItemIndex(int i) { setCurrentRow(i); }

void ListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListWidget::mouseDoubleClickEvent(e);
    if (OnDblClick) Dispatch(this, [this] { OnDblClick(this); });
}

// ---------------------------------------------------------------- DBCtrlGrid

DBCtrlGrid::DBCtrlGrid(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QWidget>(owner, parent, name), panel_(new QWidget(this))
{
    // The panel is a child widget and would otherwise let the painted slot show through.
    panel_->setAutoFillBackground(true);
    panel_->hide();
    setMinimumHeight(rows_ * panelHeight_);
}

void DBCtrlGrid::SetRowCount(int rows)
{
    // At least one row is needed: with none, the scrolling in placePanel would put the current
    // record above the first slot.
    rows_ = std::max(1, rows);
    placePanel();
}

void DBCtrlGrid::SetPanelHeight(int height)
{
    panelHeight_ = std::max(1, height);
    placePanel();
}

// Slot of the current record, or -1 without one. It relies on top_ as placePanel last left it.
int DBCtrlGrid::PanelIndex() const
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || q->RecNo() == 0) return -1;
    return q->RecNo() - 1 - top_;
}

// Scrolls by the least amount that brings the current record into view. With 3 rows, top_ 0 and
// record number 6, current is 5, top_ becomes 5 - 3 + 1 = 3 and the panel lands in slot 2.
void DBCtrlGrid::placePanel()
{
    db::Query* q = DataSet();
    const int current = q && q->Active() ? q->RecNo() - 1 : -1;
    if (current < 0) {
        top_ = 0;
        panel_->hide();
        update();
        return;
    }
    // Keep the current record on one of the panels.
    if (current < top_) top_ = current;
    if (current >= top_ + rows_) top_ = current - rows_ + 1;
    panel_->setGeometry(0, (current - top_) * panelHeight_, width(), panelHeight_);
    panel_->show();
    update();
}

void DBCtrlGrid::DataEvent(const db::DataSetEvent& e)
{
    // placePanel would query the dataset, which must not happen while it is going away.
    if (e.kind == db::DataSetEvent::Destroying) return;
    placePanel();
}

void DBCtrlGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    db::Query* q = DataSet();
    const int records = q && q->Active() ? q->RecordCount() : 0;
    const int current = q && q->Active() ? q->RecNo() - 1 : -1;
    for (int i = 0; i < rows_; ++i) {
        const int record = top_ + i;
        const QRect slot(0, i * panelHeight_, width(), panelHeight_);
        p.setPen(palette().mid().color());
        p.drawLine(slot.bottomLeft(), slot.bottomRight());
        // The current record's slot is left to the live panel, and slots past the last record stay
        // empty apart from their line.
        if (record >= records || record == current) continue;
        // The other records' values where the panel's controls show them.
        for (QObject* child : panel_->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            auto* data = dynamic_cast<DataControl*>(child);
            db::Field* f = data ? data->Field() : nullptr;
            // Labels and other children without a bound field are skipped, so only data values are
            // painted.
            if (!w || !f || f->Index() < 0) continue;
            // Child geometry is relative to the panel, so adding the slot's top gives grid
            // coordinates.
            const QRect box = w->geometry().translated(0, slot.top());
            p.setPen(palette().mid().color());
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(palette().text().color());
            const rtl::Variant v = q->RowValue(record, f->Index());
            p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       v.isNull() ? QString() : qs(v.toString()));
        }
    }
}

void DBCtrlGrid::mousePressEvent(QMouseEvent* e)
{
    db::Query* q = DataSet();
    if (!q || !q->Active()) return;
    // With panels 50 high and top_ 3, a click at y 120 hits slot 2, hence row 5, and setRecNo gets
    // 6. Rows beyond the data and the current record are ignored.
    const int record = top_ + int(e->position().y()) / panelHeight_;
    if (record < q->RecordCount() && record != q->RecNo() - 1) Dispatch(this, [&] { q->setRecNo(record + 1); });
}

void DBCtrlGrid::wheelEvent(QWheelEvent* e)
{
    db::Query* q = DataSet();
    if (!q || !q->Active()) return;
    // One wheel event moves one record, however large its delta.
    Dispatch(this, [&] { q->MoveBy(e->angleDelta().y() > 0 ? -1 : 1); });
}

// ---------------------------------------------------------------- DBNavigator

DBNavigator::DBNavigator(Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QWidget>(owner, parent, name), insert_(new QToolButton(this)), delete_(new QToolButton(this))
{
    insert_->setText("+");
    insert_->setToolTip("Insert record");
    delete_->setText("-");
    delete_->setToolTip("Delete record");
    insert_->setGeometry(0, 0, 24, 24);
    delete_->setGeometry(24, 0, 24, 24);
    QObject::connect(insert_, &QToolButton::clicked, [this] { Dispatch(this, [this] { BtnClick(nbInsert); }); });
    QObject::connect(delete_, &QToolButton::clicked, [this] { Dispatch(this, [this] { BtnClick(nbDelete); }); });
    resize(48, 24);
    refresh();
}

void DBNavigator::SetVisibleButtons(unsigned buttons)
{
    insert_->setVisible(buttons & nbInsert);
    delete_->setVisible(buttons & nbDelete);
    int left = 0;
    for (QToolButton* b : {insert_, delete_})
        if (!b->isHidden()) {
            b->move(left, 0);
            left += b->width();
        }
}

// Inserting needs just an active dataset, while deleting also needs a current record. The dialog
// opens only if ConfirmDelete is set, and any answer but OK keeps the record.
void DBNavigator::BtnClick(Button b)
{
    db::Query* q = DataSet();
    if (!q || !q->Active()) return;
    if (b == nbInsert) {
        q->Insert();
        return;
    }
    if (q->IsEmpty() || q->RecNo() == 0) return;
    if (ConfirmDelete && MessageDlg("Delete record?", MsgDlgType::Confirmation, mbOKCancel) != mrOk) return;
    q->Delete();
}

void DBNavigator::DataEvent(const db::DataSetEvent& e)
{
    if (e.kind != db::DataSetEvent::Destroying) refresh();
}

void DBNavigator::refresh()
{
    db::Query* q = DataSet();
    const bool active = q && q->Active();
    insert_->setEnabled(active);
    // An empty dataset still allows inserting but has nothing to delete. The active test comes
    // first because q may be null.
    delete_->setEnabled(active && !q->IsEmpty());
}

} // namespace ui
