/*
 * Writes and reads the remittance and return files of bank 104 in two fixed-width layouts, 240 and
 * 400 characters per record. Writing picks the layout from the batch; reading picks it from the
 * length of the first line and stores it in the batch. The 240 layout is handled here, with two
 * records per title, while the 400 layout supplies field callbacks to the shared writer and
 * reader. Code tables translate between the program's enumerations and the bank's codes. Reading
 * in either layout runs under a guard that empties the title list unless the end is reached.
 */
#include "cnab104.h"

#include <algorithm>

#include "billing/routines.h"
#include "rtl/errors.h"

namespace billing::banks {

namespace {

const BancoArquivo kCaixa{"104", "Caixa Econ. Federal"};

// ---- CNAB240 ----

// The check digit of the beneficiary's agency and account; a file has one account, so the
// digit is worked out again only when the account changes.
class DigitoAgenciaConta {
public:
    // The cache key is agency and account number alone, as their own digits do not enter the
    // calculation. The empty test matters on the first call: an account with both numbers blank
    // would otherwise match the blank key and return no digit. The returned reference is to the
    // cached text, which a call with another account overwrites.
    const std::string& operator()(const TqvContaBancaria& conta)
    {
        if (dv_.empty() || conta.CodigoAgencia != agencia_ || conta.NumeroConta != numero_) {
            dv_ = DigitoModulo11(
                AjustarCampo(conta.CodigoAgencia, 5, false, '0') + AjustarCampo(conta.NumeroConta, 12, false, '0'), 9);
            agencia_ = conta.CodigoAgencia;
            numero_ = conta.NumeroConta;
        }
        return dv_;
    }

private:
    std::string agencia_, numero_, dv_;
};
// Agency, its digit, account, its digit and the check digit of both: 20 positions from `pos`.
void Conta240(cnab::Registro& r, int pos, const TqvContaBancaria& conta, const std::string& dv)
{
    r.Direita(pos, 5, conta.CodigoAgencia)
        .Direita(pos + 5, 1, conta.DigitoAgencia)
        .Direita(pos + 6, 12, conta.NumeroConta)
        .Direita(pos + 18, 1, conta.DigitoConta)
        .Literal(pos + 19, dv);
}

// The beneficiary in the file and batch headers from position 18: registration type, number
// (`larguraCpf` digits), code (16), four blanks, the account block (20) and the name (30).
void Beneficiario240(cnab::Registro& r, int larguraCpf, const TqvCedente& cedente, const std::string& inscricao,
                     const std::string& dv)
{
    // The wider registration number shifts everything after it: with 14 digits the code starts at
    // 33, the account block at 53 and the name at 73; with 15 digits each lies one position
    // further.
    const int codigo = 19 + larguraCpf;
    r.Literal(18, inscricao)
        .Direita(19, larguraCpf, cedente.NumeroCPFCGC)
        .Direita(codigo, 16, cedente.CodigoCedente)
        .Esquerda(codigo + 40, 30, cedente.Nome);
    Conta240(r, codigo + 20, cedente.ContaBancaria, dv);
}

// The caller gives the code for any other type because the records differ: the beneficiary uses
// "3", the payer in segment Q "9".
std::string Inscricao240(TTipoInscricao tipo, const char* outro)
{
    switch (tipo) {
    case tiPessoaFisica:
        return "1";
    case tiPessoaJuridica:
        return "2";
    default:
        return outro;
    }
}

// clang-format off
constexpr CodigoTabela<TTipoOcorrencia> kOcorrencias240[] = {
    {toRemessaRegistrar, "01"}, {toRemessaBaixar, "02"}, {toRemessaConcederAbatimento, "04"},
    {toRemessaCancelarAbatimento, "05"}, {toRemessaAlterarVencimento, "06"}, {toRemessaConcederDesconto, "07"},
    {toRemessaCancelarDesconto, "08"}, {toRemessaProtestar, "09"}, {toRemessaCancelarInstrucaoProtesto, "10"},
    {toRemessaDispensarJuros, "31"}, {toRemessaAlterarNomeEnderecoSacado, "31"},
};

constexpr CodigoTabela<TEspecieDocumento> kEspecies240[] = {
    {edCheque, "01"}, {edDuplicataMercantil, "02"}, {edDuplicataMercantialIndicacao, "03"},
    {edDuplicataServico, "04"}, {edDuplicataServicoIndicacao, "05"}, {edDuplicataRural, "06"},
    {edLetraCambio, "07"}, {edNotaCreditoComercial, "08"}, {edNotaCreditoExportacao, "09"},
    {edNotaCreditoIndustrial, "10"}, {edNotaCreditoRural, "11"}, {edNotaPromissoria, "12"},
    {edNotaPromissoriaRural, "13"}, {edTriplicataMercantil, "14"}, {edTriplicataServico, "15"},
    {edNotaSeguro, "16"}, {edRecibo, "17"}, {edFatura, "18"}, {edNotaDebito, "19"}, {edApoliceSeguro, "20"},
    {edMensalidadeEscolar, "21"}, {edParcelaConsorcio, "22"},
};

// Codes are single values here, so de equals ate. Several may share a meaning, as 6 and 17 both do
// for a settled title; a code outside the table becomes toRetornoOutrasOcorrencias.
constexpr FaixaRetorno<TTipoOcorrencia> kOcorrenciasRetorno240[] = {
    {2, 2, toRetornoRegistroConfirmado}, {3, 3, toRetornoRegistroRecusado}, {30, 30, toRetornoRegistroRecusado},
    {6, 6, toRetornoLiquidado}, {17, 17, toRetornoLiquidado}, {9, 9, toRetornoBaixado},
    {12, 12, toRetornoRecebimentoInstrucaoConcederAbatimento},
    {13, 13, toRetornoRecebimentoInstrucaoCancelarAbatimento},
    {14, 14, toRetornoRecebimentoInstrucaoAlterarVencimento}, {19, 19, toRetornoRecebimentoInstrucaoProtestar},
    {20, 20, toRetornoRecebimentoInstrucaoSustarProtesto}, {23, 23, toRetornoEncaminhadoACartorio},
    {24, 24, toRetornoRetiradoDeCartorio}, {25, 25, toRetornoProtestado}, {26, 26, toRetornoComandoRecusado},
    {27, 27, toRetornoRecebimentoInstrucaoAlterarDados}, {28, 28, toRetornoDebitoTarifas},
    {36, 36, toRetornoRecebimentoInstrucaoConcederDesconto},
    {37, 37, toRetornoRecebimentoInstrucaoCancelarDesconto}, {43, 43, toRetornoProtestoOuSustacaoEstornado},
    {44, 44, toRetornoBaixaOuLiquidacaoEstornada}, {45, 45, toRetornoDadosAlterados},
};

// Kept apart from the 240 table because the same number means different things: 2 confirms a
// registration there and is a write-off here. The ranges do not overlap, so their order does not
// affect the lookup; code 8 falls in 6 to 12 and gives toRetornoDadosAlterados.
constexpr FaixaRetorno<TTipoOcorrencia> kOcorrenciasRetorno400[] = {
    {1, 1, toRetornoRegistroConfirmado}, {2, 2, toRetornoBaixado}, {23, 24, toRetornoBaixado},
    {3, 3, toRetornoAbatimentoConcedido}, {4, 4, toRetornoAbatimentoCancelado}, {5, 5, toRetornoVencimentoAlterado},
    {6, 12, toRetornoDadosAlterados}, {30, 30, toRetornoDadosAlterados}, {20, 20, toRetornoTituloEmSer},
    {21, 22, toRetornoLiquidado}, {25, 25, toRetornoProtestado}, {26, 26, toRetornoEncaminhadoACartorio},
    {27, 27, toRetornoProtestoSustado}, {28, 29, toRetornoProtestoOuSustacaoEstornado},
    {31, 32, toRetornoDebitoTarifas}, {33, 33, toRetornoBaixaOuLiquidacaoEstornada},
    {99, 99, toRetornoRegistroRecusado},
};

constexpr CodigoTabela<TEmissaoBoleto> kEmissoes240[] = {
    {ebBancoEmite, "11"}, {ebClienteEmite, "22"}, {ebBancoReemite, "41"}, {ebBancoNaoReemite, "52"},
};
// clang-format on

// Whole days from the due date to a later date, as the run-time counts them (milliseconds).
int64_t DiasApos(rtl::TDateTime vencimento, rtl::TDateTime data)
{
    return (rtl::DateTimeToMSecs(data) - rtl::DateTimeToMSecs(vencimento)) / static_cast<int64_t>(rtl::MSecsPerDay);
}

// A protest or write-off after the due date: `codigo` and the days, which must fit their
// field (a cut figure would instruct the bank to act on another day).
void Prazo(cnab::Registro& r, int pos, int largura, const TqvTitulo& t, rtl::TDateTime data, const char* codigo,
           const char* sem, const char* oque)
{
    // A date equal to or before the due date, which includes a zero date for any normal due date,
    // means no instruction: the code sem and zeros over the whole width.
    if (t.DataVencimento >= data) {
        r.Literal(pos, sem).Zeros(pos + 1, largura);
        return;
    }
    r.Literal(pos, codigo).Numero(pos + 1, largura, DiasApos(t.DataVencimento, data), oque);
}

// Interest or discount: code "1", the date (zeros when there is none) and the amount, or the
// code `sem` and zeros when there is no amount. 24 positions from `pos`.
void Encargo(cnab::Registro& r, int pos, rtl::Currency valor, rtl::TDateTime data, const char* sem, const char* oque)
{
    // Zero and negative amounts are both treated as absent, and the date is then zeroed too: one
    // code plus 23 zeros keeps the 24 positions filled.
    if (valor <= rtl::Currency()) {
        r.Literal(pos, sem).Zeros(pos + 1, 23);
        return;
    }
    // From position 118 the code is at 118, the date at 119-126 and the amount at 127-141, so the
    // next charge starts at 142.
    r.Literal(pos, "1").Valor(pos + 9, 15, valor, oque);
    if (data == 0) r.Zeros(pos + 1, 8);
    else r.Data(pos + 1, 8, data);
}

// Builds the first of a title's two records. The index i counts from zero, so title 0 takes
// records 1 and 2 and title 1 takes 3 and 4; SegmentoQ computes the even number from the same
// index.
std::string SegmentoP(const TqvTitulo& t, int i, const char* ocorrencia, DigitoAgenciaConta& digito)
{
    const TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    cnab::Registro r(240);
    r.SetContexto([&t] { return IdentificacaoTitulo(t); });
    r.Literal(1, "10400013")
        .Numero(9, 5, 2 * static_cast<int64_t>(i) + 1, "Número do registro")
        .Literal(14, "P")
        .Literal(16, ocorrencia);
    Conta240(r, 18, conta, digito(conta));
    r.Direita(47, 11, t.NossoNumero)
        .Literal(58, "111")
        .Literal(61, CodigoDe(kEmissoes240, t.EmissaoBoleto, "52"))
        .Direita(63, 11, t.SeuNumero)
        .Data(78, 8, t.DataVencimento)
        .Valor(86, 15, t.ValorDocumento, "Valor do documento")
        .Zeros(101, 5)
        .Literal(107, CodigoDe(kEspecies240, t.EspecieDocumento, "99"))
        .Literal(109, t.AceiteDocumento == adSim ? "A" : "N")
        .Data(110, 8, t.DataDocumento);
    Encargo(r, 118, t.ValorMoraJuros, t.DataMoraJuros, "4", "Valor de mora/juros");
    Encargo(r, 142, t.ValorDesconto, t.DataDesconto, "0", "Valor do desconto");
    r.Valor(166, 15, t.ValorIOF, "Valor do IOF")
        .Valor(181, 15, t.ValorAbatimento, "Valor do abatimento")
        .Esquerda(196, 25, t.SeuNumero);
    Prazo(r, 221, 2, t, t.DataProtesto, "1", "3", "Prazo de protesto em dias");
    Prazo(r, 224, 3, t, t.DataBaixa, "1", "2", "Prazo de baixa em dias");
    r.Literal(228, "09");
    return r.Take();
}

std::string SegmentoQ(const TqvTitulo& t, int i, const char* ocorrencia)
{
    const TqvPessoa& sacado = t.Sacado;
    cnab::Registro r(240);
    r.Literal(1, "10400013")
        .Numero(9, 5, 2 * static_cast<int64_t>(i) + 2, "Número do registro")
        .Literal(14, "Q")
        .Literal(16, ocorrencia)
        .Direita(18, 1, Inscricao240(sacado.TipoInscricao, "9"))
        .Direita(19, 15, sacado.NumeroCPFCGC)
        .Esquerda(34, 40, sacado.Nome)
        .Zeros(154, 16);
    // The address takes 40 + 15 + 8 + 15 + 2 = 80 positions, 74 to 153, and ends where the zeros
    // at 154 begin.
    EnderecoPagador(r, 74, 15, sacado);
    return r.Take();
}

bool GerarRemessaCNAB240(TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    // Cleared before the count check, so a refused batch leaves an empty list and not the lines of
    // an earlier file. The limit follows from the numbering: title 49999 has index 49998 and ends
    // at record 99998, while one more would need 100000, six digits.
    Remessa.Clear();
    // Segment records are numbered with five digits, two per title.
    ConferirQuantidade(ACobranca, 49999, "CNAB240");
    const TqvTitulo& primeiro = ACobranca.Titulos[0];
    auto outroBanco = [](const TqvTitulo& t) {
        return "O título (Nosso Número: " + t.NossoNumero + ") não pertence ao banco " + kCaixa.codigo + " (" +
               kCaixa.nome + ")";
    };
    const TqvCedente& cedente = primeiro.Cedente;
    const TqvContaBancaria& conta = cedente.ContaBancaria;
    const std::string inscricao = Inscricao240(cedente.TipoInscricao, "3");
    if (!DoBanco(primeiro, kCaixa)) throw rtl::Exception(outroBanco(primeiro));
    // One object serves the whole file: the headers and the segments P of the same account share a
    // single calculation.
    DigitoAgenciaConta digito;
    const std::string dv = digito(conta);

    cnab::Registro arquivo(240);
    Beneficiario240(arquivo, 14, cedente, inscricao, dv);
    arquivo.Literal(1, "10400000")
        .Esquerda(103, 30, "CAIXA ECONOMICA FEDERAL")
        .Literal(143, "1")
        .Data(144, 8, ACobranca.DataArquivo)
        .Hora(152, ACobranca.DataArquivo)
        .Numero(158, 6, ACobranca.NumeroArquivo, "Número do arquivo")
        .Literal(164, "030")
        .Zeros(167, 5)
        .Esquerda(192, 20, ACobranca.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "");
    Remessa.Add(arquivo.Take());

    cnab::Registro lote(240);
    Beneficiario240(lote, 15, cedente, inscricao, dv);
    lote.Literal(1, "10400011R0100020")
        .Numero(184, 8, ACobranca.NumeroArquivo, "Número do arquivo")
        .Data(192, 8, ACobranca.DataArquivo);
    Remessa.Add(lote.Take());

    const int titulos = ACobranca.Titulos.Count();
    for (int i = 0; i < titulos; ++i) {
        const TqvTitulo& t = ACobranca.Titulos[i];
        if (i + 1 < titulos) BuscarAdiante(ACobranca.Titulos[i + 1]);
        if (!DoBanco(t, kCaixa)) throw rtl::Exception(outroBanco(t));
        // Looked up before either segment is added, so a title with an unsupported occurrence adds
        // no record of its own; both segments carry the same code.
        const char* ocorrencia = CodigoOcorrencia(kOcorrencias240, t);
        Remessa.Add(SegmentoP(t, i, ocorrencia, digito));
        Remessa.Add(SegmentoQ(t, i, ocorrencia));
    }

    cnab::Registro trailerLote(240);
    // The batch count covers its own header and trailer; the file count adds the two file records.
    // For 3 titles these are 8 and 10, and at the limit of 49999 titles 100000 and 100002, which
    // fit in six digits.
    trailerLote.Literal(1, "10400015")
        .Numero(18, 6, 2 * static_cast<int64_t>(titulos) + 2, "Quantidade de registros do lote")
        .Zeros(24, 23)
        .Zeros(70, 23);
    Remessa.Add(trailerLote.Take());
    cnab::Registro trailer(240);
    trailer.Literal(1, "10499999")
        .Literal(18, "000001")
        .Numero(24, 6, 2 * static_cast<int64_t>(titulos) + 4, "Quantidade de registros do arquivo");
    Remessa.Add(trailer.Take());
    return true;
}

bool LerRetornoCNAB240(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    LeituraRetorno leitura(ACobranca);
    // One work title serves the whole file: the header fields are set once and stay, so whatever a
    // segment supplies must be set again for each title.
    TqvTitulo titulo;
    const cnab::LinhaRetorno header = ConferirTamanhoRetorno(ACobranca, Retorno, 240, laCNAB240);
    // Position 143 tells the direction: the remittance writer puts "1" there, so a remittance
    // given by mistake is refused here.
    if (!header.Igual(143, "2"))
        throw rtl::Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    if (!header.Igual(1, kCaixa.codigo))
        throw rtl::Exception("Este não é um retorno de cobrança do banco " + kCaixa.codigo + " - " + kCaixa.nome);
    if (!header.Igual(8, "0"))
        throw rtl::Exception(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");

    // What the file header gives every title.
    TqvCedente& cedente = titulo.Cedente;
    TqvContaBancaria& conta = cedente.ContaBancaria;
    conta.Banco.SetCodigo(header.Campo(1, 3));
    cedente.TipoInscricao = InscricaoLida(header.Campo(18, 1), "1", "2");
    cedente.NumeroCPFCGC.assign(header.Campo(19, 14));
    cedente.CodigoCedente.assign(header.Campo(33, 16));
    conta.CodigoAgencia.assign(header.Campo(53, 5));
    conta.DigitoAgencia.assign(header.Campo(58, 1));
    conta.NumeroConta.assign(header.Campo(59, 12));
    conta.DigitoConta.assign(header.Campo(71, 1));
    cedente.Nome.assign(header.Aparado(73, 30));

    // A file of one line gets an empty batch header here, avoiding an index past the end. The T01
    // test stands before the subtraction of the two trailers, which would wrap around with fewer
    // than two lines.
    const cnab::LinhaRetorno lote(Retorno.Count() > 1 ? std::string_view(Retorno[1]) : std::string_view(), 2);
    if (!lote.Igual(9, "T01")) throw rtl::Exception("Este não é um lote de retorno de cobrança");
    ACobranca.NumeroArquivo = static_cast<int>(lote.Inteiro(184, 8));
    ACobranca.DataArquivo = lote.Data(192, 8);

    // Segments lie between the batch header and the two trailers. Each T starts a title of its
    // own; the U that follows it completes that title and no other.
    const size_t fim = Retorno.Count() - 2;
    // A segment where a trailer should be: the file was cut short.
    for (size_t k = std::max<size_t>(fim, 2); k < Retorno.Count(); ++k) {
        const cnab::LinhaRetorno l(Retorno[k], static_cast<int>(k) + 1);
        if (l.Igual(14, "T") || l.Igual(14, "U"))
            throw rtl::Exception("O retorno termina sem os registros trailer: a linha " + std::to_string(k + 1) +
                                 " é um segmento " + std::string(l.Campo(14, 1)));
    }
    // Skips the file and batch headers. With only those two lines fim is 0 and the result is an
    // empty batch that still counts as read.
    size_t i = 2;
    while (i < fim) {
        const cnab::LinhaRetorno t(Retorno[i], static_cast<int>(i) + 1);
        // The branch below consumes a U together with its T, so one met here follows no T
        // directly. Another segment between the two also leads here.
        if (t.Igual(14, "U"))
            throw rtl::Exception("Segmento U sem o segmento T na linha " + std::to_string(t.Numero()));
        if (!t.Igual(14, "T")) {
            ++i;
            continue;
        }
        ConferirTamanho(t, 240);
        const size_t segmentoT = i;
        titulo.TipoOcorrencia = ValorRetorno(kOcorrenciasRetorno240, t.Inteiro(16, 2), toRetornoOutrasOcorrencias);
        titulo.NossoNumero.assign(t.Campo(47, 10));
        titulo.SeuNumero.assign(t.Campo(59, 11));
        titulo.DataVencimento = t.Data(74, 8);
        titulo.ValorDocumento = t.Centavos(82, 15);
        titulo.Sacado.TipoInscricao = InscricaoLida(t.Campo(133, 1), "1", "2");
        titulo.Sacado.NumeroCPFCGC.assign(t.Campo(134, 15));
        titulo.Sacado.Nome.assign(t.Aparado(149, 40));
        titulo.ValorDespesaCobranca = t.Centavos(199, 15);
        titulo.MotivoRejeicaoComando.assign(t.Campo(214, 10));
        // These values come only from segment U. Without the reset a title that has just a T would
        // keep the amounts and credit date of the title before it.
        titulo.ValorMoraJuros = titulo.ValorDesconto = titulo.ValorAbatimento = titulo.ValorIOF =
            titulo.ValorOutrasDespesas = titulo.ValorOutrosCreditos = rtl::Currency();
        titulo.DataCredito = 0;
        ++i;
        if (i < fim) {
            const cnab::LinhaRetorno u(Retorno[i], static_cast<int>(i) + 1);
            if (u.Igual(14, "U")) {
                ConferirTamanho(u, 240);
                titulo.ValorMoraJuros = u.Centavos(18, 15);
                titulo.ValorDesconto = u.Centavos(33, 15);
                titulo.ValorAbatimento = u.Centavos(48, 15);
                titulo.ValorIOF = u.Centavos(63, 15);
                titulo.ValorOutrasDespesas = u.Centavos(108, 15);
                titulo.ValorOutrosCreditos = u.Centavos(123, 15);
                titulo.DataCredito = u.Data(146, 8);
                ++i;
            }
        }
        ACobranca.Titulos.Add(titulo);
        // Done after the last field is read and the title is added. With T at index 4 and U at 5,
        // i is 6 and both lines are released; without a U only the T is.
        for (size_t k = segmentoT; k < i; ++k) LiberarLinha(Retorno, k);
    }
    return leitura.Concluir();
}

// ---- CNAB400 ----

// Every detail of this layout is a registration: any other instruction would reach the bank
// as a new title, and is refused. The amounts of interest, discount, IOF and rebate are not
// sent in this layout.
void Detalhe400(cnab::Registro& r, const TqvTitulo& t, int indice)
{
    // Checked before any field is set, as position 109 below is fixed at "01" whatever the
    // occurrence.
    if (t.TipoOcorrencia != toRemessaRegistrar)
        throw rtl::Exception("A remessa CNAB400 do banco 104 só registra títulos: ocorrência inválida" +
                             IdentificacaoTitulo(t));
    const TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    // The shared part fills 219-234 and 275-351 among others; the zeros at 161-218 and the name at
    // 235-274 fit exactly around it.
    DetalheComum400(r, t, indice);
    r.Direita(22, 11, conta.NumeroConta)
        .Esquerda(33, 1, conta.DigitoConta)
        .Literal(36, "00")
        .Direita(63, 10, t.NossoNumero)
        .Direita(73, 1, t.CalcularDigitoNossoNumero())
        .Esquerda(77, 30, t.Instrucoes.Text())
        .Direita(107, 2, t.Carteira)
        .Literal(109, "01")
        .Esquerda(111, 10, t.SeuNumero)
        .Literal(148, "09N")
        .Zeros(161, 58)
        .Esquerda(235, 40, t.Sacado.Nome)
        .Zeros(352, 16)
        .Literal(390, "00001");
}

// Adds what GerarRemessa400 leaves to the bank: the account at 31-42, the bank's name at 80-94 and
// the file number at 390-394, the last two ending right before the shared fields at 95 and 395.
void Cabecalho400(cnab::Registro& r, const TqvCobranca& ACobranca, const TqvTitulo& primeiro)
{
    const TqvContaBancaria& conta = primeiro.Cedente.ContaBancaria;
    r.Direita(31, 11, conta.NumeroConta)
        .Esquerda(42, 1, conta.DigitoConta)
        .Esquerda(80, 15, "C ECON FEDERAL")
        .Numero(390, 5, ACobranca.NumeroArquivo, "Número do arquivo");
}

void DetalheRetorno400(const cnab::LinhaRetorno& l, TqvTitulo& t)
{
    TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    // Registration and agency come from the shared reader, so the account starts at 22, right
    // after the agency at 18-21.
    BeneficiarioRetorno400(l, t);
    conta.NumeroConta.assign(l.Campo(22, 11));
    conta.DigitoConta.assign(l.Campo(33, 1));
    t.SeuNumero.assign(l.Campo(38, 25));
    t.NossoNumero.assign(l.Campo(63, 10));
    t.TipoOcorrencia = ValorRetorno(kOcorrenciasRetorno400, l.Inteiro(80, 3), toRetornoOutrasOcorrencias);
    t.MotivoRejeicaoComando.assign(l.Campo(80, 3));
    t.Carteira.assign(l.Campo(107, 2));
    t.ValorDocumento = l.Centavos(153, 13);
    ValoresRetorno400(l, t);
    t.DataCredito = l.Data(294, 6);
    t.Sacado.Nome.assign(l.Campo(325, 30));
}

bool LerRetornoCNAB400(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    LeituraRetorno leitura(ACobranca);
    // Only the check and the layout it sets are wanted here; the header line it returns is not
    // used, as LerRetorno400 reads the header itself.
    ConferirTamanhoRetorno(ACobranca, Retorno, 400, laCNAB400);
    LerRetorno400(ACobranca, Retorno, kCaixa, " não é um arquivo de retorno de cobrança com layout CNAB400", 390,
                  DetalheRetorno400);
    return leitura.Concluir();
}

} // namespace

// False means only that the layout is neither of the two, and Remessa is then left untouched; a
// refused title or batch raises instead.
bool GerarRemessa104(TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    switch (ACobranca.LayoutArquivo) {
    case laCNAB240:
        return GerarRemessaCNAB240(ACobranca, Remessa);
    case laCNAB400:
        return GerarRemessa400(kCaixa, ACobranca, Remessa, Cabecalho400, Detalhe400);
    default:
        return false;
    }
}

bool LerRetorno104(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    // Cleared here because the readers' guard does not exist yet when an empty file or an unknown
    // length is refused; the titles of an earlier reading would remain.
    ACobranca.Titulos.Clear();
    if (Retorno.Count() == 0) RetornoVazio();
    const int tamanho = cnab::LinhaRetorno(Retorno[0], 1).Tamanho();
    if (tamanho == 240) {
        ACobranca.LayoutArquivo = laCNAB240;
        return LerRetornoCNAB240(ACobranca, Retorno);
    }
    if (tamanho == 400) {
        ACobranca.LayoutArquivo = laCNAB400;
        return LerRetornoCNAB400(ACobranca, Retorno);
    }
    ACobranca.LayoutArquivo = laOutro;
    throw rtl::Exception("Tamanho de registro inválido: " + std::to_string(tamanho));
}

} // namespace billing::banks
