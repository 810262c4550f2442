// The thirteen registrations of the monitoring service's records: seven creations and six
// changes, all alike but for what the table below says of each.
#include "property/U_NicePlanetAPI.h"

#include "property/NicePlanetJson.h"

#include "services/U_VORDA.h"

#include "rtl/errors.h"

using niceplanet::Json;

namespace niceplanet {

// How the answer is read.
enum class Leitura {
    A, // creations of farmers, properties and links: an id from "dados" or from insert_id
    E, // changes: only a refusal is read
    F, // file creations: insert_id and url, from "dados" when present
    G, // invoice and permit creations: insert_id
};

// Picks the sender in Registra: Formulario goes through EnviaArquivo and Json through
// EnviaRequisicao, both with the same arguments.
enum class Remetente { Json, Formulario };

// One registration operation.
struct Cadastro {
    // Passed to autenticacao together with the key, and also the start of the log key: "PEC" with
    // key "15" is logged as "PEC 15".
    const char* prefixo;
    const char* recurso;
    Remetente remetente;
    tMetodo metodo;
    // Ends in " - " because Registra appends the key directly, giving for example "NFe - 88".
    const char* identificador;
    Leitura leitura;
    bool cortaAposChave; // the answer is cut after its last "}" before reading
    // Read only under Leitura::A, as the name of the id inside the first item of "dados"; rows
    // with another reading leave it empty.
    const char* membroId;
    bool insertIdTexto; // insert_id is a JSON string (else a number)
    // Used only in the message for an empty key.
    const char* nomeChave;
};

} // namespace niceplanet

using niceplanet::Leitura;
using niceplanet::Remetente;

namespace {

// The values index kCadastros, so their order must equal the order of the rows: InserirPecuarista
// is 0 and InserirGTA is 12. A new operation needs its enumerator and its row at the same
// position; the compiler does not notice a shift, and the call would then go out with another
// record's resource and method.
enum Operacao {
    InserirPecuarista,
    AlterarPecuarista,
    InserirPropriedade,
    AlterarPropriedade,
    InserirVinculo,
    AlterarVinculo,
    InserirArquivoPecuarista,
    AlterarArquivoPecuarista,
    InserirArquivoPropriedade,
    AlterarArquivoPropriedade,
    InserirNFe,
    AlterarNFe,
    InserirGTA,
};

} // namespace

namespace {

// Goes to the log only; the status returned to the caller comes from the service's answer or from
// an error.
constexpr const char* kSucesso = "Operação realizada com sucesso!";

// clang-format off
const niceplanet::Cadastro kCadastros[] = {
    {"PEC", "pecuarista_novo",          Remetente::Json,       tMetodo::POST, "Pecuarista - ",          Leitura::A, false, "id",            false, "idPecuarista"},
    {"PEC", "pecuarista_editar",        Remetente::Json,       tMetodo::PUT,  "Pecuarista - ",          Leitura::E, false, "",              false, "idPecuarista"},
    {"PRO", "propriedade_nova",         Remetente::Json,       tMetodo::POST, "Propriedade - ",         Leitura::A, false, "idPropriedade", true,  "idPropriedade"},
    {"PRO", "propriedade_editar",       Remetente::Json,       tMetodo::PUT,  "Propriedade - ",         Leitura::E, false, "",              false, "idPropriedade"},
    {"VCL", "vinculo_novo",             Remetente::Json,       tMetodo::POST, "Vinculo - ",             Leitura::A, false, "id",            false, "idVinculo"},
    {"VCL", "vinculo_editar",           Remetente::Json,       tMetodo::PUT,  "Vinculo - ",             Leitura::E, false, "",              false, "idVinculo"},
    {"APC", "pecuarista_files_novo",    Remetente::Formulario, tMetodo::POST, "Arquivo Pecuarista - ",  Leitura::F, false, "",              false, "idArquivo"},
    {"APC", "pecuarista_files_editar",  Remetente::Json,       tMetodo::PUT,  "Arquivo Pecuarista - ",  Leitura::E, false, "",              false, "idArquivo"},
    {"APR", "propriedade_files_novo",   Remetente::Formulario, tMetodo::POST, "Arquivo Propriedade - ", Leitura::F, false, "",              false, "idArquivo"},
    {"APR", "propriedade_files_editar", Remetente::Json,       tMetodo::PUT,  "Arquivo Proprietario - ",Leitura::E, false, "",              false, "idArquivo"},
    {"NFe", "nfe_nova",                 Remetente::Json,       tMetodo::POST, "NFe - ",                 Leitura::G, true,  "",              false, "idNFe"},
    {"NFe", "nfe_editar",               Remetente::Json,       tMetodo::PUT,  "NFe - ",                 Leitura::E, true,  "",              false, "idNFE"},
    {"GTA", "gta_nova",                 Remetente::Json,       tMetodo::POST, "GTA - ",                 Leitura::G, true,  "",              false, "idGTA"},
};
// clang-format on

// Reads the service's answer into the result; a refusal or a member of the wrong type raises.
void LeResposta(const niceplanet::Cadastro& op, const std::string& resposta, std::string& id, std::string& url,
                std::string& status)
{
    const Json retorno = niceplanet::Objeto(resposta);
    const bool erro = niceplanet::LeLogico(retorno, "error");
    const bool temDados = niceplanet::Tem(retorno, "dados");
    switch (op.leitura) {
    case Leitura::A:
        // A refusal that still carries "dados" does not raise: the id comes from its first item.
        // With "error" true and "dados" [{"id":"7","status":"x"}] a farmer creation returns id "7"
        // and status "x"; without "dados" the same answer raises its "message".
        if (erro && !temDados) throw rtl::Exception(niceplanet::LeTexto(retorno, "message"));
        if (temDados) {
            const Json& primeiro = niceplanet::Primeiro(niceplanet::MembroLista(retorno, "dados"));
            id = niceplanet::LeTexto(primeiro, op.membroId);
            status = niceplanet::LeTexto(primeiro, "status");
        } else {
            // Of the rows read this way only the property creation has insertIdTexto set. No
            // status is read on this branch, so it stays empty.
            id = op.insertIdTexto ? niceplanet::LeTexto(retorno, "insert_id")
                                  : niceplanet::LeNumero(retorno, "insert_id");
        }
        break;
    case Leitura::E:
        // The id is left alone, since Registra has already set it to the caller's key.
        if (erro) throw rtl::Exception(niceplanet::LeTexto(retorno, "message"));
        break;
    case Leitura::F: {
        if (erro) throw rtl::Exception(niceplanet::LeTexto(retorno, "message"));
        // Here "dados" is a single object, unlike the list of Leitura::A; without it the same
        // members are expected at the top level.
        const Json& origem = temDados ? niceplanet::MembroObjeto(retorno, "dados") : retorno;
        id = niceplanet::LeNumero(origem, "insert_id");
        url = SubstituiTexto(niceplanet::LeTexto(origem, "url"), "\\", "");
        break;
    }
    case Leitura::G:
        // For this reading "dados" does not soften a refusal: "error" alone decides.
        if (erro) throw rtl::Exception(niceplanet::LeTexto(retorno, "message"));
        id = niceplanet::LeNumero(retorno, "insert_id");
        break;
    }
}

} // namespace

