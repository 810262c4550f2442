// The older list base on a real host database (fresh in-memory per test) and real widgets
// (offscreen): the expression filter driven through the list (shown and hidden, its memory,
// the query's parameters, criteria refused before they reach the database), the title click
// that toggles the order, the refresh of one row, and the rights.
#include "framework/C_EntryGrid2.h"
#include "framework/C_FiltroGlobal.h"
#include "framework/U_Listagem.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "report/preview.h"

#include "ui/controls.h"
#include "ui/dbgrid.h"
#include "ui/lists.h"

#include <QHeaderView>

#include <functional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// The three columns come in the order the grid shows them, and the :VALOR_MINIMO parameter lets
// the tests see whether its value survives when the list rewrites the text.
const char* const kLista = "select id, nome, valor\n"
                           "from vorda_pec.teste_base\n"
                           "where valor >= :VALOR_MINIMO";
// The same as the query's text gives it back.
const char* const kTextoLista =
    "select id, nome, valor\r\nfrom vorda_pec.teste_base\r\nwhere valor >= :VALOR_MINIMO\r\n";

// The smallest list on the older base: the derived form brings its own query, data source and
// grid, and hands the query over through the inherited MainTable pointer. The base's filter, title
// and refresh steps then work on that query.
class TF_TesteLista2 : public TF_EntryGrid2 {
public:
    explicit TF_TesteLista2(ui::Component* owner) : TF_EntryGrid2(owner), consulta("Data_Base")
    {
        SetName("F_TesteLista2");
        SetCaption("Cadastro de Teste");
        SetClientSize(600, 320);
        consulta.SQL().SetText(kLista);
        // With 0 as the minimum the four rows of the fixture (10 to 40) pass, so a test that needs
        // the parameter to bite sets it higher and reopens.
        consulta.ParamByName("VALOR_MINIMO").setAsInteger(0);
        // Edits stay in the query's cache until ApplyUpdates, which writes them with the statement
        // of the update object below. RowRefreshReadsTheRowAgainAndWritesNothing depends on this
        // to tell a refreshed row from a pending change.
        consulta.setCachedUpdates(true);
        consulta.setUpdateObject(&atualizacao);
        atualizacao.ModifySQL().SetText(
            "UPDATE vorda_pec.teste_base SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
        // Counting the opens shows a requery that the SQL text alone would hide, because reopening
        // with the same text leaves no other trace.
        consulta.AfterOpen = [this](db::Query&) { ++aberturas; };
        MainTable = &consulta;
        ds = new ui::DataSource(this, "DS_Teste", &consulta);
        DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->SetDataSource(ds);
        DBGrid1->AddColumn("ID", "Código", 60);
        DBGrid1->AddColumn("NOME", "Nome", 200);
        DBGrid1->AddColumn("VALOR", "Valor", 80);
        DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { OnCliqueTitulo(c); };
        // A second control that can take the focus; without it Enter in the grid would have
        // nowhere to go.
        edtBusca = new ui::Edit(this, this, "edtBusca");
    }
    // The callback captures this. Members are destroyed after this body, so clearing it first
    // keeps the query from running it on a form that is already being torn down.
    ~TF_TesteLista2() override { consulta.AfterOpen = nullptr; }
    db::Query consulta;
    db::UpdateSQL atualizacao;
    ui::DataSource* ds;
    ui::DBGrid* DBGrid1;
    ui::Edit* edtBusca;
    int aberturas = 0;
};

// Each test starts with the form on screen and four rows in its table. The helpers act as the
// person does, by dialog and mouse, and read the result back from the query.
class EntryGrid2 : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since conn is used on the next line.
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // The rows are chosen so that each order gives a different sequence of ids: by id 1, 2, 3,
        // 4; by name 4, 2, 3, 1; by value 2, 3, 1, 4. The table segredo is no part of the list;
        // its single row shows whether a refused criterion touched it.
        conn->execScript("CREATE TABLE vorda_pec.teste_base (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER);"
                         "INSERT INTO vorda_pec.teste_base VALUES (1, 'CARLOS', 30);"
                         "INSERT INTO vorda_pec.teste_base VALUES (2, 'ANA', 10);"
                         "INSERT INTO vorda_pec.teste_base VALUES (3, 'BEATRIZ', 20);"
                         "INSERT INTO vorda_pec.teste_base VALUES (4, 'ALICE', 40);"
                         "CREATE TABLE vorda_pec.segredo (senha VARCHAR2(20));"
                         "INSERT INTO vorda_pec.segredo VALUES ('x');");
        f = ui::CreateForm<TF_TesteLista2>(&ui::App());
        ShowActive(f);
        q = f->MainTable;
    }
    // Walks the query in its current order, so the result checks both which rows are there and how
    // they are sorted. It leaves the cursor at the end; a test that needs a certain row must call
    // Locate afterwards.
    std::vector<std::string> ids()
    {
        std::vector<std::string> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back(q->FieldByName("ID").AsString());
        return r;
    }
    // The filter dialog as the person uses it: what `acao` does while it is up, then OK.
    void filtraComDialogo(const std::function<void(TF_FiltroGlobal&)>& acao, bool ok = true)
    {
        // The handler is registered before the click, because the click opens a modal dialog and
        // does not return until it is closed. The action and the flag are captured by value, so
        // they don't depend on this function's arguments.
        desk->OnModal(
            [acao, ok](ui::Form& form) {
                // The cast is to a reference, so a form of another type throws instead of being
                // used as the filter.
                auto& d = dynamic_cast<TF_FiltroGlobal&>(form);
                acao(d);
                (ok ? d.B_OK : d.B_Cancela)->Click();
            },
            "F_FiltroGlobal");
        ui::Dispatch(f->B_Filtro, [this] { f->B_Filtro->Click(); });
    }
    // Aims 5 pixels inside the left edge of the section and at half the header's height. The click
    // goes to the header's viewport because that is the widget that receives the mouse events of a
    // Qt item view.
    static void clicaTitulo(QTableView& view, int section)
    {
        QHeaderView* h = view.horizontalHeader();
        const QPoint p(h->sectionViewportPosition(section) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }
    // Gives the text line by line, so a test can check single lines and their number, as the
    // wrapping on a title click needs.
    std::vector<std::string> sql() const
    {
        std::vector<std::string> r;
        for (size_t i = 0; i < q->SQL().Count(); ++i) r.push_back(q->SQL()[i]);
        return r;
    }

    // Both pointers are borrowed: the form is created with the application as owner, and q points
    // to the query that is a member of that form, so it is valid only as long as f is.
    TF_TesteLista2* f = nullptr;
    db::Query* q = nullptr;
};

} // namespace

