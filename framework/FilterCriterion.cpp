/*
 * Checks whether a filter criterion keeps to a small grammar of column, operator and literal
 * value, joined by AND or OR and grouped by parentheses. The text is first split into tokens,
 * which Reader then walks by recursive descent without evaluating or changing anything. Either
 * stage stops at the first problem by throwing Refused with a position and a reason.
 * CriterionProblem turns that into a message; an empty result means the criterion was accepted.
 */
#include "framework/FilterCriterion.h"

#include "rtl/strings.h"
#include "rtl/utf8.h"

#include <algorithm>
#include <cctype>

namespace framework {

namespace {

enum class Kind { Column, Word, Text, Number, Sign, Open, Close, Comma, Compare, End };

struct Token {
    Kind kind;
    // Quoted text is kept without its outer quotes and with doubled quotes reduced to one.
    std::string text; // a column's name unquoted, a word in upper case, otherwise as written
    size_t at;        // where it starts in the criterion
};

struct Refused {
    size_t at;
    std::string why;
};

bool wordStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#'; }

std::vector<Token> tokens(std::string_view s)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        // Unsigned, because the cctype functions are undefined for negative char values, which
        // UTF-8 bytes can give.
        const unsigned char c = s[i];
        const size_t at = i;
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"' || c == '\'') {
            // A quoted name or text literal; the quote doubled stands for itself.
            std::string body;
            ++i;
            while (true) {
                if (i >= s.size()) throw Refused{at, "aspas sem fechamento"};
                if (s[i] == char(c)) {
                    // A doubled quote continues the body: 'a''b' gives a'b. In '' the second quote
                    // has no third after it, so the result is an empty text.
                    if (i + 1 < s.size() && s[i + 1] == char(c)) {
                        body += char(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                body += s[i++];
            }
            out.push_back({c == '"' ? Kind::Column : Kind::Text, body, at});
        } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit((unsigned char)s[i + 1]))) {
            bool point = false;
            while (i < s.size() && (std::isdigit((unsigned char)s[i]) || (s[i] == '.' && !point))) {
                point = point || s[i] == '.';
                ++i;
            }
            // 12.5, .5 and 5. are numbers. 1.2.3 stops at its second point and 12abc at its first
            // letter, and both are refused instead of being split in two.
            if (i < s.size() && (wordChar((unsigned char)s[i]) || s[i] == '.')) throw Refused{at, "número inválido"};
            out.push_back({Kind::Number, std::string(s.substr(at, i - at)), at});
        } else if (wordStart(c)) {
            while (i < s.size() && wordChar((unsigned char)s[i])) ++i;
            out.push_back({Kind::Word, rtl::UpperCase(std::string(s.substr(at, i - at))), at});
        } else if (c == '(' || c == ')' || c == ',') {
            out.push_back({c == '(' ? Kind::Open : c == ')' ? Kind::Close : Kind::Comma, std::string(1, char(c)), at});
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            std::string op(1, char(c));
            // Gives <, <=, <>, > and >=; an equals sign never takes a second character, so =>
            // becomes two operators and Reader refuses it.
            if (c != '=' && i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
            i += op.size();
            out.push_back({Kind::Compare, op, at});
        } else if ((c == '+' || c == '-') && i + 1 < s.size() &&
                   (std::isdigit((unsigned char)s[i + 1]) || s[i + 1] == '.')) {
            // A sign counts only right before a digit or a point: -5 passes, while "- 5" and --
            // are refused.
            out.push_back({Kind::Sign, std::string(1, char(c)), at});
            ++i;
        } else {
            throw Refused{at, "caractere não permitido"};
        }
    }
    // The closing End token lets Reader peek without a bounds check, and its position marks the
    // end of the text.
    out.push_back({Kind::End, "", s.size()});
    return out;
}

// Reads the criterion by the shapes the filter's buttons write.
class Reader {
public:
    // The column list is held by reference and must outlive the reader; the tokens are its own.
    Reader(std::vector<Token> t, const std::vector<std::string>& columns) : t_(std::move(t)), columns_(columns) {}

