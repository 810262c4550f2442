// The base detail form on a real host database (fresh in-memory per test) and real widgets
// (offscreen): the record operations on the list's query, the save and delete protocol with
// failures forced by triggers, the read-only session, the close question and the rights.
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "last_message.h"
#include "teste_base.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "db/errors.h"
#include "ui/dbcontrols.h"
#include "ui/dbgrid.h"
#include "ui/lang.h"

#include "rtl/errors.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Exercises the base detail form together with a list form that owns the query both of them work
// on. The fixture creates a two-row table whose triggers can be told to fail, shows the list and
// builds the detail form on the list's data source. A test scripts the user with desk->OnModal and
// desk->AnswerMessage before it calls NovoRegistro, AlteraRegistro, ConsultaRegistro or
// ExcluiRegistro, since those calls return after the form or question is done. Results are checked
// on three levels: the dataset's state and cache, the open transaction, and the rows in the table.
const std::string kFalha = "Falha forçada ao gravar";

class TF_TesteLista : public TF_EntryGrid5 {
public:
    explicit TF_TesteLista(ui::Component* owner) : TF_EntryGrid5(owner)
    {
        SetName("F_TesteLista");
        SetCaption("Cadastro de Teste");
        UsaTabelaDeTeste(*this);
        // The key is given as soon as an insert begins, not at the save, so a dropped new record
        // still uses up a number: the first is 100, the next 101.
        MainTable->OnNewRecord = [this](db::Query& q) { q.FieldByName("ID").setAsInteger(proximoId++); };
    }
    int proximoId = 100;
};

// Holds one control of each kind that the sessions treat differently: data-aware edits, which stay
// editable in a read-only session, a memo that keeps Enter for itself, a grid that turns
// read-only, and a button that starts disabled.
class TF_TesteDetalhe : public TF_DetailGrid5 {
public:
    TF_TesteDetalhe(ui::Component* owner, ui::DataSource* ds) : TF_DetailGrid5(owner)
    {
        SetName("F_TesteDetalhe");
        SetCaption("Detalhe de Teste");
        SetClientSize(480, 320);
        edtNome = new ui::DBEdit(this, this, "edtNome");
        edtNome->SetBounds(12, 50, 200, 21);
        edtNome->SetDataSource(ds);
        edtNome->SetDataField("NOME");
        edtValor = new ui::DBEdit(this, this, "edtValor");
        edtValor->SetBounds(220, 50, 100, 21);
        edtValor->SetDataSource(ds);
        edtValor->SetDataField("VALOR");
        memObs = new ui::Memo(this, this, "memObs");
        memObs->SetBounds(12, 80, 300, 60);
        grdFilhos = new ui::DBGrid(this, this, "grdFilhos");
        grdFilhos->SetBounds(12, 150, 400, 120);
        // The grid shows the same rows as the edits; the test for title clicks gives it a query of
        // its own.
        grdFilhos->SetDataSource(ds);
        grdFilhos->AddColumn("ID", "Código");
        grdFilhos->AddColumn("NOME", "Nome");
        btnExtra = new ui::SpeedButton(this, ToolBar1, "btnExtra", "E&xtra");
        btnExtra->SetEnabled(false); // designed disabled: must come back disabled
        // ToolBarMenusAndTexts expects FirstTabField to be this edit, and a new record must open
        // with the focus on it.
        SetActiveControl(edtNome);
        // Counts the showings and passes on to FormShow, which this assignment would otherwise cut
        // off. The read-only tests also look at whether OnShow is set, because such a session
        // clears it.
        OnShow = [this](ui::Component* s) {
            ++mostras;
            FormShow(s);
        };
    }
    ui::DBEdit* edtNome;
    ui::DBEdit* edtValor;
    ui::Memo* memObs;
    ui::DBGrid* grdFilhos;
    ui::SpeedButton* btnExtra;
    int mostras = 0;
};

