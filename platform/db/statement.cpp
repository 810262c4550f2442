/*
 * Runs SQL through one handle that hides which engine the connection uses: prepare fills either
 * pg_ or st_, and the later calls go to whichever is set. Values are bound by position, then the
 * rows are stepped and read, and the destructor gives a SQLite statement back to its connection.
 * On top of that, runTranslated carries out a translated statement: plain SQL goes through runSql,
 * while a block runs its steps in order inside a savepoint. Parameter values come in through a
 * getter by index, and a routine's results go out through a setter.
 */
#include "db/statement.h"
#include "db/cells.h"
#include "db/errors.h"
#include "db/pgbackend.h"
#include "db/stmtcache.h"
#include "db/values.h"

#include <sqlite3.h>

namespace db::detail {

Statement::Statement() = default;

Statement::~Statement() { finalize(); }

void Statement::prepare(Connection& c, const std::string& sqliteSql, const std::string& shownSql)
{
    // An earlier statement has to go back to the connection it came from, so this must happen
    // before conn_ is overwritten.
    finalize();
    conn_ = &c;
    shown_ = &shownSql;
    if (PgSession* pg = c.server()) pg_ = std::make_unique<PgStatement>(*pg, sqliteSql, &shownSql);
    else st_ = c.takeStatement(sqliteSql, shownSql);
}

void Statement::finalize()
{
    pg_.reset();
    // conn_ is used only when st_ is set, and prepare sets conn_ first, so a Statement that was
    // never prepared can be finalized too.
    if (st_) conn_->giveStatement(std::move(st_));
}

// Null for a PostgreSQL statement, before prepare, and for a text of only comments; callers in
// this class test for it where a missing statement can reach them.
sqlite3_stmt* Statement::get() const { return st_ ? st_->st : nullptr; }

int Statement::paramCount() const
{
    if (pg_) return pg_->paramCount();
    return get() ? sqlite3_bind_parameter_count(get()) : 0;
}

void Statement::bind(int index, const rtl::Variant& v)
{
    // Checked before the engine is chosen, so both refuse the same texts. It reads shown_, so
    // prepare must have run.
    refuseNul(v, *shown_);
    if (pg_) return pg_->bind(index, v);
    bindVariant(get(), index, v);
}

bool Statement::step()
{
    if (pg_) return pg_->step();
    sqlite3_stmt* st = get();
    if (!st) return false; // only comments
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The reset waits until the error has been raised, then ends the failed run before the
    // exception goes on to the caller.
    try {
        conn_->raise(rc, *shown_);
    } catch (...) {
        sqlite3_reset(st);
        throw;
    }
}

void Statement::reset()
{
    if (pg_) return pg_->reset();
    if (get()) sqlite3_reset(get());
}

int Statement::columnCount()
{
    if (pg_) return pg_->columnCount();
    return get() ? sqlite3_column_count(get()) : 0;
}

std::string Statement::columnName(int c)
{
    if (pg_) return pg_->columnName(c);
    const char* n = sqlite3_column_name(get(), c);
    return n ? n : "";
}

FieldType Statement::columnType(int c, int& size)
{
    if (pg_) return pg_->columnType(c, size);
    // SQLite gives a null declaration for a column that is an expression, so typeFromDecl has to
    // accept null.
    return typeFromDecl(sqlite3_column_decltype(get(), c), size);
}

// Needs a current row, that is, a step that returned true, and a row array with room for
// store.columns() cells.
void Statement::readRow(RowStore& store, Cell* row)
{
    if (pg_) return pg_->readRow(store, row);
    sqlite3_stmt* st = get();
    const int ncols = store.columns();
    // One value object per column: cheaper than a sqlite3_column_* call per read.
    for (int c = 0; c < ncols; ++c) {
        Cell& cell = row[c];
        sqlite3_value* v = sqlite3_column_value(st, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            cell.i = sqlite3_value_int64(v);
            cell.kind = Cell::Int;
            break;
        case SQLITE_FLOAT:
            cell.d = sqlite3_value_double(v);
            cell.kind = Cell::Real;
            break;
        case SQLITE_TEXT: {
            // The text is asked for before its length: the request may convert the value to UTF-8,
            // and the length must be that of the converted bytes.
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            size_t n = size_t(sqlite3_value_bytes(v));
            store.setBytes(cell, std::string_view(p, n), Cell::Text);
            break;
        }
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            size_t n = size_t(sqlite3_value_bytes(v));
            // SQLite returns a null pointer for an empty blob; the view gets a valid address with
            // length 0 instead.
            store.setBytes(cell, std::string_view(p ? p : "", n), Cell::Blob);
            break;
        }
        default:
            cell.i = 0;
            cell.len = 0;
            cell.kind = Cell::Null;
            break;
        }
    }
}

// SQLite produces its rows one step at a time, so nothing is known about those to come and the
// answer is 0.
int Statement::rowsAhead() const { return pg_ ? pg_->rowsAhead() : 0; }

rtl::Variant Statement::value(int c)
{
    if (pg_) return pg_->value(c);
    return columnValue(get(), c);
}

// For SQLite this is the connection's running total, which means little unless taken before the
// first step. The server statement keeps its own count, so its mark is a dummy that changed
// ignores.
int64_t Statement::changeMark() const { return pg_ ? 0 : sqlite3_total_changes64(conn_->raw()); }

int Statement::changed(int64_t mark) const { return pg_ ? pg_->changes() : changedRows(*conn_, mark); }

bool isHidden(const std::string& paramName) { return !paramName.empty() && paramName[0] == sql::kHiddenParam; }

