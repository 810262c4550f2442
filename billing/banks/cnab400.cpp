#include "cnab400.h"

#include "rtl/errors.h"

namespace billing::banks {

namespace {

std::string CodigoOcorrencia(const TqvTitulo& t)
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
    case toRemessaAlterarNumeroControle:
        return "08";
    case toRemessaProtestar:
        return "09";
    case toRemessaCancelarInstrucaoProtesto:
        return "18";
    case toRemessaDispensarJuros:
        return "47";
    default:
        OcorrenciaInvalida(t);
    }
}

std::string CodigoEspecie(TEspecieDocumento especie)
{
    switch (especie) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao:
        return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural:
        return "02";
    case edNotaSeguro:
        return "03";
    case edMensalidadeEscolar:
        return "04";
    case edRecibo:
        return "05";
    case edContrato:
        return "06";
    case edCosseguros:
        return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao:
        return "08";
    case edLetraCambio:
        return "09";
    case edNotaDebito:
        return "13";
    default:
        return "99";
    }
}

TTipoOcorrencia OcorrenciaRetorno(int64_t codigo)
{
    switch (codigo) {
    case 2:
        return toRetornoRegistroConfirmado;
    case 3:
        return toRetornoRegistroRecusado;
    case 6:
    case 8:
        return toRetornoLiquidado;
    case 9:
        return toRetornoBaixado;
    case 11:
        return toRetornoTituloEmSer;
    case 12:
        return toRetornoAbatimentoConcedido;
    case 13:
        return toRetornoAbatimentoCancelado;
    case 14:
        return toRetornoVencimentoAlterado;
    case 16:
    case 17:
        return toRetornoComandoRecusado;
    case 19:
        return toRetornoRecebimentoInstrucaoProtestar;
    case 20:
        return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23:
        return toRetornoEncaminhadoACartorio;
    case 32:
        return toRetornoProtestado;
    case 34:
    case 45:
        return toRetornoDespesasProtesto;
    case 35:
    case 46:
        return toRetornoDespesasSustacaoProtesto;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 33:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 48:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
        return toRetornoDebitoTarifas;
    default:
        return toRetornoOutrasOcorrencias;
    }
}

TEspecieDocumento EspecieRetorno(int64_t codigo)
{
    switch (codigo) {
    case 1:
        return edDuplicataMercantil;
    case 2:
        return edNotaPromissoria;
    case 3:
        return edNotaSeguro;
    case 4:
        return edMensalidadeEscolar;
    case 5:
        return edRecibo;
    case 6:
        return edContrato;
    case 7:
        return edCosseguros;
    case 8:
        return edDuplicataServico;
    case 9:
        return edLetraCambio;
    case 13:
        return edNotaDebito;
    default:
        return edOutros;
    }
}

std::string Detalhe(const TqvTitulo& t, int indice)
{
    const TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    cnab::Registro r(400);
    DetalheComum400(r, t, indice);
    r.Literal(22, "00")
        .Direita(24, 5, conta.NumeroConta)
        .Esquerda(29, 1, conta.DigitoConta)
        .Direita(63, 8, t.NossoNumero)
        .Zeros(71, 13)
        .Direita(84, 3, t.Carteira)
        .Literal(108, "I")
        .Literal(109, CodigoOcorrencia(t))
        .Esquerda(111, 10, t.NumeroDocumento)
        .Literal(148, CodigoEspecie(t.EspecieDocumento))
        .Literal(150, t.AceiteDocumento == adSim ? "A" : "N")
        .Valor(161, 13, t.ValorMoraJuros, "Valor de mora/juros");
    if (t.DataDesconto == 0) r.Zeros(174, 6);
    else r.Data(174, 6, t.DataDesconto);
    r.Valor(180, 13, t.ValorDesconto, "Valor do desconto")
        .Valor(193, 13, t.ValorIOF, "Valor do IOF")
        .Valor(206, 13, t.ValorAbatimento, "Valor do abatimento")
        .Esquerda(235, 30, t.Sacado.Nome);
    return r.Take();
}

} // namespace

