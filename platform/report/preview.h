#pragma once
// The layer's own preview window: the prepared pages in a viewer, page turning, zoom to fit,
// to the page's width or 100 per cent, printing, and saving as PDF.
#include "report/viewer.h"

#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace report {

class PreviewWindow : public ui::Form {
public:
    UI_CLASS("TQRPreview", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    PreviewWindow(ui::Component* owner, Report& report);

    Report& report() const { return report_; }

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_ZoomFit;
    ui::SpeedButton* B_Zoom100;
    ui::SpeedButton* B_ZoomWidth;
    ui::SpeedButton* B_First;
    ui::SpeedButton* B_Prior;
    ui::SpeedButton* B_Next;
    ui::SpeedButton* B_Last;
    ui::SpeedButton* B_Print;
    ui::SpeedButton* B_Save;
    ui::SpeedButton* B_Close;
    ui::Panel* StatusBar;
    ui::Label* L_Status;
    Viewer* QRPreview;
    ui::SaveDialog* SaveDialog1;

    // Asks for a file name and writes the pages there as PDF; false when cancelled.
    bool SaveAsPdf();

private:
    void keyDown(ui::Word& key, ui::ShiftState shift);
    Report& report_;
};

// Shows the prepared report in a preview window, modally, and frees the window.
void ShowPreview(Report& report);

} // namespace report
