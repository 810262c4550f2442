/*
 * Creates, revises and queries PIX charges at a PSP, immediate ones under /cob and due-date ones
 * under /cobv. The caller fills a request object; the operation turns it into JSON, clears earlier
 * answers, prepares the HTTP call, adds path and body, and hands Executar the expected status with
 * a callback that loads the reply. Creating and revising share one answer object, while queries
 * fill another. Read an answer before the next call on the same endpoint, since a call that goes
 * ahead clears both.
 */
#include "billing/pix/acbrpixcd.h"

namespace pix {

TACBrPixEndPointCob::TACBrPixEndPointCob(TPixCDPSP* AOwner)
    : TACBrPixEndPoint(AOwner), CobSolicitada(AOwner->IsBacen()), CobRevisada(AOwner->IsBacen()),
      CobGerada(AOwner->IsBacen()), CobCompleta(AOwner->IsBacen())
{
    EndPoint = "/cob";
}

void TACBrPixEndPointCob::Clear()
{
    TACBrPixEndPoint::Clear();
    CobGerada.Clear();
    CobCompleta.Clear();
}

bool TACBrPixEndPointCob::CriarCobrancaImediata(const std::string& TxId)
{
    fPSP->RegistrarLog("CriarCobrancaImediata( " + TxId + " )", 1);
    const std::string body = CobSolicitada.AsJSON();
    Clear();
    fPSP->PrepararHTTP();
    // Without a TxId the charge is POSTed to /cob itself and the PSP picks the id; with one it is
    // PUT under that id.
    const bool comTxId = !TxId.empty();
    if (comTxId) fPSP->URLPathParams.Add(TxId);
    EscreverCorpo(comTxId ? "PUT" : "POST", body);
    return Executar(comTxId ? "PUT" : "POST", 201, [&](const std::string& r) { CobGerada.SetAsJSON(r); });
}

bool TACBrPixEndPointCob::RevisarCobrancaImediata(const std::string& TxId)
{
    // Returning before Clear keeps the previous answers in place, so after this false they may
    // belong to another charge.
    if (TxId.empty()) return false;
    fPSP->RegistrarLog("RevisarCobrancaImediata( " + TxId + " )", 1);
    const std::string body = CobRevisada.AsJSON();
    Clear();
    fPSP->PrepararHTTP();
    fPSP->URLPathParams.Add(TxId);
    EscreverCorpo("PATCH", body);
    return Executar("PATCH", 200, [&](const std::string& r) { CobGerada.SetAsJSON(r); });
}

bool TACBrPixEndPointCob::ConsultarCobrancaImediata(const std::string& TxId, int Revisao)
{
    if (TxId.empty()) return false;
    fPSP->RegistrarLog("ConsultarCobrancaImediata( " + TxId + ", " + std::to_string(Revisao) + " )", 1);
    Clear();
    fPSP->PrepararHTTP();
    fPSP->URLPathParams.Add(TxId);
    if (Revisao != 0) fPSP->URLQueryParams.SetValue("revisao", std::to_string(Revisao));
    return Executar("GET", 200, [&](const std::string& r) { CobCompleta.SetAsJSON(r); });
}

TACBrPixEndPointCobV::TACBrPixEndPointCobV(TPixCDPSP* AOwner)
    : TACBrPixEndPoint(AOwner), CobVSolicitada(AOwner->IsBacen()), CobVRevisada(AOwner->IsBacen()),
      CobVGerada(AOwner->IsBacen()), CobVCompleta(AOwner->IsBacen())
{
    EndPoint = "/cobv";
}

void TACBrPixEndPointCobV::Clear()
{
    TACBrPixEndPoint::Clear();
    CobVGerada.Clear();
    CobVCompleta.Clear();
}

// Resposta is one of the members that Clear empties, so it is filled only afterwards, by the
// callback.
bool TACBrPixEndPointCobV::Enviar(const std::string& Method, const std::string& TxId, const std::string& Body,
                                  int Status, TACBrPIXCobV& Resposta)
{
    if (TxId.empty()) return false;
    fPSP->RegistrarLog("CobV " + Method + "( " + TxId + " )", 1);
    Clear();
    fPSP->PrepararHTTP();
    fPSP->URLPathParams.Add(TxId);
    if (Method != "GET") EscreverCorpo(Method, Body);
    return Executar(Method, Status, [&](const std::string& r) { Resposta.SetAsJSON(r); });
}

bool TACBrPixEndPointCobV::CriarCobranca(const std::string& TxId)
{
    return Enviar("PUT", TxId, CobVSolicitada.AsJSON(), 201, CobVGerada);
}

bool TACBrPixEndPointCobV::RevisarCobranca(const std::string& TxId)
{
    return Enviar("PATCH", TxId, CobVRevisada.AsJSON(), 200, CobVGerada);
}

bool TACBrPixEndPointCobV::ConsultarCobranca(const std::string& TxId, int Revisao)
{
    // A numbered revision needs a query parameter, which Enviar has no argument for, so the
    // request is built here. An empty TxId falls through to Enviar, which returns false.
    if (Revisao != 0 && !TxId.empty()) {
        Clear();
        fPSP->PrepararHTTP();
        fPSP->URLPathParams.Add(TxId);
        fPSP->URLQueryParams.SetValue("revisao", std::to_string(Revisao));
        return Executar("GET", 200, [&](const std::string& r) { CobVCompleta.SetAsJSON(r); });
    }
    return Enviar("GET", TxId, {}, 200, CobVCompleta);
}

// The base is built before the endpoints, whose constructors already call IsBacen on this object.
TACBrPSPItau::TACBrPSPItau() : TPixCDPSPItau("TACBrPSPItau"), epCob(this), epCobV(this) {}

void TACBrPSPItau::Clear()
{
    TPixCDPSPItau::Clear();
    epCob.Clear();
    epCobV.Clear();
}

} // namespace pix
