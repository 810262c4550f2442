#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoCarteiraNossoNumeroP(ATitulo, 2, 11);
}

} // namespace

BankClass TqvBanco457()
{
    return CriarClasseBanco(
        {"457", "UY3", CalcularDigitoNossoNumero, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
