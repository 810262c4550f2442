/*
 * Turns Oracle SQL into text for SQLite or PostgreSQL, together with its bind names, column widths
 * and the steps of a PL/SQL block. translate() runs a Translator over the tokens: it first
 * collects the tables read, then seq() builds a flat list of items for each parenthesis level, and
 * finish() folds operators into function calls once a level is complete. Item types decide whether
 * + and - mean date arithmetic, so folding goes from the innermost level outwards. For SQLite the
 * result then passes through mapSchemas(). Unsupported constructs raise EDatabaseError with the
 * statement passed through redact(). The tokenizer also serves paramNames() and redact() on their
 * own.
 */
#include "db/sqltranslate.h"
#include "db/errors.h"
#include "db/schemamap.h"

#include "rtl/strings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace db::sql {

// Expects the opening and closing quote to be there and takes the first character as the quote. A
// doubled quote inside counts once: "a""b" gives a"b. Text shorter than three characters gives an
// empty result.
std::string unquote(std::string_view q)
{
    std::string r;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        r += q[i];
        if (q[i] == q[0] && q[i + 1] == q[0]) ++i;
    }
    return r;
}

// The inverse of unquote(): each q inside the text is doubled, so O'Brien with a single quote
// gives 'O''Brien'.
std::string quote(std::string_view s, char q)
{
    std::string r(1, q);
    for (char c : s) {
        r += c;
        if (c == q) r += q;
    }
    return r + q;
}

namespace {

// Bytes from 0x80 up count as letters, which keeps accented names in one token without decoding
// the text. The unsigned parameter matters, as std::isalpha is undefined for negative values.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

std::string_view rtrim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The name of a bind token (":x" or ":\"Nome X\"").
std::string bindName(std::string_view token)
{
    // Drops the colon first; a quoted bind name then loses its quotes as well, so :"Nome X" gives
    // Nome X.
    std::string_view n = token.substr(1);
    return !n.empty() && n[0] == '"' ? unquote(n) : std::string(n);
}

std::string quoteLiteral(std::string_view s) { return quote(s, '\''); }

// Words that end an operand of ||; everything else that is a name is a value.
const std::set<std::string>& keywords()
{
    // Looked up in upper case. The set also settles whether a word after a table or subquery is
    // its alias, so adding a word here changes alias detection too.
    static const std::set<std::string> k = {
        "SELECT", "FROM",      "WHERE",  "AND",    "OR",       "NOT",     "AS",        "ON",    "JOIN",    "LEFT",
        "RIGHT",  "INNER",     "OUTER",  "FULL",   "CROSS",    "NATURAL", "GROUP",     "ORDER", "BY",      "HAVING",
        "UNION",  "INTERSECT", "EXCEPT", "ALL",    "DISTINCT", "IN",      "IS",        "LIKE",  "BETWEEN", "CASE",
        "WHEN",   "THEN",      "ELSE",   "END",    "EXISTS",   "SET",     "VALUES",    "INTO",  "INSERT",  "UPDATE",
        "DELETE", "ASC",       "DESC",   "ESCAPE", "WITH",     "OVER",    "PARTITION", "USING", "ANY",     "SOME"};
    return k;
}

} // namespace

namespace {

// Text that cannot be read as tokens: shown unless it may hold a secret.
std::string shownUntokenized(std::string_view s)
{
    // Searches for plain substrings, since there are no tokens to go by. It errs towards hiding: a
    // name such as CONTROLE contains ROLE and hides the whole text.
    std::string up = rtl::UpperCase(s);
    if (up.find("IDENTIFIED") != std::string::npos || up.find("ROLE") != std::string::npos)
        return "(statement not shown)";
    return std::string(rtrim(s));
}

// Empty optional-like result on malformed text: ok is set to false.
std::vector<Token> tokenizeImpl(std::string_view s, bool& ok, const char*& problem)
{
    // On success the tokens cover the input from start to end without gaps, blanks and comments
    // included, so joining their texts gives the input back. On failure the tokens read so far are
    // still returned, and the caller has to look at ok.
    ok = true;
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    // Gives 0 past the end, which is neither a digit, a blank nor a quote. Lookahead by one or two
    // characters therefore needs no bounds check.
    auto at = [&](size_t k) -> unsigned char { return k < n ? static_cast<unsigned char>(s[k]) : 0; };
    // Thrown only to leave the nested loops; it is caught at the end of this function.
    struct Bad {};
    auto fail = [&](const char* what) {
        problem = what;
        throw Bad{};
    };
    try {
        while (i < n) {
            const size_t st = i;
            const unsigned char c = at(i);
            TokenType type;
            if (std::isspace(c)) {
                while (i < n && std::isspace(at(i))) ++i;
                type = TokenType::Space;
            } else if (c == '-' && at(i + 1) == '-') {
                while (i < n && s[i] != '\n') ++i;
                // The newline that ends a -- comment is not part of it and starts the next blank
                // token.
                type = TokenType::Comment;
            } else if (c == '/' && at(i + 1) == '*') {
                size_t e = s.find("*/", i + 2);
                if (e == std::string_view::npos) fail("comment");
                i = e + 2;
                type = TokenType::Comment;
            } else if (c == '\'' || c == '"') {
                ++i;
                for (;;) {
                    if (i >= n) fail(c == '\'' ? "string literal" : "quoted identifier");
                    if (at(i) == c) {
                        // A doubled quote belongs to the text, so 'a''b' is one token. On the last
                        // character at(i + 1) is 0 and the quote closes the token.
                        if (at(i + 1) == c) {
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    ++i;
                }
                type = c == '\'' ? TokenType::String : TokenType::QuotedIdent;
            } else if (identStart(c)) {
                while (i < n && identChar(at(i))) ++i;
                type = TokenType::Ident;
            } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(i + 1)))) {
                while (std::isdigit(at(i))) ++i;
                // A dot followed by a second dot is not a decimal point and is left out of the
                // number.
                if (at(i) == '.' && at(i + 1) != '.') {
                    ++i;
                    while (std::isdigit(at(i))) ++i;
                }
                // The exponent is taken only when digits follow, after a sign if there is one:
                // 1e-5 is one number, while 2e reads as the number 2 and the name e.
                if ((at(i) == 'e' || at(i) == 'E') &&
                    (std::isdigit(at(i + 1)) || ((at(i + 1) == '+' || at(i + 1) == '-') && std::isdigit(at(i + 2))))) {
                    i += 2;
                    while (std::isdigit(at(i))) ++i;
                }
                type = TokenType::Number;
            } else if (c == ':' && identChar(at(i + 1))) {
                // identChar() rather than identStart() is the test here, so numbered binds such as
                // :1 are accepted. For := the test fails and the text is read as an operator.
                ++i;
                while (i < n && identChar(at(i))) ++i;
                type = TokenType::Param;
            } else if (c == ':' && at(i + 1) == '"') {
                // :"Nome do campo" binds a name with blanks or accents
                i += 2;
                for (;;) {
                    if (i >= n) fail("bind name");
                    if (at(i) == '"') {
                        if (at(i + 1) == '"') {
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    ++i;
                }
                type = TokenType::Param;
            } else {
                static const char* two[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "**"};
                i += 1;
                // A pair from the table is taken whole, so <= is one token and a < followed by
                // anything not listed stays single. Any other byte becomes a one-character
                // operator, which means this branch cannot fail.
                for (const char* t : two)
                    if (c == t[0] && at(st + 1) == static_cast<unsigned char>(t[1])) {
                        i = st + 2;
                        break;
                    }
                type = TokenType::Op;
            }
            out.push_back({type, s.substr(st, i - st)});
        }
    } catch (const Bad&) {
        ok = false;
    }
    return out;
}

} // namespace

// The throwing form of tokenizeImpl(). The statement goes into the error through
// shownUntokenized(), because redact() needs tokens to find what it must hide.
std::vector<Token> tokenize(std::string_view s)
{
    bool ok;
    const char* problem = "";
    std::vector<Token> out = tokenizeImpl(s, ok, problem);
    if (!ok) throw EDatabaseError(std::string("Unterminated ") + problem, shownUntokenized(s));
    return out;
}

// Lists each bind once, in order of first appearance and in its first spelling: :id, :Nome, :ID
// gives id and Nome. Unreadable text gives an empty list instead of an error.
std::vector<std::string> paramNames(std::string_view sql)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::vector<Token> toks;
    try {
        toks = tokenize(sql);
    } catch (const EDatabaseError&) {
        return names;
    }
    for (const Token& t : toks)
        if (t.type == TokenType::Param) {
            std::string name = bindName(t.text);
            if (seen.insert(rtl::UpperCase(name)).second) names.push_back(name);
        }
    return names;
}