class DetailGrid : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // The triggers read teste_falha each time a row is written, so one flag turns failures on
        // and off in the middle of a test. RAISE(ABORT) undoes the failing statement but leaves
        // the transaction open in SQLite, so ending it is up to the form.
        conn->execScript(
            "CREATE TABLE vorda_pec.teste_base (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER);"
            "CREATE TABLE vorda_pec.teste_falha (ativo NUMBER);"
            "INSERT INTO vorda_pec.teste_falha VALUES (0);"
            "CREATE TRIGGER vorda_pec.teste_base_i BEFORE INSERT ON teste_base WHEN (SELECT ativo FROM teste_falha) = 1"
            " BEGIN SELECT RAISE(ABORT, '" +
            kFalha +
            "'); END;"
            "CREATE TRIGGER vorda_pec.teste_base_u BEFORE UPDATE ON teste_base WHEN (SELECT ativo FROM teste_falha) = 1"
            " BEGIN SELECT RAISE(ABORT, '" +
            kFalha +
            "'); END;"
            "CREATE TRIGGER vorda_pec.teste_base_d BEFORE DELETE ON teste_base WHEN (SELECT ativo FROM teste_falha) = 1"
            " BEGIN SELECT RAISE(ABORT, '" +
            kFalha +
            "'); END;"
            "INSERT INTO vorda_pec.teste_base VALUES (1, 'ANA', 10);"
            "INSERT INTO vorda_pec.teste_base VALUES (2, 'BEATRIZ', 20);");
        lista = ui::CreateForm<TF_TesteLista>(&ui::App());
        ShowActive(lista);
        // The list is the owner of the detail form and supplies its data source, so it has to
        // exist first. q is just another name for the list's MainTable.
        det = ui::CreateForm<TF_TesteDetalhe>(lista, lista->DS_MainTable);
        q = lista->MainTable;
    }
    void falhar(bool sim) { conn->exec("UPDATE vorda_pec.teste_falha SET ativo = ?1", {rtl::Variant(sim ? 1 : 0)}); }
    // The arguments are refusals, not permissions: direitos(0, 1, 0) takes away the update right
    // and leaves insert and delete. The old rows are removed first, so the '*' row is the one
    // left. A form does not notice the change until it reads the rights again.
    void direitos(int ins, int upd, int del)
    {
        conn->exec("DELETE FROM vorda.hostdb_direito");
        conn->exec(
            "INSERT INTO vorda.hostdb_direito (usuario, no_insert, no_update, no_delete) VALUES ('*', ?1, ?2, ?3)",
            {rtl::Variant(ins), rtl::Variant(upd), rtl::Variant(del)});
    }
    // Goes past the dataset to the table, which tells a saved value from one that is merely typed
    // or cached.
    std::string nomeNoBanco(int id)
    {
        return conn->selectValue("SELECT nome FROM vorda_pec.teste_base WHERE id = ?1", {rtl::Variant(id)}).toString();
    }
    int64_t linhasNoBanco() { return conn->selectValue("SELECT count(*) FROM vorda_pec.teste_base").toInt64(); }
    // Looks for a part of the message, since the database layer may put more text around the
    // trigger's own.
    bool achou(const std::string& texto)
    {
        for (const auto& e : errors)
            if (e.find(texto) != std::string::npos) return true;
        return false;
    }
    // Types into a data-aware edit as a person does: focus, text; the field gets it on leaving.
    static void digita(ui::DBEdit* e, const std::string& texto)
    {
        e->SetFocus();
        e->SetText(texto);
    }
    static void clica(ui::SpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    TF_TesteLista* lista = nullptr;
    TF_TesteDetalhe* det = nullptr;
    db::Query* q = nullptr;
};

// ---------------------------------------------------------------- layout

