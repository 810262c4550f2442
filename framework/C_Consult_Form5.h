#pragma once
// Base of the consultation forms: find, details and print buttons for the derived form, and
// ordering of a consultation grid by a click on a column title.
#include "framework/C_Form5.h"

#include "ui/dialogs.h"

namespace ui {
class GridColumn;
}

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    UI_CLASS("TF_Consult_Form5", "TF_Single_Form5", "TF_Global_Form5", "TForm", "TCustomForm", "TScrollingWinControl",
             "TWinControl", "TControl", "TComponent")
    explicit TF_Consult_Form5(ui::Component* owner);

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
    ui::PrintDialog* PrintDialog1;

    // Ends pending edits: the focused control's exit step runs.
    virtual void B_LocalizaClick(ui::Component* Sender);
    // Orders the query behind the column's grid by the column's field, ascending.
    void CliqueTitulo(ui::GridColumn* Column);
};
