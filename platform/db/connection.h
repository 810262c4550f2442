#pragma once
// The database handle a host opens and hands to the module. It stands for the host's Oracle
// session: the schemas under their Oracle names, the host's stored routines, sequences, the
// session's user and clock.
//
// Several workstations share one database folder. The schemas live in one SQLite file with
// write-ahead logging: readers never wait for a writer nor a writer for readers, and a
// transaction over several schemas commits all at once or not at all, also when the process
// dies in the middle of it. Writers take turns: a statement that waits longer than the busy
// timeout for another connection's write fails with the "in use" message (errors.h).
#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace db {

namespace detail {
struct PreparedStatement;
class StatementCache;
class PgSession;
} // namespace detail
namespace sql {
struct Translation;
enum class ColumnKind;
}

class Connection;
using Args = std::vector<rtl::Variant>;
using FunctionBody = std::function<rtl::Variant(Connection&, const Args&)>;
using ProcedureBody = std::function<void(Connection&, Args& /* in/out */)>;

// What the session context reports (USER, SYS_CONTEXT('USERENV', ...)).
struct SessionInfo {
    std::string userName = "VORDA"; // USER, SESSION_USER, CURRENT_USER, CURRENT_SCHEMA
    std::string dbName;             // DB_NAME
    std::string osUser;             // OS_USER
    std::string host;               // HOST, TERMINAL
    std::string serverHost;         // SERVER_HOST
};

// Layer-internal: something that must hear when the connection goes away.
class ConnectionUser {
public:
    virtual ~ConnectionUser() = default;
    virtual void connectionDestroyed(Connection& c) = 0;
};

// Layer-internal: a result set still being read from SQLite.
class OpenCursor {
public:
    virtual ~OpenCursor() = default;
    virtual void drainCursor() = 0; // read the remaining rows into memory and release the statement
};

