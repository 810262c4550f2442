#pragma once
// Base of the framework's register lists: the rows of one main query in a grid, a tool bar to
// create, edit, delete, find, filter, print and close, a pop-up menu that mirrors it, button
// states from the user's record rights and from whether the list has rows, and re-ordering
// by a click on a column title. The derived register places the grid, supplies the SQL and
// opens its detail form from the button handlers.
#include "framework/C_Global_Form5.h"

#include "ui/lang.h"
#include "ui/menus.h"

#include <memory>
#include <string>

namespace db {
class Query;
class UpdateSQL;
}
namespace ui {
class CxGrid;
class DataSource;
class DBGrid;
class GridColumn;
}

class TF_EntryGrid5 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_EntryGrid5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_EntryGrid5(ui::Component* owner);
    ~TF_EntryGrid5() override;

    // The list's query: on kDatabaseName, cached updates through UPD_MainTable. Derived forms
    // supply its SQL and the update object's statements.
    db::Query* MainTable;
    db::UpdateSQL* UPD_MainTable;
    ui::DataSource* DS_MainTable;
    // Criteria kept by the criteria-table filter; edits stay in memory.
    db::Query* Q_Criterio_Filtro2;
    db::UpdateSQL* Upd_Criterio;

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::Bevel* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Pesquisa_Principal;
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
    ui::LangContainer* siLang_F_EntryGrid5;

    // Record rights, true = denied; read at every show.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid the printed listing reproduces, set by the derived form; the first assigned,
    // in this order, is used.
    ui::DBGrid* Grid = nullptr;
    ui::CxGrid* cxGridTV = nullptr;
    ui::CxGrid* cxGridBandTV = nullptr;
    std::string Log_Vorda;

    // Re-evaluates the buttons and their menu items.
    void Ativa_Desativa_Botoes();
    // Re-orders the query behind a data grid by the column's field; bound to a title click.
    void CliqueTitulo(ui::GridColumn* Column);
    // Re-orders the query behind a table view by its focused column, the direction turning
    // from its current sort order; called from the view's header click.
    void CliqueTituloCxGrid(ui::CxGrid* pGrid, ui::GridColumn* Column);

    // Copies every row of one criteria table into another, field by field by position; the
    // target is reopened empty first.
    static void CopiaCriterios(db::Query& Origem, db::Query& Destino);

    // Handlers; derived forms call them as inherited steps or bind them to their components.
    virtual void FormCreate(ui::Component* Sender);
    virtual void FormShow(ui::Component* Sender);
    virtual void FormClose(ui::Component* Sender, ui::CloseAction& Action);
    virtual void FormDestroy(ui::Component* Sender);
    virtual void FormKeyPress(ui::Component* Sender, ui::KeyChar& Key);
    virtual void B_AlteraClick(ui::Component* Sender);
    virtual void B_ExcluiClick(ui::Component* Sender);
    virtual void B_SairClick(ui::Component* Sender);
    virtual void B_LocalizaClick(ui::Component* Sender);
    virtual void B_FiltroClick(ui::Component* Sender);
    virtual void B_PrintClick(ui::Component* Sender);
    virtual void Novo1Click(ui::Component* Sender);
    virtual void Altera1Click(ui::Component* Sender);
    virtual void Exclui1Click(ui::Component* Sender);
    virtual void Filtro1Click(ui::Component* Sender);
    virtual void Imprime1Click(ui::Component* Sender);
    virtual void Sair1Click(ui::Component* Sender);
    virtual void MainTableAfterOpen(db::Query& DataSet);
    virtual void MainTableAfterPost(db::Query& DataSet);
    virtual void MainTableAfterDelete(db::Query& DataSet);

protected:
    // The grid the printed listing would reproduce, or nullptr.
    ui::Control* GradeDaListagem() const;

private:
    std::unique_ptr<db::Query> mainTable_;
    std::unique_ptr<db::UpdateSQL> updMainTable_;
    std::unique_ptr<db::Query> criterio_;
    std::unique_ptr<db::UpdateSQL> updCriterio_;
};
