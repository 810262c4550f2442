#pragma once
#include <functional>
#include <string>

#include "billing/pix/pixcdloc.h"

namespace pix {

enum TACBrOpenSSLCredential { crePubKey, crePrivKey, crePFX, creCertX09 };

// Host names (with an optional ":port") of bank 341's PIX API. Read at start from
// VORDA_PIX341_TOKEN_HOST, VORDA_PIX341_API_HOST and VORDA_PIX341_SANDBOX_HOST.
struct TPixItauHosts {
    std::string Token;   // production token and certificate host
    std::string API;     // production API host
    std::string Sandbox; // sandbox host
};
TPixItauHosts& PixItauHosts();

// Token lifetime assumed when the token answer does not state one.
constexpr int kValidadeTokenPadraoSegundos = 300;

// The payment-service provider of bank 341.
class TPixCDPSPItau : public TACBrPSPCertificate {
public:
    explicit TPixCDPSPItau(const char* className = "TPixCDPSPItau");

    std::function<void(TACBrOpenSSLCredential TipoCredencial, std::string& Resposta)> QuandoNecessitarCredenciais;
    std::string xCorrelationID;
    std::string SandboxStatusCode;

    std::string SolicitarCertificado(const std::string& TokenTemporario);
    std::string RenovarCertificado();
    std::string GerarCertificadoCSR();

    std::string URLToken() const;
    std::string URLCertificado(bool renovacao) const;

    void ObterURLAmbiente(TACBrPixCDAmbienteLoc Ambiente, std::string& AURL) override;
    void ConfigurarHeaders(const std::string& Method, const std::string& AURL) override;
    void PrepararConsultaURL(const std::string& Method, const std::string& EndPoint) override;
    void Autenticar() override;
    bool UsarCertificado(const std::string& Method, const std::string& AURL) override;
    bool UsarChavePrivada(const std::string& Method, const std::string& AURL) override;

private:
    bool Producao() const;
    std::string Host(const std::string& host, const char* setting) const;
    std::string EnviarCertificado(const std::string& url);
    [[noreturn]] void ErroHttp(int code, const std::string& url);
};

} // namespace pix
