/*
 * Lays out banded reports as pages and hands them to a sink: the prepared list, a PDF document or
 * a printer. Generate creates a PrintState, makes it reachable through state_ and runs an Engine,
 * which walks the rows, measures the bands and lets their elements paint into one picture per
 * page. Data texts read the row from the PrintState while it holds one, so the layout need not
 * move the query's own record. Prepare keeps the pages for Replay to send on later; ExportToPdf
 * lays the report out afresh, straight into its sink.
 */
#include "report/report.h"

#include "report/preview.h"
#include "report/printers.h"
#include "report/progress.h"

#include "ui/dialogs.h"

#include "db/query.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

QString textOf(const std::string& s)
{
    QString t = QString::fromStdString(s);
    // The pair is replaced first; otherwise "a\r\nb" would end up with two line breaks instead of
    // one. Paint splits on the plain newline alone.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

Qt::Alignment qtAlign(Alignment a)
{
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QFont fontOf(const FontSpec& f) { return ReportFont(f.Name, f.Size, f.Bold, f.Italic, f.Underline); }

void drawFrame(QPainter& p, const FrameSpec& f, const QRect& r)
{
    if (!f.Any()) return;
    p.save();
    p.setPen(QPen(f.Color, std::max(1, f.Width)));
    p.setBrush(Qt::NoBrush);
    // The far edges are the last pixels inside the rectangle: a width of 100 from 0 puts the right
    // line at 99, where the band's clip still shows it.
    const int x1 = r.left(), y1 = r.top(), x2 = r.left() + r.width() - 1, y2 = r.top() + r.height() - 1;
    if (f.Left) p.drawLine(x1, y1, x1, y2);
    if (f.Top) p.drawLine(x1, y1, x2, y1);
    if (f.Right) p.drawLine(x2, y1, x2, y2);
    if (f.Bottom) p.drawLine(x1, y2, x2, y2);
    p.restore();
}

} // namespace

// Opens the query if needed and fetches in blocks of 512 until the row is in memory or the data
// ends; with 512 rows held, asking for row 600 takes another block. A fetch that brings nothing
// ends the loop, so it cannot spin.
bool RowAvailable(db::Query& ds, int row)
{
    if (!ds.Active()) ds.Open();
    while (row >= ds.FetchedRowCount() && !ds.AllRowsFetched())
        if (ds.FetchRows(512) == 0) break;
    return row < ds.FetchedRowCount();
}

// ---------------------------------------------------------------- print state

int PrintState::RowOf(const db::Query* ds) const
{
    for (const auto& [q, row] : rows_)
        if (q == ds) return row;
    // Stands for no current row, as does a stored -1 after a sub-detail walk; field texts then
    // fall back on the query's own record.
    return -1;
}

void PrintState::SetRow(const db::Query* ds, int row)
{
    for (auto& [q, r] : rows_)
        if (q == ds) {
            r = row;
            return;
        }
    rows_.emplace_back(ds, row);
}

// ---------------------------------------------------------------- elements

Element::Element(Band& band, std::string name) : band_(&band), name_(std::move(name)) {}
Element::~Element() = default;

QRect Element::placed(int width, int height) const
{
    int left = Left;
    if (AlignToBand) {
        // The band's width decides and the element's Left is ignored: in a band of 718 pixels, a
        // width of 100 starts at 0, 618 or 309 for left, right and centre.
        const int bw = band_->Width();
        switch (Align) {
        case Alignment::Left:
            left = 0;
            break;
        case Alignment::Right:
            left = bw - width;
            break;
        case Alignment::Center:
            left = (bw - width) / 2;
            break;
        }
    }
    return QRect(left, Top, width, height);
}

void Element::paintFrame(QPainter& p, const QRect& r) const { drawFrame(p, Frame, r); }

namespace {

Qt::Alignment textFlags(const TextElement& e)
{
    Qt::Alignment f = qtAlign(e.Align) | Qt::AlignTop;
    // The wrap flag belongs to another Qt enum, but the text functions take both kinds in one int,
    // so it can travel inside the alignment value.
    if (e.WordWrap) f |= Qt::Alignment(int(Qt::TextWordWrap));
    return f;
}

} // namespace

int TextElement::NeededHeight(const PrintState& s) const
{
    if (!Stretch) return Height;
    const QString text = textOf(Text(s));
    if (text.isEmpty()) return Height;
    const QFontMetrics fm(fontOf(Font));
    // The height of 1 << 20 pixels is practically unlimited, so only the width restricts the text.
    // The flags are the ones Paint uses, which keeps measured and drawn line breaks alike.
    const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, Width), 1 << 20), int(textFlags(*this)), text);
    // A text may grow but not shrink: with a design height of 17, a need of 48 gives 48 and a need
    // of 16 stays 17.
    return std::max(Height, need.height());
}

