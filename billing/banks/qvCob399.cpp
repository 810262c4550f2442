#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// Unregistered titles take the nosso número as stored.
std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    if (ATitulo.CobrancaRegistrada != 0) return DigitoModulo11(Campo(ATitulo.NossoNumero, 10), 7);
    return DigitoModulo11(ATitulo.NossoNumero, 9);
}

// With the correspondent 637 the account digit is taken as stored; a digit of another length
// than one or two characters changes the field's length.
std::string ContaRegistrada(const TqvContaBancaria& conta)
{
    if (conta.BancoCorrespondente != "637") return Campo(conta.NumeroConta, 5) + Campo(conta.DigitoConta, 2);
    if (rtl::Utf8Length(conta.DigitoConta) == 1) return Campo(conta.NumeroConta, 6) + conta.DigitoConta;
    return Campo(conta.NumeroConta, 5) + conta.DigitoConta;
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    if (ATitulo.CobrancaRegistrada != 0) {
        const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
        return Campo(ATitulo.NossoNumero, 10) + CalcularDigitoNossoNumero(ATitulo) + Campo(conta.CodigoAgencia, 4) +
               ContaRegistrada(conta) + "001";
    }
    return Campo(ATitulo.Cedente.CodigoCedente, 7) + Campo(rtl::Utf8DropRight(ATitulo.NossoNumero, 3), 13) +
           Campo(ATitulo.DataJuliana, 4) + "2";
}

// With the correspondent 637 a one-character digit follows a six-digit account; any other
// digit is printed at two places.
std::string ContaImpressa(const TqvContaBancaria& conta)
{
    if (conta.BancoCorrespondente == "637" && rtl::Utf8Length(conta.DigitoConta) == 1)
        return Campo(conta.NumeroConta, 6) + "-" + conta.DigitoConta;
    return Campo(conta.NumeroConta, 5) + "-" + Campo(conta.DigitoConta, 2);
}

// The document kind is always printed empty. A title is registered as the bar code reads it
// (any value but 0), so the texts agree with what the bar code encodes; an unregistered title
// keeps the caller's other texts.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    if (ATitulo.CobrancaRegistrada == 0) return {.EspecieDocumento = ""};
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return {
        .AgenciaCodigoCedente = Campo(conta.CodigoAgencia, 4) + "/" + ContaImpressa(conta),
        .NossoNumero = Campo(ATitulo.NossoNumero, 10) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .EspecieDocumento = "",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco399()
{
    return CriarClasseBanco(
        {"399", "HSBC", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
