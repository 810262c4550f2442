/*
 * Defines bank 653's digit, free field and slip texts and wraps them with ModuloCnab400 before the
 * class is created. The digit function goes to that module alone: neither the bar code field nor
 * the printed nosso número contains its result.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab400.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo10(Campo(ATitulo.NossoNumero, 8));
}

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // The fixed parts fill the field to 5 + 8 + 8 + 4 = 25, so the widths in between cannot change
    // alone.
    return "30000" + Campo(ATitulo.NossoNumero, 8) + Campo(ATitulo.Cedente.CodigoEmpresaBanco, 8) + "0000";
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaCodigoCedenteDigito(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 9)),
        .NossoNumero = Campo(ATitulo.NossoNumero, 8),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// Its CNAB400 files are those of bank 341.
BankClass TqvBanco653()
{
    return CriarClasseBanco(ModuloCnab400({"653", "Banco Indusval S. A. - Voiter"}, CalcularDigitoNossoNumero,
                                          GetCampoLivreCodigoBarra, FormatarBoleto));
}

} // namespace billing::banks
