// Forms of the toolkit layer driven offscreen: owner model, close actions, modal shows through
// the scripted desktop, the one exception handler, keys, focus, translations.
#include "last_message.h"
#include "qt_test_env.h"

#include "ui/controls.h"
#include "ui/cursor.h"
#include "ui/lang.h"
#include "ui/menus.h"
#include "ui/style.h"

#include "rtl/errors.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>

using namespace uitest;

namespace {

// The form most tests here share. Creation order matters: Edit1 is the first control to take the
// focus and Tab goes from it to Edit2, so a control added in between would change the focus tests.
class TestForm : public ui::Form {
public:
    explicit TestForm(ui::Component* owner) : ui::Form(owner)
    {
        SetName("F_Test");
        SetCaption("Teste");
        SetClientSize(320, 200);
        // The first argument is the owner, which frees the control, and the second is the parent
        // it sits in. Both are the form here, so the raw pointers below need no delete.
        Edit1 = new ui::Edit(this, this, "Edit1");
        Edit1->SetBounds(10, 10, 120, 21);
        Edit2 = new ui::Edit(this, this, "Edit2");
        Edit2->SetBounds(10, 40, 120, 21);
        B_Ok = new ui::Button(this, this, "B_Ok", "OK");
        B_Ok->SetBounds(10, 80, 75, 25);
        // During a modal show a click on this button ends the show with mrOk. Tests that want a
        // plain button set it back to 0.
        B_Ok->ModalResult = ui::mrOk;
    }
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Button* B_Ok;
};

// Records its own destruction in a shared log.
class Tracked : public ui::Component {
public:
    // The log is held by reference and written to during destruction, so it has to be declared
    // before the components and outlive them.
    Tracked(ui::Component* owner, std::string name, std::vector<std::string>& log) : ui::Component(owner), log_(log)
    {
        SetName(name);
    }
    ~Tracked() override { log_.push_back(Name()); }

private:
    std::vector<std::string>& log_;
};

class Forms : public UiTest {};
class Exceptions : public UiTest {};
class Keys : public UiTest {};
class Focus : public UiTest {};
class Lang : public UiTest {
protected:
    void TearDown() override
    {
        // The dispatcher is shared by the whole process, so a language left at 2 or 3 would leak
        // into the next test. Language 1 is put back before the base class tears down the rest.
        ui::LangDispatcher::Main().SetActiveLanguage(1);
        UiTest::TearDown();
    }
};

} // namespace

// ---------------------------------------------------------------- owner model

TEST_F(Forms, OwnerFreesWhatItOwnsLastFirst)
{
    std::vector<std::string> log;
    auto* owner = new Tracked(nullptr, "owner", log);
    new Tracked(owner, "a", log);
    auto* b = new Tracked(owner, "b", log);
    new Tracked(owner, "c", log);
    EXPECT_EQ(owner->FindComponent("B"), b); // names match without regard to case
    b->Free();                               // a freed child leaves its owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    owner->Free();
    // "b" was freed by hand, then the remaining children go last first, "c" before "a". The owner
    // logs in its own destructor body, which runs before its base destructor, so coming last means
    // Free releases the children before it destroys the owner.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a", "owner"}));
}

TEST_F(Forms, FreeingAFormFreesTheFormsAndControlsItOwns)
{
    auto* parent = ui::CreateForm<TestForm>(&ui::App());
    auto* child = ui::CreateForm<TestForm>(parent);
    child->SetName("F_Child");
    bool childDestroyed = false;
    child->OnDestroy = [&](ui::Component*) { childDestroyed = true; };
    // QPointer turns null when its widget is destroyed, so the test can ask about the child form
    // and its edit after the raw pointers have become dangling.
    QPointer<QWidget> childWidget(child), edit(child->Edit1);
    ASSERT_EQ(parent->FindComponent("f_child"), child);
    // Only the outer form is freed. The child form goes because parent owns it, and the child's
    // edit goes because the child owns that.
    parent->Free();
    EXPECT_TRUE(childDestroyed);
    EXPECT_TRUE(childWidget.isNull());
    EXPECT_TRUE(edit.isNull());
}

TEST_F(Forms, ApplicationObjectFreesItsFormsAtUnload)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Show();
    bool destroyed = false;
    f->OnDestroy = [&](ui::Component*) { destroyed = true; };
    // The form was created with the application object as owner, so it is destroyed with it. After
    // this call f dangles; only the flag may be read.
    ui::Application::DestroyInstance();
    EXPECT_TRUE(destroyed);
}

