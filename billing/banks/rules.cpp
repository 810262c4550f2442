/*
 * Holds the field formatting, check digits and free field layouts that several banks share. Each
 * layout is a chain of fixed-width fields put together by Campo, and a digit is taken over fields
 * already formatted, so stored length or missing zeros do not shift the positions. A change here
 * reaches every bank module that uses the rule.
 */
#include "rules.h"

#include "billing/routines.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"

namespace billing::banks {

namespace {

// The reference points into the title, so it must not outlive it.
const TqvContaBancaria& Conta(const TqvTitulo& t) { return t.Cedente.ContaBancaria; }

} // namespace

std::string Campo(std::string_view texto, int n) { return AjustarCampo(texto, n, false, '0'); }

std::string CampoEsquerda(std::string_view texto, int n) { return AjustarCampo(texto, n, true, '0'); }

void AcrescentarCampo(std::string& out, std::string_view texto, int n)
{
    // The qualification is needed: inside this namespace the three-argument function hides the one
    // being called.
    billing::AcrescentarCampo(out, texto, n, false, '0');
}

std::string AnoAtual2() { return rtl::ZeroPad(rtl::DecodeDate(rtl::Date()).year % 100, 2); }

std::string DigitoP(std::string_view s)
{
    // The third argument asks for the bare remainder. Remainder 4 gives "7"; remainder 1 would
    // give 10, which does not fit one place and becomes "P".
    const int r = rtl::StrToInt(DigitoModulo11(s, 7, true));
    if (r == 1) return "P";
    if (r == 0) return "0";
    return std::to_string(11 - r);
}

std::string DigitoAgenciaCarteiraNossoNumero(const TqvTitulo& t)
{
    return DigitoModulo10(Campo(Conta(t).CodigoAgencia, 4) + Campo(t.Carteira, 3) + Campo(t.NossoNumero, 10));
}

std::string CampoLivreAgenciaCarteiraConvenio(const TqvTitulo& t)
{
    return Campo(Conta(t).CodigoAgencia, 4) + Campo(t.Carteira, 3) + Campo(t.Cedente.CodigoConvenio, 7) +
           Campo(t.NossoNumero, 10) + DigitoAgenciaCarteiraNossoNumero(t);
}

std::string DigitoNossoNumeroAgenciaConta(const TqvTitulo& t)
{
    return DigitoModulo10(Campo(t.NossoNumero, 15) + Campo(Conta(t).CodigoAgencia, 4) + Campo(Conta(t).NumeroConta, 7));
}

std::string DigitoCarteiraNossoNumeroP(const TqvTitulo& t, int larguraCarteira, int larguraNossoNumero)
{
    return DigitoP(Campo(t.Carteira, larguraCarteira) + Campo(t.NossoNumero, larguraNossoNumero));
}

std::string DigitoCarteiraNossoNumeroP11(const TqvTitulo& t) { return DigitoCarteiraNossoNumeroP(t, 2, 11); }

std::string CampoLivreAgenciaCarteiraConta(const TqvTitulo& t)
{
    return Campo(Conta(t).CodigoAgencia, 4) + Campo(t.Carteira, 2) + Campo(t.NossoNumero, 11) +
           Campo(Conta(t).NumeroConta, 7) + "0";
}

std::string CampoLivreCodigoCedente(const TqvTitulo& t, char ultimo)
{
    // Here 12 + 10 + 2 + 1 = 25; the caller chooses the last character.
    return Campo(t.Cedente.CodigoCedente, 12) + Campo(t.NossoNumero, 10) + Campo(t.Carteira, 2) + ultimo;
}

// The year is read at the moment of the call, so the same title gives another number in
// another year.
std::string NossoNumeroComAno(const TqvTitulo& t)
{
    const std::string nn = Campo(t.NossoNumero, 8);
    // The digit covers the eight places without the year. The result has 2 + 8 + 1 = 11 places,
    // the width of a plain nosso número in the layouts below.
    return AnoAtual2() + nn + DigitoModulo11ZeroUm(nn, 9);
}

std::string DigitoBradesco(const TqvTitulo& t)
{
    const TqvContaBancaria& conta = Conta(t);
    const std::string carteira = Campo(t.Carteira, 2);
    // Each branch puts 13 places under the digit: 2 + 2 + 9 here, 2 + 11 in the other two. The
    // codes are compared as exact text, so an empty one takes the last branch.
    if (conta.BancoCorrespondente == "320")
        return DigitoP(carteira + Campo(conta.CodigoAgenciaCorrespondente, 2) + Campo(t.NossoNumero, 9));
    if (conta.BancoCorrespondente == "422") return DigitoP(carteira + NossoNumeroComAno(t));
    return DigitoP(carteira + Campo(t.NossoNumero, 11));
}

std::string CampoLivreBradesco(const TqvTitulo& t)
{
    const TqvContaBancaria& conta = Conta(t);
    const std::string inicio = Campo(conta.CodigoAgencia, 4) + Campo(t.Carteira, 2);
    // These two correspondents put the beneficiary code in the seven places that otherwise hold
    // the account, keeping 4 + 2 + 11 + 7 + 1 = 25.
    if (conta.BancoCorrespondente == "229" || conta.BancoCorrespondente == "707")
        return inicio + Campo(t.NossoNumero, 11) + Campo(t.Cedente.CodigoCedente, 7) + "0";
    if (conta.BancoCorrespondente == "422") return inicio + NossoNumeroComAno(t) + Campo(conta.NumeroConta, 7) + "0";
    return inicio + Campo(t.NossoNumero, 11) + Campo(conta.NumeroConta, 7) + "0";
}

} // namespace billing::banks
