#pragma once
#include <string>
#include <string_view>

namespace pix {

enum TACBrPIXTipoChave { tchNenhuma, tchEmail, tchCPF, tchCNPJ, tchCelular, tchAleatoria };

bool ValidarCPF(std::string_view digits);  // 11 digits with both check digits right
bool ValidarCNPJ(std::string_view digits); // 14 digits with both check digits right
bool ValidarEmail(std::string_view text);
// Empty when the abbreviation is one of the 27 federal units or EX, else the message.
std::string ValidarUF(std::string_view uf);

// The key's type by the PIX key rules; tchNenhuma when none applies.
TACBrPIXTipoChave DetectarTipoChave(std::string_view chave);

} // namespace pix
