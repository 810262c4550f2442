// Exports a 50,000-row query (texts with leading zeros, numbers, dates, nulls) to a spreadsheet
// through both exports of the print form; prints the time, whether the progress window
// appeared, and the memory the export itself took on top of the rows already read.
#include "framework/C_Print_Form5.h"

#include "ui/application.h"
#include "ui/scripted.h"

#include "db/db.h"

#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The script in main fills the table with a literal 50000, which has to match: the rows per second
// are worked out from this constant.
constexpr int Rows = 50000;

// Finds the line that begins with key and reads the number after it; stod skips the blanks and
// stops at the unit. The kernel counts in kB, so 204800 becomes 200.0 MiB. A missing key gives -1.
double statusMiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return -1;
}

// Resets the peak so that each export's own peak can be read (Linux: "5" to clear_refs).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Notices the progress window being shown.
class ProgressWatch : public QObject {
public:
    // Once set it stays set, so main clears it before each export.
    bool shown = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sits on the application and so sees the events of all its widgets; returning
        // false lets each event go on to its receiver.
        if (e->type() == QEvent::Show && o->objectName() == "ReportProgress") shown = true;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // This must come before the QApplication is built, which picks its platform then. A platform
    // already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ProgressWatch watch;
    app.installEventFilter(&watch);
    const auto dir = std::filesystem::temp_directory_path() / ("bench_export_xlsx_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 0;
    {
        auto conn = db::Connection::open(":memory:");
        conn->execScript(R"(
            CREATE TABLE bench (cpf VARCHAR2(14), nome VARCHAR2(60), cep VARCHAR2(9), valor NUMBER(12,2),
                                qtd INTEGER, data DATE, obs VARCHAR2(100));
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
            INSERT INTO bench
            SELECT printf('%011d', i), 'FAZENDA SANTA MARIA DO RIO ' || i, printf('0%04d-%03d', i % 10000, i % 1000),
                   CASE WHEN i % 7 = 0 THEN NULL ELSE i * 1.25 END, i % 100,
                   CASE WHEN i % 11 = 0 THEN NULL ELSE printf('%04d-%02d-%02d', 2000 + i % 25, 1 + i % 12, 1 + i % 28) END,
                   CASE WHEN i % 3 = 0 THEN NULL ELSE 'OBSERVAÇÃO DA PROPRIEDADE ' || i END
              FROM n;
        )");
        db::Database database("Data_Base");
        database.setHandle(conn.get());
        db::Query q("Data_Base");
        q.SQL().Add("select cpf, nome, cep, valor, qtd, data, obs from bench order by cpf");
        q.Open();
        q.RecordCount(); // every row read before measuring
        ui::ScriptedDesktop desk;
        auto* f = ui::CreateForm<TF_Print_Form5>(&ui::App());

        struct Run {
            const char* name;
            std::function<void(const std::string&)> exporta;
        };
        const Run runs[] = {
            {"exportar_excel ", [&](const std::string& p) { f->exportar_excel(q, p, 0); }},
            {"exportar_excel2",
             [&](const std::string& p) {
                 // The answer is queued before the export starts, because the question comes up
                 // while exportar_excel2 is still running.
                 desk.AnswerMessage(ui::mrNo); // do not open it
                 f->exportar_excel2(q, p);
             }},
        };
        std::printf("rows: %d x 7 columns, resident with the rows read: %.1f MiB\n", Rows, statusMiB("VmRSS:"));
        for (const Run& r : runs) {
            const std::string path = (dir / (std::string(r.name) + ".xlsx")).string();
            watch.shown = false;
            // The order matters: resident size first, then the reset, which brings the peak down
            // to the current size. Peak minus before is then what this export added, for example
            // 260 - 200 = 60 MiB, untouched by the earlier export's peak.
            const double before = statusMiB("VmRSS:");
            resetPeak();
            const auto t0 = std::chrono::steady_clock::now();
            r.exporta(path);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double peak = statusMiB("VmHWM:");
            std::printf("%s: %.2f s (%.0f rows/s), file %.1f MiB, progress shown: %s, memory taken by the export: "
                        "%.1f MiB (peak %.1f MiB)\n",
                        r.name, s, Rows / s, std::filesystem::file_size(path) / 1048576.0, watch.shown ? "yes" : "no",
                        peak - before, peak);
            // Only a missing file or an unseen progress window fails the run; time and memory are
            // just printed.
            if (!std::filesystem::exists(path) || !watch.shown) rc = 1;
        }
        // The form was created with the application object, so it is freed before that object is
        // destroyed.
        f->Free();
        ui::Application::DestroyInstance();
    }
    std::filesystem::remove_all(dir);
    return rc;
}
