#pragma once
#include <optional>
#include <string>
#include <string_view>

// Brazilian tax numbers as the host's stored routines treat them.
namespace hostdb {

// The digits of a text, in order; nullopt when it holds none (the database's null).
std::optional<std::string> soNumero(std::string_view text);

// A CNPJ (company tax number) is valid when it has exactly 14 digits, optionally with
// the usual punctuation (points, slash, dash, blanks), not all digits equal, and both
// check digits right.
bool cnpjValido(std::string_view text);

// Mask the digits of a text as 000.000.000-00 (CPF) or 00.000.000/0000-00 (CNPJ), with
// zeros added on the left. nullopt when the text has no digit; a text with more digits
// than the mask holds comes back as its digits, unmasked, rather than cut.
std::optional<std::string> formataCpf(std::string_view text);
std::optional<std::string> formataCnpj(std::string_view text);

} // namespace hostdb
