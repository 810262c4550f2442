#include "framework/C_PesquisaGlobal5.h"

#include "framework/SqlMarkers.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/style.h"

#include "rtl/strings.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool IsRowId(const std::string& name) { return rtl::SameText(name, "ROWID"); }

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner) : TF_Global_Form5(owner)
{
    SetName("F_PesquisaGlobal5");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu);
    SetClientSize(600, 400);

    Query = std::make_unique<db::Query>("Data_Base");
    Query->AfterOpen = [this](db::Query& q) { QueryAfterOpen(q); };
    DataSource1 = new ui::DataSource(this, "DataSource1", Query.get());

    auto toolButton = [this](const char* name, const char* caption, ui::Glyph glyph) {
        auto* b = new ui::SpeedButton(this, ToolBar1, name, caption);
        b->SetFlat(true);
        b->SetGlyph(ui::GlyphIcon(glyph));
        b->SetGlyphTop(true);
        b->SetFontBold(true);
        b->SetFontColor(ui::clNavy());
        return b;
    };
    B_Localiza = toolButton("B_Localiza", "&Localizar", ui::Glyph::Find);
    B_Localiza->SetHint("Localiza um registro");
    B_Localiza->SetEnabled(false);
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    B_OK = toolButton("B_OK", "&OK", ui::Glyph::Ok);
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela = toolButton("B_Cancela", "&Cancela", ui::Glyph::Cancel);
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(58);
    Panel1->SetAlign(ui::Align::Top);

    ComboBox1 = new ui::ComboBox(this, Panel1, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 6, 150, 21);

    ComboBox2 = new ui::ComboBox(this, Panel1, "ComboBox2");
    ComboBox2->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox2->SetFontBold(true);
    ComboBox2->SetItems({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"});
    ComboBox2->SetItemIndex(0);
    ComboBox2->SetBounds(164, 6, 100, 21);

    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(270, 6, 300, 21);
    Word_Search->OnChange = [this](ui::Component* s) { Word_SearchChange(s); };

    Panel2 = new ui::Panel(this, Panel1, "Panel2");
    Panel2->SetBevelOuter(ui::BevelKind::None);
    Panel2->SetBounds(8, 32, 420, 22);
    RadioMaiuscula = new ui::RadioButton(this, Panel2, "RadioMaiuscula", "&Maiúsculas");
    RadioMaiuscula->SetBounds(0, 2, 110, 17);
    RadioMinuscula = new ui::RadioButton(this, Panel2, "RadioMinuscula", "Mi&núsculas");
    RadioMinuscula->SetBounds(116, 2, 110, 17);
    RadioIdentico = new ui::RadioButton(this, Panel2, "RadioIdentico", "&Idêntico");
    RadioIdentico->SetBounds(232, 2, 110, 17);
    RadioMaiuscula->SetChecked(true);

    DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = [this](ui::Component* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };

    // F3, Enter and Esc anywhere; in the search text Enter searches instead. The keys search
    // also while the search button is disabled.
    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Localizar1 = PopupMenu1->Add("Localizar1", "&Localizar", ui::TextToShortCut("F3"),
                                 [this](ui::Component* s) { B_LocalizaClick(s); });
    OK1 = PopupMenu1->Add("OK1", "OK", ui::TextToShortCut("Enter"), [this](ui::Component* s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"),
                               [this](ui::Component* s) { B_CancelaClick(s); });
    SetPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Localizar2 = PopupMenu2->Add("Localizar2", "Localizar", ui::TextToShortCut("Enter"),
                                 [this](ui::Component* s) { Localizar2Click(s); });
    Word_Search->SetPopupMenu(PopupMenu2);

    OnShow = [this](ui::Component* s) { FormShow(s); };
}

std::string TF_PesquisaGlobal5::Predicado(const std::string& operador, const std::string& valor) const
{
    return framework::SearchPredicate(operador, valor);
}

rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const std::string& OrderField)
{
    // The dialog never keeps a cursor open between callers, whatever happens below.
    struct CloseOnExit {
        db::Query& q;
        ~CloseOnExit() { q.Close(); }
    } closer{*Query};

    Query->Close();
    framework::WrapSearchSql(Query->SQL(), SQL);
    if (!rtl::Trim(OrderField).empty()) Query->SQL().Add(framework::OrderByLine(rtl::Trim(OrderField)));
    Query->Open();

    if (Style == pgWordSearch) {
        B_Localiza->SetVisible(true);
        Panel1->SetVisible(true);
        Localizar1->SetEnabled(true);
        std::vector<std::string> names;
        int rowId = -1;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            names.push_back(Query->Fields(i).FieldName());
            if (rowId < 0 && IsRowId(names.back())) rowId = i;
        }
        // DefaultField counts ROWID; the column is taken out of the choice afterwards.
        ComboBox1->SetItems(names);
        ComboBox1->SetItemIndex(DefaultField - 1);
        if (rowId >= 0) {
            int selected = ComboBox1->ItemIndex();
            names.erase(names.begin() + rowId);
            if (selected == rowId) selected = -1;
            else if (selected > rowId) --selected;
            ComboBox1->SetItems(names);
            ComboBox1->SetItemIndex(selected);
        }
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        searchShown_ = true;
    } else {
        B_Localiza->SetVisible(false);
        Panel1->SetVisible(false);
        Localizar1->SetEnabled(false);
        searchShown_ = false;
    }

    if (ShowModal() != ui::mrOk) return rtl::Variant::Null();
    // A failed search leaves the query closed: there is no row to return.
    if (!Query->Active()) return rtl::Variant::Null();
    return Query->Fields(ResultField - 1).Value();
}

void TF_PesquisaGlobal5::FormShow(ui::Component*)
{
    if (searchShown_) {
        Word_Search->SetFocus();
        Word_Search->SelectAll();
    } else {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query&)
{
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (IsRowId(DBGrid1->Columns(i).FieldName())) DBGrid1->Columns(i).SetVisible(false);
}

void TF_PesquisaGlobal5::Word_SearchChange(ui::Component*) { B_Localiza->SetEnabled(!Word_Search->Text().empty()); }

void TF_PesquisaGlobal5::B_LocalizaClick(ui::Component*)
{
    {
        ui::HourGlass wait;
        framework::SearchCase mode = framework::SearchCase::Identical;
        if (RadioMaiuscula->Checked()) mode = framework::SearchCase::Upper;
        else if (RadioMinuscula->Checked()) mode = framework::SearchCase::Lower;
        framework::ReplaceSearchCondition(Query->SQL(), framework::SearchConditionLine(ComboBox1->Text(), mode,
                                                                                       ComboBox2->Text(),
                                                                                       Word_Search->Text()));
        Query->Open();
    }
    if (Query->Bof() && Query->Eof()) return;
    // A single hit is the answer; with more the first row stays current.
    Query->First();
    Query->Next();
    if (!Query->Eof()) {
        Query->First();
        return;
    }
    B_OK->Click();
}

void TF_PesquisaGlobal5::Localizar2Click(ui::Component* Sender)
{
    B_LocalizaClick(Sender);
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

void TF_PesquisaGlobal5::B_OKClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

void TF_PesquisaGlobal5::DBGrid1DblClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::GridColumn* Column)
{
    ui::HourGlass wait;
    framework::OrderSearchBy(Query->SQL(), Column->FieldName());
    Query->Open();
}
