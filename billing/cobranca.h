#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "barcode.h"
#include "rtl/currency.h"
#include "rtl/datetime.h"
#include "rtl/stringlist.h"
#include "rtl/utf8.h"

namespace billing {

class TConsultaImediata;
class TLayoutBoleto;
class TBoleto;
class TBoleto104;
class TBoleto021;
class TBoletoSemRegistro;

// Movement of a title: remittance instructions (0-13), then return events (14-70).
enum TTipoOcorrencia : int {
    toRemessaRegistrar,
    toRemessaBaixar,
    toRemessaDebitarEmConta,
    toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento,
    toRemessaConcederDesconto,
    toRemessaCancelarDesconto,
    toRemessaAlterarVencimento,
    toRemessaProtestar,
    toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros,
    toRemessaAlterarNomeEnderecoSacado,
    toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    toRetornoRegistroConfirmado,
    toRetornoRegistroRecusado,
    toRetornoComandoRecusado,
    toRetornoLiquidado,
    toRetornoLiquidadoEmCartorio,
    toRetornoLiquidadoParcialmente,
    toRetornoLiquidadoSaldoRestante,
    toRetornoLiquidadoSemRegistro,
    toRetornoLiquidadoPorConta,
    toRetornoBaixaSolicitada,
    toRetornoBaixado,
    toRetornoBaixadoPorDevolucao,
    toRetornoBaixadoFrancoPagamento,
    toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar,
    toRetornoBaixaOuLiquidacaoEstornada,
    toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento,
    toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento,
    toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto,
    toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto,
    toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados,
    toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento,
    toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada,
    toRetornoAlteracaoDadosBaixa,
    toRetornoRecebimentoInstrucaoProtestar,
    toRetornoProtestado,
    toRetornoRecebimentoInstrucaoSustarProtesto,
    toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
    toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado,
    toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado,
    toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio,
    toRetornoRetiradoDeCartorio,
    toRetornoRecebimentoInstrucaoDispensarJuros,
    toRetornoJurosDispensados,
    toRetornoManutencaoTituloVencido,
    toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
    toRetornoTipoCobrancaAlterado,
    toRetornoDespesasProtesto,
    toRetornoDespesasSustacaoProtesto,
    toRetornoDebitoCustasAntecipadas,
    toRetornoCustasCartorioDistribuidor,
    toRetornoCustasEdital,
    toRetornoProtestoOuSustacaoEstornado,
    toRetornoDebitoTarifas,
    toRetornoAcertoDepositaria,
    toRetornoOutrasOcorrencias,
};

enum TEspecieDocumento : int {
    edAluguel,
    edApoliceSeguro,
    edCheque,
    edContrato,
    edContribuicaoConfederativa,
    edCosseguros,
    edDividaAtivaEstado,
    edDividaAtivaMunicipio,
    edDividaAtivaUniao,
    edDuplicataMercantil,
    edDuplicataMercantialIndicacao,
    edDuplicataRural,
    edDuplicataServico,
    edDuplicataServicoIndicacao,
    edFatura,
    edLetraCambio,
    edMensalidadeEscolar,
    edNotaCreditoComercial,
    edNotaCreditoExportacao,
    edNotaCreditoIndustrial,
    edNotaCreditoRural,
    edNotaDebito,
    edNotaPromissoria,
    edNotaPromissoriaRural,
    edNotaSeguro,
    edOutros,
    edParcelaConsorcio,
    edRecibo,
    edTriplicataMercantil,
    edTriplicataServico,
    edWarrant,
};

enum TAceiteDocumento : int { adSim, adNao };
enum TImprimeComprovanteEntrega : int { aSim, aNao };
enum TImprimeFichaRegistro : int { tSim, tNao };
enum TEmissaoBoleto : int { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TTipoInscricao : int { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TLayoutArquivo : int { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento : int { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

// Text of at most N characters; a longer value is cut when stored.
template <size_t N>
class BoundedText {
public:
    BoundedText() = default;
    BoundedText(std::string_view s) : value_(Cut(s)) {}
    BoundedText& operator=(std::string_view s)
    {
        value_ = Cut(s);
        return *this;
    }
    operator const std::string&() const { return value_; }
    const std::string& str() const { return value_; }
    friend bool operator==(const BoundedText& a, std::string_view b) { return a.value_ == b; }

private:
    static std::string Cut(std::string_view s) { return std::string(rtl::Utf8Left(s, N)); }
    std::string value_;
};

using TEstado = BoundedText<2>;
using TCEP = BoundedText<8>;

// The model objects are copied only through Assign, which follows the copy rules of each
// class (some fields are deliberately left out); plain C++ copies are disabled.
#define BILLING_NO_COPY(T)                                                                                             \
    T(const T&) = delete;                                                                                              \
    T& operator=(const T&) = delete

class TqvEndereco {
public:
    TqvEndereco() = default;
    BILLING_NO_COPY(TqvEndereco);

