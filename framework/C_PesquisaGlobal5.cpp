/*
 * Adds to the SQL search dialog a search that ends by itself: when RunSearch leaves exactly one
 * row, OK is clicked for the person. ROWID is kept out of sight in two places, in the grid after
 * the query opens and in the column choice when ShowOver fills it, but it stays in the result set,
 * so ResultField can still point to it.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "rtl/strings.h"

#include <algorithm>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool IsRowId(const std::string& name) { return rtl::SameText(name, "ROWID"); }

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner)
    : SqlSearchDialog(owner,
                      {.name = "F_PesquisaGlobal5",
                       .toolBarSearchName = "B_Localiza",
                       .toolBarSearchCaption = "&Localizar",
                       .toolBarSearchHint = "Localiza um registro",
                       .searchItemName = "Localizar1",
                       .searchItemCaption = "&Localizar",
                       .enterItemName = "Localizar2",
                       .enterItemCaption = "Localizar",
                       .enterMenuOnSearchText = true,
                       .menuOnGridOnly = false},
                      {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"})
{
    B_Localiza = toolBarSearch_;
    Localizar1 = searchItem_;
    Localizar2 = enterItem_;
    // Disabled until there is text to search for; the keys search also while it is disabled.
    B_Localiza->SetEnabled(false);
    Word_Search->OnChange = [this](ui::Component* s) { Word_SearchChange(s); };
    // Hooked to the query rather than to Open, since searches and title clicks reopen it too.
    Query->AfterOpen = [this](db::Query& q) { QueryAfterOpen(q); };
}

rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const std::string& OrderField)
{
    return ShowOver(SQL, OrderField, ResultField, DefaultField, DefaultOperator, Style);
}

// DefaultField counts ROWID; the column is taken out of the choice after selecting.
void TF_PesquisaGlobal5::FillColumnChoice(std::vector<std::string> columns, int DefaultField)
{
    SqlSearchDialog::FillColumnChoice(columns, DefaultField);
    const auto rowId = std::find_if(columns.begin(), columns.end(), IsRowId);
    if (rowId == columns.end()) return;
    const int at = int(rowId - columns.begin());
    // With ROWID, NOME, CIDADE and DefaultField 2, index 1 is selected and ROWID is at 0, so the
    // index drops to 0 and still means NOME. If ROWID itself was selected, nothing is afterwards;
    // an index before it stays.
    int selected = ComboBox1->ItemIndex();
    if (selected == at) selected = -1;
    else if (selected > at) --selected;
    columns.erase(rowId);
    ComboBox1->SetItems(columns);
    ComboBox1->SetItemIndex(selected);
}

void TF_PesquisaGlobal5::FormShow(ui::Component*)
{
    // A hidden text box can't take the focus, so a plain list starts in the grid.
    if (SearchPanelShown()) {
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
    RunSearch();
    // No hits or several leave the dialog open to search again or choose.
    if (framework::SingleHit(*Query)) B_OK->Click();
}