TEST_F(Forms, ControlsCarryNamesAndKinds)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    auto* memo = new ui::Memo(f, f, "Memo1");
    auto* sb = new ui::SpeedButton(f, f, "B_Novo", "&Novo");
    auto* menu = new ui::PopupMenu(f, "PopupMenu1");
    auto* item = menu->Add("Novo1", "&Novo");
    EXPECT_EQ(f->findChild<QWidget*>("Memo1"), memo);
    // Find is the typed form of FindComponent and ignores case too: "b_novo" finds B_Novo.
    EXPECT_EQ(f->Find<ui::SpeedButton>("b_novo"), sb);
    EXPECT_STREQ(sb->ClassName(), "TSpeedButton");
    EXPECT_STREQ(item->ClassName(), "TMenuItem");
    // Menu items belong to the form that owns the menu, not to the menu itself.
    EXPECT_EQ(item->Owner(), f);
    EXPECT_TRUE(memo->InheritsFrom("TCustomMemo"));
    EXPECT_TRUE(memo->InheritsFrom("TCustomEdit"));
    EXPECT_TRUE(f->Edit1->InheritsFrom("TCustomEdit"));
    EXPECT_FALSE(f->Edit1->InheritsFrom("TCustomMemo"));
    // A speed button is not a windowed control, so code that selects controls by "TWinControl"
    // passes it by.
    EXPECT_FALSE(sb->InheritsFrom("TWinControl"));
    auto* cxr = new ui::CxRadioGroup(f, f, "rdgPrioridade", "Prioridade da Consulta");
    EXPECT_STREQ(cxr->ClassName(), "TcxRadioGroup");
    // The two radio groups do not share a class line: only RadioGroup answers to
    // "TCustomRadioGroup". Code that goes by that name will miss a CxRadioGroup.
    EXPECT_FALSE(cxr->InheritsFrom("TCustomRadioGroup"));
    auto* rg = new ui::RadioGroup(f, f, "RadioGroup1");
    EXPECT_TRUE(rg->InheritsFrom("TCustomRadioGroup"));
    EXPECT_EQ(f->Edit1->ParentForm(), f);
    const auto kids = f->Controls();
    EXPECT_EQ(kids.front(), f->Edit1); // child order is creation order
}

// ---------------------------------------------------------------- close actions

TEST_F(Forms, CloseActions)
{
    struct Case {
        ui::CloseAction action;
        bool visibleAfter;
        bool aliveAfterEvents;
    };
    const Case cases[] = {
        {ui::CloseAction::Hide, false, true},
        {ui::CloseAction::None, true, true},
        {ui::CloseAction::Free, true, false}, // released: freed once the current event is done
    };
    for (const Case& c : cases) {
        auto* f = ui::CreateForm<TestForm>(&ui::App());
        QPointer<TestForm> alive(f);
        // The handler receives the action by reference and what it leaves there decides the
        // outcome, whatever the form proposed.
        f->OnClose = [&](ui::Component*, ui::CloseAction& a) { a = c.action; };
        f->Show();
        f->Close();
        // Even with Free the form must outlive Close, because the code that called Close may still
        // be using it.
        ASSERT_TRUE(alive);
        EXPECT_EQ(f->Visible(), c.visibleAfter) << int(c.action);
        // A released form is destroyed only when events are processed, so the same pointer is
        // checked before and after this step.
        ProcessEvents();
        EXPECT_EQ(!alive.isNull(), c.aliveAfterEvents) << int(c.action);
        // The Hide and None cases leave a living form behind; in the Free case the pointer is
        // already null and there is nothing to release.
        if (alive) f->Free();
    }
}

TEST_F(Forms, CloseQueryCanRefuse)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    bool closed = false;
    // The query runs before OnClose and a false answer ends the attempt there, which is why closed
    // stays false.
    f->OnCloseQuery = [](ui::Component*, bool& can) { can = false; };
    f->OnClose = [&](ui::Component*, ui::CloseAction&) { closed = true; };
    f->Show();
    f->Close();
    EXPECT_TRUE(f->Visible());
    EXPECT_FALSE(closed);
    f->close(); // the window's close box takes the same road
    EXPECT_TRUE(f->Visible());
}

// ---------------------------------------------------------------- modal shows

TEST_F(Forms, ModalShowRunsTheScriptedActionsAndReturnsTheResult)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    bool shownDuringModal = false;
    // The action has to be queued before ShowModal, which does not return until the form is
    // closed. The desk runs it while the form is up.
    desk->OnModal([&](ui::Form& form) {
        shownDuringModal = form.Visible() && form.Modal();
        auto* ok = form.Find<ui::Button>("B_Ok");
        QTest::mouseClick(ok, Qt::LeftButton); // as the person clicks
    });
    // The click sets the button's mrOk as the form's result, and that is what ShowModal hands back
    // once the form is hidden.
    EXPECT_EQ(f->ShowModal(), ui::mrOk);
    EXPECT_TRUE(shownDuringModal);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->Modal());
    ASSERT_EQ(desk->shown().size(), 1u);
    EXPECT_EQ(desk->shown()[0].kind, ui::ScriptedDesktop::Kind::Modal);
    EXPECT_EQ(desk->shown()[0].text, "F_Test");
    EXPECT_TRUE(desk->problems().empty());
    // The form can be shown modally again.
    desk->OnModal([](ui::Form& form) { form.Close(); });
    // Closing without a button gives mrCancel. It also shows that the mrOk of the first show was
    // not carried over.
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
}

