/*
 * Shows a prepared report in a modal window with page turning, zoom, printing and saving as PDF.
 * The constructor builds the tool bar, status line and viewer, applies the report's PreviewOptions
 * and wires the buttons, most of which simply forward to the viewer. Printing and saving reuse the
 * prepared pages instead of laying the report out again. ShowPreview creates and frees the window;
 * the window holds only a reference to the report, which must outlive it.
 */
#include "report/preview.h"

#include "ui/application.h"
#include "ui/style.h"

#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace report {

namespace {

// A framed button as wide as its caption (and glyph) needs.
ui::SpeedButton* button(PreviewWindow* f, ui::ToolBar* bar, const char* name, const char* caption, const char* hint,
                        std::optional<ui::Glyph> glyph = std::nullopt)
{
    auto* b = new ui::SpeedButton(f, bar, name, caption);
    b->SetHint(hint);
    b->SetFlat(false);
    if (glyph) b->SetGlyph(ui::GlyphIcon(*glyph));
    // The size hint depends on caption and glyph, so the width is set last. A hint of 50 gives 58
    // pixels, one of 20 gives the minimum of 36.
    b->SetWidth(std::max(36, b->sizeHint().width() + 8));
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(ui::Component* owner, Report& report) : ui::Form(owner), report_(report)
{
    SetName("QRPreviewForm");
    SetCaption(report.ReportTitle.empty() ? std::string("Visualização") : report.ReportTitle);
    const PreviewSettings& ps = report.PreviewOptions;
    SetClientSize(ps.Width, ps.Height);
    // The configured position is applied only when the window does not open maximized.
    if (ps.State != ui::WindowState::Maximized) move(ps.Left, ps.Top);
    SetWindowState(ps.State);
    KeyPreview = true;

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetBevelOuter(ui::BevelKind::None);
    Panel_ToolBar->SetHeight(30);
    Panel_ToolBar->SetAlign(ui::Align::Top);
    ToolBar1 = new ui::ToolBar(this, Panel_ToolBar, "ToolBar1");
    ToolBar1->ButtonWidth = 74;
    ToolBar1->ButtonHeight = 26;
    ToolBar1->SetAlign(ui::Align::Client);

    B_ZoomFit = button(this, ToolBar1, "B_ZoomFit", "Página", "Página inteira");
    B_Zoom100 = button(this, ToolBar1, "B_Zoom100", "100%", "Tamanho normal");
    B_ZoomWidth = button(this, ToolBar1, "B_ZoomWidth", "Largura", "Largura da página");
    B_First = button(this, ToolBar1, "B_First", "|<", "Primeira página");
    B_Prior = button(this, ToolBar1, "B_Prior", "<", "Página anterior");
    B_Next = button(this, ToolBar1, "B_Next", ">", "Próxima página");
    B_Last = button(this, ToolBar1, "B_Last", ">|", "Última página");
    B_Print = button(this, ToolBar1, "B_Print", "Imprimir", "Imprimir o relatório", ui::Glyph::Print);
    B_Save = button(this, ToolBar1, "B_Save", "Salvar", "Salvar como PDF", ui::Glyph::Save);
    B_Close = button(this, ToolBar1, "B_Close", "Fechar", "Fechar a janela", ui::Glyph::Close);
    // Decided before the widths are summed below, so a hidden button reserves no room.
    B_Save->SetVisible(ps.SavePdf);
    // The window is never narrower than its tool bar, so every button stays in sight.
    int barWidth = 0;
    for (ui::SpeedButton* b :
         {B_ZoomFit, B_Zoom100, B_ZoomWidth, B_First, B_Prior, B_Next, B_Last, B_Print, B_Save, B_Close})
        if (b->Visible()) barWidth += b->Width();
    setMinimumWidth(barWidth);
    // The configured width may be smaller than the bar: with buttons adding up to 620, a width of
    // 500 opens at 620 and one of 800 stays.
    resize(std::max(width(), barWidth), height());

    StatusBar = new ui::Panel(this, this, "StatusBar");
    StatusBar->SetBevelOuter(ui::BevelKind::None);
    StatusBar->SetHeight(20);
    StatusBar->SetAlign(ui::Align::Bottom);
    L_Status = new ui::Label(this, StatusBar, "L_Status", "");
    L_Status->SetLeft(8);
    L_Status->SetTop(3);

    QRPreview = new Viewer(this, this, "QRPreview");
    QRPreview->SetAlign(ui::Align::Client);
    // Connected before the report and the zoom are set, so a status change caused by those calls
    // already reaches the label, which must exist by then.
    QRPreview->OnStatusChange = [this](ui::Component*) { L_Status->SetCaption(QRPreview->Status()); };
    QRPreview->SetReport(&report);
    switch (ps.InitialZoom) {
    case PreviewSettings::Zoom::WholePage:
        QRPreview->SetZoomSetting(Viewer::ZoomSetting::WholePage);
        break;
    case PreviewSettings::Zoom::PageWidth:
        QRPreview->SetZoomSetting(Viewer::ZoomSetting::PageWidth);
        break;
    case PreviewSettings::Zoom::Percent100:
        QRPreview->SetZoomPercentage(100);
        break;
    }
    // Sets the first text directly instead of relying on a status change; a report without pages
    // leaves the line blank.
    L_Status->SetCaption(report.PageCount() ? "Página 1 de " + std::to_string(report.PageCount()) : std::string());

    SaveDialog1 = new ui::SaveDialog(this, "SaveDialog1");
    SaveDialog1->Filter = "Arquivo PDF (*.pdf)|*.pdf";
    SaveDialog1->DefaultExt = "pdf";
    SaveDialog1->Title = "Salvar como PDF";
    // The PDF sink replaces a file of the same name, so the question has to come from the dialog.
    SaveDialog1->SetOverwritePrompt(true);

    B_ZoomFit->OnClick = [this](ui::Component*) { QRPreview->SetZoomSetting(Viewer::ZoomSetting::WholePage); };
    B_Zoom100->OnClick = [this](ui::Component*) { QRPreview->SetZoomPercentage(100); };
    B_ZoomWidth->OnClick = [this](ui::Component*) { QRPreview->SetZoomSetting(Viewer::ZoomSetting::PageWidth); };
    B_First->OnClick = [this](ui::Component*) { QRPreview->FirstPage(); };
    B_Prior->OnClick = [this](ui::Component*) { QRPreview->PriorPage(); };
    B_Next->OnClick = [this](ui::Component*) { QRPreview->NextPage(); };
    B_Last->OnClick = [this](ui::Component*) { QRPreview->LastPage(); };
    // The argument true prints the pages on display; false would lay the report out again.
    B_Print->OnClick = [this](ui::Component*) { report_.PrintWithDialog(true); };
    B_Save->OnClick = [this](ui::Component*) { SaveAsPdf(); };
    B_Close->OnClick = [this](ui::Component*) { Close(); };
    OnKeyDown = [this](ui::Component*, ui::Word& k, ui::ShiftState s) { keyDown(k, s); };
}

// Joins scrolling and page turning into one movement through the report. A key acted on is set to
// zero at the end, while other keys leave early with their value unchanged.
void PreviewWindow::keyDown(ui::Word& key, ui::ShiftState shift)
{
    QScrollBar* v = QRPreview->verticalScrollBar();
    switch (key) {
    case ui::VK_ESCAPE:
        Close();
        break;
    case ui::VK_NEXT:
        // Scrolls to the bottom before turning the page. With a maximum of 900 and a step of 400
        // the positions are 0, 400, 800 and 900 (the scroll bar limits the value), then the next
        // page at 0. On the last page nothing more happens.
        if (v->value() < v->maximum()) v->setValue(v->value() + v->pageStep());
        else if (QRPreview->AbsolutePageNo() < QRPreview->PageCount()) {
            QRPreview->NextPage();
            v->setValue(0);
        }
        break;
    case ui::VK_PRIOR:
        if (v->value() > 0) v->setValue(v->value() - v->pageStep());
        else if (QRPreview->AbsolutePageNo() > 1) {
            QRPreview->PriorPage();
            // Going back lands at the foot of the previous page, so reading upwards continues
            // without a gap. The maximum is read after the turn because it belongs to the page now
            // shown.
            v->setValue(v->maximum());
        }
        break;
    case ui::VK_HOME:
        if (shift & ui::ssCtrl) QRPreview->FirstPage();
        else v->setValue(0);
        break;
    case ui::VK_END:
        if (shift & ui::ssCtrl) QRPreview->LastPage();
        else v->setValue(v->maximum());
        break;
    case ui::VK_DOWN:
        v->setValue(v->value() + v->singleStep());
        break;
    case ui::VK_UP:
        v->setValue(v->value() - v->singleStep());
        break;
    default:
        return;
    }
    key = 0;
}

bool PreviewWindow::SaveAsPdf()
{
    // Cancelling writes nothing. An export that throws passes its exception to the caller, so true
    // is returned only after the export came back normally.
    if (!SaveDialog1->Execute()) return false;
    report_.ExportPreparedToPdf(SaveDialog1->FileName);
    return true;
}

void ShowPreview(Report& report)
{
    // A report without pages has nothing to show.
    if (!report.Prepared() || report.PageCount() == 0) return;
    // The application is the owner, so without an explicit Free the window would outlive this
    // call; hence the release on both ways out, with the exception passed on.
    auto* w = ui::CreateForm<PreviewWindow>(&ui::App(), report);
    try {
        w->ShowModal();
    } catch (...) {
        w->Free();
        throw;
    }
    w->Free();
}

} // namespace report
