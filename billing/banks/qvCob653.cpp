#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab400.h"
#include "rules.h"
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

} // namespace

// Its CNAB400 files are those of bank 341.
BankClass TqvBanco653()
{
    return CriarClasseBanco(
        ModuloCnab400({"653", "Banco Indusval S. A. - Voiter"}, CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra));
}

} // namespace billing::banks
