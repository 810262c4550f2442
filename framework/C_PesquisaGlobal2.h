#pragma once
#include "framework/C_Global_Form5.h"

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

// Replaces the caller's statement of a search dialog: the caller's SQL wrapped in an outer
// query followed by the two marker lines.
void WrapSearchSql(db::SQLLines& sql, const std::string& callerSql);

// Puts conditionLine between the markers in place of the previous condition.
void ReplaceSearchCondition(db::SQLLines& sql, const std::string& conditionLine);

// Orders by a column title: the generated ordering after the ORDER BY marker is replaced.
void OrderSearchBy(db::SQLLines& sql, const std::string& fieldName);

} // namespace framework

// Shared look-up dialog over a caller's SQL: search by column, operator and case mode.
// One instance for the life of the module.
class TF_PesquisaGlobal2 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_PesquisaGlobal2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_PesquisaGlobal2(ui::Component* owner);

    // Shows the dialog over SQL. ResultField, DefaultField and DefaultOperator are 1-based.
    // Returns the ResultField column of the chosen row, or Null when the person cancels.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    std::string Predicado(const std::string& operador, const std::string& valor) const;

    std::unique_ptr<db::Query> Query;
    ui::DataSource* DataSource1;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::Button* B_Pesquisa;
    ui::Panel* Panel2;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    virtual void B_PesquisaClick(ui::Component* Sender);
    virtual void B_OKClick(ui::Component* Sender);
    virtual void B_CancelaClick(ui::Component* Sender);
    virtual void DBGrid1DblClick(ui::Component* Sender);
    virtual void DBGrid1TitleClick(ui::GridColumn* Column);
    virtual void Localizar1Click(ui::Component* Sender);
    virtual void FormShow(ui::Component* Sender);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
