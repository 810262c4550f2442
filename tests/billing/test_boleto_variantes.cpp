// The layouts of banks 104 and 021 and of unregistered slips: only the rules where they
// differ from the general layout.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>

#include "boleto_fixture.h"
#include "pdf_tools.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

using namespace billing;
using namespace slip;

namespace {

// The lines of the instructions memo in one section. A section without the memo gives the single
// line "(missing)", so a comparison fails with readable text instead of following a null pointer.
std::vector<std::string> Linhas(const TLayoutBoleto& b, Secao s)
{
    const auto* memo = b.Item<report::Memo>("txtInstrucoes", s);
    return memo ? memo->Lines : std::vector<std::string>{"(missing)"};
}

// Expected in place of a caption when the section has no such component. An empty string means
// something else: the component is there and shows nothing, as txtNomeBanco does for bank 104,
// while bank 021 lacks it altogether.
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
    // The recorder has to exist before CriarBoleto runs, because it collects the texts that the
    // slip hands over for formatting while the layout is filled.
    FormatacaoGravada formatacao("104");
    const std::string linha = t->CodigoBarra().LinhaDigitavel();
    const auto b = t->CriarBoleto();
    ASSERT_STREQ(b->ClassName(), "TBoleto104");

    // Each row gives a set of sections, a component name and the caption expected in every section
    // of that set; sets are joined with |. A rule that differs by section takes several rows, as
    // lblInstrucoes does for the full stop at its end.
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
    // On the receipt this layout keeps the line in a component of another name; txtLinhaDigitavel
    // is missing there, as the table above states.
    EXPECT_EQ(Texto(*b, "txtLinhaDigitavel4", R), linha) << "the same line as on the compensation slip";
    for (Secao s : kSecoes) {
        EXPECT_EQ(LogoVisivel(*b, s), "Caixa");
        EXPECT_TRUE(LogoNaFrente(*b, s));
        EXPECT_EQ(b->Item("ImgQRCode", s), nullptr);
        // The delivery receipt has no such field; in the other sections it repeats the slip's
        // number as formatted there.
        EXPECT_EQ(Texto(*b, "txtCodigoBaixa", s), s == E ? kFalta : Texto(*b, "txtNossoNumero", s));
    }
    EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", E)->Font.Size, 7) << "fonts as designed";
    EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", R)->Font.Size, 8);
    EXPECT_EQ(b->Item<report::Memo>("txtInstrucoes", C)->Width, 502) << "no QR code, whatever the slip asks";
    ASSERT_FALSE(formatacao.recebidos.empty());
    // The first text recorded is the raw value before formatting, so this fixes what the layout
    // passes on and not how it is printed.
    EXPECT_EQ(formatacao.recebidos[0], "0057/12345");
    // The order is fixed: the standard line made from the discount of 5, then the slip's own
    // instruction, then three lines that come with correspondent bank 320.
    const std::vector<std::string> instrucoes = {
        "Conceder desconto de R$ 5,00", "Não receber após 30 dias do vencimento.",
        "Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Boi Gordo Ltda",
        "Frigorífico Boi Gordo Ltda CNPJ: 12345678000195",
        "Rodovia BR-163, 1200 - 79108000 Distrito Industrial Campo Grande MS"};
    for (Secao s : {R, F, C}) EXPECT_EQ(Linhas(*b, s), instrucoes);
    // The cast gives null both when the band has no such element and when it is not a memo, and
    // the ASSERT then stops before Lines is read.
    const auto* sac = dynamic_cast<report::Memo*>(b->Banda(R).Find("QRMemo1"));
    ASSERT_NE(sac, nullptr);
    ASSERT_EQ(sac->Lines.size(), 3u);
    EXPECT_EQ(sac->Lines[0], "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)");
    // rfind with position 0 tests for a prefix: the line must begin this way, and what follows is
    // left open.
    EXPECT_EQ(sac->Lines[2].rfind("Ouvidoria: 0800 725 7474    ", 0), 0u);