void TextElement::Paint(QPainter& p, const PrintState& s, int height) const
{
    const QString text = textOf(Text(s));
    const QFont font = fontOf(Font);
    int width = Width;
    int left = Left;
    if (AutoSize && !WordWrap) {
        // The element takes the text's size; a right-aligned text keeps its right edge.
        const QFontMetrics fm(font);
        int tw = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& l : lines) tw = std::max(tw, fm.horizontalAdvance(l));
        // Two spare pixels beyond the widest line.
        tw += 2;
        height = std::max(height, int(lines.size()) * fm.lineSpacing());
        // With Left 100, Width 80 and a text 120 wide, right alignment starts at 60 and still ends
        // at 180; centring starts at 80, spilling 20 on each side.
        if (Align == Alignment::Right) left = Left + Width - tw;
        else if (Align == Alignment::Center) left = Left + (Width - tw) / 2;
        width = tw;
    }
    // Alignment to the band overrides the position worked out above but keeps the computed size.
    const QRect r = AlignToBand ? placed(width, height) : QRect(left, Top, width, height);
    if (!Transparent) p.fillRect(r, Color);
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(Font.Color);
        // The text is clipped to the element, as the layouts expect.
        p.drawText(r, int(textFlags(*this)), text);
    }
    paintFrame(p, r);
}

DBText::DBText(Band& band, std::string name) : TextElement(band, std::move(name)) { AutoSize = false; }

std::string DBText::Text(const PrintState& s) const
{
    // The element's own query comes before the report's. A missing or closed query and an empty
    // field name print nothing, while a field the open query lacks raises an error naming the
    // element.
    db::Query* ds = DataSet ? DataSet : ParentBand().ParentReport().DataSet;
    if (!ds || DataField.empty() || !ds->Active()) return {};
    db::Field* f = ds->FindField(DataField);
    if (!f) throw rtl::Exception("Campo \"" + DataField + "\" não encontrado (" + Name() + ")");
    const int row = s.RowOf(ds);
    if (row >= 0) return ds->RowDisplayText(row, f->Index());
    return f->DisplayText();
}

Memo::Memo(Band& band, std::string name) : TextElement(band, std::move(name))
{
    AutoSize = false;
    WordWrap = true;
}

std::string Memo::Text(const PrintState&) const
{
    std::string t;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) t += '\n';
        t += Lines[i];
    }
    return t;
}

// The clock is read once, at the start of Engine::Run, so a long layout does not show different
// times on its pages. Page and detail numbers are those reached when the element is measured or
// painted.
std::string SysData::Text(const PrintState& s) const
{
    switch (Data) {
    case Kind::DateTime:
        return Prefix + rtl::DateToStr(s.now) + " " + rtl::TimeToStr(s.now);
    case Kind::Date:
        return Prefix + rtl::DateToStr(s.now);
    case Kind::Time:
        return Prefix + rtl::TimeToStr(s.now);
    case Kind::PageNumber:
        return Prefix + std::to_string(s.page);
    case Kind::ReportTitle:
        return Prefix + s.report.ReportTitle;
    case Kind::DetailNumber:
        return Prefix + std::to_string(s.detailNumber);
    }
    return Prefix;
}

