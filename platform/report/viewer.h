#pragma once
// A page viewer: one prepared page of a report at a time, zoomed to the page's width, to the
// whole page or by a percentage, with scroll bars over the page and page turning.
#include "report/report.h"

#include "ui/component.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace report {

class Viewer : public ui::ControlOf_<QAbstractScrollArea> {
public:
    UI_CLASS("TppViewer", "TCustomControl", "TWinControl", "TControl", "TComponent")
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    Viewer(ui::Component* owner, QWidget* parent, std::string_view name = {});

    void SetReport(Report* report);
    Report* GetReport() const { return report_; }
    // Prepares the report and shows its first page.
    void PrintToDevices();

    int PageCount() const;
    // Number of the page shown, from 1; 0 when there is none.
    int AbsolutePageNo() const { return PageCount() ? page_ + 1 : 0; }
    // Shows a page (clamped to the report's pages).
    void GotoPage(int pageNo);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(AbsolutePageNo() - 1); }
    void NextPage() { GotoPage(AbsolutePageNo() + 1); }
    void LastPage() { GotoPage(PageCount()); }

    ZoomSetting Zoom() const { return zoom_; }
    void SetZoomSetting(ZoomSetting z);
    // Sets a percentage (the zoom setting becomes Percentage).
    void SetZoomPercentage(int percent);
    // The percentage the page is shown at now.
    int ZoomPercentage() const;

    int DeadSpace = 30; // around the page, in screen pixels
    std::string Status() const { return status_; }

    ui::NotifyEvent OnPageChange;
    ui::NotifyEvent OnStatusChange;

    // The print dialog, then the pages shown on the printer chosen.
    void Print();

    // The rectangle of the page in viewport coordinates.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double scale() const;
    void relayout();
    void setStatus(const std::string& s);
    void pageChanged();

    Report* report_ = nullptr;
    int page_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    std::string status_;
    QImage cache_; // at the pages' resolution, whatever the screen's
    int cachePage_ = -1;
    double cacheScale_ = 0;
};

} // namespace report
