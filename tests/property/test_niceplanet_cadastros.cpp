// The thirteen registrations of the monitoring service against every kind of answer: the
// result record, the answer handed back and the log rows of each call.
#include "niceplanet_fixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace niceplanet_test;
using stubs::NicePlanetStub;
using Json = nlohmann::ordered_json;

namespace {

// The common shape of the result records.
struct Resultado {
    // On success status stays empty, or carries the status found in "dados"; on failure it holds
    // the error message while id and url are empty.
    std::string id, url, status;
};
using Chamada = std::function<Resultado(tNicePlanetAPI&, const std::string& chave, const std::string& corpo,
                                        std::string& jsonRetorno)>;

// Turns each method's own record type into a Resultado. The requires test is settled at compile
// time, so records without a url member still compile and leave url empty.
template <typename R>
Resultado Comum(const R& r, const std::string& id)
{
    Resultado c{id, {}, r.status};
    if constexpr (requires { r.url; }) c.url = r.url;
    return c;
}
// A macro because both the method and the name of the record's id member change per operation, and
// the record types differ. The lambda captures nothing, so it can sit in the static table as a
// Chamada.
#define CHAMA(metodo, membro)                                                                                          \
    [](tNicePlanetAPI& api, const std::string& k, const std::string& b, std::string& j) {                              \
        const auto r = api.metodo(k, b, j);                                                                            \
        return Comum(r, r.membro);                                                                                     \
    }

// How an answer is read: A with a numeric or a text insert_id, E, F, G.
enum class Leitura { ANumero, ATexto, E, F, G };

// One row per operation, from which every expectation of the test is built. A new operation needs
// only a new row, provided its answers fit one of the existing readings.
struct Operacao {
    const char* nome;
    const char* metodo;
    const char* caminho; // at the service
    const char* nomeRecurso;
    int recurso; // id of the resource in the demo data
    const char* prefixo;
    // Start of the text in the operation's log row; the key is appended as is, so the trailing " -
    // " belongs here.
    const char* identificador;
    // Key name as it appears in the empty-key message. It is compared literally and can differ in
    // case from the record's member, as for alterarNFe (idNFE against idNFe).
    const char* nomeChave;
    Leitura leitura;
    bool corta; // the answer is cut after its last "}"
    // The JSON body names a file, and the request goes out as form parts instead of as JSON.
    bool formulario;
    Chamada chama;
};

// clang-format off
const Operacao kOperacoes[] = {
    {"inserirPecuarista",         "POST", "/pecuarista/novo",          "pecuarista_novo", 2, "PEC", "Pecuarista - ",           "idPecuarista",  Leitura::ANumero, false, false, CHAMA(inserirPecuarista, idPecuarista)},
    {"alterarPecuarista",         "PUT",  "/pecuarista/editar",        "pecuarista_editar", 3, "PEC", "Pecuarista - ",           "idPecuarista",  Leitura::E,       false, false, CHAMA(alterarPecuarista, idPecuarista)},
    {"inserirPropriedade",        "POST", "/propriedade/nova",         "propriedade_nova", 4, "PRO", "Propriedade - ",          "idPropriedade", Leitura::ATexto,  false, false, CHAMA(inserirPropriedade, idPropriedade)},
    {"alterarPropriedade",        "PUT",  "/propriedade/editar",       "propriedade_editar", 5, "PRO", "Propriedade - ",          "idPropriedade", Leitura::E,       false, false, CHAMA(alterarPropriedade, idPropriedade)},
    {"inserirVinculo",            "POST", "/vinculo/novo",             "vinculo_novo", 6, "VCL", "Vinculo - ",              "idVinculo",     Leitura::ANumero, false, false, CHAMA(inserirVinculo, idVinculo)},
    {"alterarVinculo",            "PUT",  "/vinculo/editar",           "vinculo_editar", 7, "VCL", "Vinculo - ",              "idVinculo",     Leitura::E,       false, false, CHAMA(alterarVinculo, idVinculo)},
    {"inserirArquivoPecuarista",  "POST", "/pecuarista/files/novo",    "pecuarista_files_novo", 8, "APC", "Arquivo Pecuarista - ",   "idArquivo",     Leitura::F,       false, true,  CHAMA(inserirArquivoPecuarista, idArquivo)},
    {"alterarArquivoPecuarista",  "PUT",  "/pecuarista/files/editar",  "pecuarista_files_editar", 9, "APC", "Arquivo Pecuarista - ",   "idArquivo",     Leitura::E,       false, false, CHAMA(alterarArquivoPecuarista, idArquivo)},
    {"inserirArquivoPropriedade", "POST", "/propriedade/files/novo",  "propriedade_files_novo", 10, "APR", "Arquivo Propriedade - ",  "idArquivo",     Leitura::F,       false, true,  CHAMA(inserirArquivoPropriedade, idArquivo)},
    {"alterarArquivoPropriedade", "PUT",  "/propriedade/files/editar","propriedade_files_editar", 11, "APR", "Arquivo Proprietario - ", "idArquivo",     Leitura::E,       false, false, CHAMA(alterarArquivoPropriedade, idArquivo)},
    {"inserirNFe",                "POST", "/nfe/nova",                "nfe_nova", 12, "NFe", "NFe - ",                  "idNFe",         Leitura::G,       true,  false, CHAMA(inserirNFe, idNFe)},
    {"alterarNFe",                "PUT",  "/nfe/editar",              "nfe_editar", 13, "NFe", "NFe - ",                  "idNFE",         Leitura::E,       true,  false, CHAMA(alterarNFe, idNFe)},
    {"inserirGTA",                "POST", "/gta/nova",                "gta_nova", 14, "GTA", "GTA - ",                  "idGTA",         Leitura::G,       true,  false, CHAMA(inserirGTA, idGTA)},
};
// clang-format on

enum class Tipo {
    Sucesso,
    ErroComDados,
    ErroSemDados,
    TipoErrado,
    TextoAposJson,
    FalhaTransporte,
    CorpoVazio,
    ChaveVazia,
    AutenticacaoFalha,
    RecursoNaoConfigurado,
    ArquivoInacessivel,
    JsonEnvioVazio,
};
// The loop runs over this table, not over the enum: a Tipo without an entry here is never
// exercised. The text labels the case in failure output.
const std::pair<Tipo, const char*> kTipos[] = {
    {Tipo::Sucesso, "success"},
    {Tipo::ErroComDados, "error with dados"},
    {Tipo::ErroSemDados, "error without dados"},
    {Tipo::TipoErrado, "type mismatch"},
    {Tipo::TextoAposJson, "trailing text"},
    {Tipo::FalhaTransporte, "transport failure"},
    {Tipo::CorpoVazio, "empty answer body"},
    {Tipo::ChaveVazia, "empty key"},
    {Tipo::AutenticacaoFalha, "failed authentication"},
    {Tipo::RecursoNaoConfigurado, "unconfigured resource"},
    {Tipo::ArquivoInacessivel, "file that cannot be attached"},
    {Tipo::JsonEnvioVazio, "empty JSON body"},
};

// A well-formed answer of the service for each reading, and what it yields.
struct Resposta {
    // Sent by the stub exactly as written, so it is also the text expected back in jsonRetorno.
    std::string resposta;
    Resultado resultado;
};
// The key is needed only for reading E, whose answer carries no id: the record must then return
// the key the caller passed in.
Resposta Sucesso(Leitura l, const std::string& chave)
{
    switch (l) {
    case Leitura::ANumero:
        return {R"({"error":false,"insert_id":431})", {"431", "", ""}};
    case Leitura::ATexto:
        return {R"({"error":false,"insert_id":"PR-77"})", {"PR-77", "", ""}};
    case Leitura::E:
        return {R"({"error":false,"message":"Alterado"})", {chave, "", ""}};
    case Leitura::F:
        return {R"({"error":false,"dados":{"insert_id":41,"url":"http:\/\/h\/arq\\uivo.pdf"}})",
                {"41", "http://h/arquivo.pdf", ""}};
    case Leitura::G:
        return {R"({"error":false,"insert_id":5120})", {"5120", "", ""}};
    }
    // Reached only by a value outside the enumerators; every listed reading returns above.
    return {};
}

// A member of the wrong type in an otherwise good answer.
std::pair<std::string, std::string> TipoErrado(Leitura l)
{
    // Yields the answer and the middle of the expected message; the caller adds the common start
    // and the final full stop. Reading E can only be tested through "error", since its id does not
    // come from the answer.
    switch (l) {
    case Leitura::ANumero:
        return {R"({"error":false,"insert_id":"431"})", "\"insert_id\" é texto, esperado número"};
    case Leitura::ATexto:
        return {R"({"error":false,"insert_id":431})", "\"insert_id\" é número, esperado texto"};
    case Leitura::E:
        return {R"({"error":"sim"})", "\"error\" é texto, esperado lógico"};
    case Leitura::F:
        // Unlike the good answer for F, the members stand at the top level and "error" is absent;
        // the wrong type of url must still be what gets reported.
        return {R"({"insert_id":41,"url":7})", "\"url\" é número, esperado texto"};
    case Leitura::G:
        return {R"({"insert_id":"5120"})", "\"insert_id\" é texto, esperado número"};
    }
    return {};
}

// Adds to the base fixture a temporary folder with one readable file, which the form operations
// attach.
class Registrations : public NicePlanetTest {
protected:
    void SetUp() override
    {
        NicePlanetTest::SetUp();
        // A skip raised by the base SetUp does not leave this function by itself, so it is tested
        // before anything is created on disk.
        if (IsSkipped()) return;
        // The process id keeps test processes running at the same time out of each other's folder.
        pasta = std::filesystem::temp_directory_path() / ("niceplanet_cad_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        arquivo = (pasta / "documento.pdf").string();
        // The unnamed stream is closed at the end of this statement, so the content is on file
        // before a request reads it. The same text is expected later as the value of the "file"
        // part.
        std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4 documento";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(pasta);
        NicePlanetTest::TearDown();
    }

    // The ordered JSON type keeps "descricao" before "file", and the check of the form parts
    // relies on that order. Form operations receive the path in the JSON, not the content.
    std::string Corpo(const Operacao& op, const std::string& caminho) const
    {
        if (op.formulario) return Json{{"descricao", "Certidão de inteiro teor"}, {"file", caminho}}.dump();
        return Json{{"nome", "João da Silva"}, {"car", "PA-1506138"}}.dump();
    }

    std::filesystem::path pasta;
    std::string arquivo;
};

// Thirteen operations by twelve kinds, with the unreadable file tried only on the two form
// operations, give 13 * 11 + 2 = 145 cases in one test. A failed ASSERT ends the whole run, while
// a failed EXPECT lets the remaining cases go on.
TEST_F(Registrations, EveryOperationAgainstEveryKindOfAnswer)
{
    const std::string kSucesso = "Operação realizada com sucesso!";
    const std::string kErroAutenticacao = R"({"status":"error","message":"Usuário ou senha inválidos."})";
    // The login row is expected to show e-mail and domain only; the password must not appear in
    // what was logged as sent.
    const std::string kEnvioAutenticacao =
        std::string(R"({"email":")") + NicePlanetStub::kEmail + R"(","dominio":")" + NicePlanetStub::kDominio + R"("})";
    for (const Operacao& op : kOperacoes) {
        for (const auto& [tipo, nomeTipo] : kTipos) {
            if (tipo == Tipo::ArquivoInacessivel && !op.formulario) continue;
            SCOPED_TRACE(std::string(op.nome) + ": " + nomeTipo);
            // The framework has already called SetUp and will call TearDown after the body, so
            // this order keeps the pairs balanced. Each case needs a fresh start: two of them
            // alter the configuration by SQL, and the row and request counts below assume nothing
            // is left over.
            TearDown();
            SetUp();

            // The case: what is sent and answered, and what must come out.
            std::string chave = "123";
            std::string corpo = Corpo(op, arquivo);
            std::optional<NicePlanetStub::Reply> resposta; // the service's answer to the operation
            // Each case fills either this or erro, and the checks below branch on which one is
            // set.
            std::optional<Resultado> sucesso;              // the result of a success
            std::string erro;                              // else the failure's message (or its start)
            bool erroExato = true;
            bool pedido = true;                         // the operation's request reaches the service
            // Changed to 1, the resource of the authentication row, when the call fails before the
            // operation's own resource is in use.
            int recursoLog = op.recurso;                // resource of the operation's log row
            std::string envioLog = corpo;               // what the operation's row says was sent
            std::optional<std::string> retornoEsperado; // jsonRetorno; default: the answer, else {"Erro":...}

            switch (tipo) {
            case Tipo::Sucesso: {
                const Resposta s = Sucesso(op.leitura, chave);
                resposta = NicePlanetStub::Reply{200, s.resposta};
                sucesso = s.resultado;
                break;
            }
            case Tipo::ErroComDados:
                resposta = NicePlanetStub::Reply{
                    200,
                    R"({"error":true,"message":"Já cadastrado","dados":[{"id":"88","idPropriedade":"PR-88","status":"S"}]})"};
                // Only the two A readings take an existing record from "dados" as a success: the
                // numeric one takes "id" (88), the text one "idPropriedade" (PR-88), each with
                // status "S". E, F and G report the message as a failure.
                if (op.leitura == Leitura::ANumero) sucesso = Resultado{"88", "", "S"};
                else if (op.leitura == Leitura::ATexto) sucesso = Resultado{"PR-88", "", "S"};
                else erro = "Já cadastrado";
                break;
            // Without "dados" there is no existing id to fall back on, so the A readings fail here
            // too.
            case Tipo::ErroSemDados:
                resposta =
                    NicePlanetStub::Reply{200, R"({"error":true,"message":"Dados inválidos: CPF do pecuarista"})"};
                erro = "Dados inválidos: CPF do pecuarista";
                break;
            case Tipo::TipoErrado: {
                const auto [texto, mensagem] = TipoErrado(op.leitura);
                resposta = NicePlanetStub::Reply{200, texto};
                erro = "Tipo inválido no retorno do serviço: o membro " + mensagem + ".";
                break;
            }
            case Tipo::TextoAposJson: {
                const Resposta s = Sucesso(op.leitura, chave);
                // The added text has an opening brace but no closing one, so the last "}" is still
                // the end of the JSON and cutting after it restores s.resposta exactly.
                resposta = NicePlanetStub::Reply{200, s.resposta + "\r\n<br /><b>Notice</b>: sessão {encerrada"};
                if (op.corta) {
                    sucesso = s.resultado;
                    // The caller and the log get the shortened answer, not the raw one. Operations
                    // that do not cut hand back the whole text along with the parse error.
                    retornoEsperado = s.resposta;
                } else {
                    erro = "O retorno do serviço não é um JSON válido: ";
                    erroExato = false;
                }
                break;
            }
            case Tipo::FalhaTransporte: {
                NicePlanetStub::Reply queda;
                queda.drop = true;
                // The dropped reply carries a good success body, so a client that ignored the
                // transport error would be caught reporting success.
                queda.body = Sucesso(op.leitura, chave).resposta;
                resposta = queda;
                erro = std::string(op.metodo) + " " + stub.BaseUrl() + op.caminho + " failed: transfer closed";
                erroExato = false;
                break;
            }
            case Tipo::CorpoVazio:
                resposta = NicePlanetStub::Reply{200, ""};
                erro = "O serviço não retornou conteúdo.";
                break;
            case Tipo::ChaveVazia:
                chave = "";
                erro = std::string("Chave ") + op.nomeChave + " não informada: nada foi enviado ao serviço.";
                pedido = false;
                // The key is checked after the login and before the resource is used: the login
                // row is written as usual, and the second row has resource 1 and nothing sent.
                recursoLog = 1;
                envioLog = "";
                break;
            case Tipo::AutenticacaoFalha:
                // Done before the client is constructed, so it can only ever see the wrong
                // password.
                Sql("UPDATE vorda_mat.integracao_api SET senha = 'errada'");
                erro = "Usuário ou senha inválidos.";
                pedido = false;
                recursoLog = 1;
                // The operation never got going, so its row repeats the login's request and
                // answer.
                envioLog = kEnvioAutenticacao;
                retornoEsperado = kErroAutenticacao;
                break;
            case Tipo::RecursoNaoConfigurado:
                Sql(std::string("DELETE FROM vorda_mat.integracao_recurso WHERE id_integracao_recurso = ") +
                    std::to_string(op.recurso));
                erro = std::string("Recurso ") + op.nomeRecurso +
                       " não parametrizado na VelmarixAPI! Por farvor verifique";
                pedido = false;
                recursoLog = 1;
                envioLog = "";
                break;
            case Tipo::ArquivoInacessivel: {
                const std::string ausente = (pasta / "nao-existe.pdf").string();
                // The path reaches the log as part of the JSON, although no request is made. The
                // resource had been found by then, so recursoLog keeps the operation's own id.
                corpo = envioLog = Corpo(op, ausente);
                erro = "Arquivo " + ausente + " não encontrado ou não pode ser lido.";
                pedido = false;
                retornoEsperado = Json{{"status", "error"}, {"message", erro}}.dump();
                break;
            }
            case Tipo::JsonEnvioVazio:
                corpo = "";
                erro = "JSON de Envio está vazio.";
                pedido = false;
                break;
            }
            // The reply must be registered before the call. Cases that should stop earlier
            // register none.
            if (resposta) stub.On(op.metodo, op.caminho, *resposta);

            tNicePlanetAPI api(*database);
            // A non-empty start value shows that every outcome, failures included, overwrites the
            // caller's string.
            std::string jsonRetorno = "anterior";
            const Resultado r = op.chama(api, chave, corpo, jsonRetorno);

            // The result record.
            if (sucesso) {
                EXPECT_EQ(r.id, sucesso->id);
                EXPECT_EQ(r.url, sucesso->url);
                EXPECT_EQ(r.status, sucesso->status);
            } else {
                // Holds for the alter operations as well: on failure they must not echo the key as
                // the id.
                EXPECT_EQ(r.id, "");
                EXPECT_EQ(r.url, "");
                if (erroExato) EXPECT_EQ(r.status, erro);
                else EXPECT_EQ(r.status.rfind(erro, 0), 0u) << r.status;
            }

            // The answer handed back.
            const auto pedidos = stub.Requests(op.metodo, op.caminho);
            // Order matters: an explicit expectation wins, then the transport error built from the
            // actual message since its tail varies, then the service's non-empty answer verbatim
            // even when it is a failure, and last the client's own error as JSON.
            std::string retorno;
            if (retornoEsperado) retorno = *retornoEsperado;
            else if (tipo == Tipo::FalhaTransporte) retorno = Json{{"status", "error"}, {"message", r.status}}.dump();
            else if (resposta && !resposta->body.empty()) retorno = resposta->body;
            else retorno = JsonErro(r.status);
            EXPECT_EQ(jsonRetorno, retorno);

            // What reached the service.
            ASSERT_EQ(pedidos.size(), pedido ? 1u : 0u);
            if (pedido) {
                EXPECT_EQ(pedidos[0].token, NicePlanetStub::kToken);
                if (op.formulario) {
                    ASSERT_EQ(pedidos[0].parts.size(), 2u);
                    EXPECT_EQ(pedidos[0].parts[0].name, "descricao");
                    EXPECT_EQ(pedidos[0].parts[0].value, "Certidão de inteiro teor");
                    EXPECT_EQ(pedidos[0].parts[1].name, "file");
                    // The part holds the file's content, not the path that was given in the JSON.
                    EXPECT_EQ(pedidos[0].parts[1].value, "%PDF-1.4 documento");
                } else {
                    EXPECT_EQ(pedidos[0].contentType, "application/json");
                    EXPECT_EQ(pedidos[0].body, corpo);
                }
            }

            // The log: the authentication's row, then the operation's (a fresh client that
            // stopped at the empty body has found no resource and writes none).
            const auto log = Log();
            if (tipo == Tipo::JsonEnvioVazio) {
                EXPECT_TRUE(log.empty());
                // Counts requests to any path, so not even a login may have been attempted.
                EXPECT_TRUE(stub.Requests().empty());
                continue;
            }
            // Stops here on a wrong count, because both rows are indexed below.
            ASSERT_EQ(log.size(), 2u);
            // For inserirNFe with key 123 this gives "NFe 123", while the identifiers are "NFe -
            // 123" in both rows. For a file operation they differ: "APC - 123" for the login,
            // "Arquivo Pecuarista - 123" for the operation. An empty key leaves the separators in
            // place.
            const std::string chaveLog = std::string(op.prefixo) + " " + chave;
            EXPECT_EQ(log[0].recurso, 1);
            EXPECT_EQ(log[0].chave, chaveLog);
            EXPECT_EQ(log[0].identificador, std::string(op.prefixo) + " - " + chave);
            // A failed login is worded differently from a failed operation, whose row says just
            // "Falha".
            EXPECT_EQ(log[0].situacao, tipo == Tipo::AutenticacaoFalha ? "Falha na Execução" : "Executada");
            EXPECT_EQ(log[1].recurso, recursoLog);
            EXPECT_EQ(log[1].chave, chaveLog);
            EXPECT_EQ(log[1].identificador, op.identificador + chave);
            EXPECT_EQ(log[1].situacao, sucesso ? "Executada" : "Falha");
            // On success the row has the fixed text even when the record's status is "S"; on
            // failure it repeats the message given to the caller.
            EXPECT_EQ(log[1].mensagem, sucesso ? kSucesso : r.status);
            EXPECT_EQ(log[1].envio, envioLog);
            // The log must agree with what the caller received, so a cut answer is logged cut.
            EXPECT_EQ(log[1].retorno, jsonRetorno);
            EsperaLogSemSegredos();
        }
    }
}

} // namespace
