#pragma once
#include <functional>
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

// One bank unit: code, display name and its operations. Operations see only their
// arguments; a bank never calls another bank's unit.
struct BancoModulo {
    std::string codigo;
    std::string nome;
    std::function<CalcularDigitoNossoNumeroFn> calcularDigitoNossoNumero;
    std::function<GetCampoLivreCodigoBarraFn> getCampoLivreCodigoBarra;
    ArquivosBanco arquivos;
    std::function<GerarRemessaFn> gerarRemessa = {};
    std::function<LerRetornoFn> lerRetorno = {};
};

// The class "TqvBanco" + code with the operations published under their names.
BankClass CriarClasseBanco(BancoModulo modulo);

} // namespace billing::banks
