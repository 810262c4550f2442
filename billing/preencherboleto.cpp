// Filling a slip layout from the slip. The general fill is a sequence of steps; the special
// layouts override the steps where their rules differ.
#include <QFontMetrics>
#include <QFontMetricsF>

#include <optional>

#include "bankregistry.h"
#include "boleto.h"
#include "cobranca.h"
#include "qrcode.h"
#include "routines.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/strings.h"

namespace billing {

namespace {

// Used for each date on the slip, and inside the instruction texts too, so a caller that builds a
// sentence must test for zero first or the sentence ends without its date.
std::string Data(rtl::TDateTime d)
{
    // A date that was never set prints as an empty box, not as 30/12/1899.
    return d == 0 ? std::string() : rtl::FormatDateTime("dd/mm/yyyy", d);
}

std::string Valor(rtl::Currency v) { return rtl::FormatFloat("#,##0.00", v.toDouble()); }
std::string Quantia(rtl::Currency v) { return rtl::FormatFloat("R$ #,##0.00", v.toDouble()); }
// Zero and negative amounts both give an empty box, so an amount that was not informed does not
// print as 0,00.
std::string ValorPositivo(rtl::Currency v) { return v > rtl::Currency() ? Valor(v) : std::string(); }

// The prefix is added before any look at the number, so an empty number still prints "CPF: ".
std::string Cpf(const std::string& numero) { return "CPF: " + AplicarMascara("!000\\.000\\.000\\-00;0; ", numero); }
std::string Cnpj(const std::string& numero)
{
    return "CNPJ: " + AplicarMascara("!00\\.000\\.000\\/0000\\-00;0; ", numero);
}

// A CPF as a CPF, a CNPJ as a CNPJ, anything else as typed, by the person type.
std::string DocumentoPessoa(const TqvPessoa& p)
{
    // The person type alone decides, not the count of digits. Whatever is neither of the two known
    // types leaves the switch and prints with no prefix and no mask.
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        return Cpf(p.NumeroCPFCGC);
    case tiPessoaJuridica:
        return Cnpj(p.NumeroCPFCGC);
    case tiOutro:
        break;
    }
    return p.NumeroCPFCGC;
}

// The guarantor's type is often left at its default: its number tells by its count of digits,
// and the type only for other counts.
std::string DocumentoAvalista(const TqvPessoa& p)
{
    // Punctuation is dropped before counting: "123.456.789-01" has 14 characters but 11 digits, so
    // it is formatted as a CPF and not as a CNPJ.
    const std::string digitos = rtl::OnlyDigits(p.NumeroCPFCGC);
    if (digitos.size() == 11) return Cpf(digitos);
    if (digitos.size() == 14) return Cnpj(digitos);
    // The person goes on whole, so a number of another length is handled with its punctuation as
    // typed, not as the bare digits.
    return DocumentoPessoa(p);
}

// A memo shows whole lines only: its height cut to the lines its font fits in it, so that the
// last one is never drawn cut through (the lines past it do not print).
void LinhasInteiras(report::Memo& memo)
{
    // The measure depends on the memo's font and width, so both must have their final values
    // before this is called.
    const QFontMetrics fm(report::ReportFont(memo.Font.Name, memo.Font.Size, memo.Font.Bold));
    // Measures real text instead of multiplying a line height, so the spacing between lines counts
    // as it will when drawn. The rectangle is about a million units high so that it does not limit
    // the result, and at least one wide so that it stays valid.
    const auto altura = [&](int linhas) {
        const QString texto = QString("X\n").repeated(linhas - 1) + "X";
        return fm
            .boundingRect(QRect(0, 0, std::max(1, memo.Width), 1 << 20), int(Qt::AlignTop | Qt::TextWordWrap), texto)
            .height();
    };
    // Counting starts at one, so a memo lower than a single line still keeps that line. With lines
    // of 10 and a height of 35, the count stops at 3, since 40 would not fit, and the memo becomes
    // 30 high.
    int linhas = 1;
    while (altura(linhas + 1) <= memo.Height) ++linhas;
    // The minimum matters for the memo lower than one line: its height stays as it is instead of
    // growing over what lies below.
    memo.Height = std::min(memo.Height, altura(linhas));
}

// Threshold conversion turns each pixel plainly black or white. A dithering pattern would scatter
// dots along the edges of the bars and make them hard to scan.
QImage Monocromatica(const QImage& img) { return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither); }

// The general fill of a slip layout. Executar fixes the order of the steps and the virtual methods
// supply their content, so a special layout changes a rule by overriding one step. The texts
// shared by the sections are worked out once, kept in the fields below, and then written to each
// enabled section.
class Preenchimento {
public:
    // Both are kept by reference: the slip and the layout must outlive this object.
    Preenchimento(TqvTitulo& titulo, TLayoutBoleto& boleto) : t_(titulo), b_(boleto) {}
    virtual ~Preenchimento() = default;

