/*
 * Describes bank 224 through a shared digit and free field, with slip texts of its own. The digit
 * printed on the slip comes from the same function that the class receives.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    const std::string agencia = Campo(cedente.ContaBancaria.CodigoAgencia, 4);
    // The branch opens both printed numbers, so it is formatted once. The beneficiary's digit
    // follows its code without a separator, and UsoBanco is passed on as stored.
    return {
        .AgenciaCodigoCedente = agencia + "/" + Campo(cedente.CodigoCedente, 9) + cedente.DigitoCodigoCedente,
        .NossoNumero = agencia + "/" + CarteiraNossoNumero10(ATitulo) + "-" + DigitoAgenciaCarteiraNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = cedente.ContaBancaria.UsoBanco,
    };
}

} // namespace

BankClass TqvBanco224()
{
    return CriarClasseBanco({"224", "BANCO FIBRA", DigitoAgenciaCarteiraNossoNumero, CampoLivreAgenciaCarteiraConvenio,
                             FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
