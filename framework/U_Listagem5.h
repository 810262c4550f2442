#pragma once
// The newer listing: the same layout on the newer base page, from a data grid (every column,
// visible or not, aligned by its field's type), from a grid's table view (every column) or
// from a banded table view (visible columns only).
#include "framework/U_Listagem.h"
#include "framework/U_Relatorio_Default5.h"

namespace ui {
class CxGrid;
}

// The newer grid's two views, as the listing takes them.
struct TcxGridDBTableView {
    ui::CxGrid* View = nullptr;
};
struct TcxGridDBBandedTableView {
    ui::CxGrid* View = nullptr;
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    UI_CLASS("TF_Listagem5", "TF_Relatorio_Default5", "TQuickRep", "TReport", "TComponent")
    explicit TF_Listagem5(ui::Component* owner);

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    void CriaRelatorio(ui::DBGrid* Grid);
    void CriaRelatorio(TcxGridDBTableView cxGridTV);
    void CriaRelatorio(TcxGridDBBandedTableView cxGridBDTV);

private:
    void colunasDaVisao(ui::CxGrid* view, bool soVisiveis);
    void adiciona(const ui::GridColumn& c, report::Alignment alinhamento);
};
