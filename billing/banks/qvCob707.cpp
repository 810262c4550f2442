/*
 * Combines the shared digit and free field with bank 707's own slip texts, which print the same
 * digit as the bar code.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    // In the nosso número the agency digit is added as stored, so an empty one simply disappears
    // and the text becomes shorter. UsoBanco is likewise left untouched.
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 7)),
        .NossoNumero = Campo(conta.CodigoAgencia, 4) + conta.DigitoAgencia + "/" + CarteiraNossoNumero10(ATitulo) +
                       "-" + DigitoAgenciaCarteiraNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = conta.UsoBanco,
    };
}

} // namespace

BankClass TqvBanco707()
{
    return CriarClasseBanco({"707", "DAYCOVAL", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
