// Data-aware controls on real queries: showing the record, putting the dataset into edit
// when typed into, handing the value to the field on leaving, exit checks, masks, choices.
#include "db_fixture.h"

#include "ui/controls.h"
#include "ui/dbcontrols.h"
#include "ui/numeric.h"

#include "db/errors.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <QComboBox>
#include <QPointer>

#include <functional>

using namespace uitest;

namespace {

// Sends key presses, clicks and focus changes to a form bound to a live query, then compares the
// control's text, the dataset's state and the field's value. The form gives its query to one data
// source and the controls reach their fields through it, so moving, cancelling or closing the
// query shows up in them. The fixture creates the table and opens the query first, and each of its
// tests shows the form as the active window before sending input. Two tests without the fixture
// check mask translation and number parsing on plain strings.
class RecordForm : public ui::Form {
public:
    RecordForm(ui::Component* owner, db::Query* q) : ui::Form(owner)
    {
        SetName("F_Registro");
        SetClientSize(420, 320);
        // The data source has to exist before the bound() calls below, because each of them hands
        // DS to its new control.
        DS = new ui::DataSource(this, "DS_MainTable", q);
        Nome = bound<ui::DBEdit>("DBEdit1", "NOME", QRect(10, 10, 200, 21));
        Cep = bound<ui::DBEdit>("DBEdit6", "CEP", QRect(10, 40, 100, 21));
        Area = bound<ui::DBEdit>("DBEdit7", "AREA", QRect(10, 70, 100, 21));
        Obs = bound<ui::DBMemo>("DBMemo1", "OBS", QRect(220, 10, 180, 80));
    }
    // Works for control types with a constructor taking the form twice and a name, and with
    // SetBounds, SetDataSource and SetDataField. The tests use the returned pointer but never
    // delete it.
    template <class Control>
    Control* bound(const char* name, const char* field, const QRect& r)
    {
        auto* c = new Control(this, this, name);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetDataSource(DS);
        c->SetDataField(field);
        return c;
    }
    // Controls keep pointing at this one source. A test that wants other data gives the source
    // another dataset instead of rebinding each control.
    ui::DataSource* DS;
    ui::DBEdit* Nome;
    ui::DBEdit* Cep;
    ui::DBEdit* Area;
    ui::DBMemo* Obs;
};

// Row 1 has a value in every column and row 2 has mostly NULLs, so a single Next() takes the
// controls from showing values to showing their empty state.
class DbControls : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the very next statement already uses the connection.
        UiDbTest::SetUp();
        conn->execScript(
            "CREATE TABLE propriedade (id INTEGER PRIMARY KEY, nome VARCHAR2(40), cep VARCHAR2(9), area NUMBER(12,3),"
            " habilitado NUMBER(1), tipo VARCHAR2(1), obs VARCHAR2(250), validade DATE, classificacao VARCHAR2(20),"
            " tipo_doc INTEGER);"
            "INSERT INTO propriedade VALUES (1, 'FAZENDA BOA VISTA', '79000-000', 120.5, 1, 'C', 'linha', '2024-03-15 "
            "00:00:00', 'Proprietário', 2);"
            "INSERT INTO propriedade VALUES (2, 'SITIO ALEGRE', NULL, NULL, 0, 'O', NULL, NULL, NULL, NULL);"
            "CREATE TABLE tipo_doc (codigo INTEGER, descricao VARCHAR2(40));"
            "INSERT INTO tipo_doc VALUES (1, '1-Matrícula'), (2, '2-CAR'), (3, '3-CCIR');");
        // The second argument makes the result editable. Queries opened without it stay in Browse,
        // which the tests on unchangeable datasets rely on.
        q = query("SELECT * FROM propriedade ORDER BY id", true);
        q->Open();
        // The mask belongs to the field, not to the control. The doubled backslash is C++
        // escaping: the mask itself reads 99999\-999;1;_ with five optional digits, a literal
        // hyphen and three more optional digits.
        q->FieldByName("CEP").setEditMask("99999\\-999;1;_");
    }
    db::Query* q = nullptr;
};

} // namespace

