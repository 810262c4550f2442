// The report preview form: generation as it shows, the page field, paging buttons and keys,
// the zoom list, printing and closing.
#include "framework/U_Preview.h"

#include "db_fixture.h"
#include "report/printers.h"

#include <QComboBox>
#include <QScrollBar>

#include <functional>
#include <string>

using namespace uitest;

namespace {

// Fixture with a five-page report and a count of how often it is generated. Tests hand their steps
// to run, which opens the form, plays the steps while it is modal and closes it.
class Preview : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        rep = std::make_unique<report::Report>(nullptr, "Rep");
        rep->ReportTitle = "Cinco páginas";
        // Five pages, one band each.
        for (int i = 1; i <= 5; ++i) {
            report::Band& b = rep->AddBand(report::BandType::SubDetail, "B" + std::to_string(i));
            b.Height = 700;
            // Without a forced page break several bands could share a page, and the tests count on
            // band i being page i.
            b.ForceNewPage = true;
            b.Add<report::Label>("L" + std::to_string(i)).Caption = "página " + std::to_string(i);
        }
        // Called when a generation starts, so the count shows whether showing, focus changes or
        // paging run the report again. The bool is left as it came.
        rep->BeforePrint = [this](report::Report&, bool&) { ++generations; };
    }
    void TearDown() override
    {
        rep.reset();
        UiTest::TearDown();
    }

    // Runs the preview with a scripted person acting while it is up.
    void run(const std::function<void(TF_Preview&)>& act)
    {
        // The form goes into the global F_Preview, and the script is registered before Execute
        // because Execute does not return until the form closes.
        F_Preview = ui::CreateForm<TF_Preview>(&ui::App());
        desk->OnModal([&](ui::Form& f) {
            // A cast to a reference throws when another form comes up modal, so a script cannot
            // run against the wrong one.
            auto& p = dynamic_cast<TF_Preview&>(f);
            Activate(&p);
            // A fixed viewer size makes the scroll ranges the tests rely on independent of the
            // form's own layout.
            p.ppViewer1->resize(900, 600);
            act(p);
            // mrNone means the script has not closed the form. Without this click Execute would
            // keep waiting; with a result already set, a second close would disturb it.
            if (p.ModalResult() == ui::mrNone) p.B_Sair->Click();
        });
        F_Preview->Execute(*rep);
        ui::FreeAndNil(F_Preview);
        // Checked after the form is gone, so problems raised while closing count as well.
        EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    // Keys are sent to the page field whichever control has the focus, which lets a test press a
    // shortcut right after the focus has moved to the zoom list.
    static void key(TF_Preview& p, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(p.NumEdit1, k, m); }
    static QScrollBar* vbar(TF_Preview& p) { return p.ppViewer1->verticalScrollBar(); }

    std::unique_ptr<report::Report> rep;
    int generations = 0;
};

TEST_F(Preview, ShowingGeneratesTheReportOnceIntoThePageField)
{
    run([](TF_Preview& p) {
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        EXPECT_EQ(p.ppViewer1->PageCount(), 5);
        EXPECT_EQ(p.NumEdit1->Text(), "1");
        EXPECT_EQ(p.L_Status->Caption(), "Página 1 de 5");
        EXPECT_EQ(p.ComboBox1->ItemIndex(), 0);
        EXPECT_EQ(p.ppViewer1->Zoom(), report::Viewer::ZoomSetting::PageWidth);
        // The caption stays "Visualização" although the report has a title of its own.
        EXPECT_EQ(p.Caption(), "Visualização");
        // Later focus changes do not generate again.
        p.ComboBox1->SetFocus();
        p.NumEdit1->SetFocus();
        EXPECT_EQ(p.ppViewer1->PageCount(), 5);
    });
    // Read after the form has closed, so a generation caused by the focus changes or by closing
    // would show as 2.
    EXPECT_EQ(generations, 1);
}

TEST_F(Preview, TypedPageAndPagingButtonsKeepTheFieldInStep)
{
    run([](TF_Preview& p) {
        p.NumEdit1->SetText("3");
        // Enter applies the typed page. The buttons then take the field from 3 to 4, 5, back to 4,
        // and to 1.
        key(p, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 3);
        p.SpeedButton5->Click();
        EXPECT_EQ(p.NumEdit1->Text(), "4");
        p.SpeedButton6->Click();
        EXPECT_EQ(p.NumEdit1->Text(), "5");
        p.SpeedButton4->Click();
        EXPECT_EQ(p.NumEdit1->Text(), "4");
        p.SpeedButton3->Click();
        EXPECT_EQ(p.NumEdit1->Text(), "1");
        // Leaving the field shows the page typed; a page past the end shows the last.
        p.NumEdit1->SetText("9");
        p.ComboBox1->SetFocus();
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        EXPECT_EQ(p.L_Status->Caption(), "Página 5 de 5");
    });
}

