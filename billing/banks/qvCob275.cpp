#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return Campo(conta.CodigoAgencia, 4) + Campo(conta.NumeroConta, 7) + Campo(conta.DigitoConta, 1) +
           Campo(ATitulo.NossoNumero, 13);
}

} // namespace

BankClass TqvBanco275()
{
    return CriarClasseBanco(
        {"275", "Banco Real S.A.", DigitoNossoNumeroAgenciaConta, GetCampoLivreCodigoBarra, ArquivosBanco::Recusa});
}

} // namespace billing::banks