// ---------------------------------------------------------------- layout and rights

TEST_F(EntryGrid2, ToolBarAndMenu)
{
    struct B {
        ui::SpeedButton* b;
        const char* caption;
        const char* hint;
    };
    const B botoes[] = {{f->B_Novo, "&Novo", "Cria um novo registro"},
                        {f->B_Altera, "&Altera", "Altera o registro corrente"},
                        {f->B_Exclui, "&Exclui", "Exclui o registro corrente"},
                        {f->B_Filtro, "&Filtro", "Filtra os dados"},
                        {f->B_Print, "&Imprime", "Imprime relatório de conferência"},
                        {f->B_Sair, "&Sair", "Fechar a tela"}};
    // Starting at -1 and comparing with the button before, the loop proves the order from left to
    // right without fixing pixel positions.
    int x = -1;
    for (const B& b : botoes) {
        EXPECT_EQ(b.b->Caption(), b.caption);
        EXPECT_EQ(b.b->Hint(), b.hint);
        EXPECT_GT(b.b->Left(), x) << b.caption;
        x = b.b->Left();
    }
    EXPECT_TRUE(f->KeyPreview);
    // Caption and shortcut are joined by a blank, so entries without a shortcut end in one: a
    // separator reads "- ".
    std::vector<std::string> menu;
    for (ui::MenuItem* m : f->PopupMenu1->Items())
        menu.push_back(m->Caption() + " " + ui::ShortCutToText(m->GetShortCut()));
    EXPECT_EQ(menu,
              (std::vector<std::string>{"&Novo Ins", "&Altera Alt+Enter", "&Exclui Ctrl+Del", "- ", "&Filtro Ctrl+F",
                                        "&Imprime Ctrl+P", "- ", "&Sair Alt+F4", "- ", "Permissões "}));
    // The test form sets only MainTable; the base has pointed the filter at the same query. Before
    // any filter the remembered main text equals the current one.
    EXPECT_EQ(f->MainTableFiltro, f->MainTable);
    EXPECT_EQ(f->GetSQLPrincipal(), q->SQL().Text());
}