class Connection {
public:
    // path: a folder holding the database file and the sequences' file (created when
    // missing), or ":memory:". Raises EDatabaseError when the files cannot be opened, and for
    // a folder of the older layout of one file per schema, which it leaves untouched.
    // A URI postgresql://... (or postgres://...) connects to a PostgreSQL server instead: the
    // schemas are the database's own, the sequences native ones, and the stored routines
    // those of the database (routines defined on the connection are reachable only as
    // procedures of PL/SQL blocks there).
    static std::unique_ptr<Connection> open(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The host's schemas by their Oracle names.
    static const std::vector<std::string>& schemaNames();

    sqlite3* raw() const { return db_; } // null on a server
    // The server session of a PostgreSQL connection; null on SQLite.
    detail::PgSession* server() const { return pg_.get(); }
    bool isServer() const { return pg_ != nullptr; }
    const std::string& path() const { return path_; }

    // Stored routines of the host database. Names are dotted Oracle names matched without
    // regard to case; argc -1 accepts any number of arguments. A routine may run statements
    // on the connection. Defining a name again replaces it. A stable function without
    // arguments gives one value all through a statement, as a value of the session does:
    // a statement asks it once per run for each place that calls it.
    void defineFunction(std::string dottedName, int argc, FunctionBody body, bool stable = false);
    void defineProcedure(std::string dottedName, ProcedureBody body);
    bool isFunction(const std::string& dottedName) const;
    bool isProcedure(const std::string& dottedName) const;
    rtl::Variant callFunction(const std::string& dottedName, const Args& args);
    void callProcedure(const std::string& dottedName, Args& args);

    // Free slot for the host stand-in's session state (current company and the like).
    std::any& userData() { return userData_; }

    SessionInfo& session() { return session_; }
    // SYSDATE reads this clock; by default the machine's local clock.
    void setServerClock(std::function<rtl::TDateTime()> clock);
    rtl::TDateTime serverNow() const;
    bool hasServerClock() const { return bool(clock_); }

    // Sequences: like Oracle's, NEXTVAL is never undone by a rollback. Names are dotted
    // ("VORDA_PEC.SQ_CIDADE"); an unqualified name is looked up in main, then in the schemas
    // in the order of schemaNames(). Creating an existing sequence raises EDatabaseError.
    void createSequence(const std::string& dottedName, int64_t startWith = 1, int64_t incrementBy = 1);
    bool sequenceExists(const std::string& dottedName) const;
    int64_t nextVal(const std::string& name);
    int64_t currVal(const std::string& name); // raises until NEXTVAL ran in this session

    bool inTransaction() const;
    // How long a statement waits for another connection's lock (5000 ms when opened).
    void setBusyTimeout(int milliseconds);

    // Plain SQLite statements for the host stand-in and tests (no Oracle mapping; schema names
    // are mapped as schemamap.h tells). On a server: the server's SQL, arguments as ?1 or $1. exec runs the first statement of the text and returns
    // the number of rows changed; selectValue the first column of the first row. Both keep
    // the prepared statement for the next call with the same text.
    int exec(const std::string& sqliteSql, const Args& args = {});
    void execScript(const std::string& sqliteScript);
    rtl::Variant selectValue(const std::string& sqliteSql, const Args& args = {});

    // Run for every connection opened afterwards (the host stand-in installs its routines
    // this way, so a connection a Database component opens by itself has them too).
    static int addOpenHook(std::function<void(Connection&)> hook);
    static void removeOpenHook(int id);

    // ---- layer-internal ----
    struct Routine {
        std::string name; // upper-case dotted name
        bool procedure = false;
        int argc = -1;
        bool stable = false;
        FunctionBody function;
        ProcedureBody proc;
    };
    // The function of that name (kept by the caller while it runs, so that a redefinition
    // cannot pull it away); raises EDatabaseError when there is none.
    std::shared_ptr<const Routine> function(const std::string& dottedName) const;
    rtl::Variant call(const Routine& function, const Args& args);
    void addUser(ConnectionUser* u);
    void removeUser(ConnectionUser* u);
    void registerCursor(OpenCursor* c);
    void unregisterCursor(OpenCursor* c);
    // Before anything writes: open result sets read their rest, so that they keep the rows
    // they would have seen and a rollback cannot break them.
    void beginWrite();
    // Errors thrown by routines inside SQLite calls are parked here and raised afterwards.
    void parkError(std::exception_ptr e) { parked_ = e; }
    std::exception_ptr takeParkedError()
    {
        auto e = parked_;
        parked_ = nullptr;
        return e;
    }
    // Raise the error of a failed SQLite call (a parked routine error first).
    [[noreturn]] void raise(int rc, const std::string& shownSql);
    // Prepared statements of translated text, from the connection's cache; give them back
    // when done. Raises EDatabaseError when the text does not prepare.
    std::unique_ptr<detail::PreparedStatement> takeStatement(const std::string& sqliteSql, const std::string& shownSql);
    void giveStatement(std::unique_ptr<detail::PreparedStatement> s);
    // The module's SQL translated, kept until a routine is defined or the schema changes.
    // dateBinds: the upper-case bind names that hold dates (see sql::Dialect).
    std::shared_ptr<const sql::Translation> translation(const std::string& oracleSql,
                                                        const std::vector<std::string>& dateBinds = {});
    // The value of a bind the layer fills itself (SYSDATE, USER, SYS_CONTEXT on a server).
    rtl::Variant hiddenValue(const std::string& paramName);

private:
    Connection() = default;
    void openAll(const std::string& path);
    void registerFunctions();
    std::string resolveSequence(const std::string& name) const;
    rtl::Variant callServerRoutine(const std::string& dottedName, Args& args, bool procedure);
    std::unique_ptr<detail::PreparedStatement> takeRaw(const std::string& sqliteSql);
    void schemaChanged();
    // Whether a column of a table holds dates, read from the database once per table.
    sql::ColumnKind columnKind(const std::string& upperTable, const std::string& upperColumn);
    std::optional<std::set<std::string>> readDateColumns(const std::string& upperTable);

    sqlite3* db_ = nullptr;
    sqlite3* seq_ = nullptr; // separate store: sequence values survive rollbacks
    std::string path_;
    std::map<std::string, std::shared_ptr<const Routine>> routines_; // upper-case dotted name
    std::map<std::string, int64_t> currVals_;
    std::any userData_;
    SessionInfo session_;
    std::function<rtl::TDateTime()> clock_;
    std::vector<ConnectionUser*> users_;
    std::vector<OpenCursor*> cursors_;
    std::exception_ptr parked_;
    std::unique_ptr<detail::StatementCache> statements_, rawStatements_;
    std::unordered_map<std::string, std::shared_ptr<const sql::Translation>> translations_;
    std::map<std::string, std::optional<std::set<std::string>>> dateColumns_; // none: no such table
    std::unique_ptr<detail::PgSession> pg_;
};

} // namespace db