// Does not raise an error on malformed text but falls back to shownUntokenized(), so fail() and
// tokenize() can report a statement without a second error getting in the way.
std::string redact(std::string_view sql)
{
    bool ok;
    const char* problem = "";
    std::vector<Token> toks = tokenizeImpl(sql, ok, problem);
    if (!ok) return shownUntokenized(sql);
    std::vector<size_t> sig;
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].type != TokenType::Space && toks[i].type != TokenType::Comment) sig.push_back(i);
    // Compares by position among the significant tokens, so comments or line breaks between
    // IDENTIFIED and BY do not prevent a match.
    auto word = [&](size_t k, const char* w) {
        return k < sig.size() && toks[sig[k]].type == TokenType::Ident && rtl::UpperCase(toks[sig[k]].text) == w;
    };
    if (word(0, "SET") && word(1, "ROLE")) return "SET ROLE ****";
    // A password may read as several tokens (pass-word, 123abc, p@ss): all the rest goes,
    // and so does whatever follows SET ROLE.
    std::string out;
    // k runs over all tokens and si counts the significant ones before it. si is therefore the
    // position of the token just written, and it must advance only after the test.
    for (size_t k = 0, si = 0; k < toks.size(); ++k) {
        out += toks[k].text;
        if (toks[k].type == TokenType::Space || toks[k].type == TokenType::Comment) continue;
        if ((word(si, "BY") && si > 0 && word(si - 1, "IDENTIFIED")) ||
            (word(si, "ROLE") && si > 0 && word(si - 1, "SET"))) {
            // The blank that would follow is cut off with the rest, so one is put back: IDENTIFIED
            // BY abc ends in BY ****, while BY"abc" ends in BY****.
            out += k + 1 < toks.size() && toks[k + 1].type == TokenType::Space ? " ****" : "****";
            break;
        }
        ++si;
    }
    return out;
}

namespace {

// Serves one statement or block and is used once. It keeps references to the lookup, the dialect
// and the result, which must outlive it.
class Translator {
public:
    Translator(std::string_view original, const RoutineLookup& lookup, const Dialect& dialect, Translation& tr)
        : original_(original), lookup_(lookup), dialect_(dialect), pg_(dialect.postgres), tr_(tr)
    {}

    void run()
    {
        // Blanks and comments are dropped here, so lookahead can go by neighbouring positions. The
        // result has spacing of its own and none of the original comments.
        for (const Token& t : tokenize(original_)) {
            if (t.type == TokenType::QuotedIdent) tr_.quotedNames.push_back(unquote(t.text));
            if (t.type != TokenType::Space && t.type != TokenType::Comment) toks_.push_back(t);
        }
        // Must be set before collectTables(), because isOp() and isWord() answer false for
        // positions at or beyond limit_.
        limit_ = toks_.size();
        if (toks_.empty()) {
            tr_.kind = StatementKind::Empty;
            return;
        }
        // Runs before the translation: a select list comes before its FROM clause, yet the types
        // of its columns depend on the tables named there.
        collectTables();
        const std::string first =
            toks_[0].type == TokenType::Ident ? rtl::UpperCase(toks_[0].text) : std::string(toks_[0].text);
        // Only the kind is reported; no SQL is produced for SET ROLE.
        if (first == "SET" && isWord(1, "ROLE")) {
            tr_.kind = StatementKind::SetRole;
            return;
        }
        if (first == "BEGIN") {
            tr_.kind = StatementKind::Block;
            block();
            return;
        }
        if (first == "DECLARE") fail("PL/SQL declarations are not supported");
        if (first == "SELECT" || first == "WITH" || first == "(") {
            tr_.kind = StatementKind::Query;
        } else if (first == "INSERT" || first == "UPDATE" || first == "DELETE") {
            tr_.kind = StatementKind::Command;
        } else {
            fail("Statement not supported by the database layer");
        }
        // Widths are worked out only for queries, as the other statements have no select list to
        // describe.
        tr_.sql = statement(0, toks_.size(), tr_.kind == StatementKind::Query ? &tr_.columnWidths : nullptr);
    }

private:
    // Oracle computes + and - on dates (days, fractions included) and on numbers alike; the
    // engines do not, so the operands' types must be known. Text counts as a number there.
    enum class Ty { Unknown, Number, Date };
    // One operand, operator, keyword or comma of the current parenthesis level. text is already
    // SQL for the target engine. A call, a parenthesised group or a whole CASE is a single
    // Primary, so the folding steps never look inside one.
    struct Item {
        enum Kind { Primary, Op, Keyword, Comma } kind;
        std::string text;
        std::string up;           // upper-case text of operators and keywords
        Ty ty = Ty::Unknown;      // what the value is, for + and -
        bool bind = false;        // a bind name
        bool callable = false;    // a name that may take an argument list
        bool pendingCall = false; // a registered function waiting for its arguments
        int width = 0;            // text width Oracle would declare: RPAD and LPAD to a literal width
    };
    // What closes a level for seq(): the end of the token range, a closing parenthesis, or the END
    // of a CASE.
    enum class Stop { End, Paren, CaseEnd };

    static Item prim(std::string text)
    {
        Item it{Item::Primary, std::move(text), {}};
        return it;
    }

    // Attaches the whole original statement, also when the error lies in one step of a block. It
    // goes through redact() first, so what follows IDENTIFIED BY or SET ROLE is masked.
    [[noreturn]] void fail(const std::string& msg) { throw EDatabaseError(msg, redact(rtrim(original_))); }

    // Bounded by limit_, not by the token count, so while one step of a block is translated the
    // tokens of the next step stay out of sight.
    bool isOp(size_t k, const char* op) const
    {
        return k < limit_ && toks_[k].type == TokenType::Op && toks_[k].text == op;
    }
    bool isWord(size_t k, const char* w) const
    {
        return k < limit_ && toks_[k].type == TokenType::Ident && rtl::UpperCase(toks_[k].text) == w;
    }

    // Numbers start at 1, as in ?1 and $1, and a name keeps its number wherever it returns. :a +
    // :B + :A uses 1, 2, 1 with the names a and B. The numbering runs on through all steps of a
    // block, which share one parameter list.
    int paramIndex(std::string_view name)
    {
        std::string key = rtl::UpperCase(name);
        auto it = paramIdx_.find(key);
        if (it != paramIdx_.end()) return it->second;
        tr_.params.emplace_back(name);
        int idx = int(tr_.params.size());
        paramIdx_[key] = idx;
        return idx;
    }

    std::string bindText(int idx) const { return (pg_ ? "$" : "?") + std::to_string(idx); }
    // Gives a session value a parameter of its own, marked by the prefix character. The same value
    // asked for twice gets the same number, so two uses of SYSDATE in a PostgreSQL statement read
    // one parameter.
    std::string hidden(const std::string& what) { return bindText(paramIndex(std::string(1, kHiddenParam) + what)); }

    // Commas of nested calls are inside the text of a Primary by now, so those counted here
    // separate this call's own arguments.
    static int topLevelArgs(const std::vector<Item>& inner)
    {
        if (inner.empty()) return 0;
        return 1 + int(std::count_if(inner.begin(), inner.end(), [](const Item& it) { return it.kind == Item::Comma; }));
    }

