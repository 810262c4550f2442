#pragma once
// Banded reports built at run time. A report is a page (A4, portrait or landscape, margins in
// millimetres) and a list of bands: title, page header, column header, group headers on a key,
// detail, sub-details, group footers, summary and page footer, each band with child bands
// that print right after it. Bands hold elements placed in screen pixels at 96 per inch (the
// unit the layouts are designed in): labels, data texts, memos that grow, system data (date,
// page number), pictures, lines and boxes.
//
// Preparing a report lays every page out into a QPicture in those pixels (794 x 1123 for an
// A4 portrait page); outputs play the pictures back: PDF, printer, page images, preview.
// Rows are read from the dataset by position, so preparing never moves its cursor and fires
// none of its scroll events.
#include "report/page.h"

#include "ui/component.h"
#include "ui/form.h"

#include "rtl/datetime.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace db {
class Query;
}

namespace report {

class Band;
class Report;
class PrintState;

enum class Alignment { Left, Right, Center };

// Reads a dataset's rows as far as row (0-based), opening it when closed, without moving its
// cursor; false when the dataset has no such row.
bool RowAvailable(db::Query& ds, int row);

struct FontSpec {
    std::string Name = "Arial";
    int Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;
};

// Lines drawn on the sides of an element or band.
struct FrameSpec {
    bool Left = false, Top = false, Right = false, Bottom = false;
    int Width = 1;
    QColor Color = Qt::black;
    bool Any() const { return Left || Top || Right || Bottom; }
};

// ---------------------------------------------------------------- elements

class Element {
public:
    Element(Band& band, std::string name);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Band& ParentBand() const { return *band_; }
    const std::string& Name() const { return name_; }

    int Left = 0, Top = 0, Width = 64, Height = 17;
    bool Enabled = true; // a disabled element does not print
    FontSpec Font;
    Alignment Align = Alignment::Left;
    // Placed against the band's edges (left, right or centred) instead of Left.
    bool AlignToBand = false;
    bool Transparent = true;
    QColor Color = Qt::white;
    FrameSpec Frame;
    int Tag = 0;

    int Right() const { return Left + Width; }

    // Layer-internal: the height the element needs on this row (its design height unless it
    // stretches), and its painting with the band's top-left corner at the origin.
    virtual int NeededHeight(const PrintState&) const { return Height; }
    virtual void Paint(QPainter& p, const PrintState& s, int height) const = 0;

protected:
    // The element's rectangle for a given width, with AlignToBand applied.
    QRect placed(int width, int height) const;
    void paintFrame(QPainter& p, const QRect& r) const;

private:
    Band* band_;
    std::string name_;
};

// Shared by the elements that print a text.
class TextElement : public Element {
public:
    using Element::Element;
    // The width follows the text (the right edge stays for right-aligned texts).
    bool AutoSize = true;
    bool WordWrap = false;
    // The element grows downwards to hold all its lines; the band grows with it.
    bool Stretch = false;

