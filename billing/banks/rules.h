#pragma once
#include <string>
#include <string_view>

#include "billing/cobranca.h"

// Field helpers and the rules that several banks share, written once.
namespace billing::banks {

// X[n]: right-aligned, zero-filled; a longer text keeps its last n characters.
std::string Campo(std::string_view texto, int n);
// X[n, left]: left-aligned, zero-filled; a longer text keeps its first n characters.
std::string CampoEsquerda(std::string_view texto, int n);
// X[n] appended to `out`.
void AcrescentarCampo(std::string& out, std::string_view texto, int n);

// Last two digits of the current year (the injectable clock).
std::string AnoAtual2();

// Remainder of DigitoModulo11(s, 7, Resto) mapped: 1 gives "P", 0 gives "0", r gives 11 - r.
std::string DigitoP(std::string_view s);

// Banks 707, 224, 246, 212, 643, 604, 594 and 637.
std::string DigitoAgenciaCarteiraNossoNumero(const TqvTitulo& ATitulo);
std::string CampoLivreAgenciaCarteiraConvenio(const TqvTitulo& ATitulo);

// Banks 275 and 356.
std::string DigitoNossoNumeroAgenciaConta(const TqvTitulo& ATitulo);

// Banks 094 (carteira 2, nosso número 10) and 336 (3, 10); the others of the family below.
std::string DigitoCarteiraNossoNumeroP(const TqvTitulo& ATitulo, int larguraCarteira, int larguraNossoNumero);
// Banks 329, 457, 274 and 133: carteira 2 and nosso número 11.
std::string DigitoCarteiraNossoNumeroP11(const TqvTitulo& ATitulo);
std::string CampoLivreAgenciaCarteiraConta(const TqvTitulo& ATitulo);
// Banks 094 and 336: beneficiary code, nosso número, carteira and a last digit of their own.
std::string CampoLivreCodigoCedente(const TqvTitulo& ATitulo, char ultimo);

// Banks 237 and 208, by the account's correspondent bank. With the correspondent 422 the
// nosso número is the current year's two digits, nosso número[8] and a digit of its own.
std::string NossoNumeroComAno(const TqvTitulo& ATitulo);
std::string DigitoBradesco(const TqvTitulo& ATitulo);
std::string CampoLivreBradesco(const TqvTitulo& ATitulo);

} // namespace billing::banks
