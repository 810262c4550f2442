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

BankClass TqvBanco329()
{
    return CriarClasseBanco(
        {"329", "QI SCD", CalcularDigitoNossoNumero, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