    virtual std::string Text(const PrintState& s) const = 0;
    int NeededHeight(const PrintState& s) const override;
    void Paint(QPainter& p, const PrintState& s, int height) const override;
};

class Label : public TextElement {
public:
    Label(Band& band, std::string name) : TextElement(band, std::move(name)) {}
    std::string Caption;
    std::string Text(const PrintState&) const override { return Caption; }
};

// The display text of a field on the row being printed (the report's dataset, a sub-detail's,
// or any other dataset's current record).
class DBText : public TextElement {
public:
    DBText(Band& band, std::string name);
    db::Query* DataSet = nullptr; // nullptr: the report's
    std::string DataField;
    std::string Text(const PrintState& s) const override;
};

class Memo : public TextElement {
public:
    Memo(Band& band, std::string name);
    std::vector<std::string> Lines;
    std::string Text(const PrintState&) const override;
};

class SysData : public TextElement {
public:
    enum class Kind { DateTime, Date, Time, PageNumber, ReportTitle, DetailNumber };
    SysData(Band& band, std::string name) : TextElement(band, std::move(name)) {}
    Kind Data = Kind::DateTime;
    std::string Prefix; // printed before the value
    std::string Text(const PrintState& s) const override;
};

class Image : public Element {
public:
    Image(Band& band, std::string name) : Element(band, std::move(name)) {}
    QImage Picture;
    bool Stretch = false;    // scaled into the element's rectangle
    bool KeepAspect = false; // with Stretch: scaled as large as fits, proportions kept
    bool Center = false;     // without Stretch: centred in the rectangle
    void Paint(QPainter& p, const PrintState& s, int height) const override;
};

class Shape : public Element {
public:
    enum class Kind { HorLine, VertLine, Rectangle };
    Shape(Band& band, std::string name) : Element(band, std::move(name)) {}
    Kind ShapeKind = Kind::Rectangle;
    int PenWidth = 1;
    Qt::PenStyle PenStyle = Qt::SolidLine; // a dashed line marks where to cut
    QColor PenColor = Qt::black;
    QColor BrushColor; // invalid: not filled
    void Paint(QPainter& p, const PrintState& s, int height) const override;
};

// ---------------------------------------------------------------- bands

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

class Band {
public:
    Band(Report& report, BandType type, std::string name);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Report& ParentReport() const { return *report_; }
    BandType Type() const { return type_; }
    const std::string& Name() const { return name_; }
    // The page's width between the margins.
    int Width() const;

    int Height = 30;
    bool Enabled = true;
    FrameSpec Frame; // Left and Right are ignored: the lines run across the band
    QColor Color;    // invalid: transparent
    // Starts a new page before the band (not on an empty page).
    bool ForceNewPage = false;
    // Printed at the bottom of the page (above the page footers); on the next page when the
    // room left is too small.
    bool AlignToBottom = false;

    // Group header: the field of the report's dataset whose text starts a new group when it
    // changes; FooterBand (optional) closes each group.
    std::string Expression;
    Band* FooterBand = nullptr;
    // Group header: printed again (with its child) at the top of a page that continues the
    // group, so that the page says whose rows follow.
    bool ReprintOnSubsequentPage = false;
    // Detail: the band with its child bands starts a new page rather than being split across
    // two, when the whole fits on one page.
    bool KeepTogether = false;
    // Sub-detail: all rows of this dataset under each detail row; without one it prints once.
    db::Query* DataSet = nullptr;

    // A band printed right after this one (and its own child after it).
    Band& AddChild(const std::string& name);
    Band* ChildBand() const { return child_; }
    Band* ParentBand() const { return parent_; }

    // Runs before the band prints; clearing PrintBand skips it (and its child).
    std::function<void(Band& Sender, bool& PrintBand)> BeforePrint;

    template <class T>
    T& Add(const std::string& name)
    {
        auto e = std::make_unique<T>(*this, name);
        T& ref = *e;
        elements_.push_back(std::move(e));
        return ref;
    }
    // Deletes an element of this band.
    void Remove(Element& e);
    // Elements print in their order: the last one lies in front.
    void BringToFront(Element& e);
    void SendToBack(Element& e);
    const std::vector<std::unique_ptr<Element>>& Elements() const { return elements_; }
    Element* Find(const std::string& name) const;
    // The right edge of the rightmost element, 0 when the band is empty.
    int RightmostEdge() const;

private:
    friend class Report;
    Report* report_;
    BandType type_;
    std::string name_;
    Band* child_ = nullptr;
    Band* parent_ = nullptr;
    std::vector<std::unique_ptr<Element>> elements_;
};

// ---------------------------------------------------------------- report

// Where Print sends the report.
enum class Device { Printer, PDFFile, Screen };

struct PreviewSettings {
    ui::WindowState State = ui::WindowState::Maximized;
    int Left = 0, Top = 0, Width = 500, Height = 500; // used in the normal state
    enum class Zoom { WholePage, PageWidth, Percent100 } InitialZoom = Zoom::WholePage;
    bool SavePdf = true; // the preview offers saving as PDF
};

class Report : public ui::Component {
public:
    UI_CLASS("TReport", "TComponent")
    explicit Report(ui::Component* owner, const std::string& name = {});
    ~Report() override;

