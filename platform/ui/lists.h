#pragma once
// Lists of texts, the control grid that repeats one panel of data-aware controls per record,
// and the navigator's buttons.
#include "ui/component.h"
#include "ui/dbcontrols.h"

#include <QListWidget>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace ui {

// A list of texts (TListBox). Sorted lists keep their items in order as they are added.
class ListBox : public ControlOf_<QListWidget> {
public:
    UI_CLASS("TListBox", "TCustomListBox", "TWinControl", "TControl", "TComponent")
    ListBox(Component* owner, QWidget* parent, std::string_view name = {});

    void SetSorted(bool v);
    bool Sorted() const { return sorted_; }
    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    int Count() const { return count(); }
    std::string Item(int i) const;
    void Add(const std::string& item);
    void Delete(int i);
    void Clear();
    int IndexOf(const std::string& item) const;
    // -1 when nothing is selected.
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int i);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool sorted_ = false;
};

// A control grid (TDBCtrlGrid): RowCount panels stacked downwards, one per record. The
// data-aware controls placed on Panel() edit the current record and move with it; the other
// panels show their records' values where those controls sit. A click on a panel makes its
// record current.
class DBCtrlGrid : public ControlOf_<QWidget>, public DataLink {
public:
    UI_CLASS("TDBCtrlGrid", "TWinControl", "TControl", "TComponent")
    DBCtrlGrid(Component* owner, QWidget* parent, std::string_view name = {});

    // Parent widget for the controls of one row.
    QWidget* Panel() const { return panel_; }
    void SetRowCount(int rows);
    int RowCount() const { return rows_; }
    void SetPanelHeight(int height);
    int PanelHeight() const { return panelHeight_; }
    // The panel row of the current record (0 at the top), -1 without a current record.
    int PanelIndex() const;
    void SetDataSource(DataSource* s) { DataLink::SetDataSource(s); }

    void DataEvent(const db::DataSetEvent& e) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void placePanel();
    int rows_ = 8;
    int panelHeight_ = 24;
    int top_ = 0; // record index shown in the first panel
    QWidget* panel_;
};

// The navigator's buttons (TDBNavigator), of which the forms use insert and delete. Delete asks
// no confirmation unless ConfirmDelete is set.
class DBNavigator : public ControlOf_<QWidget>, public DataLink {
public:
    UI_CLASS("TDBNavigator", "TCustomPanel", "TWinControl", "TControl", "TComponent")
    enum Button { nbInsert = 1, nbDelete = 2 };
    DBNavigator(Component* owner, QWidget* parent, std::string_view name = {});

    void SetVisibleButtons(unsigned buttons);
    void SetDataSource(DataSource* s) { DataLink::SetDataSource(s); }
    bool ConfirmDelete = false;
    // Runs what the button does, as a click on it would.
    void BtnClick(Button b);
    QToolButton* ButtonWidget(Button b) const { return b == nbInsert ? insert_ : delete_; }

    void DataEvent(const db::DataSetEvent& e) override;

private:
    void refresh();
    QToolButton* insert_;
    QToolButton* delete_;
};

} // namespace ui
