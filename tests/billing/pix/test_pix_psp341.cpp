/*
 * Checks Bank 341's client from its setters to the bytes it sends. Most tests run on a fake
 * transport: they queue answers in fake->script, make a call, then read fake->sent in order, where
 * the token request comes before the first API request. Answers are used up in sequence, so a
 * script must hold exactly the requests expected, a renewed token included. Tests of TLS settings
 * stop after ConfigurarHeaders and look at what it prepared, and one test runs real mutual TLS
 * against a stub server. The last tests read the signing request back with OpenSSL.
 */
#include "billing/pix/openssl.h"
#include "billing/pix/pixcdpspitau.h"
#include "pix_fixture.h"
#include "stub_psp.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <filesystem>

using namespace pix;
using namespace pixtest;

namespace {

// Used where a test scripts the token answer itself, such as the renewal after a changed secret.
const char* kToken = R"({"access_token":"tok-1","expires_in":3600})";
const char* kLoc = R"({"id":7,"location":"pix.example.com/qr/v2/7","tipoCob":"cob"})";

} // namespace

class PixItau : public PixTest {};

// ---- Certificate PSP setters

TEST_F(PixItau, SetterInterplayTable)
{
    struct Case {
        const char* name;
        std::function<void(TACBrPSPCertificate&)> act;
        // A file name and contents exclude each other: the last setter called wins and empties the
        // other, even when its own value is empty. Otherwise an old certificate could stay in use
        // behind a new one.
        std::string arquivo, conteudo;
    } cases[] = {
        {"contents after file",
         [](TACBrPSPCertificate& p) {
             p.SetArquivoCertificado("c.pem");
             p.SetCertificado("PEM");
         },
         "", "PEM"},
        {"file after contents",
         [](TACBrPSPCertificate& p) {
             p.SetCertificado("PEM");
             // The spaces around the name are trimmed, so the table expects "c.pem".
             p.SetArquivoCertificado(" c.pem ");
         },
         "c.pem", ""},
        {"empty file empties contents",
         [](TACBrPSPCertificate& p) {
             p.SetCertificado("PEM");
             // Blanks alone count as an empty name, and still clear the contents set before.
             p.SetArquivoCertificado("  ");
         },
         "", ""},
        {"empty contents empty the file",
         [](TACBrPSPCertificate& p) {
             p.SetArquivoCertificado("c.pem");
             p.SetCertificado("");
         },
         "", ""},
    };
    for (const auto& c : cases) {
        TACBrPSPCertificate p;
        c.act(p);
        EXPECT_EQ(p.ArquivoCertificado(), c.arquivo) << c.name;
        EXPECT_EQ(p.Certificado(), c.conteudo) << c.name;
    }
    TACBrPSPCertificate p;
    // The private key and the PFX follow the same rule, the key from file to contents and the PFX
    // from contents to file.
    p.SetArquivoChavePrivada("k.pem");
    p.SetChavePrivada("KEY");
    EXPECT_EQ(p.ArquivoChavePrivada(), "");
    p.SetPFX("P12");
    p.SetArquivoPFX("c.pfx");
    EXPECT_EQ(p.PFX(), "");
    EXPECT_EQ(p.ArquivoPFX(), "c.pfx");
}

