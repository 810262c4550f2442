#pragma once
// Data grids over a query: the classic data grid (TDBGrid) and the newer grid with a table
// view, footer and bands (TcxGrid); both read rows on demand through one table model.
#include "ui/dbcontrols.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <exception>
#include <memory>

namespace ui {

class DataGridCore;

// The texts the grids show of their own, the context menus of the cell editors and of the memo
// viewer, come from this source when one is set: it gives the text of an entry of the grid
// pack's translation file, or builtIn when the file has none. Entries, by menu action:
// cxSEditUndo, cxSEditRedo, cxSEditCut, cxSEditCopy, cxSEditPaste, cxSEditDelete,
// cxSEditSelectAll, cxSEditCopyLink.
using GridTextSource = std::function<std::string(const std::string& entry, const std::string& builtIn)>;
void SetGridTextSource(GridTextSource source);

enum class SortOrder { None, Ascending, Descending };
enum class ColumnAlignment { Left, Right, Center };

// One column of a data grid (TColumn / a grid view's column).
class GridColumn {
public:
    const std::string& FieldName() const { return field_; }
    const std::string& Title() const { return title_; }
    int Index() const { return index_; }
    int Width() const { return width_; }
    bool Visible() const { return visible_; }
    bool ReadOnly() const { return readOnly_; }
    const QColor& Color() const { return color_; }
    SortOrder GetSortOrder() const { return sort_; }
    const std::string& FooterFormat() const { return footer_; }
    bool IsLink() const { return link_; }
    bool IsMemo() const { return memo_; }
    int Band() const { return band_; }
    // A check box editor (the grid pack's check box column): the cell shows a box, checked
    // when the field's text is CheckedValue; a click writes the other value into the field.
    // Its title is shown as set, also when empty.
    bool IsCheckBox() const { return checkBox_; }
    const std::string& CheckedValue() const { return checked_; }
    const std::string& UncheckedValue() const { return unchecked_; }
    // The cells' alignment: as set, else right for number fields and left otherwise.
    ColumnAlignment Alignment() const;
    // The title's alignment: as set, else left.
    ColumnAlignment TitleAlignment() const { return titleAlign_; }

    GridColumn& SetFieldName(const std::string& f);
    GridColumn& SetTitle(const std::string& t);
    GridColumn& SetWidth(int w);
    GridColumn& SetVisible(bool v);
    GridColumn& SetReadOnly(bool v);
    GridColumn& SetColor(const QColor& c);
    GridColumn& SetSortOrder(SortOrder s);
    // A count of the rows under this column, written by a FormatFloat pattern ("Total:,0").
    GridColumn& SetFooterFormat(const std::string& f);
    // The cell's text is a web address, opened by a single click.
    GridColumn& SetLink(bool v);
    // The cell's text may run over several lines: its tooltip holds it whole, and a double
    // click on a cell that cannot be edited opens it in a read-only viewer.
    GridColumn& SetMemo(bool v);
    GridColumn& SetBand(int band);
    GridColumn& SetCheckBox(const std::string& checkedValue, const std::string& uncheckedValue);
    GridColumn& SetAlignment(ColumnAlignment a);
    GridColumn& SetTitleAlignment(ColumnAlignment a);

