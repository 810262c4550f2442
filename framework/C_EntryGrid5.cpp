/*
 * Builds a list form over one cached-update query and keeps its tool bar, pop-up menu and rows in
 * step. The constructor creates two queries, the main one and a small in-memory criteria table,
 * and routes component events through lambdas to virtual handlers that derived forms override.
 * Showing the form opens the criteria table, reads the record rights and then opens the main
 * query; opens, posts and deletes of that query re-evaluate the buttons. Title clicks rewrite the
 * ordering in the SQL of the query behind the grid and open it again. The filter button passes the
 * criteria rows to a dialog and takes them back when the dialog applied them.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_DetailGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/SqlMarkers.h"
#include "framework/U_Listagem5.h"
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "db/updatesql.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/dbgrid.h"

#include "rtl/errors.h"
#include "rtl/variant.h"

TF_EntryGrid5::TF_EntryGrid5(ui::Component* owner)
    : TF_Global_Form5(owner), mainTable_(std::make_unique<db::Query>(kDatabaseName)),
      updMainTable_(std::make_unique<db::UpdateSQL>()), criterio_(std::make_unique<db::Query>(kDatabaseName)),
      updCriterio_(std::make_unique<db::UpdateSQL>())
{
    SetName("F_EntryGrid5");
    SetPosition(ui::Position::ScreenCenter);
    KeyPreview = false;

    // The public pointers are plain aliases; the unique_ptr members own the objects, so derived
    // forms must not delete them.
    MainTable = mainTable_.get();
    UPD_MainTable = updMainTable_.get();
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateObject(UPD_MainTable);
    MainTable->AfterOpen = [this](db::Query& q) { MainTableAfterOpen(q); };
    MainTable->AfterPost = [this](db::Query& q) { MainTableAfterPost(q); };
    MainTable->AfterDelete = [this](db::Query& q) { MainTableAfterDelete(q); };
    DS_MainTable = new ui::DataSource(this, "DS_MainTable", MainTable);

    Q_Criterio_Filtro2 = criterio_.get();
    Upd_Criterio = updCriterio_.get();
    // Serves as an in-memory table: the widths come from rpad, so campo holds 30 characters and
    // valor1 holds 40, while "1 = 0" makes each opening start without rows. CopiaCriterios matches
    // columns by position, so their order matters here.
    Q_Criterio_Filtro2->SQL().Add("select  rpad(' ',2) conector, ");
    Q_Criterio_Filtro2->SQL().Add("           rpad(' ',30) campo,");
    Q_Criterio_Filtro2->SQL().Add("           rpad(' ',15) operador,");
    Q_Criterio_Filtro2->SQL().Add("           rpad(' ',40) valor1,");
    Q_Criterio_Filtro2->SQL().Add("           rpad(' ',40) valor2");
    Q_Criterio_Filtro2->SQL().Add("    from dual");
    Q_Criterio_Filtro2->SQL().Add("where 1 = 0");
    Q_Criterio_Filtro2->setCachedUpdates(true);
    Q_Criterio_Filtro2->setUpdateObject(Upd_Criterio);
    // Each statement is just an SQL comment, so a criteria row can be edited without any statement
    // that would touch a table.
    Upd_Criterio->ModifySQL().Add("/* inserido para permitir alterar */");
    Upd_Criterio->InsertSQL().Add("/* inserido para permitir inserir */");
    Upd_Criterio->DeleteSQL().Add("/* inserido para permitir excluir */");

    using framework::BotaoBarra;
    B_Novo = BotaoBarra(this, ToolBar1, "B_Novo", "&Novo", "Cria um novo registro", ui::Glyph::New);
    B_Altera = BotaoBarra(this, ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente", ui::Glyph::Edit);
    B_Exclui = BotaoBarra(this, ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente", ui::Glyph::Delete);
    ToolButton1 = framework::DivisorBarra(this, ToolBar1, "ToolButton1");
    B_Localiza = BotaoBarra(this, ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro", ui::Glyph::Find);
    B_Pesquisa_Principal =
        BotaoBarra(this, ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro", ui::Glyph::Find);
    // Starts hidden and gets no click handler here; a derived form that shows it must also bind
    // it.
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = BotaoBarra(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados", ui::Glyph::Filter);
    B_Print = BotaoBarra(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência", ui::Glyph::Print);
    ToolButton2 = framework::DivisorBarra(this, ToolBar1, "ToolButton2");
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela", ui::Glyph::Close);
    // The new-record button has no handler of its own here: the derived form supplies it.
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    // The lambdas call virtual methods, so an override in a derived form runs without binding the
    // button again.
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    B_Filtro->OnClick = [this](ui::Component* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](ui::Component* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", ui::MakeShortCut(ui::VK_INSERT, 0),
                            [this](ui::Component* s) { Novo1Click(s); });
    Altera1 = PopupMenu1->Add("Altera1", "&Altera", ui::MakeShortCut(ui::VK_RETURN, ui::ssAlt),
                              [this](ui::Component* s) { Altera1Click(s); });
    Exclui1 = PopupMenu1->Add("Exclui1", "&Exclui", ui::MakeShortCut(ui::VK_DELETE, ui::ssCtrl),
                              [this](ui::Component* s) { Exclui1Click(s); });
    N1 = PopupMenu1->AddSeparator("N1");
    Filtro1 = PopupMenu1->Add("Filtro1", "&Filtro", ui::MakeShortCut('F', ui::ssCtrl),
                              [this](ui::Component* s) { Filtro1Click(s); });
    Imprime1 = PopupMenu1->Add("Imprime1", "&Imprime", ui::MakeShortCut('P', ui::ssCtrl),
                               [this](ui::Component* s) { Imprime1Click(s); });
    N2 = PopupMenu1->AddSeparator("N2");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", ui::MakeShortCut(ui::VK_F4, ui::ssAlt),
                            [this](ui::Component* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu1);

    siLang_F_EntryGrid5 = new ui::LangContainer(this, "siLang_F_EntryGrid5");
    siLang_F_EntryGrid5->AddString("IDS_0", {"Listagem ", "Listado", "Report"});

    // Form events also reach the virtual handlers when they fire, not at binding time, so an
    // override takes effect although the binding is made in this base constructor.
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { FormKeyPress(s, k); };
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // The query's handlers point into this form.
    MainTable->AfterOpen = nullptr;
    // This body runs before the owned queries are destroyed, so nothing in their teardown can call
    // back into a form that is already partly gone.
    MainTable->AfterPost = nullptr;
    MainTable->AfterDelete = nullptr;
}

// ---------------------------------------------------------------- buttons

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    // Creating depends on the right alone, so it stays possible in an empty list. With no rows and
    // no denied rights, New is enabled while visible Edit, Delete and Print buttons are disabled.
    B_Novo->SetEnabled(!NO_Insert);
    // Without the update right the edit button stays: the detail form opens read-only.
    const bool temRegistro = MainTable->Active() && !MainTable->IsEmpty();
    if (B_Altera->Visible()) B_Altera->SetEnabled(temRegistro);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(temRegistro && !NO_Delete);
    if (B_Print->Visible()) B_Print->SetEnabled(temRegistro);
    // The menu items copy the finished button states and so must come last. A hidden button is
    // skipped above and keeps its earlier state, which its menu item then repeats.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

// An open, a post or a delete can change whether the list has rows, which is what the Edit, Delete
// and Print states depend on.
void TF_EntryGrid5::MainTableAfterOpen(db::Query&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::Query&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::Query&) { Ativa_Desativa_Botoes(); }

// ---------------------------------------------------------------- ordering

void TF_EntryGrid5::CliqueTitulo(ui::GridColumn* Column)
{
    ui::HourGlass ampulheta;
    const std::string campo = Column->FieldName();
    db::Query& q = framework::ConsultaDaColuna(*Column);
    // The clause is replaced in the query's own SQL, so the new order remains there for later
    // openings. No direction is passed, unlike in CliqueTituloCxGrid.
    framework::ReplaceOrderBy(q.SQL(), framework::OrderByLine(campo), framework::WhereMarkerRule::WhenTextHasNone);
    q.Open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::CxGrid* pGrid, ui::GridColumn*)
{
    ui::HourGlass ampulheta;
    // The view's focused column decides, not the clicked one.
    ui::GridColumn* coluna = pGrid->FocusedColumn();
    if (!coluna) return;
    const std::string campo = coluna->FieldName();
    // A column shown ascending turns to DESC; every other state, unsorted included, gives ASC. An
    // unsorted column therefore starts with ASC.
    const std::string direcao =
        rtl::IIf(coluna->GetSortOrder() == ui::SortOrder::Ascending, rtl::Variant("DESC"), rtl::Variant("ASC"))
            .toString();
    // The view is looked up again by name, and its data source leads to the query. If either step
    // yields nothing, the exception leaves before any SQL has been changed.
    auto* view = Find<ui::CxGrid>(pGrid->Name());
    ui::DataSource* ds = view ? view->GetDataSource() : nullptr;
    if (!ds || !ds->DataSet())
        throw rtl::Exception("A grade \"" + pGrid->Name() + "\" não está ligada a uma consulta.");
    db::Query& q = *ds->DataSet();
    framework::ReplaceOrderBy(q.SQL(), framework::OrderByLine(campo, direcao),
                              framework::WhereMarkerRule::WhenTextHasNone);
    q.Open();
}

// ---------------------------------------------------------------- filter and listing

void TF_EntryGrid5::CopiaCriterios(db::Query& Origem, db::Query& Destino)
{
    // Origem and Destino must be different queries, because the target is closed before the first
    // source row is read. That it comes back empty depends on its own SELECT returning no rows, as
    // the criteria query of this form does.
    Destino.Close();
    Destino.Open();
    Origem.First();
    while (!Origem.Eof()) {
        Destino.Append();
        // Stops at the shorter of the two field lists, so extra columns on either side are
        // ignored.
        for (int i = 0; i < Origem.FieldCount() && i < Destino.FieldCount(); ++i)
            Destino.Fields(i).setValue(Origem.Fields(i).Value());
        Destino.Post();
        Origem.Next();
    }
}

// The criteria-table filter: the dialog starts from the criteria of the last applied filter and
// hands them back only when it applied new ones.
void TF_EntryGrid5::B_FiltroClick(ui::Component*)
{
    F_FiltroGlobal2 = ui::CreateForm<TF_FiltroGlobal2>(this);
    // The guard releases the dialog and clears the global pointer on every way out, exceptions
    // included. It is declared before the copies so that a failure in them is covered too.
    struct Libera {
        ~Libera()
        {
            if (F_FiltroGlobal2) F_FiltroGlobal2->Release();
            F_FiltroGlobal2 = nullptr;
        }
    } libera;
    CopiaCriterios(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(*MainTable);
    // Must run while the dialog still exists, since its criteria table goes with it. After a
    // cancelled run the earlier criteria stay as they were.
    if (F_FiltroGlobal2->OK) CopiaCriterios(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
}

// The order of these tests must match the one in B_PrintClick, which uses this method just to
// learn whether there is a grid and then picks the typed pointer itself.
ui::Control* TF_EntryGrid5::GradeDaListagem() const
{
    if (Grid) return Grid;
    if (cxGridTV) return cxGridTV;
    return cxGridBandTV;
}

// A listing of the grid as shown, previewed; with no grid assigned nothing happens.
void TF_EntryGrid5::B_PrintClick(ui::Component*)
{
    if (!GradeDaListagem()) return;
    // Owned by the application rather than by this form, so it is freed explicitly on both the
    // normal and the exception path.
    auto* listagem = new TF_Listagem5(&ui::App());
    try {
        // Both table views are plain CxGrid pointers; the wrapper types are what select the right
        // CriaRelatorio overload.
        if (Grid) listagem->CriaRelatorio(Grid);
        else if (cxGridTV) listagem->CriaRelatorio(TcxGridDBTableView{cxGridTV});
        else listagem->CriaRelatorio(TcxGridDBBandedTableView{cxGridBandTV});
        // The texts are joined without a separator: "Listagem " ends in a space, so a form titled
        // "Clientes" is headed "Listagem Clientes".
        listagem->QRLabel1->Caption = siLang_F_EntryGrid5->GetText("IDS_0") + Caption();
        listagem->Preview();
    } catch (...) {
        listagem->Free();
        throw;
    }
    listagem->Free();
}

// ---------------------------------------------------------------- handlers

void TF_EntryGrid5::FormCreate(ui::Component*) {}

void TF_EntryGrid5::FormShow(ui::Component*)
{
    // Opened first because B_FiltroClick reads its rows from this query.
    Q_Criterio_Filtro2->Open();
    ui::App().ProcessMessages();
    // The rights must be stored before MainTable opens, since its AfterOpen handler already uses
    // them to set the buttons. The explicit call at the end applies them without relying on that
    // event having fired.
    const framework::DireitosRegistro d = framework::LeDireitosRegistro();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

// The kept criteria live just in the open query, so closing the form discards them and the next
// show starts with none. The main query stays open until FormDestroy.
void TF_EntryGrid5::FormClose(ui::Component*, ui::CloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(ui::Component*) { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(ui::Component*, ui::KeyChar& Key)
{
    // Unlike the other bases, memos and table views do not keep the key.
    framework::EnterPassaAdiante(*this, Key, false);
}

// Empty steps that derived forms can call as inherited; Edit and Delete do nothing until a derived
// form overrides or rebinds them.
void TF_EntryGrid5::B_AlteraClick(ui::Component*) {}
void TF_EntryGrid5::B_ExcluiClick(ui::Component*) {}
void TF_EntryGrid5::B_SairClick(ui::Component*) { Close(); }

// Clearing the active control runs the focused control's exit step; finding is the derived form's.
void TF_EntryGrid5::B_LocalizaClick(ui::Component*) { SetActiveControl(nullptr); }

// Menu commands click the button instead of calling a handler, so they also follow whatever
// handler a derived form put on it.
void TF_EntryGrid5::Novo1Click(ui::Component*) { B_Novo->Click(); }
void TF_EntryGrid5::Altera1Click(ui::Component*) { B_Altera->Click(); }
void TF_EntryGrid5::Exclui1Click(ui::Component*) { B_Exclui->Click(); }
void TF_EntryGrid5::Filtro1Click(ui::Component*) { B_Filtro->Click(); }
void TF_EntryGrid5::Imprime1Click(ui::Component*) { B_Print->Click(); }
void TF_EntryGrid5::Sair1Click(ui::Component*) { B_Sair->Click(); }
