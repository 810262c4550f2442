// Data grids over real queries: rows read on demand, columns, the current row and column,
// title clicks, row colouring, editing and its read-only switch, the table-view grid's footer,
// bands and link columns.
#include "db_fixture.h"

#include "ui/dbgrid.h"
#include "ui/lang.h"

#include "rtl/errors.h"

#include <QHeaderView>
#include <QPlainTextEdit>

using namespace uitest;

namespace {

// Exercises a plain data grid and a table-view grid over live queries, looking at the grid's
// model, the dataset behind it and, in the drawing tests, the pixels of the rendered form. Data
// flows both ways through the data source: moving, inserting or cancelling in the dataset changes
// the model and the current cell, while clicks and edits in the grid move and change the dataset.
// The tests add their own columns after creating the form. The table-view grid keeps its cells in
// an inner widget, its site, so clicks and cell positions go through Site(). Positions are taken
// after the form is shown.
class GridForm : public ui::Form {
public:
    GridForm(ui::Component* owner, db::Query* q) : ui::Form(owner)
    {
        SetName("F_Grade");
        SetClientSize(520, 300);
        DS = new ui::DataSource(this, "DS_MainTable", q);
        Edit1 = new ui::Edit(this, this, "Edit1");
        Edit1->SetBounds(8, 8, 100, 21);
        DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
        DBGrid1->SetBounds(8, 40, 500, 250);
        DBGrid1->SetDataSource(DS);
    }
    ui::DataSource* DS;
    ui::Edit* Edit1;
    ui::DBGrid* DBGrid1;
};

// Each test starts with the same three editable rows. SITUACAO holds 'B', NULL and 'D', so the
// colouring tests have one row that matches and two that do not.
class Grid : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        conn->execScript("CREATE TABLE prop (id INTEGER PRIMARY KEY, nome VARCHAR2(40), uf VARCHAR2(2), km "
                         "NUMBER(10,2), situacao VARCHAR2(1));"
                         "INSERT INTO prop VALUES (1, 'BOA VISTA', 'MS', 12.5, 'B'), (2, 'ALEGRE', 'MT', 30, NULL), "
                         "(3, 'SANTA RITA', 'PA', 7, 'D');");
        q = query("SELECT * FROM prop ORDER BY id", true);
        q->Open();
    }
    db::Query* q = nullptr;
};

} // namespace

TEST_F(Grid, RowsAreReadOnDemand)
{
    // Builds 20000 rows inside the database, far more than a screen holds, so that reading
    // everything at once would be noticed.
    conn->execScript("CREATE TABLE big (n INTEGER, t VARCHAR2(10));"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000)"
                     " INSERT INTO big SELECT x, 'row ' || x FROM c;");
    db::Query* big = query("SELECT * FROM big ORDER BY n");
    big->Open();
    auto* f = ui::CreateForm<GridForm>(&ui::App(), big);
    ShowActive(f);
    // Lets the grid lay itself out and paint first, so that the row count below includes what the
    // first screen asked for.
    ProcessEvents();
    auto& m = f->DBGrid1->Model();
    EXPECT_LT(big->FetchedRowCount(), 20000); // the first screen did not read everything
    EXPECT_EQ(m.rowCount(), big->FetchedRowCount());
    EXPECT_TRUE(m.canFetchMore({}));
    // The old count is also the index of the first row still to come. Rows count from 0 and n from
    // 1, so if 100 rows had been read, index 100 would hold "row 101".
    const int before = m.rowCount();
    m.fetchMore({});
    EXPECT_GT(m.rowCount(), before);
    EXPECT_EQ(m.rowCount(), big->FetchedRowCount());
    EXPECT_EQ(m.data(m.index(before, 1), Qt::DisplayRole).toString(), QString("row %1").arg(before + 1));
    // Reading to the end happens in the dataset, not through the model, yet the model must
    // announce the new rows and the current cell must land on the last one, index 19999.
    big->Last(); // the dataset reads the rest; the grid follows
    EXPECT_EQ(m.rowCount(), 20000);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(f->DBGrid1->currentIndex().row(), 19999);
}

// Separates the two ways of counting columns: ColumnCount and Columns() include hidden ones, while
// the model knows just the visible ones.
TEST_F(Grid, ColumnsTitlesAndHiddenColumns)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    auto& m = g.Model();
    EXPECT_EQ(m.columnCount(), 5); // without columns: one per field
    g.AddColumn("ID", "Código", 50);
    g.AddColumn("NOME", "Nome", 150);
    // With this column hidden, KM is column 3 for the grid but column 2 in the model, which is the
    // index the checks below use.
    g.AddColumn("SITUACAO", "Situação", 40).SetVisible(false);
    g.AddColumn("KM", "Distância KM", 80);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(g.ColumnCount(), 4);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Distância KM");
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), "12,5");
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(g.columnWidth(1), 150);
    // Showing the column again has to reach the model at once, without rebuilding the grid.
    g.Columns(2).SetVisible(true);
    EXPECT_EQ(m.columnCount(), 4);
}

