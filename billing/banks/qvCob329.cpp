#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco329()
{
    return CriarClasseBanco(
        {"329", "QI SCD", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
