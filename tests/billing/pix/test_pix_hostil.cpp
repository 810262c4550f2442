// Bank 341's PIX client against a PSP on loopback HTTPS that answers what no PSP should:
// nesting deep enough to exhaust the stack of a recursive reader. Each answer is refused with
// a clear reason, and nothing crashes.
#include "pix_fixture.h"
#include "stub_psp.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pix;
using namespace pixtest;

namespace {

// Expected word for word in the problem's detail and, after a prefix, in the token error, so a
// change to the limit or the wording of the reader has to be made here too.
const std::string kProfundo = "JSON recusado: tem mais de 128 níveis de listas e objetos, um dentro do outro.";

// The brackets balance, as in "[[[]]]" for 3, so the text is valid JSON and its depth is the one
// reason left to refuse it.
std::string Aninhado(int niveis) { return std::string(size_t(niveis), '[') + std::string(size_t(niveis), ']'); }

class PixHostil : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hosts and HTTP settings are shared by the whole process, so they are copied before the
        // first change and put back in TearDown. Without that, later tests would call a stub that
        // is gone.
        savedHosts_ = PixItauHosts();
        savedHttp_ = PixHttpSettings();
        // The production and sandbox roles all point to the one stub, so no environment can reach
        // a real host.
        PixItauHosts() = {stub.Host(), stub.Host(), stub.Host()};
        // With no transport set in its place, the client makes real HTTPS requests to the stub.
        PixHttpSettings().Transport = nullptr;
        // The stub's certificate is signed by the test CA, which the client must be told about or
        // each handshake would fail.
        PixHttpSettings().CABundle = pki.CaFile().string();
    }
    void TearDown() override
    {
        PixItauHosts() = savedHosts_;
        PixHttpSettings() = savedHttp_;
        std::filesystem::remove_all(pki.dir);
    }

    // The location resource answers with this status and body (compressed, since the client
    // accepts it, unless its type is one the server leaves alone); the token is the stub's own.
    void LocationAnswers(int status, const std::string& body, const std::string& type = "application/json")
    {
        // The three values are captured by copy because the stub calls this function later, when
        // the arguments of LocationAnswers may be gone.
        stub.Override = [status, body, type](const httplib::Request& q, httplib::Response& r) {
            // Returning false leaves the request to the stub, which is how the token request
            // before the location still gets its normal answer.
            if (q.path.find("/loc") == std::string::npos) return false;
            r.status = status;
            r.set_content(body, type);
            return true;
        };
    }

    // Must stay above stub: members are built in order of declaration, and the stub is built from
    // this key material.
    Pki pki{TempDir("hostil")};
    StubPsp stub{pki};

private:
    TPixItauHosts savedHosts_;
    TPixHttpSettings savedHttp_;
};

