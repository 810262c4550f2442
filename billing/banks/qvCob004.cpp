/*
 * Supplies the rules of bank 004 around a seven-position nosso número. CalcularDigitoNossoNumero
 * feeds both the bar code and the slip, so the two show the same digit.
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
    return DigitoModulo11(Campo(ATitulo.NossoNumero, 7), 9);
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    // The widths add up to 25: 4 + 7 + 1 for branch, account and account digit, 7 + 1 for the
    // number and its digit, 2 for the carteira and 3 fixed zeros. A change to one must be balanced
    // by another.
    return Campo(conta.CodigoAgencia, 4) + Campo(conta.NumeroConta, 7) + Campo(conta.DigitoConta, 1) +
           Campo(ATitulo.NossoNumero, 7) + CalcularDigitoNossoNumero(ATitulo) + Campo(ATitulo.Carteira, 2) + "000";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 7)),
        .NossoNumero = Campo(ATitulo.NossoNumero, 7) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco004()
{
    return CriarClasseBanco({"004", "BANCO DO NORDESTE", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