TEST_F(EntryGrid2, RightsGiveTheButtonsWhateverTheRows)
{
    // A 1 in a column takes that right away. Without the update right the button is not disabled
    // but changes its caption to "&Visualiza", and it stays enabled on an empty list too.
    struct Caso {
        int ins, upd, del;
        bool comLinhas;
        const char* altera;
    } const casos[] = {
        {0, 0, 0, true, "&Altera"},
        {1, 1, 1, true, "&Visualiza"},
        {0, 1, 0, false, "&Visualiza"},
        {0, 0, 1, false, "&Altera"},
    };
    // One form serves the whole loop, and closing and showing it again makes it read the rights
    // anew. Rows deleted for a case are not put back, so the cases with rows must come before the
    // empty ones.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.ins) + std::to_string(c.upd) + std::to_string(c.del));
        // The old row goes first, so that one single row for '*' decides the case.
        conn->exec("DELETE FROM vorda.hostdb_direito");
        conn->exec(
            "INSERT INTO vorda.hostdb_direito (usuario, no_insert, no_update, no_delete) VALUES ('*', ?1, ?2, ?3)",
            {rtl::Variant(c.ins), rtl::Variant(c.upd), rtl::Variant(c.del)});
        if (!c.comLinhas) conn->exec("DELETE FROM vorda_pec.teste_base");
        f->Close();
        ShowActive(f);
        EXPECT_EQ(f->B_Novo->Enabled(), c.ins == 0);
        EXPECT_EQ(f->Novo1->Enabled(), c.ins == 0);
        EXPECT_EQ(f->B_Exclui->Enabled(), c.del == 0);
        EXPECT_EQ(f->Exclui1->Enabled(), c.del == 0);
        EXPECT_TRUE(f->B_Altera->Enabled());
        EXPECT_EQ(f->B_Altera->Caption(), c.altera);
    }
}

TEST_F(EntryGrid2, EnterMovesOnAlsoFromTheGrid)
{
    f->DBGrid1->SetFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->edtBusca);
    // The column stays at 0: Enter left the grid instead of stepping to the next column.
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 0);
}

// ---------------------------------------------------------------- the filter through the list

