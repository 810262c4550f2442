/*
 * Adapts the provider base to bank 341: it chooses production or sandbox hosts, fetches the OAuth2
 * token, adds the bank's headers, and requests or renews the client certificate. Token and
 * certificate calls build a complete URL and go straight to TransmitirHttp, whereas endpoint calls
 * get their base URL from ObterURLAmbiente. Autenticar leaves the token and its expiry in the base
 * class, from where the header and certificate steps take it. A certificate call runs in a fixed
 * order: authentication outside production, then the signing request, then a reset of the
 * transport, and last its headers and body.
 */
#include "billing/pix/pixcdpspitau.h"

#include "billing/pix/jsonnumeros.h"
#include "billing/pix/openssl.h"
#include "rtl/jsonnesting.h"
#include "rtl/strings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace pix {

TPixItauHosts& PixItauHosts()
{
    // Filled on the first call, once even with several threads, as the language guarantees for
    // function statics. Later changes to the environment go unseen, but the returned reference
    // lets a caller replace a host.
    static TPixItauHosts hosts = [] {
        TPixItauHosts h;
        auto env = [](const char* name) {
            const char* v = std::getenv(name);
            // getenv returns null for an unset variable, and a std::string must not be built from
            // null. The empty text is reported later by Host, when that host is really needed.
            return v ? std::string(v) : std::string();
        };
        h.Token = env("VORDA_PIX341_TOKEN_HOST");
        h.API = env("VORDA_PIX341_API_HOST");
        h.Sandbox = env("VORDA_PIX341_SANDBOX_HOST");
        return h;
    }();
    return hosts;
}

TPixCDPSPItau::TPixCDPSPItau(const char* className) : TACBrPSPCertificate(className) {}

// Without a linked client the answer is false, so the URLs chosen by it then point to the sandbox.
bool TPixCDPSPItau::Producao() const { return ACBrPixCD() && ACBrPixCD()->Ambiente == ambProducao; }

std::string TPixCDPSPItau::Host(const std::string& host, const char* setting) const
{
    const std::string h = rtl::Trim(host);
    // Raised on use and not at start, so an installation that works only with the sandbox can
    // leave the production hosts unset. The setting's name goes into the message.
    if (h.empty()) throw EACBrPSPException(std::string("Endereço do PSP não configurado: ") + setting);
    // The scheme is added here, so the setting must hold just the host and an optional port.
    return "https://" + h;
}

std::string TPixCDPSPItau::URLToken() const
{
    const TPixItauHosts& h = PixItauHosts();
    return Producao() ? Host(h.Token, "VORDA_PIX341_TOKEN_HOST") + "/as/token.oauth2"
                      : Host(h.Sandbox, "VORDA_PIX341_SANDBOX_HOST") + "/api/jwt";
}

std::string TPixCDPSPItau::URLCertificado(bool renovacao) const
{
    const TPixItauHosts& h = PixItauHosts();
    // UsarCertificado and UsarChavePrivada recognise the first request by "/solicitacao" in the
    // URL, so a change of this path has to be made there too.
    const std::string path =
        renovacao ? "/seguranca/v1/certificado/renovacao" : "/seguranca/v1/certificado/solicitacao";
    return Producao() ? Host(h.Token, "VORDA_PIX341_TOKEN_HOST") + path
                      : Host(h.Sandbox, "VORDA_PIX341_SANDBOX_HOST") + "/sandboxapi" + path;
}

void TPixCDPSPItau::ObterURLAmbiente(TACBrPixCDAmbienteLoc Ambiente, std::string& AURL)
{
    const TPixItauHosts& h = PixItauHosts();
    // Decides by the argument and not by Producao(), so the URL follows the environment the caller
    // asks for.
    AURL = Ambiente == ambProducao
               ? Host(h.API, "VORDA_PIX341_API_HOST") + "/pix_recebimentos/v2"
               : Host(h.Sandbox, "VORDA_PIX341_SANDBOX_HOST") + "/sandboxapi/pix_recebimentos_ext_v2/v2";
}

void TPixCDPSPItau::ConfigurarHeaders(const std::string& Method, const std::string& AURL)
{
    TACBrPSPCertificate::ConfigurarHeaders(Method, AURL);
    std::string id = rtl::Trim(xCorrelationID);
    // A value set by the application is repeated on each request, while a blank one gives every
    // request a new GUID. If no GUID can be made, the header is left out.
    if (id.empty()) id = NovoGUID();
    if (!id.empty()) Http().Headers.push_back("x-correlationID: " + id);
    if (ACBrPixCD() && ACBrPixCD()->Ambiente == ambTeste && !fpToken.Get().empty())
        Http().Headers.push_back("x-sandbox-token: " + fpToken.Get());
}