    // The order carries meaning: the shared texts first, then the bank's own formatting of them,
    // then the instructions, the sections and at last the bar code. A step moved ahead of the one
    // that feeds it would print an empty or unformatted text.
    void Executar()
    {
        // MontarInstrucoes only appends, so the list has to start empty or a second run would
        // print the lines twice.
        instrucoes_.clear();
        banco_ = Conta().Banco.Codigo();
        agenciaCodigo_ = AgenciaCodigoCedente();
        // Checked before the printed form is made, because that form may need a check digit
        // calculated from this number. The exception ends the fill before the layout is touched.
        ConferirNossoNumero();
        nossoNumero_ = NossoNumeroImpresso();
        // Starting values for the bank's formatting. The kind of document and the bank-use text
        // have no other source, so they stay empty unless FormatarBoleto supplies them; the CIP is
        // not handed to the bank and prints as the account holds it.
        carteira_ = t_.Carteira;
        especie_.clear();
        usoBanco_.clear();
        cip_ = Conta().CIP;
        FormatarBoleto();
        MontarInstrucoes();
        b_.ReportTitle = TituloRelatorio();
        // Hook for whatever must be known before the first section is written.
        AntesDasSecoes();
        // A disabled section is skipped by the loop below, so its components keep whatever they
        // held. The receipt and the compensation slip are enabled without condition.
        b_.Banda(Secao::Entrega).Enabled = t_.ImprimeComprovanteEntrega == aSim;
        b_.Banda(Secao::Recibo).Enabled = true;
        b_.Banda(Secao::Ficha).Enabled = t_.ImprimeFichaRegistro == tSim;
        b_.Banda(Secao::Compensacao).Enabled = true;
        for (Secao s : kSecoes) {
            if (!b_.Banda(s).Enabled) continue;
            // The header must come before the fields: it sets the width and font size of the
            // instructions memo, and Campos then cuts the memo's height by them.
            Cabecalho(s);
            Campos(s);
        }
        CodigoBarras();
    }

protected:
    const TqvContaBancaria& Conta() const { return t_.Cedente.ContaBancaria; }
    const std::string& Correspondente() const { return Conta().BancoCorrespondente; }
    std::string NomeBanco() const { return Conta().Banco.Nome(); }
    std::string CodigoEDigito() const { return Conta().Banco.Codigo() + "-" + Conta().Banco.Digito(); }
    std::string AgenciaBarraCodigo() const { return Conta().CodigoAgencia + "/" + t_.Cedente.CodigoCedente; }

    // The bar code of the slip, read once per fill.
    const TqvCobCodBar& Barra()
    {
        // Kept for the whole life of the object, so the receipt and the compensation slip show the
        // same digitable line without a second calculation.
        if (!barra_) barra_ = t_.CodigoBarra();
        return *barra_;
    }

    // Null when the section has no such label; callers that use the result directly must test it.
    report::Label* Rotulo(std::string_view base, Secao s) const { return b_.Item<report::Label>(base, s); }
    // Components a layout lacks are left alone: the layouts differ in what they hold.
    void Texto(std::string_view base, Secao s, const std::string& texto) const
    {
        if (report::Label* l = Rotulo(base, s)) l->Caption = texto;
    }
    void Mostrar(std::string_view base, Secao s, bool visivel) const
    {
        // Looks the element up without a type, so it serves labels and images alike.
        if (report::Element* e = b_.Item(base, s)) e->Enabled = visivel;
    }
    void Frente(report::Element* e) const
    {
        // Accepts null, so a lookup can be passed straight in. The drawing order changes only
        // within the element's own band.
        if (e) e->ParentBand().BringToFront(*e);
    }
    void Fundo(report::Element* e) const
    {
        if (e) e->ParentBand().SendToBack(*e);
    }

    // ---- before the sections

    virtual std::string AgenciaCodigoCedente() const
    {
        // Agency 1234 and code 56789 print as "1234/56789"; for bank 399 the code stands alone.
        return banco_ == "399" ? t_.Cedente.CodigoCedente : AgenciaBarraCodigo();
    }

    void ConferirNossoNumero() const
    {
        // The empty test comes first, so an empty text never reaches the conversion. Comparing as
        // a number also refuses a text of zeros such as "000".
        if (t_.NossoNumero.empty() || rtl::StrToFloat(t_.NossoNumero) == 0)
            throw rtl::Exception("Nosso Número em branco ou Inválido (" + t_.NossoNumero + ")!");
    }

    virtual std::string NossoNumeroImpresso() const
    {
        // With the account's flag at 1, number 12345 and check digit 7 print as "12345-7". This
        // form, digit included, is what the bank's formatting receives and what the sections show.
        if (Conta().ImprimirDigitoBoleto == 1) return t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero();
        return t_.NossoNumero;
    }

    void FormatarBoleto()
    {
        // Here the bank's own rules meet the prepared texts, which is why all of them need their
        // starting values by now. The bank code is normalised before the lookup, while banco_
        // itself stays as registered for the comparisons elsewhere.
        TryCallBankOperation<FormatarBoletoFn>(NormalizarCodigoBanco(banco_), "FormatarBoleto", t_, agenciaCodigo_,
                                               nossoNumero_, carteira_, especie_, usoBanco_);
    }

