#include "db/statement.h"
#include "db/errors.h"
#include "db/stmtcache.h"
#include "db/values.h"

#include <sqlite3.h>

namespace db::detail {

Statement::Statement() = default;

Statement::~Statement() { finalize(); }

void Statement::prepare(Connection& c, const std::string& sqliteSql, const std::string& shownSql)
{
    finalize();
    conn_ = &c;
    shown_ = &shownSql;
    st_ = c.takeStatement(sqliteSql, shownSql);
}

void Statement::finalize()
{
    if (st_) conn_->giveStatement(std::move(st_));
}

sqlite3_stmt* Statement::get() const { return st_ ? st_->st : nullptr; }

int Statement::paramCount() const { return get() ? sqlite3_bind_parameter_count(get()) : 0; }

void Statement::bind(int index, const rtl::Variant& v) { bindVariant(get(), index, v); }

bool Statement::step()
{
    sqlite3_stmt* st = get();
    if (!st) return false; // only comments
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    try {
        conn_->raise(rc, *shown_);
    } catch (...) {
        sqlite3_reset(st);
        throw;
    }
}

void Statement::reset()
{
    if (get()) sqlite3_reset(get());
}

namespace {

// A savepoint around a block: Oracle undoes the whole failed block.
class Savepoint {
public:
    Savepoint(Connection& c, const char* name) : c_(c), name_(name) { c_.exec(std::string("SAVEPOINT ") + name_); }
    ~Savepoint()
    {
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
        if (size_t(i) > params.size()) break;
        st.bind(i, get(size_t(i - 1)));
    }
    const int64_t before = sqlite3_total_changes64(c.raw());
    bool row = st.step();
    if (firstValue) {
        *firstValue = row ? columnValue(st.get(), 0) : rtl::Variant();
        return 0;
    }
    while (row) row = st.step();
    return changedRows(c, before);
}

} // namespace

int changedRows(Connection& c, int64_t totalBefore)
{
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
    case sql::StatementKind::Query:
        runSql(c, tr.sql, get, tr.params, shownSql);
        return 0;
    case sql::StatementKind::Command:
        return runSql(c, tr.sql, get, tr.params, shownSql);
    case sql::StatementKind::Block:
        break;
    }
    Savepoint sp(c, "db_block");
    int changes = 0;
    for (const sql::BlockStep& s : tr.steps) {
        if (s.kind == sql::BlockStep::Kind::Sql) {
            changes += runSql(c, s.sql, get, tr.params, shownSql);
            continue;
        }
        Args args;
        args.reserve(s.args.size());
        for (const sql::BlockArg& a : s.args) {
            if (a.param >= 0) {
                args.push_back(get(size_t(a.param)));
            } else {
                rtl::Variant v;
                runSql(c, a.expr, get, tr.params, shownSql, &v);
                args.push_back(std::move(v));
            }
        }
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
        for (size_t i = 0; i < s.args.size() && i < args.size(); ++i)
            if (s.args[i].param >= 0) set(size_t(s.args[i].param), args[i]);
    }
    sp.release();
    return changes;
}

sql::RoutineLookup routineLookup(Connection& c)
{
    return [&c](const std::string& name) {
        if (c.isFunction(name)) return sql::RoutineKind::Function;
        if (c.isProcedure(name)) return sql::RoutineKind::Procedure;
        return sql::RoutineKind::None;
    };
}

} // namespace db::detail
