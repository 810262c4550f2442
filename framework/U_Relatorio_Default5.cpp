/*
 * Sets up the shared base page under this report's own element names and asks for the logo from
 * two events, the report's and the header band's.
 */
#include "framework/U_Relatorio_Default5.h"

TF_Relatorio_Default5::TF_Relatorio_Default5(ui::Component* owner) : report::Report(owner)
{
    SetName("F_Relatorio_Default5");
    const framework::PaginaPadrao p =
        framework::MontaPaginaPadrao(*this, "QRShape2", "ShapeRodape", " VORDA - Sistemas Corporativos");
    QRBand2 = p.QRBand2;
    QRImage1 = p.QRImage1;
    QRLabel1 = p.QRLabel1;
    // QRShape2 is the header line here, while in TF_Relatorio_Default that name belongs to the
    // footer line.
    QRShape2 = p.LinhaCabecalho;
    QRBand4 = p.QRBand4;
    ShapeRodape = p.LinhaRodape;
    QRLabel4 = p.QRLabel4;
    QRLabel5 = p.QRLabel5;
    QRSysData1 = p.QRSysData1;
    QRLabel6 = p.QRLabel6;
    QRSysData2 = p.QRSysData2;
    PrintIfEmpty = true;
    ReportTitle = "Visualização";
    BeforePrint = [this](report::Report& s, bool& print) { QuickRepBeforePrint(s, print); };
    QRBand2->BeforePrint = [this](report::Band& s, bool& print) { QRBand2BeforePrint(s, print); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(report::Report&, bool&) { framework::CarregaLogotipo(*QRImage1); }

// Does nothing once the report's event has marked the image, but still loads the logo if the image
// was disabled then and has been enabled since.
void TF_Relatorio_Default5::QRBand2BeforePrint(report::Band&, bool&) { framework::CarregaLogotipo(*QRImage1); }