    void InstrucoesDoTitulo()
    {
        for (const std::string& l : t_.Instrucoes.Lines()) instrucoes_.push_back(l);
    }

    void InstrucoesGeradas()
    {
        // The flag governs the generated lines only; the instructions typed in the slip are added
        // by InstrucoesDoTitulo regardless of it.
        if (t_.GeraObsevacaoPadraoVariaveis != 1) return;
        const rtl::Currency zero;
        if (t_.DataProtesto != 0) instrucoes_.push_back("Protestar em " + Data(t_.DataProtesto));
        // Compared with zero by inequality, unlike ValorPositivo, so a negative amount would also
        // produce its line. A rebate without a date of its own is valid until the due date.
        if (t_.ValorAbatimento != zero)
            instrucoes_.push_back("Conceder abatimento de " + Quantia(t_.ValorAbatimento) + " para pagamento até " +
                                  Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento));
        if (t_.ValorDesconto != zero) {
            std::string l = "Conceder desconto de " + Quantia(t_.ValorDesconto);
            // Without a date the sentence simply ends after the amount; there is no fallback to
            // the due date as there is for the rebate.
            if (t_.DataDesconto != 0) l += " para pagamento até " + Data(t_.DataDesconto);
            instrucoes_.push_back(l);
        }
        if (t_.ValorMoraJuros != zero) {
            std::string l = "Cobrar juros de " + Quantia(t_.ValorMoraJuros) + " por dia de atraso";
            // Here the date is the first day that interest runs, not a limit as in the rebate and
            // the discount.
            if (t_.DataMoraJuros != 0) l += " para pagamento a partir de " + Data(t_.DataMoraJuros);
            instrucoes_.push_back(l);
        }
    }

    // Fiduciary assignment of the slip to correspondent bank 320.
    void InstrucoesCessao(bool comAviso)
    {
        if (Correspondente() != "320") return;
        const TqvCedente& c = t_.Cedente;
        // The warning is optional, but the assignor's name and address follow in either case: the
        // layout without registration asks for those two lines alone.
        if (comAviso) instrucoes_.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
        instrucoes_.push_back(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
        const TqvEndereco& e = c.Endereco;
        instrucoes_.push_back(e.Rua + ", " + e.Numero + " - " + e.CEP.str() + " " + e.Bairro + " " + e.Cidade + " " +
                              e.Estado.str());
    }

    virtual void MontarInstrucoes()
    {
        // Bank 329 puts the slip's own instructions ahead of the generated ones, the others after
        // them. The order matters beyond looks: the memo is cut to whole lines, so when the text
        // is too long the last lines are the ones lost.
        if (banco_ == "329") InstrucoesDoTitulo();
        InstrucoesGeradas();
        if (banco_ != "329") InstrucoesDoTitulo();
        InstrucoesCessao(true);
    }

    virtual std::string TituloRelatorio() const
    {
        return " Cobrança - " + t_.NumeroDocumento + "  " + NomeBanco() + " - Sacado: " + t_.Sacado.Nome;
    }

    virtual void AntesDasSecoes() {}

    // ---- header of a section

    void Cabecalho(Secao s)
    {
        // Written before Logotipos, which may clear the name where a logo takes its place or put
        // another text there.
        Texto("txtNomeBanco", s, NomeBanco());
        Logotipos(s);
        // No value means that the layout's own caption stays; an empty string would erase it.
        if (const std::optional<std::string> legenda = LegendaLocalPagamento(s))
            Texto("lblLocalPagamento", s, *legenda);
        Texto("txtCodigoBanco", s, RotuloCodigoBanco(s));
        if (s == Secao::Recibo) TituloRecibo();
        if (s != Secao::Entrega) QrCode(s);
    }

    void PorLogo(Secao s, const std::string& chave, bool naFrente)
    {
        // The search does not stop at the first match, so logos that share a key all receive their
        // picture.
        for (auto [logo, img] : b_.Logos(s))
            if (logo->chave == chave) {
                img->Picture = b_.Figura(*logo);
                if (naFrente) Frente(img);
            }
    }

    // Chooses between a logo and the bank's name in writing. It relies on Cabecalho having just
    // written the name, since some branches leave that caption as it is.
    virtual void Logotipos(Secao s)
    {
        report::Label* nome = Rotulo("txtNomeBanco", s);
        // Every logo is emptied first, so no picture from the design or from an earlier fill
        // remains beside the chosen one. This happens even when the section has no name label, and
        // then no logo is drawn.
        for (auto [logo, img] : b_.Logos(s)) img->Picture = QImage();
        if (!nome) return;
        // Back to the usual size before the branches, because two of them change it and a layout
        // filled again would keep the old size.
        nome->Font.Size = 10;
        const auto& logos = LogosPorBanco();
        // The table is consulted first: a bank listed there never reaches the branches below. Its
        // logo replaces the name, while banks 399 and 356 keep the written name along with their
        // logo.
        if (const auto it = logos.find(banco_); it != logos.end()) {
            PorLogo(s, it->second, true);
            nome->Caption.clear();
        } else if (banco_ == "399") {
            PorLogo(s, "", false);
        } else if (banco_ == "356") {
            PorLogo(s, "Real", false);
        } else if (banco_ == "594") {
            // One top position per section, indexed by the section's enumerator: reordering Secao
            // would move the name in the wrong sections.
            static constexpr int kTopo[] = {5, 4, 1, 5};
            nome->Caption = "ASA";
            nome->Font.Size = 19;
            nome->Top = kTopo[static_cast<int>(s)];
            // Tall enough for the larger letters, and still above the section's grid.
            nome->Height = 25;
            Frente(nome);
        } else if (banco_ == "004") {
            nome->Font.Size = 8;
        }
    }

    virtual std::optional<std::string> LegendaLocalPagamento(Secao) const
    {
        if (banco_ == "341") return "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
        if (banco_ == "399") return "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
        if (banco_ == "409") return "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
        if (banco_ == "001" || banco_ == "329") return "Local de Pagamento";
        // The short caption for bank 237 needs one of these two correspondents; with any other it
        // falls through to the general sentence with the bank's name.
        if (banco_ == "237" && (Correspondente() == "229" || Correspondente() == "707")) return "Local de Pagamento";
        return "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + NomeBanco() + ")";
    }

    virtual std::string RotuloCodigoBanco(Secao s) const
    {
        // These labels are fixed texts and do not consult the registered digit. For bank 237 the
        // correspondent decides, so the same bank can print 237-2, 237-4 or its own digit.
        if (banco_ == "237" && Correspondente() == "229") return "237-2";
        if (banco_ == "237" && Correspondente() == "707") return "237-4";
        if (banco_ == "094") return s == Secao::Entrega ? "094-9" : "094-1";
        if (banco_ == "748") return "748-X";
        if (banco_ == "329") return "329-8";
        if (banco_ == "208") return "208-1";
        return CodigoEDigito();
    }

    // The receipt shows either the digitable line with lblReciboPagador or lblReciboSacado alone.
    // Both branches set the visibility of all three, so they do not show on top of each other
    // whatever the layout's initial state.
    virtual void TituloRecibo()
    {
        const Secao r = Secao::Recibo;
        if (t_.Cedente.LinhaDigitavelRecibPagador == "1") {
            Texto("txtLinhaDigitavel", r, Barra().LinhaDigitavel());
            Mostrar("txtLinhaDigitavel", r, true);
            Frente(b_.Item("txtLinhaDigitavel", r));
            Mostrar("lblReciboPagador", r, true);
            Mostrar("lblReciboSacado", r, false);
        } else {
            Texto("txtLinhaDigitavel", r, "");
            Mostrar("txtLinhaDigitavel", r, false);
            Texto("lblReciboPagador", r, "");
            Mostrar("lblReciboPagador", r, false);
            Mostrar("lblReciboSacado", r, true);
            Frente(b_.Item("lblReciboSacado", r));
        }
    }

    virtual void QrCode(Secao s)
    {
        // Both conditions are needed: asking for the code without having its text gives the layout
        // without a QR code, not an error.
        const bool comQr = t_.EmissaoQrCode.Gerar == 1 && !t_.QRCodePix.QrCode.empty();
        if (auto* img = b_.Item<report::Image>("ImgQRCode", s)) {
            img->Enabled = comQr;
            img->Picture = comQr ? FiguraQr() : QImage();
        }
        if (auto* memo = b_.Item<report::Memo>("txtInstrucoes", s)) {
            // The memo gives up 134 units of width, from 502 to 368, to make room for the symbol,
            // and a smaller font makes up for part of the lost space.
            memo->Width = comQr ? 368 : 502;
            memo->Font.Size = comQr ? 6 : 7;
        }
    }

    // The symbol at a whole number of pixels per module, so that stretching it into its box
    // keeps the modules square and sharp.
    const QImage& FiguraQr()
    {
        // Made at the first section that needs it and reused by the others. A failure to encode
        // raises an exception that ends the whole fill.
        if (qr_.isNull()) {
            const QImage img = ImagemQrCode(t_.QRCodePix.QrCode);
            // Division rounded up, so the result is at least 99 pixels wide. An image of 23 pixels
            // gives (99 + 22) / 23 = 5 and becomes 115 wide; one of 120 gives 1 and keeps its
            // size.
            const int escala = std::max(1, (99 + img.width() - 1) / img.width());
            qr_ =
                img.scaled(img.width() * escala, img.height() * escala, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        return qr_;
    }

    // ---- fields of a section

    void Campos(Secao s)
    {
        const TqvPessoa& sacado = t_.Sacado;
        LocalPagamento(s);
        Texto("txtDataVencimento", s, Data(t_.DataVencimento));
        Texto("txtNomeCedente", s, NomeCedente(s));
        // The delivery receipt keeps the name where its design puts it; the position tables have
        // no values for it.
        if (s != Secao::Entrega) EnderecoCedente(s);
        Texto("txtAgenciaCodigoCedente", s, agenciaCodigo_);
        Texto("txtDataDocumento", s, Data(t_.DataDocumento));
        Texto("txtNumeroDocumento", s, t_.NumeroDocumento);
        Texto("txtEspecieDocumento", s, EspecieDocumento(s));
        Texto("txtAceite", s, Aceite(s));
        Texto("txtDataProcessamento", s, DataProcessamento(s));
        Texto("txtNossoNumero", s, nossoNumero_);
        Texto("txtUsoBanco", s, usoBanco_);
        Texto("txtCIP", s, cip_);
        Texto("txtCarteira", s, Carteira());
        Texto("txtEspecieMoeda", s, Moeda());
        // Cleared explicitly so that no sample text of the design prints in these two boxes.
        Texto("txtQuantidadeMoeda", s, "");
        Texto("txtValorMoeda", s, "");
        Texto("txtValorDocumento", s, Valor(t_.ValorDocumento));
        if (s != Secao::Entrega) {
            Texto("lblInstrucoes", s, LegendaInstrucoes(s));
            if (auto* memo = b_.Item<report::Memo>("txtInstrucoes", s)) {
                memo->Lines = instrucoes_;
                LinhasInteiras(*memo);
            }
        }
        // Must follow the writing of txtCarteira, since for slips without amount boxes it clears
        // that field again.
        CaixasValor(s);
        Texto("txtSacadoNome", s, rtl::AnsiUpperCase(sacado.Nome));
        const TqvEndereco& e = sacado.Endereco;
        Texto("txtSacadoRuaNumeroComplemento", s, rtl::AnsiUpperCase(e.Rua + ", " + e.Numero + "   " + e.Complemento));
        Texto("txtSacadoCEPBairroCidadeEstado", s,
              rtl::AnsiUpperCase(AplicarMascara("00000-000;0; ", e.CEP.str()) + "    " + e.Bairro + "    " + e.Cidade +
                                 "    " + e.Estado.str()));
        Texto("txtSacadoCPFCGC", s, DocumentoPessoa(sacado));
        Texto("txtCodigoBaixa", s, CodigoBaixa());
        Avalista(s);
        // Runs after the common fields, so a special layout can add to them or write over them
        // here.
        CamposProprios(s);
    }

    virtual void LocalPagamento(Secao s)
    {
        // Bank 409 prints the place of payment with the letters as typed, the others in capitals.
        Texto("txtLocalPagamento", s, banco_ == "409" ? t_.LocalPagamento : rtl::AnsiUpperCase(t_.LocalPagamento));
        if (s != Secao::Entrega)
            if (report::Label* l = Rotulo("txtLocalPagamento", s)) l->Font.Size = banco_ == "001" ? 7 : 8;
    }

    // The name upper-cased, with the forms of correspondent banks 707 and 637.
    std::string NomeCedenteCorrespondente(Secao s) const
    {
        const TqvCedente& c = t_.Cedente;
        std::string nome = rtl::AnsiUpperCase(c.Nome);
        // The form for 707 applies to all sections, the one for 637 to all but the delivery
        // receipt. Callers can therefore pass Secao::Entrega to leave the CNPJ out whatever the
        // section being filled.
        if (Correspondente() == "707") nome += " / BANCO DAYCOVAL S.A";
        else if (s != Secao::Entrega && Correspondente() == "637" && !c.NumeroCPFCGC.empty())
            return NomeComCnpj(s, nome, c.NumeroCPFCGC);
        return nome;
    }

    // The name, six blanks and the CNPJ on the name's line: when they do not fit, the name gives
    // way, cut at its end, and the CNPJ always shows whole.
    std::string NomeComCnpj(Secao s, const std::string& nome, const std::string& cnpj) const
    {
        const std::string cauda = "      CNPJ: " + cnpj;
        const report::Label* l = Rotulo("txtNomeCedente", s);
        if (!l) return nome + cauda;
        // Measured with the label's current font, so the font must be set before the name is
        // composed.
        const QFontMetricsF fm(report::ReportFont(l->Font.Name, l->Font.Size, l->Font.Bold));
        const QString fim = QString::fromStdString(cauda);
        // Cut as a QString because dropping bytes from the UTF-8 text could split an accented
        // letter.
        QString q = QString::fromStdString(nome);
        while (!q.isEmpty() && fm.horizontalAdvance(q + fim) > l->Width) q.chop(1);
        // Blanks left at the cut are removed, so the gap before the CNPJ stays at six. If even the
        // CNPJ alone is too wide, the loop ends with an empty name and the tail is returned uncut.
        return rtl::TrimRight(q.toStdString()) + cauda;
    }

    virtual std::string NomeCedente(Secao s) const { return NomeCedenteCorrespondente(s); }

    // The beneficiary's address line, and where the name and the caption stand with or without it.
    virtual void EnderecoCedente(Secao s)
    {
        struct Posicao {
            int nome, endereco, esquerda, legenda;
        };
        // Indexed by section, with an unused first row. With an address the name rises and moves
        // right, as in row 1, from top 71 and left 8 to top 61 and left 48, leaving the line below
        // to the address, whose own top is equal in both tables.
        static constexpr Posicao kCom[] = {{}, {61, 74, 48, 63}, {59, 72, 48, 61}, {63, 76, 48, 65}};
        static constexpr Posicao kSem[] = {{}, {71, 74, 8, 61}, {68, 72, 8, 59}, {72, 76, 8, 61}};
        const std::string& endereco = t_.Cedente.EnderecoCedente;
        const Posicao& p = (endereco.empty() ? kSem : kCom)[int(s)];
        PosicionarCedente(s, p.nome, p.endereco, p.esquerda, p.legenda, endereco);
    }

    void PosicionarCedente(Secao s, int nomeTopo, int enderecoTopo, int esquerda, int legendaTopo,
                           const std::string& texto)
    {
        report::Label* endereco = Rotulo("txtEnderecoCedente", s);
        // Without an address label nothing moves: the name and the caption keep the places of a
        // design that never had that line.
        if (!endereco) return;
        endereco->Caption = texto;
        endereco->Enabled = !texto.empty();
        // An empty label is also sent behind the others, so that it cannot cover the name, which
        // takes up its space.
        if (texto.empty()) Fundo(endereco);
        endereco->Top = enderecoTopo;
        if (report::Label* nome = Rotulo("txtNomeCedente", s)) {
            nome->Top = nomeTopo;
            nome->Left = esquerda;
        }
        if (report::Label* legenda = Rotulo("lblBeneficiario", s)) legenda->Top = legendaTopo;
    }

    virtual std::string LegendaInstrucoes(Secao) const
    {
        if (Conta().BoletoResponsabilidade == "S")
            return "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                   "Sacador/Avalista.)";
        return "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)";
    }

    virtual std::string EspecieDocumento(Secao) const { return banco_ == "399" ? "PD" : especie_; }
    virtual std::string Aceite(Secao) const { return t_.AceiteDocumento == adSim ? "S" : "N"; }
    // The day of the fill, not a date stored in the slip: the same slip filled on another day
    // shows another date.
    virtual std::string DataProcessamento(Secao) const { return Data(rtl::Date()); }
    virtual std::string Moeda() const { return banco_ == "399" ? "REAL" : "R$"; }
    // Tested on the value after the bank's formatting, so it is the formatted text that must equal
    // 101.
    virtual std::string Carteira() const { return banco_ == "033" && carteira_ == "101" ? "RCR" : carteira_; }
    virtual bool SemCaixasValor() const { return banco_ == "341" && t_.CobrancaRegistrada == 0; }
    virtual std::string CodigoBaixa() const
    {
        return banco_ == "399" && t_.CobrancaRegistrada == 0 ? std::string() : nossoNumero_;
    }

    void CaixasValor(Secao s)
    {
        Texto("txtValorDescontoAbatimentoB", s, "");
        Texto("txtValorMoraMulta", s, "");
        // Without amount boxes the wallet and the captions of deductions and additions go blank
        // too, so the boxes carry no caption without a value.
        if (SemCaixasValor()) {
            Texto("txtCarteira", s, "");
            Texto("txtValorDescontoAbatimento", s, "");
            Texto("txtValorMoraMultaB", s, "");
            Texto("txtValorCobrado", s, "");
            Texto("lblOutrasDeducoes", s, "");
            Texto("lblOutrosAcrescimos", s, "");
            return;
        }
        Texto("txtValorDescontoAbatimento", s, ValorPositivo(t_.DescontoAbatimento));
        Texto("txtValorMoraMultaB", s, ValorPositivo(t_.ValorOutrosCreditos));
        Texto("txtValorCobrado", s, ValorPositivo(t_.ValorCobrado));
    }

    void Avalista(Secao s)
    {
        const TqvPessoa& a = t_.SacadoAvalista;
        // The name decides: a guarantor with a number but no name is treated as absent, and the
        // caption is cleared along with the two fields.
        if (a.Nome.empty()) {
            Texto("lblSacadoAvalista", s, "");
            Texto("txtSacadoAvalistaNome", s, "");
            Texto("txtSacadoAvalistaCPFCGC", s, "");
            return;
        }
        Texto("txtSacadoAvalistaNome", s, rtl::AnsiUpperCase(a.Nome));
        Texto("txtSacadoAvalistaCPFCGC", s, DocumentoAvalista(a));
    }

    virtual void CamposProprios(Secao) {}

    // ---- last: the compensation slip's digitable line and bar code

    virtual void CodigoBarras()
    {
        // Works on the compensation slip alone, which Executar leaves enabled in every fill.
        Texto("txtLinhaDigitavel", Secao::Compensacao, Barra().LinhaDigitavel());
        if (auto* img = b_.Item<report::Image>("imgCodigoBarras", Secao::Compensacao))
            img->Picture = Monocromatica(Barra().Imagem());
    }

    TqvTitulo& t_;
    TLayoutBoleto& b_;
    std::string banco_;
    // Texts in their printed form, filled by Executar before any section is written; the steps
    // that run earlier must not read them.
    std::string agenciaCodigo_, nossoNumero_, carteira_, especie_, usoBanco_, cip_;
    std::vector<std::string> instrucoes_;

private:
    // Neither cache is emptied by Executar. That holds because each fill uses a new object;
    // reusing one after the slip changed would print the old bar code.
    std::optional<TqvCobCodBar> barra_;
    QImage qr_;
};

