/*
 * Covers the title model, its list, the bank code and the registry of bank classes. A title
 * reaches its bank by name: the code in the assignor's account is normalised, joined to the prefix
 * TqvBanco and looked up in the registry for an operation. Tests that need a bank register a class
 * through a ScopedBank, which takes it out again at the end of its scope. Copying with Assign
 * leaves certain fields out, and TqvTituloList.Add shows the same gaps, while Insert and SetItems
 * take ownership of the object itself.
 */
#include <gtest/gtest.h>

#include "billing/cobranca.h"
#include "rtl/errors.h"
#include "testbank.h"

using namespace billing;

namespace {

// Every field of a title set to a value that differs from the defaults.
void Preencher(TqvTitulo& t)
{
    t.TipoOcorrencia = toRetornoLiquidado;
    t.OcorrenciaOriginal = "06";
    t.MotivoRejeicaoComando = "motivo";
    TqvCedente& c = t.Cedente;
    c.TipoInscricao = tiPessoaJuridica;
    c.NumeroCPFCGC = "12345678000195";
    c.Nome = "Cedente";
    c.RazaoSocial = "Cedente Ltda";
    c.EnderecoCedente = "Rua do Cedente, 1";
    c.Endereco.Rua = "Rua A";
    c.Endereco.Numero = "10";
    c.Endereco.Complemento = "sala 2";
    c.Endereco.Bairro = "Centro";
    c.Endereco.Cidade = "Cuiabá";
    c.Endereco.EMail = "a@b.c";
    c.Endereco.Estado = "MT";
    c.Endereco.CEP = "78000000";
    TqvContaBancaria& k = c.ContaBancaria;
    k.Banco.SetCodigo("341");
    k.CodigoAgencia = "0057";
    k.DigitoAgencia = "1";
    k.PostoAgencia = "05";
    k.NumeroConta = "12345";
    k.DigitoConta = "6";
    // Fields that Assign leaves out get values as well: were they empty here, an empty field in
    // the copy would prove nothing.
    k.BancoCorrespondente = "422";
    k.CodigoAgenciaCorrespondente = "99";
    k.DigitoAgenciaCorrespondente = "9";
    k.NumeroContaCorrespondente = "999";
    k.DigitoContaCorrespondente = "9";
    k.CIP = "123";
    k.NomeCliente = "cliente";
    k.TipoConta = "CC";
    k.UsoBanco = "uso";
    k.TipoContrato = "01";
    k.NumeroContrato = "0000123";
    k.DigitoContrato = "5";
    k.BoletoResponsabilidade = "S";
    k.ImprimirDigitoBoleto = 1;
    k.NossoNumeroRegraPadrao = 1;
    c.CodigoConvenio = "1234567";
    c.IdentificacaoEmpresa = "ident";
    c.CodigoEmpresaBanco = "87654321";
    c.CodigoCedente = "123456";
    c.DigitoCodigoCedente = "7";
    c.LinhaDigitavelRecibPagador = "linha";
    c.Cedente7posicoes = true;
    t.Sacado.Nome = "Sacado";
    t.Sacado.Endereco.Cidade = "Campo Grande";
    t.Sacado.ContaBancaria.Banco.SetCodigo("237");
    t.SacadoAvalista.Nome = "Avalista";
    t.LocalPagamento = "local";
    t.SeuNumero = "seu";
    t.NossoNumero = "12345678";
    t.NumeroDocumento = "doc";
    t.Carteira = "110";
    t.AceiteDocumento = adSim;
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    t.EspecieDocumento = edDuplicataMercantil;
    // Dates run from 1 to 10 and the raw amounts below likewise, so two fields swapped in a copy
    // show up as a wrong number.
    t.DataProcessamento = 1;
    t.DataDocumento = 2;
    t.DataVencimento = 3;
    t.DataOcorrencia = 4;
    t.DataCredito = 5;
    t.DataAbatimento = 6;
    t.DataDesconto = 7;
    t.DataMoraJuros = 8;
    t.DataProtesto = 9;
    t.DataBaixa = 10;
    t.ValorDocumento = rtl::Currency::fromRaw(1);
    t.DescontoAbatimento = rtl::Currency::fromRaw(2);
    t.ValorCobrado = rtl::Currency::fromRaw(3);
    t.ValorDespesaCobranca = rtl::Currency::fromRaw(4);
    t.ValorAbatimento = rtl::Currency::fromRaw(5);
    t.ValorDesconto = rtl::Currency::fromRaw(6);
    t.ValorMoraJuros = rtl::Currency::fromRaw(7);
    t.ValorIOF = rtl::Currency::fromRaw(8);
    t.ValorOutrasDespesas = rtl::Currency::fromRaw(9);
    t.ValorOutrosCreditos = rtl::Currency::fromRaw(10);
    t.Instrucoes = rtl::TStringList{"linha 1", "linha 2"};
    t.TipoIdentificadorBoleto = 2;
    t.CobrancaRegistrada = 0;
    t.Parcela = "1";
    t.DataJuliana = "1234";
    t.ChaveASBACE = "chave";
    t.EmissaoBoleto = ebBancoEmite;
    t.GeraObsevacaoPadraoVariaveis = 1;
    t.EmissaoQrCode.Gerar = 1;
    t.EmissaoQrCode.ChavePIX = "chave-pix";
    t.EmissaoQrCode.ValorOriginal = 10.5;
    t.EmissaoQrCode.TXID = "tx";
    t.QRCodePix.QrCode = "qr";
    t.QRCodePix.IdTX = "id";
    t.TipoImpressaoBoleto = 1;
}

// A title type of its own, counting its instances, to see what the list frees.
class TituloContado : public TqvTitulo {
public:
    // Only construction without arguments adds to the count, while each destruction takes one off,
    // so the tests hand over pointers and do not copy these objects.
    TituloContado() { ++vivos; }
    ~TituloContado() override { --vivos; }
    static inline int vivos = 0;
};

class TituloEspecial : public TituloContado {};

} // namespace

