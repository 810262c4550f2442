/*
 * Writes CNAB400 remittances and reads the matching return files, then packs both into a
 * BancoModulo for a given bank. GerarRemessa400 and LerRetorno400 drive the work and receive
 * Cabecalho, Detalhe and DetalheRetorno as callbacks, so the functions here only place or pick up
 * fields at fixed columns. The tables turn enum values into two-digit codes on the way out and
 * codes into enum values on the way in. The two directions are not exact mirrors, neither in their
 * codes nor in their columns.
 */
#include "cnab400.h"

#include "rtl/errors.h"

namespace billing::banks {

namespace {

// clang-format off
constexpr CodigoTabela<TTipoOcorrencia> kOcorrencias[] = {
    {toRemessaRegistrar, "01"}, {toRemessaBaixar, "02"}, {toRemessaConcederAbatimento, "04"},
    {toRemessaCancelarAbatimento, "05"}, {toRemessaAlterarVencimento, "06"}, {toRemessaAlterarNumeroControle, "08"},
    {toRemessaProtestar, "09"}, {toRemessaCancelarInstrucaoProtesto, "18"}, {toRemessaDispensarJuros, "47"},
};

// Some kinds share a code, so a round trip loses detail: edDuplicataServicoIndicacao goes out as
// 08, and kEspeciesRetorno reads 08 back as edDuplicataServico.
constexpr CodigoTabela<TEspecieDocumento> kEspecies[] = {
    {edDuplicataMercantil, "01"}, {edDuplicataMercantialIndicacao, "01"}, {edNotaPromissoria, "02"},
    {edNotaPromissoriaRural, "02"}, {edNotaSeguro, "03"}, {edMensalidadeEscolar, "04"}, {edRecibo, "05"},
    {edContrato, "06"}, {edCosseguros, "07"}, {edDuplicataServico, "08"}, {edDuplicataServicoIndicacao, "08"},
    {edLetraCambio, "09"}, {edNotaDebito, "13"},
};

// Each row holds the first and last code of a range, both included. The ranges do not overlap, so
// their order is free: 45 and 46 are protest costs and stay outside the fee range 36 to 44. A code
// in no row, such as 15, becomes toRetornoOutrasOcorrencias.
constexpr FaixaRetorno<TTipoOcorrencia> kOcorrenciasRetorno[] = {
    {2, 2, toRetornoRegistroConfirmado}, {3, 3, toRetornoRegistroRecusado}, {6, 6, toRetornoLiquidado},
    {8, 8, toRetornoLiquidado}, {9, 9, toRetornoBaixado}, {11, 11, toRetornoTituloEmSer},
    {12, 12, toRetornoAbatimentoConcedido}, {13, 13, toRetornoAbatimentoCancelado},
    {14, 14, toRetornoVencimentoAlterado}, {16, 17, toRetornoComandoRecusado},
    {19, 19, toRetornoRecebimentoInstrucaoProtestar}, {20, 20, toRetornoRecebimentoInstrucaoSustarProtesto},
    {23, 23, toRetornoEncaminhadoACartorio}, {32, 32, toRetornoProtestado}, {34, 34, toRetornoDespesasProtesto},
    {45, 45, toRetornoDespesasProtesto}, {35, 35, toRetornoDespesasSustacaoProtesto},
    {46, 46, toRetornoDespesasSustacaoProtesto}, {26, 30, toRetornoDebitoTarifas}, {33, 33, toRetornoDebitoTarifas},
    {36, 44, toRetornoDebitoTarifas}, {48, 48, toRetornoDebitoTarifas}, {51, 56, toRetornoDebitoTarifas},
};

constexpr FaixaRetorno<TEspecieDocumento> kEspeciesRetorno[] = {
    {1, 1, edDuplicataMercantil}, {2, 2, edNotaPromissoria}, {3, 3, edNotaSeguro}, {4, 4, edMensalidadeEscolar},
    {5, 5, edRecibo}, {6, 6, edContrato}, {7, 7, edCosseguros}, {8, 8, edDuplicataServico}, {9, 9, edLetraCambio},
    {13, 13, edNotaDebito},
};
// clang-format on

void Cabecalho(cnab::Registro& r, const TqvCobranca&, const TqvTitulo& primeiro)
{
    // The header takes its account from the first title alone, while Detalhe uses the account of
    // each title; the two agree only when the batch holds a single account.
    const TqvContaBancaria& conta = primeiro.Cedente.ContaBancaria;
    r.Literal(31, "00")
        .Direita(33, 5, conta.NumeroConta)
        .Esquerda(38, 1, conta.DigitoConta)
        .Esquerda(80, 15, conta.Banco.Nome());
}

void Detalhe(cnab::Registro& r, const TqvTitulo& t, int indice)
{
    const TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    DetalheComum400(r, t, indice);
    // Start plus width leads to the next field: eight characters at 63 end at 70, the zeros cover
    // 71 to 83 and the carteira begins at 84. A changed width therefore shifts its neighbours.
    r.Literal(22, "00")
        .Direita(24, 5, conta.NumeroConta)
        .Esquerda(29, 1, conta.DigitoConta)
        .Direita(63, 8, t.NossoNumero)
        .Zeros(71, 13)
        .Direita(84, 3, t.Carteira)
        .Literal(108, "I")
        .Literal(109, CodigoOcorrencia(kOcorrencias, t))
        .Esquerda(111, 10, t.NumeroDocumento);
    // A kind missing from kEspecies goes out as 99, and an acceptance value other than adSim is
    // written as N.
    r.Literal(148, CodigoDe(kEspecies, t.EspecieDocumento, "99"))
        .Literal(150, t.AceiteDocumento == adSim ? "A" : "N")
        .Valor(161, 13, t.ValorMoraJuros, "Valor de mora/juros");
    // A zero date means that no discount date is set, and its six columns are filled with zeros.
    if (t.DataDesconto == 0) r.Zeros(174, 6);
    else r.Data(174, 6, t.DataDesconto);
    r.Valor(180, 13, t.ValorDesconto, "Valor do desconto")
        .Valor(193, 13, t.ValorIOF, "Valor do IOF")
        .Valor(206, 13, t.ValorAbatimento, "Valor do abatimento")
        .Esquerda(235, 30, t.Sacado.Nome);
}

void DetalheRetorno(const cnab::LinhaRetorno& l, TqvTitulo& t)
{
    TqvCedente& cedente = t.Cedente;
    TqvContaBancaria& conta = cedente.ContaBancaria;
    BeneficiarioRetorno400(l, t);
    // The account and its digit also serve as the beneficiary code. These lines follow
    // BeneficiarioRetorno400 so that they have the last word on those fields.
    conta.NumeroConta.assign(l.Campo(24, 5));
    cedente.CodigoCedente = conta.NumeroConta;
    conta.DigitoConta.assign(l.Campo(29, 1));
    cedente.DigitoCodigoCedente = conta.DigitoConta;
    t.SeuNumero.assign(l.Campo(38, 25));
    t.NossoNumero.assign(l.Campo(63, 8));
    // The return carries the carteira from column 83, one before the column Detalhe writes it to.
    t.Carteira.assign(l.Campo(83, 3));
    t.TipoOcorrencia = ValorRetorno(kOcorrenciasRetorno, l.Inteiro(109, 2), toRetornoOutrasOcorrencias);
    t.ValorDocumento = l.Centavos(153, 13);
    // A blank kind is settled before Inteiro is asked to read a number from it.
    t.EspecieDocumento =
        l.Aparado(174, 2).empty() ? edOutros : ValorRetorno(kEspeciesRetorno, l.Inteiro(174, 2), edOutros);
    ValoresRetorno400(l, t);
    t.DataCredito = l.Data(296, 6);
    t.Sacado.Nome.assign(l.Campo(325, 30));
    t.Sacado.TipoInscricao = tiOutro;
}

} // namespace

bool GerarRemessaCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    return GerarRemessa400(banco, ACobranca, Remessa, Cabecalho, Detalhe);
}

bool LerRetornoCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    // Created before the first line is read; its Concluir, called after the last one, supplies the
    // result.
    LeituraRetorno leitura(ACobranca);
    LerRetorno400(ACobranca, Retorno, banco, " não é um arquivo de retorno de cobrança", 109, DetalheRetorno);
    return leitura.Concluir();
}

BancoModulo ModuloCnab400(const BancoArquivo& banco, std::function<CalcularDigitoNossoNumeroFn> digito,
                          std::function<GetCampoLivreCodigoBarraFn> campoLivre,
                          std::function<TextosBoleto(const TqvTitulo&)> formatar)
{
    BancoModulo modulo{banco.codigo,          banco.nome,          std::move(digito),
                       std::move(campoLivre), std::move(formatar), ArquivosBanco::Cnab};
    // Both closures hold their own copy of banco, since they outlive this call and its reference
    // parameter.
    modulo.gerarRemessa = [banco](TqvCobranca& c, rtl::TStringList& r) { return GerarRemessaCnab400(banco, c, r); };
    modulo.lerRetorno = [banco](TqvCobranca& c, rtl::TStringList& r) { return LerRetornoCnab400(banco, c, r); };
    return modulo;
}

} // namespace billing::banks
