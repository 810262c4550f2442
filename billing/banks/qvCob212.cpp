#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return TextosAgencia5Cedente8(ATitulo, DigitoAgenciaCarteiraNossoNumero(ATitulo));
}

} // namespace

// The name starts with a blank, and so do the messages that quote it.
BankClass TqvBanco212()
{
    return CriarClasseBanco({"212", " Banco Original S/A", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
