#pragma once
// The printed bank slip: one A4 page in four sections (delivery receipt, payer's receipt,
// registration sheet, compensation slip), laid out as a banded report. A layout is described
// as data (grids of framed boxes with their captions and values, header items and logos) and
// built into report elements named as the fill routines know them; the special layouts are
// lists of edits over the general description.
#include <QImage>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/report.h"

namespace billing {

enum class Secao { Entrega, Recibo, Ficha, Compensacao };
constexpr std::array<Secao, 4> kSecoes = {Secao::Entrega, Secao::Recibo, Secao::Ficha, Secao::Compensacao};

// Sets of sections, as bit masks.
enum : unsigned { SE = 1, SR = 2, SF = 4, SC = 8, SRFC = SR | SF | SC, SRC = SR | SC, STodas = 15 };
constexpr unsigned Bit(Secao s) { return 1u << static_cast<unsigned>(s); }

// Name of a component in a section: the section's suffix after the base name
// ("Entrega", none, "2", "3").
std::string NomeNaSecao(std::string_view base, Secao s);

// ------------------------------------------------------------------ description

enum class TipoItem { Texto, Memo, Imagem, LinhaCorte };

// A component placed in a box (relative to the box) or in a band (relative to the band, or
// to the end of the section's grid).
struct ItemDesenho {
    TipoItem tipo = TipoItem::Texto;
    std::string nome;
    bool semSufixo = false; // the name is used as it stands
    std::string texto;
    int x = 3, y = 10, largura = 0, altura = 11; // largura 0: the box's width less 6
    int fonte = 8;
    bool negrito = false;
    report::Alignment alinhamento = report::Alignment::Left;
    bool opaco = false;
    bool quadroLados = false;   // framed left and right
    bool abaixoDaGrade = false; // y counts from the end of the grid
};

// A framed box of a section's grid: its caption at the top left, its values inside.
struct Caixa {
    unsigned secoes = 0;
    int linha = 0, linhas = 1; // first row of the grid and rows spanned
    int x = 0, largura = 0;
    std::string legenda; // caption component (base name)
    std::string texto;   // caption text
    std::vector<ItemDesenho> valores;
};

// One logo: its picture and the image component that shows it in each section.
struct Logo {
    std::string chave;                // "Sicredi", "" for the default logo
    std::string marca;                // text of the placeholder picture
    std::array<std::string, 4> nomes; // component per section (empty: not in that section)
};

struct DesenhoSecao {
    int topoGrade = 30;
    std::vector<int> linhas; // row heights of the grid
    int cauda = 0;           // height of the band after the grid
    std::vector<Caixa> caixas;
    std::vector<ItemDesenho> itens; // header and tail items
    int Altura() const;
    int FimGrade() const;
};

struct DesenhoBoleto {
    std::array<DesenhoSecao, 4> secoes;
    std::vector<Logo> logos;
    bool comNomeBanco = true;   // the bank-name label txtNomeBanco
    bool logosNaFrente = false; // logos lie in front of the bank-name label
};

// Edits of a description, for the layouts that differ from the general one.
namespace edicao {
struct Legenda { // the text of a caption (box caption or band item)
    unsigned secoes;
    std::string nome;
    std::string texto;
};
struct SemCaixa { // a box goes; its left neighbour on the row widens over its place
    unsigned secoes;
    std::string legenda;
};
struct NovaCaixa { // a box before another one, taking its width from that one's left neighbour
    unsigned secoes;
    std::string antes;
    Caixa caixa;
};
struct NovoValor { // one more value in a box
    unsigned secoes;
    std::string legenda;
    ItemDesenho valor;
};
struct SemItem { // a component goes (box value or band item)
    unsigned secoes;
    std::string nome;
};
struct NovoItem {
    unsigned secoes;
    ItemDesenho item;
};
struct AlturaLinha {
    unsigned secoes;
    int linha;
    int altura;
};
struct Cauda {
    unsigned secoes;
    int altura;
};
struct Logos {
    std::vector<Logo> logos;
    bool comNomeBanco;
    bool naFrente;
};
} // namespace edicao

using Edicao = std::variant<edicao::Legenda, edicao::SemCaixa, edicao::NovaCaixa, edicao::NovoValor, edicao::SemItem,
                            edicao::NovoItem, edicao::AlturaLinha, edicao::Cauda, edicao::Logos>;

// The general layout, and a description with edits applied.
const DesenhoBoleto& DesenhoGeral();
DesenhoBoleto Aplicar(DesenhoBoleto desenho, const std::vector<Edicao>& edicoes);

// The banks whose logo the general layout shows (bank code, logo key).
const std::map<std::string, std::string>& LogosPorBanco();

// The picture of a logo (a placeholder drawn for this program), the same object every time.
const QImage& FiguraLogo(const Logo& logo);

// ------------------------------------------------------------------ layouts

// A slip layout built from its description: one A4 page, sections as bands (the delivery
// receipt a title band, the payer's receipt and the registration sheet sub-details, the
// compensation slip a summary at the foot of the page).
class TLayoutBoleto : public report::Report {
public:
    UI_CLASS("TLayoutBoleto", "TReport", "TComponent")
    explicit TLayoutBoleto(const DesenhoBoleto& desenho);

    const DesenhoBoleto& Desenho() const { return desenho_; }
    report::Band& Banda(Secao s) const;

    // A component of a section by its base name; nullptr when the layout lacks it.
    report::Element* Item(std::string_view base, Secao s) const;
    template <class T>
    T* Item(std::string_view base, Secao s) const
    {
        return dynamic_cast<T*>(Item(base, s));
    }

    // The logos of the layout with their components in a section.
    std::vector<std::pair<const Logo*, report::Image*>> Logos(Secao s) const;
    // The picture the layout keeps for a logo.
    const QImage& Figura(const Logo& logo) const { return FiguraLogo(logo); }

private:
    void Construir(Secao s);
    DesenhoBoleto desenho_;
    std::array<report::Band*, 4> bandas_{};
};

// The general layout (every bank but those below).
class TBoleto : public TLayoutBoleto {
public:
    UI_CLASS("TBoleto", "TLayoutBoleto", "TReport", "TComponent")
    TBoleto();
};

// Bank 104.
class TBoleto104 : public TLayoutBoleto {
public:
    UI_CLASS("TBoleto104", "TLayoutBoleto", "TReport", "TComponent")
    TBoleto104();
};

// Bank 021.
class TBoleto021 : public TLayoutBoleto {
public:
    UI_CLASS("TBoleto021", "TLayoutBoleto", "TReport", "TComponent")
    TBoleto021();
};

// Unregistered slips of bank 399.
class TBoletoSemRegistro : public TLayoutBoleto {
public:
    UI_CLASS("TBoletoSemRegistro", "TLayoutBoleto", "TReport", "TComponent")
    TBoletoSemRegistro();
};

// The first page of a filled layout as the slip images show it: black and white, 96 pixels
// per inch (794 x 1123).
QImage ImagemPrimeiraPagina(TLayoutBoleto& boleto);

// The edits that make the special layouts.
const std::vector<Edicao>& Edicoes104();
const std::vector<Edicao>& Edicoes021();
const std::vector<Edicao>& EdicoesSemRegistro();

} // namespace billing
