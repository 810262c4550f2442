#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoCarteiraNossoNumeroP(ATitulo, 3, 10); }

// The last character tells the bank how the slip was printed.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    return CampoLivreCodigoCedente(ATitulo, ATitulo.TipoImpressaoBoleto != 0 ? '4' : '3');
}

} // namespace

BankClass TqvBanco336()
{
    return CriarClasseBanco(
        {"336", "C6 BANK", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