    // PostgreSQL: the Oracle functions whose names mean something else there (or nothing)
    // call the layer's own (the support functions of pgbackend.cpp) or the server's equivalent.
    void pgFunction(Item& f, std::vector<Item>& inner)
    {
        // Runs while f.text is still the bare function name. Leaving pendingCall set tells seq()
        // that f already holds a finished expression and takes neither arguments nor a closing
        // parenthesis.
        const std::string up = rtl::UpperCase(f.text);
        const int argc = topLevelArgs(inner);
        if (up == "NVL") f.text = "COALESCE";
        else if (up == "TO_DATE") f.text = "db_to_date";
        else if (up == "TRUNC") f.text = "db_trunc";
        else if (up == "SUBSTR") f.text = "db_substr";
        else if (up == "TO_CHAR") f.text = "db_to_char";
        else if (up == "SYS_CONTEXT") {
            // Both arguments must be literals because the attribute becomes part of a parameter
            // name, which has to be known now. Two arguments with their comma make exactly three
            // items.
            if (argc != 2 || inner.size() != 3 || inner[0].text.empty() || inner[0].text[0] != '\'' ||
                inner[2].text.empty() || inner[2].text[0] != '\'')
                fail("SYS_CONTEXT needs two text literals");
            const std::string ns = rtl::UpperCase(unquote(inner[0].text));
            // SYS_CONTEXT('USERENV', 'X') becomes CAST($1 AS text), with a hidden parameter for
            // CTX:X. Another namespace gives a typed null without any parameter.
            f.text = ns != "USERENV" ? "CAST(NULL AS text" : "CAST(" + hidden("CTX:" + rtl::UpperCase(unquote(inner[2].text))) + " AS text";
            inner.clear();
            inner.push_back(prim(""));
            f.text += ")";
            f.pendingCall = true; // closed below without another parenthesis
        }
    }

    // Puts one blank between items, and to is clamped, so npos means the end. aliasSubqueries()
    // relies on this spacing when it looks for the text (SELECT followed by a blank.
    static std::string join(const std::vector<Item>& items, size_t from = 0, size_t to = std::string::npos)
    {
        std::string r;
        to = std::min(to, items.size());
        for (size_t i = from; i < to; ++i) {
            if (!r.empty()) r += ' ';
            r += items[i].text;
        }
        return r;
    }

    // One SQL statement over tokens [from, to).
    std::string statement(size_t from, size_t to, std::vector<int>* widths = nullptr)
    {
        // limit_ is narrowed to this statement and restored afterwards, but pos_ is left where
        // reading stopped. A caller that still needs its own position has to save it.
        size_t savedLimit = limit_;
        limit_ = to;
        pos_ = from;
        std::vector<Item> items = seq(Stop::End);
        limit_ = savedLimit;
        if (widths) *widths = columnWidths(items);
        // Oracle accepts DELETE without FROM.
        if (!items.empty() && items[0].kind == Item::Keyword && items[0].up == "DELETE" &&
            (items.size() < 2 || items[1].up != "FROM"))
            items.insert(items.begin() + 1, Item{Item::Keyword, "FROM", "FROM"});
        return join(items);
    }

    // Widths of the columns of the first select list: "expression [AS] [alias]" entries.
    static std::vector<int> columnWidths(const std::vector<Item>& items)
    {
        // A statement that starts with WITH or a parenthesis gives an empty list. SELECT
        // RPAD(nome, 30) AS n, cod FROM t gives 30 and 0.
        std::vector<int> widths;
        if (items.empty() || items[0].kind != Item::Keyword || items[0].up != "SELECT") return widths;
        size_t i = 1;
        if (i < items.size() && items[i].kind == Item::Keyword && (items[i].up == "DISTINCT" || items[i].up == "ALL"))
            ++i;
        size_t start = i;
        // Runs one step past the last item, so that a select list without FROM still closes its
        // last column.
        for (; i <= items.size(); ++i) {
            const bool end = i == items.size() || (items[i].kind == Item::Keyword && items[i].up == "FROM");
            if (end || items[i].kind == Item::Comma) {
                const size_t n = i - start;
                // One to three items are an expression, an expression with an alias, or an
                // expression, AS and an alias. Anything longer holds an operator left unfolded and
                // gets width 0.
                widths.push_back(n >= 1 && n <= 3 && items[start].kind == Item::Primary ? items[start].width : 0);
                start = i + 1;
                if (end) break;
            }
        }
        return widths;
    }

