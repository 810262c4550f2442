#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab400.h"
#include "rules.h"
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

} // namespace

// Its CNAB400 files are those of bank 653.
BankClass TqvBanco341()
{
    return CriarClasseBanco(
        ModuloCnab400({"341", "Banco Itaú S.A."}, CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra));
}

} // namespace billing::banks
