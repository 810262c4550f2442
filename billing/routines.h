#pragma once
#include <string>
#include <string_view>

#include "rtl/datetime.h"

namespace billing {

// Shared field and check-digit routines of the bank slips. All are pure functions.
// The check-digit routines raise rtl::EConvertError at the first character that is not a
// decimal digit, as converting that character to an integer does.

// Days of the due date in the bar code: from 1997-10-07, restarting at 1000 on 2025-02-22.
std::string FatorVencimentoBoleto(rtl::TDateTime Data);
// The same as a number (the smallest 64-bit integer for a date that is no number).
long long FatorVencimentoDias(rtl::TDateTime Data);

std::string DigitoModulo10(std::string_view Valor);
// Check digit (11 - remainder, 0 for remainders 0 and 1), or the bare remainder with Resto.
std::string DigitoModulo11(std::string_view Valor, int Base, bool Resto = false);
std::string DigitoModulo11Base9(std::string_view Valor);
// Remainder 0 gives 1, remainder 1 gives 0, otherwise 11 - remainder.
std::string DigitoModulo11ZeroUm(std::string_view Valor, int Base, bool Resto = false);
// Weights 0,1,9,7,3,1,9,7,... from the left; at most 21 digits; remainder modulo 10.
std::string DigitoModulo10Pesos1973(std::string_view Valor);

// Fixed-width field: upper case, trimmed, non-ASCII letters folded, cut or filled to Tamanho.
std::string AjustarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento);
// The same field appended to `out`.
void AcrescentarCampo(std::string& out, std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento);
std::string AplicarMascara(std::string_view Mascara, std::string_view Texto);
std::string RemoverZerosEsquerda(std::string_view Valor);

// True when every character of `text` is a decimal digit (also for an empty text).
bool SoDigitos(std::string_view text);

// Value of one decimal digit character; raises rtl::EConvertError otherwise.
// `text` and `pos` locate the (possibly multi-byte) character for the message.
int DigitValue(std::string_view text, size_t pos);

} // namespace billing
