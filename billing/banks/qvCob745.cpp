/*
 * Supplies bank 745's digit, free field and slip texts to CriarClasseBanco. The beneficiary is
 * identified by CodigoConvenio at nine places in both the bar code and the slip, so the two must
 * keep the same width. The digit is computed by one function for both.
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
    return DigitoModulo11Base9(Campo(ATitulo.NossoNumero, 11));
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // The leading "3" and the digit complete the 25 places: 1 + 3 + 9 + 11 + 1.
    return "3" + Campo(ATitulo.Carteira, 3) + Campo(ATitulo.Cedente.CodigoConvenio, 9) +
           Campo(ATitulo.NossoNumero, 11) + CalcularDigitoNossoNumero(ATitulo);
}

// Only the two kinds of trade bill have a text; the carteira and any other kind are left as
// the caller filled them.
std::optional<std::string> Especie(TEspecieDocumento especie)
{
    if (especie == edDuplicataMercantil) return "DM";
    if (especie == edDuplicataMercantialIndicacao) return "DMI";
    // No value differs from an empty text here: an empty text would replace what the caller filled
    // in.
    return std::nullopt;
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente =
            Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) + "/" + Campo(ATitulo.Cedente.CodigoConvenio, 9),
        .NossoNumero = Campo(ATitulo.NossoNumero, 10) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .EspecieDocumento = Especie(ATitulo.EspecieDocumento),
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco745()
{
    return CriarClasseBanco({"745", "CITIBANK", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
