/*
 * Builds the common frame of the forms, a white strip docked at the top that holds the tool bar,
 * and leaves the rest of the client area to derived forms.
 */
#include "framework/C_Global_Form5.h"

#include "ui/style.h"

TF_Global_Form5::TF_Global_Form5(ui::Component* owner) : ui::Form(owner)
{
    // Name, caption, border and size are defaults; derived constructors run later and set their
    // own.
    SetName("F_Global_Form5");
    SetCaption("<Inserir um Título>");
    SetBorderStyle(ui::BorderStyle::Single);
    SetPosition(ui::Position::ScreenCenter);
    SetColor(ui::clBtnFace());
    SetClientSize(536, 300);

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetBevelOuter(ui::BevelKind::None);
    Panel_ToolBar->SetColor(ui::clWhite());
    Panel_ToolBar->SetHeight(37);
    Panel_ToolBar->SetAlign(ui::Align::Top);

    Panel_TopToolBar = new ui::Panel(this, Panel_ToolBar, "Panel_TopToolBar");
    Panel_TopToolBar->SetBevelOuter(ui::BevelKind::None);
    Panel_TopToolBar->SetColor(ui::clWhite());
    Panel_TopToolBar->SetHeight(5);
    Panel_TopToolBar->SetAlign(ui::Align::Top);

    Bevel_Panel = new ui::Bevel(this, Panel_ToolBar, "Bevel_Panel");
    Bevel_Panel->SetShape(ui::Bevel::Shape::BottomLine);
    Bevel_Panel->SetHeight(2);
    Bevel_Panel->SetAlign(ui::Align::Bottom);

    ToolBar1 = new ui::ToolBar(this, Panel_ToolBar, "ToolBar1");
    ToolBar1->SetColor(ui::clWhite());
    ToolBar1->ButtonWidth = 70;
    ToolBar1->ButtonHeight = 26;
    // Fills what the other two leave of the strip: 37 - 5 - 2 = 30, enough for buttons 26 high.
    ToolBar1->SetAlign(ui::Align::Client);

    Panel_Separator_1 = new ui::Panel(this, ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->SetBevelOuter(ui::BevelKind::None);
    Panel_Separator_1->SetColor(ui::clWhite());
    // Keeps the left position the tool bar gave it and changes only top and size.
    Panel_Separator_1->SetBounds(Panel_Separator_1->Left(), 0, 4, 26);
}
