/*
 * Turns the fields of a TqvTitulo into the texts printed on a payment slip. Small helpers pad or
 * cut one value, others join values with separators, and the functions that return a TextosBoleto
 * assemble a full set from those pieces. The check digit comes in ready as dv, except in
 * NossoNumeroDigitoSeImpresso, which calls the function it is given. The title is only read, and
 * nothing is kept between calls.
 */
#include "textos.h"

#include <algorithm>

#include "billing/routines.h"
#include "rtl/strings.h"
#include "rtl/utf8.h"
#include "rules.h"

namespace billing::banks {

namespace {

const TqvContaBancaria& Conta(const TqvTitulo& t) { return t.Cedente.ContaBancaria; }

} // namespace

std::string CampoBranco(std::string_view texto, int n) { return AjustarCampo(texto, n, false, ' '); }

std::string CampoEsquerdaBranco(std::string_view texto, int n) { return AjustarCampo(texto, n, true, ' '); }

std::string CampoPrimeiros(std::string_view texto, int k)
{
    // The cut must come first, because Campo alone keeps the end of a longer text: with k = 11,
    // "123456789012" gives "12345678901" here but "23456789012" through Campo. A shorter text
    // passes the cut whole and then gets its leading zeros.
    return Campo(rtl::Utf8Left(texto, static_cast<size_t>(k)), k);
}

std::string CodigoCedenteW(const TqvCedente& cedente)
{
    // The width grows with the code, counted in characters and not bytes, so Campo has nothing to
    // cut: "123456" becomes "0123456", while a nine-character code stays as it is.
    return Campo(cedente.CodigoCedente, std::max<int>(7, static_cast<int>(rtl::Utf8Length(cedente.CodigoCedente))));
}

std::string AgenciaDigitoCodigoCedente(const TqvTitulo& t, std::string_view codigo)
{
    return Campo(Conta(t).CodigoAgencia, 4) + "-" + Conta(t).DigitoAgencia + "/" + std::string(codigo) + "-" +
           t.Cedente.DigitoCodigoCedente;
}

std::string AgenciaCodigoCedenteDigito(const TqvTitulo& t, std::string_view codigo)
{
    return Campo(Conta(t).CodigoAgencia, 4) + "/" + std::string(codigo) + "-" + t.Cedente.DigitoCodigoCedente;
}

std::string CarteiraNossoNumero10(const TqvTitulo& t) { return Campo(t.Carteira, 3) + "/" + Campo(t.NossoNumero, 10); }

std::string AgenciaDigitoCarteiraNossoNumero10(const TqvTitulo& t, const std::string& dv)
{
    return Campo(Conta(t).CodigoAgencia, 4) + Campo(Conta(t).DigitoAgencia, 1) + "/" + CarteiraNossoNumero10(t) + "-" +
           dv;
}

std::string NossoNumeroDigitoSeImpresso(const TqvTitulo& t, std::string numero, std::string (*digito)(const TqvTitulo&))
{
    if (Conta(t).ImprimirDigitoBoleto == 1) numero += "-" + digito(t);
    return numero;
}

std::string UsoBancoAparado(const TqvTitulo& t) { return rtl::Trim(Conta(t).UsoBanco); }

std::optional<std::string> UsoBanco7(const TqvTitulo& t)
{
    // The trimmed text only decides between nothing and a field; the field itself is built from
    // the stored text, whose outer blanks count towards the seven characters.
    if (UsoBancoAparado(t).empty()) return std::nullopt;
    return Campo(Conta(t).UsoBanco, 7);
}

TextosBoleto TextosCarteira2NossoNumero11(const TqvTitulo& t, const std::string& dv)
{
    return {
        .AgenciaCodigoCedente = AgenciaDigitoCodigoCedente(t, CodigoCedenteW(t.Cedente)),
        .NossoNumero = Campo(t.Carteira, 2) + "/" + Campo(t.NossoNumero, 11) + "-" + dv,
        .Carteira = Campo(t.Carteira, 2),
        .EspecieDocumento = "DM",
        .UsoBanco = Conta(t).UsoBanco,
    };
}

TextosBoleto TextosPrimeiros11(const TqvTitulo& t, const std::string& dv)
{
    return {
        .AgenciaCodigoCedente = AgenciaCodigoCedenteDigito(t, CodigoCedenteW(t.Cedente)),
        .NossoNumero = CampoPrimeiros(t.NossoNumero, 11) + "-" + dv,
        .Carteira = Campo(t.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBanco7(t),
    };
}

TextosBoleto TextosAgencia5Cedente8(const TqvTitulo& t, const std::string& dv)
{
    const TqvContaBancaria& conta = Conta(t);
    // UsoBancoAparado returns a plain string, so a blank value gives an empty text here, where
    // UsoBanco7 would give nothing.
    return {
        .AgenciaCodigoCedente =
            Campo(conta.CodigoAgencia, 5) + "/" + Campo(t.Cedente.CodigoCedente, 8) + t.Cedente.DigitoCodigoCedente,
        .NossoNumero = AgenciaDigitoCarteiraNossoNumero10(t, dv),
        .Carteira = Campo(t.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(t),
    };
}

} // namespace billing::banks
