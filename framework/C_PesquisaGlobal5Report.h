#pragma once
// The search dialog of report forms: like the other search dialogs it searches a caller's query
// by a chosen column and operator; several rows can be marked and returned together, and rows
// can be limited to active, inactive or both by an activity flag column. One instance for the
// life of the module; the caller fills parametrosPesquisa and calls Open.
#include "framework/C_Global_Form5.h"
#include "framework/C_PesquisaGlobal2.h"

#include "ui/menus.h"

#include "rtl/stringlist.h"
#include "rtl/variant.h"

#include <memory>
#include <string>

namespace db {
class Query;
class UpdateSQL;
} // namespace db
namespace ui {
class CxGrid;
class DataSource;
class GridColumn;
struct CellStyle;
struct DrawCellInfo;
} // namespace ui

struct TParametrosPesquisa {
    std::string Sql;
    // Multiple choice: the column whose values come back, 0-based with SEL at 0.
    rtl::Variant ResultField = 1;
    // 1-based positions of the preselected search column and operator.
    rtl::Variant DefaultField = 2;
    rtl::Variant DefaultOperator = 3;
    // The activity flag column (upper case), or empty.
    std::string nomeCampoAtivo;
    // Carried, not consulted: the search panel is always shown.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    // Hides the two activity check boxes; the activity filter still applies.
    bool EscondeCheckAtivoInativo = false;
};

class TF_PesquisaGlobal5Report : public TF_Global_Form5 {
public:
    UI_CLASS("TF_PesquisaGlobal5Report", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_PesquisaGlobal5Report(ui::Component* owner);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the dialog over parametrosPesquisa.Sql. The list belongs to the caller; nullptr when
    // the person cancels. The parameters are back at their defaults afterwards. A query the
    // dialog cannot show raises an error that says why.
    std::unique_ptr<rtl::TStringList> Open();
    std::string Predicado(const std::string& operador, const std::string& valor) const;

    std::unique_ptr<db::Query> Query;
    std::unique_ptr<db::UpdateSQL> UPD_Query;
    ui::DataSource* DataSource1;
    ui::CxGrid* cxGrid1;
    // The grid's columns: the check box, nine data columns, the hidden activity flag.
    ui::GridColumn* grdColunSelecionado;
    ui::GridColumn* cxGrid1DBTableView1Column2;
    ui::GridColumn* cxGrid1DBTableView1Column3;
    ui::GridColumn* cxGrid1DBTableView1Column4;
    ui::GridColumn* cxGrid1DBTableView1Column5;
    ui::GridColumn* cxGrid1DBTableView1Column6;
    ui::GridColumn* cxGrid1DBTableView1Column7;
    ui::GridColumn* cxGrid1DBTableView1Column8;
    ui::GridColumn* cxGrid1DBTableView1Column9;
    ui::GridColumn* cxGrid1DBTableView1Column10;
    ui::GridColumn* grdAtivo;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Localizar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar2;

    // The grid column i (0 the check box, 10 the activity flag).
    ui::GridColumn& Coluna(int i) const;

    virtual void FormShow(ui::Component* Sender);
    virtual void B_OKClick(ui::Component* Sender);
    virtual void B_CancelaClick(ui::Component* Sender);
    virtual void B_LocalizaClick(ui::Component* Sender);
    virtual void Word_SearchChange(ui::Component* Sender);
    virtual void cxGrid1DblClick(ui::Component* Sender);
    virtual void b_SelecionarTodosClick(ui::Component* Sender);
    virtual void b_DesmarcarTodosClick(ui::Component* Sender);
    virtual void b_InverterSelecaoClick(ui::Component* Sender);
    virtual void cxGrid1DBTableView1CustomDrawCell(ui::Component* Sender, const ui::DrawCellInfo& Info,
                                                   ui::CellStyle& Style);

private:
    void reiniciaParametros();
    void montaConsulta();
    void pesquisa(bool aoMostrar);
    // Sets SEL of every row from its value; the current row stays current.
    void marca(int (*novo)(int atual));
    std::unique_ptr<rtl::TStringList> resultado();
    bool ajustandoAtivos_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
