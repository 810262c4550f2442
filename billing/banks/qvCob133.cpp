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

BankClass TqvBanco133()
{
    return CriarClasseBanco(
        {"133", "CRESOL", CalcularDigitoNossoNumero, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