void Image::Paint(QPainter& p, const PrintState&, int height) const
{
    const QRect r(Left, Top, Width, height);
    if (!Picture.isNull()) {
        p.save();
        // Intersecting keeps the band's own clip in force; replacing it would let a tall picture
        // run out of its band.
        p.setClipRect(r, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect target(r.topLeft(), Picture.size());
        if (Stretch) {
            target = r;
            if (KeepAspect) {
                // The picture is fitted and centred in what remains: 400 by 200 in a frame of 100
                // by 100 becomes 100 by 50, placed 25 pixels down.
                const QSize s = Picture.size().scaled(r.size(), Qt::KeepAspectRatio);
                target =
                    QRect(QPoint(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2), s);
            }
        } else if (Center) {
            target.moveCenter(r.center());
        }
        p.drawImage(target, Picture);
        p.restore();
    }
    paintFrame(p, r);
}

void Shape::Paint(QPainter& p, const PrintState&, int height) const
{
    p.save();
    p.setPen(QPen(QBrush(PenColor), std::max(1, PenWidth), PenStyle));
    switch (ShapeKind) {
    case Kind::HorLine: {
        const int y = Top + height / 2;
        p.drawLine(Left, y, Left + Width - 1, y);
        break;
    }
    case Kind::VertLine: {
        const int x = Left + Width / 2;
        p.drawLine(x, Top, x, Top + height - 1);
        break;
    }
    case Kind::Rectangle:
        p.setBrush(BrushColor.isValid() ? QBrush(BrushColor) : QBrush(Qt::NoBrush));
        // QPainter draws the outline of a QRect one pixel beyond its size with a thin pen, so one
        // is taken off to stay inside the element.
        p.drawRect(QRect(Left, Top, Width - 1, height - 1));
        break;
    }
    p.restore();
}

// ---------------------------------------------------------------- bands

Band::Band(Report& report, BandType type, std::string name) : report_(&report), type_(type), name_(std::move(name)) {}
Band::~Band() = default;

int Band::Width() const { return report_->BandWidth(); }

// A band has at most one child, but a child may have its own, forming a chain. The report owns
// them all; parent and child hold plain pointers.
Band& Band::AddChild(const std::string& name)
{
    if (child_) throw rtl::Exception("A faixa " + name_ + " já tem uma faixa filha");
    Band& c = report_->AddBand(BandType::Child, name);
    c.parent_ = this;
    child_ = &c;
    return c;
}

void Band::Remove(Element& e)
{
    const auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& p) { return p.get() == &e; });
    // The band owns its elements, so erasing destroys this one and leaves references to it
    // dangling. An element of another band is ignored.
    if (it != elements_.end()) elements_.erase(it);
}

void Band::BringToFront(Element& e)
{
    const auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& p) { return p.get() == &e; });
    // Elements paint in list order, the last on top. The rotation keeps the order of the others: A
    // B C D with B brought forward becomes A C D B.
    if (it != elements_.end()) std::rotate(it, it + 1, elements_.end());
}

void Band::SendToBack(Element& e)
{
    const auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& p) { return p.get() == &e; });
    if (it != elements_.end()) std::rotate(elements_.begin(), it, it + 1);
}

Element* Band::Find(const std::string& name) const
{
    for (const auto& e : elements_)
        if (rtl::SameText(e->Name(), name)) return e.get();
    return nullptr;
}

int Band::RightmostEdge() const
{
    int r = 0;
    for (const auto& e : elements_) r = std::max(r, e->Right());
    return r;
}

// ---------------------------------------------------------------- the engine

