/*
 * Hands out a new database on the test server per call, copied from template0 or from a named
 * template that is built when missing. create() holds the process mutex throughout: it opens a
 * maintenance connection, drops earlier databases that have no session left, makes the template
 * under a server-wide advisory lock if needed, then copies it. Names of databases made and not yet
 * dropped sit in one shared list, which the exit handler empties by force. Statements whose
 * failure must stop the call go through must(), which throws; cleanup goes through run(), which
 * only reports.
 */
#include "pgscratch.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace pgscratch {

namespace {

struct State {
    std::mutex m;
    std::vector<std::string> made; // not dropped yet
    int next = 0;
};

State& state()
{
    static State* s = new State; // lives until the exit handler has run
    return *s;
}

// The caller owns the connection and must pass it to PQfinish, also when a later step throws.
PGconn* maintenance()
{
    PGconn* c = PQconnectdb(server().c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // Copied before PQfinish, because the message lives inside the connection object.
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test server: " + msg);
    }
    // DROP DATABASE IF EXISTS on a missing database raises a notice, which libpq would print in
    // the test output.
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    return c;
}

bool run(PGconn* c, const std::string& sql, std::string* error = nullptr)
{
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok && error) *error = PQresultErrorMessage(r);
    PQclear(r);
    return ok;
}

void must(PGconn* c, const std::string& sql)
{
    std::string error;
    if (!run(c, sql, &error)) throw std::runtime_error("test server: " + error + " (" + sql + ")");
}

bool exists(PGconn* c, const std::string& database)
{
    const char* v[] = {database.c_str()};
    PGresult* r = PQexecParams(c, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, v, nullptr, nullptr, 0);
    const bool yes = PQntuples(r) > 0;
    PQclear(r);
    return yes;
}

std::string ident(const std::string& s) { return "\"" + s + "\""; }

// Drops the databases no session uses any more (all of them, forcibly, at the end).
void dropMade(PGconn* c, bool force)
{
    auto& s = state();
    std::vector<std::string> kept;
    for (const std::string& d : s.made) {
        // The server would wait a while for the sessions of a database still in use.
        if (!force) {
            const char* v[] = {d.c_str()};
            PGresult* r = PQexecParams(c, "SELECT 1 FROM pg_stat_activity WHERE datname = $1", 1, nullptr, v, nullptr,
                                       nullptr, 0);
            const bool used = PQntuples(r) > 0;
            PQclear(r);
            if (used) {
                kept.push_back(d);
                continue;
            }
        }
        // A failed drop keeps the name in the list, so that the next create() or the exit handler
        // tries again.
        if (!run(c, "DROP DATABASE IF EXISTS " + ident(d) + (force ? " WITH (FORCE)" : ""))) kept.push_back(d);
    }
    s.made = kept;
}

// Connects directly instead of through maintenance(), which throws: an exception that leaves an
// exit handler terminates the process.
void atExit()
{
    if (state().made.empty() || server().empty()) return;
    PGconn* c = PQconnectdb(server().c_str());
    if (PQstatus(c) == CONNECTION_OK) dropMade(c, true);
    PQfinish(c);
}

} // namespace

std::string server()
{
    const char* v = std::getenv("VORDA_TEST_PG");
    return v ? v : "";
}

bool serverPass()
{
    const char* v = std::getenv("VORDA_TEST_BACKEND");
    return v && std::string(v) == "postgresql";
}

// With a server of "host/postgres?a=1" and database "t1", the head is "host", the tail "?a=1" and
// the result "host/t1?a=1". A URI without a path gets one before its query.
std::string uriOf(const std::string& database)
{
    const std::string base = server();
    const size_t scheme = base.find("://");
    // The search starts behind "://", whose own slashes would otherwise be taken for the start of
    // the path.
    const size_t slash = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const size_t query = base.find('?');
    std::string head = slash == std::string::npos ? base.substr(0, query) : base.substr(0, slash);
    std::string tail = query == std::string::npos ? "" : base.substr(query);
    return head + "/" + database + tail;
}

std::string create(const std::string& templateName, const std::function<void(const std::string& uri)>& fill)
{
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    PGconn* c = maintenance();
    // After the first connection: the password exchange has started OpenSSL, whose own exit
    // handler must run after ours (handlers run in reverse order).
    static const bool registered = (std::atexit(atExit), true);
    (void)registered;
    try {
        dropMade(c, false);
        if (!templateName.empty() && !exists(c, templateName)) {
            // One process makes the template; the others wait for it under the lock.
            must(c, "SELECT pg_advisory_lock(7402512)");
            try {
                // Asked again under the lock, since another process may have finished the template
                // while this one waited.
                if (!exists(c, templateName)) {
                    // The template is filled under a name of this process and renamed last, so a
                    // half-filled one is never found under templateName.
                    const std::string building = templateName + "_" + std::to_string(getpid());
                    run(c, "DROP DATABASE IF EXISTS " + ident(building));
                    must(c, "CREATE DATABASE " + ident(building) + " TEMPLATE template0");
                    try {
                        if (fill) fill(uriOf(building));
                    } catch (...) {
                        run(c, "DROP DATABASE IF EXISTS " + ident(building) + " WITH (FORCE)");
                        throw;
                    }
                    // PostgreSQL refuses to rename a database with open sessions, so fill must
                    // have closed its connection by now.
                    must(c, "ALTER DATABASE " + ident(building) + " RENAME TO " + ident(templateName));
                }
            } catch (...) {
                // Uses run() so that a failing unlock can't replace the exception being passed on.
                run(c, "SELECT pg_advisory_unlock(7402512)");
                throw;
            }
            must(c, "SELECT pg_advisory_unlock(7402512)");
        }
        const std::string name = "vorda_test_" + std::to_string(getpid()) + "_" + std::to_string(++s.next);
        must(c, "CREATE DATABASE " + ident(name) + " TEMPLATE " + ident(templateName.empty() ? "template0" : templateName) +
                    " STRATEGY FILE_COPY");
        s.made.push_back(name);
        PQfinish(c);
        return uriOf(name);
    } catch (...) {
        PQfinish(c);
        throw;
    }
}

} // namespace pgscratch
