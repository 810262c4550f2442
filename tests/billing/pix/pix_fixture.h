#pragma once
// Shared set-up of the PIX tests: bank 341's hosts and the transport every new PSP takes.
#include "billing/pix/acbrpixcd.h"
#include "billing/pix/pixcdpspitau.h"
#include "fake_transport.h"
#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pixtest {

// A client with bank 341's PSP attached (the location PSP, or the charges' one), a receiver
// and credentials set.
template <class PSP>
struct Cliente {
    pix::TPixCDLoc pix;
    PSP psp;
    explicit Cliente(pix::TACBrPixCDAmbienteLoc amb = pix::ambTeste)
    {
        pix.SetPSP(&psp);
        pix.Ambiente = amb;
        pix.Recebedor().SetNome("Frigorifico Teste");
        pix.Recebedor().SetCidade("Goiania");
        pix.Recebedor().SetUF("GO");
        pix.DadosAutomacao().NomeAplicacao = "Cobranca";
        psp.SetClientID("client-1");
        psp.SetClientSecret("secret-1");
    }
};
using Itau = Cliente<pix::TPixCDPSPItau>;
using ItauCobranca = Cliente<pix::TACBrPSPItau>;

// A folder of the test's own under the temporary folder (not created here).
inline std::filesystem::path TempDir(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("pix_" + name + "_" + std::to_string(::getpid()));
}

class PixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHosts_ = pix::PixItauHosts();
        savedHttp_ = pix::PixHttpSettings();
        pix::PixItauHosts() = {"token.psp.test", "api.psp.test", "sandbox.psp.test"};
        fake = std::make_shared<FakeTransport>();
        pix::PixHttpSettings().Transport = fake;
    }
    void TearDown() override
    {
        pix::PixItauHosts() = savedHosts_;
        pix::PixHttpSettings() = savedHttp_;
        rtl::SetClock({});
    }
    // A token answer followed by the given answers.
    void ScriptWithToken(std::initializer_list<FakeAnswer> answers)
    {
        fake->script.push_back({200, R"({"access_token":"tok-1","expires_in":3600})"});
        for (const auto& a : answers) fake->script.push_back(a);
    }

    std::shared_ptr<FakeTransport> fake;

private:
    pix::TPixItauHosts savedHosts_;
    pix::TPixHttpSettings savedHttp_;
};

} // namespace pixtest