// Follows one value along its path: typing changes only the control and the dataset's state,
// leaving the control writes the field, and Post followed by Next shows the second record.
TEST_F(DbControls, EditShowsTheRecordAndHandsTypedTextToTheFieldOnLeaving)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    ShowActive(f);
    EXPECT_EQ(f->Nome->Text(), "FAZENDA BOA VISTA");
    f->Nome->SetFocus();
    // Selecting everything lets the first key replace the old name; otherwise the typed text would
    // be mixed with it.
    f->Nome->selectAll();
    QTest::keyClicks(f->Nome, "Fazenda Nova");
    EXPECT_EQ(q->State(), db::DataSetState::Edit);                     // typing put the record into edit
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "FAZENDA BOA VISTA"); // not yet handed over
    QTest::keyClick(f->Nome, Qt::Key_Tab);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Fazenda Nova");
    q->Post();
    q->Next();
    EXPECT_EQ(f->Nome->Text(), "SITIO ALEGRE");
}

TEST_F(DbControls, AnExitCheckSeesTheNewValueAndCanKeepTheFocus)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    std::string seen;
    f->Nome->OnExit = [&](ui::Component*) {
        // The check reads the field rather than the control, so it works only if the typed text is
        // handed over before OnExit runs.
        seen = q->FieldByName("NOME").AsString();
        if (seen.empty()) {
            ui::MessageDlg("Informe o nome", ui::MsgDlgType::Warning, ui::mbOK);
            // The focus is put back before Abort breaks off the exit. Dropping either step could
            // let the Tab go through to the next control.
            f->Nome->SetFocus();
            rtl::Abort();
        }
    };
    ShowActive(f);
    f->Nome->SetFocus();
    f->Nome->selectAll();
    QTest::keyClick(f->Nome, Qt::Key_Delete);
    QTest::keyClick(f->Nome, Qt::Key_Tab);
    EXPECT_EQ(seen, "");
    EXPECT_EQ(f->ActiveControl(), f->Nome);
    EXPECT_EQ(QApplication::focusWidget(), f->Nome);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Informe o nome"});
    // The refused exit must leave the edit usable: it takes another key, and this time the Tab
    // reaches Cep, the control created after Nome.
    QTest::keyClicks(f->Nome, "X");
    QTest::keyClick(f->Nome, Qt::Key_Tab);
    EXPECT_EQ(seen, "X");
    EXPECT_EQ(f->ActiveControl(), f->Cep);
}

// A number is guarded twice: the keys are filtered while typing, and the whole text is converted
// on leaving. Only the second guard can report an error.
TEST_F(DbControls, ATextThatIsNoNumberKeepsTheFocusAndReachesTheHandler)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    ShowActive(f);
    f->Area->SetFocus();
    EXPECT_EQ(f->Area->Text(), "120,5"); // edit text while focused
    // Letters never get into a number as they are typed; a text put there otherwise (pasted)
    // is checked on leaving.
    f->Area->selectAll();
    // The letter is dropped and "12" stays. The point typed next comes out as the decimal comma,
    // giving "12,".
    QTest::keyClicks(f->Area, "12a");
    EXPECT_EQ(f->Area->Text(), "12");
    QTest::keyClicks(f->Area, ".");
    EXPECT_EQ(f->Area->Text(), "12,");
    // SetText bypasses the key filter, so "12a" stays in the edit until the Tab tries to convert
    // it. The conversion fails, one error is recorded and the field keeps 120.5.
    f->Area->SetText("12a");
    QTest::keyClick(f->Area, Qt::Key_Tab);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(f->ActiveControl(), f->Area);
    EXPECT_DOUBLE_EQ(q->FieldByName("AREA").AsFloat(), 120.5);
    f->Area->selectAll();
    QTest::keyClicks(f->Area, "7,25");
    QTest::keyClick(f->Area, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(q->FieldByName("AREA").AsFloat(), 7.25);
}