void TPixCDPSPItau::PrepararConsultaURL(const std::string&, const std::string&)
{
    if (!SandboxStatusCode.empty()) URLQueryParams.SetValue("status_code", SandboxStatusCode);
}

void TPixCDPSPItau::ErroHttp(int code, const std::string& url)
{
    // snprintf cuts a very long URL to fit and still terminates the text. The transport error is
    // appended to the std::string afterwards, so the cut cannot swallow it.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "Erro HTTP: %d, Metodo: %s, URL: %s", code, "POST", url.c_str());
    std::string mensagem = buf;
    // No answer at all: what the transport saw (a refused certificate, a name that does not
    // match) is the only clue.
    if (code == 0 && !Http().LastError.empty()) mensagem += " - " + Http().LastError;
    DispararExcecao(EACBrPixHttpException(mensagem));
}

// Client-credentials login. The token members are written at the very end, after all checks, so a
// refused or unreadable answer does not overwrite the stored token.
void TPixCDPSPItau::Autenticar()
{
    LimparHTTP();
    const std::string url = URLToken();
    TACBrQueryParams body;
    body.Add("grant_type=client_credentials");
    body.Add("client_id=" + ClientID());
    body.Add("client_secret=" + ClientSecret());
    Http().Document = body.AsURL();
    // These lines hold the client secret. The encoded copy in Document has to survive until the
    // send and is wiped right after it.
    for (size_t i = 0; i < body.Count(); ++i) Wipe(body[i]);
    Http().MimeType = "application/x-www-form-urlencoded";

    std::string resposta;
    int code = 0;
    TransmitirHttp("POST", url, resposta, code);
    Wipe(Http().Document);
    if (code != 200) {
        // ErroHttp does not return, so the answer has to be wiped before the call.
        Wipe(resposta);
        ErroHttp(code, url);
    }

    std::string token, refresh;
    long long segundos = 0;
    bool temValidade = false;
    try {
        rtl::ConfereNiveisJson(resposta);
    } catch (const rtl::EJsonProfundo& e) {
        Wipe(resposta);
        fpAutenticado = false;
        DispararExcecao(EACBrPixHttpException(std::string("Erro de Autenticação: ") + e.what()));
    }
    // With false as third argument, broken JSON gives a discarded value instead of an exception.
    // That value is no object, so token stays empty and the blank-token check below raises.
    const auto j = nlohmann::json::parse(RespostaComoUtf8(resposta), nullptr, false);
    Wipe(resposta);
    if (j.is_object()) {
        try {
            segundos = LerInteiro(j, "expires_in", 0, std::numeric_limits<int32_t>::max());
        } catch (const EACBrPixException& e) {
            fpAutenticado = false;
            DispararExcecao(EACBrPixHttpException(std::string("Erro de Autenticação: ") + e.what()));
        }
        // A lifetime of 0 counts as not stated and gets the default of 300 seconds.
        temValidade = segundos > 0;
        if (auto it = j.find("access_token"); it != j.end() && it->is_string()) token = it->get<std::string>();
        if (auto it = j.find("refresh_token"); it != j.end() && it->is_string()) refresh = it->get<std::string>();
    }
    if (rtl::Trim(token).empty()) {
        fpAutenticado = false;
        DispararExcecao(EACBrPixHttpException("Erro de Autenticação"));
    }
    if (!temValidade) {
        // Neither valid forever nor renewed on every call: a short lifetime, said in the log.
        segundos = kValidadeTokenPadraoSegundos;
        if (ACBrPixCD())
            ACBrPixCD()->RegistrarLog("Token sem expires_in: validade assumida de " + std::to_string(segundos) +
                                      " segundos");
    }
    fpToken.Set(token);
    fpRefreshToken.Set(refresh);
    Wipe(token);
    Wipe(refresh);
    // Counted from the arrival of the answer, in milliseconds: 3600 seconds add 3,600,000. The
    // product is computed in long long, where even the largest accepted lifetime fits.
    fpValidadeToken = rtl::MSecsToDateTime(rtl::DateTimeToMSecs(rtl::Now()) + segundos * 1000);
    fpAutenticado = true;
}

bool TPixCDPSPItau::UsarCertificado(const std::string& Method, const std::string& AURL)
{
    // The first certificate request is made before a certificate exists, so it goes out without
    // one. A renewal has another path and does present the current certificate in production.
    return TACBrPSPCertificate::UsarCertificado(Method, AURL) && Producao() &&
           AURL.find("/solicitacao") == std::string::npos;
}

