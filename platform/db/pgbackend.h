#pragma once
// Layer-internal: the PostgreSQL backend on libpq. A connection whose path is a server URI
// (postgresql://...) runs its statements here; the module's Oracle SQL reaches it through the
// translator's PostgreSQL dialect, with the host's schemas as real schemas, native sequences
// and the stored routines of the database itself.
#include "db/field.h"
#include "db/rowstore.h"
#include "db/sqltranslate.h"

#include "rtl/variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {
class Connection;
}

namespace db::detail {

// postgresql://... or postgres://...
bool isServerUri(const std::string& path);

class PgSession {
public:
    PgSession(Connection& owner, const std::string& uri);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    pg_conn* raw() const { return conn_; }
    std::string databaseName() const;

    // Plain statements of the server's own SQL ($1, $2 ... for the arguments). SAVEPOINT
    // outside a transaction opens one, as it does on SQLite, and its RELEASE commits it.
    int exec(const std::string& sql, const std::vector<rtl::Variant>& args, const std::string& shown);
    rtl::Variant selectValue(const std::string& sql, const std::vector<rtl::Variant>& args);
    void execScript(const std::string& script);
    bool inTransaction() const;
    void setLockTimeout(int milliseconds);

    void createSequence(const std::string& dottedName, int64_t startWith, int64_t incrementBy);
    bool sequenceExists(const std::string& dottedName);
    int64_t nextVal(const std::string& name);
    int64_t currVal(const std::string& name);

    // The database's stored routines by their Oracle names (see routineKey in the source).
    sql::RoutineKind routineKind(const std::string& upperName) const;
    sql::ServerRoutine routine(const std::string& upperName) const;
    void loadRoutines();
    void forgetPrepared();
    bool routinesChanged() { return std::exchange(routinesChanged_, false); }

    // A statement text prepared once per session, with its result columns.
    struct Prepared {
        std::string text;
        std::string name;
        int params = 0;
        bool ready = false;
        pg_result* description = nullptr;
        ~Prepared();
    };
    std::shared_ptr<Prepared> prepared(const std::string& sql);
    // Prepares (on first use: without parameter types, or with those of the values when the
    // server cannot infer them) and runs; raises EDatabaseError naming shown.
    pg_result* run(Prepared& p, const std::vector<std::optional<std::string>>& values,
                   const std::vector<unsigned>& types, const std::string& shown);
    void describe(Prepared& p, const std::vector<unsigned>& types, const std::string& shown);
    [[noreturn]] void raise(pg_result* r, const std::string& shown);

private:
    pg_result* simple(const std::string& sql, const std::string& shown);
    void command(const std::string& sql) { clearResult(simple(sql, sql)); }
    static void clearResult(pg_result* r);
    bool tryPrepare(Prepared& p, const std::vector<unsigned>& types, std::string& sqlstate, pg_result*& error);
    void installSupport();
    std::string seqName(const std::string& name) const;

    Connection& owner_;
    pg_conn* conn_ = nullptr;
    // Cleared when the schema changes; a statement still running keeps its entry.
    std::map<std::string, std::shared_ptr<Prepared>> prepared_;
    int nextName_ = 0;
    struct Entry {
        std::string schema, name;
        bool callStatement = false, procedure = false;
        std::vector<char> modes;
    };
    std::map<std::string, Entry> routines_; // "SCHEMA.NAME" upper case
    bool routinesChanged_ = false;
    // The session's user and clock as the server's routines read them (settings db.user
    // and db.sysdate), sent when they change; forgotten when a rollback may have undone them.
    void publishSession();
    std::string sentUser_, sentClock_;
    // Savepoints that opened the transaction they stand in.
    std::vector<std::string> openedBy_;
};

// One run of a prepared text: its parameters and the rows of its result.
class PgStatement {
public:
    PgStatement(PgSession& s, const std::string& sql, const std::string* shown);
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    int paramCount() const { return prep_->params; }
    void bind(int index, const rtl::Variant& v);
    bool step();
    void reset();
    int columnCount();
    std::string columnName(int c);
    FieldType columnType(int c, int& size);
    // Texts and dates of the row stay in the result, which the store keeps alive.
    void readRow(RowStore& store, Cell* row);
    rtl::Variant value(int c) const;
    int changes() const { return changes_; }
    int rowsAhead() const; // rows of the result after the current one

private:
    pg_result* meta();

    PgSession& s_;
    std::shared_ptr<PgSession::Prepared> prep_;
    const std::string* shown_;
    std::vector<std::optional<std::string>> values_;
    std::vector<unsigned> types_;
    std::shared_ptr<pg_result> res_;
    std::vector<unsigned> columnTypes_; // of res_
    int row_ = -1;
    int changes_ = 0;
};

// A value as PostgreSQL reads it from text, with the type the server is told when it cannot
// infer one; empty text is null, as on Oracle.
std::optional<std::string> pgText(const rtl::Variant& v, unsigned& type);

} // namespace db::detail
