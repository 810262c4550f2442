// The layouts of banks 104 and 021 and of unregistered slips: only the rules where they
// differ from the general layout.
#include "boleto_fixture.h"
#include "pdf_tools.h"

#include <filesystem>

using namespace billing;
using namespace slip;

namespace {

std::vector<std::string> Linhas(const TLayoutBoleto& b, Secao s)
{
    const auto* memo = b.Item<report::Memo>("txtInstrucoes", s);
    return memo ? memo->Lines : std::vector<std::string>{"(missing)"};
}

const std::string kFalta = "(missing)";

using Variantes = BoletoTest;

TEST_F(Variantes, Banco104)
{
    auto t = Completo("104");
    t->LocalPagamento = "Pagável em qualquer banco";
    t->Cedente.ContaBancaria.BoletoResponsabilidade = "S";
    t->Cedente.ContaBancaria.BancoCorrespondente = "320";
    t->Cedente.ContaBancaria.CIP = "865";
    t->EmissaoQrCode.Gerar = 1;
    t->QRCodePix.QrCode = kBRCode;
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->ValorDesconto = rtl::Currency::fromInt(5);
    FormatacaoGravada formatacao("104");
    const std::string linha = t->CodigoBarra().LinhaDigitavel();
    const auto b = t->CriarBoleto();
    ASSERT_STREQ(b->ClassName(), "TBoleto104");

    Conferir(*b, {
                     {STodas, "txtNomeBanco", ""},
                     {STodas, "lblLocalPagamento", "Local de Pagamento"},
                     {STodas, "txtCodigoBanco", "104-0"},
                     {STodas, "txtLocalPagamento", "PAGÁVEL EM QUALQUER BANCO"},
                     {SR | SC, "lblInstrucoes", "Instruções (Texto de Responsabilidade do Sacador/Avalista)"},
                     {SF, "lblInstrucoes", "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"},
                     {SRFC, "lblEspecieMoeda", "Espécie Moeda"},
                     {SRFC, "lblQuantidadeMoeda", "Quantidade Moeda "},
                     {SRFC, "lblValorMoeda", "xValor"},
                     {SRFC, "lblDescontoAbatimento", "(-) Desconto"},
                     {SRFC, "lblOutrasDeducoes", "(-) Outras Deduções/Abatimentos"},
                     {SRFC, "lblMoraMulta", "(+) Mora/Multa/Juros"},
                     {STodas, "txtEspecieMoeda", "R$"},
                     {SRFC, "txtCIP", kFalta},
                     {SR, "txtLinhaDigitavel", kFalta},
                     {SR, "lblReciboPagador", kFalta},
                     {SR, "lblReciboSacado", "Recibo do Pagador"},
                     {SC, "txtLinhaDigitavel", linha},
                 });
    EXPECT_EQ(Texto(*b, "txtLinhaDigitavel4", R), linha) << "the same line as on the compensation slip";
    for (Secao s : kSecoes) {
        EXPECT_EQ(LogoVisivel(*b, s), "Caixa");
        EXPECT_TRUE(LogoNaFrente(*b, s));
        EXPECT_EQ(b->Item("ImgQRCode", s), nullptr);
        EXPECT_EQ(Texto(*b, "txtCodigoBaixa", s), s == E ? kFalta : Texto(*b, "txtNossoNumero", s));
    }
    EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", E)->Font.Size, 7) << "fonts as designed";
    EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", R)->Font.Size, 8);
    EXPECT_EQ(b->Item<report::Memo>("txtInstrucoes", C)->Width, 502) << "no QR code, whatever the slip asks";
    ASSERT_FALSE(formatacao.recebidos.empty());
    EXPECT_EQ(formatacao.recebidos[0], "0057/12345");
    const std::vector<std::string> instrucoes = {
        "Conceder desconto de R$ 5,00", "Não receber após 30 dias do vencimento.",
        "Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Boi Gordo Ltda",
        "Frigorífico Boi Gordo Ltda CNPJ: 12345678000195",
        "Rodovia BR-163, 1200 - 79108000 Distrito Industrial Campo Grande MS"};
    for (Secao s : {R, F, C}) EXPECT_EQ(Linhas(*b, s), instrucoes);
    const auto* sac = dynamic_cast<report::Memo*>(b->Banda(R).Find("QRMemo1"));
    ASSERT_NE(sac, nullptr);
    ASSERT_EQ(sac->Lines.size(), 3u);
    EXPECT_EQ(sac->Lines[0], "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)");
    EXPECT_EQ(sac->Lines[2].rfind("Ouvidoria: 0800 725 7474    ", 0), 0u);

    t->Cedente.ContaBancaria.BoletoResponsabilidade = "";
    Conferir(*t->CriarBoleto(), {{SRFC, "lblInstrucoes", "Instruções (Texto de Responsabilidade do Beneficiário)"}});
}

TEST_F(Variantes, Banco021)
{
    auto t = Completo("021");
    t->LocalPagamento = "Pagável em qualquer banco";
    t->Cedente.ContaBancaria.BancoCorrespondente = "707";
    t->Cedente.ContaBancaria.CIP = "865";
    t->Cedente.EnderecoCedente = "Rodovia BR-163, 1200 - Campo Grande/MS";
    t->EmissaoQrCode.Gerar = 1;
    t->QRCodePix.QrCode = kBRCode;
    FormatacaoGravada formatacao("021");
    const auto b = t->CriarBoleto();
    ASSERT_STREQ(b->ClassName(), "TBoleto021");
    const std::string simples = "FRIGORÍFICO BOI GORDO LTDA";
    Conferir(*b, {
                     {STodas, "txtNomeBanco", kFalta},
                     {SE, "lblLocalPagamento", "Local de Pagamento"},
                     {SRFC, "lblLocalPagamento",
                      "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
                     {STodas, "txtCodigoBanco", "021-3"},
                     {STodas, "txtLocalPagamento", "PAGÁVEL EM QUALQUER BANCO"},
                     {SE | SR | SC, "txtNomeCedente", simples},
                     {SF, "txtNomeCedente", simples + " / BANCO DAYCOVAL S.A"},
                     {SRFC, "txtCIP", "865"},
                     {STodas, "txtEspecieMoeda", "R$"},
                     {SR | SF, "txtEnderecoCedente", t->Cedente.EnderecoCedente},
                     {SC, "txtEnderecoCedente", ""},
                 });
    for (Secao s : kSecoes) {
        EXPECT_EQ(LogoVisivel(*b, s), "Banestes");
        EXPECT_EQ(b->Item("ImgQRCode", s), nullptr);
        EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", s)->Font.Size, s == E ? 7 : 8);
    }
    // The compensation slip never shows the address: name and caption where they stand without it.
    const auto* endereco = b->Item("txtEnderecoCedente", C);
    EXPECT_FALSE(endereco->Enabled);
    EXPECT_EQ(endereco->Top, 76);
    EXPECT_EQ(b->Item("txtNomeCedente", C)->Top, 72);
    EXPECT_EQ(b->Item("txtNomeCedente", C)->Left, 8);
    EXPECT_EQ(b->Item("lblBeneficiario", C)->Top, 61);
    EXPECT_TRUE(b->Item("txtEnderecoCedente", R)->Enabled);
    EXPECT_EQ(b->Item("txtNomeCedente", R)->Left, 48);
    ASSERT_FALSE(formatacao.recebidos.empty());
    EXPECT_EQ(formatacao.recebidos[0], "0057/12345");

    // No lines of a fiduciary assignment.
    t->Cedente.ContaBancaria.BancoCorrespondente = "320";
    EXPECT_EQ(Linhas(*t->CriarBoleto(), F), std::vector<std::string>{"Não receber após 30 dias do vencimento."});
}

TEST_F(Variantes, Banco021PrintsTheKeyOfItsOwnBarCode)
{
    for (const char* recibo : {"0", "1"}) {
        SCOPED_TRACE(recibo);
        for (const char* antes : {"", "99999999999999999999999"}) {
            auto t = Completo("021");
            t->Cedente.LinhaDigitavelRecibPagador = recibo;
            t->ChaveASBACE = antes; // empty for a new slip, or a key left from another one
            const std::string chave = slip::Titulo("021")->CodigoBarra().Codigo.substr(19);
            const auto b = t->CriarBoleto();
            EXPECT_EQ(t->ChaveASBACE, chave);
            for (const char* nome : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"}) {
                const auto* l = [&]() -> report::Label* {
                    for (Secao s : {R, F, C})
                        if (auto* e = dynamic_cast<report::Label*>(b->Banda(s).Find(nome))) return e;
                    return nullptr;
                }();
                ASSERT_NE(l, nullptr) << nome;
                EXPECT_EQ(l->Caption, "CHAVE ASBACE: " + chave) << nome;
                EXPECT_TRUE(l->Font.Bold);
            }
        }
    }
}

TEST_F(Variantes, UnregisteredSlipsOfBank399)
{
    auto t = Completo("399");
    t->CobrancaRegistrada = 0;
    t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    t->Cedente.ContaBancaria.BancoCorrespondente = "320";
    t->Cedente.EnderecoCedente = "Rodovia BR-163, 1200";
    t->Cedente.Endereco.Complemento = "79108-000 Campo Grande MS";
    t->AceiteDocumento = adSim;
    t->Parcela = "2/5";
    t->EmissaoQrCode.Gerar = 1;
    t->QRCodePix.QrCode = kBRCode;
    FormatacaoGravada formatacao("399");
    const auto b = t->CriarBoleto();
    ASSERT_STREQ(b->ClassName(), "TBoletoSemRegistro");
    const std::string nome = "FRIGORÍFICO BOI GORDO LTDA";
    Conferir(*b, {
                     {STodas, "txtNomeBanco", "HSBC"},
                     {STodas, "lblLocalPagamento", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
                     {STodas, "txtCodigoBanco", "399-9"},
                     {STodas, "txtNossoNumero", "12345678"},
                     {STodas, "txtAgenciaCodigoCedente", "12345"},
                     {SRFC, "txtCodigoBaixa", ""},
                     {SRFC, "txtEspecieDocumento", ""},
                     {SRFC, "txtAceite", ""},
                     {SRFC, "txtDataProcessamento", ""},
                     {SE, "txtDataProcessamento", "05/03/2024"},
                     {STodas, "txtEspecieMoeda", "REAL"},
                     {SRFC, "txtParcela", "2/5"},
                     {SE, "txtParcela", kFalta},
                     {SE, "txtNomeCedente", nome},
                     {SRFC, "txtNomeCedente", nome + "      CNPJ: 12345678000195"},
                     {SR, "txtCedenteRuaNumeroComplementoBairro", "Rodovia BR-163"},
                     {SR, "txtCedenteCEPEstado", "79108-000 Campo Grande MS"},
                     {STodas, "lblBeneficiario", "Cedente"},
                     {STodas, "lblAgenciaCodigoCedente", "Agência/Código Cedente"},
                     {STodas, "lblSacado", "Sacado"},
                     {SRFC, "lblSacadoCPFCGC", "CPF/CNPJ do Sacado"},
                     {SRFC, "lblDataDocumento", "Data de Emissão"},
                     {SR, "lblCheque3", "banco sacado."},
                     {SR, "lblCNR", "CNR - COBRANÇA NÃO REGISTRADA"},
                     {SR, "lblReciboSacado", "Recibo do Sacado"},
                     {SR, "lblParaUsoBanco", "Para Uso do Banco"},
                     {SR, "txtLinhaDigitavel", kFalta},
                     {SC, "txtLinhaDigitavel", t->CodigoBarra().LinhaDigitavel()},
                     {SRFC, "txtEnderecoCedente", kFalta},
                     {SRFC, "txtCIP", kFalta},
                 });
    for (Secao s : kSecoes) {
        EXPECT_EQ(LogoVisivel(*b, s), "");
        EXPECT_TRUE(LogoNaFrente(*b, s));
        EXPECT_EQ(b->Item("ImgQRCode", s), nullptr);
    }
    EXPECT_NE(b->Banda(C).Find("imgNomeBanco03"), nullptr);
    EXPECT_EQ(b->ReportTitle, "Cobrança - NF10 - HSBC - Sacado: José da Silva");
    ASSERT_FALSE(formatacao.recebidos.empty());
    EXPECT_EQ(formatacao.recebidos[0], "12345");
    EXPECT_EQ(formatacao.recebidos[1], "12345678") << "never with the check digit";
    EXPECT_EQ(Linhas(*b, R), (std::vector<std::string>{"Não receber após 30 dias do vencimento.",
                                                       "Frigorífico Boi Gordo Ltda CNPJ: 12345678000195",
                                                       "Rodovia BR-163, 1200 - 79108000 Distrito Industrial "
                                                       "Campo Grande MS"}));

    t->Cedente.ContaBancaria.BancoCorrespondente = "707";
    Conferir(*t->CriarBoleto(), {{STodas, "txtNomeCedente", nome + " / BANCO DAYCOVAL S.A"}});
    t->NossoNumero = "0";
    EXPECT_EQ(Mensagem([&] { t->CriarBoleto(); }), "Nosso Número em branco ou Inválido (0)!");
}

TEST_F(Variantes, EachLayoutsPdfReadsBack)
{
    pdftest::TempDir dir("variantes");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(dir.path().string()));
    const struct {
        const char* banco;
        int registrada;
        const char* titulo; // what the payer's receipt header shows
    } casos[] = {
        {"104", 1, "Recibo do Pagador"}, {"021", 1, "CHAVE ASBACE"}, {"399", 0, "CNR - COBRANÇA NÃO REGISTRADA"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        auto t = Completo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->ImprimeComprovanteEntrega = aNao;
        rtl::TStringList m;
        const std::string pdf = dir.file(std::string("variante") + c.banco + ".pdf");
        std::filesystem::rename(t->GerarPDF("", "A", m), pdf);
        EXPECT_EQ(pdftest::Pages(pdf), 1);
        const std::string texto = pdftest::Text(pdf);
        EXPECT_NE(texto.find(t->CodigoBarra().LinhaDigitavel()), std::string::npos);
        EXPECT_NE(texto.find(c.titulo), std::string::npos);
        EXPECT_EQ(LerBarras(pdftest::Png(pdf, 1, 300)), t->CodigoBarra().Codigo + "\n");
    }
    if (tmp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmp);
}

} // namespace