TEST_F(Forms, ModalCloseRunsCloseQueryAndMayBeRefused)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    bool allow = false;
    int queries = 0;
    f->OnCloseQuery = [&](ui::Component*, bool& can) {
        ++queries;
        can = allow;
    };
    // Two actions are needed because the first Close is refused: the show goes on and the desk
    // runs the next action, which allows the close. That makes two queries.
    desk->OnModal([](ui::Form& form) { form.Close(); });
    desk->OnModal([&](ui::Form& form) {
        EXPECT_TRUE(form.Visible()); // still up after the refusal
        allow = true;
        form.Close();
    });
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(Forms, ModalFormLeftOpenIsClosedAndReported)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    // No action was queued, so nothing would ever close the form. The desk closes it with mrCancel
    // and names the form in one problem instead of hanging the run.
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    ASSERT_EQ(desk->problems().size(), 1u);
    EXPECT_NE(desk->problems()[0].find("F_Test"), std::string::npos);
}

TEST_F(Forms, ShowModalOfAVisibleFormRaises)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Show();
    EXPECT_THROW(f->ShowModal(), rtl::Exception);
}

TEST_F(Forms, ModalCloseWithFreeReleasesTheForm)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    QPointer<TestForm> alive(f);
    f->OnClose = [](ui::Component*, ui::CloseAction& a) { a = ui::CloseAction::Free; };
    // Setting a result goes through OnClose as Close does, so the handler's Free takes effect and
    // mrOk is still returned.
    desk->OnModal([](ui::Form& form) { form.SetModalResult(ui::mrOk); });
    EXPECT_EQ(f->ShowModal(), ui::mrOk);
    // The form survives the return from ShowModal, so the caller can still read its fields until
    // events are processed next.
    EXPECT_TRUE(alive);
    ProcessEvents();
    EXPECT_FALSE(alive);
}

TEST_F(Forms, ErrorInModalActionGoesToTheHandlerAndTheFormStaysUp)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    // The exception does not come out of ShowModal. It is passed to the application's handler, the
    // form stays modal, and the second action is still run to close it.
    desk->OnModal([](ui::Form&) { throw rtl::Exception("falha no meio"); });
    desk->OnModal([](ui::Form& form) {
        EXPECT_TRUE(form.Visible());
        form.Close();
    });
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_EQ(errors, std::vector<std::string>{"falha no meio"});
}

// ---------------------------------------------------------------- the one exception handler

TEST_F(Exceptions, ErrorFromAButtonReachesTheHandlerAndTheFormStaysUsable)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    int clicks = 0;
    // With the result cleared, a click does nothing but run OnClick.
    f->B_Ok->ModalResult = 0;
    f->B_Ok->OnClick = [&](ui::Component*) {
        // Counting before the throw lets the failed click count too. The second click passes
        // without error, so there are two clicks but one entry in errors.
        ++clicks;
        if (clicks == 1) throw rtl::Exception("Registro bloqueado");
    };
    ShowActive(f);
    QTest::mouseClick(f->B_Ok, Qt::LeftButton);
    EXPECT_EQ(errors, std::vector<std::string>{"Registro bloqueado"});
    QTest::mouseClick(f->B_Ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(f->Visible());
}

TEST_F(Exceptions, SilentAbortShowsNothing)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    // Abort stops the click handler with an exception of its own that is meant to go unseen: it
    // reaches neither errors nor a message box.
    f->B_Ok->OnClick = [](ui::Component*) { rtl::Abort(); };
    ShowActive(f);
    QTest::mouseClick(f->B_Ok, Qt::LeftButton);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->shown().empty());
    ui::App().OnException = nullptr; // also without a handler
    QTest::mouseClick(f->B_Ok, Qt::LeftButton);
    EXPECT_TRUE(desk->shown().empty());
}

TEST_F(Exceptions, WithoutAHandlerTheErrorIsShownAsAnErrorMessage)
{
    ui::App().OnException = nullptr;
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    // A standard exception is used on purpose: the fallback must not depend on rtl::Exception. The
    // message is shown with a full stop added, "Falha de gravação" becoming "Falha de gravação.".
    f->B_Ok->OnClick = [](ui::Component*) { throw std::runtime_error("Falha de gravação"); };
    ShowActive(f);
    QTest::mouseClick(f->B_Ok, Qt::LeftButton);
    const auto& m = LAST_MESSAGE(*desk);
    EXPECT_EQ(m.text, "Falha de gravação.");
    EXPECT_EQ(m.type, ui::MsgDlgType::Error);
}

