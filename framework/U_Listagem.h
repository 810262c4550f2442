#pragma once
// A printed listing of a data grid as shown on screen: one title and one field per column,
// laid out left to right 10 pixels apart; a column that passes the portrait band turns the page
// to landscape (once), and one that passes even the landscape band is left out.
#include "framework/U_Relatorio_Default.h"

#include <initializer_list>
#include <string>

namespace db {
class Query;
}
namespace ui {
class DBGrid;
class GridColumn;
enum class ColumnAlignment;
} // namespace ui

namespace framework {

struct ColunaListagem {
    std::string Titulo;
    int Largura = 64;
    std::string Campo;
    report::Alignment AlinhamentoTitulo = report::Alignment::Left;
    report::Alignment AlinhamentoCampo = report::Alignment::Left;
};

// Adds one column to a listing: its title to cabecalho and its field of ds to detalhe. The
// footer elements move right by the width landscape gains when the column turns the page.
// Returns false when the column did not fit and was left out.
bool AdicionaColunaListagem(report::Report& r, report::Band& cabecalho, report::Band& detalhe, db::Query* ds,
                            const ColunaListagem& coluna, std::initializer_list<report::Element*> rodape);

report::Alignment alinhamentoDe(ui::ColumnAlignment a);

// The title a grid shows over a column: its own, else its field's display label, else the field name.
std::string TituloDaColuna(const ui::GridColumn& c);

} // namespace framework

class TF_Listagem : public TF_Relatorio_Default {
public:
    UI_CLASS("TF_Listagem", "TF_Relatorio_Default", "TQuickRep", "TReport", "TComponent")
    explicit TF_Listagem(ui::Component* owner);

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // Lays the listing out from the grid's visible columns, with their titles' and cells' alignments.
    void CriaRelatorio(ui::DBGrid* Grid);
};