TEST_F(PixItau, SameSecretKeepsTheTokenAndADifferentOneRenewsIt)
{
    struct Case {
        const char* name;
        std::function<void(TPixCDPSPItau&)> act;
        // Setting the value already held must not cost a new login, while a real change must not
        // go on using a token issued to the old credentials.
        bool novoToken;
    } cases[] = {
        {"same secret", [](TPixCDPSPItau& p) { p.SetClientSecret("secret-1"); }, false},
        {"same id", [](TPixCDPSPItau& p) { p.SetClientID("client-1"); }, false},
        {"other secret", [](TPixCDPSPItau& p) { p.SetClientSecret("secret-2"); }, true},
        {"other id", [](TPixCDPSPItau& p) { p.SetClientID("client-2"); }, true},
    };
    for (const auto& c : cases) {
        // The fake is shared by all the cases, so the counts below are only right if each starts
        // from an empty list.
        fake->sent.clear();
        Itau it;
        ScriptWithToken({{200, kLoc}});
        ASSERT_TRUE(it.psp.epLoc().ConsultarLocation("7"));
        c.act(it.psp);
        // The token is dropped by the setter itself, before any further request.
        EXPECT_EQ(it.psp.Autenticado(), !c.novoToken) << c.name;
        // Queued only when a renewal is due. A spare token answer would otherwise be taken as the
        // answer to the location request.
        if (c.novoToken) fake->script.push_back({200, kToken});
        fake->script.push_back({200, kLoc});
        ASSERT_TRUE(it.psp.epLoc().ConsultarLocation("7")) << c.name;
        // The first consultation sends two requests, token and location. The second adds one with
        // the token kept, making 3, or two with a new token, making 4.
        EXPECT_EQ(fake->sent.size(), c.novoToken ? 4u : 3u) << c.name;
    }
}

TEST_F(PixItau, PemAndDerReachTlsAsTheSameDataAndChainsStayWhole)
{
    Pki pki(TempDir("pki1"));
    // Returns the certificate as the TLS layer would get it, without sending anything. Production
    // is needed because the sandbox environments present no PEM certificate.
    auto presented = [&](const std::string& certificado) {
        Itau it(ambProducao);
        it.psp.SetCertificado(certificado);
        it.psp.ConfigurarHeaders("POST", "https://api/x");
        return it.psp.Http().SSL.Certificate;
    };
    const std::string fromPem = presented(ToPem(pki.client.get()));
    // DER is turned into PEM on the way, so both forms give identical text.
    EXPECT_EQ(fromPem, presented(ToDer(pki.client.get())));
    EXPECT_EQ(fromPem, ToPem(pki.client.get()));
    // The intermediate certificates have to go along, or a server that knows only the root could
    // not verify the client.
    EXPECT_EQ(presented(pki.ChainPem()), pki.ChainPem());
    Itau it(ambProducao);
    // The markers are right but the content is not a certificate. The setter accepts it, and the
    // error comes when the request is prepared.
    it.psp.SetCertificado("-----BEGIN CERTIFICATE-----\nbroken\n-----END CERTIFICATE-----\n");
    EXPECT_THROW(it.psp.ConfigurarHeaders("POST", "https://api/x"), EACBrPixException);
    fs::remove_all(pki.dir);
}

// ---- Location endpoint

TEST_F(PixItau, EmptyLocationRequestBodyBytes)
{
    Itau it;
    // One token serves both creations, so sent[0] is the token and sent[1] and sent[2] are the two
    // locations.
    ScriptWithToken({{201, kLoc}, {201, kLoc}});
    ASSERT_TRUE(it.psp.epLoc().CriarLocation("TX1"));
    // The exact bytes are compared, spaces around the colon included. A request with nothing
    // filled in has this body, whereas the one with tipoCob set, further down, is written without
    // spaces.
    EXPECT_EQ(fake->sent[1].body, R"({"tipoCob" : "cob"})");
    EXPECT_EQ(fake->sent[1].mime, "application/json");
    EXPECT_EQ(fake->sent[1].method, "POST");
    EXPECT_EQ(fake->sent[1].url, "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2/loc");
    EXPECT_EQ(it.psp.epLoc().LocCompleta.id, 7);
    // The copy-and-paste text is built from the location in the answer, so it must equal what the
    // generator gives for that same address.
    EXPECT_EQ(it.psp.epLoc().CopiaECola, it.pix.GerarQRCodeDinamico("pix.example.com/qr/v2/7"));
    it.psp.epLoc().LocSolicitada.tipoCob = tcoCobV;
    ASSERT_TRUE(it.psp.epLoc().CriarLocation("TX2"));
    EXPECT_EQ(fake->sent[2].body, R"({"tipoCob":"cobv"})");
}