TEST_F(Exceptions, AFailingHandlerIsReportedPlainly)
{
    ui::App().OnException = [](ui::Component*, const std::exception&) { throw rtl::Exception("banco fora do ar"); };
    // Dispatch runs the step and sends what it throws to OnException. As that handler throws as
    // well, its own error is the one shown, here in place of "original", and the exception goes no
    // further.
    ui::Dispatch(nullptr, [] { throw rtl::Exception("original"); });
    const auto& m = LAST_MESSAGE(*desk);
    EXPECT_EQ(m.text, "banco fora do ar.");
}

TEST_F(Exceptions, CodeThatClicksAButtonSeesTheError)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->B_Ok->OnClick = [](ui::Component*) { throw rtl::Exception("x"); };
    // Click called from code lets the exception through to the caller, unlike a mouse click, which
    // ends at the handler. The error must be seen once only, so errors stays empty.
    EXPECT_THROW(f->B_Ok->Click(), rtl::Exception);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Exceptions, ErrorInOnShowGoesToTheHandlerAndTheFormShows)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    // An error in OnShow is reported but does not undo the show, so the form ends up visible.
    f->OnShow = [](ui::Component*) { throw rtl::Exception("sem direitos"); };
    f->Show();
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(errors, std::vector<std::string>{"sem direitos"});
}

// ---------------------------------------------------------------- keys

TEST_F(Keys, ThePopupMenuNearestTheFocusWins)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    int formMenu = 0, editMenu = 0;
    auto* pmForm = new ui::PopupMenu(f, "PopupMenu1");
    // Both menus claim Esc on purpose. The search starts at the focused control: Edit1 has its own
    // menu, which takes the key, while Edit2 has none and the form's menu answers.
    pmForm->Add("Sair1", "&Sair", ui::TextToShortCut("Esc"), [&](ui::Component*) { ++formMenu; });
    f->SetPopupMenu(pmForm);
    auto* pmEdit = new ui::PopupMenu(f, "PopupMenu2");
    pmEdit->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"), [&](ui::Component*) { ++editMenu; });
    f->Edit1->SetPopupMenu(pmEdit);
    ShowActive(f);
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    EXPECT_EQ(editMenu, 1);
    EXPECT_EQ(formMenu, 0);
    QTest::keyClick(f->Edit2, Qt::Key_Escape);
    EXPECT_EQ(formMenu, 1);
}

TEST_F(Keys, MenuShortcutsComeBeforeKeyPreviewAndDisabledItemsLetTheKeyThrough)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    int clicks = 0, previews = 0;
    auto* pm = new ui::PopupMenu(f, "PopupMenu1");
    auto* item = pm->Add("Novo1", "&Novo", ui::TextToShortCut("Ins"), [&](ui::Component*) { ++clicks; });
    f->SetPopupMenu(pm);
    f->KeyPreview = true;
    // The form's preview counts only the Insert key, so a count of 0 means the menu took the key
    // before the form saw it.
    f->OnKeyDown = [&](ui::Component*, ui::Word& key, ui::ShiftState) {
        if (key == ui::VK_INSERT) ++previews;
    };
    ShowActive(f);
    QTest::keyClick(f->Edit1, Qt::Key_Insert);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(previews, 0);
    // A disabled item does not use up its shortcut: the same key now goes on to the form's
    // preview, and the item's click count stays at 1.
    item->SetEnabled(false);
    QTest::keyClick(f->Edit1, Qt::Key_Insert);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(previews, 1);
}

TEST_F(Keys, KeyPreviewSeesTheKeyFirstAndMaySwallowIt)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    std::vector<std::string> order;
    f->KeyPreview = true;
    f->OnKeyPress = [&](ui::Component* s, ui::KeyChar& k) {
        order.push_back("form");
        EXPECT_EQ(s, f);
        // Setting the character to 0 swallows it, so the edit is never told about 'x'.
        if (k == U'x') k = 0;
    };
    f->Edit1->OnKeyPress = [&](ui::Component* s, ui::KeyChar&) {
        order.push_back("edit");
        EXPECT_EQ(s, f->Edit1);
    };
    ShowActive(f);
    f->Edit1->SetFocus();
    QTest::keyClicks(f->Edit1, "axb");
    EXPECT_EQ(f->Edit1->Text(), "ab");
    // Typing "axb" gives form and edit for 'a', form alone for 'x', then form and edit for 'b':
    // five calls.
    EXPECT_EQ(order, (std::vector<std::string>{"form", "edit", "form", "form", "edit"}));
}