    // RPAD(x, n) and LPAD(x, n) with a literal n declare n characters.
    static int padWidth(const std::string& function, const std::vector<Item>& args)
    {
        const std::string f = rtl::UpperCase(function);
        if (f != "RPAD" && f != "LPAD") return 0;
        size_t comma = 0;
        while (comma < args.size() && args[comma].kind != Item::Comma) ++comma;
        // True when there is no second argument, whether the comma is missing or nothing follows
        // it.
        if (comma + 2 > args.size()) return 0;
        const Item& n = args[comma + 1];
        // At most four digits are taken, so the result is 9999 or less and std::stoi cannot
        // overflow.
        if (n.kind != Item::Primary || n.text.empty() || n.text.size() > 4 ||
            !std::all_of(n.text.begin(), n.text.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return 0;
        // The length must stand alone: RPAD(x, 10 + 2) gives 0. A third argument, the fill text,
        // does not matter.
        if (comma + 2 < args.size() && args[comma + 2].kind != Item::Comma) return 0;
        return std::stoi(n.text);
    }

    // Reads one level from pos_ and calls itself for parentheses and, through name(), for CASE. On
    // return pos_ is past the closing token and finish() has folded the items, so the caller can
    // treat the level as finished text.
    std::vector<Item> seq(Stop stop)
    {
        std::vector<Item> items;
        while (pos_ < limit_) {
            const Token& t = toks_[pos_];
            if (t.type == TokenType::Op) {
                if (t.text == "(") {
                    ++pos_;
                    std::vector<Item> inner = seq(Stop::Paren);
                    // The plus of (+) has no operand on either side, so no folding step touches it
                    // and it arrives here as the only item of its level.
                    if (inner.size() == 1 && inner[0].kind == Item::Op && inner[0].text == "+")
                        fail("Oracle outer-join marker (+) is not supported; write the join with LEFT JOIN");
                    if (items.size() >= 2 && items.back().kind == Item::Keyword && items.back().up == "OVER" &&
                        items[items.size() - 2].kind == Item::Primary) {
                        // A window keeps the value (and type) of its function: one operand.
                        items.pop_back();
                        items.back().text += " OVER (" + join(inner) + ")";
                        continue;
                    }
                    if (!items.empty() && items.back().callable) {
                        Item& f = items.back();
                        // The name is exchanged before the type is worked out, so resultType() has
                        // to know the replacement names as well, such as db_trunc and COALESCE.
                        if (pg_ && !f.pendingCall) {
                            pgFunction(f, inner);
                            if (f.pendingCall) { // replaced whole
                                f.pendingCall = false;
                                f.callable = false;
                                continue;
                            }
                        }
                        // Has to come before the parenthesis is appended, since resultType() and
                        // padWidth() compare f.text with bare function names.
                        f.ty = resultType(f.text, inner);
                        if (!f.pendingCall) f.width = padWidth(f.text, inner);
                        // A registered function on SQLite already reads db_call('KEY' with its
                        // parenthesis open, so its arguments follow after a comma, or nothing
                        // follows if there are none. Any other function gets its parenthesis here.
                        if (!f.pendingCall) f.text += '(';
                        else if (!inner.empty()) f.text += ", ";
                        f.text += join(inner);
                        f.text += ')';
                        f.pendingCall = false;
                        // Cleared so that a further parenthesis is not taken for a second argument
                        // list.
                        f.callable = false;
                    } else {
                        std::string group = "(";
                        group += join(inner);
                        group += ')';
                        Item g = prim(std::move(group));
                        // A group around a single operand keeps its type, so (SYSDATE) - 1 is
                        // still date arithmetic. With more than one item left inside, the type
                        // stays unknown.
                        if (inner.size() == 1) g.ty = inner[0].ty;
                        items.push_back(std::move(g));
                    }
                    continue;
                }
                if (t.text == ")") {
                    if (stop != Stop::Paren) fail("Unbalanced parenthesis");
                    ++pos_;
                    finish(items);
                    return items;
                }
                if (t.text == ";") {
                    // A single closing semicolon is harmless; a second statement is not run silently.
                    if (stop != Stop::End || pos_ + 1 != limit_) fail("Only one statement can be run at a time");
                    ++pos_;
                    break;
                }
                if (t.text == ",") {
                    items.push_back({Item::Comma, ",", ","});
                } else {
                    items.push_back({Item::Op, std::string(t.text), std::string(t.text)});
                }
                ++pos_;
                continue;
            }
            if (t.type == TokenType::String || t.type == TokenType::Number) {
                Item it = prim(std::string(t.text));
                it.ty = Ty::Number;
                items.push_back(std::move(it));
                ++pos_;
                continue;
            }
            if (t.type == TokenType::Param) {
                const std::string name = bindName(t.text);
                // The bind name is replaced by its number, so the engine sees ?1 or $1 and the
                // names remain in tr_.params.
                Item it = prim(bindText(paramIndex(name)));
                it.bind = true;
                const std::string up = rtl::UpperCase(name);
                // The caller lists the binds that hold dates, in upper case; any other bind counts
                // as a number. The translated text can thus depend on the values bound, which
                // bindTypesMatter reports.
                it.ty = std::find(dialect_.dateBinds.begin(), dialect_.dateBinds.end(), up) != dialect_.dateBinds.end()
                            ? Ty::Date
                            : Ty::Number;
                items.push_back(std::move(it));
                ++pos_;
                continue;
            }
            // Only the level opened by CASE reacts to END. A nested CASE reads its own END in a
            // deeper call, so the two cannot be confused.
            if (t.type == TokenType::Ident && stop == Stop::CaseEnd && rtl::UpperCase(t.text) == "END") {
                ++pos_;
                finish(items);
                return items;
            }
            name(items);
        }
        // Reached when the range ends before the closing token was found. For a block step the
        // range is that step alone, so a parenthesis cannot run into the next one.
        if (stop == Stop::Paren) fail("Missing closing parenthesis");
        if (stop == Stop::CaseEnd) fail("CASE without END");
        finish(items);
        return items;
    }

    void finish(std::vector<Item>& items)
    {
        for (Item& it : items)
            if (it.pendingCall) {
                it.text += ")";
                it.pendingCall = false;
            }
        // Comes first, while FROM and the subquery are still separate items with their original
        // text.
        if (pg_) aliasSubqueries(items);
        // The order follows precedence: * and / before + and -, and || last. For SYSDATE - 1/24 on
        // SQLite, products() makes db_div(1, 24), a number, and arithmetic() then makes
        // db_date_add(sysdate(), -1 * (db_div(1, 24))). In reverse order the 1 would be taken from
        // the date before the division.
        products(items);
        arithmetic(items);
        concat(items);
    }

    // A name or dotted chain of names at toks_[pos_].
    void name(std::vector<Item>& items)
    {
        struct Part {
            std::string_view text;
            bool quoted;
        };
        // The parts point into the token text and keep their quotes, since quoted and unquoted
        // names are treated differently below.
        std::vector<Part> parts{{toks_[pos_].text, toks_[pos_].type == TokenType::QuotedIdent}};
        ++pos_;
        while (isOp(pos_, ".") && pos_ + 1 < limit_) {
            const Token& nx = toks_[pos_ + 1];
            if (nx.type == TokenType::Ident || nx.type == TokenType::QuotedIdent ||
                (nx.type == TokenType::Op && nx.text == "*")) {
                parts.push_back({nx.text, nx.type == TokenType::QuotedIdent});
                pos_ += 2;
            } else {
                break;
            }
        }
        // text is what goes into the SQL, in the spelling of the statement. key is what lookups
        // use: unquoted parts in upper case, quoted ones without quotes but with their case, so
        // vorda."Nome" gives VORDA.Nome.
        std::string text, key;
        bool hasStar = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) {
                text += '.';
                key += '.';
            }
            text += parts[i].quoted && pg_ ? serverQuoted(parts[i].text) : std::string(parts[i].text);
            key += parts[i].quoted ? unquote(parts[i].text) : rtl::UpperCase(parts[i].text);
            hasStar = hasStar || parts[i].text == "*";
        }
        const bool followedByParen = isOp(pos_, "(");
        const Part& last = parts.back();

        if (parts.size() >= 2 && !last.quoted &&
            (rtl::UpperCase(last.text) == "NEXTVAL" || rtl::UpperCase(last.text) == "CURRVAL")) {
            // Cuts off the last part and its dot: VORDA.SEQ_X.NEXTVAL leaves VORDA.SEQ_X, which
            // SQLite gets as db_nextval('VORDA.SEQ_X').
            std::string seq = key.substr(0, key.size() - last.text.size() - 1);
            if (pg_) {
                // Native sequences; the name as a regclass text, so that quoted parts keep their case.
                std::string name;
                for (size_t i = 0; i + 1 < parts.size(); ++i)
                    name += (i ? "." : "") + (parts[i].quoted ? std::string(parts[i].text) : rtl::LowerCase(parts[i].text));
                // With an unquoted vorda.SEQ_X.NEXTVAL the result is nextval('vorda.seq_x'), lower
                // case being how PostgreSQL stores unquoted names.
                std::string fn = rtl::UpperCase(last.text) == "NEXTVAL" ? "nextval" : "currval";
                items.push_back(prim(fn + "(" + quoteLiteral(name) + ")"));
                return;
            }
            std::string fn = rtl::UpperCase(last.text) == "NEXTVAL" ? "db_nextval" : "db_currval";
            items.push_back(prim(fn + "(" + quoteLiteral(seq) + ")"));
            return;
        }
        if (!hasStar) {
            // Registered routines are tried before keywords and built-in names, so a routine
            // registered under a built-in's name wins. Without a lookup no name counts as a
            // routine.
            RoutineKind kind = lookup_ ? lookup_(key) : RoutineKind::None;
            if (kind == RoutineKind::Function && pg_) {
                // Oracle lets a function without arguments be called without parentheses;
                // PostgreSQL does not, so an empty pair is added.
                Item it = prim(dialect_.routine(key).sqlName);
                if (followedByParen) it.callable = true;
                else it.text += "()";
                items.push_back(std::move(it));
                return;
            }
            if (kind == RoutineKind::Function) {
                // On SQLite a registered function runs through db_call, with its key as the first
                // argument. If arguments follow, the parenthesis stays open for seq() to fill and
                // close.
                Item it = prim("db_call(" + quoteLiteral(key));
                if (followedByParen) {
                    it.callable = it.pendingCall = true;
                } else {
                    it.text += ")";
                }
                items.push_back(std::move(it));
                return;
            }
            if (kind == RoutineKind::Procedure) fail("Procedure " + key + " cannot be called inside an expression");
        }
        // Only a single unquoted name can be a keyword or a built-in. "SYSDATE" in quotes is a
        // column and goes on to the end of the function.
        if (parts.size() == 1 && !parts[0].quoted) {
            const std::string up = key;
            if (keywords().count(up)) {
                if (up == "CASE") {
                    // pos_ is already past CASE. The whole expression comes back as one operand of
                    // unknown type, because its branches are not compared.
                    std::vector<Item> inner = seq(Stop::CaseEnd);
                    items.push_back(prim("CASE " + join(inner) + " END"));
                    return;
                }
                items.push_back({Item::Keyword, std::string(parts[0].text), up});
                return;
            }
            if (up == "SYSDATE" && !followedByParen) {
                // PostgreSQL gets the value as a hidden parameter cast to whole seconds, the
                // precision of an Oracle date. SQLite calls a function registered under the name
                // sysdate.
                Item it = prim(pg_ ? "CAST(" + hidden("SYSDATE") + " AS timestamp(0))" : "sysdate()");
                it.ty = Ty::Date;
                items.push_back(it);
                return;
            }
            if (up == "NULL" && !followedByParen) {
                Item it{Item::Primary, std::string(parts[0].text), {}};
                it.ty = Ty::Number; // date minus null is null
                items.push_back(std::move(it));
                return;
            }
            if (up == "USER" && !followedByParen) {
                items.push_back(prim(pg_ ? "CAST(" + hidden("USER") + " AS text)" : "user()"));
                return;
            }
            if (pg_ && up == "ROWID" && !followedByParen) {
                items.push_back(rowid(items, "ctid"));
                return;
            }
            // Without these checks the words would pass as column names and fail later in the
            // engine, or be read as something else.
            if (up == "ROWNUM") fail("ROWNUM is not supported");
            if (up == "MINUS") fail("MINUS is not supported");
            if (up == "CONNECT" && isWord(pos_, "BY")) fail("CONNECT BY is not supported");
            if (up == "PRIOR") fail("PRIOR is not supported");
            Item it = prim(std::string(parts[0].text));
            // A name before a parenthesis takes the next group as its arguments and gets its type
            // from resultType(). Otherwise it may be a column, and its type is looked up.
            it.callable = followedByParen;
            if (!followedByParen) it.ty = columnType({}, up);
            items.push_back(std::move(it));
            return;
        }
        if (pg_ && parts.size() == 2 && !last.quoted && rtl::UpperCase(last.text) == "ROWID" && !followedByParen) {
            items.push_back(rowid(items, std::string(parts[0].text) + ".ctid"));
            return;
        }
        // In INSERT INTO vorda.t (a, b) the parenthesis opens a column list, not a call, so the
        // dotted name is not refused as an unknown routine.
        const bool tableContext = !items.empty() && items.back().kind == Item::Keyword && items.back().up == "INTO";
        if (parts.size() >= 2 && followedByParen && !hasStar && !tableContext) fail("Unknown stored routine " + key);
        Item it = prim(text);
        if (!hasStar && !followedByParen && !tableContext && (parts.size() == 2 || parts.size() == 3)) {
            // The column is what follows the last dot: VORDA.T.X asks for column X of VORDA.T, and
            // A.X for column X of whatever A stands for.
            const size_t dot = key.rfind('.');
            it.ty = columnType(key.substr(0, dot), key.substr(dot + 1));
        }
        items.push_back(std::move(it));
    }