TEST_F(DbControls, EditMaskTextAndValues)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    ShowActive(f);
    EXPECT_EQ(f->Cep->Text(), "79000-000");
    q->Next();
    EXPECT_EQ(f->Cep->Text(), "     -   "); // the empty mask
    f->Cep->SetFocus();
    // Home puts the caret on the mask's first place. The eight digits then fill the eight places
    // and step over the hyphen, giving 12345-678.
    QTest::keyClick(f->Cep, Qt::Key_Home);
    QTest::keyClicks(f->Cep, "12345678");
    QTest::keyClick(f->Cep, Qt::Key_Tab);
    EXPECT_EQ(q->FieldByName("CEP").AsString(), "12345-678");

    // Clears the edit, types from its start and leaves it.
    auto retype = [&](const char* typed) {
        // In a masked edit Delete empties the places but the literal stays, so Home is needed to
        // start typing at the first place.
        f->Cep->SetFocus();
        f->Cep->selectAll();
        QTest::keyClick(f->Cep, Qt::Key_Delete);
        QTest::keyClick(f->Cep, Qt::Key_Home);
        QTest::keyClicks(f->Cep, typed);
        QTest::keyClick(f->Cep, Qt::Key_Tab);
    };
    // The mask's places are optional digits: a code typed halfway is kept as typed.
    retype("123");
    // Untyped places are stored as blanks: three digits, two blanks, the hyphen and three blanks
    // make nine characters, the full width of the column.
    EXPECT_EQ(q->FieldByName("CEP").AsString(), "123  -   ");

    // With required digits it cannot be handed over.
    q->FieldByName("CEP").setEditMask("00000\\-000;1;_");
    // The new mask was set on the field while the form was open, and the bound edit follows it
    // without being bound again. Five digits are now required, so three are refused and the
    // earlier value stays in the field.
    retype("123");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(f->ActiveControl(), f->Cep);
    EXPECT_EQ(q->FieldByName("CEP").AsString(), "123  -   ");

    // Emptied: the field is cleared, not filled with blanks.
    f->Cep->selectAll();
    // The refused exit left the focus in this edit, so the keys can go straight to it.
    QTest::keyClick(f->Cep, Qt::Key_Delete);
    QTest::keyClick(f->Cep, Qt::Key_Tab);
    EXPECT_TRUE(q->FieldByName("CEP").IsNull());
    EXPECT_EQ(f->Cep->Text(), "     -   ");
}

// Checks both directions of a mask: translating it into Qt's notation for input, and turning the
// displayed text back into the value to store.
TEST(EditMasks, DelphiMasksBecomeQtMasks)
{
    struct Case {
        const char* delphi;
        const char* qt;
        const char* display;
        const char* text;
    };
    // The digit codes swap meaning: Delphi's optional 9 becomes Qt's optional 0, and Delphi's
    // required 0 becomes Qt's 9. The middle part decides about literals: with 1 the hyphen of
    // 12345-678 stays in the value, with 0 the value is 12345678. A leading "!" is dropped, while
    // "<>" turns into Qt's "!", which ends case conversion.
    const Case cases[] = {
        {"99999\\-999;1;_", "00000-000;_", "12345-678", "12345-678"},
        {"99999\\-999;1;_", "00000-000;_", "123__-___", "123  -   "},
        {"00000\\-000;0;_", "99999-999;_", "12345-678", "12345678"},
        {"!99.999.999/9999-99;1;_", "00.000.000/0000-00;_", "12.345.678/0001-95", "12.345.678/0001-95"},
        {">LL;1;*", ">AA;*", "AB", "AB"},
        {"99_99;1;_", "00 00;_", "12 34", "12 34"}, // "_" is a literal blank
        {"<>99;0;·", "!00;·", "1·", "1 "},          // a blank of two bytes
    };
    for (const Case& c : cases) {
        ui::EditMask m(c.delphi);
        EXPECT_EQ(m.qtMask, c.qt) << c.delphi;
        EXPECT_EQ(m.textOf(c.display), c.text) << c.delphi;
    }
    // Literals do not count as content: a text holding just the hyphen and blank characters is
    // blank, and a single digit makes it filled.
    EXPECT_TRUE(ui::EditMask("99999\\-999;1;_").isBlank("_____-___"));
    EXPECT_FALSE(ui::EditMask("99999\\-999;1;_").isBlank("1____-___"));
}

