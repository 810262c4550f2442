// The plain-text report of a batch.
#include "cobranca.h"
#include "routines.h"
#include "rtl/convert.h"
#include "rtl/strings.h"

namespace billing {

namespace {

// Other layouts print as "Outro" instead of raising an error, so the report can be made for any
// batch.
std::string TextoLayout(TLayoutArquivo layout)
{
    switch (layout) {
    case laCNAB240:
        return "CNAB240";
    case laCNAB400:
        return "CNAB400";
    default:
        return "Outro";
    }
}

std::string TextoMovimento(TTipoMovimento movimento)
{
    switch (movimento) {
    case tmRemessa:
        return "Remessa";
    case tmRetorno:
        return "Retorno";
    case tmRemessaTeste:
        return "Remessa - Teste";
    case tmRetornoTeste:
        return "Retorno - Teste";
    default:
        return "Outro";
    }
}

// Returns literals, so the pointer stays valid with nothing to free. An occurrence with no case
// here gets the last text, which differs from the one for other return occurrences: seeing it in a
// report means that the value is not in this list.
const char* TextoOcorrencia(TTipoOcorrencia ocorrencia)
{
    switch (ocorrencia) {
    case toRemessaRegistrar:
        return "Registrar o título no banco";
    case toRemessaBaixar:
        return "Baixar o título no banco";
    case toRemessaDebitarEmConta:
        return "Debitar em conta";
    case toRemessaConcederAbatimento:
        return "Conceder abatimento";
    case toRemessaCancelarAbatimento:
        return "Cancelar abatimento";
    case toRemessaConcederDesconto:
        return "Conceder desconto";
    case toRemessaCancelarDesconto:
        return "Cancelar desconto";
    case toRemessaAlterarVencimento:
        return "Alterar vencimento";
    case toRemessaProtestar:
        return "Protestar o título";
    case toRemessaCancelarInstrucaoProtesto:
        return "Cancelar instrução de protesto";
    case toRemessaDispensarJuros:
        return "Dispensar juros";
    case toRemessaAlterarNomeEnderecoSacado:
        return "Alterar nome e endereço do sacado";
    case toRemessaOutrasOcorrencias:
        return "Outras ocorrências de remessa";
    case toRetornoRegistroConfirmado:
        return "Registro do título foi confirmado";
    case toRetornoRegistroRecusado:
        return "Registro do título foi recusado";
    case toRetornoComandoRecusado:
        return "Comando recusado";
    case toRetornoLiquidado:
        return "O título foi liquidado";
    case toRetornoBaixado:
        return "O título foi baixado";
    case toRetornoRecebimentoInstrucaoBaixar:
        return "Recebimento de instrução para baixar título";
    case toRetornoBaixaOuLiquidacaoEstornada:
        return "Baixa / liquidação estornada";
    case toRetornoTituloEmSer:
        return "Título em ser";
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
        return "Recebimento de instrução para conceder abatimento";
    case toRetornoAbatimentoConcedido:
        return "Abatimento concedido";
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
        return "Recebimento de instrução para cancelar abatimento";
    case toRetornoAbatimentoCancelado:
        return "Abatimento cancelado";
    case toRetornoRecebimentoInstrucaoConcederDesconto:
        return "Recebimento de instrução para conceder desconto";
    case toRetornoDescontoConcedido:
        return "Desconto concedido";
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
        return "Recebimento de instrução para cancelar desconto";
    case toRetornoDescontoCancelado:
        return "Desconto cancelado";
    case toRetornoRecebimentoInstrucaoAlterarDados:
        return "Recebimento de instrução para alterar dados";
    case toRetornoDadosAlterados:
        return "Dados alterados";
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
        return "Recebimento de instrução para alterar vencimento";
    case toRetornoVencimentoAlterado:
        return "Vencimento alterado";
    case toRetornoRecebimentoInstrucaoProtestar:
        return "Recebimento de instrução para protestar título";
    case toRetornoProtestado:
        return "Título protestado";
    case toRetornoRecebimentoInstrucaoSustarProtesto:
        return "Recebimento de instrução para sustar protesto";
    case toRetornoProtestoSustado:
        return "Protesto sustado";
    case toRetornoDebitoEmConta:
        return "Debitado em conta";
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
        return "Recebimento de instrução para alterar nome do sacado";
    case toRetornoNomeSacadoAlterado:
        return "Nome do sacado alterado";
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
        return "Recebimento instrução para alterar endereço do sacado";
    case toRetornoEnderecoSacadoAlterado:
        return "Endereço do sacado alterado";
    case toRetornoEncaminhadoACartorio:
        return "Título encaminhado para cartório";
    case toRetornoRetiradoDeCartorio:
        return "Título retirado do cartório";
    case toRetornoRecebimentoInstrucaoDispensarJuros:
        return "Recebimento de instrucão para dispensar juros";
    case toRetornoJurosDispensados:
        return "Juros dispensados";
    case toRetornoManutencaoTituloVencido:
        return "Manutenção de título vencido";
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
        return "Recebimento de instrução para alterar tipo de cobrança";
    case toRetornoTipoCobrancaAlterado:
        return "Tipo de cobrança alterado";
    case toRetornoDespesasProtesto:
        return "Despesas com protesto";
    case toRetornoDespesasSustacaoProtesto:
        return "Despesas com sustação de protesto";
    case toRetornoProtestoOuSustacaoEstornado:
        return "Protesto ou sustação estornado";
    case toRetornoDebitoTarifas:
        return "Débito de tarifas";
    case toRetornoOutrasOcorrencias:
        return "Outra ocorrência de retorno";
    default:
        return "Outra ocorrência não identificada";
    }
}

// The currency symbol is left out. The name repeats that of a helper in the slip filling, without
// conflict because each sits in an unnamed namespace.
std::string Valor(rtl::Currency valor) { return rtl::FormatFloat("#,##0.00", valor.toDouble()); }

// A text of blanks counts as empty. The trimmed copy serves the test only; callers print the text
// with the blanks it has.
bool Preenchido(std::string_view texto) { return !rtl::Trim(texto).empty(); }

// Name and document, address and bank account of a beneficiary or payer.
void Parte(rtl::TStringList& r, const TqvPessoa& p)
{
    // The type chooses both the label and the mask. With any other type the number prints as
    // stored, since its format is unknown.
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        r.Add(" Nome / CPF      : " + p.Nome + " / " + AplicarMascara("!###\\.###\\.###\\-##;0; ", p.NumeroCPFCGC));
        break;
    case tiPessoaJuridica:
        r.Add(" Nome / CNPJ     : " + p.Nome + " / " +
              AplicarMascara("!##\\.###\\.###\\/####\\-##;0; ", p.NumeroCPFCGC));
        break;
    default:
        r.Add(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
        break;
    }
    // The parts are joined and tested as one, so a single filled part is enough for the line. The
    // separators are fixed: with only the city filled, the dashes around the empty parts still
    // print.
    const TqvEndereco& e = p.Endereco;
    if (Preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado.str() + e.CEP.str()))
        r.Add(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
              e.Cidade + " - " + e.Estado.str() + " - " + AplicarMascara("#####\\-##;0; ", e.CEP.str()));
    // The bank code alone decides. An agency or account number without a bank code leaves no line
    // in the report.
    const TqvContaBancaria& c = p.ContaBancaria;
    if (Preenchido(c.Banco.Codigo()))
        r.Add(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
              rtl::Trim(c.CodigoAgencia) + " / " + rtl::Trim(c.NumeroConta) + "-" + rtl::Trim(c.DigitoConta));
}

// Writes the block of one slip. The three helpers below leave out a line that has no content, so
// blocks differ in length and a line cannot be found by its position.
void Titulo(rtl::TStringList& r, const TqvTitulo& t)
{
    // Zero is the date that was never set; without this test it would print as a day in 1899.
    auto data = [&](const char* rotulo, rtl::TDateTime d) {
        if (d != 0) r.Add(rotulo + rtl::DateToStr(d));
    };
    auto texto = [&](const char* rotulo, const std::string& valor) {
        if (Preenchido(valor)) r.Add(rotulo + valor);
    };
    // Negative amounts are left out as well as zero. They still count in the credit value below,
    // which works on the fields and not on the printed lines.
    auto valor = [&](const char* rotulo, rtl::Currency v) {
        if (v > rtl::Currency()) r.Add(rotulo + Valor(v));
    };

    r.Add("");
    // The label is made a std::string first because the text is a plain pointer, and two pointers
    // cannot be joined with a plus sign.
    r.Add(std::string("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia));
    texto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
    texto("Seu número       : ", t.SeuNumero);
    // The digit follows the same account flag that governs the printed slip: number 12345 with
    // digit 7 prints as "12345-7" when the flag is 1.
    if (Preenchido(t.NossoNumero))
        r.Add("Nosso número     : " + t.NossoNumero +
              (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? "-" + t.DigitoNossoNumero() : std::string()));
    texto("Carteira         : ", t.Carteira);
    texto("Número documento : ", t.NumeroDocumento);

    data("Data documento   : ", t.DataDocumento);
    data("Data vencimento  : ", t.DataVencimento);
    data("Data ocorrência  : ", t.DataOcorrencia);
    data("Data crédito     : ", t.DataCredito);

    // Printed without a test, unlike the other amounts, so a slip of zero value still shows its
    // 0.00 line.
    r.Add("Valor documento  : " + Valor(t.ValorDocumento));
    valor("Despesa cobrança : ", t.ValorDespesaCobranca);
    data("Abatimento até   : ", t.DataAbatimento);
    valor("Valor abatimento : ", t.ValorAbatimento);
    // A date changes the meaning of the amount: with one, it is labelled as a discount per day up
    // to that date; without one, as a single discount.
    if (t.ValorDesconto > rtl::Currency()) {
        if (t.DataDesconto != 0) {
            data("Desconto até     : ", t.DataDesconto);
            valor("Vr. desconto/dia : ", t.ValorDesconto);
        } else {
            valor("Valor desconto   : ", t.ValorDesconto);
        }
    }
    // Same scheme as the discount, but the date marks when the interest begins.
    if (t.ValorMoraJuros > rtl::Currency()) {
        if (t.DataMoraJuros != 0) {
            data("Juros a partir de: ", t.DataMoraJuros);
            valor("Valor juros/dia  : ", t.ValorMoraJuros);
        } else {
            valor("Valor mora/juros : ", t.ValorMoraJuros);
        }
    }
    valor("Outros acréscimos: ", t.ValorOutrosCreditos);
    valor("Valor IOF        : ", t.ValorIOF);
    // The credit date tells that there is a credit to show. A value of 100 with a charge of 2, a
    // rebate of 5, a discount of 3, interest of 1, other credits of 4 and no other expenses gives
    // 95. The result is printed even when zero or negative. The IOF listed above is not part of
    // the sum, and the other expenses appear only through it.
    if (t.DataCredito != 0)
        r.Add("Valor do crédito : " +
              Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto + t.ValorMoraJuros +
                    t.ValorOutrosCreditos - t.ValorOutrasDespesas));
    data("Protestar em     : ", t.DataProtesto);
    data("Baixar em        : ", t.DataBaixa);

    // The section title prints before any test, so it stands even when few lines follow.
    r.Add("CEDENTE");
    Parte(r, t.Cedente);
    // Either part is enough for the line, and the hyphen prints with both: a code without a digit
    // ends in "-".
    if (Preenchido(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
        r.Add(" Código cedente  : " + rtl::Trim(t.Cedente.CodigoCedente) + "-" +
              rtl::Trim(t.Cedente.DigitoCodigoCedente));
    r.Add("SACADO");
    Parte(r, t.Sacado);
    // The whole text goes in with one Add, keeping its line breaks inside that single string, so
    // the count of entries is not the count of lines on paper.
    const std::string instrucoes = t.Instrucoes.Text();
    if (Preenchido(instrucoes)) {
        r.Add("<INSTRUÇÕES>     :");
        r.Add(instrucoes);
    }
    r.Add("");
    r.Add(std::string(80, '-'));
}

} // namespace

// Builds the report in memory and returns it, without changing the batch or writing a file; saving
// or showing it is left to the caller.
rtl::TStringList TqvCobranca::GerarRelatorio() const
{
    rtl::TStringList r;
    const std::string regua(80, '=');
    r.Add(regua);
    r.Add("");
    r.Add("Nome do arquivo  : " + NomeArquivo);
    r.Add("Número do arquivo: " + std::to_string(NumeroArquivo));
    // No test for an unset date here: the header lines are printed in full for every batch, so its
    // first lines keep fixed positions.
    r.Add("Data do arquivo  : " + rtl::DateTimeToStr(DataArquivo));
    r.Add("Layout do arquivo: " + TextoLayout(LayoutArquivo));
    r.Add("Tipo de movimento: " + TextoMovimento(TipoMovimento));
    r.Add("");
    r.Add(regua);
    // The slips come in the order of the batch. An empty batch gives the header alone, closed by
    // its second rule.
    for (int i = 0; i < Titulos.Count(); ++i) Titulo(r, Titulos[i]);
    return r;
}

} // namespace billing
