/*
 * Describes bank 246 through shared rules; DigitoAgenciaCarteiraNossoNumero serves both as the
 * class's digit function and as the digit printed on the slip.
 */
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

BankClass TqvBanco246()
{
    return CriarClasseBanco({"246", "ABC do Brasil", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
