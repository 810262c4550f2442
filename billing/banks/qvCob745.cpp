#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11Base9(Campo(ATitulo.NossoNumero, 11));
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    return "3" + Campo(ATitulo.Carteira, 3) + Campo(ATitulo.Cedente.CodigoConvenio, 9) +
           Campo(ATitulo.NossoNumero, 11) + CalcularDigitoNossoNumero(ATitulo);
}

} // namespace

BankClass TqvBanco745()
{
    return CriarClasseBanco(
        {"745", "CITIBANK", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::Recusa});
}

} // namespace billing::banks
