/*
 * Supplies the rules of bank 033, whose nosso número has a 7-position and a 12-position form.
 * NossoNumero settles the form once, and the check digit, the bar code and the slip all build on
 * it.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// A nosso número of more than seven characters (counted as stored) takes the 12-digit form.
bool NossoNumeroLongo(const TqvTitulo& ATitulo) { return rtl::Utf8Length(ATitulo.NossoNumero) > 7; }

std::string NossoNumero(const TqvTitulo& ATitulo)
{
    return Campo(ATitulo.NossoNumero, NossoNumeroLongo(ATitulo) ? 12 : 7);
}

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoModulo11(NossoNumero(ATitulo), 9); }

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // The short form gets five zeros in front, 5 + 7 = 12, so the free field keeps its 25
    // positions: 1 + 7 + 12 + 1 + 1 + 3. The digit is still computed over the number without these
    // zeros.
    const std::string nossoNumero = NossoNumeroLongo(ATitulo) ? NossoNumero(ATitulo) : "00000" + NossoNumero(ATitulo);
    return "9" + Campo(ATitulo.Cedente.CodigoCedente, 7) + nossoNumero + CalcularDigitoNossoNumero(ATitulo) + "0" +
           Campo(ATitulo.Carteira, 3);
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const std::string& codigo = ATitulo.Cedente.CodigoCedente;
    // The beneficiary code is printed in nine positions when more than seven characters are
    // stored, while the bar code gives it seven in either case.
    return {
        .AgenciaCodigoCedente = Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) + "/" +
                                Campo(codigo, rtl::Utf8Length(codigo) > 7 ? 9 : 7),
        .NossoNumero = NossoNumero(ATitulo) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco033()
{
    return CriarClasseBanco({"033", "Santander", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
