/*
 * Combines the shared digit and free field with bank 643's own slip texts. The slip calls the same
 * digit function as the bar code, so the two agree.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The digit follows the nosso número without a hyphen.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const std::string agencia = Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4);
    // UsoBanco is passed on as stored, with no trimming or fixed width, while the other fields are
    // brought to their widths by Campo.
    return {
        .AgenciaCodigoCedente = agencia + "/" + Campo(ATitulo.Cedente.CodigoCedente, 7),
        .NossoNumero = agencia + "/" + CarteiraNossoNumero10(ATitulo) + DigitoAgenciaCarteiraNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = ATitulo.Cedente.ContaBancaria.UsoBanco,
    };
}

} // namespace

BankClass TqvBanco643()
{
    return CriarClasseBanco({"643", "Banco Pine S/A", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