TEST_F(DetailGrid, ToolBarMenusAndTexts)
{
    EXPECT_EQ(det->B_Novo->Caption(), "&Novo");
    EXPECT_EQ(det->B_Novo->Hint(), "Gravar e inserir um registro");
    EXPECT_EQ(det->B_Grava->Caption(), "&Grava");
    EXPECT_EQ(det->B_Grava->Hint(), "Gravar e fechar a tela");
    EXPECT_EQ(det->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(det->B_Sair->Hint(), "Fechar a janela");
    EXPECT_LT(det->B_Novo->Left(), det->B_Grava->Left());
    EXPECT_LT(det->B_Grava->Left(), det->B_Sair->Left());
    EXPECT_TRUE(det->KeyPreview);
    EXPECT_EQ(det->GetPopupMenu(), det->PopupMenu1);
    struct M {
        ui::MenuItem* m;
        const char* caption;
        const char* atalho;
    };
    // Novo1 and Adiciona1 share Ins, and the separator N1 is listed with an empty shortcut.
    const M itens[] = {{det->Novo1, "&Novo", "Ins"},
                       {det->Grava1, "&Grava", "Ctrl+S"},
                       {det->N1, "-", ""},
                       {det->Sair1, "&Sair", "Esc"},
                       {det->Adiciona1, "&Adiciona", "Ins"},
                       {det->Modifica1, "&Modifica", "Enter"},
                       {det->Exclui1, "&Exclui", "Ctrl+Del"}};
    for (const M& i : itens) {
        EXPECT_EQ(i.m->Caption(), i.caption);
        EXPECT_EQ(i.m->GetShortCut(), ui::TextToShortCut(i.atalho)) << i.caption;
    }
    const char* ids0[] = {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"};
    const char* ids1[] = {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                          "Do you save record?"};
    // Languages count from 1 and the arrays from 0, so language 3 is compared with element 2, the
    // English text.
    for (int l = 1; l <= 3; ++l) {
        ui::LangDispatcher::Main().SetActiveLanguage(l);
        EXPECT_EQ(det->siLang_F_DetailGrid5->GetText("IDS_0"), ids0[l - 1]);
        EXPECT_EQ(det->siLang_F_DetailGrid5->GetText("IDS_1"), ids1[l - 1]);
    }
    // The dispatcher is reached through a static call and outlives this form, so language 1 is set
    // again for the tests that follow.
    ui::LangDispatcher::Main().SetActiveLanguage(1);
    EXPECT_EQ(det->FirstTabField, det->edtNome);
    ASSERT_TRUE(det->OnCommit);
    det->OnCommit(0); // the default does nothing
}

// ---------------------------------------------------------------- save

TEST_F(DetailGrid, NewRecordSavedCommitsAndClearsTheCache)
{
    bool ativo = false, emTransacao = false;
    // OnCommit gets 0 for a save and 1 for a delete. It runs while the transaction is still open,
    // so what a derived form writes here is committed or rolled back together with the record.
    det->OnCommit = [&](int tipo) {
        EXPECT_EQ(tipo, 0);
        emTransacao = database->InTransaction();
        ativo = true;
    };
    desk->OnModal([&](ui::Form&) {
        EXPECT_EQ(q->State(), db::DataSetState::Insert);
        EXPECT_EQ(det->ActiveControl(), det->edtNome); // the first field has the focus
        digita(det->edtNome, "CARLOS");
        digita(det->edtValor, "30");
        clica(det->B_Grava);
    });
    det->SetActiveControl(det->edtValor); // left elsewhere by an earlier session
    det->NovoRegistro(*q);
    EXPECT_TRUE(ativo);
    EXPECT_TRUE(emTransacao);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    EXPECT_EQ(conn->selectValue("SELECT valor FROM vorda_pec.teste_base WHERE id = 100").toInt64(), 30);
    // The record operation itself links the form to the query it was given; tests that call Grava
    // directly set MainTable by hand.
    EXPECT_EQ(det->MainTable, q);
    EXPECT_TRUE(desk->problems().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DetailGrid, EditSavedWithTheMenuShortcut)
{
    q->First();
    desk->OnModal([&](ui::Form&) {
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        digita(det->edtNome, "ANA MARIA");
        // The key arrives while the edit still has the focus, so the save has to bring the typed
        // text into the field before it posts.
        QTest::keyClick(det->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    det->AlteraRegistro(*q);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(database->InTransaction());
    EXPECT_TRUE(desk->problems().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DetailGrid, FailingApplyOfANewRecordKeepsItInInsertStateAndASecondSaveSucceeds)
{
    falhar(true);
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "CARLOS");
        digita(det->edtValor, "30");
        clica(det->B_Grava);
        EXPECT_TRUE(achou(kFalha));
        EXPECT_TRUE(det->Visible());
        EXPECT_FALSE(database->InTransaction());
        // The state has to stay Insert: the row is not in the table, so a retry treated as an edit
        // would update nothing.
        EXPECT_EQ(q->State(), db::DataSetState::Insert);
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), 100);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "CARLOS");
        EXPECT_EQ(q->FieldByName("VALOR").AsInteger(), 30);
        EXPECT_EQ(det->edtNome->Text(), "CARLOS");
        EXPECT_EQ(linhasNoBanco(), 2);
        // Switched off before the callback ends, because the form is still open and the next
        // queued callback presses save again.
        falhar(false);
    });
    desk->OnModal([&](ui::Form&) { clica(det->B_Grava); });
    det->NovoRegistro(*q);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(linhasNoBanco(), 3);
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    // Two original rows plus one. A failed attempt left in the cache would make it four.
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, NewRecordLeftAfterAFailedSaveLeavesNothingBehind)
{
    falhar(true);
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "CARLOS");
        clica(det->B_Grava);
        falhar(false);
    });
    // The first callback left the form open after the failed save; this one closes it, and the
    // queued No gives the record up.
    desk->OnModal([&](ui::Form&) { clica(det->B_Sair); });
    desk->AnswerMessage(ui::mrNo);
    det->NovoRegistro(*q);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 2);
    // The next save of another record does not carry the dropped one along.
    q->First();
    // A plain edit follows on the same query. If the abandoned insert were still cached, this save
    // would write it as well and the table would have 3 rows.
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Grava);
    });
    det->AlteraRegistro(*q);
    EXPECT_EQ(linhasNoBanco(), 2);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, LeavingANewRecordKeepsEveryOtherRow)
{
    // Starts the new record once from the first row and once from the last, since dropping it must
    // not take away the row that was current at the time.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(q->Locate("ID", {rtl::Variant(id)}));
        desk->OnModal([&](ui::Form&) {
            digita(det->edtNome, "CARLOS");
            // Moves the focus to the grid over the same query while the insert is open; the edit
            // hands CARLOS over as it is left.
            det->grdFilhos->SetFocus();
            clica(det->B_Sair);
        });
        desk->AnswerMessage(ui::mrNo);
        det->NovoRegistro(*q);
        EXPECT_EQ(q->State(), db::DataSetState::Browse);
        std::vector<std::string> ids;
        // Leaves the query past its last row, which does no harm because the next round begins
        // with Locate.
        for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("ID").AsString());
        EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
    }
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, FailingApplyOfAnEditKeepsTheTypedValuesInEditState)
{
    q->First();
    falhar(true);
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Grava);
        EXPECT_TRUE(achou(kFalha));
        EXPECT_FALSE(database->InTransaction());
        // The row exists and the typed value is still in the open edit, so the second save needs
        // no new typing.
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA MARIA");
        EXPECT_EQ(nomeNoBanco(1), "ANA");
        falhar(false);
    });
    desk->OnModal([&](ui::Form&) { clica(det->B_Grava); });
    det->AlteraRegistro(*q);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_TRUE(desk->problems().empty());
}