TEST_F(Keys, AChangedCharacterIsTheOneTyped)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Edit1->OnKeyPress = [](ui::Component*, ui::KeyChar& k) {
        // A handler may replace the character as well as drop it. With "ab-1" the letters become
        // 'A' and 'B', '-' is set to 0 and vanishes, and '1' passes untouched.
        if (k >= U'a' && k <= U'z') k = k - U'a' + U'A';
        else if (k < U'0' || k > U'9') {
            // The value 8 is let through although it is neither a letter nor a digit.
            if (k != 8) k = 0;
        }
    };
    ShowActive(f);
    QTest::keyClicks(f->Edit1, "ab-1");
    EXPECT_EQ(f->Edit1->Text(), "AB1");
}

TEST_F(Keys, UpperCaseEditsTypeCapitals)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Edit1->SetCharCase(ui::CharCase::UpperCase);
    ShowActive(f);
    // Each character is sent as text with an unknown key code, so 'ã' can be typed without a key
    // of its own. It must come out as 'Ã', so the capitals cannot be limited to ASCII.
    for (QChar ch : QString::fromUtf8("são paulo"))
        QTest::sendKeyEvent(QTest::Click, f->Edit1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(f->Edit1->Text(), "SÃO PAULO");
}

TEST(ShortCuts, TextRoundTrip)
{
    struct Case {
        const char* text;
        ui::ShortCut sc;
        const char* back;
    };
    // The text that comes back is the short form, so it may differ from what was read:
    // "Ctrl+Delete" returns as "Ctrl+Del". Text that is not understood gives 0, and 0 gives an
    // empty text.
    const Case cases[] = {
        {"Esc", ui::VK_ESCAPE, "Esc"},
        {"Insert", ui::VK_INSERT, "Ins"},
        {"Alt+Enter", ui::ShortCut(ui::VK_RETURN | ui::scAlt), "Alt+Enter"},
        {"Ctrl+Delete", ui::ShortCut(ui::VK_DELETE | ui::scCtrl), "Ctrl+Del"},
        {"Ctrl+F", ui::ShortCut('F' | ui::scCtrl), "Ctrl+F"},
        {"Alt+F4", ui::ShortCut(ui::VK_F4 | ui::scAlt), "Alt+F4"},
        {"F3", ui::VK_F3, "F3"},
        {"Hyper+Q", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::TextToShortCut(c.text), c.sc) << c.text;
        EXPECT_EQ(ui::ShortCutToText(c.sc), c.back) << c.text;
    }
}

// ---------------------------------------------------------------- focus

TEST_F(Focus, ShowingEntersTheFirstControl)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    std::vector<std::string> entered;
    f->Edit1->OnEnter = [&](ui::Component*) { entered.push_back("Edit1"); };
    f->Edit2->OnEnter = [&](ui::Component*) { entered.push_back("Edit2"); };
    f->Show();
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    // A single entry means the first control is entered once and no other control is entered on
    // the way.
    EXPECT_EQ(entered, std::vector<std::string>{"Edit1"});
}

TEST_F(Focus, AnExitCheckCanRefuseAndKeepTheFocus)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    int edit2Entered = 0;
    f->Edit1->OnExit = [&](ui::Component*) {
        // Throwing is how an exit step refuses. The focus change is then given up before the next
        // control's OnEnter runs.
        if (f->Edit1->Text().empty()) throw rtl::Exception("Campo obrigatório");
    };
    f->Edit2->OnEnter = [&](ui::Component*) { ++edit2Entered; };
    ShowActive(f);
    // The form's ActiveControl and Qt's focus widget are kept separately and have to agree. Both
    // are checked from here on, after each move.
    ASSERT_EQ(f->ActiveControl(), f->Edit1);
    ASSERT_EQ(QApplication::focusWidget(), f->Edit1);

    QTest::keyClick(f->Edit1, Qt::Key_Tab); // the person tabs away
    // The person moved the focus, so the error goes to the handler; there is no calling code to
    // receive it.
    EXPECT_EQ(errors, std::vector<std::string>{"Campo obrigatório"});
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    EXPECT_EQ(QApplication::focusWidget(), f->Edit1);
    EXPECT_EQ(edit2Entered, 0);

    QTest::mouseClick(f->Edit2, Qt::LeftButton); // also by the mouse
    // errors keeps growing through the test, so 2 means the mouse click caused exactly one more
    // refusal.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), f->Edit1);

    // With text in the field the exit check passes, and the same Tab now reaches Edit2, entering
    // it for the first time.
    f->Edit1->SetText("ok");
    QTest::keyClick(f->Edit1, Qt::Key_Tab);
    EXPECT_EQ(f->ActiveControl(), f->Edit2);
    EXPECT_EQ(QApplication::focusWidget(), f->Edit2);
    EXPECT_EQ(edit2Entered, 1);
}

