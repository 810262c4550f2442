#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco224()
{
    return CriarClasseBanco({"224", "BANCO FIBRA", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             ArquivosBanco::NaoGera});
}

} // namespace billing::banks
