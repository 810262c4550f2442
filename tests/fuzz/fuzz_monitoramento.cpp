// Answers of the rural-property monitoring service as its client reads them: authentication,
// the farmer and property look-ups, a monitoring request placed and consulted, and two
// registrations, each under a few statuses. The client runs for real on a host database with
// the demo data, against the loopback stand-in of the service that answers with the input.
// A refusal is an error of the run time (the look-ups raise one for an answer they cannot
// use); any other exception, a crash, a leak or undefined behaviour is a fault.
#include "fuzz_input.h"
#include "niceplanet_stub.h"

#include "property/U_NicePlanetAPI.h"

#include "hostdb.h"

#include "db/database.h"
#include "db/query.h"
#include "rtl/errors.h"
#include "ui/scripted.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

using stubs::NicePlanetStub;

const std::string kCar = "PA-1506138-1A2B3C4D5E6F47A8B9C0D1E2F3A4B5C6"; // demo property 1
const int kStatus[] = {200, 400};
constexpr unsigned kCenarios = 7;

// Alive for the whole run; the stand-in's thread answers until the process ends.
NicePlanetStub* stub;
db::Connection* conn;
db::Database* database;

void Chama(tNicePlanetAPI& api, unsigned cenario)
{
    std::string retorno;
    switch (cenario) {
    case 0:
        (void)api.autenticacao("1", "OC");
        break;
    case 1:
        (void)api.listarPecuarista("123.456.789-09", "1");
        break;
    case 2:
        (void)api.listarPropriedade(kCar, "1", "");
        break;
    case 3:
        (void)api.obterMonitoramento(kCar, "1001", "0", "", false, "0", " ", "1");
        break;
    case 4:
        (void)api.obterMonitoramento(kCar, "1001", "0", "31877", false, "0", " ", "1");
        break;
    case 5:
        (void)api.inserirPecuarista("12", R"({"nome":"Pecuarista"})", retorno);
        break;
    default:
        (void)api.alterarPropriedade("8801", R"({"car":"PA-1"})", retorno);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static ui::ScriptedDesktop desk; // no dialog ever waits for a person
    conn = hostdb::freshTestDatabase().release();
    hostdb::loadDemo(*conn);
    database = new db::Database("Data_Base");
    database->setHandle(conn);
    stub = new NicePlanetStub();
    stubs::ConfigureIntegration("Data_Base", *stub);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Input in = fuzz::Split(data, size);
    const unsigned cenario = in.selector % kCenarios;
    const NicePlanetStub::Reply resposta{kStatus[(in.selector / kCenarios) % std::size(kStatus)], in.bytes};
    stub->Reset();
    if (cenario == 0) stub->On("POST", "/autenticacao", resposta);
    stub->Otherwise(resposta);
    try {
        tNicePlanetAPI api(*database);
        Chama(api, cenario);
    } catch (const rtl::Exception&) {}
    // The log would grow with every input.
    db::Query limpa("Data_Base");
    limpa.SQL().SetText("DELETE FROM vorda_mat.integracao_log");
    limpa.ExecSQL();
    return 0;
}
