// The base single form: tool-bar strip, exit button, Esc and Enter conventions.
#include "db_fixture.h"

#include "framework/C_Form5.h"

#include "ui/controls.h"
#include "ui/dbgrid.h"
#include "ui/style.h"

#include "rtl/errors.h"

using namespace uitest;

namespace {

// Small derived form with three focus stops, Edit1, Edit2 and Memo1. The Enter tests rely on that
// order, so adding a control or creating these in another order changes what they expect.
class TF_Teste : public TF_Single_Form5 {
public:
    explicit TF_Teste(ui::Component* owner) : TF_Single_Form5(owner)
    {
        SetName("F_Teste");
        SetCaption("Prioridade Solicitação Monitoramento");
        SetClientSize(420, 260);
        // The form is passed first as owner of each control, and the second argument is the
        // parent. Client alignment gives the panel the area the tool bar leaves, so the bounds
        // below are relative to the panel.
        auto* panel = new ui::Panel(this, this, "pnlDados");
        panel->SetBevelOuter(ui::BevelKind::None);
        panel->SetAlign(ui::Align::Client);
        Label1 = new ui::Label(this, panel, "Label1", "Descrição");
        Label1->SetBounds(12, 12, 60, 13);
        Edit1 = new ui::Edit(this, panel, "Edit1");
        Edit1->SetBounds(12, 28, 180, 21);
        Edit2 = new ui::Edit(this, panel, "Edit2");
        Edit2->SetBounds(200, 28, 120, 21);
        Memo1 = new ui::Memo(this, panel, "Memo1");
        Memo1->SetBounds(12, 60, 308, 80);
        // Parented to the inherited ToolBar1 rather than to the panel, which is why the drawing
        // test finds it directly to the right of B_Sair.
        btnSolicitar = new ui::SpeedButton(this, ToolBar1, "btnSolicitar", "&Solicitar");
        btnSolicitar->SetGlyph(ui::GlyphIcon(ui::Glyph::Ok));
        btnSolicitar->SetGlyphTop(true);
        btnSolicitar->SetFontBold(true);
        btnSolicitar->SetFontColor(QColor(0, 0, 0x80));
    }
    ui::Label* Label1;
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Memo* Memo1;
    ui::SpeedButton* btnSolicitar;
};

class SingleForm : public UiTest {};

} // namespace

TEST_F(SingleForm, LayoutOfTheBaseForms)
{
    auto* f = ui::CreateForm<TF_Single_Form5>(&ui::App());
    EXPECT_STREQ(f->ClassName(), "TF_Single_Form5");
    EXPECT_TRUE(f->InheritsFrom("TF_Global_Form5"));
    EXPECT_TRUE(f->InheritsFrom("TForm"));
    EXPECT_EQ(f->Caption(), "<Inserir um Título>");
    EXPECT_TRUE(f->KeyPreview);
    EXPECT_EQ(f->Panel_ToolBar->Height(), 37);
    EXPECT_EQ(f->Panel_ToolBar->GetAlign(), ui::Align::Top);
    EXPECT_EQ(f->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(f->B_Sair->Hint(), "Fechar a tela");
    EXPECT_EQ(f->B_Sair->Parent(), f->ToolBar1);
    EXPECT_STREQ(f->B_Sair->ClassName(), "TSpeedButton");
    EXPECT_EQ(f->Sair1->Caption(), "&Sair");
    EXPECT_EQ(f->Sair1->GetShortCut(), ui::TextToShortCut("Esc"));
    EXPECT_EQ(f->GetPopupMenu(), f->PopupMenu3);
    for (const char* name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Panel_Separator_1", "Bevel_Panel",
                             "B_Sair", "PopupMenu3", "Sair1"})
        EXPECT_NE(f->FindComponent(name), nullptr) << name;
}

TEST_F(SingleForm, EnterInAnEditMovesToTheNextControl)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    int exits = 0, enters = 0;
    // Only the exit of Edit1 and the entry of Edit2 are counted, so the focus Edit1 receives when
    // the form is shown leaves both counters at 0.
    f->Edit1->OnExit = [&](ui::Component*) { ++exits; };
    f->Edit2->OnEnter = [&](ui::Component*) { ++enters; };
    ShowActive(f);
    ASSERT_EQ(f->ActiveControl(), f->Edit1);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Edit2);
    EXPECT_EQ(QApplication::focusWidget(), f->Edit2);
    // One Enter must fire each event exactly once; a move carried out twice would show up here
    // even if the focus ended in the right place.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);
    QTest::keyClick(f->Edit2, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_EQ(f->ActiveControl(), f->Memo1);
}

