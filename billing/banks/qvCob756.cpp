#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// Weights 3, 1, 9, 7 from the left over agency (4), client code with its digit (10) and
// nosso número (7); 11 minus the remainder, 0 for remainders 0 and 1.
std::string DigitoPesos3197(std::string_view agencia, std::string_view cliente, std::string_view nossoNumero)
{
    static constexpr int kPesos[] = {3, 1, 9, 7};
    const std::string texto = Campo(agencia, 4) + Campo(cliente, 10) + Campo(nossoNumero, 7);
    int soma = 0;
    for (size_t i = 0; i < texto.size(); ++i) soma += DigitValue(texto, i) * kPesos[i % 4];
    const int r = soma % 11;
    return std::to_string(r <= 1 ? 0 : 11 - r);
}

// The client code without its leading zeros, at six digits.
std::string Cliente(const TqvCedente& cedente) { return Campo(RemoverZerosEsquerda(cedente.CodigoCedente), 6); }

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return DigitoPesos3197(Campo(cedente.ContaBancaria.CodigoAgencia, 4),
                           Campo(cedente.CodigoCedente, 9) + Campo(cedente.DigitoCodigoCedente, 1),
                           Campo(ATitulo.NossoNumero, 7));
}

// The parcel is a three-digit number ("001" for parcel 1), aligned right like every other
// number of the field.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return Campo(ATitulo.Carteira, 1) + Campo(cedente.ContaBancaria.CodigoAgencia, 4) + Campo(ATitulo.Carteira, 2) +
           Cliente(cedente) + Campo(cedente.DigitoCodigoCedente, 1) + Campo(ATitulo.NossoNumero, 7) +
           CalcularDigitoNossoNumero(ATitulo) + Campo(ATitulo.Parcela, 3);
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return {
        .AgenciaCodigoCedente =
            Campo(cedente.ContaBancaria.CodigoAgencia, 4) + "/" + Cliente(cedente) + cedente.DigitoCodigoCedente,
        .NossoNumero = NossoNumeroDigitoSeImpresso(ATitulo, Campo(ATitulo.NossoNumero, 7), CalcularDigitoNossoNumero),
        .Carteira = Campo(ATitulo.Carteira, 1),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco756()
{
    return CriarClasseBanco(
        {"756", "SICOOB", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
