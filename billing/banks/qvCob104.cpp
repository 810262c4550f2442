#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab104.h"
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

// The one bank with files of both layouts.
BankClass TqvBanco104()
{
    return CriarClasseBanco({"104", "Caixa Econ. Federal", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             ArquivosBanco::Cnab, GerarRemessa104, LerRetorno104});
}

} // namespace billing::banks