// The database in a folder, shared with another workstation's connection.
class DetailGridInAFolder : public DetailGrid {
protected:
    std::string databasePath() const override { return folder.string(); }
    // Both connections have to be closed before the folder goes: the second one here, the
    // fixture's own in the base teardown.
    void TearDown() override
    {
        other.reset();
        DetailGrid::TearDown();
        std::filesystem::remove_all(folder);
    }
    // The process id and the test's name keep runs at the same time out of each other's folder. As
    // a member with an initializer it is ready before SetUp runs.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("detail_grid_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<db::Connection> other;
};

TEST_F(DetailGridInAFolder, SaveThatWaitsPastItsLimitSaysTheRecordIsInUseAndKeepsTheTypedValues)
{
    other = db::Connection::open(folder.string());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and that lock covers the whole database.
    // The save of row 1 therefore has to wait although the other side is changing row 2.
    other->exec("BEGIN IMMEDIATE"); // another workstation in the middle of its save
    other->exec("UPDATE vorda_pec.teste_base SET valor = 21 WHERE id = 2");
    // Sets how long this connection waits for the lock; the limit must run out while the other
    // transaction is still open.
    conn->setBusyTimeout(100);
    q->First();
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Grava);
        EXPECT_TRUE(achou(db::kRegistroEmUso));
        EXPECT_TRUE(det->Visible());
        EXPECT_FALSE(database->InTransaction());
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        EXPECT_EQ(det->edtNome->Text(), "ANA MARIA");
        // Reading still works against the other connection's uncommitted write and gives the last
        // committed value.
        EXPECT_EQ(nomeNoBanco(1), "ANA");
        other->exec("COMMIT");
        clica(det->B_Grava); // the same values, once more
    });
    det->AlteraRegistro(*q);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    // The other workstation's 21 survives, so saving row 1 did not write back the old 20 of row 2.
    EXPECT_EQ(conn->selectValue("SELECT valor FROM vorda_pec.teste_base WHERE id = 2").toInt(), 21);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, FailingCommitStepRollsTheAppliedRowBack)
{
    q->First();
    int chamadas = 0;
    // Throws on the first call and passes on the second, so one handler serves both the failing
    // save and the retry.
    det->OnCommit = [&](int) {
        if (++chamadas == 1) throw rtl::Exception("Falha no passo de gravação");
    };
    // Grava is called here without showing the form, so the test does what AlteraRegistro would:
    // open the edit and set MainTable.
    q->Edit();
    q->FieldByName("NOME").setAsString("ANA MARIA");
    det->MainTable = q;
    EXPECT_THROW(det->Grava(), rtl::Exception);
    EXPECT_EQ(nomeNoBanco(1), "ANA"); // the applied update was rolled back
    EXPECT_FALSE(database->InTransaction());
    // Back in Edit and not merely rolled back: the second Grava below works without typing the
    // value again.
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    det->Grava();
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_EQ(chamadas, 2);
}

TEST_F(DetailGrid, SaveCommitsAlsoATransactionTheCallerOpened)
{
    q->First();
    // Grava finds a transaction already running. It must not fail on that, and its commit ends the
    // caller's transaction too.
    database->StartTransaction();
    q->Edit();
    q->FieldByName("NOME").setAsString("ANA MARIA");
    det->MainTable = q;
    det->Grava();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
}

TEST_F(DetailGrid, NewButtonSavesAndStartsTheNextRecordWithTheShowDefaults)
{
    desk->OnModal([&](ui::Form&) {
        // Counted from inside the first showing, so the one extra call is the show handler run
        // again for the second record.
        const int antes = det->mostras;
        digita(det->edtNome, "CARLOS");
        clica(det->B_Novo);
        EXPECT_EQ(det->mostras, antes + 1);
        EXPECT_EQ(q->State(), db::DataSetState::Insert);
        // CARLOS took 100 when the first insert began, so the record started by the button gets
        // 101.
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), 101);
        digita(det->edtNome, "DANIEL");
        clica(det->B_Grava);
    });
    det->NovoRegistro(*q);
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    EXPECT_EQ(nomeNoBanco(101), "DANIEL");
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- delete