// Common path of all the operations: authenticate, find the resource, send, read the answer, log.
// A failure caught as std::exception does not reach the caller as a raise; it comes back as an
// empty id and url with the error text in status. Callers therefore tell failure by the empty id,
// because status can be filled on success too.
tNicePlanetAPI::ResultadoCadastro tNicePlanetAPI::Registra(const niceplanet::Cadastro& op, const std::string& chave,
                                                           const std::string& jsonEnvio, std::string& jsonRetorno)
{
    ResultadoCadastro r;
    TResultado log;
    // The key enters the log only once the body was found present.
    std::string chaveLog;
    try {
        // An empty body stops the operation before authentication, and its log key is then the
        // prefix and a space with nothing after it.
        if (jsonEnvio.empty()) throw rtl::Exception("JSON de Envio está vazio.");
        chaveLog = chave;
        // The answer to a change yields no id, so the caller's key is returned as the id; the
        // handler below clears it again if the change fails.
        if (op.leitura == Leitura::E) r.id = chave;

        const TAutenticacao aut = autenticacao(chave, op.prefixo);
        // An empty token is the sign of failed authentication. The log then gets the
        // authentication exchange instead of the record's body, which was not sent.
        if (aut.token.empty()) {
            log.jsonEnvio = aut.jsonEnviado;
            log.jsonRetorno = aut.jsonRetorno;
            throw rtl::Exception(aut.smessage);
        }
        // Tested after authentication, so a failed login is reported ahead of a missing key, but
        // before the send, so the record's body does not leave without a key.
        if (chave.empty())
            throw rtl::Exception(std::string("Chave ") + op.nomeChave + " não informada: nada foi enviado ao serviço.");

        // Comes before the send, which takes its address from FServicoHost.
        BuscaRecurso(op.recurso);
        std::string resposta, falha;
        // The outcome is kept and not tested at once, so that body and answer are in the log
        // before a failed send raises.
        const bool enviado = op.remetente == Remetente::Formulario
                                 ? EnviaArquivo(FServicoHost, jsonEnvio, aut.token, op.metodo, resposta, falha)
                                 : EnviaRequisicao(FServicoHost, jsonEnvio, aut.token, op.metodo, resposta, falha);
        // Cut before both the log and the parser, so the jsonRetorno given to the caller is the
        // cut text as well: {"insert_id":5}xyz becomes {"insert_id":5}.
        if (op.cortaAposChave) resposta = CopiaAteUltimaChave(resposta);
        log.jsonEnvio = jsonEnvio;
        log.jsonRetorno = resposta;
        if (!enviado) throw rtl::Exception(falha);
        // Fills the members of r one by one; if a later one raises, the handler discards those
        // already set.
        LeResposta(op, resposta, r.id, r.url, r.status);

        log.mensagemRetorno = kSucesso;
        log.situacaoIntegracao = "Executada";
    } catch (const std::exception& e) {
        // No id or url may accompany a failure, not even the key set beforehand for a change.
        r.id.clear();
        r.url.clear();
        r.status = e.what();
        log.situacaoIntegracao = "Falha";
        log.mensagemRetorno = e.what();
        // Only when no answer was recorded; a refusal keeps the service's own JSON.
        if (log.jsonRetorno.empty()) log.jsonRetorno = JsonErro(e.what());
    }
    jsonRetorno = log.jsonRetorno;
    log.chave = std::string(op.prefixo) + " " + chaveLog;
    // A resource id of 0 skips the log entry; the returned result is the same either way.
    if (FServicoIdRecurso != 0) GravaLog(log.chave, op.identificador + chaveLog, FServicoIdRecurso, log);
    return r;
}