bool TPixCDPSPItau::UsarChavePrivada(const std::string& Method, const std::string& AURL)
{
    return TACBrPSPCertificate::UsarChavePrivada(Method, AURL) && Producao() &&
           AURL.find("/solicitacao") == std::string::npos;
}

std::string TPixCDPSPItau::GerarCertificadoCSR()
{
    if (!ACBrPixCD()) DispararExcecao(EACBrPixException("Componente ACBrPSP não atribuido"));
    TACBrOpenSSLUtils ssl;
    // The key file comes first, but only if it exists; otherwise the key held in memory is tried,
    // and the callback is asked last. A path to a missing file thus falls through to the next
    // source.
    if (!ArquivoChavePrivada().empty() && std::filesystem::exists(ArquivoChavePrivada()))
        ssl.LoadPrivateKeyFromFile(ArquivoChavePrivada(), SenhaPFX());
    else if (!ChavePrivada().empty()) ssl.LoadPrivateKeyFromString(ChavePrivada(), SenhaPFX());
    else if (QuandoNecessitarCredenciais) {
        std::string resposta;
        QuandoNecessitarCredenciais(crePrivKey, resposta);
        if (!rtl::Trim(resposta).empty()) ssl.LoadPrivateKeyFromString(resposta, SenhaPFX());
        Wipe(resposta);
    }

    TPixCDLoc& pixcd = *ACBrPixCD();
    // The values are trimmed copies, and the call at the end picks them by index, so the order of
    // this table matters: 0 client, 1 name, 2 city, 3 state, 4 application.
    const std::pair<const char*, std::string> required[] = {
        {"ClientID", rtl::Trim(ClientID())},
        {"ACBrPixCD.Recebedor.Nome", rtl::Trim(pixcd.Recebedor().Nome())},
        {"ACBrPixCD.Recebedor.Cidade", rtl::Trim(pixcd.Recebedor().Cidade())},
        {"ACBrPixCD.Recebedor.UF", rtl::Trim(pixcd.Recebedor().UF())},
        {"ACBrPixCD.DadosAutomacao.NomeAplicacao", rtl::Trim(pixcd.DadosAutomacao().NomeAplicacao)},
    };
    for (const auto& [name, value] : required)
        if (value.empty()) {
            char buf[256];
            std::snprintf(buf, sizeof buf, "Propriedade %s não atribuida", name);
            throw EACBrPSPException(buf);
        }
    return ssl.CreateCertificateSignRequest(required[0].second, required[1].second, required[4].second,
                                            required[2].second, required[3].second, "BR", "", TACBrOpenSSLDgst::SHA512);
}

// Expects the transport to be filled already. Any status but 200 raises, and the body is returned
// as received.
std::string TPixCDPSPItau::EnviarCertificado(const std::string& url)
{
    std::string resposta;
    int code = 0;
    TransmitirHttp("POST", url, resposta, code);
    if (code != 200) ErroHttp(code, url);
    return resposta;
}

std::string TPixCDPSPItau::SolicitarCertificado(const std::string& TokenTemporario)
{
    if (!ACBrPixCD()) DispararExcecao(EACBrPixException("Componente ACBrPSP não atribuido"));
    if (!Producao()) VerificarAutenticacao();
    const std::string url = URLCertificado(false);
    const std::string csr = GerarCertificadoCSR();
    // Must follow VerificarAutenticacao, since a token fetch uses the same transport and would
    // leave its own form data there.
    LimparHTTP();
    // A temporary token given by the caller wins; a blank one falls back to the stored token, and
    // if both are empty no Authorization header is sent.
    const std::string bearer = rtl::Trim(TokenTemporario).empty() ? fpToken.Get() : rtl::Trim(TokenTemporario);
    if (!bearer.empty()) Http().Headers.insert(Http().Headers.begin(), "Authorization:Bearer " + bearer);
    Http().Document = csr;
    Http().MimeType = "text/plain";
    return EnviarCertificado(url);
}

std::string TPixCDPSPItau::RenovarCertificado()
{
    if (!ACBrPixCD()) DispararExcecao(EACBrPixException("Componente ACBrPSP não atribuido"));
    if (!Producao()) VerificarAutenticacao();
    const std::string url = URLCertificado(true);
    const std::string csr = GerarCertificadoCSR();
    LimparHTTP();
    PrepararHTTP();
    ConfigurarAutenticacao("POST", "/renovacao");
    // The body and its type are set last, so the reset and the preparation above cannot overwrite
    // them.
    Http().Document = csr;
    Http().MimeType = "text/plain";
    return EnviarCertificado(url);
}

} // namespace pix
