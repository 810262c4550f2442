#include "bankmodule.h"
#include "rules.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoCarteiraNossoNumeroP(ATitulo, 2, 10); }

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo) { return CampoLivreCodigoCedente(ATitulo, '3'); }

} // namespace

BankClass TqvBanco094()
{
    return CriarClasseBanco(
        {"094", "Banco FINAXIS", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
