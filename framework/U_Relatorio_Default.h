#pragma once
// The framework's banded report page: A4 portrait, 10 mm margins, a page header with the
// company logo and the title right-aligned, a page footer with the product line, the date
// and time of printing and the page number. Prints nothing when its dataset is empty.
#include "report/report.h"

#include <string>

namespace framework {

// Elements of the base page, as each base report names them.
struct PaginaPadrao {
    report::Band* QRBand2;
    report::Image* QRImage1;
    report::Label* QRLabel1;
    report::Shape* LinhaCabecalho;
    report::Band* QRBand4;
    report::Shape* LinhaRodape;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;
};
// Lays the base page out on r with the given names of the two lines and the product line.
PaginaPadrao MontaPaginaPadrao(report::Report& r, const char* linhaCabecalho, const char* linhaRodape,
                               const std::string& produto);

// The company logo, once per report: when the image is enabled and its tag is 0, the tag
// becomes 1 and the image takes the logo; any failure leaves it empty, without a message.
void CarregaLogotipo(report::Image& Imagem);

} // namespace framework

class TF_Relatorio_Default : public report::Report {
public:
    UI_CLASS("TF_Relatorio_Default", "TQuickRep", "TReport", "TComponent")
    explicit TF_Relatorio_Default(ui::Component* owner);

    report::Band* QRBand2;
    report::Image* QRImage1;
    report::Label* QRLabel1;
    report::Shape* QRShape1;
    report::Band* QRBand4;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;
    report::Shape* QRShape2;

    virtual void F_Relatorio_DefaultBeforePrint(report::Report& Sender, bool& PrintReport);
};
