/*
 * Assembles bank 594 from shared rules, with one digit function serving the slip, the free field
 * and the class.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return TextosPrimeiros11(ATitulo, DigitoAgenciaCarteiraNossoNumero(ATitulo));
}

} // namespace

BankClass TqvBanco594()
{
    return CriarClasseBanco({"594", "ASA SCD.", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
