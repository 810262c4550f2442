// The base reports and the grid listings: column layout per listing class, the empty-dataset
// behaviour of both bases, the logo, the rendered listing, and the base list form's print step.
#include "framework/C_EntryGrid5.h"
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "teste_base.h"

#include "db_fixture.h"
#include "hostdb.h"
#include "pdf_tools.h"

#include "report/preview.h"
#include "ui/dbgrid.h"
#include "ui/lang.h"

#include "rtl/datetime.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// A grid column of the case tables: width, visibility, field (its type comes from the table).
struct Col {
    int width;
    // Some layouts skip hidden columns and others print them, so this changes the result for part
    // of the variants only.
    bool visible;
    // Also makes the column's title: T1 is headed "Título T1".
    const char* field;
};

// What a listing printed for one column.
struct Printed {
    // Title and alignment come from the header label, field and its alignment from the detail
    // text. One left and one width are enough, because the helper that fills this checks that both
    // bands agree on them.
    std::string title;
    int left;
    int width;
    report::Alignment align;
    std::string field;
    report::Alignment fieldAlign;
    bool operator==(const Printed&) const = default;
};

// Lets a failed comparison show the columns as readable text, position and width included, instead
// of raw bytes.
std::ostream& operator<<(std::ostream& o, const Printed& p)
{
    return o << "{" << p.title << " @" << p.left << " w" << p.width << " a" << int(p.align) << " " << p.field << " a"
             << int(p.fieldAlign) << "}";
}

// Supplies a table with one column per kind of data, an unopened query over it and a form that
// owns the grids. A test adds its rows first and then opens the query, so that the query sees
// them.
class Listagem : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // A fixed clock makes the printed issue time predictable: the rendered footer is expected
        // to read 05/03/2024 09:15:00.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 5, 9, 15, 0); });
        // One column per type: texts (t1..t4), a number (n), a date (d).
        conn->execScript("CREATE TABLE vorda_pec.teste_lista (t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(40), "
                         "t4 VARCHAR2(40), n NUMBER(10,2), d DATE);");
        form = std::make_unique<ui::Form>(nullptr);
        q = query("select t1, t2, t3, t4, n, d from vorda_pec.teste_lista order by t1");
        ds = new ui::DataSource(form.get(), "DS", q);
    }
    void TearDown() override
    {
        // The clock is global to the program, so the fixed time must not reach the next test. The
        // form goes before the base is torn down, because its data source refers to the query made
        // there.
        rtl::SetClock({});
        form.reset();
        UiDbTest::TearDown();
    }

    // Adding 100 to the number keeps three digits, so ordering by text equals ordering by number;
    // without it "linha 10" would come before "linha 2". The amount is 10.5 times the row number:
    // 10.50 in the first row, 735.00 in row 70.
    void rows(int n)
    {
        for (int i = 1; i <= n; ++i)
            conn->exec("INSERT INTO vorda_pec.teste_lista VALUES (?1, ?2, 'c', 'd', ?3, '2024-01-02')",
                       {rtl::Variant("linha " + std::to_string(100 + i)), rtl::Variant("texto " + std::to_string(i)),
                        rtl::Variant(i * 10.5)});
    }

    // The form owns the grid, so callers keep a plain pointer and never delete it. The counter
    // gives a distinct name to every grid on the same form.
    ui::DBGrid* grid(const std::vector<Col>& cols)
    {
        auto* g = new ui::DBGrid(form.get(), form.get(), "DBGrid" + std::to_string(++grids));
        g->SetDataSource(ds);
        for (const Col& c : cols)
            g->AddColumn(c.field, std::string("Título ") + c.field, c.width).SetVisible(c.visible);
        return g;
    }
    // The same columns on the other grid class. It shares the counter with grid(), so the two
    // kinds can be mixed in one test.
    ui::CxGrid* view(const std::vector<Col>& cols)
    {
        auto* g = new ui::CxGrid(form.get(), form.get(), "cxGrid" + std::to_string(++grids));
        g->SetDataSource(ds);
        for (const Col& c : cols)
            g->AddColumn(c.field, std::string("Título ") + c.field, c.width).SetVisible(c.visible);
        return g;
    }

    // Reads back what was laid out by pairing the header and detail elements at the same index. A
    // title must have the same left and width as its data, or the printed columns would not line
    // up.
    static std::vector<Printed> printed(report::Band& header, report::Band& detail)
    {
        std::vector<Printed> r;
        // A different number of elements is reported as a failure, and the loop then stops at the
        // shorter band so that it stays in range.
        EXPECT_EQ(header.Elements().size(), detail.Elements().size());
        for (size_t i = 0; i < header.Elements().size() && i < detail.Elements().size(); ++i) {
            auto* l = dynamic_cast<report::Label*>(header.Elements()[i].get());
            auto* d = dynamic_cast<report::DBText*>(detail.Elements()[i].get());
            EXPECT_TRUE(l && d);
            // The failure is already recorded above; skipping the pair avoids reading through a
            // null pointer.
            if (!l || !d) continue;
            EXPECT_EQ(l->Left, d->Left);
            EXPECT_EQ(l->Width, d->Width);
            EXPECT_TRUE(l->Font.Bold);
            EXPECT_FALSE(l->AutoSize);
            r.push_back({l->Caption, l->Left, l->Width, l->Align, d->DataField, d->Align});
        }
        return r;
    }

    std::unique_ptr<ui::Form> form;
    db::Query* q = nullptr;
    ui::DataSource* ds = nullptr;
    int grids = 0;
};

