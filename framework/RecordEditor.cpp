#include "framework/RecordEditor.h"

#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"

#include "ui/application.h"
#include "ui/dbgrid.h"
#include "ui/desktop.h"

#include "rtl/errors.h"
#include "rtl/scope.h"

#include <memory>
#include <string_view>
#include <unordered_set>

namespace framework {

DireitosRegistro LeDireitosRegistro()
{
    auto q = std::make_unique<db::Query>(kDatabaseName);
    q->SQL().Add("SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) "
                 "NO_UPDATE, NVL(vorda.pkg_vorda.get_NO_DELETE,0) NO_DELETE from DUAL");
    q->Open();
    auto negado = [&](const char* coluna) {
        const db::Field& f = q->FieldByName(coluna);
        return !f.IsNull() && f.AsFloat() == 1.0;
    };
    DireitosRegistro d;
    d.NO_Insert = negado("NO_INSERT");
    d.NO_Update = negado("NO_UPDATE");
    d.NO_Delete = negado("NO_DELETE");
    return d;
}

ui::SpeedButton* BotaoBarra(ui::Component* owner, ui::ToolBar* bar, const char* name, const char* caption,
                            const char* hint, ui::Glyph glyph)
{
    auto* b = new ui::SpeedButton(owner, bar, name, caption);
    b->SetHint(hint);
    b->SetFlat(true);
    b->SetGlyph(ui::GlyphIcon(glyph));
    b->SetGlyphTop(true);
    b->SetFontBold(true);
    b->SetFontColor(ui::clNavy());
    b->SetBounds(b->Left(), 0, bar->ButtonWidth, bar->ButtonHeight);
    return b;
}

ui::Bevel* DivisorBarra(ui::Component* owner, ui::ToolBar* bar, const char* name)
{
    auto* d = new ui::Bevel(owner, bar, name);
    d->SetShape(ui::Bevel::Shape::LeftLine);
    d->SetBounds(d->Left(), 0, 8, bar->ButtonHeight);
    return d;
}

void EnterPassaAdiante(ui::Form& form, ui::KeyChar& Key, bool memoKeepsEnter)
{
    if (Key != 13) return;
    ui::Control* active = form.ActiveControl();
    if (active && active->InheritsFrom("TDBGrid")) {
        // Enter walks the grid's columns and wraps; the grid still gets the key.
        if (auto* grid = dynamic_cast<ui::ColumnCursor*>(active)) {
            const int next = grid->SelectedIndex() + 1;
            grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        }
        return;
    }
    if (memoKeepsEnter && active && active->InheritsFrom("TCustomMemo")) return;
    Key = 0;
    form.SelectNext(active, true, true);
}

namespace {

db::Query* ConsultaDaGrade(const ui::Control* c)
{
    ui::DataSource* ds = nullptr;
    if (auto* g = dynamic_cast<const ui::DBGrid*>(c)) ds = g->GetDataSource();
    else if (auto* x = dynamic_cast<const ui::CxGrid*>(c)) ds = x->GetDataSource();
    return ds ? ds->DataSet() : nullptr;
}

} // namespace

db::Query& ConsultaDaColuna(const ui::GridColumn& Column)
{
    if (db::Query* q = ConsultaDaGrade(Column.Grid())) return *q;
    throw rtl::Exception("A coluna \"" + Column.FieldName() + "\" não pertence a uma grade ligada a uma consulta.");
}

} // namespace framework