TEST_F(SingleForm, EnterInAMemoBreaksTheLine)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    ShowActive(f);
    f->Memo1->SetFocus();
    QTest::keyClicks(f->Memo1, "linha 1");
    QTest::keyClick(f->Memo1, Qt::Key_Return);
    QTest::keyClicks(f->Memo1, "linha 2");
    EXPECT_EQ(f->ActiveControl(), f->Memo1);
    EXPECT_EQ(f->Memo1->Lines(), (std::vector<std::string>{"linha 1", "linha 2"}));
    // Text joins the lines with CR LF and puts none after the last, while Lines returns them
    // without any break characters.
    EXPECT_EQ(f->Memo1->Text(), "linha 1\r\nlinha 2");
}

TEST_F(SingleForm, EnterOnTheLastControlWrapsToTheFirst)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    // With the memo hidden, Edit2 is the last stop. The move has to skip Memo1 and the tool-bar
    // buttons to land on Edit1.
    f->Memo1->SetVisible(false);
    ShowActive(f);
    f->Edit2->SetFocus();
    QTest::keyClick(f->Edit2, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
}

TEST_F(SingleForm, AnExitCheckStopsTheEnterMove)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    // The text of Edit1 is never set to "ok", so the check fails on the first attempt to leave.
    // The message comes first, then Abort raises the exception that cancels the move.
    f->Edit1->OnExit = [&](ui::Component*) {
        if (f->Edit1->Text() != "ok") {
            ui::MessageDlg("Valor inválido", ui::MsgDlgType::Warning, ui::mbOK);
            rtl::Abort();
        }
    };
    ShowActive(f);
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    // Comparing the whole list also proves that the exit check ran once; a second attempt to leave
    // would add a second message.
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Valor inválido"});
    EXPECT_TRUE(errors.empty()); // the silent abort reached no handler
}

TEST_F(SingleForm, EscClosesThroughTheExitButtonFromAnyControl)
{
    for (const char* where : {"Edit1", "Memo1"}) {
        // Each pass needs a fresh form because Esc closes the previous one. Closing only hides it:
        // Visible is still read afterwards, and Free then destroys it.
        auto* f = ui::CreateForm<TF_Teste>(&ui::App());
        ShowActive(f);
        auto* c = f->Find<ui::Control>(where);
        c->SetFocus();
        QTest::keyClick(c->widget(), Qt::Key_Escape);
        EXPECT_FALSE(f->Visible()) << where;
        f->Free();
    }
}

TEST_F(SingleForm, EscRunsTheHandlerADerivedFormAttachedToTheExitButton)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    int own = 0;
    // Assigning OnClick replaces the inherited step instead of adding to it. The first Esc
    // therefore only counts and leaves the form open; the second calls B_SairClick, which closes
    // it. The sender must be B_Sair although the key was pressed in Edit1.
    f->B_Sair->OnClick = [&](ui::Component* s) {
        ++own;
        EXPECT_EQ(s, f->B_Sair);
        if (own == 2) f->B_SairClick(s); // the inherited step, the second time
    };
    ShowActive(f);
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(f->Visible());
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    EXPECT_EQ(own, 2);
    EXPECT_FALSE(f->Visible());
}

TEST_F(SingleForm, EscInAModalFormEndsItWithCancel)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    // The script is registered before ShowModal because that call returns only once the form has
    // ended. The cast holds since the one modal form shown here is a TF_Teste.
    desk->OnModal([](ui::Form& form) {
        auto& t = static_cast<TF_Teste&>(form);
        QTest::keyClick(t.Edit1, Qt::Key_Escape);
    });
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(SingleForm, ExitButtonClickedByThePerson)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    ShowActive(f);
    QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    EXPECT_FALSE(f->Visible());
}