    // The field of the open dataset this column shows, or nullptr.
    db::Field* Field() const;
    // The grid the column belongs to (a DBGrid or a CxGrid), for a title-click handler.
    Control* Grid() const;

private:
    friend class DataGridCore;
    GridColumn(DataGridCore& core, int index) : core_(core), index_(index) {}
    void changed();
    DataGridCore& core_;
    int index_;
    std::string field_, title_;
    int width_ = 64;
    bool visible_ = true, readOnly_ = false, link_ = false, memo_ = false;
    QColor color_;
    SortOrder sort_ = SortOrder::None;
    std::string footer_;
    int band_ = -1;
    bool checkBox_ = false;
    std::string checked_, unchecked_;
    bool alignSet_ = false;
    ColumnAlignment align_ = ColumnAlignment::Left;
    ColumnAlignment titleAlign_ = ColumnAlignment::Left;
};

struct DrawCellInfo {
    int row = -1; // row of the dataset (0-based)
    GridColumn* column = nullptr;
    bool selected = false; // the grid's current cell
    bool gridFocused = false;
};
struct CellStyle {
    QColor font;       // invalid: the grid's default
    QColor background; // invalid: the column's colour or the default
    bool bold = false;
};
using DrawColumnCellEvent = std::function<void(Component* Sender, const DrawCellInfo& Info, CellStyle& Style)>;
using ColumnEvent = std::function<void(GridColumn* Column)>;

// The table model behind a data grid: one row per fetched dataset row, one column per
// visible grid column; more rows are read from the query when the view asks (fetchMore).
class QueryTableModel : public QAbstractTableModel {
public:
    explicit QueryTableModel(DataGridCore& core) : core_(core) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Used by the grid.
    void resetAll();
    void rowsAppended(int first, int count);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void columnsChanged();
    int rows() const { return rows_; }

private:
    DataGridCore& core_;
    int rows_ = 0;
};

// Shared behaviour of the data grids (not a widget).
class DataGridCore : public DataLink {
public:
    DataGridCore(Control& owner, QTableView& view);
    ~DataGridCore() override;

    Control& owner;
    QTableView& view;
    QueryTableModel model{*this};

    std::vector<std::unique_ptr<GridColumn>> columns;
    bool readOnly = false;
    bool rowIndicator = true;
    DrawColumnCellEvent onDrawColumnCell;
    ColumnEvent onTitleClick;
    ColumnEvent onCellClick;
    NotifyEvent onColEnter;
    NotifyEvent onColExit;
    // Rebuilds the visible-column map and the view's sections.
    void columnsChanged();
    GridColumn* columnAtSection(int section) const;
    int sectionOf(const GridColumn* c) const;
    // Columns made from the dataset's fields when none were defined.
    void defaultColumns();
    GridColumn& addColumn(const std::string& fieldName, const std::string& title, int width);
    // Column index of a property path "Columns[i]...", -1 when it is none.
    static int columnOfPath(std::string_view property, std::string_view prefix = "Columns[");
    GridColumn* findColumn(const std::string& fieldName) const;
    std::vector<GridColumn*> visible;
    bool autoColumns = false;

    int selectedIndex() const { return selected_; }
    // Moves the current cell; userAction routes errors to the application's handler.
    bool moveTo(int row, int columnIndex, bool userAction);
    void viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    bool beginEdit(const QModelIndex& index);
    // The whole text of a memo cell that cannot be edited, in a read-only viewer over the cell.
    void showMemo(const QModelIndex& index);
    bool writeCell(int row, GridColumn* c, const QString& text);
    CellStyle styleOf(int row, GridColumn* c) const;
    void syncCurrent();
    std::function<void()> onLayout; // footer and bands follow the columns

    void DataEvent(const db::DataSetEvent& e) override;
    // Text typed into an open cell editor goes to the field before a post.
    void UpdateData() override;

private:
    int selected_ = 0;
    bool syncing_ = false;
    bool writing_ = false;
    std::exception_ptr* directError_ = nullptr; // set while UpdateData writes: errors go to the poster
    mutable bool drawError_ = false;
};

// The classic data grid (TDBGrid): indicator, title clicks, columns Enter moves through.
class DBGrid : public ControlOf_<QTableView>, public ColumnCursor {
    DataGridCore core_; // first: the event members below refer into it

public:
    UI_CLASS("TDBGrid", "TCustomDBGrid", "TCustomGrid", "TCustomControl", "TWinControl", "TControl", "TComponent")
    DBGrid(Component* owner, QWidget* parent, std::string_view name = {});
    ~DBGrid() override;

    void SetDataSource(DataSource* s) { core_.SetDataSource(s); }
    DataSource* GetDataSource() const { return core_.GetDataSource(); }