// The error raised by a token request, empty when none was.
std::string ErroDoToken(Itau& it)
{
    // Only the HTTP exception is turned into text. One of another type leaves the function and
    // fails the test, so a wrong exception class is not taken for a refusal.
    try {
        it.psp.VerificarAutenticacao();
    } catch (const EACBrPixHttpException& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST_F(PixHostil, AnswersNestedTooDeepAreRefusedBeforeAnyReading)
{
    // One text for the token and location cases, far past the 128 levels allowed.
    const std::string fundo = Aninhado(100000);
    {
        SCOPED_TRACE("token");
        // The token and its lifetime are valid and come first. Only the extra member is too deep,
        // so accepting the answer would mean that the depth was not checked over the whole body.
        stub.tokenBody = R"({"access_token":"tok-x","expires_in":300,"extra":)" + fundo + "}";
        Itau it;
        EXPECT_EQ(ErroDoToken(it), "Erro de Autenticação: " + kProfundo);
        EXPECT_FALSE(it.psp.Autenticado());
        // The location cases below need a token the client accepts, so the nested answer must not
        // stay in place.
        stub.tokenBody.clear();
    }
    const struct {
        const char* nome;
        int status;
        std::string corpo;
        // A 201 that cannot be read gets the client's own title. The 400 gets the HTTP reason
        // phrase and not the title in its body, which shows that nothing is taken from a refused
        // body.
        std::string titulo;
    } casos[] = {
        {"location created", 201, R"({"id":1,"location":"pix.example.com/qr/v2/1","txid":)" + fundo + "}",
         "Resposta inválida do PSP"},
        {"error answer", 400, R"({"title":"Requisição inválida","detail":)" + fundo + "}", "Bad Request"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        LocationAnswers(c.status, c.corpo);
        Itau it;
        EXPECT_FALSE(it.psp.epLoc().CriarLocation("TX"));
        const TACBrPIXProblema& p = it.psp.epLoc().Problema;
        // The HTTP status is still reported, although the body was refused.
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.title, c.titulo);
        EXPECT_EQ(p.detail, kProfundo);
        // The first body carries id 1 before the deep member, so 0 shows that no part of a refused
        // answer was loaded.
        EXPECT_EQ(it.psp.epLoc().LocCompleta.id, 0);
    }
    // Nesting a PSP does send is read as before.
    LocationAnswers(404, R"({"title":"Não encontrada","status":404,"detail":"id 7","violacoes":[{"razao":"r"}]})");
    // This answer is three levels deep: an object in a list in the outer object.
    Itau it;
    EXPECT_FALSE(it.psp.epLoc().ConsultarLocation("7"));
    EXPECT_EQ(it.psp.epLoc().Problema.detail, "id 7");
    // An assertion that stops the test, since the next line reads the first element.
    ASSERT_EQ(it.psp.epLoc().Problema.violacoes.size(), 1u);
    EXPECT_EQ(it.psp.epLoc().Problema.violacoes[0].razao, "r");
}

TEST_F(PixHostil, AnswersLargerThanTheCapAreRefused)
{
    // Leaves the text of p open, to be filled with padding up to the size wanted.
    const std::string kLocation = R"({"id":1,"location":"pix.example.com/qr/v2/1","p":")";
    const auto resposta = [&](size_t tamanho) {
        // The 2 is for the closing quote and brace. The opening is 50 bytes, so a size of 1000
        // gives 50 + 948 + 2. A size below 52 would wrap around, as the subtraction is unsigned.
        return kLocation + std::string(tamanho - kLocation.size() - 2, ' ') + "\"}";
    };
    const char* kBruto = "application/octet-stream"; // sent as it is
    const struct {
        const char* nome;
        size_t limite; // 0: the default
        size_t tamanho;
        const char* tipo;
        // The compressed case is small on the wire, since it is nearly all spaces, so only a count
        // of the bytes as they are unpacked can refuse it. Its message differs from that of an
        // answer sent as it is.
        std::string erro; // in the problem's title; empty: accepted
    } casos[] = {
        {"default cap, one byte more", 0, kMaxRespostaPadrao + 1, kBruto, "the answer is larger than 67108864 bytes"},
        {"a cap of 1,000 bytes, at it", 1000, 1000, kBruto, ""},
        {"a cap of 1,000 bytes, one byte more", 1000, 1001, kBruto, "the answer is larger than 1000 bytes"},
        {"compressed, growing one byte past a cap of 1,000", 1000, 1001, "application/json",
         "Resposta descompactada maior que 1000 bytes: recusada"},
    };
    // Ties the 67108864 written out in the table to the constant: a new default stops the build
    // here instead of failing on a message.
    static_assert(kMaxRespostaPadrao == 64u << 20);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        LocationAnswers(201, resposta(c.tamanho), c.tipo);
        Itau it;
        EXPECT_EQ(it.psp.Http().MaxResponseBytes, kMaxRespostaPadrao);
        // Set on this client alone, after the line above has checked that a new client starts from
        // the default.
        if (c.limite) it.psp.Http().MaxResponseBytes = c.limite;
        EXPECT_EQ(it.psp.epLoc().CriarLocation("TX"), c.erro.empty());
        const TACBrPIXProblema& p = it.psp.epLoc().Problema;
        if (c.erro.empty()) {
            EXPECT_EQ(it.psp.epLoc().LocCompleta.id, 1);
            continue;
        }
        // The stub did answer 201, but an answer cut off by the cap counts as no HTTP answer, so
        // the status is 0.
        EXPECT_EQ(p.status, 0);
        // Only a part is compared, because the title may hold other text around the reason.
        EXPECT_NE(p.title.find(c.erro), std::string::npos) << p.title;
    }
}