TEST_F(DbControls, ADatasetThatCannotChangeIgnoresTyping)
{
    db::Query* ro = query("SELECT * FROM propriedade ORDER BY id"); // no cache, no update object
    ro->Open();
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), ro);
    ShowActive(f);
    f->Nome->SetFocus();
    // The keys must leave no trace at all: the old text stays, the dataset remains in Browse and
    // no error is raised.
    QTest::keyClicks(f->Nome, "abc");
    EXPECT_EQ(f->Nome->Text(), "FAZENDA BOA VISTA");
    EXPECT_EQ(ro->State(), db::DataSetState::Browse);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DbControls, UpperCaseEditAndEscAbandonsTheTypedText)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    f->Nome->SetCharCase(ui::CharCase::UpperCase);
    ShowActive(f);
    f->Nome->SetFocus();
    f->Nome->selectAll();
    QTest::keyClicks(f->Nome, "faz x");
    EXPECT_EQ(f->Nome->Text(), "FAZ X");
    // Esc reloads the text from the record. The Tab after it must hand nothing over, so the field
    // still holds the original name.
    QTest::keyClick(f->Nome, Qt::Key_Escape);
    EXPECT_EQ(f->Nome->Text(), "FAZENDA BOA VISTA");
    QTest::keyClick(f->Nome, Qt::Key_Tab);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "FAZENDA BOA VISTA");
}

TEST_F(DbControls, MemoBreaksLinesAndStoresThemWithCrLf)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    // In the text below a line break uses one place of the limit although it is stored as two
    // characters: 3 for "abc", 1 for the break and 8 for "defghijk" make 12, and the keys from "l"
    // on are refused.
    f->Obs->SetMaxLength(12);
    ShowActive(f);
    f->Obs->SetFocus();
    f->Obs->selectAll();
    QTest::keyClicks(f->Obs, "abc");
    QTest::keyClick(f->Obs, Qt::Key_Return);
    QTest::keyClicks(f->Obs, "defghijklmnop");
    QTest::keyClick(f->Obs, Qt::Key_Tab);
    EXPECT_EQ(q->FieldByName("OBS").AsString(), "abc\r\ndefghijk"); // at most 12 characters
    q->Next();
    EXPECT_EQ(f->Obs->Text(), "");
}

// Unlike the edits, these controls write the field at the moment of the click or choice, without
// waiting for the focus to leave.
TEST_F(DbControls, CheckBoxRadioGroupAndComboWriteAtOnce)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    auto* chk = new ui::DBCheckBox(f, f, "DBCheckBox1", "Habilitada para União Européia");
    chk->SetBounds(10, 100, 220, 17);
    chk->SetDataSource(f->DS);
    chk->SetDataField("HABILITADO");
    auto* rg = new ui::DBRadioGroup(f, f, "DBRadioGroup1", "Tipo Estabelecimento");
    rg->SetBounds(10, 130, 180, 60);
    rg->SetItems({"Criação", "Confinamento"});
    // Captions and stored values pair up by position: "C" in the field selects item 0, and
    // clicking item 0 writes "C".
    rg->SetValues({"C", "O"});
    int rgClicks = 0;
    // The counter is attached before the group is bound, so a click reported merely for loading a
    // record would be counted as well.
    rg->OnClick = [&](ui::Component*) { ++rgClicks; };
    rg->SetDataSource(f->DS);
    rg->SetDataField("TIPO");
    auto* cb = new ui::DBComboBox(f, f, "DBComboBox1");
    cb->SetBounds(200, 130, 150, 21);
    cb->SetStyle(ui::ComboStyle::DropDownList);
    cb->SetItems({"Proprietário", "Condomínio", "Arrendatário"});
    cb->SetDataSource(f->DS);
    cb->SetDataField("CLASSIFICACAO");
    ShowActive(f);

    EXPECT_TRUE(chk->Checked());
    EXPECT_EQ(rg->ItemIndex(), 0);
    EXPECT_EQ(cb->Text(), "Proprietário");
    q->Next();
    EXPECT_FALSE(chk->Checked());
    EXPECT_EQ(rg->ItemIndex(), 1);
    // A NULL matches no item, which the combo shows as index -1.
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_EQ(rgClicks, 0); // showing a record is no click

    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("HABILITADO").AsInteger(), 1);
    QTest::mouseClick(rg->Button(0), Qt::LeftButton, {}, QPoint(6, 7)); // on the button's circle
    EXPECT_EQ(q->FieldByName("TIPO").AsString(), "C");
    EXPECT_EQ(rgClicks, 1);
    // Setting the index from code does not count as the person's choice here, so the test emits
    // activated, the signal Qt sends after a real pick.
    cb->setCurrentIndex(1);
    emit cb->activated(1); // as the person's choice in the list
    EXPECT_EQ(q->FieldByName("CLASSIFICACAO").AsString(), "Condomínio");
    // One Cancel takes back the changes to the record, and the check box and the radio group
    // return to the second record's values.
    q->Cancel();
    EXPECT_FALSE(chk->Checked());
    EXPECT_EQ(rg->ItemIndex(), 1);
}

