// The module loaded as the host loads it, on the demo database, its register shown modally (the
// default run) and non-modally, and used with clicks and keys on a real display: the report
// form opened over the register and used to preview, a click into its numeric fields and
// typing, typing into the masked postal-code edits after a click, the listings' preview, the
// print dialog's print to file, and a long error message scrolled in the error form.
#include "desktop.h"

#include "host/db/hostdb.h"
#include "host/moduleloader.h"

#include "pdf_tools.h"
#include "rtl/errors.h"
#include "ui/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

using namespace desktop;

namespace {

std::string modulePath() { return std::string(std::getenv("VORDA_BIN_DIR")) + "/libPropriedadeRural.so"; }

// The window is on screen and mapped.
std::function<bool()> Up(const char* name)
{
    return [name] {
        QWidget* w = Window(name);
        return w && w->windowHandle() && w->windowHandle()->isExposed();
    };
}
std::function<bool()> Gone(const char* name)
{
    return [name] { return Window(name) == nullptr; };
}

// A window that was just opened comes up in front and takes the keyboard by itself.
void ExpectInFront(const char* name)
{
    QWidget* w = Window(name);
    EXPECT_TRUE(QTest::qWaitFor([w] { return Active(w); }, 10000))
        << name << " is not the active window; windows: " << WindowsShown();
}

void ClickIn(const char* window, const char* widget) { Click(Find(Window(window), widget)); }

class ModuleOnScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run on a display of its own (tests/desktop/xsession.sh)";
        conn = hostdb::freshTestDatabase();
        hostdb::loadDemo(*conn);
        module = std::make_unique<host::Module>(modulePath());
        module->DBSync(conn.get());
    }
    void TearDown() override
    {
        if (module) {
            module->LibExit();
            module.reset();
        }
    }
    bool modal() const { return GetParam(); }

    // Shows the register as the host does and runs the script over it; the script's last step
    // closes the register.
    void Run()
    {
        script.Start(std::chrono::seconds(30));
        module->ExFPropriedadeRural(modal());
        script.Wait();
        EXPECT_FALSE(Window("F_PropriedadeRural")) << WindowsShown();
    }

    // The report form, opened with the register's print button.
    void OpenReportForm()
    {
        script.Then("the register is up", Up("F_PropriedadeRural"), [] { ClickIn("F_PropriedadeRural", "B_Print"); });
        script.Then("the report form is up", Up("F_RPropriedadeRural"), [] { ExpectInFront("F_RPropriedadeRural"); });
    }
    void CloseReportFormAndRegister()
    {
        script.Then("the report form is there", Up("F_RPropriedadeRural"),
                    [] { ClickIn("F_RPropriedadeRural", "B_Sair"); });
        script.Then("the report form has closed", Gone("F_RPropriedadeRural"),
                    [] { ClickIn("F_PropriedadeRural", "B_Sair"); });
    }
    // The postal-code register, opened from the editor of a farmer's property.
    void OpenPostalCodeRegister()
    {
        script.Then("the register is up", Up("F_PropriedadeRural"), [] {
            auto* farmer = Find<QLineEdit>(Window("F_PropriedadeRural"), "Edit1");
            Click(farmer);
            Type("102");
            EXPECT_EQ(farmer->text().toStdString(), "102") << "the farmer's code typed";
            Press(Qt::Key_Tab);
        });
        script.Then(
            "a farmer is chosen",
            [] {
                QWidget* b = Find(Window("F_PropriedadeRural"), "B_Altera");
                return b && b->isEnabled();
            },
            [] { ClickIn("F_PropriedadeRural", "B_Altera"); });
        script.Then("the editor is up", Up("F_PropriedadeRuralDetalhe"),
                    [] { ClickIn("F_PropriedadeRuralDetalhe", "sbCadastroCep"); });
    }
    void CloseEditorAndRegister()
    {
        script.Then("the postal-code register has closed", Gone("F_CepCadastro"),
                    [] { ClickIn("F_PropriedadeRuralDetalhe", "B_Sair"); });
        AnswerNoIfAsked("F_PropriedadeRuralDetalhe");
        script.Then("the editor has closed", Gone("F_PropriedadeRuralDetalhe"),
                    [] { ClickIn("F_PropriedadeRural", "B_Sair"); });
    }
    // A question that closing may ask ("save the changes?") is answered No.
    void AnswerNoIfAsked(const char* closing)
    {
        script.Then(
            std::string("closing ") + closing,
            [closing] {
                return Window(closing) == nullptr || qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            },
            [] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QString::fromUtf8("&Não")) Click(b);
            });
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<host::Module> module;
    Script script;
};

