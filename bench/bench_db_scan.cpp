// The database layer against the SQLite C API on the same database, in one run; each line
// prints both times and their ratio (the layer aims at 1.3 times SQLite or better):
// - open and full scan of a 100,000-row query with mixed column types;
// - 100,000 look-ups by key, each through a query made anew (as the helper routines do; the
//   C API side prepares a statement anew for each);
// - 100,000 inserts with parameters in one transaction;
// - the register's list query over 20,000 properties, every row read.
// Given a PostgreSQL server (--pg URI, or VORDA_TEST_PG), the same parts run again on a
// database of the run's own there, the layer's PostgreSQL backend against raw libpq.
#include "bigdemo.h"
#include "hostdb.h"

#include "db/db.h"
#include "db/sqltranslate.h"
#include "db/values.h" // the same date parser on both sides

#include "property/U_PropriedadeRural.h"
#include "rtl/datetime.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The literal 100000 in both scripts that fill vorda.bench has to change with this number. keyOf
// draws its keys from 1 to Rows, so with fewer rows filled some look-ups would find nothing and
// the timing would cover a different case.
constexpr int Rows = 100000;
constexpr int RegisterProperties = 20000;
const char* const ScanSql = "select id, nome, valor, data, obs from vorda.bench";
const char* const KeySql = "select nome, valor from vorda.bench where id = :id";
const char* const InsertSql = "insert into vorda.bench_ins (id, nome, valor, data) values (:id, :nome, :valor, :data)";

// What one run computes, so that neither side can skip reading.
struct Totals {
    // The fields change their meaning with the part: the scan sums the ids and text lengths, while
    // the register part counts rows in ids and non-null values in text. The insert check puts a
    // row count in ids and a count of distinct dates in days.
    long long ids = 0;
    size_t text = 0;
    double values = 0;
    double days = 0;
    // The doubles are compared exactly, without tolerance, so both sides must add the same values
    // in the same row order.
    bool operator==(const Totals&) const = default;
};

// The braces evaluate left to right, so the text is fetched, and converted if need be, before its
// length is asked for. The view points into SQLite's memory and holds only until the next step,
// reset or finalize of the statement. A null column gives an empty view.
std::string_view columnText(sqlite3_stmt* st, int col)
{
    return {reinterpret_cast<const char*>(sqlite3_column_text(st, col)), size_t(sqlite3_column_bytes(st, col))};
}

// The statement as the layer hands it to SQLite, for the C API side.
std::string sqliteText(db::Connection& c, const std::string& oracleSql) { return c.translation(oracleSql)->sql; }

// The name has to match the db::Database that main or serverParts has set up, since the query gets
// its connection through it.
std::unique_ptr<db::Query> query(const std::string& sql)
{
    auto q = std::make_unique<db::Query>("Bench");
    q->SQL().Add(sql);
    return q;
}

// ---- full scan

Totals scanRaw(db::Connection& c)
{
    Totals t;
    sqlite3_stmt* st = nullptr;
    // The temporary string lives until the end of this full expression, which is long enough
    // because the prepare call reads it before returning.
    sqlite3_prepare_v2(c.raw(), sqliteText(c, ScanSql).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        t.ids += sqlite3_column_int64(st, 0);
        // Copying the text into a std::string is part of the timed work; the view alone would cost
        // the raw side almost nothing.
        t.text += std::string(columnText(st, 1)).size();
        t.values += sqlite3_column_double(st, 2);
        // A null date leaves d at 0 and adds nothing to the sum.
        rtl::TDateTime d = 0;
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) db::detail::parseIsoDateTime(columnText(st, 3), d);
        t.days += d;
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) t.text += std::string(columnText(st, 4)).size();
    }
    sqlite3_finalize(st);
    return t;
}

Totals scanLayer(db::Connection&)
{
    Totals t;
    auto q = query(ScanSql);
    q->Open();
    // The fields are looked up by name once, before the loop, and the same references are read
    // again after each Next.
    const db::Field& id = q->FieldByName("ID");
    const db::Field& nome = q->FieldByName("NOME");
    const db::Field& valor = q->FieldByName("VALOR");
    const db::Field& data = q->FieldByName("DATA");
    const db::Field& obs = q->FieldByName("OBS");
    while (!q->Eof()) {
        t.ids += id.AsInteger();
        t.text += nome.AsString().size();
        t.values += valor.AsFloat();
        t.days += data.AsDateTime();
        if (!obs.IsNull()) t.text += obs.AsString().size();
        q->Next();
    }
    return t;
}

