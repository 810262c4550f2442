/*
 * Runs a record list: toolbar and popup menu, filter dialog, ordering by column title, refresh of
 * one row and printed listing. FormShow must run before filtering or refreshing, because it
 * captures the list's starting SQL in SQL_INICIAL_Filtro and picks the query to filter. Filtering
 * and ordering both rewrite the query's text and open it again, and share the last order so that
 * the dialog can start from it. The derived form supplies the queries, the grid and the handlers
 * for new, change and delete.
 */
#include "framework/C_EntryGrid2.h"

#include "framework/C_FiltroGlobal.h"
#include "framework/RecordEditor.h"
#include "framework/SqlMarkers.h"
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "db/updatesql.h"

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/lists.h"

#include "rtl/errors.h"
#include "rtl/stringlist.h"
#include "rtl/strings.h"

#include <memory>

namespace {

// The modify statement a row refresh puts in place of the update object's own: a comment,
// which writes nothing. A statement on DUAL would need a write right on a table of the
// database's owner, which an ordinary user does not have.
constexpr const char* kAtualizaSemGravar = "/* atualiza o registro sem gravar */";

// The comment inside each text is part of what OnCliqueTitulo searches for to learn the current
// direction, so changing it changes the toggle as well.
constexpr const char* kOrdemAsc = " ASC /* ORDER ASC */";
constexpr const char* kOrdemDesc = " DESC /* ORDER DESC */";

} // namespace

