#pragma once
#include "framework/C_Global_Form5.h"

#include "ui/menus.h"

// Base of the framework's simple forms: the close button, Esc to close, Enter to move on.
class TF_Single_Form5 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_Single_Form5", "TF_Global_Form5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
             "TControl", "TComponent")
    explicit TF_Single_Form5(ui::Component* owner);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    // Handlers; derived forms call them as inherited steps of their own.
    virtual void B_SairClick(ui::Component* Sender);
    virtual void Sair1Click(ui::Component* Sender);
    virtual void FormCreate(ui::Component* Sender);
    virtual void FormDestroy(ui::Component* Sender);
    virtual void FormKeyPress(ui::Component* Sender, ui::KeyChar& Key);
    virtual void FormShow(ui::Component* Sender);
};
