#include "framework/C_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_PesquisaGlobal5Report");
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
}
