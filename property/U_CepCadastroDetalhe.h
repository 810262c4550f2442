#pragma once
// The record form of the postal-code register: postal code, street and city id (with a search
// of the cities), the city's name shown beside it.
#include "framework/C_DetailGrid2.h"

#include "ui/dbcontrols.h"

class TF_CepCadastroDetalhe : public TF_DetailGrid2 {
public:
    UI_CLASS("TF_CepCadastroDetalhe", "TF_DetailGrid2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
             "TControl", "TComponent")
    // The edits are bound to the register's data source DS_Cep.
    TF_CepCadastroDetalhe(ui::Component* owner, ui::DataSource* DS_Cep);
    ~TF_CepCadastroDetalhe() override;

    ui::Label* Label1;
    ui::DBEdit* DBEdit1; // CEP
    ui::Label* Label2;
    ui::DBEdit* DBEdit2; // LOGRADOURO
    ui::Label* Label3;
    ui::DBEdit* DBEdit3; // CODIGO_CIDADE
    ui::SpeedButton* b_cep;
    ui::DBText* DBText1; // CIDADE

    void FormShow(ui::Component* Sender) override;
    virtual void DBEdit3Exit(ui::Component* Sender);
    virtual void DBEdit3KeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void b_cepClick(ui::Component* Sender);
};

extern TF_CepCadastroDetalhe* F_CepCadastroDetalhe;
