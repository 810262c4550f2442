// The application's error handler: the message form and the accounting-inconsistency path.
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "db/database.h"
#include "hostdb.h"
#include "qt_test_env.h"
#include "rtl/errors.h"
#include "ui/dbgrid.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test starts from a fresh database holding one message row, which pairs the fragment
// ORA-00001 with a Portuguese text. F_Erro is a global form rather than a member, so the fixture
// has to create and free it around every test.
class ErroTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        conn = hostdb::freshTestDatabase();
        database = std::make_unique<db::Database>("Data_Base");
        // The Database gets a raw pointer to the connection while conn keeps the ownership, so
        // conn must outlive it. TearDown therefore resets database first and conn second.
        database->setHandle(conn.get());
        conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (1, ?, ?)",
                   {rtl::Variant("ORA-00001"), rtl::Variant("Registro já cadastrado.")});
        F_Erro = ui::CreateForm<TF_Erro>(&ui::App());
    }
    void TearDown() override
    {
        ui::FreeAndNil(F_Erro);
        database.reset();
        conn.reset();
        UiTest::TearDown();
    }

    // Runs the handler as the application object does and tells what the message form showed.
    std::string translate(const std::string& message)
    {
        // This text survives if the form never opens, so a comparison in the test fails with a
        // readable value.
        std::string shown = "<not shown>";
        // The callback must be registered before Translate runs, because it acts while the modal
        // form is open. The click on SpeedButton1 closes the form with mrOk and lets Translate
        // return.
        desk->OnModal([&](ui::Form&) {
            shown = F_Erro->Memo1->Text();
            F_Erro->SpeedButton1->Click();
        }, "F_Erro");
        F_Erro->Translate(nullptr, rtl::Exception(message));
        return shown;
    }

    void addInconsistency(const std::string& chave)
    {
        hostdb::Inconsistencia row;
        row.codigoEmpresa = 1;
        row.data = 46000;
        row.chave = chave;
        row.especie = "NF";
        row.documento = "123";
        row.descricaoErro = "Conta contábil não informada";
        hostdb::addPendingInconsistency(*conn, row);
    }

    long inconsistencyRows() { return long(conn->selectValue("select count(*) from vorda_fis.inconsistencia_contabilizacao").toInt64()); }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

TEST_F(ErroTest, ShowsTheDatabaseTextAndKeepsTheTechnicalOne)
{
    // The row holds only a fragment of the message, yet the whole displayed text is replaced by
    // the registered one.
    EXPECT_EQ(translate("ORA-00001: unique constraint (X) violated"), "Registro já cadastrado.");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint (X) violated");
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);

    F_Erro->Copiarinformaestcnicas1->Click();
    EXPECT_EQ(desk->clipboard, "****** Mensagem Exibida ******\r\nRegistro já cadastrado.\r\n\r\n"
                               "****** Mensagem Técnica ******\r\nORA-00001: unique constraint (X) violated");
}

TEST_F(ErroTest, WithoutTheDatabaseTheErrorItselfIsShown)
{
    database->setHandle(nullptr);
    // /proc/version is a file, not a folder, so no database can be opened below it and a new
    // connection attempt fails too.
    database->Params().SetText("PATH=/proc/version/sem_banco");
    EXPECT_EQ(translate("Falha de rede"), "Falha de rede");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "Falha de rede");
}

TEST_F(ErroTest, AccountingMarkerListsAndClearsTheInconsistencies)
{
    // An earlier error is left in the form on purpose, so the checks at the end can tell whether
    // the accounting path overwrote it.
    translate("ORA-00001: primeiro erro");
    addInconsistency("A1");
    addInconsistency("A2");
    // No record count can be -1, so the test fails if the list form does not open.
    int listed = -1;
    std::string footer;
    desk->OnModal([&](ui::Form& f) {
        auto& form = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
        listed = form.Q_Inconsistencia->RecordCount();
        footer = form.cxGrid1->FooterText(form.cxGrid1->Columns(0));
        f.Close();
    }, "F_ProcessarContabilizacaoInconsistencia");
    F_Erro->Translate(nullptr, rtl::Exception("ORA-20000: erro CTB_ONLINE na contabilização"));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_EQ(inconsistencyRows(), 0);
    // The message form was not shown and keeps the previous error for the copy action.
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: primeiro erro");
    F_Erro->Copiarinformaestcnicas1->Click();
    EXPECT_NE(desk->clipboard.find("ORA-00001: primeiro erro"), std::string::npos);
}

TEST_F(ErroTest, AccountingPathWithoutRowsShowsNothing)
{
    F_Erro->Translate(nullptr, rtl::Exception("CTB_ONLINE"));
    for (const auto& s : desk->shown()) EXPECT_NE(s.kind, ui::ScriptedDesktop::Kind::Modal) << s.text;
    EXPECT_EQ(inconsistencyRows(), 0);
}

TEST_F(ErroTest, LowerCaseMarkerTakesTheNormalPath)
{
    // A row is pending here, so a match that ignored case would have something to list. The
    // message then would not reach F_Erro and translate would return its placeholder.
    addInconsistency("B1");
    EXPECT_EQ(translate("erro ctb_online"), "erro ctb_online");
}

} // namespace

namespace {

// With VORDA_SCREENSHOT_DIR set, saves the message form as the person sees it.
TEST_F(ErroTest, Screenshot)
{
    const char* dir = std::getenv("VORDA_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VORDA_SCREENSHOT_DIR not set";
    // The picture is taken inside the callback because the form is open only while Translate waits
    // for it.
    desk->OnModal([&](ui::Form& f) {
        EXPECT_TRUE(f.grab().save(QString(dir) + "/F_Erro.png"));
        F_Erro->SpeedButton1->Click();
    }, "F_Erro");
    F_Erro->Translate(nullptr, rtl::Exception("ORA-00001: unique constraint (VORDA_PEC.PK_PROPRIEDADE) violated"));
}

} // namespace