TEST_F(PixItau, LocationConsultationAnswers)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool ok;
        // Stays 0 on success. A 200 that cannot be read keeps 200 here, so the status alone does
        // not tell success from failure.
        int status;
        // The title comes from the JSON body when there is one, and from the HTTP reason phrase
        // when the body is empty.
        std::string title, detail;
    } cases[] = {
        {"found", {200, kLoc}, true, 0, "", ""},
        {"404 json",
         {404, R"({"title":"Location não encontrada","status":404,"detail":"id 7"})", {}, "Not Found"},
         false,
         404,
         "Location não encontrada",
         "id 7"},
        {"404 empty", {404, "", {}, "Not Found"}, false, 404, "Not Found", ""},
        {"200 not json", {200, "<html>"}, false, 200, "Resposta inválida do PSP", ""},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        Itau it;
        ScriptWithToken({c.answer});
        EXPECT_EQ(it.psp.epLoc().ConsultarLocation("7"), c.ok) << c.name;
        EXPECT_EQ(fake->sent.back().url, "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2/loc/7");
        const auto& p = it.psp.epLoc().Problema;
        EXPECT_EQ(p.status, c.status) << c.name;
        EXPECT_EQ(p.title, c.title) << c.name;
        // An empty detail in the table means that it is not compared, not that it must be empty.
        if (!c.detail.empty()) {
            EXPECT_EQ(p.detail, c.detail) << c.name;
        }
    }
    Itau it;
    // An empty id is refused before the network: the count must not grow, not even by a token
    // request.
    const size_t before = fake->sent.size();
    EXPECT_FALSE(it.psp.epLoc().ConsultarLocation(""));
    EXPECT_EQ(fake->sent.size(), before);
}

// ---- Bank 341: URLs, headers, tokens

TEST_F(PixItau, UrlTable)
{
    struct Case {
        TACBrPixCDAmbienteLoc amb;
        // Test and pre-production share all four addresses. Production has one host for tokens and
        // certificates and another for the API.
        const char *token, *api, *solicitacao, *renovacao;
    } cases[] = {
        {ambProducao, "https://token.psp.test/as/token.oauth2", "https://api.psp.test/pix_recebimentos/v2",
         "https://token.psp.test/seguranca/v1/certificado/solicitacao",
         "https://token.psp.test/seguranca/v1/certificado/renovacao"},
        {ambTeste, "https://sandbox.psp.test/api/jwt", "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2",
         "https://sandbox.psp.test/sandboxapi/seguranca/v1/certificado/solicitacao",
         "https://sandbox.psp.test/sandboxapi/seguranca/v1/certificado/renovacao"},
        {ambPreProducao, "https://sandbox.psp.test/api/jwt",
         "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2",
         "https://sandbox.psp.test/sandboxapi/seguranca/v1/certificado/solicitacao",
         "https://sandbox.psp.test/sandboxapi/seguranca/v1/certificado/renovacao"},
    };
    for (const auto& c : cases) {
        Itau it(c.amb);
        std::string api;
        it.psp.ObterURLAmbiente(c.amb, api);
        EXPECT_EQ(it.psp.URLToken(), c.token);
        EXPECT_EQ(api, c.api);
        // The argument chooses between the first certificate (false) and a renewal (true).
        EXPECT_EQ(it.psp.URLCertificado(false), c.solicitacao);
        EXPECT_EQ(it.psp.URLCertificado(true), c.renovacao);
    }
    // With no host configured the client has to raise an error rather than build an address
    // without one.
    PixItauHosts().Sandbox.clear();
    Itau it;
    EXPECT_THROW(it.psp.URLToken(), EACBrPSPException);
}

