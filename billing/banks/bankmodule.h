#pragma once
#include <functional>
#include <optional>
#include <string>

#include "billing/bankregistry.h"

namespace billing::banks {

// What a bank does with remittance and return files.
enum class ArquivosBanco {
    NaoGera,              // both operations do nothing and answer false
    Recusa,               // both raise "... não está disponível para o banco <code> - <name>"
    RecusaRetornoRemessa, // as Recusa, but the return message reads "remessa"
    Cnab,                 // the bank writes and reads its CNAB files: gerarRemessa and lerRetorno below
};

// The five texts of the printed slip that a bank formats. A text without a value is left as
// the caller filled it; an empty text empties the caller's.
struct TextosBoleto {
    std::optional<std::string> AgenciaCodigoCedente = std::nullopt;
    std::optional<std::string> NossoNumero = std::nullopt;
    std::optional<std::string> Carteira = std::nullopt;
    std::optional<std::string> EspecieDocumento = std::nullopt;
    std::optional<std::string> UsoBanco = std::nullopt;
};

// One bank unit: code, display name and its operations. Operations see only their
// arguments; a bank never calls another bank's unit.
struct BancoModulo {
    std::string codigo;
    std::string nome;
    std::function<CalcularDigitoNossoNumeroFn> calcularDigitoNossoNumero;
    std::function<GetCampoLivreCodigoBarraFn> getCampoLivreCodigoBarra;
    std::function<TextosBoleto(const TqvTitulo& ATitulo)> formatarBoleto;
    ArquivosBanco arquivos;
    std::function<GerarRemessaFn> gerarRemessa = {};
    std::function<LerRetornoFn> lerRetorno = {};
};

// The class "TqvBanco" + code with the operations published under their names.
BankClass CriarClasseBanco(BancoModulo modulo);

} // namespace billing::banks
