#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

// A nosso número of more than seven characters (counted as stored) takes the 12-digit form.
bool NossoNumeroLongo(const TqvTitulo& ATitulo) { return rtl::Utf8Length(ATitulo.NossoNumero) > 7; }

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.NossoNumero, NossoNumeroLongo(ATitulo) ? 12 : 7), 9);
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const std::string nossoNumero =
        NossoNumeroLongo(ATitulo) ? Campo(ATitulo.NossoNumero, 12) : "00000" + Campo(ATitulo.NossoNumero, 7);
    return "9" + Campo(ATitulo.Cedente.CodigoCedente, 7) + nossoNumero + CalcularDigitoNossoNumero(ATitulo) + "0" +
           Campo(ATitulo.Carteira, 3);
}

} // namespace

BankClass TqvBanco033()
{
    return CriarClasseBanco(
        {"033", "Santander", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::Recusa});
}

} // namespace billing::banks