class Engine {
public:
    // Sorts the bands into lists by type, each in the order of creation. That order is the print
    // order and, for group headers, the nesting from the outermost inwards.
    Engine(Report& r, PageSink& sink, PrintState& st) : r_(r), sink_(sink), st_(st)
    {
        for (const auto& b : r.Bands()) {
            Band* band = b.get();
            switch (band->Type()) {
            case BandType::Title:
                titles_.push_back(band);
                break;
            case BandType::PageHeader:
                headers_.push_back(band);
                break;
            case BandType::ColumnHeader:
                columnHeaders_.push_back(band);
                break;
            case BandType::GroupHeader:
                groups_.push_back(band);
                break;
            case BandType::Detail:
                details_.push_back(band);
                break;
            case BandType::SubDetail:
                subDetails_.push_back(band);
                break;
            case BandType::Summary:
                summaries_.push_back(band);
                break;
            case BandType::PageFooter:
                footers_.push_back(band);
                break;
            case BandType::GroupFooter: // printed through their group header
            case BandType::Child:       // printed after their parent
                break;
            }
        }
    }

    void Run()
    {
        st_.now = rtl::Now();
        bool printReport = true;
        // The handler can cancel the report. Like an empty query without PrintIfEmpty, this ends
        // the run before a page starts, so the sink receives none.
        if (r_.BeforePrint) r_.BeforePrint(r_, printReport);
        if (!printReport) return;
        db::Query* ds = r_.DataSet;
        // A report without a query counts as having data and prints its details once.
        const bool hasRows = !ds || RowAvailable(*ds, 0);
        if (!hasRows && !r_.PrintIfEmpty) return;

        // Headers show the first row before any detail has printed.
        if (ds && hasRows) st_.SetRow(ds, 0);
        startPage();
        if (!ds) {
            st_.detailNumber = 1;
            printDetail();
        } else if (hasRows) {
            walkRows(*ds);
        }
        // Summaries follow the last group footers and still see the last row, which closeGroups
        // has left as the current one.
        for (Band* b : summaries_) printBand(*b, true);
        endPage(true);
    }

private:
    void walkRows(db::Query& ds)
    {
        // Keys are compared with the previous row only, so the query must deliver its rows ordered
        // by the groups; a value that returns later opens a new group.
        std::vector<std::string> keys(groups_.size());
        int last = -1;
        for (int row = 0; RowAvailable(ds, row); ++row) {
            std::vector<std::string> now(groups_.size());
            for (size_t g = 0; g < groups_.size(); ++g) now[g] = groupKey(ds, *groups_[g], row);
            // Finds the outermost group that changed; all groups inside it restart as well. From
            // (A, 1) to (B, 1) gives 0, so both close and open again although the inner value is
            // the same. No change leaves groups_.size(), which opens nothing.
            size_t from = groups_.size();
            if (last < 0) from = 0;
            else
                for (size_t g = 0; g < groups_.size(); ++g)
                    if (now[g] != keys[g]) {
                        from = g;
                        break;
                    }
            // Footers must print before the new row is set, as they belong to the rows just ended.
            if (last >= 0 && from < groups_.size()) closeGroups(ds, from, last);
            st_.SetRow(&ds, row);
            for (size_t g = from; g < groups_.size(); ++g) {
                printBand(*groups_[g], true);
                // Counted only after the header has printed: a page break just before it must not
                // repeat a header that has not yet appeared.
                open_ = g + 1;
            }
            keys = std::move(now);
            ++st_.detailNumber;
            printDetail();
            last = row;
        }
        if (last >= 0) closeGroups(ds, 0, last);
    }

    // Group footers from the innermost group out to group `from`, on the group's last row.
    void closeGroups(db::Query& ds, size_t from, int lastRow)
    {
        st_.SetRow(&ds, lastRow);
        // The test comes before the decrement, so the unsigned index cannot run below zero. With
        // three groups and from = 1 it visits 2, then 1.
        for (size_t g = groups_.size(); g-- > from;) {
            if (groups_[g]->FooterBand) printBand(*groups_[g]->FooterBand, true);
            // Lowered after the footer, so a page break before the footer still repeats the header
            // of the group being closed.
            open_ = g;
        }
    }

