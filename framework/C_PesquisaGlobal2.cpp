/*
 * Searches a caller's SQL without parsing it: the statement becomes a subquery followed by a WHERE
 * and an ORDER BY marker line, and later steps swap the lines at those markers and reopen the
 * query. ShowOver sets this up, fills the search panel from the opened query's columns and shows
 * the dialog. A search then rewrites the condition and a title click rewrites the ordering, each
 * leaving the other in place.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "framework/SqlMarkers.h"

#include "ui/application.h"
#include "ui/cursor.h"

#include "rtl/errors.h"
#include "rtl/stringlist.h"
#include "rtl/strings.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace framework {

// Contendo with d'água gives LIKE '%d''água%'. An operator outside the three words goes into the
// SQL as it stands, so operador must come from a fixed list such as ComboBox2's, not from typed
// text.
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
    if (text.find('\0') != std::string::npos)
        throw rtl::Exception("O texto pesquisado contém um caractere nulo; apague-o e pesquise de novo.");
    const std::string quoted = QuotedIdentifier(column);
    std::string expression, value;
    // Column and text must be folded the same way or they would not match: in Upper mode a typed
    // silva is compared as SILVA with Upper(column).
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

SearchCase SearchCaseOf(const ui::RadioButton& upper, const ui::RadioButton& lower)
{
    if (upper.Checked()) return SearchCase::Upper;
    if (lower.Checked()) return SearchCase::Lower;
    return SearchCase::Identical;
}

bool SingleHit(db::Query& q)
{
    if (q.IsEmpty()) return false;
    // Counts by moving instead of asking for a total: if one step from the first row reaches the
    // end, there was just that row. With more rows the cursor goes back to the first.
    q.First();
    q.Next();
    if (q.Eof()) return true;
    q.First();
    return false;
}

void WrapSearchSql(db::SQLLines& sql, const std::string& callerSql)
{
    // Outer conditions see the caller's output columns, aliases included, and don't clash with a
    // WHERE inside it. The WHERE marker must precede the ORDER BY marker, since the condition is
    // later placed between them.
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

SqlSearchDialog::SqlSearchDialog(ui::Component* owner, const SearchDialogLayout& layout,
                                 const std::vector<std::string>& operators)
    : SearchDialog(owner, layout)
{
    ComboBox1 = new ui::ComboBox(this, Panel1, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 6, 150, 21);

    ComboBox2 = new ui::ComboBox(this, Panel1, "ComboBox2");
    ComboBox2->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox2->SetFontBold(true);
    ComboBox2->SetItems(operators);
    ComboBox2->SetItemIndex(0);
    ComboBox2->SetBounds(164, 6, 100, 21);

    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    // The base constructor has already made the tool bar button if the layout names one; without
    // it the text box is narrower, leaving room for a button on the panel.
    if (toolBarSearch_) {
        Word_Search->SetBounds(270, 6, 300, 21);
    } else {
        Word_Search->SetBounds(270, 6, 220, 21);
        panelSearch_ = NewPanelSearchButton();
        panelSearch_->SetBounds(496, 5, 90, 23);
    }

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

    FinishLayout();
}

std::string SqlSearchDialog::Predicado(const std::string& operador, const std::string& valor) const
{
    return SearchPredicate(operador, valor);
}

rtl::Variant SqlSearchDialog::ShowOver(const std::string& SQL, const std::string& orderField, int ResultField,
                                       int DefaultField, int DefaultOperator, pgStyle Style)
{
    const QueryCloser closer{*Query};
    Query->Close();
    // The ORDER BY marker is now the last line, so an ordering added next falls right after it,
    // where OrderSearchBy later replaces it.
    WrapSearchSql(Query->SQL(), SQL);
    // A blank column name would only make the statement fail: it orders by nothing.
    if (!rtl::Trim(orderField).empty()) Query->SQL().Add(OrderByLine(rtl::Trim(orderField)));
    Query->Open();

    searchPanelShown_ = Style == pgWordSearch;
    if (panelSearch_) panelSearch_->SetVisible(searchPanelShown_);
    if (toolBarSearch_) toolBarSearch_->SetVisible(searchPanelShown_);
    Panel1->SetVisible(searchPanelShown_);
    // F3 works from the pop-up menu, not the panel, and would otherwise search from hidden
    // controls whose column list may be an earlier caller's.
    searchItem_->SetEnabled(searchPanelShown_);
    if (searchPanelShown_) {
        std::vector<std::string> columns;
        for (int i = 0; i < Query->FieldCount(); ++i) columns.push_back(Query->Fields(i).FieldName());
        FillColumnChoice(std::move(columns), DefaultField);
        // The number is a position in this dialog's own operator list: 1 is Contendo in
        // TF_PesquisaGlobal2 but Iniciado in TF_PesquisaGlobal5.
        ComboBox2->SetItemIndex(DefaultOperator - 1);
    }
    return ShowAndChoose(ResultField);
}

void SqlSearchDialog::FillColumnChoice(std::vector<std::string> columns, int DefaultField)
{
    ComboBox1->SetItems(columns);
    ComboBox1->SetItemIndex(DefaultField - 1);
}

void SqlSearchDialog::RunSearch()
{
    ui::HourGlass wait;
    ReplaceSearchCondition(Query->SQL(),
                           SearchConditionLine(ComboBox1->Text(), SearchCaseOf(*RadioMaiuscula, *RadioMinuscula),
                                               ComboBox2->Text(), Word_Search->Text()));
    Query->Open();
}

void SqlSearchDialog::DBGrid1TitleClick(ui::GridColumn* Column)
{
    ui::HourGlass wait;
    OrderSearchBy(Query->SQL(), Column->FieldName());
    Query->Open();
}

} // namespace framework

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner)
    : SqlSearchDialog(owner, framework::PanelSearchLayout("F_PesquisaGlobal2", false),
                      {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"})
{
    B_Pesquisa = panelSearch_;
    Pesquisar1 = searchItem_;
    Localizar1 = enterItem_;
}

rtl::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style)
{
    return ShowOver(SQL, "", ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal2::FormShow(ui::Component*)
{
    // With pgSingle the search panel is hidden and its text box can't take the focus.
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

// Unlike in TF_PesquisaGlobal5, a single hit is not accepted here; the person still confirms it.
void TF_PesquisaGlobal2::B_PesquisaClick(ui::Component*) { RunSearch(); }
