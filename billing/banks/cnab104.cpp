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

std::string Ocorrencia240(const TqvTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar:
        return "01";
    case toRemessaBaixar:
        return "02";
    case toRemessaConcederAbatimento:
        return "04";
    case toRemessaCancelarAbatimento:
        return "05";
    case toRemessaAlterarVencimento:
        return "06";
    case toRemessaConcederDesconto:
        return "07";
    case toRemessaCancelarDesconto:
        return "08";
    case toRemessaProtestar:
        return "09";
    case toRemessaCancelarInstrucaoProtesto:
        return "10";
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado:
        return "31";
    default:
        OcorrenciaInvalida(t);
    }
}

std::string Especie240(TEspecieDocumento especie)
{
    switch (especie) {
    case edCheque:
        return "01";
    case edDuplicataMercantil:
        return "02";
    case edDuplicataMercantialIndicacao:
        return "03";
    case edDuplicataServico:
        return "04";
    case edDuplicataServicoIndicacao:
        return "05";
    case edDuplicataRural:
        return "06";
    case edLetraCambio:
        return "07";
    case edNotaCreditoComercial:
        return "08";
    case edNotaCreditoExportacao:
        return "09";
    case edNotaCreditoIndustrial:
        return "10";
    case edNotaCreditoRural:
        return "11";
    case edNotaPromissoria:
        return "12";
    case edNotaPromissoriaRural:
        return "13";
    case edTriplicataMercantil:
        return "14";
    case edTriplicataServico:
        return "15";
    case edNotaSeguro:
        return "16";
    case edRecibo:
        return "17";
    case edFatura:
        return "18";
    case edNotaDebito:
        return "19";
    case edApoliceSeguro:
        return "20";
    case edMensalidadeEscolar:
        return "21";
    case edParcelaConsorcio:
        return "22";
    default:
        return "99";
    }
}

std::string Emissao240(TEmissaoBoleto emissao)
{
    switch (emissao) {
    case ebBancoEmite:
        return "11";
    case ebClienteEmite:
        return "22";
    case ebBancoReemite:
        return "41";
    default:
        return "52";
    }
}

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
    if (t.DataVencimento >= data) {
        r.Literal(pos, sem).Zeros(pos + 1, largura);
        return;
    }
    r.Literal(pos, codigo).Numero(pos + 1, largura, DiasApos(t.DataVencimento, data), oque);
}

std::string SegmentoP(const TqvTitulo& t, int i, const std::string& ocorrencia, DigitoAgenciaConta& digito)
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
        .Literal(61, Emissao240(t.EmissaoBoleto))
        .Direita(63, 11, t.SeuNumero)
        .Data(78, 8, t.DataVencimento)
        .Valor(86, 15, t.ValorDocumento, "Valor do documento")
        .Zeros(101, 5)
        .Literal(107, Especie240(t.EspecieDocumento))
        .Literal(109, t.AceiteDocumento == adSim ? "A" : "N")
        .Data(110, 8, t.DataDocumento);
    if (t.ValorMoraJuros > rtl::Currency()) {
        r.Literal(118, "1").Valor(127, 15, t.ValorMoraJuros, "Valor de mora/juros");
        if (t.DataMoraJuros == 0) r.Zeros(119, 8);
        else r.Data(119, 8, t.DataMoraJuros);
    } else {
        r.Literal(118, "4").Zeros(119, 23);
    }
    if (t.ValorDesconto > rtl::Currency()) {
        r.Literal(142, "1").Valor(151, 15, t.ValorDesconto, "Valor do desconto");
        if (t.DataDesconto == 0) r.Zeros(143, 8);
        else r.Data(143, 8, t.DataDesconto);
    } else {
        r.Literal(142, "0").Zeros(143, 23);
    }
    r.Valor(166, 15, t.ValorIOF, "Valor do IOF")
        .Valor(181, 15, t.ValorAbatimento, "Valor do abatimento")
        .Esquerda(196, 25, t.SeuNumero);
    Prazo(r, 221, 2, t, t.DataProtesto, "1", "3", "Prazo de protesto em dias");
    Prazo(r, 224, 3, t, t.DataBaixa, "1", "2", "Prazo de baixa em dias");
    r.Literal(228, "09");
    return r.Take();
}

std::string SegmentoQ(const TqvTitulo& t, int i, const std::string& ocorrencia)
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
        .Esquerda(74, 40, EnderecoSacado(t))
        .Esquerda(114, 15, sacado.Endereco.Bairro)
        .Campo(129, 8, sacado.Endereco.CEP.str(), true, '0')
        .Esquerda(137, 15, sacado.Endereco.Cidade)
        .Campo(152, 2, sacado.Endereco.Estado.str(), false, ' ')
        .Zeros(154, 16);
    return r.Take();
}

