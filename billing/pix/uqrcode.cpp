/*
 * Turns plain slip values into PIX charges and locations at the PSP and brings the answers back as
 * plain values. A routine that talks to the PSP opens a Sessao, which clears this thread's problem
 * record, then configures the client, fills the endpoint's request object, makes the call and
 * copies the endpoint's answer out. When the call fails, the endpoint's problem goes into the
 * record before the routine returns or throws, so the caller reads the reason through
 * UltimoProblemaPix. Routines that only assemble a QR text from stored location data open no
 * Sessao and leave the record as it was.
 */
#include "billing/pix/uqrcode.h"

#include "billing/pix/brcode.h"
#include "rtl/strings.h"

#include <cmath>

namespace pix {

namespace {

// One record per thread, so parallel calls don't mix their errors. UltimoProblemaPix hands out a
// reference to it, so a caller that needs the values after the next call on the thread must copy
// them.
thread_local TProblemaPix ultimoProblema;

rtl::Currency Moeda(double v) { return rtl::Currency::fromDouble(v); }

// Any value other than 1 or 2 falls back to the test environment, so a wrong setting does not
// reach production.
TACBrPixCDAmbienteLoc Ambiente(int v) { return v == 1 ? ambProducao : v == 2 ? ambPreProducao : ambTeste; }

// One call's component and PSP, created without owner and freed on return. The client's log
// lines of the call are kept for the problem record.
template <class PSP>
struct Sessao {
    // Members are destroyed in reverse order: log first, then psp, then pix. The PSP attached to
    // pix is therefore gone before pix itself is destroyed.
    TPixCDLoc pix;
    PSP psp;
    std::vector<std::string> log;
    Sessao()
    {
        // Successful paths don't write the record, so an older failure has to be wiped here or it
        // would look like this call's.
        LimparProblemaPix();
        pix.NivelLog = 2;
        // The handler captures this, so a Sessao must stay where it was built and not be copied.
        pix.QuandoGravarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    }
    // Detached before the members go, because log dies before pix and a line written during
    // teardown would land in a destroyed vector.
    ~Sessao() { pix.QuandoGravarLog = nullptr; }
    // Copies the log as it stands now, so call it after the failing request. The record outlives
    // the Sessao, also when an exception follows.
    void Falha(const TACBrPIXProblema& p)
    {
        ultimoProblema.status = p.status;
        ultimoProblema.title = p.title;
        ultimoProblema.detail = p.detail;
        ultimoProblema.correlationId = p.correlationId;
        ultimoProblema.Log = log;
    }
};

// Receiver data, environment and timeout are set for every bank, but the PSP is attached and given
// its credentials only for bank code 341. Callers must stop when temPSP comes back false, since
// pix then has no PSP from here.
void ConfigurarComum(const TConfiguracaoPix& cfg, TPixCDLoc& pix, TPixCDPSPItau& psp, bool& temPSP)
{
    pix.Recebedor().SetNome(cfg.RecebedorNome);
    pix.Recebedor().SetCEP(cfg.RecebedorCEP);
    pix.Recebedor().SetCidade(cfg.RecebedorCidade);
    pix.Recebedor().SetUF(cfg.RecebedorUF);
    temPSP = cfg.CodigoBanco == 341;
    if (temPSP) {
        pix.SetPSP(&psp);
        psp.SetChavePIX(cfg.ChavePIX);
        psp.SetClientID(cfg.ClientID);
        psp.SetClientSecret(cfg.ClientSecret);
        psp.SetArquivoChavePrivada(cfg.ArqChavePrivada);
        psp.SetArquivoCertificado(cfg.ArqCertificado);
    }
    pix.Ambiente = Ambiente(cfg.Ambiente);
    pix.TimeOut = cfg.TimeOut;
}

// Without a name the debtor is left out entirely, even if a document was given. With a name a
// document is mandatory, and the exception leaves before the callers send anything to the PSP.
void PreencherDevedor(const TCobranca& cob, TACBrPIXDevedor& devedor)
{
    const std::string nome = rtl::Trim(cob.CompradorNome);
    if (nome.empty()) return;
    devedor.nome = nome;
    const std::string doc = rtl::OnlyDigits(cob.CompradorDocumento);
    if (doc.empty())
        throw EACBrPixException("Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
    // Only the digit count decides: "12.345.678/0001-95" has 14 digits and goes to cnpj, while 11
    // or fewer go to cpf.
    if (doc.size() <= 11) devedor.cpf = doc;
    else devedor.cnpj = doc;
}

// Prefers the copy-and-paste text from the PSP's answer and builds one from the location only when
// that is blank. IdTX is the id the caller sent, not the one in the answer.
TDadosQrCode DaCobranca(const TACBrPIXCobBase& gerada, TPixCDLoc& pix, const std::string& txid)
{
    TDadosQrCode r;
    r.QrCode = rtl::Trim(gerada.pixCopiaECola);
    if (r.QrCode.empty()) r.QrCode = pix.GerarQRCodeDinamico(gerada.loc.location);
    r.idLocation = std::to_string(gerada.loc.id);
    r.Location = gerada.loc.location;
    r.IdTX = txid;
    return r;
}

// Compares what identifies the debtor, not the formatting: "123.456.789-09" equals "12345678909",
// and names match regardless of case and outer blanks. Two charges without a debtor also match.
bool MesmoDevedor(const TACBrPIXDevedor& a, const TACBrPIXDevedor& b)
{
    return rtl::OnlyDigits(a.cpf) == rtl::OnlyDigits(b.cpf) && rtl::OnlyDigits(a.cnpj) == rtl::OnlyDigits(b.cnpj) &&
           rtl::AnsiUpperCase(rtl::Trim(a.nome)) == rtl::AnsiUpperCase(rtl::Trim(b.nome));
}

// Only builds the message and throws; callers run Falha first so that the problem record is filled
// as well.
[[noreturn]] void ErroCancelamento(const std::string& txid, const TACBrPIXProblema& p)
{
    throw EACBrPixException("A cobrança anterior " + txid + " continua ativa e não pôde ser cancelada: " +
                            std::to_string(p.status) + " " + p.title + (p.detail.empty() ? "" : " - " + p.detail));
}

} // namespace

const TProblemaPix& UltimoProblemaPix() { return ultimoProblema; }

void LimparProblemaPix() { ultimoProblema = {}; }

// Adds to an existing detail on a new line, so the PSP's own explanation is kept. Status and title
// stay untouched.
void RegistrarFalhaPix(const std::string& detail)
{
    if (ultimoProblema.detail.empty()) ultimoProblema.detail = detail;
    else ultimoProblema.detail += "\n" + detail;
}

// Strips the punctuation from a GUID: the usual 38 characters less two braces and four hyphens
// leave 32. An empty GUID gives an empty id.
std::string NovoTxId()
{
    std::string id;
    for (char c : NovoGUID())
        if (c != '{' && c != '}' && c != '-') id.push_back(c);
    return id;
}

bool ConfigurarPixCD(const TConfiguracaoPix& cfg, TACBrPixCD& pix, TACBrPSPItau& psp)
{
    bool temPSP = false;
    ConfigurarComum(cfg, pix, psp, temPSP);
    return temPSP;
}

bool ConfigurarPixCDLoc(const TConfiguracaoPix& cfg, TPixCDLoc& pix, TPixCDPSPItau& psp)
{
    bool temPSP = false;
    ConfigurarComum(cfg, pix, psp, temPSP);
    return temPSP;
}

// Asks for the charge's state before revising it, and returns false only when the PSP could not
// confirm that the charge is gone.
bool CancelarCobrancaVencimento(TConfiguracaoPix cfg, TCobranca cob)
{
    if (cob.QR_TXID.empty()) return true;
    Sessao<TACBrPSPItau> s;
    if (!ConfigurarPixCD(cfg, s.pix, s.psp)) return true; // no PSP for the bank: nothing can be live there
    TACBrPixEndPointCobV& ep = s.psp.epCobV;
    // The charge's state first: one concluded, removed or unknown to the PSP needs nothing.
    if (!ep.ConsultarCobranca(cob.QR_TXID)) {
        // A 404 counts as success and leaves the problem record empty; after any other failure the
        // charge may still be live.
        if (ep.Problema.status == 404) return true;
        s.Falha(ep.Problema);
        return false;
    }
    const TACBrPIXStatusCobranca status = ep.CobVCompleta.status;
    if (status == stcCONCLUIDA || status == stcREMOVIDA_PELO_USUARIO_RECEBEDOR || status == stcREMOVIDA_PELO_PSP)
        return true;
    // Cleared so that the revision carries nothing but the new status, as unset fields are not
    // written to the JSON.
    ep.CobVRevisada.Clear();
    ep.CobVRevisada.status = stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
    if (ep.RevisarCobranca(cob.QR_TXID)) return true;
    s.Falha(ep.Problema);
    return false;
}

TDadosQrCode GerarCobrancaVencimento(TConfiguracaoPix cfg, TCobranca cob)
{
    Sessao<TACBrPSPItau> s;
    // An empty result with an empty problem record means that the bank has no PSP here, not that a
    // call failed.
    if (!ConfigurarPixCD(cfg, s.pix, s.psp)) return {};
    TACBrPixEndPointCobV& ep = s.psp.epCobV;
    TACBrPIXCobVSolicitada& sol = ep.CobVSolicitada;
    sol.Clear();
    sol.chave = s.psp.ChavePIX();
    sol.calendario.dataDeVencimento = cob.Vencimento;
    sol.calendario.validadeAposVencimento = cob.DiasPagarAposVenc;
    PreencherDevedor(cob, sol.devedor);
    sol.valor.original = Moeda(cob.ValorOriginal);
    sol.valor.multa.modalidade = cob.MultaModaliade;
    sol.valor.multa.valorPerc = Moeda(cob.MultaValorPerc);
    sol.valor.juros.modalidade = cob.JurosModaliade;
    sol.valor.juros.valorPerc = Moeda(cob.JurosValorPerc);
    sol.valor.desconto.modalidade = cob.DescontoModaliade;
    // These two modes carry their value in a dated list, the others in valorPerc. With mode
    // pdmPercentual and value 5 the list gets one entry, the due date with 5, and valorPerc stays
    // unset.
    if (cob.DescontoModaliade == pdmValorFixo || cob.DescontoModaliade == pdmPercentual)
        sol.valor.desconto.descontosDataFixa.push_back({cob.Vencimento, Moeda(cob.DescontoValorPerc)});
    else sol.valor.desconto.valorPerc = Moeda(cob.DescontoValorPerc);
    const std::string txid = NovoTxId();
    if (!ep.CriarCobranca(txid)) {
        s.Falha(ep.Problema);
        return {};
    }
    return DaCobranca(ep.CobVGerada, s.pix, txid);
}

// Reuses, replaces or creates. The request is filled first because the old charge is compared with
// it. If the old one is active for 100.00 and the slip now asks 120.00, it is cancelled and a new
// one is made under a new id; if nothing changed, its stored location gives the QR text again.
TDadosQrCode GerarCobrancaImediata(TConfiguracaoPix cfg, TCobranca cob)
{
    TDadosQrCode result;
    Sessao<TACBrPSPItau> s;
    if (!ConfigurarPixCD(cfg, s.pix, s.psp)) return {};
    TACBrPixEndPointCob& ep = s.psp.epCob;
    TACBrPIXCobSolicitada& sol = ep.CobSolicitada;
    sol.Clear();
    sol.chave = s.psp.ChavePIX();
    sol.calendario.expiracao = cob.TempoExpiracao;
    sol.solicitacaoPagador.clear();
    PreencherDevedor(cob, sol.devedor);
    sol.valor.original = Moeda(cob.ValorOriginal);
    sol.valor.modalidadeAlteracao = cob.AlterarValor;

    bool anteriorAtiva = false;
    if (!cob.QR_TXID.empty()) {
        if (ep.ConsultarCobrancaImediata(cob.QR_TXID, 0)) {
            const TACBrPIXCobCompleta& antiga = ep.CobCompleta;
            anteriorAtiva = antiga.status == stcATIVA;
            // Reused only when it still asks for what the slip asks for now.
            if (anteriorAtiva && antiga.valor.original == sol.valor.original &&
                MesmoDevedor(antiga.devedor, sol.devedor))
                result = MontarQrCodeCobranca(cfg, cob, s.pix);
        } else if (ep.Problema.status != 404) {
            // Whether the old charge is still live cannot be told: no second one beside it.
            s.Falha(ep.Problema);
            ErroCancelamento(cob.QR_TXID, ep.Problema);
        }
    }
    // An old charge that matches but yields no QR text, for instance because QR_LOCATION is empty,
    // also goes on to be cancelled and replaced.
    if (!result.QrCode.empty()) return result;
    // Cancelling comes before creating: if it fails, the exception stops the routine and the payer
    // never has two live charges for one slip.
    if (anteriorAtiva) {
        ep.CobRevisada.Clear();
        ep.CobRevisada.status = stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
        if (!ep.RevisarCobrancaImediata(cob.QR_TXID)) {
            s.Falha(ep.Problema);
            ErroCancelamento(cob.QR_TXID, ep.Problema);
        }
    }
    const std::string txid = NovoTxId();
    if (!ep.CriarCobrancaImediata(txid)) {
        s.Falha(ep.Problema);
        return {};
    }
    return DaCobranca(ep.CobGerada, s.pix, txid);
}

// Works from the stored ids alone. If building the text throws, the ids still come back with an
// empty QrCode, so callers must test QrCode to know whether it worked.
TDadosQrCode MontarQrCodeCobranca(TConfiguracaoPix, TCobranca cob, TACBrPixCD& pix)
{
    if (cob.QR_TXID.empty() || cob.QR_LOCATION.empty()) return {};
    TDadosQrCode r;
    r.Location = cob.QR_LOCATION;
    r.idLocation = cob.QR_IDLOCATION;
    r.IdTX = cob.QR_TXID;
    try {
        r.QrCode = pix.GerarQRCodeDinamico(cob.QR_LOCATION, cob.QR_TXID);
    } catch (const std::exception&) {
        r.QrCode.clear();
    }
    return r;
}

// Reserves a location without a charge. The id returned is the one in the PSP's answer, not the
// one generated for the request.
TDadosQrCode GerarLocation(TConfiguracaoPix cfg, TCobranca)
{
    Sessao<TPixCDPSPItau> s;
    if (!ConfigurarPixCDLoc(cfg, s.pix, s.psp)) return {};
    TACBrPixEndPointLoc& ep = s.psp.epLoc();
    ep.LocSolicitada.Clear();
    if (!ep.CriarLocation(NovoTxId())) {
        s.Falha(ep.Problema);
        return {};
    }
    TDadosQrCode r;
    r.QrCode = rtl::Trim(ep.CopiaECola);
    if (r.QrCode.empty()) r.QrCode = s.pix.GerarQRCodeDinamico(ep.LocCompleta.location);
    r.idLocation = std::to_string(ep.LocCompleta.id);
    r.Location = ep.LocCompleta.location;
    r.IdTX = ep.LocCompleta.txId;
    return r;
}

// Builds the text straight from the configuration, for any bank. Unlike MontarQrCodeCobranca it
// lets an exception from the building reach the caller.
TDadosQrCode MontarQrCodeLocation(TConfiguracaoPix cfg, TCobranca cob)
{
    if (cob.QR_IDLOCATION.empty() || cob.QR_LOCATION.empty()) return {};
    TDadosQrCode r;
    r.Location = cob.QR_LOCATION;
    r.idLocation = cob.QR_IDLOCATION;
    r.IdTX = cob.QR_TXID;
    TACBrPIXQRCodeDinamico qr;
    qr.Clear();
    qr.MerchantName = cfg.RecebedorNome;
    qr.MerchantCity = cfg.RecebedorCidade;
    qr.PostalCode = cfg.RecebedorCEP;
    qr.URL = r.Location;
    if (!r.IdTX.empty()) qr.TxId = r.IdTX;
    r.QrCode = qr.AsString();
    return r;
}

TDadosQrCode ConsultarLocationQrCode(TConfiguracaoPix cfg, TCobranca cob)
{
    Sessao<TPixCDPSPItau> s;
    if (!ConfigurarPixCDLoc(cfg, s.pix, s.psp)) return {};
    TACBrPixEndPointLoc& ep = s.psp.epLoc();
    ep.LocSolicitada.Clear();
    if (!ep.ConsultarLocation(cob.QR_IDLOCATION)) {
        s.Falha(ep.Problema);
        return {};
    }
    TDadosQrCode r;
    r.QrCode = s.pix.GerarQRCodeDinamico(ep.LocCompleta.location);
    r.idLocation = std::to_string(ep.LocCompleta.id);
    r.Location = ep.LocCompleta.location;
    r.IdTX = ep.LocCompleta.txId;
    return r;
}

// Without a transaction id it returns true, and without a PSP false; in both cases the two output
// parameters keep what the caller had in them.
bool ConsultarPagamentoCobranca(TConfiguracaoPix cfg, TCobranca cob, TDadosPagamento& pagamento,
                                TACBrPIXCobCompleta& cobranca)
{
    if (cob.QR_TXID.empty()) return true;
    Sessao<TACBrPSPItau> s;
    if (!ConfigurarPixCD(cfg, s.pix, s.psp)) return false;
    TACBrPixEndPointCob& ep = s.psp.epCob;
    const bool ok = ep.ConsultarCobrancaImediata(cob.QR_TXID, 0);
    if (!ok) s.Falha(ep.Problema);
    cobranca = ep.CobCompleta;
    // Reset first, so a charge that is not concluded reports no amount, date or id from an earlier
    // use of the same object.
    pagamento.Valor = 0;
    pagamento.DataHora = 0;
    pagamento.endToEndId.clear();
    pagamento.Status = cobranca.status;
    pagamento.Retorno = cobranca.AsJSON();
    // The payment data come from the first PIX in the list; the full list remains available in
    // cobranca.
    if (cobranca.status == stcCONCLUIDA && !cobranca.pix.empty()) {
        const TACBrPIX& primeiro = cobranca.pix.front();
        pagamento.Valor = primeiro.valor.toDouble();
        pagamento.endToEndId = primeiro.endToEndId;
        pagamento.DataHora = primeiro.horario;
    }
    return ok;
}

} // namespace pix
