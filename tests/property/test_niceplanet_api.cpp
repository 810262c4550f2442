// The monitoring-service client: settings and resources from the host's integration tables,
// authentication, transport over http and https, the integration log, the farmer and
// property look-ups and the monitoring request with its consultation.
#include "last_message.h"
#include "niceplanet_fixture.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace niceplanet_test;
using stubs::NicePlanetStub;
using Json = nlohmann::ordered_json;

namespace {

const std::string kCar1 = "PA-1506138-1A2B3C4D5E6F47A8B9C0D1E2F3A4B5C6"; // property 1: 8801, farmer 5501
// What the client reports and logs of an authentication: address and domain, but not the password,
// although the body on the wire does carry it.
const std::string kEnvioAutenticacao =
    std::string(R"({"email":")") + NicePlanetStub::kEmail + R"(","dominio":")" + NicePlanetStub::kDominio + R"("})";

// The object the client puts in place of an answer when the transport fails. The ordered JSON type
// keeps status before message, which matters because the tests compare whole strings.
std::string Falha(const std::string& mensagem) { return Json{{"status", "error"}, {"message", mensagem}}.dump(); }

// A reply whose connection is dropped; the cases that use it expect "transfer closed" in the
// message.
NicePlanetStub::Reply Queda()
{
    NicePlanetStub::Reply r;
    r.drop = true;
    r.body = "[]";
    return r;
}

// ---- unit routines

TEST(NicePlanetRoutines, PositionsCutsDatesAndErrorObjects)
{
    // Positions count from 1 and 0 means not found: the last brace of "a}b}c" is at index 3, so 4
    // is returned.
    EXPECT_EQ(UltimaPosicao("a}b}c", "}"), 4);
    EXPECT_EQ(UltimaPosicao("abc", "}"), 0);
    EXPECT_EQ(UltimaPosicao("", "}"), 0);

    // Everything after the last closing brace is cut, be it a line break or a notice appended by
    // the server. A text without a brace gives an empty string, not the text itself.
    EXPECT_EQ(CopiaAteUltimaChave("{\"a\":{\"b\":1}}\r\n"), "{\"a\":{\"b\":1}}");
    EXPECT_EQ(CopiaAteUltimaChave("{\"insert_id\":7}<br>Notice: x"), "{\"insert_id\":7}");
    EXPECT_EQ(CopiaAteUltimaChave("sem chave"), "");
    EXPECT_EQ(CopiaAteUltimaChave(""), "");

    const std::pair<const char*, const char*> datas[] = {
        {"", ""},
        {"   ", ""},
        {"2023-04-05", "05/04/2023"},
        {"2023-04-05 13:45:10", "05/04/2023 13:45:10"},
        {"2023-04-05 13:45:10.123", "05/04/2023 13:45:10"},
        {"2023-04-05T10:00:00", "05/04/2023T10:00:00"},
    };
    // The date part is turned round and a time after it is kept; fractions of a second are
    // dropped, and a T separator stays where it was. Text of blanks only gives an empty result.
    for (const auto& [entrada, saida] : datas) EXPECT_EQ(FormataDataJSON(entrada), saida) << entrada;

    // Whatever the text holds, the error object stays valid JSON with the text intact.
    for (const std::string& texto : {std::string("simples"), std::string("aspas \" e barra \\ e / fim"),
                                     std::string("linha\r\nnova\tcom\x01controle"), std::string("Não há ação")}) {
        // Checked by parsing the result back, so any valid escaping passes as long as quotes,
        // backslashes, line breaks and control bytes return unchanged.
        const std::string erro = JsonErro(texto);
        const Json lido = Json::parse(erro);
        ASSERT_TRUE(lido.is_object()) << erro;
        EXPECT_EQ(lido.size(), 1u);
        EXPECT_EQ(lido["Erro"], texto) << erro;
    }
    EXPECT_EQ(JsonErro("JSON de Envio está vazio."), "{\"Erro\":\"JSON de Envio está vazio.\"}");
}

// ---- authentication and log

TEST_F(NicePlanetTest, AuthenticationLogsTheCallWithoutPasswordOrToken)
{
    tNicePlanetAPI api(*database);
    // The two arguments come back in the log in two forms: "PEC 123" as the key and "PEC - 123" as
    // the identifier.
    const TAutenticacao a = api.autenticacao("123", "PEC");
    EXPECT_EQ(a.status, "Autenticado");
    EXPECT_EQ(a.token, NicePlanetStub::kToken);
    EXPECT_EQ(a.smessage, "");
    EXPECT_EQ(a.jsonEnviado, kEnvioAutenticacao);
    // The token is handed out in its own member and taken out of the recorded answer; the other
    // members stay.
    EXPECT_EQ(a.jsonRetorno, R"({"status":"success","validade":3600})");

    const auto pedidos = stub.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].path, "/autenticacao");
    EXPECT_EQ(pedidos[0].contentType, "application/json");
    EXPECT_FALSE(pedidos[0].token.has_value());
    // The password is expected here, in the body actually sent, and nowhere in the result or the
    // log.
    EXPECT_EQ(pedidos[0].body, std::string(R"({"email":")") + NicePlanetStub::kEmail + R"(","senha":")" +
                                   NicePlanetStub::kSenha + R"(","dominio":"vorda"})");

    // Log() leaves out the plain-http warning rows, which Log(true) includes. So one row is
    // expected although this client talks http.
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    // 1 is the id of the authentication's row in the resource table; the log refers to resources
    // by that id.
    EXPECT_EQ(log[0].recurso, 1);
    EXPECT_EQ(log[0].chave, "PEC 123");
    EXPECT_EQ(log[0].identificador, "PEC - 123");
    EXPECT_EQ(log[0].situacao, "Executada");
    EXPECT_EQ(log[0].envio, a.jsonEnviado);
    EXPECT_EQ(log[0].retorno, a.jsonRetorno);
    EXPECT_EQ(log[0].mensagem, "");
    EsperaLogSemSegredos();
}

