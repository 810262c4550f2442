#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rules.h"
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

// Ends with the nosso número's digit and a second digit over "1", number and digit.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string nossoNumero = Campo(ATitulo.NossoNumero, 10) + CalcularDigitoNossoNumero(ATitulo);
    return "04" + Vencimento(ATitulo.DataVencimento) + Campo(conta.CodigoAgencia, 4) + Campo(conta.DigitoAgencia, 1) +
           nossoNumero + DigitoModulo11("1" + nossoNumero, 9);
}

} // namespace

BankClass TqvBanco409()
{
    return CriarClasseBanco(
        {"409", "UNIBANCO", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, ArquivosBanco::Recusa});
}

} // namespace billing::banks
