#pragma once
#include <string>

#include "billing/pix/pixcdpspitau.h"

namespace pix {

// The charge client the slip's PIX routines use: the same component, transport, token and
// certificate handling as the location client, with the charge endpoints of bank 341's PSP.
using TACBrPixCD = TPixCDLoc;

// Immediate charges: /cob/{txid}.
class TACBrPixEndPointCob : public TACBrPixEndPoint {
public:
    explicit TACBrPixEndPointCob(TPixCDPSP* AOwner);
    TACBrPIXCobSolicitada CobSolicitada;
    TACBrPIXCobRevisada CobRevisada;
    TACBrPIXCobGerada CobGerada;
    TACBrPIXCobCompleta CobCompleta;

    void Clear() override;                                 // the answers and the problem; the requests stay
    bool CriarCobrancaImediata(const std::string& TxId);   // PUT, 201
    bool RevisarCobrancaImediata(const std::string& TxId); // PATCH, 200
    bool ConsultarCobrancaImediata(const std::string& TxId, int Revisao = 0); // GET, 200
};

// Due-date charges: /cobv/{txid}.
class TACBrPixEndPointCobV : public TACBrPixEndPoint {
public:
    explicit TACBrPixEndPointCobV(TPixCDPSP* AOwner);
    TACBrPIXCobVSolicitada CobVSolicitada;
    TACBrPIXCobVRevisada CobVRevisada;
    TACBrPIXCobVGerada CobVGerada;
    TACBrPIXCobVCompleta CobVCompleta;

    void Clear() override;
    bool CriarCobranca(const std::string& TxId);                      // PUT, 201
    bool RevisarCobranca(const std::string& TxId);                    // PATCH, 200
    bool ConsultarCobranca(const std::string& TxId, int Revisao = 0); // GET, 200

private:
    bool Enviar(const std::string& Method, const std::string& TxId, const std::string& Body, int Status,
                TACBrPIXCobV& Resposta);
};

class TACBrPSPItau : public TPixCDPSPItau {
public:
    TACBrPSPItau();
    TACBrPixEndPointCob epCob;
    TACBrPixEndPointCobV epCobV;
    void Clear() override;
};

} // namespace pix