// ---- look-ups by key, a new query each time

int64_t keyOf(int i) { return 1 + (int64_t(i) * 7919) % Rows; }

// keyOf gives each key from 1 to 100000 once, in scattered order, because 7919 shares no factor
// with 100000: i = 0 gives 1, i = 1 gives 7920, and i = 13 gives 1 + 102947 % 100000 = 2948. Both
// sides walk the same sequence, so their totals can be compared.
Totals keysRaw(db::Connection& c)
{
    Totals t;
    const std::string sql = sqliteText(c, KeySql);
    for (int i = 0; i < Rows; ++i) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c.raw(), sql.c_str(), int(sql.size()), &st, nullptr);
        // The key is bound as a double because the layer side sets it with setAsFloat; both then
        // search the index with the same kind of value.
        sqlite3_bind_double(st, 1, double(keyOf(i)));
        if (sqlite3_step(st) == SQLITE_ROW) {
            t.text += std::string(columnText(st, 0)).size();
            t.values += sqlite3_column_double(st, 1);
        }
        // Finalizing inside the loop is what makes the next look-up pay for a full prepare. Moving
        // the prepare out would measure something else than keysLayer does.
        sqlite3_finalize(st);
    }
    return t;
}

Totals keysLayer(db::Connection&)
{
    Totals t;
    for (int i = 0; i < Rows; ++i) {
        // The query object dies at the end of each pass, so its creation, translation and release
        // all count in the time.
        auto q = query(KeySql);
        q->ParamByName("id").setAsFloat(double(keyOf(i)));
        q->Open();
        if (!q->IsEmpty()) {
            t.text += q->Fields(0).AsString().size();
            t.values += q->Fields(1).AsFloat();
        }
    }
    return t;
}

// ---- inserts with parameters in one transaction

std::string nameOf(int i) { return "PROPRIEDADE " + std::to_string(i); }