TEST_F(Focus, CodeThatMovesTheFocusSeesTheExitError)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Edit1->OnExit = [](ui::Component*) { throw rtl::Exception("inválido"); };
    ShowActive(f);
    // SetFocus called from code throws to its caller and bypasses the handler. The active control
    // must be unchanged when it does.
    EXPECT_THROW(f->Edit2->SetFocus(), rtl::Exception);
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    // Clearing the active control is a move like any other: it runs the exit step and can be
    // refused in the same way.
    EXPECT_THROW(f->SetActiveControl(nullptr), rtl::Exception);
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Focus, AnExitStepThatMovesTheFocusItselfWins)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    auto* edit3 = new ui::Edit(f, f, "Edit3");
    edit3->SetBounds(150, 10, 100, 21);
    int exits = 0;
    f->Edit1->OnExit = [&](ui::Component*) {
        ++exits;
        // This moves the focus while the move to Edit2 is still under way. The inner move stands
        // and the outer one is dropped; the count of 1 shows the exit step is not run again for
        // the inner move.
        edit3->SetFocus();
    };
    ShowActive(f);
    f->Edit2->SetFocus();
    EXPECT_EQ(f->ActiveControl(), edit3);
    EXPECT_EQ(exits, 1);
}

TEST_F(Focus, ClearingTheActiveControlRunsItsExitStep)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    int exits = 0;
    f->Edit1->OnExit = [&](ui::Component*) { ++exits; };
    ShowActive(f);
    f->SetActiveControl(nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f->ActiveControl(), nullptr);
    // A form with no active control can be given one again.
    f->SetActiveControl(f->Edit1);
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
}

TEST_F(Focus, DisabledOrHiddenControlsCannotTakeTheFocus)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    f->Edit2->SetEnabled(false);
    f->Show();
    EXPECT_FALSE(f->Edit2->CanFocus());
    EXPECT_THROW(f->Edit2->SetFocus(), rtl::Exception);
    // The search passes over the disabled Edit2, so the control after Edit1 is B_Ok.
    EXPECT_EQ(f->FindNextControl(f->Edit1, true, true), f->B_Ok);
}

// ---------------------------------------------------------------- cursor, tool bar

TEST_F(Forms, HourGlassComesBackToTheDefaultCursorAlsoOnFailure)
{
    try {
        // The cursor is put back when wait is destroyed, which also happens as the exception
        // unwinds the block; no separate clean-up is needed in the catch.
        ui::HourGlass wait;
        EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::HourGlass);
        throw rtl::Exception("consulta falhou");
    } catch (const rtl::Exception&) {}
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
    // Qt keeps override cursors on a stack. A null result shows that none was left behind, which
    // the Default answer alone might hide.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// A form with a tool bar at its top holding the buttons B_Novo, B_Altera, B_Exclui, B_Sair.
struct ToolBarForm {
    // The form belongs to the application object and owns the bar and the buttons, so this struct
    // only points at them and frees nothing.
    ToolBarForm()
    {
        f = ui::CreateForm<TestForm>(&ui::App());
        bar = new ui::ToolBar(f, f, "ToolBar1");
        bar->SetAlign(ui::Align::Top);
        // caption + 1 steps over the '&' that marks the shortcut letter: "&Novo" gives the name
        // B_Novo. The buttons have the form as owner but the bar as parent, so the bar lays them
        // out.
        for (const char* caption : {"&Novo", "&Altera", "&Exclui", "&Sair"})
            buttons.push_back(new ui::SpeedButton(f, bar, std::string("B_") + (caption + 1), caption));
    }
    TestForm* f;
    ui::ToolBar* bar;
    std::vector<ui::SpeedButton*> buttons;
};

} // namespace

TEST_F(Forms, ToolBarLaysOutVisibleButtonsInOrder)
{
    ToolBarForm t;
    auto [f, bar] = std::pair(t.f, t.bar);
    auto *a = t.buttons[0], *b = t.buttons[1], *c = t.buttons[2];
    t.buttons[3]->SetVisible(false);
    // With buttons 70 wide and no gaps, the visible ones start at 0, 70 and 140. This already
    // holds before the form is shown.
    EXPECT_EQ(a->Width(), 70);
    EXPECT_EQ(a->Height(), 26);
    EXPECT_EQ(b->Left(), 70);
    EXPECT_EQ(c->Left(), 140);
    f->Show();
    // Hiding b closes its gap at once and c moves from 140 to 70. Showing it again must return it
    // to its old place between a and c, not to the end.
    b->SetVisible(false);
    EXPECT_EQ(c->Left(), 70);
    EXPECT_EQ(bar->Width(), f->ClientWidth()); // aligned to the top of the form
    b->SetVisible(true);
    EXPECT_EQ(b->Left(), 70);
    EXPECT_EQ(c->Left(), 140);
}

