#pragma once
// Layout of the rural-property list: the farmer panel above the grid and the block button
// on the tool bar. No behaviour of its own.
#include "framework/C_EntryGrid5.h"

#include "ui/controls.h"
#include "ui/dbcontrols.h"
#include "ui/dbgrid.h"

class TCF_PropriedadeRural : public TF_EntryGrid5 {
public:
    UI_CLASS("TCF_PropriedadeRural", "TF_EntryGrid5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
             "TControl", "TComponent")
    explicit TCF_PropriedadeRural(ui::Component* owner);

    // Farmer panel.
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::Edit* Edit1;
    ui::SpeedButton* SpeedButton12;
    ui::DBText* DBText1;
    // The properties; read-only.
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Bloquear;
};