TPecuarista tNicePlanetAPI::inserirPecuarista(const std::string& idPecuarista, const std::string& jsonEnvio,
                                              std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirPecuarista], idPecuarista, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}

// On success the id returned is idPecuarista itself and the status is empty, as nothing but a
// refusal is read from the answer.
TPecuarista tNicePlanetAPI::alterarPecuarista(const std::string& idPecuarista, const std::string& jsonEnvio,
                                              std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarPecuarista], idPecuarista, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}

namespace {
// Sets the members by name because TPropriedade also carries a farmer, a link and the exchanged
// JSON, which a registration leaves at their defaults.
TPropriedade Propriedade(const std::string& id, const std::string& status)
{
    TPropriedade p;
    p.idPropriedade = id;
    p.status = status;
    return p;
}
} // namespace

TPropriedade tNicePlanetAPI::inserirPropriedade(const std::string& idPropriedade, const std::string& jsonEnvio,
                                                std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirPropriedade], idPropriedade, jsonEnvio, jsonRetorno);
    return Propriedade(r.id, r.status);
}

TPropriedade tNicePlanetAPI::alterarPropriedade(const std::string& idPropriedade, const std::string& jsonEnvio,
                                                std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarPropriedade], idPropriedade, jsonEnvio, jsonRetorno);
    return Propriedade(r.id, r.status);
}

TVinculo tNicePlanetAPI::inserirVinculo(const std::string& idVinculo, const std::string& jsonEnvio,
                                        std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirVinculo], idVinculo, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}

TVinculo tNicePlanetAPI::alterarVinculo(const std::string& idVinculo, const std::string& jsonEnvio,
                                        std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarVinculo], idVinculo, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}

TArquivo tNicePlanetAPI::inserirArquivoPecuarista(const std::string& idArquivo, const std::string& jsonEnvio,
                                                  std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirArquivoPecuarista], idArquivo, jsonEnvio, jsonRetorno);
    return {r.id, r.url, r.status};
}

TArquivo tNicePlanetAPI::alterarArquivoPecuarista(const std::string& idArquivo, const std::string& jsonEnvio,
                                                  std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarArquivoPecuarista], idArquivo, jsonEnvio, jsonRetorno);
    // The url is empty after a change: only the file creations read one.
    return {r.id, r.url, r.status};
}

TArquivo tNicePlanetAPI::inserirArquivoPropriedade(const std::string& idArquivo, const std::string& jsonEnvio,
                                                   std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirArquivoPropriedade], idArquivo, jsonEnvio, jsonRetorno);
    return {r.id, r.url, r.status};
}

TArquivo tNicePlanetAPI::alterarArquivoPropriedade(const std::string& idArquivo, const std::string& jsonEnvio,
                                                   std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarArquivoPropriedade], idArquivo, jsonEnvio, jsonRetorno);
    return {r.id, r.url, r.status};
}

TNFe tNicePlanetAPI::inserirNFe(const std::string& idNFe, const std::string& jsonEnvio, std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirNFe], idNFe, jsonEnvio, jsonRetorno);
    // The status is empty on success, since only insert_id is read; on failure it holds the error
    // text.
    return {r.id, r.status};
}

TNFe tNicePlanetAPI::alterarNFe(const std::string& idNFE, const std::string& jsonEnvio, std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[AlterarNFe], idNFE, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}

TGTA tNicePlanetAPI::inserirGTA(const std::string& idGTA, const std::string& jsonEnvio, std::string& jsonRetorno)
{
    auto r = Registra(kCadastros[InserirGTA], idGTA, jsonEnvio, jsonRetorno);
    return {r.id, r.status};
}