bool GerarRemessaCNAB240(TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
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
    DigitoAgenciaConta digito;
    const std::string dv = digito(conta);

    cnab::Registro arquivo(240);
    arquivo.Literal(1, "10400000")
        .Literal(18, inscricao)
        .Direita(19, 14, cedente.NumeroCPFCGC)
        .Direita(33, 16, cedente.CodigoCedente)
        .Esquerda(73, 30, cedente.Nome)
        .Esquerda(103, 30, "CAIXA ECONOMICA FEDERAL")
        .Literal(143, "1")
        .Data(144, 8, ACobranca.DataArquivo)
        .Hora(152, ACobranca.DataArquivo)
        .Numero(158, 6, ACobranca.NumeroArquivo, "Número do arquivo")
        .Literal(164, "030")
        .Zeros(167, 5)
        .Esquerda(192, 20, ACobranca.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "");
    Conta240(arquivo, 53, conta, dv);
    Remessa.Add(arquivo.Take());

    cnab::Registro lote(240);
    lote.Literal(1, "10400011R0100020")
        .Literal(18, inscricao)
        .Direita(19, 15, cedente.NumeroCPFCGC)
        .Direita(34, 16, cedente.CodigoCedente)
        .Esquerda(74, 30, cedente.Nome)
        .Numero(184, 8, ACobranca.NumeroArquivo, "Número do arquivo")
        .Data(192, 8, ACobranca.DataArquivo);
    Conta240(lote, 54, conta, dv);
    Remessa.Add(lote.Take());

    const int titulos = ACobranca.Titulos.Count();
    for (int i = 0; i < titulos; ++i) {
        const TqvTitulo& t = ACobranca.Titulos[i];
        if (!DoBanco(t, kCaixa)) throw rtl::Exception(outroBanco(t));
        const std::string ocorrencia = Ocorrencia240(t);
        Remessa.Add(SegmentoP(t, i, ocorrencia, digito));
        Remessa.Add(SegmentoQ(t, i, ocorrencia));
    }

    cnab::Registro trailerLote(240);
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

TTipoOcorrencia OcorrenciaRetorno240(int64_t codigo)
{
    switch (codigo) {
    case 2:
        return toRetornoRegistroConfirmado;
    case 3:
    case 30:
        return toRetornoRegistroRecusado;
    case 6:
    case 17:
        return toRetornoLiquidado;
    case 9:
        return toRetornoBaixado;
    case 12:
        return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13:
        return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14:
        return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19:
        return toRetornoRecebimentoInstrucaoProtestar;
    case 20:
        return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23:
        return toRetornoEncaminhadoACartorio;
    case 24:
        return toRetornoRetiradoDeCartorio;
    case 25:
        return toRetornoProtestado;
    case 26:
        return toRetornoComandoRecusado;
    case 27:
        return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28:
        return toRetornoDebitoTarifas;
    case 36:
        return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37:
        return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43:
        return toRetornoProtestoOuSustacaoEstornado;
    case 44:
        return toRetornoBaixaOuLiquidacaoEstornada;
    case 45:
        return toRetornoDadosAlterados;
    default:
        return toRetornoOutrasOcorrencias;
    }
}

bool LerRetornoCNAB240(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    LeituraRetorno leitura(ACobranca);
    TqvTitulo titulo;
    if (Retorno.Count() == 0) RetornoVazio();
    const cnab::LinhaRetorno header(Retorno[0], 1);
    if (header.Tamanho() != 240) {
        ACobranca.LayoutArquivo = laOutro;
        throw rtl::Exception(
            "Tamanho de registro diferente de 240 bytes. Tamanho = " + std::to_string(header.Tamanho()) + " bytes");
    }
    ACobranca.LayoutArquivo = laCNAB240;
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
    size_t i = 2;
    while (i < fim) {
        const cnab::LinhaRetorno t(Retorno[i], static_cast<int>(i) + 1);
        if (t.Igual(14, "U"))
            throw rtl::Exception("Segmento U sem o segmento T na linha " + std::to_string(t.Numero()));
        if (!t.Igual(14, "T")) {
            ++i;
            continue;
        }
        ConferirTamanho(t, 240);
        titulo.TipoOcorrencia = OcorrenciaRetorno240(t.Inteiro(16, 2));
        titulo.NossoNumero.assign(t.Campo(47, 10));
        titulo.SeuNumero.assign(t.Campo(59, 11));
        titulo.DataVencimento = t.Data(74, 8);
        titulo.ValorDocumento = t.Centavos(82, 15);
        titulo.Sacado.TipoInscricao = InscricaoLida(t.Campo(133, 1), "1", "2");
        titulo.Sacado.NumeroCPFCGC.assign(t.Campo(134, 15));
        titulo.Sacado.Nome.assign(t.Aparado(149, 40));
        titulo.ValorDespesaCobranca = t.Centavos(199, 15);
        titulo.MotivoRejeicaoComando.assign(t.Campo(214, 10));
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
    }
    return leitura.Concluir();
}

// ---- CNAB400 ----

std::string Detalhe400(const TqvTitulo& t, int indice)
{
    const TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    cnab::Registro r(400);
    DetalheComum400(r, t, indice);
    // The amounts of interest, discount, IOF and rebate are not sent in this layout.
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
    return r.Take();
}

bool GerarRemessaCNAB400(TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    Remessa.Clear();
    ConferirQuantidade(ACobranca, 999997, "CNAB400");
    const TqvTitulo& primeiro = ACobranca.Titulos[0];
    const TqvContaBancaria& conta = primeiro.Cedente.ContaBancaria;
    cnab::Registro header(400);
    CabecalhoRemessa400(header);
    header.Direita(27, 4, conta.CodigoAgencia)
        .Direita(31, 11, conta.NumeroConta)
        .Esquerda(42, 1, conta.DigitoConta)
        .Esquerda(47, 30, primeiro.Cedente.Nome)
        .Direita(77, 3, conta.Banco.Codigo())
        .Esquerda(80, 15, "C ECON FEDERAL")
        .Data(95, 6, ACobranca.DataArquivo)
        .Numero(390, 5, ACobranca.NumeroArquivo, "Número do arquivo");
    Remessa.Add(header.Take());

    const std::string outroBanco = "Titulo não pertence ao banco " + kCaixa.codigo + " - " + kCaixa.nome;
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
        const TqvTitulo& t = ACobranca.Titulos[i];
        if (!DoBanco(t, kCaixa)) throw rtl::Exception(outroBanco);
        // Every detail of this layout is a registration: any other instruction would reach
        // the bank as a new title.
        if (t.TipoOcorrencia != toRemessaRegistrar)
            throw rtl::Exception("A remessa CNAB400 do banco 104 só registra títulos: ocorrência inválida" +
                                 IdentificacaoTitulo(t));
        Remessa.Add(Detalhe400(t, i));
    }
    Remessa.Add(TrailerRemessa400(ACobranca.Titulos.Count()));
    return true;
}

