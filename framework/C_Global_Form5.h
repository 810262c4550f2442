#pragma once
#include "ui/controls.h"
#include "ui/form.h"

// Parent of the framework's forms: the white tool-bar strip at the top, no behaviour.
class TF_Global_Form5 : public ui::Form {
public:
    UI_CLASS("TF_Global_Form5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_Global_Form5(ui::Component* owner);

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Panel* Panel_Separator_1;
    ui::Bevel* Bevel_Panel;
};