TEST_F(NicePlanetTest, FailedAuthenticationsCarryTheirMessage)
{
    // prepara changes the settings or the stub after the set-up and before the client is created;
    // confere then judges the message alone, as the loop checks what the cases have in common.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::function<void(const std::string& smessage)> confere;
    };
    // The lambdas capture the fixture, not its contents: the loop renews the database and the stub
    // between cases, and they reach the current ones through this.
    const Caso casos[] = {
        {"wrong password", [this] { Sql("UPDATE vorda_mat.integracao_api SET senha = 'errada'"); },
         [](const std::string& m) { EXPECT_EQ(m, "Usuário ou senha inválidos."); }},
        {"unreachable port",
         [this] { Sql("UPDATE vorda_mat.integracao_api SET url = '" + stubs::UnreachableUrl("/api") + "'"); },
         [](const std::string& m) {
             EXPECT_NE(m.find("POST http://127.0.0.1:"), std::string::npos) << m;
             EXPECT_NE(m.find("failed"), std::string::npos) << m;
         }},
        {"401 answer",
         [this] {
             // The body of an error status is not used; the message is the HTTP status line.
             stub.On("POST", "/autenticacao", {401, R"({"message":"corpo descartado"})"});
         },
         [](const std::string& m) { EXPECT_EQ(m, "HTTP/1.1 401 Unauthorized"); }},
        {"neither token nor message", [this] { stub.On("POST", "/autenticacao", "{}"); },
         [](const std::string& m) { EXPECT_EQ(m, "Falha na autenticação: o serviço não retornou o token."); }},
        {"token of another type", [this] { stub.On("POST", "/autenticacao", R"({"X-Token":12345})"); },
         [](const std::string& m) { EXPECT_NE(m.find("\"X-Token\""), std::string::npos) << m; }},
        {"100,000 nested arrays beside the token",
         [this] {
             // The answer is valid JSON with a good token, but its depth goes far beyond the limit
             // of 128 levels. It must be refused as a whole, without taking the token and without
             // letting it slip into the log.
             const std::string fundo = std::string(100000, '[') + std::string(100000, ']');
             stub.On("POST", "/autenticacao",
                     std::string(R"({"X-Token":")") + NicePlanetStub::kToken + R"(","lixo":)" + fundo + "}");
         },
         [this](const std::string& m) {
             EXPECT_EQ(m, "JSON recusado: tem mais de 128 níveis de listas e objetos, um dentro do outro.");
             EsperaLogSemSegredos();
         }},
        {"not JSON",
         [this] {
             // The status is 200, so the failure comes from reading the body, and the message
             // quotes that body.
             stub.On("POST", "/autenticacao", NicePlanetStub::Reply{200, "<html>erro</html>", "text/html"});
         },
         [](const std::string& m) { EXPECT_EQ(m, "O retorno do serviço não é um JSON válido: <html>erro</html>"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Run by hand to give the case a fresh database, log and stub. The framework's own SetUp
        // is undone by the first TearDown, and its final TearDown matches the last SetUp here.
        TearDown();
        SetUp();
        c.prepara();
        tNicePlanetAPI api(*database);
        const TAutenticacao a = api.autenticacao("77", "OC");
        EXPECT_EQ(a.token, "");
        EXPECT_EQ(a.status, "");
        c.confere(a.smessage);
        // What was sent is reported even when the call failed, again without the password.
        EXPECT_EQ(a.jsonEnviado, kEnvioAutenticacao);
        const auto log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].chave, "OC 77");
        EXPECT_EQ(log[0].identificador, "OC - 77");
        EXPECT_EQ(log[0].situacao, "Falha na Execução");
        // The caller and the log get the same message, so a failure seen on screen can be found in
        // the log.
        EXPECT_EQ(log[0].mensagem, a.smessage);
        EXPECT_EQ(log[0].retorno, a.jsonRetorno);
    }
    // An answer that is no JSON is logged as it came.
    EXPECT_EQ(Log()[0].retorno, "<html>erro</html>");
}

TEST_F(NicePlanetTest, AnswersLargerThanTheCapAreRefused)
{
    // A token answer of exactly the cap's size, padded inside a string.
    const auto resposta = [](size_t tamanho) {
        // The filler is the wanted size less the opening part and the two closing characters, so
        // the whole is exact to the byte. The subtraction is unsigned, so the size must be at
        // least the opening part plus 2.
        const std::string inicio = std::string(R"({"X-Token":")") + NicePlanetStub::kToken + R"(","p":")";
        return inicio + std::string(tamanho - inicio.size() - 2, 'a') + "\"}";
    };
    // The cases sit right on the boundary: an answer as large as the cap passes and one byte more
    // is refused.
    const struct {
        const char* nome;
        size_t limite; // 0: the default
        size_t tamanho;
        bool autentica;
    } casos[] = {
        {"default cap, one byte more", 0, tNicePlanetAPI::kMaxRespostaPadrao + 1, false},
        {"a cap of 100 bytes, at it", 100, 100, true},
        {"a cap of 100 bytes, one byte more", 100, 101, false},
    };
    // 64 shifted left by 20 is 67,108,864 bytes. The fixed check makes a change of the default
    // show up at compile time.
    static_assert(tNicePlanetAPI::kMaxRespostaPadrao == 64u << 20);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        stub.On("POST", "/autenticacao", resposta(c.tamanho));
        tNicePlanetAPI api(*database);
        EXPECT_EQ(api.MaxResponseBytes, tNicePlanetAPI::kMaxRespostaPadrao);
        // The cap belongs to the client object and must be set before the call; a new client
        // starts again with the default.
        if (c.limite) api.MaxResponseBytes = c.limite;
        const TAutenticacao a = api.autenticacao("9", "OC");
        EXPECT_EQ(a.token.empty(), !c.autentica);
        if (!c.autentica) {
            // The refused cases are one byte over, so the size less 1 is the cap named in the
            // message: 101 gives 100.
            EXPECT_NE(a.smessage.find("the answer is larger than " + std::to_string(c.tamanho - 1) + " bytes"),
                      std::string::npos)
                << a.smessage;
        }
    }
}

TEST_F(NicePlanetTest, TransportFailureAnswerIsTheErrorObject)
{
    Sql("UPDATE vorda_mat.integracao_api SET url = '" + stubs::UnreachableUrl("/api") + "'");
    tNicePlanetAPI api(*database);
    const TAutenticacao a = api.autenticacao("1", "OC");
    // With no answer to record, the client supplies the error object, and its message equals the
    // one returned to the caller.
    EXPECT_EQ(a.jsonRetorno, Falha(a.smessage));

    stub.On("POST", "/autenticacao", {401, R"({"message":"corpo descartado"})"});
    // Points the settings back at the stub, since the first half left an unreachable address in
    // them. A new client follows, so the test does not depend on when a client reads its settings.
    ConfigureIntegration("Data_Base", stub);
    tNicePlanetAPI outra(*database);
    EXPECT_EQ(outra.autenticacao("1", "OC").jsonRetorno, Falha("HTTP/1.1 401 Unauthorized"));
}

TEST_F(NicePlanetTest, HttpsIsVerifiedWithTheTestCaAndRefusedWithoutIt)
{
    // A second stub that speaks https; the fixture's own stays idle in this test.
    NicePlanetStub https(true);
    ConfigureIntegration("Data_Base", https);
    {
        // The first client is gone before the shared TLS settings change, so the two halves cannot
        // mix.
        tNicePlanetAPI api(*database);
        const TAutenticacao a = api.autenticacao("1", "OC");
        EXPECT_EQ(a.token, "") << "a server the system does not trust";
        EXPECT_NE(a.smessage.find("https://127.0.0.1:"), std::string::npos) << a.smessage;
        // The connection is refused before any request is sent, so the password has not left the
        // client.
        EXPECT_TRUE(https.Requests().empty());
    }
    // These settings are reached through the class and not through one client, so they must be set
    // before the second client makes its call.
    tNicePlanetAPI::DefaultTls().caBundle = https.CaFile();
    tNicePlanetAPI api(*database);
    const TAutenticacao a = api.autenticacao("2", "OC");
    EXPECT_EQ(a.token, NicePlanetStub::kToken) << a.smessage;
    ASSERT_EQ(https.Requests().size(), 1u);
    // Over https no warning is written.
    for (const LogRow& r : Log(true)) EXPECT_NE(r.situacao, "Aviso");
    EsperaLogSemSegredos();
}

