#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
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
    return "7" + Campo(conta.CodigoAgencia, 5) + Campo(conta.NumeroConta, 8) +
           Campo(ATitulo.Cedente.DigitoCodigoCedente, 1) + Campo(ATitulo.NossoNumero, 8) +
           CalcularDigitoNossoNumero(ATitulo) + "2";
}

} // namespace

BankClass TqvBanco422()
{
    return CriarClasseBanco(
        {"422", "Banco Safra", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::Recusa});
}

} // namespace billing::banks
