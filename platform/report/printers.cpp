/*
 * Supplies the sinks that send pages to a printer, or keep them in memory when a recording list is
 * installed. Callers take the current list from InstalledPrinters, open a job on it and feed the
 * sink page by page until Finish. The current list is a process-wide pointer that owns nothing, so
 * a list must be replaced before it is destroyed.
 */
#include "report/printers.h"

#include "rtl/errors.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

class PrinterSink : public PageSink {
public:
    explicit PrinterSink(const PrintJob& job) : printer_(QPrinterInfo::printerInfo(QString::fromStdString(job.Printer)))
    {
        printer_.setDocName(QString::fromStdString(job.Title));
        printer_.setCopyCount(std::max(1, job.Copies));
        // Coordinates start at the paper's edge, not at the printable area, because the pages
        // already contain their own margins.
        printer_.setFullPage(true);
        printer_.setResolution(PictureDpi());
        printer_.setPageSize(QPageSize(QPageSize::A4));
        name_ = job.Printer;
    }
    ~PrinterSink() override
    {
        if (painter_.isActive()) painter_.end();
    }
    void AddPage(const Page& page) override
    {
        // Qt applies the orientation to the page that starts next, so it must be set before begin
        // or newPage.
        printer_.setPageOrientation(page.PageOrientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
        // The job starts with its first page. begin already opens a sheet, so newPage is called
        // only from the second page on; otherwise a blank sheet would come first.
        if (!painter_.isActive()) {
            if (!painter_.begin(&printer_)) throw rtl::Exception("Não foi possível imprimir na impressora " + name_);
        } else if (!printer_.newPage()) {
            throw rtl::Exception("Não foi possível imprimir na impressora " + name_);
        }
        const QRect paper = printer_.pageLayout().fullRectPixels(printer_.resolution());
        DrawPage(painter_, page, QRectF(0, 0, paper.width(), paper.height()));
    }
    void Finish() override
    {
        // Ending the painter closes the job; the destructor does the same when an exception kept
        // Finish from being reached.
        if (painter_.isActive()) painter_.end();
    }

private:
    QPrinter printer_;
    QPainter painter_;
    std::string name_;
};

class SystemPrinters : public Printers {
public:
    std::vector<std::string> Names() override
    {
        std::vector<std::string> r;
        for (const QString& n : QPrinterInfo::availablePrinterNames()) r.push_back(n.toStdString());
        return r;
    }
    std::string DefaultName() override { return QPrinterInfo::defaultPrinterName().toStdString(); }
    std::unique_ptr<PageSink> Open(const PrintJob& job) override { return std::make_unique<PrinterSink>(job); }
};

Printers* g_installed = nullptr;

} // namespace

Printers& InstalledPrinters()
{
    static SystemPrinters system;
    return g_installed ? *g_installed : system;
}

Printers* SetPrinters(Printers* printers)
{
    Printers* prev = g_installed;
    g_installed = printers;
    return prev;
}

// ---------------------------------------------------------------- recording

namespace {

class RecordingSink : public PageSink {
public:
    explicit RecordingSink(RecordingPrinters::Job& job) : job_(job) {}
    void AddPage(const Page& page) override { job_.Pages.push_back(page); }
    void Finish() override { job_.Finished = true; }

private:
    RecordingPrinters::Job& job_;
};

} // namespace

// Installing itself returns the list it replaces, which the destructor puts back. Nested lists
// must therefore go in reverse order of creation.
RecordingPrinters::RecordingPrinters(std::vector<std::string> names)
    : previous_(SetPrinters(this)), names_(std::move(names))
{}

RecordingPrinters::~RecordingPrinters() { SetPrinters(previous_); }

std::unique_ptr<PageSink> RecordingPrinters::Open(const PrintJob& job)
{
    // Appending to a deque leaves references to earlier elements valid, so sinks opened before
    // keep their jobs.
    jobs_.push_back({job, {}, false});
    return std::make_unique<RecordingSink>(jobs_.back());
}

} // namespace report
