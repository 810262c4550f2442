#pragma once
// Slips for the printed-slip tests: a sample slip per bank, the layouts filled and looked
// into by component name, and the scanner that reads bar codes and QR symbols back.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <string>

#include "billing/banks/banks.h"
#include "billing/boleto.h"
#include "billing/cobranca.h"
#include "qt_test_env.h"
#include "rtl/datetime.h"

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

} // namespace slip