TEST_F(Forms, ToolBarTakesPositionsSetOneByOneBetweenBeginAndEndUpdate)
{
    ToolBarForm t;
    auto [f, bar] = std::pair(t.f, t.bar);
    auto *a = t.buttons[0], *b = t.buttons[1], *c = t.buttons[2], *d = t.buttons[3];
    f->Show();
    auto lefts = [&] { return std::vector<int>{a->Left(), b->Left(), c->Left(), d->Left()}; };
    using Lefts = std::vector<int>;

    // One by one without the batch, each assignment re-flows the bar: the new order is lost.
    c->SetLeft(0);
    a->SetLeft(70);
    b->SetLeft(140);
    EXPECT_NE(lefts(), (Lefts{70, 140, 0, 210}));

    struct Case {
        const char* name;
        Lefts wanted; // set in the order a, b, c, d
    };
    const Case cases[] = {
        {"reversed", {210, 140, 70, 0}},
        {"third first", {70, 140, 0, 210}},
        {"a gap and an overlap stay as given", {0, 300, 70, 300}},
    };
    for (const Case& k : cases) {
        bar->BeginUpdate();
        // Batches nest, and only the EndUpdate that matches the first BeginUpdate ends them. After
        // the inner one the bar is still updating, so the positions of c and d are also taken as
        // given.
        bar->BeginUpdate(); // nested
        a->SetLeft(k.wanted[0]);
        b->SetLeft(k.wanted[1]);
        bar->EndUpdate();
        EXPECT_TRUE(bar->Updating()) << k.name;
        c->SetLeft(k.wanted[2]);
        d->SetLeft(k.wanted[3]);
        bar->EndUpdate();
        EXPECT_FALSE(bar->Updating()) << k.name;
        // EndUpdate must not tidy up: the third case keeps b and d both at 300 and the hole after
        // c.
        EXPECT_EQ(lefts(), k.wanted) << k.name;
    }

    // A later change re-flows in the order the positions gave.
    bar->BeginUpdate();
    c->SetLeft(0);
    a->SetLeft(70);
    b->SetLeft(140);
    d->SetLeft(210);
    bar->EndUpdate();
    // The positions just set put the buttons in the order c, a, b, d. Without a the rest close up
    // in that order: c at 0, b at 70, d at 140.
    a->SetVisible(false);
    EXPECT_EQ(c->Left(), 0);
    EXPECT_EQ(b->Left(), 70);
    EXPECT_EQ(d->Left(), 140);
}

// The framework's tool-bar buttons: bold navy captions under a glyph. A disabled one shows its
// caption grey; a caption has its whole height, descenders included.
TEST_F(Forms, ToolBarCaptionsAreWholeAndGreyWhenDisabled)
{
    ToolBarForm t;
    // One caption for each of the four buttons, so the array has to grow with the bar. "pq" has
    // descenders and "ao" has none, which is what the height checks compare.
    const char* captions[] = {"&Imprime", "&Bloquear", "pq", "ao"};
    for (size_t i = 0; i < t.buttons.size(); ++i) {
        ui::SpeedButton* b = t.buttons[i];
        b->SetCaption(captions[i]);
        b->SetFlat(true);
        b->SetGlyph(ui::GlyphIcon(ui::Glyph::Print));
        b->SetGlyphTop(true);
        b->SetFontBold(true);
        b->SetFontColor(ui::clNavy());
    }
    // The button is disabled before the form is drawn, as the single picture grabbed below serves
    // all the colour checks.
    t.buttons[1]->SetEnabled(false);
    t.f->Show();
    const QImage image = t.f->grab().toImage();
    // The glyph and the caption apart, top to bottom.
    auto caption = [&](ui::SpeedButton* b) {
        const QRect area = AreaOf(b, t.f);
        // InkRows gives the bands of rows that have something drawn in them, as first and last
        // row. Two are expected, the glyph and below it the caption; a caption touching its glyph
        // would merge them into one.
        const auto rows = InkRows(image, area);
        EXPECT_EQ(rows.size(), 2u) << b->Caption();
        // Both rows belong to the band, hence the + 1 in the height: rows 20 to 27 are 8 rows.
        return QRect(area.left(), rows.back().first, area.width(), rows.back().second - rows.back().first + 1);
    };
    EXPECT_GT(CountNear(image, caption(t.buttons[0]), ui::clNavy()), 10);
    // Both sides are checked: navy must be gone and grey must be there. The first check alone
    // would pass for a caption that was not drawn at all.
    EXPECT_EQ(CountNear(image, caption(t.buttons[1]), ui::clNavy(), 60), 0) << "no navy on a disabled button";
    EXPECT_GT(CountNear(image, caption(t.buttons[1]), QColor(0x80, 0x80, 0x80), 50), 10) << "grey instead";

    // A caption is as tall as its text drawn freely: nothing cut off.
    auto freeHeight = [](const QFont& font, const QString& text) {
        // The text is drawn with its baseline at 25 in an image 40 high, which leaves space above
        // and below, so its ink is measured uncut.
        QImage free(100, 40, QImage::Format_RGB32);
        free.fill(Qt::white);
        QPainter p(&free);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(10, 25, text);
        p.end();
        return InkBox(free, free.rect()).height();
    };
    // The button's own font is used for the free drawing, since heights from two different fonts
    // could not be compared.
    const QFont font = t.buttons[2]->font();
    EXPECT_EQ(caption(t.buttons[2]).height(), freeHeight(font, "pq"));
    EXPECT_EQ(caption(t.buttons[3]).height(), freeHeight(font, "ao"));
    // The letters of both captions start at about the same height, so equal tops mean a common
    // baseline. Descenders must not push "pq" upwards.
    EXPECT_EQ(caption(t.buttons[2]).top(), caption(t.buttons[3]).top()) << "one line for every caption";
}

