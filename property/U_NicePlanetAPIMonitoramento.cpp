// Farmer and property look-ups at the monitoring service and in the host's tables, and the
// monitoring request of a property with its consultation.
#include "property/U_NicePlanetAPI.h"

#include "property/NicePlanetJson.h"

#include "services/U_VORDA.h"

#include "db/database.h"
#include "db/query.h"

#include "net/url.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/strings.h"

#include "ui/desktop.h"

using niceplanet::Json;

namespace {

constexpr const char* kSucesso = "Operação realizada com sucesso!";
// Followed by the order id, the second argument of each GravaLog call here, for example "Ordem
// Compra Gado - 120".
constexpr const char* kOrdemCompra = "Ordem Compra Gado - ";

// Host ids travel in text; a text that is not a number raises the conversion error.
double IdHost(const std::string& texto) { return rtl::StrToFloat(texto); }

// The service's bare "false" means nothing was found. It is compared as raw text, before any
// parsing, in either letter case; surrounding spaces would make it fail to match.
bool Falso(const std::string& resposta) { return rtl::UpperCase(resposta) == "FALSE"; }

// A date the service sent as "yyyy-mm-dd[ hh:nn:ss]" (or with "T" before the time); a
// member that is missing, of another type or not a date leaves the value as it was.
void DataGuardada(rtl::TDateTime& destino, const Json& objeto, const char* nome)
{
    try {
        std::string texto = FormataDataJSON(niceplanet::LeTexto(objeto, nome));
        if (rtl::Trim(texto).empty()) return;
        // Index 10 is the character right after "yyyy-mm-dd": "2024-05-01T10:20:00" becomes
        // "2024-05-01 10:20:00" for StrToDateTime. The size test keeps a bare date, with just 10
        // characters, from being indexed past its end.
        if (texto.size() > 10 && texto[10] == 'T') texto[10] = ' ';
        destino = rtl::StrToDateTime(texto);
    } catch (const std::exception&) {}
}

// Any scalar of the monitoring result as text; missing or unreadable gives empty.
std::string TextoGuardado(const Json& objeto, const char* nome)
{
    auto it = objeto.find(nome);
    if (it == objeto.end()) return {};
    // One member that cannot be turned into text must not cost the caller the rest of the result,
    // so the error ends here.
    try {
        return niceplanet::ComoTexto(*it);
    } catch (const std::exception&) {
        return {};
    }
}

// A date of the monitoring result: a day count, or a text in the short date form or the ISO
// form; anything else gives 0.
rtl::TDateTime DataDoValor(const Json& objeto, const char* nome)
{
    auto it = objeto.find(nome);
    if (it == objeto.end()) return 0;
    // A number is taken as the date value itself, whole days with the time as a fraction, so .5 is
    // noon.
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return 0;
    const std::string texto = rtl::Trim(it->get<std::string>());
    rtl::TDateTime valor = 0;
    // The short date form is tried first, so it decides for a text that both forms would accept.
    if (rtl::TryStrToDateTime(texto, valor) || rtl::TryIsoToDateTime(texto, valor)) return valor;
    return 0;
}

// Codes of the request. An unknown code gives an empty description; a missing one is turned into
// "0" by obterMonitoramento beforehand and so reads "Em Aberto".
std::string DescricaoSolicitacao(const std::string& codigo)
{
    if (codigo == "0") return "Em Aberto";
    if (codigo == "1") return "Em Análise";
    if (codigo == "2") return "Respondida";
    if (codigo == "3") return "Dados Insuficientes";
    return {};
}

// Codes of the monitoring result, a scale apart from that of the request: "3" is "Bloqueado" here
// but "Dados Insuficientes" there, so the two functions cannot stand in for each other.
std::string DescricaoMonitoramento(const std::string& codigo)
{
    if (codigo == "0") return "Em Aberto";
    if (codigo == "1") return "Liberado";
    if (codigo == "2") return "Alerta";
    if (codigo == "3") return "Bloqueado";
    return {};
}

// Text members of a monitoring result and the names the service gives them.
struct MembroMonitoramento {
    // A pointer to member lets a single loop in ConsultaSolicitacao fill all these fields; another
    // text field needs only a new row.
    std::string TMonitoramento::*campo;
    const char* nome;
};
// Several names differ from their fields: status_monitoramento comes from "situacao",
// monitoramento from "id", and pdf from "PDF" in capitals, which matter in JSON. The dates are not
// in the table because they go through DataDoValor.
const MembroMonitoramento kMembrosMonitoramento[] = {
    {&TMonitoramento::status_monitoramento, "situacao"},
    {&TMonitoramento::monitoramento, "id"},
    {&TMonitoramento::bioma, "biomas"},
    {&TMonitoramento::latitude, "latitude"},
    {&TMonitoramento::longitude, "longitude"},
    {&TMonitoramento::coordenadas_alteradas, "coordenadas_alteradas"},
    {&TMonitoramento::tipo_monitoramento, "tipo_monitoramento"},
    {&TMonitoramento::analista, "analista"},
    {&TMonitoramento::anotacoes, "anotacoes"},
    {&TMonitoramento::status, "status"},
    {&TMonitoramento::latitudeDecimal, "latitudeDecimal"},
    {&TMonitoramento::longitudeDecimal, "longitudeDecimal"},
    {&TMonitoramento::id_smba, "id_smba"},
    {&TMonitoramento::nao_teve_comercializacao, "nao_teve_comercializacao"},
    {&TMonitoramento::user_alteracao_partida, "user_alteracao_partida"},
    {&TMonitoramento::blockChainHash, "blockChainHash"},
    {&TMonitoramento::analise_cartografica_complemento, "analise_cartografica_complemento"},
    {&TMonitoramento::analise_cartografica_parecer, "analise_cartografica_parecer"},
    {&TMonitoramento::pdf, "PDF"},
    {&TMonitoramento::parecer, "parecer"},
};

} // namespace