TF_EntryGrid2::TF_EntryGrid2(ui::Component* owner) : TF_Global_Form5(owner)
{
    SetName("F_EntryGrid2");
    SetPosition(ui::Position::ScreenCenter);
    KeyPreview = true;

    using framework::BotaoBarra;
    B_Novo = BotaoBarra(this, ToolBar1, "B_Novo", "&Novo", "Cria um novo registro", ui::Glyph::New);
    B_Altera = BotaoBarra(this, ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente", ui::Glyph::Edit);
    B_Exclui = BotaoBarra(this, ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente", ui::Glyph::Delete);
    ToolButton1 = framework::DivisorBarra(this, ToolBar1, "ToolButton1");
    B_Filtro = BotaoBarra(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados", ui::Glyph::Filter);
    B_Print = BotaoBarra(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência", ui::Glyph::Print);
    ToolButton2 = framework::DivisorBarra(this, ToolBar1, "ToolButton2");
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a tela", ui::Glyph::Close);
    // The new-record button has no handler of its own here: the derived form supplies it.
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    B_Filtro->OnClick = [this](ui::Component* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](ui::Component* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    // One row for each menu entry: alvo is the member that receives the created item, and a null
    // acao leaves the entry without a click handler, as for the separators.
    struct Item {
        ui::MenuItem** alvo;
        const char* nome;
        const char* texto;
        ui::ShortCut atalho;
        void (TF_EntryGrid2::*acao)(ui::Component*);
    };
    const Item itens[] = {
        {&Novo1, "Novo1", "&Novo", ui::MakeShortCut(ui::VK_INSERT, 0), &TF_EntryGrid2::Novo1Click},
        {&Altera1, "Altera1", "&Altera", ui::MakeShortCut(ui::VK_RETURN, ui::ssAlt), &TF_EntryGrid2::Altera1Click},
        {&Exclui1, "Exclui1", "&Exclui", ui::MakeShortCut(ui::VK_DELETE, ui::ssCtrl), &TF_EntryGrid2::Exclui1Click},
        {&N1, "N1", "-", ui::scNone, nullptr},
        {&Filtro1, "Filtro1", "&Filtro", ui::MakeShortCut('F', ui::ssCtrl), &TF_EntryGrid2::Filtro1Click},
        {&Imprime1, "Imprime1", "&Imprime", ui::MakeShortCut('P', ui::ssCtrl), &TF_EntryGrid2::Imprime1Click},
        {&N2, "N2", "-", ui::scNone, nullptr},
        {&Sair1, "Sair1", "&Sair", ui::MakeShortCut(ui::VK_F4, ui::ssAlt), &TF_EntryGrid2::Sair1Click},
        {&N3, "N3", "-", ui::scNone, nullptr},
        {&Permisses1, "Permisses1", "Permissões", ui::scNone, nullptr},
    };
    for (const Item& i : itens) {
        ui::NotifyEvent clique;
        // The method pointer is copied into the handler because itens is gone once the constructor
        // ends.
        if (i.acao) clique = [this, acao = i.acao](ui::Component* s) { (this->*acao)(s); };
        *i.alvo = PopupMenu1->Add(i.nome, i.texto, i.atalho, std::move(clique));
    }
    SetPopupMenu(PopupMenu1);

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { FormKeyPress(s, k); };
}

TF_EntryGrid2::~TF_EntryGrid2() = default;

void TF_EntryGrid2::SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }

// ---------------------------------------------------------------- filter

void TF_EntryGrid2::filtra(const std::string& condicao, bool oculto)
{
    // MainTableFiltro must be set by now; FormShow falls back to MainTable when the derived form
    // chose no other.
    db::Query& q = *MainTableFiltro;
    const std::string atual = q.SQL().Text();

    // The dialog lives for this one use; it goes also when the person's criterion is refused.
    std::unique_ptr<TF_FiltroGlobal, void (*)(TF_FiltroGlobal*)> dialogo(ui::CreateForm<TF_FiltroGlobal>(&ui::App()),
                                                                         [](TF_FiltroGlobal* d) { d->Free(); });
    // The dialog gets the starting SQL and not the current text, together with the last criterion
    // and order, so that it opens where the person left off.
    dialogo->SQL_MAINTABLE = SQL_INICIAL_Filtro;
    dialogo->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
    dialogo->CONDICAO_EXTRA = condicao;
    rtl::TStringList ordem;
    // The order is kept as one comma text and split into lines for the dialog; the way back below
    // joins the lines again.
    ordem.SetCommaText(ULTIMO_ORDER_BY_Filtro);
    dialogo->ListFieldOrderSelect->SetItems(ordem.Lines());

    const std::string novo = dialogo->Filtro(q, oculto);
    // Everything needed from the dialog is copied here, before it is freed.
    const auto parametros = dialogo->ParametersValues;
    const std::string criterio = dialogo->MemoWhere->Text();
    rtl::TStringList ordemNova;
    for (const std::string& item : dialogo->ListFieldOrderSelect->Items()) ordemNova.Add(item);
    const std::string extra = dialogo->CONDICAO_EXTRA;
    dialogo.reset();

    // The query's text ends with a line break, the built one does not.
    if (rtl::SameText(rtl::TrimRight(novo), rtl::TrimRight(atual))) return;
    // Reached only when the statement changed. Otherwise the remembered criterion and order stay
    // as they were and the query is not opened again.
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordemNova.CommaText();
    // Only AplicaFiltro stores its condition. B_FiltroClick passes it back, so a condition set by
    // the program still holds when the person filters later.
    if (oculto) ULTIMA_CONDICAO_EXTRA = extra;
    ui::HourGlass ampulheta;
    // The text goes in before the values, since the parameters are looked up in the new statement;
    // a name it does not have is skipped.
    q.SQL().SetText(novo);
    for (const auto& [valor, nome, tipo] : parametros)
        if (db::Param* p = q.Parameters().FindParam(nome.toString())) {
            p->setDataType(db::FieldType(tipo.toInt64()));
            p->setValue(valor);
        }
    q.Open();
}

void TF_EntryGrid2::B_FiltroClick(ui::Component*) { filtra(ULTIMA_CONDICAO_EXTRA, false); }

void TF_EntryGrid2::AplicaFiltro(const std::string& Condicao) { filtra(Condicao, true); }

// ---------------------------------------------------------------- ordering

void TF_EntryGrid2::OnCliqueTitulo(ui::GridColumn* Column)
{
    ui::HourGlass ampulheta;
    const std::string campo = framework::QuotedIdentifier(Column->FieldName());
    db::Query& q = framework::ConsultaDaColuna(*Column);
    std::string texto = q.SQL().Text();
    // The first click on a column sorts ascending, the second finds the ascending mark and sorts
    // descending, and the third finds no such mark and sorts ascending again. Another column
    // starts ascending.
    const char* direcao = texto.find("ORDER BY " + campo + kOrdemAsc) != std::string::npos ? kOrdemDesc : kOrdemAsc;
    // With a marker, the text is cut there and the old order goes with it. Without one, the whole
    // statement becomes a subquery, so the new ORDER BY applies to its result. That happens once,
    // because the marker added below is found on the next click.
    if (const size_t marca = framework::LastTopLevelMarker(texto, framework::kOrderByMarker);
        marca != std::string::npos)
        texto.resize(marca);
    else texto = "SELECT * FROM (" + texto + ") X";
    rtl::TStringList linhas;
    linhas.SetText(texto);
    // The marker has to stand before the ORDER BY, so that cutting at it removes both.
    linhas.Add(framework::kOrderByMarker);
    linhas.Add("ORDER BY " + campo + direcao);
    q.SQL().Assign(linhas);
    q.Open();
    // The next filter dialog starts with this order.
    if (MainTableFiltro == &q) ULTIMO_ORDER_BY_Filtro = campo;
}

// ---------------------------------------------------------------- row refresh

void TF_EntryGrid2::AtualizaValueFields(const std::string& pChaveUnica)
{
    // Rereads the current row through a separate query and writes the values into the list's row,
    // so that the list keeps its position and need not be reopened. pChaveUnica is joined into the
    // SQL as a column name and also names the field of MainTable that gives the key; the value
    // itself travels as a parameter.
    auto leitura = std::make_unique<db::Query>(kDatabaseName);
    leitura->SQL().Add("SELECT * FROM ( " + SQL_INICIAL_Filtro + " )");
    leitura->SQL().Add(" WHERE " + pChaveUnica + " = :pChaveUnica");
    // Parameters other than the key are matched by position: with two in the starting SQL, indexes
    // 0 and 1 take the list's values and index 2 is the key. MainTable must therefore have the
    // same parameters in the same order.
    for (size_t i = 0; i < leitura->Parameters().Count(); ++i) {
        db::Param& p = leitura->Parameters()[i];
        if (rtl::SameText(p.Name(), "pChaveUnica")) {
            const db::Field& chave = MainTable->FieldByName(pChaveUnica);
            p.setDataType(chave.DataType());
            p.setValue(chave.Value());
        } else if (i < MainTable->Parameters().Count()) {
            const db::Param& origem = MainTable->Parameters()[i];
            p.setDataType(origem.DataType());
            p.setValue(origem.Value());
        }
    }
    leitura->Open();
    // A row that the starting SQL no longer returns is left in the list unchanged.
    if (leitura->IsEmpty()) return;

    db::UpdateSQL* atualizacao = MainTable->UpdateObject();
    if (!atualizacao) throw rtl::Exception("A consulta da lista não tem objeto de atualização.");
    // Has to be a copy: the object's own statement is overwritten below and restored from this
    // one.
    const rtl::TStringList modificacao = atualizacao->ModifySQL();
    // The destructor puts the real modify statement back on every way out, also when editing or
    // applying throws. Left in place, the comment would make later changes to the list write
    // nothing.
    struct Devolve {
        db::UpdateSQL& u;
        const rtl::TStringList& sql;
        ~Devolve() { u.ModifySQL() = sql; }
    } devolve{*atualizacao, modificacao};
    atualizacao->ModifySQL().SetText(kAtualizaSemGravar);
    MainTable->Edit();
    // Fields are paired by position up to the shorter count: five read and three in the list copy
    // three. Both statements must give their columns in the same order.
    for (int i = 0; i < leitura->FieldCount() && i < MainTable->FieldCount(); ++i)
        MainTable->Fields(i).setValue(leitura->Fields(i).Value());
    // The edit is applied with the harmless comment as its statement and then committed, so the
    // refreshed values do not stay pending as a change by the person.
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
}

// ---------------------------------------------------------------- listing

namespace {

// Builds a listing owned by the application object, titles it, previews it and frees it,
// also when laying it out or previewing fails.
template <class Listagem, class Origem>
void ImprimeListagem(Origem origem, const std::string& titulo)
{
    std::unique_ptr<Listagem, void (*)(Listagem*)> listagem(new Listagem(&ui::App()), [](Listagem* l) { l->Free(); });
    listagem->CriaRelatorio(origem);
    listagem->QRLabel1->Caption = titulo;
    listagem->Preview();
}

} // namespace

void TF_EntryGrid2::B_PrintClick(ui::Component*)
{
    const std::string titulo = "Listagem " + Caption();
    // The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV; with none of
    // them nothing is printed.
    if (Grid) ImprimeListagem<TF_Listagem>(Grid, titulo);
    else if (cxGridTV) ImprimeListagem<TF_Listagem5>(TcxGridDBTableView{cxGridTV}, titulo);
    else if (cxGridBandTV) ImprimeListagem<TF_Listagem5>(TcxGridDBBandedTableView{cxGridBandTV}, titulo);
}

// ---------------------------------------------------------------- handlers

void TF_EntryGrid2::FormCreate(ui::Component*) {}

void TF_EntryGrid2::FormShow(ui::Component*)
{
    // A derived form that filters another query must set it before the form is shown.
    if (!MainTableFiltro) SetMaintableFiltro(MainTable);
    // Taken on each showing, before any filter or order of this session. A form shown again takes
    // the text as it then stands as its new start.
    SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    ui::App().ProcessMessages();
    const framework::DireitosRegistro d = framework::LeDireitosRegistro();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    // Whether the list has rows plays no part here.
    B_Novo->SetEnabled(!NO_Insert);
    // Without the update right the button stays usable but reads as view, so the record can still
    // be opened.
    B_Altera->SetCaption(NO_Update ? "&Visualiza" : "&Altera");
    B_Exclui->SetEnabled(!NO_Delete);
    // The menu entries follow the buttons, so that a shortcut is not offered where its button is
    // disabled.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    // Opened last, once the starting SQL is kept and the rights are applied. MainTable must be set
    // by then.
    MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(ui::Component*)
{
    // The test covers a form destroyed before it was given a query.
    if (MainTable) MainTable->Close();
}

void TF_EntryGrid2::FormKeyPress(ui::Component*, ui::KeyChar& Key)
{
    // Enter moves to the next control. KeyPreview lets the form see the key first, and setting it
    // to 0 keeps the control from handling it as well.
    if (Key != 13) return;
    Key = 0;
    SelectNext(ActiveControl(), true, true);
}

// Does nothing by itself; changing and deleting are left to the derived form.
void TF_EntryGrid2::B_AlteraClick(ui::Component*) {}
void TF_EntryGrid2::B_ExcluiClick(ui::Component*) {}
void TF_EntryGrid2::B_SairClick(ui::Component*) { Close(); }

// The menu entries click the buttons instead of calling the handlers, so a handler that the
// derived form puts on a button also serves the menu and its shortcut.
void TF_EntryGrid2::Novo1Click(ui::Component*) { B_Novo->Click(); }
void TF_EntryGrid2::Altera1Click(ui::Component*) { B_Altera->Click(); }
void TF_EntryGrid2::Exclui1Click(ui::Component*) { B_Exclui->Click(); }
void TF_EntryGrid2::Filtro1Click(ui::Component*) { B_Filtro->Click(); }
void TF_EntryGrid2::Imprime1Click(ui::Component*) { B_Print->Click(); }
void TF_EntryGrid2::Sair1Click(ui::Component*) { B_Sair->Click(); }