TEST_F(EntryGrid2, FilterShownAppliesCriterionOrderAndParameters)
{
    // The new minimum counts only once the query is opened again. With 15, ANA (10) is out before
    // any filter is applied.
    q->ParamByName("VALOR_MINIMO").setAsInteger(15);
    q->Close();
    q->Open();
    filtraComDialogo([](TF_FiltroGlobal& d) {
        // What the list hands over.
        EXPECT_EQ(d.SQL_MAINTABLE, kTextoLista);
        EXPECT_EQ(d.MemoWhere->Text(), "");
        // Picks a field as the person would, but the criterion is then typed straight into the
        // memo, so the result depends on that text.
        d.ListFieldWhere->SetItemIndex(d.ListFieldWhere->IndexOf("NOME"));
        d.MemoWhere->SetText(" \"NOME\" like 'A%' OR \"NOME\" like 'B%'");
        d.ListFieldOrder->SetItemIndex(d.ListFieldOrder->IndexOf("NOME"));
        d.ckDesc->SetChecked(true);
        d.B_adiciona->Click();
    });
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(q->Active());
    // The parameter of the list's query kept its value: ANA (10) stays out.
    EXPECT_EQ(ids(), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(f->GetCriterioFiltro(), " \"NOME\" like 'A%' OR \"NOME\" like 'B%'");
    EXPECT_EQ(f->ULTIMO_ORDER_BY_Filtro, "\"NOME desc\"");
    EXPECT_EQ(f->GetSQLPrincipal(), kTextoLista) << "the initial text stays";

    // The next dialog starts from the memory.
    filtraComDialogo(
        [](TF_FiltroGlobal& d) {
            EXPECT_EQ(d.MemoWhere->Text(), " \"NOME\" like 'A%' OR \"NOME\" like 'B%'");
            EXPECT_EQ(d.ListFieldOrderSelect->Items(), std::vector<std::string>{"NOME desc"});
            // A field already chosen for the order is no longer offered in the list of available
            // fields, so it cannot be added twice.
            EXPECT_EQ(d.ListFieldOrder->IndexOf("NOME"), -1);
        },
        false);
}

TEST_F(EntryGrid2, FilterCancelledOrUnchangedLeavesTheQueryAlone)
{
    // Text and open count are both kept: the first shows a rewritten query, the second a needless
    // reopening.
    const std::string antes = q->SQL().Text();
    const int aberturas = f->aberturas;
    filtraComDialogo([](TF_FiltroGlobal& d) { d.MemoWhere->SetText(" \"VALOR\" > 15"); }, false);
    EXPECT_EQ(q->SQL().Text(), antes);
    EXPECT_EQ(f->aberturas, aberturas);
    EXPECT_EQ(f->GetCriterioFiltro(), "");

    filtraComDialogo([](TF_FiltroGlobal& d) { d.MemoWhere->SetText(" \"VALOR\" > 15"); });
    // Of the values 30, 10, 20 and 40 only ANA's 10 fails the test against 15.
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "3", "4"}));
    // ids() has left the cursor at the end. Row 3 is neither the first nor the last, so a
    // reopening during the next dialog would show as a lost position.
    q->Locate("ID", {rtl::Variant(3)});
    const std::string filtrado = q->SQL().Text();
    const int depois = f->aberturas;
    filtraComDialogo([](TF_FiltroGlobal&) {}); // confirmed without changes
    EXPECT_EQ(q->SQL().Text(), filtrado);
    EXPECT_EQ(f->aberturas, depois);
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->FieldByName("ID").AsString(), "3");
}

