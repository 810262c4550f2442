#pragma once
// The newer twin of the base report page: the same page, a product line with a leading blank,
// and it prints also when its dataset is empty, titled "Visualização".
#include "framework/U_Relatorio_Default.h"

class TF_Relatorio_Default5 : public report::Report {
public:
    UI_CLASS("TF_Relatorio_Default5", "TQuickRep", "TReport", "TComponent")
    explicit TF_Relatorio_Default5(ui::Component* owner);

    report::Band* QRBand2;
    report::Image* QRImage1;
    report::Label* QRLabel1;
    report::Shape* QRShape2;
    report::Band* QRBand4;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;
    report::Shape* ShapeRodape;

    virtual void QuickRepBeforePrint(report::Report& Sender, bool& PrintReport);
    virtual void QRBand2BeforePrint(report::Band& Sender, bool& PrintBand);
};
