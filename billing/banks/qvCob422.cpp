/*
 * Supplies bank 422's nosso número digit, free field and slip texts to CriarClasseBanco. The same
 * digit function serves the bar code and the slip, so both show one digit for the same eight
 * places of the nosso número.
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
    return DigitoModulo11ZeroUm(Campo(ATitulo.NossoNumero, 8), 9);
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    // Fixed "7" and "2" enclose the field: 1 + 5 + 8 + 1 + 8 + 1 + 1 = 25. The eight places after
    // the agency hold the account number, while the slip prints the beneficiary code there.
    return "7" + Campo(conta.CodigoAgencia, 5) + Campo(conta.NumeroConta, 8) +
           Campo(ATitulo.Cedente.DigitoCodigoCedente, 1) + Campo(ATitulo.NossoNumero, 8) +
           CalcularDigitoNossoNumero(ATitulo) + "2";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return {
        .AgenciaCodigoCedente = Campo(cedente.ContaBancaria.CodigoAgencia, 5) + "/" + Campo(cedente.CodigoCedente, 8) +
                                "-" + Campo(cedente.DigitoCodigoCedente, 1),
        .NossoNumero = Campo(ATitulo.NossoNumero, 8) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco422()
{
    return CriarClasseBanco({"422", "Banco Safra", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
