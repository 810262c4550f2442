/*
 * Assembles bank 457 from shared rules: the digit printed on the slip comes from the same function
 * that the class receives as its digit rule.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return TextosCarteira2NossoNumero11(ATitulo, DigitoCarteiraNossoNumeroP11(ATitulo));
}

} // namespace

BankClass TqvBanco457()
{
    return CriarClasseBanco({"457", "UY3", DigitoCarteiraNossoNumeroP11, CampoLivreAgenciaCarteiraConta, FormatarBoleto,
                             ArquivosBanco::NaoGera});
}

} // namespace billing::banks
