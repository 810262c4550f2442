#pragma once
#include "ui/form.h"

// Shared look-up dialog; one instance for the life of the module.
class TF_PesquisaGlobal2 : public ui::Form {
public:
    UI_CLASS("TF_PesquisaGlobal2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_PesquisaGlobal2(ui::Component* owner);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
