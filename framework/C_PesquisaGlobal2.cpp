#include "framework/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_PesquisaGlobal2");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
}
