/*
 * Shows one page of a report at a time inside a scroll area, working from the pages the report
 * already keeps. Loading, zooming and resizing go through relayout(), which sizes the scroll bars
 * from scale(); painting then places the page with PageRect(), from that same scale and the scroll
 * positions, and draws a cached image of it. The page index is 0-based inside and 1-based for
 * callers.
 */
#include "report/viewer.h"

#include "ui/application.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

Viewer::Viewer(ui::Component* owner, QWidget* parent, std::string_view name)
    : ControlOf_<QAbstractScrollArea>(owner, parent, name)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setStatus("");
}

// The report is not owned and must stay alive while it is set here; null leaves an empty viewer.
// Nothing is prepared, so only pages the report already holds appear.
void Viewer::SetReport(Report* report)
{
    report_ = report;
    page_ = 0;
    cachePage_ = -1;
    relayout();
}

void Viewer::PrintToDevices()
{
    if (!report_) return;
    setStatus("Preparando o relatório...");
    report_->Prepare();
    page_ = 0;
    // The new first page has the same index as the old one, so only this reset makes the next
    // paint draw it afresh.
    cachePage_ = -1;
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Called directly because GotoPage(1) would return early, page_ being 0 already.
    pageChanged();
}

int Viewer::PageCount() const { return report_ ? report_->PageCount() : 0; }

void Viewer::GotoPage(int pageNo)
{
    const int n = PageCount();
    if (n == 0) return;
    // PriorPage on page 1 asks for 0, which clamps back to 1 and ends below without an event.
    const int target = std::clamp(pageNo, 1, n) - 1;
    if (target == page_) return;
    page_ = target;
    viewport()->update();
    pageChanged();
}

void Viewer::pageChanged()
{
    const int n = PageCount();
    setStatus(n ? "Página " + std::to_string(page_ + 1) + " de " + std::to_string(n) : std::string());
    if (OnPageChange) ui::Dispatch(this, [&] { OnPageChange(this); });
}

void Viewer::setStatus(const std::string& s)
{
    if (s == status_) return;
    status_ = s;
    if (OnStatusChange) ui::Dispatch(this, [&] { OnStatusChange(this); });
}

void Viewer::SetZoomSetting(ZoomSetting z)
{
    zoom_ = z;
    relayout();
}

void Viewer::SetZoomPercentage(int percent)
{
    percent_ = std::clamp(percent, 1, 1000);
    zoom_ = ZoomSetting::Percentage;
    relayout();
}

int Viewer::ZoomPercentage() const { return int(std::lround(scale() * 100)); }

// Without a page an A4 portrait size stands in. With a DeadSpace of 30, a viewport of 854 x 621
// leaves 794 x 561: PageWidth gives 1.0, WholePage min(1.0, 561 / 1123), about 0.5.
double Viewer::scale() const
{
    const double pw = report_ && PageCount() ? report_->Pages(page_).Width : 794;
    const double ph = report_ && PageCount() ? report_->Pages(page_).Height : 1123;
    const double availW = std::max(1, viewport()->width() - 2 * DeadSpace);
    const double availH = std::max(1, viewport()->height() - 2 * DeadSpace);
    switch (zoom_) {
    case ZoomSetting::PageWidth:
        return std::max(0.05, availW / pw);
    case ZoomSetting::WholePage:
        return std::max(0.05, std::min(availW / pw, availH / ph));
    case ZoomSetting::Percentage:
        break;
    }
    return percent_ / 100.0;
}

QRect Viewer::PageRect() const
{
    if (!PageCount()) return {};
    const Page& p = report_->Pages(page_);
    const double s = scale();
    const int w = int(std::lround(p.Width * s)), h = int(std::lround(p.Height * s));
    const int contentW = w + 2 * DeadSpace;
    const int vw = viewport()->width();
    // A 794-pixel page in a 1000-pixel viewport is centred at x = 103; once page and margins no
    // longer fit, the scroll bar decides.
    const int x = contentW <= vw ? (vw - w) / 2 : DeadSpace - horizontalScrollBar()->value();
    const int y = DeadSpace - verticalScrollBar()->value();
    return QRect(x, y, w, h);
}

void Viewer::relayout()
{
    int w = 0, h = 0;
    if (PageCount()) {
        const Page& p = report_->Pages(page_);
        const double s = scale();
        w = int(std::lround(p.Width * s)) + 2 * DeadSpace;
        h = int(std::lround(p.Height * s)) + 2 * DeadSpace;
    }
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    viewport()->update();
}

void Viewer::resizeEvent(QResizeEvent* e)
{
    ControlOf_<QAbstractScrollArea>::resizeEvent(e);
    relayout();
}

void Viewer::scrollContentsBy(int, int) { viewport()->update(); }

void Viewer::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    if (!PageCount()) return;
    const QRect r = PageRect();
    const double s = scale();
    // Scrolling changes none of these three, so it reuses the image instead of playing the page
    // back again.
    if (cachePage_ != page_ || std::abs(cacheScale_ - s) > 1e-9 || cache_.size() != r.size()) {
        cache_ = PageCanvas(r.size());
        QPainter pp(&cache_);
        pp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        DrawPage(pp, report_->Pages(page_), QRectF(0, 0, r.width(), r.height()));
        cachePage_ = page_;
        cacheScale_ = s;
    }
    p.fillRect(r.translated(4, 4), QColor(0x40, 0x40, 0x40));
    p.drawImage(r.topLeft(), cache_);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void Viewer::Print()
{
    if (report_) report_->PrintWithDialog(report_->Prepared());
}

} // namespace report
