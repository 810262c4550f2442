// The base list form on a real host database (fresh in-memory per test) and real widgets
// (offscreen): button and menu states from the record rights and the rows, title-click
// ordering, shortcuts.
#include "framework/C_EntryGrid5.h"
#include "teste_base.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/lang.h"

#include <QHeaderView>

#include <iterator>

#include <memory>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// A list on the newer base, which already has its own query, data source and update object, so
// only the grid and the columns are added. Counters take the place of the record actions, and a
// test can tell which button a key or click has reached.
class TF_TesteLista : public TF_EntryGrid5 {
public:
    explicit TF_TesteLista(ui::Component* owner) : TF_EntryGrid5(owner)
    {
        SetName("F_TesteLista");
        SetCaption("Cadastro de Teste");
        SetClientSize(600, 320);
        UsaTabelaDeTeste(*this);
        DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->SetDataSource(DS_MainTable);
        DBGrid1->AddColumn("ID", "Código", 60);
        DBGrid1->AddColumn("NOME", "Nome", 200);
        DBGrid1->AddColumn("VALOR", "Valor", 80);
        DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { CliqueTitulo(c); };
        // These handlers only count; no record form opens and no row changes, so the tests see the
        // button and menu logic alone.
        B_Novo->OnClick = [this](ui::Component*) { ++novos; };
        B_Altera->OnClick = [this](ui::Component*) { ++alteracoes; };
        B_Exclui->OnClick = [this](ui::Component*) { ++exclusoes; };
        // Unlike the three above, this one goes on to the base's handler, so the tests also cover
        // what printing does when no grid is assigned.
        B_Print->OnClick = [this](ui::Component* s) {
            ++impressoes;
            B_PrintClick(s);
        };
    }
    void MainTableAfterOpen(db::Query& q) override
    {
        // The cursor is noted while the query is being opened, since it is back to normal by the
        // time a test could look. The base's own step must still run afterwards.
        cursorAoAbrir = ui::Screen::GetCursor();
        TF_EntryGrid5::MainTableAfterOpen(q);
    }
    ui::DBGrid* DBGrid1;
    int novos = 0, alteracoes = 0, exclusoes = 0, impressoes = 0;
    ui::Cursor cursorAoAbrir = ui::Cursor::Default;
};

// Here the table starts empty and no form is made. A test sets up rows and rights first and shows
// the form after that, because the list reads both when it is shown.
class EntryGrid : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        conn->execScript("CREATE TABLE vorda_pec.teste_base (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER);");
    }
    // By id the names are not sorted, so an order by name is visible. By name and by value the
    // sequence is the same (2, 3, 1), which is why the tests on VALOR compare the SQL text as
    // well.
    void linhas()
    {
        conn->execScript("INSERT INTO vorda_pec.teste_base VALUES (1, 'CARLOS', 30);"
                         "INSERT INTO vorda_pec.teste_base VALUES (2, 'ANA', 10);"
                         "INSERT INTO vorda_pec.teste_base VALUES (3, 'BEATRIZ', 20);");
    }
    // Takes variants rather than numbers so that a null can be stored too. Deleting first leaves
    // one single row for '*'.
    void direitos(const rtl::Variant& ins, const rtl::Variant& upd, const rtl::Variant& del)
    {
        conn->exec("DELETE FROM vorda.hostdb_direito");
        conn->exec(
            "INSERT INTO vorda.hostdb_direito (usuario, no_insert, no_update, no_delete) VALUES ('*', ?1, ?2, ?3)",
            {ins, upd, del});
    }
    // The application owns the form. A test that needs several in turn frees each one itself.
    TF_TesteLista* lista()
    {
        auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
        ShowActive(f);
        return f;
    }
    // Moves the query's cursor to the end, and gives the values as strings in the order of the
    // rows.
    static std::vector<std::string> coluna(db::Query& q, const char* campo)
    {
        std::vector<std::string> r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(campo).AsString());
        return r;
    }
    static std::vector<std::string> sql(db::Query& q)
    {
        std::vector<std::string> r;
        for (size_t i = 0; i < q.SQL().Count(); ++i) r.push_back(q.SQL()[i]);
        return r;
    }
    // The section is the header's own index. Callers get it from the column through
    // Core().sectionOf, so they don't rely on sections and columns having the same numbers.
    static void clicaTitulo(QTableView& view, int section)
    {
        QHeaderView* h = view.horizontalHeader();
        const QPoint p(h->sectionViewportPosition(section) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }
};

