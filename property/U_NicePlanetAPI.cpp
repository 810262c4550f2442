/*
 * Finds an integration's address, credentials and resource paths in the host's tables, sends HTTP
 * requests, logs in and writes the log. BuscaRecurso comes first in a call, because it sets the
 * address and resource id that the request and its log row use. The answer then passes through
 * Resposta or Falhou, which give failures one JSON shape, and GravaLog records the outcome. The
 * senders turn exceptions into a false return, while BuscaRecurso can throw. Settings and queries
 * are members that calls overwrite, so calls on one client must not overlap.
 */
#include "property/U_NicePlanetAPI.h"

#include "property/NicePlanetJson.h"
#include "property/U_DataModuleVelmarixAPI.h"

#include "db/database.h"
#include "db/query.h"

#include "rtl/errors.h"
#include "rtl/jsonnesting.h"
#include "rtl/strings.h"

#include <filesystem>

using niceplanet::Json;

namespace {

const char* NomeMetodo(tMetodo metodo)
{
    switch (metodo) {
    case tMetodo::POST:
        return "POST";
    case tMetodo::GET:
        return "GET";
    case tMetodo::PUT:
        return "PUT";
    }
    // Reached only by a value outside the three enumerators.
    return "GET";
}

// The part of the address after its second ":" (the port and what follows it).
std::string PortaDe(const std::string& url)
{
    // The first colon ends the scheme, the second precedes the port: an address ending in
    // :8443/api gives 8443/api. Without a second colon the result is empty.
    const auto primeiro = url.find(':');
    if (primeiro == std::string::npos) return {};
    const auto segundo = url.find(':', primeiro + 1);
    return segundo == std::string::npos ? std::string() : url.substr(segundo + 1);
}

// A form field's text: strings as they are, other values as JSON.
std::string ValorCampo(const Json& valor)
{
    // Written as JSON, a string would carry its quotes into the form field.
    return valor.is_string() ? valor.get<std::string>() : niceplanet::Texto(valor);
}

} // namespace

// ---- unit routines

int UltimaPosicao(const std::string& texto, const std::string& caractere)
{
    // Only the first character of the argument is searched for. Adding 1 to the index leaves 0
    // free for "absent": in a}b} the last brace has index 3 and gives 4.
    if (caractere.empty()) return 0;
    const auto p = texto.rfind(caractere[0]);
    return p == std::string::npos ? 0 : int(p) + 1;
}

// The 1-based position doubles as the length to copy: {"a":1}xyz gives 7, which cuts off xyz.
std::string CopiaAteUltimaChave(const std::string& texto) { return rtl::Copy(texto, 1, UltimaPosicao(texto, "}")); }

std::string FormataDataJSON(const std::string& texto)
{
    if (rtl::Trim(texto).empty()) return {};
    // Day, month and year start at characters 9, 6 and 1. The nine characters from 11 on are the
    // separator and the time, so a T between date and time stays and fractions of a second are
    // dropped.
    return rtl::Copy(texto, 9, 2) + "/" + rtl::Copy(texto, 6, 2) + "/" + rtl::Copy(texto, 1, 4) +
           rtl::Copy(texto, 11, 9);
}

std::string JsonErro(const std::string& texto)
{
    Json erro = Json::object();
    erro["Erro"] = texto;
    return niceplanet::Texto(erro);
}

// ---- life

net::TlsSettings& tNicePlanetAPI::DefaultTls()
{
    // The constructor copies these settings into FTls, so a later change does not reach clients
    // that already exist.
    static net::TlsSettings tls;
    return tls;
}