    std::string Rua;
    std::string Numero;
    std::string Complemento;
    std::string Bairro;
    std::string Cidade;
    std::string EMail;
    TEstado Estado;
    TCEP CEP;

    void Assign(const TqvEndereco& AEndereco);
};

class TqvBanco {
public:
    TqvBanco() = default;
    BILLING_NO_COPY(TqvBanco);

    // Three digits, or empty when not set: the setter normalises and "000" clears.
    const std::string& Codigo() const { return Codigo_; }
    void SetCodigo(std::string_view Value);
    // Check digit of the code (modulo 11, base 9); empty when the code is empty.
    std::string Digito() const;
    // Display name given by the bank's class.
    std::string Nome() const;

    void Assign(const TqvBanco& ABanco);

private:
    std::string Codigo_;
};

class TqvContaBancaria {
public:
    TqvContaBancaria() = default;
    BILLING_NO_COPY(TqvContaBancaria);

    TqvBanco Banco;
    std::string CodigoAgencia;
    std::string DigitoAgencia;
    std::string PostoAgencia;
    std::string NumeroConta;
    std::string DigitoConta;
    std::string BancoCorrespondente;
    std::string CodigoAgenciaCorrespondente;
    std::string DigitoAgenciaCorrespondente;
    std::string NumeroContaCorrespondente;
    std::string DigitoContaCorrespondente;
    std::string CIP;
    std::string NomeCliente;
    std::string TipoConta;
    std::string UsoBanco;
    std::string TipoContrato;
    std::string NumeroContrato;
    std::string DigitoContrato;
    std::string BoletoResponsabilidade;
    int ImprimirDigitoBoleto = 0; // 1: the nosso número is shown with "-" and its digit
    int NossoNumeroRegraPadrao = 0;

    // Leaves out the correspondent-bank data, CIP, BoletoResponsabilidade and the two integers.
    void Assign(const TqvContaBancaria& AContaBancaria);
};

class TqvPessoa {
public:
    TqvPessoa() = default;
    BILLING_NO_COPY(TqvPessoa);
    virtual ~TqvPessoa() = default;

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    std::string NumeroCPFCGC;
    std::string Nome;
    std::string RazaoSocial;
    TqvEndereco Endereco;
    TqvContaBancaria ContaBancaria;
    std::string EnderecoCedente;

    void Assign(const TqvPessoa& APessoa);
};

// The beneficiary of a slip.
class TqvCedente : public TqvPessoa {
public:
    TqvCedente() = default;
    BILLING_NO_COPY(TqvCedente);

    std::string CodigoConvenio;
    std::string IdentificacaoEmpresa;
    std::string CodigoEmpresaBanco;
    std::string CodigoCedente;
    std::string DigitoCodigoCedente;
    std::string LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;

    using TqvPessoa::Assign;
    // The person part, then the beneficiary fields but IdentificacaoEmpresa and CodigoEmpresaBanco.
    void Assign(const TqvCedente& ACedente);
};

// Result of a PIX charge.
class TQrCodePIX {
public:
    TQrCodePIX() = default;
    BILLING_NO_COPY(TQrCodePIX);

    std::string idLocation;
    std::string Location;
    std::string QrCode;
    std::string IdTX;
};

// PIX settings of a slip.
class TEmissaoQrCode {
public:
    TEmissaoQrCode() = default;
    BILLING_NO_COPY(TEmissaoQrCode);