// The rules the three special layouts share: the agency and code always joined, the slip's
// instructions after the generated ones, the bank's own code label, no QR code, the bank's
// texts from its formatting and no per-bank exceptions.
class PreenchimentoEspecial : public Preenchimento {
public:
    using Preenchimento::Preenchimento;

protected:
    std::string AgenciaCodigoCedente() const override { return AgenciaBarraCodigo(); }
    // The assignment lines are left out here because the layouts differ: two of them add their own
    // after these, one with the warning and one without, and the layout of bank 021 has none.
    void MontarInstrucoes() override
    {
        InstrucoesGeradas();
        InstrucoesDoTitulo();
    }
    std::string RotuloCodigoBanco(Secao) const override { return CodigoEDigito(); }
    // With this step empty, the instructions memo keeps the width and font of the design, and its
    // height is cut by those.
    void QrCode(Secao) override {}
    void LocalPagamento(Secao s) override { Texto("txtLocalPagamento", s, rtl::AnsiUpperCase(t_.LocalPagamento)); }
    std::string EspecieDocumento(Secao) const override { return especie_; }
    std::string Moeda() const override { return "R$"; }
    std::string Carteira() const override { return carteira_; }
    bool SemCaixasValor() const override { return false; }
    std::string CodigoBaixa() const override { return nossoNumero_; }
};

