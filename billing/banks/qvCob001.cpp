/*
 * Supplies the rules of bank 001: the nosso número's check digit, the bar code's free field and
 * the printed slip texts. The length of the agreement code picks one of two forms, and Convenio7
 * makes that choice for the number, the digit and the free field alike, so that they stay
 * consistent.
 */
#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// Seven-digit agreements use the 17-digit nosso número.
bool Convenio7(const TqvTitulo& ATitulo) { return rtl::Utf8Length(ATitulo.Cedente.CodigoConvenio) == 7; }

std::string NossoNumero(const TqvTitulo& ATitulo) { return Campo(ATitulo.NossoNumero, Convenio7(ATitulo) ? 17 : 11); }

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo) { return DigitoModulo11(NossoNumero(ATitulo), 9); }

std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    // Both forms fill 25 positions: 6 + 17 + 2 here, 11 + 4 + 8 + 2 below. The long number leaves
    // no room for the branch and beneficiary codes. The agreement's length is counted as stored,
    // so 01234567 has eight characters and takes the short form.
    if (Convenio7(ATitulo)) return "000000" + Campo(ATitulo.NossoNumero, 17) + Campo(ATitulo.Carteira, 2);
    return Campo(ATitulo.NossoNumero, 11) + Campo(ATitulo.Cedente.ContaBancaria.CodigoAgencia, 4) +
           Campo(ATitulo.Cedente.CodigoCedente, 8) + Campo(ATitulo.Carteira, 2);
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 8)),
        .NossoNumero = NossoNumeroDigitoSeImpresso(ATitulo, NossoNumero(ATitulo), CalcularDigitoNossoNumero),
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco001()
{
    return CriarClasseBanco({"001", "Banco do Brasil SA", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra,
                             FormatarBoleto, ArquivosBanco::Recusa});
}

} // namespace billing::banks
