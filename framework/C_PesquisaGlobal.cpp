#include "framework/C_PesquisaGlobal.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_PesquisaGlobal");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
}
