/*
 * Supplies the rules of bank 336: a digit over carteira and nosso número, a free field built on
 * the beneficiary code, and the slip texts.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoCarteiraNossoNumeroP(ATitulo, 3, 10); }

// The last character tells the bank how the slip was printed.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // Zero in TipoImpressaoBoleto gives 3 and other values give 4, so changing it on a title also
    // changes the bar code.
    return CampoLivreCodigoCedente(ATitulo, ATitulo.TipoImpressaoBoleto != 0 ? '4' : '3');
}

// Carteira, nosso número and digit without separators.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    // The printed number takes 3 positions of carteira and 10 of nosso número, the same widths
    // that are passed for the digit, so the digit matches what is shown.
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(ATitulo, CodigoCedenteW(ATitulo.Cedente)),
        .NossoNumero = Campo(ATitulo.Carteira, 3) + Campo(ATitulo.NossoNumero, 10) + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = ATitulo.Cedente.ContaBancaria.UsoBanco,
    };
}

} // namespace

BankClass TqvBanco336()
{
    return CriarClasseBanco({"336", "C6 BANK", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::NaoGera});
}

} // namespace billing::banks