TEST_F(Grid, TheCurrentCellFollowsTheDatasetAndTheClick)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("ID", "Código");
    g.AddColumn("NOME", "Nome", 150);
    ShowActive(f);
    EXPECT_EQ(g.currentIndex().row(), 0);
    q->Next();
    EXPECT_EQ(g.currentIndex().row(), 1);
    // The row header marks the current record with a small arrow; the editing tests find "I" and
    // "*" in the same place.
    EXPECT_EQ(g.Model().headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString::fromUtf8("\u25B8"));
    // The cell's rectangle is relative to the viewport, which is why the click is sent there and
    // not to the grid itself.
    const QRect r = g.visualRect(g.Model().index(2, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
    // RecNo counts from 1 and model rows from 0, so a click on row 2 gives record 3.
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(g.SelectedIndex(), 1);
    EXPECT_EQ(g.SelectedField()->FieldName(), "NOME");
}

TEST_F(Grid, LeavingAnEditedRowThatCannotBePostedStaysOnIt)
{
    // Makes every post with an empty name fail, the way a form's validation would.
    q->BeforePost = [](db::Query& ds) {
        if (ds.FieldByName("NOME").AsString().empty()) throw rtl::Exception("Informe o nome");
    };
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("NOME", "Nome", 150);
    ShowActive(f);
    q->Edit();
    q->FieldByName("NOME").setAsString("");
    const QRect r = g.visualRect(g.Model().index(2, 0));
    // Clicking another row first posts the edited one. The handler throws, the message reaches the
    // application, and both the record and the grid's current cell must stay on row 0.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(errors, std::vector<std::string>{"Informe o nome"});
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(g.currentIndex().row(), 0);
}

TEST_F(Grid, TitleClicksDoubleClicksAndColumnMoves)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("ID", "Código");
    g.AddColumn("NOME", "Nome", 150);
    g.AddColumn("UF", "UF", 30);
    std::vector<std::string> log;
    g.OnTitleClick = [&](ui::GridColumn* c) { log.push_back("title " + c->FieldName()); };
    g.OnDblClick = [&](ui::Component*) { log.push_back("dbl"); };
    // Logs the index at the moment of the event: OnColExit must still see the old column and
    // OnColEnter already the new one.
    g.OnColExit = [&](ui::Component*) { log.push_back("exit " + std::to_string(g.SelectedIndex())); };
    g.OnColEnter = [&](ui::Component*) { log.push_back("enter " + std::to_string(g.SelectedIndex())); };
    // A read-only grid opens no cell editor on the double click.
    g.SetReadOnly(true);
    ShowActive(f);
    auto* hh = g.horizontalHeader();
    // Aims 10 pixels inside the second title, clear of the section's border, where a press could
    // start resizing the column.
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, QPoint(hh->sectionViewportPosition(1) + 10, 5));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.Model().index(0, 0)).center());
    g.SetSelectedIndex(2);
    // "exit 0" also shows that the title click before it sorted out the column without making it
    // the selected one.
    EXPECT_EQ(log, (std::vector<std::string>{"title NOME", "dbl", "exit 0", "enter 2"}));
}

TEST_F(Grid, ATitleClickFindsTheGridAndTheQueryOfItsColumn)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("ID", "Código");
    g.AddColumn("NOME", "Nome", 150);
    ui::DBGrid* found = nullptr;
    db::Query* query = nullptr;
    // The handler gets nothing but the column and walks from there to the grid, its data source
    // and the query. The cast is needed because Grid() can also return a table-view grid, as the
    // end of the test shows.
    g.OnTitleClick = [&](ui::GridColumn* c) {
        found = dynamic_cast<ui::DBGrid*>(c->Grid());
        query = found ? found->GetDataSource()->DataSet() : nullptr;
    };
    g.SetReadOnly(true);
    ShowActive(f);
    auto* hh = g.horizontalHeader();
    QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, QPoint(hh->sectionViewportPosition(1) + 10, 5));
    EXPECT_EQ(found, &g);
    EXPECT_EQ(query, q);

    auto* cx = new ui::CxGrid(f, f, "cxGrid1");
    cx->AddColumn("UF");
    EXPECT_EQ(cx->Columns(0).Grid(), cx);
}

TEST_F(Grid, SelectingAHiddenColumnSelectsTheNextVisibleOne)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("ID");
    g.AddColumn("NOME").SetVisible(false);
    g.AddColumn("UF");
    // Index 1 is hidden, so the selection moves on to index 2. That column is the second visible
    // one, hence column 1 in the view.
    g.SetSelectedIndex(1);
    EXPECT_EQ(g.SelectedIndex(), 2);
    EXPECT_EQ(g.currentIndex().column(), 1);
    g.SetSelectedIndex(0);
    EXPECT_EQ(g.currentIndex().column(), 0);
}

