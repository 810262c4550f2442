#include "framework/C_PesquisaGlobal2.h"

#include "framework/SqlMarkers.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/style.h"

#include "rtl/stringlist.h"
#include "rtl/strings.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace framework {

std::string SearchPredicate(const std::string& operador, const std::string& valor)
{
    const std::string v = rtl::StringReplaceAll(rtl::Trim(valor), "'", "''");
    if (operador == "Contendo") return "LIKE '%" + v + "%' ";
    if (operador == "Iniciado") return "LIKE '" + v + "%' ";
    if (operador == "Finalizado") return "LIKE '%" + v + "' ";
    return operador + " '" + v + "' ";
}

std::string SearchConditionLine(const std::string& column, SearchCase mode, const std::string& operador,
                                const std::string& text)
{
    const std::string quoted = QuotedIdentifier(column);
    std::string expression, value;
    switch (mode) {
    case SearchCase::Upper:
        expression = "Upper(" + quoted + ")";
        value = rtl::AnsiUpperCase(text);
        break;
    case SearchCase::Lower:
        expression = "Lower(" + quoted + ")";
        value = rtl::AnsiLowerCase(text);
        break;
    case SearchCase::Identical:
        expression = quoted;
        value = text;
        break;
    }
    return "WHERE " + expression + " " + SearchPredicate(operador, value);
}

void WrapSearchSql(db::SQLLines& sql, const std::string& callerSql)
{
    rtl::TStringList lines;
    lines.Add("SELECT * FROM (");
    lines.Add(callerSql);
    lines.Add(")");
    lines.Add(kWhereMarker);
    lines.Add(kOrderByMarker);
    sql.Assign(lines);
}

void ReplaceSearchCondition(db::SQLLines& sql, const std::string& conditionLine)
{
    rtl::TStringList lines = sql.List();
    const int w = LastMarkerLine(lines, kWhereMarker);
    const int o = LastMarkerLine(lines, kOrderByMarker);
    // The WHERE marker and the previous condition go; the ORDER BY marker and the ordering stay.
    if (o > w)
        for (int i = 0; i < o - w; ++i) lines.Delete(size_t(w));
    lines.Insert(size_t(w), kWhereMarker);
    lines.Insert(size_t(w) + 1, conditionLine);
    sql.Assign(lines);
}

void OrderSearchBy(db::SQLLines& sql, const std::string& fieldName)
{
    rtl::TStringList lines = sql.List();
    ReplaceOrderBy(lines, OrderByLine(fieldName), WhereMarkerRule::Never);
    sql.Assign(lines);
}

} // namespace framework

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner) : TF_Global_Form5(owner)
{
    SetName("F_PesquisaGlobal2");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu);
    SetClientSize(600, 400);

    Query = std::make_unique<db::Query>("Data_Base");
    DataSource1 = new ui::DataSource(this, "DataSource1", Query.get());

    B_OK = new ui::SpeedButton(this, ToolBar1, "B_OK", "&OK");
    B_OK->SetFlat(true);
    B_OK->SetGlyph(ui::GlyphIcon(ui::Glyph::Ok));
    B_OK->SetGlyphTop(true);
    B_OK->SetFontBold(true);
    B_OK->SetFontColor(ui::clNavy());
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };

    B_Cancela = new ui::SpeedButton(this, ToolBar1, "B_Cancela", "&Cancela");
    B_Cancela->SetFlat(true);
    B_Cancela->SetGlyph(ui::GlyphIcon(ui::Glyph::Cancel));
    B_Cancela->SetGlyphTop(true);
    B_Cancela->SetFontBold(true);
    B_Cancela->SetFontColor(ui::clNavy());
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
    ComboBox2->SetItems({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
    ComboBox2->SetItemIndex(0);
    ComboBox2->SetBounds(164, 6, 100, 21);

    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(270, 6, 220, 21);

    B_Pesquisa = new ui::Button(this, Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->SetBounds(496, 5, 90, 23);
    B_Pesquisa->OnClick = [this](ui::Component* s) { B_PesquisaClick(s); };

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

    // F3, Enter and Esc anywhere; in the search panel Enter searches instead.
    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Pesquisar", ui::TextToShortCut("F3"),
                                 [this](ui::Component* s) { B_PesquisaClick(s); });
    OK1 = PopupMenu1->Add("OK1", "OK", ui::TextToShortCut("Enter"), [this](ui::Component* s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"),
                               [this](ui::Component* s) { B_CancelaClick(s); });
    SetPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Localizar1 = PopupMenu2->Add("Localizar1", "&Localizar", ui::TextToShortCut("Enter"),
                                 [this](ui::Component* s) { Localizar1Click(s); });
    Panel1->SetPopupMenu(PopupMenu2);

    OnShow = [this](ui::Component* s) { FormShow(s); };
}

std::string TF_PesquisaGlobal2::Predicado(const std::string& operador, const std::string& valor) const
{
    return framework::SearchPredicate(operador, valor);
}

rtl::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style)
{
    // The dialog never keeps a cursor open between callers, whatever happens below.
    struct CloseOnExit {
        db::Query& q;
        ~CloseOnExit() { q.Close(); }
    } closer{*Query};

    Query->Close();
    framework::WrapSearchSql(Query->SQL(), SQL);
    Query->Open();

    if (Style == pgWordSearch) {
        B_Pesquisa->SetVisible(true);
        Panel1->SetVisible(true);
        Pesquisar1->SetEnabled(true);
        std::vector<std::string> names;
        for (int i = 0; i < Query->FieldCount(); ++i) names.push_back(Query->Fields(i).FieldName());
        ComboBox1->SetItems(names);
        ComboBox1->SetItemIndex(DefaultField - 1);
        ComboBox2->SetItemIndex(DefaultOperator - 1);
    } else {
        B_Pesquisa->SetVisible(false);
        Panel1->SetVisible(false);
        Pesquisar1->SetEnabled(false);
    }

    if (ShowModal() != ui::mrOk) return rtl::Variant::Null();
    // A failed search leaves the query closed: there is no row to return.
    if (!Query->Active()) return rtl::Variant::Null();
    return Query->Fields(ResultField - 1).Value();
}

void TF_PesquisaGlobal2::FormShow(ui::Component*)
{
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(ui::Component*)
{
    ui::HourGlass wait;
    framework::SearchCase mode = framework::SearchCase::Identical;
    if (RadioMaiuscula->Checked()) mode = framework::SearchCase::Upper;
    else if (RadioMinuscula->Checked()) mode = framework::SearchCase::Lower;
    framework::ReplaceSearchCondition(
        Query->SQL(), framework::SearchConditionLine(ComboBox1->Text(), mode, ComboBox2->Text(), Word_Search->Text()));
    Query->Open();
}

void TF_PesquisaGlobal2::Localizar1Click(ui::Component* Sender)
{
    B_PesquisaClick(Sender);
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

void TF_PesquisaGlobal2::B_OKClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal2::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

void TF_PesquisaGlobal2::DBGrid1DblClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(ui::GridColumn* Column)
{
    ui::HourGlass wait;
    framework::OrderSearchBy(Query->SQL(), Column->FieldName());
    Query->Open();
}
