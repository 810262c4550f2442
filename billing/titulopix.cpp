/*
 * Turns the slip's emission data, EmissaoQrCode, into PIX charges, locations and look-ups, and
 * leaves the answers in QRCodePix. Each method first builds its configuration and charge from
 * EmissaoQrCode, then calls the pix functions and copies the result back. EmissaoQrCode.TXID
 * carries state between calls: it names the earlier charge on the way in and the new one on the
 * way out, so the moment it is cleared or restored matters. The generating methods let failures
 * through as exceptions, while the look-ups register them and return what they have. With Gerar
 * other than 1 no pix function is called.
 */
#include "billing/titulopix.h"

#include "billing/pix/uqrcode.h"
#include "rtl/convert.h"
#include "rtl/strings.h"

namespace billing {

namespace {

pix::TConfiguracaoPix Configuracao(const TEmissaoQrCode& e)
{
    pix::TConfiguracaoPix c;
    c.ChavePIX = e.ChavePIX;
    c.RecebedorNome = e.RecebedorNome;
    c.RecebedorCEP = e.RecebedorCEP;
    c.RecebedorCidade = e.RecebedorCidade;
    c.RecebedorUF = e.RecebedorUF;
    c.Ambiente = e.Ambiente;
    c.TimeOut = e.TimeOut;
    c.CodigoBanco = e.CodigoBanco;
    c.ClientID = e.ClientID;
    c.ClientSecret = e.ClientSecret;
    c.ArqChavePrivada = e.ArqChavePrivada;
    c.ArqCertificado = e.ArqCertificado;
    return c;
}

// The due-date charge leaves out what only immediate charges and locations use.
pix::TCobranca Cobranca(const TEmissaoQrCode& e, bool vencimento)
{
    // This is a copy on purpose: callers clear EmissaoQrCode.TXID afterwards, and QR_TXID is then
    // the one place that still holds the earlier identifier.
    pix::TCobranca c;
    c.CompradorDocumento = e.CompradorDocumento;
    c.CompradorNome = e.CompradorNome;
    c.Vencimento = e.Vencimento;
    c.DiasPagarAposVenc = e.DiasPagarAposVenc;
    c.ValorOriginal = e.ValorOriginal;
    c.MultaModaliade = e.MultaModaliade;
    c.MultaValorPerc = e.MultaValorPerc;
    c.JurosModaliade = e.JurosModaliade;
    c.JurosValorPerc = e.JurosValorPerc;
    c.DescontoModaliade = e.DescontoModaliade;
    c.DescontoValorPerc = e.DescontoValorPerc;
    c.QR_TXID = e.TXID;
    if (!vencimento) {
        c.TempoExpiracao = e.TempoExpiracao;
        c.AlterarValor = e.AlterarValor;
        c.QR_IDLOCATION = e.idLocation;
        c.QR_LOCATION = e.Location;
    }
    return c;
}

void Copiar(TQrCodePIX& q, const pix::TDadosQrCode& d)
{
    q.QrCode = d.QrCode;
    q.idLocation = d.idLocation;
    q.Location = d.Location;
    q.IdTX = d.IdTX;
}

void Limpar(TQrCodePIX& q) { Copiar(q, {}); }

// A charge made now is where the next call looks for the one to reuse or cancel.
void GuardarCobranca(TEmissaoQrCode& e, const pix::TDadosQrCode& d)
{
    // Both callers have cleared TXID by now, so an answer without an identifier leaves it empty
    // and the next call sees no earlier charge.
    if (d.IdTX.empty()) return;
    e.TXID = d.IdTX;
    e.idLocation = d.idLocation;
    e.Location = d.Location;
}

// Text such as "12" passes, "0" and "-3" do not. Both callers test inside their try block, so an
// exception from the conversion would be registered instead of reaching their caller.
bool IdLocationValido(const std::string& idLocation) { return rtl::StrToFloat(idLocation) > 0; }

} // namespace

TQrCodePIX& TqvTitulo::GerarCobrancaPix()
{
    if (EmissaoQrCode.Gerar != 1) {
        Limpar(QRCodePix);
        return QRCodePix;
    }
    const pix::TConfiguracaoPix cfg = Configuracao(EmissaoQrCode);
    // Built before TXID is cleared, since the cancellation below needs the earlier identifier in
    // QR_TXID.
    const pix::TCobranca cob = Cobranca(EmissaoQrCode, true);
    if (!EmissaoQrCode.TXID.empty() && !pix::CancelarCobrancaVencimento(cfg, cob)) {
        // The old charge may still be paid: a second one beside it would let the slip be paid twice.
        const pix::TProblemaPix& p = pix::UltimoProblemaPix();
        // The detail is added only when there is one: status 404, title "Not Found" and no detail
        // end the message with "404 Not Found".
        throw pix::EACBrPixException("A cobrança anterior " + EmissaoQrCode.TXID +
                                     " continua ativa e não pôde ser cancelada: " + std::to_string(p.status) + " " +
                                     p.title + (p.detail.empty() ? "" : " - " + p.detail));
    }
    // Reached only with no earlier charge or with that charge cancelled. If the generation below
    // throws, TXID stays empty and a retry does not cancel the same charge twice.
    EmissaoQrCode.TXID.clear();
    const pix::TDadosQrCode d = pix::GerarCobrancaVencimento(cfg, cob);
    Copiar(QRCodePix, d);
    GuardarCobranca(EmissaoQrCode, d);
    return QRCodePix;
}

TQrCodePIX& TqvTitulo::GerarCobrancaImediataPix()
{
    if (EmissaoQrCode.Gerar != 1) {
        Limpar(QRCodePix);
        return QRCodePix;
    }
    const pix::TConfiguracaoPix cfg = Configuracao(EmissaoQrCode);
    const pix::TCobranca cob = Cobranca(EmissaoQrCode, false);
    // Emptied before the call so that a failure does not leave the previous code looking like the
    // new one.
    QRCodePix.QrCode.clear();
    EmissaoQrCode.TXID.clear();
    pix::TDadosQrCode d;
    try {
        d = pix::GerarCobrancaImediata(cfg, cob);
    } catch (...) {
        // The old charge may still be live: the next call must find it to reuse or cancel it.
        EmissaoQrCode.TXID = cob.QR_TXID;
        throw;
    }
    Copiar(QRCodePix, d);
    GuardarCobranca(EmissaoQrCode, d);
    return QRCodePix;
}

TQrCodePIX& TqvTitulo::GerarLocationPix()
{
    if (EmissaoQrCode.Gerar != 1) {
        Limpar(QRCodePix);
        return QRCodePix;
    }
    const pix::TConfiguracaoPix cfg = Configuracao(EmissaoQrCode);
    const pix::TCobranca cob = Cobranca(EmissaoQrCode, false);
    // The fallback for an answer without an identifier: with TXID "A1", a blank IdTX in the answer
    // keeps "A1", while "B2" replaces it.
    QRCodePix.IdTX = EmissaoQrCode.TXID;
    if (!rtl::Trim(EmissaoQrCode.idLocation).empty()) {
        const pix::TDadosQrCode d = pix::MontarQrCodeLocation(cfg, cob);
        QRCodePix.QrCode = d.QrCode;
        QRCodePix.idLocation = d.idLocation;
        QRCodePix.Location = d.Location;
        if (!rtl::Trim(d.IdTX).empty()) QRCodePix.IdTX = d.IdTX;
    } else {
        // A blank idLocation asks for a new location. Its data goes to QRCodePix alone;
        // EmissaoQrCode does not remember it.
        EmissaoQrCode.TXID.clear();
        Copiar(QRCodePix, pix::GerarLocation(cfg, cob));
    }
    return QRCodePix;
}

TQrCodePIX& TqvTitulo::ConsultarLocation()
{
    // Unlike the generating methods, this leaves QRCodePix as it was instead of emptying it.
    if (EmissaoQrCode.Gerar != 1) return QRCodePix;
    const pix::TConfiguracaoPix cfg = Configuracao(EmissaoQrCode);
    const pix::TCobranca cob = Cobranca(EmissaoQrCode, false);
    // Clears the last problem first, so that one found after this call belongs to this call.
    pix::LimparProblemaPix();
    try {
        QRCodePix.QrCode.clear();
        if (IdLocationValido(EmissaoQrCode.idLocation)) {
            EmissaoQrCode.TXID.clear();
            Copiar(QRCodePix, pix::ConsultarLocationQrCode(cfg, cob));
        }
    } catch (const std::exception& e) {
        // A look-up never raises; the reason stays readable for the caller.
        pix::RegistrarFalhaPix(e.what());
    }
    return QRCodePix;
}

// Works in two steps: the location gives the charge's identifier, and the identifier gives the
// payment. The result is never null; after a failure it holds whatever was filled in before it.
std::unique_ptr<TConsultaImediata> TqvTitulo::ConsultarCobrancaImediataTXId()
{
    auto consulta = std::make_unique<TConsultaImediata>();
    if (EmissaoQrCode.Gerar != 1) return consulta;
    const pix::TConfiguracaoPix cfg = Configuracao(EmissaoQrCode);
    pix::TCobranca cob = Cobranca(EmissaoQrCode, false);
    pix::LimparProblemaPix();
    try {
        QRCodePix.QrCode.clear();
        std::string idConsultado;
        if (IdLocationValido(EmissaoQrCode.idLocation)) {
            EmissaoQrCode.TXID.clear();
            const pix::TDadosQrCode d = pix::ConsultarLocationQrCode(cfg, cob);
            Copiar(QRCodePix, d);
            idConsultado = d.IdTX;
        }
        // Copied before the payment is consulted, so a failure there still returns the QR code
        // data.
        consulta->QrCodePIX.QrCode = QRCodePix.QrCode;
        consulta->QrCodePIX.idLocation = QRCodePix.idLocation;
        consulta->QrCodePIX.Location = QRCodePix.Location;
        consulta->QrCodePIX.IdTX = QRCodePix.IdTX;
        consulta->ConsultaJson = idConsultado;
        // Tests QRCodePix and not idConsultado: without a valid idLocation, an identifier left by
        // an earlier call is still used to consult the payment, and ConsultaJson stays empty.
        if (!QRCodePix.IdTX.empty()) {
            cob.QR_TXID = QRCodePix.IdTX;
            EmissaoQrCode.TXID = QRCodePix.IdTX;
            pix::TDadosPagamento pagamento;
            pix::ConsultarPagamentoCobranca(cfg, cob, pagamento, consulta->CobCompleta);
            TPagamentoPix& dp = consulta->DadosPagamento;
            dp.endToEndId = pagamento.endToEndId;
            dp.Valor = pagamento.Valor;
            dp.DataHora = pagamento.DataHora;
            dp.Status = pagamento.Status;
            dp.Retorno = pagamento.Retorno;
            consulta->RetornoJson = consulta->CobCompleta.AsJSON();
        }
    } catch (const std::exception& e) {
        pix::RegistrarFalhaPix(e.what());
    }
    return consulta;
}

} // namespace billing