TEST_F(Grid, RowColouringByTheRowsValues)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("NOME", "Nome", 150);
    g.AddColumn("UF").SetColor(QColor(0xFF, 0xFF, 0xE1));
    // The field's index is looked up once, and the handler then reads values by row number, which
    // leaves the current record where it is while other rows are painted.
    const int situacao = q->FieldByName("SITUACAO").Index();
    g.OnDrawColumnCell = [&](ui::Component*, const ui::DrawCellInfo& info, ui::CellStyle& s) {
        if (info.selected && info.gridFocused) s.font = Qt::white;
        else s.font = q->RowValue(info.row, situacao).toString() == "B" ? Qt::red : Qt::black;
    };
    // The form is never shown: asking the model for its colour roles runs the drawing handler
    // directly. Row 0 has 'B' and comes out red; the NULL in row 1 is not 'B' and gives black.
    auto& m = g.Model();
    EXPECT_EQ(m.data(m.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(m.data(m.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0xE1));
    // A column without a colour of its own returns no brush, so the view keeps its default
    // background.
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::BackgroundRole).isValid());

    // A failing handler is reported once, after the painting.
    g.OnDrawColumnCell = [](ui::Component*, const ui::DrawCellInfo&, ui::CellStyle&) {
        throw rtl::Exception("pintura");
    };
    // Two cells fail but just one message arrives, and not before the events are processed.
    // Reporting from inside the painting could disturb the drawing still under way.
    m.data(m.index(0, 0), Qt::ForegroundRole);
    m.data(m.index(1, 0), Qt::ForegroundRole);
    EXPECT_TRUE(errors.empty());
    ProcessEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"pintura"});
}

// Takes a typed value from the key press to the field, then checks that the switch on the grid and
// the switch on a single column each block editing.
TEST_F(Grid, EditingCellsAndTheReadOnlySwitch)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("NOME", "Nome", 150);
    g.AddColumn("KM", "KM", 60);
    ShowActive(f);
    auto& m = g.Model();
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    g.SetFocus();
    g.SetSelectedIndex(1);
    // The first key both opens the editor and becomes its first character; the second goes to the
    // widget that now has the focus. Together they make "44".
    QTest::keyClick(&g, '4');                          // typing opens the cell's editor
    QTest::keyClick(QApplication::focusWidget(), '4'); // the editor has the focus now
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ProcessEvents(); // the editor hands its text over once the key is done
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(q->FieldByName("KM").AsFloat(), 44.0);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "44");
    EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "I");
    // Ends the edit, so that the Browse state checked after the next key proves the read-only grid
    // ignored it.
    q->Post();

    g.SetReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    QTest::keyClicks(&g, "9");
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(q->FieldByName("KM").AsFloat(), 44.0);
    g.Columns(0).SetReadOnly(false);
    g.SetReadOnly(false);
    // With the grid writable again, only this column refuses editing; column 0 next to it stays
    // editable.
    g.Columns(1).SetReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Grid, CheckBoxColumnsShowAndWriteTheirTwoValues)
{
    // SEL is a constant of the select and no table column, as in a list where rows are marked for
    // a later step.
    auto* q2 = query("SELECT 0 SEL, id, nome FROM prop ORDER BY id", true);
    q2->Open();
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q2);
    auto& g = *f->DBGrid1;
    // "1" is the value for a marked box and "0" for an empty one. The empty title is deliberate
    // and must not be replaced by the field's name.
    g.AddColumn("SEL", "", 24).SetCheckBox("1", "0");
    g.AddColumn("NOME", "Nome", 150);
    ShowActive(f);
    auto& m = g.Model();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "") << "the title as set, even empty";
    EXPECT_EQ(m.data(m.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::DisplayRole).isValid());
    EXPECT_TRUE(m.flags(m.index(1, 0)) & Qt::ItemIsUserCheckable);
    // The box takes the place of the text editor: the cell can be checked but not edited, and it
    // returns no display text.
    EXPECT_FALSE(m.flags(m.index(1, 0)) & Qt::ItemIsEditable);

    // A click on the box of the second row marks it.
    const QRect cell = g.visualRect(m.index(1, 0));
    // Aims 8 pixels from the cell's left edge, where the box is drawn, at half the row's height.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    // One click does two things in order: it makes the clicked row the current record, then writes
    // the box's value into that record.
    EXPECT_EQ(q2->RecNo(), 2);
    EXPECT_EQ(q2->FieldByName("SEL").AsString(), "1");
    EXPECT_EQ(m.data(m.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Writing through the model takes the same path back: Unchecked stores "0".
    EXPECT_TRUE(m.setData(m.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(q2->FieldByName("SEL").AsString(), "0");
    g.SetReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(1, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Grid, APostFromCodeTakesTheTextOfAnOpenCellEditor)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("NOME", "Nome", 150);
    g.AddColumn("KM", "KM", 60);
    std::string seen;
    q->BeforePost = [&](db::Query& d) { seen = d.FieldByName("KM").AsString(); };
    ShowActive(f);
    g.SetFocus();
    g.SetSelectedIndex(1);
    // '5' opens the editor and '1' follows, so "51" exists only in the editor until something asks
    // for it.
    QTest::keyClick(&g, '5'); // opens the cell's editor, which keeps the text
    QTest::keyClick(QApplication::focusWidget(), '1');
    // Confirms that the editor has the focus; without it the post below would prove nothing about
    // pending text.
    ASSERT_NE(QApplication::focusWidget(), &g);
    ASSERT_EQ(q->State(), db::DataSetState::Edit);
    // Post must collect the editor's text before BeforePost runs, so the handler already sees
    // "51".
    q->Post();
    EXPECT_EQ(seen, "51");
    EXPECT_DOUBLE_EQ(q->FieldByName("KM").AsFloat(), 51.0);

    // A number's editor takes no letter; "." gives the decimal separator.
    g.SetFocus();
    QTest::keyClick(&g, '7');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The letter is refused and the point becomes a comma: after the opening '7' the text reads
    // "7,5".
    QTest::keyClicks(editor, "x.5");
    EXPECT_EQ(editor->text().toStdString(), "7,5");

    // A text the field refuses (pasted, say) stops the post and is not lost.
    seen.clear();
    // setText goes round the key filter, which leaves the check to the conversion during Post. It
    // throws before BeforePost, so seen stays empty and the dataset remains in edit.
    editor->setText("5x");
    ASSERT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_THROW(q->Post(), rtl::EConvertError);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_TRUE(errors.empty()); // reached the code that posted, not the application's handler
    q->Cancel();
}

// Each change is made on the dataset and checked on the model right afterwards, without processing
// events in between.
TEST_F(Grid, InsertedAndDeletedRowsShowAtOnce)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("NOME");
    auto& m = g.Model();
    EXPECT_EQ(m.rowCount(), 3);
    q->Append();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(g.currentIndex().row(), 3); // the new row is the current one
    // The header shows "*" while the new row has not been stored.
    EXPECT_EQ(m.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), "*");
    q->FieldByName("NOME").setAsString("NOVA");
    EXPECT_EQ(m.data(m.index(3, 0), Qt::DisplayRole).toString(), "NOVA");
    q->Cancel();
    EXPECT_EQ(m.rowCount(), 3);
    q->First();
    q->Delete();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), "ALEGRE");
    // Closing empties the grid. Opening again gives three rows, since the deletion was made in the
    // result and not in the table.
    q->Close();
    EXPECT_EQ(m.rowCount(), 0);
    q->Open();
    EXPECT_EQ(m.rowCount(), 3);
}