TEST_F(DbControls, ChoicesOnADatasetThatCannotChangeStayAsTheyAre)
{
    db::Query* ro = query("SELECT * FROM propriedade ORDER BY id");
    ro->Open();
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), ro);
    auto* chk = new ui::DBCheckBox(f, f, "DBCheckBox1", "Habilitada");
    chk->SetDataSource(f->DS);
    chk->SetDataField("HABILITADO");
    auto* rg = new ui::DBRadioGroup(f, f, "DBRadioGroup1", "Tipo");
    rg->SetItems({"Criação", "Confinamento"});
    rg->SetValues({"C", "O"});
    rg->SetDataSource(f->DS);
    rg->SetDataField("TIPO");
    ShowActive(f);
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_TRUE(chk->Checked());
    QTest::mouseClick(rg->Button(1), Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(rg->ItemIndex(), 0);
    // The button is checked as well as the index, because a click marks a radio button by itself
    // and the control has to put the old mark back.
    EXPECT_TRUE(rg->Button(0)->isChecked());
    EXPECT_EQ(ro->State(), db::DataSetState::Browse);
}

TEST_F(DbControls, LookupComboShowsTheListAndStoresTheKey)
{
    // The description already starts with its code and the query puts the code in front again,
    // which is why the list shows "2-2-CAR".
    db::Query* tipos = query("select codigo, codigo || '-' || descricao descricao from tipo_doc order by codigo");
    tipos->Open();
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    auto* dsTipo = new ui::DataSource(f, "DS_Tipo", tipos);
    auto* cmb = new ui::DBLookupComboBox(f, f, "cmbTipo");
    cmb->SetBounds(10, 200, 200, 21);
    cmb->KeyField = "CODIGO";
    cmb->ListField = "DESCRICAO";
    cmb->SetListSource(dsTipo);
    cmb->SetDataSource(f->DS);
    cmb->SetDataField("TIPO_DOC");
    std::vector<rtl::Variant> seenAtCloseUp;
    // Reads the field while the list is closing, to prove that the key is written before the event
    // fires and not after it.
    cmb->OnCloseUp = [&](ui::Component*) { seenAtCloseUp.push_back(q->FieldByName("TIPO_DOC").Value()); };
    ShowActive(f);
    ASSERT_EQ(cmb->ItemCount(), 3);
    EXPECT_EQ(cmb->Text(), "2-2-CAR");
    cmb->showPopup();
    cmb->setCurrentIndex(2); // the person's choice in the list
    EXPECT_EQ(q->FieldByName("TIPO_DOC").AsInteger(), 3);
    cmb->hidePopup();
    ASSERT_EQ(seenAtCloseUp.size(), 1u);
    EXPECT_EQ(seenAtCloseUp[0].toInt(), 3); // the list closes with the new value in place
    q->Cancel();
    EXPECT_EQ(cmb->Text(), "2-2-CAR");
    q->Next();
    EXPECT_EQ(cmb->currentIndex(), -1);

    // Without a field: the combo keeps its own key.
    auto* free = new ui::DBLookupComboBox(f, f, "cmbPropriedade");
    // This combo has a list but no field of its own, so a choice changes only KeyValue and no
    // record.
    free->KeyField = "CODIGO";
    free->ListField = "DESCRICAO";
    free->SetListSource(dsTipo);
    free->SetKeyValue(1);
    EXPECT_EQ(free->Text(), "1-1-Matrícula");
    free->setCurrentIndex(2);
    EXPECT_EQ(free->KeyValue().toInt(), 3);
}

