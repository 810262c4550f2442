#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The digit between account and nosso número covers nosso número, agency and account.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string agencia = Campo(conta.CodigoAgencia, 4);
    const std::string numeroConta = Campo(conta.NumeroConta, 7);
    const std::string nossoNumero = Campo(ATitulo.NossoNumero, 13);
    return agencia + numeroConta + DigitoModulo10(nossoNumero + agencia + numeroConta) + nossoNumero;
}

// The account's digit covers the nosso número at seven digits, the way the slip has always
// printed it; the bar code carries thirteen, so a longer number prints another digit.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string agencia = Campo(conta.CodigoAgencia, 4);
    const std::string numeroConta = Campo(conta.NumeroConta, 7);
    const std::string nossoNumero = Campo(ATitulo.NossoNumero, 7);
    return {
        .AgenciaCodigoCedente = agencia + "/" + numeroConta + "-" + DigitoModulo10(nossoNumero + agencia + numeroConta),
        .NossoNumero = nossoNumero,
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco356()
{
    return CriarClasseBanco({"356", "Banco Real ABN AMRO", DigitoNossoNumeroAgenciaConta, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