// Cancelling an insert must remove the new row and nothing else, wherever it stood and whatever
// was inserted or deleted before it.
TEST_F(Grid, CancellingANewRowKeepsEveryOtherRow)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    auto& g = *f->DBGrid1;
    g.AddColumn("ID");
    g.AddColumn("NOME");
    ShowActive(f);
    auto& m = g.Model();
    // Reads the rows by number, so that checking the list does not move the current record.
    auto names = [&] {
        std::vector<std::string> v;
        for (int r = 0; r < q->FetchedRowCount(); ++r)
            v.push_back(q->RowValue(r, q->FieldByName("NOME").Index()).toString());
        return v;
    };
    using Names = std::vector<std::string>;
    const Names all{"BOA VISTA", "ALEGRE", "SANTA RITA"};

    // Insert, post, delete it, insert again, cancel.
    q->Last();
    q->Insert();
    q->FieldByName("ID").setAsInteger(4);
    q->FieldByName("NOME").setAsString("NOVA");
    q->Post();
    // The stored new row goes first and an insert follows in the same place. If the dataset mixed
    // up the two, Cancel would drop or bring back the wrong row.
    q->Delete();
    q->Insert();
    q->Cancel();
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(names(), all);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(g.currentIndex().row(), q->CurrentRow());
    // After the cancel the record that was current before the inserts is current again.
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "SANTA RITA");

    // A new row cancelled at the top, in the middle and at the end.
    struct Case {
        const char* name;
        int recNo; // 0: appended
    };
    // The three positions matter because the row to return to differs: the one pushed down by the
    // insert, or the last one when the new row was appended.
    for (const Case c : {Case{"first", 1}, Case{"middle", 2}, Case{"appended", 0}}) {
        if (c.recNo) {
            // Record numbers count from 1 here, so 1 inserts at the top and 2 in the middle.
            q->setRecNo(c.recNo);
            q->Insert();
        } else {
            q->Append();
        }
        q->FieldByName("NOME").setAsString("DESCARTADA");
        EXPECT_EQ(m.rowCount(), 4) << c.name;
        q->Cancel();
        EXPECT_EQ(names(), all) << c.name;
        EXPECT_EQ(m.rowCount(), 3) << c.name;
        // The grid is compared with the dataset's own row instead of a fixed number, so both have
        // to agree in each case.
        EXPECT_EQ(g.currentIndex().row(), q->CurrentRow()) << c.name;
        EXPECT_EQ(q->State(), db::DataSetState::Browse) << c.name;
    }

    // Deleting a row being edited: the row after it becomes the current one.
    q->setRecNo(2);
    q->Edit();
    q->FieldByName("NOME").setAsString("MUDADA");
    // Deletes ALEGRE in the middle of an edit. SANTA RITA moves up into record 2, which is row 1
    // in the grid.
    q->Delete();
    EXPECT_EQ(names(), (Names{"BOA VISTA", "SANTA RITA"}));
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(g.currentIndex().row(), 1);
    // Takes back the pending changes together: the deleted row returns, and with its old name, not
    // "MUDADA".
    q->CancelUpdates();
    EXPECT_EQ(names(), all);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- table-view grid

