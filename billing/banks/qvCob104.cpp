#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.NossoNumero, 17), 9);
}

// The nosso número's first two digits move to positions 11 and 15 of the field.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    const std::string codigo = cedente.Cedente7posicoes
                                   ? Campo(cedente.CodigoCedente, 7)
                                   : Campo(cedente.CodigoCedente, 6) + Campo(cedente.DigitoCodigoCedente, 1);
    const std::string n = Campo(ATitulo.NossoNumero, 17);
    const std::string s = codigo + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
    return s + DigitoModulo11(s, 9);
}

} // namespace

// Writes and reads CNAB240 and CNAB400 files; until those writers and readers exist the bank
// publishes no remittance or return operation.
BankClass TqvBanco104()
{
    return CriarClasseBanco({"104", "Caixa Econ. Federal", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             ArquivosBanco::CnabPendente});
}

} // namespace billing::banks
