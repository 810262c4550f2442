#pragma once
// Prepared pages and where they go: a page is a QPicture drawn in screen pixels at 96 per
// inch; sinks take pages one at a time (a PDF document, a printer, the prepared list).
#include <QFont>
#include <QImage>
#include <QPicture>
#include <QRectF>

#include <string>

class QPainter;

namespace report {

enum class Orientation { Portrait, Landscape };

constexpr double kDesignDpi = 96.0;
// Millimetres to design pixels, truncated (190 mm give 718, 277 mm give 1046).
int MmToPixels(double mm);
// Points to design pixels, rounded (10 points give 13 pixels).
int PointsToPixels(double points);

struct Page {
    QPicture Picture;
    int Width = 0;  // pixels
    int Height = 0; // pixels
    Orientation PageOrientation = Orientation::Portrait;
};

// Plays a page back into target (in the painter's coordinates), scaled to fill it. Pictures
// keep their texts' sizes in points of the resolution they were drawn at: the device played
// on must have that logical resolution (PictureDpi), or its texts come out at another size.
void DrawPage(QPainter& painter, const Page& page, const QRectF& target);
// The logical resolution pages are drawn at (the screen's, as Qt reports it).
int PictureDpi();
// A white image for playing pages back at that resolution.
QImage PageCanvas(const QSize& size);

class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void AddPage(const Page& page) = 0;
    // The last page was added.
    virtual void Finish() {}
};

// Writes the pages into a PDF document; the file appears (replacing one of the same name)
// only when Finish succeeds, so a failed report never leaves half a file.
class PdfSink : public PageSink {
public:
    PdfSink(const std::string& path, const std::string& title);
    ~PdfSink() override;
    void AddPage(const Page& page) override;
    void Finish() override;
    int Pages() const { return pages_; }

private:
    struct Impl;
    Impl* d_;
    int pages_ = 0;
};

// The font that stands for a layout's font: the Windows faces the layouts name are drawn with
// the Liberation faces of the same metrics; the size is in points at 96 pixels per inch.
QFont ReportFont(const std::string& name, int points, bool bold = false, bool italic = false, bool underline = false);
// The family that draws a layout's face name.
QString FontFamilyFor(const std::string& name);

} // namespace report