constexpr auto L = report::Alignment::Left;
constexpr auto R = report::Alignment::Right;
constexpr auto C = report::Alignment::Center;

// The first column starts at 1 and each next one 10 past the end of the last: 1 + 300 + 10 = 311,
// then 621, then 831. A column ending beyond 718 turns the page, and one ending beyond 1046 is
// left out without using up space. With T4 the end would be 831 + 300 = 1131, so it is dropped,
// while N ends at 931 and takes the same place.
TEST_F(Listagem, ColumnsFitPortraitThenLandscapeAndThoseThatDoNotFitAreDropped)
{
    q->Open();
    struct Case {
        const char* name;
        std::vector<Col> cols;
        std::vector<Printed> expected;
        bool landscape;
    };
    const std::vector<Case> cases = {
        {"two columns stay portrait",
         {{300, true, "T1"}, {300, true, "T2"}},
         {{"Título T1", 1, 300, L, "T1", L}, {"Título T2", 311, 300, L, "T2", L}},
         false},
        {"the third column turns the page",
         {{300, true, "T1"}, {300, true, "T2"}, {200, true, "T3"}},
         {{"Título T1", 1, 300, L, "T1", L}, {"Título T2", 311, 300, L, "T2", L}, {"Título T3", 621, 200, L, "T3", L}},
         true},
        {"a column past the landscape band is dropped; a narrower one takes its place",
         {{300, true, "T1"}, {300, true, "T2"}, {200, true, "T3"}, {300, true, "T4"}, {100, true, "N"}},
         {{"Título T1", 1, 300, L, "T1", L},
          {"Título T2", 311, 300, L, "T2", L},
          {"Título T3", 621, 200, L, "T3", L},
          {"Título N", 831, 100, R, "N", R}},
         true},
        {"a column exactly at the portrait band's edge fits",
         {{717, true, "T1"}},
         {{"Título T1", 1, 717, L, "T1", L}},
         false},
        {"one pixel more turns the page", {{718, true, "T1"}}, {{"Título T1", 1, 718, L, "T1", L}}, true},
    };
    for (const Case& c : cases) {
        // A new report per case, since a page once turned to landscape and a footer once moved
        // would carry over to the next.
        TF_Listagem5 lst(nullptr);
        lst.CriaRelatorio(grid(c.cols));
        EXPECT_EQ(printed(*lst.ColumnHeaderBand1, *lst.DetailBand1), c.expected) << c.name;
        EXPECT_EQ(lst.PageOrientation() == report::Orientation::Landscape, c.landscape) << c.name;
        EXPECT_EQ(lst.BandWidth(), c.landscape ? 1046 : 718) << c.name;
        // The footer moves right by what landscape adds, once.
        EXPECT_EQ(lst.QRLabel5->Left, c.landscape ? 420 + 328 : 420) << c.name;
        EXPECT_EQ(lst.QRSysData2->Left, c.landscape ? 672 + 328 : 672) << c.name;
        EXPECT_EQ(lst.QRLabel4->Left, 0) << c.name;
        EXPECT_EQ(lst.DataSet, q);
    }
}