// The table must be empty on entry, since the ids 0 to Rows - 1 are primary keys and come again in
// each run; the check passed to compare empties it. The totals returned are blank, and that same
// check fills them from what the table then holds.
Totals insertRaw(db::Connection& c)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.raw(), sqliteText(c, InsertSql).c_str(), -1, &st, nullptr);
    // One transaction spans all the inserts, so the cost of a commit is paid once and not per row.
    // It is opened through the layer's connection, whose raw handle also prepared the statement.
    c.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < Rows; ++i) {
        const std::string nome = nameOf(i);
        sqlite3_bind_double(st, 1, double(i));
        // The positions 1 to 4 follow the order of the parameters in InsertSql. SQLITE_TRANSIENT
        // makes SQLite take its own copy of the text during the bind.
        sqlite3_bind_text(st, 2, nome.c_str(), int(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, i * 0.5);
        // The dates repeat every 1000 rows, from 45000 to 45999, so the check should count 1000
        // distinct ones on either side.
        const std::string data = db::detail::isoDateTime(45000 + i % 1000);
        sqlite3_bind_text(st, 4, data.c_str(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset must come before the next pass.
        sqlite3_reset(st);
    }
    c.exec("COMMIT");
    sqlite3_finalize(st);
    return {};
}

Totals insertLayer(db::Connection&)
{
    db::Database& database = *db::Database::find("Bench");
    // One query object serves all the rows, just as insertRaw keeps one prepared statement; only
    // the parameter values change between the calls of ExecSQL.
    auto q = query(InsertSql);
    database.StartTransaction();
    for (int i = 0; i < Rows; ++i) {
        q->ParamByName("id").setAsFloat(double(i));
        q->ParamByName("nome").setAsString(nameOf(i));
        q->ParamByName("valor").setAsFloat(i * 0.5);
        q->ParamByName("data").setAsDateTime(45000 + i % 1000);
        q->ExecSQL();
    }
    database.Commit();
    return {};
}

// ---- the register's list query

std::string registerSql()
{
    // This query is never opened. Its SQL list only collects the lines that MontaConsultaPrincipal
    // writes, so both sides start from the same text.
    db::Query q;
    MontaConsultaPrincipal(q.SQL());
    return q.SQL().Text();
}

// Both sides count the rows and the values that are not null, and read each value.
volatile double sink = 0;

// Only the two counts go into the totals. The sum in read differs by nature between the sides,
// since a date counts here by its text length and in registerLayer by its numeric value. It goes
// to the volatile sink, which keeps the compiler from dropping the reads.
Totals registerRaw(db::Connection& c)
{
    Totals t;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.raw(), sqliteText(c, registerSql()).c_str(), -1, &st, nullptr);
    sqlite3_bind_double(st, 1, 0);
    const int n = sqlite3_column_count(st);
    double read = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++t.ids;
        for (int col = 0; col < n; ++col) {
            // SQLite gives a type to each value and not to the column, so it is asked again on
            // every row. A null falls to the default branch and is not counted.
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                read += sqlite3_column_double(st, col);
                ++t.text;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                read += double(columnText(st, col).size());
                ++t.text;
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    sink = read;
    return t;
}

Totals registerLayer(db::Connection&)
{
    Totals t;
    auto q = query(registerSql());
    q->ParamByName("ENTIDADE").setAsFloat(0);
    q->Open();
    const int n = q->FieldCount();
    double read = 0;
    for (; !q->Eof(); q->Next()) {
        ++t.ids;
        for (int col = 0; col < n; ++col) {
            const db::Field& f = q->Fields(col);
            // Nulls are left out before the count, which keeps t.text equal to the raw side's
            // count whatever type the column declares.
            if (f.IsNull()) continue;
            ++t.text;
            switch (f.DataType()) {
            case db::FieldType::Integer:
                read += double(f.AsInteger());
                break;
            case db::FieldType::Float:
                read += f.AsFloat();
                break;
            case db::FieldType::DateTime:
                read += f.AsDateTime();
                break;
            default:
                read += double(f.AsString().size());
                break;
            }
        }
    }
    sink = read;
    return t;
}

// ---- running

double timed(const std::function<Totals()>& f, Totals& out)
{
    auto t0 = std::chrono::steady_clock::now();
    // Each call replaces out, so r and l in compare end up with the totals of the last run, not a
    // sum over the runs.
    out = f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Alternating runs, best of each: steadier on a busy machine. check runs after each side
// (untimed) and adds what it finds to the side's totals.
bool compare(
    const char* what, int runs, const std::function<Totals()>& raw, const std::function<Totals()>& layer,
    const std::function<Totals()>& check = [] { return Totals(); })
{
    Totals r, l;
    double rawMs = 1e30, layerMs = 1e30;
    auto add = [](Totals& a, const Totals& b) {
        a.ids += b.ids;
        a.text += b.text;
        a.values += b.values;
        a.days += b.days;
    };
    for (int i = 0; i < runs; ++i) {
        rawMs = std::min(rawMs, timed(raw, r));
        // The check has to run between the two sides and not just at the end. For the inserts it
        // also empties the table, and without that the next side would meet the same primary keys
        // again.
        add(r, check());
        layerMs = std::min(layerMs, timed(layer, l));
        add(l, check());
    }
    // A layer time of 75 ms against 60 ms raw prints 1.25 and no note; 84 ms gives 1.40 and the
    // reminder of the aim. Missing the aim does not make the run fail; only differing totals
    // return false.
    std::printf("%-34s raw %9.2f ms   layer %9.2f ms   ratio %5.2f%s\n", what, rawMs, layerMs, layerMs / rawMs,
                layerMs / rawMs <= 1.3 ? "" : "   (aim: at most 1.30)");
    if (r == l) return true;
    std::printf("MISMATCH: the two sides read different values\n");
    return false;
}

// ---- the same on a PostgreSQL server: raw libpq against the layer

PGresult* pgMust(PGconn* c, PGresult* r)
{
    // A null result also ends up here as an error, because libpq reports a fatal status for it. On
    // success the result is handed back and the caller has to clear it.
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "server: %s\n", PQerrorMessage(c));
        std::exit(2);
    }
    return r;
}

void pgRun(PGconn* c, const std::string& sql) { PQclear(pgMust(c, PQexec(c, sql.c_str()))); }

// The statement as the layer hands it to the server.
std::string serverText(db::Connection& c, const std::string& oracleSql) { return c.translation(oracleSql)->sql; }

Totals pgScanRaw(PGconn* pg, db::Connection& c)
{
    Totals t;
    // PQexec returns once the whole result is in memory, so the loop below only walks local data.
    // The values arrive as text and are parsed here.
    PGresult* r = pgMust(pg, PQexec(pg, serverText(c, ScanSql).c_str()));
    for (int i = 0, n = PQntuples(r); i < n; ++i) {
        t.ids += std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
        t.text += std::string(PQgetvalue(r, i, 1), size_t(PQgetlength(r, i, 1))).size();
        t.values += std::strtod(PQgetvalue(r, i, 2), nullptr);
        rtl::TDateTime d = 0;
        // A timestamp(0) has no fraction, so its text is 19 characters long, as in 2001-02-02
        // 10:30:00 for row 1. The null test must come first, because a null value is an empty
        // string and a view of 19 characters would run past it.
        if (!PQgetisnull(r, i, 3)) db::detail::parseIsoDateTime(std::string_view(PQgetvalue(r, i, 3), 19), d);
        t.days += d;
        if (!PQgetisnull(r, i, 4)) t.text += std::string(PQgetvalue(r, i, 4), size_t(PQgetlength(r, i, 4))).size();
    }
    PQclear(r);
    return t;
}

// Each look-up parses its text anew, as the SQLite side prepares anew.
Totals pgKeysRaw(PGconn* pg, db::Connection& c)
{
    Totals t;
    const std::string sql = serverText(c, KeySql);
    for (int i = 0; i < Rows; ++i) {
        const std::string key = std::to_string(keyOf(i));
        const char* v[] = {key.c_str()};
        // With no types given, the server infers the parameter's type from the statement; the key
        // travels as text.
        PGresult* r = pgMust(pg, PQexecParams(pg, sql.c_str(), 1, nullptr, v, nullptr, nullptr, 0));
        if (PQntuples(r) > 0) {
            t.text += std::string(PQgetvalue(r, 0, 0), size_t(PQgetlength(r, 0, 0))).size();
            t.values += std::strtod(PQgetvalue(r, 0, 1), nullptr);
        }
        PQclear(r);
    }
    return t;
}

Totals pgInsertRaw(PGconn* pg, db::Connection& c)
{
    // The counter gives each call a statement name of its own, bench_ins_1, bench_ins_2 and so on.
    // Names last for the whole session, and preparing one already in use is an error; the
    // DEALLOCATE below releases it.
    static int made = 0;
    const std::string name = "bench_ins_" + std::to_string(++made);
    PQclear(pgMust(pg, PQprepare(pg, name.c_str(), serverText(c, InsertSql).c_str(), 4, nullptr)));
    pgRun(pg, "BEGIN");
    for (int i = 0; i < Rows; ++i) {
        // to_string writes six decimals, so i = 3 sends 1.500000, which numeric(12,2) keeps as
        // 1.50 without loss. The strings are named because v holds bare pointers into them until
        // the call returns.
        const std::string id = std::to_string(i), nome = nameOf(i), valor = std::to_string(i * 0.5),
                          data = db::detail::isoDateTime(45000 + i % 1000);
        const char* v[] = {id.c_str(), nome.c_str(), valor.c_str(), data.c_str()};
        PQclear(pgMust(pg, PQexecPrepared(pg, name.c_str(), 4, v, nullptr, nullptr, 0)));
    }
    pgRun(pg, "COMMIT");
    pgRun(pg, "DEALLOCATE " + name);
    return {};
}

Totals pgRegisterRaw(PGconn* pg, db::Connection& c)
{
    Totals t;
    const char* v[] = {"0"};
    PGresult* r = pgMust(pg, PQexecParams(pg, serverText(c, registerSql()).c_str(), 1, nullptr, v, nullptr, nullptr, 0));
    const int n = PQnfields(r);
    double read = 0;
    for (int i = 0, rows = PQntuples(r); i < rows; ++i) {
        ++t.ids;
        for (int col = 0; col < n; ++col) {
            if (PQgetisnull(r, i, col)) continue;
            ++t.text;
            // The type belongs to the column here, unlike in SQLite. The listed types are parsed
            // as numbers; any other adds its text length, and the sum again goes only to sink.
            switch (PQftype(r, col)) {
            case 20: case 21: case 23: case 700: case 701: case 1700:
                read += std::strtod(PQgetvalue(r, i, col), nullptr);
                break;
            default:
                read += double(PQgetlength(r, i, col));
                break;
            }
        }
    }
    PQclear(r);
    sink = read;
    return t;
}

// The parts on a database of the run's own on the server; dropped at the end.
bool serverParts(const std::string& server, const std::function<bool(const char*)>& wanted)
{
    // This session stays on the database named in the URI, since PostgreSQL does not let a session
    // drop the database it is connected to.
    PGconn* admin = PQconnectdb(server.c_str());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "server: %s\n", PQerrorMessage(admin));
        return false;
    }
    // Without this, DROP DATABASE IF EXISTS would print a notice whenever there is nothing to
    // drop.
    pgRun(admin, "SET client_min_messages = warning");
    const std::string dbName = "bench_db_scan_" + std::to_string(::getpid());
    pgRun(admin, "DROP DATABASE IF EXISTS " + dbName);
    pgRun(admin, "CREATE DATABASE " + dbName);
    const size_t scheme = server.find("://");
    const size_t slash = server.find('/', scheme + 3), query = server.find('?');
    const std::string uri = server.substr(0, slash == std::string::npos ? query : slash) + "/" + dbName +
                            (query == std::string::npos ? "" : server.substr(query));
    bool ok = true;
    {
        // The block ends the life of this Bench and its connection before the register part sets
        // up another under the same name.
        db::Database database("Bench");
        auto conn = db::Connection::open(uri);
        // The rows follow the same formulas as in main's SQLite script, with obs null on every
        // third row. ANALYZE gives the planner its statistics before the first timed query.
        conn->execScript(R"(
            CREATE SCHEMA vorda;
            CREATE TABLE vorda.bench (id integer, nome varchar(40), valor numeric(12,2), data timestamp(0), obs varchar(60));
            INSERT INTO vorda.bench
            SELECT i, 'FAZENDA ' || i, i * 1.25,
                   make_timestamp(2000 + i % 25, 1 + i % 12, 1 + i % 28, 10, 30, 0),
                   CASE WHEN i % 3 = 0 THEN NULL ELSE 'OBSERVACAO DA PROPRIEDADE ' || i END
              FROM generate_series(1, 100000) i;
            CREATE INDEX ix_bench_id ON vorda.bench (id);
            CREATE TABLE vorda.bench_ins (id numeric PRIMARY KEY, nome varchar(40), valor numeric(12,2), data timestamp(0));
            ANALYZE vorda.bench;
        )");
        database.setHandle(conn.get());
        db::Connection& c = *conn;
        // The raw side works in a session of its own, so it sees the layer's changes only once
        // they are committed, and the other way round.
        PGconn* pg = PQconnectdb(uri.c_str());
        pgRun(pg, "SET search_path = public, vorda");
        std::printf("PostgreSQL: the layer against raw libpq, on the same database\n");
        if (wanted("scan"))
            ok &= compare(
                "open and full scan", 15, [&] { return pgScanRaw(pg, c); }, [&] { return scanLayer(c); });
        if (wanted("keys"))
            ok &= compare(
                "look-ups by key, a new query each", 5, [&] { return pgKeysRaw(pg, c); }, [&] { return keysLayer(c); });
        if (wanted("inserts"))
            ok &= compare(
                "inserts in one transaction", 5, [&] { return pgInsertRaw(pg, c); }, [&] { return insertLayer(c); },
                [&] {
                    Totals t;
                    t.ids = c.selectValue("SELECT count(*) FROM vorda.bench_ins").toInt64();
                    t.values = c.selectValue("SELECT sum(valor) FROM vorda.bench_ins").toDouble();
                    t.days = c.selectValue("SELECT count(DISTINCT data) FROM vorda.bench_ins").toDouble();
                    c.exec("DELETE FROM vorda.bench_ins");
                    return t;
                });
        PQfinish(pg);
        // The database holds a plain pointer to the connection, and conn, declared later, is
        // destroyed first; the pointer is cleared before that happens.
        database.setHandle(nullptr);
    }
    if (wanted("register")) {
        db::Database database("Bench");
        bench::buildLargeRegister(uri, RegisterProperties);
        auto conn = hostdb::openDemo(uri);
        database.setHandle(conn.get());
        db::Connection& c = *conn;
        PGconn* pg = PQconnectdb(uri.c_str());
        // The raw session has to resolve the same unqualified table names as the layer's, so its
        // search path lists the layer's schemas after public.
        std::string path = "public";
        for (const std::string& s : db::Connection::schemaNames()) path += ", " + s;
        pgRun(pg, "SET search_path = " + path);
        std::printf("PostgreSQL: the register's list query over %d properties\n", RegisterProperties);
        ok &= compare(
            "list query, every row read", 5, [&] { return pgRegisterRaw(pg, c); }, [&] { return registerLayer(c); });
        PQfinish(pg);
        database.setHandle(nullptr);
    }
    // PostgreSQL refuses to drop a database in use; FORCE ends any session still on it.
    pgRun(admin, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
    PQfinish(admin);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // One part only, by name (scan, keys, inserts, register): for a profiler. --pg URI names a
    // PostgreSQL server for the same parts there (else VORDA_TEST_PG; none: SQLite only).
    std::string only;
    const std::string server = bench::serverArgument(argc, argv, only);
    // With no part named, every part runs; a name that matches none of them runs nothing.
    auto wanted = [&](const char* part) { return only.empty() || only == part; };
    const auto dir = std::filesystem::temp_directory_path() / ("bench_db_scan_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    bool ok = true;
    {
        db::Database database("Bench");
        auto conn = db::Connection::open((dir / "scan").string());
        conn->execScript(R"(
            CREATE TABLE vorda.bench (id INTEGER, nome VARCHAR2(40), valor NUMBER(12,2), data DATE, obs VARCHAR2(60));
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
            INSERT INTO vorda.bench
            SELECT i, 'FAZENDA ' || i, i * 1.25,
                   printf('%04d-%02d-%02d 10:30:00', 2000 + i % 25, 1 + i % 12, 1 + i % 28),
                   CASE WHEN i % 3 = 0 THEN NULL ELSE 'OBSERVACAO DA PROPRIEDADE ' || i END
              FROM n;
            CREATE INDEX vorda.ix_bench_id ON bench (id);
            CREATE TABLE vorda.bench_ins (id NUMBER PRIMARY KEY, nome VARCHAR2(40), valor NUMBER(12,2), data DATE);
        )");
        database.setHandle(conn.get());
        db::Connection& c = *conn;
        std::printf("%d rows of id integer, nome text, valor number, data date, obs text or null\n", Rows);
        if (wanted("scan"))
            ok &= compare(
                "open and full scan", 15, [&] { return scanRaw(c); }, [&] { return scanLayer(c); });
        if (wanted("keys"))
            ok &= compare(
                "look-ups by key, a new query each", 5, [&] { return keysRaw(c); }, [&] { return keysLayer(c); });
        // The check reads back what each side stored: the row count, the sum of valor and the
        // number of distinct dates. A lost or altered row on one side therefore shows up as a
        // mismatch, although the insert functions return blank totals.
        if (wanted("inserts"))
            ok &= compare(
                "inserts in one transaction", 5, [&] { return insertRaw(c); }, [&] { return insertLayer(c); },
                [&] {
                    Totals t;
                    t.ids = c.selectValue("SELECT count(*) FROM vorda.bench_ins").toInt64();
                    t.values = c.selectValue("SELECT sum(valor) FROM vorda.bench_ins").toDouble();
                    t.days = c.selectValue("SELECT count(DISTINCT data) FROM vorda.bench_ins").toDouble();
                    c.exec("DELETE FROM vorda.bench_ins");
                    return t;
                });
        database.setHandle(nullptr);
    }
    if (wanted("register")) {
        bench::buildLargeRegister((dir / "register").string(), RegisterProperties);
        db::Database database("Bench");
        auto conn = hostdb::openDemo((dir / "register").string());
        database.setHandle(conn.get());
        db::Connection& c = *conn;
        std::printf("the register's list query over %d properties\n", RegisterProperties);
        ok &= compare(
            "list query, every row read", 5, [&] { return registerRaw(c); }, [&] { return registerLayer(c); });
        database.setHandle(nullptr);
    }
    // The folder goes only after both blocks have closed their connections to the databases in it.
    std::filesystem::remove_all(dir);
    if (!server.empty()) ok &= serverParts(server, wanted);
    else std::printf("PostgreSQL: no server given (--pg URI or VORDA_TEST_PG); its part is skipped\n");
    // The exit code is 1 when the two sides read different values or the given server could not be
    // reached; a ratio above the aim leaves it at 0.
    return ok ? 0 : 1;
}
