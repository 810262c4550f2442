#pragma once
// What the property editor needs of the monitoring service: one call that places a monitoring
// request or consults an earlier one. The editor makes a client for each click through the
// factory below (the service's REST client, or another one a test installs) and frees it
// before the click ends.
#include "property/U_NicePlanetAPI.h"

#include <functional>
#include <memory>
#include <string>

namespace db {
class Database;
}

class IClienteMonitoramento {
public:
    virtual ~IClienteMonitoramento() = default;
    // As tNicePlanetAPI::obterMonitoramento: never raises for a failure of the service.
    virtual TMonitoramento obterMonitoramento(const std::string& car, const std::string& unidade_origem,
                                              const std::string& id_ordem_compra_gado, const std::string& idSolicitacao,
                                              bool exibirMensagem, const std::string& prioridade,
                                              const std::string& observacao,
                                              const std::string& id_propriedade_rural) = 0;
};

// Makes a client on the shared database component.
using FabricaClienteMonitoramento = std::function<std::unique_ptr<IClienteMonitoramento>(db::Database& dataBase)>;
// Installs another factory (an empty one puts back the default, tNicePlanetAPI).
void DefineFabricaClienteMonitoramento(FabricaClienteMonitoramento fabrica);
std::unique_ptr<IClienteMonitoramento> CriaClienteMonitoramento(db::Database& dataBase);
