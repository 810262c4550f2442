/*
 * Describes a bank payment slip as data and turns it into report bands for four sections: delivery
 * receipt, payer's receipt, registration sheet and compensation slip. CriarDesenhoGeral builds the
 * general design of rows, boxes, items and logos; for a special layout Aplicar runs an edit list
 * over a copy of it. The TLayoutBoleto constructor adds the bands and then has Construir fill each
 * one from the design. Edits find their targets by base name, without the section suffix that
 * NomeNaSecao adds when controls are created. They run in list order, and one that finds no target
 * throws std::logic_error. The general design, edit lists and logo pictures are function statics
 * shared between layouts.
 */
#include "boleto.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace billing {

namespace {

using report::Alignment;

constexpr int kLargura = 722; // the grid's width: the band's less one pixel for the right edge
constexpr int kColuna = 545;  // left edge of the right-hand column
// 722 - 545 = 177, so a box at kColuna with this width ends exactly on the grid's right edge.
constexpr int kLarguraColuna = kLargura - kColuna;

// Indexed by Indice(Secao), so the order must follow the enum. The second section has no suffix:
// its controls keep the bare base name.
const std::array<std::string_view, 4> kSufixos = {"Entrega", "", "2", "3"};

size_t Indice(Secao s) { return static_cast<size_t>(s); }

// Leaves position and size at the ItemDesenho defaults. When the width is not positive, Criar
// fills in the box's width less 6, so such a value follows its box when an edit widens or narrows
// it.
ItemDesenho Valor(std::string nome, int fonte = 8, Alignment alinhamento = Alignment::Left, bool negrito = false)
{
    ItemDesenho v;
    v.nome = std::move(nome);
    v.fonte = fonte;
    v.alinhamento = alinhamento;
    v.negrito = negrito;
    return v;
}

// x and y count from the corner of the box that holds the item. For an item of the section itself
// they count from the band's corner, or from the grid's bottom once Abaixo has marked it.
ItemDesenho Texto(std::string nome, std::string texto, int x, int y, int largura, int altura, int fonte,
                  bool negrito = false, Alignment alinhamento = Alignment::Left)
{
    ItemDesenho v;
    v.nome = std::move(nome);
    v.texto = std::move(texto);
    v.x = x;
    v.y = y;
    v.largura = largura;
    v.altura = altura;
    v.fonte = fonte;
    v.negrito = negrito;
    v.alinhamento = alinhamento;
    return v;
}

// Works on its own copy. The flag makes Construir add FimGrade() to y, so the item moves down by
// itself when a row grows.
ItemDesenho Abaixo(ItemDesenho item)
{
    item.abaixoDaGrade = true;
    return item;
}

// y counts from the grid's bottom and must stay inside the section's cauda, or the line falls
// outside the band's height.
ItemDesenho Corte(int y)
{
    ItemDesenho v;
    v.tipo = TipoItem::LinhaCorte;
    v.nome = "shpCorte";
    v.x = 0;
    v.y = y;
    v.largura = kLargura;
    v.altura = 1;
    v.abaixoDaGrade = true;
    return v;
}

// linha is an index into the section's row heights and linhas the number of rows spanned; the
// pixel position is worked out later, in Construir. secoes is a bit mask that decides which
// sections get a copy of the box.
Caixa Box(unsigned secoes, int linha, int x, int largura, std::string legenda, std::string texto,
          std::vector<ItemDesenho> valores = {}, int linhas = 1)
{
    Caixa c;
    c.secoes = secoes;
    c.linha = linha;
    c.linhas = linhas;
    c.x = x;
    c.largura = largura;
    c.legenda = std::move(legenda);
    c.texto = std::move(texto);
    c.valores = std::move(valores);
    return c;
}

// Header of a section: logo area, bank-name label, bank-code label; the titles are added apart.
std::vector<ItemDesenho> Cabecalho(int altura, int fonteCodigo)
{
    // Centred on the header's height: for 30 the label runs from 6 to 24. It is opaque so that it
    // hides the middle of a logo lying behind it.
    ItemDesenho nome = Texto("txtNomeBanco", "", 0, altura / 2 - 9, 150, 18, 10, true, Alignment::Center);
    nome.opaco = true;
    // Starts at 2 and is altura - 2 high, so its side lines reach down to the top of the grid.
    ItemDesenho codigo = Texto("txtCodigoBanco", "", 152, 2, 80, altura - 2, fonteCodigo, true, Alignment::Center);
    codigo.quadroLados = true;
    return {nome, codigo};
}

// The boxes the payer's receipt, the registration sheet and the compensation slip share.
std::vector<Caixa> GradeRFC()
{
    // The box spans rows 4 to 8, five rows of 21, or 105 pixels; the memo ends at 10 + 93 = 103
    // and the QR image at 3 + 99 = 102. The image covers the memo's right end from x 440 on, and
    // is listed after the memo so that it is created on top.
    ItemDesenho memo = Valor("txtInstrucoes", 7);
    memo.tipo = TipoItem::Memo;
    memo.x = 4;
    memo.y = 10;
    memo.largura = 502;
    memo.altura = 93;
    ItemDesenho qr;
    qr.tipo = TipoItem::Imagem;
    qr.nome = "ImgQRCode";
    qr.x = 440;
    qr.y = 3;
    qr.largura = 99;
    qr.altura = 99;
    ItemDesenho nomeCedente = Texto("txtNomeCedente", "", 8, 11, 530, 12, 8);
    ItemDesenho enderecoCedente = Texto("txtEnderecoCedente", "", 8, 15, 530, 9, 5);

    // The first row is tall: the place sits clear of its caption's descenders, with room for
    // the tail of a Q.
    ItemDesenho localPagamento = Valor("txtLocalPagamento");
    localPagamento.y = 11;
    localPagamento.altura = 14;

    // Right-aligned value for the right-hand column, where the amounts line up by their last
    // digit.
    const auto direita = [](std::string nome, bool negrito = false) {
        return Valor(std::move(nome), 8, Alignment::Right, negrito);
    };
    // Boxes of one row must touch exactly, because VizinhaEsquerda finds a neighbour by comparing
    // edges: in row 3, 95 + 60 + 70 + 70 + 120 + 130 = 545. Caption names must be unique within a
    // section, as AcharCaixa stops at the first match; lblAgenciaCodigoCedente appears twice only
    // because its two masks, SR and SF | SC, share no section.
    return {
        Box(SRFC, 0, 0, kColuna, "lblLocalPagamento", "Local de Pagamento", {localPagamento}),
        Box(SRFC, 0, kColuna, kLarguraColuna, "lblVencimento", "Vencimento", {direita("txtDataVencimento", true)}),
        Box(SRFC, 1, 0, kColuna, "lblBeneficiario", "Beneficiário", {nomeCedente, enderecoCedente}),
        Box(SR, 1, kColuna, kLarguraColuna, "lblAgenciaCodigoCedente", "Agência/Código Beneficiario",
            {direita("txtAgenciaCodigoCedente")}),
        Box(SF | SC, 1, kColuna, kLarguraColuna, "lblAgenciaCodigoCedente", "Agência/Código Beneficiário",
            {direita("txtAgenciaCodigoCedente")}),
        Box(SRFC, 2, 0, 95, "lblDataDocumento", "Data do Documento", {Valor("txtDataDocumento")}),
        Box(SRFC, 2, 95, 145, "lblNumeroDocumento", "Número do Documento", {Valor("txtNumeroDocumento")}),
        Box(SRFC, 2, 240, 75, "lblEspecieDocumento", "Espécie Doc.", {Valor("txtEspecieDocumento")}),
        Box(SRFC, 2, 315, 50, "lblAceite", "Aceite", {Valor("txtAceite", 8, Alignment::Center)}),
        Box(SRFC, 2, 365, 180, "lblDataProcessamento", "Data do Processamento", {Valor("txtDataProcessamento")}),
        Box(SRFC, 2, kColuna, kLarguraColuna, "lblNossoNumero", "Nosso Número", {direita("txtNossoNumero")}),
        Box(SRFC, 3, 0, 95, "lblUsoBanco", "Uso do Banco", {Valor("txtUsoBanco")}),
        Box(SRFC, 3, 95, 60, "lblCIP", "CIP", {Valor("txtCIP")}),
        Box(SRFC, 3, 155, 70, "lblCarteira", "Carteira", {Valor("txtCarteira")}),
        Box(SRFC, 3, 225, 70, "lblEspecieMoeda", "Espécie", {Valor("txtEspecieMoeda")}),
        Box(SRFC, 3, 295, 120, "lblQuantidadeMoeda", "Quantidade", {Valor("txtQuantidadeMoeda")}),
        Box(SRFC, 3, 415, 130, "lblValorMoeda", "Valor", {Valor("txtValorMoeda")}),
        Box(SRFC, 3, kColuna, kLarguraColuna, "lblValorDocumento", "(=) Valor do Documento",
            {direita("txtValorDocumento", true)}),
        Box(SRFC, 4, 0, kColuna, "lblInstrucoes", "Instruções", {memo, qr}, 5),
        Box(SRFC, 4, kColuna, kLarguraColuna, "lblDescontoAbatimento", "(-) Desconto/Abatimento",
            {direita("txtValorDescontoAbatimento")}),
        Box(SRFC, 5, kColuna, kLarguraColuna, "lblOutrasDeducoes", "(-) Outras Deduções",
            {direita("txtValorDescontoAbatimentoB")}),
        Box(SRFC, 6, kColuna, kLarguraColuna, "lblMoraMulta", "(+) Mora/Multa", {direita("txtValorMoraMulta")}),
        Box(SRFC, 7, kColuna, kLarguraColuna, "lblOutrosAcrescimos", "(+) Outros Acréscimos",
            {direita("txtValorMoraMultaB")}),
        Box(SRFC, 8, kColuna, kLarguraColuna, "lblValorCobrado", "(=) Valor Cobrado", {direita("txtValorCobrado")}),
        Box(SRFC, 9, 0, kColuna, "lblSacado", "Pagador",
            // Under the caption's descenders: an accented capital of the name would meet them.
            {Texto("txtSacadoNome", "", 3, 10, 535, 10, 7, true),
             Texto("txtSacadoRuaNumeroComplemento", "", 3, 20, 535, 10, 7),
             Texto("txtSacadoCEPBairroCidadeEstado", "", 3, 30, 535, 10, 7)},
            2),
        Box(SRFC, 9, kColuna, kLarguraColuna, "lblSacadoCPFCGC", "CPF/CNPJ do Pagador", {direita("txtSacadoCPFCGC")}),
        Box(SRFC, 10, kColuna, kLarguraColuna, "lblCodigoBaixa", "Código de Baixa", {direita("txtCodigoBaixa")}),
        Box(SRC, 11, 0, kLargura, "lblSacadoAvalista", "Sacador / Avalista ",
            {Texto("txtSacadoAvalistaNome", "", 90, 2, 320, 11, 7, true),
             Texto("txtSacadoAvalistaCPFCGC", "", 420, 2, 295, 11, 7, true)}),
    };
}

std::vector<Caixa> GradeEntrega()
{
    // First value of the box without a caption; the marks built below follow it. A Memo rather
    // than a Label, though its text holds a single line as far as Criar's splitting goes.
    ItemDesenho motivos = Texto("lblMotivos", "Motivos de não entrega(para uso da empresa entregadora)", 3, 1,
                                kLarguraColuna - 6, 20, 6, true);
    motivos.tipo = TipoItem::Memo;
    std::vector<ItemDesenho> valoresMotivos = {motivos};
    const char* marcas[] = {"(  ) Mudou-se",
                            "(  ) Recusado",
                            "(  ) Desconhecido",
                            "(  ) Ausente",
                            "(  ) Não Procurado",
                            "(  ) Endereço insuficiente",
                            "(  ) Não existe n. indicado",
                            "(  ) Falecido",
                            "(  ) Outros(anotar no verso)"};
    // Five marks go in the left column and four in the right. For i = 6 the column is 1 and the
    // row 1, giving x 4 + 68 = 72 and y 24 + 21 = 45; the width of 104 then ends at 176, inside
    // the 177 of the box. The lowest mark ends at 24 + 84 + 10 = 118 of the 130 that five rows
    // give.
    for (int i = 0; i < 9; ++i) {
        const int coluna = i < 5 ? 0 : 1;
        const int linha = i < 5 ? i : i - 5;
        valoresMotivos.push_back(Texto("lblMotivo" + std::to_string(i + 1), marcas[i], 4 + coluna * 68, 24 + linha * 21,
                                       coluna ? 104 : 66, 10, 6));
    }
    // The box at kColuna has an empty caption name, so no edit can find it through AcharCaixa, and
    // the loop after this list passes over it: its marks keep the y worked out above, while the
    // values of captioned boxes all move to 11.
    std::vector<Caixa> caixas = {
        Box(SE, 0, 0, kColuna, "lblLocalPagamento", "Local de Pagamento", {Valor("txtLocalPagamento", 7)}),
        Box(SE, 0, kColuna, kLarguraColuna, "", "", valoresMotivos, 5),
        Box(SE, 1, 0, 360, "lblBeneficiario", "Beneficiário", {Valor("txtNomeCedente", 7)}),
        Box(SE, 1, 360, 185, "lblAgenciaCodigoCedente", "Agência/Código Beneficiário",
            {Valor("txtAgenciaCodigoCedente", 8, Alignment::Right)}),
        Box(SE, 2, 0, 360, "lblSacado", "Pagador", {Valor("txtSacadoNome", 7)}),
        Box(SE, 2, 360, 185, "lblNossoNumero", "Nosso Número", {Valor("txtNossoNumero", 8, Alignment::Right)}),
        Box(SE, 3, 0, 90, "lblVencimento", "Vencimento", {Valor("txtDataVencimento", 8, Alignment::Left, true)}),
        Box(SE, 3, 90, 110, "lblNumeroDocumento", "N. do Documento", {Valor("txtNumeroDocumento")}),
        Box(SE, 3, 200, 90, "lblDataProcessamento", "Data Processamento", {Valor("txtDataProcessamento")}),
        Box(SE, 3, 290, 70, "lblEspecieMoeda", "Espécie Moeda", {Valor("txtEspecieMoeda")}),
        Box(SE, 3, 360, 185, "lblValorDocumento", "Valor do Documento",
            {Valor("txtValorDocumento", 8, Alignment::Right, true)}),
        Box(SE, 4, 0, 105, "lblRecebemos", "Recebi(emos) o bloqueto"),
        Box(SE, 4, 105, 60, "lblDataRecebimento", "Data"),
        Box(SE, 4, 165, 125, "lblAssinatura", "Assinatura"),
        Box(SE, 4, 290, 70, "lblDataEntrega", "Data"),
        Box(SE, 4, 360, 185, "lblEntregador", "Entregador"),
    };
    // The rows are tall: the values sit clear of their captions' descenders.
    for (Caixa& c : caixas)
        if (!c.legenda.empty())
            for (ItemDesenho& v : c.valores) v.y = 11;
    return caixas;
}

// One Logo per brand, each with a key, a display name and the four image names, one per section.
std::vector<Logo> LogosGerais()
{
    // The first text is the key that goes into the image names, the second the name drawn on the
    // picture. The empty key gives the plain names, such as imgNomeBanco2.
    static const std::pair<const char*, const char*> kMarcas[] = {
        {"Santander", "Santander"}, {"ABC", "ABC"},         {"Original", "Original"},     {"Sicredi", "Sicredi"},
        {"Itau", "Itaú"},           {"BTG", "BTG Pactual"}, {"Industrial", "Industrial"}, {"Voiter", "Voiter"},
        {"Daycoval", "Daycoval"},   {"Fibra", "Fibra"},     {"Sicoob", "Sicoob"},         {"Pine", "Pine"},
        {"QI", "QI SCD"},           {"UY3", "UY3"},         {"Finaxis", "Finaxis"},       {"BMP", "BMP"},
        {"Cresol", "Cresol"},       {"C6Bank", "C6 Bank"},  {"Sofisa", "Sofisa"},         {"", "HSBC"},
        {"Real", "Banco Real"},
    };
    std::vector<Logo> logos;
    for (const auto& [chave, marca] : kMarcas) {
        const std::string k = chave;
        // The names must stand in Indice order. They are complete as they are, since Construir
        // adds no suffix to a logo: the key Itau gives imgNomeBancoEntregaItau, imgNomeBancoItau,
        // imgNomeBancoItau2 and imgNomeBancoItau3.
        logos.push_back(
            {k,
             marca,
             {"imgNomeBancoEntrega" + k, "imgNomeBanco" + k, "imgNomeBanco" + k + "2", "imgNomeBanco" + k + "3"}});
    }
    return logos;
}

DesenhoBoleto CriarDesenhoGeral()
{
    DesenhoBoleto d;
    d.logos = LogosGerais();

    DesenhoSecao& e = d.secoes[Indice(Secao::Entrega)];
    // Header 30, five rows of 26 and a tail of 12 make a band 172 high. There must be one height
    // for each row index that GradeEntrega uses.
    e.topoGrade = 30;
    e.linhas = {26, 26, 26, 26, 26};
    e.cauda = 12;
    e.caixas = GradeEntrega();
    e.itens = Cabecalho(30, 16);
    e.itens.push_back(
        Texto("lblComprovanteEntrega", "Comprovante de Entrega", 240, 12, 482, 16, 10, true, Alignment::Right));
    e.itens.push_back(Corte(8));

    const std::vector<Caixa> grade = GradeRFC();
    // Copies the boxes whose mask holds the section, so a later edit of one section's box leaves
    // the others as they were.
    const auto caixasDe = [&](unsigned secao) {
        std::vector<Caixa> r;
        for (const Caixa& c : grade)
            if (c.secoes & secao) r.push_back(c);
        return r;
    };
    // The heights add up to 265. The receipt is therefore 30 + 265 + 40 = 335 high and the
    // compensation slip 30 + 265 + 66 = 361.
    const std::vector<int> linhas = {29, 30, 22, 22, 21, 21, 21, 21, 21, 21, 21, 15};

    DesenhoSecao& r = d.secoes[Indice(Secao::Recibo)];
    r.topoGrade = 30;
    r.linhas = linhas;
    r.cauda = 40;
    r.caixas = caixasDe(SR);
    r.itens = Cabecalho(30, 18);
    r.itens.push_back(Texto("lblReciboPagador", "Recibo Pagador", 240, 0, 482, 10, 6, false, Alignment::Right));
    r.itens.push_back(Texto("txtLinhaDigitavel", "", 240, 12, 482, 16, 10, true, Alignment::Right));
    r.itens.push_back(Texto("lblReciboSacado", "Recibo do Pagador", 240, 12, 482, 16, 10, true, Alignment::Right));
    // From here on the items sit in the tail, with y counted from the grid's bottom. The last
    // cheque line ends at 31 and the cut line is at 36, inside the tail of 40.
    r.itens.push_back(Abaixo(Texto("lblAutenticacao", "Autenticação mecânica", kColuna, 2, kLarguraColuna, 10, 6)));
    r.itens.push_back(Abaixo(Texto(
        "lblCheque1", "Recebimento através do cheque núm.                             do banco", 3, 3, 530, 10, 6)));
    r.itens.push_back(Abaixo(
        Texto("lblCheque2", "Esta quitação só terá validade após o pagamento do cheque pelo", 3, 12, 530, 10, 6)));
    r.itens.push_back(Abaixo(Texto("lblCheque3", "banco pagador.", 3, 21, 530, 10, 6)));
    r.itens.push_back(Corte(36));

    DesenhoSecao& f = d.secoes[Indice(Secao::Ficha)];
    f.topoGrade = 28;
    // Goes together with the SRC mask of the Sacador / Avalista box, which keeps that box out of
    // this section. The eleven rows left add up to 250, so the band is 28 + 250 + 22 = 300 high.
    f.linhas = std::vector<int>(linhas.begin(), linhas.end() - 1); // no guarantor row
    f.cauda = 22;
    f.caixas = caixasDe(SF);
    f.itens = Cabecalho(28, 18);
    f.itens.push_back(Texto("lblFichaCaixa", "Ficha de Registro", 240, 10, 482, 16, 10, true, Alignment::Right));
    f.itens.push_back(Abaixo(Texto("lblAutenticacao", "Autenticação mecânica", kColuna, 2, kLarguraColuna, 10, 6)));
    f.itens.push_back(Corte(18));

    DesenhoSecao& c = d.secoes[Indice(Secao::Compensacao)];
    c.topoGrade = 30;
    c.linhas = linhas;
    c.cauda = 66;
    c.caixas = caixasDe(SC);
    c.itens = Cabecalho(30, 18);
    c.itens.push_back(Texto("txtLinhaDigitavel", "", 240, 11, 482, 17, 11, true, Alignment::Right));
    c.itens.push_back(Abaixo(Texto("lblAutenticacao", "Autenticação mecânica - Ficha de Compensação", 470, 2, 252, 10,
                                   6, false, Alignment::Right)));
    // Ends at 12 + 49 = 61 inside the tail of 66, and at x 435, left of the authentication text
    // that starts at 470.
    ItemDesenho barras;
    barras.tipo = TipoItem::Imagem;
    barras.nome = "imgCodigoBarras";
    barras.x = 20;
    barras.y = 12;
    barras.largura = 415;
    barras.altura = 49;
    barras.abaixoDaGrade = true;
    c.itens.push_back(barras);
    return d;
}

// ------------------------------------------------------------------ edits

Caixa* AcharCaixa(DesenhoSecao& s, std::string_view legenda)
{
    // An empty name never matches, or it would pick the box that has no caption. The pointer goes
    // into s.caixas and stops being valid once a box is inserted or erased.
    for (Caixa& c : s.caixas)
        if (!legenda.empty() && c.legenda == legenda) return &c;
    return nullptr;
}

Caixa* VizinhaEsquerda(DesenhoSecao& s, const Caixa& caixa)
{
    // The neighbour must start on the same row and end exactly where this box begins. A box that
    // spans rows counts only on its first one: lblCodigoBaixa on row 10 has no left neighbour,
    // because the Pagador box beside it starts on row 9.
    for (Caixa& c : s.caixas)
        if (&c != &caixa && c.linha == caixa.linha && c.x + c.largura == caixa.x) return &c;
    return nullptr;
}

// Runs f on each section of the mask; false when it found nothing in any of them.
template <class F>
void EmCadaSecao(DesenhoBoleto& d, unsigned secoes, const char* edicao, const std::string& nome, F f)
{
    // One section with a match is enough. f is called before the || so that it still runs on the
    // remaining sections after the first success.
    bool achou = false;
    for (Secao s : kSecoes)
        if (secoes & Bit(s)) achou = f(d.secoes[Indice(s)]) || achou;
    // A misspelt name in an edit list would silently change nothing.
    if (!achou) throw std::logic_error(std::string("Edição do boleto sem efeito: ") + edicao + " " + nome);
}

// Visitor for std::visit with one overload per kind of edit. It changes the design in place, which
// is the copy that Aplicar holds.
struct Aplicador {
    DesenhoBoleto& d;

