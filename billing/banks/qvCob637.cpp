#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco637()
{
    return CriarClasseBanco({"637", "Banco Sofisa S.A.", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, ArquivosBanco::Recusa});
}

} // namespace billing::banks