    // The same slip is laid out again with only this flag cleared, so the change of caption comes
    // from the flag alone.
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
    // Correspondent bank 707 adds its name only on the register card; the other three sections
    // show the beneficiary alone. Unregistered slips differ here and add it in every section.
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
        // The font is one size smaller on the delivery receipt, 7 against 8 in the other sections.
        EXPECT_EQ(b->Item<report::Label>("txtLocalPagamento", s)->Font.Size, s == E ? 7 : 8);
    }
    // The compensation slip never shows the address: name and caption where they stand without it.
    const auto* endereco = b->Item("txtEnderecoCedente", C);
    // The address component exists on the compensation slip but is switched off, so its caption is
    // empty rather than missing. Its position is checked too, which shows that the layout was not
    // rearranged around an address.
    EXPECT_FALSE(endereco->Enabled);
    EXPECT_EQ(endereco->Top, 76);
    EXPECT_EQ(b->Item("txtNomeCedente", C)->Top, 72);
    EXPECT_EQ(b->Item("txtNomeCedente", C)->Left, 8);
    EXPECT_EQ(b->Item("lblBeneficiario", C)->Top, 61);
    EXPECT_TRUE(b->Item("txtEnderecoCedente", R)->Enabled);
    // On the receipt, where the address is shown, the name starts at 48 instead of 8.
    EXPECT_EQ(b->Item("txtNomeCedente", R)->Left, 48);
    ASSERT_FALSE(formatacao.recebidos.empty());
    EXPECT_EQ(formatacao.recebidos[0], "0057/12345");

    // No lines of a fiduciary assignment.
    t->Cedente.ContaBancaria.BancoCorrespondente = "320";
    // With 320 the general rule would add the assignment lines, as bank 104 does; here only the
    // slip's own instruction is left.
    EXPECT_EQ(Linhas(*t->CriarBoleto(), F), std::vector<std::string>{"Não receber após 30 dias do vencimento."});
}