TEST_P(ModuleOnScreen, ReportFormComesUpInFrontOfTheRegisterAndPreviews)
{
    OpenReportForm();
    script.Then("the report form takes a click", Up("F_RPropriedadeRural"),
                [] { ClickIn("F_RPropriedadeRural", "B_Visualiza"); });
    script.Then("the preview is up", Up("F_Preview"), [] {
        ExpectInFront("F_Preview");
        ClickIn("F_Preview", "B_Sair");
    });
    script.Then("the preview has closed", Gone("F_Preview"), [] { ExpectInFront("F_RPropriedadeRural"); });
    CloseReportFormAndRegister();
    Run();
}

// A click into a numeric field that has no focus selects its text, so what is typed replaces the
// number shown, wherever in the field the click lands.
TEST_P(ModuleOnScreen, ClickIntoANumericFieldThenTypingReplacesItsNumber)
{
    struct Case {
        const char* field;
        const char* focused; // the field that has the focus before the click
        double at;           // where the click lands, as a fraction of the field's width
    };
    const Case cases[] = {{"edtPecuaristaInicial", "edtPecuaristaFinal", 0.1},
                          {"edtPecuaristaInicial", "edtPecuaristaFinal", 0.5},
                          {"edtPecuaristaFinal", "edtPecuaristaInicial", 0.95}};
    OpenReportForm();
    for (const Case& c : cases) {
        script.Then(std::string("typing into ") + c.field, Up("F_RPropriedadeRural"), [c] {
            QWidget* form = Window("F_RPropriedadeRural");
            auto* edit = Find<QLineEdit>(form, c.field);
            ASSERT_TRUE(edit);
            Find(form, c.focused)->setFocus(Qt::TabFocusReason);
            Click(edit, QPoint(int(edit->width() * c.at), edit->height() / 2));
            Type("102");
            EXPECT_EQ(edit->text().toStdString(), "102") << c.field << " clicked at " << c.at;
            // Back to 0 (all farmers) for the next case.
            edit->selectAll();
            Type("0");
        });
    }
    CloseReportFormAndRegister();
    Run();
}

// A click or the focus puts the caret at the first empty place of a masked edit, so typing fills
// the mask: the postal code of the postal-code register's record form, reached from the editor.
TEST_P(ModuleOnScreen, TypingIntoAMaskedEditAfterAClickFillsTheMask)
{
    OpenPostalCodeRegister();
    // The record form of the postal-code register: its postal code has the focus when it opens
    // (typing goes there at once); a click at its right end after that.
    script.Then("the postal-code register is up", Up("F_CepCadastro"), [] { ClickIn("F_CepCadastro", "B_Novo"); });
    script.Then("the record form is up", Up("F_CepCadastroDetalhe"), [] {
        ExpectInFront("F_CepCadastroDetalhe");
        auto* cep = Find<QLineEdit>(Window("F_CepCadastroDetalhe"), "DBEdit1");
        ASSERT_TRUE(cep);
        Type("68550123");
        EXPECT_EQ(cep->displayText().toStdString(), "68550-123") << "typed as the form opened";
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);
        EXPECT_EQ(cep->displayText().toStdString(), "_____-___");
        Click(Find(Window("F_CepCadastroDetalhe"), "DBEdit2"));
        Click(cep, QPoint(cep->width() - 4, cep->height() / 2));
        Type("68551000");
        EXPECT_EQ(cep->displayText().toStdString(), "68551-000") << "typed after a click at the end";
        ClickIn("F_CepCadastroDetalhe", "B_Sair");
    });
    AnswerNoIfAsked("F_CepCadastroDetalhe");
    script.Then("the record form has closed", Gone("F_CepCadastroDetalhe"), [] { ClickIn("F_CepCadastro", "B_Sair"); });
    CloseEditorAndRegister();
    Run();
}