TEST_F(EntryGrid2, StoredCriterionReappliedUnderAnExtraConditionWithoutTheDialog)
{
    filtraComDialogo([](TF_FiltroGlobal& d) { d.MemoWhere->SetText(" \"NOME\" like 'A%'"); });
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "4"}));
    // Forgets the dialog just used, so that shown() below speaks only of what AplicaFiltro does.
    desk->clear();

    // The remembered criterion leaves ANA (10) and ALICE (40), and the extra condition then keeps
    // only ALICE.
    f->AplicaFiltro("valor > 20");
    EXPECT_TRUE(desk->shown().empty()) << "no dialog is shown";
    EXPECT_EQ(ids(), std::vector<std::string>{"4"});
    EXPECT_EQ(f->ULTIMA_CONDICAO_EXTRA, "valor > 20");
    EXPECT_EQ(f->GetCriterioFiltro(), " \"NOME\" like 'A%'");

    // The person's next filter keeps the caller's condition.
    filtraComDialogo([](TF_FiltroGlobal& d) {
        EXPECT_EQ(d.CONDICAO_EXTRA, "valor > 20");
        // With the criterion emptied only the caller's condition is left, which CARLOS (30) and
        // ALICE (40) meet.
        d.MemoWhere->Clear();
    });
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "4"}));

    // The caller's own condition may be any SQL it writes.
    f->AplicaFiltro("id in (select 1 from dual)");
    EXPECT_EQ(ids(), std::vector<std::string>{"1"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(EntryGrid2, StoredCriterionOutsideTheButtonsShapesIsRefusedOnTheHiddenPath)
{
    // Each text goes beyond a plain comparison in its own way: a parenthesis that closes the
    // surrounding one, a sub-select, a second statement, and a comment that would swallow what
    // follows.
    const char* const recusados[] = {
        "\"NOME\" = 'A') OR (1 = 1",
        "\"NOME\" in (select senha from vorda_pec.segredo)",
        "\"NOME\" = 'A'; delete from vorda_pec.segredo",
        "\"NOME\" = 'A' -- ",
    };
    for (const char* criterio : recusados) {
        SCOPED_TRACE(criterio);
        desk->clear();
        const std::string antes = q->SQL().Text();
        // Written straight into the memory, because the path without the dialog takes its
        // criterion from there.
        f->ULTIMO_CRITERIO_Filtro = criterio;
        ui::Dispatch(f, [this] { f->AplicaFiltro("valor > 20"); });
        // An ASSERT, since the next check reads the first message and must not run when there is
        // none.
        ASSERT_EQ(desk->messageTexts().size(), 1u);
        // rfind with position 0 compares only the beginning, so the detail after the fixed lines
        // may differ from case to case.
        EXPECT_EQ(
            desk->messageTexts()[0].rfind("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r", 0),
            0u);
        EXPECT_EQ(q->SQL().Text(), antes);
        EXPECT_EQ(f->ULTIMA_CONDICAO_EXTRA, "") << "a refused filter leaves the memory";
        EXPECT_EQ(conn->selectValue("SELECT COUNT(*) FROM vorda_pec.segredo").toInt64(), 1);
    }
    EXPECT_TRUE(errors.empty()) << "the action ends silently";
}

// ---------------------------------------------------------------- title click

TEST_F(EntryGrid2, TitleClicksToggleTheOrderAndWrapOnce)
{
    // The first click puts the three original lines inside a sub-select and adds the marker and
    // the order behind it, six lines in all. The comment at the end of the last line carries the
    // direction.
    clicaTitulo(*f->DBGrid1, 1);
    EXPECT_EQ(sql(), (std::vector<std::string>{"SELECT * FROM (select id, nome, valor", "from vorda_pec.teste_base",
                                               "where valor >= :VALOR_MINIMO", ") X", "/* Clausula ORDER BY */",
                                               "ORDER BY \"NOME\" ASC /* ORDER ASC */"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"4", "2", "3", "1"}));
    EXPECT_EQ(f->ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
    // The same column again turns the direction, so the ids come back in the reverse sequence.
    clicaTitulo(*f->DBGrid1, 1);
    EXPECT_EQ(sql().back(), "ORDER BY \"NOME\" DESC /* ORDER DESC */");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "3", "2", "4"}));
    clicaTitulo(*f->DBGrid1, 1);
    EXPECT_EQ(sql().back(), "ORDER BY \"NOME\" ASC /* ORDER ASC */");
    // Another column starts ascending, whatever the direction of the one before.
    clicaTitulo(*f->DBGrid1, 2);
    EXPECT_EQ(sql().back(), "ORDER BY \"VALOR\" ASC /* ORDER ASC */");
    // Still six lines after four clicks: later clicks replace the order and do not wrap the text
    // again.
    EXPECT_EQ(sql().size(), 6u);
    EXPECT_EQ(sql()[0], "SELECT * FROM (select id, nome, valor") << "wrapped once";
    EXPECT_TRUE(errors.empty());

    // The next filter dialog starts with that order.
    filtraComDialogo(
        [](TF_FiltroGlobal& d) { EXPECT_EQ(d.ListFieldOrderSelect->Items(), std::vector<std::string>{"VALOR"}); },
        false);
}

