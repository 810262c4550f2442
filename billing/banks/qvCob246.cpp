#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

BankClass TqvBanco246()
{
    return CriarClasseBanco({"246", "ABC do Brasil", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, ArquivosBanco::Recusa});
}

} // namespace billing::banks