TEST_F(DetailGrid, DeleteQuestionAndAnswerCases)
{
    // With pergunta set, the answer to the question decides and retorno is ignored; without it,
    // retorno decides and nothing may be shown. The last case proves it: retorno is No, the
    // scripted answer is Yes, and the row is deleted.
    struct Caso {
        const char* nome;
        bool pergunta;
        int retorno;
        int resposta; // scripted answer, 0 when nothing may be asked
        bool exclui;
    };
    const Caso casos[] = {
        {"no question, answer 0: nothing", false, 0, 0, false},
        {"no question, answer No: nothing", false, ui::mrNo, 0, false},
        {"no question, answer Yes: deletes", false, ui::mrYes, 0, true},
        {"question answered No", true, 0, ui::mrNo, false},
        {"question answered Yes", true, 0, ui::mrYes, true},
        {"question answered Yes, caller's answer ignored", true, ui::mrNo, ui::mrYes, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts row 1 back if the previous case deleted it and overwrites it if not, so each case
        // starts from two rows. The reopen below makes the query see it.
        conn->exec("INSERT OR REPLACE INTO vorda_pec.teste_base VALUES (1, 'ANA', 10)");
        q->Close();
        q->Open();
        desk->clear();
        // A reply is queued just for the cases that ask.
        if (c.resposta) desk->AnswerMessage(c.resposta);
        q->First();
        det->ExcluiRegistro(*q, c.pergunta, c.retorno);
        EXPECT_EQ(linhasNoBanco(), c.exclui ? 1 : 2);
        EXPECT_EQ(q->RecordCount(), c.exclui ? 1 : 2);
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_FALSE(database->InTransaction());
        if (c.pergunta) {
            ASSERT_EQ(desk->messageTexts(), std::vector<std::string>{"Deseja excluir registro?"});
            const auto& mensagem = LAST_MESSAGE(*desk);
            EXPECT_EQ(mensagem.type, ui::MsgDlgType::Confirmation);
            EXPECT_EQ(mensagem.buttons, ui::mbYesNo);
        } else {
            EXPECT_TRUE(desk->shown().empty());
        }
        EXPECT_TRUE(desk->problems().empty());
    }
}

TEST_F(DetailGrid, FailingDeleteRollsBackRestoresTheRowAndRaisesThenSucceeds)
{
    int commits = 0;
    det->OnCommit = [&](int tipo) {
        EXPECT_EQ(tipo, 1);
        EXPECT_TRUE(database->InTransaction());
        ++commits;
    };
    q->First();
    falhar(true);
    // No form is open here, so the failure reaches the caller as an exception and not the errors
    // list that the tests inside a modal form look at.
    try {
        det->ExcluiRegistro(*q, false, ui::mrYes);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(kFalha), std::string::npos) << e.what();
    }
    EXPECT_FALSE(database->InTransaction());
    // The row marked as deleted has to leave the cache again, or the next save on this query would
    // try to delete it once more.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
    EXPECT_EQ(linhasNoBanco(), 2);
    // Still 0, since the failing delete comes before the commit step; the later success makes it
    // 1.
    EXPECT_EQ(commits, 0);
    falhar(false);
    q->First();
    det->ExcluiRegistro(*q, false, ui::mrYes);
    EXPECT_EQ(linhasNoBanco(), 1);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(commits, 1);
}

// ---------------------------------------------------------------- rights

TEST_F(DetailGrid, DeniedRightsAreRefusedByTheRecordOperations)
{
    direitos(1, 1, 1);
    // The refusal shows its warning first and then raises EAbort, so callers stop without a second
    // message.
    EXPECT_THROW(det->NovoRegistro(*q), rtl::EAbort);
    EXPECT_EQ(desk->messageTexts(),
              std::vector<std::string>{"Atenção! Você não tem permissão para incluir registros."});
    EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);

    desk->clear();
    q->First();
    EXPECT_THROW(det->ExcluiRegistro(*q, true, 0), rtl::EAbort);
    // Refused before the question is asked.
    EXPECT_EQ(desk->messageTexts(),
              std::vector<std::string>{"Atenção! Você não tem permissão para excluir registros."});
    EXPECT_EQ(linhasNoBanco(), 2);

    // A derived form's own path to a save meets the same rights.
    desk->clear();
    q->First();
    q->Edit();
    q->FieldByName("NOME").setAsString("ANA MARIA");
    // Grava chooses the right by the state of the query: Edit needs the update right, and the
    // Insert further down needs the insert right, hence the two different texts.
    EXPECT_THROW(det->Grava(), rtl::EAbort);
    EXPECT_EQ(desk->messageTexts(),
              std::vector<std::string>{"Atenção! Você não tem permissão para alterar registros."});
    EXPECT_EQ(nomeNoBanco(1), "ANA");
    EXPECT_FALSE(database->InTransaction());
    // A refused save leaves the edit open, so the test has to drop it before going on.
    q->Cancel();

    desk->clear();
    q->Insert();
    EXPECT_THROW(det->Grava(), rtl::EAbort);
    EXPECT_EQ(desk->messageTexts(),
              std::vector<std::string>{"Atenção! Você não tem permissão para incluir registros."});
    q->Cancel();
    EXPECT_EQ(linhasNoBanco(), 2);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, ASaveWithoutARecordOperationReadsTheRightsItself)
{
    direitos(0, 1, 0);
    // A second form that has run no record operation, and so has not been told the rights before
    // its first save.
    auto* outro = ui::CreateForm<TF_TesteDetalhe>(lista, lista->DS_MainTable);
    q->First();
    q->Edit();
    q->FieldByName("NOME").setAsString("ANA MARIA");
    outro->MainTable = q;
    EXPECT_THROW(outro->Grava(), rtl::EAbort);
    EXPECT_EQ(nomeNoBanco(1), "ANA");
}