tNicePlanetAPI::tNicePlanetAPI(db::Database& dataBase)
    : FDataBase(&dataBase), FLog(std::make_unique<TDMVelmarixAPI>()), FTls(DefaultTls())
{
    // Zero selects the integration by its name; BuscaRecurso later loads the settings of the one
    // that owns the resource.
    CarregaConfiguracao(0);
    // The integration named by the purchase parameters (its principal when it has one)
    // owns the resources.
    SQLBuscaRecurso = "SELECT R.ID_INTEGRACAO_RECURSO,\n"
                      "       AP.ID_INTEGRACAO_API,\n"
                      "       R.NOME_RECURSO,\n"
                      "       R.STORED_PROCEDURE,\n"
                      "       A.ID_INTEGRACAO_API_PRINCIPAL,\n"
                      "       A.ID_INTEGRACAO_API,\n"
                      "       AP.ID_INTEGRACAO_API\n"
                      "  FROM VORDA_MAT.INTEGRACAO_RECURSO R,\n"
                      "       VORDA_MAT.INTEGRACAO_API A,\n"
                      "       VORDA_MAT.INTEGRACAO_API AP,\n"
                      "       (SELECT MIN(P.NICEPLANET_ID_API) NICEPLANET_ID_API\n"
                      "          FROM VORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO P) PAR\n"
                      " WHERE A.ID_INTEGRACAO_API = PAR.NICEPLANET_ID_API\n"
                      "   AND AP.ID_INTEGRACAO_API = NVL(A.ID_INTEGRACAO_API_PRINCIPAL, A.ID_INTEGRACAO_API)\n"
                      "   AND R.ID_INTEGRACAO_API = AP.ID_INTEGRACAO_API\n"
                      "   AND TRIM(UPPER(R.NOME_RECURSO)) = TRIM(UPPER(:NOME_RECURSO))";
    QBuscaRecurso = std::make_unique<db::Query>(FDataBase->DatabaseName());
    // The text is also kept in SQLBuscaRecurso, because BuscaRecurso puts another statement into
    // this query and has to restore it.
    QBuscaRecurso->SQL().SetText(SQLBuscaRecurso);
    FResolve = false;
}

tNicePlanetAPI::~tNicePlanetAPI() = default;

// ---- settings

void tNicePlanetAPI::CarregaConfiguracao(int idIntegracao)
{
    db::Query q(FDataBase->DatabaseName());
    q.SQL().Add("SELECT url, usuario, senha, dominio");
    q.SQL().Add("  FROM vorda_mat.integracao_api");
    // The parameter exists only in this branch's text, so it is bound here and nowhere else.
    if (idIntegracao != 0) {
        q.SQL().Add(" WHERE id_integracao_api = :id_integracao_api");
        q.ParamByName("id_integracao_api").setAsInteger(idIntegracao);
    } else {
        q.SQL().Add(" WHERE nome = 'SMGEO'");
    }
    q.Open();
    // With no matching row the settings loaded earlier stay in force.
    if (q.IsEmpty()) return;
    FHost = q.FieldByName("URL").AsString();
    FPorta = PortaDe(FHost);
    FUsuario = q.FieldByName("USUARIO").AsString();
    FSenha = q.FieldByName("SENHA").AsString();
    FDominio = q.FieldByName("DOMINIO").AsString();
}

// Has three outcomes: true with address and resource id loaded, an exception when the integration
// exists but lacks the resource, and false when there is no such integration.
bool tNicePlanetAPI::BuscaRecurso(const std::string& nomeRecurso)
{
    db::Query& q = *QBuscaRecurso;
    q.Close();
    q.SQL().SetText(SQLBuscaRecurso);
    q.ParamByName("NOME_RECURSO").setAsString(nomeRecurso);
    q.Open();
    if (!q.IsEmpty()) {
        // The values are copied out while the row is open, because Close comes before they are
        // used.
        const int idIntegracao = int(q.FieldByName("ID_INTEGRACAO_API").AsInteger());
        const int32_t idRecurso = int32_t(q.FieldByName("ID_INTEGRACAO_RECURSO").AsInteger());
        const std::string caminho = q.FieldByName("STORED_PROCEDURE").AsString();
        q.Close();
        CarregaConfiguracao(idIntegracao);
        FServicoIdRecurso = idRecurso;
        FServico = caminho;
        // Needs the FHost just loaded. The two parts are joined as they are, so the slash between
        // them has to come from one of the stored values.
        FServicoHost = FHost + FServico;
        return true;
    }
    FServico.clear();
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(" SELECT a.id_integracao_api ");
    q.SQL().Add("   FROM VORDA_MAT.INTEGRACAO_API A ");
    q.SQL().Add("  WHERE Upper(A.NOME) = 'SMGEO'");
    q.Open();
    const bool integracaoExiste = !q.IsEmpty();
    q.Close();
    if (integracaoExiste)
        throw rtl::Exception("Recurso " + nomeRecurso + " não parametrizado na VelmarixAPI! Por farvor verifique");
    return false;
}

// ---- transport