namespace {
// The table-view grid fills the whole form, so its band strip, its cells and its footer share a
// client area of 520 by 300.
class CxForm : public ui::Form {
public:
    CxForm(ui::Component* owner, db::Query* q) : ui::Form(owner)
    {
        SetName("F_Cx");
        SetClientSize(520, 300);
        DS = new ui::DataSource(this, "DS_Inconsistencia", q);
        Grid = new ui::CxGrid(this, this, "cxGrid1");
        Grid->SetAlign(ui::Align::Client);
        Grid->SetDataSource(DS);
    }
    ui::DataSource* DS;
    ui::CxGrid* Grid;
};
} // namespace

TEST_F(Grid, TableViewGridFooterFocusedColumnAndSortOrder)
{
    auto* f = ui::CreateForm<CxForm>(&ui::App(), q);
    auto& g = *f->Grid;
    // The text before the number pattern is kept as written and the pattern formats the row count,
    // so three rows give "Total:3".
    g.AddColumn("ID", "Empresa", 60).SetFooterFormat("Total:,0");
    g.AddColumn("NOME", "Descrição", 200);
    g.SetFooterVisible(true);
    g.SetReadOnly(true);
    std::vector<ui::SortOrder> seen;
    g.OnTitleClick = [&](ui::GridColumn* c) { seen.push_back(c->GetSortOrder()); };
    ShowActive(f);
    EXPECT_STREQ(g.Site()->ClassName(), "TcxGridSite");
    EXPECT_EQ(g.Site()->Parent(), &g);
    // The inner site takes the focus, not the grid around it. Code that compares ActiveControl
    // with the grid has to go through Site() or its Parent().
    EXPECT_EQ(f->ActiveControl(), g.Site());
    EXPECT_EQ(g.FooterText(g.Columns(0)), "Total:3");
    EXPECT_EQ(g.FooterText(g.Columns(1)), "");
    g.SetFocusedColumn(&g.Columns(1));
    EXPECT_EQ(g.FocusedColumn(), &g.Columns(1));
    auto* hh = g.Site()->horizontalHeader();
    // Two clicks on the same title: the order goes from none to ascending to descending, while the
    // handler records none and then ascending.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, QPoint(hh->sectionViewportPosition(0) + 5, 5));
    // The handler sees the order from before the click; the click then shows the new one.
    EXPECT_EQ(seen, (std::vector<ui::SortOrder>{ui::SortOrder::None, ui::SortOrder::Ascending}));
    EXPECT_EQ(g.Columns(0).GetSortOrder(), ui::SortOrder::Descending);
    // The footer is worked out again after the post and counts the added row.
    q->Append();
    q->FieldByName("NOME").setAsString("X");
    q->Post();
    EXPECT_EQ(g.FooterText(g.Columns(0)), "Total:4");
}

TEST_F(Grid, FooterCountsRowsNotYetRead)
{
    conn->execScript("CREATE TABLE many (n INTEGER);"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500)"
                     " INSERT INTO many SELECT x FROM c;");
    // The query is left on its first rows; the footer still has to show the full count.
    db::Query* many = query("SELECT n FROM many");
    many->Open();
    auto* f = ui::CreateForm<CxForm>(&ui::App(), many);
    f->Grid->AddColumn("N", "N").SetFooterFormat("Total:,0");
    f->Grid->SetFooterVisible(true);
    // The count is grouped with a point, so 1500 rows read "1.500".
    EXPECT_EQ(f->Grid->FooterText(f->Grid->Columns(0)), "Total:1.500");
}