// ---------------------------------------------------------------- read-only session

TEST_F(DetailGrid, ReadOnlySessionDisablesAsksNothingAndEndsAtTheNextNewRecord)
{
    direitos(0, 1, 0);
    // What a read-only session looks like. Leaving stays possible through B_Sair and Sair1, which
    // is why Sair1 is missing from the list of disabled items.
    auto confereSomenteLeitura = [&] {
        EXPECT_FALSE(det->B_Novo->Enabled());
        EXPECT_FALSE(det->B_Grava->Enabled());
        EXPECT_TRUE(det->B_Sair->Enabled());
        EXPECT_FALSE(det->btnExtra->Enabled());
        for (ui::MenuItem* m : {det->Novo1, det->Grava1, det->N1, det->Adiciona1, det->Modifica1, det->Exclui1})
            EXPECT_FALSE(m->Enabled()) << m->Name();
        EXPECT_TRUE(det->Sair1->Enabled());
        EXPECT_TRUE(det->grdFilhos->ReadOnly());
        EXPECT_TRUE(det->edtNome->isEnabled()); // data-aware edits stay editable
        EXPECT_FALSE(det->OnShow);
    };
    // Two read-only edits in a row: the second must not save the disabled states.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        q->First();
        desk->OnModal([&](ui::Form&) {
            confereSomenteLeitura();
            digita(det->edtNome, "ALTERADO");
            QTest::keyClick(det->edtNome, Qt::Key_Escape);
        });
        // Escape closes without a question here even though text was typed: with no update right
        // there is nothing to offer to save, so the change is dropped.
        det->AlteraRegistro(*q);
        EXPECT_EQ(q->State(), db::DataSetState::Browse);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_EQ(nomeNoBanco(1), "ANA");
        EXPECT_TRUE(desk->messageTexts().empty());          // nothing asked
        EXPECT_FALSE(det->OnShow);                          // cleared until the next record operation
        // Adds up to 11. The three buttons are B_Novo, B_Grava and btnExtra, and the six items are
        // those checked above. The same total after the second round shows that the states were
        // not saved twice.
        EXPECT_EQ(det->SavedObjectsCount(), 1 + 3 + 6 + 1); // show, 3 buttons, 6 items, grid
    }
    // The next new record has everything enabled again and can be saved.
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->B_Novo->Enabled());
        EXPECT_TRUE(det->B_Grava->Enabled());
        EXPECT_FALSE(det->btnExtra->Enabled()); // as designed
        for (ui::MenuItem* m : {det->Novo1, det->Grava1, det->N1, det->Sair1, det->Adiciona1})
            EXPECT_TRUE(m->Enabled()) << m->Name();
        EXPECT_FALSE(det->grdFilhos->ReadOnly());
        digita(det->edtNome, "CARLOS");
        clica(det->B_Grava);
    });
    det->NovoRegistro(*q);
    // The new record has given the saved states back and emptied the list.
    EXPECT_EQ(det->SavedObjectsCount(), 0);
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    EXPECT_TRUE(desk->problems().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DetailGrid, ReadOnlySessionLastsThroughEditsWithTheUpdateRight)
{
    direitos(0, 1, 0);
    q->First();
    desk->OnModal([&](ui::Form&) { clica(det->B_Sair); });
    det->AlteraRegistro(*q);
    // Granting the right again does not end the session. The next edit gets OnShow back but keeps
    // the buttons disabled; they return with the next new record.
    direitos(0, 0, 0);
    desk->OnModal([&](ui::Form&) {
        EXPECT_FALSE(det->B_Grava->Enabled()); // until the next new record
        EXPECT_TRUE(det->OnShow);
        clica(det->B_Sair);
    });
    det->AlteraRegistro(*q);
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->B_Grava->Enabled());
        clica(det->B_Sair);
    });
    // An untouched new record is still asked about, unlike an untouched edit, so the last showing
    // needs a reply.
    desk->AnswerMessage(ui::mrNo);
    det->NovoRegistro(*q);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, InsertRightWithoutUpdateRightIsAskedBeforeANewRecordIsLost)
{
    // Takes away the update right alone. Saving a new record depends on the insert right, so both
    // the close question and the save behind it must work.
    direitos(0, 1, 0);
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->B_Grava->Enabled()); // no read-only session for a new record
        digita(det->edtNome, "CARLOS");
        clica(det->B_Sair);
    });
    desk->AnswerMessage(ui::mrYes);
    det->NovoRegistro(*q);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    EXPECT_TRUE(desk->problems().empty());
}

// ---------------------------------------------------------------- close question

