#pragma once
// Base of the report parameter forms: "Visualiza" and "Imprime" guarded against a second click
// while the first still runs (and run only after the focused field's exit checks passed), a
// report preview, and exports of a query to a spreadsheet file or of a report to PDF.
#include "framework/C_Global_Form5.h"

#include "report/report.h"

#include "ui/dialogs.h"
#include "ui/lang.h"

#include <string>

namespace db {
class Query;
}

class TF_Print_Form5 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_Print_Form5", "TF_Global_Form5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
             "TControl", "TComponent")
    explicit TF_Print_Form5(ui::Component* owner);
    ~TF_Print_Form5() override;

    ui::SpeedButton* B_Visualiza;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Exportar;
    ui::SpeedButton* B_Envia;
    ui::SpeedButton* B_Sair;
    ui::PrintDialog* PrintDialog1;
    ui::LangContainer* siLang_F_Print_Form5;

    // Hooks that derived forms call as inherited steps.
    virtual void B_VisualizaClick(ui::Component* Sender);
    virtual void B_ImprimeClick(ui::Component* Sender);
    virtual void FormShow(ui::Component* Sender);
    virtual void FormCreate(ui::Component* Sender);
    virtual void FormKeyPress(ui::Component* Sender, ui::KeyChar& Key);
    virtual void B_SairClick(ui::Component* Sender);
    // For derived forms that add a printer set-up button.
    virtual void B_ConfiguraClick(ui::Component* Sender);

    // Shows Report in the framework's preview form, modally, and releases the form after.
    void Preview(ui::Component* Sender, report::Report& Report);

    // The query's rows into a spreadsheet, one header row of display names; NumeroTotalColunas
    // (0: all) columns. Numbers and dates stay numbers and dates, texts stay texts (leading zeros
    // and all); a null is an empty cell; a column widens to its texts.
    void exportar_excel(db::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
    // The query's rows into the sheet "Relatório" of a spreadsheet; offers to open it afterwards.
    void exportar_excel2(db::Query& Q_Registro, const std::string& caminho);
    // The report into a PDF file; the report's output settings are left as they were.
    void exportar_pdf(report::Report& ppRelatorio, const std::string& caminho);
    // The export dialog over a query and a report.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);

    // Opens a written spreadsheet with the desktop's program for it; a warning when none can.
    void AbrePlanilha(const std::string& arquivo);

    // A button action is running.
    bool BotaoEmExecucao() const { return BotaoClicado; }

private:
    // Asks before replacing an existing file; false when the person said no.
    bool podeGravar(const std::string& caminho);
    void guarda(ui::Component* Sender, const ui::NotifyEvent& handler);

    bool BotaoClicado = false;
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;
};

extern TF_Print_Form5* F_Print_Form5;
