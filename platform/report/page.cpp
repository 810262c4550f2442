/*
 * Draws recorded report pages onto a painter, supplies the blank image and the fonts for them, and
 * writes them to PDF. DrawPage scales a page to its target rectangle and is what PdfSink uses for
 * each sheet. A PdfSink opens its file on construction, takes pages through AddPage and puts the
 * document in place only in Finish; destroyed before that, it discards what was written.
 */
#include "report/page.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>
#include <memory>
#include <mutex>

namespace report {

// Cuts down to whole pixels; the tiny addend keeps a product that floating point left just below a
// whole number from losing a pixel.
int MmToPixels(double mm) { return int(mm * kDesignDpi / 25.4 + 1e-9); }

int PointsToPixels(double points) { return int(std::lround(points * kDesignDpi / 72.0)); }

void DrawPage(QPainter& painter, const Page& page, const QRectF& target)
{
    // Also prevents a division by zero in the scale below.
    if (page.Width <= 0 || page.Height <= 0) return;
    painter.save();
    // Translate comes before scale so that the offset is in target units and is not scaled itself.
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.Width, target.height() / page.Height);
    painter.drawPicture(0, 0, page.Picture);
    painter.restore();
}

int PictureDpi()
{
    static const int dpi = [] {
        QPicture probe;
        return probe.logicalDpiX();
    }();
    return dpi;
}

QImage PageCanvas(const QSize& size)
{
    QImage img(size, QImage::Format_RGB32);
    // Qt wants dots per metre and an inch is 0.0254 m, so 96 per inch would give 3780.
    const int dpm = int(std::lround(PictureDpi() / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // The pixels of a new QImage are uninitialized until filled.
    img.fill(Qt::white);
    return img;
}

// ---------------------------------------------------------------- fonts

namespace {

void loadLiberationFaces()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QFontDatabase::hasFamily("Liberation Sans") && QFontDatabase::hasFamily("Liberation Serif") &&
            QFontDatabase::hasFamily("Liberation Mono"))
            return;
        // Reached when at least one of the three families is missing. A folder that does not exist
        // yields an empty list and is passed over.
        for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"}) {
            const QDir d(dir);
            for (const QString& f : d.entryList({"Liberation*.ttf"}, QDir::Files))
                QFontDatabase::addApplicationFont(d.filePath(f));
        }
    });
}

} // namespace

QString FontFamilyFor(const std::string& name)
{
    // The Windows faces the layouts were drawn with, and the free faces of equal metrics.
    struct Face {
        const char* windows;
        const char* family;
    };
    static const Face faces[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Verdana", "Liberation Sans"},
        {"Segoe UI", "Liberation Sans"},
        {"Calibri", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    };
    // A name not in the table is handed to Qt unchanged, and an empty one gets the sans face.
    for (const Face& f : faces)
        if (rtl::SameText(name, f.windows)) return QString::fromLatin1(f.family);
    if (name.empty()) return QStringLiteral("Liberation Sans");
    return QString::fromStdString(name);
}

QFont ReportFont(const std::string& name, int points, bool bold, bool italic, bool underline)
{
    // Has to run before the font is used, or Qt would substitute another face for a family it does
    // not know yet.
    loadLiberationFaces();
    QFont f(FontFamilyFor(name));
    // Whole pixels at 96 per inch, as the layouts were measured; no hinting, so that a text
    // measured while laying out keeps its width on paper and in PDF.
    f.setPixelSize(std::max(1, PointsToPixels(points)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// ---------------------------------------------------------------- PDF

struct PdfSink::Impl {
    // Members are destroyed in reverse order, so the painter goes before the writer it draws on,
    // and the writer before its file.
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::string path;
    bool finished = false;
};

PdfSink::PdfSink(const std::string& path, const std::string& title) : d_(new Impl)
{
    d_->path = path;
    d_->file.setFileName(QString::fromStdString(path));
    if (!d_->file.open(QIODevice::WriteOnly)) {
        const std::string why = d_->file.errorString().toStdString();
        // A constructor that throws gets no destructor call, so d_ is freed here, after the error
        // text has been copied out.
        delete d_;
        throw rtl::Exception("Não foi possível gravar o arquivo " + path + ": " + why);
    }
    d_->writer = std::make_unique<QPdfWriter>(&d_->file);
    d_->writer->setTitle(QString::fromStdString(title));
    d_->writer->setCreator(QStringLiteral("VORDA - Sistemas Corporativos"));
    d_->writer->setResolution(PictureDpi());
    d_->writer->setPageSize(QPageSize(QPageSize::A4));
    d_->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
}

PdfSink::~PdfSink()
{
    if (!d_->finished) {
        // The painter must end while its writer still exists. Cancelling then drops the temporary
        // file, so an earlier file at that path stays as it was.
        if (d_->painter.isActive()) d_->painter.end();
        d_->file.cancelWriting();
    }
    delete d_;
}

void PdfSink::AddPage(const Page& page)
{
    // Set before begin or newPage because the layout applies to the page started next. This lets
    // portrait and landscape pages mix in one document.
    d_->writer->setPageOrientation(page.PageOrientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
    // Beginning the painter opens the first sheet by itself; calling newPage there as well would
    // leave a blank one in front.
    if (pages_ == 0) {
        if (!d_->painter.begin(d_->writer.get())) throw rtl::Exception("Não foi possível gravar o arquivo " + d_->path);
    } else if (!d_->writer->newPage()) {
        throw rtl::Exception("Não foi possível gravar o arquivo " + d_->path);
    }
    // The page fills the paper: both are A4 and the report keeps its own margins.
    const QRect paper = d_->writer->pageLayout().fullRectPixels(d_->writer->resolution());
    DrawPage(d_->painter, page, QRectF(0, 0, paper.width(), paper.height()));
    ++pages_;
}

void PdfSink::Finish()
{
    // A document without pages is still a valid (blank) one.
    if (!d_->painter.isActive() && !d_->painter.begin(d_->writer.get()))
        throw rtl::Exception("Não foi possível gravar o arquivo " + d_->path);
    // The order is fixed: ending the painter completes the PDF, the writer lets go of the file,
    // and commit then moves it to its final path. If commit fails, finished stays false and the
    // destructor cancels.
    d_->painter.end();
    d_->writer.reset();
    if (!d_->file.commit())
        throw rtl::Exception("Não foi possível gravar o arquivo " + d_->path + ": " +
                             d_->file.errorString().toStdString());
    d_->finished = true;
}

} // namespace report
