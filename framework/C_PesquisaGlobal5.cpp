#include "framework/C_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_PesquisaGlobal5");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
}
