// The application's error handler: the message form and the accounting-inconsistency path.
#include "module/U_Erro.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"

#include "db/errors.h"
#include "db_fixture.h"
#include "hostdb.h"
#include "pdf_tools.h"
#include "report/printers.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "ui/dbgrid.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Fixture for the tests that drive F_Erro: each one gets the hostdb objects, one known translation
// and a new message form, and errors go in through Translate as they would in the application.
class ErroTest : public uitest::UiDbTest {
protected:
    void SetUp() override
    {
        // The base class must run first, because the lines below already use conn.
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // This is the one translation the tests rely on. A message containing ORA-00001 is shown
        // as this text; messages without a matching fragment, such as "database is locked", come
        // back unchanged.
        conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (1, ?, ?)",
                   {rtl::Variant("ORA-00001"), rtl::Variant("Registro já cadastrado.")});
        F_Erro = ui::CreateForm<TF_Erro>(&ui::App());
    }
    void TearDown() override
    {
        // The form is released before the base class takes down the environment it was created in.
        ui::FreeAndNil(F_Erro);
        UiDbTest::TearDown();
    }

    // Runs the handler as the application object does and tells what the message form showed.
    std::string translate(const std::string& message)
    {
        // This value survives if the message form does not open, so a comparison with the expected
        // text fails with a clear reason.
        std::string shown = "<not shown>";
        // The callback has to be registered before Translate, which does not return until the
        // modal form is closed. It reads the memo while the form is open and then closes it
        // through the OK button.
        desk->OnModal(
            [&](ui::Form&) {
                shown = F_Erro->Memo1->Text();
                F_Erro->SpeedButton1->Click();
            },
            "F_Erro");
        F_Erro->Translate(nullptr, rtl::Exception(message));
        return shown;
    }

    void addInconsistency(const std::string& chave)
    {
        // Adds a pending row. The company code matches the empresa record some tests insert, and
        // the date is later than the one in the report test's own row, which settles the listing
        // order there.
        hostdb::Inconsistencia row;
        row.codigoEmpresa = 1;
        row.data = 46000;
        row.chave = chave;
        row.especie = "NF";
        row.documento = "123";
        row.descricaoErro = "Conta contábil não informada";
        hostdb::addPendingInconsistency(*conn, row);
    }

    // Counts what the listing view exposes. Pending rows are not part of that, so a zero here does
    // not prove the table is empty; tests that need that proof use allInconsistencyRows.
    long inconsistencyRows()
    {
        return long(conn->selectValue("select count(*) from vorda_fis.inconsistencia_contabilizacao").toInt64());
    }
    // Recorded and still pending ones alike.
    long allInconsistencyRows()
    {
        return long(conn->selectValue("select count(*) from vorda_fis.inconsistencia_contab_linhas").toInt64());
    }
};

TEST_F(ErroTest, ShowsTheDatabaseTextAndKeepsTheTechnicalOne)
{
    EXPECT_EQ(translate("ORA-00001: unique constraint (X) violated"), "Registro já cadastrado.");
    // The lookup matches a fragment inside a longer message, and the original message is kept
    // whole beside the translated one.
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint (X) violated");
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);

    // Copying works after the form has closed, since both texts stay in F_Erro. A blank line
    // separates the two sections.
    F_Erro->Copiarinformaestcnicas1->Click();
    EXPECT_EQ(desk->clipboard, "****** Mensagem Exibida ******\r\nRegistro já cadastrado.\r\n\r\n"
                               "****** Mensagem Técnica ******\r\nORA-00001: unique constraint (X) violated");
}

TEST_F(ErroTest, MessageFormClosesWithOkByButtonOrEnter)
{
    EXPECT_EQ(F_Erro->Caption(), "Mensagem");
    EXPECT_EQ(F_Erro->SpeedButton1->Caption(), "&OK");
    EXPECT_EQ(F_Erro->Fechar1->Caption(), "Fechar");
    EXPECT_EQ(F_Erro->Copiarinformaestcnicas1->Caption(), "Copiar informações técnicas");
    EXPECT_TRUE(F_Erro->Memo1->ReadOnly());
    // Both ways of closing send real input events, unlike translate, which calls Click directly.
    // Return goes to the read-only memo, so the key has to close the form from there.
    for (bool byEnter : {false, true}) {
        desk->OnModal(
            [&](ui::Form&) {
                if (byEnter) QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
                else QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
            },
            "F_Erro");
        F_Erro->Translate(nullptr, rtl::Exception("ORA-00001"));
        EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk) << byEnter;
        EXPECT_TRUE(desk->problems().empty()) << byEnter;
    }
}