TEST_F(DetailGrid, CloseQuestionYesSavesNoCancelsCancelStays)
{
    q->First();
    // Cancel: the form stays open in edit state; then No drops the change.
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Sair);
    });
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->Visible());
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA MARIA");
        QTest::keyClick(det->edtNome, Qt::Key_Escape);
    });
    // The replies are used in order: Cancel answers the close button in the first callback, No
    // answers Escape in the second.
    desk->AnswerMessage(ui::mrCancel);
    desk->AnswerMessage(ui::mrNo);
    det->AlteraRegistro(*q);
    ASSERT_EQ(desk->messageTexts().size(), 2u);
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.text, "Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(mensagem.buttons, ui::mbYesNoCancel);
    EXPECT_EQ(nomeNoBanco(1), "ANA");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
    EXPECT_FALSE(q->UpdatesPending());

    // Yes saves.
    desk->clear();
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Sair);
    });
    desk->AnswerMessage(ui::mrYes);
    det->AlteraRegistro(*q);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_FALSE(q->UpdatesPending());

    // Untouched: nothing asked.
    desk->clear();
    desk->OnModal([&](ui::Form&) { clica(det->B_Sair); });
    // AlteraRegistro opens the row for editing, yet nothing was changed, so the state by itself
    // must not bring up the question.
    det->AlteraRegistro(*q);
    EXPECT_TRUE(desk->messageTexts().empty());
    EXPECT_TRUE(desk->problems().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DetailGrid, CloseAsksAlsoForUpdatesPostedButNotSavedAndNoCancelsThem)
{
    q->First();
    desk->OnModal([&](ui::Form&) {
        // A derived form's own step posted the change to the cache: nothing is being edited.
        q->FieldByName("NOME").setAsString("ANA MARIA");
        // After Post the query is in Browse with the change waiting in the cache, so the close has
        // to look at pending updates as well as at the state.
        q->Post();
        ASSERT_EQ(q->State(), db::DataSetState::Browse);
        clica(det->B_Sair);
    });
    desk->AnswerMessage(ui::mrNo);
    det->AlteraRegistro(*q);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_FALSE(q->UpdatesPending());
    // No also undoes the posted change, so the list shows ANA again without being reopened.
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
    EXPECT_EQ(nomeNoBanco(1), "ANA");
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, CloseQuestionYesWithAFailingSaveKeepsTheFormOpen)
{
    q->First();
    falhar(true);
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ANA MARIA");
        clica(det->B_Sair);
    });
    // Yes led to a save that failed, and the close was given up. The form is still modal, so this
    // second callback gets its turn, and no further reply is needed because B_Grava saves without
    // asking.
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->Visible());
        EXPECT_TRUE(achou(kFalha));
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA MARIA");
        EXPECT_FALSE(database->InTransaction());
        falhar(false);
        clica(det->B_Grava);
    });
    desk->AnswerMessage(ui::mrYes);
    det->AlteraRegistro(*q);
    EXPECT_EQ(nomeNoBanco(1), "ANA MARIA");
    EXPECT_TRUE(desk->problems().empty());
}

// ---------------------------------------------------------------- exit step

TEST_F(DetailGrid, ExitCheckRunsExactlyOnceBeforeASave)
{
    int saidas = 0;
    // Runs after the edit has handed its text to the field, so a check may read the field. The
    // save runs it for the focused edit, and closing the form afterwards must not run it again.
    det->edtNome->OnExit = [&](ui::Component* s) {
        EXPECT_EQ(s, det->edtNome);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "CARLOS"); // the field already has the text
        ++saidas;
    };
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "CARLOS");
        clica(det->B_Grava);
    });
    det->NovoRegistro(*q);
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");

    // Also through the close question.
    saidas = 0;
    // The query is still on the row just saved, number 100, so the second half moves to row 1
    // first.
    ASSERT_TRUE(q->Locate("ID", {rtl::Variant(1)}));
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "CARLOS");
        clica(det->B_Sair);
    });
    desk->AnswerMessage(ui::mrYes);
    det->AlteraRegistro(*q);
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(nomeNoBanco(1), "CARLOS");
    EXPECT_TRUE(det->edtNome->OnExit); // put back
}

TEST_F(DetailGrid, AFailingExitCheckStopsTheSave)
{
    det->edtNome->OnExit = [&](ui::Component*) {
        if (q->FieldByName("NOME").AsString().empty()) {
            ui::MessageDlg("Informe o nome!", ui::MsgDlgType::Warning, ui::mbOK);
            // Abort stops the save without a second error message, which is why errors is still
            // empty at the end.
            rtl::Abort();
        }
    };
    desk->OnModal([&](ui::Form&) {
        det->edtNome->SetFocus();
        clica(det->B_Grava);
        EXPECT_TRUE(det->Visible());
        // The focus remains on the field that failed, and its handler is still in place, so the
        // next save checks it again.
        EXPECT_EQ(det->ActiveControl(), det->edtNome);
        EXPECT_TRUE(det->edtNome->OnExit);
        digita(det->edtNome, "CARLOS");
        clica(det->B_Grava);
    });
    det->NovoRegistro(*q);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Informe o nome!"});
    EXPECT_EQ(nomeNoBanco(100), "CARLOS");
    EXPECT_TRUE(errors.empty());
}

