/*
 * Decides which monitoring client a caller gets: the installed factory's result when one is set,
 * otherwise an adapter that forwards the call unchanged to the tNicePlanetAPI it holds.
 */
#include "property/ClienteMonitoramento.h"

namespace {

class ClienteNicePlanet : public IClienteMonitoramento {
public:
    explicit ClienteNicePlanet(db::Database& dataBase) : api_(dataBase) {}
    TMonitoramento obterMonitoramento(const std::string& car, const std::string& unidade_origem,
                                      const std::string& id_ordem_compra_gado, const std::string& idSolicitacao,
                                      bool exibirMensagem, const std::string& prioridade, const std::string& observacao,
                                      const std::string& id_propriedade_rural) override
    {
        return api_.obterMonitoramento(car, unidade_origem, id_ordem_compra_gado, idSolicitacao, exibirMensagem,
                                       prioridade, observacao, id_propriedade_rural);
    }

private:
    tNicePlanetAPI api_;
};

FabricaClienteMonitoramento& Fabrica()
{
    // Built on first use, so a factory can be installed even from another unit's static
    // initialiser.
    static FabricaClienteMonitoramento f;
    return f;
}

} // namespace

void DefineFabricaClienteMonitoramento(FabricaClienteMonitoramento fabrica) { Fabrica() = std::move(fabrica); }

std::unique_ptr<IClienteMonitoramento> CriaClienteMonitoramento(db::Database& dataBase)
{
    // An empty std::function tests false; calling it without this test would throw
    // std::bad_function_call.
    if (Fabrica()) return Fabrica()(dataBase);
    return std::make_unique<ClienteNicePlanet>(dataBase);
}
