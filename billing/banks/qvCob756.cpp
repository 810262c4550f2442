#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The fields that both the free field and the nosso número's digit take, formatted once.
struct Campos {
    std::string agencia;     // X[4]
    std::string cliente;     // X[9] of the client code and X[1] of its digit
    std::string nossoNumero; // X[7]
};

Campos Formatados(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    Campos c{Campo(cedente.ContaBancaria.CodigoAgencia, 4), Campo(cedente.CodigoCedente, 9),
             Campo(ATitulo.NossoNumero, 7)};
    AcrescentarCampo(c.cliente, cedente.DigitoCodigoCedente, 1);
    return c;
}

// X[n] of a field that already is X[n]: itself, unless a blank at either end is trimmed away.
std::string DeNovo(const std::string& campo, int n)
{
    return campo.front() > ' ' && campo.back() > ' ' ? campo : Campo(campo, n);
}

// Weights 3, 1, 9, 7 from the left over agency (4), client code with its digit (10) and
// nosso número (7), each formatted again as the whole is put together; 11 minus the
// remainder, 0 for remainders 0 and 1.
char Digito(const Campos& c)
{
    static constexpr int kPesos[] = {3, 1, 9, 7};
    const std::string partes[] = {DeNovo(c.agencia, 4), DeNovo(c.cliente, 10), DeNovo(c.nossoNumero, 7)};
    int soma = 0;
    size_t i = 0;
    for (const std::string& parte : partes)
        for (size_t k = 0; k < parte.size(); ++k, ++i) soma += DigitValue(parte, k) * kPesos[i % 4];
    const int r = soma % 11;
    return char('0' + (r <= 1 ? 0 : 11 - r));
}

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return std::string(1, Digito(Formatados(ATitulo))); }

// The parcel is a three-digit number ("001" for parcel 1), aligned right like every other
// number of the field.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const Campos c = Formatados(ATitulo);
    std::string livre;
    livre.reserve(25);
    AcrescentarCampo(livre, ATitulo.Carteira, 1);
    livre += c.agencia;
    AcrescentarCampo(livre, ATitulo.Carteira, 2);
    AcrescentarCampo(livre, RemoverZerosEsquerda(ATitulo.Cedente.CodigoCedente), 6);
    livre += c.cliente.back(); // X[1] of the client code's digit
    livre += c.nossoNumero;
    livre += Digito(c);
    AcrescentarCampo(livre, ATitulo.Parcela, 3);
    return livre;
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return {
        .AgenciaCodigoCedente = Campo(cedente.ContaBancaria.CodigoAgencia, 4) + "/" +
                                Campo(RemoverZerosEsquerda(cedente.CodigoCedente), 6) + cedente.DigitoCodigoCedente,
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
