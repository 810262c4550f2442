// Answers of bank 341's PIX provider as its client reads them: the token answer, and after a
// token the answers to a location, an immediate and a due-date charge, each under the
// statuses that make it a record or a problem. The transport hands the client the input
// instead of a server's answer. A refusal is an error of the run time; any other exception, a
// crash, a leak or undefined behaviour is a fault.
#include "billing/pix/acbrpixcd.h"
#include "billing/pix/httpsend.h"
#include "fuzz_input.h"

#include "rtl/errors.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace {

class Respostas : public pix::IHttpTransport {
public:
    std::deque<std::pair<int, std::string>> fila;
    bool Execute(pix::THTTPSend& http, const std::string&, const std::string&) override
    {
        if (fila.empty()) {
            http.LastError = "Connection refused";
            return false;
        }
        auto [status, corpo] = std::move(fila.front());
        fila.pop_front();
        http.ResultCode = status;
        http.ResultString = "Resposta";
        http.ResponseHeaders = {"Content-Type: application/json"};
        http.OutputStream = std::move(corpo);
        return true;
    }
};

std::shared_ptr<Respostas> respostas;

struct Cliente {
    pix::TPixCDLoc pix;
    pix::TACBrPSPItau psp;
    Cliente()
    {
        pix.SetPSP(&psp);
        pix.Ambiente = pix::ambTeste;
        pix.Recebedor().SetNome("Frigorifico Teste");
        pix.Recebedor().SetCidade("Goiania");
        pix.Recebedor().SetUF("GO");
        psp.SetClientID("client-1");
        psp.SetClientSecret("secret-1");
    }
};

const int kStatus[] = {200, 201, 400, 404};
constexpr unsigned kCenarios = 6;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pix::PixItauHosts() = {"token.psp.test", "api.psp.test", "sandbox.psp.test"};
    respostas = std::make_shared<Respostas>();
    pix::PixHttpSettings().Transport = respostas;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Input in = fuzz::Split(data, size);
    const unsigned cenario = in.selector % kCenarios;
    const int status = kStatus[(in.selector / kCenarios) % std::size(kStatus)];
    respostas->fila.clear();
    if (cenario != 0) respostas->fila.emplace_back(200, R"({"access_token":"tok-1","expires_in":3600})");
    respostas->fila.emplace_back(status, in.bytes);
    Cliente c;
    try {
        switch (cenario) {
        case 0:
            c.psp.VerificarAutenticacao();
            break;
        case 1:
            (void)c.psp.epLoc().ConsultarLocation("7");
            break;
        case 2:
            (void)c.psp.epLoc().CriarLocation("TX1");
            break;
        case 3:
            (void)c.psp.epCob.ConsultarCobrancaImediata("TX1");
            break;
        case 4:
            (void)c.psp.epCob.CriarCobrancaImediata("TX1");
            break;
        default:
            (void)c.psp.epCobV.ConsultarCobranca("TX1");
            break;
        }
    } catch (const rtl::Exception&) {}
    return 0;
}