TEST_F(NicePlanetTest, PlainHttpWritesOneWarningPerClient)
{
    {
        // Two calls by the same client, then one by another: 1 warning and 2 calls, plus 1 warning
        // and 1 call, make the 5 rows below.
        tNicePlanetAPI api(*database);
        api.autenticacao("1", "OC");
        api.autenticacao("2", "OC");
    }
    tNicePlanetAPI outra(*database);
    outra.autenticacao("3", "PEC");

    const auto log = Log(true);
    ASSERT_EQ(log.size(), 5u);
    const std::vector<std::string> situacoes = {"Aviso", "Executada", "Executada", "Aviso", "Executada"};
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].situacao, situacoes[i]) << i;
    // A warning is written ahead of the row of the call that caused it and carries that call's key
    // and resource.
    EXPECT_EQ(log[0].chave, "OC 1");
    EXPECT_EQ(log[0].recurso, 1);
    EXPECT_NE(log[0].mensagem.find("http sem criptografia"), std::string::npos) << log[0].mensagem;
    EXPECT_EQ(log[3].chave, "PEC 3");
    EsperaLogSemSegredos();
}

TEST_F(NicePlanetTest, EachClientWritesThroughItsOwnLog)
{
    // Held by pointer so that it can be destroyed while the second client is alive. If both wrote
    // through one shared log, the second call would be left without it.
    auto primeiro = std::make_unique<tNicePlanetAPI>(*database);
    tNicePlanetAPI segundo(*database);
    primeiro->autenticacao("1", "OC");
    primeiro.reset();
    EXPECT_EQ(segundo.autenticacao("2", "OC").status, "Autenticado");
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(NicePlanetTest, MultipartFormCarriesTheFieldsInOrderAndTheFile)
{
    // The process id in the name keeps test runs at the same time from sharing a folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("niceplanet_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto arquivo = pasta / "Certidão CAR.pdf";
    // The explicit length takes the NUL byte into the file; otherwise the text would end there.
    // The stream is a temporary, so the file is closed and complete before the upload reads it.
    std::ofstream(arquivo, std::ios::binary) << std::string("%PDF-1.4\0binário", 16);
    stub.On("POST", "/pecuarista/files/novo", R"({"insert_id":41,"url":"http:\/\/x\/41.pdf"})");

    // Six members go in and five parts come out: "file" is read from disk, and "FILE" in capitals
    // is not sent. The ordered type matters because the test checks the order of the fields.
    const Json corpo = {{"idPecuarista", "5501"},  {"file", arquivo.string()}, {"tipo", 3},
                        {"descricao", "Certidão"}, {"FILE", "ignorado"},       {"ativo", true}};
    tNicePlanetAPI api(*database);
    std::string retorno;
    const TArquivo a = api.inserirArquivoPecuarista("12", corpo.dump(), retorno);
    // Removed before the checks, so a failed assertion leaves no folder behind.
    std::filesystem::remove_all(pasta);
    EXPECT_EQ(a.status, "");
    // The answer holds insert_id as a number, and the client returns it as text.
    EXPECT_EQ(a.idArquivo, "41");

    const auto pedidos = stub.Requests("POST", "/pecuarista/files/novo");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u) << pedidos[0].contentType;
    EXPECT_EQ(pedidos[0].token, NicePlanetStub::kToken);
    const auto& partes = pedidos[0].parts;
    // A fatal check, because the lines below index up to part 4.
    ASSERT_EQ(partes.size(), 5u);
    const std::pair<const char*, const char*> campos[] = {
        {"idPecuarista", "5501"}, {"tipo", "3"}, {"descricao", "Certidão"}, {"ativo", "true"}};
    // The plain fields keep their order in the body. The number 3 and the boolean are sent as the
    // texts "3" and "true".
    for (size_t i = 0; i < std::size(campos); ++i) {
        EXPECT_EQ(partes[i].name, campos[i].first);
        EXPECT_EQ(partes[i].value, campos[i].second);
        EXPECT_FALSE(partes[i].IsFile());
    }
    // The file comes last although it was the second member of the body. Only its name is sent,
    // without the folder, and the extension .pdf gives the content type.
    EXPECT_EQ(partes[4].name, "file");
    EXPECT_EQ(partes[4].fileName, "Certidão CAR.pdf");
    EXPECT_EQ(partes[4].contentType, "application/pdf");
    EXPECT_EQ(partes[4].value, std::string("%PDF-1.4\0binário", 16));
}

// ---- resources

TEST_F(NicePlanetTest, ResourcesComeFromThePrincipalIntegration)
{
    // The parameters name integration 1, whose principal 7 owns the resources and holds the
    // address and credentials that work.
    Sql("INSERT INTO vorda_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, dominio)"
        " SELECT 7, 'SMGEO PRINCIPAL', url, usuario, senha, dominio FROM vorda_mat.integracao_api"
        " WHERE id_integracao_api = 1");
    // Must run after the copy above, or integration 7 would inherit the broken address. With wrong
    // credentials and an unreachable address in row 1, the authentication can succeed only through
    // the principal.
    Sql("UPDATE vorda_mat.integracao_api SET url = '" + stubs::UnreachableUrl("/api") +
        "', usuario = 'filial', senha = 'outra', id_integracao_api_principal = 7 WHERE id_integracao_api = 1");
    // Row 1 keeps no resources of its own, so the look-up of the resource has to go through the
    // principal as well.
    Sql("UPDATE vorda_mat.integracao_recurso SET id_integracao_api = 7");

    tNicePlanetAPI api(*database);
    const TAutenticacao a = api.autenticacao("1", "OC");
    EXPECT_EQ(a.token, NicePlanetStub::kToken) << a.smessage;
    EXPECT_EQ(a.jsonEnviado, kEnvioAutenticacao);
    EXPECT_EQ(stub.Requests().size(), 1u);
}

TEST_F(NicePlanetTest, ResourceNamesIgnoreCaseAndSurroundingBlanks)
{
    // Both differences at once: blanks around the name and mixed case inside it. The row keeps its
    // id, so the log still has to name resource 1.
    Sql("UPDATE vorda_mat.integracao_recurso SET nome_recurso = '  AutenTICACAO  ' WHERE id_integracao_recurso = 1");
    tNicePlanetAPI api(*database);
    EXPECT_EQ(api.autenticacao("1", "OC").status, "Autenticado");
    EXPECT_EQ(Log().at(0).recurso, 1);
}

TEST_F(NicePlanetTest, UnconfiguredResourceIsNamedInTheError)
{
    // Only this resource is taken away, so the authentication still works and the error arises at
    // the second step.
    Sql("DELETE FROM vorda_mat.integracao_recurso WHERE nome_recurso = 'pecuarista'");
    tNicePlanetAPI api(*database);
    try {
        api.listarPecuarista("123.456.789-09", "1");
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        // Compared letter by letter, so the spelling in the client's text and the one here have to
        // change together.
        EXPECT_STREQ(e.what(), "Recurso pecuarista não parametrizado na VelmarixAPI! Por farvor verifique");
    }
    // Only the authentication was sent.
    EXPECT_EQ(stub.Requests().size(), 1u);
}

TEST_F(NicePlanetTest, WithoutTheIntegrationNothingIsSentAndTheFailureIsLogged)
{
    Sql("DELETE FROM vorda_mat.integracao_api");
    tNicePlanetAPI api(*database);
    const TAutenticacao a = api.autenticacao("5", "OC");
    EXPECT_EQ(a.token, "");
    // Any text will do; what counts is that the caller is told something.
    EXPECT_NE(a.smessage, "");
    EXPECT_TRUE(stub.Requests().empty());
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    // With no resource found there is no id to log, so the row is written with 0 instead of being
    // left out.
    EXPECT_EQ(log[0].recurso, 0);
    EXPECT_EQ(log[0].situacao, "Falha na Execução");
}