namespace {

// An answer outside 2xx is a failure named by its status line; its body is not kept.
bool Resposta(const net::Response& http, std::string& response, std::string& falha)
{
    if (http.statusCode >= 200 && http.statusCode <= 299) {
        response = http.body;
        falha.clear();
        return true;
    }
    // A 404 with the text Not Found gives "HTTP/1.1 404 Not Found"; without a status text no space
    // is left at the end. The protocol prefix is fixed, not read from the answer.
    falha = "HTTP/1.1 " + std::to_string(http.statusCode) + (http.statusText.empty() ? "" : " " + http.statusText);
    response = niceplanet::ErroEnvio(falha);
    return false;
}

// Returns false in every case, so that a catch block can return its result directly.
bool Falhou(const std::exception& e, std::string& response, std::string& falha)
{
    falha = e.what();
    response = niceplanet::ErroEnvio(falha);
    return false;
}

} // namespace

bool tNicePlanetAPI::EnviaRequisicao(const std::string& url, const std::string& body, const std::string& token,
                                     tMetodo metodo, std::string& response, std::string& falha)
{
    try {
        net::Request r;
        r.method = NomeMetodo(metodo);
        r.url = url;
        r.headers.Add("Content-Type", "application/json");
        // The login request has no token yet and goes out without this header.
        if (!token.empty()) r.headers.Add("X-Token", token);
        // For a GET the caller's body is ignored.
        if (metodo != tMetodo::GET) r.body = body;
        r.tls = FTls;
        r.maxResponseBytes = MaxResponseBytes;
        // A redirect would carry the token to wherever it points.
        r.followRedirects = false;
        return Resposta(net::Send(r), response, falha);
    } catch (const std::exception& e) {
        return Falhou(e, response, falha);
    }
}

bool tNicePlanetAPI::EnviaArquivo(const std::string& url, const std::string& json, const std::string& token,
                                  tMetodo metodo, std::string& response, std::string& falha)
{
    try {
        net::Request r;
        r.url = url;
        if (!token.empty()) r.headers.Add("X-Token", token);
        r.tls = FTls;
        r.maxResponseBytes = MaxResponseBytes;
        r.followRedirects = false;
        // A GET carries no form, so json is not even parsed. The other methods, PUT included, are
        // sent as a multipart POST.
        if (metodo == tMetodo::GET) {
            r.method = "GET";
            return Resposta(net::Send(r), response, falha);
        }
        rtl::ConfereNiveisJson(json);
        Json campos;
        // Empty and malformed texts both raise parse_error and so end in the same message.
        try {
            campos = Json::parse(json);
        } catch (const Json::parse_error&) {
            throw rtl::Exception("JSON de Envio está vazio.");
        }
        if (!campos.is_object())
            throw rtl::Exception("Tipo inválido no JSON de Envio: esperado um objeto com os campos do formulário.");
        // Each member becomes a text field except the file's, in whatever letter case. The lookup
        // below accepts only lower-case "file", so a member named "FILE" alone ends in the
        // exception.
        net::MultipartForm form;
        for (const auto& [nome, valor] : campos.items())
            if (rtl::UpperCase(nome) != "FILE") form.AddField(nome, ValorCampo(valor));
        // The form is never sent without its file.
        const auto arquivo = campos.find("file");
        if (arquivo == campos.end() || !arquivo->is_string() || arquivo->get<std::string>().empty())
            throw rtl::Exception("Arquivo não informado no JSON de Envio (membro \"file\").");
        const std::string caminho = arquivo->get<std::string>();
        std::error_code ec;
        // With an error_code the test returns false instead of throwing, so an inaccessible path
        // also gets this message.
        if (!std::filesystem::is_regular_file(caminho, ec))
            throw rtl::Exception("Arquivo " + caminho + " não encontrado ou não pode ser lido.");
        form.AddFile("file", caminho);
        r.method = "POST";
        r.form = std::move(form);
        return Resposta(net::Send(r), response, falha);
    } catch (const std::exception& e) {
        return Falhou(e, response, falha);
    }
}

// ---- authentication and log

void tNicePlanetAPI::AvisaSemCriptografia(const std::string& chave, const std::string& identificador)
{
    // Needs FServicoHost, so BuscaRecurso has to run before. The flag is set ahead of the log
    // write and holds even if that write throws.
    if (FAvisoHttp || !rtl::StartsText("http://", FServicoHost)) return;
    FAvisoHttp = true;
    TResultado aviso;
    aviso.situacaoIntegracao = "Aviso";
    aviso.mensagemRetorno = "Atenção: o endereço da integração usa http sem criptografia; usuário, senha e token "
                            "trafegam abertos na rede. Configure um endereço https.";
    aviso.chave = chave;
    GravaLog(chave, identificador, FServicoIdRecurso, aviso);
}