TEST_F(PixItau, HeaderTable)
{
    struct Case {
        TACBrPixCDAmbienteLoc amb;
        // Pre-production uses the sandbox host but must not send the header, so the environment
        // decides and not the address. The token request never has it, as there is no token yet to
        // put in it.
        bool sandboxHeaderOnToken, sandboxHeaderOnRequest;
    } cases[] = {{ambTeste, false, true}, {ambPreProducao, false, false}, {ambProducao, false, false}};
    for (const auto& c : cases) {
        fake->sent.clear();
        Itau it(c.amb);
        ScriptWithToken({{200, kLoc}});
        ASSERT_TRUE(it.psp.epLoc().ConsultarLocation("7"));
        // Stops the test here if a request is missing, since both entries are indexed below.
        ASSERT_EQ(fake->sent.size(), 2u);
        EXPECT_EQ(fake->sent[0].HasHeader("x-sandbox-token:"), c.sandboxHeaderOnToken) << c.amb;
        EXPECT_EQ(fake->sent[1].HasHeader("x-sandbox-token:"), c.sandboxHeaderOnRequest) << c.amb;
        if (c.sandboxHeaderOnRequest) {
            // Repeats the token already sent in Authorization.
            EXPECT_EQ(fake->sent[1].Header("x-sandbox-token: "), "tok-1");
        }
        EXPECT_EQ(fake->sent[0].body, "grant_type=client_credentials&client_id=client-1&client_secret=secret-1");
        EXPECT_EQ(fake->sent[0].mime, "application/x-www-form-urlencoded");
        // The token request identifies the client in its form body only.
        EXPECT_FALSE(fake->sent[0].HasHeader("Authorization"));
        EXPECT_EQ(fake->sent[1].headers.front(), "Authorization:Bearer tok-1");
        const std::string id0 = fake->sent[0].Header("x-correlationID: "),
                          id1 = fake->sent[1].Header("x-correlationID: ");
        EXPECT_EQ(id0.size(), 38u);
        // Each request gets an id of its own unless the caller fixes one, as is done after the
        // loop.
        EXPECT_NE(id0, id1);
    }
    fake->sent.clear();
    Itau it;
    // A fixed id is trimmed and then used for both the token and the API request.
    it.psp.xCorrelationID = " fixo ";
    // Added as a query to the API address only; the token address below stays as it was.
    it.psp.SandboxStatusCode = "422";
    ScriptWithToken({{200, kLoc}});
    it.psp.epLoc().ConsultarLocation("7");
    EXPECT_EQ(fake->sent[0].Header("x-correlationID: "), "fixo");
    EXPECT_EQ(fake->sent[1].Header("x-correlationID: "), "fixo");
    EXPECT_EQ(fake->sent[0].url, "https://sandbox.psp.test/api/jwt");
    EXPECT_EQ(fake->sent[1].url,
              "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2/loc/7?status_code=422");
}

TEST_F(PixItau, SandboxTokenHeaderNeverReachesTheLog)
{
    Itau it(ambTeste);
    it.pix.NivelLog = 4;
    std::vector<std::string> log;
    it.pix.QuandoGravarLog = [&](const std::string& l, bool&) { log.push_back(l); };
    ScriptWithToken({{200, kLoc}});
    ASSERT_TRUE(it.psp.epLoc().ConsultarLocation("7"));
    // Proves that the header was sent with the real token, so its absence from the log is due to
    // masking.
    ASSERT_EQ(fake->sent[1].Header("x-sandbox-token: "), "tok-1");
    bool shown = false;
    for (const auto& l : log) {
        EXPECT_EQ(l.find("tok-1"), std::string::npos) << l;
        // At least one line must show the masked header. Without this the test would also pass if
        // headers were not logged at all.
        shown = shown || l.find("x-sandbox-token: ***") != std::string::npos;
    }
    EXPECT_TRUE(shown);
    // log was declared after the client and is destroyed first, so the handler that refers to it
    // is removed while it still exists.
    it.pix.QuandoGravarLog = nullptr;
}

