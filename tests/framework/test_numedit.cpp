// The numeric edit on a real form offscreen: what typed keys do to the text, the value read from
// any text, the focused and unfocused display, and the range check on leaving.
#include "framework/NumEdit.h"

#include "qt_test_env.h"

#include "ui/controls.h"
#include "ui/form.h"

#include <QApplication>

#include <string>

using namespace uitest;

namespace {

// Shows a form with two edits and leaves the focus in the numeric one. The plain edit beside it
// gives the focus somewhere to go, so a test can trigger what happens on entering and on leaving.
class NumEditTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form = ui::CreateForm<ui::Form>(&ui::App());
        form->SetClientSize(300, 100);
        edit = new TNumEdit(form, form, "NumEdit1");
        edit->SetBounds(10, 10, 120, 22);
        other = new ui::Edit(form, form, "Edit2");
        other->SetBounds(10, 40, 120, 22);
        ShowActive(form);
        form->FocusControl(edit, true);
    }

    // Puts the text and the caret (and an optional selection) in place, types the keys.
    std::string type(const std::string& text, int caret, const std::string& keys, int selectionLength = 0)
    {
        // setText comes first because it drops the selection and moves the caret to the end, so
        // placing either earlier would be undone. It also bypasses the key filter, so a case can
        // start from any text.
        edit->setText(QString::fromStdString(text));
        if (selectionLength) edit->setSelection(caret, selectionLength);
        else edit->setCursorPosition(caret);
        for (char c : keys) {
            if (c == '\b') QTest::keyClick(edit, Qt::Key_Backspace);
            else QTest::keyClicks(edit, QString(QChar(c)));
        }
        return edit->Text();
    }

    ui::Form* form = nullptr;
    TNumEdit* edit = nullptr;
    ui::Edit* other = nullptr;
};

} // namespace

TEST_F(NumEditTest, TypedKeys)
{
    struct Caso {
        const char* nome;
        int decimals;
        const char* text;
        int caret;
        const char* keys;
        const char* result;
        int caretAfter;
        // Cases that omit this value start with a bare caret. Otherwise the selection begins at
        // caret, so 0 with 5 covers the whole of 12,50.
        int selection = 0;
    } const casos[] = {
        {"a point becomes the decimal comma", 2, "12", 2, ".", "12,", 3},
        {"a comma is the separator too", 2, "12", 2, ",", "12,", 3},
        {"letters and blanks are refused", 2, "12", 2, "a b+*", "12", 2},
        {"nothing in front of the minus sign", 2, "-12,50", 0, "7", "-12,50", 0},
        {"minus turns a negative value positive", 2, "-12,50", 0, "-", "12,50", 0},
        {"minus turns a positive value negative", 2, "12,50", 2, "-", "-12,50", 3},
        {"minus leaves zero alone", 2, "0,00", 1, "-", "0,00", 1},
        {"minus replaces a whole selection", 2, "12,50", 0, "-", "-", 1, 5},
        {"no separator without decimals", 0, "12", 2, ",", "12", 2},
        {"a second separator moves the caret after the first", 2, "12,34", 0, ",", "12,34", 3},
        {"the separator cuts what would exceed the decimals", 2, "12345", 1, ",", "1,23", 2},
        {"a digit among full decimals takes the last one's place", 2, "3,14", 2, "9", "3,91", 3},
        {"no room after full decimals", 2, "3,14", 4, "5", "3,14", 4},
        {"backspace still deletes at the end", 2, "3,14", 4, "\b", "3,1", 3},
        {"digits before the separator go in", 2, "3,14", 1, "2", "32,14", 2},
        {"a free decimal place takes a digit", 2, "3,1", 3, "4", "3,14", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Decimals are set before the text, since changing them rewrites what the edit already
        // holds. With 2 decimals, a comma typed after the 1 of 12345 would give 1,2345, so the
        // surplus 45 is cut and 1,23 remains.
        edit->SetDecimals(c.decimals);
        EXPECT_EQ(type(c.text, c.caret, c.keys, c.selection), c.result);
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
    }
}

TEST_F(NumEditTest, ValueFromAnyText)
{
    struct Caso {
        const char* text;
        double value;
    } const casos[] = {
        {"1.234,56", 1234.56}, {"-12,50", -12.5}, {"", 0},      {"abc", 0},     {"R$ 7,5", 7.5}, {"-0", 0},
        {"1,2,3", 1.23},       {"- 3", -3},       {" 42 ", 42}, {"0,07", 0.07},
    };
    for (const Caso& c : casos) {
        edit->setText(QString::fromStdString(c.text)); // pasted text is not filtered
        // Points are skipped as thousands marks, the first comma starts the decimals and a later
        // one is ignored, so 1,2,3 reads as 1.23. Text without digits reads as 0.
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.text;
    }
    edit->SetDecimals(3);
    edit->SetValue(-1234.5);
    EXPECT_EQ(edit->Text(), "-1234,500");
    edit->SetDecimals(1);
    EXPECT_EQ(edit->Text(), "-1234,5");
}

TEST_F(NumEditTest, FocusedTextAndUnfocusedDisplay)
{
    // No decimals are set here, so the default of two applies and ,891 shows as ,89.
    edit->SetValue(1234567.891);
    EXPECT_EQ(edit->Text(), "1234567,89");
    EXPECT_EQ(edit->DisplayText(), "1.234.567,89");
    edit->SetShowSeparator(false);
    EXPECT_EQ(edit->DisplayText(), "1234567,89");
    edit->SetShowSeparator(true);

    // Entering shows the plain number, selected.
    form->FocusControl(other, true);
    // Set while the other edit has the focus, so that entering has to parse this text and write it
    // again: 1.234,5 becomes 1234,50.
    edit->setText("1.234,5");
    form->FocusControl(edit, true);
    EXPECT_EQ(edit->Text(), "1234,50");
    EXPECT_EQ(edit->selectedText().toStdString(), "1234,50");
}

TEST_F(NumEditTest, RangeCheckOnLeaving)
{
    int foraDoIntervalo = 0, saidas = 0;
    edit->OnOutOfRange = [&](ui::Component*) { ++foraDoIntervalo; };
    edit->OnExit = [&](ui::Component*) { ++saidas; };
    // The range is off when both bounds are 0, and one bound other than 0 turns both on. So 1 and
    // 0 refuse 5 as above the maximum 0, while 0 and 10 refuse -1 as below the minimum.
    struct Caso {
        double min, max, value;
        bool leaves;
    } const casos[] = {
        {0, 0, -99, true},   // no range
        {1, 10, 11, false},  // above
        {1, 10, 0.5, false}, // below
        {1, 10, 10, true},   // at the bound
        {1, 0, 5, false},    // one bound set: the range applies and nothing fits
        {0, 10, -1, false},
    };
    for (const Caso& c : casos) {
        form->FocusControl(edit, true);
        edit->MinValue = c.min;
        edit->MaxValue = c.max;
        edit->SetValue(c.value);
        // Cleared after the focus is back and the value is set, so the counts belong to the one
        // move that follows.
        foraDoIntervalo = saidas = 0;
        errors.clear();
        form->FocusControl(other, true);
        EXPECT_EQ(form->ActiveControl() == other, c.leaves) << c.min << " " << c.max << " " << c.value;
        EXPECT_EQ(saidas, c.leaves ? 1 : 0);
        EXPECT_EQ(foraDoIntervalo, c.leaves ? 0 : 1);
        EXPECT_TRUE(errors.empty()) << "a refused exit is silent";
        if (!c.leaves) EXPECT_TRUE(edit->hasSelectedText());
    }
}
