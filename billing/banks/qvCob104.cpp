/*
 * Supplies the rules of bank 104: a check digit over the 17-position nosso número, a free field
 * that scatters that number's parts, and slip texts with an abbreviation for the document kind.
 * Cedente7posicoes selects the width of the beneficiary code in both the bar code and the slip.
 * The class also receives GerarRemessa104 and LerRetorno104 as its own file functions.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab104.h"
#include "rules.h"
#include "textos.h"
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
    // Either branch yields seven positions, a seven-position code or six plus the digit, so the
    // parts that follow keep their places.
    const std::string codigo = cedente.Cedente7posicoes
                                   ? Campo(cedente.CodigoCedente, 7)
                                   : Campo(cedente.CodigoCedente, 6) + Campo(cedente.DigitoCodigoCedente, 1);
    const std::string n = Campo(ATitulo.NossoNumero, 17);
    // With n = 14123456789012345 the parts after the beneficiary code are 123, 1, 456, 4 and
    // 789012345. That makes 7 + 3 + 1 + 3 + 1 + 9 = 24 positions, and the closing digit over all
    // of them is the 25th. The slices rely on n having its full 17 characters, as substr throws
    // when its start lies beyond the end.
    const std::string s = codigo + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
    return s + DigitoModulo11(s, 9);
}

// The kinds without an abbreviation of their own print an empty text.
std::string Especie(TEspecieDocumento especie)
{
    switch (especie) {
    case edApoliceSeguro:
        return "AP";
    case edCheque:
        return "CH";
    case edDuplicataMercantil:
        return "DM";
    case edDuplicataMercantialIndicacao:
        return "DMI";
    case edDuplicataRural:
        return "DR";
    case edDuplicataServico:
        return "DS";
    case edDuplicataServicoIndicacao:
        return "DSI";
    case edFatura:
        return "FAT";
    case edLetraCambio:
        return "LC";
    case edMensalidadeEscolar:
        return "ME";
    case edNotaCreditoComercial:
        return "NCC";
    case edNotaCreditoExportacao:
        return "NCE";
    case edNotaCreditoIndustrial:
        return "NCI";
    case edNotaCreditoRural:
        return "NCR";
    case edNotaDebito:
        return "ND";
    case edNotaPromissoria:
        return "NP";
    case edNotaPromissoriaRural:
        return "NPR";
    case edNotaSeguro:
        return "NS";
    case edParcelaConsorcio:
        return "PC";
    case edRecibo:
        return "RC";
    case edTriplicataMercantil:
        return "TM";
    case edTriplicataServico:
        return "TS";
    // edContrato and edOutros, for example, end here, and so would a newly added kind, without a
    // compiler warning about a missing case.
    default:
        return "";
    }
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    return {
        .AgenciaCodigoCedente =
            AgenciaCodigoCedenteDigito(ATitulo, Campo(cedente.CodigoCedente, cedente.Cedente7posicoes ? 7 : 6)),
        .NossoNumero = Campo(ATitulo.NossoNumero, 17) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = CampoEsquerdaBranco(ATitulo.Carteira, 2),
        .EspecieDocumento = Especie(ATitulo.EspecieDocumento),
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// The one bank with files of both layouts.
BankClass TqvBanco104()
{
    return CriarClasseBanco({"104", "Caixa Econ. Federal", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::Cnab, GerarRemessa104, LerRetorno104});
}

} // namespace billing::banks
