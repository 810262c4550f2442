// The dialog seam: message dialogs, input boxes, file and print dialogs, clipboard and
// opening documents, scripted and recorded without a person.
#include "last_message.h"
#include "qt_test_env.h"

#include "ui/dialogs.h"

#include "rtl/errors.h"

#include <gtest/gtest-spi.h>

#include <QTemporaryDir>

#include <fstream>

using namespace uitest;

namespace {
// Answers are queued on desk with the Answer... calls before the dialog that uses them runs; what
// was shown, opened or left unanswered is read from desk afterwards.
class Dialogs : public UiTest {};
} // namespace

TEST_F(Dialogs, MessageDialogsAnswerFromTheScriptAndAreRecorded)
{
    // Answers are used up in the order they were queued, so the first question gets mrYes and the
    // second mrNo.
    desk->AnswerMessage(ui::mrYes);
    desk->AnswerMessage(ui::mrNo);
    EXPECT_EQ(ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo), ui::mrYes);
    EXPECT_EQ(ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo), ui::mrNo);
    ui::MessageDlg("CEP Inválido!!", ui::MsgDlgType::Warning, ui::mbOK); // OK-only: no script needed
    ui::ShowMessage("Relatório exportado com sucesso");
    const int box = ui::App().MessageBox("Sem permissão.", "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
    EXPECT_EQ(box, ui::IDOK);

    const auto& s = desk->shown();
    // The five records are the two questions, the warning, ShowMessage and MessageBox, in call
    // order. The assertion stops the test here because the indexes below would read past the end
    // of a shorter list.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].type, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(s[0].buttons, ui::mbYes | ui::mbNo);
    EXPECT_EQ(s[2].text, "CEP Inválido!!");
    EXPECT_EQ(s[2].type, ui::MsgDlgType::Warning);
    EXPECT_EQ(s[4].caption, "Atenção");
    // MessageBox is recorded in the same terms as MessageDlg: MB_ICONWARNING arrives as
    // MsgDlgType::Warning.
    EXPECT_EQ(s[4].type, ui::MsgDlgType::Warning);
    EXPECT_TRUE(desk->problems().empty());
    EXPECT_TRUE(desk->allAnswersUsed());
}

TEST_F(Dialogs, UnansweredChoicesTakeTheSafeAnswerAndAreReported)
{
    struct Case {
        ui::MsgDlgButtons buttons;
        int expected;
    };
    // Without a scripted answer Cancel is taken where it is offered, otherwise No: mbYesNoCancel
    // gives mrCancel, mbYesNo gives mrNo.
    const Case cases[] = {
        {ui::mbYesNoCancel, ui::mrCancel},
        {ui::mbYesNo, ui::mrNo},
        {ui::mbOKCancel, ui::mrCancel},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::MessageDlg("?", ui::MsgDlgType::Confirmation, c.buttons), c.expected);
    EXPECT_EQ(desk->problems().size(), 3u);
}

TEST_F(Dialogs, WindowsStyleMessageBoxResults)
{
    // The script speaks in mr values for both kinds of box; MessageBox turns mrNo into IDNO for
    // its caller.
    desk->AnswerMessage(ui::mrNo);
    EXPECT_EQ(ui::App().MessageBox("Continuar?", "Pergunta", ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.buttons, ui::mbYesNo);
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Confirmation);
}