// Layout of bank 104: logos in place of the bank's name, shorter captions and a digitable line on
// the receipt under a label of its own.
class Preenchimento104 : public PreenchimentoEspecial {
public:
    using PreenchimentoEspecial::PreenchimentoEspecial;

protected:
    void MontarInstrucoes() override
    {
        PreenchimentoEspecial::MontarInstrucoes();
        InstrucoesCessao(true);
    }
    void Logotipos(Secao s) override
    {
        for (auto [logo, img] : b_.Logos(s)) img->Picture = b_.Figura(*logo);
        Texto("txtNomeBanco", s, "");
    }
    std::optional<std::string> LegendaLocalPagamento(Secao) const override { return "Local de Pagamento"; }
    // The choice of receipt title does not apply here: CodigoBarras writes the receipt's digitable
    // line without consulting the beneficiary's option.
    void TituloRecibo() override {}
    std::string LegendaInstrucoes(Secao s) const override
    {
        // The form sheet's text differs from the others by the full stop before the closing
        // parenthesis.
        if (Conta().BoletoResponsabilidade == "S")
            return s == Secao::Ficha ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                                     : "Instruções (Texto de Responsabilidade do Sacador/Avalista)";
        return "Instruções (Texto de Responsabilidade do Beneficiário)";
    }
    void CodigoBarras() override
    {
        Texto("txtLinhaDigitavel4", Secao::Recibo, Barra().LinhaDigitavel());
        PreenchimentoEspecial::CodigoBarras();
    }
};