    std::string groupKey(db::Query& ds, const Band& group, int row)
    {
        // An empty expression gives the same key on every row, making one group of the whole
        // report.
        if (group.Expression.empty()) return {};
        db::Field* f = ds.FindField(group.Expression);
        if (!f) throw rtl::Exception("Campo \"" + group.Expression + "\" não encontrado (" + group.Name() + ")");
        return ds.RowDisplayText(row, f->Index());
    }

    void printDetail()
    {
        for (Band* b : details_) {
            // A block that fits on a page is not split: it starts on the next one.
            if (b->KeepTogether && body_) {
                const int h = chainHeight(*b);
                // With a body from 100 to 900, a block of 150 at 800 moves to the next page; one
                // of 850 exceeds the 800 available and starts where it is.
                if (y_ + h > bottom_ && h <= bottom_ - bodyTop_) newPage();
            }
            printBand(*b, true);
        }
        for (Band* sd : subDetails_) {
            if (!sd->DataSet) {
                printBand(*sd, true);
                continue;
            }
            // The whole query is walked again from row 0 for each detail printed.
            for (int row = 0; RowAvailable(*sd->DataSet, row); ++row) {
                st_.SetRow(sd->DataSet, row);
                printBand(*sd, true);
            }
            // Clears the row, so that texts printed later do not keep showing the last one of this
            // walk.
            st_.SetRow(sd->DataSet, -1);
        }
    }

    int footerHeight() const
    {
        int h = 0;
        for (const Band* b : footers_)
            if (b->Enabled) h += b->Height;
        return h;
    }

    void startPage()
    {
        ++st_.page;
        page_ = std::make_unique<Page>();
        page_->Width = r_.PageWidth();
        page_->Height = r_.PageHeight();
        page_->PageOrientation = r_.PageOrientation();
        painter_ = std::make_unique<QPainter>(&page_->Picture);
        y_ = MmToPixels(r_.TopMargin);
        // The space for the footers is set aside in advance. Portrait A4 is 1123 pixels high; a
        // margin of 10 mm takes 37 and footers of 30 leave the body's end at 1056.
        bottom_ = r_.PageHeight() - MmToPixels(r_.BottomMargin) - footerHeight();
        // Nothing of the flow is on this page yet; printBand and printDetail check this before
        // asking for another page.
        body_ = false;
        // The bands at the head print outside the flow, since a page break here would call
        // startPage from within itself.
        if (st_.page > 1 || r_.FirstPageHeader)
            for (Band* b : headers_) printBand(*b, false);
        if (st_.page == 1)
            for (Band* b : titles_) printBand(*b, false);
        for (Band* b : columnHeaders_) printBand(*b, false);
        bodyTop_ = y_;
    }

    void endPage(bool last)
    {
        if (!last || r_.LastPageFooter) {
            // Footers stand at the foot of the paper however little the body filled, and the
            // bottom moves down by the height that was reserved for them.
            y_ = r_.PageHeight() - MmToPixels(r_.BottomMargin) - footerHeight();
            bottom_ = r_.PageHeight() - MmToPixels(r_.BottomMargin);
            for (Band* b : footers_) printBand(*b, false);
        }
        // The painter must finish before the page is handed on, because the picture is complete
        // only then, and before the page it draws into is destroyed.
        painter_->end();
        painter_.reset();
        sink_.AddPage(*page_);
        page_.reset();
        if (r_.OnProgress) r_.OnProgress(st_.page);
        progress_.Step(st_.page);
    }

    void newPage()
    {
        endPage(false);
        startPage();
        // The page continues the open groups: the headers that say so come first.
        for (size_t g = 0; g < open_; ++g)
            if (groups_[g]->ReprintOnSubsequentPage) printBand(*groups_[g], false);
        // Repeated group headers count as the page's head, so KeepTogether compares a block with
        // the room really left below them.
        bodyTop_ = y_;
    }

    // The height of a band and the child bands that print after it, on the current row.
    int chainHeight(const Band& b) const
    {
        int h = 0;
        // Stops at a disabled band because printBand stops there too and does not reach its
        // children.
        for (const Band* c = &b; c && c->Enabled; c = c->ChildBand()) h += bandHeight(*c);
        return h;
    }