// The form as drawn: the typed texts inside their controls, the tool bar's navy captions
// under their glyphs, the buttons side by side after the separator.
TEST_F(SingleForm, DrawnFormShowsTheTextsAndTheToolBar)
{
    auto* f = ui::CreateForm<TF_Teste>(&ui::App());
    f->Edit1->SetText("FAZENDA SANTA RITA");
    f->Memo1->SetText("Primeira linha\r\nSegunda linha");
    ShowActive(f);
    EXPECT_EQ(f->B_Sair->Left(), f->Panel_Separator_1->Width());
    EXPECT_EQ(f->btnSolicitar->Left(), f->B_Sair->Left() + f->B_Sair->Width());
    const QImage image = f->grab().toImage();

    // Taking 3 pixels off each side keeps the frame from counting as ink. An edit of 180 by 21
    // leaves 174 by 15, so the text must be more than 87 pixels wide.
    const QRect edit1 = AreaOf(f->Edit1, f).adjusted(3, 3, -3, -3);
    const QRect text = InkBox(image, edit1);
    ASSERT_FALSE(text.isNull());
    EXPECT_LT(text.left() - edit1.left(), 6); // from the left
    EXPECT_GT(text.width(), edit1.width() / 2);
    EXPECT_TRUE(InkBox(image, AreaOf(f->Edit2, f).adjusted(3, 3, -3, -3)).isNull()); // nothing typed
    // The viewport is measured instead of the whole memo so that its frame adds no ink rows.
    EXPECT_EQ(InkRows(image, AreaOf(f->Memo1->viewport(), f)).size(), 2u);           // two lines
    EXPECT_FALSE(InkBox(image, AreaOf(f->Label1, f)).isNull());

    for (ui::SpeedButton* b : {f->B_Sair, f->btnSolicitar}) {
        const QRect area = AreaOf(b, f);
        EXPECT_GT(CountNear(image, area, ui::clNavy()), 10) << b->Name(); // the caption
        // The glyph stands above the caption.
        const auto rows = InkRows(image, area);
        // Each entry of InkRows is a band with its first and last row. At least two are required,
        // or the next check would compare a band with itself; the top band must end before the
        // bottom one starts.
        ASSERT_GE(rows.size(), 2u) << b->Name();
        EXPECT_LT(rows.front().second, rows.back().first) << b->Name();
    }
    EXPECT_GT(CountNear(image, AreaOf(f->B_Sair, f), QColor(0xC0, 0x20, 0x20)), 3);       // the red arrow
    EXPECT_GT(CountNear(image, AreaOf(f->btnSolicitar, f), QColor(0x20, 0x90, 0x30)), 3); // the green tick
}

// ---------------------------------------------------------------- Enter in data grids

namespace {
// Puts two read-only grids on a TF_Teste, both fed by one data source and so by one query. Two
// rows and three columns are enough to tell a move across columns from a move to the next record.
class SingleFormGrid : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the connection and the query helper used below
        // come from it.
        UiDbTest::SetUp();
        conn->execScript("CREATE TABLE t (a INTEGER, b VARCHAR2(10), c VARCHAR2(10));"
                         "INSERT INTO t VALUES (1, 'x', 'y'), (2, 'z', 'w');");
        q = query("SELECT * FROM t ORDER BY a");
        q->Open();
        f = ui::CreateForm<TF_Teste>(&ui::App());
        auto* ds = new ui::DataSource(f, "DataSource1", q);
        grid = new ui::DBGrid(f, f, "DBGrid1");
        grid->SetBounds(12, 150, 300, 90);
        grid->SetDataSource(ds);
        grid->AddColumn("A", "A", 40);
        grid->AddColumn("B", "B", 60);
        grid->AddColumn("C", "C", 60);
        grid->SetReadOnly(true);
        cx = new ui::CxGrid(f, f, "cxGrid1");
        cx->SetBounds(320, 150, 90, 90);
        cx->SetDataSource(ds);
        cx->SetReadOnly(true);
    }
    db::Query* q = nullptr;
    TF_Teste* f = nullptr;
    ui::DBGrid* grid = nullptr;
    ui::CxGrid* cx = nullptr;
};
} // namespace

TEST_F(SingleFormGrid, EnterInADataGridWalksItsColumnsAndWraps)
{
    ShowActive(f);
    grid->SetFocus();
    std::vector<int> seen;
    // Starting at column 0, three Enters give 1, 2 and 0. The third is the one that shows the
    // wrap, and RecNo staying 1 shows that it does not step down to the second row.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid, Qt::Key_Return);
        seen.push_back(grid->SelectedIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(f->ActiveControl(), grid); // the focus stays in the grid
    EXPECT_EQ(q->RecNo(), 1);            // on the same row
}

TEST_F(SingleFormGrid, EnterOnALastColumnThatIsHiddenWrapsToTheFirst)
{
    // Hiding column 2 makes column 1 the last visible one, so Enter from there must go to 0 and
    // not to the hidden index 2.
    grid->Columns(2).SetVisible(false);
    ShowActive(f);
    grid->SetFocus();
    grid->SetSelectedIndex(1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    // The grid's own index and the current index of the Qt view are checked separately, since both
    // have to follow the move.
    EXPECT_EQ(grid->currentIndex().column(), 0);
}

TEST_F(SingleFormGrid, EnterInATableViewGridIsLeftToTheGrid)
{
    ShowActive(f);
    cx->SetFocus();
    // The focus of this grid sits on its inner Site, not on cx itself, so the keys and the focus
    // checks are aimed there.
    ASSERT_EQ(f->ActiveControl(), cx->Site());
    // The starting index is read instead of assumed; the test only asks that Enter changes neither
    // the column nor the focus.
    const int before = cx->Core().selectedIndex();
    QTest::keyClick(cx->Site(), Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), cx->Site());
    EXPECT_EQ(cx->Core().selectedIndex(), before);
}