// ---- farmer look-ups

TEST_F(NicePlanetTest, FarmerLookUpReadsEveryAnswerShape)
{
    // The number goes into the body in this formatted form and is repeated in the status text of a
    // failed look-up.
    const std::string cpf = "123.456.789-09";
    const std::string corpo = R"({"cpf":"123.456.789-09"})";
    // A case ends in one of two ways: a result with its log row, or an error raised to the caller.
    // When erro is filled, the other expectations are not looked at.
    struct Caso {
        const char* nome;
        NicePlanetStub::Reply resposta;
        const char* id;
        std::string status;   // expected result status
        const char* situacao; // log outcome
        const char* mensagem; // log message
        const char* erro;     // the error raised instead, when not empty
    };
    // A refusal or an HTTP error goes into the result's status and leaves the log message empty,
    // while a bare "false" does the opposite. Of several farmers the first is taken, so 5501 wins
    // over 9. An answer that cannot be read as a list with a farmer raises an error.
    const Caso casos[] = {
        {"found",
         {200, R"([{"id":"5501","status":"Ativo"},{"id":"9","status":"x"}])"},
         "5501",
         "Ativo",
         "Executada",
         "",
         ""},
        {"bare false", {200, "false"}, "", "", "Falha na Execução", "Pecuarista não localizado!", ""},
        {"false in capitals", {200, "FALSE"}, "", "", "Falha na Execução", "Pecuarista não localizado!", ""},
        {"refusal object",
         {200, R"({"error":true,"message":"CPF inválido"})"},
         "",
         "Listar Pecuarista - CPF inválido - CPF: " + cpf,
         "Falha na Execução",
         "",
         ""},
        {"error status",
         {500, "pane"},
         "",
         "Listar Pecuarista - HTTP/1.1 500 Internal Server Error - CPF: " + cpf,
         "Falha na Execução",
         "",
         ""},
        {"empty array", {200, "[]"}, "", "", "", "", "O serviço retornou uma lista vazia."},
        {"trailing text", {200, R"([{"id":"5501"}] aviso)"}, "", "", "", "", "não é um JSON válido"},
        {"empty body", {200, ""}, "", "", "", "", "O serviço não retornou conteúdo."},
        {"id of another type", {200, R"([{"id":5501}])"}, "", "", "", "", "\"id\" é número"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        stub.On("POST", "/pecuarista", c.resposta);
        tNicePlanetAPI api(*database);
        // Tests the first character: an empty text starts with its terminator, which counts as
        // false, so the case expects a normal result.
        if (*c.erro) {
            try {
                api.listarPecuarista(cpf, "1");
                ADD_FAILURE() << "no error";
            } catch (const rtl::Exception& e) {
                // Part of the message is enough, since the errors may also quote the answer or its
                // position.
                EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
            }
            continue;
        }
        const TPecuarista p = api.listarPecuarista(cpf, "1");
        EXPECT_EQ(p.idPecuarista, c.id);
        EXPECT_EQ(p.status, c.status);
        const auto pedidos = stub.Requests("POST", "/pecuarista");
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].body, corpo);
        EXPECT_EQ(pedidos[0].token, NicePlanetStub::kToken);
        const auto log = Log();
        // Row 0 is the authentication that the look-up does first; row 1 is the look-up itself.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].recurso, 15);
        EXPECT_EQ(log[1].chave, "OC 1");
        EXPECT_EQ(log[1].identificador, "Ordem Compra Gado - 1");
        EXPECT_EQ(log[1].envio, corpo);
        EXPECT_EQ(log[1].situacao, c.situacao);
        EXPECT_EQ(log[1].mensagem, c.mensagem);
    }
}

TEST_F(NicePlanetTest, FarmerLookUpWithoutTaxNumberOrToken)
{
    tNicePlanetAPI api(*database);
    // The check comes before the authentication, so an empty number costs no request and leaves no
    // log row.
    EXPECT_EQ(api.listarPecuarista("", "1").status, "CPF não Informado");
    EXPECT_TRUE(stub.Requests().empty());
    EXPECT_TRUE(Log().empty());

    Sql("UPDATE vorda_mat.integracao_api SET senha = 'errada'");
    tNicePlanetAPI outra(*database);
    const TPecuarista p = outra.listarPecuarista("123.456.789-09", "1");
    EXPECT_EQ(p.idPecuarista, "");
    // A failed authentication ends the look-up, and its message becomes the farmer's status.
    EXPECT_EQ(p.status, "Usuário ou senha inválidos.");
    EXPECT_EQ(Log().size(), 1u) << "only the authentication's row";
}

TEST_F(NicePlanetTest, OfflineFarmerLookUpUsesTheOrderOwnerThenThePropertyEntity)
{
    tNicePlanetAPI api(*database);
    // The first argument is the order and the second the property. Property 6 has no known farmer,
    // as the call with order 0 below shows, so 5501 can only come from the order.
    EXPECT_EQ(api.listarPecuaristaOffline("1", "6").idPecuarista, "5501") << "the order's owner";
    EXPECT_EQ(api.listarPecuaristaOffline("0", "4").idPecuarista, "5502") << "the property's entity";
    const TPecuarista nenhum = api.listarPecuaristaOffline("0", "6");
    EXPECT_EQ(nenhum.idPecuarista, "");
    EXPECT_EQ(nenhum.status, "Pecuarista não encontrado para este domínio!");
    // The order number is converted to an integer, so a text that is no number raises an error
    // instead of counting as "no order".
    EXPECT_THROW(api.listarPecuaristaOffline("um", "6"), rtl::EConvertError);
    // The answers come from the host's own tables; the service is not called even when nothing is
    // found.
    EXPECT_TRUE(stub.Requests().empty());
}

// ---- property look-ups

TEST_F(NicePlanetTest, PropertyLookUpFindsTheFarmerByItsFormattedTaxNumber)
{
    // The stored form on the left, the sent form on the right. 11 digits are written as 3.3.3-2
    // and 14 digits as 2.3.3/4-2; punctuated numbers keep their form, and blanks around them go
    // away.
    const struct {
        const char* guardado;
        const char* enviado;
    } numeros[] = {
        {"123.456.789-09", "123.456.789-09"},
        {"12345678909", "123.456.789-09"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"11222333000181", "11.222.333/0001-81"},
        {"  11222333000181  ", "11.222.333/0001-81"},
        {" 123.456.789-09 ", "123.456.789-09"},
    };
    for (const auto& n : numeros) {
        SCOPED_TRACE(n.guardado);
        TearDown();
        SetUp();
        Sql(std::string("UPDATE vorda_pec.pecuarista SET cpf_cnpj = '") + n.guardado + "' WHERE id_entidade = 1001");
        stub.On("POST", "/propriedade", R"([{"id":"8801","status":"Ativa"}])");
        stub.On("POST", "/pecuarista", R"([{"id":"5501","status":"Ativo"}])");
        tNicePlanetAPI api(*database);
        // The empty last argument stands for "no token yet", so the property look-up authenticates
        // on its own.
        const TPropriedade p = api.listarPropriedade(kCar1, "1", "");
        EXPECT_EQ(p.idPropriedade, "8801");
        EXPECT_EQ(p.status, "Ativa");
        EXPECT_EQ(p.pecuarista.idPecuarista, "5501");
        EXPECT_EQ(p.pecuarista.status, "Ativo");
        EXPECT_EQ(stub.Requests("POST", "/propriedade").at(0).body, R"({"car":")" + kCar1 + R"("})");
        // The member is called cpf for the 14-digit numbers as well.
        EXPECT_EQ(stub.Requests("POST", "/pecuarista").at(0).body, std::string(R"({"cpf":")") + n.enviado + "\"}");
        // The links are asked for only when the tax number finds no farmer.
        EXPECT_TRUE(stub.Requests("GET", "/vinculos/8801").empty());
        const auto log = Log();
        // Property: authentication and request; farmer: authentication and request.
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[1].recurso, 16);
        EXPECT_EQ(log[1].situacao, "Executada");
        EXPECT_EQ(log[1].retorno, R"([{"id":"8801","status":"Ativa"}])");
        EXPECT_EQ(log[3].recurso, 15);
    }
}

