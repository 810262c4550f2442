/*
 * Sets out a PIX client in three layers: a client object with receiver, environment, proxy and log
 * settings, a provider object with the token and the HTTP transport, and endpoint objects that
 * each carry a request and its answer. Client and provider hold plain pointers to each other,
 * whereas the provider owns its location endpoint. Control goes from an endpoint into the
 * provider's virtual steps, which fill the one shared transport before sending it. A bank is added
 * by deriving from the provider and overriding some of those steps, so an override must leave the
 * shared state as the next step expects it.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "billing/pix/errors.h"
#include "billing/pix/httpsend.h"
#include "billing/pix/schema.h"
#include "billing/pix/validator.h"
#include "rtl/currency.h"
#include "rtl/datetime.h"
#include "rtl/stringlist.h"

namespace pix {

// Three environments need not mean three hosts: the bank 341 class sends both ambTeste and
// ambPreProducao to its sandbox and treats ambProducao alone as production.
enum TACBrPixCDAmbienteLoc { ambTeste, ambProducao, ambPreProducao };
enum TACBrPIXAPIVersion { verNenhuma, ver260, ver261, ver262 };
enum TACBrPSPScope {
    scCobWrite,
    scCobRead,
    scCobVWrite,
    scCobVRead,
    scLoteCobVWrite,
    scLoteCobVRead,
    scPixWrite,
    scPixRead,
    scWebhookWrite,
    scWebhookRead,
    scPayloadLocationWrite,
    scPayloadLocationRead
};
using TACBrPSPScopes = std::set<TACBrPSPScope>;

enum class TOperation { opInsert, opRemove };

// Named object with a class name for log lines and the removal notice of linked components.
class TACBrComponent {
public:
    // The text is copied into className_, so the pointer need not outlive the call, but it must
    // not be null.
    explicit TACBrComponent(const char* className) : className_(className) {}
    // Linked components store each other's address. A copy would carry a link that its partner
    // knows nothing about, so copying is ruled out.
    TACBrComponent(const TACBrComponent&) = delete;
    TACBrComponent& operator=(const TACBrComponent&) = delete;
    virtual ~TACBrComponent() = default;

    std::string Name;
    const std::string& ClassName() const { return className_; }
    // Does nothing here. A class that keeps a plain pointer to another component overrides it, as
    // TPixCDLoc and TPixCDPSP do, so that it can drop the pointer when the partner is removed.
    virtual void Notification(TACBrComponent* AComponent, TOperation Operation) {}

protected:
    std::string className_;
};

class TACBrPixRecebedor {
public:
    TACBrPixRecebedor() { Clear(); }
    const std::string& Nome() const { return Nome_; }
    const std::string& Cidade() const { return Cidade_; }
    const std::string& UF() const { return UF_; }
    const std::string& CEP() const { return CEP_; }
    int CodCategoriaComerciante() const { return MCC_; }
    void SetNome(const std::string& v);
    void SetCidade(const std::string& v);
    void SetUF(const std::string& v); // raises EACBrPixException for an unknown state
    void SetCEP(const std::string& v);
    void SetCodCategoriaComerciante(int v); // 0 or 100..9999
    // UF is neither cleared nor copied.
    void Clear();
    void Assign(const TACBrPixRecebedor& Source);

private:
    std::string Nome_, Cidade_, UF_, CEP_;
    int MCC_ = 0;
};

struct TACBrPixDadosAutomacao {
    std::string NomeSoftwareHouse;
    std::string CNPJSoftwareHouse;
    std::string NomeAplicacao;
    std::string VersaoAplicacao;
    // Assigning a fresh value resets the whole struct, so a field added later is cleared, and
    // copied by Assign, without touching either method.
    void Clear() { *this = {}; }
    void Assign(const TACBrPixDadosAutomacao& Source) { *this = Source; }
};

struct TACBrHttpProxy {
    std::string Host;
    std::string Port;
    std::string User;
    std::string Pass;
    void Clear() { *this = {}; }
    void Assign(const TACBrHttpProxy& Source) { *this = Source; }
};

// Percent-encodes every byte but letters, digits and "-_.~".
std::string EncodeURLElement(const std::string& s);
std::string DecodeURL(const std::string& s);

// name=value lines that make a query string.
class TACBrQueryParams : public rtl::TStringList {
public:
    // Serves for form bodies as well as query strings: the bank 341 token request sends this text
    // as application/x-www-form-urlencoded, so a change in the encoding reaches the login too.
    std::string AsURL() const;
    void SetAsURL(const std::string& text);
};

// Credentials and, in logged bodies, the debtor's personal data replaced by three asterisks.
std::string MascararLog(const std::string& text);

// A fresh GUID "{XXXXXXXX-XXXX-...}"; empty when no random data could be had.
std::string NovoGUID();

class TPixCDPSP;
class TACBrPixEndPointLoc;

// The PIX client: receiver, environment, time-out, log and the PSP it works through.
class TPixCDLoc : public TACBrComponent {
public:
    TPixCDLoc();
    ~TPixCDLoc() override;

    TACBrPixRecebedor& Recebedor() { return Recebedor_; }
    void SetRecebedor(const TACBrPixRecebedor& v) { Recebedor_.Assign(v); }
    TACBrPixDadosAutomacao& DadosAutomacao() { return DadosAutomacao_; }
    void SetDadosAutomacao(const TACBrPixDadosAutomacao& v) { DadosAutomacao_.Assign(v); }
    TACBrHttpProxy& Proxy() { return Proxy_; }
    void SetProxy(const TACBrHttpProxy& v) { Proxy_.Assign(v); }
    int TimeOut = 90000; // milliseconds; 0 keeps the transport's own
    // Starts in the test environment, so production hosts are reached only after an explicit
    // assignment.
    TACBrPixCDAmbienteLoc Ambiente = ambTeste;
    TPixCDPSP* PSP() const { return PSP_; }
    void SetPSP(TPixCDPSP* Value);
    std::string ArqLOG;
    // Highest line level that is let through to ArqLOG: at 1, LogAtivo accepts a level 1 line and
    // refuses a level 2 line. With a QuandoGravarLog handler set, LogAtivo is true at any level,
    // and with neither handler nor file name it is false.
    uint8_t NivelLog = 1;
    std::function<void(const std::string& ALogLine, bool& Tratado)> QuandoGravarLog;

    void Notification(TACBrComponent* AComponent, TOperation Operation) override;
    void RegistrarLog(const std::string& ALinha, int aNivelLog = 1);
    // Whether a line of that level would reach anyone.
    bool LogAtivo(int aNivelLog) const { return QuandoGravarLog || (!ArqLOG.empty() && NivelLog >= aNivelLog); }

    std::string GerarQRCodeEstatico(rtl::Currency Valor, const std::string& infoAdicional = {},
                                    const std::string& TxId = {});
    std::string GerarQRCodeEstatico(const std::string& ChavePix, rtl::Currency Valor,
                                    const std::string& infoAdicional = {}, const std::string& TxId = {});
    std::string GerarQRCodeDinamico(const std::string& Location, const std::string& TxID = {},
                                    rtl::Currency Valor = {});

    // Logs the exception's class and message at level 1, then raises it.
    template <class E>
    [[noreturn]] void DispararExcecao(const E& e)
    {
        // E has to offer ClassName() and what(). The line is logged before the throw because
        // nothing after the throw would run.
        RegistrarLog(std::string(e.ClassName()) + ": " + e.what(), 1);
        // Throws a copy of the static type E. Called through a reference to a base class, it would
        // slice the exception, and a catch clause for the derived type would miss it.
        throw e;
    }

private:
    // The link is stored on both sides, in PSP_ here and in PixCD_ there. Each class is a friend
    // of the other so that both pointers can be kept in step.
    friend class TPixCDPSP;
    TACBrPixRecebedor Recebedor_;
    TACBrPixDadosAutomacao DadosAutomacao_;
    TACBrHttpProxy Proxy_;
    TPixCDPSP* PSP_ = nullptr;
};

// Base of the payment-service providers: token state and the request pipeline.
class TPixCDPSP : public TACBrComponent {
public:
    using TQuandoTransmitirHttp = std::function<void(std::string& AURL, std::string& AMethod,
                                                     std::vector<std::string>& ReqHeaders, std::string& ReqBody)>;
    using TQuandoReceberRespostaHttp =
        std::function<void(const std::string& AURL, const std::string& AMethod,
                           const std::vector<std::string>& RespHeaders, int& AResultCode, std::string& RespostaHttp)>;
    using TOnAntesAutenticar = std::function<void(std::string& aToken, rtl::TDateTime& aValidadeToken)>;
    using TOnDepoisAutenticar = std::function<void(const std::string& aToken, rtl::TDateTime aValidadeToken)>;
    using TQuandoAcessarEndPoint =
        std::function<void(const std::string& AEndPoint, std::string& AURL, std::string& AMethod)>;
    using TQuandoReceberRespostaEndPoint =
        std::function<void(const std::string& AEndPoint, const std::string& URL, const std::string& AMethod,
                           int& AResultCode, std::string& RespostaHttp)>;

    explicit TPixCDPSP(const char* className = "TPixCDPSP");
    // Declared here and defined elsewhere because epLoc_ is a unique_ptr to a class that is still
    // incomplete at this point; an inline destructor could not delete it.
    ~TPixCDPSP() override;

    TPixCDLoc* ACBrPixCD() const { return PixCD_; }
    void SetACBrPixCD(TPixCDLoc* Value);
    const std::string& ChavePIX() const { return ChavePIX_; }
    void SetChavePIX(const std::string& Value);
    TACBrPIXTipoChave TipoChave() const { return TipoChave_; }
    void SetTipoChave(TACBrPIXTipoChave) {} // follows the key
    TACBrPSPScopes Scopes;
    TQuandoTransmitirHttp QuandoTransmitirHttp;
    TQuandoReceberRespostaHttp QuandoReceberRespostaHttp;
    TOnAntesAutenticar OnAntesAutenticar;
    TOnDepoisAutenticar OnDepoisAutenticar;

    bool Autenticado() const { return fpAutenticado; }
    rtl::TDateTime ValidadeToken() const { return fpValidadeToken; }
    TACBrPixEndPointLoc& epLoc() { return *epLoc_; }
    // The one transport of this provider. Headers, Document, MimeType and LastError persist in it
    // between steps, so two requests of the same provider must not overlap, and a token fetch in
    // the middle of building a request disturbs what was already filled in.
    THTTPSend& Http() { return Http_; }
    bool IsBacen() const { return true; }
    TACBrPIXAPIVersion APIVersion = ver262;
    rtl::TStringList URLPathParams;
    TACBrQueryParams URLQueryParams;

    void Notification(TACBrComponent* AComponent, TOperation Operation) override;

    // The pipeline, in the order a request runs through it (endpoints call these).
    virtual void ObterURLAmbiente(TACBrPixCDAmbienteLoc Ambiente, std::string& AURL);
    virtual void ConfigurarHTTP();
    virtual void ConfigurarProxy();
    virtual void ConfigurarTimeOut();
    // An override that only adds headers calls the inherited version first and then appends, as
    // the bank 341 class does; without that call the inherited headers would be missing.
    virtual void ConfigurarHeaders(const std::string& Method, const std::string& AURL);
    virtual void ConfigurarAutenticacao(const std::string& Method, const std::string& EndPoint);
    virtual void PrepararCaminhoURL(const std::string& Method, const std::string& EndPoint) {}
    // An override adds entries to URLQueryParams and does not edit a URL, which is how the bank
    // 341 class passes its status_code.
    virtual void PrepararConsultaURL(const std::string& Method, const std::string& EndPoint) {}
    virtual void PrepararCorpo(const std::string& Method, const std::string& EndPoint, std::string& Body) {}
    virtual void LimparHTTP();
    virtual void PrepararHTTP();
    virtual bool AcessarEndPoint(const std::string& Method, const std::string& EndPoint, std::string& Resposta,
                                 int& ResultCode);
    virtual std::string CalcularURLEndPoint(const std::string& Method, const std::string& EndPoint);
    virtual std::string CaminhoDoEndPoint(const std::string& Method, const std::string& EndPoint);
    virtual std::string NomeDoEscopo(TACBrPSPScope Escopo);
    // The answer and its status come back through the last two parameters. A status of 0 stands
    // for no HTTP answer at all, so callers compare with the status they expect instead of looking
    // for error codes.
    virtual bool TransmitirHttp(const std::string& Method, const std::string& URL, std::string& Resposta,
                                int& ResultCode);
    virtual void TratarRetornoComErro(int ResultCode, const std::string& Resposta, TACBrPIXProblema& Problema);
    virtual void PreencherProblemaHttp(TACBrPIXProblema& Problema);
    virtual void Clear();
    // An override has to store fpToken, fpRefreshToken, fpValidadeToken and fpAutenticado together
    // once it has a usable token, or raise. A token stored without its expiry would be judged by
    // the old one.
    virtual void Autenticar();
    virtual void VerificarValidadeToken();
    virtual void RenovarToken();
    virtual void VerificarAutenticacao();

    // A log line produced only when the component's level is above Acima.
    void RegistrarLog(const std::string& Linha, int Acima);
    bool NivelAcima(int Acima) const;
    // Raises through the component (logged first) or, without one, directly.
    template <class E>
    [[noreturn]] void DispararExcecao(const E& e)
    {
        // This call does not return, so the throw below is reached only when no client is linked.
        if (PixCD_) PixCD_->DispararExcecao(e);
        throw e;
    }

protected:
    void VerificarACBrPixCD();
    // One send with the configuration hooks; the body as it came.
    bool EnviarUmaVez(std::string& Method, std::string& URL);

    // Refers to the stored secret itself. A string built from it is a separate copy that the
    // caller has to wipe, as the bank 341 Autenticar does with its form lines.
    const std::string& ClientIDAtual() const { return ClientID_.Get(); }
    const std::string& ClientSecretAtual() const { return ClientSecret_.Get(); }
    // An unchanged value keeps the token; another one makes the next request fetch a new one.
    void DefinirClientID(const std::string& v);
    void DefinirClientSecret(const std::string& v);

    TSecret fpToken;
    TSecret fpRefreshToken;
    bool fpAutenticado = false;
    // A moment and not a duration: bank 341 stores the local time of the answer plus the lifetime
    // it was given.
    rtl::TDateTime fpValidadeToken = 0;
    TQuandoAcessarEndPoint QuandoAcessarEndPoint;
    TQuandoReceberRespostaEndPoint QuandoReceberRespostaEndPoint;

private:
    friend class TPixCDLoc;
    TPixCDLoc* PixCD_ = nullptr;
    std::string ChavePIX_;
    TACBrPIXTipoChave TipoChave_ = tchNenhuma;
    TSecret ClientID_;
    TSecret ClientSecret_;
    THTTPSend Http_;
    std::unique_ptr<TACBrPixEndPointLoc> epLoc_;
};

// Base of an endpoint: one request and its answer, with the problem record of a refusal.
class TACBrPixEndPoint {
public:
    // The endpoint keeps the owner's address in fPSP and works on that provider's transport, so it
    // must not be used after the provider is gone.
    explicit TACBrPixEndPoint(TPixCDPSP* AOwner);
    virtual ~TACBrPixEndPoint() = default;
    TACBrPIXProblema Problema;
    std::string EndPoint;
    // A derived Clear replaces this one, so it has to call it or clear Problema itself; otherwise
    // an earlier refusal would still show after a later success.
    virtual void Clear() { Problema.Clear(); }

protected:
    // Runs the request (PrepararHTTP and the body already done by the caller) and compares the
    // status; on any other status fills Problema. An answer read takes place in Ler.
    bool Executar(const std::string& Method, int StatusEsperado, const std::function<void(const std::string&)>& Ler);
    // Body is taken by value, so it can be handed to PrepararCorpo, which takes a modifiable
    // reference, without changing the caller's text.
    void EscreverCorpo(const std::string& Method, std::string Body);
    TPixCDPSP* fPSP;
};

class TACBrPixEndPointLoc : public TACBrPixEndPoint {
public:
    explicit TACBrPixEndPointLoc(TPixCDPSP* AOwner);
    TACBrPIXLocationCobSolicitada LocSolicitada;
    TACBrPIXLocationCompleta LocCompleta;
    std::string CopiaECola;

    void Clear() override;
    bool CriarLocation(const std::string& TxId);
    bool ConsultarLocation(const std::string& idLocation);
};

// PSP with OAuth2 client credentials and a client certificate, key or PFX for mutual TLS.
class TACBrPSPCertificate : public TPixCDPSP {
public:
    explicit TACBrPSPCertificate(const char* className = "TACBrPSPCertificate") : TPixCDPSP(className) {}

    const std::string& ClientID() const { return ClientIDAtual(); }
    // Goes through the base because ClientID_ is private there, which keeps a derived class from
    // replacing the credential without the token being reconsidered. The client secret follows the
    // same rule.
    void SetClientID(const std::string& v) { DefinirClientID(v); }
    const std::string& ClientSecret() const { return ClientSecretAtual(); }
    void SetClientSecret(const std::string& v) { DefinirClientSecret(v); }
    const std::string& ArquivoCertificado() const { return ArquivoCertificado_; }
    void SetArquivoCertificado(const std::string& v);
    const std::string& ArquivoChavePrivada() const { return ArquivoChavePrivada_; }
    void SetArquivoChavePrivada(const std::string& v);
    const std::string& ArquivoPFX() const { return ArquivoPFX_; }
    void SetArquivoPFX(const std::string& v);
    const std::string& Certificado() const { return Certificado_.Get(); }
    void SetCertificado(const std::string& v);
    const std::string& ChavePrivada() const { return ChavePrivada_.Get(); }
    void SetChavePrivada(const std::string& v);
    const std::string& PFX() const { return PFX_.Get(); }
    void SetPFX(const std::string& v);
    const std::string& SenhaPFX() const { return SenhaPFX_.Get(); }
    // Doubles as the password of the private key: the bank 341 signing request passes it along
    // when loading a key, even where no PFX is used.
    void SetSenhaPFX(const std::string& v) { SenhaPFX_.Set(v); }

    void ConfigurarHeaders(const std::string& Method, const std::string& AURL) override;
    // These three questions are asked with the method and URL of the request, so a provider can
    // leave out its client certificate for particular addresses. Bank 341 does so for its first
    // certificate request.
    virtual bool UsarPFX(const std::string& Method, const std::string& AURL);
    virtual bool UsarCertificado(const std::string& Method, const std::string& AURL);
    virtual bool UsarChavePrivada(const std::string& Method, const std::string& AURL);

private:
    std::string ArquivoCertificado_, ArquivoChavePrivada_, ArquivoPFX_;
    // Key material and passwords are held as TSecret, while the file paths above are plain
    // strings.
    TSecret Certificado_, ChavePrivada_, PFX_, SenhaPFX_;
};

} // namespace pix