TEST_F(PixItau, TokenCases)
{
    const std::string url = "https://sandbox.psp.test/api/jwt";
    struct Case {
        const char* name;
        FakeAnswer answer;
        // Compared in full. A 200 without a usable token, blank text included, gives the short
        // message; other statuses name status, method and URL, and a failed connection adds its
        // reason. The 401 body does not appear.
        std::string error; // empty: authenticated
    } cases[] = {
        {"200 with token", {200, kToken}, ""},
        {"200 with empty token", {200, R"({"access_token":"  ","expires_in":300})"}, "Erro de Autenticação"},
        {"200 not json", {200, "ok"}, "Erro de Autenticação"},
        {"401",
         {401, R"({"error":"invalid_client"})", {}, "Unauthorized"},
         "Erro HTTP: 401, Metodo: POST, URL: " + url},
        {"500", {500, "", {}, "Internal Server Error"}, "Erro HTTP: 500, Metodo: POST, URL: " + url},
        {"refused", {0, "", {}, "", true}, "Erro HTTP: 0, Metodo: POST, URL: " + url + " - Connection refused"},
    };
    for (const auto& c : cases) {
        Itau it;
        std::vector<std::string> log;
        it.pix.QuandoGravarLog = [&](const std::string& l, bool&) { log.push_back(l); };
        // Queued directly and not through ScriptWithToken, because here the token answer is what
        // is being tested.
        fake->script.push_back(c.answer);
        if (c.error.empty()) {
            EXPECT_NO_THROW(it.psp.VerificarAutenticacao()) << c.name;
            EXPECT_TRUE(it.psp.Autenticado());
        } else {
            try {
                it.psp.VerificarAutenticacao();
                // Reached only if nothing was thrown, which would otherwise pass unnoticed.
                ADD_FAILURE() << c.name;
            } catch (const EACBrPixHttpException& e) {
                EXPECT_EQ(e.what(), c.error) << c.name;
                // The failure must also be the last thing logged, with the exception's class in
                // front of its message.
                EXPECT_EQ(log.back(), "EACBrPixHttpException: " + c.error);
            }
            EXPECT_FALSE(it.psp.Autenticado()) << c.name;
        }
        it.pix.QuandoGravarLog = nullptr;
    }
}

TEST_F(PixItau, TokenWithoutLifetimeGetsAShortOneAndSaysSo)
{
    // The clock is fixed so that the expiry can be compared with an exact time.
    rtl::TDateTime now = rtl::EncodeDateTime(2024, 1, 1, 10, 0, 0);
    rtl::SetClock([&] { return now; });
    Itau it;
    std::vector<std::string> log;
    it.pix.QuandoGravarLog = [&](const std::string& l, bool&) { log.push_back(l); };
    fake->script.push_back({200, R"({"access_token":"t"})"});
    it.psp.VerificarAutenticacao();
    // 300 seconds after 10:00:00 is 10:05:00.
    EXPECT_DOUBLE_EQ(it.psp.ValidadeToken(), rtl::EncodeDateTime(2024, 1, 1, 10, 5, 0));
    // The assumed lifetime has to be logged, as nothing in the answer accounts for it.
    EXPECT_NE(std::find(log.begin(), log.end(), "Token sem expires_in: validade assumida de 300 segundos"), log.end());
    it.pix.QuandoGravarLog = nullptr;
}

// ---- Certificate presentation

