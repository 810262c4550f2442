/*
 * Hands out the address look-up: the installed factory's when one is set, otherwise a TF_CEP form
 * created for the owner.
 */
#include "property/ConsultaCep.h"

#include "property/U_CEP.h"

namespace {

FabricaConsultaCep& Fabrica()
{
    static FabricaConsultaCep f;
    return f;
}

} // namespace

void DefineFabricaConsultaCep(FabricaConsultaCep fabrica) { Fabrica() = std::move(fabrica); }

IConsultaCep* CriaConsultaCep(ui::Component* owner)
{
    if (Fabrica()) return Fabrica()(owner);
    return ui::CreateForm<TF_CEP>(owner);
}
