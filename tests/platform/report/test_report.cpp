// The report layer: preparation into pages, bands and groups, PDF and page images, printers,
// the viewer and the preview window.
#include "report/preview.h"
#include "report/printers.h"
#include "report/report.h"
#include "report/viewer.h"

#include "db_fixture.h"
#include "pdf_tools.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

using report::BandType;

// Fixture for the report tests: every test gets a fixed clock, its own directory, an empty item
// table and a report without bands. A typical test fills the table with addItems(), builds bands
// with listing() on the query from items(), then exports with pdf() and reads the text back from
// the file.
class ReportTest : public uitest::UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        // With the clock fixed, the date and time printed in the footer can be compared literally,
        // as "05/03/2024 14:30:15".
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15); });
        dir = std::make_unique<pdftest::TempDir>("report");
        conn->exec("create table item (grupo varchar2(20), nome varchar2(60), valor number(10,2), obs varchar2(2000))");
        rep = std::make_unique<report::Report>(nullptr, "Rep");
    }
    void TearDown() override
    {
        // The report goes first because it holds raw pointers to queries that come from the base
        // fixture, which is torn down last.
        rep.reset();
        dir.reset();
        // An empty clock function brings back the real time, so the fixed one does not leak into
        // later tests of the same process.
        rtl::SetClock({});
        UiDbTest::TearDown();
    }

    // Inserts n rows numbered from "from", each with a value of 1.5 times its number, so item 3
    // prints as "4,5". The numbers in the names are not padded, which matters for the sort order
    // in items().
    void addItems(const std::string& grupo, int n, int from = 1)
    {
        for (int i = from; i < from + n; ++i)
            conn->exec("insert into item values (?, ?, ?, ?)",
                       {rtl::Variant(grupo), rtl::Variant(grupo + " item " + std::to_string(i)), rtl::Variant(i * 1.5),
                        rtl::Variant("")});
    }

    db::Query* items()
    {
        // Sorting is by text: "item 10" comes before "item 2", and of 120 rows the last is "item
        // 99". Tests that look for the last row depend on this.
        db::Query* q = query("select grupo, nome, valor, obs from item order by grupo, nome");
        q->Open();
        return q;
    }

    // Page header with a title, a detail with the name and value, a page footer with the page number.
    void listing(db::Query* q)
    {
        rep->DataSet = q;
        rep->ReportTitle = "Itens";
        report::Band& header = rep->AddBand(BandType::PageHeader, "Header");
        header.Height = 30;
        auto& title = header.Add<report::Label>("Title");
        title.Caption = "Relação de Itens";
        title.Font.Size = 14;
        title.Align = report::Alignment::Right;
        // Alignment is taken against the whole band here, not against the label's own width.
        title.AlignToBand = true;
        report::Band& detail = rep->AddBand(BandType::Detail, "Detail");
        detail.Height = 18;
        auto& nome = detail.Add<report::DBText>("Nome");
        nome.DataField = "nome";
        nome.Width = 300;
        auto& valor = detail.Add<report::DBText>("Valor");
        valor.DataField = "valor";
        // The name ends at 300, so the value column starts clear of it and ends at 420. The memo
        // test places its own column to the right of that.
        valor.Left = 320;
        valor.Width = 100;
        valor.Align = report::Alignment::Right;
        report::Band& footer = rep->AddBand(BandType::PageFooter, "Footer");
        footer.Height = 20;
        footer.Frame.Top = true;
        auto& page = footer.Add<report::SysData>("Page");
        page.Data = report::SysData::Kind::PageNumber;
        page.Prefix = "Página: ";
        page.Left = 600;
        auto& when = footer.Add<report::SysData>("When");
        when.Data = report::SysData::Kind::DateTime;
        when.Prefix = "Emissão: ";
        when.Left = 300;
    }

    // Every call lays the report out again from the dataset, runs its hooks again, and leaves
    // pages from an earlier Prepare() as they were.
    std::string pdf(const std::string& name)
    {
        const std::string path = (*dir / name).string();
        rep->ExportToPdf(path);
        return path;
    }

    std::unique_ptr<pdftest::TempDir> dir;
    std::unique_ptr<report::Report> rep;
};