    // Oracle keeps unquoted names in upper case, PostgreSQL in lower case: a quoted name
    // without lower-case letters ("NOME") is the unquoted name there too.
    static std::string serverQuoted(std::string_view quoted)
    {
        std::string name = unquote(quoted);
        if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return std::string(quoted);
        // Only ASCII letters are folded; the bytes of accented letters stay as written.
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return quote(name, '"');
    }

    // PostgreSQL's row address, as text: under the name ROWID in a select list.
    Item rowid(const std::vector<Item>& items, const std::string& ctid)
    {
        // SELECT ROWID, nome becomes SELECT CAST(ctid AS text) AS rowid, nome, so the result
        // column keeps its expected name. In a WHERE clause only the cast is written.
        const bool listed = !items.empty() && (items.back().kind == Item::Comma ||
                                               (items.back().kind == Item::Keyword && (items.back().up == "SELECT" ||
                                                                                       items.back().up == "DISTINCT")));
        // pos_ is already past the name, so the next token shows whether the statement gives an
        // alias of its own.
        const bool named = isWord(pos_, "AS") || (pos_ < limit_ && toks_[pos_].type == TokenType::Ident &&
                                                  !keywords().count(rtl::UpperCase(toks_[pos_].text)));
        // Always as text: a row address read from a list compares with the column itself.
        return prim("CAST(" + ctid + " AS text)" + (listed && !named ? " AS rowid" : ""));
    }

    // PostgreSQL (before 16) wants a name for a subquery in FROM, which Oracle does not.
    void aliasSubqueries(std::vector<Item>& items)
    {
        for (size_t i = 1; i < items.size(); ++i) {
            const Item& prev = items[i - 1];
            const bool afterFrom = prev.kind == Item::Keyword && (prev.up == "FROM" || prev.up == "JOIN");
            // Recognises a subquery by its joined text: the character at position 7, right after
            // (SELECT, must be a blank, which keeps out names that merely begin that way.
            if (!afterFrom || items[i].kind != Item::Primary || items[i].text.size() < 8 ||
                !rtl::StartsText("(SELECT", items[i].text) || items[i].text[7] != ' ')
                continue;
            const bool named = i + 1 < items.size() &&
                               ((items[i + 1].kind == Item::Keyword && items[i + 1].up == "AS") ||
                                items[i + 1].kind == Item::Primary);
            // The counter runs over the whole statement or block, so the names db_q1, db_q2 and so
            // on do not repeat. Inner levels are finished first and get the lower numbers.
            if (!named) items[i].text += " db_q" + std::to_string(++subqueries_);
        }
    }

    // The tables a statement reads, by the names it reads them under (alias, table name and
    // schema.table), over all its levels; a name two tables share names neither.
    void collectTables()
    {
        // An empty table marks a name as ambiguous, and it stays so. With FROM vorda.t a JOIN
        // vorda_pec.t b the name T is emptied, while A and B still lead to their own tables.
        auto addName = [&](const std::string& name, const std::string& table) {
            auto [it, added] = tableOf_.emplace(name, table);
            if (!added && it->second != table) it->second.clear();
        };
        for (size_t k = 0; k < toks_.size(); ++k) {
            if (!(isWord(k, "FROM") || isWord(k, "JOIN") || (isOp(k, ",") && inFromList(k)))) continue;
            size_t p = k + 1;
            // Only p jumps over the subquery. The outer loop still walks through it, so the tables
            // inside are collected as well.
            if (isOp(p, "(")) { // a subquery: its alias names no table
                int depth = 0;
                for (; p < toks_.size(); ++p) {
                    if (isOp(p, "(")) ++depth;
                    if (isOp(p, ")") && --depth == 0) break;
                }
                ++p;
                if (isWord(p, "AS")) ++p;
                if (p < toks_.size() && toks_[p].type == TokenType::Ident &&
                    !keywords().count(rtl::UpperCase(toks_[p].text)))
                    addName(rtl::UpperCase(toks_[p].text), "");
                continue;
            }
            std::string table;
            while (p < toks_.size() && toks_[p].type == TokenType::Ident) {
                table += rtl::UpperCase(toks_[p].text);
                // Leaves p on the last part of the name, from where the alias is looked for.
                if (!isOp(p + 1, ".")) break;
                table += '.';
                p += 2;
            }
            // Quoted names are not collected: the loop above stops at one and leaves the text
            // empty or ending in a dot. Their columns then have an unknown type.
            if (table.empty() || table.back() == '.' || keywords().count(table)) continue;
            tables_.push_back(table);
            addName(table, table);
            // For a name without a dot rfind() gives npos, and adding 1 wraps to 0, so the whole
            // name is entered again with no effect.
            addName(table.substr(table.rfind('.') + 1), table);
            ++p;
            if (isWord(p, "AS")) ++p;
            if (p < toks_.size() && toks_[p].type == TokenType::Ident &&
                !keywords().count(rtl::UpperCase(toks_[p].text)))
                addName(rtl::UpperCase(toks_[p].text), table);
        }
    }

    // A comma at k continues a FROM list when the nearest keyword before it at its level is FROM.
    bool inFromList(size_t k) const
    {
        // Walks backwards and skips closed groups by counting depth. An opening parenthesis met at
        // depth 0 encloses the comma, which therefore belongs to an argument or column list.
        int depth = 0;
        for (size_t i = k; i-- > 0;) {
            if (isOp(i, ")")) ++depth;
            if (isOp(i, "(") && depth-- == 0) return false;
            if (depth == 0 && toks_[i].type == TokenType::Ident && keywords().count(rtl::UpperCase(toks_[i].text)))
                return isWord(i, "FROM");
        }
        return false;
    }