TTipoOcorrencia OcorrenciaRetorno400(int64_t codigo)
{
    switch (codigo) {
    case 1:
        return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24:
        return toRetornoBaixado;
    case 3:
        return toRetornoAbatimentoConcedido;
    case 4:
        return toRetornoAbatimentoCancelado;
    case 5:
        return toRetornoVencimentoAlterado;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 30:
        return toRetornoDadosAlterados;
    case 20:
        return toRetornoTituloEmSer;
    case 21:
    case 22:
        return toRetornoLiquidado;
    case 25:
        return toRetornoProtestado;
    case 26:
        return toRetornoEncaminhadoACartorio;
    case 27:
        return toRetornoProtestoSustado;
    case 28:
    case 29:
        return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32:
        return toRetornoDebitoTarifas;
    case 33:
        return toRetornoBaixaOuLiquidacaoEstornada;
    case 99:
        return toRetornoRegistroRecusado;
    default:
        return toRetornoOutrasOcorrencias;
    }
}

bool LerRetornoCNAB400(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    LeituraRetorno leitura(ACobranca);
    if (Retorno.Count() == 0) RetornoVazio();
    const cnab::LinhaRetorno header(Retorno[0], 1);
    if (header.Tamanho() != 400) {
        ACobranca.LayoutArquivo = laOutro;
        throw rtl::Exception(
            "Tamanho de registro diferente de 400 bytes. Tamanho = " + std::to_string(header.Tamanho()) + " bytes");
    }
    ACobranca.LayoutArquivo = laCNAB400;
    LerRetorno400(ACobranca, Retorno, kCaixa, " não é um arquivo de retorno de cobrança com layout CNAB400", 390,
                  [](const cnab::LinhaRetorno& l, TqvTitulo& t) {
                      TqvCedente& cedente = t.Cedente;
                      TqvContaBancaria& conta = cedente.ContaBancaria;
                      cedente.TipoInscricao = InscricaoLida(l.Campo(2, 2), "01", "02");
                      cedente.NumeroCPFCGC.assign(l.Campo(4, 14));
                      conta.CodigoAgencia.assign(l.Campo(18, 4));
                      conta.NumeroConta.assign(l.Campo(22, 11));
                      conta.DigitoConta.assign(l.Campo(33, 1));
                      t.SeuNumero.assign(l.Campo(38, 25));
                      t.NossoNumero.assign(l.Campo(63, 10));
                      t.TipoOcorrencia = OcorrenciaRetorno400(l.Inteiro(80, 3));
                      t.MotivoRejeicaoComando.assign(l.Campo(80, 3));
                      t.Carteira.assign(l.Campo(107, 2));
                      t.ValorDocumento = l.Centavos(153, 13);
                      t.ValorDespesaCobranca = l.Centavos(176, 13);
                      t.ValorIOF = l.Centavos(215, 13);
                      t.ValorAbatimento = l.Centavos(228, 13);
                      t.ValorDesconto = l.Centavos(241, 13);
                      t.ValorMoraJuros = l.Centavos(267, 13);
                      t.ValorOutrosCreditos = l.Centavos(280, 13);
                      t.DataCredito = l.Data(294, 6);
                      t.Sacado.Nome.assign(l.Campo(325, 30));
                  });
    return leitura.Concluir();
}

} // namespace

bool GerarRemessa104(TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    switch (ACobranca.LayoutArquivo) {
    case laCNAB240:
        return GerarRemessaCNAB240(ACobranca, Remessa);
    case laCNAB400:
        return GerarRemessaCNAB400(ACobranca, Remessa);
    default:
        return false;
    }
}

bool LerRetorno104(TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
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
