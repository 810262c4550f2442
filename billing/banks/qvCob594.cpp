#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco594()
{
    return CriarClasseBanco({"594", "ASA SCD.", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