    // The type of a column: qualifier empty for a bare name (a column of one of the tables read).
    Ty columnType(const std::string& qualifier, const std::string& column)
    {
        // Without a column callback each column has an unknown type, and arithmetic on it is
        // checked at run time through db_num.
        if (!dialect_.column) return Ty::Unknown;
        auto kindIn = [&](const std::string& table) { return dialect_.column(table, column); };
        ColumnKind kind = ColumnKind::Unknown;
        if (!qualifier.empty()) {
            // An alias or table name leads to its table, and an emptied entry leaves the type
            // unknown. A dotted qualifier missing from the map is taken as the table's own name.
            auto it = tableOf_.find(qualifier);
            if (it != tableOf_.end() && !it->second.empty()) kind = kindIn(it->second);
            else if (it == tableOf_.end() && qualifier.find('.') != std::string::npos) kind = kindIn(qualifier);
        } else {
            if (keywords().count(column)) return Ty::Unknown;
            // A bare name could belong to any table read, so the callback must give the same known
            // kind for each of them. One unknown answer or a disagreement makes the type unknown,
            // as does an empty table list.
            for (const std::string& t : tables_) {
                const ColumnKind k = kindIn(t);
                if (k == ColumnKind::Unknown || (kind != ColumnKind::Unknown && k != kind)) return Ty::Unknown;
                kind = k;
            }
        }
        // Any kind other than a date counts as a number for + and -, text columns included.
        return kind == ColumnKind::Date ? Ty::Date : kind == ColumnKind::Other ? Ty::Number : Ty::Unknown;
    }

    // What a function gives back, from its name and arguments.
    static Ty resultType(const std::string& function, const std::vector<Item>& args)
    {
        static const std::set<std::string> numbers = {
            "COUNT", "SUM",        "AVG",        "LENGTH",     "INSTR",   "ABS",       "SIGN",
            "MOD",   "FLOOR",      "CEIL",       "POWER",      "SQRT",    "TO_NUMBER", "ROW_NUMBER",
            "RANK",  "DENSE_RANK", "db_nextval", "db_currval", "nextval", "currval"};
        // These give back what they are given: a date when one of the values is a date.
        static const std::set<std::string> sameType = {"TRUNC", "ROUND", "NVL", "COALESCE", "GREATEST",
                                                       "LEAST", "MAX",   "MIN", "db_trunc"};
        const std::string up = rtl::UpperCase(function);
        if (up == "TO_DATE" || up == "DB_TO_DATE") return Ty::Date;
        if (numbers.count(up)) return Ty::Number;
        if (!sameType.count(up) && !sameType.count(function)) return Ty::Unknown;
        // One type per argument. An argument of several items, or one that is not an operand,
        // counts as unknown, so NVL(x, a || b) is judged after the inner chain was folded into one
        // operand.
        std::vector<Ty> values;
        for (size_t i = 0, start = 0; i <= args.size(); ++i)
            if (i == args.size() || args[i].kind == Item::Comma) {
                values.push_back(i == start + 1 && args[start].kind == Item::Primary ? args[start].ty : Ty::Unknown);
                start = i + 1;
            }
        // The second argument of TRUNC or ROUND is a format or a precision and says nothing about
        // the result, as in TRUNC(dt, 'MM').
        if (up == "TRUNC" || up == "ROUND" || up == "DB_TRUNC") values.resize(std::min<size_t>(values.size(), 1));
        // One date decides the type, even beside unknown values: NVL(x, SYSDATE) is a date. A
        // number needs all the values to be numbers.
        if (std::find(values.begin(), values.end(), Ty::Date) != values.end()) return Ty::Date;
        if (!values.empty() && std::all_of(values.begin(), values.end(), [](Ty t) { return t == Ty::Number; }))
            return Ty::Number;
        return Ty::Unknown;
    }

    // The item at k is one of the operators ops.
    static bool opAt(const std::vector<Item>& items, size_t k, std::initializer_list<const char*> ops)
    {
        // Also answers false for k - 1 at k = 0, where the unsigned value wraps around;
        // arithmetic() relies on this when it looks before the first item.
        if (k >= items.size() || items[k].kind != Item::Op) return false;
        for (const char* o : ops)
            if (items[k].text == o) return true;
        return false;
    }

    // Chains of * and / become one operand. Oracle's / between numbers never truncates, where
    // both engines divide integers as integers (1/24 would give 0): a quotient keeps its fraction
    // (db_div on SQLite, which also refuses a zero divisor; numeric on PostgreSQL). An operand
    // whose type is not known is checked where the value is read not to be a date.
    void products(std::vector<Item>& items)
    {
        auto isOpIn = [&](size_t k, std::initializer_list<const char*> ops) { return opAt(items, k, ops); };
        auto primary = [&](size_t k) { return k < items.size() && items[k].kind == Item::Primary; };
        for (size_t i = 0; i < items.size(); ++i) {
            if (!primary(i) || !isOpIn(i + 1, {"*", "/"})) continue;
            bool bind = items[i].bind;
            // Refuses a known date and wraps an operand of unknown type in db_num(). The sign goes
            // outside the wrapper, as in -db_num(x).
            auto operand = [&](const Item& it, const std::string& sign) {
                if (it.ty == Ty::Date) fail("A date cannot be multiplied or divided");
                bind = bind || it.bind;
                return sign + (it.ty == Ty::Unknown ? "db_num(" + it.text + ")" : it.text);
            };
            std::string acc = operand(items[i], {});
            size_t j = i + 1;
            // Works from left to right, as both operators have the same precedence: a * b / c
            // gives db_div(a * b, c), and a / b * c gives db_div(a, b) * c, taking a, b and c as
            // numbers.
            while (isOpIn(j, {"*", "/"})) {
                // The right operand may carry a sign of its own: 1 / -4.
                const bool sign = isOpIn(j + 1, {"+", "-"});
                // sign counts as 0 or 1 in the position, so the operand is looked for after the
                // sign if there is one.
                if (!primary(j + 1 + sign)) break;
                const std::string right = operand(items[j + 1 + sign], sign ? items[j + 1].text : std::string());
                if (items[j].text == "*") acc += " * " + right;
                else acc = pg_ ? "CAST(" + acc + " AS numeric) / " + right : "db_div(" + acc + ", " + right + ")";
                j += 2 + sign;
            }
            if (j == i + 1) continue;
            if (bind) tr_.bindTypesMatter = true; // a date bind is refused here
            Item folded = prim(acc);
            folded.ty = Ty::Number;
            folded.bind = bind;
            // The chain shrinks to one item at i, so the positions after it change and j is no
            // longer valid.
            items.erase(items.begin() + long(i), items.begin() + long(j));
            items.insert(items.begin() + long(i), std::move(folded));
        }
    }