// Layout of bank 021, which prints the ASBACE key on the sections that have a label for it.
class Preenchimento021 : public PreenchimentoEspecial {
public:
    using PreenchimentoEspecial::PreenchimentoEspecial;

protected:
    // The bar code sets the slip's ASBACE key: read it before any section prints the key.
    void AntesDasSecoes() override { Barra(); }
    void Logotipos(Secao s) override
    {
        for (auto [logo, img] : b_.Logos(s)) img->Picture = b_.Figura(*logo);
    }
    // No value, so the caption of the design is kept.
    std::optional<std::string> LegendaLocalPagamento(Secao) const override { return std::nullopt; }
    void LocalPagamento(Secao s) override
    {
        PreenchimentoEspecial::LocalPagamento(s);
        if (s != Secao::Entrega)
            if (report::Label* l = Rotulo("txtLocalPagamento", s)) l->Font.Size = 8;
    }
    std::string NomeCedente(Secao s) const override
    {
        // The additions for correspondents 707 and 637 appear on the form sheet only; the other
        // sections show the plain name.
        return s == Secao::Ficha ? NomeCedenteCorrespondente(s) : rtl::AnsiUpperCase(t_.Cedente.Nome);
    }
    void EnderecoCedente(Secao s) override
    {
        // The compensation slip never shows the address: the empty text hides its label, and the
        // name goes to the position used when there is none.
        if (s == Secao::Compensacao) PosicionarCedente(s, 72, 76, 8, 61, "");
        else PreenchimentoEspecial::EnderecoCedente(s);
    }
    void CamposProprios(Secao s) override
    {
        // These labels carry a number in their own names, so they are sought by full name in the
        // band. The null entry marks the section without one, and the cast gives null when the
        // label is missing, so both cases write nothing.
        static const char* kNomes[] = {nullptr, "txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"};
        if (const char* nome = kNomes[int(s)])
            if (auto* l = dynamic_cast<report::Label*>(b_.Banda(s).Find(nome)))
                l->Caption = "CHAVE ASBACE: " + t_.ChaveASBACE;
    }
};