TEST_F(PixItau, CertificatePresentationByUrlAndEnvironment)
{
    struct Case {
        TACBrPixCDAmbienteLoc amb;
        const char* url;
        // True for production addresses except the first certificate request, which is made when
        // there is no certificate to show yet. The sandbox environments never present one.
        bool presents;
    } cases[] = {
        {ambProducao, "https://token.psp.test/as/token.oauth2", true},
        {ambProducao, "https://api.psp.test/pix_recebimentos/v2/loc", true},
        {ambProducao, "https://token.psp.test/seguranca/v1/certificado/renovacao", true},
        {ambProducao, "https://token.psp.test/seguranca/v1/certificado/solicitacao", false},
        {ambTeste, "https://sandbox.psp.test/api/jwt", false},
        {ambPreProducao, "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2/loc", false},
    };
    for (const auto& c : cases) {
        Itau it(c.amb);
        // Only the paths are checked, in the settings prepared for the request, so these files
        // need not exist.
        it.psp.SetArquivoCertificado("/certs/c.pem");
        it.psp.SetArquivoChavePrivada("/certs/k.pem");
        it.psp.ConfigurarHeaders("POST", c.url);
        // One side is negated: the name must be empty exactly when the case presents nothing. The
        // key follows the certificate, as one is no use without the other.
        EXPECT_EQ(it.psp.Http().SSL.CertificateFile.empty(), !c.presents) << c.url;
        EXPECT_EQ(it.psp.Http().SSL.PrivateKeyFile.empty(), !c.presents) << c.url;
        // A PFX goes with every request, the certificate request included.
        Itau withPfx(c.amb);
        withPfx.psp.SetArquivoPFX("/certs/c.pfx");
        withPfx.psp.SetSenhaPFX("pw");
        // Set as well to show which one wins: with a PFX present, the separate certificate file is
        // left out.
        withPfx.psp.SetArquivoCertificado("/certs/c.pem");
        withPfx.psp.ConfigurarHeaders("POST", c.url);
        EXPECT_EQ(withPfx.psp.Http().SSL.PFXFile, "/certs/c.pfx") << c.url;
        EXPECT_EQ(withPfx.psp.Http().SSL.KeyPassword, "pw");
        EXPECT_TRUE(withPfx.psp.Http().SSL.CertificateFile.empty());
    }
}

// ---- Mutual TLS against the stub

