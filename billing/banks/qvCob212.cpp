#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

// The name starts with a blank, and so do the messages that quote it.
BankClass TqvBanco212()
{
    return CriarClasseBanco({"212", " Banco Original S/A", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, ArquivosBanco::Recusa});
}

} // namespace billing::banks