    void operator()(const edicao::Legenda& e)
    {
        // Looks among the box captions first and then among the section's own items, such as
        // lblCheque3. Values inside boxes are not searched.
        EmCadaSecao(d, e.secoes, "Legenda", e.nome, [&](DesenhoSecao& s) {
            if (Caixa* c = AcharCaixa(s, e.nome)) {
                c->texto = e.texto;
                return true;
            }
            for (ItemDesenho& i : s.itens)
                if (i.nome == e.nome) {
                    i.texto = e.texto;
                    return true;
                }
            return false;
        });
    }
    void operator()(const edicao::SemCaixa& e)
    {
        // The box to the left takes over the freed width. Removing lblCIP (x 95, width 60) widens
        // lblUsoBanco from 95 to 155, where lblCarteira starts. With no left neighbour the space
        // stays empty.
        EmCadaSecao(d, e.secoes, "SemCaixa", e.legenda, [&](DesenhoSecao& s) {
            Caixa* c = AcharCaixa(s, e.legenda);
            if (!c) return false;
            // Has to come before the erase, which shifts the later boxes and makes both pointers
            // invalid.
            if (Caixa* v = VizinhaEsquerda(s, *c)) v->largura += c->largura;
            s.caixas.erase(s.caixas.begin() + (c - s.caixas.data()));
            return true;
        });
    }
    void operator()(const edicao::NovaCaixa& e)
    {
        // The new box takes its width from the left neighbour of the box named in antes, so the
        // row keeps its total width.
        EmCadaSecao(d, e.secoes, "NovaCaixa", e.antes, [&](DesenhoSecao& s) {
            Caixa* antes = AcharCaixa(s, e.antes);
            if (!antes) return false;
            Caixa* v = VizinhaEsquerda(s, *antes);
            // The neighbour must be strictly wider than the new box, so that some width is left to
            // it. Otherwise the section counts as not matched.
            if (!v || v->largura <= e.caixa.largura) return false;
            Caixa nova = e.caixa;
            // Mask, row and x come from the box to the right, whatever the edit's own box says.
            // For lblParcela, 75 wide, before lblVencimento at 545, x becomes 470 and
            // lblLocalPagamento shrinks from 545 to 470.
            nova.secoes = antes->secoes;
            nova.linha = antes->linha;
            nova.x = antes->x - nova.largura;
            v->largura -= nova.largura;
            // Last step, because the insertion can move the whole vector and leave antes and v
            // dangling.
            s.caixas.insert(s.caixas.begin() + (antes - s.caixas.data()), nova);
            return true;
        });
    }
    void operator()(const edicao::NovoValor& e)
    {
        // Appended after the box's other values, so it is created after them and lies on top where
        // they overlap.
        EmCadaSecao(d, e.secoes, "NovoValor", e.legenda, [&](DesenhoSecao& s) {
            Caixa* c = AcharCaixa(s, e.legenda);
            if (!c) return false;
            c->valores.push_back(e.valor);
            return true;
        });
    }
    void operator()(const edicao::SemItem& e)
    {
        EmCadaSecao(d, e.secoes, "SemItem", e.nome, [&](DesenhoSecao& s) {
            const auto mesmoNome = [&](const ItemDesenho& i) { return i.nome == e.nome; };
            // Removes every item of that base name, both from the section and from inside its
            // boxes. As in EmCadaSecao, the erase stands before the || so that it runs for each
            // box.
            bool achou = std::erase_if(s.itens, mesmoNome) > 0;
            for (Caixa& c : s.caixas) achou = std::erase_if(c.valores, mesmoNome) > 0 || achou;
            return achou;
        });
    }
    void operator()(const edicao::NovoItem& e)
    {
        // Succeeds in each section of the mask and does not look for an existing item of the same
        // name. To replace an item, put a SemItem before the NovoItem.
        EmCadaSecao(d, e.secoes, "NovoItem", e.item.nome, [&](DesenhoSecao& s) {
            s.itens.push_back(e.item);
            return true;
        });
    }
    void operator()(const edicao::AlturaLinha& e)
    {
        EmCadaSecao(d, e.secoes, "AlturaLinha", std::to_string(e.linha), [&](DesenhoSecao& s) {
            // A row the section does not have counts as not matched; row 11, for instance, is
            // missing in the registration sheet. The rows below and the items under the grid
            // follow the new height, since Construir derives their positions from linhas.
            if (e.linha < 0 || e.linha >= int(s.linhas.size())) return false;
            s.linhas[size_t(e.linha)] = e.altura;
            return true;
        });
    }
    void operator()(const edicao::Cauda& e)
    {
        // Items below the grid keep their y, so a smaller tail can leave them outside the band.
        EmCadaSecao(d, e.secoes, "Cauda", std::to_string(e.altura), [&](DesenhoSecao& s) {
            s.cauda = e.altura;
            return true;
        });
    }
    void operator()(const edicao::Logos& e)
    {
        // Replaces the whole list for all sections at once; this edit has no section mask and
        // cannot fail for want of a match.
        d.logos = e.logos;
        d.comNomeBanco = e.comNomeBanco;
        d.logosNaFrente = e.naFrente;
    }
};

// ------------------------------------------------------------------ logos

// A placeholder mark made for this program: a rounded emblem with the initial and the name,
// drawn at twice the size it prints at.
QImage DesenharLogo(const std::string& marca)
{
    static const QColor kCores[] = {QColor(0x2E, 0x5C, 0x8A), QColor(0x3B, 0x7A, 0x57), QColor(0x8A, 0x4B, 0x2E),
                                    QColor(0x5B, 0x4B, 0x8A), QColor(0x4A, 0x4A, 0x4A), QColor(0x7A, 0x6A, 0x2E)};
    // A simple hash of the name, so that a brand gets the same colour each time. The cast keeps
    // the bytes of accented letters positive where char is signed, and overflow of size_t just
    // wraps. For "BMP": 66, then 66 * 31 + 77 = 2123, then 2123 * 31 + 80 = 65893, which leaves 1
    // when divided by 6 and picks the second colour.
    const size_t n = std::accumulate(marca.begin(), marca.end(), size_t(0),
                                     [](size_t a, char ch) { return a * 31 + static_cast<unsigned char>(ch); });
    const QColor cor = kCores[n % std::size(kCores)];
    QImage img(300, 56, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels, so the background must be filled
    // before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    // Within the middle of the picture, where the bank-name label covers it.
    const QRectF emblema(6, 10, 36, 36);
    // At half size, rows 10 to 46 of the picture print as 5 to 23; with the image's Top of 1 that
    // is 6 to 24, the same span as the bank-name label in a header of 30.
    p.drawRoundedRect(emblema, 8, 8);
    const QString nome = QString::fromStdString(marca);
    QFont inicial = report::ReportFont("Arial", 20, true);
    // A pixel size replaces the point size given above, so the drawing does not depend on the
    // image's resolution.
    inicial.setPixelSize(24);
    p.setFont(inicial);
    p.setPen(Qt::white);
    p.drawText(emblema, Qt::AlignCenter, nome.left(1).toUpper());
    QFont texto = report::ReportFont("Arial", 20, true);
    // Longer names get a smaller size to fit the 246 pixels. The length is in QString characters,
    // not bytes: "BTG Pactual" has 11 and takes 20, "Banco Real" has 10 and keeps 26.
    texto.setPixelSize(nome.size() > 10 ? 20 : 26);
    p.setFont(texto);
    p.setPen(cor.darker(130));
    p.drawText(QRectF(50, 0, 246, 56), Qt::AlignVCenter | Qt::AlignLeft, nome);
    return img;
}

} // namespace

// The base txtSacadoNome gives txtSacadoNomeEntrega, txtSacadoNome, txtSacadoNome2 and
// txtSacadoNome3 across the four sections.
std::string NomeNaSecao(std::string_view base, Secao s) { return std::string(base) + std::string(kSufixos[Indice(s)]); }

// Distance from the band's top to the grid's bottom, the origin of items marked abaixoDaGrade. For
// the general receipt it is 30 + 265 = 295.
int DesenhoSecao::FimGrade() const { return topoGrade + std::accumulate(linhas.begin(), linhas.end(), 0); }

int DesenhoSecao::Altura() const { return FimGrade() + cauda; }

const DesenhoBoleto& DesenhoGeral()
{
    // Built on the first call, which C++ makes thread-safe for a local static. It is const because
    // the layouts share it; Aplicar takes a copy to change.
    static const DesenhoBoleto d = CriarDesenhoGeral();
    return d;
}

// The design comes in by value, so the caller's stays as it was. Each edit sees the result of the
// ones before it, which makes the order of a list matter.
DesenhoBoleto Aplicar(DesenhoBoleto desenho, const std::vector<Edicao>& edicoes)
{
    for (const Edicao& e : edicoes) std::visit(Aplicador{desenho}, e);
    return desenho;
}

// Maps a bank code to the key of a Logo. The values must match the keys in LogosGerais letter for
// letter, and the codes are three-character texts whose leading zeros count, as in "033". The keys
// "" and "Real" have no code here.
const std::map<std::string, std::string>& LogosPorBanco()
{
    static const std::map<std::string, std::string> m = {
        {"033", "Santander"}, {"246", "ABC"},        {"212", "Original"}, {"748", "Sicredi"},  {"341", "Itau"},
        {"208", "BTG"},       {"604", "Industrial"}, {"653", "Voiter"},   {"707", "Daycoval"}, {"224", "Fibra"},
        {"756", "Sicoob"},    {"643", "Pine"},       {"329", "QI"},       {"457", "UY3"},      {"094", "Finaxis"},
        {"274", "BMP"},       {"133", "Cresol"},     {"336", "C6Bank"},   {"637", "Sofisa"},
    };
    return m;
}

const QImage& FiguraLogo(const Logo& logo)
{
    static std::mutex m;
    static std::map<std::string, QImage> figuras;
    // Held while the picture is drawn too, so two threads cannot draw the same one twice.
    const std::lock_guard lock(m);
    auto it = figuras.find(logo.marca);
    // Stored by display name, not by key, so layouts that name the same brand share one picture.
    // The returned reference stays good after the lock is gone: a std::map does not move its
    // elements on insertion, and nothing is ever erased or changed here.
    if (it == figuras.end()) it = figuras.emplace(logo.marca, DesenharLogo(logo.marca)).first;
    return it->second;
}

// ------------------------------------------------------------------ layouts

TLayoutBoleto::TLayoutBoleto(const DesenhoBoleto& desenho) : report::Report(nullptr), desenho_(desenho)
{
    // Margins that leave the compensation slip where the slip images cut it out.
    LeftMargin = RightMargin = 9.3;
    TopMargin = 8;
    BottomMargin = 7;
    PrintIfEmpty = true;
    // Each band must be stored under its own section's index, because Banda, Item and Logos reach
    // it only through bandas_.
    bandas_[Indice(Secao::Entrega)] = &AddBand(report::BandType::Title, "QRBandComprovanteEntrega");
    bandas_[Indice(Secao::Recibo)] = &AddBand(report::BandType::SubDetail, "QRSubDetail1");
    bandas_[Indice(Secao::Ficha)] = &AddBand(report::BandType::SubDetail, "QRFichaRegistro");
    bandas_[Indice(Secao::Compensacao)] = &AddBand(report::BandType::Summary, "bandDetalhe");
    bandas_[Indice(Secao::Compensacao)]->AlignToBottom = true;
    // Comes after all four bands are stored, since Construir takes its band from bandas_.
    for (Secao s : kSecoes) Construir(s);
}

report::Band& TLayoutBoleto::Banda(Secao s) const { return *bandas_[Indice(s)]; }

// Takes the base name and adds the section's suffix. An item marked semSufixo has no suffix in its
// control's name, so this finds it only in the section whose suffix is empty: txtChaveASBACE2 in
// the registration sheet would be looked up as txtChaveASBACE22.
report::Element* TLayoutBoleto::Item(std::string_view base, Secao s) const
{
    return Banda(s).Find(NomeNaSecao(base, s));
}

std::vector<std::pair<const Logo*, report::Image*>> TLayoutBoleto::Logos(Secao s) const
{
    std::vector<std::pair<const Logo*, report::Image*>> r;
    for (const Logo& l : desenho_.logos) {
        const std::string& nome = l.nomes[Indice(s)];
        if (nome.empty()) continue;
        // The cast also drops a name that is not in the band or belongs to another kind of
        // element. The pairs hold plain pointers into desenho_ and the band, and own nothing.
        if (auto* img = dynamic_cast<report::Image*>(Banda(s).Find(nome))) r.emplace_back(&l, img);
    }
    return r;
}

namespace {

// A value ends clear of its box's right-hand frame line: a box an edit narrows narrows its
// values with it, so that the line never runs through their texts.
ItemDesenho DentroDaCaixa(ItemDesenho v, int larguraCaixa)
{
    // A width that is not positive is left for Criar to fill in. Example: lblBeneficiario narrowed
    // from 545 to 405 cuts txtNomeCedente, at x 8, from 530 to 405 - 1 - 8 = 396, so it ends at
    // 404.
    if (v.largura > 0) v.largura = std::min(v.largura, larguraCaixa - 1 - v.x);
    return v;
}

void Criar(report::Band& banda, const ItemDesenho& item, Secao s, int x0, int y0, int larguraCaixa)
{
    const std::string nome = item.semSufixo ? item.nome : NomeNaSecao(item.nome, s);
    // The default leaves 6 pixels of the box free: 171 in the right-hand column of 177.
    const int largura = item.largura > 0 ? item.largura : larguraCaixa - 6;
    report::Element* e = nullptr;
    switch (item.tipo) {
    case TipoItem::Texto: {
        auto& l = banda.Add<report::Label>(nome);
        l.Caption = item.texto;
        l.AutoSize = false;
        e = &l;
        break;
    }
    case TipoItem::Memo: {
        auto& m = banda.Add<report::Memo>(nome);
        // Splits the text at line breaks. On the last piece find returns npos, which min turns
        // into the text's size, and a = b + 1 then ends the loop. An empty text adds no line, and
        // neither does a break at the very end.
        for (size_t a = 0; a < item.texto.size();) {
            const size_t b = std::min(item.texto.find('\n', a), item.texto.size());
            m.Lines.push_back(item.texto.substr(a, b - a));
            a = b + 1;
        }
        e = &m;
        break;
    }
    case TipoItem::Imagem: {
        auto& i = banda.Add<report::Image>(nome);
        i.Stretch = true;
        e = &i;
        break;
    }
    case TipoItem::LinhaCorte: {
        auto& l = banda.Add<report::Shape>(nome);
        l.ShapeKind = report::Shape::Kind::HorLine;
        l.PenStyle = Qt::DashLine;
        e = &l;
        break;
    }
    }
    e->Left = x0 + item.x;
    e->Top = y0 + item.y;
    e->Width = largura;
    e->Height = item.altura;
    e->Font.Size = item.fonte;
    e->Font.Bold = item.negrito;
    e->Align = item.alinhamento;
    e->Transparent = !item.opaco;
    e->Frame.Left = e->Frame.Right = item.quadroLados;
}

} // namespace

void TLayoutBoleto::Construir(Secao s)
{
    const DesenhoSecao& d = desenho_.secoes[Indice(s)];
    report::Band& banda = Banda(s);
    banda.Height = d.Altura();

    // topos[i] is the top of row i, and one extra entry at the end holds the grid's bottom. The
    // receipt starts 30, 59, 89, 111.
    std::vector<int> topos{d.topoGrade};
    for (int h : d.linhas) topos.push_back(topos.back() + h);
    // A row index past the end gives the grid's bottom, so a box that spans too many rows stops
    // there instead of reading outside the vector.
    const auto topo = [&](int linha) { return topos[size_t(std::clamp(linha, 0, int(d.linhas.size())))]; };

    // Frames first, so that every text lies over them.
    for (const Caixa& c : d.caixas) {
        const int y = topo(c.linha);
        // lblVencimento becomes shpVencimento plus the suffix. Caption names therefore need a
        // prefix of three letters; substr throws on a shorter name. A box without a caption is
        // named after its x, as in shpCaixa545.
        auto& quadro = banda.Add<report::Shape>(NomeNaSecao(
            "shp" + (c.legenda.empty() ? std::string("Caixa") + std::to_string(c.x) : c.legenda.substr(3)), s));
        quadro.Left = c.x;
        quadro.Top = y;
        // One pixel more than the box, here and in the height, so that neighbours share one frame
        // line: a box at 0 with width 95 draws its right edge at 95, where the next one begins.
        quadro.Width = c.largura + 1;
        quadro.Height = topo(c.linha + c.linhas) - y + 1;
    }
    for (const Caixa& c : d.caixas) {
        const int y = topo(c.linha);
        if (!c.legenda.empty()) {
            auto& legenda = banda.Add<report::Label>(NomeNaSecao(c.legenda, s));
            legenda.Caption = c.texto;
            legenda.AutoSize = false;
            legenda.Left = c.x + 3;
            legenda.Top = y + 1;
            legenda.Width = c.largura - 6;
            legenda.Height = 9;
            legenda.Font.Size = 6;
        }
        // The values come after the caption, and their origin is the box's corner, not the band's.
        for (const ItemDesenho& v : c.valores) Criar(banda, DentroDaCaixa(v, c.largura), s, c.x, y, c.largura);
    }

    // The header: the logos behind or in front of the bank-name label, then the other items.
    const auto logos = [&] {
        // All the design's logos are stacked in the same place, the 150 pixels that the bank-name
        // label also takes, and stay apart only by name. An empty name means the logo has no image
        // in this section.
        for (const Logo& l : desenho_.logos) {
            const std::string& nome = l.nomes[Indice(s)];
            if (nome.empty()) continue;
            auto& img = banda.Add<report::Image>(nome);
            img.Left = 0;
            img.Top = 1;
            img.Width = 150;
            img.Height = d.topoGrade - 2;
            img.Stretch = true;
            img.KeepAspect = true;
            img.Picture = FiguraLogo(l);
        }
    };
    const auto criar = [&](const ItemDesenho& i) {
        // The 6 added here cancels the 6 that Criar takes off, so an item without a width of its
        // own gets the full kLargura.
        Criar(banda, i, s, 0, i.abaixoDaGrade ? d.FimGrade() : 0, kLargura + 6);
    };
    const auto nomeBanco = [](const ItemDesenho& i) { return i.nome == "txtNomeBanco"; };
    // The order of creation decides what covers what. With logosNaFrente false the opaque
    // bank-name label lies over the logo; with true the logo lies over the label. comNomeBanco
    // false leaves the label out altogether.
    if (!desenho_.logosNaFrente) logos();
    if (desenho_.comNomeBanco)
        for (const ItemDesenho& i : d.itens)
            if (nomeBanco(i)) criar(i);
    if (desenho_.logosNaFrente) logos();
    for (const ItemDesenho& i : d.itens)
        if (!nomeBanco(i)) criar(i);
}

namespace {

// The preview of the general, 104 and 021 layouts: a small window at the screen's top left,
// the whole page in view.
void JanelaPequena(report::PreviewSettings& p)
{
    p.State = ui::WindowState::Normal;
    p.Left = p.Top = 0;
    p.Width = p.Height = 500;
    p.InitialZoom = report::PreviewSettings::Zoom::WholePage;
    p.SavePdf = true;
}

} // namespace

// The only layout that uses the general design without edits.
TBoleto::TBoleto() : TLayoutBoleto(DesenhoGeral())
{
    SetName("Boleto");
    JanelaPequena(PreviewOptions);
}

// Builds an edited copy on each construction. A logic_error from an edit without effect leaves
// through this constructor.
TBoleto104::TBoleto104() : TLayoutBoleto(Aplicar(DesenhoGeral(), Edicoes104()))
{
    SetName("Boleto104");
    JanelaPequena(PreviewOptions);
}

TBoleto021::TBoleto021() : TLayoutBoleto(Aplicar(DesenhoGeral(), Edicoes021()))
{
    SetName("Boleto021");
    JanelaPequena(PreviewOptions);
}

TBoletoSemRegistro::TBoletoSemRegistro() : TLayoutBoleto(Aplicar(DesenhoGeral(), EdicoesSemRegistro()))
{
    // Does not call JanelaPequena, so its preview keeps the default settings, unlike the other
    // three layouts.
    SetName("BoletoSemRegistro");
}

// ------------------------------------------------------------------ the special layouts

namespace {

// The parameters follow Indice order, like the names that LogosGerais builds.
std::array<std::string, 4> Nomes(std::string e, std::string r, std::string f, std::string c)
{
    return {std::move(e), std::move(r), std::move(f), std::move(c)};
}

// For names that already tell their section apart, such as txtChaveASBACE2, which NomeNaSecao
// would otherwise extend.
ItemDesenho SemSufixo(ItemDesenho i)
{
    i.semSufixo = true;
    return i;
}

} // namespace

const std::vector<Edicao>& Edicoes104()
{
    using namespace edicao;
    // Order matters for items that are removed and added again under the same name:
    // lblReciboSacado and shpCorte must go first, or SemItem would delete the new ones too.
    // lblReciboSacado moves up to y 0 in a smaller font and leaves the line at y 12 to
    // txtLinhaDigitavel4.
    static const std::vector<Edicao> e = {
        Logos{{{"Caixa", "CAIXA", Nomes("imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco3")}},
              true,
              true},
        SemItem{SR, "lblReciboPagador"},
        SemItem{SR, "txtLinhaDigitavel"},
        SemItem{SR, "lblReciboSacado"},
        NovoItem{SR, SemSufixo(Texto("txtLinhaDigitavel4", "", 240, 12, 482, 16, 10, true, Alignment::Right))},
        NovoItem{SR, Texto("lblReciboSacado", "Recibo do Pagador", 240, 0, 482, 10, 6, false, Alignment::Right)},
        SemCaixa{SRFC, "lblCIP"},
        SemItem{SRFC, "ImgQRCode"},
        Legenda{STodas, "lblLocalPagamento", "Local de Pagamento"},
        Legenda{SRFC, "lblEspecieMoeda", "Espécie Moeda"},
        Legenda{SRFC, "lblQuantidadeMoeda", "Quantidade Moeda "},
        Legenda{SRFC, "lblValorMoeda", "xValor"},
        Legenda{SRFC, "lblDescontoAbatimento", "(-) Desconto"},
        Legenda{SRFC, "lblOutrasDeducoes", "(-) Outras Deduções/Abatimentos"},
        Legenda{SRFC, "lblMoraMulta", "(+) Mora/Multa/Juros"},
        NovoItem{SR,
                 [] {
                     // Sits under lblCheque3, which ends at 31, and runs from 32 to 62. The cut
                     // line therefore moves from 36 to 64 and the receipt's tail grows from 40 to
                     // 68.
                     ItemDesenho m = SemSufixo(
                         Abaixo(Texto("QRMemo1",
                                      "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)\n"
                                      "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492\n"
                                      "Ouvidoria: 0800 725 7474    www.caixa.gov.br",
                                      0, 32, kLargura, 30, 6, false, Alignment::Center)));
                     // Only a Memo has its text split at the line breaks; Criar gives a Label the
                     // text whole.
                     m.tipo = TipoItem::Memo;
                     return m;
                 }()},
        SemItem{SR, "shpCorte"},
        NovoItem{SR, Corte(64)},
        Cauda{SR, 68},
    };
    return e;
}

const std::vector<Edicao>& Edicoes021()
{
    using namespace edicao;
    static const std::vector<Edicao> e = [] {
        // The memo is taken out here by name and added again below with less height, since no edit
        // changes the size of an item.
        std::vector<Edicao> r = {
            Logos{{{"Banestes", "Banestes",
                    Nomes("imgNomeBancoEntregaBanestes", "imgNomeBancoBanestes1", "imgNomeBancoBanestes2",
                          "imgNomeBancoBanestes3")}},
                  false,
                  true},
            Legenda{SE, "lblLocalPagamento", "Local de Pagamento"},
            Legenda{SRFC, "lblLocalPagamento",
                    "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
            SemItem{SRFC, "ImgQRCode"},
            // The key's line takes the memo's last line.
            SemItem{SRFC, "txtInstrucoes"},
        };
        ItemDesenho memo = Valor("txtInstrucoes", 7);
        memo.tipo = TipoItem::Memo;
        memo.x = 4;
        memo.y = 10;
        memo.largura = 502;
        // The memo now ends at 10 + 81 = 91 and the key's line runs from 92 to 103, where the
        // taller memo of the general design ended.
        memo.altura = 81;
        r.push_back(NovoValor{SRFC, "lblInstrucoes", memo});
        const std::pair<unsigned, const char*> chaves[] = {
            {SR, "txtChaveASBACE1"}, {SF, "txtChaveASBACE2"}, {SC, "txtChaveASBACE3"}};
        // One edit per section, because each section's key has its own name. SemSufixo keeps that
        // name as written.
        for (const auto& [secao, nome] : chaves)
            r.push_back(NovoValor{secao, "lblInstrucoes", SemSufixo(Texto(nome, "", 4, 92, 502, 11, 7, true))});
        return r;
    }();
    return e;
}

const std::vector<Edicao>& EdicoesSemRegistro()
{
    using namespace edicao;
    // Row 1 of the receipt grows from 30 to 38 to hold the two address lines, the second of which
    // ends at 29 + 9 = 38. Both are 380 wide from x 8 and so fit lblBeneficiario after
    // lblParaUsoBanco has taken 140 of its 545. The row and x given to the two new boxes have no
    // effect, as NovaCaixa sets them from the box to the right.
    static const std::vector<Edicao> e = {
        Logos{{{"", "HSBC", Nomes("imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03")},
               {"Real", "Banco Real",
                Nomes("imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3")}},
              true,
              true},
        Legenda{STodas, "lblBeneficiario", "Cedente"},
        Legenda{STodas, "lblAgenciaCodigoCedente", "Agência/Código Cedente"},
        Legenda{STodas, "lblSacado", "Sacado"},
        Legenda{SRFC, "lblSacadoCPFCGC", "CPF/CNPJ do Sacado"},
        Legenda{SRFC, "lblDataDocumento", "Data de Emissão"},
        Legenda{SR, "lblCheque3", "banco sacado."},
        SemItem{SR, "lblReciboPagador"},
        SemItem{SR, "txtLinhaDigitavel"},
        Legenda{SR, "lblReciboSacado", "Recibo do Sacado"},
        NovoItem{SR, Texto("lblCNR", "CNR - COBRANÇA NÃO REGISTRADA", 240, 12, 240, 16, 9, true)},
        AlturaLinha{SR, 1, 38},
        NovaCaixa{SR, "lblAgenciaCodigoCedente", Box(SR, 1, 0, 140, "lblParaUsoBanco", "Para Uso do Banco")},
        NovoValor{SR, "lblBeneficiario", Texto("txtCedenteRuaNumeroComplementoBairro", "", 8, 21, 380, 9, 6)},
        NovoValor{SR, "lblBeneficiario", Texto("txtCedenteCEPEstado", "", 8, 29, 380, 9, 6)},
        NovaCaixa{SRFC, "lblVencimento",
                  Box(SRFC, 0, 0, 75, "lblParcela", "Parcela", {Valor("txtParcela", 8, Alignment::Center, true)})},
        SemCaixa{SRFC, "lblCIP"},
        SemItem{SRFC, "ImgQRCode"},
        SemItem{SRFC, "txtEnderecoCedente"},
    };
    return e;
}

} // namespace billing