    int bandHeight(const Band& b) const
    {
        int h = b.Height;
        for (const auto& e : b.Elements()) {
            if (!e->Enabled) continue;
            const int need = e->NeededHeight(st_);
            // The space below an element is kept as it grows: a band of 20 with an element of 15
            // that needs 45 becomes 50. The largest growth decides; growths are not added up.
            if (need > e->Height) h = std::max(h, b.Height + need - e->Height);
        }
        return h;
    }

    // body: the band belongs to the page's flow (a page break may come before it).
    void printBand(Band& b, bool body)
    {
        if (!b.Enabled) return;
        bool print = true;
        // Called before measuring, so changes the handler makes to texts count in the height.
        // Refusing the band also skips its child bands.
        if (b.BeforePrint) b.BeforePrint(b, print);
        if (!print) return;
        // On a page whose body is still empty the break is skipped, as it would only leave a blank
        // page.
        if (body && b.ForceNewPage && body_) newPage();
        int h = bandHeight(b);
        if (body && y_ + h > bottom_ && body_) newPage();
        // Moves the band down to end exactly at the body's end, so the next band of the flow goes
        // to a new page.
        if (body && b.AlignToBottom && y_ + h <= bottom_) y_ = bottom_ - h;
        // A band taller than a whole page is cut at the page's end.
        if (y_ + h > bottom_ && body) h = std::max(0, bottom_ - y_);
        drawBand(b, h);
        y_ += h;
        if (body) body_ = true;
        if (Band* c = b.ChildBand()) printBand(*c, body);
    }

    void drawBand(const Band& b, int h)
    {
        QPainter& p = *painter_;
        p.save();
        // Elements are placed relative to their band, so the origin moves to the band's corner and
        // save and restore undo it.
        p.translate(MmToPixels(r_.LeftMargin), y_);
        const QRect area(0, 0, r_.BandWidth(), h);
        p.setClipRect(area);
        if (b.Color.isValid()) p.fillRect(area, b.Color);
        for (const auto& e : b.Elements())
            if (e->Enabled) e->Paint(p, st_, std::max(e->Height, e->NeededHeight(st_)));
        // Works on a copy to drop the side lines, and draws after the elements so that they cannot
        // cover the frame.
        FrameSpec lines = b.Frame;
        lines.Left = lines.Right = false;
        drawFrame(p, lines, area);
        p.restore();
    }

    Report& r_;
    PageSink& sink_;
    PrintState& st_;
    std::vector<Band*> titles_, headers_, columnHeaders_, groups_, details_, subDetails_, summaries_, footers_;
    std::unique_ptr<Page> page_;
    std::unique_ptr<QPainter> painter_;
    int y_ = 0, bottom_ = 0;
    int bodyTop_ = 0; // where the page's body begins, below its headers
    bool body_ = false;
    size_t open_ = 0; // groups (from the outermost) whose header has printed and that go on
    // Built from r_, which must stay declared above it. Its clock starts with the engine, so the
    // time spent opening the query counts too.
    ProgressDisplay progress_{r_.ReportTitle};
};

// ---------------------------------------------------------------- report

Report::Report(ui::Component* owner, const std::string& name) : ui::Component(owner)
{
    if (!name.empty()) SetName(name);
}

Report::~Report() = default;

void Report::SetOrientation(Orientation o)
{
    if (o == orientation_) return;
    orientation_ = o;
    // Kept pages have the old paper size and would no longer match the report.
    ClearPages();
}

int Report::PageWidth() const
{
    // Paper sizes are rounded, 210 mm giving 794 pixels, whereas BandWidth truncates through
    // MmToPixels.
    return int(std::lround((orientation_ == Orientation::Portrait ? 210.0 : 297.0) * kDesignDpi / 25.4));
}

int Report::PageHeight() const
{
    return int(std::lround((orientation_ == Orientation::Portrait ? 297.0 : 210.0) * kDesignDpi / 25.4));
}