TEST_F(ReportTest, PdfCarriesTitlesFieldsGroupHeadersAndPageNumbers)
{
    addItems("Alfa", 3);
    addItems("Beta", 2);
    db::Query* q = items();
    listing(q);
    report::Band& group = rep->AddBand(BandType::GroupHeader, "Grupo");
    // A new group starts when the value of this field changes between rows, so the query has to
    // deliver the rows sorted by it.
    group.Expression = "grupo";
    group.Height = 22;
    auto& gl = group.Add<report::Label>("GrupoLabel");
    gl.Caption = "Grupo:";
    gl.Font.Bold = true;
    auto& gv = group.Add<report::DBText>("GrupoValor");
    gv.DataField = "grupo";
    gv.Left = 60;
    gv.Width = 200;
    report::Band& groupFooter = rep->AddBand(BandType::GroupFooter, "FimGrupo");
    groupFooter.Height = 18;
    // The footer band belongs to the group through this link; adding it to the report does not by
    // itself say which header it closes.
    group.FooterBand = &groupFooter;
    auto& fim = groupFooter.Add<report::Label>("FimLabel");
    fim.Caption = "fim do grupo";

    const std::string path = pdf("grupos.pdf");
    EXPECT_EQ(pdftest::Pages(path), 1);
    // rfind with position 0 is a "starts with" test. A4 is 595 x 842 points, and whatever follows
    // in the tool's text is ignored.
    EXPECT_EQ(pdftest::PageSize(path).rfind("595 x 842", 0), 0u) << pdftest::PageSize(path);
    const std::string text = pdftest::Text(path, false);
    for (const char* expected : {"Relação de Itens", "Grupo:", "Alfa", "Alfa item 1", "Alfa item 3", "Beta item 2",
                                 "Página: 1", "Emissão: 05/03/2024 14:30:15", "1,5", "4,5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    // Each group opens with its header and closes with its footer, in the rows' order.
    const size_t alfa = text.find("Grupo:"), beta = text.find("Grupo:", alfa + 1);
    // This covers both searches: if "Grupo:" is missing altogether, alfa is npos, alfa + 1 wraps
    // to 0 and beta comes out as npos too.
    ASSERT_NE(beta, std::string::npos);
    EXPECT_LT(text.find("Alfa item 3"), text.find("fim do grupo"));
    EXPECT_LT(text.find("fim do grupo"), beta);
    EXPECT_LT(beta, text.find("Beta item 1"));
    // Searching from Beta's header onwards skips Alfa's footer, so a match here must be the footer
    // of the second group.
    EXPECT_NE(text.find("fim do grupo", beta), std::string::npos);
    EXPECT_NE(pdftest::Fonts(path).find("LiberationSans"), std::string::npos) << pdftest::Fonts(path);
}

TEST_F(ReportTest, LongListingsBreakPagesWithHeaderAndFooterOnEach)
{
    // 120 rows of 18 pixels need three pages at least: a page is 1123 high, header and footer take
    // 50, and the 1073 left hold 59 rows at most, or 118 on two pages.
    addItems("Alfa", 120);
    db::Query* q = items();
    listing(q);
    // Preparing walks through all the rows, so the position is noted beforehand to show that it is
    // restored.
    const int cursor = q->RecNo();
    rep->Prepare();
    ASSERT_GE(rep->PageCount(), 3);
    EXPECT_EQ(q->RecNo(), cursor) << "preparing leaves the dataset's cursor where it was";
    const std::string path = pdf("longa.pdf");
    const int pages = pdftest::Pages(path);
    EXPECT_EQ(pages, rep->PageCount());
    for (int p = 1; p <= pages; ++p) {
        const std::string t = pdftest::PageText(path, p);
        EXPECT_NE(t.find("Relação de Itens"), std::string::npos) << "page " << p;
        EXPECT_NE(t.find("Página: " + std::to_string(p)), std::string::npos) << "page " << p;
    }
    // In text order "Alfa item 99" is the last of the 120 names, so it must be on the last page.
    EXPECT_NE(pdftest::PageText(path, pages).find("Alfa item 99"), std::string::npos);
    // Every row printed exactly once.
    const std::string all = pdftest::Text(path, false);
    size_t n = 0;
    // Counts occurrences by restarting one character after each hit. The titles do not contain
    // "Alfa item ", so only detail rows are counted.
    for (size_t at = all.find("Alfa item "); at != std::string::npos; at = all.find("Alfa item ", at + 1)) ++n;
    EXPECT_EQ(n, 120u);
}

TEST_F(ReportTest, GroupHeadersReprintOnThePagesThatContinueTheirGroup)
{
    addItems("Alfa", 120);
    addItems("Beta", 3);
    listing(items());
    report::Band& group = rep->AddBand(BandType::GroupHeader, "Grupo");
    group.Expression = "grupo";
    group.Height = 22;
    group.ReprintOnSubsequentPage = true;
    auto& gv = group.Add<report::DBText>("GrupoValor");
    gv.DataField = "grupo";
    gv.Width = 200;
    // A child band of the group header, which has to be reprinted along with it on the
    // continuation pages.
    group.AddChild("Titulos").Add<report::Label>("Titulo").Caption = "Nome do item";

    const std::string path = pdf("grupo-continua.pdf");
    const int pages = pdftest::Pages(path);
    ASSERT_GE(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const std::string t = pdftest::PageText(path, p);
        // The page says whose rows follow, with the header's child, before the first of them.
        const size_t header = t.find("Alfa"), titles = t.find("Nome do item"), first = t.find("Alfa item ");
        ASSERT_NE(first, std::string::npos);
        // The comparison is strict for a reason: "Alfa" is also the start of "Alfa item ", so
        // without a reprinted header both searches would stop at the same place and the check
        // would fail.
        EXPECT_LT(header, first);
        EXPECT_LT(titles, first);
    }
    // Beta's header once: its group does not continue on another page.
    const std::string last = pdftest::PageText(path, pages);
    // The same trick as above: without its header, the first "Beta" on the page would be the one
    // inside "Beta item 1".
    EXPECT_LT(last.find("Beta"), last.find("Beta item 1"));
    const std::string all = pdftest::Text(path, false);
    size_t n = 0;
    for (size_t at = all.find("Alfa item "); at != std::string::npos; at = all.find("Alfa item ", at + 1)) ++n;
    EXPECT_EQ(n, 120u) << "every row once";
}

TEST_F(ReportTest, ADetailKeptTogetherStartsTheNextPageWhenItFitsThere)
{
    // Detail and child together are 18 + 150 = 168 pixels high, so 14 rows need 2352, more than
    // two pages of 1123. Blocks therefore reach the page ends, where the two settings differ.
    addItems("Alfa", 14);
    listing(items());
    report::Band& detail = *rep->FindBand("Detail");
    report::Band& rest = detail.AddChild("Resto");
    rest.Height = 150;
    auto& fim = rest.Add<report::DBText>("Fim");
    fim.DataField = "nome";
    // Placed near the end of the child band, so that the second copy of the name lands on the same
    // page only if the block was not divided.
    fim.Top = 130;
    fim.Width = 300;
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "kept together" : "free");
        detail.KeepTogether = together;
        const std::string path = pdf(together ? "junto.pdf" : "solto.pdf");
        bool split = false;
        for (int p = 1; p <= pdftest::Pages(path); ++p) {
            // A block printed whole shows its name twice on the page: in the detail and at its end.
            const std::string t = pdftest::PageText(path, p);
            // Captures the item number, which becomes the key of the count. The iterator refers to
            // t, so t has to outlive the loop below.
            static const std::regex name("Alfa item ([0-9]+)");
            std::map<std::string, int> seen;
            for (auto it = std::sregex_iterator(t.begin(), t.end(), name); it != std::sregex_iterator(); ++it)
                ++seen[(*it)[1]];
            for (const auto& [item, times] : seen)
                if (times != 2) split = true;
        }
        // Checks both directions: the free layout must really divide a block, otherwise the kept
        // one would prove nothing.
        EXPECT_EQ(split, !together);
    }
    // A block taller than a page cannot be kept whole: it is printed from where it falls.
    rest.Height = 1200;
    // KeepTogether is still true from the loop's last pass. At 1200 pixels the block exceeds the
    // 1123 of a page, so moving it to a new page cannot help and the layout must still come to an
    // end.
    fim.Top = 1100;
    const std::string path = pdf("alto.pdf");
    EXPECT_NE(pdftest::Text(path, false).find("Alfa item 14"), std::string::npos);
}