namespace {

db::Database& BaseDe(db::Query& q)
{
    if (db::Database* d = q.DatabaseComponent()) return *d;
    if (db::Database* d = db::Database::find(q.DatabaseName())) return *d;
    throw db::EDatabaseError("Database '" + q.DatabaseName() + "' not found");
}

bool EmEdicao(const db::Query* q)
{
    return q && (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert);
}

// Runs fn and drops what it raises: the clean-up after a failure must not hide the failure.
template <class F>
void SemFalhar(F&& fn)
{
    try {
        fn();
    } catch (...) {}
}

// Runs fn, then depois. When fn fails depois still runs, and what depois raises then is
// dropped: the first failure is the one reported. (depois may raise, so no scope guard.)
template <class F, class G>
void DepoisSempre(F&& fn, G&& depois)
{
    try {
        fn();
    } catch (...) {
        SemFalhar(depois);
        throw;
    }
    depois();
}

// Runs fn with the bound controls quiet: they hear one reset afterwards instead of each
// change, so that a data grid does not follow a row while the query is still moving it.
// Waking the controls may raise, as their reload does, so no scope guard.
template <class F>
void ControlesQuietos(db::Query& q, F&& fn)
{
    q.DisableControls();
    try {
        fn();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
}

// Cancels the record being edited or inserted, the controls quiet.
void CancelaEdicao(db::Query& q)
{
    if (EmEdicao(&q)) ControlesQuietos(q, [&] { q.Cancel(); });
}

} // namespace

namespace framework {

RecordEditor::RecordEditor(ui::Component* owner, const Dicas& dicas) : TF_Global_Form5(owner)
{
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    SetPosition(ui::Position::ScreenCenter);
    KeyPreview = true;

    B_Novo = BotaoBarra(this, ToolBar1, "B_Novo", "&Novo", dicas.novo, ui::Glyph::New);
    B_Grava = BotaoBarra(this, ToolBar1, "B_Grava", "&Grava", dicas.grava, ui::Glyph::Save);
    Template_Separator1 = DivisorBarra(this, ToolBar1, "Template_Separator1");
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", dicas.sair, ui::Glyph::Close);
    Template_Separator2 = DivisorBarra(this, ToolBar1, "Template_Separator2");
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", ui::MakeShortCut(ui::VK_INSERT, 0),
                            [this](ui::Component* s) { Novo1Click(s); });
    Grava1 = PopupMenu1->Add("Grava1", "&Grava", ui::MakeShortCut('S', ui::ssCtrl),
                             [this](ui::Component* s) { Grava1Click(s); });
    N1 = PopupMenu1->AddSeparator("N1");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", ui::MakeShortCut(ui::VK_ESCAPE, 0),
                            [this](ui::Component* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Adiciona1 = PopupMenu2->Add("Adiciona1", "&Adiciona", ui::MakeShortCut(ui::VK_INSERT, 0));
    Modifica1 = PopupMenu2->Add("Modifica1", "&Modifica", dicas.modifica);
    Exclui1 = PopupMenu2->Add("Exclui1", "&Exclui", ui::MakeShortCut(ui::VK_DELETE, ui::ssCtrl));

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnActivate = [this](ui::Component* s) { FormActivate(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { FormKeyPress(s, k); };
}

// ---------------------------------------------------------------- rights

void RecordEditor::leDireitos()
{
    const DireitosRegistro d = LeDireitosRegistro();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    direitosLidos_ = true;
}

// A derived form that saves without a record operation first still meets the rights.
void RecordEditor::garanteDireitos()
{
    if (!direitosLidos_) leDireitos();
}

void RecordEditor::recusa(const char* texto)
{
    ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
    rtl::Abort();
}

void RecordEditor::exigeDireitoGravar()
{
    garanteDireitos();
    if (MainTable->State() == db::DataSetState::Insert) {
        if (NO_Insert) recusa(kSemDireitoIncluir);
    } else if ((MainTable->State() == db::DataSetState::Edit || MainTable->UpdatesPending()) && NO_Update) {
        recusa(kSemDireitoAlterar);
    }
}

// ---------------------------------------------------------------- record operations

void RecordEditor::mostraSobre(db::Query& MTable)
{
    DepoisSempre([&] { ShowModal(); }, [&] { CancelaEdicao(MTable); });
}

void RecordEditor::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    // Only the show handler comes back here; the controls stay as the session left them.
    if (!OnShow && !SavedObjects.empty()) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    mostraSobre(MTable);
}

void RecordEditor::mostraParaConsulta(db::Query& MTable, const std::function<void()>& depois)
{
    MainTable = &MTable;
    const db::DataSetState antes = MTable.State();
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    auto fim = [&] {
        depois();
        // A change typed during a look must not stay behind in the list's query.
        if (antes == db::DataSetState::Browse) CancelaEdicao(MTable);
    };
    DepoisSempre([&] { ShowModal(); }, fim);
}

void RecordEditor::exclui(db::Query& MTable, bool Pergunta, int Retorno, const std::string& pergunta)
{
    if (!Pergunta && Retorno != ui::mrYes) return;
    leDireitos();
    if (NO_Delete) recusa(kSemDireitoExcluir);
    if (Pergunta) Retorno = ui::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYesNo);
    if (Retorno != ui::mrYes) return;
    MainTable = &MTable;
    db::Database& base = BaseDe(MTable);
    if (!base.InTransaction()) base.StartTransaction();
    try {
        MTable.Delete();
        MTable.ApplyUpdates();
        if (OnCommit) OnCommit(1);
        if (base.InTransaction()) base.Commit();
    } catch (...) {
        SemFalhar([&] {
            if (base.InTransaction()) base.Rollback();
        });
        SemFalhar([&] { Cancela(); });
        throw;
    }
    MTable.CommitUpdates();
}

void RecordEditor::insere()
{
    garanteDireitos();
    if (NO_Insert) recusa(kSemDireitoIncluir);
    MainTable->Insert();
}

void RecordEditor::Altera() { MainTable->Edit(); }

void RecordEditor::salva()
{
    if (!MainTable) throw rtl::Exception("Não há registro para gravar.");
    exigeDireitoGravar();
    db::Database& base = BaseDe(*MainTable);
    const bool novo = MainTable->State() == db::DataSetState::Insert;
    if (!base.InTransaction()) base.StartTransaction();
    bool postado = false;
    std::vector<rtl::Variant> valores;
    try {
        if (EmEdicao(MainTable)) MainTable->Post();
        postado = true;
        if (novo)
            for (int i = 0; i < MainTable->FieldCount(); ++i) valores.push_back(MainTable->Fields(i).Value());
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(0);
        if (base.InTransaction()) base.Commit();
    } catch (...) {
        SemFalhar([&] {
            if (base.InTransaction()) base.Rollback();
        });
        // Back to editing so the person can correct it; a new record stays a new record, so that
        // leaving without saving drops it instead of leaving it in the cache.
        SemFalhar([&] {
            if (novo && postado) voltaInclusao(valores);
            else Altera();
        });
        throw;
    }
    MainTable->CommitUpdates();
}

// The new record was posted to the cache but not saved: take it out of the cache and insert it
// again with the same values. The query's events stay quiet: for the derived form nothing new
// happens to the record.
void RecordEditor::voltaInclusao(const std::vector<rtl::Variant>& valores)
{
    db::Query& q = *MainTable;
    db::Query::Event* eventos[] = {&q.BeforeInsert, &q.AfterInsert, &q.OnNewRecord, &q.BeforeDelete,
                                   &q.AfterDelete,  &q.AfterScroll, &q.AfterCancel};
    std::vector<db::Query::Event> guardados;
    guardados.reserve(std::size(eventos)); // no allocation between taking the events and keeping them
    for (auto* e : eventos) guardados.push_back(std::exchange(*e, nullptr));
    // The bound controls see one reset instead of a removal and an insertion of the same row.
    ControlesQuietos(q, [&] {
        // Back before the controls wake up, whichever way this ends.
        const rtl::ScopeExit devolveEventos([&]() noexcept {
            for (size_t i = 0; i < guardados.size(); ++i) *eventos[i] = std::move(guardados[i]);
        });
        const bool ultima = q.AllRowsFetched() && q.CurrentRow() == q.FetchedRowCount() - 1;
        q.Delete(); // never reached the database: it only leaves the cache
        if (ultima) q.Append();
        else q.Insert();
        for (int i = 0; i < q.FieldCount() && size_t(i) < valores.size(); ++i) {
            if (valores[size_t(i)].isNull()) continue;
            db::Field& f = q.Fields(i);
            const rtl::ScopeExit somenteLeitura([&f, ro = f.ReadOnly()]() noexcept { f.setReadOnly(ro); });
            f.setReadOnly(false);
            f.setValue(valores[size_t(i)]);
        }
    });
}

void RecordEditor::Cancela()
{
    // As in CancelaEdicao: the controls hear one reset, not the removal of a new row.
    ControlesQuietos(*MainTable, [&] { MainTable->CancelUpdates(); });
}

void RecordEditor::ExecutaOnExit()
{
    ui::Control* V = ActiveControl();
    ui::NotifyEvent saida;
    if (V && V->InheritsFrom("TDBEdit")) saida = std::exchange(V->OnExit, nullptr);
    auto devolve = [&] {
        if (!V) return;
        if (saida) V->OnExit = saida;
        if (V->CanFocus()) SetActiveControl(V);
    };
    DepoisSempre(
        [&] {
            SetActiveControl(nullptr); // the control hands its text to the field
            if (saida) saida(V);
        },
        devolve);
}

// ---------------------------------------------------------------- read-only session

void RecordEditor::encerraSessaoSomenteLeitura()
{
    std::unordered_set<const ui::Component*> vivos;
    for (int i = 0; i < ComponentCount(); ++i) vivos.insert(Components(i));
    for (size_t i = 0; i < SavedObjects.size(); ++i) {
        const TSavedObject& s = SavedObjects[i];
        if (i == 0) {
            OnShow = s.OnShow;
            continue;
        }
        if (!vivos.count(s.SavedObject)) continue; // freed since
        if (s.SavedClass == "TSpeedButton") {
            if (auto* c = dynamic_cast<ui::Control*>(s.SavedObject)) c->SetEnabled(s.Enabled);
        } else if (s.SavedClass == "TMenuItem") {
            if (auto* m = dynamic_cast<ui::MenuItem*>(s.SavedObject)) m->SetEnabled(s.Enabled);
        } else if (s.SavedClass == "TDBGrid") {
            if (auto* g = dynamic_cast<ui::DBGrid*>(s.SavedObject)) g->SetReadOnly(s.ReadOnly);
        }
    }
    SavedObjects.clear();
    SaveObjectsNow = false;
}

void RecordEditor::FormActivate(ui::Component*)
{
    if (!SaveObjectsNow) return;
    // A session still running keeps the states it saved first: saving the disabled ones again
    // would leave the controls disabled after the session ends.
    std::unordered_set<const ui::Component*> guardados;
    for (size_t i = 1; i < SavedObjects.size(); ++i) guardados.insert(SavedObjects[i].SavedObject);
    if (SavedObjects.empty()) {
        TSavedObject show;
        show.OnShow = OnShow;
        SavedObjects.push_back(std::move(show));
    } else if (OnShow) {
        SavedObjects[0].OnShow = OnShow;
    }
    OnShow = nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        ui::Component* c = Components(i);
        const std::string_view classe = c->ClassName();
        const bool novo = !guardados.count(c);
        TSavedObject s;
        s.SavedObject = c;
        s.SavedClass = std::string(classe);
        if (classe == "TSpeedButton" && c != B_Sair) {
            auto* b = dynamic_cast<ui::Control*>(c);
            if (!b) continue;
            s.Enabled = b->Enabled();
            b->SetEnabled(false);
        } else if (classe == "TMenuItem" && c != Sair1) {
            auto* m = dynamic_cast<ui::MenuItem*>(c);
            if (!m) continue;
            s.Enabled = m->Enabled();
            m->SetEnabled(false);
        } else if (classe == "TDBGrid") {
            auto* g = dynamic_cast<ui::DBGrid*>(c);
            if (!g) continue;
            s.ReadOnly = g->ReadOnly();
            g->SetReadOnly(true);
        } else {
            continue;
        }
        if (novo) SavedObjects.push_back(std::move(s));
    }
    SaveObjectsNow = false;
}

// ---------------------------------------------------------------- handlers

void RecordEditor::B_SairClick(ui::Component*) { Close(); }

void RecordEditor::Novo1Click(ui::Component*) { B_Novo->Click(); }
void RecordEditor::Grava1Click(ui::Component*) { B_Grava->Click(); }
void RecordEditor::Sair1Click(ui::Component*) { B_Sair->Click(); }

void RecordEditor::FormKeyPress(ui::Component*, ui::KeyChar& Key) { EnterPassaAdiante(*this, Key, true); }

void RecordEditor::perguntaAoFechar(ui::CloseAction& Action, const std::string& pergunta, bool executaOnExit)
{
    if (!MainTable) return;
    // A read-only session asks nothing; a new record of a user who may insert is asked about
    // even without the update right, or it would be lost unasked.
    const bool novo = MainTable->State() == db::DataSetState::Insert;
    if (NO_Update && !(novo && !NO_Insert)) return;
    if (executaOnExit && EmEdicao(MainTable)) ExecutaOnExit();
    if (!MainTable->CachedUpdates() || !(MainTable->UpdatesPending() || RegistroAlterado(MainTable))) return;
    const int r = ui::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYesNoCancel);
    if (r == ui::mrYes) {
        const rtl::ScopeFail fica([&]() noexcept { Action = ui::CloseAction::None; });
        GravaRegistro();
    } else if (r == ui::mrNo) {
        Cancela();
    } else {
        Action = ui::CloseAction::None;
    }
}

} // namespace framework