// ---- farmers

TPecuarista tNicePlanetAPI::listarPecuarista(const std::string& cpf, const std::string& id_ordem_compra_gado)
{
    TPecuarista r;
    // Also reached from ListaPropriedade when its query finds no tax number; the empty id returned
    // there leads on to the search by links. This return and the next one write no log entry.
    if (cpf.empty()) {
        r.status = "CPF não Informado";
        return r;
    }
    const TAutenticacao aut = autenticacao(id_ordem_compra_gado, "OC");
    if (aut.token.empty()) {
        r.status = aut.smessage;
        return r;
    }
    BuscaRecurso("pecuarista");
    Json corpo = Json::object();
    corpo["cpf"] = cpf;
    const std::string envio = niceplanet::Texto(corpo);
    std::string resposta, falha;
    EnviaRequisicao(FServicoHost, envio, aut.token, tMetodo::POST, resposta, falha);

    TResultado log;
    log.chave = "OC " + id_ordem_compra_gado;
    log.jsonEnvio = envio;
    log.jsonRetorno = resposta;
    // Tested before parsing, because a JSON false is not an object and would be taken for a list
    // below.
    if (!Falso(resposta)) {
        // The service's refusal and a transport failure come as an object.
        const Json retorno = niceplanet::Analisa(resposta);
        if (retorno.is_object()) {
            r.status = "Listar Pecuarista - " + niceplanet::LeTexto(retorno, "message") + " - CPF: " + cpf;
            log.situacaoIntegracao = "Falha na Execução";
        } else {
            // A list means the farmer was found; only its first item counts.
            const Json lista = niceplanet::Lista(resposta);
            const Json& primeiro = niceplanet::Primeiro(lista);
            r.idPecuarista = niceplanet::LeTexto(primeiro, "id");
            r.status = niceplanet::LeTexto(primeiro, "status");
            log.situacaoIntegracao = "Executada";
        }
    } else {
        // "Not found" is no error: the message goes to the log, and the caller sees an empty
        // idPecuarista.
        log.situacaoIntegracao = "Falha na Execução";
        log.mensagemRetorno = "Pecuarista não localizado!";
    }
    GravaLog(log.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, log);
    return r;
}