TEST_F(ReportTest, LandscapePagesAreWiderThanTall)
{
    addItems("Alfa", 2);
    listing(items());
    rep->SetOrientation(report::Orientation::Landscape);
    // A4 is 297 mm wide in landscape; without 10 mm on either side 277 mm remain, which is 1046
    // pixels at 96 per inch. The full width gives 1123.
    EXPECT_EQ(rep->BandWidth(), 1046);
    EXPECT_EQ(rep->PageWidth(), 1123);
    const std::string path = pdf("paisagem.pdf");
    EXPECT_EQ(pdftest::PageSize(path).rfind("842 x 595", 0), 0u) << pdftest::PageSize(path);
    // Nothing has called Prepare() in this test, so asking for an image has to lay out the pages,
    // and again after the orientation changes below.
    const QImage img = rep->PageImage(0);
    EXPECT_EQ(img.size(), QSize(1123, 794));

    rep->SetOrientation(report::Orientation::Portrait);
    EXPECT_EQ(rep->BandWidth(), 718);
    EXPECT_EQ(rep->PageImage(0).size(), QSize(794, 1123));
    // The second argument is the resolution. Twice 96 doubles the rounded size exactly: 2 x 1123 =
    // 2246, whereas converting 297 mm afresh would give 2245.
    EXPECT_EQ(rep->PageImage(0, 192).size(), QSize(1588, 2246));
}