// The same four columns, one of them hidden, go through each layout. They differ in whether the
// hidden column is printed and in where the alignment comes from: the grid's own settings or the
// type of the field.
TEST_F(Listagem, EachVariantTakesItsColumnsAndAlignsThemItsWay)
{
    q->Open();
    const std::vector<Col> cols = {{100, true, "T1"}, {80, false, "T2"}, {90, true, "N"}, {90, true, "D"}};
    {
        // Visible columns only, each with its title's and its cells' alignment.
        ui::DBGrid* g = grid(cols);
        // Title and cells are set apart on purpose on two different columns: T1 gets a centred
        // title over left cells, D centred cells under a left title. A layout that mixed up the
        // two settings would fail on both.
        g->Columns(0).SetTitleAlignment(ui::ColumnAlignment::Center);
        g->Columns(3).SetAlignment(ui::ColumnAlignment::Center);
        TF_Listagem lst(nullptr);
        lst.CriaRelatorio(g);
        // The hidden T2 leaves no gap: N starts at 1 + 100 + 10 = 111, where T2 would have stood.
        EXPECT_EQ(printed(*lst.ColumnHeaderBand1, *lst.DetailBand1),
                  (std::vector<Printed>{{"Título T1", 1, 100, C, "T1", L},
                                        {"Título N", 111, 90, L, "N", R},
                                        {"Título D", 211, 90, L, "D", C}}));
    }
    {
        // Every column, numbers to the right.
        TF_Listagem5 lst(nullptr);
        // Here T2 is printed although it is hidden in the grid, which moves N from 111 to 201.
        lst.CriaRelatorio(grid(cols));
        EXPECT_EQ(printed(*lst.ColumnHeaderBand1, *lst.DetailBand1),
                  (std::vector<Printed>{{"Título T1", 1, 100, L, "T1", L},
                                        {"Título T2", 111, 80, L, "T2", L},
                                        {"Título N", 201, 90, R, "N", R},
                                        {"Título D", 301, 90, L, "D", L}}));
    }
    {
        // A table view: every column; texts, numbers and dates to the right.
        TF_Listagem5 lst(nullptr);
        // The wrapper type selects the layout, not the grid: the banded case below wraps a grid
        // built the same way and gets other columns.
        lst.CriaRelatorio(TcxGridDBTableView{view(cols)});
        EXPECT_EQ(printed(*lst.ColumnHeaderBand1, *lst.DetailBand1),
                  (std::vector<Printed>{{"Título T1", 1, 100, R, "T1", R},
                                        {"Título T2", 111, 80, R, "T2", R},
                                        {"Título N", 201, 90, R, "N", R},
                                        {"Título D", 301, 90, R, "D", R}}));
    }
    {
        // A banded view: visible columns only, aligned as the table view.
        TF_Listagem5 lst(nullptr);
        lst.CriaRelatorio(TcxGridDBBandedTableView{view(cols)});
        EXPECT_EQ(printed(*lst.ColumnHeaderBand1, *lst.DetailBand1),
                  (std::vector<Printed>{{"Título T1", 1, 100, R, "T1", R},
                                        {"Título N", 111, 90, R, "N", R},
                                        {"Título D", 211, 90, R, "D", R}}));
    }
    {
        // Without a dataset nothing is laid out.
        auto* semDados = new ui::DBGrid(form.get(), form.get(), "SemDados");
        // No data source is set on this grid, so there is no dataset to reach through it. The call
        // must return quietly, leaving the report without dataset or columns.
        semDados->AddColumn("T1", "x", 50);
        TF_Listagem5 lst(nullptr);
        lst.CriaRelatorio(semDados);
        EXPECT_EQ(lst.DataSet, nullptr);
        EXPECT_TRUE(lst.ColumnHeaderBand1->Elements().empty());
    }
}

// The old base gives no pages and opens no window when there are no rows; the new one still shows
// a page with titles and footer. Code that moves from one to the other will see this change.
TEST_F(Listagem, EmptyDatasetPrintsNothingOnTheOldBaseAndAnEmptyPageOnTheNewOne)
{
    q->Open();
    const std::vector<Col> cols = {{100, true, "T1"}};
    TF_Listagem antiga(nullptr);
    antiga.CriaRelatorio(grid(cols));
    antiga.Preview(); // nothing to show: no window
    EXPECT_EQ(antiga.PageCount(), 0);
    EXPECT_TRUE(desk->shown().empty());

    TF_Listagem5 nova(nullptr);
    nova.CriaRelatorio(grid(cols));
    std::string caption;
    // Registered before Preview, which is modal. The handler closes the window, and that lets
    // Preview return.
    desk->OnModal([&](ui::Form& f) {
        caption = f.Caption();
        f.Close();
    });
    nova.Preview();
    EXPECT_EQ(nova.PageCount(), 1);
    EXPECT_EQ(caption, "Visualização");
    const pdftest::TempDir dir("listagem-vazia");
    nova.ExportToPdf(dir.file("vazia.pdf"));
    const std::string t = pdftest::Text(dir.file("vazia.pdf"));
    EXPECT_NE(t.find("Título T1"), std::string::npos);
    EXPECT_NE(t.find("VORDA - Sistemas Corporativos"), std::string::npos);
}

