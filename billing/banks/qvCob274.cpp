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

BankClass TqvBanco274()
{
    return CriarClasseBanco(
        {"274", "Banco BMP", CalcularDigitoNossoNumero, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
