/*
 * Runs queries on a PostgreSQL server through libpq while keeping Oracle habits, such as empty
 * text being null and a failed statement leaving its transaction usable. A PgStatement takes its
 * text from the session's cache of prepared statements, collects bound values as text and, on the
 * first step, has the session prepare, describe and execute it. The whole result is then held in
 * memory and walked row by row. The session also handles transaction control and sequences, and
 * maps stored routines to their server names. After schema changes, exec and execScript drop the
 * cache and reload that map.
 */
#include "db/pgbackend.h"
#include "db/connection.h"
#include "db/errors.h"
#include "db/values.h"

#include "rtl/strings.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace db::detail {

namespace {

// Type oids of the server's catalogue.
enum : Oid {
    // PQftype reports these numbers and the readers below switch on them; a type that is not
    // listed falls to their default branches and is read as text.
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

// The layer's own functions for the Oracle forms the server spells otherwise, and DUAL. Made
// once per database, under an advisory lock so that two workstations do not race.
const char* const kSupport = R"SQL(
CREATE OR REPLACE FUNCTION public.db_text(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_text(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT trim_scale($1)::text $$;
CREATE OR REPLACE FUNCTION public.db_text(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN $1 = trunc($1) AND abs($1) < 1e15 THEN trunc($1)::bigint::text ELSE $1::text END $$;
CREATE OR REPLACE FUNCTION public.db_text(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char($1, 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION public.db_concat(VARIADIC text[]) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(array_to_string($1, ''), '') $$;
CREATE OR REPLACE FUNCTION public.db_to_date(text, text) RETURNS timestamp(0) LANGUAGE sql STABLE
SET TimeZone = 'UTC' AS
$$ SELECT CASE WHEN NULLIF(btrim($1), '') IS NULL THEN NULL
               ELSE to_timestamp($1, upper($2))::timestamp(0) END $$;
CREATE OR REPLACE FUNCTION public.db_to_date(text) RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT CAST(NULLIF(btrim($1), '') AS timestamp(0)) $$;
CREATE OR REPLACE FUNCTION public.db_trunc(timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc('day', $1)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION public.db_trunc(timestamp, text) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc(CASE upper($2) WHEN 'MM' THEN 'month' WHEN 'MONTH' THEN 'month' WHEN 'YYYY' THEN 'year'
                     WHEN 'YEAR' THEN 'year' WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute'
                     ELSE 'day' END, $1)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION public.db_trunc(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT trunc($1) $$;
CREATE OR REPLACE FUNCTION public.db_trunc(numeric, integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT trunc($1, $2) $$;
CREATE OR REPLACE FUNCTION public.db_trunc(double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT trunc($1::numeric) $$;
CREATE OR REPLACE FUNCTION public.db_substr(text, numeric, numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
               WHEN $3 IS NOT NULL AND trunc($3) < 1 THEN NULL
               ELSE NULLIF(substr($1, CASE WHEN trunc($2) = 0 THEN 1
                                           WHEN trunc($2) < 0 THEN length($1) + trunc($2)::int + 1
                                           ELSE trunc($2)::int END,
                                  COALESCE(trunc($3)::int, length($1) + 1)), '') END $$;
CREATE OR REPLACE FUNCTION public.db_substr(numeric, numeric, numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT public.db_substr(public.db_text($1), $2, $3) $$;
CREATE OR REPLACE FUNCTION public.db_to_char(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_to_char(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT public.db_text($1) $$;
CREATE OR REPLACE FUNCTION public.db_to_char(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char($1, 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION public.db_to_char(timestamp, text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char($1, $2) $$;
CREATE OR REPLACE FUNCTION public.db_to_char(numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char($1, $2) $$;
CREATE OR REPLACE FUNCTION public.db_to_char(numeric, text, text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT translate(to_char($1, $2), '.,',
                    substr(substring($3 from '=''(..)'''), 1, 2)) $$;
CREATE OR REPLACE FUNCTION public.db_date_add(timestamp, numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT ($1 + $2 * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION public.db_date_diff(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT trim_scale(EXTRACT(EPOCH FROM $1 - $2) / 86400) $$;
CREATE OR REPLACE FUNCTION public.db_num(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_num(bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_num(integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_num(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION public.db_num(timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS
$$ BEGIN
  RAISE EXCEPTION 'Date arithmetic on a value whose type is not known: ''%'' (write the date as a date column, TRUNC(...) or TO_DATE(...))', $1;
END $$;
DO $$ BEGIN
  IF to_regclass('public.dual') IS NULL THEN
    CREATE VIEW public.dual AS SELECT CAST('X' AS varchar(1)) AS dummy;
  END IF;
END $$;
CREATE OR REPLACE FUNCTION public.db_dual_readonly() RETURNS trigger LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION 'ORA-01031: insufficient privileges'; END $$;
DROP TRIGGER IF EXISTS dual_readonly ON public.dual;
CREATE TRIGGER dual_readonly INSTEAD OF INSERT OR UPDATE OR DELETE ON public.dual
  FOR EACH ROW EXECUTE FUNCTION public.db_dual_readonly();
CREATE OR REPLACE FUNCTION public.db_layer_v4() RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT 1 $$;
)SQL";

std::string upper(const std::string& s) { return rtl::UpperCase(s); }

std::vector<std::string> split(const std::string& s, char sep)
{
    // Starting with one empty part keeps r.back() valid from the first character. An empty text
    // gives one empty part, and "A..B" gives three, the middle one empty.
    std::vector<std::string> r(1);
    for (char c : s)
        if (c == sep) r.emplace_back();
        else r.back() += c;
    return r;
}

std::string quoteIdent(const std::string& s) { return sql::quote(s, '"'); }

// The highest $N of a text outside literals, quoted names and comments.
int countParams(const std::string& sql)
{
    // The result is the highest number, not the count of markers: "a = $2 OR b = $2" gives 2, so
    // the statement is prepared with two parameters and the first stays null.
    int n = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            for (++i; i < sql.size(); ++i)
                if (sql[i] == c) {
                    // A doubled quote stands for a quote inside the literal, so both are passed
                    // over: in 'it''s $1' the literal goes on to the last quote and $1 is not
                    // counted.
                    if (i + 1 < sql.size() && sql[i + 1] == c) ++i;
                    else break;
                }
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (c == '$' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])) &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
            // The condition above also rejects a $ that follows a letter or digit, because there
            // it belongs to an identifier such as tab$1.
            int v = 0;
            size_t k = i + 1;
            while (k < sql.size() && std::isdigit(static_cast<unsigned char>(sql[k]))) v = v * 10 + (sql[k++] - '0');
            n = std::max(n, v);
            // Stay on the last digit, since the loop's own ++i moves past it.
            i = k - 1;
        } else if (c == '$') {
            // a dollar-quoted body: skip to its closing tag
            size_t e = sql.find('$', i + 1);
            if (e == std::string::npos) break;
            // The tag runs from one $ to the next, both included: "$body$", or "$$" when nothing
            // stands between them. The same text must close the body.
            std::string tag = sql.substr(i, e - i + 1);
            bool word = true;
            for (size_t k = 1; k + 1 < tag.size(); ++k)
                if (!std::isalnum(static_cast<unsigned char>(tag[k])) && tag[k] != '_') word = false;
            // Characters that no tag can hold mean this $ opens no quoted body, so the scan goes
            // on with the next character.
            if (!word) continue;
            size_t close = sql.find(tag, e + 1);
            if (close == std::string::npos) break;
            // Land on the last character of the closing tag; a $1 inside a function body is a
            // parameter of that function and not of this statement.
            i = close + tag.size() - 1;
        }
    }
    return n;
}

// Gives the leading keyword in upper case, so "  begin;" gives "BEGIN". A text that opens with a
// comment or a parenthesis gives an empty word and is then treated as an ordinary statement.
std::string firstWord(const std::string& sql)
{
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    size_t e = i;
    while (e < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
    return upper(sql.substr(i, e - i));
}

// Statements the extended protocol would prepare needlessly: transaction control and DDL.
bool utility(const std::string& sql)
{
    static const char* words[] = {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "CREATE", "DROP",
                                  "ALTER", "SET",   "DO",       "GRANT",     "REVOKE",  "TRUNCATE", "CALL",
                                  "LOCK",  "COMMENT", "ANALYZE", "VACUUM", "END", "ABORT", "START"};
    const std::string w = firstWord(sql);
    for (const char* x : words)
        if (w == x) return true;
    return false;
}

// Tells the SQLSTATEs that raise() reports as a record in use, in place of the server's own
// message. A null state, as when the server sent no result, is not one of them.
bool inUse(const char* state)
{
    return state && (!std::strcmp(state, "55P03") || !std::strcmp(state, "40P01") || !std::strcmp(state, "40001"));
}

std::string trimMessage(const char* m)
{
    // The server's text ends in a newline and may start with a severity label; both are removed,
    // so "ERROR:  no such table" followed by a newline becomes "no such table".
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (s.rfind("ERROR:  ", 0) == 0) s.erase(0, 8);
    return s;
}

} // namespace

// The comparison is exact, so the scheme has to be in lower case and at the very start of the
// text.
bool isServerUri(const std::string& path)
{
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

// Gives the text form of a value and sets type to the oid that goes with it. No text means SQL
// NULL. The oid is only used when the server cannot work out a parameter's type from the statement
// itself; see describe().
std::optional<std::string> pgText(const rtl::Variant& v, unsigned& type)
{
    using T = rtl::Variant::Type;
    switch (v.type()) {
    case T::Null:
        type = TextOid;
        return std::nullopt;
    case T::Bool:
        // Sent as an integer 0 or 1, which matches the way boolean columns are read back, as
        // integers.
        type = Int4Oid;
        return std::string(v.toBool() ? "1" : "0");
    case T::Int:
        type = Int8Oid;
        return std::to_string(v.intValue());
    case T::Double: {
        type = NumericOid;
        // The shortest text that reads back the same, without an exponent: a whole number
        // then reads as one also where the server expects an integer.
        const double d = v.doubleValue();
        // These have no digits to write, so the server's own spellings are used.
        if (!std::isfinite(d)) return std::string(std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
        // Without an exponent the largest double takes 309 digits, and the smallest ones need over
        // 320 decimals and a few significant digits, so 400 characters hold every finite value.
        char b[400];
        const auto r = std::to_chars(b, b + sizeof b, d, std::chars_format::fixed);
        return std::string(b, r.ptr);
    }
    case T::String:
        type = TextOid;
        // Oracle does not tell an empty text from null, and readRow reads an empty text back as
        // null too.
        if (v.stringValue().empty()) return std::nullopt;
        return v.stringValue();
    case T::DateTime:
        type = TimestampOid;
        return isoDateTime(v.toDateTime());
    case T::Blob: {
        type = ByteaOid;
        const std::string& s = v.blob();
        // An empty blob is bound as null, as an empty text is.
        if (s.empty()) return std::nullopt;
        static const char hex[] = "0123456789abcdef";
        // The server's hex form for bytea: a backslash and x, then two digits a byte, the high
        // half first. The bytes 0A FF become \x0aff.
        std::string r = "\\x";
        r.reserve(2 + s.size() * 2);
        for (unsigned char c : s) {
            r += hex[c >> 4];
            r += hex[c & 15];
        }
        return r;
    }
    }
    // Type 0 leaves the choice of type to the server.
    type = 0;
    return std::nullopt;
}

namespace {

// Host, port and database of a connection string, for messages: the string itself may carry a
// password (in the user part or as a parameter), so it is never shown.
std::string whereItPoints(const std::string& uri)
{
    // The parsed list belongs to this function. The values are copied into strings before
    // PQconninfoFree releases it.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), nullptr);
    if (!options) return "(the database server address could not be read)";
    std::string host, port, dbname;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const std::string_view k = o->keyword;
        // The host may be given by name or by address; the first of the two found in the list is
        // the one shown.
        if ((k == "host" || k == "hostaddr") && host.empty()) host = o->val;
        else if (k == "port") port = o->val;
        else if (k == "dbname") dbname = o->val;
    }
    PQconninfoFree(options);
    return "postgresql://" + (host.empty() ? std::string("localhost") : host) + (port.empty() ? "" : ":" + port) +
           "/" + dbname;
}

} // namespace

// The description may never have been fetched; PQclear accepts a null pointer.
PgSession::Prepared::~Prepared() { PQclear(description); }

// Connects, sets up the session, installs the support functions when the database lacks them and
// loads the routine map. The user setting starts as a marker no real name is expected to equal, so
// the first run sends it.
PgSession::PgSession(Connection& owner, const std::string& uri) : owner_(owner), sentUser_("\x01")
{
    conn_ = PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message lives in the connection object and has to be copied before PQfinish.
        std::string msg = trimMessage(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw EConnectError(msg, whereItPoints(uri));
    }
    try {
        // Unqualified names are looked up in public first, where the support functions and DUAL
        // live, and then in the application's schemas in their given order.
        std::string path = "public";
        for (const std::string& s : Connection::schemaNames()) path += ", " + s;
        // The text readers below depend on these settings: dates must arrive as year-month-day,
        // and numbers with a point.
        command("SET client_min_messages = warning; SET client_encoding = 'UTF8'; SET datestyle = 'ISO, YMD'; "
                "SET lc_numeric = 'C'; SET search_path = " + path);
        // In milliseconds: a statement waits up to five seconds for a locked row before it fails.
        setLockTimeout(5000);
        installSupport();
        loadRoutines();
        // loadRoutines sets this flag at every load; the first load is not a change.
        routinesChanged_ = false;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection
        // has to be closed here.
        prepared_.clear();
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgSession::~PgSession()
{
    prepared_.clear();
    if (conn_) PQfinish(conn_);
}

std::string PgSession::databaseName() const { return PQdb(conn_) ? PQdb(conn_) : ""; }

void PgSession::clearResult(pg_result* r) { PQclear(r); }

// Looks for the marker function, which the script creates last. A database that already has the
// marker is left as it is, so a changed kSupport reaches it only when the marker is renamed, in
// the script and in both checks here.
void PgSession::installSupport()
{
    rtl::Variant have = selectValue("SELECT to_regprocedure('public.db_layer_v4()') IS NOT NULL", {});
    // The server's boolean arrives as an integer variant, hence the test for Int.
    if (have.type() == rtl::Variant::Type::Int && have.intValue()) return;
    command("BEGIN");
    try {
        // This lock belongs to the transaction and is freed when it ends, by commit or by
        // rollback.
        command("SELECT pg_advisory_xact_lock(7402511)");
        // Another workstation may have finished the installation while this one waited for the
        // lock, so the check is made again.
        have = selectValue("SELECT to_regprocedure('public.db_layer_v4()') IS NOT NULL", {});
        if (!(have.type() == rtl::Variant::Type::Int && have.intValue())) command(kSupport);
        command("COMMIT");
    } catch (...) {
        // Sent directly, ignoring the outcome, so that a failing rollback cannot replace the first
        // error.
        PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

// Turns a failed result into an exception and never returns. It takes over r and clears it, so
// callers must not touch it afterwards. With a null r the message comes from the connection.
void PgSession::raise(pg_result* r, const std::string& shown)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::string msg = trimMessage(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
    if (r) {
        // The primary message is the bare sentence, without the severity, detail and position
        // lines of the full text.
        if (const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) msg = primary;
    }
    // Must come before PQclear, because state points into the result.
    const bool busy = inUse(state);
    PQclear(r);
    sentUser_ = sentClock_ = "\x01"; // a rollback may have undone them
    if (PQstatus(conn_) != CONNECTION_OK) msg = "Connection to the database server lost: " + msg;
    throw EDatabaseError(busy ? std::string(kRegistroEmUso) : msg, shown);
}

// Runs a text without parameters. On success the result belongs to the caller, who has to clear
// it; on failure raise() has cleared it already.
pg_result* PgSession::simple(const std::string& sql, const std::string& shown)
{
    pg_result* r = PQexec(conn_, sql.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) raise(r, shown);
    return r;
}

// A transaction that has failed but is not yet rolled back also counts, so that the ROLLBACK is
// still sent.
bool PgSession::inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

void PgSession::setLockTimeout(int milliseconds)
{
    // At least 1, because the server takes 0 as no limit at all and would wait for ever.
    command("SET lock_timeout = " + std::to_string(std::max(milliseconds, 1)));
}

// Transaction control is handled first, then other utility statements go out as plain text, and
// everything else is prepared, bound and stepped to the end. Returns the number of rows changed, 0
// for the first two kinds.
int PgSession::exec(const std::string& sqlText, const std::vector<rtl::Variant>& args, const std::string& shown)
{
    const std::string w = firstWord(sqlText);
    // SQLite's forms of transaction control that the layer and the host stand-in use.
    if (w == "BEGIN" && args.empty()) {
        command("BEGIN");
        return 0;
    }
    if (w == "SAVEPOINT" && args.empty()) {
        // Skips the nine letters of the keyword. Names are kept in upper case, so a later RELEASE
        // or ROLLBACK TO matches in any case.
        const std::string name = upper(rtl::Trim(rtl::Trim(sqlText).substr(9)));
        // The server accepts a savepoint only inside a transaction. One is opened here, and the
        // name is remembered as its owner. Example: SAVEPOINT a sends BEGIN and keeps "A"; a
        // nested SAVEPOINT b is only passed on; RELEASE a later sends COMMIT.
        if (!inTransaction()) {
            command("BEGIN");
            openedBy_.push_back(name);
        }
        command(sqlText);
        return 0;
    }
    if ((w == "RELEASE" || w == "ROLLBACK") && args.empty()) {
        std::string rest = upper(rtl::Trim(sqlText.substr(w.size())));
        // A rollback to a savepoint counts as well: settings published after that savepoint are
        // undone, so the next run must send them again.
        if (w == "ROLLBACK") sentUser_ = sentClock_ = "\x01";
        if (w == "ROLLBACK" && rest.rfind("TO", 0) != 0) {
            // A full rollback ends the transaction whichever savepoint opened it, so no name may
            // stay behind to match a later RELEASE.
            openedBy_.clear();
            if (inTransaction()) command("ROLLBACK");
            return 0;
        }
        // Reduces "TO SAVEPOINT A", "TO A" and "SAVEPOINT A" alike to the name "A".
        if (w == "ROLLBACK") rest = rtl::Trim(rest.substr(2));
        if (rest.rfind("SAVEPOINT ", 0) == 0) rest = rtl::Trim(rest.substr(10));
        // Only the innermost remembered name is compared. A savepoint set within a running
        // transaction was never remembered and goes to the server as it stands.
        const bool opened = !openedBy_.empty() && openedBy_.back() == rest;
        if (!inTransaction()) { // already ended by a rollback of the whole
            // Completes the pair after a ROLLBACK TO that ended the whole transaction: the name is
            // dropped and nothing is sent.
            if (opened) openedBy_.pop_back();
            return 0;
        }
        if (opened && w == "RELEASE") {
            // Releasing the savepoint that opened the transaction is the end of the outermost unit
            // of work, so its changes are committed.
            openedBy_.pop_back();
            command("COMMIT");
            return 0;
        }
        if (opened && w == "ROLLBACK") {
            // Nothing came before this savepoint in the transaction, so undoing everything has the
            // same effect. The name stays in openedBy_ for the RELEASE that is expected next.
            command("ROLLBACK");
            return 0; // the RELEASE that follows finds no transaction
        }
        command(sqlText);
        return 0;
    }
    if (w == "COMMIT" || w == "END") {
        openedBy_.clear();
        // Without an open transaction there is nothing to commit, and the request quietly
        // succeeds.
        if (inTransaction()) command("COMMIT");
        return 0;
    }
    if (utility(sqlText) && args.empty()) {
        pg_result* r = PQexec(conn_, sqlText.c_str());
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) raise(r, shown);
        PQclear(r);
        if (w == "CREATE" || w == "DROP" || w == "ALTER") {
            // Prepared texts and their column descriptions may no longer fit the changed schema,
            // and routines may have come or gone.
            forgetPrepared();
            loadRoutines();
        }
        return 0;
    }
    // The statement keeps only the address of the shown text, so that string has to outlive it.
    PgStatement st(*this, sqlText, &shown);
    for (size_t i = 0; i < args.size(); ++i) st.bind(int(i + 1), args[i]);
    while (st.step()) {}
    return st.changes();
}

// Gives the first column of the first row. No row at all gives Null, the same as a null value
// does.
rtl::Variant PgSession::selectValue(const std::string& sqlText, const std::vector<rtl::Variant>& args)
{
    PgStatement st(*this, sqlText, &sqlText);
    for (size_t i = 0; i < args.size(); ++i) st.bind(int(i + 1), args[i]);
    if (!st.step()) return {};
    return st.value(0);
}

// Sends the whole script in one call, so the server runs its statements as one transaction unless
// the script has transaction control of its own. Any script may change the schema, so the caches
// are renewed whatever it holds.
void PgSession::execScript(const std::string& script)
{
    pg_result* r = PQexec(conn_, script.c_str());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) raise(r, {});
    PQclear(r);
    forgetPrepared();
    loadRoutines();
}

// After a change of the schema the texts are prepared anew; the server forgets the old ones
// (those a running statement still holds go with the session).
void PgSession::forgetPrepared()
{
    std::string forget;
    // The entry is bound by reference, so a count of 1 means the cache alone holds it. A statement
    // still using an entry keeps it, and its name on the server, after the map is cleared.
    for (const auto& [text, p] : prepared_)
        if (p->ready && p.use_count() == 1) forget += "DEALLOCATE " + p->name + ";";
    prepared_.clear();
    // A failed transaction accepts nothing but its rollback, so the DEALLOCATE commands are not
    // sent then.
    if (!forget.empty() && PQtransactionStatus(conn_) != PQTRANS_INERROR) PQclear(PQexec(conn_, forget.c_str()));
}

// The server folds unquoted names to lower case, so the names are stored and looked up that way.
std::string PgSession::seqName(const std::string& name) const { return rtl::LowerCase(rtl::Trim(name)); }

void PgSession::createSequence(const std::string& dottedName, int64_t startWith, int64_t incrementBy)
{
    // Refused here, before anything is sent to the server.
    if (incrementBy == 0) throw EDatabaseError("A sequence cannot increment by 0", dottedName);
    const std::string key = upper(rtl::Trim(dottedName));
    if (sequenceExists(dottedName)) throw EDatabaseError("Sequence " + key + " cannot be created: it exists");
    // Each part is quoted on its own, so App.Seq_Order is taken as the sequence seq_order of the
    // schema app and not as one name with a dot in it.
    std::string qualified;
    for (const std::string& part : split(seqName(dottedName), '.'))
        qualified += (qualified.empty() ? "" : ".") + quoteIdent(part);
    // A descending sequence gets an explicit lower bound, one above the smallest 64-bit integer.
    command("CREATE SEQUENCE " + qualified + " START WITH " + std::to_string(startWith) + " INCREMENT BY " +
            std::to_string(incrementBy) + (incrementBy < 0 ? " MINVALUE " + std::to_string(INT64_MIN + 1) : ""));
}

bool PgSession::sequenceExists(const std::string& dottedName)
{
    // to_regclass gives null for an unknown name instead of an error, so the check does not fail a
    // statement.
    rtl::Variant v = selectValue("SELECT to_regclass($1) IS NOT NULL", {rtl::Variant(seqName(dottedName))});
    return v.type() == rtl::Variant::Type::Int && v.intValue();
}

int64_t PgSession::nextVal(const std::string& name)
{
    // Checked first so that a missing sequence is reported in a message of the layer's own.
    if (!sequenceExists(name)) throw EDatabaseError("Sequence " + upper(rtl::Trim(name)) + " does not exist");
    return selectValue("SELECT nextval($1)", {rtl::Variant(seqName(name))}).toInt64();
}

int64_t PgSession::currVal(const std::string& name)
{
    if (!sequenceExists(name)) throw EDatabaseError("Sequence " + upper(rtl::Trim(name)) + " does not exist");
    // The server refuses currval until nextval has been used on the sequence in this session; the
    // failure is reported in Oracle's terms.
    try {
        return selectValue("SELECT currval($1)", {rtl::Variant(seqName(name))}).toInt64();
    } catch (const EDatabaseError&) {
        throw EDatabaseError("Sequence " + upper(rtl::Trim(name)) + ".CURRVAL is not yet defined in this session");
    }
}

// Rebuilds the map from upper-case SCHEMA.NAME to the routine. The system schemas and the layer's
// own db_ functions are left out. Routines that share a name share one entry, and the row read
// last stays in it.
void PgSession::loadRoutines()
{
    routines_.clear();
    pg_result* r = simple("SELECT n.nspname, p.proname, p.prokind, p.prorettype = 'void'::regtype, "
                          "COALESCE(array_to_string(p.proargmodes, ''), '') "
                          "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                          "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
                          "AND p.proname NOT LIKE 'db\\_%'",
                          "routines");
    for (int i = 0; i < PQntuples(r); ++i) {
        Entry e;
        e.schema = PQgetvalue(r, i, 0);
        e.name = PQgetvalue(r, i, 1);
        const char kind = PQgetvalue(r, i, 2)[0];
        const bool isVoid = PQgetvalue(r, i, 3)[0] == 't';
        e.callStatement = kind == 'p';
        // A function that returns void is used as a procedure too, but it cannot be run with CALL;
        // callStatement keeps the two apart.
        e.procedure = kind == 'p' || isVoid;
        // One letter for each argument. The server stores no modes when all arguments are inputs,
        // so an empty list means just that.
        for (const char* m = PQgetvalue(r, i, 4); *m; ++m) e.modes.push_back(*m);
        // Aggregates and window functions are not called as routines.
        if (kind != 'f' && kind != 'p') continue;
        routines_[upper(e.schema + "." + e.name)] = std::move(e);
    }
    PQclear(r);
    routinesChanged_ = true;
}

namespace {

// Oracle names of a routine of the database: SCHEMA.NAME as it stands; SCHEMA.PACKAGE.NAME
// as the routine PACKAGE__NAME of the schema, or NAME of a schema named after the package.
std::vector<std::string> candidates(const std::string& key)
{
    // The order sets the preference. APP.PKG.RUN is tried as it stands, then as APP.PKG__RUN, then
    // as PKG.RUN; a name of two parts is tried only as given.
    std::vector<std::string> parts = split(key, '.');
    std::vector<std::string> r{key};
    if (parts.size() == 3) {
        r.push_back(parts[0] + "." + parts[1] + "__" + parts[2]);
        r.push_back(parts[1] + "." + parts[2]);
    }
    return r;
}

} // namespace

// Expects the name in upper case, as the keys of the map are; an unknown name gives None where
// routine() raises an error.
sql::RoutineKind PgSession::routineKind(const std::string& upperName) const
{
    for (const std::string& k : candidates(upperName)) {
        auto it = routines_.find(k);
        if (it != routines_.end()) return it->second.procedure ? sql::RoutineKind::Procedure : sql::RoutineKind::Function;
    }
    return sql::RoutineKind::None;
}

sql::ServerRoutine PgSession::routine(const std::string& upperName) const
{
    for (const std::string& k : candidates(upperName)) {
        auto it = routines_.find(k);
        if (it == routines_.end()) continue;
        sql::ServerRoutine r;
        r.sqlName = quoteIdent(it->second.schema) + "." + quoteIdent(it->second.name);
        // A void function is read as a row source, with "* FROM" before its name, while a real
        // procedure keeps the bare name for CALL.
        if (it->second.procedure && !it->second.callStatement) r.sqlName = "* FROM " + r.sqlName;
        r.callStatement = it->second.callStatement;
        r.modes = it->second.modes;
        return r;
    }
    throw EDatabaseError("Unknown stored routine " + upperName);
}

// Finds or creates the cache entry for exactly this text. Nothing is sent to the server for a new
// entry; describe() prepares it when it is first needed.
std::shared_ptr<PgSession::Prepared> PgSession::prepared(const std::string& sqlText)
{
    auto it = prepared_.find(sqlText);
    if (it != prepared_.end()) return it->second;
    // A run of one-off texts: the server forgets those no statement is running.
    if (prepared_.size() >= 512 && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        std::string forget;
        for (auto i = prepared_.begin(); i != prepared_.end();) {
            // A count above 1 means that some statement still holds the entry. Removing its
            // server-side name would break that statement's next run.
            if (i->second.use_count() > 1) {
                ++i;
                continue;
            }
            if (i->second->ready) forget += "DEALLOCATE " + i->second->name + ";";
            i = prepared_.erase(i);
        }
        // All the DEALLOCATE commands go in one message, to save a round trip for each.
        if (!forget.empty()) PQclear(PQexec(conn_, forget.c_str()));
    }
    auto p = std::make_shared<Prepared>();
    p->text = sqlText;
    p->params = countParams(sqlText);
    prepared_.emplace(sqlText, p);
    return p;
}

// Prepares the text under a new name. With no types given the server works out the parameters by
// itself. On failure the error result passes to the caller, who has to clear it or raise it.
bool PgSession::tryPrepare(Prepared& p, const std::vector<unsigned>& types, std::string& sqlstate, pg_result*& error)
{
    // The number also moves on after a failure, so a second attempt never meets a name already
    // used.
    const std::string name = "db_s" + std::to_string(++nextName_);
    pg_result* r = PQprepare(conn_, name.c_str(), p.text.c_str(), p.params, types.empty() ? nullptr : types.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        sqlstate = s ? s : "";
        error = r;
        return false;
    }
    PQclear(r);
    p.name = name;
    p.ready = true;
    return true;
}

// Makes sure that the text is prepared and its columns are known. Both are done once for each
// cache entry, so later runs of the same text skip these round trips.
void PgSession::describe(Prepared& p, const std::vector<unsigned>& types, const std::string& shown)
{
    if (!p.ready) {
        std::string state;
        pg_result* err = nullptr;
        // A failed prepare would abort the open transaction. The savepoint confines it, so the
        // second attempt and the caller's earlier work can go on.
        const bool guard = inTransaction();
        if (guard) command("SAVEPOINT db_prepare");
        bool ok = tryPrepare(p, {}, state, err);
        // A bind whose type the text does not tell ($1 IS NULL, a select-list bind): the
        // values' own types.
        if (!ok && (state == "42P18" || state == "42P08" || state == "42725" || state == "42883" || state == "42804") && !types.empty()) {
            // The first failure left the transaction aborted; going back to the savepoint makes it
            // usable for the retry.
            if (guard) command("ROLLBACK TO SAVEPOINT db_prepare");
            PQclear(err);
            err = nullptr;
            ok = tryPrepare(p, types, state, err);
        }
        if (!ok) {
            // Done before raise(), which does not return; otherwise the savepoint would stay and
            // the transaction would remain aborted.
            if (guard) {
                command("ROLLBACK TO SAVEPOINT db_prepare");
                command("RELEASE SAVEPOINT db_prepare");
            }
            raise(err, shown);
        }
        if (guard) command("RELEASE SAVEPOINT db_prepare");
    }
    if (!p.description) {
        pg_result* d = PQdescribePrepared(conn_, p.name.c_str());
        if (PQresultStatus(d) != PGRES_COMMAND_OK) raise(d, shown);
        // Owned by the entry from here on and cleared with it. It lets meta() answer questions
        // about columns without running the statement.
        p.description = d;
    }
}

// Puts the user name and the layer's clock into session settings of the server, where SQL can read
// them. An empty clock text means that no server clock is set.
void PgSession::publishSession()
{
    const std::string& user = owner_.session().userName;
    const std::string clock = owner_.hasServerClock() ? isoDateTime(owner_.serverNow()) : std::string();
    // Most runs change neither value, and the comparison saves them a round trip.
    if (user == sentUser_ && clock == sentClock_) return;
    const char* v[] = {user.c_str(), clock.c_str()};
    pg_result* r = PQexecParams(conn_, "SELECT set_config('db.user', $1, false), set_config('db.sysdate', $2, false)", 2,
                                nullptr, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) raise(r, "session settings");
    PQclear(r);
    // Remembered only after the server has accepted both; after a failure raise() has reset them,
    // so they are sent again.
    sentUser_ = user;
    sentClock_ = clock;
}

// Executes a prepared statement and returns its result, which the caller has to clear. Outside a
// transaction it is a single call; inside one the statement is shielded by a savepoint. Failures
// are raised after the transaction has been made usable again.
pg_result* PgSession::run(Prepared& p, const std::vector<std::optional<std::string>>& values,
                          const std::vector<unsigned>& types, const std::string& shown)
{
    publishSession();
    describe(p, types, shown);
    // Null pointers stand for SQL NULL, so parameters without a value are sent as null. The other
    // pointers lead into values, which must stay unchanged until the statement has been sent.
    std::vector<const char*> v(size_t(p.params), nullptr);
    for (size_t i = 0; i < v.size() && i < values.size(); ++i)
        if (values[i]) v[i] = values[i]->c_str();
    if (!inTransaction()) {
        pg_result* r = PQexecPrepared(conn_, p.name.c_str(), p.params, v.data(), nullptr, nullptr, 0);
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) raise(r, shown);
        return r;
    }
    // Inside a transaction a failed statement would doom the whole of it; Oracle undoes only
    // the statement. The statement goes between a savepoint and its release, the three in
    // one round trip.
    if (PQenterPipelineMode(conn_) != 1) raise(nullptr, shown);
    const bool sent =
        PQsendQueryParams(conn_, "SAVEPOINT db_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQsendQueryPrepared(conn_, p.name.c_str(), p.params, v.data(), nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn_, "RELEASE SAVEPOINT db_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    const std::string sendError = sent ? std::string() : trimMessage(PQerrorMessage(conn_));
    // Marks the end of the batch and sends it off. After an error the server skips the remaining
    // queries up to this mark.
    const bool synced = PQpipelineSync(conn_) == 1;
    pg_result* result = nullptr;
    pg_result* failure = nullptr;
    // Counts the queries already finished: 0 while reading the savepoint, 1 for the statement
    // itself, 2 for the release.
    int query = 0;
    for (;;) {
        pg_result* r = PQgetResult(conn_);
        if (!r) {
            // Three queries end with a null result each; without the sync nothing more comes.
            if (PQstatus(conn_) != CONNECTION_OK || !synced || query >= 3) break;
            ++query;
            continue;
        }
        const auto st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        // The first failure is the real one; the queries after it only report that they were
        // skipped, and those results are cleared. Of the successful results only the statement's
        // own is kept.
        if (st == PGRES_FATAL_ERROR && !failure) failure = r;
        else if (query == 1 && !result && !failure) result = r;
        else PQclear(r);
    }
    // Leaving pipeline mode requires that every result has been read, which the loop has done on a
    // working connection.
    PQexitPipelineMode(conn_);
    // A send that failed on the client's side may leave no error result, so the text saved right
    // after sending is used.
    if (!sent && !failure) {
        PQclear(result);
        throw EDatabaseError("The statement could not be sent to the database server: " + sendError, shown);
    }
    if (failure) {
        // The statement may have succeeded and the release failed; its result must not leak then.
        PQclear(result);
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            // Undoes the failed statement alone, so the work done earlier in the transaction
            // survives. The outcomes are ignored, since the first failure is the one to report.
            PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT db_statement"));
            PQclear(PQexec(conn_, "RELEASE SAVEPOINT db_statement"));
        }
        raise(failure, shown);
    }
    // Neither a result nor an error arrived, as can happen when the connection breaks; the
    // connection's message explains it.
    if (!result) raise(nullptr, shown);
    return result;
}

// ---- statements

PgStatement::PgStatement(PgSession& s, const std::string& sqlText, const std::string* shown)
    : s_(s), prep_(s.prepared(sqlText)), shown_(shown)
{
    // One slot for each parameter, all null at first, with type 0 so that the server infers the
    // type of those never bound.
    values_.resize(size_t(prep_->params));
    types_.assign(size_t(prep_->params), 0);
}

PgStatement::~PgStatement() = default;

// Positions start at 1, as in $1. One the text does not use is ignored. A new value has no effect
// on a result already fetched; it counts from the first step after reset().
void PgStatement::bind(int index, const rtl::Variant& v)
{
    if (index < 1 || index > prep_->params) return;
    unsigned type = 0;
    values_[size_t(index - 1)] = pgText(v, type);
    types_[size_t(index - 1)] = type;
}

bool PgStatement::step()
{
    if (!res_) {
        // The result is shared with PQclear as its deleter, because row stores may keep it after
        // this statement is reset or gone.
        res_.reset(s_.run(*prep_, values_, types_, *shown_), PQclear);
        row_ = -1;
        columnTypes_.resize(size_t(PQnfields(res_.get())));
        // Taken once for each result, so readRow need not ask again for each row.
        for (size_t c = 0; c < columnTypes_.size(); ++c) columnTypes_[c] = PQftype(res_.get(), int(c));
        const char* n = PQcmdTuples(res_.get());
        // The count comes as text and is empty for statements that have none, which gives 0.
        changes_ = n && *n ? std::atoi(n) : 0;
    }
    if (row_ + 1 < PQntuples(res_.get())) {
        ++row_;
        return true;
    }
    // Resting just past the last row makes further steps return false and leaves value() without a
    // row.
    row_ = PQntuples(res_.get());
    return false;
}

// With 10 rows and row_ at 3 there are 6 ahead, and before the first step over a fetched result
// all 10. Past the end the sum is -1, so it is held at 0.
int PgStatement::rowsAhead() const { return res_ ? std::max(0, PQntuples(res_.get()) - row_ - 1) : 0; }

// Drops the result but keeps the bound values, so the next step runs the statement again with
// them.
void PgStatement::reset()
{
    res_.reset();
    row_ = -1;
}

// Before the first step the columns come from the prepared statement's description, so they can be
// asked for without executing anything. The pointer belongs to the result or to the cache entry
// and must not be cleared by callers.
pg_result* PgStatement::meta()
{
    if (res_) return res_.get();
    s_.describe(*prep_, types_, *shown_);
    return prep_->description;
}

int PgStatement::columnCount() { return PQnfields(meta()); }

std::string PgStatement::columnName(int c) { return PQfname(meta(), c); }

FieldType PgStatement::columnType(int c, int& size)
{
    pg_result* m = meta();
    size = 0;
    const int mod = PQfmod(m, c);
    // An expression (or a column of a UNION) has no column behind it: numbers read as on
    // SQLite, as floating point; a text of no declared width is read from its values (a date
    // in text, a width an RPAD declares); dates, blobs and texts of a width keep their types.
    if (PQftable(m, c) == 0) {
        switch (PQftype(m, c)) {
        case DateOid:
        case TimestampOid:
        case TimestamptzOid:
            return FieldType::DateTime;
        case ByteaOid:
            return FieldType::Blob;
        case BpcharOid:
        case VarcharOid:
            // The server's modifier for these types is the declared width plus 4, and -1 without a
            // width. So varchar(20) arrives as 24 and gives 20, while anything up to 4 tells no
            // width.
            if (mod <= 4) return FieldType::Unknown;
            size = mod - 4;
            return FieldType::String;
        case BoolOid:
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case Float4Oid:
        case Float8Oid:
        case NumericOid:
            return FieldType::Float;
        default:
            return FieldType::Unknown;
        }
    }
    switch (PQftype(m, c)) {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return FieldType::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return FieldType::Float;
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        return FieldType::DateTime;
    case ByteaOid:
        return FieldType::Blob;
    case BpcharOid:
    case VarcharOid:
        // A real column stays String even without a declared width; its size is then 0, meaning
        // unknown.
        size = mod > 4 ? mod - 4 : 0;
        return FieldType::String;
    case TextOid:
        return FieldType::Memo;
    default:
        return FieldType::String;
    }
}

namespace {

// A date as the layer keeps it: "yyyy-mm-dd hh:nn:ss".
std::string_view dateText(const char* p, size_t n, Oid type, std::string& buf)
{
    // A plain date such as 2024-03-05 gets a midnight time, built in buf. The view returned then
    // points into buf and holds only until buf is next changed.
    if (type == DateOid && n == 10) {
        buf.assign(p, n);
        buf += " 00:00:00";
        return buf;
    }
    // Cutting at 19 characters drops fractions of a second and a zone suffix: 2024-03-05
    // 14:30:15.25 gives 2024-03-05 14:30:15. The view points into the caller's text, which saves a
    // copy.
    return std::string_view(p, std::min<size_t>(n, 19));
}

// The server writes numbers plainly; anything from_chars leaves is read as the C library
// reads it.
int64_t integerText(const char* p, size_t n)
{
    int64_t v = 0;
    // The fallback reads up to the terminating zero, which libpq puts after every value.
    if (std::from_chars(p, p + n, v).ec != std::errc()) v = std::strtoll(p, nullptr, 10);
    return v;
}

double realText(const char* p, size_t n)
{
    double d = 0;
    const auto r = std::from_chars(p, p + n, d);
    // A value read only in part also goes to the fallback, so no trailing characters are silently
    // left out.
    if (r.ec != std::errc() || r.ptr != p + n) d = std::strtod(p, nullptr);
    return d;
}

// A numeric: whole values as integers, as SQLite keeps them (12.00 too); NaN and Infinity as
// reals.
void numericCell(const char* p, size_t n, Cell& cell)
{
    // Up to 18 characters without a point always fit a 64-bit integer and are read exactly. The
    // letters searched for catch NaN and Infinity.
    if (n < 19 && !std::strpbrk(p, ".NI")) {
        cell.i = integerText(p, n);
        cell.kind = Cell::Int;
        return;
    }
    cell.d = realText(p, n);
    // The order matters: converting a value that is not finite or too large to an integer is
    // undefined. Below 9e15 a double holds whole numbers exactly, so 12.00 becomes the integer 12
    // while 12.50 stays real.
    if (std::isfinite(cell.d) && std::abs(cell.d) < 9e15 && cell.d == double(int64_t(cell.d))) {
        cell.i = int64_t(cell.d);
        cell.kind = Cell::Int;
    } else {
        cell.kind = Cell::Real;
    }
}

void nullCell(Cell& cell)
{
    // Clears the number and the length as well, since the cell may still hold those of an earlier
    // row.
    cell.i = 0;
    cell.len = 0;
    cell.kind = Cell::Null;
}

} // namespace

// Fills one cell for each column of the current row. Text cells point straight into the result
// instead of copying it, so the store has to hold the result for as long as its rows are in use.
// Call it only after step() has returned true.
void PgStatement::readRow(RowStore& store, Cell* row)
{
    pg_result* res = res_.get();
    // One hold on the result is enough for all the rows read from it into the same store.
    if (!store.keeps(res)) store.keepAlive(res_);
    const int n = int(columnTypes_.size());
    std::string buf;
    for (int c = 0; c < n; ++c) {
        Cell& cell = row[c];
        if (PQgetisnull(res, row_, c)) {
            nullCell(cell);
            continue;
        }
        const char* p = PQgetvalue(res, row_, c);
        const size_t len = size_t(PQgetlength(res, row_, c));
        const Oid type = columnTypes_[size_t(c)];
        switch (type) {
        case BoolOid:
            cell.i = p[0] == 't';
            cell.kind = Cell::Int;
            break;
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid:
            cell.i = integerText(p, len);
            cell.kind = Cell::Int;
            break;
        case Float4Oid:
        case Float8Oid:
            cell.d = realText(p, len);
            cell.kind = Cell::Real;
            break;
        case NumericOid:
            numericCell(p, len, cell);
            break;
        case DateOid:
        case TimestampOid:
        case TimestamptzOid: {
            const std::string_view d = dateText(p, len, type, buf);
            // A different address means that the text was built in buf, which is reused for the
            // next column; the store has to take the bytes in.
            if (d.data() != p) {
                store.setBytes(cell, d, Cell::Text);
                break;
            }
            cell.p = p;
            cell.len = uint32_t(d.size());
            cell.kind = Cell::Text;
            break;
        }
        case ByteaOid: {
            size_t out = 0;
            // libpq allocates the decoded bytes and they are freed a few lines below, so the cell
            // cannot point at them as text cells point into the result.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &out);
            store.setBytes(cell, std::string_view(reinterpret_cast<const char*>(bytes), out), Cell::Blob);
            PQfreemem(bytes);
            // An empty blob reads as null, in line with the way pgText binds one.
            if (out == 0) nullCell(cell);
            break;
        }
        default:
            if (len == 0) { // Oracle: an empty text is null
                nullCell(cell);
            } else {
                cell.p = p;
                cell.len = uint32_t(len);
                cell.kind = Cell::Text;
            }
            break;
        }
    }
}

// Reads one column of the current row as a variant that does not depend on the result afterwards.
// Before the first step, past the last row or beyond the last column it gives Null.
rtl::Variant PgStatement::value(int c) const
{
    pg_result* res = res_.get();
    if (!res || row_ < 0 || row_ >= PQntuples(res) || c >= PQnfields(res) || PQgetisnull(res, row_, c)) return {};
    const char* p = PQgetvalue(res, row_, c);
    const size_t len = size_t(PQgetlength(res, row_, c));
    std::string buf;
    switch (PQftype(res, c)) {
    case BoolOid:
        return rtl::Variant(int64_t(p[0] == 't'));
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return rtl::Variant(integerText(p, len));
    case Float4Oid:
    case Float8Oid:
        return rtl::Variant(realText(p, len));
    case NumericOid: {
        // Goes through a temporary cell so that whole numerics become integers by the same rule as
        // in readRow.
        Cell cell;
        numericCell(p, len, cell);
        return cell.kind == Cell::Int ? rtl::Variant(cell.i) : rtl::Variant(cell.d);
    }
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        // Dates are returned as text in the layer's form and not as a DateTime variant, just as
        // readRow stores them in text cells.
        return rtl::Variant(std::string(dateText(p, len, PQftype(res, c), buf)));
    case ByteaOid: {
        size_t out = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &out);
        std::string s(reinterpret_cast<const char*>(bytes), out);
        PQfreemem(bytes);
        return rtl::Variant::Blob(std::move(s));
    }
    default:
        if (len == 0) return {};
        return rtl::Variant(std::string(p, len));
    }
}

} // namespace db::detail