// Layout for bank 399 without registration, as chosen by CriarBoleto. Many fields that the general
// fill writes are left blank on purpose by returning empty texts.
class PreenchimentoSemRegistro : public PreenchimentoEspecial {
public:
    using PreenchimentoEspecial::PreenchimentoEspecial;

protected:
    std::string AgenciaCodigoCedente() const override { return t_.Cedente.CodigoCedente; }
    // The check digit is not added here, whatever the account's flag says.
    std::string NossoNumeroImpresso() const override { return t_.NossoNumero; }
    void MontarInstrucoes() override
    {
        PreenchimentoEspecial::MontarInstrucoes();
        InstrucoesCessao(false);
    }
    std::string TituloRelatorio() const override
    {
        return "Cobrança - " + t_.NumeroDocumento + " - " + NomeBanco() + " - Sacado: " + t_.Sacado.Nome;
    }
    void Logotipos(Secao s) override
    {
        // The picture under the key "Real" is emptied and the rest are shown, without consulting
        // the bank.
        for (auto [logo, img] : b_.Logos(s)) img->Picture = logo->chave == "Real" ? QImage() : b_.Figura(*logo);
    }
    std::optional<std::string> LegendaLocalPagamento(Secao) const override
    {
        return "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
    }
    void TituloRecibo() override {}
    std::string NomeCedente(Secao s) const override
    {
        // Passing the delivery section selects the name without the CNPJ; the suffix of
        // correspondent 707 still applies. In the remaining cases the CNPJ is added for any
        // correspondent, not just 637.
        if (s == Secao::Entrega || Correspondente() == "707") return NomeCedenteCorrespondente(Secao::Entrega);
        const TqvCedente& c = t_.Cedente;
        const std::string nome = rtl::AnsiUpperCase(c.Nome);
        return c.NumeroCPFCGC.empty() ? nome : NomeComCnpj(s, nome, c.NumeroCPFCGC);
    }
    std::string EspecieDocumento(Secao) const override { return {}; }
    std::string Aceite(Secao) const override { return {}; }
    std::string DataProcessamento(Secao s) const override
    {
        // The general rule is called by its class name; a plain call would come back to this
        // override without end.
        return s == Secao::Entrega ? Preenchimento::DataProcessamento(s) : std::string();
    }
    std::string Moeda() const override { return "REAL"; }
    std::string CodigoBaixa() const override { return {}; }
    void CamposProprios(Secao s) override
    {
        Texto("txtParcela", s, t_.Parcela);
        if (s == Secao::Recibo) {
            Texto("txtCedenteRuaNumeroComplementoBairro", s, t_.Cedente.Endereco.Rua);
            Texto("txtCedenteCEPEstado", s, t_.Cedente.Endereco.Complemento);
        }
    }
};

} // namespace

