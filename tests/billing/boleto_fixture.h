#pragma once
// Slips for the printed-slip tests: a sample slip per bank, the layouts filled and looked
// into by component name, and the scanner that reads bar codes and QR symbols back.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <string>

#include "billing/bankregistry.h"
#include "billing/banks/banks.h"
#include "billing/boleto.h"
#include "billing/cobranca.h"
#include "qt_test_env.h"
#include "rtl/datetime.h"
#include "testbank.h"

namespace slip {

// A registered slip of the bank, due 2024-04-05 for 1,234.56, to an individual payer.
inline std::unique_ptr<billing::TqvTitulo> Titulo(const std::string& banco)
{
    auto t = std::make_unique<billing::TqvTitulo>();
    billing::TqvCedente& c = t->Cedente;
    c.Nome = "Frigorífico Boi Gordo Ltda";
    c.RazaoSocial = "Frigorífico Boi Gordo Ltda";
    c.TipoInscricao = billing::tiPessoaJuridica;
    c.NumeroCPFCGC = "12345678000195";
    c.CodigoCedente = "12345";
    c.DigitoCodigoCedente = "7";
    c.CodigoConvenio = "1234567";
    c.Endereco.Rua = "Rodovia BR-163";
    c.Endereco.Numero = "1200";
    c.Endereco.Bairro = "Distrito Industrial";
    c.Endereco.Cidade = "Campo Grande";
    c.Endereco.Estado = "MS";
    c.Endereco.CEP = "79108000";
    billing::TqvContaBancaria& conta = c.ContaBancaria;
    conta.Banco.SetCodigo(banco);
    conta.CodigoAgencia = "0057";
    conta.DigitoAgencia = "1";
    conta.NumeroConta = "12345";
    conta.DigitoConta = "6";
    conta.PostoAgencia = "05";
    t->NossoNumero = "12345678";
    t->Carteira = "110";
    t->NumeroDocumento = "NF10";
    t->EspecieDocumento = billing::edDuplicataMercantil;
    t->DataDocumento = rtl::EncodeDate(2024, 3, 1);
    t->DataVencimento = rtl::EncodeDate(2024, 4, 5);
    t->ValorDocumento = rtl::Currency::fromRaw(12345600);
    t->Instrucoes.Add("Não receber após 30 dias do vencimento.");
    billing::TqvPessoa& s = t->Sacado;
    s.Nome = "José da Silva";
    s.TipoInscricao = billing::tiPessoaFisica;
    s.NumeroCPFCGC = "12345678909";
    s.Endereco.Rua = "Rua das Flores";
    s.Endereco.Numero = "100";
    s.Endereco.Complemento = "Sala 2";
    s.Endereco.Bairro = "Centro";
    s.Endereco.Cidade = "Dourados";
    s.Endereco.Estado = "MS";
    s.Endereco.CEP = "79800000";
    return t;
}

// A BR Code of a dynamic PIX charge, with its CRC.
inline const std::string kBRCode =
    "00020101021226840014br.gov.bcb.pix2562pix.exemplo.com.br/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca255204"
    "0000530398654071234.565802BR5921FRIGORIFICO BOI GORDO6012CAMPO GRANDE62070503***630406A0";

// Base fixture: the banks registered, the clock at 2024-03-05 14:30:15.
class BoletoTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        billing::banks::RegisterBankModules();
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15); });
    }
    void TearDown() override
    {
        rtl::SetClock({});
        UiTest::TearDown();
    }
};

// The caption of a label of a section ("(missing)" when the layout lacks it).
inline std::string Texto(const billing::TLayoutBoleto& b, const std::string& base, billing::Secao s)
{
    const auto* l = b.Item<report::Label>(base, s);
    return l ? l->Caption : std::string("(missing)");
}

// What zbarimg reads in an image file (symbologies as zbarimg's -S options), one symbol a line.
inline std::string Ler(const std::string& arquivo, const QStringList& opcoes = {})
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty()) return "(zbarimg missing)";
    QProcess proc;
    QStringList args = {"--raw", "-q"};
    args += opcoes;
    args << QString::fromStdString(arquivo);
    proc.start(zbarimg, args);
    proc.waitForFinished(60000);
    return proc.readAllStandardOutput().toStdString();
}

inline std::string LerBarras(const std::string& arquivo) { return Ler(arquivo, {"-Sdisable", "-Si25.enable"}); }
inline std::string LerQr(const std::string& arquivo) { return Ler(arquivo, {"-Sdisable", "-Sqrcode.enable"}); }

constexpr billing::Secao E = billing::Secao::Entrega, R = billing::Secao::Recibo, F = billing::Secao::Ficha,
                         C = billing::Secao::Compensacao;

// All four sections printed.
inline std::unique_ptr<billing::TqvTitulo> Completo(const std::string& banco)
{
    auto t = Titulo(banco);
    t->ImprimeComprovanteEntrega = billing::aSim;
    t->ImprimeFichaRegistro = billing::tSim;
    return t;
}

// The key of the logo whose picture shows in the section, "-" when none.
inline std::string LogoVisivel(const billing::TLayoutBoleto& b, billing::Secao s)
{
    std::string r = "-";
    for (auto [logo, img] : b.Logos(s))
        if (!img->Picture.isNull()) r = logo->chave;
    return r;
}

inline int Posicao(const report::Band& banda, const report::Element* e)
{
    const auto& els = banda.Elements();
    for (size_t i = 0; i < els.size(); ++i)
        if (els[i].get() == e) return int(i);
    return -1;
}

// Whether the section's visible logo lies in front of its bank-name label.
inline bool LogoNaFrente(const billing::TLayoutBoleto& b, billing::Secao s)
{
    for (auto [logo, img] : b.Logos(s))
        if (!img->Picture.isNull()) return Posicao(b.Banda(s), img) > Posicao(b.Banda(s), b.Item("txtNomeBanco", s));
    return false;
}

// An expected text of a component in the sections of a mask ("(missing)": the layout has none).
struct Esperado {
    unsigned secoes;
    const char* componente;
    std::string texto;
};

inline void Conferir(const billing::TLayoutBoleto& b, const std::vector<Esperado>& tabela)
{
    for (const Esperado& e : tabela)
        for (billing::Secao s : billing::kSecoes)
            if (e.secoes & billing::Bit(s)) {
                EXPECT_EQ(Texto(b, e.componente, s), e.texto) << e.componente << " " << int(s);
            }
}

// Replaces a bank's FormatarBoleto for one test by one that records the five texts it is
// given and then runs the bank's own, when the bank has one.
class FormatacaoGravada {
public:
    explicit FormatacaoGravada(const std::string& banco)
    {
        billing::BankClass cls = *billing::GetClass("TqvBanco" + banco);
        const auto* original = cls.MethodAddress<billing::FormatarBoletoFn>("FormatarBoleto");
        std::function<billing::FormatarBoletoFn> proprio =
            original ? *original : std::function<billing::FormatarBoletoFn>();
        cls.Publish<billing::FormatarBoletoFn>(
            "FormatarBoleto", [this, proprio](const billing::TqvTitulo& t, std::string& a, std::string& n,
                                              std::string& c, std::string& e, std::string& u) {
                recebidos = {a, n, c, e, u};
                if (proprio) proprio(t, a, n, c, e, u);
            });
        escopo_ = std::make_unique<ScopedBank>(std::move(cls));
    }
    std::vector<std::string> recebidos;

private:
    std::unique_ptr<ScopedBank> escopo_;
};

} // namespace slip
