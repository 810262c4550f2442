#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "bankmodule.h"
#include "billing/cobranca.h"

// The slip texts that several banks print alike, written once; each bank's FormatarBoleto
// picks its own.
namespace billing::banks {

// X[n, blank]: right-aligned, blank-filled.
std::string CampoBranco(std::string_view texto, int n);
// X[n, left, blank]: the first n characters, blanks added on the right.
std::string CampoEsquerdaBranco(std::string_view texto, int n);
// (first k of X)[k]: the leading characters, for banks that print the start of a longer number.
std::string CampoPrimeiros(std::string_view texto, int k);

// The beneficiary code filled to seven digits and never cut.
std::string CodigoCedenteW(const TqvCedente& cedente);

// agency[4] "-" agency digit "/" code "-" code digit.
std::string AgenciaDigitoCodigoCedente(const TqvTitulo& ATitulo, std::string_view codigo);
// agency[4] "/" code "-" code digit.
std::string AgenciaCodigoCedenteDigito(const TqvTitulo& ATitulo, std::string_view codigo);
// carteira[3] "/" nosso número[10], which the banks of 707's check digit print after an agency.
std::string CarteiraNossoNumero10(const TqvTitulo& ATitulo);
// agency[4] agency digit[1] "/" carteira[3] "/" nosso número[10] "-" digit: 246, 212, 604.
std::string AgenciaDigitoCarteiraNossoNumero10(const TqvTitulo& ATitulo, const std::string& dv);
// The number, then "-" and the bank's digit only when the account prints the digit; the
// digit is not computed otherwise.
std::string NossoNumeroDigitoSeImpresso(const TqvTitulo& ATitulo, std::string numero,
                                        std::string (*digito)(const TqvTitulo&));

std::string UsoBancoAparado(const TqvTitulo& ATitulo);
// UsoBanco[7], or nothing (the caller's text stays) when the trimmed value is empty.
std::optional<std::string> UsoBanco7(const TqvTitulo& ATitulo);

// Banks 457, 274, 133 and 208, and 237 with its third rule: carteira[2] "/" nosso
// número[11] "-" digit, the beneficiary with agency and code digits, UsoBanco as stored.
TextosBoleto TextosCarteira2NossoNumero11(const TqvTitulo& ATitulo, const std::string& dv);
// Banks 329 and 594: the first eleven characters of the nosso número. The bar code carries
// the last eleven; the printed slip has always shown the first.
TextosBoleto TextosPrimeiros11(const TqvTitulo& ATitulo, const std::string& dv);
// Banks 246 and 212: agency[5] "/" code[8] and its digit.
TextosBoleto TextosAgencia5Cedente8(const TqvTitulo& ATitulo, const std::string& dv);

} // namespace billing::banks