// The listings' preview (here the postal-code report's) shows every button of its tool bar, at
// the size it opens with (maximised) and at its design size, and they work when clicked.
TEST_P(ModuleOnScreen, ListingPreviewShowsAndTakesItsButtonsAtAnySize)
{
    OpenPostalCodeRegister();
    script.Then("the postal-code register is up", Up("F_CepCadastro"), [] { ClickIn("F_CepCadastro", "B_Print"); });
    script.Then("the preview is up", Up("QRPreviewForm"), [] {
        QWidget* preview = Window("QRPreviewForm");
        ExpectInFront("QRPreviewForm");
        for (bool maximised : {true, false}) {
            if (!maximised) {
                preview->showNormal();
                EXPECT_TRUE(QTest::qWaitFor([preview] { return !preview->isMaximized() && Active(preview); }, 10000));
            }
            EXPECT_EQ(preview->isMaximized(), maximised);
            const QRect inside = preview->rect();
            const auto buttons = Find(preview, "ToolBar1")->findChildren<QAbstractButton*>();
            ASSERT_GE(buttons.size(), 10);
            for (QAbstractButton* b : buttons) {
                const std::string where =
                    b->objectName().toStdString() + (maximised ? " maximised" : " at design size");
                EXPECT_TRUE(b->isVisible()) << where;
                EXPECT_TRUE(inside.contains(QRect(b->mapTo(preview, QPoint(0, 0)), b->size())))
                    << where << " lies outside the window";
                EXPECT_EQ(QApplication::widgetAt(b->mapToGlobal(b->rect().center())), b) << where;
            }
        }
        Click(Find(preview, "B_Last"));
        Click(Find(preview, "B_Close"));
    });
    script.Then("the preview has closed", Gone("QRPreviewForm"), [] { ClickIn("F_CepCadastro", "B_Sair"); });
    CloseEditorAndRegister();
    Run();
}

// "Print to file (PDF)" in the print dialog writes the report into the file the dialog names.
TEST_P(ModuleOnScreen, PrintDialogWritesThePdfFileItNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("relatorio.pdf");
    OpenReportForm();
    script.Then("the report form takes a click", Up("F_RPropriedadeRural"),
                [] { ClickIn("F_RPropriedadeRural", "B_Visualiza"); });
    script.Then("the preview is up", Up("F_Preview"), [] { ClickIn("F_Preview", "B_Imprime"); });
    script.Then(
        "the print dialog is up", [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
        [file] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            auto* printers = dialog->findChild<QComboBox*>("printers");
            ASSERT_TRUE(printers) << "the dialog's printer list";
            // The file choice is the list's last entry, taken in the list's pop-up. Return goes
            // only to the pop-up (elsewhere it would print): one that closes before it is
            // opened again.
            const auto fileChosen = [printers] { return printers->currentIndex() == printers->count() - 1; };
            for (int attempt = 0; attempt < 3 && !fileChosen(); ++attempt) {
                Click(printers);
                const auto popupUp = [] {
                    QWidget* popup = QApplication::activePopupWidget();
                    return popup && popup->windowHandle() && popup->windowHandle()->isExposed();
                };
                if (!QTest::qWaitFor(popupUp, 10000)) continue;
                Press(Qt::Key_End);
                if (QApplication::activePopupWidget()) Press(Qt::Key_Return);
            }
            ASSERT_TRUE(fileChosen()) << "the print dialog's file choice";
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000));
            auto* name = dialog->findChild<QLineEdit*>("filename");
            ASSERT_TRUE(name && name->isEnabled()) << "the file name of \"print to file\"";
            Click(name);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(file);
            ASSERT_EQ(name->text(), file);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            Click(buttons->button(QDialogButtonBox::Ok));
        });
    script.Then(
        "the print dialog has closed",
        [] { return !qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) && Window("F_Preview"); },
        [] { ClickIn("F_Preview", "B_Sair"); });
    script.Then("the preview has closed", Gone("F_Preview"), [] {});
    CloseReportFormAndRegister();
    Run();
    EXPECT_TRUE(QFileInfo::exists(file)) << WindowsShown();
    EXPECT_GE(pdftest::Pages(file.toStdString()), 1);
    EXPECT_NE(pdftest::Text(file.toStdString()).find("Propriedades Rurais - Dados Gerais"), std::string::npos);
}

