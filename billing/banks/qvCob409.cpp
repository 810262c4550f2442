#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo11(Campo(ATitulo.NossoNumero, 10), 9);
}

// A slip without a due date carries the factor "0000" in its bar code; the free field says the
// same with zeros rather than the day count's origin, 1899-12-30.
std::string Vencimento(rtl::TDateTime data)
{
    if (data == 0) return "000000";
    const rtl::DateParts d = rtl::DecodeDate(data);
    return rtl::ZeroPad(d.year % 100, 2) + rtl::ZeroPad(d.month, 2) + rtl::ZeroPad(d.day, 2);
}

std::string NossoNumeroComDigito(const TqvTitulo& ATitulo)
{
    return Campo(ATitulo.NossoNumero, 10) + CalcularDigitoNossoNumero(ATitulo);
}

// A second digit over "1", the nosso número and its digit.
std::string SegundoDigito(const std::string& nossoNumeroComDigito)
{
    return DigitoModulo11("1" + nossoNumeroComDigito, 9);
}

// Ends with the nosso número, its digit and the second digit.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string nossoNumero = NossoNumeroComDigito(ATitulo);
    return "04" + Vencimento(ATitulo.DataVencimento) + Campo(conta.CodigoAgencia, 4) + Campo(conta.DigitoAgencia, 1) +
           nossoNumero + SegundoDigito(nossoNumero);
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    const TqvCedente& cedente = ATitulo.Cedente;
    const std::string nossoNumero = NossoNumeroComDigito(ATitulo);
    return {
        .AgenciaCodigoCedente = CampoBranco(cedente.ContaBancaria.CodigoAgencia, 4) + "-" +
                                Campo(cedente.ContaBancaria.DigitoAgencia, 1) + "/" + Campo(cedente.CodigoCedente, 6) +
                                "-" + Campo(cedente.DigitoCodigoCedente, 1),
        .NossoNumero = "1/" + nossoNumero + "/" + SegundoDigito(nossoNumero),
        .Carteira = CampoEsquerdaBranco(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco409()
{
    return CriarClasseBanco({"409", "UNIBANCO", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
