#pragma once
// Layer-internal: one prepared SQLite statement and the runner of translated statements.
#include "db/connection.h"
#include "db/field.h"
#include "db/rowstore.h"
#include "db/sqltranslate.h"

#include "rtl/variant.h"

#include <functional>
#include <memory>
#include <string>

struct sqlite3_stmt;

namespace db::detail {

struct PreparedStatement;
class PgStatement;

// A statement taken from the connection's cache for one use; given back when finalized.
// shownSql must outlive it (it is the text an error names). The seam between the layer and
// its engines: the same calls run a SQLite statement or a PostgreSQL one.
class Statement {
public:
    Statement();
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(Connection& c, const std::string& sqliteSql, const std::string& shownSql);
    void finalize();
    bool prepared() const { return st_ != nullptr || pg_ != nullptr; }
    sqlite3_stmt* get() const; // SQLite only
    Connection* connection() const { return conn_; }
    int paramCount() const;
    void bind(int index, const rtl::Variant& v);
    bool step(); // true: a row is ready; false: done. Raises EDatabaseError.
    void reset();

    // The result's columns (known once prepared) and the current row.
    int columnCount();
    std::string columnName(int c);
    FieldType columnType(int c, int& size); // Unknown: not a declared column
    void readRow(RowStore& store, Cell* row);
    int rowsAhead() const; // rows known to follow the current one (the server's whole result)
    rtl::Variant value(int c);
    // Rows the run changed; mark is taken before it (SQLite counts the triggers' changes).
    int64_t changeMark() const;
    int changed(int64_t mark) const;

private:
    Connection* conn_ = nullptr;
    std::unique_ptr<PreparedStatement> st_;
    std::unique_ptr<PgStatement> pg_;
    const std::string* shown_ = nullptr;
};

// A bind name the layer fills itself (sqltranslate.h), not one of the query's parameters.
bool isHidden(const std::string& paramName);

// Values of the statement's bind names by index into Translation::params.
using ParamGetter = std::function<rtl::Variant(size_t index)>;
using ParamSetter = std::function<void(size_t index, const rtl::Variant& value)>;

// Runs a Command or Block (Empty and SetRole do nothing); returns the rows changed.
// Callers drain open cursors first (Connection::beginWrite).
int runTranslated(Connection& c, const sql::Translation& tr, const ParamGetter& get, const ParamSetter& set,
                  const std::string& shownSql);

// Rows a finished INSERT, UPDATE or DELETE changed. Writes to a view are done by its
// INSTEAD OF triggers, which SQLite does not count as the statement's own: then the rows
// those triggers changed count. totalBefore: sqlite3_total_changes64 before the step.
int changedRows(Connection& c, int64_t totalBefore);

// Looks routines up on the connection for the translator.
sql::RoutineLookup routineLookup(Connection& c);

} // namespace db::detail
