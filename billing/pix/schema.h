#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/currency.h"
#include "rtl/datetime.h"

namespace pix {

// Objects of the Central Bank's PIX API, written and read as JSON text. Writing leaves out
// what is not set (empty texts, zero numbers and dates, "none" enumerations).

enum TACBrPIXTipoCobranca { tcoNenhuma, tcoCob, tcoCobV };
enum TACBrPIXStatusCobranca {
    stcNENHUM,
    stcATIVA,
    stcCONCLUIDA,
    stcREMOVIDA_PELO_USUARIO_RECEBEDOR,
    stcREMOVIDA_PELO_PSP
};
enum TACBrPIXValoresModalidade { pvmNenhum, pvmValorFixo, pvmPercentual };
enum TACBrPIXJurosModalidade {
    pjmNenhum,
    pjmValorDiasCorridos,
    pjmPercentualDiaDiasCorridos,
    pjmPercentualMesDiasCorridos,
    pjmPercentualAnoDiasCorridos,
    pjmValorDiasUteis,
    pjmPercentualDiaDiasUteis,
    pjmPercentualMesDiasUteis,
    pjmPercentualAnoDiasUteis
};
enum TACBrPIXDescontoModalidade {
    pdmNenhum,
    pdmValorFixo,
    pdmPercentual,
    pdmValorDiaCorrido,
    pdmValorDiaUtil,
    pdmPercentualDiaCorrido,
    pdmPercentualDiaUtil
};

std::string StatusCobrancaToString(TACBrPIXStatusCobranca s);
TACBrPIXStatusCobranca StringToStatusCobranca(const std::string& s);

// Body bytes of an answer as UTF-8: taken as they are when they are valid UTF-8, else read as
// Windows-1252.
std::string RespostaComoUtf8(const std::string& body);

struct TACBrPIXViolacao {
    std::string razao;
    std::string propriedade;
};

// An RFC 7807 problem as the PIX API answers errors.
class TACBrPIXProblema {
public:
    std::string type_uri;
    std::string title;
    int status = 0;
    std::string detail;
    std::string correlationId;
    std::vector<TACBrPIXViolacao> violacoes;

    void Clear();
    // Raises EACBrPixException when the text is no JSON object or nests too deep.
    void SetAsJSON(const std::string& json);
    std::string AsJSON() const;
};

class TACBrPIXLocation {
public:
    explicit TACBrPIXLocation(bool isBacen = true) : IsBacen(isBacen) {}
    bool IsBacen;
    int64_t id = 0;
    std::string txId;
    std::string location;
    TACBrPIXTipoCobranca tipoCob = tcoNenhuma;
    rtl::TDateTime criacao = 0;
    int criacao_Bias = 0; // minutes behind UTC, as written in the text

    void Clear();
    std::string AsJSON() const;
    void SetAsJSON(const std::string& json);
};
using TACBrPIXLocationCobSolicitada = TACBrPIXLocation;
using TACBrPIXLocationCompleta = TACBrPIXLocation;

struct TACBrPIXCalendario {
    rtl::TDateTime criacao = 0;
    int expiracao = 0;
    rtl::TDateTime dataDeVencimento = 0;
    int validadeAposVencimento = 0;
};

struct TACBrPIXDevedor {
    std::string cpf;
    std::string cnpj;
    std::string nome;
};

struct TACBrPIXModalidadeValor {
    int modalidade = 0;
    rtl::Currency valorPerc;
};

struct TACBrPIXDescontoDataFixa {
    rtl::TDateTime data = 0;
    rtl::Currency valorPerc;
};

struct TACBrPIXDesconto {
    int modalidade = 0;
    rtl::Currency valorPerc;
    std::vector<TACBrPIXDescontoDataFixa> descontosDataFixa;
};

struct TACBrPIXValor {
    rtl::Currency original;
    bool modalidadeAlteracao = false;
};

struct TACBrPIXValorCobV {
    rtl::Currency original;
    TACBrPIXModalidadeValor multa;
    TACBrPIXModalidadeValor juros;
    TACBrPIXModalidadeValor abatimento;
    TACBrPIXDesconto desconto;
};

// One received PIX of a charge.
struct TACBrPIX {
    std::string endToEndId;
    std::string txid;
    rtl::Currency valor;
    rtl::TDateTime horario = 0;
    std::string infoPagador;
};

// Fields shared by immediate and due-date charges.
class TACBrPIXCobBase {
public:
    explicit TACBrPIXCobBase(bool isBacen = true) : loc(isBacen), IsBacen(isBacen) {}
    TACBrPIXCalendario calendario;
    TACBrPIXDevedor devedor;
    TACBrPIXLocation loc;
    std::string chave;
    std::string solicitacaoPagador;
    std::string txid;
    int revisao = 0;
    std::string location;
    TACBrPIXStatusCobranca status = stcNENHUM;
    std::string pixCopiaECola;
    std::vector<TACBrPIX> pix;
    bool IsBacen;

protected:
    void ClearBase();
};

// Immediate charge (resource cob): the request, the created and the complete charge.
class TACBrPIXCob : public TACBrPIXCobBase {
public:
    using TACBrPIXCobBase::TACBrPIXCobBase;
    TACBrPIXValor valor;

    void Clear();
    std::string AsJSON() const;
    void SetAsJSON(const std::string& json);
};
using TACBrPIXCobSolicitada = TACBrPIXCob;
using TACBrPIXCobRevisada = TACBrPIXCob;
using TACBrPIXCobGerada = TACBrPIXCob;
using TACBrPIXCobCompleta = TACBrPIXCob;

// Due-date charge (resource cobv).
class TACBrPIXCobV : public TACBrPIXCobBase {
public:
    using TACBrPIXCobBase::TACBrPIXCobBase;
    TACBrPIXValorCobV valor;

    void Clear();
    std::string AsJSON() const;
    void SetAsJSON(const std::string& json);
};
using TACBrPIXCobVSolicitada = TACBrPIXCobV;
using TACBrPIXCobVRevisada = TACBrPIXCobV;
using TACBrPIXCobVGerada = TACBrPIXCobV;
using TACBrPIXCobVCompleta = TACBrPIXCobV;

} // namespace pix
