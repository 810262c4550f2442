#pragma once
// The export dialog: a format (spreadsheet or PDF) and a path, then the query or the report is
// written there by a hidden print form that lives as long as the dialog.
#include "framework/C_Consult_Form5.h"

#include "ui/controls.h"
#include "ui/dialogs.h"

namespace db {
class Query;
}
namespace report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    UI_CLASS("TF_RelatorioExportar", "TF_Consult_Form5", "TF_Single_Form5", "TF_Global_Form5", "TForm", "TCustomForm",
             "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_RelatorioExportar(ui::Component* owner);

    ui::Label* lbFormato;
    ui::ComboBox* cxComboFormaExportar;
    ui::Label* lbCaminho;
    ui::Edit* caminho;
    ui::SpeedButton* b_arquivo;
    ui::SaveDialog* SaveDialog1;

    // Set by the creator.
    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate(ui::Component* Sender) override;
    void FormDestroy(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    void B_LocalizaClick(ui::Component* Sender) override;
    virtual void b_arquivoClick(ui::Component* Sender);
};