// Lines of the memo that are in view only in part, as "line N: rows A..B of 0..H". Qt leaves the
// bottom pixel row of the line above in view when it scrolls inside a paragraph, so a line of
// which one row shows is not taken for a cut one.
std::string CutLines(QPlainTextEdit* memo)
{
    std::string cut;
    const int height = memo->viewport()->height();
    int number = 0;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i, ++number) {
            const QTextLine line = layout->lineAt(i);
            QTextCursor c(b);
            c.setPosition(b.position() + line.textStart() + line.textLength() / 2);
            const QRect r = memo->cursorRect(c);
            const int shown = std::min(r.bottom() + 1, height) - std::max(r.top(), 0);
            if (shown > 1 && shown < r.height())
                cut += "line " + std::to_string(number + 1) + ": rows " + std::to_string(r.top()) + ".." +
                       std::to_string(r.bottom()) + " of 0.." + std::to_string(height - 1) + "; ";
        }
    }
    return cut;
}

// The last line of the memo lies whole in view.
bool LastLineInView(QPlainTextEdit* memo)
{
    QTextCursor c(memo->document());
    c.movePosition(QTextCursor::End);
    const QRect r = memo->cursorRect(c);
    return r.top() >= 0 && r.bottom() < memo->viewport()->height();
}

// An error that reaches the application object is shown in the error form with the database's
// text for it. A long text scrolls: the scroll bar takes the reader down to its last line, and
// no line is shown cut through, wherever the reader stops.
TEST_P(ModuleOnScreen, ErrorFormScrollsALongMessageToItsLastLineAndCutsNoLine)
{
    std::string paragraph = "Não foi possível gravar a propriedade.";
    for (int i = 1; i <= 30; ++i)
        paragraph += " Verifique o item " + std::to_string(i) + " do cadastro antes de gravar de novo.";
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "Linha " + std::to_string(i) + " do texto\n";
    struct Case {
        const char* name;
        std::string text; // the database's text for the error
        bool scrolls;
    };
    const Case cases[] = {{"a short text", "Registro já cadastrado.", false},
                          {"one long paragraph", paragraph + " Fim.", true},
                          {"many short lines", lines + "\nÚltima linha.", true},
                          {"paragraphs and blank lines", paragraph + "\n\n" + lines + paragraph + " Fim.", true}};
    for (size_t i = 0; i < std::size(cases); ++i)
        conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (?, ?, ?)",
                   {rtl::Variant(int(i)), rtl::Variant("ORA-2099" + std::to_string(i)), rtl::Variant(cases[i].text)});

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // As the application object hands on an error that an event handler raised.
        script.Then(std::string("the register is up for ") + c.name, Up("F_PropriedadeRural"), [i] {
            const std::string technical = "ORA-2099" + std::to_string(i) + ": falha ao gravar";
            ui::App().HandleException(nullptr, std::make_exception_ptr(rtl::Exception(technical)));
        });
        script.Then(std::string("the error form shows ") + c.name, Up("F_Erro"), [&c] {
            SCOPED_TRACE(c.name);
            QWidget* form = Window("F_Erro");
            ExpectInFront("F_Erro");
            auto* memo = Find<QPlainTextEdit>(form, "Memo1");
            ASSERT_TRUE(memo);
            EXPECT_EQ(memo->toPlainText().toStdString(), c.text);
            QScrollBar* bar = memo->verticalScrollBar();
            ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() == c.scrolls; }, 10000))
                << "scroll bar shown: " << bar->isVisible();
            EXPECT_EQ(CutLines(memo), "") << "as the form opens";
            // Page by page, as clicks below the slider take the reader down.
            const QPoint below(bar->width() / 2, bar->height() - bar->width() - 3);
            for (int page = 0; c.scrolls && bar->value() < bar->maximum() && page < 100; ++page) {
                const int before = bar->value();
                if (!Click(bar, below)) break;
                ASSERT_GT(bar->value(), before) << "a click below the slider scrolls down";
                EXPECT_EQ(CutLines(memo), "") << "at " << bar->value() << " of " << bar->maximum();
            }
            EXPECT_TRUE(LastLineInView(memo)) << "at " << bar->value() << " of " << bar->maximum();
            ClickIn("F_Erro", "SpeedButton1");
        });
        script.Then(std::string("the error form has closed after ") + c.name, Gone("F_Erro"), [] {});
    }
    script.Then("the register is up", Up("F_PropriedadeRural"), [] { ClickIn("F_PropriedadeRural", "B_Sair"); });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Runs, ModuleOnScreen, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Modal" : "NonModal"; });

} // namespace