TEST_F(ReportTest, EmptyDatasetPrintsNothingUnlessAskedTo)
{
    db::Query* q = items();
    listing(q);
    rep->Prepare();
    EXPECT_EQ(rep->PageCount(), 0);

    // With this set, an empty dataset still yields one page with its header and footer but no
    // detail rows.
    rep->PrintIfEmpty = true;
    rep->Prepare();
    ASSERT_EQ(rep->PageCount(), 1);
    const std::string t = pdftest::Text(pdf("vazio.pdf"));
    EXPECT_NE(t.find("Relação de Itens"), std::string::npos);
    EXPECT_NE(t.find("Página: 1"), std::string::npos);
}

TEST_F(ReportTest, HooksSkipBandsAndReportsAndSeeTheRowBeingPrinted)
{
    addItems("Alfa", 4);
    db::Query* q = items();
    listing(q);
    std::vector<std::string> seen;
    // The hook runs once per row before the band is laid out and can veto it through print. The
    // row is already current, so FieldText() reads its values.
    rep->FindBand("Detail")->BeforePrint = [&](report::Band&, bool& print) {
        seen.push_back(rep->FieldText("nome"));
        // CurrentRow() counts from zero, so 1 is the second row.
        print = rep->CurrentRow() != 1; // the second row is left out
    };
    rep->Find<report::SysData>("When")->Enabled = false;
    const std::string t = pdftest::Text(pdf("ganchos.pdf"), false);
    // All four names appear although one row was not printed: the hook sees a row before deciding
    // about it. Exactly four also means that the export went through the rows once.
    EXPECT_EQ(seen, (std::vector<std::string>{"Alfa item 1", "Alfa item 2", "Alfa item 3", "Alfa item 4"}));
    EXPECT_EQ(t.find("Alfa item 2"), std::string::npos);
    EXPECT_NE(t.find("Alfa item 3"), std::string::npos);
    EXPECT_EQ(t.find("Emissão"), std::string::npos);

    // The report has a hook of its own, and a veto there leaves no pages at all, even though the
    // dataset has rows.
    rep->BeforePrint = [](report::Report&, bool& print) { print = false; };
    rep->Prepare();
    EXPECT_EQ(rep->PageCount(), 0);
}

TEST_F(ReportTest, StretchingMemosGrowTheirBandAndChildBandsFollow)
{
    std::string longo;
    // Thirty lines come to about 1250 bytes, within the 2000 of the obs column, yet far more than
    // fits in a detail 18 pixels high.
    for (int i = 1; i <= 30; ++i) longo += "linha " + std::to_string(i) + " do texto longo que ocupa espaço\n";
    conn->exec("insert into item values ('A', 'primeiro', 1, ?)", {rtl::Variant(longo)});
    conn->exec("insert into item values ('A', 'segundo', 2, '')");
    listing(items());
    report::Band& detail = *rep->FindBand("Detail");
    auto& obs = detail.Add<report::DBText>("Obs");
    obs.DataField = "obs";
    // Starts after the value column, which ends at 420, and ends at 710, inside the band width of
    // 718.
    obs.Left = 440;
    obs.Width = 270;
    obs.WordWrap = true;
    // Lets the memo take the height of its text. The band grows with it, and the child band is
    // pushed down.
    obs.Stretch = true;
    report::Band& child = detail.AddChild("Filha");
    child.Height = 16;
    auto& after = child.Add<report::Label>("Depois");
    after.Caption = "depois do detalhe";

    const std::string path = pdf("memo.pdf");
    const std::string t = pdftest::Text(path);
    EXPECT_NE(t.find("linha 30 do texto"), std::string::npos);
    // The child band prints after the whole memo, before the next row.
    const size_t depois = t.find("depois do detalhe");
    EXPECT_LT(t.find("linha 30 do texto"), depois);
    EXPECT_LT(depois, t.find("segundo"));
}