// ---------------------------------------------------------------- consult, ordering, keys

TEST_F(DetailGrid, ConsultShowsWithoutSavingButtonsAndGivesThemBack)
{
    det->B_Novo->SetEnabled(false); // a derived form's own state comes back as it was
    q->First();
    desk->OnModal([&](ui::Form&) {
        EXPECT_EQ(q->State(), db::DataSetState::Browse);
        EXPECT_FALSE(det->B_Grava->Enabled());
        EXPECT_FALSE(det->B_Novo->Enabled());
        EXPECT_FALSE(det->Grava1->Enabled());
        EXPECT_FALSE(det->Novo1->Enabled());
        clica(det->B_Sair);
    });
    det->ConsultaRegistro(*q);
    EXPECT_TRUE(det->B_Grava->Enabled());
    // The button that was disabled beforehand stays disabled: this base restores the saved states,
    // whereas the older one enables the four actions.
    EXPECT_FALSE(det->B_Novo->Enabled());
    EXPECT_TRUE(det->Grava1->Enabled());
    EXPECT_TRUE(det->Novo1->Enabled());
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid, ConsultLeavesNoChangeInTheListQuery)
{
    direitos(0, 1, 0);
    q->First();
    desk->OnModal([&](ui::Form&) { clica(det->B_Sair); });
    // This first edit is here for its side effect: the form now knows that the update right is
    // missing when the consult begins.
    det->AlteraRegistro(*q); // reads the rights: no update right
    desk->OnModal([&](ui::Form&) {
        digita(det->edtNome, "ALTERADO");
        clica(det->B_Sair);
    });
    // The text typed during the consult is dropped on closing; no reply is queued for a question.
    det->ConsultaRegistro(*q);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
    EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(DetailGrid, TitleClickOnAChildGrid)
{
    auto* filhos = new db::Query("Data_Base");
    // Keeps the query alive to the end of the test, since the data source merely refers to it.
    std::unique_ptr<db::Query> dono(filhos);
    filhos->SQL().SetText("select id, nome from vorda_pec.teste_base\n/* Clausula WHERE */");
    auto* ds = new ui::DataSource(det, "DS_Filhos", filhos);
    det->grdFilhos->SetDataSource(ds);
    filhos->Open();
    // The detail form adds the WHERE marker whenever no ordering marker was found.
    det->CliqueTitulo(&det->grdFilhos->Columns(1));
    ASSERT_EQ(filhos->SQL().Count(), 5u);
    EXPECT_EQ(filhos->SQL()[2], "/* Clausula WHERE */");
    EXPECT_EQ(filhos->SQL()[3], "/* Clausula ORDER BY */");
    EXPECT_EQ(filhos->SQL()[4], "ORDER BY \"NOME\"");
    EXPECT_TRUE(filhos->Active());
    det->CliqueTitulo(&det->grdFilhos->Columns(0));
    // The second click finds the ordering marker and replaces the line after it, so the count
    // stays at 5 and no further markers pile up.
    ASSERT_EQ(filhos->SQL().Count(), 5u);
    EXPECT_EQ(filhos->SQL()[4], "ORDER BY \"ID\"");
    // A grid linked to no query has nothing to order.
    det->grdFilhos->SetDataSource(nullptr);
    try {
        det->CliqueTitulo(&det->grdFilhos->Columns(1));
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "A coluna \"NOME\" não pertence a uma grade ligada a uma consulta.");
    }
    // Freed by hand while the query still exists; left to its owner, the form, it would outlive
    // the query it refers to.
    ds->Free();
}

TEST_F(DetailGrid, EnterMovesOnButNotInAMemoAndWalksGridColumns)
{
    desk->OnModal([&](ui::Form&) {
        det->edtNome->SetFocus();
        QTest::keyClick(det->edtNome, Qt::Key_Return);
        EXPECT_EQ(det->ActiveControl(), det->edtValor);
        det->memObs->SetFocus();
        QTest::keyClicks(det->memObs, "a");
        // In the memo Enter breaks the line, so the text becomes two lines and the focus stays.
        QTest::keyClick(det->memObs, Qt::Key_Return);
        QTest::keyClicks(det->memObs, "b");
        EXPECT_EQ(det->ActiveControl(), det->memObs);
        EXPECT_EQ(det->memObs->Lines(), (std::vector<std::string>{"a", "b"}));
        det->grdFilhos->SetFocus();
        // Starts on the last of the two columns, index 1, so Enter has to wrap round to column 0
        // and not leave the grid.
        det->grdFilhos->SetSelectedIndex(1);
        QTest::keyClick(det->grdFilhos, Qt::Key_Return);
        EXPECT_EQ(det->grdFilhos->SelectedIndex(), 0);
        clica(det->B_Sair);
    });
    desk->AnswerMessage(ui::mrNo);
    det->NovoRegistro(*q);
    EXPECT_TRUE(desk->problems().empty());
}

} // namespace