TEST_F(Grid, LinkColumnsOpenWebAddressesOnly)
{
    // One row for each outcome: a web address that opens, a file address that is refused, and a
    // NULL with nothing to open.
    conn->execScript(
        "CREATE TABLE docs (id INTEGER, url VARCHAR2(200));"
        "INSERT INTO docs VALUES (1, 'https://files.example.com/a.pdf'), (2, 'file:///etc/passwd'), (3, NULL);");
    db::Query* docs = query("SELECT * FROM docs ORDER BY id");
    docs->Open();
    auto* f = ui::CreateForm<CxForm>(&ui::App(), docs);
    auto& g = *f->Grid;
    g.AddColumn("ID", "Id", 40);
    g.AddColumn("URL", "Arquivo Retorno NicePlanet", 260).SetLink(true);
    g.SetReadOnly(true);
    int dbl = 0;
    // The sender must be the grid itself although the mouse event happened in its inner site.
    g.OnDblClick = [&](ui::Component* s) {
        EXPECT_EQ(s, &g);
        ++dbl;
    };
    ShowActive(f);
    auto click = [&](int row, int col) {
        QTest::mouseClick(g.Site()->viewport(), Qt::LeftButton, {},
                          g.Site()->visualRect(g.Model().index(row, col)).center());
    };
    // Of the four clicks just the first opens something. The second is reported as an error, the
    // third meets a NULL, and the fourth hits a column that is no link.
    click(0, 1);
    click(1, 1);
    click(2, 1);
    click(0, 0);
    EXPECT_EQ(desk->opened(), std::vector<std::string>{"https://files.example.com/a.pdf"});
    EXPECT_EQ(errors.size(), 1u); // the file address was refused
    QTest::mouseDClick(g.Site()->viewport(), Qt::LeftButton, {}, g.Site()->visualRect(g.Model().index(1, 0)).center());
    EXPECT_EQ(dbl, 1);
}

// Picture coordinates of what a grid shows.
QRect CellArea(QTableView* v, int row, int col, QWidget* form)
{
    // visualRect counts from the viewport's corner, while the picture comes from the form's
    // grab(), so the rectangle is moved by the viewport's place in the form.
    return v->visualRect(v->model()->index(row, col))
        .translated(v->viewport()->mapTo(form, QPoint(0, 0)))
        .adjusted(1, 1, -1, -1); // inside the grid lines
}

// Gives the rectangle of a column title. Two pixels are cut at the right and bottom so that the
// section's border is not taken for ink.
QRect TitleArea(QTableView* v, int col, QWidget* form)
{
    auto* hh = v->horizontalHeader();
    return QRect(hh->viewport()->mapTo(form, QPoint(hh->sectionViewportPosition(col), 0)),
                 QSize(hh->sectionSize(col), hh->height()))
        .adjusted(1, 1, -2, -2);
}

// The columns first..last of a table-view grid, in the strip above (band captions) or below
// (footer) its cells.
QRect StripArea(ui::CxGrid* grid, int first, int last, bool above, QWidget* form)
{
    QTableView* site = grid->Site();
    auto* hh = site->horizontalHeader();
    const QPoint vp = site->viewport()->mapTo(form, QPoint(0, 0));
    // The strips are what is left of the grid outside its site: from the grid's top to just above
    // the site, or from just below the site to the grid's bottom.
    const QRect g = AreaOf(grid, form), s = AreaOf(site, form);
    const int left = vp.x() + hh->sectionViewportPosition(first);
    // This is the first pixel after the last column, so the rectangle ends at right - 1. Columns
    // of 40 and 120 pixels starting at 0 give a right of 160 and end at 159.
    const int right = vp.x() + hh->sectionViewportPosition(last) + hh->sectionSize(last);
    const int top = above ? g.top() : s.bottom() + 1, bottom = above ? s.top() - 1 : g.bottom();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom)).adjusted(1, 1, -2, -2); // inside the lines
}

TEST_F(Grid, BandCaptionsStandAboveTheirColumns)
{
    auto* f = ui::CreateForm<CxForm>(&ui::App(), q);
    auto& g = *f->Grid;
    // AddBand returns the number that SetBand expects; columns join a band by it and not by the
    // caption.
    const int sol = g.AddBand("Solicitação");
    const int mon = g.AddBand("Monitoramento");
    g.AddColumn("ID", "ID", 40).SetBand(sol);
    g.AddColumn("NOME", "Situação", 120).SetBand(sol);
    g.AddColumn("UF", "Bioma", 100).SetBand(mon);
    EXPECT_EQ(g.Bands().size(), 2u);
    EXPECT_EQ(g.Columns(2).Band(), mon);
    ShowActive(f);
    const QImage image = f->grab().toImage();
    const QRect first = StripArea(&g, 0, 1, true, f), second = StripArea(&g, 2, 2, true, f);
    const QRect a = InkBox(image, first), b = InkBox(image, second);
    // Stops here when no caption was drawn, since the centre of a null rectangle would make the
    // comparisons below meaningless.
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_LE(std::abs(a.center().x() - first.center().x()), 2); // centred over its columns
    EXPECT_LE(std::abs(b.center().x() - second.center().x()), 2);
    EXPECT_GT(b.width(), a.width()); // "Monitoramento" is the longer caption
}