TEST(Titulo, Defaults)
{
    TqvTitulo t;
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.OcorrenciaOriginal, "");
    EXPECT_EQ(t.DataVencimento, 0);
    EXPECT_EQ(t.ValorDocumento, rtl::Currency());
    EXPECT_EQ(t.Instrucoes.Count(), 0u);
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "");
    EXPECT_EQ(t.EmissaoQrCode.Gerar, 0);
    EXPECT_FALSE(t.EmissaoQrCode.AlterarValor);
    // The numbers behind the enumerators are pinned: a new one put in the middle of the list would
    // shift those after it.
    EXPECT_EQ(toRetornoOutrasOcorrencias, 70);
    EXPECT_EQ(toRetornoRegistroConfirmado, 14);
    EXPECT_EQ(edWarrant, 30);

    TqvCobranca cob;
    EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cob.TipoMovimento, tmRetorno);
    EXPECT_EQ(cob.NumeroArquivo, 0);
    EXPECT_EQ(cob.Titulos.Count(), 0);
}

TEST(Endereco, EstadoAndCepAreCut)
{
    TqvEndereco e;
    e.Estado = "Paraná";
    // With the hyphen this has nine characters and eight are kept: the last digit is lost, so a
    // whole CEP must be given as digits alone.
    e.CEP = "78000-000";
    EXPECT_EQ(e.Estado.str(), "Pa");
    EXPECT_EQ(e.CEP.str(), "78000-00");
    e.Estado = "ÇÃO";
    EXPECT_EQ(e.Estado.str(), "ÇÃ"); // characters, not bytes
    e.Estado = "SP";
    EXPECT_EQ(e.Estado.str(), "SP");
}

TEST(Banco, CodigoIsNormalised)
{
    // Blanks are trimmed, short codes padded with zeros to three, long ones cut to their last
    // three digits, and a code of zeros becomes empty. The check digits agree with modulus 11 and
    // weights 2, 3, 4 from the right: 341 gives 2 + 12 + 12 = 26, remainder 4, and 11 - 4 = 7. For
    // 104 the sum is 12 and the result 10, which is shown as 0.
    struct Case {
        const char* valor;
        const char* codigo;
        const char* digito;
    } cases[] = {
        {"1", "001", "9"}, {"001", "001", "9"}, {"104", "104", "0"}, {"237", "237", "2"},   {"341", "341", "7"},
        {"", "", ""},      {"0", "", ""},       {"000", "", ""},     {"12345", "345", "0"}, {" 41 ", "041", "8"},
    };
    for (const auto& c : cases) {
        TqvBanco b;
        b.SetCodigo(c.valor);
        EXPECT_EQ(b.Codigo(), c.codigo) << c.valor;
        EXPECT_EQ(b.Digito(), c.digito) << c.valor;
    }
    TqvBanco b;
    // Letters are accepted and raised to capitals; the failure comes later, when the check digit
    // needs numbers.
    b.SetCodigo("abc");
    EXPECT_EQ(b.Codigo(), "ABC");
    EXPECT_THROW(b.Digito(), rtl::EConvertError);
}

