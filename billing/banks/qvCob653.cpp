#include "bankmodule.h"
#include "billing/routines.h"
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

// Writes and reads CNAB400 files (shared with bank 341); until that writer and reader exist
// the bank publishes no remittance or return operation.
BankClass TqvBanco653()
{
    return CriarClasseBanco({"653", "Banco Indusval S. A. - Voiter", CalcularDigitoNossoNumero,
                             GetCampoLivreCodigoBarra, ArquivosBanco::CnabPendente, FormatarBoleto});
}

} // namespace billing::banks
