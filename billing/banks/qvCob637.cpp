#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The slip shows the first ten characters of the nosso número, the bar code the last ten:
// they differ only for longer numbers, and the slip has always been printed this way.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const std::string agencia = Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4);
    return {
        .AgenciaCodigoCedente = agencia + "/" + CodigoCedenteW(ATitulo.Cedente) + ATitulo.Cedente.DigitoCodigoCedente,
        .NossoNumero = agencia + "/" + Campo(ATitulo.Carteira, 3) + "/" + CampoPrimeiros(ATitulo.NossoNumero, 10) +
                       "-" + DigitoAgenciaCarteiraNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBanco7(ATitulo),
    };
}

} // namespace

BankClass TqvBanco637()
{
    return CriarClasseBanco({"637", "Banco Sofisa S.A.", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