    // ---- page
    Orientation PageOrientation() const { return orientation_; }
    void SetOrientation(Orientation o);
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10; // millimetres
    int PageWidth() const;                                                       // pixels
    int PageHeight() const;                                                      // pixels
    int BandWidth() const;                                                       // page width less the margins, pixels

    // ---- data
    db::Query* DataSet = nullptr;
    // Without rows (and with a dataset) the report prints nothing unless this is set; then
    // it prints every band but the details.
    bool PrintIfEmpty = false;
    std::string ReportTitle;
    bool FirstPageHeader = true; // page header on the first page
    bool LastPageFooter = true;  // page footer on the last page

    // ---- bands
    Band& AddBand(BandType type, const std::string& name);
    const std::vector<std::unique_ptr<Band>>& Bands() const { return bands_; }
    Band* FindBand(const std::string& name) const;
    Element* FindElement(const std::string& name) const;
    template <class T>
    T* Find(const std::string& name) const
    {
        return dynamic_cast<T*>(FindElement(name));
    }

    // Runs before preparing; clearing PrintReport prints nothing.
    std::function<void(Report& Sender, bool& PrintReport)> BeforePrint;

    // ---- while preparing (for the hooks)
    int PageNumber() const;
    // Row of the report's dataset being printed (0-based), -1 when none.
    int CurrentRow() const;
    // Display text of a field of the report's dataset on the row being printed.
    std::string FieldText(const std::string& field) const;

    // ---- preparation
    // Lays every page out and keeps the pages; long preparations show their progress.
    void Prepare();
    bool Prepared() const { return prepared_; }
    int PageCount() const { return int(pages_.size()); }
    const Page& Pages(int index) const;
    void ClearPages();
    // Lays the pages out anew, one by one, into sink, without keeping them.
    void Generate(PageSink& sink);
    // The prepared pages, into sink (raises when the report was not prepared).
    void Replay(PageSink& sink) const;

    // ---- outputs
    // Lays the report out anew into a PDF document (every page A4 at its orientation, fonts
    // embedded); an existing file is replaced only once the new one is complete.
    void ExportToPdf(const std::string& path);
    // The prepared pages (those a preview shows) into a PDF document.
    void ExportPreparedToPdf(const std::string& path) const;
    // A page (0-based) drawn on a white image at the given resolution.
    QImage PageImage(int index, double dpi = 96.0);
    // The report's printer: the system's default, or one of the installed printers.
    std::string PrinterName() const;
    int PrinterIndex() const { return printerIndex_; } // -1: the default printer
    void SetPrinterIndex(int index);
    // Raises when no installed printer has this name.
    void SetPrinterName(const std::string& name);
    int Copies = 1;

    // Output through the device: the printer (with the print dialog first when
    // ShowPrintDialog), a PDF file (TextFileName) or the preview.
    Device DeviceType = Device::Printer;
    std::string TextFileName;
    bool ShowPrintDialog = false;
    void Print();
    // Lays the report out anew on the report's printer, without a dialog (pages 1-based,
    // 0 = to the end); with prepared, the prepared pages instead.
    void PrintPages(int fromPage = 1, int toPage = 0, bool prepared = false);
    // The print dialog, then printing on the printer chosen there; false when cancelled.
    bool PrintWithDialog(bool prepared = false);

    // The layer's own preview window, modal.
    PreviewSettings PreviewOptions;
    void Preview();

    // Progress of a preparation: page number just laid out.
    std::function<void(int Page)> OnProgress;

private:
    friend class PrintState;
    friend class Engine;
    Orientation orientation_ = Orientation::Portrait;
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<Page> pages_;
    bool prepared_ = false;
    int printerIndex_ = -1;
    PrintState* state_ = nullptr; // while preparing
};

// What elements see while a report is being laid out.
class PrintState {
public:
    explicit PrintState(Report& r) : report(r) {}
    Report& report;
    int page = 0;
    int detailNumber = 0;   // details printed so far, the current one included
    rtl::TDateTime now = 0; // the moment preparing began
    // The row of a dataset being walked (the report's or a sub-detail's), -1 when none.
    int RowOf(const db::Query* ds) const;
    void SetRow(const db::Query* ds, int row);

private:
    std::vector<std::pair<const db::Query*, int>> rows_;
};

} // namespace report