TEST_F(NicePlanetTest, PropertyLookUpGivenATokenDoesNotAuthenticateForItself)
{
    stub.On("POST", "/propriedade", R"([{"id":"8801","status":"Ativa"}])");
    stub.On("POST", "/pecuarista", R"([{"id":"5501","status":"Ativo"}])");
    tNicePlanetAPI api(*database);
    // With the token passed in, one of the two authentications seen in the test above falls away;
    // the farmer look-up still makes its own.
    api.listarPropriedade(kCar1, "1", NicePlanetStub::kToken);
    // Only the farmer look-up authenticates.
    EXPECT_EQ(stub.Requests("POST", "/autenticacao").size(), 1u);
}

TEST_F(NicePlanetTest, PropertyNotFoundIsRaisedWithWhatWasSent)
{
    // The service says "not found" with a bare false, not with an empty list or an error status.
    stub.On("POST", "/propriedade", "false");
    tNicePlanetAPI api(*database);
    try {
        api.listarPropriedade("CAR-X", "1", "");
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        // The error repeats the registry number that was asked for, here CAR-X.
        EXPECT_STREQ(e.what(), "Propriedade não encontrada para o car CAR-X! Por forvor verifique");
    }
    EXPECT_EQ(Log().size(), 1u) << "only the authentication's row";
}

TEST_F(NicePlanetTest, FarmerNotFoundByTaxNumberComesFromThePropertyLinks)
{
    stub.On("POST", "/propriedade", R"([{"id":"8801","status":"Ativa"}])");
    stub.On("POST", "/pecuarista", "false");
    // The first link belongs to another property and must be skipped; of the two for 8801 the
    // first one counts, so the farmer is 5599 and not 1 or 6000.
    stub.On("GET", "/vinculos/8801",
            R"([{"propriedade":"7000","pecuarista":"1"},{"propriedade":"8801","pecuarista":"5599"},)"
            R"({"propriedade":"8801","pecuarista":"6000"}])");
    tNicePlanetAPI api(*database);
    const TPropriedade p = api.listarPropriedade(kCar1, "1", "");
    EXPECT_EQ(p.idPropriedade, "8801");
    EXPECT_EQ(p.pecuarista.idPecuarista, "5599");
    const auto vinculos = stub.Requests("GET", "/vinculos/8801");
    ASSERT_EQ(vinculos.size(), 1u);
    EXPECT_EQ(vinculos[0].token, NicePlanetStub::kToken);
    const auto log = Log();
    // Two rows for the property, two for the farmer search that failed, and one for the links.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4].recurso, 17);
    // A GET has no body, so the log keeps the part added to the resource's path.
    EXPECT_EQ(log[4].envio, "/8801");
    EXPECT_EQ(log[4].situacao, "Executada");

    // No links at all: the farmer stays unknown and the log says so.
    stub.On("GET", "/vinculos/8801", "");
    tNicePlanetAPI outra(*database);
    EXPECT_EQ(outra.listarPropriedade(kCar1, "1", "").pecuarista.idPecuarista, "");
    EXPECT_EQ(Log().back().situacao, "Falha na Execução");
}

TEST_F(NicePlanetTest, PropertyIdsArePercentEncodedInThePath)
{
    // Holds a space, slashes, dots, a question mark and a hash, which would change the path or cut
    // it short if they were put in as they are.
    const std::string id = "88 01/../x?y=1#z";
    stub.On("POST", "/propriedade", Json::array({{{"id", id}, {"status", ""}}}).dump());
    stub.On("POST", "/pecuarista", "false");
    // The stub is set up with the plain id, since it matches on the decoded path.
    stub.On("GET", "/vinculos/" + id, "[]");
    tNicePlanetAPI api(*database);
    const TPropriedade p = api.listarPropriedade(kCar1, "1", "");
    EXPECT_EQ(p.idPropriedade, id);
    const auto pedidos = stub.Requests();
    ASSERT_EQ(pedidos.back().method, "GET");
    // The whole id has to stay one path segment. The dots are encoded too, so that ".." is not
    // taken as a step up to the parent folder.
    EXPECT_EQ(pedidos.back().target, "/api/vinculos/88%2001%2F%2E%2E%2Fx%3Fy%3D1%23z");
    EXPECT_EQ(pedidos.back().path, "/vinculos/" + id);
    // The log shows the id as the host knows it, not in its encoded form.
    EXPECT_EQ(Log().back().envio, "/" + id);
}

TEST_F(NicePlanetTest, OfflinePropertyLookUp)
{
    tNicePlanetAPI api(*database);
    // Order 0 means no order, so property 1 itself is looked up; the id at the service, the link
    // and the farmer all come from the host's tables.
    const TPropriedade conhecida = api.listarPropriedadeOffline("0", "1", "", "");
    EXPECT_EQ(conhecida.idPropriedade, "8801");
    EXPECT_EQ(conhecida.idVinculo, "9901");
    EXPECT_EQ(conhecida.pecuarista.idPecuarista, "5501");
    EXPECT_EQ(api.listarPropriedadeOffline("1", "5", "", "").idPropriedade, "8801") << "the order's property first";
    EXPECT_TRUE(stub.Requests().empty());
    EXPECT_TRUE(Log().empty());

    // Unknown to the host: the service is asked for an empty registry number, and the
    // property is still reported as unknown here.
    stub.On("POST", "/propriedade", R"([{"id":"8899","status":"Ativa"}])");
    stub.On("GET", "/vinculos/8899", "[]");
    const TPropriedade desconhecida = api.listarPropriedadeOffline("0", "2", "", "");
    // The service's answer with 8899 is not taken over: for a property without an id in the host
    // the result stays empty.
    EXPECT_EQ(desconhecida.idPropriedade, "");
    EXPECT_EQ(desconhecida.idVinculo, "");
    EXPECT_EQ(desconhecida.status, "Propriedade Rural não encontrado para este domínio!");
    EXPECT_EQ(desconhecida.pecuarista.idPecuarista, "5501");
    EXPECT_EQ(stub.Requests("POST", "/propriedade").at(0).body, R"({"car":""})");

    // When the service does not know the empty number either, the error of the online look-up
    // comes through to the caller.
    stub.On("POST", "/propriedade", "false");
    try {
        api.listarPropriedadeOffline("0", "2", "", "");
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        // The gap before the exclamation mark is the empty registry number.
        EXPECT_STREQ(e.what(), "Propriedade não encontrada para o car ! Por forvor verifique");
    }
}

