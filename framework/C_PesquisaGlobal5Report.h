#pragma once
#include "ui/form.h"

// Shared look-up dialog; one instance for the life of the module.
class TF_PesquisaGlobal5Report : public ui::Form {
public:
    UI_CLASS("TF_PesquisaGlobal5Report", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PesquisaGlobal5Report(ui::Component* owner);
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
