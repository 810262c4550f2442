#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

// Its return message reads "remessa".
BankClass TqvBanco604()
{
    return CriarClasseBanco({"604", "BANCO INDUSTRIAL DO BRASIL", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, ArquivosBanco::RecusaRetornoRemessa});
}

} // namespace billing::banks
