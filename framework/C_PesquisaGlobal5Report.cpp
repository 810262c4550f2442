/*
 * Runs one modal search over the SQL set in parametrosPesquisa and returns the choice as a string
 * list. Open builds the statement, maps its columns onto a fixed set of grid columns and shows the
 * form; FormShow then runs the first search. Each search rebuilds the statement from the
 * parameters, so these must stay unchanged until the dialog closes. With multiple choice the
 * person marks rows in the SQL's own SEL column, which resultado reads back. Open resets the
 * parameters when done, so callers set them anew each time.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include "framework/RecordEditor.h"
#include "framework/SqlMarkers.h"
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "db/updatesql.h"

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/desktop.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <algorithm>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

constexpr int kColunas = 11; // the check box, nine data columns, the activity flag
constexpr int kColunaAtivo = kColunas - 1;

const QColor kFundoSelecionado(10, 36, 106);

std::string TextoDe(const db::Field& f) { return f.IsNull() ? std::string() : f.AsString(); }

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner)
    : TF_Global_Form5(owner), Query(std::make_unique<db::Query>(kDatabaseName)),
      UPD_Query(std::make_unique<db::UpdateSQL>())
{
    SetName("F_PesquisaGlobal5Report");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu);
    SetClientSize(640, 440);

    // Marks written into SEL stay in memory: the update object has no statements.
    Query->setCachedUpdates(true);
    Query->setUpdateObject(UPD_Query.get());
    DataSource1 = new ui::DataSource(this, "DataSource1", Query.get());

    using framework::BotaoBarra;
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "", ui::Glyph::Ok);
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "", ui::Glyph::Cancel);
    B_Localiza = BotaoBarra(this, ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro", ui::Glyph::Find);
    B_Localiza->SetEnabled(false);
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(58);
    Panel1->SetAlign(ui::Align::Top);
    ComboBox1 = new ui::ComboBox(this, Panel1, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 6, 150, 21);
    ComboBox2 = new ui::ComboBox(this, Panel1, "ComboBox2");
    ComboBox2->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox2->SetFontBold(true);
    // DefaultOperator counts in this order, starting at 1, so 3 means Contendo; a changed order
    // changes what callers get.
    ComboBox2->SetItems({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"});
    ComboBox2->SetBounds(164, 6, 100, 21);
    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(270, 6, 360, 21);
    Word_Search->OnChange = [this](ui::Component* s) { Word_SearchChange(s); };
    RadioMaiuscula = new ui::RadioButton(this, Panel1, "RadioMaiuscula", "&Maiúsculas");
    RadioMaiuscula->SetBounds(8, 34, 100, 17);
    RadioMinuscula = new ui::RadioButton(this, Panel1, "RadioMinuscula", "Mi&núsculas");
    RadioMinuscula->SetBounds(112, 34, 100, 17);
    RadioIdentico = new ui::RadioButton(this, Panel1, "RadioIdentico", "&Idêntico");
    RadioIdentico->SetBounds(216, 34, 90, 17);
    RadioMaiuscula->SetChecked(true);
    pnlAtivo = new ui::Panel(this, Panel1, "pnlAtivo");
    pnlAtivo->SetBevelOuter(ui::BevelKind::None);
    pnlAtivo->SetBounds(420, 30, 200, 24);
    chkAtivos = new ui::CheckBox(this, pnlAtivo, "chkAtivos", "Ativos");
    chkAtivos->SetBounds(0, 3, 80, 17);
    chkAtivos->SetChecked(true);
    chkInativos = new ui::CheckBox(this, pnlAtivo, "chkInativos", "Inativos");
    chkInativos->SetBounds(90, 3, 90, 17);
    // FormShow sets both boxes in code under ajustandoAtivos_; without the test that could start
    // searches of its own, and such a search may accept a single hit and close the dialog.
    for (ui::CheckBox* c : {chkAtivos, chkInativos})
        c->OnClick = [this](ui::Component* s) {
            if (!ajustandoAtivos_) B_LocalizaClick(s);
        };

    pnlMultiplasSelecao = new ui::Panel(this, this, "pnlMultiplasSelecao");
    pnlMultiplasSelecao->SetBevelOuter(ui::BevelKind::None);
    pnlMultiplasSelecao->SetHeight(32);
    pnlMultiplasSelecao->SetAlign(ui::Align::Bottom);
    struct Botao {
        ui::SpeedButton** alvo;
        const char* nome;
        const char* dica;
        ui::Glyph figura;
        void (TF_PesquisaGlobal5Report::*acao)(ui::Component*);
    } const botoes[] = {
        {&b_SelecionarTodos, "b_SelecionarTodos", "Selecionar Todos", ui::Glyph::Ok,
         &TF_PesquisaGlobal5Report::b_SelecionarTodosClick},
        {&b_DesmarcarTodos, "b_DesmarcarTodos", "Desmarcar Todos", ui::Glyph::Cancel,
         &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick},
        {&b_InverterSelecao, "b_InverterSelecao", "Inverter Seleção", ui::Glyph::Edit,
         &TF_PesquisaGlobal5Report::b_InverterSelecaoClick},
    };
    int x = 8;
    for (const Botao& b : botoes) {
        auto* botao = new ui::SpeedButton(this, pnlMultiplasSelecao, b.nome, "");
        botao->SetHint(b.dica);
        botao->SetGlyph(ui::GlyphIcon(b.figura));
        botao->SetBounds(x, 3, 28, 26);
        // The member pointer is copied into the handler because botoes is gone once the
        // constructor ends.
        botao->OnClick = [this, acao = b.acao](ui::Component* s) { (this->*acao)(s); };
        *b.alvo = botao;
        x += 32;
    }

    cxGrid1 = new ui::CxGrid(this, this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1->SetDataSource(DataSource1);
    // Columns are later reached by index through Coluna, so the order of creation counts: check
    // box 0, data 1 to 9, activity flag 10. The check values match the 1 and 0 that the marking
    // buttons write into SEL.
    grdColunSelecionado = &cxGrid1->AddColumn("", "", 24).SetCheckBox("1", "0");
    ui::GridColumn** dados[] = {&cxGrid1DBTableView1Column2, &cxGrid1DBTableView1Column3, &cxGrid1DBTableView1Column4,
                                &cxGrid1DBTableView1Column5, &cxGrid1DBTableView1Column6, &cxGrid1DBTableView1Column7,
                                &cxGrid1DBTableView1Column8, &cxGrid1DBTableView1Column9, &cxGrid1DBTableView1Column10};
    for (ui::GridColumn** c : dados) *c = &cxGrid1->AddColumn("", "", 100).SetReadOnly(true);
    cxGrid1DBTableView1Column2->SetWidth(std::max(cxGrid1DBTableView1Column2->Width(), 50));
    // Stays hidden; it is there for the draw handler, which finds the row's activity through its
    // field.
    grdAtivo = &cxGrid1->AddColumn("", "", 40).SetReadOnly(true).SetVisible(false);
    cxGrid1->OnCustomDrawCell = [this](ui::Component* s, const ui::DrawCellInfo& i, ui::CellStyle& st) {
        cxGrid1DBTableView1CustomDrawCell(s, i, st);
    };
    cxGrid1->OnDblClick = [this](ui::Component* s) { cxGrid1DblClick(s); };

    // F3 searches, Enter accepts, Esc cancels; in the search text Enter searches instead.
    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Localizar1 = PopupMenu1->Add("Localizar1", "&Localizar", ui::TextToShortCut("F3"),
                                 [this](ui::Component* s) { B_LocalizaClick(s); });
    OK1 = PopupMenu1->Add("OK1", "OK", ui::TextToShortCut("Enter"), [this](ui::Component* s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"),
                               [this](ui::Component* s) { B_CancelaClick(s); });
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Localizar2 = PopupMenu2->Add("Localizar2", "Localizar", ui::TextToShortCut("Enter"), [this](ui::Component* s) {
        B_LocalizaClick(s);
        if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    });
    Word_Search->SetPopupMenu(PopupMenu2);

    OnShow = [this](ui::Component* s) { FormShow(s); };
    reiniciaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    if (F_PesquisaGlobal5Report == this) F_PesquisaGlobal5Report = nullptr;
}

ui::GridColumn& TF_PesquisaGlobal5Report::Coluna(int i) const { return cxGrid1->Columns(i); }

std::string TF_PesquisaGlobal5Report::Predicado(const std::string& operador, const std::string& valor) const
{
    return framework::SearchPredicate(operador, valor);
}

void TF_PesquisaGlobal5Report::reiniciaParametros() { parametrosPesquisa = TParametrosPesquisa(); }

void TF_PesquisaGlobal5Report::montaConsulta()
{
    // Written from scratch on each search, which drops the old condition together with the
    // activity line that pesquisa adds at the end. ReplaceSearchCondition alone would leave that
    // line, and a second one would join it.
    rtl::TStringList linhas;
    linhas.Add("SELECT T.*  FROM (");
    linhas.Add(parametrosPesquisa.Sql);
    linhas.Add(") T ");
    linhas.Add(framework::kWhereMarker);
    linhas.Add(framework::kOrderByMarker);
    Query->Close();
    Query->SQL().Assign(linhas);
}

// ---------------------------------------------------------------- Open

std::unique_ptr<rtl::TStringList> TF_PesquisaGlobal5Report::Open()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    // Closes the query on each way out, after resultado has read the rows it needs.
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{*Query};
    try {
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->SetVisible(multipla);
        grdColunSelecionado->SetVisible(multipla);

        // A caller that names no activity field still gets the filter when the SQL mentions ATIVO,
        // in upper or lower case.
        if (p.nomeCampoAtivo.empty() && rtl::UpperCase(p.Sql).find("ATIVO") != std::string::npos)
            p.nomeCampoAtivo = "ATIVO";
        const bool ativo = !p.nomeCampoAtivo.empty();
        pnlAtivo->SetVisible(ativo);
        grdAtivo->SetFieldName(ativo ? p.nomeCampoAtivo : std::string());
        // Hiding the boxes does not switch the filter off: the panel stays visible and FormShow
        // checks Ativos, so the searches ask for active rows only.
        if (ativo)
            for (ui::CheckBox* c : {chkAtivos, chkInativos}) c->SetVisible(!p.EscondeCheckAtivoInativo);

        montaConsulta();
        // Opened without a condition to learn the columns; the rows shown come from the search
        // FormShow runs.
        Query->Open();

        // The query's columns go to the grid's in order, after the check box without multiple choice.
        std::vector<std::string> colunas;
        // With multiple choice SEL has to be the SQL's first column, as field 0 then goes to the
        // check box column. Otherwise field 0 goes to grid column 1: CODIGO, NOME, ATIVO fill
        // columns 1, 2 and 3.
        const int desvio = multipla ? 0 : 1;
        if (Query->FieldCount() + desvio > kColunas)
            throw rtl::Exception("a consulta tem " + std::to_string(Query->FieldCount()) +
                                 " colunas e a pesquisa mostra no máximo " + std::to_string(kColunas - desvio) +
                                 (multipla ? " (SEL incluída)" : ""));
        if (!multipla) grdColunSelecionado->SetFieldName("");
        for (int i = 0; i < Query->FieldCount(); ++i) {
            colunas.push_back(Query->Fields(i).FieldName());
            Coluna(i + desvio).SetFieldName(colunas.back());
        }
        // Clears the field names an earlier Open may have left in the columns this query does not
        // reach.
        for (int i = Query->FieldCount() + desvio; i < kColunaAtivo; ++i) Coluna(i).SetFieldName("");

        auto nomeIgual = [](const std::string& nome) {
            return [nome](const std::string& c) { return rtl::UpperCase(c) == nome; };
        };
        if (ativo) std::erase_if(colunas, nomeIgual(p.nomeCampoAtivo));
        // One past the last grid column to show. For CODIGO, NOME, ATIVO without multiple choice
        // two names remain and n is 3, so columns 1 and 2 are shown and the activity field in 3 is
        // hidden; for this it has to come last in the SQL.
        const int n = int(colunas.size()) + desvio;
        for (int i = 1; i < kColunaAtivo; ++i) Coluna(i).SetVisible(i < n);

        // Many columns are sized to what they show; a few share the grid's width.
        const int largura = std::max(cxGrid1->Width(), 320);
        // At least 1 because it is a divisor below; n - 1 is 0 when SEL is the only column.
        const int visiveis = std::max(n - 1, 1);
        for (int i = 1; i < std::min(n, kColunaAtivo); ++i) {
            ui::GridColumn& c = Coluna(i);
            int w = largura / visiveis - 4;
            if (colunas.size() > 3) {
                const db::Field* f = c.Field();
                size_t texto = f ? f->DisplayLabel().size() : 4;
                for (int r = 0; f && r < std::min(Query->FetchedRowCount(), 50); ++r)
                    texto = std::max(texto, Query->RowDisplayText(r, f->Index()).size());
                // About 7 pixels a character plus 12: ten characters give 82, and the clamp keeps
                // this width between 40 and 292. At most 50 fetched rows are measured, so a longer
                // text further down does not widen the column.
                w = int(std::clamp<size_t>(texto, 4, 40)) * 7 + 12;
            }
            c.SetWidth(i == 1 ? std::max(w, 50) : w);
        }

        // SEL is dropped only now because n and the width rule above count it. DefaultField
        // therefore counts without it: with SEL, CODIGO, NOME, 1 selects CODIGO.
        std::erase_if(colunas, nomeIgual("SEL"));
        ComboBox1->SetItems(colunas);
        ComboBox1->SetItemIndex(p.DefaultField.toInt() - 1);
        ComboBox2->SetItemIndex(p.DefaultOperator.toInt() - 1);

        const bool aceito = ShowModal() == ui::mrOk;
        std::unique_ptr<rtl::TStringList> lista;
        // Read before the reset, since resultado needs the parameters. A cancel returns a null
        // pointer, while OK on an empty query returns a list with nothing in it.
        if (aceito) lista = resultado();
        reiniciaParametros();
        return lista;
    } catch (const rtl::EAbort&) {
        reiniciaParametros();
        throw;
    } catch (const std::exception& e) {
        // A query the dialog cannot show must not look like a person's Cancel.
        reiniciaParametros();
        throw rtl::Exception(std::string("A pesquisa não pôde ser aberta: ") + e.what());
    }
}

std::unique_ptr<rtl::TStringList> TF_PesquisaGlobal5Report::resultado()
{
    auto lista = std::make_unique<rtl::TStringList>();
    db::Query& q = *Query;
    auto linhaInteira = [&] {
        for (int i = 0; i < q.FieldCount(); ++i) lista->Add(TextoDe(q.Fields(i)));
    };
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        if (!q.IsEmpty()) linhaInteira();
        return lista;
    }
    // One row needs no mark: the whole row is returned, SEL included, and not just its ResultField
    // value as below.
    if (q.RecordCount() == 1) {
        q.First();
        linhaInteira();
        return lista;
    }
    // Used as a field index from 0; with SEL as field 0, a ResultField of 1 means the first column
    // after it.
    const int coluna = parametrosPesquisa.ResultField.toInt();
    db::Field& sel = q.FieldByName("SEL");
    for (q.First(); !q.Eof(); q.Next())
        if (sel.AsInteger() == 1) lista->Add(TextoDe(q.Fields(coluna)));
    return lista;
}

// ---------------------------------------------------------------- search

void TF_PesquisaGlobal5Report::pesquisa(bool aoMostrar)
{
    ui::HourGlass ampulheta;
    // Tested before the query is touched, so the rows already shown stay as they are.
    if (pnlAtivo->Visible() && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    montaConsulta();
    framework::ReplaceSearchCondition(
        Query->SQL(),
        framework::SearchConditionLine(ComboBox1->Text(), framework::SearchCaseOf(*RadioMaiuscula, *RadioMinuscula),
                                       ComboBox2->Text(), Word_Search->Text()));
    if (pnlAtivo->Visible()) {
        // After the ORDER BY marker, a comment, the line still continues the condition.
        const std::string& campo = parametrosPesquisa.nomeCampoAtivo;
        // With Ativos alone the statement ends in the typed condition, the marker and the activity
        // field = 1. With both boxes checked there is nothing to restrict.
        if (chkAtivos->Checked() && !chkInativos->Checked()) Query->SQL().Add(" AND " + campo + " = 1 ");
        else if (chkInativos->Checked() && !chkAtivos->Checked()) Query->SQL().Add(" AND " + campo + " = 0 ");
        else Query->SQL().Add("");
    }
    Query->Open();
    // A single hit is the answer, except in the search that runs on showing.
    if (!aoMostrar && framework::SingleHit(*Query)) B_OK->Click();
}

// Also reached from F3, Enter in the text box and the activity boxes, so each of these can accept
// a single hit.
void TF_PesquisaGlobal5Report::B_LocalizaClick(ui::Component*) { pesquisa(false); }

void TF_PesquisaGlobal5Report::Word_SearchChange(ui::Component*)
{
    B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

// ---------------------------------------------------------------- marking

void TF_PesquisaGlobal5Report::marca(int (*novo)(int atual))
{
    // The marks go through the dataset row by row, so the cursor travels over the whole query and
    // is put back at the end. novo gets the old value of SEL and returns the new one.
    db::Query& q = *Query;
    if (!q.Active()) q.Open();
    if (q.IsEmpty()) return;
    const int atual = q.RecNo();
    db::Field& sel = q.FieldByName("SEL");
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        sel.setAsInteger(novo(int(sel.AsInteger())));
        q.Post();
    }
    q.setRecNo(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(ui::Component*)
{
    marca([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(ui::Component*)
{
    marca([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(ui::Component*)
{
    // 1 - 0 gives 1 and 1 - 1 gives 0, so this relies on SEL holding just 0 or 1.
    marca([](int atual) { return 1 - atual; });
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick(ui::Component*)
{
    db::Query& q = *Query;
    if (!q.Active() || q.IsEmpty()) return;
    // Adds the row to those already marked instead of replacing them, because resultado goes by
    // SEL when there are several rows.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        if (q.State() != db::DataSetState::Edit) q.Edit();
        q.FieldByName("SEL").setAsInteger(1);
        q.Post();
    }
    B_OK->Click();
}

// ---------------------------------------------------------------- show, accept, painting

void TF_PesquisaGlobal5Report::FormShow(ui::Component*)
{
    // Text left from an earlier search stays and takes part in the search below; being selected,
    // it is replaced by the first key typed.
    Word_Search->SetFocus();
    Word_Search->SelectAll();
    ajustandoAtivos_ = true;
    chkInativos->SetChecked(false);
    chkAtivos->SetChecked(true);
    ajustandoAtivos_ = false;
    pesquisa(true);
}

void TF_PesquisaGlobal5Report::B_OKClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal5Report::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(ui::Component*, const ui::DrawCellInfo& Info,
                                                                 ui::CellStyle& Style)
{
    db::Query& q = *Query;
    // The current row is settled first, so its colours win over the activity colours.
    if (Info.row == q.CurrentRow()) {
        Style.font = Qt::white;
        Style.background = kFundoSelecionado;
        return;
    }
    // Without an activity filter the text is black. With one, only rows whose flag displays as 1
    // are black; 0, an empty value or no bound field gives red.
    bool preto = !pnlAtivo->Visible();
    if (!preto)
        if (const db::Field* f = grdAtivo->Field()) preto = q.RowDisplayText(Info.row, f->Index()) == "1";
    Style.font = preto ? QColor(Qt::black) : QColor(Qt::red);
}