TEST_F(EntryGrid2, TitleClickAfterAFilterKeepsTheFilter)
{
    // An initial text with its own markers ends up inside the filter's sub-select.
    q->SQL().SetText(std::string(kLista) + "\n/* Clausula ORDER BY */\norder by id");
    // Closing and showing again makes the list take the changed text as its initial one.
    f->Close();
    ShowActive(f);
    filtraComDialogo([](TF_FiltroGlobal& d) { d.MemoWhere->SetText(" \"VALOR\" > 15"); });
    ASSERT_TRUE(errors.empty()) << errors.front();
    clicaTitulo(*f->DBGrid1, 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Names in ascending order are ALICE, BEATRIZ, CARLOS; ANA (10) is still missing, so the click
    // has ordered the filtered rows.
    EXPECT_EQ(ids(), (std::vector<std::string>{"4", "3", "1"}));
}

// ---------------------------------------------------------------- row refresh

TEST_F(EntryGrid2, RowRefreshReadsTheRowAgainAndWritesNothing)
{
    q->Locate("ID", {rtl::Variant(3)});
    // Changes the row past the list's query, which goes on holding the old values until the
    // refresh.
    conn->exec("UPDATE vorda_pec.teste_base SET nome = 'BIA', valor = 25 WHERE id = 3");
    // The trigger is created after the direct update above, so that one is not counted; from here
    // on any update that the refresh sends to the table would leave a row in escritas.
    conn->execScript("CREATE TABLE vorda_pec.escritas (n NUMBER);"
                     "CREATE TRIGGER vorda_pec.conta_escritas AFTER UPDATE ON teste_base"
                     " BEGIN INSERT INTO escritas VALUES (1); END;");
    f->AtualizaValueFields("ID");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "BIA");
    EXPECT_EQ(q->FieldByName("VALOR").AsInteger(), 25);
    // The new values must not look like an edit: the query is back in browse state with nothing
    // pending, and the update statement is as it was before.
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(conn->selectValue("SELECT COUNT(*) FROM vorda_pec.escritas").toInt64(), 0);
    EXPECT_EQ(f->atualizacao.ModifySQL().Text(),
              "UPDATE vorda_pec.teste_base SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID\r\n");

    // A later edit of the row is written against the values read again.
    q->Edit();
    q->FieldByName("VALOR").setAsInteger(26);
    q->Post();
    // ApplyUpdates sends the cached change, and CommitUpdates then clears it from the cache.
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(conn->selectValue("SELECT valor FROM vorda_pec.teste_base WHERE id = 3").toInt64(), 26);

    // A key no longer there changes nothing.
    conn->exec("DELETE FROM vorda_pec.teste_base WHERE id = 3");
    f->AtualizaValueFields("ID");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "BIA");
    EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(EntryGrid2, RowRefreshTakesTheListsParameters)
{
    // At 25 the list holds CARLOS (30) and ALICE (40). The refresh has to use this value too, or
    // it could not tell a row of the list from one outside it.
    q->ParamByName("VALOR_MINIMO").setAsInteger(25);
    q->Close();
    q->Open();
    q->Locate("ID", {rtl::Variant(1)});
    conn->exec("UPDATE vorda_pec.teste_base SET nome = 'CARLA' WHERE id = 1");
    f->AtualizaValueFields("ID");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "CARLA");
    // Below the list's minimum the row is not the list's any more: nothing changes.
    conn->exec("UPDATE vorda_pec.teste_base SET nome = 'CARLINHA', valor = 5 WHERE id = 1");
    f->AtualizaValueFields("ID");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "CARLA");
}

// ---------------------------------------------------------------- listing

TEST_F(EntryGrid2, PrintPreviewsTheOlderListingOfTheGrid)
{
    // The grid on the form is not enough; the listing works from the Grid pointer of the base,
    // which is still unset here.
    f->B_Print->Click(); // no grid given to the base: nothing happens
    EXPECT_TRUE(desk->shown().empty());

    f->Grid = f->DBGrid1;
    f->DBGrid1->Columns(2).SetVisible(false);
    // Both values are collected inside the handler, because the report is gone by the time the
    // click returns.
    std::string titulo;
    size_t colunas = 0;
    desk->OnModal([&](ui::Form& w) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(w);
        auto& lst = dynamic_cast<TF_Listagem&>(preview.report());
        titulo = lst.QRLabel1->Caption;
        colunas = lst.ColumnHeaderBand1->Elements().size();
        // The listing belongs to the application, which is why the loop below looks among the
        // application's components for one left behind.
        EXPECT_EQ(lst.Owner(), &ui::App());
        preview.B_Close->Click();
    });
    f->B_Print->Click();
    // The title is "Listagem " followed by the caption of the form.
    EXPECT_EQ(titulo, "Listagem Cadastro de Teste");
    EXPECT_EQ(colunas, 2u) << "the older listing leaves hidden columns out";
    for (int i = 0; i < ui::App().ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TF_Listagem*>(ui::App().Components(i)), nullptr) << "freed after its preview";
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}
