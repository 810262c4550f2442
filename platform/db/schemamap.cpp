/*
 * Rewrites schema-qualified names in SQL text as single quoted names, so that vorda.t becomes
 * "vorda.t". mapSchemas() first looks for a schema name as plain text; if it finds one, a Mapper
 * tokenizes the text, walks its significant tokens with visit(), collects replacements and writes
 * the text out again with them. A schema.table.column reference is settled only at the end of its
 * statement, when it is known whether its table was given its bare name as an alias.
 * endStatement() also resets the per-statement state, so one text may hold several statements.
 */
#include "db/schemamap.h"
#include "db/errors.h"
#include "db/sqltranslate.h"

#include "rtl/strings.h"

#include <set>

namespace db::sql {

const std::vector<std::string>& schemaNames()
{
    static const std::vector<std::string> names = {"vorda",     "vorda_pec", "vorda_fis", "vorda_ven",
                                                   "vorda_fin", "vorda_mat", "vorda_rh",  "vorda_pcp"};
    return names;
}

namespace {

// Accepts null, which tok() returns outside the text, so lookahead needs no bounds check of its
// own.
bool isName(const Token* t) { return t && (t->type == TokenType::Ident || t->type == TokenType::QuotedIdent); }

// A name as stored: a quoted name keeps its case, an unquoted one is written in lower case.
std::string nameOf(const Token& t)
{
    return t.type == TokenType::QuotedIdent ? unquote(t.text) : rtl::LowerCase(t.text);
}

std::string quoted(std::string_view s) { return quote(s, '"'); }

const std::string* schemaOf(const Token* t)
{
    if (!isName(t)) return nullptr;
    // A quoted schema name is compared without its quotes. Both forms match in any case, so
    // "VORDA" and vorda name the same schema.
    const std::string n = t->type == TokenType::QuotedIdent ? nameOf(*t) : std::string(t->text);
    for (const std::string& s : schemaNames())
        if (rtl::SameText(n, s)) return &s;
    return nullptr;
}

// The words must be in upper case. A quoted identifier never matches: "WHERE" in quotes is a name,
// not a keyword.
bool inSet(const std::set<std::string, std::less<>>& words, const Token* t)
{
    return t && t->type == TokenType::Ident && words.count(rtl::UpperCase(t->text)) > 0;
}

// Words that may follow a table in a FROM clause without being its alias.
const std::set<std::string, std::less<>> kNotAlias = {
    "WHERE",  "JOIN",      "LEFT",   "RIGHT", "INNER",     "OUTER",   "CROSS", "NATURAL", "FULL",   "ON",     "USING",
    "GROUP",  "ORDER",     "HAVING", "UNION", "INTERSECT", "EXCEPT",  "MINUS", "LIMIT",   "OFFSET", "WINDOW", "INDEXED",
    "NOT",    "RETURNING", "FOR",    "BEGIN", "END",       "CONNECT", "START", "FETCH",   "SET",    "VALUES", "DEFAULT",
    "SELECT", "WHEN",      "THEN",   "ELSE",  "AND",       "OR",      "DO",    "WITH"};
// Words that end the table list of a FROM clause.
const std::set<std::string, std::less<>> kEndsFrom = {"WHERE", "GROUP",     "ORDER",     "HAVING", "LIMIT",
                                                      "UNION", "INTERSECT", "EXCEPT",    "MINUS",  "WINDOW",
                                                      "SET",   "VALUES",    "RETURNING", "SELECT"};
// Words in a table's place that are no table (UPDATE OF col, INSERT OR REPLACE INTO ...).
const std::set<std::string, std::less<>> kNotTable = {"OF",    "ON",      "OR", "SET", "SELECT", "VALUES",
                                                      "WHERE", "DEFAULT", "AS", "NOT", "IF",     "WITH"};

// A cheap substring test that spares most work for text without schemas. A hit inside a literal or
// a longer word only costs a tokenizing run, since Mapper decides by tokens.
bool mentionsSchema(std::string_view sql)
{
    const std::string lower = rtl::LowerCase(sql);
    for (const std::string& s : schemaNames())
        if (lower.find(s) != std::string::npos) return true;
    return false;
}

class Mapper {
public:
    explicit Mapper(std::string_view sql) : sql_(sql) {}

