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
    // The bank writes and reads CNAB files; its writer and reader are not built yet, so the
    // operations are not published and the batch reports them as unavailable.
    CnabPendente,
};

// One bank unit: code, display name and its operations. Operations see only their
// arguments; a bank never calls another bank's unit.
struct BancoModulo {
    std::string codigo;
    std::string nome;
    std::function<CalcularDigitoNossoNumeroFn> calcularDigitoNossoNumero;
    std::function<GetCampoLivreCodigoBarraFn> getCampoLivreCodigoBarra;
    ArquivosBanco arquivos;
};

// The class "TqvBanco" + code with the operations published under their names.
BankClass CriarClasseBanco(BancoModulo modulo);

} // namespace billing::banks
