// The main job's time to its first screen on a large register against the six-row demo: the
// stand-in host opens the register on each database, saves the first window it shows and
// exits (offscreen). Prints the best wall time and the peak memory of each, and their ratio
// (aim: the large register within 1.6 times the demo's time), on SQLite and, given a
// PostgreSQL server (--pg URI, or VORDA_TEST_PG), on databases of the run's own there.
// Beside each ratio: the register's list query alone on the large database, through the
// engine's own API, and the ratio it leaves when added to the demo's time (its floor).
#include "bigdemo.h"
#include "hostdb.h"
#include "pgscratch.h"

#include "db/db.h"
#include "property/U_PropriedadeRural.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Properties = 120000;
constexpr int Runs = 3;
constexpr int ScreenRows = 64; // the rows a query reads when it opens

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Run {
    double ms = 1e30;    // wall time
    double cpuMs = 1e30; // user and system time: steadier than the wall on a busy machine
    long peakKb = 0;
};

// One start of the host: false when it failed.
bool startHost(const std::string& host, const std::string& database, const std::string& shot, Run& best)
{
    std::vector<std::string> args{host, "--db", database, "--screenshot", shot};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    posix_spawn_file_actions_t quiet; // the host's notes on its standard error are not figures
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, host.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    const double ms = msSince(t0);
    best.ms = std::min(best.ms, ms);
    auto msOf = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    best.cpuMs = std::min(best.cpuMs, msOf(usage.ru_utime) + msOf(usage.ru_stime));
    best.peakKb = std::max(best.peakKb, usage.ru_maxrss);
    return true;
}

std::string listSql()
{
    db::Query q;
    MontaConsultaPrincipal(q.SQL());
    return q.SQL().Text();
}

// The list query on the large register as the engine's own API runs it, with the host's
// routines, on a connection as new as the host's: SQLite up to the first screen of rows, which
// it reads as they are asked for.
double sqliteQueryMs(const std::string& folder)
{
    double best = 1e30;
    for (int i = 0; i < Runs; ++i) {
        auto conn = hostdb::openDemo(folder);
        const std::string sql = conn->translation(listSql())->sql;
        const auto t0 = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn->raw(), sql.c_str(), int(sql.size()), &st, nullptr);
        sqlite3_bind_double(st, 1, 0);
        for (int n = 0; n < ScreenRows && sqlite3_step(st) == SQLITE_ROW; ++n) {}
        sqlite3_finalize(st);
        best = std::min(best, msSince(t0));
    }
    return best;
}

// The server hands over the whole result at once, as the layer asks for it.
double serverQueryMs(const std::string& uri)
{
    auto conn = hostdb::openDemo(uri);
    const std::string sql = conn->translation(listSql())->sql;
    PGconn* pg = PQconnectdb(uri.c_str());
    std::string path = "public";
    for (const std::string& s : db::Connection::schemaNames()) path += ", " + s;
    PQclear(PQexec(pg, ("SET search_path = " + path).c_str()));
    double best = 1e30;
    for (int i = 0; i < Runs; ++i) {
        const char* v[] = {"0"};
        const auto t0 = Clock::now();
        PGresult* r = PQexecParams(pg, sql.c_str(), 1, nullptr, v, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (ok) best = std::min(best, msSince(t0));
    }
    PQfinish(pg);
    return best;
}

// Alternating starts on the two databases; prints their figures, or false when the host failed.
bool compare(const char* engine, const std::string& host, const std::string& demo, const std::string& large,
             const std::string& shot, const std::function<double()>& queryMs, const std::string& queryNote)
{
    Run small, big;
    for (int i = 0; i < Runs; ++i)
        if (!startHost(host, demo, shot, small) || !startHost(host, large, shot, big)) {
            std::printf("%s: the host failed to show the register\n", engine);
            return false;
        }
    const double query = queryMs();
    std::printf("%s: first screen of the register   wall      cpu   peak memory\n", engine);
    std::printf("  six-row demo                 %8.0f ms %5.0f ms %8ld KB\n", small.ms, small.cpuMs, small.peakKb);
    std::printf("  %d properties            %8.0f ms %5.0f ms %8ld KB\n", Properties, big.ms, big.cpuMs, big.peakKb);
    std::printf("  ratio                        %8.2f    %5.2f      %s\n", big.ms / small.ms, big.cpuMs / small.cpuMs,
                big.ms / small.ms <= 1.6 ? "" : "(aim: at most 1.60)");
    std::printf("  the list query alone, %s: %.0f ms; with the demo's time, a ratio of %.2f\n", queryNote.c_str(),
                query, (small.ms + query) / small.ms);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // [FOLDER] keeps the SQLite databases there for a profiler's next run; --pg URI names a
    // PostgreSQL server (else VORDA_TEST_PG; none: SQLite only).
    std::string folder;
    const std::string server = bench::serverArgument(argc, argv, folder);
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string host = (bin / "vorda_host").string();
    const bool keep = !folder.empty();
    const auto dir =
        keep ? std::filesystem::path(folder)
             : std::filesystem::temp_directory_path() / ("bench_first_screen_" + std::to_string(::getpid()));
    if (!keep) std::filesystem::remove_all(dir);
    const std::string demo = (dir / "demo").string(), large = (dir / "large").string();
    const std::string shot = (dir / "screen.png").string();
    if (!std::filesystem::exists(demo)) hostdb::openDemo(demo);
    if (!std::filesystem::exists(large)) bench::buildLargeRegister(large, Properties);

    bool ok = compare(
        "SQLite", host, demo, large, shot, [&] { return sqliteQueryMs(large); },
        "its first " + std::to_string(ScreenRows) + " rows through the SQLite C API");
    if (!server.empty()) {
        setenv("VORDA_TEST_PG", server.c_str(), 1); // where the run's own databases are made
        // A session kept open on each: the run's databases go when none uses them.
        const std::string demoUri = pgscratch::create();
        const auto demoSession = hostdb::openDemo(demoUri);
        const std::string largeUri = pgscratch::create();
        bench::buildLargeRegister(largeUri, Properties);
        const auto largeSession = hostdb::openDemo(largeUri);
        ok &= compare(
            "PostgreSQL", host, demoUri, largeUri, shot, [&] { return serverQueryMs(largeUri); },
            "every row through libpq");
    } else {
        std::printf("PostgreSQL: no server given (--pg URI or VORDA_TEST_PG); its part is skipped\n");
    }
    if (!keep) std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