// ---------------------------------------------------------------- layout

TEST_F(EntryGrid, ToolBarAndMenuOfTheBase)
{
    // The base itself, created but not shown, so what is checked is its layout before any rights
    // or rows have had an effect.
    auto* f = ui::CreateForm<TF_EntryGrid5>(&ui::App());
    struct B {
        ui::SpeedButton* b;
        const char* caption;
        const char* hint;
    };
    const B botoes[] = {{f->B_Novo, "&Novo", "Cria um novo registro"},
                        {f->B_Altera, "&Altera", "Altera o registro corrente"},
                        {f->B_Exclui, "&Exclui", "Exclui o registro corrente"},
                        {f->B_Localiza, "&Localiza", "Localiza um registro"},
                        {f->B_Pesquisa_Principal, "&Pesquisa", "Localiza um registro"},
                        {f->B_Filtro, "&Filtro", "Filtra os dados"},
                        {f->B_Print, "&Imprime", "Imprime relatório de conferência"},
                        {f->B_Sair, "&Sair", "Fechar a janela"}};
    int x = -1;
    for (const B& b : botoes) {
        EXPECT_EQ(b.b->Caption(), b.caption);
        EXPECT_EQ(b.b->Hint(), b.hint);
        EXPECT_EQ(b.b->Parent(), f->ToolBar1);
        // This button is hidden and takes no part in the order; skipping it before x is set keeps
        // its position out of the comparison with the next one.
        if (b.b == f->B_Pesquisa_Principal) {
            EXPECT_FALSE(b.b->Visible());
            continue;
        }
        EXPECT_GT(b.b->Left(), x) << b.caption; // in this order
        x = b.b->Left();
    }
    // The two dividers are checked by their neighbours: one between Exclui and Localiza, the other
    // between Imprime and Sair.
    EXPECT_GT(f->ToolButton1->Left(), f->B_Exclui->Left());
    EXPECT_LT(f->ToolButton1->Left(), f->B_Localiza->Left());
    EXPECT_GT(f->ToolButton2->Left(), f->B_Print->Left());
    EXPECT_LT(f->ToolButton2->Left(), f->B_Sair->Left());
    EXPECT_EQ(f->Panel_ToolBar->Height(), 37);
    // The older base has this switched on. Here a derived form has to ask for it, or Enter is left
    // to the control that has the focus.
    EXPECT_FALSE(f->KeyPreview);

    struct M {
        ui::MenuItem* m;
        const char* caption;
        const char* atalho;
    };
    const M itens[] = {
        {f->Novo1, "&Novo", "Ins"}, {f->Altera1, "&Altera", "Alt+Enter"}, {f->Exclui1, "&Exclui", "Ctrl+Del"},
        {f->N1, "-", ""},           {f->Filtro1, "&Filtro", "Ctrl+F"},    {f->Imprime1, "&Imprime", "Ctrl+P"},
        {f->N2, "-", ""},           {f->Sair1, "&Sair", "Alt+F4"}};
    // An ASSERT, because the loop reads the menu by index and a shorter one would be read past its
    // end.
    ASSERT_EQ(f->PopupMenu1->Items().size(), std::size(itens));
    for (size_t i = 0; i < std::size(itens); ++i) {
        EXPECT_EQ(f->PopupMenu1->Items()[i], itens[i].m);
        EXPECT_EQ(itens[i].m->Caption(), itens[i].caption);
        // For the separators the empty text must convert to the same value as an item without a
        // shortcut has.
        EXPECT_EQ(itens[i].m->GetShortCut(), ui::TextToShortCut(itens[i].atalho)) << itens[i].caption;
    }
    EXPECT_EQ(f->GetPopupMenu(), f->PopupMenu1);
    // The base does the wiring that a derived list relies on: edits are cached, UPD_MainTable
    // writes them, and the data source already shows the query.
    EXPECT_TRUE(f->MainTable->CachedUpdates());
    EXPECT_EQ(f->MainTable->UpdateObject(), f->UPD_MainTable);
    EXPECT_EQ(f->DS_MainTable->DataSet(), f->MainTable);
    EXPECT_EQ(f->MainTable->DatabaseName(), "Data_Base");
}