// ---- monitoring

class Monitoring : public NicePlanetTest {
protected:
    // The register's call: company 1's plant code, no purchase order.
    TMonitoramento Solicita(const std::string& car, const std::string& idPropriedade, bool exibir = false,
                            const std::string& prioridade = "0", const std::string& observacao = " ")
    {
        tNicePlanetAPI api(*database);
        // An empty request id, the fourth argument, places a new request; Consulta passes an id in
        // the same place and so reads an existing one. A new client per call means that no token
        // is carried over between calls.
        return api.obterMonitoramento(car, "1001", "0", "", exibir, prioridade, observacao, idPropriedade);
    }
    TMonitoramento Consulta(const std::string& idSolicitacao, bool exibir = false)
    {
        tNicePlanetAPI api(*database);
        return api.obterMonitoramento(kCar1, "1001", "0", idSolicitacao, exibir, "0", " ", "1");
    }
};

TEST_F(Monitoring, EmptyRegistryNumberFailsBeforeAnyCall)
{
    // Property 1 is known, so the missing registry number is the only thing that can stop this
    // call.
    const TMonitoramento r = Solicita("", "1", true);
    const std::string msg = "Monitoramento Propriedade Rural - CAR não Informado";
    EXPECT_EQ(r.status_servico, msg);
    EXPECT_EQ(r.smessage, msg);
    // A failed new request is recognised by this set of values: result "0", state "3", no id and
    // no description, with the message in both status_servico and smessage.
    EXPECT_EQ(r.status_monitoramento, "0");
    EXPECT_EQ(r.status_solicitacao, "3");
    EXPECT_EQ(r.idSolicitacao, "");
    EXPECT_EQ(r.status_solicitacao_descricao, "");
    EXPECT_TRUE(stub.Requests().empty());
    // Counted with the warnings, so the empty log proves that not even the plain-http warning was
    // written.
    EXPECT_TRUE(Log(true).empty());
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.text, msg);
    // The message box appears because exibir is true. Failures are shown as a warning, success as
    // information.
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Warning);
}

TEST_F(Monitoring, NewRequestIsPlacedAndLogged)
{
    // The id arrives as a number and the state as a text; the client checks these types, as the
    // cases of NewRequestAnswers show.
    stub.On("POST", "/solicitacao",
            R"({"error":false,"insert_id":5120,"status_solicitacao":"0","data_solicitacao":"2024-02-01 09:30:00",)"
            R"("data_conclusao":"","status":"Solicitação registrada"})");
    const TMonitoramento r = Solicita(kCar1, "1", true, "1", "Atenção: área de preservação");
    EXPECT_EQ(r.idSolicitacao, "5120");
    EXPECT_EQ(r.status_solicitacao, "0");
    EXPECT_EQ(r.status_solicitacao_descricao, "Em Aberto");
    EXPECT_EQ(r.data_solicitacao, rtl::EncodeDateTime(2024, 2, 1, 9, 30, 0));
    // An empty date becomes 0, not an error.
    EXPECT_EQ(r.data_conclusao, 0);
    EXPECT_EQ(r.status_servico, "Solicitação registrada");
    EXPECT_EQ(r.smessage, "");
    // Empty and not "0": a request just placed has no result, whereas "0" appears on failures.
    EXPECT_EQ(r.status_monitoramento, "");

    // Property "1" of the host is sent as 8801 and its farmer as 5501, the ids at the service. The
    // test compares text, so the order of the members counts as well.
    const std::string corpo = R"({"pecuarista":"5501","propriedade":"8801","unidade_origem":"1001",)"
                              R"("prioridade":"1","observacoes":"Atenção: área de preservação"})";
    const auto pedidos = stub.Requests("POST", "/solicitacao");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].body, corpo) << "accents travel as UTF-8";
    EXPECT_EQ(pedidos[0].token, NicePlanetStub::kToken);

    const auto log = Log();
    ASSERT_EQ(log.size(), 2u) << "the authentication and the request; the property was known";
    EXPECT_EQ(log[1].recurso, 18);
    // The key is built from the id passed in, which is empty for a new request; the new id 5120
    // does not appear in it.
    EXPECT_EQ(log[1].chave, "idSolicitacao: ");
    EXPECT_EQ(log[1].identificador, "Ordem Compra Gado - 0");
    EXPECT_EQ(log[1].envio, corpo);
    EXPECT_EQ(log[1].situacao, "Executada");
    EXPECT_EQ(log[1].mensagem, "Operação realizada com sucesso!");
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.text, "Operação realizada com sucesso!");
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Information);
    EsperaLogSemSegredos();
}

TEST_F(Monitoring, NewRequestAnswers)
{
    // On success, servico is the service's own text; on failure, the message of the error. data is
    // 0 where no date is expected.
    struct Caso {
        const char* nome;
        NicePlanetStub::Reply resposta;
        const char* id;
        const char* estado;
        std::string servico; // status_servico (the message on failure)
        rtl::TDateTime data;
        const char* situacao; // log outcome
    };
    const rtl::TDateTime fev = rtl::EncodeDateTime(2024, 2, 1, 9, 30, 0);
    // The date with T and Z gives the same 09:30 as the one with a space, so no time zone shift is
    // applied. "open request already" has error set to true and still counts as success: id, state
    // and date are taken from the first entry of dados, where the id and the date have other
    // names.
    const Caso casos[] = {
        {"dates with a T",
         {200, R"({"insert_id":5121,"status_solicitacao":"1","data_solicitacao":"2024-02-01T09:30:00Z"})"},
         "5121",
         "1",
         "",
         fev,
         "Executada"},
        {"open request already",
         {200, R"({"error":true,"status":"Já existe solicitação em aberto","dados":[)"
               R"({"idSolicitacao":"5119","status_solicitacao":"1","dataSolicitacao":"2024-02-01 09:30:00"}]})"},
         "5119",
         "1",
         "Já existe solicitação em aberto",
         fev,
         "Executada"},
        {"refusal",
         {200, R"({"error":true,"message":"Propriedade bloqueada"})"},
         "",
         "3",
         "Propriedade bloqueada",
         0,
         "Falha"},
        {"transport failure", Queda(), "", "3", "transfer closed", 0, "Falha"},
        {"error status", {503, "{}"}, "", "3", "HTTP/1.1 503 Service Unavailable", 0, "Falha"},
        {"empty body", {200, ""}, "", "3", "O serviço não retornou conteúdo.", 0, "Falha"},
        {"trailing text", {200, R"({"insert_id":5121} fim)"}, "", "3", "não é um JSON válido", 0, "Falha"},
        {"id of another type", {200, R"({"insert_id":"5121"})"}, "", "3", "\"insert_id\" é texto", 0, "Falha"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        stub.On("POST", "/solicitacao", c.resposta);
        const TMonitoramento r = Solicita(kCar1, "1");
        EXPECT_EQ(r.idSolicitacao, c.id);
        EXPECT_EQ(r.status_solicitacao, c.estado);
        // Looks for a part of the text, so a case with an empty servico accepts any status.
        EXPECT_NE(r.status_servico.find(c.servico), std::string::npos) << r.status_servico;
        EXPECT_EQ(r.data_solicitacao, c.data);
        const auto log = Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().situacao, c.situacao);
        // The last row belongs to the monitoring request, whatever the look-ups before it have
        // logged.
        EXPECT_EQ(log.back().recurso, 18);
        if (std::string(c.situacao) == "Falha") {
            EXPECT_EQ(r.smessage, r.status_servico);
            EXPECT_EQ(r.status_monitoramento, "0");
            EXPECT_EQ(r.status_solicitacao_descricao, "");
            EXPECT_EQ(log.back().mensagem, r.smessage);
            // A failure is filed under the order, "OC 0", while a request that was placed gets a
            // key starting with "idSolicitacao: ".
            EXPECT_EQ(log.back().chave, "OC 0");
        }
    }
}

