/*
 * Describes bank 208 with the digit and free field it shares with bank 237; the slip prints the
 * digit that DigitoBradesco computes.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return TextosCarteira2NossoNumero11(ATitulo, DigitoBradesco(ATitulo));
}

} // namespace

BankClass TqvBanco208()
{
    return CriarClasseBanco(
        {"208", "BTG Pactual", DigitoBradesco, CampoLivreBradesco, FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
