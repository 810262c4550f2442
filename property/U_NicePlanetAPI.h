#pragma once
// Client of the outside rural-property monitoring service ("SMGEO" in the host's integration
// tables): a REST service that takes and returns JSON. Every operation authenticates anew,
// sends its request and writes its calls to the host's integration log. Transport failures
// come back as results, never as exceptions.
#include "net/http.h"

#include "rtl/datetime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace db {
class Database;
class Query;
}
class TDMVelmarixAPI;
namespace niceplanet {
struct Cadastro;
}

enum class tMetodo { POST, GET, PUT };

// One integration-log row being prepared.
struct TResultado {
    bool result = false;
    std::string jsonEnvio;
    std::string jsonRetorno;
    std::string mensagemRetorno;
    std::string situacaoIntegracao;
    std::string chave;
    std::string situacao;
};

struct TAutenticacao {
    std::string status;
    std::string smessage;
    std::string token;
    std::string jsonEnviado; // the request without the password
    std::string jsonRetorno; // the answer without the token
};

struct TPecuarista {
    std::string idPecuarista;
    std::string status;
};

struct TPropriedade {
    std::string idPropriedade;
    TPecuarista pecuarista;
    std::string idVinculo;
    std::string status;
    std::string jsonEnvio;
    std::string jsonRetorno;
};

struct TVinculo {
    std::string idVinculo;
    std::string status;
};

struct TArquivo {
    std::string idArquivo;
    std::string url;
    std::string status;
};

struct TNFe {
    std::string idNFe;
    std::string status;
};

struct TGTA {
    std::string idGTA;
    std::string status;
};

// What a monitoring request or consultation returns; dates are 0 when not set.
struct TMonitoramento {
    std::string idSolicitacao;
    rtl::TDateTime data_solicitacao = 0;
    std::string observacoes;
    std::string parecer;
    std::string status_solicitacao;
    std::string status_solicitacao_descricao;
    rtl::TDateTime data_conclusao = 0;
    std::string status_compra;
    std::string status_servico;
    std::string status_monitoramento;
    std::string status_monitoramento_descricao;
    std::string smessage;
    std::string monitoramento;
    std::string bioma;
    std::string latitude;
    std::string longitude;
    std::string coordenadas_alteradas;
    std::string tipo_monitoramento;
    rtl::TDateTime data_monitoramento = 0;
    std::string analista;
    std::string anotacoes;
    std::string status;
    std::string latitudeDecimal;
    std::string longitudeDecimal;
    std::string id_smba;
    std::string nao_teve_comercializacao;
    rtl::TDateTime data_cadastro_partida = 0;
    std::string user_alteracao_partida;
    std::string blockChainHash;
    std::string analise_cartografica_complemento;
    std::string analise_cartografica_parecer;
    std::string pdf;
};

// 1-based position of the last occurrence of the character in the text; 0 when absent.
int UltimaPosicao(const std::string& texto, const std::string& caractere);
// The text up to and including its last "}"; empty when it has none.
std::string CopiaAteUltimaChave(const std::string& texto);
// "yyyy-mm-dd[ hh:nn:ss]" as "dd/mm/yyyy[ hh:nn:ss]" (characters 11 to 19 copied as they are);
// empty for a blank text.
std::string FormataDataJSON(const std::string& texto);
// {"Erro":"<texto>"}, the text escaped as JSON.
std::string JsonErro(const std::string& texto);

class tNicePlanetAPI {
public:
    // Reads the "SMGEO" integration's address and credentials through the given component.
    explicit tNicePlanetAPI(db::Database& dataBase);
    ~tNicePlanetAPI();
    tNicePlanetAPI(const tNicePlanetAPI&) = delete;
    tNicePlanetAPI& operator=(const tNicePlanetAPI&) = delete;

    // Trust for https addresses given to every client made afterwards; empty: the system's
    // certificate store. Certificates are always verified.
    static net::TlsSettings& DefaultTls();

    // An answer larger than this is refused with an error that says so.
    static constexpr size_t kMaxRespostaPadrao = 64u << 20;
    size_t MaxResponseBytes = kMaxRespostaPadrao;

    TAutenticacao autenticacao(const std::string& chave, const std::string& prefixo);