TEST(Banco, NomeComesFromTheBankClass)
{
    ScopedBank banco(ScopedBank::Simple("041", "", "Banrisul de Teste"));
    // A class with no operations is registered but cannot answer, which gives another message than
    // a class that is not there at all.
    BankClass semNome("TqvBanco042");
    ScopedBank sem(std::move(semNome));

    TqvBanco b;
    b.SetCodigo("41");
    EXPECT_EQ(b.Nome(), "Banrisul de Teste");
    b.SetCodigo("42");
    EXPECT_EQ(Mensagem([&] { b.Nome(); }), "O nome do banco 042 não está disponível");
    // An empty code is shown as 000 in the message, though Codigo() itself stays empty.
    b.SetCodigo("");
    EXPECT_EQ(Mensagem([&] { b.Nome(); }), "O banco 000 não está disponível");
    b.SetCodigo("229");
    EXPECT_EQ(Mensagem([&] { b.Nome(); }), "O banco 229 não está disponível");
}

TEST(Titulo, DigitoNossoNumeroDispatch)
{
    ScopedBank banco(ScopedBank::Simple("341", ""));
    ScopedBank semDigito(BankClass("TqvBanco342"));
    TqvTitulo t;
    t.NossoNumero = "261533";
    t.Cedente.ContaBancaria.Banco.SetCodigo("341");
    EXPECT_EQ(t.CalcularDigitoNossoNumero(), "4");
    EXPECT_EQ(t.DigitoNossoNumero(), "4");
    // A bank class without the digit operation and a bank without a class are told apart here too,
    // and the wording for a missing class differs from the one Nome gives.
    t.Cedente.ContaBancaria.Banco.SetCodigo("342");
    EXPECT_EQ(Mensagem([&] { t.DigitoNossoNumero(); }),
              "O cálculo do dígito do nosso número para o banco 342 não está disponível");
    t.Cedente.ContaBancaria.Banco.SetCodigo("343");
    EXPECT_EQ(Mensagem([&] { t.DigitoNossoNumero(); }), "Os boletos para o banco 343 não estão disponíveis");
}