// A date control shows NULL as an empty text and reports it as 0.0. A picked date reaches the
// field when the focus moves on.
TEST_F(DbControls, DateEditAndDbTextShowTheRecord)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    auto* de = new ui::DBDateEdit(f, f, "DataValidade");
    de->SetBounds(10, 240, 100, 21);
    de->SetDataSource(f->DS);
    de->SetDataField("VALIDADE");
    auto* txt = new ui::DBText(f, f, "DBText1");
    txt->SetDataSource(f->DS);
    txt->SetDataField("NOME");
    ShowActive(f);
    EXPECT_DOUBLE_EQ(de->Date(), rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(de->text(), "15/03/2024");
    EXPECT_EQ(txt->Caption(), "FAZENDA BOA VISTA");
    q->Next();
    EXPECT_DOUBLE_EQ(de->Date(), 0.0);
    EXPECT_EQ(de->text().trimmed(), "");
    EXPECT_EQ(txt->Caption(), "SITIO ALEGRE");

    de->SetFocus();
    // The dataset is put into edit explicitly, since setDate stands in for the calendar and is not
    // a key press.
    q->Edit();
    de->setDate(QDate(2025, 1, 31)); // as picked in the calendar
    f->Nome->SetFocus();
    EXPECT_DOUBLE_EQ(q->FieldByName("VALIDADE").AsDateTime(), rtl::EncodeDate(2025, 1, 31));
}

TEST_F(DbControls, DataSourceRebindsAndSurvivesItsQuery)
{
    db::Query* other = query("SELECT * FROM propriedade WHERE id = 2", true);
    other->Open();
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    ShowActive(f);
    EXPECT_EQ(f->Nome->Text(), "FAZENDA BOA VISTA");
    f->DS->SetDataSet(other);
    EXPECT_EQ(f->Nome->Text(), "SITIO ALEGRE");
    // Removes the query created last, which is the one the form is showing. The data source must
    // drop its pointer and blank the controls instead of reading a destroyed dataset.
    queries.pop_back(); // the query goes away under the form
    EXPECT_EQ(f->DS->DataSet(), nullptr);
    EXPECT_EQ(f->Nome->Text(), "");
    f->DS->SetDataSet(q);
    EXPECT_EQ(f->Nome->Text(), "FAZENDA BOA VISTA");
    q->Close();
    EXPECT_EQ(f->Nome->Text(), "");
}

