/*
 * Describes bank 329 through shared rules, handing its slip formatter the digit from
 * DigitoCarteiraNossoNumeroP11, the function the class also uses.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return TextosPrimeiros11(ATitulo, DigitoCarteiraNossoNumeroP11(ATitulo));
}

} // namespace

BankClass TqvBanco329()
{
    return CriarClasseBanco({"329", "QI SCD", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta,
                             FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