// A test that reads the last message when none was shown fails at that line and runs on.
TEST_F(Dialogs, TheLastMessageIsCheckedBeforeItIsRead)
{
    testing::TestPartResultArray failures;
    int line = 0;
    {
        // The reporter diverts failures into the array only while it lives. The inner block ends
        // it, so the checks that follow count as real results again.
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The expected line is the one directly below this statement. Keep the two adjacent: a
        // line put between them, even a comment, makes the line check fail.
        line = __LINE__ + 1;
        EXPECT_TRUE(LAST_MESSAGE(*desk).text.empty());
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_EQ(failures.GetTestPartResult(0).line_number(), line);
    EXPECT_STREQ(failures.GetTestPartResult(0).summary(), "Failed\nno message was shown");

    ui::ShowMessage("Relatório exportado com sucesso");
    EXPECT_EQ(LAST_MESSAGE(*desk).text, "Relatório exportado com sucesso");
}

TEST_F(Dialogs, InputBoxes)
{
    desk->AnswerInput(std::string("Cerca caída"));
    // nullopt stands for a cancelled box. The second answer goes to InputQuery and the third to
    // InputBox.
    desk->AnswerInput(std::nullopt);
    desk->AnswerInput(std::nullopt);
    std::string reason;
    EXPECT_TRUE(ui::InputQuery("Motivo", "Motivo: ", reason));
    EXPECT_EQ(reason, "Cerca caída");
    // A cancelled query must leave the caller's variable as it was, hence a starting value that
    // can be recognised.
    std::string kept = "x";
    EXPECT_FALSE(ui::InputQuery("Motivo", "Motivo: ", kept));
    EXPECT_EQ(kept, "x");
    EXPECT_EQ(ui::InputBox("Página", "Ir para:", "1"), "1"); // cancel gives the default
    EXPECT_EQ(desk->shown()[0].caption, "Motivo");
    EXPECT_EQ(desk->shown()[0].text, "Motivo: ");
}

TEST_F(Dialogs, FileDialogsAddTheDefaultExtension)
{
    ui::SaveDialog save(nullptr, "SaveDialog1");
    save.DefaultExt = "xlsx";
    // The scripted name has no extension, so Execute appends a dot and DefaultExt:
    // "/tmp/relatorio" becomes "/tmp/relatorio.xlsx".
    desk->AnswerFile(std::string("/tmp/relatorio"));
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/relatorio.xlsx");

    ui::OpenDialog open(nullptr, "opdArquivo");
    open.Filter = "Arquivos pdf (*.pdf)|*.pdf";
    desk->AnswerFile(std::nullopt);
    EXPECT_FALSE(open.Execute());
    // A file dialog's record carries its filter in the caption field.
    EXPECT_EQ(desk->shown().back().caption, "Arquivos pdf (*.pdf)|*.pdf");
}

TEST_F(Dialogs, PrintDialogChoosesThePrinter)
{
    ui::PrintDialog pd(nullptr, "PrintDialog1");
    pd.PageNumbers = true;
    desk->AnswerPrint(true, "Laser-2");
    ASSERT_TRUE(pd.Execute());
    EXPECT_EQ(ui::Printer().printer, "Laser-2");
    // Refusing the dialog must keep the printer chosen earlier, so "Laser-2" is expected again.
    desk->AnswerPrint(false);
    EXPECT_FALSE(pd.Execute());
    EXPECT_EQ(ui::Printer().printer, "Laser-2");
    // The chosen printer is held outside the dialog object, so it is reset here to keep "Laser-2"
    // from reaching later tests.
    ui::Printer() = {};
}

TEST_F(Dialogs, Clipboard)
{
    ui::Clipboard::SetAsText("****** Mensagem Exibida ******\r\nx");
    EXPECT_EQ(ui::Clipboard::AsText(), "****** Mensagem Exibida ******\r\nx");
    EXPECT_EQ(desk->clipboard, ui::Clipboard::AsText());
}

TEST_F(Dialogs, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://api.niceplanet.com.br/files/123.pdf", true},
        {"http://example.com/doc", true},
        {"HTTPS://EXAMPLE.COM/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://host/file", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The desk keeps its list across all the cases, so each one is measured against the count
        // before it: one more when opened, unchanged when refused.
        const size_t before = desk->opened().size();
        if (c.opened) {
            EXPECT_NO_THROW(ui::OpenUrl(c.url)) << c.url;
            EXPECT_EQ(desk->opened().size(), before + 1) << c.url;
        } else {
            EXPECT_THROW(ui::OpenUrl(c.url), rtl::Exception) << c.url;
            EXPECT_EQ(desk->opened().size(), before) << c.url;
        }
    }
}

TEST_F(Dialogs, OpenFileNeedsAnExistingFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("planilha.xlsx").toStdString();
    EXPECT_THROW(ui::OpenFile(path), rtl::Exception);
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // OpenFile looks for it.
    std::ofstream(path) << "x";
    ui::OpenFile(path);
    // A single entry also shows that the first attempt, which threw, recorded nothing.
    ASSERT_EQ(desk->opened().size(), 1u);
    EXPECT_EQ(desk->opened()[0], path);
    EXPECT_EQ(desk->shown().back().kind, ui::ScriptedDesktop::Kind::OpenFile);
}