// Finds the farmer's id at the service in the host's own tables, without calling the service. The
// union looks in two ways, through the owner named in the purchase order and through the entity of
// the rural property, so either id can lead to the farmer. Both ids must be numeric text,
// otherwise IdHost raises before the query opens.
TPecuarista tNicePlanetAPI::listarPecuaristaOffline(const std::string& id_ordem_compra_gado,
                                                    const std::string& id_propriedade_rural)
{
    TPecuarista r;
    db::Query q(FDataBase->DatabaseName());
    q.SQL().Add("SELECT PE.ID_INTEGRACAO");
    q.SQL().Add("  FROM VORDA_PEC.PECUARISTA PE, VORDA_PEC.ORDEM_COMPRA_GADO O");
    q.SQL().Add(" WHERE PE.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO");
    q.SQL().Add("   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    // Both halves leave out farmers without an integration id, so a row found is enough and the id
    // needs no test of its own.
    q.SQL().Add("   AND PE.ID_INTEGRACAO IS NOT NULL");
    q.SQL().Add("UNION ALL");
    q.SQL().Add("SELECT PE.ID_INTEGRACAO");
    q.SQL().Add("  FROM VORDA_PEC.PECUARISTA PE, VORDA_PEC.PROPRIEDADE_RURAL P");
    q.SQL().Add(" WHERE PE.ID_ENTIDADE = P.ID_ENTIDADE");
    q.SQL().Add("   AND P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL");
    q.SQL().Add("   AND PE.ID_INTEGRACAO IS NOT NULL");
    q.ParamByName("ID_PROPRIEDADE_RURAL").setAsFloat(IdHost(id_propriedade_rural));
    q.ParamByName("ID_ORDEM_COMPRA_GADO").setAsFloat(IdHost(id_ordem_compra_gado));
    q.Open();
    if (!q.IsEmpty()) r.idPecuarista = q.FieldByName("ID_INTEGRACAO").AsString();
    else {
        r.idPecuarista.clear();
        r.status = "Pecuarista não encontrado para este domínio!";
    }
    return r;
}

// ---- properties

TPropriedade tNicePlanetAPI::listarPropriedade(const std::string& car, const std::string& id_ordem_compra_gado,
                                               const std::string& tokenMonitoramento)
{
    TPropriedade r;
    ListaPropriedade(r, car, id_ordem_compra_gado, tokenMonitoramento);
    return r;
}

// Finds the property by its CAR, then its farmer, first by tax number and then through the
// property's links. The record comes by reference so that what was sent and answered outlives an
// exception. Failed authentication returns with a status, whereas a property that is not found
// raises.
void tNicePlanetAPI::ListaPropriedade(TPropriedade& r, const std::string& car, const std::string& id_ordem_compra_gado,
                                      const std::string& tokenMonitoramento)
{
    std::string token = tokenMonitoramento;
    // A token handed in is reused; authentication runs only without one.
    if (token.empty()) {
        const TAutenticacao aut = autenticacao(id_ordem_compra_gado, "OC");
        token = aut.token;
        if (token.empty()) {
            r.idPropriedade.clear();
            r.status = aut.smessage;
            return;
        }
    }
    BuscaRecurso("propriedade");
    Json corpo = Json::object();
    corpo["car"] = car;
    const std::string envio = niceplanet::Texto(corpo);
    std::string resposta, falha;
    const bool enviado = EnviaRequisicao(FServicoHost, envio, token, tMetodo::POST, resposta, falha);
    try {
        // Tested before the send's outcome, so a "false" answer gives the message with the CAR
        // even if the send also reported failure.
        if (Falso(resposta))
            throw rtl::Exception("Propriedade não encontrada para o car " + car + "! Por forvor verifique");
        if (!enviado) throw rtl::Exception(falha);
        const Json lista = niceplanet::Lista(resposta);
        const Json& primeiro = niceplanet::Primeiro(lista);
        r.idPropriedade = niceplanet::LeTexto(primeiro, "id");
        r.status = niceplanet::LeTexto(primeiro, "status");
    } catch (const std::exception&) {
        // What was sent and answered goes with the error, for the caller's log.
        r.jsonEnvio = envio;
        r.jsonRetorno = resposta;
        throw;
    }
    // Only a successful look-up is logged here; a failed one has left through the handler above.
    TResultado log;
    log.chave = "OC " + id_ordem_compra_gado;
    log.jsonEnvio = envio;
    log.jsonRetorno = resposta;
    log.situacaoIntegracao = "Executada";
    GravaLog(log.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, log);

    // The farmer by the tax number kept for the property and the order's owner.
    std::string cpf;
    {
        db::Query q(FDataBase->DatabaseName());
        // By its count of digits: an unformatted CNPJ is as long as a formatted CPF. Other
        // counts keep the rule of the stored text's length.
        q.SQL().Add("SELECT CASE WHEN LENGTH(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ))) = 14");
        q.SQL().Add("            THEN VORDA.FORMATA_CNPJ(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ)))");
        q.SQL().Add("            WHEN LENGTH(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ))) = 11");
        q.SQL().Add("            THEN VORDA.FORMATA_CPF(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ)))");
        q.SQL().Add("            WHEN LENGTH(NVL(PE.CPF_CNPJ, E.CPF_CNPJ)) > 14");
        q.SQL().Add("            THEN VORDA.FORMATA_CNPJ(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ)))");
        q.SQL().Add("            ELSE VORDA.FORMATA_CPF(VORDA.SO_NUMERO(NVL(PE.CPF_CNPJ, E.CPF_CNPJ)))");
        q.SQL().Add("       END CPF");
        q.SQL().Add("  FROM VORDA_PEC.ORDEM_COMPRA_GADO O,");
        q.SQL().Add("       VORDA_VEN.ENTIDADE E,");
        q.SQL().Add("       VORDA_PEC.PROPRIEDADE_RURAL P,");
        q.SQL().Add("       VORDA_PEC.PECUARISTA PE");
        // The order's owner, the property's entity and the farmer must be one and the same entity;
        // otherwise there is no row and cpf stays empty.
        q.SQL().Add(" WHERE E.ID_ENTIDADE = P.ID_ENTIDADE");
        q.SQL().Add("   AND PE.ID_ENTIDADE = P.ID_ENTIDADE");
        q.SQL().Add("   AND O.ID_ENTIDADE_PROPRIETARIO = E.ID_ENTIDADE");
        q.SQL().Add("   AND P.NUMERO_CAR = :NUMERO_CAR");
        q.SQL().Add("   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
        q.ParamByName("NUMERO_CAR").setAsString(car);
        q.ParamByName("ID_ORDEM_COMPRA_GADO").setAsFloat(IdHost(id_ordem_compra_gado));
        q.Open();
        if (!q.IsEmpty()) cpf = q.FieldByName("CPF").AsString();
    }
    // This call points FServicoHost at another resource when it gets as far as sending, so the
    // address of the links can only be looked up after it.
    r.pecuarista = listarPecuarista(cpf, id_ordem_compra_gado);
    if (!r.pecuarista.idPecuarista.empty()) return;

    // Not found by tax number: the first link of the property names its farmer.
    BuscaRecurso("vinculos");
    // The property's id is added to the member itself, so FServicoHost keeps it after this send; a
    // later request has to call BuscaRecurso again first. Encoding keeps a "/" within the id from
    // becoming a path separator.
    FServicoHost = FServicoHost + "/" + net::EncodePathSegment(r.idPropriedade);
    std::string vinculos;
    const bool lidos = EnviaRequisicao(FServicoHost, "", token, tMetodo::GET, vinculos, falha);
    TResultado logVinculos;
    logVinculos.chave = "OC " + id_ordem_compra_gado;
    logVinculos.jsonEnvio = "/" + r.idPropriedade;
    logVinculos.jsonRetorno = vinculos;
    // This failure writes its own log entry before raising, because the links exchange is not
    // copied into r for the caller.
    if (!lidos) {
        logVinculos.situacaoIntegracao = "Falha na Execução";
        logVinculos.mensagemRetorno = falha;
        GravaLog(logVinculos.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, logVinculos);
        throw rtl::Exception(falha);
    }
    if (!vinculos.empty()) {
        for (const Json& vinculo : niceplanet::Lista(vinculos)) {
            // Links of other properties are passed over and the first match ends the search: for
            // property "9", a link of "8" followed by one of "9" gives the farmer of the second.
            // With no match the farmer's id stays empty and nothing is raised.
            if (niceplanet::LeTexto(vinculo, "propriedade") != r.idPropriedade) continue;
            r.pecuarista.idPecuarista = niceplanet::LeTexto(vinculo, "pecuarista");
            break;
        }
        logVinculos.situacaoIntegracao = "Executada";
    } else {
        // An empty answer is logged as a failure but does not raise, since the property itself was
        // found.
        logVinculos.situacaoIntegracao = "Falha na Execução";
    }
    GravaLog(logVinculos.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, logVinculos);
}

TPropriedade tNicePlanetAPI::listarPropriedadeOffline(const std::string& id_ordem_compra_gado,
                                                      const std::string& id_propriedade_rural, const std::string& car,
                                                      const std::string& token)
{
    TPropriedade r;
    ListaPropriedadeOffline(r, id_ordem_compra_gado, id_propriedade_rural, car, token);
    return r;
}

// Takes the property's ids at the service from the host's tables, through the order or directly by
// the property's id, and turns to the service only when neither gives a row. The farmer comes from
// the host's tables in both cases.
void tNicePlanetAPI::ListaPropriedadeOffline(TPropriedade& r, const std::string& id_ordem_compra_gado,
                                             const std::string& id_propriedade_rural, const std::string& car,
                                             const std::string& token)
{
    db::Query q(FDataBase->DatabaseName());
    q.SQL().Add("SELECT P.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, P.ID_INTEGRACAO_VINCULO");
    q.SQL().Add("  FROM VORDA_PEC.ORDEM_COMPRA_GADO O, VORDA_PEC.PROPRIEDADE_RURAL P");
    q.SQL().Add(" WHERE P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL");
    q.SQL().Add("   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    q.SQL().Add("   AND P.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL");
    q.SQL().Add("UNION ALL");
    q.SQL().Add("SELECT P.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, P.ID_INTEGRACAO_VINCULO");
    q.SQL().Add("  FROM VORDA_PEC.PROPRIEDADE_RURAL P");
    q.SQL().Add(" WHERE P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL");
    q.SQL().Add("   AND P.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL");
    q.ParamByName("ID_PROPRIEDADE_RURAL").setAsFloat(IdHost(id_propriedade_rural));
    q.ParamByName("ID_ORDEM_COMPRA_GADO").setAsFloat(IdHost(id_ordem_compra_gado));
    q.Open();
    std::string idVinculo;
    if (!q.IsEmpty()) {
        r.idPropriedade = q.FieldByName("ID_INTEGRACAO").AsString();
        idVinculo = q.FieldByName("ID_INTEGRACAO_VINCULO").AsString();
    } else {
        // May raise, in which case r already holds the exchanged JSON that NovaSolicitacao copies
        // to its log.
        ListaPropriedade(r, car, id_ordem_compra_gado, token);
        // An empty idPropriedade is how callers recognise this case, with the reason in status.
        r.idPropriedade.clear();
        r.idVinculo.clear();
        r.status = "Propriedade Rural não encontrado para este domínio!";
    }
    q.Close();
    r.idVinculo = idVinculo;
    // Replaces any farmer that the look-up at the service may have put into r.
    r.pecuarista = listarPecuaristaOffline(id_ordem_compra_gado, id_propriedade_rural);
}

// ---- monitoring

TMonitoramento tNicePlanetAPI::obterMonitoramento(const std::string& car, const std::string& unidade_origem,
                                                  const std::string& id_ordem_compra_gado,
                                                  const std::string& idSolicitacao, bool exibirMensagem,
                                                  const std::string& prioridade, const std::string& observacao,
                                                  const std::string& id_propriedade_rural)
{
    TMonitoramento r;
    // One entry for the whole operation: the helpers fill in what was sent and answered, and it is
    // written once at the end, after success or failure.
    TResultado log;
    // An empty idSolicitacao asks for a new request, any other value consults that request. It is
    // kept because the error handler needs to know which of the two failed.
    const bool novaSolicitacao = idSolicitacao.empty();
    try {
        if (car.empty()) {
            r.idSolicitacao.clear();
            r.status_servico = "Monitoramento Propriedade Rural - CAR não Informado";
            throw rtl::Exception(r.status_servico);
        }
        const TAutenticacao aut = autenticacao(id_ordem_compra_gado, "OC");
        if (aut.token.empty()) {
            r.idSolicitacao.clear();
            r.status_servico = aut.smessage;
            // Without a token nothing else was sent, so the log shows the authentication exchange.
            log.jsonEnvio = aut.jsonEnviado;
            log.jsonRetorno = aut.jsonRetorno;
            throw rtl::Exception(aut.smessage);
        }
        if (novaSolicitacao)
            NovaSolicitacao(r, log, car, unidade_origem, id_ordem_compra_gado, prioridade, observacao,
                            id_propriedade_rural, aut.token);
        else ConsultaSolicitacao(r, log, id_ordem_compra_gado, idSolicitacao, aut.token);

        // Must come before the description: a missing code then counts as "0" and is described as
        // "Em Aberto" instead of being left blank.
        if (r.status_solicitacao.empty()) r.status_solicitacao = "0";
        r.status_solicitacao_descricao = DescricaoSolicitacao(r.status_solicitacao);
        log.mensagemRetorno = kSucesso;
        log.situacaoIntegracao = "Executada";
        if (exibirMensagem) ui::MessageDlg(kSucesso, ui::MsgDlgType::Information, ui::mbOK);
    } catch (const std::exception& e) {
        // Failures end here and reach the caller through the record. The exception's text replaces
        // any status_servico a helper has stored, while idSolicitacao keeps its value, so a
        // consultation that fails late still names its request.
        r.status_servico = e.what();
        r.smessage = e.what();
        r.status_monitoramento = "0";
        // Only a request that could not be placed gets "3". A consultation keeps the code already
        // read: a request at "2" whose monitoring result is not found stays at "2".
        if (novaSolicitacao) r.status_solicitacao = "3";
        log.mensagemRetorno = e.what();
        log.situacaoIntegracao = "Falha";
        if (exibirMensagem) ui::MessageDlg(e.what(), ui::MsgDlgType::Warning, ui::mbOK);
    }
    log.chave = !r.idSolicitacao.empty() ? "idSolicitacao: " + idSolicitacao : "OC " + id_ordem_compra_gado;
    if (FServicoIdRecurso != 0) GravaLog(log.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, log);
    return r;
}

// Places a monitoring request. The service wants its own ids of farmer and property, so both are
// looked up first, and nothing is posted unless both are found.
void tNicePlanetAPI::NovaSolicitacao(TMonitoramento& r, TResultado& log, const std::string& car,
                                     const std::string& unidade_origem, const std::string& id_ordem_compra_gado,
                                     const std::string& prioridade, const std::string& observacao,
                                     const std::string& id_propriedade_rural, const std::string& token)
{
    // Declared outside the try so that the handler can still read the JSON stored in it before the
    // exception.
    TPropriedade propriedade;
    try {
        ListaPropriedadeOffline(propriedade, id_ordem_compra_gado, id_propriedade_rural, "", "");
    } catch (const std::exception&) {
        log.jsonEnvio = propriedade.jsonEnvio;
        log.jsonRetorno = propriedade.jsonRetorno;
        throw;
    }
    if (propriedade.idPropriedade.empty()) {
        r.idSolicitacao.clear();
        r.status_servico = propriedade.status;
        throw rtl::Exception(propriedade.status);
    }
    // The property alone is not enough, as the request names its farmer as well.
    if (propriedade.pecuarista.idPecuarista.empty()) {
        r.idSolicitacao.clear();
        r.status_servico = "Vínculo não localizado para a propriedade CAR " + car;
        throw rtl::Exception(r.status_servico);
    }

    // Only after the look-ups, which may have moved FServicoHost to another resource.
    BuscaRecurso("solicitacao");
    Json corpo = Json::object();
    corpo["pecuarista"] = propriedade.pecuarista.idPecuarista;
    corpo["propriedade"] = propriedade.idPropriedade;
    corpo["unidade_origem"] = unidade_origem;
    corpo["prioridade"] = prioridade;
    corpo["observacoes"] = observacao;
    const std::string envio = niceplanet::Texto(corpo);
    std::string resposta, falha;
    const bool enviado = EnviaRequisicao(FServicoHost, envio, token, tMetodo::POST, resposta, falha);
    // Set before the outcome is tested, so that a failed send is logged with its body and answer.
    log.jsonEnvio = envio;
    log.jsonRetorno = resposta;
    // No request was placed: a failure like any other, never an id "0".
    if (!enviado) throw rtl::Exception(falha);

    const Json retorno = niceplanet::Objeto(resposta);
    const bool erro = niceplanet::LeLogico(retorno, "error");
    // A refusal is final only without "dados"; with it, the answer describes a request that can be
    // used.
    if (erro && !niceplanet::Tem(retorno, "dados")) {
        r.smessage = niceplanet::LeTexto(retorno, "message");
        throw rtl::Exception(r.smessage);
    }
    if (erro) {
        // The service already holds an open request for the property.
        const Json& aberta = niceplanet::Primeiro(niceplanet::MembroLista(retorno, "dados"));
        // Existing requests use other member names than new ones: idSolicitacao and
        // dataSolicitacao here, insert_id and data_solicitacao below. With "error" true and an
        // item of idSolicitacao "31" and status_solicitacao "1", the caller gets request "31",
        // described as "Em Análise", as a success.
        r.status_solicitacao = niceplanet::LeTexto(aberta, "status_solicitacao");
        r.idSolicitacao = niceplanet::LeTexto(aberta, "idSolicitacao");
        DataGuardada(r.data_solicitacao, aberta, "dataSolicitacao");
        DataGuardada(r.data_conclusao, aberta, "dataConclusao");
    } else {
        r.status_solicitacao = niceplanet::LeTexto(retorno, "status_solicitacao");
        // The id of a new request is a JSON number, whereas that of an existing one is read as
        // text.
        r.idSolicitacao = niceplanet::LeNumero(retorno, "insert_id");
        DataGuardada(r.data_solicitacao, retorno, "data_solicitacao");
        DataGuardada(r.data_conclusao, retorno, "data_conclusao");
    }
    r.status_servico = niceplanet::LeTexto(retorno, "status");
}

// Makes two reads for the same request: first its state, then its monitoring result. The first,
// when it succeeds, gets a log entry of its own; the second goes into the caller's log. What the
// first has put into r remains if the second fails.
void tNicePlanetAPI::ConsultaSolicitacao(TMonitoramento& r, TResultado& log, const std::string& id_ordem_compra_gado,
                                         const std::string& idSolicitacao, const std::string& token)
{
    const std::string segmento = "/" + net::EncodePathSegment(idSolicitacao);
    const std::string consulta = "idSolicitacao: " + idSolicitacao;

    BuscaRecurso("solicitacao_consulta");
    std::string resposta, falha;
    if (!EnviaRequisicao(FServicoHost + segmento, "", token, tMetodo::GET, resposta, falha)) {
        log.jsonEnvio = consulta;
        log.jsonRetorno = resposta;
        throw rtl::Exception(falha);
    }
    const Json solicitacoes = niceplanet::Lista(resposta);
    const Json& solicitacao = niceplanet::Primeiro(solicitacoes);
    r.status_servico = niceplanet::LeTexto(solicitacao, "status");
    r.status_solicitacao = niceplanet::LeTexto(solicitacao, "status_solicitacao");
    // The opinion is optional: if it is missing or of another type the field is empty and the
    // consultation goes on, unlike the two status members above, whose errors end it.
    try {
        r.parecer = niceplanet::LeTexto(solicitacao, "parecer");
    } catch (const std::exception&) {
        r.parecer.clear();
    }
    DataGuardada(r.data_conclusao, solicitacao, "data_conclusao");
    // Set only once the state has been read. After an earlier failure it is still empty, and the
    // caller then logs under the order's key.
    r.idSolicitacao = idSolicitacao;

    TResultado logConsulta;
    logConsulta.chave = consulta;
    logConsulta.jsonEnvio = consulta;
    logConsulta.jsonRetorno = resposta;
    logConsulta.mensagemRetorno = kSucesso;
    logConsulta.situacaoIntegracao = "Executada";
    if (FServicoIdRecurso != 0)
        GravaLog(logConsulta.chave, kOrdemCompra + id_ordem_compra_gado, FServicoIdRecurso, logConsulta);

    // Replaces the address of the first read. The segment is joined in a temporary for each send,
    // so FServicoHost itself does not keep the request's id.
    BuscaRecurso("monitoramento");
    std::string monitoramento;
    const bool lido = EnviaRequisicao(FServicoHost + segmento, "", token, tMetodo::GET, monitoramento, falha);
    log.jsonEnvio = consulta;
    log.jsonRetorno = monitoramento;
    if (!lido) throw rtl::Exception(falha);
    const Json resultados = niceplanet::Lista(monitoramento);
    // Tested before the first item is taken, so that an empty list gives a meaningful message. For
    // a request at "3" with an opinion, that opinion is the error text; otherwise it is
    // "Monitoramento não localizado!".
    if (resultados.empty()) {
        r.status_monitoramento = "0";
        if (r.status_solicitacao == "3" && !r.parecer.empty()) throw rtl::Exception(r.parecer);
        throw rtl::Exception("Monitoramento não localizado!");
    }
    const Json& resultado = niceplanet::Primeiro(resultados);
    // Overwrites each field of the table, parecer included: the opinion read from the request
    // gives way to that of the result, and is emptied if the result has none.
    for (const auto& membro : kMembrosMonitoramento) r.*membro.campo = TextoGuardado(resultado, membro.nome);
    r.data_monitoramento = DataDoValor(resultado, "data_monitoramento");
    r.data_cadastro_partida = DataDoValor(resultado, "data_cadastro_partida");
    // Has to follow the loop, which fills pdf; the backslashes are then taken out of its text.
    r.pdf = SubstituiTexto(r.pdf, "\\", "");
    // Uses the code the loop took from "situacao": "1" gives "Liberado", and an unknown or missing
    // code gives an empty description.
    r.status_monitoramento_descricao = DescricaoMonitoramento(r.status_monitoramento);
}
