#pragma once
#include <string>
#include <vector>

#include "billing/pix/acbrpixcd.h"
#include "rtl/datetime.h"

namespace pix {

// Plain values between a slip and its PIX charge routines; every routine takes them by value.

struct TConfiguracaoPix {
    std::string ChavePIX;
    std::string RecebedorNome;
    std::string RecebedorCEP;
    std::string RecebedorCidade;
    std::string RecebedorUF;
    int Ambiente = 0; // 0 test, 1 production, 2 pre-production
    int TimeOut = 0;
    double CodigoBanco = 0;
    std::string ClientID;
    std::string ClientSecret;
    std::string ArqChavePrivada;
    std::string ArqCertificado;
};

struct TCobranca {
    std::string CompradorDocumento;
    std::string CompradorNome;
    rtl::TDateTime Vencimento = 0;
    int DiasPagarAposVenc = 0;
    double ValorOriginal = 0;
    int MultaModaliade = 0;
    double MultaValorPerc = 0;
    int JurosModaliade = 0;
    double JurosValorPerc = 0;
    int DescontoModaliade = 0;
    double DescontoValorPerc = 0;
    int TempoExpiracao = 0;
    bool AlterarValor = false;
    std::string QR_TXID;
    std::string QR_IDLOCATION;
    std::string QR_LOCATION;
};

struct TDadosQrCode {
    std::string idLocation;
    std::string Location;
    std::string QrCode;
    std::string IdTX;
};

struct TDadosPagamento {
    std::string endToEndId;
    double Valor = 0;
    rtl::TDateTime DataHora = 0;
    TACBrPIXStatusCobranca Status = stcNENHUM;
    std::string Retorno;
};

// Why the last routine on this thread came back empty: the PSP's problem record (or the
// error a look-up swallowed) and the client's log lines of that call. Empty after a success.
struct TProblemaPix {
    int status = 0;
    std::string title;
    std::string detail;
    std::string correlationId;
    std::vector<std::string> Log;
    bool Vazio() const { return status == 0 && title.empty() && detail.empty(); }
};
const TProblemaPix& UltimoProblemaPix();
void LimparProblemaPix();
// Records an error that a look-up keeps from its caller.
void RegistrarFalhaPix(const std::string& detail);

// A new transaction id: 32 upper-case hexadecimal characters, empty when none can be made.
std::string NovoTxId();

bool ConfigurarPixCD(const TConfiguracaoPix& cfg, TACBrPixCD& pix, TACBrPSPItau& psp);
bool ConfigurarPixCDLoc(const TConfiguracaoPix& cfg, TPixCDLoc& pix, TPixCDPSPItau& psp);
// True when nothing live is left under QR_TXID (none given, no PSP for the bank, unknown to
// the PSP, concluded or removed already, or cancelled now).
bool CancelarCobrancaVencimento(TConfiguracaoPix cfg, TCobranca cob);
TDadosQrCode GerarCobrancaVencimento(TConfiguracaoPix cfg, TCobranca cob);
TDadosQrCode GerarCobrancaImediata(TConfiguracaoPix cfg, TCobranca cob);
TDadosQrCode MontarQrCodeCobranca(TConfiguracaoPix cfg, TCobranca cob, TACBrPixCD& pix);
TDadosQrCode GerarLocation(TConfiguracaoPix cfg, TCobranca cob);
TDadosQrCode MontarQrCodeLocation(TConfiguracaoPix cfg, TCobranca cob);
TDadosQrCode ConsultarLocationQrCode(TConfiguracaoPix cfg, TCobranca cob);
bool ConsultarPagamentoCobranca(TConfiguracaoPix cfg, TCobranca cob, TDadosPagamento& pagamento,
                                TACBrPIXCobCompleta& cobranca);

} // namespace pix