TEST_F(EntryGrid, ListingTitleTextPerLanguage)
{
    auto* f = ui::CreateForm<TF_EntryGrid5>(&ui::App());
    const char* textos[] = {"Listagem ", "Listado", "Report"};
    for (int lingua = 1; lingua <= 3; ++lingua) {
        // The language belongs to a shared dispatcher and not to the form. It is put back to 1
        // after the loop, or tests run later in the same process would see the last one set here.
        ui::LangDispatcher::Main().SetActiveLanguage(lingua);
        EXPECT_EQ(f->siLang_F_EntryGrid5->GetText("IDS_0"), textos[lingua - 1]);
    }
    ui::LangDispatcher::Main().SetActiveLanguage(1);
}

// ---------------------------------------------------------------- button states

TEST_F(EntryGrid, RightsAndRowsGiveTheButtonAndMenuStates)
{
    // The expected states follow from two questions. Novo depends on the insert right alone,
    // Altera and Imprime on there being rows, and Exclui on both rows and the delete right: {1, 1,
    // 1} with rows gives false, true, false, true.
    struct Caso {
        rtl::Variant ins, upd, del;
        bool comLinhas;
        bool novo, altera, exclui, imprime;
    };
    const rtl::Variant N; // null: allowed
    const Caso casos[] = {
        {0, 0, 0, true, true, true, true, true},
        {0, 0, 0, false, true, false, false, false},
        {1, 0, 0, true, false, true, true, true},
        {1, 0, 0, false, false, false, false, false},
        // Without the update right the record still opens (read-only).
        {0, 1, 0, true, true, true, true, true},
        {0, 0, 1, true, true, true, false, true},
        {0, 0, 1, false, true, false, false, false},
        {1, 1, 1, true, false, true, false, true},
        {N, N, N, true, true, true, true, true},
        // Only the value 1 denies.
        {2, 2, 2, true, true, true, true, true},
    };
    // Each case gets its own rows, its own rights and a new form, so no state is carried over; the
    // form is freed at the end of the pass.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ins.toString() + "/" + c.upd.toString() + "/" + c.del.toString() +
                     (c.comLinhas ? " with rows" : " empty"));
        conn->exec("DELETE FROM vorda_pec.teste_base");
        if (c.comLinhas) linhas();
        direitos(c.ins, c.upd, c.del);
        auto* f = lista();
        EXPECT_EQ(f->B_Novo->Enabled(), c.novo);
        EXPECT_EQ(f->B_Altera->Enabled(), c.altera);
        EXPECT_EQ(f->B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(f->B_Print->Enabled(), c.imprime);
        EXPECT_EQ(f->Novo1->Enabled(), c.novo);
        EXPECT_EQ(f->Altera1->Enabled(), c.altera);
        EXPECT_EQ(f->Exclui1->Enabled(), c.exclui);
        EXPECT_EQ(f->Imprime1->Enabled(), c.imprime);
        // Filtering stays possible on an empty list, since the filter may be the very reason why
        // it is empty.
        EXPECT_TRUE(f->B_Filtro->Enabled());
        EXPECT_TRUE(f->Filtro1->Enabled());
        // The null is sorted out before the conversion and counts as allowed; of the numbers only
        // 1 sets the flag, so 2 gives false.
        EXPECT_EQ(f->NO_Update, c.upd.isNull() ? false : c.upd.toDouble() == 1);
        f->Free();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(EntryGrid, RightsAreReadAtEveryShow)
{
    linhas();
    auto* f = lista();
    EXPECT_TRUE(f->B_Novo->Enabled());
    f->Close();
    // The rights change while the form is closed, so only reading them again at the second show
    // can give the new states.
    direitos(1, 0, 1);
    ShowActive(f);
    EXPECT_FALSE(f->B_Novo->Enabled());
    EXPECT_FALSE(f->B_Exclui->Enabled());
    EXPECT_TRUE(f->NO_Insert);
}

TEST_F(EntryGrid, InvisibleButtonsKeepTheirState)
{
    auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
    // Hidden before the first show. An empty list would disable this button, but the evaluation
    // leaves invisible buttons as they are.
    f->B_Print->SetVisible(false);
    ShowActive(f); // empty list
    EXPECT_TRUE(f->B_Print->Enabled());
    EXPECT_TRUE(f->Imprime1->Enabled()); // follows the button
    // The counter-check: this button is visible, so the same empty list does disable it.
    EXPECT_FALSE(f->B_Altera->Enabled());
}

TEST_F(EntryGrid, PostAndDeleteReevaluateTheButtons)
{
    auto* f = lista();
    EXPECT_FALSE(f->B_Altera->Enabled());
    // There is no ApplyUpdates in this test, so the states must follow from the rows the query
    // holds in memory. With this single row the list turns from empty to filled, and deleting it
    // turns it back.
    f->MainTable->Insert();
    f->MainTable->FieldByName("ID").setAsInteger(9);
    f->MainTable->Post();
    EXPECT_TRUE(f->B_Altera->Enabled());
    EXPECT_TRUE(f->Exclui1->Enabled());
    f->MainTable->Delete();
    EXPECT_FALSE(f->B_Altera->Enabled());
    EXPECT_FALSE(f->Exclui1->Enabled());
}

TEST_F(EntryGrid, ShowAnErrorReachesTheHandlerAndTheFormStillShows)
{
    auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
    // The text is changed before the show, so the failure comes from the opening that the show
    // itself starts.
    f->MainTable->SQL().SetText("select * from vorda_pec.nao_existe");
    ShowActive(f);
    EXPECT_TRUE(f->Visible());
    // One error and no more; the ASSERT also protects the reading of errors[0] below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nao_existe"), std::string::npos) << errors[0];
}

// ---------------------------------------------------------------- keyboard and menu

TEST_F(EntryGrid, ShortcutsClickTheButtonsThroughTheMenu)
{
    linhas();
    auto* f = lista();
    // The keys are sent to the grid, not to the buttons, so they reach the buttons only through
    // the shortcuts of the popup menu.
    f->DBGrid1->SetFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Insert);
    QTest::keyClick(f->DBGrid1, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(f->DBGrid1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(f->novos, 1);
    EXPECT_EQ(f->alteracoes, 1);
    EXPECT_EQ(f->exclusoes, 1);
    EXPECT_EQ(f->impressoes, 1);
    EXPECT_TRUE(desk->shown().empty()); // printing without an assigned grid shows nothing
    // Comes last because it closes the form, and the keys before it need the form open.
    QTest::keyClick(f->DBGrid1, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(EntryGrid, DisabledItemsIgnoreTheirShortcuts)
{
    // Set before the list is shown, because that is when the rights are read.
    direitos(1, 0, 1);
    auto* f = lista(); // empty and without insert or delete rights
    f->DBGrid1->SetFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Insert);
    QTest::keyClick(f->DBGrid1, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // Insert is stopped by the missing right, Alt+Enter by the empty list and Ctrl+Del by both. As
    // the counters never go down, a sum of 0 means that none of them moved.
    EXPECT_EQ(f->novos + f->alteracoes + f->exclusoes, 0);
}

TEST_F(EntryGrid, EnterWithKeyPreviewWalksTheGridColumnsAndMovesOnElsewhere)
{
    linhas();
    auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
    auto* memo = new ui::Memo(f, f, "Memo1");
    memo->SetAlign(ui::Align::Bottom);
    f->KeyPreview = true; // a derived form's choice; the base keeps it off
    ShowActive(f);
    f->DBGrid1->SetFocus();
    // Starts on the last of the three columns, so Enter has to go round to the first, and the
    // focus stays in the grid.
    f->DBGrid1->SetSelectedIndex(2);
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 0);
    EXPECT_EQ(f->ActiveControl(), f->DBGrid1);
    memo->SetFocus();
    QTest::keyClick(memo, Qt::Key_Return); // the list form does not spare memos
    EXPECT_NE(f->ActiveControl(), memo);
    // The key moved the focus and was not passed on as well, or the memo would now hold a line
    // break.
    EXPECT_EQ(memo->Text(), "");
}

TEST_F(EntryGrid, LocalizaRunsTheExitStepOfTheFocusedControl)
{
    auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
    auto* edit = new ui::Edit(f, f, "Edit1");
    edit->SetAlign(ui::Align::Top);
    int saidas = 0;
    edit->OnExit = [&](ui::Component*) { ++saidas; };
    ShowActive(f);
    edit->SetFocus();
    // A real click rather than a call of the handler. Afterwards no control is active, so the edit
    // has been left and its exit step has run, once.
    QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(f->ActiveControl(), nullptr);
}

// ---------------------------------------------------------------- title clicks

TEST_F(EntryGrid, TitleClickRewritesOnlyWhatFollowsTheLastMarkerAndReopens)
{
    linhas();
    auto* f = lista();
    // The section is looked up from the column, since the header click works with sections.
    clicaTitulo(*f->DBGrid1, f->DBGrid1->Core().sectionOf(&f->DBGrid1->Columns(1)));
    EXPECT_TRUE(f->MainTable->Active());
    EXPECT_EQ(sql(*f->MainTable),
              (std::vector<std::string>{"select id, nome, valor", "from vorda_pec.teste_base", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(coluna(*f->MainTable, "NOME"), (std::vector<std::string>{"ANA", "BEATRIZ", "CARLOS"}));
    // The same title again leaves one marker and one ordering at the end.
    clicaTitulo(*f->DBGrid1, f->DBGrid1->Core().sectionOf(&f->DBGrid1->Columns(2)));
    // The second click on VALOR gives the same text as the first: this handler does not turn the
    // direction, as the one of the older list does.
    clicaTitulo(*f->DBGrid1, f->DBGrid1->Core().sectionOf(&f->DBGrid1->Columns(2)));
    EXPECT_EQ(sql(*f->MainTable),
              (std::vector<std::string>{"select id, nome, valor", "from vorda_pec.teste_base", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"VALOR\""}));
    EXPECT_EQ(coluna(*f->MainTable, "VALOR"), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_TRUE(f->B_Altera->Enabled()); // reopening re-evaluated the buttons
    // Noted by MainTableAfterOpen during the reopening, while the next check reads the cursor once
    // the click is done; together they show that it is set and put back.
    EXPECT_EQ(f->cursorAoAbrir, ui::Cursor::HourGlass);
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
    EXPECT_TRUE(errors.empty());
}

TEST_F(EntryGrid, TitleClickMarkerRules)
{
    // Each case gives the text before the click and the text expected after it, line by line,
    // because the rules depend on which line a marker stands on.
    struct Caso {
        const char* nome;
        std::vector<std::string> antes, depois;
    };
    // Compare the second and third cases: on the first line a WHERE marker is found, but an ORDER
    // BY marker is not. In the last case "order by valor)" stays, as it stands before the last
    // marker, and only "order by id" is replaced.
    const Caso casos[] = {
        {"no markers: both appended",
         {"select id, nome, valor from vorda_pec.teste_base"},
         {"select id, nome, valor from vorda_pec.teste_base", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
          "ORDER BY \"NOME\""}},
        {"a WHERE marker anywhere is enough",
         {"select id, nome, valor from vorda_pec.teste_base /* Clausula WHERE */"},
         {"select id, nome, valor from vorda_pec.teste_base /* Clausula WHERE */", "/* Clausula ORDER BY */",
          "ORDER BY \"NOME\""}},
        {"a marker on the first line counts as none",
         {"/* Clausula ORDER BY */ select id, nome, valor from vorda_pec.teste_base"},
         {"/* Clausula ORDER BY */ select id, nome, valor from vorda_pec.teste_base", "/* Clausula WHERE */",
          "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        {"only the last marker's ordering goes",
         {"select * from (select id, nome, valor from vorda_pec.teste_base", "/* Clausula ORDER BY */",
          "order by valor)", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "order by id"},
         {"select * from (select id, nome, valor from vorda_pec.teste_base", "/* Clausula ORDER BY */",
          "order by valor)", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
    };
    linhas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
        f->MainTable->SQL().Clear();
        // Added one by one so that the lines are exactly those of the case.
        for (const auto& l : c.antes) f->MainTable->SQL().Add(l);
        ShowActive(f);
        // Calls the handler directly; the mouse path has its own test above, and here only the
        // rewriting of the text matters.
        f->CliqueTitulo(&f->DBGrid1->Columns(1));
        EXPECT_EQ(sql(*f->MainTable), c.depois);
        EXPECT_EQ(coluna(*f->MainTable, "NOME"), (std::vector<std::string>{"ANA", "BEATRIZ", "CARLOS"}));
        f->Free();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(EntryGrid, TitleClickErrorReachesTheHandlerWithTheQueryClosedAndTheCursorBack)
{
    linhas();
    auto* f = lista();
    // The list was opened before the table goes, so the first statement to fail is the reopening
    // after the title click.
    conn->exec("DROP TABLE vorda_pec.teste_base");
    clicaTitulo(*f->DBGrid1, f->DBGrid1->Core().sectionOf(&f->DBGrid1->Columns(1)));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("teste_base"), std::string::npos) << errors[0];
    EXPECT_FALSE(f->MainTable->Active());
    // The new order is already in the text when the opening fails, and it is not taken back.
    EXPECT_EQ(f->MainTable->SQL()[f->MainTable->SQL().Count() - 1], "ORDER BY \"NOME\"");
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
}

TEST_F(EntryGrid, TableViewTitleClickTurnsTheDirectionOfTheFocusedColumn)
{
    linhas();
    auto* f = ui::CreateForm<TF_TesteLista>(&ui::App());
    // The other grid also fills the client area, so it is hidden to leave the space to this one.
    f->DBGrid1->SetVisible(false);
    auto* grade = new ui::CxGrid(f, f, "cxGrid1DBTableView1");
    grade->SetAlign(ui::Align::Client);
    grade->SetDataSource(f->DS_MainTable);
    grade->AddColumn("ID", "Código");
    grade->AddColumn("NOME", "Nome");
    // The handler needs the grid as well as the column, because it takes the column to order by
    // from the grid's focus.
    grade->OnTitleClick = [f, grade](ui::GridColumn* c) { f->CliqueTituloCxGrid(grade, c); };
    ShowActive(f);
    // Set by hand, since the handler orders by the focused column and the later checks expect that
    // to be NOME.
    grade->SetFocusedColumn(&grade->Columns(1));
    const int secao = grade->Core().sectionOf(&grade->Columns(1));
    clicaTitulo(*grade->Site(), secao);
    EXPECT_EQ(f->MainTable->SQL()[f->MainTable->SQL().Count() - 1], "ORDER BY \"NOME\" ASC");
    EXPECT_EQ(coluna(*f->MainTable, "NOME"), (std::vector<std::string>{"ANA", "BEATRIZ", "CARLOS"}));
    // The same section again turns ASC into DESC, and the rows come back in reverse.
    clicaTitulo(*grade->Site(), secao);
    EXPECT_EQ(f->MainTable->SQL()[f->MainTable->SQL().Count() - 1], "ORDER BY \"NOME\" DESC");
    EXPECT_EQ(coluna(*f->MainTable, "NOME"), (std::vector<std::string>{"CARLOS", "BEATRIZ", "ANA"}));
    // The clicked column does not matter: the focused one orders.
    clicaTitulo(*grade->Site(), grade->Core().sectionOf(&grade->Columns(0)));
    // The line before the order is still the marker, so the clicks have replaced the order and not
    // piled up new ones.
    EXPECT_EQ(f->MainTable->SQL()[f->MainTable->SQL().Count() - 2], "/* Clausula ORDER BY */");
    // Only the column is compared, by the beginning of the line; the direction after it is left
    // open.
    EXPECT_EQ(f->MainTable->SQL()[f->MainTable->SQL().Count() - 1].rfind("ORDER BY \"NOME\" ", 0), 0u);
    EXPECT_EQ(f->cursorAoAbrir, ui::Cursor::HourGlass);
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- criteria and life cycle

TEST_F(EntryGrid, CriteriaTableIsOpenWhileShownAndForgottenOnClose)
{
    auto* f = lista();
    db::Query& c = *f->Q_Criterio_Filtro2;
    ASSERT_TRUE(c.Active());
    EXPECT_TRUE(c.IsEmpty());
    // The five fields are the ones used below: CONECTOR, CAMPO, OPERADOR, VALOR1 and VALOR2.
    EXPECT_EQ(c.FieldCount(), 5);
    c.Append();
    c.FieldByName("CONECTOR").setAsString("E");
    c.FieldByName("CAMPO").setAsString("NOME");
    c.FieldByName("OPERADOR").setAsString("IGUAL");
    c.FieldByName("VALOR1").setAsString("ANA");
    c.Post();
    c.ApplyUpdates(); // the update object's statements are comments: nothing is written
    c.CommitUpdates();

    db::Query copia("Data_Base");
    // Taking over the statement gives the second query the same fields, so values can be copied
    // from one to the other by name.
    copia.SQL().Assign(c.SQL().List());
    copia.setCachedUpdates(true);
    copia.Open();
    copia.Append();
    // An old row in the target shows that CopiaCriterios replaces what is there: the count must be
    // 1 afterwards, not 2.
    copia.FieldByName("CAMPO").setAsString("RESTO ANTIGO");
    copia.Post();
    TF_EntryGrid5::CopiaCriterios(c, copia);
    ASSERT_EQ(copia.RecordCount(), 1);
    copia.First();
    EXPECT_EQ(copia.FieldByName("CONECTOR").AsString(), "E");
    EXPECT_EQ(copia.FieldByName("CAMPO").AsString(), "NOME");
    EXPECT_EQ(copia.FieldByName("OPERADOR").AsString(), "IGUAL");
    EXPECT_EQ(copia.FieldByName("VALOR1").AsString(), "ANA");
    // VALOR2 was not filled in, and it must arrive as null and not as an empty text.
    EXPECT_TRUE(copia.FieldByName("VALOR2").IsNull());

    f->Close();
    // Closing the form ends the criteria only; the list's own query stays open until FormDestroy.
    EXPECT_FALSE(c.Active());
    EXPECT_TRUE(f->MainTable->Active());
    // Called directly while the form still exists, so that the state of its query can be read
    // afterwards.
    f->FormDestroy(f);
    EXPECT_FALSE(f->MainTable->Active());
    EXPECT_TRUE(errors.empty());
}

} // namespace