TEST_F(PixHostil, NumbersOutsideTheirFieldAreRefusedNamingIt)
{
    const std::string kInt64 = "(aceito de -9223372036854775808 a 9223372036854775807)";
    const std::string kSegundos = "(aceito de 0 a 2147483647)";
    // This bound is itself excluded, while the two ranges above include both ends. The table
    // accepts 922337203685476.5 and refuses 1e15.
    const std::string kMoeda = "(aceito abaixo de 922337203685477 em valor absoluto)";
    // The value appears as the reader holds it. A text keeps its quotes, 2^63 keeps all its
    // digits, and -99999999999999999999 becomes -1e+20 because it only fits a floating-point
    // number.
    const auto erro = [](const std::string& campo, const std::string& valor, const std::string& faixa) {
        return "Valor fora da faixa no campo \"" + campo + "\": " + valor + " " + faixa;
    };
    const auto cob = [](const std::string& membros) { return R"({"txid":"T1","status":"ATIVA",)" + membros + "}"; };
    const struct {
        const char* nome;
        // Also chooses the client call below: "/loc" creates a location, and the other path
        // consults a charge.
        std::string recurso; // the path the answer comes from
        std::string corpo;
        std::string erro; // empty: read
    } casos[] = {
        {"location id 1e30", "/loc", R"({"id":1e30,"location":"l"})", erro("id", "1e+30", kInt64)},
        {"location id past 64 bits", "/loc", R"({"id":9223372036854775808,"location":"l"})",
         erro("id", "9223372036854775808", kInt64)},
        {"location id far past 64 bits", "/loc", R"({"id":-99999999999999999999,"location":"l"})",
         erro("id", "-1e+20", kInt64)},
        {"location id, largest", "/loc", R"({"id":9223372036854775807,"location":"l"})", ""},
        {"amount 1e30 as text", "/cob/T1", cob(R"("valor":{"original":"1e30"})"), erro("original", "\"1e30\"", kMoeda)},
        {"amount 1e15 as a number", "/cob/T1", cob(R"("valor":{"original":-1e15})"),
         erro("original", "-1e+15", kMoeda)},
        {"amount not a number", "/cob/T1", cob(R"("valor":{"original":"nan"})"), erro("original", "\"nan\"", kMoeda)},
        {"amount paid 1e30", "/cob/T1", cob(R"("pix":[{"endToEndId":"E1","valor":"1e30"}])"),
         erro("valor", "\"1e30\"", kMoeda)},
        {"amount, largest", "/cob/T1", cob(R"("valor":{"original":"922337203685476.5"})"), ""},
        {"expiracao 1e19", "/cob/T1", cob(R"("calendario":{"expiracao":1e19})"), erro("expiracao", "1e+19", kSegundos)},
        {"expiracao 2^31", "/cob/T1", cob(R"("calendario":{"expiracao":2147483648})"),
         erro("expiracao", "2147483648", kSegundos)},
        {"expiracao below zero", "/cob/T1", cob(R"("calendario":{"expiracao":-1})"),
         erro("expiracao", "-1", kSegundos)},
        {"expiracao 2^31 - 1", "/cob/T1", cob(R"("calendario":{"expiracao":2147483647})"), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Capturing by reference is enough here, as the requests for a case are made within its
        // own turn of the loop.
        stub.Override = [&](const httplib::Request& q, httplib::Response& r) {
            // Matches the end of the path, so the token request falls through to the stub. The
            // length is tested first because the subtraction would wrap around on a shorter path.
            if (q.path.size() < c.recurso.size() ||
                q.path.compare(q.path.size() - c.recurso.size(), std::string::npos, c.recurso) != 0)
                return false;
            // Consulting is a GET answered with 200, creating is a POST answered with 201.
            r.status = q.method == "GET" ? 200 : 201;
            r.set_content(c.corpo, "application/json");
            return true;
        };
        ItauCobranca it;
        const bool lido =
            c.recurso == "/loc" ? it.psp.epLoc().CriarLocation("TX") : it.psp.epCob.ConsultarCobrancaImediata("T1");
        const TACBrPIXProblema& p = c.recurso == "/loc" ? it.psp.epLoc().Problema : it.psp.epCob.Problema;
        EXPECT_EQ(lido, c.erro.empty());
        // Checked for accepted values as well, where the detail has to be empty.
        EXPECT_EQ(p.detail, c.erro);
        if (c.erro.empty()) continue;
        EXPECT_EQ(p.title, "Resposta inválida do PSP");
    }

    const struct {
        const char* validade;
        std::string erro; // empty: authenticated
    } tokens[] = {
        {"1e30", erro("expires_in", "1e+30", kSegundos)},
        {"18446744073709551616", erro("expires_in", "1.8446744073709552e+19", kSegundos)},
        {"2147483648", erro("expires_in", "2147483648", kSegundos)},
        {"-5", erro("expires_in", "-5", kSegundos)},
        {"\"1e30\"", ""}, // a text read as a whole number: 1
        {"2147483647", ""},
    };
    for (const auto& t : tokens) {
        SCOPED_TRACE(t.validade);
        // Drops the function left by the last case above, so that the stub answers with tokenBody.
        stub.Override = nullptr;
        stub.tokenBody = std::string(R"({"access_token":"tok-x","expires_in":)") + t.validade + "}";
        Itau it;
        EXPECT_EQ(ErroDoToken(it), t.erro.empty() ? "" : "Erro de Autenticação: " + t.erro);
        // Each body has a usable access_token, so a lifetime out of range is enough to leave the
        // client without authentication.
        EXPECT_EQ(it.psp.Autenticado(), t.erro.empty());
    }
}

// A server whose certificate is refused gives no HTTP status: the error names the reason.
TEST(PixTls, RefusedCertificatesAreNamedInTheTokenAndCertificateErrors)
{
    const TPixItauHosts savedHosts = PixItauHosts();
    const TPixHttpSettings savedHttp = PixHttpSettings();
    const struct {
        const char* nome;
        // Each certificate breaks one check only. The self-signed one names the right address but
        // has no known signer, and the other is signed by the test CA for a different host. Both
        // use the server's key, so the key never mismatches.
        std::function<Cert(Pki&)> certificado; // the server's, over its usual key
        const char* motivo;
    } casos[] = {
        {"self-signed",
         [](Pki& p) { return MakeCert("127.0.0.1", p.serverKey.get(), nullptr, nullptr, false, "IP:127.0.0.1"); },
         "SSL certificate problem: self-signed certificate"},
        {"another host's",
         [](Pki& p) {
             return MakeCert("outro.invalid", p.serverKey.get(), p.ca.get(), p.caKey.get(), false, "DNS:outro.invalid");
         },
         "SSL: no alternative certificate subject name matches target host name '127.0.0.1'"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Pki pki(TempDir("tls"));
        // Has to come before the stub is built, as the stub takes its certificate from here.
        pki.server = c.certificado(pki);
        StubPsp stub(pki);
        PixItauHosts() = {stub.Host(), stub.Host(), stub.Host()};
        PixHttpSettings().Transport = nullptr;
        PixHttpSettings().CABundle = pki.CaFile().string();
        const std::string base = "https://" + stub.Host();

        Itau sandbox;
        const std::string url = base + "/api/jwt";
        // The URL appears twice because the client's own prefix is followed by the transport's
        // message, which names the request again.
        EXPECT_EQ(ErroDoToken(sandbox),
                  "Erro HTTP: 0, Metodo: POST, URL: " + url + " - POST " + url + " failed: " + c.motivo);
        EXPECT_FALSE(sandbox.psp.Autenticado());

        Itau producao(ambProducao);
        // The certificate request sends a signing request made with this key, so without it the
        // call would fail before reaching the network.
        producao.psp.SetArquivoChavePrivada(pki.ClientKeyFile().string());
        const std::string certificado = base + "/seguranca/v1/certificado/solicitacao";
        try {
            producao.psp.SolicitarCertificado("temp");
            ADD_FAILURE();
        } catch (const EACBrPixHttpException& e) {
            EXPECT_EQ(std::string(e.what()), "Erro HTTP: 0, Metodo: POST, URL: " + certificado + " - POST " +
                                                 certificado + " failed: " + c.motivo);
        }
        // The handshake fails before any HTTP is sent, so neither the credentials nor the signing
        // request reached the server.
        EXPECT_TRUE(stub.Requests().empty());
        std::filesystem::remove_all(pki.dir);
    }
    PixItauHosts() = savedHosts;
    PixHttpSettings() = savedHttp;
}