TEST_F(Forms, EveryToolBarGlyphIsAPictureOfTheResources)
{
    // The loop counts up to Glyph::Export, so that has to remain the last value; a glyph added
    // after it would go unchecked.
    for (int g = 0; g <= int(ui::Glyph::Export); ++g) {
        const QIcon icon = ui::GlyphIcon(ui::Glyph(g));
        ASSERT_FALSE(icon.isNull()) << g;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)}) << g;
        // Drawn at the tool bar's size, the picture still shows: some pixels are not transparent.
        const QImage small = icon.pixmap(QSize(10, 10), 1.0).toImage();
        // Each comparison adds 1 for a pixel that is more than half opaque. More than 10 such
        // pixels are wanted out of the small picture, so one that fades away when scaled down
        // fails.
        int shown = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) shown += qAlpha(small.pixel(x, y)) > 128;
        EXPECT_GT(shown, 10) << g;
    }
}

// ---------------------------------------------------------------- translations

TEST_F(Lang, StringsFollowTheActiveLanguage)
{
    auto* f = ui::CreateForm<TestForm>(&ui::App());
    auto* lang = new ui::LangContainer(f, "siLang_F_Test");
    // The texts are given in language order, language 1 first. The trailing space in "Listagem "
    // is part of the text and must come back with it.
    lang->AddString("IDS_0", {"Listagem ", "Listado", "Report"});
    struct Case {
        int language;
        const char* text;
    };
    // Numbers without a text of their own, here 5 and 0, fall back to the first language. The
    // dispatcher still reports the number it was given.
    const Case cases[] = {{1, "Listagem "}, {2, "Listado"}, {3, "Report"}, {5, "Listagem "}, {0, "Listagem "}};
    for (const Case& c : cases) {
        ui::LangDispatcher::Main().SetActiveLanguage(c.language);
        EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), c.language); // passed through unchanged
        EXPECT_EQ(lang->GetText("IDS_0"), c.text) << c.language;
    }
    // An unknown name yields an empty text, not an exception.
    EXPECT_EQ(lang->GetText("IDS_9"), "");
}

TEST_F(Lang, CaptionsSwitchWithTheDispatcher)
{
    class LangForm : public TestForm {
    public:
        explicit LangForm(ui::Component* owner) : TestForm(owner)
        {
            Label1 = new ui::Label(this, this, "Label1", "Pecuarista");
            lang = new ui::LangContainer(this, "siLang_F_Test");
            // An empty component name means the form that owns the container, so this sets the
            // form's own caption.
            lang->AddCaption("", {"Propriedades Rurais", "Propiedades Rurales", "Rural Properties"});
            lang->AddCaption("Label1", {"Pecuarista", "Ganadero", "Cattle farmer"});
            // Properties other than the caption are translated by name, here the hint of the
            // button made by the base class. The base constructor has already run, so B_Ok exists
            // by now.
            lang->AddProperty("B_Ok", "Hint", {"Confirma", "Confirma", "Confirm"});
        }
        ui::Label* Label1;
        ui::LangContainer* lang;
    };
    ui::LangDispatcher::Main().SetActiveLanguage(2);
    auto* f = ui::CreateForm<LangForm>(&ui::App()); // made after the switch: starts in Spanish
    EXPECT_EQ(f->Caption(), "Propiedades Rurales");
    EXPECT_EQ(f->Label1->Caption(), "Ganadero");
    // The form is already built and is not touched here: the dispatcher updates caption, label and
    // hint through the container.
    ui::LangDispatcher::Main().SetActiveLanguage(3);
    EXPECT_EQ(f->Caption(), "Rural Properties");
    EXPECT_EQ(f->Label1->Caption(), "Cattle farmer");
    EXPECT_EQ(f->B_Ok->Hint(), "Confirm");
    ui::LangDispatcher::Main().SetActiveLanguage(1);
    EXPECT_EQ(f->Label1->Caption(), "Pecuarista");
    EXPECT_EQ(ui::LangDispatcher::Main().Language(), "Portuguese");
}