TEST(Titulo, AssignCopiesAllButTheLeftOutFields)
{
    // The checks name the fields one by one, so a field added to the model needs a value in
    // Preencher and a line here, among the copied or the left out.
    TqvTitulo origem;
    Preencher(origem);
    TqvTitulo copia;
    copia.Assign(origem);

    EXPECT_EQ(copia.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(copia.OcorrenciaOriginal, "06");
    EXPECT_EQ(copia.MotivoRejeicaoComando, "motivo");
    EXPECT_EQ(copia.LocalPagamento, "local");
    EXPECT_EQ(copia.SeuNumero, "seu");
    EXPECT_EQ(copia.NossoNumero, "12345678");
    EXPECT_EQ(copia.NumeroDocumento, "doc");
    EXPECT_EQ(copia.Carteira, "110");
    EXPECT_EQ(copia.AceiteDocumento, adSim);
    EXPECT_EQ(copia.ImprimeComprovanteEntrega, aSim);
    EXPECT_EQ(copia.ImprimeFichaRegistro, tSim);
    EXPECT_EQ(copia.EspecieDocumento, edDuplicataMercantil);
    // The order must match the numbers given in Preencher, since element i is expected to hold i +
    // 1.
    const rtl::TDateTime datas[] = {
        copia.DataProcessamento, copia.DataDocumento, copia.DataVencimento, copia.DataOcorrencia, copia.DataCredito,
        copia.DataAbatimento,    copia.DataDesconto,  copia.DataMoraJuros,  copia.DataProtesto,   copia.DataBaixa};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(datas[i], i + 1);
    const rtl::Currency valores[] = {copia.ValorDocumento,       copia.DescontoAbatimento, copia.ValorCobrado,
                                     copia.ValorDespesaCobranca, copia.ValorAbatimento,    copia.ValorDesconto,
                                     copia.ValorMoraJuros,       copia.ValorIOF,           copia.ValorOutrasDespesas,
                                     copia.ValorOutrosCreditos};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(valores[i].raw(), i + 1);
    EXPECT_EQ(copia.Instrucoes.Lines(), origem.Instrucoes.Lines());
    EXPECT_EQ(copia.TipoIdentificadorBoleto, 2);
    EXPECT_EQ(copia.CobrancaRegistrada, 0);
    EXPECT_EQ(copia.Parcela, "1");
    EXPECT_EQ(copia.EmissaoBoleto, ebBancoEmite);
    EXPECT_EQ(copia.GeraObsevacaoPadraoVariaveis, 1);
    EXPECT_EQ(copia.Sacado.Nome, "Sacado");
    EXPECT_EQ(copia.Sacado.Endereco.Cidade, "Campo Grande");
    EXPECT_EQ(copia.Sacado.ContaBancaria.Banco.Codigo(), "237");
    EXPECT_EQ(copia.SacadoAvalista.Nome, "Avalista");

    const TqvCedente& c = copia.Cedente;
    EXPECT_EQ(c.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(c.NumeroCPFCGC, "12345678000195");
    EXPECT_EQ(c.Nome, "Cedente");
    EXPECT_EQ(c.RazaoSocial, "Cedente Ltda");
    EXPECT_EQ(c.EnderecoCedente, "Rua do Cedente, 1");
    EXPECT_EQ(c.Endereco.Rua, "Rua A");
    EXPECT_EQ(c.Endereco.Numero, "10");
    EXPECT_EQ(c.Endereco.Complemento, "sala 2");
    EXPECT_EQ(c.Endereco.Bairro, "Centro");
    EXPECT_EQ(c.Endereco.Cidade, "Cuiabá");
    EXPECT_EQ(c.Endereco.EMail, "a@b.c");
    EXPECT_EQ(c.Endereco.Estado.str(), "MT");
    EXPECT_EQ(c.Endereco.CEP.str(), "78000000");
    EXPECT_EQ(c.CodigoConvenio, "1234567");
    EXPECT_EQ(c.CodigoCedente, "123456");
    EXPECT_EQ(c.DigitoCodigoCedente, "7");
    EXPECT_EQ(c.LinhaDigitavelRecibPagador, "linha");
    EXPECT_TRUE(c.Cedente7posicoes);
    // Set in the source yet empty in the copy: a caller who needs these two must assign them on
    // the copy.
    EXPECT_EQ(c.IdentificacaoEmpresa, "");
    EXPECT_EQ(c.CodigoEmpresaBanco, "");

    const TqvContaBancaria& k = c.ContaBancaria;
    EXPECT_EQ(k.Banco.Codigo(), "341");
    EXPECT_EQ(k.CodigoAgencia, "0057");
    EXPECT_EQ(k.DigitoAgencia, "1");
    EXPECT_EQ(k.PostoAgencia, "05");
    EXPECT_EQ(k.NumeroConta, "12345");
    EXPECT_EQ(k.DigitoConta, "6");
    EXPECT_EQ(k.NomeCliente, "cliente");
    EXPECT_EQ(k.TipoConta, "CC");
    EXPECT_EQ(k.UsoBanco, "uso");
    EXPECT_EQ(k.TipoContrato, "01");
    EXPECT_EQ(k.NumeroContrato, "0000123");
    EXPECT_EQ(k.DigitoContrato, "5");
    // Not copied: correspondent-bank data, CIP, responsibility and the two integers.
    EXPECT_EQ(k.BancoCorrespondente, "");
    EXPECT_EQ(k.CodigoAgenciaCorrespondente, "");
    EXPECT_EQ(k.DigitoAgenciaCorrespondente, "");
    EXPECT_EQ(k.NumeroContaCorrespondente, "");
    EXPECT_EQ(k.DigitoContaCorrespondente, "");
    EXPECT_EQ(k.CIP, "");
    EXPECT_EQ(k.BoletoResponsabilidade, "");
    EXPECT_EQ(k.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(k.NossoNumeroRegraPadrao, 0);

    // Not copied from the title itself.
    EXPECT_EQ(copia.DataJuliana, "");
    EXPECT_EQ(copia.ChaveASBACE, "");
    EXPECT_EQ(copia.EmissaoQrCode.Gerar, 0);
    EXPECT_EQ(copia.EmissaoQrCode.ChavePIX, "");
    EXPECT_EQ(copia.EmissaoQrCode.TXID, "");
    EXPECT_EQ(copia.QRCodePix.QrCode, "");
    EXPECT_EQ(copia.TipoImpressaoBoleto, 0);
}

TEST(Titulo, AssignKeepsTheTargetsLeftOutFields)
{
    TqvTitulo origem;
    TqvTitulo alvo;
    alvo.DataJuliana = "4321";
    alvo.ChaveASBACE = "minha";
    alvo.EmissaoQrCode.Gerar = 1;
    alvo.QRCodePix.IdTX = "meu";
    alvo.TipoImpressaoBoleto = 3;
    alvo.Cedente.IdentificacaoEmpresa = "empresa";
    alvo.Cedente.ContaBancaria.CIP = "cip";
    // NossoNumero and Instrucoes are copied fields, so even the source's empty values replace 999
    // and velha; the fields above them keep what they had. A title reused as a target therefore
    // carries such values over from its former use.
    alvo.NossoNumero = "999";
    alvo.Instrucoes.Add("velha");
    alvo.Assign(origem);
    EXPECT_EQ(alvo.DataJuliana, "4321");
    EXPECT_EQ(alvo.ChaveASBACE, "minha");
    EXPECT_EQ(alvo.EmissaoQrCode.Gerar, 1);
    EXPECT_EQ(alvo.QRCodePix.IdTX, "meu");
    EXPECT_EQ(alvo.TipoImpressaoBoleto, 3);
    EXPECT_EQ(alvo.Cedente.IdentificacaoEmpresa, "empresa");
    EXPECT_EQ(alvo.Cedente.ContaBancaria.CIP, "cip");
    EXPECT_EQ(alvo.NossoNumero, "");
    EXPECT_EQ(alvo.Instrucoes.Count(), 0u);
}

TEST(Titulo, InstrucoesAreCopiedLines)
{
    rtl::TStringList minhas{"a", "b"};
    TqvTitulo t;
    t.Instrucoes = minhas;
    // Both lists start from a and b and then grow apart: the title's ends with x, the caller's
    // with c, at three lines each.
    minhas.Add("c");
    EXPECT_EQ(t.Instrucoes.Count(), 2u);
    t.Instrucoes.Add("x");
    EXPECT_EQ(minhas.Count(), 3u);
}

TEST(TituloList, AddStoresACopy)
{
    TqvTitulo origem;
    Preencher(origem);
    TqvTituloList lista;
    // Add returns the index of the new copy; adding the same title twice is allowed, since each
    // call makes a new object.
    EXPECT_EQ(lista.Add(origem), 0);
    EXPECT_EQ(lista.Add(origem), 1);
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_NE(&lista[0], &origem);
    // The search goes by address: the source is not found although two titles with its contents
    // are in the list.
    EXPECT_EQ(lista.IndexOf(&origem), -1);

    origem.NossoNumero = "mudou";
    origem.Cedente.Nome = "outro";
    EXPECT_EQ(lista[0].NossoNumero, "12345678");
    EXPECT_EQ(lista[0].Cedente.Nome, "Cedente");
    // What Add leaves out has to be set on the list's own title afterwards, as the report test
    // does.
    EXPECT_EQ(lista[0].ChaveASBACE, "");
    EXPECT_EQ(lista[0].DataJuliana, "");
    EXPECT_EQ(lista[0].EmissaoQrCode.Gerar, 0);
    EXPECT_EQ(lista[0].Cedente.ContaBancaria.BancoCorrespondente, "");
}

TEST(TituloList, OwnsWhatItHolds)
{
    TituloContado::vivos = 0;
    {
        TqvTituloList lista;
        auto a = std::make_unique<TituloContado>();
        TqvTitulo* pa = a.get();
        lista.Insert(0, std::move(a));
        auto b = std::make_unique<TituloContado>();
        TqvTitulo* pb = b.get();
        lista.Insert(0, std::move(b));
        EXPECT_EQ(&lista[0], pb); // no copy: the list holds the object itself
        EXPECT_EQ(&lista[1], pa);
        EXPECT_EQ(TituloContado::vivos, 2);

        // Three were made and one freed, so the count is 2 again; from here on pb no longer points
        // to a live object.
        lista.SetItems(0, std::make_unique<TituloContado>()); // frees b
        EXPECT_EQ(TituloContado::vivos, 2);
        // This second unique_ptr claims an object the list already owns. At its own index that is
        // accepted, and the list must end up as the single owner, or pa would be freed twice.
        lista.SetItems(1, std::unique_ptr<TqvTitulo>(pa)); // the same object: nothing freed
        EXPECT_EQ(TituloContado::vivos, 2);
        EXPECT_EQ(&lista[1], pa);

        TqvTitulo fora;
        // This title lives on the stack: not being in the list, it yields -1 and must not be
        // freed.
        EXPECT_EQ(lista.Remove(&fora), -1);
        // Remove gives the index the title had and frees it, which leaves one counted object and
        // makes pa stale.
        EXPECT_EQ(lista.Remove(pa), 1);
        EXPECT_EQ(TituloContado::vivos, 1);

        lista.Add(fora); // a copy, of the base class
        lista.Insert(2, std::make_unique<TituloContado>());
        EXPECT_EQ(lista.Count(), 3);
        // Index 1 is the copy of fora, a plain TqvTitulo, so the count of live objects stays at 2
        // while the list shrinks from 3 to 2.
        lista.Delete(1);
        EXPECT_EQ(lista.Count(), 2);
        EXPECT_EQ(TituloContado::vivos, 2);
        lista.Clear();
        EXPECT_EQ(TituloContado::vivos, 0);

        // Two titles stay in, so the closing brace has something to free.
        lista.Insert(0, std::make_unique<TituloContado>());
        lista.Insert(0, std::make_unique<TituloContado>());
    }
    EXPECT_EQ(TituloContado::vivos, 0); // freeing the list frees its titles

    TqvCobranca cob;
    cob.Titulos.Insert(0, std::make_unique<TituloContado>());
    EXPECT_EQ(TituloContado::vivos, 1);
}

TEST(TituloList, ATitleHeldAtAnotherPlaceIsRefused)
{
    TituloContado::vivos = 0;
    {
        TqvTituloList lista;
        lista.Insert(0, std::make_unique<TituloContado>());
        lista.Insert(1, std::make_unique<TituloContado>());
        TqvTitulo* primeiro = &lista[0];
        TqvTitulo* segundo = &lista[1];

        // Held twice, the title would be freed twice; the list keeps it once.
        EXPECT_EQ(Mensagem([&] { lista.Insert(2, std::unique_ptr<TqvTitulo>(primeiro)); }),
                  "TqvTituloList: o título já está na lista (0)");
        EXPECT_EQ(Mensagem([&] { lista.SetItems(0, std::unique_ptr<TqvTitulo>(segundo)); }),
                  "TqvTituloList: o título já está na lista (1)");
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_EQ(&lista[0], primeiro);
        EXPECT_EQ(&lista[1], segundo);
        EXPECT_EQ(TituloContado::vivos, 2);
    }
    EXPECT_EQ(TituloContado::vivos, 0);
}

TEST(TituloList, BadIndexRaises)
{
    TqvTituloList lista;
    EXPECT_THROW(lista.Items(0), rtl::Exception);
    // Insert accepts 0 to Count, so 1 is too far in an empty list; the other calls need the index
    // of an existing title, below Count. A null title is refused even at a valid index.
    EXPECT_THROW(lista.Insert(1, std::make_unique<TqvTitulo>()), rtl::Exception);
    EXPECT_THROW(lista.Insert(0, nullptr), rtl::Exception);
    lista.Insert(0, std::make_unique<TqvTitulo>());
    EXPECT_THROW(lista.Items(-1), rtl::Exception);
    EXPECT_THROW(lista.Delete(1), rtl::Exception);
    EXPECT_THROW(lista.SetItems(1, std::make_unique<TqvTitulo>()), rtl::Exception);
}

TEST(TituloList, FindInstanceOf)
{
    TqvTituloList lista;
    lista.Insert(0, std::make_unique<TqvTitulo>());
    lista.Insert(1, std::make_unique<TituloContado>());
    lista.Insert(2, std::make_unique<TituloEspecial>());
    lista.Insert(3, std::make_unique<TituloContado>());

    // The first argument asks for the exact class when true and admits descendants when false; the
    // second is the index where the search begins, itself included. From index 2, exact
    // TituloContado passes over the TituloEspecial there and finds 3, while the looser search
    // stops at 2.
    EXPECT_EQ(lista.FindInstanceOf<TqvTitulo>(true, 0), 0);
    EXPECT_EQ(lista.FindInstanceOf<TqvTitulo>(true, 1), -1);
    EXPECT_EQ(lista.FindInstanceOf<TqvTitulo>(false, 1), 1);
    EXPECT_EQ(lista.FindInstanceOf<TituloContado>(true, 2), 3);
    EXPECT_EQ(lista.FindInstanceOf<TituloContado>(false, 2), 2);
    EXPECT_EQ(lista.FindInstanceOf<TituloEspecial>(true, 0), 2);
    EXPECT_EQ(lista.FindInstanceOf<TituloEspecial>(false, 3), -1);
    // Starting at Count is allowed and finds nothing, so a loop can resume at the last hit plus
    // one.
    EXPECT_EQ(lista.FindInstanceOf<TqvTitulo>(false, lista.Count()), -1);
}

TEST(Registry, LookupByClassAndOperationName)
{
    EXPECT_EQ(GetClass("TqvBanco998"), nullptr);
    {
        BankClass cls("TqvBanco998");
        cls.Publish("GetNomeBanco", [] { return std::string("Primeiro"); });
        ScopedBank banco(std::move(cls));
        const auto found = GetClass("TqvBanco998");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ClassName(), "TqvBanco998");
        // MethodAddress gives a pointer to the stored callable, hence the null check before the
        // dereference; the function type passed as template argument must be the published one.
        ASSERT_NE(found->MethodAddress<GetNomeBancoFn>("GetNomeBanco"), nullptr);
        EXPECT_EQ((*found->MethodAddress<GetNomeBancoFn>("GetNomeBanco"))(), "Primeiro");
        EXPECT_EQ(found->MethodAddress<GetCampoLivreCodigoBarraFn>("GetCampoLivreCodigoBarra"), nullptr);
        // Operation names are exact.
        EXPECT_EQ(found->MethodAddress<GetNomeBancoFn>("getnomebanco"), nullptr);
        // An operation asked for with the wrong signature is a programming error, not "missing".
        EXPECT_THROW(found->MethodAddress<CalcularDigitoNossoNumeroFn>("GetNomeBanco"), std::logic_error);

        // With the signature given, a callable of another but convertible type fits.
        BankClass literal("TqvBanco996");
        literal.Publish<GetNomeBancoFn>("GetNomeBanco", [] { return "DAYCOVAL"; });
        ScopedBank terceira(std::move(literal));
        TqvBanco b996;
        b996.SetCodigo("996");
        EXPECT_EQ(b996.Nome(), "DAYCOVAL");

        // Registering the same name again replaces the class.
        BankClass outra("TqvBanco998");
        // The first registration is still held by banco here. Declared later, segunda is destroyed
        // before it, and once both are gone the name must be free again, as the last check shows.
        outra.Publish("GetNomeBanco", [] { return std::string("Segundo"); });
        ScopedBank segunda(std::move(outra));
        TqvBanco b;
        b.SetCodigo("998");
        EXPECT_EQ(b.Nome(), "Segundo");
    }
    EXPECT_EQ(GetClass("TqvBanco998"), nullptr);
}

TEST(Registry, OperationErrorsPassThroughUnchanged)
{
    BankClass cls("TqvBanco997");
    // The result type is written out because a lambda that just throws would be deduced as
    // returning void. The error raised inside the operation must reach the caller as it is, not as
    // a message that the bank is unavailable.
    cls.Publish("GetNomeBanco", []() -> std::string { throw rtl::EConvertError("'x' is not a valid integer value"); });
    ScopedBank banco(std::move(cls));
    TqvBanco b;
    b.SetCodigo("997");
    EXPECT_THROW(b.Nome(), rtl::EConvertError);
}
