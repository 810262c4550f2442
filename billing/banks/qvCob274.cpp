/*
 * Describes bank 274 wholly through shared digit and free-field rules, with no slip formatter
 * supplied.
 */
#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco274()
{
    return CriarClasseBanco(
        {"274", "Banco BMP", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