TEST_F(Variantes, Banco021PrintsTheKeyOfItsOwnBarCode)
{
    // The key must be right whether or not the receipt shows the digitable line.
    for (const char* recibo : {"0", "1"}) {
        SCOPED_TRACE(recibo);
        for (const char* antes : {"", "99999999999999999999999"}) {
            auto t = Completo("021");
            t->Cedente.LinhaDigitavelRecibPagador = recibo;
            t->ChaveASBACE = antes; // empty for a new slip, or a key left from another one
            // A bar code has 44 digits: bank 3, currency 1, check digit 1, due date factor 4 and
            // value 10 make 19, and the remaining 25 are the bank's free field, which is the key.
            // It is taken from a fresh slip, so the value left in t cannot influence the
            // expectation.
            const std::string chave = slip::Titulo("021")->CodigoBarra().Codigo.substr(19);
            const auto b = t->CriarBoleto();
            // CriarBoleto also stores the key in the slip, replacing whatever stood there before.
            EXPECT_EQ(t->ChaveASBACE, chave);
            for (const char* nome : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"}) {
                const auto* l = [&]() -> report::Label* {
                    // The sections are searched in turn, since the test cares that each of the
                    // three labels exists and not which section holds it. The lambda is called at
                    // once and gives null if none has it.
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
    // The check digit is asked for on purpose: unregistered slips must leave it out all the same,
    // in the printed number and in the text recorded below.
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
    // Several fields stay blank although the slip has data for them: txtAceite is empty in spite
    // of adSim, and the processing date appears only on the delivery receipt. Captions use the
    // older words, Cedente and Sacado, instead of Beneficiário and Pagador.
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
        // An empty name means that no logo is visible in the section.
        EXPECT_EQ(LogoVisivel(*b, s), "");
        EXPECT_TRUE(LogoNaFrente(*b, s));
        EXPECT_EQ(b->Item("ImgQRCode", s), nullptr);
    }
    EXPECT_NE(b->Banda(C).Find("imgNomeBanco03"), nullptr);
    EXPECT_EQ(b->ReportTitle, "Cobrança - NF10 - HSBC - Sacado: José da Silva");
    ASSERT_FALSE(formatacao.recebidos.empty());
    EXPECT_EQ(formatacao.recebidos[0], "12345");
    EXPECT_EQ(formatacao.recebidos[1], "12345678") << "never with the check digit";
    // The extra parentheses keep the commas between the braces from being read as separators of
    // the macro's arguments. Lists with a single element, used elsewhere, do not need them.
    EXPECT_EQ(Linhas(*b, R), (std::vector<std::string>{"Não receber após 30 dias do vencimento.",
                                                       "Frigorífico Boi Gordo Ltda CNPJ: 12345678000195",
                                                       "Rodovia BR-163, 1200 - 79108000 Distrito Industrial "
                                                       "Campo Grande MS"}));

    t->Cedente.ContaBancaria.BancoCorrespondente = "707";
    // With 707 the correspondent's name takes the place of the CNPJ after the beneficiary's name,
    // now on the delivery receipt as well.
    Conferir(*t->CriarBoleto(), {{STodas, "txtNomeCedente", nome + " / BANCO DAYCOVAL S.A"}});
    t->NossoNumero = "0";
    EXPECT_EQ(Mensagem([&] { t->CriarBoleto(); }), "Nosso Número em branco ou Inválido (0)!");
}

// Words of a PDF page with their boxes in points, as pdftotext places them.
struct Palavra {
    std::string texto;
    // Measured from the top left corner of the page, so yMin grows downwards and sorting by it
    // gives reading order.
    double xMin, yMin, xMax, yMax;
};
// Runs pdftotext on a single page and picks the words out of its output with a regular expression.
// The text is taken as it stands in the markup, with characters such as & still escaped, so
// comparisons should keep to plain words such as numbers. If the tool fails, the result is an
// empty list.
std::vector<Palavra> Palavras(const std::string& pdf, int pagina)
{
    const std::string html = pdftest::Run("pdftotext -bbox -f " + std::to_string(pagina) + " -l " +
                                          std::to_string(pagina) + " " + pdftest::Quote(pdf) + " - 2>/dev/null");
    // Static, so that the expression is compiled once and not on each call. Its groups follow the
    // markup, with the text last, while Palavra has the text first; hence group 5 comes before 1
    // to 4 below.
    static const std::regex palavra(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Palavra> r;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), palavra); it != std::sregex_iterator(); ++it)
        r.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return r;
}

TEST_F(Variantes, UnregisteredSlipsNameGivesWayToTheCnpj)
{
    pdftest::TempDir dir("sem-registro");
    const std::string cnpj = "11222333000181";
    const std::string curto = "Frigorífico Boi Gordo Ltda";
    const std::string nome43 = "Frigorífico Exportador Boi Gordo Pantaneiro";                           // 43 characters
    const std::string nome69 = "Frigorífico Exportador e Importador de Carnes Bovinas Boi Gordo Ltda."; // 69
    // The length is counted in characters through QString. As UTF-8 bytes the í takes two, so
    // size() of the std::string would give 44.
    ASSERT_EQ(QString::fromStdString(nome43).size(), 43);
    ASSERT_EQ(QString::fromStdString(nome69).size(), 69);
    for (const std::string& nome : {curto, nome43, nome69}) {
        SCOPED_TRACE(nome);
        auto t = Completo("399");
        t->CobrancaRegistrada = 0;
        // Without the delivery receipt the number is printed in three sections, which fit on one
        // page in the order R, F, C.
        t->ImprimeComprovanteEntrega = aNao;
        t->Cedente.Nome = nome;
        t->Cedente.NumeroCPFCGC = cnpj;
        const auto b = t->CriarBoleto();
        const std::string maiusculo = rtl::AnsiUpperCase(nome);
        std::vector<double> quadros; // the right-hand frame line of each section's name box, in points
        for (Secao s : {R, F, C}) {
            const auto* l = b->Item<report::Label>("txtNomeCedente", s);
            ASSERT_NE(l, nullptr);
            const std::string cauda = "      CNPJ: " + cnpj;
            // The tail is 26 characters: six spaces, "CNPJ: " and 14 digits. A shorter caption
            // must stop the test here, because the subtraction below would wrap around.
            ASSERT_GE(l->Caption.size(), cauda.size());
            EXPECT_EQ(l->Caption.substr(l->Caption.size() - cauda.size()), cauda);
            const std::string parte = l->Caption.substr(0, l->Caption.size() - cauda.size());
            // The part before the tail must be the beginning of the upper-case name. It may be
            // shortened at its end but not abbreviated or changed in the middle.
            EXPECT_EQ(maiusculo.rfind(parte, 0), 0u) << "a cut of the name: " << parte;
            // A name with room to spare must not be cut.
            if (nome == curto) {
                EXPECT_EQ(parte, maiusculo);
            }
            const QFontMetricsF fm(report::ReportFont(l->Font.Name, l->Font.Size, l->Font.Bold));
            // Measured with the font the report itself builds, so a caption that passes is not
            // clipped at the label's edge.
            EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(l->Caption)), l->Width) << l->Caption;
            const report::Element* quadro = b->Item("shpBeneficiario", s);
            ASSERT_NE(quadro, nullptr);
            // The frame is drawn inside its shape, so its right-hand line is the last pixel
            // column: a shape at 10 with width 100 has it at 109.
            const int linha = quadro->Left + quadro->Width - 1;
            EXPECT_LT(l->Left + l->Width, linha) << "the label ends before the frame line";
            // Layout pixels become points by way of the page width, which is 595.276 points for A4
            // (210 / 25.4 * 72). On a page 794 pixels wide, pixel 397 falls at 297.6 points. The
            // left margin is added because component positions start inside it.
            quadros.push_back((report::MmToPixels(b->LeftMargin) + linha) * 595.276 / b->PageWidth());
        }
        // On paper: the number's last digit lies left of its box's frame line, in every section.
        rtl::TStringList m;
        const std::string pdf = dir.file("semregistro.pdf");
        // The name is the same for each beneficiary, and the move replaces the file of the round
        // before.
        std::filesystem::rename(t->GerarPDF("", "A", m), pdf);
        ASSERT_EQ(pdftest::Pages(pdf), 1);
        std::vector<Palavra> numeros;
        for (const Palavra& p : Palavras(pdf, 1))
            if (p.texto == cnpj) numeros.push_back(p);
        ASSERT_EQ(numeros.size(), 3u);
        // The frame lines were collected in the order R, F, C, from the top of the page down.
        // Sorting the words by height pairs each number with the frame of its own section.
        std::sort(numeros.begin(), numeros.end(), [](const Palavra& a, const Palavra& b) { return a.yMin < b.yMin; });
        for (size_t i = 0; i < 3; ++i) EXPECT_LT(numeros[i].xMax, quadros[i]) << "section " << i;
    }
}

