// The older detail base on a real host database (fresh in-memory per test) and real widgets
// (offscreen): what sets it apart from the newer one (its texts, the replaceable new-record and
// save steps, the save that hands the focused field over itself, the delete that always asks,
// the look that gives every action back); the protocol they share is tested with the newer one.
#include "framework/C_DetailGrid2.h"
#include "last_message.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "ui/dbcontrols.h"

#include <string>
#include <vector>

using namespace uitest;

namespace {

// Runs the older detail form against a two-row table through a small derived form whose counters
// record how often its replaceable steps ran. The fixture joins a query, its update statements, a
// data source and that form. A test first queues user actions with desk->OnModal and replies with
// desk->AnswerMessage, then calls a record operation, which shows the form and comes back once it
// has closed. The checks after that call compare the query's own state with what a separate SELECT
// finds in the table.
class TF_TesteDetalhe2 : public TF_DetailGrid2 {
public:
    TF_TesteDetalhe2(ui::Component* owner, ui::DataSource* ds) : TF_DetailGrid2(owner)
    {
        SetName("F_TesteDetalhe2");
        SetClientSize(480, 200);
        edtNome = new ui::DBEdit(this, this, "edtNome");
        edtNome->SetBounds(12, 50, 200, 21);
        edtNome->SetDataSource(ds);
        edtNome->SetDataField("NOME");
        // Counts how often the field is left, so that a save running the exit step twice would
        // show up as a difference of 2.
        edtNome->OnExit = [this](ui::Component*) { ++saidasNome; };
        edtValor = new ui::DBEdit(this, this, "edtValor");
        edtValor->SetBounds(220, 50, 100, 21);
        edtValor->SetDataSource(ds);
        edtValor->SetDataField("VALOR");
        // The second edit is made the first field, so focus found there must come from
        // FirstTabField and not from the order of creation.
        FirstTabField = edtValor;
        // Assigning OnShow replaces the handler, so the base's FormShow has to be called from here
        // or its show step would be skipped.
        OnShow = [this](ui::Component* s) {
            ++mostras;
            FormShow(s);
        };
    }
    // The base step comes first because it puts MainTable into insert state; the key can then be
    // written into the new row. Successive calls give 100, 101 and so on.
    void Novo() override
    {
        TF_DetailGrid2::Novo();
        MainTable->FieldByName("ID").setAsInteger(proximoId++);
        ++novos;
    }
    // Counts before handing over to the base, so an attempt that raises is counted too.
    void Grava() override
    {
        ++gravacoes;
        TF_DetailGrid2::Grava();
    }
    ui::DBEdit* edtNome;
    ui::DBEdit* edtValor;
    int proximoId = 100, novos = 0, gravacoes = 0, saidasNome = 0, mostras = 0;
};

class DetailGrid2 : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        conn->execScript("CREATE TABLE vorda_pec.teste_base (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER);"
                         "INSERT INTO vorda_pec.teste_base VALUES (1, 'ANA', 10);"
                         "INSERT INTO vorda_pec.teste_base VALUES (2, 'BEATRIZ', 20);");
        q = query("select id, nome, valor from vorda_pec.teste_base order by id", true);
        q->setUpdateObject(&upd);
        // The row is looked up by :OLD_ID, the key as it was read, so the statement still finds it
        // if the ID field has been edited.
        upd.ModifySQL().SetText("UPDATE vorda_pec.teste_base SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
        upd.InsertSQL().SetText("INSERT INTO vorda_pec.teste_base (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
        upd.DeleteSQL().SetText("DELETE FROM vorda_pec.teste_base WHERE id = :OLD_ID");
        q->Open();
        ds = std::make_unique<ui::DataSource>(nullptr, "DS_Teste", q);
        det = ui::CreateForm<TF_TesteDetalhe2>(&ui::App(), ds.get());
    }
    // The form goes first because its edits point at the data source, and the source goes before
    // the base teardown because it refers to the query.
    void TearDown() override
    {
        if (det) det->Free();
        det = nullptr;
        ds.reset();
        UiDbTest::TearDown();
    }
    int64_t linhas() { return conn->selectValue("SELECT COUNT(*) FROM vorda_pec.teste_base").toInt64(); }
    // Asks the table and not q, so a change still held in the query's cache does not count as
    // saved.
    std::string nome(int id)
    {
        return conn->selectValue("SELECT nome FROM vorda_pec.teste_base WHERE id = ?1", {rtl::Variant(id)}).toString();
    }

    db::UpdateSQL upd;
    db::Query* q = nullptr;
    std::unique_ptr<ui::DataSource> ds;
    TF_TesteDetalhe2* det = nullptr;
};

} // namespace

TEST_F(DetailGrid2, FixedTextsAndShortcuts)
{
    EXPECT_EQ(det->B_Novo->Hint(), "Grava e insere um novo registro");
    EXPECT_EQ(det->B_Grava->Hint(), "Grava e fecha a tela");
    EXPECT_EQ(det->B_Sair->Hint(), "Fechar a tela");
    EXPECT_EQ(det->Modifica1->GetShortCut(), ui::TextToShortCut("Alt+Enter"));
    EXPECT_EQ(det->FindComponent("siLang_F_DetailGrid5"), nullptr);
    EXPECT_TRUE(det->KeyPreview);
    EXPECT_EQ(det->SavedObjectsCount(), 0);
    ASSERT_TRUE(det->OnCommit);
    EXPECT_EQ(det->FirstTabField, det->edtValor) << "the base leaves the first field to the derived form";
}