    std::string run()
    {
        try {
            toks_ = tokenize(sql_);
        } catch (const EDatabaseError&) {
            return std::string(sql_);
        }
        for (size_t i = 0; i < toks_.size(); ++i)
            if (toks_[i].type != TokenType::Space && toks_[i].type != TokenType::Comment) sig_.push_back(i);
        // visit() returns the last token it consumed and the loop's own increment steps past it,
        // so a replaced name is not looked at again.
        for (size_t k = 0; k < sig_.size(); ++k) k = visit(k);
        // The last statement may have no closing semicolon, and its column references still have
        // to be settled before repl_ is written out.
        endStatement();
        if (repl_.empty()) return std::string(sql_);
        std::string out;
        size_t next = 0; // first token not yet written
        // repl_ is in ascending order without overlaps, because visit() moves left to right.
        // Blanks and comments between replacements are copied as they were; those inside a
        // replaced name are dropped.
        for (const Repl& r : repl_) {
            for (; next < sig_[r.from]; ++next) out += toks_[next].text;
            out += r.text;
            next = sig_[r.to] + 1;
        }
        for (; next < toks_.size(); ++next) out += toks_[next].text;
        return out;
    }

private:
    struct Repl {
        size_t from, to; // significant tokens replaced, both ends included
        std::string text;
    };
    // Holds an index into repl_ rather than a pointer, as repl_ may move its elements while it
    // grows.
    struct ColumnRef { // schema.table.column: the table's bare name when it has that alias
        size_t repl;
        std::string bare, full, column;
    };
    enum class Ddl { None, Table, View, Index, Trigger };

    // The bounds check also covers k - 1 at k = 0: the unsigned value wraps to the largest size_t
    // and the result is null.
    const Token* tok(size_t k) const { return k < sig_.size() ? &toks_[sig_[k]] : nullptr; }
    bool word(size_t k, const char* w) const
    {
        const Token* t = tok(k);
        return t && t->type == TokenType::Ident && rtl::SameText(t->text, w);
    }
    bool op(size_t k, const char* o) const
    {
        const Token* t = tok(k);
        return t && t->type == TokenType::Op && t->text == o;
    }
    bool aliasFollows(size_t k) const
    {
        const Token* t = tok(k);
        return t && (t->type == TokenType::QuotedIdent || (t->type == TokenType::Ident && !inSet(kNotAlias, t)));
    }

    // CREATE [TEMP] [UNIQUE] TABLE|VIEW|INDEX|TRIGGER [IF NOT EXISTS] schema.name
    void startStatement(size_t k)
    {
        if (!word(k, "CREATE")) return;
        ++k;
        if (word(k, "TEMP") || word(k, "TEMPORARY")) return; // reads every schema by its full name
        if (word(k, "UNIQUE")) ++k;
        Ddl kind = word(k, "TABLE")     ? Ddl::Table
                   : word(k, "VIEW")    ? Ddl::View
                   : word(k, "INDEX")   ? Ddl::Index
                   : word(k, "TRIGGER") ? Ddl::Trigger
                                        : Ddl::None;
        if (kind == Ddl::None) return;
        ++k;
        if (word(k, "IF") && word(k + 1, "NOT") && word(k + 2, "EXISTS")) k += 3;
        // Only a definition with a qualified name sets ddlSchema_. Without one, unqualified table
        // names in the statement stay as they are.
        if (const std::string* s = schemaOf(tok(k)); s && op(k + 1, ".")) {
            ddl_ = kind;
            ddlSchema_ = *s;
        }
    }

    void endStatement()
    {
        // After FROM vorda.t, which becomes "vorda.t" AS t, the reference vorda.t.x is written
        // t.x. In UPDATE vorda.t no alias is added, so there it becomes "vorda.t".x.
        for (const ColumnRef& c : columns_)
            repl_[c.repl].text = (aliased_.count(rtl::UpperCase(c.bare)) ? c.bare : c.full) + "." + c.column;
        columns_.clear();
        aliased_.clear();
        ctes_.clear();
        ddl_ = Ddl::None;
        ddlSchema_.clear();
        inBody_ = false;
        cases_ = 0;
        inFrom_.assign(1, false);
        startAt_ = SIZE_MAX;
    }

