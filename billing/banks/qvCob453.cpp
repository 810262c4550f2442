/*
 * Builds the free field and slip texts of bank 453, whose titles are identified by a contract as
 * well as by the nosso número. Contrato gives the ten contract places to both the check digit and
 * the free field, so a change to its widths alters both. The slip prints the account instead of
 * the contract.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/convert.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string Contrato(const TqvContaBancaria& conta)
{
    return Campo(conta.TipoContrato, 2) + Campo(conta.NumeroContrato, 7) + Campo(conta.DigitoContrato, 1);
}

// The routine gives the bare remainder modulo 10; the digit is its complement.
std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string texto = Campo(conta.CodigoAgencia, 4) + Contrato(conta) + Campo(ATitulo.NossoNumero, 7);
    // The routine returns text, so it is converted before the subtraction. Remainder 3 gives 7;
    // remainder 0 must stay 0, since 10 would take two places and lengthen the free field.
    const int r = rtl::StrToInt(DigitoModulo10Pesos1973(texto));
    return std::to_string(r == 0 ? 0 : 10 - r);
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    // The total is 1 + 3 + 10 + 7 + 1 + 3 = 25.
    return "0" + Campo(conta.CodigoAgencia, 3) + Contrato(conta) + Campo(ATitulo.NossoNumero, 7) +
           CalcularDigitoNossoNumero(ATitulo) + "000";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return {
        .AgenciaCodigoCedente = Campo(conta.CodigoAgencia, 4) + " " + Campo(conta.TipoConta, 2) + "." +
                                Campo(conta.NumeroConta, 7) + "-" + conta.DigitoConta,
        .NossoNumero = Campo(ATitulo.NossoNumero, 7) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = "CV",
        .EspecieDocumento = "DM",
        .UsoBanco = Campo(conta.UsoBanco, 10),
    };
}

} // namespace

BankClass TqvBanco453()
{
    return CriarClasseBanco({"453", "BANCO RURAL", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
