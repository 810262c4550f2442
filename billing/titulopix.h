#pragma once
#include <string>

#include "billing/cobranca.h"
#include "billing/pix/schema.h"

namespace billing {

// A PIX payment as a consultation reports it.
class TPagamentoPix {
public:
    std::string endToEndId;
    double Valor = 0;
    rtl::TDateTime DataHora = 0;
    pix::TACBrPIXStatusCobranca Status = pix::stcNENHUM;
    std::string Retorno;
};

// Result of TqvTitulo::ConsultarCobrancaImediataTXId: its own copies, owned by the caller.
class TConsultaImediata {
public:
    TQrCodePIX QrCodePIX;
    pix::TACBrPIXCobCompleta CobCompleta;
    TPagamentoPix DadosPagamento;
    std::string ConsultaJson;
    std::string RetornoJson;
};

} // namespace billing