TEST_F(ReportTest, SubDetailsPrintTheirRowsUnderEachDetailOrOnceWithoutData)
{
    addItems("Alfa", 2);
    conn->exec("create table sub (texto varchar2(20))");
    conn->exec("insert into sub values ('sub um')");
    conn->exec("insert into sub values ('sub dois')");
    listing(items());
    // Descending order puts "sub um" before "sub dois". Unlike in items(), the query is not opened
    // here; that is left to the report.
    db::Query* s = query("select texto from sub order by texto desc");
    report::Band& sd = rep->AddBand(BandType::SubDetail, "Sub");
    sd.DataSet = s;
    sd.Height = 16;
    auto& st = sd.Add<report::DBText>("SubTexto");
    // An element without a dataset of its own reads from the report's, as those in listing() do,
    // so the sub-detail's field has to name its query.
    st.DataSet = s;
    st.DataField = "texto";
    st.Left = 40;
    // Without a dataset there are no rows to go through, so this band prints a single time under
    // each detail row.
    report::Band& once = rep->AddBand(BandType::SubDetail, "Once");
    once.Height = 16;
    once.Add<report::Label>("OnceLabel").Caption = "uma vez";

    const std::string t = pdftest::Text(pdf("sub.pdf"), false);
    const size_t first = t.find("Alfa item 1"), second = t.find("Alfa item 2");
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, t.find("sub um"));
    EXPECT_LT(t.find("sub um"), t.find("sub dois"));
    EXPECT_LT(t.find("uma vez"), second);
    // Searching after the second item shows that the sub-query starts from its first row again for
    // every detail row, instead of staying at its end.
    EXPECT_NE(t.find("sub dois", second), std::string::npos);
    EXPECT_NE(t.find("uma vez", second), std::string::npos);
}

// Run by KeptTestFilesStayForEveryTest in a child process: two tests of one fixture, each
// writing a file of its own into a directory of the same name.
class DISABLED_KeptFiles : public ::testing::Test {
protected:
    void write()
    {
        // Both tests ask for a directory of the same name, which is where one could wipe the files
        // of the other.
        const pdftest::TempDir dir("guardados");
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ofstream(dir / (name + ".txt")) << name;
        // Opened for appending, so the second test adds its path after the first one's. The
        // variable has to be set, which the parent does on the command line.
        std::ofstream(std::getenv("VORDA_KEPT_LIST"), std::ios::app) << (dir / (name + ".txt")).string() << "\n";
    }
};
// The DISABLED_ prefix keeps these two out of an ordinary run; the parent test enables them by a
// flag.
TEST_F(DISABLED_KeptFiles, First) { write(); }
TEST_F(DISABLED_KeptFiles, Second) { write(); }

TEST(TestFiles, KeptTestFilesStayForEveryTest)
{
    const pdftest::TempDir here("lista");
    const std::string list = here.file("kept.txt");
    // The link names the running test program on Linux, so the child process runs this same
    // binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Variables set in front of the command apply to the child alone, so the parent's own
    // directories are handled as usual.
    const std::string command =
        "VORDA_KEEP_TEST_FILES=1 VORDA_KEPT_LIST=" + pdftest::Quote(list) + " " + pdftest::Quote(self) +
        " --gtest_also_run_disabled_tests --gtest_filter='DISABLED_KeptFiles.*' >/dev/null 2>&1";
    // Google Test exits with a nonzero code if a test fails, so zero means that both child tests
    // passed.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(list);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) files.push_back(line);
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& f : files) {
        EXPECT_TRUE(std::filesystem::exists(f)) << f << " was wiped by a later test";
        // Nobody else cleans up kept files, so the parent does. Because the whole directory goes,
        // the second file can still exist only if each test had a directory of its own.
        std::filesystem::remove_all(std::filesystem::path(f).parent_path());
    }
}

// With no dataset there is no row to wait for: title, sub-detail and summary each print once, in
// this order, and the report does not count as empty.
TEST_F(ReportTest, AReportWithoutDatasetPrintsItsBandsOnce)
{
    rep->AddBand(BandType::Title, "T").Add<report::Label>("L1").Caption = "titulo";
    rep->AddBand(BandType::SubDetail, "S").Add<report::Label>("L2").Caption = "sub";
    rep->AddBand(BandType::Summary, "R").Add<report::Label>("L3").Caption = "resumo";
    const std::string t = pdftest::Text(pdf("sem-dados.pdf"), false);
    EXPECT_LT(t.find("titulo"), t.find("sub"));
    EXPECT_LT(t.find("sub"), t.find("resumo"));
    EXPECT_EQ(rep->PageCount(), 0) << "exporting does not keep pages";
}

