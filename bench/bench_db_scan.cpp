// Open and full scan of a 100,000-row query with mixed column types, through the
// database layer and through the SQLite C API on the same database; prints both and
// their ratio (the layer aims at 1.3 times the raw scan or better).
#include "db/db.h"
#include "db/values.h" // the same date parser on both sides

#include "rtl/datetime.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 15; // alternating, best of each: steadier on a busy machine
const char* const Sql = "select id, nome, valor, data, obs from vorda.bench";

// What one scan computes, so that neither side can skip reading.
struct Totals {
    long long ids = 0;
    size_t text = 0;
    double values = 0;
    double days = 0;
    bool operator==(const Totals&) const = default;
};

Totals scanRaw(sqlite3* raw)
{
    Totals t;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, Sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        t.ids += sqlite3_column_int64(st, 0);
        std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                         size_t(sqlite3_column_bytes(st, 1)));
        t.text += nome.size();
        t.values += sqlite3_column_double(st, 2);
        rtl::TDateTime d = 0;
        if (sqlite3_column_type(st, 3) != SQLITE_NULL)
            db::detail::parseIsoDateTime(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                                          size_t(sqlite3_column_bytes(st, 3))),
                                         d);
        t.days += d;
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
            std::string obs(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                            size_t(sqlite3_column_bytes(st, 4)));
            t.text += obs.size();
        }
    }
    sqlite3_finalize(st);
    return t;
}

Totals scanLayer()
{
    Totals t;
    db::Query q("Bench");
    q.SQL().Add(Sql);
    q.Open();
    const db::Field& id = q.FieldByName("ID");
    const db::Field& nome = q.FieldByName("NOME");
    const db::Field& valor = q.FieldByName("VALOR");
    const db::Field& data = q.FieldByName("DATA");
    const db::Field& obs = q.FieldByName("OBS");
    while (!q.Eof()) {
        t.ids += id.AsInteger();
        t.text += nome.AsString().size();
        t.values += valor.AsFloat();
        t.days += data.AsDateTime();
        if (!obs.IsNull()) t.text += obs.AsString().size();
        q.Next();
    }
    return t;
}

template <class F>
double timed(F f, Totals& out)
{
    auto t0 = std::chrono::steady_clock::now();
    out = f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main()
{
    auto dir = std::filesystem::temp_directory_path() / ("bench_db_scan_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    int rc = 0;
    {
        auto conn = db::Connection::open(dir.string());
        conn->execScript(R"(
            CREATE TABLE vorda.bench (id INTEGER, nome VARCHAR2(40), valor NUMBER(12,2), data DATE, obs VARCHAR2(60));
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
            INSERT INTO vorda.bench
            SELECT i, 'FAZENDA ' || i, i * 1.25,
                   printf('%04d-%02d-%02d 10:30:00', 2000 + i % 25, 1 + i % 12, 1 + i % 28),
                   CASE WHEN i % 3 = 0 THEN NULL ELSE 'OBSERVACAO DA PROPRIEDADE ' || i END
              FROM n;
        )");
        db::Database database("Bench");
        database.setHandle(conn.get());

        Totals raw, layer;
        double rawMs = 1e30, layerMs = 1e30;
        for (int i = 0; i < Runs; ++i) {
            rawMs = std::min(rawMs, timed([&] { return scanRaw(conn->raw()); }, raw));
            layerMs = std::min(layerMs, timed(scanLayer, layer));
        }
        std::printf("rows: %d (id integer, nome text, valor number, data date, obs text or null)\n", Rows);
        std::printf("raw SQLite C API : %8.2f ms\n", rawMs);
        std::printf("database layer   : %8.2f ms\n", layerMs);
        std::printf("ratio            : %8.2f (aim: at most 1.30)\n", layerMs / rawMs);
        if (!(raw == layer)) {
            std::printf("MISMATCH: the two scans read different values\n");
            rc = 1;
        }
    }
    std::filesystem::remove_all(dir);
    return rc;
}
