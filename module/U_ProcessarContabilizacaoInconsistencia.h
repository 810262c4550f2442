#pragma once
#include "db/query.h"
#include "framework/C_Form5.h"
#include "report/report.h"
#include "ui/dbgrid.h"

#include <memory>
#include <string>

// Lists the inconsistencies that a failed online accounting left in the database.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    UI_CLASS("TF_ProcessarContabilizacaoInconsistencia", "TF_Single_Form5", "TF_Global_Form5", "TForm", "TCustomForm",
             "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner);

    std::unique_ptr<db::Query> Q_Inconsistencia;
    ui::DataSource* DS_Inconsistencia;
    ui::CxGrid* cxGrid1;
    ui::SpeedButton* B_Imprime;

    // The printed list of the rows shown (A4): company and period in the header, the full
    // error text of each row as a memo that grows.
    report::Report* Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    // Company name and period printed in the report header.
    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    virtual void B_ImprimeClick(ui::Component* Sender);
    virtual void RelatorioBeforePrint(report::Report& Sender, bool& PrintReport);

private:
    void montaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
