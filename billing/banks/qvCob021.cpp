#include "bankmodule.h"
#include "billing/routines.h"
#include "rtl/convert.h"
#include "rtl/utf8.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

namespace billing::banks {

namespace {

// The two check digits of the ASBACE key: a modulo-10 digit, then a modulo-11 digit (base 7)
// over the key and the first; a remainder of 1 moves the first digit up by one and the second
// is computed again.
std::string DuploDigitoAsbace(std::string_view chave)
{
    int soma = 0;
    for (size_t i = chave.size(), k = 0; i-- > 0; ++k) {
        int produto = DigitValue(chave, i) * (k % 2 == 0 ? 2 : 1);
        if (produto > 9) produto -= 9;
        soma += produto;
    }
    int d1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    for (;;) {
        const int r = rtl::StrToInt(DigitoModulo11(std::string(chave) + std::to_string(d1), 7, true));
        if (r != 1) return std::to_string(d1) + std::to_string(r == 0 ? 0 : 11 - r);
        d1 = (d1 + 1) % 10;
    }
}

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    const std::string nossoNumero = Campo(ATitulo.NossoNumero, 8);
    const std::string d1 = DigitoModulo11(nossoNumero, 9);
    return d1 + DigitoModulo11(nossoNumero + d1, 10);
}

// The ASBACE key: nosso número, account with its digit, "4" and the bank code.
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::string chave = Campo(ATitulo.NossoNumero, 8) +
                              Campo(rtl::Utf8Left(conta.NumeroConta + conta.DigitoConta, 11), 11) + "4" + "021";
    return chave + DuploDigitoAsbace(chave);
}

// The nosso número is followed by both of its digits.
TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaCodigoCedenteDigito(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 11)),
        .NossoNumero = Campo(ATitulo.NossoNumero, 8) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

BankClass TqvBanco021()
{
    return CriarClasseBanco({"021", "BANESTES", CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
                             ArquivosBanco::Recusa});
}

} // namespace billing::banks