    void criterion()
    {
        expression(0);
        if (peek().kind != Kind::End) refuse("esperado E, OU ou fim do critério");
    }

private:
    const Token& peek() const { return t_[k_]; }
    // Never moves past End, so peek stays valid however often this is called.
    const Token& next() { return t_[k_ < t_.size() - 1 ? k_++ : k_]; }
    [[noreturn]] void refuse(const std::string& why) const { throw Refused{peek().at, why}; }
    // w must be in upper case, as the word tokens are. A quoted "AND" is a Column token and so
    // never a keyword.
    bool word(const char* w) const { return peek().kind == Kind::Word && peek().text == w; }
    void expect(const char* w)
    {
        if (!word(w)) refuse(std::string("esperado ") + w);
        next();
    }

    void expression(int depth)
    {
        // Bounds the recursion: 64 nested parentheses pass, the 65th is refused.
        if (depth > 64) refuse("parênteses demais");
        term(depth);
        // AND and OR share one level, since precedence does not affect whether the criterion is
        // well formed.
        while (word("AND") || word("OR")) {
            next();
            term(depth);
        }
    }

    void term(int depth)
    {
        if (peek().kind == Kind::Open) {
            next();
            expression(depth + 1);
            if (peek().kind != Kind::Close) refuse("parêntese sem fechamento");
            next();
            return;
        }
        column();
        if (peek().kind == Kind::Compare) {
            next();
            value();
        } else if (word("LIKE")) {
            next();
            if (peek().kind != Kind::Text) refuse("esperado um texto entre aspas simples");
            next();
        } else if (word("BETWEEN")) {
            next();
            value();
            // This AND belongs to BETWEEN and is consumed here. In X BETWEEN 1 AND 5 AND Y = 2
            // only the second AND reaches the loop in expression.
            expect("AND");
            value();
        } else if (word("IS")) {
            next();
            if (word("NOT")) next();
            expect("NULL");
        } else {
            refuse("esperado um operador");
        }
    }

    void column()
    {
        const Token& t = peek();
        // A quoted name must match a listed column exactly, an unquoted one in any letter case. A
        // name containing a space can only be given in quotes.
        const bool known =
            (t.kind == Kind::Column && std::find(columns_.begin(), columns_.end(), t.text) != columns_.end()) ||
            (t.kind == Kind::Word && std::any_of(columns_.begin(), columns_.end(),
                                                 [&](const std::string& c) { return rtl::SameText(c, t.text); }));
        if (!known) refuse("esperado um dos campos disponíveis");
        next();
    }

    void value()
    {
        // The tokenizer emits a sign only before a digit or a point, so a number is all that can
        // follow one here.
        if (peek().kind == Kind::Sign) next();
        const Token& t = peek();
        if (t.kind == Kind::Text || t.kind == Kind::Number) {
            next();
            return;
        }
        if (t.kind == Kind::Word && t.text == "TO_DATE") {
            next();
            // Both texts are required, but what they contain is not checked.
            for (Kind k : {Kind::Open, Kind::Text, Kind::Comma, Kind::Text, Kind::Close}) {
                if (peek().kind != k) refuse("data em formato inválido");
                next();
            }
            return;
        }
        refuse("esperado um valor");
    }

    std::vector<Token> t_;
    const std::vector<std::string>& columns_;
    size_t k_ = 0;
};

} // namespace

std::string CriterionProblem(std::string_view criterion, const std::vector<std::string>& columns)
{
    if (rtl::Trim(criterion).empty()) return {};
    try {
        // The whole text is split before Reader starts, so a bad character near the end is
        // reported ahead of a grammar problem near the beginning.
        Reader(tokens(criterion), columns).criterion();
        return {};
    } catch (const Refused& r) {
        const std::string_view resto = criterion.substr(std::min(r.at, criterion.size()));
        // Counts bytes, not characters: if the cut at 40 falls inside a two-byte letter, n becomes
        // 41. At the end of the criterion nothing is left, n is 0 and the fixed text is shown.
        size_t n = std::min<size_t>(resto.size(), 40);
        while (n < resto.size() && rtl::Utf8IsContinuation(resto[n])) ++n; // whole characters
        const std::string trecho = n ? std::string(resto.substr(0, n)) : "(fim do critério)";
        return "Critério não aceito (" + r.why + ") em: " + trecho;
    }
}

} // namespace framework
