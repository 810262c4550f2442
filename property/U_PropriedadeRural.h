#pragma once
#include "ui/form.h"

// The register of the rural properties of one cattle farmer at a time.
class TF_PropriedadeRural : public ui::Form {
public:
    UI_CLASS("TF_PropriedadeRural", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PropriedadeRural(ui::Component* owner);
};

extern TF_PropriedadeRural* F_PropriedadeRural;