int Report::BandWidth() const
{
    const double paper = orientation_ == Orientation::Portrait ? 210.0 : 297.0;
    return MmToPixels(paper - LeftMargin - RightMargin);
}

Band& Report::AddBand(BandType type, const std::string& name)
{
    // Each band is allocated on its own, so the returned reference and the parent and child links
    // stay valid when the vector grows.
    bands_.push_back(std::make_unique<Band>(*this, type, name));
    return *bands_.back();
}

Band* Report::FindBand(const std::string& name) const
{
    for (const auto& b : bands_)
        if (rtl::SameText(b->Name(), name)) return b.get();
    return nullptr;
}

Element* Report::FindElement(const std::string& name) const
{
    for (const auto& b : bands_)
        if (Element* e = b->Find(name)) return e;
    return nullptr;
}

// The state exists only while Generate runs; outside a run the page number is 0 and the current
// row -1.
int Report::PageNumber() const { return state_ ? state_->page : 0; }

int Report::CurrentRow() const { return state_ && DataSet ? state_->RowOf(DataSet) : -1; }

std::string Report::FieldText(const std::string& field) const
{
    if (!DataSet || !DataSet->Active()) return {};
    db::Field& f = DataSet->FieldByName(field);
    const int row = CurrentRow();
    return row >= 0 ? DataSet->RowDisplayText(row, f.Index()) : f.DisplayText();
}

namespace {

class KeepPages : public PageSink {
public:
    explicit KeepPages(std::vector<Page>& pages) : pages_(pages) {}
    void AddPage(const Page& page) override { pages_.push_back(page); }

private:
    std::vector<Page>& pages_;
};

// Passes on the pages of a range (1-based; to 0 = to the end).
class PageRange : public PageSink {
public:
    PageRange(PageSink& out, int from, int to) : out_(out), from_(std::max(1, from)), to_(to) {}
    void AddPage(const Page& page) override
    {
        // Pages outside the range still arrive and are counted, since a page's content depends on
        // those before it. From 2 to 3 passes on the second and third.
        ++n_;
        if (n_ >= from_ && (to_ <= 0 || n_ <= to_)) out_.AddPage(page);
    }
    void Finish() override { out_.Finish(); }

private:
    PageSink& out_;
    int from_, to_, n_ = 0;
};

} // namespace

void Report::Replay(PageSink& sink) const
{
    if (!prepared_) throw rtl::Exception("O relatório não foi preparado");
    // Finish is left to the caller, here as in Generate.
    for (const Page& p : pages_) sink.AddPage(p);
}

void Report::Generate(PageSink& sink)
{
    // A state already set means a run is in progress, for instance when an event handler starts
    // another; the two would share the report's current row and page.
    if (state_) throw rtl::Exception("O relatório já está sendo preparado");
    PrintState st(*this);
    state_ = &st;
    try {
        Engine(*this, sink, st).Run();
    } catch (...) {
        // The state is a local object, so the pointer must be cleared on failure too, or later
        // calls would read a dead object and new runs would be refused.
        state_ = nullptr;
        throw;
    }
    state_ = nullptr;
}

void Report::Prepare()
{
    ClearPages();
    // Collected aside and taken over only on success: a layout that throws leaves the report
    // unprepared and without pages.
    std::vector<Page> pages;
    KeepPages keep(pages);
    Generate(keep);
    pages_ = std::move(pages);
    prepared_ = true;
}

const Page& Report::Pages(int index) const
{
    // The index counts from 0, the message from 1.
    if (index < 0 || index >= int(pages_.size()))
        throw rtl::Exception("Página " + std::to_string(index + 1) + " não existe");
    return pages_[size_t(index)];
}

void Report::ClearPages()
{
    pages_.clear();
    prepared_ = false;
}

void Report::ExportToPdf(const std::string& path)
{
    if (path.empty()) throw rtl::Exception("Não foi informado o arquivo do relatório");
    PdfSink sink(path, ReportTitle);
    Generate(sink);
    // Reached only when the layout succeeded; an exception skips it, and no file appears.
    sink.Finish();
}