TEST_F(Listagem, TheLogoIsReadOnceAndAMissingOneLeavesTheHeaderEmpty)
{
    // Rows are needed here because the old base prepares no page for an empty dataset.
    rows(2);
    q->Open();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    // The blob is built with an explicit length. PNG data contains zero bytes, and a string made
    // from the pointer alone would end at the first of them.
    conn->exec("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (1, 'EMPRESA', ?1)",
               {rtl::Variant::Blob(std::string(png.constData(), size_t(png.size())))});

    for (bool nova : {false, true}) {
        // The two listing classes are handled through their common report type. The image pointer
        // is taken before the move and stays valid, because moving the owner does not move the
        // report itself.
        std::unique_ptr<report::Report> r;
        report::Image* imagem = nullptr;
        if (nova) {
            auto l = std::make_unique<TF_Listagem5>(nullptr);
            l->CriaRelatorio(grid({{100, true, "T1"}}));
            imagem = l->QRImage1;
            r = std::move(l);
        } else {
            auto l = std::make_unique<TF_Listagem>(nullptr);
            l->CriaRelatorio(grid({{100, true, "T1"}}));
            imagem = l->QRImage1;
            r = std::move(l);
        }
        r->Prepare();
        // The tag marks the logo as already read.
        EXPECT_EQ(imagem->Tag, 1);
        EXPECT_EQ(imagem->Picture.size(), QSize(40, 20));
        // Later prints of the same report do not ask the database again.
        conn->exec("UPDATE vorda_fis.empresa SET logotipo = NULL");
        // The stored logo is null by now, so a second read would lose the picture. An unchanged
        // size shows that it was kept.
        r->Prepare();
        EXPECT_EQ(imagem->Picture.size(), QSize(40, 20));
        // Puts the logo back for the next pass of the loop, which tests the other base on the same
        // record.
        conn->exec("UPDATE vorda_fis.empresa SET logotipo = ?1",
                   {rtl::Variant::Blob(std::string(png.constData(), size_t(png.size())))});
    }

    // No logo, or a broken one: the header has no picture, the report prints, nothing is said.
    for (const char* logotipo : {"NULL", "X'0102030405'"}) {
        // The value is pasted into the statement as SQL, since NULL and the hexadecimal form are
        // syntax and not text. The second one is five bytes that do not form an image.
        conn->exec(std::string("UPDATE vorda_fis.empresa SET logotipo = ") + logotipo);
        // It has to be a new report: one that has read its logo would not look at the changed
        // record.
        TF_Listagem5 l(nullptr);
        l.CriaRelatorio(grid({{100, true, "T1"}}));
        l.Prepare();
        EXPECT_TRUE(l.QRImage1->Picture.isNull()) << logotipo;
        EXPECT_EQ(l.PageCount(), 1);
    }
    EXPECT_TRUE(desk->shown().empty());
}