TEST_F(ReportTest, AFailingReportLeavesAnExistingFileUntouched)
{
    addItems("Alfa", 2);
    listing(items());
    const std::string path = (*dir / "existente.pdf").string();
    // The temporary stream writes and closes within this statement, so the old content is on disk
    // before the export starts.
    std::ofstream(path) << "conteúdo anterior";
    // Fails in the middle of the layout, after the export has begun. The old file must survive
    // that, so it cannot be overwritten before the report is complete.
    rep->FindBand("Detail")->BeforePrint = [](report::Band&, bool&) { throw rtl::Exception("falhou"); };
    EXPECT_THROW(rep->ExportToPdf(path), rtl::Exception);
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "conteúdo anterior");

    // The hook is removed so that the next exception can come only from the directory that does
    // not exist.
    rep->FindBand("Detail")->BeforePrint = nullptr;
    EXPECT_THROW(rep->ExportToPdf((*dir / "nao-existe" / "x.pdf").string()), rtl::Exception);
}

TEST_F(ReportTest, PrintsOnTheDefaultOrAChosenPrinter)
{
    addItems("Alfa", 120);
    listing(items());
    {
        // The block ends the life of the empty printer list before the next one is set up.
        report::RecordingPrinters none({});
        EXPECT_THROW(rep->PrintPages(), rtl::Exception);
    }
    report::RecordingPrinters printers({"Laser", "Microsoft Print to PDF", "Jato"});
    rep->Copies = 2;
    // No printer has been chosen yet, so the job goes to the default, here the first of the list.
    rep->PrintPages();
    ASSERT_EQ(printers.Jobs().size(), 1u);
    EXPECT_EQ(printers.Jobs()[0].Settings.Printer, "Laser");
    EXPECT_EQ(printers.Jobs()[0].Settings.Copies, 2);
    EXPECT_EQ(printers.Jobs()[0].Settings.Title, "Itens");
    EXPECT_TRUE(printers.Jobs()[0].Finished);
    const size_t pages = printers.Jobs()[0].Pages.size();
    EXPECT_GE(pages, 3u);

    // Index and name are two views of one choice: index 2, counted from zero, is "Jato", and
    // setting a name below moves the index.
    rep->SetPrinterIndex(2);
    EXPECT_EQ(rep->PrinterName(), "Jato");
    // First and last page, both included, so 2 to 2 is a single page.
    rep->PrintPages(2, 2);
    EXPECT_EQ(printers.Jobs()[1].Settings.Printer, "Jato");
    EXPECT_EQ(printers.Jobs()[1].Pages.size(), 1u);

    rep->SetPrinterName("Microsoft Print to PDF");
    EXPECT_EQ(rep->PrinterIndex(), 1);
    EXPECT_THROW(rep->SetPrinterName("Nenhuma"), rtl::Exception);

    // Through the device: the print dialog first when asked; cancelling prints nothing.
    rep->ShowPrintDialog = true;
    // Scripts the answer to the print dialog in advance. A refusal leaves the job count at the two
    // from before.
    desk->AnswerPrint(false);
    rep->Print();
    EXPECT_EQ(printers.Jobs().size(), 2u);
    // The printer picked in the dialog wins over the one set on the report, which is "Microsoft
    // Print to PDF" at this point.
    desk->AnswerPrint(true, "Laser");
    rep->Print();
    ASSERT_EQ(printers.Jobs().size(), 3u);
    EXPECT_EQ(printers.Jobs()[2].Settings.Printer, "Laser");
    EXPECT_EQ(printers.Jobs()[2].Pages.size(), pages);

    // The device decides where Print() sends the pages: with PDFFile they go to the file in
    // TextFileName and not to a printer.
    rep->DeviceType = report::Device::PDFFile;
    rep->TextFileName = (*dir / "device.pdf").string();
    rep->Print();
    EXPECT_EQ(pdftest::Pages(rep->TextFileName), int(pages));
}