TEST_F(Grid, AWideBandKeepsItsCaptionInTheCellsItShows)
{
    auto* f = ui::CreateForm<CxForm>(&ui::App(), q);
    auto& g = *f->Grid;
    const int band = g.AddBand("Monitoramento");
    // Five columns of 300 pixels make a band of 1500 in a form 520 wide. Centred over the whole
    // band, the caption would stand near pixel 750, out of sight.
    for (const char* campo : {"ID", "NOME", "UF", "KM", "SITUACAO"}) g.AddColumn(campo, campo, 300).SetBand(band);
    ShowActive(f);
    const QImage image = f->grab().toImage();
    const QRect shown = StripArea(&g, 0, 1, true, f); // the two columns in sight of a 1500-pixel band
    const QRect ink = InkBox(image, shown);
    ASSERT_FALSE(ink.isNull());
    // The caption is expected in the middle of the visible cells instead, within 3 pixels.
    EXPECT_LE(std::abs(ink.center().x() - AreaOf(g.Site()->viewport(), f).center().x()), 3);
}

TEST_F(Grid, MemoCellsShowTheirWholeTextReadOnly)
{
    // The text is stored with CR and LF, so the three ways of showing it can be told apart: a
    // blank in the cell, CR LF in the tool tip and a plain line feed in the viewer.
    conn->execScript("CREATE TABLE notas (id INTEGER, texto VARCHAR2(400));"
                     "INSERT INTO notas VALUES (1, 'PRIMEIRA LINHA' || char(13) || char(10) || 'SEGUNDA LINHA');");
    db::Query* notas = query("SELECT * FROM notas", true);
    notas->Open();
    auto* f = ui::CreateForm<CxForm>(&ui::App(), notas);
    auto& g = *f->Grid;
    g.AddColumn("ID", "Id", 40);
    g.AddColumn("TEXTO", "Texto", 200).SetMemo(true);
    ShowActive(f);
    QTableView* v = g.Site();
    auto dclick = [&](int col) {
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(g.Model().index(0, col)).center());
    };
    // Finds the viewer by its object name among the viewport's children and gives nullptr while
    // none is open. Renaming that object would break each check that uses it.
    auto viewer = [&] { return v->viewport()->findChild<QPlainTextEdit*>("MemoViewer"); };
    EXPECT_EQ(g.Model().data(g.Model().index(0, 1), Qt::DisplayRole).toString().toStdString(),
              "PRIMEIRA LINHA SEGUNDA LINHA");
    EXPECT_EQ(g.Model().data(g.Model().index(0, 1), Qt::ToolTipRole).toString().toStdString(),
              "PRIMEIRA LINHA\r\nSEGUNDA LINHA");
    EXPECT_FALSE(g.Model().data(g.Model().index(0, 0), Qt::ToolTipRole).isValid());

    // An editable cell opens its own editor, not the viewer.
    dclick(1);
    EXPECT_EQ(viewer(), nullptr);
    // Closes the cell's editor, falling back to the view when no child has the focus. The Cancel
    // after it returns the dataset to Browse, which the last check depends on.
    QTest::keyClick(v->focusWidget() ? v->focusWidget() : v, Qt::Key_Escape);
    notas->Cancel();

    // The viewer appears only where the cell cannot be edited, so the same double click now has
    // the other effect.
    g.SetReadOnly(true);
    dclick(0);
    EXPECT_EQ(viewer(), nullptr); // not a memo column
    dclick(1);
    QPlainTextEdit* memo = viewer();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText().toStdString(), "PRIMEIRA LINHA\nSEGUNDA LINHA");
    // The viewer has to be clearly larger than the cell it covers: more than three row heights.
    EXPECT_GT(memo->height(), v->visualRect(g.Model().index(0, 1)).height() * 3);
    QTest::keyClick(memo, Qt::Key_A);
    EXPECT_EQ(memo->toPlainText().toStdString(), "PRIMEIRA LINHA\nSEGUNDA LINHA");
    QTest::keyClick(memo, Qt::Key_Escape);
    // Qt deletes a widget closed with deleteLater only when its DeferredDelete event is delivered.
    // Without this line findChild could still find the closed viewer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(notas->State(), db::DataSetState::Browse);
}

