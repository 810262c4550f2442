/*
 * Joins the shared agency, portfolio and nosso número rules with slip texts particular to bank
 * 604. The digit passed to the nosso número text is the one that closes the free field.
 */
#include "bankmodule.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    // The slip identifies the beneficiary by CodigoCedente and its digit, whereas the shared free
    // field takes CodigoConvenio; changing one does not change the other.
    const TqvCedente& cedente = ATitulo.Cedente;
    return {
        .AgenciaCodigoCedente = Campo(cedente.ContaBancaria.CodigoAgencia, 4) +
                                Campo(cedente.ContaBancaria.DigitoAgencia, 1) + "/" + Campo(cedente.CodigoCedente, 8) +
                                Campo(cedente.DigitoCodigoCedente, 1),
        .NossoNumero = AgenciaDigitoCarteiraNossoNumero10(ATitulo, DigitoAgenciaCarteiraNossoNumero(ATitulo)),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// Its return message reads "remessa".
BankClass TqvBanco604()
{
    return CriarClasseBanco({"604", "BANCO INDUSTRIAL DO BRASIL", DigitoAgenciaCarteiraNossoNumero,
                             CampoLivreAgenciaCarteiraConvenio, FormatarBoleto, ArquivosBanco::RecusaRetornoRemessa});
}

} // namespace billing::banks