// The rows of a region of a page image that hold ink, as runs (first row, rows).
std::vector<std::pair<int, int>> LinhasDeTinta(const QImage& img, const QRect& regiao)
{
    std::vector<std::pair<int, int>> runs;
    // bottom() and right() of a QRect are its last row and column, not the ones after, so both
    // loops include them.
    for (int y = regiao.top(); y <= regiao.bottom(); ++y) {
        bool tinta = false;
        // A row counts as inked at its first dark pixel. The limit of 160, on a scale from 0 for
        // black to 255 for white, ignores the pale edges of smoothed letters.
        for (int x = regiao.left(); x <= regiao.right() && !tinta; ++x) tinta = qGray(img.pixel(x, y)) < 160;
        if (!tinta) continue;
        // The row joins the last run if it follows directly, otherwise it opens a new one: ink in
        // rows 10, 11, 12 and 20 gives (10, 3) and (20, 1).
        if (!runs.empty() && runs.back().first + runs.back().second == y) ++runs.back().second;
        else runs.emplace_back(y, 1);
    }
    return runs;
}

// Checks the same rule twice, first on the layout's numbers and then on the rendered page. The
// memo must be shortened to a whole number of lines, and as many as its place allows.
TEST_F(Variantes, InstructionsThatDoNotFitShowOnlyWholeLines)
{
    pdftest::TempDir dir("linhas");
    const struct {
        const char* banco;
        int registrada;
        bool qr;
    } casos[] = {{"341", 1, false}, {"341", 1, true}, {"021", 1, false}, {"104", 1, false}, {"399", 0, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + (c.qr ? " with QR code" : ""));
        auto t = Titulo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->ImprimeComprovanteEntrega = aNao; // the payer's receipt opens the page
        if (c.qr) {
            t->EmissaoQrCode.Gerar = 1;
            t->QRCodePix.QrCode = kBRCode;
        }
        t->Instrucoes.Clear();
        // Capitals and digits: ink of one height, and a clear gap between lines.
        for (int i = 0; i < 25; ++i) t->Instrucoes.Add("INSTRUCAO 0123");
        const auto b = t->CriarBoleto();
        const auto* memo = b->Item<report::Memo>("txtInstrucoes", R);
        ASSERT_NE(memo, nullptr);
        ASSERT_EQ(memo->Lines.size(), 25u) << "every line stays in the memo";
        // Read from the layout's drawing data and not from the memo, whose Height is already
        // shortened by now. It stays 0 if the drawing has no such item, and the ASSERT below stops
        // the test then.
        int desenho = 0; // the memo's height as the layout draws it
        for (const Caixa& cx : b->Desenho().secoes[size_t(R)].caixas)
            for (const ItemDesenho& v : cx.valores)
                if (v.nome == "txtInstrucoes") desenho = v.altura;
        ASSERT_GT(desenho, 0);
        const QFontMetrics fm(report::ReportFont(memo->Font.Name, memo->Font.Size, memo->Font.Bold));
        EXPECT_LE(memo->Height, desenho);
        // Together with the check above this allows one result only. For a drawn height of 100 and
        // lines of 16 the memo must end up at 96: 112 would not fit, and at 80 another line would
        // still have had room.
        EXPECT_GT(memo->Height + fm.lineSpacing(), desenho) << "no whole line is left out";

        rtl::TStringList m;
        const std::string pdf = dir.file(std::string("linhas") + c.banco + ".pdf");
        std::filesystem::rename(t->GerarPDF("", "A", m), pdf);
        const QImage pagina(QString::fromStdString(pdftest::Png(pdf, 1, 192)));
        ASSERT_FALSE(pagina.isNull());
        // Image pixels per layout pixel. At 192 dpi an A4 page is about 1587 pixels wide, so a
        // layout page of 794 gives a factor of about 2.
        const double r = double(pagina.width()) / b->PageWidth();
        const int x0 = report::MmToPixels(b->LeftMargin) + memo->Left,
                  y0 = report::MmToPixels(b->TopMargin) + memo->Top;
        // The memo's place as drawn, less its first pixel (where its box's caption may reach) and
        // a pixel at the right and the foot for the frame lines around it.
        const QRect regiao(int(std::ceil(x0 * r)), int(std::ceil((y0 + 1) * r)), int((memo->Width - 1) * r),
                           int((desenho - 2) * r));
        // The region reaches down to the drawn height, past the shortened memo, so a cut line
        // printed below the memo's edge would be found too.
        const auto linhas = LinhasDeTinta(pagina, regiao);
        // A handful of lines must be there first, since the loop below would pass on an empty
        // list.
        ASSERT_GE(linhas.size(), 5u);
        // Every line printed is the same text: a line cut by the memo's edge shows as a shorter run.
        for (const auto& [topo, altura] : linhas) EXPECT_NEAR(altura, linhas.front().second, 1) << "row " << topo;
        // The last ink must end within the shortened memo; the extra pixel allows for rounding
        // from layout to image.
        EXPECT_LT(linhas.back().first + linhas.back().second, int((y0 + memo->Height) * r) + 1);
    }
}