    int Gerar = 0; // 1: a PIX QR code is wanted
    std::string ChavePIX;
    std::string RecebedorNome;
    std::string RecebedorCEP;
    std::string RecebedorCidade;
    std::string RecebedorUF;
    int Ambiente = 0;
    int TimeOut = 0;
    double CodigoBanco = 0;
    std::string ClientID;
    std::string ClientSecret;
    std::string ArqChavePrivada;
    std::string ArqCertificado;
    std::string CompradorDocumento;
    std::string CompradorNome;
    rtl::TDateTime Vencimento = 0;
    int DiasPagarAposVenc = 0;
    double ValorOriginal = 0;
    double ValorAbatimento = 0;
    int MultaModaliade = 0;
    double MultaValorPerc = 0;
    int JurosModaliade = 0;
    double JurosValorPerc = 0;
    int DescontoModaliade = 0;
    double DescontoValorPerc = 0;
    int TempoExpiracao = 0;
    bool AlterarValor = false;
    std::string QrCode;
    std::string idLocation;
    std::string Location;
    std::string TXID;
};

// One bank slip.
class TqvTitulo {
public:
    TqvTitulo() = default;
    BILLING_NO_COPY(TqvTitulo);
    virtual ~TqvTitulo() = default;

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    std::string OcorrenciaOriginal;
    std::string MotivoRejeicaoComando;
    TqvCedente Cedente;
    TqvPessoa Sacado;
    std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
    std::string SeuNumero;
    std::string NossoNumero;
    std::string NumeroDocumento;
    std::string Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    // Dates: 0 means not set.
    rtl::TDateTime DataProcessamento = 0;
    rtl::TDateTime DataDocumento = 0;
    rtl::TDateTime DataVencimento = 0;
    rtl::TDateTime DataOcorrencia = 0;
    rtl::TDateTime DataCredito = 0;
    rtl::TDateTime DataAbatimento = 0;
    rtl::TDateTime DataDesconto = 0;
    rtl::TDateTime DataMoraJuros = 0;
    rtl::TDateTime DataProtesto = 0;
    rtl::TDateTime DataBaixa = 0;
    rtl::Currency ValorDocumento;
    rtl::Currency DescontoAbatimento;
    rtl::Currency ValorCobrado;
    rtl::Currency ValorDespesaCobranca;
    rtl::Currency ValorAbatimento;
    rtl::Currency ValorDesconto;
    rtl::Currency ValorMoraJuros;
    rtl::Currency ValorIOF;
    rtl::Currency ValorOutrasDespesas;
    rtl::Currency ValorOutrosCreditos;
    rtl::TStringList Instrucoes; // assigning a list copies its lines
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    std::string Parcela;
    std::string DataJuliana;
    std::string ChaveASBACE;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    TqvPessoa SacadoAvalista;
    int GeraObsevacaoPadraoVariaveis = 0;
    TEmissaoQrCode EmissaoQrCode;
    TQrCodePIX QRCodePix;
    int TipoImpressaoBoleto = 0;

    // Copies the slip but DataJuliana, ChaveASBACE, EmissaoQrCode, QRCodePix and
    // TipoImpressaoBoleto, which keep this title's values.
    void Assign(const TqvTitulo& ATitulo);

    // The 44-digit bar code from the bank's free field; a new object for the caller.
    // Also sets ChaveASBACE (the free field for bank 021, empty for the others).
    TqvCobCodBar CodigoBarra();
    // The bank's check digit of NossoNumero.
    std::string CalcularDigitoNossoNumero() const;
    std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }

    // Sum of three numbers written with the run-time's number format.
    std::string ModuloHsbc(std::string_view Valor1, std::string_view Valor2, std::string_view Valor3) const;

    // PIX charges of the slip (titulopix.cpp); the four return QRCodePix. A refused charge leaves
    // it empty and pix::UltimoProblemaPix() tells why.
    TQrCodePIX& GerarCobrancaPix();
    TQrCodePIX& GerarCobrancaImediataPix();
    TQrCodePIX& GerarLocationPix();
    TQrCodePIX& ConsultarLocation();
    std::unique_ptr<TConsultaImediata> ConsultarCobrancaImediataTXId();