    // Registrations: the caller's JSON body is sent as it is; the key identifies the call in
    // the log. Failures are reported in the result's status and in jsonRetorno.
    TPecuarista inserirPecuarista(const std::string& idPecuarista, const std::string& jsonEnvio,
                                  std::string& jsonRetorno);
    TPecuarista alterarPecuarista(const std::string& idPecuarista, const std::string& jsonEnvio,
                                  std::string& jsonRetorno);
    TPropriedade inserirPropriedade(const std::string& idPropriedade, const std::string& jsonEnvio,
                                    std::string& jsonRetorno);
    TPropriedade alterarPropriedade(const std::string& idPropriedade, const std::string& jsonEnvio,
                                    std::string& jsonRetorno);
    TVinculo inserirVinculo(const std::string& idVinculo, const std::string& jsonEnvio, std::string& jsonRetorno);
    TVinculo alterarVinculo(const std::string& idVinculo, const std::string& jsonEnvio, std::string& jsonRetorno);
    TArquivo inserirArquivoPecuarista(const std::string& idArquivo, const std::string& jsonEnvio,
                                      std::string& jsonRetorno);
    TArquivo alterarArquivoPecuarista(const std::string& idArquivo, const std::string& jsonEnvio,
                                      std::string& jsonRetorno);
    TArquivo inserirArquivoPropriedade(const std::string& idArquivo, const std::string& jsonEnvio,
                                       std::string& jsonRetorno);
    TArquivo alterarArquivoPropriedade(const std::string& idArquivo, const std::string& jsonEnvio,
                                       std::string& jsonRetorno);
    TNFe inserirNFe(const std::string& idNFe, const std::string& jsonEnvio, std::string& jsonRetorno);
    TNFe alterarNFe(const std::string& idNFE, const std::string& jsonEnvio, std::string& jsonRetorno);
    TGTA inserirGTA(const std::string& idGTA, const std::string& jsonEnvio, std::string& jsonRetorno);

    // Farmer and property ids at the service: online by tax number or registry number, or
    // from the host's tables. Host ids are decimal numbers in text.
    TPecuarista listarPecuarista(const std::string& cpf, const std::string& id_ordem_compra_gado);
    TPecuarista listarPecuaristaOffline(const std::string& id_ordem_compra_gado,
                                        const std::string& id_propriedade_rural);
    TPropriedade listarPropriedade(const std::string& car, const std::string& id_ordem_compra_gado,
                                   const std::string& tokenMonitoramento);
    TPropriedade listarPropriedadeOffline(const std::string& id_ordem_compra_gado,
                                          const std::string& id_propriedade_rural, const std::string& car,
                                          const std::string& token);

    // Places a monitoring request (idSolicitacao empty) or consults an earlier one. Never
    // raises: failures come back in status_servico and smessage.
    TMonitoramento obterMonitoramento(const std::string& car, const std::string& unidade_origem,
                                      const std::string& id_ordem_compra_gado, const std::string& idSolicitacao,
                                      bool exibirMensagem, const std::string& prioridade, const std::string& observacao,
                                      const std::string& id_propriedade_rural);

private:
    struct ResultadoCadastro {
        std::string id;
        std::string url;
        std::string status;
    };

    void CarregaConfiguracao(int idIntegracao);
    bool BuscaRecurso(const std::string& nomeRecurso);
    // Both senders never raise: a failure leaves {"status":"error","message":...} in
    // response, its message in falha, and returns false.
    bool EnviaRequisicao(const std::string& url, const std::string& body, const std::string& token, tMetodo metodo,
                         std::string& response, std::string& falha);
    bool EnviaArquivo(const std::string& url, const std::string& json, const std::string& token, tMetodo metodo,
                      std::string& response, std::string& falha);
    void GravaLog(const std::string& chave, const std::string& identificador, double idRecurso,
                  const TResultado& resultado);
    // Credentials over plain http: one warning row per client.
    void AvisaSemCriptografia(const std::string& chave, const std::string& identificador);

    ResultadoCadastro Registra(const niceplanet::Cadastro& operacao, const std::string& chave,
                               const std::string& jsonEnvio, std::string& jsonRetorno);
    void ListaPropriedade(TPropriedade& r, const std::string& car, const std::string& id_ordem_compra_gado,
                          const std::string& tokenMonitoramento);
    void ListaPropriedadeOffline(TPropriedade& r, const std::string& id_ordem_compra_gado,
                                 const std::string& id_propriedade_rural, const std::string& car,
                                 const std::string& token);
    void NovaSolicitacao(TMonitoramento& r, TResultado& log, const std::string& car, const std::string& unidade_origem,
                         const std::string& id_ordem_compra_gado, const std::string& prioridade,
                         const std::string& observacao, const std::string& id_propriedade_rural,
                         const std::string& token);
    void ConsultaSolicitacao(TMonitoramento& r, TResultado& log, const std::string& id_ordem_compra_gado,
                             const std::string& idSolicitacao, const std::string& token);

    db::Database* FDataBase;
    std::string FHost;
    std::string FPorta;
    std::string FUsuario;
    std::string FSenha;
    std::string FDominio;
    std::string FToken;
    std::string FServico;
    std::string FServicoHost;
    int32_t FServicoIdRecurso = 0;
    std::string SQLBuscaRecurso;
    bool FResolve = false;
    std::unique_ptr<db::Query> QBuscaRecurso;
    // Each client writes through a log data module of its own.
    std::unique_ptr<TDMVelmarixAPI> FLog;
    net::TlsSettings FTls;
    bool FAvisoHttp = false;
};
