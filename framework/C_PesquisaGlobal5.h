#pragma once
#include "framework/C_PesquisaGlobal2.h"

// Shared look-up dialog over a caller's SQL, with a preset ordering; ROWID stays hidden and a
// search with a single hit returns it at once. One instance for the life of the module.
class TF_PesquisaGlobal5 : public framework::SqlSearchDialog {
public:
    UI_CLASS("TF_PesquisaGlobal5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PesquisaGlobal5(ui::Component* owner);

    // Shows the dialog over SQL. ResultField, DefaultField and DefaultOperator are 1-based;
    // DefaultField counts a ROWID column of SQL. OrderField names a column to order by, or
    // is empty. Returns the ResultField column of the chosen row, or Null on cancel.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                      const std::string& OrderField);

    ui::SpeedButton* B_Localiza;
    ui::MenuItem* Localizar1;
    ui::MenuItem* Localizar2;

    virtual void B_LocalizaClick(ui::Component* Sender);
    virtual void Word_SearchChange(ui::Component* Sender);
    virtual void QueryAfterOpen(db::Query& DataSet);
    void FormShow(ui::Component* Sender) override;

protected:
    void Search(ui::Component* Sender) override { B_LocalizaClick(Sender); }
    void FillColumnChoice(std::vector<std::string> columns, int DefaultField) override;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