TEST_F(ErroTest, WithoutTheDatabaseTheErrorItselfIsShown)
{
    // Dropping the handle alone would leave room for a reconnect. The path lies below
    // /proc/version, which is a file and not a directory, so opening a database there fails too.
    database->setHandle(nullptr);
    database->Params().SetText("PATH=/proc/version/sem_banco");
    EXPECT_EQ(translate("Falha de rede"), "Falha de rede");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "Falha de rede");
}

// The tool that saves the error form as a picture: options print its usage, they never name
// the picture.
TEST(ScreenshotErro, OptionsPrintTheUsageAndWriteNoFile)
{
    const pdftest::TempDir dir("screenshot-erro");
    const std::string tool = pdftest::Quote(std::string(std::getenv("VORDA_BIN_DIR")) + "/screenshot_erro");
    // args is pasted unquoted into a shell command, so "--tamanho 3 x.png" reaches the tool as
    // three arguments. said needs to appear somewhere in the output, not to equal it.
    struct Caso {
        std::string args;
        int status;
        const char* said;
    } casos[] = {{"--help", 0, "uso: "},
                 {"-h", 0, "uso: "},
                 {"--tamanho 3 x.png", 2, "opção desconhecida: --tamanho"},
                 {"", 2, "uso: "},
                 {"-- -x.png", 0, "imagem gravada: -x.png"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args);
        std::string out;
        // The cd makes a relative picture name land in the temporary directory, and && keeps the
        // tool from running elsewhere. popen captures standard output alone, hence 2>&1 for the
        // messages sent to standard error.
        FILE* p =
            popen(("cd " + pdftest::Quote(dir.path().string()) + " && " + tool + " " + c.args + " 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        // A tool ended by a signal has no exit status; -1 matches none of the expected values and
        // makes that case fail.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        // An option mistaken for the picture name would leave a file called exactly that in the
        // directory.
        for (const char* option : {"--help", "-h", "--tamanho"})
            EXPECT_FALSE(std::filesystem::exists(dir / option)) << option;
    }
    // Checked after the loop because the last case creates it: "--" ends the options, so -x.png
    // counts as a file name despite its dash.
    EXPECT_TRUE(std::filesystem::exists(dir / "-x.png"));
}

TEST_F(ErroTest, AccountingMarkerListsAndClearsTheInconsistencies)
{
    // An ordinary error goes first, so that there is an earlier technical text for the accounting
    // path to leave untouched.
    translate("ORA-00001: primeiro erro");
    addInconsistency("A1");
    addInconsistency("A2");
    int listed = -1;
    std::string footer;
    desk->OnModal(
        [&](ui::Form& f) {
            // The cast holds because the callback is tied to this form's name. The values are
            // taken before Close, while the two rows are still listed; after Translate the view is
            // empty.
            auto& form = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
            listed = form.Q_Inconsistencia->RecordCount();
            footer = form.cxGrid1->FooterText(form.cxGrid1->Columns(0));
            f.Close();
        },
        "F_ProcessarContabilizacaoInconsistencia");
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
    // Other kinds of desktop entries are tolerated here; a modal form of either sort would fail
    // the test.
    for (const auto& s : desk->shown()) EXPECT_NE(s.kind, ui::ScriptedDesktop::Kind::Modal) << s.text;
    EXPECT_EQ(inconsistencyRows(), 0);
}

TEST_F(ErroTest, LowerCaseMarkerTakesTheNormalPath)
{
    // The pending row gives the accounting path something to list and clear, so taking it by
    // mistake would show in the final count.
    addInconsistency("B1");
    EXPECT_EQ(translate("erro ctb_online"), "erro ctb_online");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "erro ctb_online");
    EXPECT_EQ(allInconsistencyRows(), 1) << "nothing recorded, nothing cleared";
}

TEST_F(ErroTest, InconsistencyFormHeaderNamesTheCompanyAndTheDayOfTheError)
{
    conn->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorifico Boi Gordo Ltda')");
    // The row's own date differs from this one, so the header period can come only from the server
    // clock. Both ends fall on 4 May, even with the time close to midnight.
    conn->setServerClock([] { return rtl::EncodeDateTime(2026, 5, 4, 23, 10, 0, 0); });
    addInconsistency("C1");
    std::string empresa, periodo, caption;
    desk->OnModal(
        [&](ui::Form& f) {
            auto& form = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
            empresa = form.sEmpresaContabil;
            periodo = form.sPeriodoContabil;
            caption = form.Caption();
            f.Close();
        },
        "F_ProcessarContabilizacaoInconsistencia");
    F_Erro->Translate(nullptr, rtl::Exception("CTB_ONLINE"));
    // The company name is stored in mixed case and appears in capitals in the header.
    EXPECT_EQ(empresa, "FRIGORIFICO BOI GORDO LTDA");
    EXPECT_EQ(periodo, "04/05/2026 a 04/05/2026");
    EXPECT_EQ(caption, "Inconsistências Contábeis");
}

// The rebuilt view lacks the especie column, which breaks the query. Its INSTEAD OF trigger turns
// a delete on the view into a delete of every row in the underlying table, so the clearing step
// can still succeed.
TEST_F(ErroTest, FailedListingStillClearsTheInconsistenciesAndRaises)
{
    // A listing that cannot be read (no ESPECIE to order by) while clearing still works.
    conn->execScript("DROP VIEW vorda_fis.inconsistencia_contabilizacao;"
                     "CREATE VIEW vorda_fis.inconsistencia_contabilizacao AS"
                     "  SELECT codigo_empresa, data, chave FROM inconsistencia_contab_linhas WHERE pendente = 0;"
                     "CREATE TRIGGER vorda_fis.inconsistencia_contabilizacao_exclui INSTEAD OF DELETE"
                     "  ON inconsistencia_contabilizacao BEGIN DELETE FROM inconsistencia_contab_linhas; END;");
    addInconsistency("D1");
    // The failure leaves Translate as an exception, and the checks below confirm that the cleanup
    // ran on the way out.
    EXPECT_THROW(F_Erro->Translate(nullptr, rtl::Exception("ORA-20000: CTB_ONLINE")), std::exception);
    EXPECT_EQ(allInconsistencyRows(), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // The global pointer is already null at this point, but a deferred release needs the event
    // queue to run before the component disappears from the application.
    ProcessEvents();
    EXPECT_EQ(ui::App().FindComponent("F_ProcessarContabilizacaoInconsistencia"), nullptr) << "the form was released";
    for (const auto& s : desk->shown()) EXPECT_NE(s.kind, ui::ScriptedDesktop::Kind::Modal) << s.text;
}

} // namespace

namespace {

TEST_F(ErroTest, InconsistencyReportPrintsCompanyPeriodAndTheWholeErrorText)
{
    conn->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorifico Boi Gordo Ltda')");
    conn->setServerClock([] { return rtl::EncodeDateTime(2026, 5, 4, 23, 10, 0, 0); });
    // Builds a text of about 500 characters with a distinctive ending. Finding that ending in the
    // PDF proves the description was not cut off.
    std::string longo = "Conta contábil não informada para o evento de venda;";
    for (int i = 0; i < 12; ++i) longo += " detalhe " + std::to_string(i) + " da regra de contabilização";
    longo += " FIM DO TEXTO";
    hostdb::Inconsistencia row;
    row.codigoEmpresa = 1;
    row.data = rtl::EncodeDate(2025, 1, 2); // listed before the other row
    row.chave = "NF-000123";
    row.especie = "NFE";
    row.documento = "123";
    row.descricaoErro = longo;
    hostdb::addPendingInconsistency(*conn, row);
    addInconsistency("E2");

    report::RecordingPrinters printers({"Laser", "Jato"});
    // The answer must be in place before the print button is clicked. Choosing the second printer
    // tells the dialog's choice apart from simply taking the first in the list.
    desk->AnswerPrint(true, "Jato");
    const pdftest::TempDir dir("inconsistencias");
    const std::string path = dir.file("inconsistencias.pdf");
    desk->OnModal(
        [&](ui::Form& f) {
            auto& form = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
            EXPECT_EQ(form.B_Imprime->Caption(), "&Imprime");
            EXPECT_EQ(form.B_Imprime->Hint(), "Imprimir o relatório");
            EXPECT_LT(form.B_Imprime->Left(), form.B_Sair->Left());
            form.B_Imprime->Click();
            // The same report is also exported, because the text checks read a PDF. This comes
            // before Close, as the rows are cleared once the form is done.
            form.Relatorio->ExportToPdf(path);
            f.Close();
        },
        "F_ProcessarContabilizacaoInconsistencia");
    F_Erro->Translate(nullptr, rtl::Exception("CTB_ONLINE"));
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Printed on the printer chosen in the print dialog, without a preview.
    ASSERT_EQ(printers.Jobs().size(), 1u);
    // The assertion on the job count above stops the test first if nothing was printed, which
    // keeps index 0 valid.
    EXPECT_EQ(printers.Jobs()[0].Settings.Printer, "Jato");
    EXPECT_EQ(printers.Jobs()[0].Pages.size(), 1u);
    const std::string t = pdftest::Text(path);
    // The list mixes sources: the period comes from the fixed server clock, while 02/01/2025 is
    // the date of the long row.
    for (const char* s :
         {"Relação Inconsistências Contabilização", "Empresa:", "FRIGORIFICO BOI GORDO LTDA",
          "Período:", "04/05/2026 a 04/05/2026", "Espécie", "Documento", "Descrição", "NF-000123", "NFE", "02/01/2025",
          "FIM DO TEXTO", "Conta contábil não informada", "Vorda - Sistemas Corporativos - RB", "Emissão:", "Pag.:"})
        EXPECT_NE(t.find(s), std::string::npos) << s << " in\n" << t;
    // The full text wraps onto lines of its own and the next row follows it.
    EXPECT_LT(t.find("FIM DO TEXTO"), t.find("E2"));
}

} // namespace

// A save refused by the database: the person reads the database's text, not the statement
// (which can run to dozens of lines); the statement stays in the technical text.
TEST_F(ErroTest, ADatabaseErrorShowsItsTextAndKeepsTheStatementForTheCopy)
{
    const std::string statement = "UPDATE vorda_pec.propriedade_rural\r\n   SET descricao = :descricao\r\n WHERE 1 = 1";
    // One message has a translation and the other has none. In both cases the memo must equal the
    // expected text exactly, so a statement leaking into it would fail.
    for (const auto& [text, shown] : {std::pair{"ORA-00001: unique constraint (X) violated", "Registro já cadastrado."},
                                      {"database is locked", "database is locked"}}) {
        std::string memo = "<not shown>";
        desk->OnModal(
            [&](ui::Form&) {
                memo = F_Erro->Memo1->Text();
                F_Erro->SpeedButton1->Click();
            },
            "F_Erro");
        F_Erro->Translate(nullptr, db::EDatabaseError(text, statement));
        EXPECT_EQ(memo, shown);
        EXPECT_NE(F_Erro->sMensagemTecnica.find(statement), std::string::npos) << F_Erro->sMensagemTecnica;
        F_Erro->Copiarinformaestcnicas1->Click();
        // The statement follows the message after a plain line feed and "SQL: ", while the heading
        // ends in CRLF. A search is used because the displayed message comes earlier in the
        // clipboard.
        EXPECT_NE(
            desk->clipboard.find("****** Mensagem Técnica ******\r\n" + std::string(text) + "\nSQL: " + statement),
            std::string::npos)
            << desk->clipboard;
    }
}

// The accounting path is chosen by the database's own message: a statement that merely names an
// accounting routine, failing for another reason, is an ordinary error.
TEST_F(ErroTest, AccountingMarkerIsLookedForInTheDatabaseMessageNotInTheStatement)
{
    // One row serves both passes, so their order matters: the ordinary error must leave it in
    // place (1) for the accounting error to clear it (0).
    addInconsistency("C1");
    struct Caso {
        const char* message;
        const char* statement;
        bool accounting;
    };
    // The marker sits in the statement alone in the first case and in the message alone in the
    // second, so each case separates the two places.
    for (const Caso& c :
         {Caso{"ORA-00942: table or view does not exist", "BEGIN VORDA_FIS.CTB_ONLINE(:1); END;", false},
          Caso{"ORA-20000: CTB_ONLINE: lançamento sem conta", "UPDATE vorda_fis.nota SET x = 1", true}}) {
        bool messageForm = false;
        desk->OnModal(
            [&](ui::Form&) {
                messageForm = true;
                F_Erro->SpeedButton1->Click();
            },
            "F_Erro");
        // Handlers for both forms are registered in each pass, so whichever one opens gets closed
        // and the flag tells which path was taken.
        desk->OnModal([&](ui::Form& f) { f.Close(); }, "F_ProcessarContabilizacaoInconsistencia");
        F_Erro->Translate(nullptr, db::EDatabaseError(c.message, c.statement));
        EXPECT_EQ(messageForm, !c.accounting) << c.message;
        EXPECT_EQ(allInconsistencyRows(), c.accounting ? 0 : 1) << c.message;
    }
}