TEST_F(Variantes, EachLayoutsPdfReadsBack)
{
    pdftest::TempDir dir("variantes");
    // This fixture leaves TMPDIR alone, so the test redirects it by hand and restores it at its
    // end. The value has to be saved before it is overwritten.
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
        // The expected line and bar code come from the same slip that was printed, so file and
        // calculation are compared directly.
        EXPECT_NE(texto.find(t->CodigoBarra().LinhaDigitavel()), std::string::npos);
        EXPECT_NE(texto.find(c.titulo), std::string::npos);
        EXPECT_EQ(LerBarras(pdftest::Png(pdf, 1, 300)), t->CodigoBarra().Codigo + "\n");
    }
    // A null array means that the variable did not exist before. It is removed then, not left
    // behind empty.
    if (tmp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmp);
}

// Texts that do not fit their component are clipped on paper: a decimal comma loses its tail,
// a caption its end, a memo its last line; texts whose ink meets run into each other. Every
// text of the sample slip on every layout must fit (a label's ink within its box, a memo's
// lines as the engine measures them) and stay clear of the others.
std::vector<std::string> TextosComFalha(const TLayoutBoleto& b)
{
    std::vector<std::string> falhas;
    for (Secao s : kSecoes) {
        // A section the slip does not print is skipped, as are switched-off components and empty
        // texts below.
        if (!b.Banda(s).Enabled) continue;
        std::vector<std::pair<std::string, QRectF>> tintas;
        for (const auto& e : b.Banda(s).Elements()) {
            const auto* t = dynamic_cast<const report::TextElement*>(e.get());
            if (!t || !t->Enabled) continue;
            std::string caption;
            if (const auto* l = dynamic_cast<const report::Label*>(t)) caption = l->Caption;
            // A memo's lines are joined with line breaks, so that they are measured as one block,
            // the breaks included.
            if (const auto* m = dynamic_cast<const report::Memo*>(t))
                for (const std::string& linha : m->Lines) caption += (caption.empty() ? "" : "\n") + linha;
            const QString texto = QString::fromStdString(caption);
            if (texto.isEmpty()) continue;
            const QFont fonte = report::ReportFont(t->Font.Name, t->Font.Size, t->Font.Bold, false, false);
            const QRectF caixa(t->Left, t->Top, t->Width, t->Height);
            bool cabe;
            QRectF tinta;
            if (t->WordWrap) {
                // The rectangle has the component's width but a height of about a million pixels,
                // so the result is the height the wrapped text needs. Only the next line compares
                // it with the real height.
                const QRect r = QFontMetrics(fonte).boundingRect(QRect(t->Left, t->Top, t->Width, 1 << 20),
                                                                 int(Qt::AlignTop | Qt::TextWordWrap), texto);
                cabe = r.width() <= t->Width && r.height() <= t->Height;
                tinta = QRectF(r);
            } else {
                const QFontMetricsF fm(fonte);
                const double largura = fm.horizontalAdvance(texto);
                // The ink box is relative to the baseline: top is negative, bottom is how far
                // descenders reach below. Adding the ascent gives the lowest ink row from the
                // label's top. With an ascent of 12 and a height of 15, a descender of 3.4 still
                // passes and one of 3.6 does not.
                const QRectF justa = fm.tightBoundingRect(texto);
                // Half a pixel of a descender is lost in the frame line anyway.
                cabe = largura <= t->Width && fm.ascent() + justa.bottom() <= t->Height + 0.5;
                // The ink starts at the left edge unless the alignment moves it: right-aligned
                // text by the whole spare width, centred text by half. A text of 60 in a label of
                // 100 moves by 40 or by 20.
                double x = t->Left;
                if (t->Align == report::Alignment::Right) x += t->Width - largura;
                if (t->Align == report::Alignment::Center) x += (t->Width - largura) / 2;
                tinta = justa.translated(x, t->Top + fm.ascent());
            }
            if (!cabe) falhas.push_back(t->Name() + " \"" + texto.toStdString() + "\"");
            // What lies outside the component is clipped on paper, so only the visible part can
            // touch another text. A text that is too wide is reported once for its size, not again
            // for ink that is never printed.
            tintas.emplace_back(t->Name(), tinta.intersected(caixa));
        }
        // Starting at i + 1 compares each pair once and no text with itself. Sections are kept
        // apart, because positions count within each band.
        for (size_t i = 0; i < tintas.size(); ++i)
            for (size_t j = i + 1; j < tintas.size(); ++j) {
                const QRectF comum = tintas[i].second.intersected(tintas[j].second);
                // The shared area must exceed half a pixel in both directions, so texts that
                // merely touch along an edge are not reported.
                if (comum.width() > 0.5 && comum.height() > 0.5)
                    falhas.push_back(tintas[i].first + " x " + tintas[j].first);
            }
    }
    return falhas;
}