// Both grids as drawn: the row colour the drawing event chose, a column's own colour, the
// current cell highlighted, the titles, the table-view grid's footer count.
TEST_F(Grid, CellsTitlesAndFooterAreDrawnAsStyled)
{
    auto* f = ui::CreateForm<GridForm>(&ui::App(), q);
    // Makes room for both grids: the first is cut to end at 190 and the second runs from 200 to
    // 400. They share one data source and so one current record.
    f->SetClientSize(520, 420);
    auto& g = *f->DBGrid1;
    g.SetBounds(8, 40, 500, 150);
    g.AddColumn("ID", "Código", 50);
    g.AddColumn("NOME", "Nome", 180);
    g.AddColumn("UF", "UF", 30).SetColor(QColor(0xFF, 0xFF, 0xE1));
    g.AddColumn("KM", "Distância KM", 90);
    g.SetReadOnly(true);
    const int situacao = q->FieldByName("SITUACAO").Index();
    g.OnDrawColumnCell = [&](ui::Component*, const ui::DrawCellInfo& info, ui::CellStyle& s) {
        // Leaves the current cell of the focused grid alone, so that its highlight colours are not
        // overwritten by the row's.
        if (!(info.selected && info.gridFocused))
            s.font = q->RowValue(info.row, situacao).toString() == "B" ? Qt::red : Qt::black;
    };
    auto* cx = new ui::CxGrid(f, f, "cxGrid1");
    cx->SetBounds(8, 200, 500, 200);
    cx->SetDataSource(f->DS);
    cx->AddColumn("ID", "Empresa", 60).SetFooterFormat("Total:,0");
    cx->AddColumn("NOME", "Descrição", 200);
    cx->SetFooterVisible(true);
    cx->SetReadOnly(true);
    ShowActive(f);
    // The focus has to be set before the picture is taken, because the handler treats the current
    // cell differently only in a focused grid.
    g.SetFocus();
    q->Next(); // the second row is current
    ProcessEvents();
    const QImage image = f->grab().toImage();

    // Row 0 is blocked ("B"): red; row 2 is not: black.
    EXPECT_GT(CountNear(image, CellArea(&g, 0, 1, f), Qt::red), 5);
    // Row 2 is compared in the same column as row 0, so the difference can come only from the
    // row's SITUACAO value.
    EXPECT_EQ(CountNear(image, CellArea(&g, 2, 1, f), Qt::red), 0);
    EXPECT_GT(CountNear(image, CellArea(&g, 2, 1, f), Qt::black, 80), 5);
    // The UF column's own colour behind its cells.
    const QRect uf = CellArea(&g, 0, 2, f);
    // The tolerance has to be small: this colour differs from white by 30 in blue (0xFF - 0xE1),
    // so the default of 40 would count a white cell too. Half the area is enough because the text
    // covers part of it.
    EXPECT_GT(CountNear(image, uf, QColor(0xFF, 0xFF, 0xE1), 3), uf.width() * uf.height() / 2);
    // The current cell: navy with white text.
    const QRect current = CellArea(&g, 1, 0, f);
    EXPECT_GT(CountNear(image, current, QColor(0x0A, 0x24, 0x6A), 3), current.width() * current.height() / 2);
    EXPECT_GT(CountNear(image, current, Qt::white, 100), 3);
    // Titles from the left of their sections; the numbers of a number column from the right.
    for (int c = 0; c < 4; ++c) {
        // For each title, measures how far the first ink lies from the left edge; less than 8
        // pixels means the title is aligned left.
        const QRect title = TitleArea(&g, c, f), ink = InkBox(image, title);
        ASSERT_FALSE(ink.isNull()) << c;
        EXPECT_LT(ink.left() - title.left(), 8) << c;
    }
    // The same measure from the other side: the digits of KM must end within 8 pixels of the
    // cell's right edge.
    const QRect km = CellArea(&g, 0, 3, f), kmInk = InkBox(image, km);
    ASSERT_FALSE(kmInk.isNull());
    EXPECT_LT(km.right() - kmInk.right(), 8);
    // The footer counts the rows under the first column only.
    EXPECT_FALSE(InkBox(image, StripArea(cx, 0, 0, false, f)).isNull());
    // The second column has no footer format, so its part of the strip must stay empty.
    EXPECT_TRUE(InkBox(image, StripArea(cx, 1, 1, false, f)).isNull());
    EXPECT_EQ(cx->FooterText(cx->Columns(0)), "Total:3");
}

TEST_F(Grid, ColumnTitlesAndBandsFollowTheLanguage)
{
    auto* f = ui::CreateForm<CxForm>(&ui::App(), q);
    // This grid has no data source: titles can be translated without any data behind them.
    auto* grid = new ui::DBGrid(f, f, "DBGrid1");
    grid->AddColumn("ID", "Código");
    f->Grid->AddBand("Solicitação");
    f->Grid->AddColumn("NOME", "Descrição");
    auto* lang = new ui::LangContainer(f, "siLang_F_Cx");
    // The target is found by the component's name and a property path with a column index counted
    // from 0. The three texts stand in the order of the languages.
    lang->AddProperty("DBGrid1", "Columns[0].Title.Caption", {"Código", "Código", "Code"});
    lang->AddProperty("cxGrid1", "Columns[0].Caption", {"Descrição", "Descripción", "Description"});
    lang->AddProperty("cxGrid1", "Bands[0].Caption", {"Solicitação", "Solicitud", "Request"});
    // Languages count from 1, so 3 picks the last text of each list, and the titles already set
    // change at once.
    ui::LangDispatcher::Main().SetActiveLanguage(3);
    EXPECT_EQ(grid->Columns(0).Title(), "Code");
    EXPECT_EQ(f->Grid->Columns(0).Title(), "Description");
    EXPECT_EQ(f->Grid->Bands()[0], "Request");
    // Returning to language 1 restores the first texts. It also matters for tests that run later,
    // since the dispatcher is not part of this form.
    ui::LangDispatcher::Main().SetActiveLanguage(1);
    EXPECT_EQ(grid->Columns(0).Title(), "Código");
}