TEST_F(DetailGrid2, NewRecordThroughTheReplaceableStepsAndSaveAndNew)
{
    int saidasAntes = 0;
    desk->OnModal([&](ui::Form&) {
        EXPECT_EQ(det->novos, 1);
        EXPECT_EQ(det->ActiveControl(), det->edtValor);
        det->edtNome->SetFocus();
        det->edtNome->SetText("CARLOS");
        QTest::mouseClick(det->B_Novo, Qt::LeftButton); // save and start another
        EXPECT_EQ(det->gravacoes, 1);
        EXPECT_EQ(det->novos, 2);
        EXPECT_EQ(det->mostras, 2) << "the show handler runs again for the new record";
        EXPECT_EQ(q->State(), db::DataSetState::Insert);
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), 101);
        det->edtNome->SetFocus();
        det->edtNome->SetText("DANIEL");
        // Taken after the first save, whose own exit is already counted; what is added from here
        // on belongs to the Ctrl+S save.
        saidasAntes = det->saidasNome;
        // The save hands the focused field's text over itself: no exit step before it.
        QTest::keyClick(det->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    det->NovoRegistro(*q);
    EXPECT_EQ(nome(100), "CARLOS");
    EXPECT_EQ(nome(101), "DANIEL");
    EXPECT_EQ(det->gravacoes, 2);
    EXPECT_EQ(det->saidasNome, saidasAntes + 1) << "the field's exit check runs once for the save";
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(database->InTransaction());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid2, DeleteAlwaysAsks)
{
    // No comes first and leaves 2 rows; Yes then deletes row 1 and leaves 1. In the opposite order
    // the second round would start without ANA.
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        desk->clear();
        q->First();
        desk->AnswerMessage(resposta);
        det->ExcluiRegistro(*q);
        const auto& mensagem = LAST_MESSAGE(*desk);
        EXPECT_EQ(mensagem.text, "Deseja excluir registro?");
        EXPECT_EQ(mensagem.buttons, ui::mbYesNo);
        EXPECT_EQ(linhas(), resposta == ui::mrYes ? 1 : 2);
    }
    EXPECT_EQ(nome(2), "BEATRIZ");
    EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(DetailGrid2, LookGivesEveryActionBackAndKeepsNoTypedChange)
{
    // Two of the four actions start disabled. They must come back enabled, which shows that the
    // look switches the actions on and does not restore their earlier states.
    det->B_Novo->SetEnabled(false);
    det->Grava1->SetEnabled(false);
    q->First();
    desk->OnModal([&](ui::Form&) {
        for (bool ligado :
             {det->B_Grava->Enabled(), det->B_Novo->Enabled(), det->Grava1->Enabled(), det->Novo1->Enabled()})
            EXPECT_FALSE(ligado);
        det->edtNome->SetFocus();
        det->edtNome->SetText("OUTRA");
        QTest::mouseClick(det->B_Sair, Qt::LeftButton);
    });
    desk->AnswerMessage(ui::mrNo);
    det->ConsultaRegistro(*q);
    for (bool ligado : {det->B_Grava->Enabled(), det->B_Novo->Enabled(), det->Grava1->Enabled(), det->Novo1->Enabled()})
        EXPECT_TRUE(ligado);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA");
    EXPECT_EQ(nome(1), "ANA");
}

TEST_F(DetailGrid2, ClosingAsksWithTheFixedTextAndCancelKeepsTheFormOpen)
{
    q->First();
    desk->OnModal([&](ui::Form&) {
        det->edtNome->SetFocus();
        det->edtNome->SetText("ANA MARIA");
        // Leaving the name edit hands its text to the field before the close button is pressed.
        det->edtValor->SetFocus();
        QTest::mouseClick(det->B_Sair, Qt::LeftButton);
    });
    // Runs for the same showing of the form, after Cancel has kept it open; the replies below are
    // used up in this order, Cancel and then Yes.
    desk->OnModal([&](ui::Form&) {
        EXPECT_TRUE(det->Visible());
        EXPECT_EQ(q->State(), db::DataSetState::Edit);
        QTest::mouseClick(det->B_Sair, Qt::LeftButton);
    });
    desk->AnswerMessage(ui::mrCancel);
    desk->AnswerMessage(ui::mrYes);
    det->AlteraRegistro(*q);
    // Count and value: the same question twice, once for each press of the close button.
    const std::vector<std::string> perguntas(2, "Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(desk->messageTexts(), perguntas);
    EXPECT_EQ(nome(1), "ANA MARIA");
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(DetailGrid2, AFirstFieldThatCannotTakeTheFocusIsPassedOver)
{
    // The constructor named this edit as FirstTabField, so disabling it makes the form's first
    // choice of focus impossible.
    det->edtValor->SetEnabled(false);
    q->First();
    desk->OnModal([&](ui::Form&) {
        EXPECT_NE(det->ActiveControl(), det->edtValor);
        QTest::mouseClick(det->B_Sair, Qt::LeftButton);
    });
    det->AlteraRegistro(*q);
    EXPECT_TRUE(errors.empty());
}