// Whatever asks for the record's values takes the text still being typed: a post from code,
// the data source's update, the focus taken away.
TEST_F(DbControls, TheTextStillBeingTypedReachesTheField)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    std::string seenNome, seenObs;
    // Copies the fields as the handler finds them, which shows whether the typed text arrived
    // before BeforePost ran.
    q->BeforePost = [&](db::Query& d) {
        seenNome = d.FieldByName("NOME").AsString();
        seenObs = d.FieldByName("OBS").AsString();
    };
    ShowActive(f);
    // posts tells whether the trigger ends with the record stored; keepsFocus tells whether the
    // edit is still the active control afterwards.
    struct Case {
        const char* name;
        std::function<void()> trigger;
        bool posts;
        bool keepsFocus;
    };
    const Case cases[] = {
        {"Post", [&] { q->Post(); }, true, true},
        {"CheckBrowseMode", [&] { q->CheckBrowseMode(); }, true, true},
        {"Next", [&] { q->Next(); }, true, true},
        {"DataSource.UpdateRecord", [&] { f->DS->UpdateRecord(); }, false, true},
        {"SetActiveControl(nullptr)", [&] { f->SetActiveControl(nullptr); }, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Goes back to the first record, because the "Next" case leaves the dataset on the second.
        q->First();
        f->Nome->SetFocus();
        f->Nome->selectAll();
        // Each round types a different text, so a value left from the round before cannot satisfy
        // the checks.
        const std::string typed = "DIGITADO " + std::to_string(++n);
        QTest::keyClicks(f->Nome, QString::fromStdString(typed));
        ASSERT_EQ(q->State(), db::DataSetState::Edit) << c.name;
        ASSERT_NE(q->FieldByName("NOME").AsString(), typed) << c.name; // still only in the edit
        seenNome.clear();
        c.trigger();
        EXPECT_EQ(q->State(), c.posts ? db::DataSetState::Browse : db::DataSetState::Edit) << c.name;
        EXPECT_EQ(seenNome, c.posts ? typed : "") << c.name;
        // Reads row 0 directly: after "Next" the current record is another one, and FieldByName
        // would return that one's name.
        EXPECT_EQ(q->RowValue(0, q->FieldByName("NOME").Index()).toString(), typed) << c.name;
        EXPECT_EQ(f->ActiveControl(), c.keepsFocus ? f->Nome : nullptr) << c.name;
        EXPECT_FALSE(f->Nome->Modified()) << c.name;
        // The cases that do not post leave the record in edit; posting here lets the next round
        // start from Browse.
        if (!c.posts) q->Post();
    }
    // Text typed into the memo while it keeps the focus goes along too.
    q->First();
    f->Obs->SetFocus();
    QTest::keyClicks(f->Obs, "!");
    q->Post();
    EXPECT_NE(seenObs.find('!'), std::string::npos);
    EXPECT_NE(q->FieldByName("OBS").AsString().find('!'), std::string::npos);
    EXPECT_TRUE(errors.empty());
}

// Post converts the pending text first, and a failure goes to the caller as an exception:
// BeforePost does not run, the dataset stays in edit and the field keeps its value.
TEST_F(DbControls, ATypedTextTheFieldRefusesStopsThePost)
{
    auto* f = ui::CreateForm<RecordForm>(&ui::App(), q);
    bool before = false;
    q->BeforePost = [&](db::Query&) { before = true; };
    ShowActive(f);
    f->Area->SetFocus();
    f->Area->SetText("12a");
    EXPECT_THROW(q->Post(), rtl::EConvertError);
    EXPECT_FALSE(before);
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(q->FieldByName("AREA").AsFloat(), 120.5);
    EXPECT_EQ(f->Area->Text(), "12a"); // the typed text is kept for correcting
    f->Area->selectAll();
    QTest::keyClicks(f->Area, "8");
    q->Post();
    EXPECT_TRUE(before);
    EXPECT_DOUBLE_EQ(q->FieldByName("AREA").AsFloat(), 8.0);
}

TEST(Numbers, KeysANumberTakesAndTheValueOfItsText)
{
    // taken is the character the edit receives, and 0 means the key is refused. A point turns into
    // a comma where decimals are allowed and is refused where they are not; the control codes 8
    // and 3 pass unchanged.
    struct Tecla {
        ui::KeyChar typed;
        bool decimals;
        ui::KeyChar taken;
    } teclas[] = {{'7', true, '7'}, {'-', true, '-'}, {'.', true, ','}, {',', true, ','}, {'.', false, 0},
                  {'a', true, 0},   {' ', true, 0},   {8, true, 8},     {3, false, 3}};
    for (const Tecla& t : teclas) EXPECT_EQ(ui::NumericKey(t.typed, t.decimals), t.taken) << char(t.typed);

    // Points are skipped and the first comma starts the decimals, so "1.234,56" gives 1234.56. A
    // second comma is ignored ("1,2,3" gives 1.23), blanks are dropped, and a text without digits
    // gives 0.
    struct Texto {
        const char* text;
        double value;
    } textos[] = {{"1.234,56", 1234.56}, {"-12,50", -12.5}, {"", 0},         {"abc", 0},
                  {"12,", 12},           {"-0", 0},         {"1,2,3", 1.23}, {" 4 5", 45}};
    for (const Texto& t : textos) EXPECT_DOUBLE_EQ(ui::NumericValue(t.text), t.value) << t.text;
}