TEST(PixItauTls, StubSeesTheClientCertificateInEveryForm)
{
    Pki pki(TempDir("pki2"));
    StubPsp stub(pki);
    // Kept to be put back at the end, because this test changes settings that the whole process
    // shares.
    const TPixItauHosts savedHosts = PixItauHosts();
    const TPixHttpSettings savedHttp = PixHttpSettings();
    PixItauHosts() = {stub.Host(), stub.Host(), stub.Host()};
    PixHttpSettings().Transport = nullptr;
    PixHttpSettings().CABundle = pki.CaFile().string();

    const std::string pw = pki.password;
    struct Case {
        const char* name;
        std::function<void(TPixCDPSPItau&)> set;
        // The subject name that the stub reads from the certificate in the handshake. The chain
        // has its own certificate and key, so its name differs and a mix-up would show.
        const char* cn;
    } cases[] = {
        {"PEM files",
         [&](TPixCDPSPItau& p) {
             p.SetArquivoCertificado(pki.ClientCertFile().string());
             p.SetArquivoChavePrivada(pki.ClientKeyFile().string());
         },
         "client-direct"},
        {"PEM contents",
         [&](TPixCDPSPItau& p) {
             p.SetCertificado(ToPem(pki.client.get()));
             p.SetChavePrivada(KeyPem(pki.clientKey.get()));
         },
         "client-direct"},
        {"DER contents",
         [&](TPixCDPSPItau& p) {
             p.SetCertificado(ToDer(pki.client.get()));
             p.SetChavePrivada(KeyDer(pki.clientKey.get()));
         },
         "client-direct"},
        {"chain",
         [&](TPixCDPSPItau& p) {
             p.SetCertificado(pki.ChainPem());
             p.SetChavePrivada(KeyPem(pki.chainKey.get()));
         },
         "client-chain"},
        {"PFX file with password",
         [&](TPixCDPSPItau& p) {
             p.SetArquivoPFX(pki.PfxFile().string());
             p.SetSenhaPFX(pw);
         },
         "client-direct"},
        {"PFX contents",
         [&](TPixCDPSPItau& p) {
             p.SetPFX(pki.Pfx());
             p.SetSenhaPFX(pw);
         },
         "client-direct"},
        {"encrypted key with password",
         [&](TPixCDPSPItau& p) {
             p.SetCertificado(ToPem(pki.client.get()));
             p.SetChavePrivada(KeyPem(pki.clientKey.get(), pw));
             p.SetSenhaPFX(pw);
         },
         "client-direct"},
        {"nothing", [](TPixCDPSPItau&) {}, ""},
    };
    for (const auto& c : cases) {
        // Clears the recorded requests, so that index 0 is this case's token request.
        stub.ClearRequests();
        Itau it(ambProducao);
        c.set(it.psp);
        ASSERT_NO_THROW(ASSERT_TRUE(it.psp.epLoc().CriarLocation("TX"))) << c.name;
        const auto reqs = stub.Requests();
        ASSERT_EQ(reqs.size(), 2u) << c.name;
        EXPECT_EQ(reqs[0].path, "/as/token.oauth2");
        // Both requests must carry the certificate, not just the login. With nothing set the name
        // is empty and the stub still answers.
        EXPECT_EQ(reqs[0].clientCN, c.cn) << c.name;
        EXPECT_EQ(reqs[1].path, "/pix_recebimentos/v2/loc");
        EXPECT_EQ(reqs[1].clientCN, c.cn) << c.name;
        // The stub numbers its tokens and lives through all the cases, so the position in the
        // table gives the number: the chain, at index 3, gets tok-4. Adding or moving a case keeps
        // this right.
        EXPECT_EQ(reqs[1].Header("Authorization"), "Bearer tok-" + std::to_string(&c - cases + 1));
    }

    // The certificate request goes without the client certificate; the renewal carries it.
    stub.ClearRequests();
    Itau it(ambProducao);
    it.psp.SetArquivoCertificado(pki.ClientCertFile().string());
    it.psp.SetArquivoChavePrivada(pki.ClientKeyFile().string());
    EXPECT_EQ(it.psp.SolicitarCertificado("temp-token"),
              "-----BEGIN CERTIFICATE-----\nSTUB\n-----END CERTIFICATE-----\n");
    EXPECT_FALSE(it.psp.RenovarCertificado().empty());
    const auto reqs = stub.Requests();
    // The first certificate request uses the temporary token it is given and asks for no other.
    // The renewal needs a normal token, which adds one request before it.
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].path, "/seguranca/v1/certificado/solicitacao");
    EXPECT_EQ(reqs[0].clientCN, "");
    EXPECT_EQ(reqs[0].Header("Authorization"), "Bearer temp-token");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "text/plain");
    // A search limited to position 0 tests that the body starts with this marker.
    EXPECT_EQ(reqs[0].body.rfind("-----BEGIN CERTIFICATE REQUEST-----", 0), 0u);
    EXPECT_EQ(reqs[1].path, "/as/token.oauth2");
    EXPECT_EQ(reqs[2].path, "/seguranca/v1/certificado/renovacao");
    EXPECT_EQ(reqs[2].clientCN, "client-direct");
    // The eight cases above used tok-1 to tok-8, so this is the ninth token. A case added to the
    // table changes this number.
    EXPECT_EQ(reqs[2].Header("Authorization"), "Bearer tok-9");

    // A server whose certificate the CA did not sign is refused: no answer, no token.
    PixHttpSettings().CABundle.clear();
    // A new client is needed, as the one above already holds a token and might not connect again.
    Itau untrusted(ambProducao);
    EXPECT_THROW(untrusted.psp.VerificarAutenticacao(), EACBrPixHttpException);

    PixItauHosts() = savedHosts;
    PixHttpSettings() = savedHttp;
    fs::remove_all(pki.dir);
}

