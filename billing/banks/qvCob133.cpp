/*
 * Describes bank 133 wholly through shared digit and free-field rules, with no slip formatter
 * supplied.
 */
#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco133()
{
    return CriarClasseBanco(
        {"133", "CRESOL", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
