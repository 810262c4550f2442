#pragma once
#include "ui/form.h"

// Shared look-up dialog; one instance for the life of the module.
class TF_PesquisaGlobal : public ui::Form {
public:
    UI_CLASS("TF_PesquisaGlobal", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_PesquisaGlobal(ui::Component* owner);
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