    // Looks at significant token k; returns the last token it consumed.
    size_t visit(size_t k)
    {
        if (startAt_ == SIZE_MAX) {
            startAt_ = k;
            startStatement(k);
        }
        const Token& t = *tok(k);
        // inFrom_ holds one flag per open parenthesis, so a comma inside a call or subquery is
        // judged by its own level. The bottom entry is never popped, even by a stray closing
        // parenthesis. A semicolon inside a trigger body separates inner statements and must not
        // reset the trigger's schema.
        if (t.type == TokenType::Op) {
            if (t.text == "(") inFrom_.push_back(false);
            else if (t.text == ")" && inFrom_.size() > 1) inFrom_.pop_back();
            else if (t.text == ";" && inFrom_.size() == 1 && !inBody_) endStatement();
            return k;
        }
        if (t.type == TokenType::Ident) {
            const std::string w = rtl::UpperCase(t.text);
            // CASE has an END of its own. In BEGIN UPDATE t SET a = CASE ... END; END the first
            // END takes cases_ from 1 to 0 and only the second one closes the body.
            if (ddl_ == Ddl::Trigger && w == "BEGIN") inBody_ = true;
            else if (inBody_ && w == "CASE") ++cases_;
            else if (inBody_ && w == "END") {
                if (cases_ > 0) --cases_;
                else inBody_ = false;
            }
            if (w == "FROM") inFrom_.back() = true;
            else if (kEndsFrom.count(w)) inFrom_.back() = false;
            // WITH name [(columns)] AS ( ... ): a name of the statement's own
            if ((word(k - 1, "WITH") || word(k - 1, "RECURSIVE") || op(k - 1, ",")) &&
                (word(k + 1, "AS") || op(k + 1, "(")))
                ctes_.insert(w);
        }
        // What follows a dot is the tail of a qualified name and cannot be a schema or an
        // unqualified table.
        if (!isName(&t) || (k > 0 && op(k - 1, "."))) return k;

        const Token* prev = k > 0 ? tok(k - 1) : nullptr;
        const std::string pw = prev && prev->type == TokenType::Ident ? rtl::UpperCase(prev->text) : std::string();
        const bool targetOfDelete = pw == "FROM" && k >= 2 && word(k - 2, "DELETE");
        const bool source = (pw == "FROM" && !targetOfDelete) || pw == "JOIN" || (op(k - 1, ",") && inFrom_.back());
        // ON precedes a table only in CREATE INDEX and in a trigger's header; elsewhere it starts
        // a join condition.
        const bool table = source || targetOfDelete || pw == "INTO" || pw == "UPDATE" || pw == "REFERENCES" ||
                           (pw == "ON" && (ddl_ == Ddl::Index || (ddl_ == Ddl::Trigger && !inBody_)));

        if (const std::string* s = schemaOf(&t); s && op(k + 1, ".") && isName(tok(k + 2))) {
            const Token& name = *tok(k + 2);
            const std::string full = quoted(*s + "." + nameOf(name));
            if (op(k + 3, ".") && (isName(tok(k + 4)) || op(k + 4, "*"))) {
                repl_.push_back({k, k + 4, {}});
                columns_.push_back({repl_.size() - 1, std::string(name.text), full, std::string(tok(k + 4)->text)});
                return k + 4;
            }
            // Replaces schema, dot and name together: vorda.T gives "vorda.t", while vorda."Nome"
            // gives "vorda.Nome".
            repl_.push_back({k, k + 2, full + aliasFor(name, k + 3, source)});
            return k + 2;
        }
        // CREATE VIEW vorda.v AS SELECT * FROM t gets here for t and writes "vorda.t" AS t.
        // Qualified names, table functions and names recorded in ctes_ are left alone.
        if (!ddlSchema_.empty() && table && !op(k + 1, ".") && !inSet(kNotTable, &t) && !(source && op(k + 1, "(")) &&
            !ctes_.count(rtl::UpperCase(t.text))) {
            repl_.push_back({k, k, quoted(ddlSchema_ + "." + nameOf(t)) + aliasFor(t, k + 1, source)});
        }
        return k;
    }

    // A table in a FROM clause without an alias keeps answering to its bare name.
    std::string aliasFor(const Token& name, size_t next, bool source)
    {
        // AS is absent from kNotAlias, so aliasFollows() takes it as the start of an alias and no
        // second one is added.
        if (!source || op(next, "(") || aliasFollows(next)) return {};
        aliased_.insert(rtl::UpperCase(name.text));
        return " AS " + std::string(name.text);
    }

    std::string_view sql_;
    std::vector<Token> toks_;
    std::vector<size_t> sig_;
    std::vector<Repl> repl_;
    std::vector<ColumnRef> columns_;
    std::set<std::string> aliased_, ctes_;
    Ddl ddl_ = Ddl::None;
    std::string ddlSchema_;
    bool inBody_ = false;
    int cases_ = 0;
    std::vector<bool> inFrom_{false};
    size_t startAt_ = SIZE_MAX;
};

} // namespace

std::string mapSchemas(std::string_view sql)
{
    if (!mentionsSchema(sql)) return std::string(sql);
    return Mapper(sql).run();
}

} // namespace db::sql
