#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco457()
{
    return CriarClasseBanco(
        {"457", "UY3", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