    GridColumn& AddColumn(const std::string& fieldName, const std::string& title = {}, int width = 64);
    int ColumnCount() const override { return int(core_.columns.size()); }
    GridColumn& Columns(int i) const { return *core_.columns.at(size_t(i)); }
    GridColumn* FindColumn(const std::string& fieldName) const;

    // Index of the current column in Columns.
    int SelectedIndex() const override { return core_.selectedIndex(); }
    void SetSelectedIndex(int index) override;
    db::Field* SelectedField() const;
    int Row() const; // current row of the dataset, -1 when none

    bool ReadOnly() const { return core_.readOnly; }
    void SetReadOnly(bool v);
    void SetRowIndicator(bool v);

    DrawColumnCellEvent& OnDrawColumnCell = core_.onDrawColumnCell;
    ColumnEvent& OnTitleClick = core_.onTitleClick;
    ColumnEvent& OnCellClick = core_.onCellClick;
    NotifyEvent& OnColEnter = core_.onColEnter;
    NotifyEvent& OnColExit = core_.onColExit;

    QueryTableModel& Model() { return core_.model; }
    DataGridCore& Core() { return core_; }
    // "Columns[i].Title.Caption" for translations.
    bool SetTextProperty(std::string_view property, const std::string& value) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class CxGrid;

// The cell area of a CxGrid (TcxGridSite): the control that has the focus.
class CxGridSite : public ControlOf_<QTableView> {
public:
    UI_CLASS("TcxGridSite", "TcxControl", "TCustomControl", "TWinControl", "TControl", "TComponent")
    CxGridSite(CxGrid& grid, QWidget* parent);
    CxGrid& Grid() const { return grid_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    CxGrid& grid_;
};

// The grid with a table view (TcxGrid + its DB table view): focused column, sort order
// shown in the titles, footer counts, bands, link columns.
class CxGrid : public ControlOf_<QWidget> {
    class Bar;
    CxGridSite* site_; // first: the core and the event members below refer into them
    DataGridCore core_;

public:
    UI_CLASS("TcxGrid", "TcxCustomGrid", "TcxControl", "TCustomControl", "TWinControl", "TControl", "TComponent")
    CxGrid(Component* owner, QWidget* parent, std::string_view name = {});
    ~CxGrid() override;

    QWidget* FocusWidget() override;
    CxGridSite* Site() const { return site_; }

    void SetDataSource(DataSource* s);
    DataSource* GetDataSource() const;

    GridColumn& AddColumn(const std::string& fieldName, const std::string& title = {}, int width = 64);
    int ColumnCount() const;
    GridColumn& Columns(int i) const;
    GridColumn* FindColumn(const std::string& fieldName) const;
    // Bands of a banded view: captions; columns join a band with SetBand.
    int AddBand(const std::string& caption);
    const std::vector<std::string>& Bands() const { return bands_; }

    GridColumn* FocusedColumn() const;
    void SetFocusedColumn(GridColumn* c);
    int FocusedRow() const;
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    void SetFooterVisible(bool v);
    // Footer text under a column ("" when it has no footer).
    std::string FooterText(const GridColumn& c) const;

    NotifyEvent OnDblClick;
    ColumnEvent& OnTitleClick = core_.onTitleClick;
    ColumnEvent& OnCellClick = core_.onCellClick;
    DrawColumnCellEvent& OnCustomDrawCell = core_.onDrawColumnCell;

    QueryTableModel& Model() { return core_.model; }
    DataGridCore& Core() { return core_; }
    // "Columns[i].Caption" (or ".Title.Caption") and "Bands[i].Caption" for translations.
    bool SetTextProperty(std::string_view property, const std::string& value) override;

private:
    friend class CxGridSite;
    void layoutBars();
    Bar* bandBar_;
    Bar* footerBar_;
    std::vector<std::string> bands_;
    bool footerVisible_ = false;
};

} // namespace ui
