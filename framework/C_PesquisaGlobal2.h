#pragma once
#include "framework/C_PesquisaGlobal.h"

#include "db/query.h"

#include "ui/dbgrid.h"
#include "ui/menus.h"

#include "rtl/variant.h"

#include <memory>
#include <string>

// List only, or list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace framework {

// Case handling of a typed search: upper-case both sides, lower-case both sides, or as typed.
enum class SearchCase { Upper, Lower, Identical };

// The predicate for an operator of the search lists and a typed value. The value is always
// placed as a quoted literal (blanks and control characters trimmed, inner quotes doubled),
// so nothing typed can change what the statement does.
std::string SearchPredicate(const std::string& operador, const std::string& valor);

// The condition line of a search: "WHERE " + column expression + " " + predicate.
std::string SearchConditionLine(const std::string& column, SearchCase mode, const std::string& operador,
                                const std::string& text);

// The case mode the three radio buttons choose (the third one, Identical, when neither of these).
SearchCase SearchCaseOf(const ui::RadioButton& upper, const ui::RadioButton& lower);

// After a search: true when the query holds exactly one row (the answer); with more rows the
// first one is left current.
bool SingleHit(db::Query& q);

// Replaces the caller's statement of a search dialog: the caller's SQL wrapped in an outer
// query followed by the two marker lines.
void WrapSearchSql(db::SQLLines& sql, const std::string& callerSql);

// Puts conditionLine between the markers in place of the previous condition.
void ReplaceSearchCondition(db::SQLLines& sql, const std::string& conditionLine);

// Orders by a column title: the generated ordering after the ORDER BY marker is replaced.
void OrderSearchBy(db::SQLLines& sql, const std::string& fieldName);

// What the twin search dialogs over a caller's SQL share: the caller's SQL wrapped between
// the marker lines, the column, operator and case-mode search, and ordering by a title.
class SqlSearchDialog : public SearchDialog {
public:
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Panel* Panel2;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;

    std::string Predicado(const std::string& operador, const std::string& valor) const;
    void DBGrid1TitleClick(ui::GridColumn* Column) override;

protected:
    // operators: the entries of ComboBox2, in order. Without a search button on the tool bar
    // the search panel gets its own B_Pesquisa.
    SqlSearchDialog(ui::Component* owner, const SearchDialogLayout& layout, const std::vector<std::string>& operators);

    // Opens the caller's SQL, prepares the search panel for Style and shows the dialog.
    // A non-blank orderField orders the rows by that column.
    rtl::Variant ShowOver(const std::string& SQL, const std::string& orderField, int ResultField, int DefaultField,
                          int DefaultOperator, pgStyle Style);
    // Fills the column choice with the query's columns and selects DefaultField (1-based).
    virtual void FillColumnChoice(std::vector<std::string> columns, int DefaultField);
    // Puts the condition of the search panel between the markers and reopens the query.
    void RunSearch();
    // Whether the last ShowOver showed the search panel.
    bool SearchPanelShown() const { return searchPanelShown_; }

    ui::Button* panelSearch_ = nullptr;

private:
    bool searchPanelShown_ = false;
};

} // namespace framework

// Shared look-up dialog over a caller's SQL: search by column, operator and case mode.
// One instance for the life of the module.
class TF_PesquisaGlobal2 : public framework::SqlSearchDialog {
public:
    UI_CLASS("TF_PesquisaGlobal2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PesquisaGlobal2(ui::Component* owner);

    // Shows the dialog over SQL. ResultField, DefaultField and DefaultOperator are 1-based.
    // Returns the ResultField column of the chosen row, or Null when the person cancels.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    ui::Button* B_Pesquisa;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* Localizar1;

    virtual void B_PesquisaClick(ui::Component* Sender);
    void FormShow(ui::Component* Sender) override;

protected:
    void Search(ui::Component* Sender) override { B_PesquisaClick(Sender); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