    // The printed slip (boleto*.cpp). Every output creates, fills and frees its own layout.
    void Visualizar();
    void Imprimir();
    // Writes the slip as PDF into the temporary folder and returns the file's path; then
    // Operacao "I" prints it and "V" previews it. OrigemGeracao other than "A" prints on the
    // first PDF printer. MensagemInstrucao receives the slip's instruction lines.
    std::string GerarPDF(std::string_view Operacao, std::string_view OrigemGeracao,
                         rtl::TStringList& MensagemInstrucao);
    // The general layout's first page as a monochrome picture, and its compensation slip.
    QImage ImagemBoleto();
    QImage ImagemFichaCompensacao();

    // The layout the slip prints on (by bank and registration), filled.
    std::unique_ptr<TLayoutBoleto> CriarBoleto();
    void PreencherBoleto(TBoleto& ABoleto);
    void PreencherBoleto104(TBoleto104& ABoleto);
    void PreencherBoleto021(TBoleto021& ABoleto);
    void PreencherBoletoSemRegistro(TBoletoSemRegistro& ABoleto);
    // Makes the first installed printer with "PDF" in its name the layout's printer.
    void SelecionarImpressoraPDF(TLayoutBoleto& ABoleto);
};

// Titles owned by the list: Add stores a copy, Insert and SetItems take the given title.
class TqvTituloList {
public:
    TqvTituloList() = default;
    BILLING_NO_COPY(TqvTituloList);

    int Count() const { return static_cast<int>(items_.size()); }
    // Appends a copy made by TqvTitulo::Assign; returns its index.
    int Add(const TqvTitulo& ATitulo);
    void Insert(int Index, std::unique_ptr<TqvTitulo> ATitulo);
    TqvTitulo& Items(int Index);
    const TqvTitulo& Items(int Index) const;
    TqvTitulo& operator[](int Index) { return Items(Index); }
    const TqvTitulo& operator[](int Index) const { return Items(Index); }
    // Replaces (and frees) the item at Index with the given title.
    void SetItems(int Index, std::unique_ptr<TqvTitulo> ATitulo);
    // Removes and frees the item; its former index, or -1 when it is not in the list.
    int Remove(const TqvTitulo* ATitulo);
    int IndexOf(const TqvTitulo* ATitulo) const;
    void Delete(int Index);
    void Clear() { items_.clear(); }

    // First index from AStartAt whose item is a T (exactly, with AExact); -1 when none.
    template <class T>
    int FindInstanceOf(bool AExact = true, int AStartAt = 0) const
    {
        for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
            const TqvTitulo& item = *items_[static_cast<size_t>(i)];
            if (AExact ? typeid(item) == typeid(T) : dynamic_cast<const T*>(&item) != nullptr) return i;
        }
        return -1;
    }

private:
    void CheckIndex(int Index, int limit) const;
    void CheckNotHeld(std::unique_ptr<TqvTitulo>& ATitulo, int except) const;
    std::vector<std::unique_ptr<TqvTitulo>> items_;
};

// A batch of titles exchanged with a bank through remittance and return files.
class TqvCobranca {
public:
    TqvCobranca() = default;
    BILLING_NO_COPY(TqvCobranca);

    std::string NomeArquivo;
    int NumeroArquivo = 0;
    rtl::TDateTime DataArquivo = 0;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TqvTituloList Titulos;

    // Writes the bank's remittance lines to NomeArquivo (through a temporary file, so that a
    // failure leaves no partial file under that name); false when the bank writes none.
    bool GerarRemessa();
    // Reads NomeArquivo into Titulos: true when the bank's reader read it. On any error the
    // list is left empty.
    bool LerRetorno();
    // The batch as plain-text report lines; a new list for the caller.
    rtl::TStringList GerarRelatorio() const;
    rtl::TStringList Relatorio() const { return GerarRelatorio(); }
};

#undef BILLING_NO_COPY

} // namespace billing