TEST_F(Variantes, EveryTextFitsItsComponentClearOfTheOthers)
{
    // The cases vary what moves components about: the layout, registration, an address line
    // present or blank, and the digitable line on the receipt switched on or off.
    const struct {
        const char* banco;
        int registrada;
        const char* endereco; // the beneficiary's address line
        const char* linha;    // the digitable line on the payer's receipt
    } casos[] = {
        {"341", 1, "Rodovia BR-163, 1200 - Campo Grande/MS", "1"},
        {"341", 0, "", "0"},
        {"594", 1, "Rodovia BR-163, 1200 - Campo Grande/MS", "0"},
        {"001", 1, "", "1"},
        {"409", 1, "Rodovia BR-163, 1200 - Campo Grande/MS", "1"},
        {"104", 1, "Rodovia BR-163, 1200 - Campo Grande/MS", "1"},
        {"021", 1, "", "1"},
        {"021", 1, "Rodovia BR-163, 1200 - Campo Grande/MS", "0"},
        {"399", 0, "", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + std::to_string(c.registrada) + " " + c.endereco + " " + c.linha);
        auto t = Completo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->Cedente.EnderecoCedente = c.endereco;
        t->Cedente.LinhaDigitavelRecibPagador = c.linha;
        // These optional fields are filled in so that their components hold text; an empty one is
        // skipped by the measurement and would prove nothing.
        t->Cedente.Endereco.Complemento = "Km 5";
        t->SacadoAvalista.Nome = "Quitanda Fiadora Ltda";
        t->SacadoAvalista.TipoInscricao = tiPessoaJuridica;
        t->SacadoAvalista.NumeroCPFCGC = "12345678000195";
        t->ValorCobrado = t->ValorDocumento;
        t->Parcela = "001";
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the faulty components by name.
        EXPECT_EQ(TextosComFalha(*t->CriarBoleto()), std::vector<std::string>());
    }
}

} // namespace