    // Chains of + and - over dates become the layer's date functions (a date plus or minus days,
    // a date minus a date in days); an operand whose type is not known is checked where the
    // value is read not to be a date (db_num), so that a date is never computed as a number.
    void arithmetic(std::vector<Item>& items)
    {
        auto isOpIn = [&](size_t k, std::initializer_list<const char*> ops) { return opAt(items, k, ops); };
        auto primary = [&](size_t k) { return k < items.size() && items[k].kind == Item::Primary; };
        // One operand of a sum, with its sign. Positions refer to items and hold only until the
        // chain is replaced.
        struct Term {
            size_t from, to; // [from, to) of items
            Ty ty;
        };
        // A term at k: [sign] primary (products and quotients are one primary by now).
        auto term = [&](size_t k, bool signAllowed, Term& t) {
            t.from = k;
            const bool sign = signAllowed && isOpIn(k, {"+", "-"});
            if (sign) ++k;
            if (!primary(k)) return false;
            t.ty = items[k].ty;
            ++k;
            if (sign && t.ty == Ty::Date) fail("A date cannot take a sign");
            t.to = k;
            return true;
        };
        for (size_t i = 0; i < items.size(); ++i) {
            // A chain may start only at the beginning of the level or after something that is
            // neither an operand nor * or /. In a - b the minus follows an operand and is thus
            // read as an operator, not as a sign.
            const bool boundary = i == 0 || (items[i - 1].kind != Item::Primary && !isOpIn(i - 1, {"*", "/"}));
            Term first;
            if (!boundary || !term(i, true, first)) continue;
            std::vector<Term> terms{first};
            std::vector<char> ops;
            size_t j = first.to;
            Term next;
            // Takes operators and operands for as long as they alternate; j ends just past the
            // last term.
            while (isOpIn(j, {"+", "-"}) && term(j + 1, false, next)) {
                ops.push_back(items[j].text[0]);
                terms.push_back(next);
                j = next.to;
            }
            if (ops.empty()) continue;
            bool anyDate = false, anyUnknown = false, anyBind = false;
            for (const Term& t : terms) {
                anyDate = anyDate || t.ty == Ty::Date;
                anyUnknown = anyUnknown || t.ty == Ty::Unknown;
                for (size_t k = t.from; k < t.to; ++k) anyBind = anyBind || items[k].bind;
            }
            // The text chosen below depends on whether a bind holds a date, so a translation made
            // for one set of bind types may not fit another.
            if (anyBind) tr_.bindTypesMatter = true;
            // Both engines add plain numbers as Oracle does, so the items stay as they are and the
            // loop moves past them.
            if (!anyDate && !anyUnknown) {
                i = j - 1;
                continue;
            }
            // Beside || the chain must stay unfolded, because || has the precedence of + and - and
            // concat() decides which terms belong to its operand. A date there would need a
            // grouping that is not known yet, so it is refused.
            if (isOpIn(i - 1, {"||"}) || isOpIn(j, {"||"})) {
                if (anyDate) fail("Date arithmetic next to || is not supported");
                i = j - 1;
                continue;
            }
            auto text = [&](const Term& t) { return join(items, t.from, t.to); };
            std::string acc = text(terms[0]);
            Ty accTy = terms[0].ty;
            if (!anyDate) {
                // Nothing known to be a date: numbers, each unknown operand checked.
                auto checked = [&](const Term& t) { return t.ty == Ty::Unknown ? "db_num(" + text(t) + ")" : text(t); };
                acc = checked(terms[0]);
                for (size_t k = 1; k < terms.size(); ++k)
                    acc += std::string(" ") + ops[k - 1] + " " + checked(terms[k]);
                accTy = Ty::Number;
            } else {
                // Folds from left to right, with accTy as the type so far. If dt is a date,
                // SYSDATE - dt + 1 first gives db_date_diff(sysdate(), dt), a number, and then a
                // plain + 1.
                for (size_t k = 1; k < terms.size(); ++k) {
                    const Ty r = terms[k].ty;
                    const std::string b = text(terms[k]);
                    if (ops[k - 1] == '+') {
                        if (accTy == Ty::Date && r == Ty::Date) fail("Two dates cannot be added");
                        if (accTy == Ty::Date) {
                            acc = "db_date_add(" + acc + ", " + b + ")";
                        } else if (r == Ty::Date) {
                            // The date always goes first in db_date_add, so 1 + SYSDATE swaps its
                            // operands.
                            acc = "db_date_add(" + b + ", " + acc + ")";
                            accTy = Ty::Date;
                        } else {
                            acc = (accTy == Ty::Unknown ? "db_num(" + acc + ")" : acc) + " + " +
                                  (r == Ty::Unknown ? "db_num(" + b + ")" : b);
                            accTy = Ty::Number;
                        }
                        continue;
                    }
                    if (accTy == Ty::Date && r == Ty::Number) {
                        // Subtracting days is adding their negative. The parentheses keep the
                        // factor -1 applied to the whole of b.
                        acc = "db_date_add(" + acc + ", -1 * (" + b + "))";
                    } else if (r == Ty::Date && accTy != Ty::Number) {
                        // A date minus a date; what stands before a date's minus must be one.
                        acc = "db_date_diff(" + acc + ", " + b + ")";
                        accTy = Ty::Number;
                    } else if (r == Ty::Date) {
                        fail("A date cannot be subtracted from a number");
                    } else if (accTy == Ty::Date) {
                        // A date minus a number is a date, while a date minus a date is a number
                        // of days. With the type unknown neither call can be chosen, and guessing
                        // would also give the rest of the chain a wrong type.
                        fail("Date arithmetic on a value whose type is not known (a number or a date?)");
                    } else {
                        acc = (accTy == Ty::Unknown ? "db_num(" + acc + ")" : acc) + " - " +
                              (r == Ty::Unknown ? "db_num(" + b + ")" : b);
                        accTy = Ty::Number;
                    }
                }
            }
            Item folded = prim(acc);
            folded.ty = accTy;
            items.erase(items.begin() + long(i), items.begin() + long(j));
            items.insert(items.begin() + long(i), std::move(folded));
        }
    }

    // Oracle's || skips nulls and binds like + and -; SQLite's yields null and binds tighter.
    // Each chain becomes db_concat(a, b, ...), with the operands Oracle would see.
    void concat(std::vector<Item>& items)
    {
        auto isOpIn = [&](size_t k, std::initializer_list<const char*> ops) { return opAt(items, k, ops); };
        auto primary = [&](size_t k) { return k < items.size() && items[k].kind == Item::Primary; };
        for (size_t i = 0; i < items.size(); ++i) {
            if (!(items[i].kind == Item::Op && items[i].text == "||")) continue;
            if (i == 0 || !primary(i - 1)) fail("Cannot translate the operands of ||");
            // || and + have equal precedence and group to the left, so everything summed before
            // the first || is its left operand: a + b || c becomes db_concat(a + b, c).
            size_t start = i - 1;
            while (start >= 2 && isOpIn(start - 1, {"+", "-", "*", "/"}) && primary(start - 2)) start -= 2;
            if (start >= 1 && isOpIn(start - 1, {"+", "-"}) && (start < 2 || !primary(start - 2))) start -= 1;
            std::vector<std::string> operands{join(items, start, i)};
            size_t j = i;
            while (j < items.size() && items[j].kind == Item::Op && items[j].text == "||") {
                // A right operand takes a sign and its * or / chain but stops at + or -. a || b +
                // c || d first gives db_concat(a, b) + c || d, and the next round makes
                // db_concat(db_concat(a, b) + c, d).
                size_t b = j + 1, k = b;
                if (isOpIn(k, {"+", "-"})) ++k;
                if (!primary(k)) fail("Cannot translate the operands of ||");
                ++k;
                while (isOpIn(k, {"*", "/"}) && primary(k + 1)) k += 2;
                operands.push_back(join(items, b, k));
                j = k;
            }
            std::string text = "db_concat(";
            // On PostgreSQL each operand also passes through db_text(), so values of different
            // types reach db_concat in one form.
            for (size_t o = 0; o < operands.size(); ++o)
                text += (o ? ", " : "") + (pg_ ? "db_text(" + operands[o] + ")" : operands[o]);
            text += ")";
            items.erase(items.begin() + long(start), items.begin() + long(j));
            items.insert(items.begin() + long(start), prim(text));
            // Goes on after the new item, which now stands where the chain began and can be the
            // left operand of a later ||.
            i = start;
        }
    }

    // BEGIN step; step; ... END;
    void block()
    {
        // Position 0 is the BEGIN that run() has already checked.
        size_t p = 1;
        for (;;) {
            if (p >= toks_.size()) fail("PL/SQL block without END");
            // END counts only where a step would begin, so the END of a CASE inside a step does
            // not close the block.
            if (toks_[p].type == TokenType::Ident && rtl::UpperCase(toks_[p].text) == "END") {
                ++p;
                if (p < toks_.size() && toks_[p].type == TokenType::Op && toks_[p].text == ";") ++p;
                if (p != toks_.size()) fail("Text after the END of the PL/SQL block");
                return;
            }
            size_t e = p;
            int depth = 0;
            // Only a semicolon outside parentheses ends a step. An empty step leaves e equal to p,
            // and step() then refuses it, as its first token is the semicolon.
            while (e < toks_.size() && !(depth == 0 && toks_[e].type == TokenType::Op && toks_[e].text == ";")) {
                if (toks_[e].type == TokenType::Op && toks_[e].text == "(") ++depth;
                if (toks_[e].type == TokenType::Op && toks_[e].text == ")") --depth;
                ++e;
            }
            if (e >= toks_.size()) fail("Missing ; in the PL/SQL block");
            step(p, e);
            p = e + 1;
        }
    }