void Report::ExportPreparedToPdf(const std::string& path) const
{
    if (path.empty()) throw rtl::Exception("Não foi informado o arquivo do relatório");
    PdfSink sink(path, ReportTitle);
    Replay(sink);
    sink.Finish();
}

QImage Report::PageImage(int index, double dpi)
{
    if (!prepared_) Prepare();
    const Page& page = Pages(index);
    const double s = dpi / kDesignDpi;
    // Rounded up so the page's edge is not cut: a page of 794 by 1123 at 48 dpi gives 397 by 562.
    QImage img = PageCanvas(QSize(int(std::ceil(page.Width * s)), int(std::ceil(page.Height * s))));
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    DrawPage(p, page, QRectF(0, 0, img.width(), img.height()));
    return img;
}

std::string Report::PrinterName() const
{
    Printers& printers = InstalledPrinters();
    // An index beyond the present list, perhaps because a printer was removed, falls back on the
    // default printer, as -1 does.
    if (printerIndex_ >= 0) {
        const std::vector<std::string> names = printers.Names();
        if (printerIndex_ < int(names.size())) return names[size_t(printerIndex_)];
    }
    return printers.DefaultName();
}

void Report::SetPrinterIndex(int index) { printerIndex_ = index < 0 ? -1 : index; }

void Report::SetPrinterName(const std::string& name)
{
    const std::vector<std::string> names = InstalledPrinters().Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            printerIndex_ = int(i);
            return;
        }
    // The match is exact, and an unknown name leaves the earlier choice in place.
    throw rtl::Exception("Impressora não encontrada: " + name);
}

void Report::PrintPages(int fromPage, int toPage, bool prepared)
{
    const std::string printer = PrinterName();
    if (printer.empty()) throw rtl::Exception("Nenhuma impressora instalada.");
    PrintJob job;
    job.Printer = printer;
    job.Title = ReportTitle;
    job.Copies = Copies;
    std::unique_ptr<PageSink> out = InstalledPrinters().Open(job);
    PageRange range(*out, fromPage, toPage);
    if (prepared) Replay(range);
    else Generate(range);
    // Passes through the range to the printer's sink and ends the job; a layout that throws does
    // not get here.
    range.Finish();
}

bool Report::PrintWithDialog(bool prepared)
{
    ui::PrintDialog dlg(nullptr, "PrintDialog");
    dlg.PageNumbers = true;
    dlg.MinPage = 1;
    // The page count is known only for prepared pages; otherwise 9999 serves as an open upper
    // limit.
    dlg.MaxPage = prepared && prepared_ ? std::max(1, PageCount()) : 9999;
    dlg.Copies = Copies;
    ui::Printer().printer = PrinterName();
    if (!dlg.Execute()) return false;
    // Set only when the user picked another printer, so an untouched choice keeps following the
    // system's default.
    if (!ui::Printer().printer.empty() && ui::Printer().printer != PrinterName()) SetPrinterName(ui::Printer().printer);
    const int copies = Copies;
    // PrintPages reads the copies from the report, so the dialog's number is put there for this
    // job and the old one restored on both ways out.
    Copies = std::max(1, dlg.Copies);
    try {
        if (dlg.AllPages) PrintPages(1, 0, prepared);
        else PrintPages(dlg.FromPage, dlg.ToPage, prepared);
    } catch (...) {
        Copies = copies;
        throw;
    }
    Copies = copies;
    return true;
}

void Report::Print()
{
    switch (DeviceType) {
    case Device::Printer:
        if (ShowPrintDialog) PrintWithDialog();
        else PrintPages();
        break;
    case Device::PDFFile:
        ExportToPdf(TextFileName);
        break;
    case Device::Screen:
        Preview();
        break;
    }
}

void Report::Preview()
{
    // Lays the report out anew each time, replacing pages kept from before, so the window shows
    // the data as it is now.
    Prepare();
    ShowPreview(*this);
}

} // namespace report
