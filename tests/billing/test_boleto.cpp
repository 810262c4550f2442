// The printed slip's fill, looked at through the layout's components: texts, visibility,
// font sizes and positions.
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

#include "boleto_fixture.h"
#include "rtl/errors.h"
#include "testbank.h"

using namespace billing;
using slip::BoletoTest;
using slip::Texto;

namespace {

using namespace slip;

// What the scanner reads in a picture.
std::string LerFigura(const QImage& img, bool qr)
{
    // The directory and the picture in it are deleted when this object goes out of scope. The
    // return expression is evaluated first, so the reader has finished with the file by then.
    QTemporaryDir dir;
    // The page is 40 pixels larger each way and the picture is drawn at 20,20, which leaves a
    // white margin of 20 pixels on every side. Bar codes and QR codes need such a quiet zone
    // around them to be found.
    QImage pagina(img.width() + 40, img.height() + 40, QImage::Format_RGB32);
    // A QImage built from a size starts with undefined pixels, so without the fill the margin
    // could hold anything.
    pagina.fill(Qt::white);
    {
        // The inner block ends the painter before the page is saved, since its destructor finishes
        // the painting.
        QPainter p(&pagina);
        p.drawImage(20, 20, img);
    }
    const std::string arquivo = dir.filePath("f.png").toStdString();
    pagina.save(QString::fromStdString(arquivo));
    // The text comes back with a newline after the payload, so the tests that call this compare
    // with the expected code plus "\n".
    return qr ? slip::LerQr(arquivo) : slip::LerBarras(arquivo);
}

using Preenchimento = BoletoTest;

// Registration matters to the layout only for bank 399 here: 0 gives TBoletoSemRegistro, while 1
// and 2 both give TBoleto. Banks 104 and 021 have layouts of their own, and 104 keeps its own
// whether registered or not.
TEST_F(Preenchimento, TheLayoutFollowsTheBankAndTheRegistration)
{
    const struct {
        const char* banco;
        int registrada;
        const char* layout;
    } casos[] = {
        {"399", 0, "TBoletoSemRegistro"}, {"399", 1, "TBoleto"},    {"399", 2, "TBoleto"}, {"104", 0, "TBoleto104"},
        {"104", 1, "TBoleto104"},         {"021", 1, "TBoleto021"}, {"341", 0, "TBoleto"}, {"748", 1, "TBoleto"},
    };
    for (const auto& c : casos) {
        auto t = slip::Titulo(c.banco);
        // This has to be set before CriarBoleto, which picks the layout class from the title as it
        // stands at the call.
        t->CobrancaRegistrada = c.registrada;
        EXPECT_STREQ(t->CriarBoleto()->ClassName(), c.layout) << c.banco << " " << c.registrada;
    }
}

// Each row is one bank, or one bank with a correspondent, and the expected header is checked in
// all the sections of kSecoes. Bank 237 shows why the correspondent is in the table: with 707 its
// printed code changes from 237-2 to 237-4, and with 229 or 707 the payment-place caption loses
// its bank name.
TEST_F(Preenchimento, HeaderRulesByBank)
{
    // The parenthesis opened here is closed by the row, which appends the bank's name and ")". For
    // bank 208 the caption ends in "qualquer Agência BTG Pactual)".
    const std::string qualquer = "Local de Pagamento (Pagável preferencialmente em qualquer Agência ";
    const struct {
        const char* banco;
        const char* correspondente;
        const char* nome; // bank-name label
        int fonte;
        const char* logo; // key of the logo shown, "-" none
        bool frente;      // the logo lies in front of the name label
        // Kept apart because the delivery receipt can carry another check digit than the rest:
        // bank 094 prints 094-9 there and 094-1 in the other sections. In the other rows both
        // columns are equal.
        const char* codigoEntrega;
        const char* codigo; // the other three sections
        std::string legenda;
    } casos[] = {
        {"748", "", "", 10, "Sicredi", true, "748-X", "748-X", qualquer + "SICREDI)"},
        {"341", "", "", 10, "Itau", true, "341-7", "341-7",
         "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"},
        {"329", "", "", 10, "QI", true, "329-8", "329-8", "Local de Pagamento"},
        {"208", "", "", 10, "BTG", true, "208-1", "208-1", qualquer + "BTG Pactual)"},
        {"094", "", "", 10, "Finaxis", true, "094-9", "094-1", qualquer + "Banco FINAXIS)"},
        {"399", "", "HSBC", 10, "", false, "399-9", "399-9",
         "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
        {"356", "", "Banco Real ABN AMRO", 10, "Real", false, "356-5", "356-5", qualquer + "Banco Real ABN AMRO)"},
        {"594", "", "ASA", 19, "-", false, "594-0", "594-0", qualquer + "ASA SCD.)"},
        {"004", "", "BANCO DO NORDESTE", 8, "-", false, "004-3", "004-3", qualquer + "BANCO DO NORDESTE)"},
        {"001", "", "Banco do Brasil SA", 10, "-", false, "001-9", "001-9", "Local de Pagamento"},
        {"409", "", "UNIBANCO", 10, "-", false, "409-0", "409-0",
         "Local de Pagamento:   Até o vencimento pagável em qualquer Banco."},
        {"237", "", "BRADESCO S.A.", 10, "-", false, "237-2", "237-2", qualquer + "BRADESCO S.A.)"},
        {"237", "229", "BRADESCO S.A.", 10, "-", false, "237-2", "237-2", "Local de Pagamento"},
        {"237", "707", "BRADESCO S.A.", 10, "-", false, "237-4", "237-4", "Local de Pagamento"},
    };
    for (const auto& c : casos) {
        // The correspondent is part of the trace because bank 237 has three rows, which the bank
        // number alone would not tell apart.
        SCOPED_TRACE(std::string(c.banco) + "/" + c.correspondente);
        auto t = Completo(c.banco);
        t->Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
        const auto b = t->CriarBoleto();
        for (Secao s : kSecoes) {
            SCOPED_TRACE(int(s));
            const auto* nome = b->Item<report::Label>("txtNomeBanco", s);
            // An ASSERT leaves the whole test at once, so a missing label stops here instead of
            // being dereferenced below; the remaining rows are then not run.
            ASSERT_NE(nome, nullptr);
            EXPECT_EQ(nome->Caption, c.nome);
            EXPECT_EQ(nome->Font.Size, c.fonte);
            EXPECT_EQ(LogoVisivel(*b, s), c.logo);
            EXPECT_EQ(LogoNaFrente(*b, s), c.frente);
            EXPECT_EQ(Texto(*b, "txtCodigoBanco", s), s == E ? c.codigoEntrega : c.codigo);
            EXPECT_EQ(Texto(*b, "lblLocalPagamento", s), c.legenda);
        }
        if (std::string(c.banco) == "594") {
            // Indexed by the numeric value of the section, so the four tops must stay in the order
            // of the Secao enumeration, not in that of kSecoes. Reordering the enumeration means
            // reordering this array.
            const int topos[] = {5, 4, 1, 5};
            for (Secao s : kSecoes) {
                const auto* nome = b->Item("txtNomeBanco", s);
                EXPECT_EQ(nome->Top, topos[int(s)]);
                // Bank 594 expects no visible logo, yet its name label is compared with every logo
                // image the section holds. A higher Posicao means further to the front of the
                // band.
                for (auto [logo, img] : b->Logos(s))
                    EXPECT_GT(Posicao(b->Banda(s), nome), Posicao(b->Banda(s), img)) << "in front of the logos";
            }
        }
    }
}

// Each row starts from a fresh complete title, changes only what its rule needs, builds the slip
// and reads one component in one section. The processing-date row sets 01/01/2020 and still
// expects 05/03/2024, so it relies on the fixture holding the current day at that date.
TEST_F(Preenchimento, FieldRules)
{
    using Ajuste = std::function<void(TqvTitulo&)>;
    // For rows whose rule shows on the title just as Completo builds it.
    const Ajuste nada = [](TqvTitulo&) {};
    const struct {
        const char* regra;
        const char* banco;
        Ajuste ajuste;
        Secao secao;
        const char* componente;
        std::string texto;
        int fonte = 0; // 0: not looked at
    } casos[] = {
        {"payment place upper-cased", "341", [](TqvTitulo& t) { t.LocalPagamento = "Pagável até o vencimento"; }, R,
         "txtLocalPagamento", "PAGÁVEL ATÉ O VENCIMENTO", 8},
        {"bank 409's as typed", "409", [](TqvTitulo& t) { t.LocalPagamento = "Pagável até o vencimento"; }, C,
         "txtLocalPagamento", "Pagável até o vencimento", 8},
        {"bank 001's smaller", "001", nada, F, "txtLocalPagamento", "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO", 7},
        {"the delivery receipt keeps its font", "341", nada, E, "txtLocalPagamento",
         "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO", 7},
        {"due date", "341", nada, E, "txtDataVencimento", "05/04/2024"},
        {"document date", "341", nada, R, "txtDataDocumento", "01/03/2024"},
        {"a date never set is left empty", "341", [](TqvTitulo& t) { t.DataDocumento = 0; }, R, "txtDataDocumento", ""},
        {"processing date: the day of the fill", "341",
         [](TqvTitulo& t) { t.DataProcessamento = rtl::EncodeDate(2020, 1, 1); }, C, "txtDataProcessamento",
         "05/03/2024"},
        {"document number as typed", "341", [](TqvTitulo& t) { t.NumeroDocumento = "nf 10/a"; }, F,
         "txtNumeroDocumento", "nf 10/a"},
        {"beneficiary upper-cased", "341", nada, R, "txtNomeCedente", "FRIGORÍFICO BOI GORDO LTDA"},
        {"correspondent 707", "237", [](TqvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "707"; }, E,
         "txtNomeCedente", "FRIGORÍFICO BOI GORDO LTDA / BANCO DAYCOVAL S.A"},
        {"correspondent 637 with the CNPJ", "341",
         [](TqvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "637"; }, C, "txtNomeCedente",
         "FRIGORÍFICO BOI GORDO LTDA      CNPJ: 12345678000195"},
        {"correspondent 637: not on the delivery receipt", "341",
         [](TqvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "637"; }, E, "txtNomeCedente",
         "FRIGORÍFICO BOI GORDO LTDA"},
        {"correspondent 637 without a CNPJ", "341",
         [](TqvTitulo& t) {
             // Correspondent 637 normally appends six spaces and the CNPJ to the beneficiary's
             // name. With the number cleared the whole suffix must go, spaces and "CNPJ:"
             // included, so the plain name is expected.
             t.Cedente.ContaBancaria.BancoCorrespondente = "637";
             t.Cedente.NumeroCPFCGC.clear();
         },
         R, "txtNomeCedente", "FRIGORÍFICO BOI GORDO LTDA"},
        {"bank 399's kind", "399", nada, R, "txtEspecieDocumento", "PD"},
        {"accepted", "341", [](TqvTitulo& t) { t.AceiteDocumento = adSim; }, R, "txtAceite", "S"},
        {"not accepted", "341", nada, C, "txtAceite", "N"},
        {"bank 399's currency", "399", nada, E, "txtEspecieMoeda", "REAL"},
        {"currency", "341", nada, F, "txtEspecieMoeda", "R$"},
        {"bank 033's portfolio 101", "033", [](TqvTitulo& t) { t.Carteira = "101"; }, C, "txtCarteira", "RCR"},
        {"CIP", "341", [](TqvTitulo& t) { t.Cedente.ContaBancaria.CIP = "865"; }, F, "txtCIP", "865"},
        {"quantity always empty", "341", nada, R, "txtQuantidadeMoeda", ""},
        {"document value", "341", nada, E, "txtValorDocumento", "1.234,56"},
        {"payer upper-cased", "341", nada, E, "txtSacadoNome", "JOSÉ DA SILVA"},
        {"payer's street", "341", nada, R, "txtSacadoRuaNumeroComplemento", "RUA DAS FLORES, 100   SALA 2"},
        {"payer's postal code and city", "341", nada, C, "txtSacadoCEPBairroCidadeEstado",
         "79800-000    CENTRO    DOURADOS    MS"},
        {"the write-off code of an unregistered slip of bank 399", "399",
         [](TqvTitulo& t) {
             // With these two settings the title takes the TBoletoSemRegistro layout, as the first
             // test shows for bank 399. The nosso número is given a valid value, so the empty
             // write-off code is a rule of this slip and not the result of a missing number.
             t.CobrancaRegistrada = 0;
             t.NossoNumero = "77";
         },
         C, "txtCodigoBaixa", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.regra);
        auto t = Completo(c.banco);
        c.ajuste(*t);
        const auto b = t->CriarBoleto();
        const auto* l = b->Item<report::Label>(c.componente, c.secao);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Caption, c.texto);
        // Rows that leave out the last member get 0 and check the caption alone.
        if (c.fonte) {
            EXPECT_EQ(l->Font.Size, c.fonte);
        }
    }

    // The write-off code is the printed nosso número, whatever the bank made of it.
    for (const char* banco : {"341", "237", "399", "001"}) {
        auto t = Completo(banco);
        t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
        const auto b = t->CriarBoleto();
        // The two components are compared with each other rather than with fixed text, because
        // each bank may format the number its own way and only their agreement matters here.
        for (Secao s : {R, F, C}) EXPECT_EQ(Texto(*b, "txtCodigoBaixa", s), Texto(*b, "txtNossoNumero", s)) << banco;
    }
}

// The order of the lines is part of the rule. For bank 341 the generated lines come as protest,
// abatement, discount and interest, followed by the slip's own; bank 329 puts the slip's own lines
// first. The fiduciary lines of correspondent 320 come after the slip's own and print the
// beneficiary's name as typed, not upper-cased.
TEST_F(Preenchimento, InstructionLines)
{
    using Ajuste = std::function<void(TqvTitulo&)>;
    const auto valor = [](double v) { return rtl::Currency::fromDouble(v); };
    const struct {
        const char* regra;
        const char* banco;
        Ajuste ajuste;
        std::vector<std::string> linhas;
    } casos[] = {
        {"the slip's own lines", "341", [](TqvTitulo&) {}, {"Não receber após 30 dias do vencimento."}},
        {"generated lines first",
         "341",
         [&](TqvTitulo& t) {
             t.GeraObsevacaoPadraoVariaveis = 1;
             t.DataProtesto = rtl::EncodeDate(2024, 5, 1);
             // No abatement date is set in this row, and the expected line falls back on the due
             // date, "até 05/04/2024". The discount below has its own date and prints 20/03/2024.
             t.ValorAbatimento = valor(50);
             // Three decimals on purpose: 1234567.891 must come out as R$ 1.234.567,89, with dots
             // between the thousands and two decimals.
             t.ValorDesconto = valor(1234567.891);
             t.DataDesconto = rtl::EncodeDate(2024, 3, 20);
             t.ValorMoraJuros = valor(1.5);
         },
         {"Protestar em 01/05/2024", "Conceder abatimento de R$ 50,00 para pagamento até 05/04/2024",
          "Conceder desconto de R$ 1.234.567,89 para pagamento até 20/03/2024",
          "Cobrar juros de R$ 1,50 por dia de atraso", "Não receber após 30 dias do vencimento."}},
        {"bank 329: the slip's lines first; a negative discount still gives its line",
         "329",
         [&](TqvTitulo& t) {
             t.GeraObsevacaoPadraoVariaveis = 1;
             // Shows that the discount line is not limited to positive amounts. With no discount
             // date set, the line ends after the amount, "Conceder desconto de -R$ 5,00".
             t.ValorDesconto = valor(-5);
             t.ValorAbatimento = valor(10);
             t.DataAbatimento = rtl::EncodeDate(2024, 4, 1);
             t.ValorMoraJuros = valor(2);
             // A date for the interest adds "para pagamento a partir de 06/04/2024"; the row
             // before sets none and its line stops at "por dia de atraso".
             t.DataMoraJuros = rtl::EncodeDate(2024, 4, 6);
         },
         {"Não receber após 30 dias do vencimento.", "Conceder abatimento de R$ 10,00 para pagamento até 01/04/2024",
          "Conceder desconto de -R$ 5,00",
          "Cobrar juros de R$ 2,00 por dia de atraso para pagamento a partir de 06/04/2024"}},
        {"no generated lines unless asked for",
         "341",
         [&](TqvTitulo& t) {
             // Only 1 asks for the generated lines. This value is neither 0 nor 1, so the row
             // would fail if the slip merely tested for non-zero.
             t.GeraObsevacaoPadraoVariaveis = 2;
             t.ValorDesconto = valor(7);
             // With the slip's own lines gone the memo must be empty, so a generated discount line
             // could not go unnoticed.
             t.Instrucoes.Clear();
         },
         {}},
        {"fiduciary assignment to bank 320",
         "341",
         [](TqvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "320"; },
         {"Não receber após 30 dias do vencimento.",
          "Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Boi Gordo Ltda",
          "Frigorífico Boi Gordo Ltda CNPJ: 12345678000195",
          "Rodovia BR-163, 1200 - 79108000 Distrito Industrial Campo Grande MS"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.regra);
        auto t = Completo(c.banco);
        c.ajuste(*t);
        const auto b = t->CriarBoleto();
        for (Secao s : {R, F, C}) {
            const auto* memo = b->Item<report::Memo>("txtInstrucoes", s);
            ASSERT_NE(memo, nullptr);
            // Whole lists are compared, so an extra, missing or misplaced line fails as well as a
            // wrong text.
            EXPECT_EQ(memo->Lines, c.linhas);
        }
    }

    auto t = Completo("341");
    EXPECT_EQ(Texto(*t->CriarBoleto(), "lblInstrucoes", F),
              "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    // The same title is filled again after the change, so the caption has to be worked out anew in
    // each CriarBoleto. "S" moves the responsibility from the beneficiary to the Sacador/Avalista.
    t->Cedente.ContaBancaria.BoletoResponsabilidade = "S";
    EXPECT_EQ(Texto(*t->CriarBoleto(), "lblInstrucoes", C),
              "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
              "Sacador/Avalista.)");
}

// Amounts that are zero or negative leave their box empty: bank 748's -3 and -1 print nothing,
// though the captions stay. An unregistered title of bank 341 loses portfolio, amounts and
// captions alike, while bank 237 keeps them when unregistered.
TEST_F(Preenchimento, ValueBoxes)
{
    const auto valor = [](double v) { return rtl::Currency::fromDouble(v); };
    const struct {
        const char* banco;
        int registrada;
        double desconto, outros, cobrado;
        std::vector<std::string> caixas; // portfolio, discount, other credits, charged, two captions
    } casos[] = {
        {"341", 1, 10, 0, 1234.5, {"110", "10,00", "", "1.234,50", "(-) Outras Deduções", "(+) Outros Acréscimos"}},
        {"341", 0, 10, 3, 1234.5, {"", "", "", "", "", ""}},
        {"237", 0, 10, 3, 0, {"110", "10,00", "3,00", "", "(-) Outras Deduções", "(+) Outros Acréscimos"}},
        {"748", 1, -3, -1, 0, {"110", "", "", "", "(-) Outras Deduções", "(+) Outros Acréscimos"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + std::to_string(c.registrada));
        auto t = Completo(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->DescontoAbatimento = valor(c.desconto);
        t->ValorOutrosCreditos = valor(c.outros);
        t->ValorCobrado = valor(c.cobrado);
        const auto b = t->CriarBoleto();
        for (Secao s : {R, F, C}) {
            std::vector<std::string> caixas = {Texto(*b, "txtValorDescontoAbatimento", s),
                                               Texto(*b, "txtValorMoraMultaB", s), Texto(*b, "txtValorCobrado", s),
                                               Texto(*b, "lblOutrasDeducoes", s), Texto(*b, "lblOutrosAcrescimos", s)};
            const std::string portfolio = Texto(*b, "txtCarteira", s);
            // Any portfolio text is replaced by "110" before the comparison, so the table only
            // tells a filled box from an empty one. The bank's formatting may change the text
            // itself, and other tests check that.
            caixas.insert(caixas.begin(), portfolio.empty() ? "" : "110");
            EXPECT_EQ(caixas, c.caixas);
            // Discount and other credits are expected in txtValorDescontoAbatimento and
            // txtValorMoraMultaB. Their counterparts, with the B the other way round, must stay
            // empty, or an amount would appear in two places.
            EXPECT_EQ(Texto(*b, "txtValorDescontoAbatimentoB", s), "");
            EXPECT_EQ(Texto(*b, "txtValorMoraMulta", s), "");
            // The document value is printed in all the rows, even where the other boxes are blank.
            EXPECT_EQ(Texto(*b, "txtValorDocumento", s), "1.234,56");
        }
    }
}

// Without an address the name moves down into the free room and 40 units to the left, and its
// caption moves up. On the payer's receipt the name goes from 61 to 71, its left edge from 48 to 8
// and the caption from 63 to 61. The address label keeps its own top in both cases.
TEST_F(Preenchimento, BeneficiaryAddressMovesTheNameAndItsCaption)
{
    const struct {
        Secao secao;
        bool comEndereco;
        int nome, endereco, esquerda, legenda;
    } casos[] = {
        {R, true, 61, 74, 48, 63}, {F, true, 59, 72, 48, 61}, {C, true, 63, 76, 48, 65},
        {R, false, 71, 74, 8, 61}, {F, false, 68, 72, 8, 59}, {C, false, 72, 76, 8, 61},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(int(c.secao)) + (c.comEndereco ? " with" : " without"));
        auto t = Completo("341");
        t->Cedente.EnderecoCedente = c.comEndereco ? "Rodovia BR-163, 1200 - Campo Grande/MS" : "";
        const auto b = t->CriarBoleto();
        const auto* nome = b->Item("txtNomeCedente", c.secao);
        const auto* endereco = b->Item<report::Label>("txtEnderecoCedente", c.secao);
        EXPECT_EQ(nome->Top, c.nome);
        EXPECT_EQ(nome->Left, c.esquerda);
        EXPECT_EQ(endereco->Top, c.endereco);
        EXPECT_EQ(b->Item("lblBeneficiario", c.secao)->Top, c.legenda);
        EXPECT_EQ(endereco->Enabled, c.comEndereco);
        EXPECT_EQ(endereco->Caption, t->Cedente.EnderecoCedente);
        // Position 0 is the back of the band. The check works both ways: a hidden address must be
        // there and a shown one must not.
        EXPECT_EQ(Posicao(b->Banda(c.secao), endereco) == 0, !c.comEndereco) << "sent to the back when hidden";
    }
}

TEST_F(Preenchimento, PayerAndGuarantorDocuments)
{
    const struct {
        TTipoInscricao tipo;
        const char* numero;
        const char* documento;
    } casos[] = {
        {tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
        {tiPessoaJuridica, "12345678000195", "CNPJ: 12.345.678/0001-95"},
        {tiOutro, "EX-4711", "EX-4711"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        auto t = Completo("341");
        // Payer and guarantor get the same type and number, so one expected text serves both
        // lines.
        t->Sacado.TipoInscricao = c.tipo;
        t->Sacado.NumeroCPFCGC = c.numero;
        // The guarantor's document follows its own person type too, a CPF printed as a CPF.
        t->SacadoAvalista.Nome = "Maria Avalista";
        t->SacadoAvalista.TipoInscricao = c.tipo;
        t->SacadoAvalista.NumeroCPFCGC = c.numero;
        const auto b = t->CriarBoleto();
        for (Secao s : {R, F, C}) EXPECT_EQ(Texto(*b, "txtSacadoCPFCGC", s), c.documento);
        for (Secao s : {R, C}) {
            EXPECT_EQ(Texto(*b, "txtSacadoAvalistaCPFCGC", s), c.documento);
            EXPECT_EQ(Texto(*b, "txtSacadoAvalistaNome", s), "MARIA AVALISTA");
            EXPECT_EQ(Texto(*b, "lblSacadoAvalista", s), "Sacador / Avalista ");
        }
        // Item gives a null pointer for a component the section does not have, so sections without
        // a guarantor are left out of the loop above.
        EXPECT_EQ(b->Item("txtSacadoAvalistaNome", F), nullptr) << "the registration sheet has no guarantor";
    }

    // The guarantor's number by its count of digits, whatever its type; other counts by the type.
    // The payer's line stays with the type.
    const struct {
        // Fourteen digits make a CNPJ and eleven a CPF for the guarantor, with or without
        // punctuation. The payer's mask follows the type even when the count is wrong:
        // 11444777000161 as a person prints 114.447.770-00161, the surplus digits at the end. Nine
        // digits in a CNPJ mask fill it from the right and leave blanks on the left.
        TTipoInscricao tipo;
        const char* numero;
        const char* avalista;
        const char* pagador; // nullptr: not looked at
    } porDigitos[] = {
        {tiPessoaFisica, "11444777000161", "CNPJ: 11.444.777/0001-61", "CPF: 114.447.770-00161"},
        {tiPessoaFisica, "11.444.777/0001-61", "CNPJ: 11.444.777/0001-61", nullptr},
        {tiOutro, "11444777000161", "CNPJ: 11.444.777/0001-61", "11444777000161"},
        {tiPessoaJuridica, "12345678909", "CPF: 123.456.789-09", nullptr},
        {tiPessoaJuridica, "123.456.789-09", "CPF: 123.456.789-09", nullptr},
        {tiPessoaJuridica, "123456789", "CNPJ:   .   .123/4567-89", "CNPJ:   .   .123/4567-89"},
        {tiOutro, "EX-4711", "EX-4711", "EX-4711"},
    };
    for (const auto& c : porDigitos) {
        SCOPED_TRACE(c.numero);
        auto t = Completo("341");
        t->SacadoAvalista.Nome = "Maria Avalista";
        t->SacadoAvalista.TipoInscricao = c.tipo;
        t->SacadoAvalista.NumeroCPFCGC = c.numero;
        t->Sacado.TipoInscricao = c.tipo;
        t->Sacado.NumeroCPFCGC = c.numero;
        const auto b = t->CriarBoleto();
        for (Secao s : {R, C}) EXPECT_EQ(Texto(*b, "txtSacadoAvalistaCPFCGC", s), c.avalista);
        if (!c.pagador) continue;
        for (Secao s : {R, F, C}) EXPECT_EQ(Texto(*b, "txtSacadoCPFCGC", s), c.pagador);
    }

    // The title as Completo builds it shows no guarantor, and then the caption must be blank too,
    // not just the name and the document.
    const auto b = Completo("341")->CriarBoleto();
    for (Secao s : {R, C})
        for (const char* componente : {"lblSacadoAvalista", "txtSacadoAvalistaNome", "txtSacadoAvalistaCPFCGC"})
            EXPECT_EQ(Texto(*b, componente, s), "") << componente;
}

// The delivery receipt and the registration sheet are switched separately, while the payer's
// receipt and the compensation slip are always on. One optional section still fits on the first
// page; both together need a second.
TEST_F(Preenchimento, SectionSwitches)
{
    const struct {
        TImprimeComprovanteEntrega entrega;
        TImprimeFichaRegistro ficha;
        int paginas;
    } casos[] = {{aNao, tNao, 1}, {aSim, tNao, 1}, {aNao, tSim, 1}, {aSim, tSim, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.entrega) + std::to_string(c.ficha));
        auto t = slip::Titulo("341");
        t->ImprimeComprovanteEntrega = c.entrega;
        t->ImprimeFichaRegistro = c.ficha;
        const auto b = t->CriarBoleto();
        EXPECT_EQ(b->Banda(E).Enabled, c.entrega == aSim);
        EXPECT_EQ(b->Banda(F).Enabled, c.ficha == tSim);
        EXPECT_TRUE(b->Banda(R).Enabled && b->Banda(C).Enabled);
        // A section left out is not filled.
        EXPECT_EQ(Texto(*b, "txtValorDocumento", E).empty(), c.entrega == aNao);
        EXPECT_EQ(Texto(*b, "txtValorDocumento", F).empty(), c.ficha == tNao);
        // The pages are laid out here, so PageCount is read only afterwards.
        b->Prepare();
        EXPECT_EQ(b->PageCount(), c.paginas);
    }
}

// The code needs both the switch and a payload; with either missing the image is disabled and
// holds no picture. When it is shown, the instructions make room for it: the memo narrows from 502
// to 368 and its font drops from 7 to 6.
TEST_F(Preenchimento, PixQrCodeBox)
{
    const struct {
        int gerar;
        std::string qr;
        bool visivel;
        int largura, fonte;
    } casos[] = {
        {1, slip::kBRCode, true, 368, 6},
        {1, "", false, 502, 7},
        {0, slip::kBRCode, false, 502, 7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.gerar) + " " + c.qr);
        auto t = Completo("341");
        t->EmissaoQrCode.Gerar = c.gerar;
        t->QRCodePix.QrCode = c.qr;
        const auto b = t->CriarBoleto();
        for (Secao s : {R, F, C}) {
            const auto* img = b->Item<report::Image>("ImgQRCode", s);
            const auto* memo = b->Item<report::Memo>("txtInstrucoes", s);
            EXPECT_EQ(img->Enabled, c.visivel);
            EXPECT_EQ(!img->Picture.isNull(), c.visivel);
            EXPECT_EQ(memo->Width, c.largura);
            EXPECT_EQ(memo->Font.Size, c.fonte);
        }
        EXPECT_EQ(b->Item("ImgQRCode", E), nullptr);
        // Only a shown code has a picture to scan, and one section is decoded in place of all
        // three.
        if (c.visivel) {
            // The payload alone: no byte-order mark before "000201".
            EXPECT_EQ(LerFigura(b->Item<report::Image>("ImgQRCode", C)->Picture, true), c.qr + "\n");
        }
    }
}

// Only "1" puts the digitable line on the payer's receipt, together with the title "Recibo
// Pagador". Otherwise lblReciboSacado takes over as title, and the other label is both disabled
// and emptied. The two titles are never enabled together.
TEST_F(Preenchimento, PayersReceiptTitle)
{
    const struct {
        const char* recibo;
        bool linha;
    } casos[] = {{"1", true}, {"0", false}, {"", false}};
    for (const auto& c : casos) {
        auto t = Completo("341");
        t->Cedente.LinhaDigitavelRecibPagador = c.recibo;
        // Taken from the title's own bar code, so the test needs no fixed line and still catches a
        // slip that prints a different one.
        const std::string linha = t->CodigoBarra().LinhaDigitavel();
        const auto b = t->CriarBoleto();
        EXPECT_EQ(Texto(*b, "txtLinhaDigitavel", R), c.linha ? linha : "");
        EXPECT_EQ(b->Item("txtLinhaDigitavel", R)->Enabled, c.linha);
        EXPECT_EQ(b->Item("lblReciboPagador", R)->Enabled, c.linha);
        EXPECT_EQ(Texto(*b, "lblReciboPagador", R), c.linha ? "Recibo Pagador" : "");
        EXPECT_EQ(b->Item("lblReciboSacado", R)->Enabled, !c.linha);
        EXPECT_EQ(Texto(*b, "txtLinhaDigitavel", C), linha) << "the compensation slip always has it";
        EXPECT_EQ(LerFigura(b->Item<report::Image>("imgCodigoBarras", C)->Picture, false),
                  t->CodigoBarra().Codigo + "\n");
    }
}

// Blank and all-zero numbers give the same message, with the number as typed between the
// parentheses. Both ways in are tested, CriarBoleto and PreencherBoleto.
TEST_F(Preenchimento, NossoNumeroIsCheckedBeforeAnythingIsFilled)
{
    const struct {
        const char* nosso;
        const char* mensagem;
    } casos[] = {{"", "Nosso Número em branco ou Inválido ()!"},
                 {"0000", "Nosso Número em branco ou Inválido (0000)!"},
                 {"0", "Nosso Número em branco ou Inválido (0)!"}};
    for (const auto& c : casos) {
        auto t = slip::Titulo("341");
        t->NossoNumero = c.nosso;
        EXPECT_EQ(Mensagem([&] { t->CriarBoleto(); }), c.mensagem);
        // The slip is built here by the test because CriarBoleto throws and returns nothing to
        // look at. After the failed fill its fields and title can be checked for being still
        // empty.
        TBoleto b;
        EXPECT_EQ(Mensagem([&] { t->PreencherBoleto(b); }), c.mensagem);
        EXPECT_EQ(Texto(b, "txtNumeroDocumento", R), "") << "nothing filled";
        EXPECT_EQ(b.ReportTitle, "");
    }
    auto t = slip::Titulo("341");
    // Letters in the number end in a conversion error instead of the message for blank or zero
    // numbers.
    t->NossoNumero = "12A4";
    EXPECT_THROW(t->CriarBoleto(), rtl::EConvertError);
}

TEST_F(Preenchimento, BankFormattingRunsOnTheDefaultsAndIsPrintedEverywhere)
{
    // A bank whose formatting records what it is given and changes all five texts.
    BankClass cls = ScopedBank::Simple("900", std::string(25, '1'));
    // The formatting function below holds a reference to this vector, so it must outlive the
    // bank's use in CriarBoleto.
    std::vector<std::string> recebidos;
    cls.Publish<FormatarBoletoFn>("FormatarBoleto", [&](const TqvTitulo&, std::string& a, std::string& n,
                                                        std::string& c, std::string& e, std::string& u) {
        // The five texts are copied before they are overwritten, because they are passed by
        // reference and serve as both input and output.
        recebidos = {a, n, c, e, u};
        a = "AG/CED";
        // Built on the incoming text to show that the default reaches the bank: "123-0" goes in
        // and "NN-123-0" is printed.
        n = "NN-" + n;
        c = "CT";
        e = "ES";
        u = "USO";
    });
    // The function has to be published before this line, since the class is moved from here on.
    ScopedBank banco(std::move(cls));
    auto t = Completo("900");
    t->NossoNumero = "123";
    // Makes the default number carry its check digit, "123-0". Bank 901 below does not set it and
    // gets the bare "12345678".
    t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    t->Cedente.ContaBancaria.CIP = "CIP9";
    const auto b = t->CriarBoleto();
    EXPECT_EQ(recebidos, (std::vector<std::string>{"0057/12345", "123-0", "110", "", ""}));
    EXPECT_EQ(b->ReportTitle, " Cobrança - NF10  Banco de Teste - Sacado: José da Silva");
    for (Secao s : kSecoes) {
        EXPECT_EQ(Texto(*b, "txtAgenciaCodigoCedente", s), "AG/CED");
        EXPECT_EQ(Texto(*b, "txtNossoNumero", s), "NN-123-0");
    }
    for (Secao s : {R, F, C}) {
        EXPECT_EQ(Texto(*b, "txtCodigoBaixa", s), "NN-123-0");
        EXPECT_EQ(Texto(*b, "txtCarteira", s), "CT");
        EXPECT_EQ(Texto(*b, "txtEspecieDocumento", s), "ES");
        EXPECT_EQ(Texto(*b, "txtUsoBanco", s), "USO");
        // CIP is not among the five texts given to the bank, so it must arrive unchanged from the
        // account.
        EXPECT_EQ(Texto(*b, "txtCIP", s), "CIP9");
    }

    // Without the operation the defaults stand; bank 399's agency text is the code alone.
    ScopedBank semFormatacao(ScopedBank::Simple("901", std::string(25, '2')));
    auto sem = Completo("901");
    const auto b2 = sem->CriarBoleto();
    EXPECT_EQ(Texto(*b2, "txtAgenciaCodigoCedente", R), "0057/12345");
    EXPECT_EQ(Texto(*b2, "txtNossoNumero", C), "12345678");
    EXPECT_EQ(Texto(*b2, "txtEspecieDocumento", F), "");

    // Has to be in place before the slip is created, since it records the texts bank 399's
    // formatting is given during the fill.
    FormatacaoGravada hsbc("399");
    Completo("399")->CriarBoleto();
    // Stops the test before the first element is read if the formatting was never called.
    ASSERT_FALSE(hsbc.recebidos.empty());
    EXPECT_EQ(hsbc.recebidos[0], "12345");

    // Without a class the formatting is skipped and the bank's name stops the fill.
    auto nenhum = Completo("902");
    EXPECT_EQ(Mensagem([&] { nenhum->CriarBoleto(); }), "O banco 902 não está disponível");
}

TEST_F(Preenchimento, TheBanksOwnFormattingIsPrinted)
{
    // A null address means the bank publishes no formatting operation, and the test is then
    // skipped instead of failing.
    if (!GetClass("TqvBanco341")->MethodAddress<FormatarBoletoFn>("FormatarBoleto"))
        GTEST_SKIP() << "the banks do not format their slip texts yet";
    auto t = Completo("341");
    t->Cedente.ContaBancaria.CodigoAgencia = "57";
    // The blanks around the value must be trimmed, as "12" is expected. The agency "57" set above
    // is likewise padded to "0057".
    t->Cedente.ContaBancaria.UsoBanco = " 12 ";
    const auto b = t->CriarBoleto();
    Conferir(*b, {{STodas, "txtAgenciaCodigoCedente", "0057/12345-7"},
                  {STodas, "txtNossoNumero", "110/12345678-8"},
                  {SRFC, "txtCodigoBaixa", "110/12345678-8"},
                  {SRFC, "txtCarteira", "110"},
                  {SRFC, "txtEspecieDocumento", "DM"},
                  {SRFC, "txtUsoBanco", "12"}});

    // Bank 399 empties the kind; the slip prints its own.
    Conferir(*Completo("399")->CriarBoleto(), {{SRFC, "txtEspecieDocumento", "PD"}});

    // Bank 104's layout hands the bank its defaults and prints what comes back.
    auto caixa = Completo("104");
    // Bank 104 pads the account 12345 to six digits and the nosso número 12345678 to seventeen.
    // Its check digit is asked of the same title, which is why the title is kept in a variable.
    const auto b104 = caixa->CriarBoleto();
    Conferir(*b104, {{STodas, "txtAgenciaCodigoCedente", "0057/012345-7"},
                     {STodas, "txtNossoNumero", "00000000012345678-" + caixa->CalcularDigitoNossoNumero()},
                     {SRFC, "txtCarteira", "11"},
                     {SRFC, "txtEspecieDocumento", "DM"}});
}

} // namespace
