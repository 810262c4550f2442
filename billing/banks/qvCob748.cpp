#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The beneficiary code, or the account number when the code is empty or zero.
std::string Beneficiario(const TqvTitulo& ATitulo)
{
    const std::string codigo = Campo(ATitulo.Cedente.CodigoCedente, 5);
    return codigo == "00000" ? Campo(ATitulo.Cedente.ContaBancaria.NumeroConta, 5) : codigo;
}

std::string AgenciaPosto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return Campo(conta.CodigoAgencia, 4) + Campo(conta.PostoAgencia, 2);
}

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(AgenciaPosto(ATitulo) + Beneficiario(ATitulo) + Campo(ATitulo.NossoNumero, 8), 9);
}

// The nosso número as stored is joined with its digit before it is brought to nine
// characters; the field ends with its own check digit.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const std::string s = (ATitulo.CobrancaRegistrada == 1 ? "1" : "3") + Campo(ATitulo.Carteira, 1) +
                          Campo(ATitulo.NossoNumero + CalcularDigitoNossoNumero(ATitulo), 9) + AgenciaPosto(ATitulo) +
                          Beneficiario(ATitulo) + "10";
    return s + DigitoModulo11(s, 9);
}

// The nosso número is printed as its first two characters, "/" and the next six.
std::string NossoNumeroImpresso(const std::string& nossoNumero)
{
    const std::string_view oito = rtl::Utf8Left(nossoNumero, 8);
    const size_t dois = rtl::Utf8Offset(oito, 2);
    return Campo(oito.substr(0, dois), 2) + "/" + Campo(oito.substr(dois), 6);
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return {
        .AgenciaCodigoCedente =
            Campo(conta.CodigoAgencia, 4) + "." + conta.PostoAgencia + "." + Campo(ATitulo.Cedente.CodigoCedente, 5),
        .NossoNumero = NossoNumeroImpresso(ATitulo.NossoNumero) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBanco7(ATitulo),
    };
}

} // namespace

BankClass TqvBanco748()
{
    return CriarClasseBanco({"748", "SICREDI", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::NaoGera});
}

} // namespace billing::banks
