#pragma once
#include "framework/C_Global_Form5.h"

#include "db/query.h"

#include "ui/dbgrid.h"
#include "ui/menus.h"

#include "rtl/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace framework {

// What sets one shared search dialog's frame apart from the others.
struct SearchDialogLayout {
    const char* name;              // component name of the one instance
    const char* toolBarSearchName; // a search speed button on the tool bar, before OK, or nullptr
    const char* toolBarSearchCaption;
    const char* toolBarSearchHint;
    const char* searchItemName; // F3 in PopupMenu1
    const char* searchItemCaption;
    const char* enterItemName; // Enter in PopupMenu2
    const char* enterItemCaption;
    bool enterMenuOnSearchText; // PopupMenu2 on Word_Search only, else on the whole search panel
    bool menuOnGridOnly;        // PopupMenu1 on DBGrid1 only, else on the form
};

// The frame of a dialog whose search button B_Pesquisa sits on the search panel.
SearchDialogLayout PanelSearchLayout(const char* name, bool menuOnGridOnly);

// What the shared search dialogs have in common: a query shown in a read-only grid, OK and
// Cancel on the tool bar and in the pop-up menu, a search panel whose Enter searches and then
// focuses the grid, and the chosen row's value.
class SearchDialog : public TF_Global_Form5 {
public:
    std::unique_ptr<db::Query> Query;
    ui::DataSource* DataSource1;
    ui::DBGrid* DBGrid1 = nullptr;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel1;
    ui::Edit* Word_Search = nullptr;
    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* OK1 = nullptr;
    ui::MenuItem* Cancela1 = nullptr;
    ui::PopupMenu* PopupMenu2 = nullptr;

    virtual void B_OKClick(ui::Component* Sender);
    virtual void B_CancelaClick(ui::Component* Sender);
    virtual void DBGrid1DblClick(ui::Component* Sender);
    virtual void DBGrid1TitleClick(ui::GridColumn* Column) = 0;
    virtual void FormShow(ui::Component* Sender) = 0;

protected:
    // Builds the frame up to the empty search panel; the derived dialog fills the panel
    // (Word_Search included) and then calls FinishLayout.
    SearchDialog(ui::Component* owner, const SearchDialogLayout& layout);
    // The grid under the search panel and the pop-up menus with the dialog's keys.
    void FinishLayout();
    // The search button B_Pesquisa on the search panel.
    ui::Button* NewPanelSearchButton();

    // The dialog's own search (its search button's click).
    virtual void Search(ui::Component* Sender) = 0;
    // Enter in the search panel: search, then the grid takes the focus.
    void SearchThenFocusGrid(ui::Component* Sender);
    // Shows the dialog; on OK the value of column ResultField (1-based) of the current row,
    // and all the row's values in row when asked for; otherwise Null. The query is closed
    // afterwards, whatever happens, so no cursor is kept between callers.
    rtl::Variant ShowAndChoose(int ResultField, std::vector<rtl::Variant>* row = nullptr);

    // Closes the query when it goes out of scope.
    struct QueryCloser {
        db::Query& q;
        ~QueryCloser() { q.Close(); }
    };

    ui::SpeedButton* toolBarSearch_ = nullptr;
    ui::MenuItem* searchItem_ = nullptr;
    ui::MenuItem* enterItem_ = nullptr;

private:
    SearchDialogLayout layout_;
};

} // namespace framework

// Shared look-up dialog over a query the caller fills; the typed text reaches the query only
// through its parameter WordSearch. One instance for the life of the module.
class TF_PesquisaGlobal : public framework::SearchDialog {
public:
    UI_CLASS("TF_PesquisaGlobal", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PesquisaGlobal(ui::Component* owner);

    // The caller puts its SQL into Query and sets ResultField and WordSearch first. Returns
    // the ResultField column (1-based) of the chosen row, or Null on cancel; an accepted
    // row also fills Results with all its columns.
    rtl::Variant Open();
    // Element index (1-based) of Results.
    rtl::Variant GetResults(int index) const;

    int ResultField = 1;
    bool WordSearch = false;
    std::vector<rtl::Variant> Results;

    ui::Button* B_Pesquisa;
    ui::Label* Label1;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* Localizar1;

    virtual void B_PesquisaClick(ui::Component* Sender);
    void DBGrid1TitleClick(ui::GridColumn* Column) override;
    void FormShow(ui::Component* Sender) override;

protected:
    void Search(ui::Component* Sender) override { B_PesquisaClick(Sender); }

private:
    void SetWordSearchParam();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
