// Prepares and writes to PDF a listing of about 1,000 pages (the framework's newer listing
// over a data grid of five columns), in two ways: streamed straight into the PDF (no page
// kept), and prepared first (every page kept as a picture, as a preview does) then written.
// Prints pages per second and the process's peak memory after each.
#include "framework/U_Listagem5.h"

#include "report/page.h"

#include "ui/application.h"
#include "ui/dbgrid.h"
#include "ui/form.h"

#include "db/db.h"

#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// At 56 rows a page, 56000 rows make the 1000 pages that main demands of both passes. The SQL
// script in main repeats this number as a literal, so the two have to change together.
constexpr int Rows = 56000; // 56 rows fit a portrait page of this listing

// Peak resident memory of the process so far, in MiB (VmHWM).
double peakMiB()
{
    // The kernel writes such a line as a label, blanks, a number and "kB". std::stod skips the
    // blanks and stops at the unit, so 204800 kB comes back as 200.0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    // Reached when no line carries the label, which includes a status file that could not be
    // opened.
    return -1;
}

// Memory resident at this moment, in MiB, or -1 when it cannot be read. Unlike the peak, it can
// fall again between two calls.
double currentMiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Runs f once and returns its wall time; the steady clock keeps a change of the system time out of
// the result.
template <class F>
double seconds(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is built, since that is when Qt picks its platform plugin.
    // With nothing set the run needs no display; a value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The process id keeps two runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("bench_report_pdf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 0;
    {
        auto conn = db::Connection::open(":memory:");
        conn->execScript(R"(
            CREATE TABLE bench (id INTEGER, nome VARCHAR2(60), cidade VARCHAR2(40), valor NUMBER(12,2), data DATE);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 56000)
            INSERT INTO bench
            SELECT i, 'FAZENDA SANTA MARIA DO RIO ' || i, 'REDENÇÃO', i * 1.25,
                   printf('%04d-%02d-%02d', 2000 + i % 25, 1 + i % 12, 1 + i % 28)
              FROM n;
        )");
        db::Database database("Data_Base");
        // The database gets a bare pointer, while conn keeps the ownership. As conn is declared
        // first, it is destroyed after the query and the database that use it.
        database.setHandle(conn.get());
        db::Query q("Data_Base");
        q.SQL().Add("select id, nome, cidade, valor, data from bench order by id");
        q.Open();
        q.FieldByName("VALOR").setDisplayFormat("#,##0.00");
        ui::Form form(nullptr);
        auto* ds = new ui::DataSource(&form, "DS", &q);
        auto* grid = new ui::DBGrid(&form, &form, "DBGrid1");
        grid->SetDataSource(ds);
        grid->AddColumn("ID", "Código", 60);
        grid->AddColumn("NOME", "Nome", 260);
        grid->AddColumn("CIDADE", "Cidade", 150);
        grid->AddColumn("VALOR", "Valor", 100);
        grid->AddColumn("DATA", "Data", 80);
        // The baseline for the later memory figures: the rows are already in memory here, before
        // any listing exists.
        std::printf("rows: %d, resident after loading them: %.1f MiB\n", Rows, currentMiB());

        {
            // The streamed pass has to run first. The peak is a high-water mark that does not come
            // down, so after the prepared pass it could no longer show what streaming alone needs.
            TF_Listagem5 lst(nullptr);
            lst.CriaRelatorio(grid);
            lst.QRLabel1->Caption = "Listagem de Propriedades";
            const std::string path = (dir / "streamed.pdf").string();
            int pages = 0;
            // The last number reported stays in pages and serves as the page count of this pass;
            // the prepared pass asks PageCount instead.
            lst.OnProgress = [&](int p) { pages = p; };
            const double s = seconds([&] { lst.ExportToPdf(path); });
            std::printf("streamed into the PDF : %d pages in %.2f s = %.0f pages/s; PDF %.1f MiB; peak %.1f MiB\n",
                        pages, s, pages / s, std::filesystem::file_size(path) / 1048576.0, peakMiB());
            if (pages < 1000) rc = 1;
        }
        {
            TF_Listagem5 lst(nullptr);
            lst.CriaRelatorio(grid);
            lst.QRLabel1->Caption = "Listagem de Propriedades";
            const std::string path = (dir / "prepared.pdf").string();
            const double prep = seconds([&] { lst.Prepare(); });
            // Read between the two steps, while the prepared pages are held and before writing the
            // PDF can add to the figure.
            const double kept = currentMiB();
            const double write = seconds([&] { lst.ExportPreparedToPdf(path); });
            const int pages = lst.PageCount();
            std::printf("prepared, then written: %d pages, prepare %.2f s + write %.2f s = %.0f pages/s; "
                        "resident with the pages kept %.1f MiB; peak %.1f MiB\n",
                        pages, prep, write, pages / (prep + write), kept, peakMiB());
            if (pages < 1000) rc = 1;
        }
        ui::Application::DestroyInstance();
    }
    std::filesystem::remove_all(dir);
    return rc;
}