TEST_F(ReportTest, PrintingLaysOutAnewWhileThePreviewPrintsWhatItShows)
{
    addItems("Alfa", 2);
    db::Query* q = items();
    listing(q);
    report::RecordingPrinters printers({"Laser"});
    // These pages are laid out before Beta exists. The query is then reopened, so a new layout
    // sees Beta while the prepared pages do not.
    rep->Prepare();
    addItems("Beta", 1);
    q->Close();
    q->Open();
    const std::string path = pdf("novo.pdf");
    EXPECT_NE(pdftest::Text(path).find("Beta item 1"), std::string::npos);
    // The inner pdf() call makes a fresh export and supplies the path; the prepared pages go to a
    // second file beside it. They still lack Beta, so an ordinary export does not replace them.
    rep->ExportPreparedToPdf(pdf("visto.pdf") + ".2");
    EXPECT_EQ(pdftest::Text(pdf("visto.pdf") + ".2").find("Beta item 1"), std::string::npos);

    desk->AnswerPrint(true, "Laser");
    // Registered before Preview() because that call is modal: the handler acts as the user while
    // the window is open, and closing the form lets Preview() return.
    desk->OnModal([](ui::Form& f) {
        dynamic_cast<report::PreviewWindow&>(f).B_Print->Click();
        f.Close();
    });
    rep->Preview();
    ASSERT_EQ(printers.Jobs().size(), 1u);
    // Recorded pages are drawings, not text, so they are written to a PDF to be searched. Finish()
    // has to come before the file is read.
    report::PdfSink out((*dir / "impresso.pdf").string(), "x");
    for (const report::Page& p : printers.Jobs()[0].Pages) out.AddPage(p);
    out.Finish();
    EXPECT_NE(pdftest::Text((*dir / "impresso.pdf").string()).find("Beta item 1"), std::string::npos)
        << "the preview prepared the rows as they are now";
}

TEST_F(ReportTest, ViewerTurnsPagesZoomsAndReportsItsStatus)
{
    addItems("Alfa", 150);
    listing(items());
    report::Viewer v(nullptr, nullptr, "ppViewer1");
    v.resize(900, 700);
    int changes = 0;
    v.OnPageChange = [&](ui::Component*) { ++changes; };
    v.SetReport(rep.get());
    // Has the report prepare its pages, so the page count is known only after this call.
    v.PrintToDevices();
    const int n = rep->PageCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    EXPECT_EQ(v.Status(), "Página 1 de " + std::to_string(n));
    v.NextPage();
    v.NextPage();
    EXPECT_EQ(v.AbsolutePageNo(), 3);
    v.LastPage();
    // Already on the last page, so this must stay there instead of running past the end.
    v.NextPage();
    EXPECT_EQ(v.AbsolutePageNo(), n);
    // A number below the first page is brought up to 1.
    v.GotoPage(-4);
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    // With exactly three pages LastPage() goes nowhere from page 3, which leaves the moves to 2,
    // to 3 and back to 1 as the least to expect.
    EXPECT_GE(changes, 3);

    v.SetZoomPercentage(100);
    EXPECT_EQ(v.ZoomPercentage(), 100);
    EXPECT_EQ(v.PageRect().width(), 794);
    // At 100% the page is 1123 pixels high, more than the 700 of the viewer, so it has to scroll.
    EXPECT_GT(v.verticalScrollBar()->maximum(), 0);
    v.SetZoomSetting(report::Viewer::ZoomSetting::WholePage);
    EXPECT_LE(v.PageRect().height(), v.viewport()->height());
    EXPECT_EQ(v.verticalScrollBar()->maximum(), 0);
    v.SetZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    // The page fills the viewport except for a strip of DeadSpace on both sides.
    EXPECT_EQ(v.PageRect().width(), v.viewport()->width() - 2 * v.DeadSpace);
}

TEST_F(ReportTest, PreviewWindowShowsPagesAndSavesThemAsPdf)
{
    // 80 rows of 18 pixels are 1440 high and do not fit on one page, so the Next button has a
    // second page to go to.
    addItems("Alfa", 80);
    listing(items());
    const std::string saved = (*dir / "salvo.pdf").string();
    desk->AnswerFile(saved);
    std::string shownStatus;
    ui::WindowState state = ui::WindowState::Normal;
    desk->OnModal([&](ui::Form& f) {
        auto& w = dynamic_cast<report::PreviewWindow&>(f);
        // Results are copied out to locals while the window is open, because it is gone once
        // Preview() returns.
        state = rep->PreviewOptions.State;
        w.B_Next->Click();
        shownStatus = w.L_Status->Caption();
        w.B_Save->Click();
        w.B_Close->Click();
    });
    rep->Preview();
    EXPECT_EQ(state, ui::WindowState::Maximized);
    EXPECT_EQ(shownStatus, "Página 2 de " + std::to_string(rep->PageCount()));
    EXPECT_EQ(pdftest::Pages(saved), rep->PageCount());
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
}

