#pragma once
// Oracle-dialect SQL, as the module writes it, turned into SQLite SQL (schema-qualified
// names as stored in the one database file, see schemamap.h).
// The translator works on tokens (string literals, quoted identifiers and comments are
// respected) and rewrites only the forms it knows; anything Oracle-specific it cannot
// express fails with an EDatabaseError that names the statement.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class TokenType { Ident, QuotedIdent, String, Number, Param, Op, Comment, Space };

struct Token {
    TokenType type;
    std::string_view text;
};

// Text in quotes q, q doubled inside ('it''s', "Nome ""x""") and the way back.
std::string quote(std::string_view s, char q);
std::string unquote(std::string_view quoted);

// Raises EDatabaseError on an unterminated literal, identifier or comment.
std::vector<Token> tokenize(std::string_view sql);

// Distinct bind names (":x", ":1") in order of first appearance, first spelling kept;
// names are matched without regard to case. Malformed text gives what could be read.
std::vector<std::string> paramNames(std::string_view sql);

enum class RoutineKind { None, Function, Procedure };
// Asked with the upper-case dotted name ("VORDA.PKG_VORDA.GET_EMPRESA").
using RoutineLookup = std::function<RoutineKind(const std::string& upperName)>;

enum class StatementKind {
    Empty,   // only comments: runs as nothing
    Query,   // returns rows
    Command, // INSERT, UPDATE, DELETE
    Block,   // BEGIN ... END; calling stored procedures
    SetRole  // SET ROLE ...: accepted, does nothing, its text is never shown
};

struct BlockArg {
    int param = -1;   // index into Translation::params when the argument is a bare bind name
    std::string expr; // otherwise "SELECT <expression>" to evaluate
};

struct BlockStep {
    enum class Kind { Call, Sql } kind = Kind::Call;
    std::string routine; // upper-case dotted procedure name
    std::vector<BlockArg> args;
    std::string sql; // Kind::Sql: one statement; PostgreSQL Kind::Call: the CALL or SELECT of the routine
    std::vector<int> outParams; // PostgreSQL Kind::Call with sql: the bind indexes the routine's result row sets, in order
};

struct Translation {
    StatementKind kind = StatementKind::Empty;
    std::string sql;                      // Query or Command: SQLite text, binds written ?1, ?2 ...
                                          // (PostgreSQL: $1, $2 ...)
    std::vector<std::string> params;      // ?N is params[N-1]
    std::vector<std::string> quotedNames; // contents of the quoted identifiers of the text
    std::vector<int> columnWidths;        // Query: declared text width per result column, 0 unknown
    std::vector<BlockStep> steps;         // Block
    std::string shown;                    // the statement as an error text may show it (redact)
    bool bindTypesMatter = false;         // a bind is an operand of + or -: its type (date or not)
                                          // shaped the text (Dialect::dateBinds)
};

// A stored routine of a server database as the statement names it.
struct ServerRoutine {
    std::string sqlName;         // schema-qualified name to write; empty: a procedure the layer calls itself
    bool callStatement = false;  // a procedure run with CALL (else a function run with SELECT)
    std::vector<char> modes;     // per argument: 'i' in, 'o' out, 'b' in/out (empty: all in)
};

// What a column of a table holds, as far as date arithmetic is concerned.
enum class ColumnKind { Unknown, Date, Other };

// What differs between the engines the translator writes for. The SQLite form is the default.
struct Dialect {
    bool postgres = false;
    // PostgreSQL: the routine behind an upper-case dotted name that the lookup knows.
    std::function<ServerRoutine(const std::string& upperName)> routine;
    // The kind of a column: table as the text names it ("SCHEMA.TABLE" or "TABLE") and the
    // column, both in upper case; Unknown when there is no such table. None: every column is
    // Unknown.
    std::function<ColumnKind(const std::string& upperTable, const std::string& upperColumn)> column;
    // Bind names (upper case) that hold dates; any other bind holds no date.
    std::vector<std::string> dateBinds;
};

// Bind names the layer fills itself (PostgreSQL): SYSDATE, USER and SYS_CONTEXT values of the
// connection. They start with this character, which no bind name of the text can hold.
inline constexpr char kHiddenParam = '\x01';

Translation translate(std::string_view oracleSql, const RoutineLookup& lookup, const Dialect& dialect = {});

// The statement as it may appear in an error text: a role statement is reduced to its first
// words, and whatever follows IDENTIFIED BY is masked.
std::string redact(std::string_view sql);

} // namespace db::sql