// A new object per call, so the bar code and QR image kept inside it last for one fill only.
void TqvTitulo::PreencherBoleto(TBoleto& ABoleto) { Preenchimento(*this, ABoleto).Executar(); }

void TqvTitulo::PreencherBoleto104(TBoleto104& ABoleto) { Preenchimento104(*this, ABoleto).Executar(); }

void TqvTitulo::PreencherBoleto021(TBoleto021& ABoleto) { Preenchimento021(*this, ABoleto).Executar(); }

void TqvTitulo::PreencherBoletoSemRegistro(TBoletoSemRegistro& ABoleto)
{
    PreenchimentoSemRegistro(*this, ABoleto).Executar();
}

// Picks the layout by the bank and returns it already filled. The layout type and its filling
// method must stay paired. If the fill raises an exception, the layout is destroyed with its
// pointer and the caller receives nothing.
std::unique_ptr<TLayoutBoleto> TqvTitulo::CriarBoleto()
{
    const std::string& banco = Cedente.ContaBancaria.Banco.Codigo();
    // Registered slips of bank 399 do not enter here: they take the general layout, where the
    // exceptions for that bank apply.
    if (banco == "399" && CobrancaRegistrada == 0) {
        auto b = std::make_unique<TBoletoSemRegistro>();
        PreencherBoletoSemRegistro(*b);
        return b;
    }
    if (banco == "104") {
        auto b = std::make_unique<TBoleto104>();
        PreencherBoleto104(*b);
        return b;
    }
    if (banco == "021") {
        auto b = std::make_unique<TBoleto021>();
        PreencherBoleto021(*b);
        return b;
    }
    auto b = std::make_unique<TBoleto>();
    PreencherBoleto(*b);
    return b;
}

} // namespace billing