// ---- Certificate-signing request

TEST_F(PixItau, CsrVerifiesWithTheSubjectAndSha512)
{
    Pki pki(TempDir("pki3"));
    Itau it(ambProducao);
    it.psp.SetArquivoChavePrivada(pki.ClientKeyFile().string());
    const std::string csr = it.psp.GerarCertificadoCSR();
    // The buffer reads csr in place without copying it, so csr has to outlive it.
    BIO* b = BIO_new_mem_buf(csr.data(), static_cast<int>(csr.size()));
    X509_REQ* req = PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    ASSERT_NE(req, nullptr);
    // Borrowed from the request and released with it, so it must not be freed here or used after
    // X509_REQ_free.
    EVP_PKEY* pub = X509_REQ_get0_pubkey(req);
    // A signing request is signed with its own key. This proves that the client holds the private
    // key, and the next check that it is the configured one.
    EXPECT_EQ(X509_REQ_verify(req, pub), 1);
    EXPECT_EQ(EVP_PKEY_eq(pub, pki.clientKey.get()), 1);
    EXPECT_EQ(X509_REQ_get_signature_nid(req), NID_sha512WithRSAEncryption);
    char line[512];
    X509_NAME_oneline(X509_REQ_get_subject_name(req), line, sizeof line);
    // The whole subject is compared, order included. The CN is the client id, and the other parts
    // come from the recipient's data and the application name.
    EXPECT_STREQ(line, "/C=BR/ST=GO/L=Goiania/O=Frigorifico Teste/OU=Cobranca/CN=client-1");
    X509_REQ_free(req);

    // The key may come from the event when the PSP holds none.
    Itau fromEvent;
    fromEvent.psp.QuandoNecessitarCredenciais = [&](TACBrOpenSSLCredential tipo, std::string& r) {
        // The event must be asked for the private key and not for another credential.
        EXPECT_EQ(tipo, crePrivKey);
        r = KeyPem(pki.clientKey.get());
    };
    EXPECT_NO_THROW(fromEvent.psp.GerarCertificadoCSR());
    fs::remove_all(pki.dir);
}

TEST_F(PixItau, CsrMissingFieldTable)
{
    Pki pki(TempDir("pki4"));
    struct Case {
        const char* campo;
        // Each case blanks one property and leaves the others filled, so the error can only name
        // that one. A single space counts as blank.
        std::function<void(Itau&)> clear;
    } cases[] = {
        {"ClientID", [](Itau& i) { i.psp.SetClientID(" "); }},
        {"ACBrPixCD.Recebedor.Nome", [](Itau& i) { i.pix.Recebedor().SetNome(""); }},
        {"ACBrPixCD.Recebedor.Cidade", [](Itau& i) { i.pix.Recebedor().SetCidade(""); }},
        {"ACBrPixCD.Recebedor.UF", [](Itau& i) { i.pix.Recebedor().SetUF(""); }},
        {"ACBrPixCD.DadosAutomacao.NomeAplicacao", [](Itau& i) { i.pix.DadosAutomacao().NomeAplicacao = " "; }},
    };
    for (const auto& c : cases) {
        Itau it;
        // The key is present in each case, so that its absence cannot be the reason for the error.
        it.psp.SetChavePrivada(KeyPem(pki.clientKey.get()));
        c.clear(it);
        try {
            it.psp.GerarCertificadoCSR();
            ADD_FAILURE() << c.campo;
        } catch (const EACBrPSPException& e) {
            EXPECT_EQ(e.what(), std::string("Propriedade ") + c.campo + " não atribuida");
        }
    }
    // A PSP that belongs to no Pix component has no recipient to read the subject from, and must
    // raise an error instead of following a null pointer.
    TPixCDPSPItau lone;
    EXPECT_THROW(lone.GerarCertificadoCSR(), EACBrPixException);
    fs::remove_all(pki.dir);
}
