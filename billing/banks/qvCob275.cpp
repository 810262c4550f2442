/*
 * Supplies the free field and slip texts of bank 275, both built on branch, account and nosso
 * número. The check digit comes from the shared DigitoNossoNumeroAgenciaConta and appears on the
 * slip but not in the free field.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    // 4 + 7 + 1 + 13 fill the 25 positions. The number has 13 here and 15 on the slip, so the two
    // widths are not interchangeable.
    return Campo(conta.CodigoAgencia, 4) + Campo(conta.NumeroConta, 7) + Campo(conta.DigitoConta, 1) +
           Campo(ATitulo.NossoNumero, 13);
}

// The document kind is printed empty.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    return {
        .AgenciaCodigoCedente =
            Campo(conta.CodigoAgencia, 4) + "/" + Campo(conta.NumeroConta, 7) + "-" + conta.DigitoConta,
        .NossoNumero = Campo(ATitulo.NossoNumero, 15) + "-" + DigitoNossoNumeroAgenciaConta(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 1),
        .EspecieDocumento = "",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco275()
{
    return CriarClasseBanco({"275", "Banco Real S.A.", DigitoNossoNumeroAgenciaConta, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
