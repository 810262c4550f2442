#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoCarteiraNossoNumeroP(ATitulo, 2, 10); }

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo) { return CampoLivreCodigoCedente(ATitulo, '3'); }

// The slip shows the first ten characters of the nosso número, the bar code the last ten:
// they differ only for longer numbers, and the slip has always been printed this way.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(ATitulo, CodigoCedenteW(ATitulo.Cedente)),
        .NossoNumero = CampoPrimeiros(ATitulo.NossoNumero, 10) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBanco7(ATitulo),
    };
}

} // namespace

BankClass TqvBanco094()
{
    return CriarClasseBanco({"094", "Banco FINAXIS", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::NaoGera});
}

} // namespace billing::banks
