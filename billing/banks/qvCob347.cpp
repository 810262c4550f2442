/*
 * Builds the free field of the bar code and the slip texts for bank 347 and hands both to
 * CriarClasseBanco with the digit function. The free field and the slip share DigitoCedente, so
 * the digit printed after the beneficiary code is the one encoded in the bar code. The title is
 * only read, and every call formats its fields again.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// Neither the free field nor the slip texts use this digit; it leaves the file only through the
// class.
std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.Carteira, 2) + Campo(ATitulo.NossoNumero, 6), 9);
}

// A digit over nosso número, agency and beneficiary code, which follows the code.
std::string DigitoCedente(const TqvTitulo& ATitulo)
{
    return DigitoModulo10(Campo(ATitulo.NossoNumero, 13) + Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) +
                          Campo(ATitulo.Cedente.CodigoCedente, 7));
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // The widths must add up to 25: 4 + 7 + 1 + 13, with a one-character digit.
    return Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) + Campo(ATitulo.Cedente.CodigoCedente, 7) +
           DigitoCedente(ATitulo) + Campo(ATitulo.NossoNumero, 13);
}

std::string Especie(TEspecieDocumento especie)
{
    switch (especie) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao:
        return "01";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao:
        return "08";
    case edNotaSeguro:
        return "03";
    case edRecibo:
        return "05";
    // An empty text is still a value, so the slip shows no kind instead of keeping the caller's.
    default:
        return "";
    }
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) + "." +
                                Campo(ATitulo.Cedente.CodigoCedente, 7) + "." + DigitoCedente(ATitulo),
        .NossoNumero = Campo(ATitulo.NossoNumero, 13),
        .Carteira = CampoEsquerdaBranco(ATitulo.Carteira, 2),
        .EspecieDocumento = Especie(ATitulo.EspecieDocumento),
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// Its return message reads "remessa".
BankClass TqvBanco347()
{
    return CriarClasseBanco({"347", "SUDAMERIS", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::RecusaRetornoRemessa});
}

} // namespace billing::banks
