/*
 * Defines bank 479's digit, free field and slip texts and registers them through CriarClasseBanco.
 * One digit function serves both the bar code and the slip.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.NossoNumero, 8), 9);
}

// The nosso número has eight digits in a field of fourteen; its digit covers those eight.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // The places are 9 + 14 + 1 + 1 = 25, closed by a fixed "8".
    return Campo(ATitulo.Cedente.CodigoCedente, 9) + Campo(ATitulo.NossoNumero, 14) +
           CalcularDigitoNossoNumero(ATitulo) + "8";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    // Agency and beneficiary code are joined as stored, without padding or cutting, so their
    // printed length follows the data, unlike the nine places the code takes in the bar code.
    return {
        .AgenciaCodigoCedente = ATitulo.Cedente.ContaBancaria.CodigoAgencia + "/" + ATitulo.Cedente.CodigoCedente,
        .NossoNumero = CampoBranco(ATitulo.NossoNumero, 14) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = CampoEsquerdaBranco(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco479()
{
    return CriarClasseBanco({"479", "Bank Boston", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