    void step(size_t from, size_t to)
    {
        const Token& t = toks_[from];
        const std::string first = t.type == TokenType::Ident ? rtl::UpperCase(t.text) : std::string();
        // NULL; does nothing in PL/SQL and adds no step.
        if (first == "NULL" && to == from + 1) return;
        if (first == "INSERT" || first == "UPDATE" || first == "DELETE") {
            BlockStep s;
            s.kind = BlockStep::Kind::Sql;
            // Each step is translated by itself, while bind numbers and subquery names carry on
            // from the steps before it.
            s.sql = statement(from, to);
            tr_.steps.push_back(std::move(s));
            return;
        }
        if (t.type != TokenType::Ident && t.type != TokenType::QuotedIdent) fail("Unsupported PL/SQL statement");
        // Named here so that the message shows the word; otherwise it would be looked up and
        // reported as an unknown procedure.
        if (first == "SELECT" || first == "IF" || first == "FOR" || first == "WHILE" || first == "LOOP" ||
            first == "BEGIN" || first == "DECLARE" || first == "RAISE" || first == "RETURN" || first == "COMMIT" ||
            first == "ROLLBACK" || first == "EXECUTE")
            fail("Unsupported PL/SQL statement " + first);
        // Procedure call: name[.name...] [ ( args ) ]
        std::string key;
        size_t p = from;
        for (;;) {
            const Token& part = toks_[p];
            if (part.type != TokenType::Ident && part.type != TokenType::QuotedIdent)
                fail("Unsupported PL/SQL statement");
            // Builds the key in the same way as name() does, so a routine is found under one key
            // from a block and from an expression.
            key += part.type == TokenType::QuotedIdent ? unquote(part.text) : rtl::UpperCase(part.text);
            ++p;
            if (p < to && toks_[p].type == TokenType::Op && toks_[p].text == ".") {
                key += '.';
                ++p;
                if (p >= to) fail("Unsupported PL/SQL statement");
                continue;
            }
            break;
        }
        RoutineKind kind = lookup_ ? lookup_(key) : RoutineKind::None;
        if (kind == RoutineKind::None) fail("Unknown stored procedure " + key);
        if (kind == RoutineKind::Function) fail(key + " is a function and cannot be called as a procedure");
        BlockStep s;
        s.kind = BlockStep::Kind::Call;
        s.routine = key;
        // A procedure may be called without parentheses. If anything follows the name, it must be
        // one list that reaches to the end of the step.
        if (p < to) {
            if (!(toks_[p].type == TokenType::Op && toks_[p].text == "(") ||
                !(toks_[to - 1].type == TokenType::Op && toks_[to - 1].text == ")"))
                fail("Unsupported PL/SQL statement");
            size_t a = p + 1;
            const size_t close = to - 1;
            // Empty parentheses give no arguments; without this test they would be reported as an
            // empty argument.
            if (a < close) {
                int depth = 0;
                size_t argStart = a;
                // Runs up to and including the closing parenthesis, which ends the last argument
                // as a comma ends the others.
                for (size_t k = a; k <= close; ++k) {
                    bool atEnd = k == close;
                    if (!atEnd && toks_[k].type == TokenType::Op) {
                        if (toks_[k].text == "(") ++depth;
                        if (toks_[k].text == ")") --depth;
                        if (toks_[k].text == "=>") fail("Named arguments are not supported");
                    }
                    if (atEnd || (depth == 0 && toks_[k].type == TokenType::Op && toks_[k].text == ",")) {
                        if (k == argStart) fail("Empty argument in the call of " + key);
                        BlockArg arg;
                        if (k == argStart + 1 && toks_[argStart].type == TokenType::Param) {
                            // param counts from 0, as an index into tr_.params, whereas bind
                            // numbers count from 1. An argument that is a bare bind keeps this
                            // link, which an out argument needs to hand its value back.
                            arg.param = paramIndex(bindName(toks_[argStart].text)) - 1;
                            arg.expr = bindText(arg.param + 1);
                        } else {
                            const size_t keep = pos_;
                            arg.expr = statement(argStart, k);
                            pos_ = keep;
                            // On SQLite an argument is evaluated by a query of its own. On
                            // PostgreSQL it stays a bare expression, because it may be placed
                            // inside the call text below.
                            if (!pg_) arg.expr = "SELECT " + arg.expr;
                        }
                        s.args.push_back(std::move(arg));
                        argStart = k + 1;
                    }
                }
            }
        }
        // On PostgreSQL an empty sqlName tells a procedure run by the program from one stored on
        // the server. Only the latter gets call text in s.sql.
        const ServerRoutine r = pg_ ? dialect_.routine(key) : ServerRoutine{};
        if (pg_ && r.sqlName.empty()) // a procedure of the program's own, called from the layer
            for (BlockArg& arg : s.args)
                if (arg.param < 0) arg.expr = "SELECT " + arg.expr;
        if (pg_ && !r.sqlName.empty()) {
            s.kind = BlockStep::Kind::Call;
            // With modes "io", a call p(:x, :y) gives CALL p($1, $2) or SELECT p($1, $2), and
            // outParams holds 1, the index of y.
            s.sql = (r.callStatement ? "CALL " : "SELECT ") + r.sqlName + "(";
            for (size_t i = 0; i < s.args.size(); ++i) {
                s.sql += (i ? ", " : "") + s.args[i].expr;
                // An argument beyond the modes given counts as input only.
                const char mode = i < r.modes.size() ? r.modes[i] : 'i';
                if (mode == 'o' || mode == 'b') {
                    // An out value needs somewhere to go, and only a bind offers that; a literal
                    // or an expression is refused before anything runs.
                    if (s.args[i].param < 0) fail("The out argument of " + key + " must be a bind name");
                    s.outParams.push_back(s.args[i].param);
                }
            }
            s.sql += ")";
        }
        tr_.steps.push_back(std::move(s));
    }

    // Kept for tokenizing and for error messages; it is a view, so the caller's text must outlive
    // the translator.
    std::string_view original_;
    const RoutineLookup& lookup_;
    const Dialect& dialect_;
    const bool pg_;
    Translation& tr_;
    std::vector<Token> toks_;
    // The reading position of seq() and name(), bounded by limit_. Both move only through
    // statement() and the calls it starts, apart from the first setting of limit_ in run().
    size_t pos_ = 0;
    size_t limit_ = 0;
    // Upper-case bind name to its number, counted from 1; tr_.params holds the same names in that
    // order, in their first spelling.
    std::map<std::string, int> paramIdx_;
    int subqueries_ = 0;
    std::map<std::string, std::string> tableOf_; // name a statement reads a table under -> table
    std::vector<std::string> tables_;            // every table the statement reads
};

} // namespace

// Raises EDatabaseError for text that cannot be read or is not supported, so a returned
// Translation is complete. Empty text is no error and gives StatementKind::Empty.
Translation translate(std::string_view oracleSql, const RoutineLookup& lookup, const Dialect& dialect)
{
    // SQLite would read the text only up to the NUL and report a puzzling syntax error.
    if (oracleSql.find('\0') != std::string_view::npos) throw EDatabaseError(kCaractereNulo, redact(rtrim(oracleSql)));
    Translation tr;
    Translator(oracleSql, lookup, dialect, tr).run();
    // The text for display is the original statement with its secrets masked, not the translated
    // one.
    tr.shown = redact(rtl::TrimRight(oracleSql));
    if (dialect.postgres) return tr; // schemas are the server's own
    // Comes after the translation, so it also sees the names inside generated calls. Routine and
    // sequence keys such as 'VORDA.SEQ_X' are string literals there, which mapSchemas() does not
    // change.
    tr.sql = mapSchemas(tr.sql);
    for (BlockStep& s : tr.steps) {
        // A call step has no SQL of its own on SQLite, and empty text comes back empty; its
        // arguments are separate queries and are mapped one by one.
        s.sql = mapSchemas(s.sql);
        for (BlockArg& a : s.args) a.expr = mapSchemas(a.expr);
    }
    tr.shown = redact(rtl::TrimRight(oracleSql));
    return tr;
}

} // namespace db::sql
