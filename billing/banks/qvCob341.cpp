#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return DigitoModulo10(Campo(conta.CodigoAgencia, 4) + Campo(conta.NumeroConta, 5) + Campo(ATitulo.Carteira, 3) +
                          Campo(ATitulo.NossoNumero, 8));
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string agenciaConta = Campo(conta.CodigoAgencia, 4) + Campo(conta.NumeroConta, 5);
    return Campo(ATitulo.Carteira, 3) + Campo(ATitulo.NossoNumero, 8) + CalcularDigitoNossoNumero(ATitulo) +
           agenciaConta + DigitoModulo10(agenciaConta) + "000";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaCodigoCedenteDigito(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 5)),
        .NossoNumero =
            Campo(ATitulo.Carteira, 3) + "/" + Campo(ATitulo.NossoNumero, 8) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// Writes and reads CNAB400 files (shared with bank 653); until that writer and reader exist
// the bank publishes no remittance or return operation.
BankClass TqvBanco341()
{
    return CriarClasseBanco({"341", "Banco Itaú S.A.", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             ArquivosBanco::CnabPendente, FormatarBoleto});
}

} // namespace billing::banks
