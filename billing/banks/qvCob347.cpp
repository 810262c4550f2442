#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.Carteira, 2) + Campo(ATitulo.NossoNumero, 6), 9);
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const std::string agencia = Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4);
    const std::string codigoCedente = Campo(ATitulo.Cedente.CodigoCedente, 7);
    const std::string nossoNumero = Campo(ATitulo.NossoNumero, 13);
    return agencia + codigoCedente + DigitoModulo10(nossoNumero + agencia + codigoCedente) + nossoNumero;
}

} // namespace

// Its return message reads "remessa".
BankClass TqvBanco347()
{
    return CriarClasseBanco(
        {"347", "SUDAMERIS", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::RecusaRetornoRemessa});
}

} // namespace billing::banks
