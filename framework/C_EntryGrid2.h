#pragma once
// The earlier list base, kept for the registers built on it: fixed Portuguese texts, the
// expression filter with a memory of the last criterion, ordering and extra condition, a title
// click that toggles ascending and descending order, and the refresh of one row from the database.
#include "framework/C_Global_Form5.h"

#include "ui/menus.h"

#include <string>

namespace db {
class Query;
}
namespace ui {
class CxGrid;
class DBGrid;
class GridColumn;
} // namespace ui

class TF_EntryGrid2 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_EntryGrid2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_EntryGrid2(ui::Component* owner);
    ~TF_EntryGrid2() override;

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::Bevel* ToolButton1;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::Bevel* ToolButton2;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* N1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;
    ui::MenuItem* N3;
    ui::MenuItem* Permisses1;

    // The filter query's SQL as it was when the form was shown.
    std::string SQL_INICIAL_Filtro;
    // The filter dialog's last criterion, ordering (comma text) and extra condition.
    std::string ULTIMO_CRITERIO_Filtro;
    std::string ULTIMO_ORDER_BY_Filtro;
    std::string ULTIMA_CONDICAO_EXTRA;
    // Record rights, true = denied; read at every show.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The query that filters and title clicks rewrite; MainTable unless set otherwise.
    db::Query* MainTableFiltro = nullptr;
    // The grid the printed listing reproduces, set by the derived form.
    ui::DBGrid* Grid = nullptr;
    ui::CxGrid* cxGridTV = nullptr;
    ui::CxGrid* cxGridBandTV = nullptr;
    // The list's query, set by the derived form (not owned).
    db::Query* MainTable = nullptr;
    std::string Log_Vorda;

    // Re-applies the last criterion and ordering with another extra condition, without
    // showing the filter dialog.
    void AplicaFiltro(const std::string& Condicao);
    // Reads the current row of MainTable again from the database, by the key column named
    // pChaveUnica, and puts the values into the row without writing anything.
    void AtualizaValueFields(const std::string& pChaveUnica);
    void SetMaintableFiltro(db::Query* Query);
    std::string GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    std::string GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }

    // Handlers; derived forms call them as inherited steps or bind them to their components.
    virtual void FormCreate(ui::Component* Sender);
    virtual void FormShow(ui::Component* Sender);
    virtual void FormDestroy(ui::Component* Sender);
    virtual void FormKeyPress(ui::Component* Sender, ui::KeyChar& Key);
    virtual void B_AlteraClick(ui::Component* Sender);
    virtual void B_ExcluiClick(ui::Component* Sender);
    virtual void B_SairClick(ui::Component* Sender);
    virtual void B_FiltroClick(ui::Component* Sender);
    virtual void B_PrintClick(ui::Component* Sender);
    virtual void Novo1Click(ui::Component* Sender);
    virtual void Altera1Click(ui::Component* Sender);
    virtual void Exclui1Click(ui::Component* Sender);
    virtual void Filtro1Click(ui::Component* Sender);
    virtual void Imprime1Click(ui::Component* Sender);
    virtual void Sair1Click(ui::Component* Sender);
    // Orders the column's query by the column, ascending, then descending on the next click;
    // bound to a data grid's title click.
    virtual void OnCliqueTitulo(ui::GridColumn* Column);

private:
    // The filter dialog's run: shown, or hidden with another extra condition.
    void filtra(const std::string& condicao, bool oculto);
};
