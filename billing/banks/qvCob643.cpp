#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco643()
{
    return CriarClasseBanco({"643", "Banco Pine S/A", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, ArquivosBanco::Recusa});
}

} // namespace billing::banks