TEST_F(Preview, PageKeysScrollWithinAPageAndTurnAtItsEdges)
{
    run([](TF_Preview& p) {
        QScrollBar* v = vbar(p);
        // One PageDown moves ten single steps. The range must be longer than that, or the first
        // press would already reach the bottom and the checks below would mean nothing. A failed
        // ASSERT leaves just this lambda, and run still closes the form.
        ASSERT_GT(v->maximum(), 10 * v->singleStep()) << "the page is taller than the view at page width";
        p.ppViewer1->GotoPage(2);
        key(p, Qt::Key_PageDown);
        EXPECT_EQ(v->value(), 10 * v->singleStep());
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 2);
        key(p, Qt::Key_End);
        EXPECT_EQ(v->value(), v->maximum());
        key(p, Qt::Key_PageDown); // at the bottom of page 2
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 3);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(p.NumEdit1->Text(), "3");
        key(p, Qt::Key_PageUp); // at the top of page 3
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 2);
        // Turning back lands at the bottom of the previous page, so reading upwards goes on
        // without a gap. Turning forward lands at the top.
        EXPECT_EQ(v->value(), v->maximum());
        key(p, Qt::Key_PageUp);
        EXPECT_EQ(v->value(), v->maximum() - 10 * v->singleStep());

        // At the report's own edges the page stays and the position still jumps.
        p.ppViewer1->LastPage();
        // Page 5 at its bottom: there is no page 6, so the page number holds while the scroll bar
        // goes to 0. The mirror case on page 1 goes from 0 to the maximum.
        v->setValue(v->maximum());
        key(p, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        EXPECT_EQ(v->value(), 0);
        p.ppViewer1->FirstPage();
        v->setValue(0);
        key(p, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());

        key(p, Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);
        key(p, Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());
        key(p, Qt::Key_Up);
        EXPECT_EQ(v->value(), 0);

        key(p, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        key(p, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        // The page jump needs Ctrl alone: with Shift too it only scrolls.
        key(p, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());

        // Sideways, at a zoom wider than the view.
        p.ppViewer1->SetZoomPercentage(150);
        QScrollBar* h = p.ppViewer1->horizontalScrollBar();
        ASSERT_GT(h->maximum(), 0);
        key(p, Qt::Key_Right);
        EXPECT_EQ(h->value(), h->singleStep());
        key(p, Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);
    });
}

TEST_F(Preview, ZoomListAppliesItsSettingAndReturnsToThePageField)
{
    run([](TF_Preview& p) {
        // Qt does not emit activated when the index is set from code, so the signal is sent by
        // hand as if a person had picked the entry. The focus goes to the list first, otherwise
        // finding it in the page field afterwards would prove nothing.
        auto choose = [&](const char* caption) {
            const int i = p.ComboBox1->findText(QString::fromUtf8(caption));
            ASSERT_GE(i, 0) << caption;
            p.ComboBox1->SetFocus();
            p.ComboBox1->setCurrentIndex(i);
            emit p.ComboBox1->activated(i);
        };
        std::vector<std::string> items = p.ComboBox1->Items();
        EXPECT_EQ(items, (std::vector<std::string>{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%",
                                                   "25%", "50%", "75%", "100%", "150%"}));
        choose("Página Inteira");
        EXPECT_EQ(p.ppViewer1->Zoom(), report::Viewer::ZoomSetting::WholePage);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        choose("150%");
        EXPECT_EQ(p.ppViewer1->Zoom(), report::Viewer::ZoomSetting::Percentage);
        EXPECT_EQ(p.ppViewer1->ZoomPercentage(), 150);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        // The normal size is checked by its percentage, 100, coming down from the 150 set just
        // before.
        choose("Tamanho Normal");
        EXPECT_EQ(p.ppViewer1->ZoomPercentage(), 100);
        choose("Largura da Página");
        EXPECT_EQ(p.ppViewer1->Zoom(), report::Viewer::ZoomSetting::PageWidth);
    });
}

TEST_F(Preview, CtrlPPrintsThroughTheDialogAndEscCloses)
{
    report::RecordingPrinters printers({"Laser", "Jato"});
    // Queued before the form opens, because the print dialog comes up inside the Ctrl+P key press
    // and needs its answer ready.
    desk->AnswerPrint(true, "Jato");
    bool closing = false;
    run([&](TF_Preview& p) {
        key(p, Qt::Key_P, Qt::ControlModifier);
        key(p, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        key(p, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(p.ActiveControl(), p.ComboBox1);
        key(p, Qt::Key_Escape);
        // Kept in a local because the form is freed before run returns. With mrCancel already set,
        // run does not click the close button.
        closing = p.ModalResult() == ui::mrCancel;
    });
    EXPECT_TRUE(closing);
    // A fatal check, since the lines below index the first job and would read past the end of an
    // empty list.
    ASSERT_EQ(printers.Jobs().size(), 1u);
    EXPECT_EQ(printers.Jobs()[0].Settings.Printer, "Jato");
    EXPECT_EQ(printers.Jobs()[0].Pages.size(), 5u);
    EXPECT_EQ(printers.Jobs()[0].Settings.Title, "Cinco páginas");
}

} // namespace