TEST_F(ReportTest, BottomAlignedBandsElementOrderAndDashedLines)
{
    rep->TopMargin = rep->BottomMargin = rep->LeftMargin = 10;
    const int margin = report::MmToPixels(10);
    // The report has no dataset, so this detail band prints once, as a block of fixed height at
    // the top.
    report::Band& title = rep->AddBand(BandType::Detail, "Body");
    title.Height = 100;
    auto& cut = title.Add<report::Shape>("Cut");
    cut.ShapeKind = report::Shape::Kind::HorLine;
    cut.PenStyle = Qt::DashLine;
    cut.Top = 80;
    cut.Width = 400;
    cut.Height = 1;
    report::Band& summary = rep->AddBand(BandType::Summary, "Summary");
    summary.Height = 50;
    summary.AlignToBottom = true;
    auto& box = summary.Add<report::Shape>("Box");
    box.Width = 100;
    box.Height = 50;
    box.BrushColor = Qt::black;
    // Reads a drawn page pixel by pixel: below half brightness counts as ink.
    auto dark = [](const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    // Half way across the box, which is 100 wide and starts at the left margin.
    const int x = margin + 50;
    const int bottom = rep->PageHeight() - margin;

    rep->Prepare();
    ASSERT_EQ(rep->PageCount(), 1);
    QImage img = rep->PageImage(0);
    EXPECT_TRUE(dark(img, x, bottom - 5)) << "the band ends at the bottom margin";
    EXPECT_FALSE(dark(img, x, bottom - 60));
    // Right under the 100 pixel detail the box would cover 100 to 150 below the margin, so 110
    // would be dark if the band simply followed.
    EXPECT_FALSE(dark(img, x, margin + 110)) << "not right under the title";
    int changes = 0;
    // Walks along the line at height 80 and counts the changes between ink and paper. A solid line
    // would give none, a dashed one gives two per dash.
    for (int i = margin + 1; i < margin + 399; ++i)
        changes += dark(img, i, margin + 80) != dark(img, i + 1, margin + 80);
    EXPECT_GT(changes, 20) << "the cut line is dashed";

    // An opaque label over the box hides it until the box is brought to the front.
    auto& cover = summary.Add<report::Label>("Cover");
    cover.AutoSize = false;
    cover.Transparent = false;
    cover.Width = 100;
    cover.Height = 50;
    // Images show the pages as prepared, so each change to the bands needs a new Prepare() before
    // it can be seen.
    rep->Prepare();
    EXPECT_FALSE(dark(rep->PageImage(0), x, bottom - 5));
    summary.BringToFront(box);
    rep->Prepare();
    EXPECT_TRUE(dark(rep->PageImage(0), x, bottom - 5));
    summary.SendToBack(box);
    rep->Prepare();
    EXPECT_FALSE(dark(rep->PageImage(0), x, bottom - 5));
    // Takes the label off the band, so the box shows again in the checks below. The cover
    // reference must not be used after this.
    summary.Remove(cover);

    // Too little room left: the band goes to the bottom of the next page.
    title.Height = rep->PageHeight() - 2 * margin - 20;
    // The detail now leaves 20 pixels above the bottom margin, too few for the summary's 50.
    rep->Prepare();
    ASSERT_EQ(rep->PageCount(), 2);
    EXPECT_FALSE(dark(rep->PageImage(0), x, bottom - 5));
    img = rep->PageImage(1);
    EXPECT_TRUE(dark(img, x, bottom - 5));
    // On the new page the band still goes to the bottom, not to the top where the layout starts.
    EXPECT_FALSE(dark(img, x, margin + 5));
}

TEST_F(ReportTest, FontsOfWindowsFacesAreDrawnWithTheLiberationFaces)
{
    EXPECT_EQ(report::FontFamilyFor("Arial"), "Liberation Sans");
    EXPECT_EQ(report::FontFamilyFor("times new roman"), "Liberation Serif");
    EXPECT_EQ(report::FontFamilyFor("Courier New"), "Liberation Mono");
    // Points become pixels at 96 per inch, rounded to the nearest: 10 x 96 / 72 = 13.3 gives 13,
    // and 14 points are 18.7, giving 19.
    EXPECT_EQ(report::ReportFont("Arial", 10).pixelSize(), 13);
    EXPECT_EQ(report::ReportFont("Arial", 14).pixelSize(), 19);
    EXPECT_EQ(report::MmToPixels(190), 718);
    // Millimetres are cut, not rounded: 277 mm are 1046.9 pixels and give 1046.
    EXPECT_EQ(report::MmToPixels(277), 1046);
}

} // namespace
