/*
 * Hands a query or a report, set by whoever creates the dialog, to the print form that writes it
 * out. FormCreate has to run before an export, because both formats go through the F_Print_Form5
 * it creates; FormDestroy releases that form again. In between, B_LocalizaClick checks the path
 * and picks the export by the text of the chosen format.
 */
#include "framework/U_RelatorioExportar.h"

#include "framework/C_Print_Form5.h"

#include "ui/application.h"
#include "ui/desktop.h"

#include "rtl/errors.h"

TF_RelatorioExportar::TF_RelatorioExportar(ui::Component* owner) : TF_Consult_Form5(owner)
{
    SetName("F_RelatorioExportar");
    SetCaption("Exportar");
    SetClientSize(460, 130);
    B_Localiza->SetCaption("&Salvar");
    B_Localiza->SetHint("Salvar");
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);

    lbFormato = new ui::Label(this, this, "lbFormato", "Formato");
    lbFormato->SetBounds(12, 50, 60, 16);
    cxComboFormaExportar = new ui::ComboBox(this, this, "cxComboFormaExportar");
    cxComboFormaExportar->SetStyle(ui::ComboStyle::DropDownList);
    // B_LocalizaClick compares these texts literally, so a renamed item must be renamed there too
    // or it exports nothing.
    cxComboFormaExportar->SetItems({"Excel", "PDF"});
    cxComboFormaExportar->SetBounds(80, 48, 120, 22);
    lbCaminho = new ui::Label(this, this, "lbCaminho", "Caminho");
    lbCaminho->SetBounds(12, 82, 60, 16);
    caminho = new ui::Edit(this, this, "caminho");
    caminho->SetBounds(80, 80, 330, 22);
    b_arquivo = new ui::SpeedButton(this, this, "b_arquivo", "...");
    b_arquivo->SetBounds(414, 80, 28, 22);
    SaveDialog1 = new ui::SaveDialog(this, "SaveDialog1");
    SaveDialog1->DefaultExt = "xlsx";
    b_arquivo->OnClick = [this](ui::Component* s) { b_arquivoClick(s); };
}

// The exports run in a hidden print form of the dialog's own.
void TF_RelatorioExportar::FormCreate(ui::Component* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    F_Print_Form5 = ui::CreateForm<TF_Print_Form5>(this);
}

// Undoes FormCreate in reverse: the print form goes first, then the base class cleans up.
void TF_RelatorioExportar::FormDestroy(ui::Component* Sender)
{
    ui::FreeAndNil(F_Print_Form5);
    TF_Consult_Form5::FormDestroy(Sender);
}

// Index 0 is Excel, so a format picked in an earlier showing is not kept; the path is left as it
// was.
void TF_RelatorioExportar::FormShow(ui::Component* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->SetItemIndex(0);
}

// Cancelling the dialog keeps the path already typed.
void TF_RelatorioExportar::b_arquivoClick(ui::Component*)
{
    if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::Component* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->Text().empty()) {
        ui::MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                       ui::MsgDlgType::Information, ui::mbOK);
        caminho->SetFocus();
        return;
    }
    if (cxComboFormaExportar->Text() == "PDF") {
        // Only the source of the chosen format has to be set; a missing one raises an exception
        // before the print form is called.
        if (!ppRelatorio) throw rtl::Exception("Não há relatório para exportar.");
        F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->Text() + ".pdf");
    } else if (cxComboFormaExportar->Text() == "Excel") {
        if (!Q_Registro) throw rtl::Exception("Não há consulta para exportar.");
        F_Print_Form5->exportar_excel2(*Q_Registro, caminho->Text());
    }
}