// The five columns end at 861, past the portrait limit of 718 and within 1046, so the listing is
// landscape with nothing dropped. Seventy rows run on to a second page, which is what makes the
// repeated titles visible.
TEST_F(Listagem, RenderedListingHasTitleColumnsRowsAndFooter)
{
    rows(70);
    q->Open();
    // Set after opening the query. The listing must print the number through this format: 10.5 is
    // expected as 10,50.
    q->FieldByName("N").setDisplayFormat("#,##0.00");
    TF_Listagem5 lst(nullptr);
    lst.CriaRelatorio(
        grid({{150, true, "T1"}, {250, true, "T2"}, {120, true, "N"}, {100, true, "D"}, {200, true, "T3"}}));
    lst.QRLabel1->Caption = "Listagem Cadastro de Teste";
    const pdftest::TempDir dir("listagem");
    const std::string path = dir.file("listagem.pdf");
    lst.ExportToPdf(path);
    EXPECT_EQ(pdftest::Pages(path), 2);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that ignores whatever follows the size. 842 x 595 points is A4 on its side.
    EXPECT_EQ(pdftest::PageSize(path).rfind("842 x 595", 0), 0u) << pdftest::PageSize(path);
    const std::string p1 = pdftest::PageText(path, 1), p2 = pdftest::PageText(path, 2);
    for (const char* s : {"Listagem Cadastro de Teste", "Título T1", "Título T2", "Título N", "Título D", "Título T3",
                          "linha 101", "texto 1", "10,50", "02/01/2024", "VORDA - Sistemas Corporativos",
                          "Emissão:", "05/03/2024 09:15:00", "Página:"})
        EXPECT_NE(p1.find(s), std::string::npos) << s << " in\n" << p1;
    EXPECT_NE(p2.find("Título T1"), std::string::npos) << "the column titles repeat on every page";
    // The last row, 100 + 70, with its amount 70 x 10.5 = 735. Finding it on page two shows that
    // no rows were lost at the page break.
    EXPECT_NE(p2.find("linha 170"), std::string::npos);
    EXPECT_NE(p2.find("735,00"), std::string::npos);
}

// ---------------------------------------------------------------- the base list form's print step

class TF_ListaImpressa : public TF_EntryGrid5 {
public:
    // Binds its own grid to the base form's data source but does not hand it to the base through
    // Grid. The test relies on this to try the print button first without a grid.
    explicit TF_ListaImpressa(ui::Component* owner) : TF_EntryGrid5(owner)
    {
        SetName("F_ListaImpressa");
        SetCaption("Cadastro de Teste");
        UsaTabelaDeTeste(*this);
        DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->SetDataSource(DS_MainTable);
        DBGrid1->AddColumn("ID", "Código", 60);
        DBGrid1->AddColumn("NOME", "Nome", 200);
        DBGrid1->AddColumn("VALOR", "Valor", 80);
    }
    ui::DBGrid* DBGrid1;
};

TEST_F(Listagem, BaseListPrintsItsGridAsAListingTitledInTheActiveLanguage)
{
    // The table has to exist before the form is shown, because showing it opens the main table.
    conn->execScript("CREATE TABLE vorda_pec.teste_base (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER);"
                     "INSERT INTO vorda_pec.teste_base VALUES (1, 'CARLOS', 30);"
                     "INSERT INTO vorda_pec.teste_base VALUES (2, 'ANA', 10);");
    auto* f = ui::CreateForm<TF_ListaImpressa>(&ui::App());
    ShowActive(f);

    // No grid given to the base: nothing happens.
    f->B_Print->Click();
    EXPECT_TRUE(desk->shown().empty());

    // From here on the base knows which grid to print, and the same button opens a preview.
    f->Grid = f->DBGrid1;
    for (int lang : {1, 3}) {
        ui::LangDispatcher::Main().SetActiveLanguage(lang);
        std::string titulo;
        // The listing is checked while its preview is open, since it no longer exists once the
        // print step returns. The title is copied out for that reason and compared afterwards.
        desk->OnModal([&](ui::Form& w) {
            auto& preview = dynamic_cast<report::PreviewWindow&>(w);
            auto& lst = dynamic_cast<TF_Listagem5&>(preview.report());
            titulo = lst.QRLabel1->Caption;
            EXPECT_EQ(lst.DataSet, f->MainTable);
            EXPECT_EQ(lst.ColumnHeaderBand1->Elements().size(), 3u);
            // The application owns the listing, not the form. This is why the last check searches
            // the application's components for one left behind.
            EXPECT_EQ(lst.Owner(), &ui::App());
            preview.B_Close->Click();
        });
        f->B_Print->Click();
        // The form's caption is the same both times; the word before it follows the active
        // language.
        EXPECT_EQ(titulo, lang == 1 ? "Listagem Cadastro de Teste" : "ReportCadastro de Teste");
    }
    // The active language is held by a shared dispatcher, so it is set back to 1 before later
    // tests run.
    ui::LangDispatcher::Main().SetActiveLanguage(1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
    // The listing is gone after its preview.
    for (int i = 0; i < ui::App().ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TF_Listagem5*>(ui::App().Components(i)), nullptr);
    f->Free();
}

} // namespace
