#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco707()
{
    return CriarClasseBanco({"707", "DAYCOVAL", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             ArquivosBanco::NaoGera});
}

} // namespace billing::banks
