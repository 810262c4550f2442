/*
 * Builds the page shared by the base reports and fetches the logo for its header.
 * MontaPaginaPadrao creates the bands and elements on the report it is given and returns pointers
 * to them, which the report's constructor copies into its own members. The logo is not touched at
 * that point: CarregaLogotipo brings it in when printing starts, through the BeforePrint event.
 */
#include "framework/U_Relatorio_Default.h"

#include "services/U_VORDA.h"

#include <QImage>

namespace framework {

// The returned struct merely points at elements added to r, so it is of use only while r and those
// elements exist. The two line names are parameters because the reports name these shapes
// differently.
PaginaPadrao MontaPaginaPadrao(report::Report& r, const char* linhaCabecalho, const char* linhaRodape,
                               const std::string& produto)
{
    PaginaPadrao p{};
    r.SetOrientation(report::Orientation::Portrait);
    r.LeftMargin = r.TopMargin = r.RightMargin = r.BottomMargin = 10;
    r.FirstPageHeader = true;
    r.LastPageFooter = true;

    p.QRBand2 = &r.AddBand(report::BandType::PageHeader, "QRBand2");
    p.QRBand2->Height = 52;
    p.QRImage1 = &p.QRBand2->Add<report::Image>("QRImage1");
    p.QRImage1->Left = 0;
    p.QRImage1->Top = 2;
    p.QRImage1->Width = 132;
    p.QRImage1->Height = 44;
    p.QRImage1->Stretch = true;
    p.QRLabel1 = &p.QRBand2->Add<report::Label>("QRLabel1");
    p.QRLabel1->Caption = "Título do Relatório";
    p.QRLabel1->Font.Size = 14;
    p.QRLabel1->Align = report::Alignment::Right;
    p.QRLabel1->AlignToBand = true;
    p.QRLabel1->Top = 14;
    p.QRLabel1->Height = 24;
    p.LinhaCabecalho = &p.QRBand2->Add<report::Shape>(linhaCabecalho);
    p.LinhaCabecalho->ShapeKind = report::Shape::Kind::HorLine;
    p.LinhaCabecalho->Left = 0;
    // The logo ends at 2 + 44 = 46, where the line begins, and 46 + 6 = 52 fills the band exactly;
    // changing one of these heights means adjusting the others.
    p.LinhaCabecalho->Top = 46;
    p.LinhaCabecalho->Width = p.QRBand2->Width();
    p.LinhaCabecalho->Height = 6;

    p.QRBand4 = &r.AddBand(report::BandType::PageFooter, "QRBand4");
    p.QRBand4->Height = 24;
    p.LinhaRodape = &p.QRBand4->Add<report::Shape>(linhaRodape);
    p.LinhaRodape->ShapeKind = report::Shape::Kind::HorLine;
    p.LinhaRodape->Left = 0;
    p.LinhaRodape->Top = 0;
    p.LinhaRodape->Width = p.QRBand4->Width();
    p.LinhaRodape->Height = 4;
    // Puts the footer texts on one row below the line: the line ends at 4, the texts run from 7 to
    // 21, and the band is 24 high. Width is not set here, so an element that needs a fixed one
    // sets it itself.
    auto rodape = [&](report::TextElement& e, int left) {
        e.Left = left;
        e.Top = 7;
        e.Height = 14;
        e.Font.Size = 8;
    };
    p.QRLabel4 = &p.QRBand4->Add<report::Label>("QRLabel4");
    p.QRLabel4->Caption = produto;
    rodape(*p.QRLabel4, 0);
    p.QRLabel5 = &p.QRBand4->Add<report::Label>("QRLabel5");
    p.QRLabel5->Caption = "Emissão:";
    rodape(*p.QRLabel5, 420);
    p.QRSysData1 = &p.QRBand4->Add<report::SysData>("QRSysData1");
    p.QRSysData1->Data = report::SysData::Kind::DateTime;
    rodape(*p.QRSysData1, 470);
    p.QRLabel6 = &p.QRBand4->Add<report::Label>("QRLabel6");
    p.QRLabel6->Caption = "Página:";
    rodape(*p.QRLabel6, 624);
    p.QRSysData2 = &p.QRBand4->Add<report::SysData>("QRSysData2");
    p.QRSysData2->Data = report::SysData::Kind::PageNumber;
    p.QRSysData2->Align = report::Alignment::Right;
    // A fixed width with right alignment keeps the number's right edge at 672 + 44 = 716, however
    // many digits it has.
    p.QRSysData2->Width = 44;
    rodape(*p.QRSysData2, 672);
    return p;
}

void CarregaLogotipo(report::Image& Imagem)
{
    if (!Imagem.Enabled || Imagem.Tag != 0) return;
    // Marked before the attempt, so a logo that fails to load is not tried again for this image.
    Imagem.Tag = 1;
    try {
        // A null result leaves the picture as it was.
        if (std::unique_ptr<QImage> logo = LogotipoEmpresa()) Imagem.Picture = *logo;
    } catch (...) {
        // A missing or broken logo leaves the header without a picture.
    }
}

} // namespace framework

TF_Relatorio_Default::TF_Relatorio_Default(ui::Component* owner) : report::Report(owner)
{
    SetName("F_Relatorio_Default");
    const framework::PaginaPadrao p =
        framework::MontaPaginaPadrao(*this, "QRShape1", "QRShape2", "VORDA - Sistemas Corporativos");
    // The members carry this report's own element names; here the header line is QRShape1 and the
    // footer line QRShape2.
    QRBand2 = p.QRBand2;
    QRImage1 = p.QRImage1;
    QRLabel1 = p.QRLabel1;
    QRShape1 = p.LinhaCabecalho;
    QRBand4 = p.QRBand4;
    QRShape2 = p.LinhaRodape;
    QRLabel4 = p.QRLabel4;
    QRLabel5 = p.QRLabel5;
    QRSysData1 = p.QRSysData1;
    QRLabel6 = p.QRLabel6;
    QRSysData2 = p.QRSysData2;
    PrintIfEmpty = false;
    BeforePrint = [this](report::Report& s, bool& print) { F_Relatorio_DefaultBeforePrint(s, print); };
}

// Leaves the print flag alone, so loading the logo never decides whether the report prints.
void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(report::Report&, bool&)
{
    framework::CarregaLogotipo(*QRImage1);
}