TEST_F(Monitoring, NewRequestNeedsThePropertyAndItsFarmerAtTheService)
{
    // Property 6 is known to the service, its farmer is not.
    Sql("UPDATE vorda_pec.propriedade_rural SET codigo_fazenda_integracao = '8806', numero_car = 'PA-6'"
        " WHERE id_propriedade_rural = 6");
    // The service's id of the farmer is part of the request, so without it the call stops before
    // anything is placed.
    TMonitoramento r = Solicita("PA-6", "6");
    EXPECT_EQ(r.status_servico, "Vínculo não localizado para a propriedade CAR PA-6");
    EXPECT_EQ(r.smessage, r.status_servico);
    EXPECT_EQ(r.status_solicitacao, "3");
    EXPECT_EQ(r.status_monitoramento, "0");
    EXPECT_EQ(r.idSolicitacao, "");
    // Counts only the placing of the request; the look-ups before it may have called the service.
    EXPECT_TRUE(stub.Requests("POST", "/solicitacao").empty());
    EXPECT_EQ(Log().back().situacao, "Falha");

    // Property 2 is unknown to the host; the service's "false" is the failure's message and
    // the answer is in the failure's row.
    stub.On("POST", "/propriedade", "false");
    r = Solicita("PA-2", "2");
    EXPECT_EQ(r.status_servico, "Propriedade não encontrada para o car ! Por forvor verifique");
    const LogRow falha = Log().back();
    // The number passed in was PA-2, but the search at the service is made with an empty one, as
    // in the offline look-up of a property the host does not know.
    EXPECT_EQ(falha.envio, R"({"car":""})");
    // The property look-up raises its error without writing a row of its own, so the service's
    // answer would be lost if this row did not keep it.
    EXPECT_EQ(falha.retorno, "false");
    EXPECT_EQ(falha.situacao, "Falha");
}

TEST_F(Monitoring, ConsultationWithoutResultYet)
{
    stub.On("GET", "/solicitacao/consulta/31877",
            R"([{"status":"ok","status_solicitacao":"1","parecer":"","data_conclusao":""}])");
    stub.On("GET", "/monitoramento/31877", "[]");
    // A consultation makes three calls in turn: the authentication, the state of the request and
    // then its result. Here the state is there and the result list is still empty.
    const TMonitoramento r = Consulta("31877", true);
    EXPECT_EQ(r.idSolicitacao, "31877");
    // The state read before the failure is kept, but neither description is filled in.
    EXPECT_EQ(r.status_solicitacao, "1");
    EXPECT_EQ(r.status_monitoramento, "0");
    EXPECT_EQ(r.status_servico, "Monitoramento não localizado!");
    EXPECT_EQ(r.smessage, "Monitoramento não localizado!");
    EXPECT_EQ(r.status_solicitacao_descricao, "");
    EXPECT_EQ(r.status_monitoramento_descricao, "");

    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].recurso, 19);
    EXPECT_EQ(log[1].chave, "idSolicitacao: 31877");
    // Both calls are GETs without a body, so the log names the request id as what was sent.
    EXPECT_EQ(log[1].envio, "idSolicitacao: 31877");
    EXPECT_EQ(log[1].situacao, "Executada");
    EXPECT_EQ(log[2].recurso, 20);
    EXPECT_EQ(log[2].chave, "idSolicitacao: 31877");
    EXPECT_EQ(log[2].retorno, "[]");
    EXPECT_EQ(log[2].situacao, "Falha");
    EXPECT_EQ(log[2].mensagem, "Monitoramento não localizado!");
    EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);

    // A request short of data: the service's opinion is the message.
    stub.On("GET", "/solicitacao/consulta/31877",
            R"([{"status":"ok","status_solicitacao":"3","parecer":"CAR cancelado no SICAR."}])");
    // The result list is still empty from the stub set above, so the opinion takes the place of
    // the "not found" message only because the state is "3".
    EXPECT_EQ(Consulta("31877").smessage, "CAR cancelado no SICAR.");
}

TEST_F(Monitoring, ConsultationWithTheResultFillsEveryMember)
{
    stub.On("GET", "/solicitacao/consulta/31877",
            R"([{"status":"Respondida","status_solicitacao":"2","parecer":"Sem pendências",)"
            R"("data_conclusao":"2024-08-20 11:05:00"}])");
    // The answer mixes numbers, texts, a boolean, null and an object on purpose, to show how the
    // client turns them into text.
    stub.On(
        "GET", "/monitoramento/31877",
        R"([{"situacao":2,"id":78402,"biomas":"Amazônia","latitude":"9°19'56\"S","longitude":"50°20'48\"W",)"
        R"("coordenadas_alteradas":false,"tipo_monitoramento":"PROPRIEDADE","data_monitoramento":"2024-08-20 10:50:00",)"
        R"("analista":"Ana","anotacoes":null,"status":"ALERTA","latitudeDecimal":-9.3322,"longitudeDecimal":"-50.3467",)"
        R"("id_smba":"5502","nao_teve_comercializacao":"NÃO","data_cadastro_partida":"20/08/2024 08:00:00",)"
        R"("blockChainHash":"0xabc","analise_cartografica_complemento":{"x":1},)"
        R"("analise_cartografica_parecer":"ok","PDF":"http:\\/\\/127.0.0.1:8089\\/resultados\\/78402.pdf",)"
        R"("parecer":"Alerta de desmatamento vizinho"}])");
    const TMonitoramento r = Consulta("31877");
    EXPECT_EQ(r.smessage, "");
    EXPECT_EQ(r.idSolicitacao, "31877");
    EXPECT_EQ(r.status_servico, "Respondida");
    EXPECT_EQ(r.status_solicitacao, "2");
    EXPECT_EQ(r.status_solicitacao_descricao, "Respondida");
    EXPECT_EQ(r.data_conclusao, rtl::EncodeDateTime(2024, 8, 20, 11, 5, 0));
    // situacao arrives as the number 2 here and as a text in the test of the codes below; both
    // give the text "2".
    EXPECT_EQ(r.status_monitoramento, "2");
    EXPECT_EQ(r.status_monitoramento_descricao, "Alerta");
    EXPECT_EQ(r.monitoramento, "78402");
    EXPECT_EQ(r.bioma, "Amazônia");
    EXPECT_EQ(r.latitude, "9°19'56\"S");
    EXPECT_EQ(r.longitude, "50°20'48\"W");
    EXPECT_EQ(r.coordenadas_alteradas, "False");
    EXPECT_EQ(r.tipo_monitoramento, "PROPRIEDADE");
    EXPECT_EQ(r.data_monitoramento, rtl::EncodeDateTime(2024, 8, 20, 10, 50, 0));
    EXPECT_EQ(r.analista, "Ana");
    // Null, a missing member and an object all give an empty text instead of an error.
    EXPECT_EQ(r.anotacoes, "") << "null";
    EXPECT_EQ(r.status, "ALERTA");
    // The number is written with a decimal comma, while the longitude, which arrives as a text,
    // keeps its point. A caller that reads these two members must cope with both.
    EXPECT_EQ(r.latitudeDecimal, "-9,3322") << "a number is written as the run-time writes it";
    EXPECT_EQ(r.longitudeDecimal, "-50.3467");
    EXPECT_EQ(r.id_smba, "5502");
    EXPECT_EQ(r.nao_teve_comercializacao, "NÃO");
    // This date comes day first, unlike the others, and is read correctly too.
    EXPECT_EQ(r.data_cadastro_partida, rtl::EncodeDateTime(2024, 8, 20, 8, 0, 0));
    EXPECT_EQ(r.user_alteracao_partida, "") << "absent";
    EXPECT_EQ(r.blockChainHash, "0xabc");
    EXPECT_EQ(r.analise_cartografica_complemento, "") << "an object is no text";
    EXPECT_EQ(r.analise_cartografica_parecer, "ok");
    // In the raw literal a doubled backslash stands before the slashes, so one backslash is still
    // there after the JSON is read. The client has to remove it to get a usable address.
    EXPECT_EQ(r.pdf, "http://127.0.0.1:8089/resultados/78402.pdf");
    EXPECT_EQ(r.parecer, "Alerta de desmatamento vizinho");
    EXPECT_EQ(r.observacoes, "");
    EXPECT_EQ(r.status_compra, "");

    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].situacao, "Executada");
    EXPECT_EQ(log[2].envio, "idSolicitacao: 31877");
    // Compares only the start of the logged answer, which is enough to see that the list is kept
    // with its members in the order received.
    EXPECT_EQ(log[2].retorno.rfind("[{\"situacao\":2,", 0), 0u) << log[2].retorno;
}

