#include "property/U_PropriedadeRural.h"

TF_PropriedadeRural* F_PropriedadeRural = nullptr;

TF_PropriedadeRural::TF_PropriedadeRural(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_PropriedadeRural");
    SetCaption("Propriedades Rurais");
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(900, 560);
}