TAutenticacao tNicePlanetAPI::autenticacao(const std::string& chave, const std::string& prefixo)
{
    TAutenticacao r;
    // With prefix P and key 7 the log key is "P 7" and the identifier "P - 7".
    const std::string chaveLog = prefixo + " " + chave;
    const std::string identificador = prefixo + " - " + chave;
    // Has to precede the building of the request, since it can reload the user, password and
    // domain.
    BuscaRecurso("autenticacao");
    AvisaSemCriptografia(chaveLog, identificador);

    Json envio = Json::object();
    envio["email"] = FUsuario;
    envio["senha"] = FSenha;
    envio["dominio"] = FDominio;
    std::string resposta, falha;
    // The returned flag is not needed: on failure resposta holds an error object, whose message is
    // read below like one from the service.
    EnviaRequisicao(FServicoHost, niceplanet::Texto(envio), "", tMetodo::POST, resposta, falha);
    // The password is removed after sending and before the text for the log is made.
    envio.erase("senha");
    r.jsonEnviado = niceplanet::Texto(envio);

    std::string mensagem;
    try {
        Json retorno = niceplanet::Objeto(resposta);
        // An absent member becomes null, which counts as "no token" rather than as a wrong type.
        Json token = retorno.contains("X-Token") ? retorno["X-Token"] : Json();
        // The token leaves the object before jsonRetorno is made from it, which keeps it out of
        // the log.
        retorno.erase("X-Token");
        r.jsonRetorno = niceplanet::Texto(retorno);
        if (!token.is_null() && !token.is_string())
            throw rtl::Exception("Tipo inválido no retorno do serviço: o membro \"X-Token\" não é texto.");
        if (token.is_string()) r.token = token.get<std::string>();
        if (r.token.empty()) mensagem = niceplanet::LeTexto(retorno, "message");
    } catch (const rtl::EJsonProfundo& e) {
        // Unread, it may still hold the token: only the refusal goes to the log.
        r.token.clear();
        mensagem = e.what();
    } catch (const std::exception& e) {
        r.token.clear();
        mensagem = e.what();
        // Not an object: nothing can be taken out of it, and nothing in it is a token.
        if (r.jsonRetorno.empty()) r.jsonRetorno = resposta;
    }

    TResultado log;
    log.jsonEnvio = r.jsonEnviado;
    log.jsonRetorno = r.jsonRetorno;
    log.chave = chaveLog;
    // The token alone decides the outcome: a 2xx answer without one is logged as a failure.
    if (!r.token.empty()) {
        r.status = "Autenticado";
        log.situacaoIntegracao = "Executada";
    } else {
        r.smessage = mensagem.empty() ? "Falha na autenticação: o serviço não retornou o token." : mensagem;
        log.mensagemRetorno = r.smessage;
        log.situacaoIntegracao = "Falha na Execução";
    }
    GravaLog(chaveLog, identificador, FServicoIdRecurso, log);
    return r;
}

void tNicePlanetAPI::GravaLog(const std::string& chave, const std::string& identificador, double idRecurso,
                              const TResultado& resultado)
{
    // The same query serves each row, so all nine parameters are set again; one left out could
    // keep the previous row's value. The key comes from the argument, not from resultado.chave.
    db::Query& q = FLog->Q_InsereLog;
    q.ParamByName("p_id_integracao_recurso").setAsFloat(idRecurso);
    q.ParamByName("p_identificador").setAsString(identificador);
    q.ParamByName("p_chave").setAsString(chave);
    q.ParamByName("p_situacao").setAsString(resultado.situacaoIntegracao);
    q.ParamByName("p_jsonEnvio").setAsString(resultado.jsonEnvio);
    q.ParamByName("p_jsonRetorno").setAsString(resultado.jsonRetorno);
    q.ParamByName("p_mensagemRetorno").setAsString(resultado.mensagemRetorno);
    q.ParamByName("p_resolve_pendencia").setAsInteger(0);
    q.ParamByName("p_id_velmarixapi_contingencia").setAsInteger(0);
    q.ExecSQL();
}