bool GerarRemessaCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Remessa)
{
    Remessa.Clear();
    // The record number has six digits: the header, the details and the trailer.
    ConferirQuantidade(ACobranca, 999997, "CNAB400");
    const TqvTitulo& primeiro = ACobranca.Titulos[0];
    const TqvContaBancaria& conta = primeiro.Cedente.ContaBancaria;
    cnab::Registro header(400);
    CabecalhoRemessa400(header);
    header.Direita(27, 4, conta.CodigoAgencia)
        .Literal(31, "00")
        .Direita(33, 5, conta.NumeroConta)
        .Esquerda(38, 1, conta.DigitoConta)
        .Esquerda(47, 30, primeiro.Cedente.Nome)
        .Direita(77, 3, conta.Banco.Codigo())
        .Esquerda(80, 15, conta.Banco.Nome())
        .Data(95, 6, ACobranca.DataArquivo);
    Remessa.Add(header.Take());

    const std::string outroBanco = "Titulo não pertence ao banco " + banco.codigo + " - " + banco.nome;
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
        const TqvTitulo& t = ACobranca.Titulos[i];
        if (!DoBanco(t, banco)) throw rtl::Exception(outroBanco);
        Remessa.Add(Detalhe(t, i));
    }
    Remessa.Add(TrailerRemessa400(ACobranca.Titulos.Count()));
    return true;
}

bool LerRetornoCnab400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Retorno)
{
    LeituraRetorno leitura(ACobranca);
    LerRetorno400(ACobranca, Retorno, banco, " não é um arquivo de retorno de cobrança", 109,
                  [](const cnab::LinhaRetorno& l, TqvTitulo& t) {
                      TqvCedente& cedente = t.Cedente;
                      TqvContaBancaria& conta = cedente.ContaBancaria;
                      cedente.TipoInscricao = InscricaoLida(l.Campo(2, 2), "01", "02");
                      cedente.NumeroCPFCGC.assign(l.Campo(4, 14));
                      conta.CodigoAgencia.assign(l.Campo(18, 4));
                      conta.NumeroConta.assign(l.Campo(24, 5));
                      cedente.CodigoCedente = conta.NumeroConta;
                      conta.DigitoConta.assign(l.Campo(29, 1));
                      cedente.DigitoCodigoCedente = conta.DigitoConta;
                      t.SeuNumero.assign(l.Campo(38, 25));
                      t.NossoNumero.assign(l.Campo(63, 8));
                      t.Carteira.assign(l.Campo(83, 3));
                      t.TipoOcorrencia = OcorrenciaRetorno(l.Inteiro(109, 2));
                      t.ValorDocumento = l.Centavos(153, 13);
                      t.EspecieDocumento = l.Aparado(174, 2).empty() ? edOutros : EspecieRetorno(l.Inteiro(174, 2));
                      t.ValorDespesaCobranca = l.Centavos(176, 13);
                      t.ValorIOF = l.Centavos(215, 13);
                      t.ValorAbatimento = l.Centavos(228, 13);
                      t.ValorDesconto = l.Centavos(241, 13);
                      t.ValorMoraJuros = l.Centavos(267, 13);
                      t.ValorOutrosCreditos = l.Centavos(280, 13);
                      t.DataCredito = l.Data(296, 6);
                      t.Sacado.Nome.assign(l.Campo(325, 30));
                      t.Sacado.TipoInscricao = tiOutro;
                  });
    return leitura.Concluir();
}

BancoModulo ModuloCnab400(const BancoArquivo& banco, std::function<CalcularDigitoNossoNumeroFn> digito,
                          std::function<GetCampoLivreCodigoBarraFn> campoLivre,
                          std::function<TextosBoleto(const TqvTitulo&)> formatar)
{
    BancoModulo modulo{banco.codigo,          banco.nome,          std::move(digito),
                       std::move(campoLivre), std::move(formatar), ArquivosBanco::Cnab};
    modulo.gerarRemessa = [banco](TqvCobranca& c, rtl::TStringList& r) { return GerarRemessaCnab400(banco, c, r); };
    modulo.lerRetorno = [banco](TqvCobranca& c, rtl::TStringList& r) { return LerRetornoCnab400(banco, c, r); };
    return modulo;
}

} // namespace billing::banks
