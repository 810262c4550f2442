#pragma once
#include "framework/C_Global_Form5.h"

#include "db/query.h"

#include "ui/dbgrid.h"
#include "ui/menus.h"

#include "rtl/variant.h"

#include <memory>
#include <string>
#include <vector>

// Shared look-up dialog over a query the caller fills; the typed text reaches the query only
// through its parameter WordSearch. One instance for the life of the module.
class TF_PesquisaGlobal : public TF_Global_Form5 {
public:
    UI_CLASS("TF_PesquisaGlobal", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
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

    std::unique_ptr<db::Query> Query;
    ui::DataSource* DataSource1;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel1;
    ui::Edit* Word_Search;
    ui::Button* B_Pesquisa;
    ui::Label* Label1;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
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

private:
    void SetWordSearchParam();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