TEST_F(Monitoring, StateAndResultCodesAreDescribed)
{
    // An empty state is treated as "0", so it is described as open. An unknown code such as 7 is
    // passed on with an empty description and is not a failure.
    const std::pair<const char*, const char*> solicitacao[] = {{"0", "Em Aberto"},  {"1", "Em Análise"},
                                                               {"2", "Respondida"}, {"3", "Dados Insuficientes"},
                                                               {"", "Em Aberto"},   {"7", ""}};
    const std::pair<const char*, const char*> monitoramento[] = {
        {"0", "Em Aberto"}, {"1", "Liberado"}, {"2", "Alerta"}, {"3", "Bloqueado"}, {"9", ""}};
    for (size_t i = 0; i < std::size(solicitacao); ++i) {
        const auto& [codigoS, textoS] = solicitacao[i];
        // There are six states and five results; the remainder starts the results again, so the
        // sixth state, 7, is paired with result 0.
        const auto& [codigoM, textoM] = monitoramento[i % std::size(monitoramento)];
        SCOPED_TRACE(std::string(codigoS) + "/" + codigoM);
        // Registering the same path again replaces the previous answer, so the rounds can share
        // one stub and one request id. The log grows meanwhile and is not checked here.
        stub.On("GET", "/solicitacao/consulta/1",
                Json::array({{{"status", "ok"}, {"status_solicitacao", codigoS}}}).dump());
        stub.On("GET", "/monitoramento/1", Json::array({{{"situacao", codigoM}}}).dump());
        const TMonitoramento r = Consulta("1");
        EXPECT_EQ(r.smessage, "");
        EXPECT_EQ(r.status_solicitacao, *codigoS ? codigoS : "0");
        EXPECT_EQ(r.status_solicitacao_descricao, textoS);
        EXPECT_EQ(r.status_monitoramento, codigoM);
        EXPECT_EQ(r.status_monitoramento_descricao, textoM);
    }
}

TEST_F(Monitoring, ConsultationFailures)
{
    struct Caso {
        const char* nome;
        NicePlanetStub::Reply consulta;
        NicePlanetStub::Reply resultado;
        const char* mensagem;
    };
    // In the cases where the consultation itself fails, the second reply is only a filler. The
    // case whose result fails has a readable state before it, which shows that both calls are
    // guarded.
    const Caso casos[] = {
        {"object where a list is expected",
         {200, R"({"error":true,"message":"x"})"},
         {200, "[]"},
         "o retorno é objeto, esperado lista"},
        {"empty list", {200, "[]"}, {200, "[]"}, "O serviço retornou uma lista vazia."},
        {"transport failure of the consultation", Queda(), {200, "[]"}, "transfer closed"},
        {"transport failure of the result", {200, R"([{"status_solicitacao":"2"}])"}, Queda(), "transfer closed"},
        {"state of another type",
         {200, R"([{"status_solicitacao":2}])"},
         {200, "[]"},
         "\"status_solicitacao\" é número"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        stub.On("GET", "/solicitacao/consulta/7", c.consulta);
        stub.On("GET", "/monitoramento/7", c.resultado);
        const TMonitoramento r = Consulta("7");
        EXPECT_NE(r.smessage.find(c.mensagem), std::string::npos) << r.smessage;
        // Failures of a consultation put the message in both members, as those of a new request
        // do.
        EXPECT_EQ(r.status_servico, r.smessage);
        EXPECT_EQ(r.status_monitoramento, "0");
        // "3" would say that the request is short of data, which a broken connection does not
        // show. A failed new request, by contrast, does report "3".
        EXPECT_NE(r.status_solicitacao, "3") << "a consultation keeps the state it read";
        EXPECT_EQ(Log().back().situacao, "Falha");
    }
}

TEST_F(Monitoring, RequestIdsArePercentEncodedInThePath)
{
    // The id holds a space and a slash; the stub is again given the decoded path.
    stub.On("GET", "/solicitacao/consulta/1 2/3", R"([{"status_solicitacao":"1"}])");
    stub.On("GET", "/monitoramento/1 2/3", "[]");
    const TMonitoramento r = Consulta("1 2/3");
    EXPECT_EQ(r.smessage, "Monitoramento não localizado!");
    const auto pedidos = stub.Requests();
    ASSERT_EQ(pedidos.size(), 3u);
    // The slash of the id becomes %2F, so the path does not gain another level. The same holds for
    // both GETs of the consultation.
    EXPECT_EQ(pedidos[1].target, "/api/solicitacao/consulta/1%202%2F3");
    EXPECT_EQ(pedidos[2].target, "/api/monitoramento/1%202%2F3");
}

TEST_F(Monitoring, FailedAuthenticationEndsTheRequest)
{
    Sql("UPDATE vorda_mat.integracao_api SET senha = 'errada'");
    // The property is known to the host, so the authentication is the first call made, and nothing
    // after it is sent.
    const TMonitoramento r = Solicita(kCar1, "1");
    EXPECT_EQ(r.smessage, "Usuário ou senha inválidos.");
    EXPECT_EQ(r.status_solicitacao, "3");
    const auto log = Log();
    // The authentication writes its own failure row, and the monitoring request adds a second one
    // for itself.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].recurso, 1) << "the last resource found was the authentication's";
    // The second row repeats the last body that was sent, in the form without the password.
    EXPECT_EQ(log[1].envio, kEnvioAutenticacao);
    EXPECT_EQ(log[1].situacao, "Falha");
    EsperaLogSemSegredos();
}

} // namespace
