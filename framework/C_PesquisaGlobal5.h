#pragma once
#include "framework/C_PesquisaGlobal2.h"

// Shared look-up dialog over a caller's SQL, with a preset ordering; ROWID stays hidden and a
// search with a single hit returns it at once. One instance for the life of the module.
class TF_PesquisaGlobal5 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_PesquisaGlobal5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_PesquisaGlobal5(ui::Component* owner);

    // Shows the dialog over SQL. ResultField, DefaultField and DefaultOperator are 1-based;
    // DefaultField counts a ROWID column of SQL. OrderField names a column to order by, or
    // is empty. Returns the ResultField column of the chosen row, or Null on cancel.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                      const std::string& OrderField);

    std::string Predicado(const std::string& operador, const std::string& valor) const;

    std::unique_ptr<db::Query> Query;
    ui::DataSource* DataSource1;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::Panel* Panel2;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Localizar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar2;

    virtual void B_LocalizaClick(ui::Component* Sender);
    virtual void B_OKClick(ui::Component* Sender);
    virtual void B_CancelaClick(ui::Component* Sender);
    virtual void DBGrid1DblClick(ui::Component* Sender);
    virtual void DBGrid1TitleClick(ui::GridColumn* Column);
    virtual void Localizar2Click(ui::Component* Sender);
    virtual void Word_SearchChange(ui::Component* Sender);
    virtual void QueryAfterOpen(db::Query& DataSet);
    virtual void FormShow(ui::Component* Sender);

private:
    bool searchShown_ = false;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
