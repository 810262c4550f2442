#pragma once
// Layout of the property editor's page control and its first tab, "Dados Gerais": the farmer,
// the registration, the name, the postal code with its search and register buttons, the
// address, city and state, phone, directions, notes, the discount rate, the European Union
// flag, the property's CNPJ, the ADEPARA number and the CAEPF. No behaviour of its own; the
// controls are bound to the register's record.
#include "framework/C_DetailGrid5.h"

#include "ui/controls.h"
#include "ui/dbcontrols.h"

namespace property_layout {
// A caption above a data-aware edit of one column of the record.
ui::DBEdit* Campo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const char* nome, const char* rotulo,
                  const char* legenda, const char* coluna, int x, int y, int largura, bool maiusculas);
ui::Label* Rotulo(ui::Component* owner, QWidget* parent, const char* nome, const char* legenda, int x, int y);
} // namespace property_layout

class TCF_PropriedadeRuralDetalhe : public TF_DetailGrid5 {
public:
    UI_CLASS("TCF_PropriedadeRuralDetalhe", "TF_DetailGrid5", "TForm", "TCustomForm", "TScrollingWinControl",
             "TWinControl", "TControl", "TComponent")
    // Registro: the data source of the register's record.
    TCF_PropriedadeRuralDetalhe(ui::Component* owner, ui::DataSource* Registro);

    ui::DataSource* DS_Registro;
    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1; // "Dados G&erais"

    ui::Label* Label1; // the farmer, captioned by the farmer entity type
    ui::DBEdit* DBEdit1;
    ui::Label* Label2; // the registration, captioned at show
    ui::DBEdit* DBEdit2;
    ui::Label* Label3;
    ui::DBEdit* DBEdit3; // "Nome"
    ui::Label* Label4;
    ui::DBEdit* DBEdit6; // "CEP"
    ui::SpeedButton* SpeedButton8;
    ui::SpeedButton* sbCadastroCep;
    ui::Label* Label5;
    ui::DBEdit* DBEdit4; // "Endereço"
    ui::Label* Label6;
    ui::DBEdit* DBEdit7; // "Número"
    ui::Label* Label7;
    ui::DBEdit* DBEdit8; // "Bairro"
    ui::Label* Label8;
    ui::DBEdit* DBEdit13; // "Cidade", read-only
    ui::Label* Label9;
    ui::DBEdit* DBEdit14; // "UF", read-only
    ui::Label* Label10;
    ui::DBEdit* DBEdit9; // "Telefone"
    ui::Label* Label11;
    ui::DBEdit* DBEdit10; // ALIQUOTA_FUNRURAL
    ui::Label* Label17;   // "%"
    ui::Label* Label12;
    ui::DBMemo* DBMemo1; // "Roteiro"
    ui::Label* Label13;
    ui::DBMemo* DBMemo2;         // "Observação"
    ui::DBCheckBox* DBCheckBox1; // HABILITADO_UE
    ui::Label* Label14;
    ui::DBEdit* DBEdit11; // CNPJ_PROPRIEDADE
    ui::Label* Label15;
    ui::DBEdit* DBEdit12; // CAEPF
    ui::Label* Label16;   // "Número ADEPARA"
    ui::DBEdit* DBEdit5;  // NUMERO_ADEPARA
};