namespace {

// A savepoint around a block: Oracle undoes the whole failed block.
class Savepoint {
public:
    Savepoint(Connection& c, const char* name) : c_(c), name_(name) { c_.exec(std::string("SAVEPOINT ") + name_); }
    ~Savepoint()
    {
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it.
        // Errors are swallowed because an exception leaving a destructor would end the program.
        if (!done_) {
            try {
                c_.exec(std::string("ROLLBACK TO ") + name_);
                c_.exec(std::string("RELEASE ") + name_);
            } catch (...) {}
        }
    }
    void release()
    {
        c_.exec(std::string("RELEASE ") + name_);
        // Set only after RELEASE succeeded; if that throws, the destructor still rolls back.
        done_ = true;
    }

private:
    Connection& c_;
    const char* name_;
    bool done_ = false;
};

int runSql(Connection& c, const std::string& sqliteSql, const ParamGetter& get, const std::vector<std::string>& params,
           const std::string& shown, rtl::Variant* firstValue = nullptr)
{
    Statement st;
    st.prepare(c, sqliteSql, shown);
    int n = st.paramCount();
    for (int i = 1; i <= n; ++i) {
        // Positions past the known names stay unbound, which SQLite reads as null.
        if (size_t(i) > params.size()) break;
        const std::string& name = params[size_t(i - 1)];
        // Bind positions count from 1 and params from 0, so position 1 takes params[0].
        st.bind(i, isHidden(name) ? c.hiddenValue(name) : get(size_t(i - 1)));
    }
    const int64_t before = st.changeMark();
    bool row = st.step();
    // For a lone expression: the first column of the first row is kept, or null without a row, and
    // the count is not wanted.
    if (firstValue) {
        *firstValue = row ? st.value(0) : rtl::Variant();
        return 0;
    }
    while (row) row = st.step();
    // The rows were stepped to the end first, since SQLite sets its change count when the
    // statement completes.
    return st.changed(before);
}

} // namespace

int changedRows(Connection& c, int64_t totalBefore)
{
    // Both counters belong to the connection, so call this before anything else writes on it. If
    // the own count is 0 and the total went from 10 to 13, the result is 3.
    const int own = sqlite3_changes(c.raw());
    return own != 0 ? own : int(sqlite3_total_changes64(c.raw()) - totalBefore);
}

int runTranslated(Connection& c, const sql::Translation& tr, const ParamGetter& get, const ParamSetter& set,
                  const std::string& shownSql)
{
    switch (tr.kind) {
    case sql::StatementKind::Empty:
    case sql::StatementKind::SetRole:
        return 0;
    // A query is still stepped to its last row, so its errors surface, but it reports no changed
    // rows.
    case sql::StatementKind::Query:
        runSql(c, tr.sql, get, tr.params, shownSql);
        return 0;
    case sql::StatementKind::Command:
        return runSql(c, tr.sql, get, tr.params, shownSql);
    case sql::StatementKind::Block:
        break;
    }
    // An exception in a later step unwinds past sp and undoes the earlier ones. If a called
    // routine runs a block of its own, the same name nests, and ROLLBACK TO and RELEASE act on the
    // innermost.
    Savepoint sp(c, "db_block");
    int changes = 0;
    for (const sql::BlockStep& s : tr.steps) {
        if (s.kind == sql::BlockStep::Kind::Sql) {
            changes += runSql(c, s.sql, get, tr.params, shownSql);
            continue;
        }
        if (c.server() && !s.sql.empty()) {
            // The database's own routine; its result row holds the out arguments in order.
            Statement st;
            st.prepare(c, s.sql, shownSql);
            for (int i = 1; i <= st.paramCount() && size_t(i) <= tr.params.size(); ++i) {
                const std::string& name = tr.params[size_t(i - 1)];
                st.bind(i, isHidden(name) ? c.hiddenValue(name) : get(size_t(i - 1)));
            }
            // Only the first row is used: with outParams {2, 0}, column 0 goes to parameter 2 and
            // column 1 to parameter 0. The rows the routine changed are not added to changes.
            if (st.step())
                for (size_t i = 0; i < s.outParams.size() && int(i) < st.columnCount(); ++i)
                    set(size_t(s.outParams[i]), st.value(int(i)));
            while (st.step()) {}
            continue;
        }
        Args args;
        args.reserve(s.args.size());
        for (const sql::BlockArg& a : s.args) {
            if (a.param >= 0) {
                args.push_back(get(size_t(a.param)));
            } else {
                rtl::Variant v;
                // An argument that is not a plain parameter is evaluated by the database as a
                // query of its own.
                runSql(c, a.expr, get, tr.params, shownSql, &v);
                args.push_back(std::move(v));
            }
        }
        // An abort passes untouched, as does a database error that already names its statement,
        // such as one from SQL inside the routine. Other errors are rebuilt to name this block,
        // keeping the code where there is one.
        try {
            c.callProcedure(s.routine, args);
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const EDatabaseError& e) {
            if (!e.statement().empty()) throw;
            throw EDatabaseError(e.message(), shownSql, e.code());
        } catch (const std::exception& e) {
            throw EDatabaseError(e.what(), shownSql);
        }
        // Plain parameters are written back whether or not the procedure changed them; an
        // expression has no place to receive a value.
        for (size_t i = 0; i < s.args.size() && i < args.size(); ++i)
            if (s.args[i].param >= 0) set(size_t(s.args[i].param), args[i]);
    }
    sp.release();
    return changes;
}

sql::RoutineLookup routineLookup(Connection& c)
{
    // The lookup holds the connection by reference and must not outlive it. A name known as both
    // kinds counts as a function.
    return [&c](const std::string& name) {
        if (c.isFunction(name)) return sql::RoutineKind::Function;
        if (c.isProcedure(name)) return sql::RoutineKind::Procedure;
        return sql::RoutineKind::None;
    };
}

} // namespace db::detail
