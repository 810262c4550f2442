// soapgen: reads one service table and writes the C++ of its unit.
//
//   soapgen [-DNAME=text ...] TABLE.soap OUTDIR
//
// The table format is described in the README (layout, platform/soap). In short:
//
//   unit WS_CEP
//   import "Other.soap"
//   define HOST = "http://example"
//   namespace AWS = "urn:ActionWebService"
//   defaults string=1 contract=1 array=1 item=auto
//   contract CepStruct in AWS: cod_munic string; cep string
//   array CepStructArray in AWS of CepStruct
//   enum TipoPessoa in AWS: Fisica, Juridica
//   text NomeTexto in AWS                  # a named text type (an alias of string)
//   interface IKPXCep {FBC15975-7967-BAC4-3087-4AD43087F34B}
//     namespace "urn:U_KPX-IKPXCep"
//     ConsultaCep(pHashAut string, cep string): CepStructArray
//     describe ConsultaCep return="return" flags=9   # descriptions written out by hand
//     describe ConsultaCep.cep flags=8
//   interface IKPXCepCopia {...}              # the same operations under another interface
//     operations of IKPXCep
//   register CepStruct CepStructArray
//   include "Other.soap" [where [not] X]    # the statements of another table, as if written here
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Any refusal of a table or of the generator. The parser puts file and line in front of the
// message, and main prints it and returns 1.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- model

struct Unit;

// TypeUse points to a TypeDecl while TypeDecl holds TypeUse by value, so the name has to be known
// first.
struct TypeDecl;

// A member's, parameter's or item's type: a built-in kind or a declared type.
struct TypeUse {
    // Also "Contract", "Array" or "Enum" when decl is set, and "None" for an operation without a
    // result. The text is pasted behind soap::Kind:: in the generated code.
    std::string kind; // String, Int, ... as in soap::Kind
    // Not owned; the Unit that declares the type keeps it alive.
    const TypeDecl* decl = nullptr;
    const TypeDecl* named = nullptr; // a named text type: kind String, decl empty
    bool element = false;            // the element class of the contract decl
};

struct Member {
    std::string name;
    TypeUse type;
    // Bits as member() sets them: 1 optional, 2 unbounded, 4 nillable, 8 unqualified, 128
    // reference. Bit 1 also makes the generator write a _Specified accessor.
    unsigned flags = 0;
    std::string item; // registered item name of an array member
};

// Endpoints are named by one letter each in a catalogue (L, N, C, M ...).
using Letters = std::string;
bool within(const Letters& some, const Letters& all)
{
    // "AC" is within "ABC" and "AD" is not; an empty set is within any other.
    return std::all_of(some.begin(), some.end(), [&](char c) { return all.find(c) != std::string::npos; });
}

// A type is filled in two steps. Reading the table stores only texts (baseName, memberText,
// itemText), and Parser::resolve later turns them into base, members and item. That is what lets a
// type name another one that is declared further down.
struct TypeDecl {
    enum Kind { Contract, Array, Enum, Text } kind;
    std::string name;
    std::string xmlName; // empty: same as name
    std::string ns;      // namespace URI
    const Unit* unit = nullptr;
    // contract
    std::string baseName;
    // Set by resolve from baseName; the base may belong to an imported unit.
    const TypeDecl* base = nullptr;
    std::vector<Member> members;
    std::string element; // element class name, empty when none
    std::vector<std::string> memberText;
    // array
    std::string itemText;
    // Set by resolve from itemText and itemQualifier; its kind stays empty until then.
    TypeUse item;
    // enum
    std::vector<std::string> values;
    int line = 0;
    // Declared through a catalogue (types statements): namespaces with a C++ scope of their
    // own, the endpoints that register the type, and what the table states about it.
    std::string file;              // table file that declared it, for messages
    std::string scope;             // C++ namespace of the class; empty: the unit's
    std::string alias;             // the table's name of its namespace
    Letters letters;               // endpoints that register it
    bool catalogued = false;       // declared by a types statement
    bool completed = false;        // its members, item or values were given
    // -1 means that the table states no count, and checkUnit then checks none.
    int expectCount = -1;          // members (contract) or values (enumeration) the table states
    bool schemaOrder = false;      // members keep the schema's order, not the ordinal order
    std::string itemQualifier;     // namespace alias of the array's item type
    std::vector<std::string> wire; // enumeration: names that travel ("" = unknown); empty: values
    std::string regName;           // registry name: the XML name, numbered among namesakes
    bool plain = false;            // every member a plain member (no specified flag)

    std::string xml() const { return xmlName.empty() ? name : xmlName; }
    // For a second catalogue type with the XML name Pedido this gives Pedido2, while xml() still
    // gives Pedido.
    std::string registry() const { return regName.empty() ? name : regName; }
    // Relies on wire being either empty or exactly as long as values.
    const std::string& wireName(size_t i) const { return wire.empty() ? values[i] : wire[i]; }
    std::string where() const { return file + ":" + std::to_string(line) + ": "; }
    std::string label() const { return alias.empty() ? name : name + " (" + alias + ")"; }
};

struct Param {
    std::string name;
    TypeUse type;
    // Pasted behind soap::ParamDir:: in the generated code, so only In, InOut and Out will do.
    std::string dir = "In";
    bool nillable = false;
    // -1 means not given. A given value replaces the flags of the WCF rules, and gives a
    // description even to a parameter that those rules leave without one.
    int flags = -1; // explicit description flags
};

struct Operation {
    std::string name;
    // Filled by resolve from paramText, in the order of the table. The position of a parameter is
    // its index in the generated calls.
    std::vector<Param> params;
    TypeUse result; // kind "None" when there is none
    std::string resultText;
    std::vector<std::string> paramText;
    int line = 0;
    // Operations copied from another interface keep the file and line where they were written, so
    // that messages point there.
    std::string file;
};

// An operation or parameter description written out in the table.
struct Description {
    std::string op;
    std::string param; // empty: the operation's own description
    std::string returnName;
    std::string ns;
    std::string item;
    // Goes into the generated registration as it stands.
    unsigned flags = 0;
    int line = 0;
};

struct Interface {
    std::string name;
    std::string guid;
    // The URI under which the interface is registered, already looked up from a namespace name or
    // a define.
    std::string ns;
    std::string encoding;
    std::string soapAction;
    bool document = false;
    std::string describe; // "" or "wcf"
    std::vector<Description> descriptions;
    std::string refusal; // non-empty: every call raises this instead of being sent
    std::vector<Operation> ops;
    // 0 when the table names none; checkUnit then skips the comparison of registered and reached
    // types.
    char endpoint = 0; // its letter in the catalogue
};

// A count the table states, checked against what it declares.
struct Expect {
    std::string what;    // "endpoint", "all" or "interface"
    std::string subject; // letter or interface name
    // Keyed by the words of the statement, such as contracts or operations, with the number the
    // table states.
    std::map<std::string, long> counts;
    std::string at;
};

// Everything one table says, includes merged in. A unit owns its imports and its types through
// unique_ptr, so the plain TypeDecl and Unit pointers spread over the model hold as long as the
// top unit lives.
struct Unit {
    std::string name;
    fs::path path;
    std::vector<std::unique_ptr<Unit>> imports;
    std::map<std::string, std::string> defines;
    std::map<std::string, std::string> namespaces;
    // Member flags by kind group as kindGroup names them, with "all" as the fallback for groups
    // that are not listed.
    std::map<std::string, unsigned> defaults;
    // Gives array members an item name when the table states none. itemXml implies it and also
    // makes checkUnit compare the names.
    bool autoItems = false;
    std::vector<std::unique_ptr<TypeDecl>> types;
    std::vector<Interface> interfaces;
    std::vector<std::string> registerNames;
    // Set by any register statement, so that the default of registering all of the unit's own
    // types no longer applies.
    bool explicitRegister = false;
    // Catalogue units.
    std::map<std::string, std::string> scopes;      // namespace name -> C++ namespace
    bool catalogue = false;                         // has types statements
    // Kept so that a reference to such a type gets a message of its own instead of "unknown type".
    std::vector<std::unique_ptr<TypeDecl>> skipped; // catalogue entries an include left out
    std::map<std::string, std::string> shapes;      // member lists with a $ for the argument
    bool elementAll = false, ordinal = false, itemXml = false;
    std::vector<Expect> expects;
    char registerEndpoint = 0;
    std::vector<std::string> files; // every table file read, for the depfile
};

// ---------------------------------------------------------------- lexing

std::string trim(const std::string& s)
{
    // The carriage return is in the set, so tables with CRLF line ends read the same. Line feeds
    // are left alone.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    // Cuts only outside quotes and parentheses and keeps empty pieces: "a T (X, Y), b" at commas
    // gives "a T (X, Y)" and "b". An empty text gives one empty piece, not none, so callers test
    // for that.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    int depth = 0;
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        if (c == sep && !quoted && depth == 0) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

// Words separated by blanks; a quoted text is one word (quotes kept).
std::vector<std::string> words(const std::string& s)
{
    // A quote makes one word only where it begins the word. A line feed is not a blank here;
    // statements that join lines turn it into a separator before they split.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t j = i;
        if (s[i] == '"') {
            j = s.find('"', i + 1);
            if (j == std::string::npos) throw Error("unterminated text");
            // Steps past the closing quote so that it stays in the word; callers recognise a text
            // by its quotes.
            ++j;
        } else {
            while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        }
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string stripComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // The quote state keeps a # inside a text, as in "urn:x#y". It starts afresh on each line,
        // so a text cannot run over two lines.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// ---------------------------------------------------------------- parsing

const std::map<std::string, std::string> kBuiltins = {
    {"string", "String"},
    {"int", "Int"},
    {"short", "Short"},
    {"unsignedByte", "UnsignedByte"},
    {"long", "Long"},
    {"boolean", "Boolean"},
    {"double", "Double"},
    {"decimal", "Decimal"},
    {"dateTime", "DateTime"},
    {"base64Binary", "Base64"},
    {"anyType", "Variant"},
    {"variant", "Variant"},
    {"xmlDocument", "XmlDocument"},
};

const char* kindGroup(const TypeUse& t)
{
    // The result is a key of the defaults statement. A named text type has no decl and falls
    // through to "string"; Int, Short, Long, Boolean, Double and UnsignedByte share "scalar".
    if (t.decl)
        return t.decl->kind == TypeDecl::Contract ? "contract" : t.decl->kind == TypeDecl::Array ? "array" : "enum";
    if (t.kind == "String") return "string";
    if (t.kind == "Decimal") return "decimal";
    if (t.kind == "DateTime") return "dateTime";
    if (t.kind == "Variant") return "anyType";
    if (t.kind == "XmlDocument") return "xmlDocument";
    if (t.kind == "Base64") return "base64Binary";
    return "scalar";
}

std::string xsdName(const std::string& kind)
{
    // The way back through kBuiltins. Variant has two names there and "anyType" is the one wanted;
    // a kind that is not in the table comes back unchanged.
    for (const auto& [name, k] : kBuiltins)
        if (k == kind && name != "variant") return name;
    return kind;
}

// Reads one unit. Included tables go through the same Parser and add to the same Unit, while an
// import gets a Parser of its own that is handed the same command-line defines. Statements are
// read first and names are resolved once they are all in.
class Parser {
public:
    Parser(std::map<std::string, std::string> commandDefines) : commandDefines_(std::move(commandDefines)) {}

    std::unique_ptr<Unit> parse(const fs::path& path)
    {
        auto unit = std::make_unique<Unit>();
        unit->path = path;
        // Command-line defines are there from the start, and a define statement of the same name
        // does not replace them.
        unit->defines = commandDefines_;
        readFile(*unit, path, {}, 0);
        if (unit->name.empty()) throw Error(where(path, 1) + "no unit statement");
        // Generated headers include each other by unit name, so the unit name and the table's file
        // name have to agree.
        if (unit->name != path.stem().string())
            throw Error(where(path, 1) + "the unit " + unit->name + " must be in a file named " + unit->name + ".soap");
        // Needs all statements read. Imports were resolved by their own parse call by now.
        resolve(*unit);
        return unit;
    }

private:
    static std::string where(const fs::path& p, int line) { return p.string() + ":" + std::to_string(line) + ": "; }

    // An error that already names its file and line (raised inside an included table).
    struct Located : Error {
        using Error::Error;
    };

    // Reads the statements of a table file into the unit. filter: "" or an include's
    // "where [not] X", which keeps or leaves out the catalogue entries of endpoint X.
    void readFile(Unit& u, const fs::path& path, const std::string& filter, int depth)
    {
        // Only a backstop against deep nesting; a table that includes itself is caught below by
        // its path.
        if (depth > 16) throw Error("the includes of " + path.string() + " nest too deeply");
        std::ifstream in(path);
        if (!in) throw Error("cannot read " + path.string());
        // Recorded for the depfile, so a table counts as a dependency even if its statements add
        // nothing.
        u.files.push_back(path.string());
        std::vector<std::pair<int, std::string>> statements; // line number, text with continuations
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // Comments go first, so a line holding only a comment counts as blank. Blank lines are
            // dropped without ending a statement: an indented line after one still continues it.
            const std::string text = stripComment(line);
            if (trim(text).empty()) continue;
            // Tested on the untrimmed text, since indentation is the one thing that tells a
            // continuation from a new statement.
            const bool continuation = text[0] == ' ' || text[0] == '\t';
            if (continuation) {
                if (statements.empty()) throw Error(where(path, number) + "indented line without a statement");
                // The line feed stays in the text because interface bodies are read line by line;
                // other statements turn it into a separator.
                statements.back().second += "\n" + trim(text);
            } else {
                statements.emplace_back(number, trim(text));
            }
        }
        // Two spellings of one path, such as a/../b.soap and b.soap, must compare equal for the
        // loop check.
        const fs::path canonical = fs::weakly_canonical(path);
        if (std::find(including_.begin(), including_.end(), canonical) != including_.end())
            throw Error("the table " + path.string() + " includes itself");
        including_.push_back(canonical);
        // An include inside the loop calls this method again and overwrites both. They are put
        // back at the end so that the including statement goes on with its own file and filter.
        const fs::path savedFile = current_;
        const std::string savedFilter = filter_;
        for (const auto& [at, text] : statements) {
            // An included table may be a unit of its own: its statements but its unit line.
            if (depth > 0 && words(text.substr(0, text.find('\n'))).at(0) == "unit") continue;
            current_ = path;
            filter_ = filter;
            try {
                statement(u, text, at, depth);
            } catch (const Located&) {
                throw;
            } catch (const Error& e) {
                // The place is added once: a Located error from an included table passes through
                // above unchanged, so the innermost file and line are the ones shown.
                throw Located(where(path, at) + e.what());
            }
        }
        current_ = savedFile;
        filter_ = savedFilter;
        including_.pop_back();
    }

    // Concatenates quoted texts and define names ("+" between them is allowed).
    std::string value(Unit& u, const std::vector<std::string>& parts, size_t from)
    {
        std::string v;
        for (size_t i = from; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (p == "+") continue;
            if (p.size() >= 2 && p.front() == '"' && p.back() == '"') {
                v += p.substr(1, p.size() - 2);
            } else if (auto c = commandDefines_.find(p); c != commandDefines_.end()) {
                v += c->second;
            } else if (const std::string* d = defineOf(u, p)) {
                v += *d;
            } else {
                throw Error("unknown name " + p + " (a text must be quoted)");
            }
        }
        return v;
    }

    // A define of this unit or of an imported one.
    static const std::string* defineOf(const Unit& u, const std::string& name)
    {
        // The unit's own define hides an imported one. Among imports the first found wins, depth
        // first in import order.
        if (auto d = u.defines.find(name); d != u.defines.end()) return &d->second;
        for (const auto& imp : u.imports)
            if (const std::string* d = defineOf(*imp, name)) return d;
        return nullptr;
    }

    // A namespace by its name in the table (this unit's or an imported unit's), or quoted.
    std::string namespaceOf(const Unit& u, const std::string& word) const
    {
        // A quoted word is the URI itself and needs no declaration.
        if (word.size() >= 2 && word.front() == '"') return word.substr(1, word.size() - 2);
        if (const Unit* x = namespaceUnit(u, word)) return x->namespaces.at(word);
        throw Error("unknown namespace " + word);
    }
    static const Unit* namespaceUnit(const Unit& u, const std::string& word)
    {
        // Returns the unit and not the URI because scopeOf needs the scopes of that same unit. The
        // unit's own names come before imported ones.
        if (u.namespaces.count(word)) return &u;
        for (const auto& imp : u.imports)
            if (const Unit* x = namespaceUnit(*imp, word)) return x;
        return nullptr;
    }
    static bool isNamespace(const Unit& u, const std::string& word) { return namespaceUnit(u, word) != nullptr; }
    std::string scopeOf(const Unit& u, const std::string& word) const
    {
        const Unit* x = namespaceUnit(u, word);
        // The default-made iterator stands in only when x is null; the test of !x first keeps it
        // from ever being compared.
        auto it = x ? x->scopes.find(word) : std::map<std::string, std::string>::const_iterator();
        if (!x || it == x->scopes.end())
            throw Error("the namespace " + word + " has no C++ namespace (namespace NAME = ... cpp PREFIX)");
        return it->second;
    }

    // Does a catalogue entry with these endpoints pass the current include's filter?
    bool passes(const Letters& letters) const
    {
        // A type of endpoints "LN" passes "where L" and fails "where not N". Entries of a table
        // read without a filter pass.
        if (filter_.empty()) return true;
        const std::vector<std::string> f = words(filter_);
        const bool negate = f.size() == 2 && f[0] == "not";
        const std::string& x = f.back();
        // Runs after f.back() was taken, which is sound because a filter that is not empty has at
        // least one word.
        if (x.size() != 1 || (f.size() == 2 && !negate) || f.size() > 2)
            throw Error("include ... where [not] LETTER expected, not: where " + filter_);
        const bool has = letters.find(x[0]) != std::string::npos;
        return negate ? !has : has;
    }

    // Carries out one statement, whose first word decides. head is its first line and rest the
    // continuation lines, still parted by line feeds. line is the number of the first line, for
    // messages.
    void statement(Unit& u, const std::string& text, int line, int depth)
    {
        const std::string head = text.substr(0, text.find('\n'));
        const std::string rest = text.find('\n') == std::string::npos ? "" : text.substr(text.find('\n') + 1);
        std::vector<std::string> w = words(head);
        const std::string& key = w[0];
        if (key == "unit") {
            if (w.size() != 2) throw Error("unit NAME");
            u.name = w[1];
        } else if (key == "import") {
            if (w.size() != 2) throw Error("import \"FILE\"");
            // Relative to the directory of the table that holds the statement, not to the working
            // directory or the top table.
            const fs::path p = current_.parent_path() / w[1].substr(1, w[1].size() - 2);
            // The import is parsed and resolved completely here, so its types, defines and
            // namespaces can be used by the statements that follow.
            u.imports.push_back(Parser(commandDefines_).parse(p));
            // Hands the files up, so that the top unit's list also covers what its imports read.
            for (const std::string& f : u.imports.back()->files) u.files.push_back(f);
        } else if (key == "include") {
            // include "FILE" [where [not] LETTER]: the file's statements belong to this unit.
            if (w.size() < 2 || w[1].front() != '"' || (w.size() > 2 && w[2] != "where"))
                throw Error("include \"FILE\" [where [not] LETTER]");
            std::string filter;
            for (size_t i = 3; i < w.size(); ++i) filter += (i > 3 ? " " : "") + w[i];
            // Runs the file's statements at once, at this place in the order, with the filter
            // given here in force for that file.
            readFile(u, current_.parent_path() / w[1].substr(1, w[1].size() - 2), filter, depth + 1);
        } else if (key == "text") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Text;
            t->line = line;
            if (nameAndNamespace(u, *t, w) != w.size()) throw Error("text NAME [as XML] in NS");
            add(u, std::move(t));
        } else if (key == "define" || key == "namespace") {
            if (w.size() < 4 || w[2] != "=") throw Error(key + " NAME = \"text\" ... [cpp PREFIX]");
            std::vector<std::string> parts(w.begin(), w.end());
            std::string cpp;
            // "cpp PREFIX" is cut off before value() sees the words, since value() would look up
            // cpp as a define. The shortest such statement, namespace NAME = "uri" cpp PREFIX, has
            // 6 words.
            if (key == "namespace" && parts.size() >= 6 && parts[parts.size() - 2] == "cpp") {
                cpp = parts.back();
                parts.resize(parts.size() - 2);
            }
            const std::string v = value(u, parts, 3);
            if (key == "define") {
                if (!commandDefines_.count(w[1])) u.defines[w[1]] = v;
            } else {
                u.namespaces[w[1]] = v;
                // The C++ namespace: the prefix, then the URI's last segment, dots made scopes.
                if (!cpp.empty()) u.scopes[w[1]] = cpp + "::" + cppPath(v.substr(v.rfind('/') + 1));
            }
        } else if (key == "defaults") {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) throw Error("defaults KIND=FLAGS ...");
                const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                if (k == "item") {
                    // auto and xml both fill in missing item names; xml also has checkUnit refuse
                    // names that differ from the items' XML names.
                    u.autoItems = v == "auto" || v == "xml";
                    u.itemXml = v == "xml";
                } else if (k == "element") {
                    // Read while catalogue entries are made, so the statement has to stand before
                    // the types statements it should affect.
                    u.elementAll = v == "all";
                } else if (k == "order") {
                    if (v != "ordinal" && v != "schema") throw Error("defaults order=ordinal|schema");
                    u.ordinal = v == "ordinal";
                } else {
                    // The remaining keys are kind groups or "all", with the flags as a number.
                    u.defaults[k] = unsigned(std::stoul(v));
                }
            }
        } else if (key == "types") {
            catalogueEntries(u, head, rest, line);
        } else if (key == "shape") {
            const size_t colon = head.find(':');
            if (w.size() < 2 || colon == std::string::npos)
                throw Error("shape NAME: MEMBER TYPE; ... ($ for the argument)");
            // Skips the 5 letters of "shape"; the name is what stands between them and the colon.
            const std::string name = trim(head.substr(5, colon - 5));
            // Stored as raw text. Members are parsed only when a contract uses the shape, after
            // its $ has been filled in.
            u.shapes[name] = head.substr(colon + 1) + "\n" + rest;
        } else if (key == "expect") {
            expect(u, head, rest, line);
        } else if (key == "contract") {
            contract(u, head, rest, line);
        } else if (key == "array") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Array;
            t->line = line;
            size_t i = nameAndNamespace(u, *t, w);
            // The words between the namespace and "of" are the optional for LETTERS and count=N.
            i = typeWords(*t, w, i);
            if (i + 1 >= w.size() || w[i] != "of") throw Error("array NAME [as XML] in NS of TYPE");
            t->itemText = w[i + 1];
            if (i + 2 < w.size()) {
                // A namespace in parentheses may follow the item type, and nothing may follow
                // that: its index i + 2 has to be the last one.
                if (i + 3 != w.size() || !isNamespace(u, unparen(w[i + 2])))
                    throw Error("array " + t->name + ": unexpected " + w[i + 2]);
                t->itemQualifier = unparen(w[i + 2]);
            }
            add(u, std::move(t));
        } else if (key == "enum") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Enum;
            t->line = line;
            const size_t colon = head.find(':');
            // Without a colon the first line is all header, and the values stand on the
            // continuation lines.
            const std::vector<std::string> hw = words(colon == std::string::npos ? head : head.substr(0, colon));
            typeWords(*t, hw, nameAndNamespace(u, *t, hw), true);
            std::string list = (colon == std::string::npos ? "" : head.substr(colon + 1)) + "\n" + rest;
            // Each line end becomes a comma. Each piece is then split at blanks as well, so "A B,
            // C" gives three values.
            std::replace(list.begin(), list.end(), '\n', ',');
            bool named = false;
            for (const std::string& v : split(list, ',')) {
                const std::vector<std::string> vw = words(v);
                // IDENT "wire name": a value whose name on the wire differs (or is unknown: "").
                if (vw.size() == 2 && vw[1].front() == '"') {
                    t->values.push_back(vw[0]);
                    t->wire.push_back(vw[1].substr(1, vw[1].size() - 2));
                    named = true;
                    continue;
                }
                // The wire name is stored for plain values too, which keeps both lists equally
                // long whatever the mix.
                for (const std::string& x : vw) {
                    t->values.push_back(x);
                    t->wire.push_back(x);
                }
            }
            // When no value has a name of its own on the wire the list is dropped, and wireName
            // falls back to values.
            if (!named) t->wire.clear();
            if (t->values.empty()) throw Error("the enumeration " + t->name + " has no values");
            add(u, std::move(t));
        } else if (key == "interface") {
            interface(u, w, rest, line);
        } else if (key == "register") {
            // Set even if no name follows; the unit then registers no types at all.
            u.explicitRegister = true;
            std::string all = head.substr(8) + "\n" + rest;
            std::replace(all.begin(), all.end(), '\n', ' ');
            const std::vector<std::string> names = words(all);
            // "register endpoint L" picks types by their catalogue letters when the code is
            // written, instead of listing names. The test wants exactly these two words with a
            // single letter.
            if (names.size() == 2 && names[0] == "endpoint" && names[1].size() == 1) {
                u.registerEndpoint = names[1][0]; // every type of the catalogue that it registers
            } else {
                for (const std::string& n : names) u.registerNames.push_back(n);
            }
        } else {
            throw Error("unknown statement " + key);
        }
    }

    static std::string unparen(const std::string& s)
    {
        // Takes off one parenthesis at each end, so "(AWS)" and "AWS" mean the same.
        std::string r = s;
        if (!r.empty() && r.front() == '(') r.erase(0, 1);
        if (!r.empty() && r.back() == ')') r.pop_back();
        return r;
    }
    static std::string cppPath(const std::string& dotted)
    {
        // "Foo.Bar" gives "Foo::Bar". A character that cannot stand in an identifier is refused,
        // because the result is written into C++ unchanged.
        std::string r;
        for (char c : dotted) {
            if (c == '.') r += "::";
            else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') r += c;
            else throw Error("'" + dotted + "' cannot name a C++ namespace");
        }
        return r;
    }

    // NAME [as XML] [in NS]; returns the index of the next word. A catalogue unit may leave
    // out the namespace of a type whose name is unique in it.
    size_t nameAndNamespace(Unit& u, TypeDecl& t, const std::vector<std::string>& w)
    {
        // The shortest full form, KEY NAME in NS, has 4 words. In a catalogue unit KEY NAME is
        // enough, which holds only after the first types statement has set u.catalogue.
        if (w.size() < 2 || (w.size() < 4 && !u.catalogue)) throw Error(w[0] + " NAME [as XMLNAME] in NAMESPACE ...");
        t.name = w[1];
        size_t i = 2;
        if (i + 1 < w.size() && w[i] == "as") {
            t.xmlName = w[i + 1];
            i += 2;
        }
        if (i + 1 < w.size() && w[i] == "in") {
            t.alias = w[i + 1];
            t.ns = namespaceOf(u, w[i + 1]);
            return i + 2;
        }
        // The namespace left out is filled in by complete(), which finds the entry by name alone.
        if (!u.catalogue) throw Error(w[0] + " " + t.name + ": 'in NAMESPACE' expected");
        return i;
    }

    // Words of a catalogue unit's declarations: for LETTERS, count=N; returns the next index.
    size_t typeWords(TypeDecl& t, const std::vector<std::string>& w, size_t i, bool all = false)
    {
        // Stops at the first word it does not know and leaves it to the caller; with all set,
        // nothing may be left and that word is an error.
        while (i < w.size()) {
            if (w[i] == "for" && i + 1 < w.size()) {
                t.letters = w[i + 1];
                i += 2;
            } else if (w[i].rfind("count=", 0) == 0) {
                t.expectCount = std::stoi(w[i].substr(6));
                ++i;
            } else if (all) {
                throw Error(t.name + ": unexpected " + w[i]);
            } else {
                break;
            }
        }
        return i;
    }

    // types NAMESPACE contract|array|enum LETTERS: NAME, NAME ...
    void catalogueEntries(Unit& u, const std::string& head, const std::string& rest, int line)
    {
        const size_t colon = head.find(':');
        const std::vector<std::string> w = words(colon == std::string::npos ? head : head.substr(0, colon));
        if (colon == std::string::npos || w.size() != 4)
            throw Error("types NAMESPACE contract|array|enum LETTERS: NAME, NAME ...");
        const std::map<std::string, TypeDecl::Kind> kinds = {
            {"contract", TypeDecl::Contract}, {"array", TypeDecl::Array}, {"enum", TypeDecl::Enum}};
        if (!kinds.count(w[2])) throw Error("types: contract, array or enum expected, not " + w[2]);
        // Every character is an endpoint of its own, so "LNC" stands for three.
        for (char c : w[3])
            if (c < 'A' || c > 'Z') throw Error("types: endpoint letters expected, not " + w[3]);
        std::string list = head.substr(colon + 1) + "\n" + rest;
        std::replace(list.begin(), list.end(), '\n', ',');
        // Changes how the unit reads what follows: later declarations complete a listed type
        // instead of adding one, and may leave out their namespace.
        u.catalogue = true;
        for (const std::string& name : split(list, ',')) {
            if (name.empty()) continue;
            auto t = std::make_unique<TypeDecl>();
            t->kind = kinds.at(w[2]);
            t->name = name;
            t->alias = w[1];
            t->ns = namespaceOf(u, w[1]);
            // Raises when the namespace was declared without cpp PREFIX, so each catalogue entry
            // has a C++ namespace.
            t->scope = scopeOf(u, w[1]);
            t->letters = w[3];
            t->catalogued = true;
            t->line = line;
            t->file = current_.string();
            t->unit = &u;
            if (t->kind == TypeDecl::Contract && u.elementAll) t->element = name + "Element";
            // ArrayOfPedido holds Pedido. The size test leaves a type named just "ArrayOf" without
            // an item, so the table has to give it one.
            if (t->kind == TypeDecl::Array && name.rfind("ArrayOf", 0) == 0 && name.size() > 7) {
                // The item is the type named after "ArrayOf" in the array's own namespace.
                t->itemText = name.substr(7);
                // A built-in item such as ArrayOfstring must stay unqualified, because typeUse
                // looks among the built-ins only when no namespace is given.
                if (!kBuiltins.count(t->itemText)) t->itemQualifier = w[1];
            }
            // The same name in two namespaces is allowed, the same name and URI is not. Skipped
            // entries are searched too, so a filter cannot hide a double.
            for (const auto* list2 : {&u.types, &u.skipped})
                for (const auto& other : *list2)
                    if (other->catalogued && other->name == name && other->ns == t->ns)
                        throw Error("the catalogue lists " + t->label() + " twice");
            // An entry the filter leaves out is still remembered, so that complete() can drop its
            // details quietly and find() can explain why it may not be used.
            if (passes(t->letters)) u.types.push_back(std::move(t));
            else u.skipped.push_back(std::move(t));
        }
    }

    // expect endpoint X contracts N arrays N enums N | expect all ... | expect interface I ...
    void expect(Unit& u, const std::string& head, const std::string& rest, int line)
    {
        std::vector<std::string> w = words(head + " " + rest);
        for (auto& x : w)
            if (x == "\n") x.clear();
        Expect e;
        // The counts are compared in checkUnit, long after this statement was read, so the place
        // is noted now.
        e.at = where(current_, line);
        size_t i = 2;
        if (w.size() >= 2 && w[1] == "all") {
            e.what = "all";
        } else if (w.size() >= 3 && (w[1] == "endpoint" || w[1] == "interface")) {
            e.what = w[1];
            e.subject = w[2];
            i = 3;
        } else {
            throw Error("expect all|endpoint LETTER|interface NAME COUNT N ...");
        }
        // An interface can be counted by its operations and descriptions only, a catalogue or
        // endpoint by its types and what they contain.
        const std::set<std::string> keys =
            e.what == "interface" ? std::set<std::string>{"operations", "descriptions"}
                                  : std::set<std::string>{"contracts", "arrays", "enums", "values", "members"};
        // Takes the words two at a time, a key and its number. A key left without a number leaves
        // i short of the end and is refused below.
        for (; i + 1 < w.size(); i += 2) {
            if (!keys.count(w[i])) throw Error("expect: unknown count " + w[i]);
            e.counts[w[i]] = std::stol(w[i + 1]);
        }
        if (i != w.size() || e.counts.empty()) throw Error("expect: COUNT N pairs expected");
        u.expects.push_back(std::move(e));
    }

    void contract(Unit& u, const std::string& head, const std::string& rest, int line)
    {
        // The header words may come in any order after the name and namespace. The text after the
        // colon and the continuation lines are the members, kept as text until resolve.
        auto t = std::make_unique<TypeDecl>();
        t->kind = TypeDecl::Contract;
        t->line = line;
        const size_t colon = head.find(':');
        const std::vector<std::string> w = words(colon == std::string::npos ? head : head.substr(0, colon));
        size_t i = nameAndNamespace(u, *t, w);
        std::string shape;
        while (i < w.size()) {
            if (w[i] == "extends" && i + 1 < w.size()) {
                t->baseName = w[i + 1];
                i += 2;
            } else if (w[i] == "element") {
                // The word after "element" is taken as the class name unless it is "extends" or
                // missing; then the name is the contract's plus "Element". So a bare element has
                // to stand last or right before extends.
                t->element = i + 1 < w.size() && w[i + 1] != "extends" ? w[++i] : t->name + "Element";
                ++i;
            } else if (w[i] == "schemaorder") {
                t->schemaOrder = true;
                ++i;
            } else if (w[i] == "plain") {
                t->plain = true;
                ++i;
            } else if (w[i] == "shape" && i + 1 < w.size()) {
                shape = w[i + 1];
                i += 2;
            } else if (w[i] == "for" || w[i].rfind("count=", 0) == 0) {
                i = typeWords(*t, w, i);
            } else {
                throw Error("contract " + t->name + ": unexpected " + w[i]);
            }
        }
        std::string list = (colon == std::string::npos ? "" : head.substr(colon + 1)) + "\n" + rest;
        if (!shape.empty()) {
            // A shape's member list with its $ replaced by the text after the colon.
            auto it = u.shapes.find(shape);
            if (it == u.shapes.end()) throw Error("contract " + t->name + ": unknown shape " + shape);
            // For a contract that uses a shape, the text after the colon is the argument and not a
            // member list.
            std::string arg = list;
            std::replace(arg.begin(), arg.end(), '\n', ' ');
            arg = trim(arg);
            list = it->second;
            // The search goes on behind the inserted text, so a $ inside the argument is not
            // replaced again. The shape "a $; b $" with argument int gives "a int; b int".
            for (size_t p = list.find('$'); p != std::string::npos; p = list.find('$', p + arg.size()))
                list.replace(p, 1, arg);
        }
        // Line ends and semicolons both part members; the empty pieces this makes are passed over.
        std::replace(list.begin(), list.end(), '\n', ';');
        for (const std::string& m : split(list, ';'))
            if (!m.empty()) t->memberText.push_back(m);
        add(u, std::move(t));
    }

    void interface(Unit& u, const std::vector<std::string>& w, const std::string& rest, int line)
    {
        if (w.size() != 3 || w[2].front() != '{') throw Error("interface NAME {GUID}");
        if (!isGuid(w[2])) throw Error("the interface " + w[1] + " has the malformed GUID " + w[2]);
        Interface intf;
        intf.name = w[1];
        intf.guid = w[2];
        // The body is read line by line, and the first word decides. Lines that match no keyword
        // are taken as operations, so a misspelt keyword ends in the message of operation().
        std::istringstream lines(rest);
        std::string l;
        while (std::getline(lines, l)) {
            ++line;
            // An operation's parameters may run over several lines, until its parentheses close.
            for (std::string more; openParens(l) > 0 && std::getline(lines, more); ++line) l += " " + more;
            const std::vector<std::string> lw = words(l);
            if (lw.empty()) continue;
            if (lw[0] == "namespace")
                intf.ns = lw.size() == 2 && lw[1].front() != '"' && !defineOf(u, lw[1]) && !commandDefines_.count(lw[1])
                              ? namespaceOf(u, lw[1])
                              : value(u, lw, 1);
            else if (lw[0] == "encoding") intf.encoding = value(u, lw, 1);
            else if (lw[0] == "soapaction") intf.soapAction = value(u, lw, 1);
            else if (lw[0] == "document") intf.document = true;
            else if (lw[0] == "describe" && lw.size() == 2 && lw[1] == "wcf") intf.describe = lw[1];
            else if (lw[0] == "describe") intf.descriptions.push_back(description(u, lw, line));
            else if (lw[0] == "refuse") intf.refusal = value(u, lw, 1);
            else if (lw[0] == "operations" && lw.size() == 3 && lw[1] == "of") copyOperations(u, intf, lw[2]);
            else if (lw[0] == "endpoint" && lw.size() == 2 && lw[1].size() == 1) intf.endpoint = lw[1][0];
            else intf.ops.push_back(operation(l, line));
        }
        // Looks for each operation among those before it. An operation taken over from another
        // interface is reported where it was written, so the error carries its own place and is
        // raised as Located.
        for (auto op = intf.ops.begin(); op != intf.ops.end(); ++op)
            if (std::any_of(intf.ops.begin(), op, [&](const Operation& o) { return o.name == op->name; }))
                throw Located(where(op->file, op->line) + "the interface " + intf.name + " declares the operation " +
                              op->name + " twice");
        u.interfaces.push_back(std::move(intf));
    }

    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, hexadecimal digits.
    static bool isGuid(const std::string& text)
    {
        static const std::string shape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        if (text.size() != shape.size()) return false;
        // The pattern is walked position by position: an X takes a hexadecimal digit of either
        // case, and the braces and dashes must match exactly.
        for (size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'X' ? !std::isxdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
                return false;
        return true;
    }

    static int openParens(const std::string& text)
    {
        // Gives the number of parentheses still open, those inside quotes not counted: "Op(a T
        // (X)," gives 1, so the caller joins the next line.
        int depth = 0;
        bool quoted = false;
        for (char c : text) {
            if (c == '"') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')') --depth;
        }
        return depth;
    }

    // "operations of OTHER": the operations of an interface declared before, in its order.
    static void copyOperations(const Unit& u, Interface& intf, const std::string& other)
    {
        for (const Interface& i : u.interfaces)
            if (i.name == other) {
                // Copies the texts, not resolved types: resolve runs over each copy on its own.
                // Operations that stand before this line in the interface stay in front.
                for (const Operation& op : i.ops) intf.ops.push_back(op);
                return;
            }
        throw Error("operations of " + other + ": no interface of that name declared before");
    }

    // describe OP [return=NAME] [flags=N] | describe OP.PARAM [namespace=NS] [item=NAME] [flags=N]
    Description description(Unit& u, const std::vector<std::string>& w, int line)
    {
        if (w.size() < 2) throw Error("describe OPERATION[.PARAMETER] [words] expected");
        Description d;
        d.line = line;
        const size_t dot = w[1].find('.');
        // Without a dot the position is npos, and substr then takes the whole word as the
        // operation.
        d.op = w[1].substr(0, dot);
        if (dot != std::string::npos) d.param = w[1].substr(dot + 1);
        for (size_t i = 2; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos) throw Error("describe: KEY=VALUE expected, not " + w[i]);
            const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
            const std::string text = v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : v;
            if (k == "flags") d.flags = unsigned(std::stoul(v));
            else if (k == "return" && d.param.empty()) d.returnName = text;
            else if (k == "namespace" && !d.param.empty()) d.ns = v.front() == '"' ? text : namespaceOf(u, v);
            else if (k == "item" && !d.param.empty()) d.item = text;
            else throw Error("describe: " + k + "= does not fit " + w[1]);
        }
        return d;
    }

    Operation operation(const std::string& text, int line)
    {
        Operation op;
        op.line = line;
        op.file = current_.string();
        const size_t open = text.find('(');
        size_t close = std::string::npos;
        int depth = 0;
        // Looks for the parenthesis that closes the first one, since parameter types may carry
        // their own: in Op(a T (AWS)): R the depth goes 1, 2, 1, 0 and the close is the last one.
        for (size_t i = open == std::string::npos ? text.size() : open; i < text.size(); ++i) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (open == std::string::npos || close == std::string::npos)
            throw Error("operation NAME(PARAM TYPE, ...)[: RESULT] expected: " + text);
        op.name = trim(text.substr(0, open));
        const std::string params = text.substr(open + 1, close - open - 1);
        // split gives one empty piece for an empty list, which would count as a parameter.
        if (!trim(params).empty())
            for (const std::string& p : split(params, ',')) op.paramText.push_back(p);
        const std::string after = trim(text.substr(close + 1));
        if (!after.empty()) {
            if (after[0] != ':') throw Error("':' RESULT expected after the parameters of " + op.name);
            op.resultText = trim(after.substr(1));
        }
        return op;
    }

    // Adds a declaration; in a catalogue unit, completes the catalogue's entry of that name
    // (and namespace, where given) instead, or drops it when an include left the entry out.
    void add(Unit& u, std::unique_ptr<TypeDecl> t)
    {
        t->unit = &u;
        t->file = current_.string();
        // In a catalogue unit the types statements alone create types; any other declaration has
        // to match one of them.
        if (u.catalogue) {
            complete(u, std::move(t));
            return;
        }
        // Outside a catalogue a name stands for one type, whatever its namespace, because classes
        // are named without it.
        for (const auto& other : u.types)
            if (other->name == t->name) throw Error("the type " + t->name + " is declared twice");
        u.types.push_back(std::move(t));
    }

    void complete(Unit& u, std::unique_ptr<TypeDecl> t)
    {
        // Searches kept and skipped entries alike, so that a table shared by several units gets
        // the same checks in each of them.
        std::vector<TypeDecl*> found;
        bool left = false;
        for (const auto* list : {&u.types, &u.skipped})
            for (const auto& c : *list)
                if (c->catalogued && c->name == t->name && (t->ns.empty() || c->ns == t->ns)) {
                    found.push_back(c.get());
                    left = left || list == &u.skipped;
                }
        if (found.empty()) throw Error(t->name + " is not in the catalogue");
        if (found.size() > 1) {
            std::string names;
            for (const TypeDecl* c : found) names += (names.empty() ? "" : ", ") + c->label();
            throw Error(t->name + " names " + names + ": say which one with 'in NAMESPACE'");
        }
        TypeDecl& c = *found[0];
        if (c.kind != t->kind) throw Error(t->name + " is listed in the catalogue as another kind of type");
        // Letters may be left out, but when they are given they must match the catalogue exactly,
        // their order included.
        if (!t->letters.empty() && t->letters != c.letters)
            throw Error(c.label() + " is registered by " + c.letters + " in the catalogue, not by " + t->letters);
        // Comes after the checks on purpose: details of a left-out type are still held against the
        // catalogue before they are dropped.
        if (left) return; // another unit declares it
        if (c.completed) throw Error(c.label() + " is completed twice");
        c.completed = true;
        c.line = t->line;
        c.file = t->file;
        c.expectCount = t->expectCount;
        c.schemaOrder = t->schemaOrder;
        c.plain = t->plain;
        c.memberText = std::move(t->memberText);
        c.baseName = t->baseName;
        // Only a given name replaces the one that defaults element=all may have set.
        if (!t->element.empty()) c.element = t->element;
        if (t->kind == TypeDecl::Array) {
            // An item the table gives must be the one the array's name implies.
            if (!c.itemText.empty() &&
                (t->itemText != c.itemText || (!t->itemQualifier.empty() && t->itemQualifier != c.itemQualifier)))
                throw Error(c.label() + " holds " + c.itemText +
                            (c.itemQualifier.empty() ? "" : " (" + c.itemQualifier + ")") + ", not " + t->itemText);
            if (c.itemText.empty()) {
                c.itemText = t->itemText;
                c.itemQualifier = t->itemQualifier;
            }
        }
        if (t->kind == TypeDecl::Enum) {
            c.values = std::move(t->values);
            c.wire = std::move(t->wire);
        }
    }

    // ---- resolution

    // Every type a unit sees: its imports' (in import order, each unit once), then its own.
    static void visible(const Unit& u, std::vector<const TypeDecl*>& out, std::set<const Unit*>& seen)
    {
        // The set keeps a unit reached over several paths from adding its types twice. Imports go
        // first, which also fixes the order in which namesakes are numbered.
        if (!seen.insert(&u).second) return;
        for (const auto& imp : u.imports) visible(*imp, out, seen);
        for (const auto& t : u.types) out.push_back(t.get());
    }

    // A type by name, and by the name of its namespace where several types share the name.
    const TypeDecl* find(const Unit& u, const std::string& name, const std::string& qualifier = {}) const
    {
        // "Unit.Type" looks only into a direct import of that name and does not fall back to other
        // units.
        const size_t dot = name.find('.');
        if (dot != std::string::npos && qualifier.empty()) {
            for (const auto& imp : u.imports)
                if (imp->name == name.substr(0, dot)) return find(*imp, name.substr(dot + 1));
            return nullptr;
        }
        // In a plain unit its own type hides an imported namesake. A catalogue unit may hold
        // several types of one name, so there all candidates are collected and compared.
        if (!u.catalogue && qualifier.empty()) {
            for (const auto& t : u.types)
                if (t->name == name) return t.get();
        }
        std::vector<const TypeDecl*> all, found;
        std::set<const Unit*> seen;
        visible(u, all, seen);
        const std::string ns = qualifier.empty() ? std::string() : namespaceOf(u, qualifier);
        for (const TypeDecl* t : all)
            if (t->name == name && (qualifier.empty() || t->ns == ns) &&
                std::find(found.begin(), found.end(), t) == found.end())
                found.push_back(t);
        // Nothing is picked silently: two or more matches raise with the labels that tell them
        // apart.
        if (found.size() == 1) return found[0];
        if (found.size() > 1) {
            std::string names;
            for (const TypeDecl* t : found) names += (names.empty() ? "" : ", ") + t->label();
            throw Error("the type " + name + " is ambiguous: write one of " + names);
        }
        // A catalogue entry that an include left out of this unit: another unit declares it,
        // for other endpoints, so a type of this unit must not hold it.
        for (const auto& t : u.skipped)
            if (t->name == name && (qualifier.empty() || t->ns == ns))
                throw Error(t->label() + " is registered only by " + t->letters +
                            ", so no type of this unit's endpoints may hold it");
        return nullptr;
    }

    TypeUse typeUse(const Unit& u, const std::string& name, const std::string& qualifier = {}) const
    {
        // A built-in name wins over a declared type of the same name unless a namespace is given.
        if (auto b = kBuiltins.find(name); b != kBuiltins.end() && qualifier.empty()) return {b->second, nullptr};
        const TypeDecl* t = find(u, name, qualifier);
        // Last chance: the name of an element class. The use then points to the contract with
        // element set, since the element has no declaration of its own. Only this unit's own types
        // are searched.
        if (!t && qualifier.empty())
            for (const auto& c : u.types)
                if (c->kind == TypeDecl::Contract && c->element == name) return {"Contract", c.get(), nullptr, true};
        if (!t) throw Error("unknown type " + name + (qualifier.empty() ? "" : " (" + qualifier + ")"));
        // On the wire and in C++ this is a string; the declaration is kept in named so that
        // typeRef can still point to its description.
        if (t->kind == TypeDecl::Text) return {"String", nullptr, t};
        return {t->kind == TypeDecl::Contract ? "Contract" : t->kind == TypeDecl::Array ? "Array" : "Enum", t};
    }

    // Turns the stored texts into types, after all statements are read. The steps depend on each
    // other: arrays, then bases and members, then operations, registry names and last the
    // descriptions, which need resolved parameters.
    void resolve(Unit& u)
    {
        for (const auto& t : u.types) {
            // Enumerations and arrays are useless without their details. A contract without
            // members is allowed, so it is not tested here.
            if (t->catalogued && t->kind == TypeDecl::Array && t->itemText.empty())
                throw Error(t->where() + "the catalogue's array " + t->label() + " is never given its item type");
            if (t->catalogued && t->kind == TypeDecl::Enum && t->values.empty())
                throw Error(t->where() + "the catalogue's enumeration " + t->label() + " is never given its values");
        }
        // Arrays first, so that members can name their items.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& t : u.types) {
                // Pass 0 takes arrays only and pass 1 everything else. A member of an array type
                // may take its item name from the resolved item.
                if ((pass == 0) != (t->kind == TypeDecl::Array)) continue;
                try {
                    if (t->kind == TypeDecl::Array) t->item = typeUse(u, t->itemText, t->itemQualifier);
                    if (t->kind != TypeDecl::Contract) continue;
                    if (!t->baseName.empty()) {
                        const TypeDecl* b = find(u, t->baseName);
                        if (!b || b->kind != TypeDecl::Contract) throw Error("unknown base contract " + t->baseName);
                        t->base = b;
                    }
                    for (const std::string& text : t->memberText) t->members.push_back(member(u, text, t->plain));
                } catch (const Error& e) {
                    throw Error((t->file.empty() ? where(u.path, t->line) : t->where()) + e.what());
                }
            }
        // Waits until all bases are set, because a base may stand after the contract that extends
        // it.
        for (const auto& t : u.types) checkMemberNames(u, *t);
        for (auto& intf : u.interfaces)
            for (auto& op : intf.ops) {
                try {
                    if (op.resultText.empty()) {
                        op.result = TypeUse{"None", nullptr};
                    } else {
                        // A result may carry its namespace: "T (AWS)" gives the words T and AWS.
                        const std::vector<std::string> rw = memberWords(op.resultText);
                        op.result = typeUse(u, rw.at(0), rw.size() > 1 ? rw[1] : std::string());
                    }
                    for (const std::string& text : op.paramText) op.params.push_back(param(u, text));
                } catch (const Error& e) {
                    throw Error((op.file.empty() ? where(u.path, op.line) : where(op.file, op.line)) + e.what());
                }
            }
        // Refused here, with the table's name, rather than later while the code is being written.
        for (const std::string& n : u.registerNames)
            if (!find(u, n)) throw Error(where(u.path, 1) + "register: unknown type " + n);
        // Registry names: a type that shares its XML name with types seen before it takes the
        // name with a number appended (Pedido, Pedido2, ...).
        std::vector<const TypeDecl*> all;
        std::set<const Unit*> seen;
        visible(u, all, seen);
        std::map<std::string, int> count;
        // Imported types are counted but not renamed. The number depends on the order of the
        // types, so putting a namesake in front shifts the names of those behind it.
        for (const TypeDecl* t : all) {
            if (t->scope.empty()) continue;
            const int n = ++count[t->xml()];
            // visible() hands out const pointers, but a type of this unit belongs to u, which may
            // be changed here.
            if (t->unit == &u) const_cast<TypeDecl*>(t)->regName = n == 1 ? t->xml() : t->xml() + std::to_string(n);
        }
        for (auto& intf : u.interfaces)
            for (const Description& d : intf.descriptions) checkDescription(u, intf, d);
    }

    // A member name stands once in a contract and its bases: the wire could not tell two apart.
    void checkMemberNames(const Unit& u, const TypeDecl& t) const
    {
        for (auto m = t.members.begin(); m != t.members.end(); ++m) {
            // Looks first among the earlier members of the contract itself, then up the chain of
            // bases, and stops at the first hit so that the message can name the place.
            const TypeDecl* twice =
                std::any_of(t.members.begin(), m, [&](const Member& o) { return o.name == m->name; }) ? &t : nullptr;
            for (const TypeDecl* b = t.base; b && !twice; b = b->base)
                if (std::any_of(b->members.begin(), b->members.end(),
                                [&](const Member& o) { return o.name == m->name; }))
                    twice = b;
            if (twice)
                throw Error((t.file.empty() ? where(u.path, t.line) : t.where()) + t.label() + ": the member " +
                            m->name + " is declared twice" +
                            (twice == &t ? "" : ", here and in its base " + twice->label()));
        }
    }

    // A description names an operation of the interface and one of its parameters or its result.
    void checkDescription(const Unit& u, const Interface& intf, const Description& d) const
    {
        auto op = std::find_if(intf.ops.begin(), intf.ops.end(), [&](const Operation& o) { return o.name == d.op; });
        if (op == intf.ops.end())
            throw Error(where(u.path, d.line) + "describe: " + intf.name + " has no operation " + d.op);
        if (d.param.empty()) return;
        // A result may go by OPERATION + "Result", by "return", or by the name that a description
        // of the same operation gives with return=.
        bool known = d.param == op->name + "Result" || d.param == "return";
        for (const Param& p : op->params) known = known || p.name == d.param;
        for (const Description& m : intf.descriptions)
            known = known || (m.op == d.op && m.param.empty() && m.returnName == d.param);
        if (!known) throw Error(where(u.path, d.line) + "describe: " + d.op + " has no parameter or result " + d.param);
    }

    static std::vector<std::string> memberWords(std::string text)
    {
        // Parentheses and commas turn into blanks: "itens Lista (AWS)" gives itens, Lista, AWS.
        for (char& c : text)
            if (c == '(' || c == ')' || c == ',') c = ' ';
        return words(text);
    }

    Member member(const Unit& u, const std::string& text, bool plain = false) const
    {
        const std::vector<std::string> w = memberWords(text);
        if (w.size() < 2) throw Error("member NAME TYPE [words] expected: " + text);
        Member m;
        m.name = w[0];
        // TYPE (NAMESPACE): the namespace tells namesakes apart.
        const bool qualified = w.size() > 2 && isNamespace(u, w[2]);
        m.type = typeUse(u, w[1], qualified ? w[2] : std::string());
        auto d = u.defaults.find(kindGroup(m.type));
        // The defaults of the kind group come first, then those of "all", then 0.
        m.flags = d != u.defaults.end() ? d->second : u.defaults.count("all") ? u.defaults.at("all") : 0;
        if (plain) m.flags &= ~1u; // a plain member has no specified flag
        bool noItem = false;
        // The words work from left to right. plain and flags= replace what was gathered so far and
        // the others add a bit: "flags=4 optional" gives 5, "optional flags=4" gives 4.
        for (size_t i = qualified ? 3 : 2; i < w.size(); ++i) {
            const std::string& x = w[i];
            if (x == "plain") m.flags = 0;
            else if (x == "optional") m.flags |= 1;
            else if (x == "unbounded") m.flags |= 2;
            else if (x == "nillable") m.flags |= 4;
            else if (x == "unqualified") m.flags |= 8;
            else if (x == "reference") m.flags |= 128;
            else if (x.rfind("flags=", 0) == 0) m.flags = unsigned(std::stoul(x.substr(6)));
            else if (x.rfind("item=", 0) == 0) m.item = x.substr(5);
            else if (x == "noitem") noItem = true;
            else throw Error("member " + m.name + ": unknown word " + x);
        }
        if (!m.item.empty() && m.type.kind != "Array") throw Error("member " + m.name + ": item= on a non-array");
        // Fills in the name only if the table neither gave one nor forbade it with noitem.
        if (m.item.empty() && !noItem && u.autoItems && m.type.kind == "Array") {
            m.item = itemXmlName(u, *m.type.decl);
        }
        return m;
    }

    std::string itemXmlName(const Unit& u, const TypeDecl& array) const
    {
        // Uses the resolved item if there is one and otherwise looks it up from the array's texts.
        // A declared item gives its XML name, a named text its own, and a built-in its XSD name.
        const TypeUse it = array.item.kind.empty() ? typeUse(u, array.itemText, array.itemQualifier) : array.item;
        return it.decl ? it.decl->xml() : it.named ? it.named->xml() : xsdName(it.kind);
    }

    Param param(const Unit& u, const std::string& text) const
    {
        const std::vector<std::string> w = memberWords(text);
        if (w.size() < 2) throw Error("parameter NAME TYPE [in|inout|out] expected: " + text);
        Param p;
        p.name = w[0];
        // The same rule as in member(): a known namespace name in third place belongs to the type.
        const bool qualified = w.size() > 2 && isNamespace(u, w[2]);
        p.type = typeUse(u, w[1], qualified ? w[2] : std::string());
        for (size_t i = qualified ? 3 : 2; i < w.size(); ++i) {
            // Without a direction word the parameter stays an in parameter.
            if (w[i] == "in") p.dir = "In";
            else if (w[i] == "inout" || w[i] == "var") p.dir = "InOut";
            else if (w[i] == "out") p.dir = "Out";
            else if (w[i] == "nillable") p.nillable = true;
            else if (w[i].rfind("flags=", 0) == 0) p.flags = std::stoi(w[i].substr(6));
            else throw Error("parameter " + p.name + ": unknown word " + w[i]);
        }
        return p;
    }

    std::map<std::string, std::string> commandDefines_;
    fs::path current_;   // the table file being read
    std::string filter_; // its include's filter
    // The tables being read right now, outermost first, as canonical paths. A table found here
    // again would include itself without end.
    std::vector<fs::path> including_;
};

// ---------------------------------------------------------------- writing

const std::set<std::string> kReserved = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
    "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
    "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
    "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "NULL", "EOF", "TRUE", "FALSE", "errno", "assert", "stdin", "stdout", "stderr",
    "unix", "linux", "major", "minor",
    // names of the base classes' own members
    "Info", "Type", "Slot", "SlotCount", "Specified", "SetSpecified", "Get", "Set", "GetObject", "SetObject",
    "GetArray", "SetArray", "Bind", "RIO", "info", "soap", "std", "rtl"};

// "class" becomes class_. The name on the wire is written from the table's own spelling, so only
// the C++ side changes.
std::string ident(const std::string& name) { return kReserved.count(name) ? name + "_" : name; }

std::string quote(const std::string& s)
{
    // Escapes quotes and backslashes and passes other bytes through, so text beyond ASCII lands in
    // the generated source as it stands in the table.
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += char(c);
    }
    return r + "\"";
}

// The C++ name of a declared type as seen from unit u.
// Always fully qualified: a member may share its name with its type (Banco of type Banco).
// A type declared through a catalogue lives in the C++ namespace of its XML namespace.
std::string cppName(const Unit&, const TypeDecl& t)
{
    // Example: ::WS_CEP::CepStruct for a plain unit's type, or ::ws::Foo::Bar::Pedido for a
    // catalogue type with the scope ws::Foo::Bar.
    return "::" + (t.scope.empty() ? t.unit->name : t.scope) + "::" + t.name;
}
std::string infoName(const Unit& u, const TypeDecl& t, const std::string& name)
{
    // Three places: a catalogue type's own namespace, fully qualified; the info namespace of this
    // unit, short because the code is written inside the unit; or that of the imported unit.
    if (!t.scope.empty()) return "::" + t.scope + "::info::" + name;
    return t.unit == &u ? "info::" + name : t.unit->name + "::info::" + name;
}
std::string infoName(const Unit& u, const TypeDecl& t) { return infoName(u, t, t.name); }
// A member's accessor: its name, unless that is a word of C++ or the contract's own name.
std::string memberId(const TypeDecl& t, const Member& m)
{
    // A member function named like its class would be taken for a constructor, so a member Banco
    // of the contract Banco is read through Banco_. Its setter is SetBanco all the same.
    const std::string id = ident(m.name);
    return id == t.name ? id + "_" : id;
}
// The same for a type use, which may name a contract's element class.
std::string cppName(const Unit& u, const TypeUse& t)
{
    // An element class lives beside its contract, so only the last part of the name differs.
    if (!t.element) return cppName(u, *t.decl);
    return "::" + (t.decl->scope.empty() ? t.decl->unit->name : t.decl->scope) + "::" + t.decl->element;
}
std::string infoName(const Unit& u, const TypeUse& t)
{
    return t.element ? infoName(u, *t.decl, t.decl->element) : infoName(u, *t.decl);
}

std::string scalarType(const std::string& kind)
{
    // Covers the built-in kinds. Declared types and "None" must be dealt with before the call,
    // otherwise it raises.
    if (kind == "String" || kind == "Base64") return "std::string";
    if (kind == "Int") return "int32_t";
    if (kind == "Short") return "int16_t";
    if (kind == "UnsignedByte") return "uint8_t";
    if (kind == "Long") return "int64_t";
    if (kind == "Boolean") return "bool";
    if (kind == "Double") return "double";
    if (kind == "Decimal") return "soap::TXSDecimal";
    if (kind == "DateTime") return "soap::TXSDateTime";
    if (kind == "Variant") return "rtl::Variant";
    if (kind == "XmlDocument") return "soap::XmlDocumentRef";
    throw Error("no C++ type for " + kind);
}

// Whole-number members narrower than 64 bits: their setters take any whole number and check it.
bool isNarrow(const TypeUse& t) { return t.kind == "Int" || t.kind == "Short" || t.kind == "UnsignedByte"; }

// These kinds are held by pointer and not by value, so a member or argument of theirs can be null.
bool isObject(const TypeUse& t) { return t.kind == "Contract" || t.kind == "Decimal" || t.kind == "DateTime"; }

// The value type (held, returned, out parameter).
std::string valueType(const Unit& u, const TypeUse& t)
{
    // Contracts, decimals and date-times come as unique_ptr, which passes ownership along. Arrays
    // and enumerations are values, although they are declared types too.
    if (t.kind == "None") return "void";
    if (t.decl) {
        if (t.kind == "Contract") return "std::unique_ptr<" + cppName(u, t) + ">";
        return cppName(u, t);
    }
    if (isObject(t)) return "std::unique_ptr<" + scalarType(t.kind) + ">";
    return scalarType(t.kind);
}

// An in parameter.
std::string inType(const Unit& u, const TypeUse& t)
{
    // The caller keeps what it passes: objects go in as plain const pointers, arrays, strings,
    // variants and XML documents as const references, and the rest by value.
    if (t.kind == "Contract") return "const " + cppName(u, t) + "*";
    if (t.kind == "Decimal" || t.kind == "DateTime") return "const " + scalarType(t.kind) + "*";
    if (t.kind == "Array") return "const " + cppName(u, *t.decl) + "&";
    if (t.kind == "Enum") return cppName(u, *t.decl);
    const std::string s = scalarType(t.kind);
    if (s == "std::string" || s == "rtl::Variant" || s == "soap::XmlDocumentRef") return "const " + s + "&";
    return s;
}

// The expression that views an argument for the writer.
std::string inExpr(const Unit& u, const TypeUse& t, const std::string& name, bool byRef)
{
    // byRef is set for inout parameters, whose C++ type is a reference to unique_ptr, hence the
    // .get(). The casts to the base class make the call the same for any contract or array.
    if (t.kind == "Contract")
        return "soap::In(static_cast<const soap::TRemotable*>(" + name + (byRef ? ".get()" : "") + "))";
    if (t.kind == "Decimal" || t.kind == "DateTime") return "soap::In(" + name + (byRef ? ".get()" : "") + ")";
    if (t.kind == "Array") return "soap::In(static_cast<const soap::ArrayBase&>(" + name + "))";
    // Both small types go in as int, so they share one view with Int.
    if (t.kind == "Short" || t.kind == "UnsignedByte") return "soap::In(int(" + name + "))";
    return "soap::In(" + name + ")";
}

std::string typeRef(const Unit& u, const TypeUse& t)
{
    // Gives {soap::Kind::Int, nullptr} for a built-in, and the address of the type's description
    // for a declared type or a named text.
    if (t.decl) return "{soap::Kind::" + t.kind + ", &" + infoName(u, t) + "}";
    return "{soap::Kind::" + t.kind + ", " + (t.named ? "&" + infoName(u, *t.named) : std::string("nullptr")) + "}";
}

// Members of all bases and its own. Called on the base, it gives the slot of a contract's first
// own member: after a base with 3 members, counting goes on at 3.
int memberCount(const TypeDecl& t) { return int(t.members.size()) + (t.base ? memberCount(*t.base) : 0); }

std::string itemCpp(const Unit& u, const TypeUse& item)
{
    // An array is written with the bare item class, without the unique_ptr that valueType puts
    // around contracts, decimals and date-times.
    if (item.decl) return cppName(u, *item.decl);
    if (item.kind == "Base64") return "std::string";
    return scalarType(item.kind);
}

void collectUnits(const Unit& u, std::vector<const Unit*>& out)
{
    // Depth first, a unit after its own imports. u itself is not put in the list.
    for (const auto& imp : u.imports) {
        collectUnits(*imp, out);
        if (std::find(out.begin(), out.end(), imp.get()) == out.end()) out.push_back(imp.get());
    }
}

// An attribute text: [Name="value", ...], empty without pairs.
std::string attr(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Gives, for instance, [Namespace="urn:x", ArrayItemName="string"]. The inner quotes are plain
    // here; quote() escapes them when the text becomes a C++ literal.
    if (pairs.empty()) return "";
    std::string s = "[";
    for (size_t i = 0; i < pairs.size(); ++i) s += (i ? ", " : "") + pairs[i].first + "=\"" + pairs[i].second + "\"";
    return s + "]";
}

// Description of a parameter (or result) under the WCF rules: flags and attribute text, or
// nothing (flags -1). The text names the namespace under which the type is registered.
std::pair<int, std::string> wcfDescription(const TypeUse& t, bool nillable)
{
    // 4 is the bit that member() sets for nillable. Contracts and most arrays get it; enumerations
    // get 0.
    if (t.kind == "Contract") return {4, attr({{"Namespace", t.decl->ns}})};
    if (t.kind == "Array") {
        const TypeUse& item = t.decl->item;
        // An array of unsignedByte is described without an item name and with flags 0.
        if (!item.decl && item.kind == "UnsignedByte") return {0, attr({{"Namespace", t.decl->ns}})};
        const std::string itemName = item.decl ? item.decl->xml() : xsdName(item.kind);
        return {4, attr({{"Namespace", t.decl->ns}, {"ArrayItemName", itemName}})};
    }
    if (t.kind == "Enum") return {0, attr({{"Namespace", t.decl->ns}})};
    // Strings always get a description, and other scalars only if the table calls them nillable.
    // -1 tells the caller to write none.
    if (t.kind == "String" || nillable) return {4, ""};
    return {-1, ""};
}

// Every type a unit sees: its imports' (each unit once, imports first), then its own.
std::vector<const TypeDecl*> visibleTypes(const Unit& u)
{
    // The same order as Parser::visible: imports before the unit that names them. The endpoint
    // registration and the counts in checkUnit both work on this list.
    std::vector<const TypeDecl*> out;
    std::set<const Unit*> seen;
    std::function<void(const Unit&)> visit = [&](const Unit& x) {
        if (!seen.insert(&x).second) return;
        for (const auto& imp : x.imports) visit(*imp);
        for (const auto& t : x.types) out.push_back(t.get());
    };
    visit(u);
    return out;
}

// Writes the two files of a resolved unit as texts; nothing reaches the disk here. Plain types go
// into the C++ namespace of the unit, catalogue types into the namespaces of their scopes.
// header() and source() have to agree on names, slot numbers and signatures, so they share the
// same helpers.
class Generator {
public:
    explicit Generator(const Unit& u) : u_(u) {}

    std::string header()
    {
        // The order of the parts is the order C++ needs: descriptions, enumerations and forward
        // declarations, then arrays, then contracts, and last the interfaces whose signatures use
        // them all.
        std::ostringstream h;
        // Only the file name is written, so the text does not depend on the directory the table
        // was read from.
        h << "// Generated by soapgen from " << u_.path.filename().string() << "; edit the table, not this file.\n";
        h << "#pragma once\n#include \"soap/service.h\"\n\n";
        for (const auto& imp : u_.imports) h << "#include \"" << imp->name << ".soap.h\"\n";
        h << "#include <cstdint>\n#include <memory>\n#include <span>\n#include <string>\n\n";
        scopedDeclarations(h);
        h << "namespace " << u_.name << " {\n\n";
        h << "namespace info {\n";
        for (const auto& t : own()) {
            h << "extern const soap::TypeInfo " << t->name << ";\n";
            if (!t->element.empty()) h << "extern const soap::TypeInfo " << t->element << ";\n";
        }
        for (const auto& i : u_.interfaces) h << "extern const soap::InterfaceInfo " << i.name << ";\n";
        h << "} // namespace info\n\n";
        for (const auto& t : own()) {
            if (t->kind != TypeDecl::Enum) continue;
            h << "enum class " << t->name << " : int {";
            for (size_t i = 0; i < t->values.size(); ++i) h << (i ? ", " : " ") << ident(t->values[i]);
            h << " };\n";
        }
        // All classes are announced before any is defined, so contracts may point to each other in
        // any order, cycles included.
        for (const auto& t : own())
            if (t->kind == TypeDecl::Contract) {
                h << "class " << t->name << ";\n";
                if (!t->element.empty()) h << "class " << t->element << ";\n";
            }
        h << "\n";
        for (const auto& t : own()) {
            if (t->kind != TypeDecl::Array) continue;
            h << "class " << t->name << " : public soap::Array<" << itemCpp(u_, t->item) << ", " << t->name
              << "> {\npublic:\n    static const soap::TypeInfo& Info() { return info::" << t->name << "; }\n};\n\n";
        }
        // contractClass writes a missing base first and notes it here, so that it is not written
        // again at its own turn.
        std::set<const TypeDecl*> done;
        for (const auto& t : own())
            if (t->kind == TypeDecl::Contract) contractClass(h, *t, done);
        h << "} // namespace " << u_.name << "\n\n";
        scopedClasses(h);
        // Reopened after the scoped classes, because the interfaces may use types of both kinds.
        h << "namespace " << u_.name << " {\n\n";
        for (const auto& i : u_.interfaces) interfaceClass(h, i);
        h << "// The unit's registration: runs once (a counter guards it), nothing is unregistered.\n";
        h << "void Initialization();\nvoid Finalization();\n";
        h << "// Every contract, array contract and enumeration the unit declares.\n";
        h << "std::span<const soap::TypeInfo* const> DeclaredTypes();\n\n";
        h << "// What the registration registers, in its order (element classes after their contracts).\n";
        h << "std::span<const soap::TypeInfo* const> RegisteredTypes();\n\n";
        h << "} // namespace " << u_.name << "\n";
        return h.str();
    }

    std::string source()
    {
        // Tables come before the descriptions that refer to them, and the descriptions before the
        // proxies and the registration that name them.
        std::ostringstream c;
        c << "// Generated by soapgen from " << u_.path.filename().string() << "; edit the table, not this file.\n";
        c << "#include \"" << u_.name << ".soap.h\"\n\n";
        scopedDescriptions(c);
        c << "namespace " << u_.name << " {\n\nnamespace {\n\n";
        for (const auto& t : own()) descriptionTables(c, *t);
        for (const auto& i : u_.interfaces) {
            for (const auto& op : i.ops) {
                // An empty array is not valid C++, so an operation without parameters gets no
                // table, and {} stands in its row below.
                if (op.params.empty()) continue;
                c << "constexpr soap::ParamInfo " << i.name << "_" << op.name << "_params[] = {\n";
                for (const Param& p : op.params)
                    c << "    {" << quote(p.name) << ", " << typeRef(u_, p.type) << ", soap::ParamDir::" << p.dir
                      << "},\n";
                c << "};\n";
            }
            if (i.ops.empty()) {
                c << "constexpr std::span<const soap::MethodInfo> " << i.name << "_methods{};\n";
                continue;
            }
            // The rows stand in the order of the operations, and proxy() passes the same position
            // as the method's index. Changing one order alone would call the wrong operation.
            c << "constexpr soap::MethodInfo " << i.name << "_methods[] = {\n";
            for (const auto& op : i.ops) {
                c << "    {" << quote(op.name) << ", ";
                if (op.params.empty()) c << "{}";
                else c << i.name << "_" << op.name << "_params";
                c << ", " << typeRef(u_, op.result) << "},\n";
            }
            c << "};\n";
        }
        c << "\n} // namespace\n\nnamespace info {\n";
        for (const auto& t : own()) typeInfo(c, *t);
        for (const auto& i : u_.interfaces)
            c << "constinit const soap::InterfaceInfo " << i.name << "{" << quote(i.name) << ", " << quote(i.guid)
              << ", " << i.name << "_methods};\n";
        c << "} // namespace info\n\n";
        // Only plain contracts need definitions here; those of catalogue types are written into
        // their classes by contractClass.
        for (const auto& t : own())
            if (t->kind == TypeDecl::Contract) accessors(c, *t, t->name + "::");
        for (const auto& i : u_.interfaces) proxy(c, i);
        registration(c);
        c << "std::span<const soap::TypeInfo* const> DeclaredTypes()\n{\n";
        // The empty case is written apart because a table without rows would not compile.
        if (u_.types.empty()) {
            c << "    return {};\n}\n\n";
        } else {
            c << "    static const soap::TypeInfo* const types[] = {";
            for (const auto& t : u_.types) c << "\n        &" << infoName(u_, *t) << ",";
            c << "\n    };\n    return types;\n}\n\n";
        }
        c << "} // namespace " << u_.name << "\n\n";
        return c.str();
    }

private:
    // The unit's types that live in its own C++ namespace.
    std::vector<const TypeDecl*> own() const
    {
        std::vector<const TypeDecl*> out;
        for (const auto& t : u_.types)
            if (t->scope.empty()) out.push_back(t.get());
        return out;
    }

    // Opens the C++ namespace of a type (closing the one before when it differs).
    static void enter(std::ostringstream& o, std::string& open, const std::string& scope)
    {
        // Types of one scope that follow each other share one namespace block. An empty scope only
        // closes the open block, which is how the callers finish.
        if (open == scope) return;
        if (!open.empty()) o << "} // namespace " << open << "\n\n";
        if (!scope.empty()) o << "namespace " << scope << " {\n";
        open = scope;
    }

    void scopedDeclarations(std::ostringstream& h)
    {
        // Two rounds. The first announces descriptions, enumerations and classes of all scopes,
        // and only then do the arrays follow, since an array may name an item type from another
        // scope.
        std::string open;
        for (const auto& t : u_.types) {
            if (t->scope.empty()) continue;
            enter(h, open, t->scope);
            h << "namespace info {\nextern const soap::TypeInfo " << t->name << ";\n";
            if (!t->element.empty()) h << "extern const soap::TypeInfo " << t->element << ";\n";
            h << "}\n";
            if (t->kind == TypeDecl::Enum) {
                h << "enum class " << t->name << " : int {";
                for (size_t i = 0; i < t->values.size(); ++i) h << (i ? ", " : " ") << ident(t->values[i]);
                h << " };\n";
            } else if (t->kind == TypeDecl::Contract) {
                h << "class " << t->name << ";\n";
                if (!t->element.empty()) h << "class " << t->element << ";\n";
            }
        }
        enter(h, open, "");
        for (const auto& t : u_.types) {
            if (t->scope.empty() || t->kind != TypeDecl::Array) continue;
            enter(h, open, t->scope);
            h << "class " << t->name << " : public soap::Array<" << itemCpp(u_, t->item) << ", " << t->name
              << "> {\npublic:\n    static const soap::TypeInfo& Info() { return " << infoName(u_, *t) << "; }\n};\n";
        }
        enter(h, open, "");
    }

    void scopedClasses(std::ostringstream& h)
    {
        // Bases before the contracts derived from them.
        std::vector<const TypeDecl*> order;
        std::set<const TypeDecl*> placed;
        std::function<void(const TypeDecl*)> place = [&](const TypeDecl* t) {
            if (placed.count(t)) return;
            placed.insert(t);
            // An imported base is already defined by the included header, so only bases of this
            // unit are placed.
            if (t->base && t->base->unit == &u_ && !t->base->scope.empty()) place(t->base);
            order.push_back(t);
        };
        for (const auto& t : u_.types)
            if (!t->scope.empty() && t->kind == TypeDecl::Contract) place(t.get());
        std::string open;
        // Begins with every contract marked as done and clears one at a time. contractClass would
        // otherwise write a base by itself, inside the namespace that happens to be open.
        std::set<const TypeDecl*> done(placed);
        for (const TypeDecl* t : order) {
            enter(h, open, t->scope);
            done.erase(t);
            contractClass(h, *t, done);
        }
        enter(h, open, "");
    }

    void descriptionTables(std::ostringstream& c, const TypeDecl& t)
    {
        if (t.kind == TypeDecl::Enum) {
            c << "constexpr const char* const " << t.name << "_values[] = {";
            // Writes the names that travel, while the enumerators in the header come from values.
            // Both lists run by the same index.
            for (size_t i = 0; i < t.values.size(); ++i) c << (i ? ", " : "") << quote(t.wireName(i));
            c << "};\n";
        } else if (t.kind == TypeDecl::Contract && !t.members.empty()) {
            c << "constexpr soap::MemberInfo " << t.name << "_members[] = {\n";
            // Own members only; those of the base stand in the base's table, which the description
            // reaches through .base. Without members no table is written, and typeInfo leaves out
            // the line that would name it.
            for (const Member& m : t.members)
                c << "    {" << quote(m.name) << ", " << typeRef(u_, m.type) << ", " << m.flags << "},\n";
            c << "};\n";
        }
    }

    void scopedDescriptions(std::ostringstream& c)
    {
        std::string open;
        for (const auto& t : u_.types) {
            if (t->scope.empty()) continue;
            // Tables and descriptions are written type by type within the scope, so typeInfo can
            // name its tables without qualifying them.
            enter(c, open, t->scope);
            c << "namespace {\n";
            descriptionTables(c, *t);
            c << "}\nnamespace info {\n";
            typeInfo(c, *t);
            c << "}\n";
        }
        enter(c, open, "");
    }

    void contractClass(std::ostringstream& h, const TypeDecl& t, std::set<const TypeDecl*>& done)
    {
        if (done.count(&t)) return;
        // A base from this unit goes first, because C++ needs it complete. An imported one comes
        // with the included header.
        if (t.base && t.base->unit == &u_) contractClass(h, *t.base, done);
        done.insert(&t);
        const std::string base = t.base ? cppName(u_, *t.base) : "soap::TRemotable";
        const std::string info = infoName(u_, t);
        h << "class " << t.name << " : public " << base << " {\npublic:\n";
        // The public constructor hands the contract's own description down to the base class.
        h << "    " << t.name << "() : " << base << "(" << info << ") {}\n";
        h << "    static const soap::TypeInfo& Info() { return " << info << "; }\n";
        // Accessors of a catalogue type are defined in the class: only those a program uses are
        // compiled, where hundreds of contracts would otherwise cost thousands of functions.
        const bool inlined = !t.scope.empty();
        // Slots run on from the base: with 2 inherited members, the first own one is 2.
        // accessors() counts the same way, and the two must stay in step.
        int slot = t.base ? memberCount(*t.base) : 0;
        for (const Member& m : t.members) {
            const int i = slot++;
            const std::string id = memberId(t, m);
            const std::string vt = valueType(u_, m.type);
            const std::string n = std::to_string(i);
            // Either the whole definition for a catalogue type, or a semicolon and the definition
            // follows from accessors().
            auto body = [&](const std::string& code) { return inlined ? " { " + code + " }\n" : ";\n"; };
            if (m.type.kind == "Contract" || isObject(m.type)) {
                const std::string ptr = m.type.decl ? cppName(u_, m.type) : scalarType(m.type.kind);
                // The getter only lends: the object stays the contract's, and the pointer is good
                // until the member is replaced or the contract goes.
                h << "    " << ptr << "* " << id << "() const"
                  << body("return soap::TRemotable::GetObject<" + ptr + ">(" + n + ");");
                h << "    // Hands back the object the member held; it is no longer the contract's.\n";
                h << "    [[nodiscard]] " << vt << " Set" << m.name << "(" << vt << " v)"
                  << body("return soap::TRemotable::SetObject<" + ptr + ">(" + n + ", std::move(v));");
            } else if (m.type.kind == "Array") {
                h << "    const " << vt << "& " << id << "() const"
                  << body("return soap::TRemotable::GetArray<" + vt + ">(" + n + ");");
                h << "    // Hands back the array the member held, with its items.\n";
                // The setter takes the array by value and gives back the old one, so replacing
                // items loses nothing the caller still wants.
                h << "    " << vt << " Set" << m.name << "(" << vt << " v)"
                  << body("return soap::TRemotable::SetArray<" + vt + ">(" + n + ", std::move(v));");
            } else {
                // Texts, variants and XML documents are returned by const reference to spare a
                // copy; the remaining types come by value.
                const bool byRef = vt == "std::string" || vt == "rtl::Variant" || vt == "soap::XmlDocumentRef";
                h << "    " << (byRef ? "const " + vt + "&" : vt) << " " << id << "() const"
                  << body("return soap::TRemotable::Get<" + vt + ">(" + n + ");");
                // Taking int64_t lets the value be checked before it is cut down. With the narrow
                // type as parameter, 70000 for a short would have been changed before the setter
                // saw it.
                if (isNarrow(m.type)) {
                    h << "    // Raises when the value does not fit the member's type.\n";
                    h << "    void Set" << m.name << "(int64_t v)"
                      << body("soap::TRemotable::Set<" + vt + ">(" + n + ", soap::Narrow<" + vt + ">(v, " +
                              quote(m.name) + "));");
                } else {
                    h << "    void Set" << m.name << "(" << vt << " v)"
                      << body("soap::TRemotable::Set<" + vt + ">(" + n + ", std::move(v));");
                }
            }
            // Written only for members with flag bit 1. The name is built from the member's own
            // name, without the underscore a reserved word gets.
            if (m.flags & 1) h << "    bool " << m.name << "_Specified() const" << body("return Specified(" + n + ");");
        }
        // Lets a derived contract or the element class pass its own description, so that an object
        // reports its most derived type.
        h << "\nprotected:\n    explicit " << t.name << "(const soap::TypeInfo& type) : " << base << "(type) {}\n";
        h << "};\n\n";
        // Adds no members, only a different description, so the slots are those of the contract.
        if (!t.element.empty()) {
            h << "// The global element of the same name; travels exactly as " << t.name << ".\n";
            h << "class " << t.element << " : public " << t.name << " {\npublic:\n";
            const std::string einfo = infoName(u_, t, t.element);
            h << "    " << t.element << "() : " << t.name << "(" << einfo << ") {}\n";
            h << "    static const soap::TypeInfo& Info() { return " << einfo << "; }\n};\n\n";
        }
    }

    // The definitions for what contractClass only declared. Each branch mirrors one there, and a
    // signature changed in one place must be changed in the other. q is the class name with its
    // colons.
    void accessors(std::ostringstream& c, const TypeDecl& t, const std::string& q)
    {
        // Starts behind the inherited members, exactly as in contractClass.
        int slot = t.base ? memberCount(*t.base) : 0;
        for (const Member& m : t.members) {
            const int i = slot++;
            const std::string id = memberId(t, m);
            const std::string vt = valueType(u_, m.type);
            if (m.type.kind == "Contract" || isObject(m.type)) {
                const std::string ptr = m.type.decl ? cppName(u_, m.type) : scalarType(m.type.kind);
                c << ptr << "* " << q << id << "() const { return soap::TRemotable::GetObject<" << ptr << ">(" << i
                  << "); }\n";
                c << vt << " " << q << "Set" << m.name << "(" << vt << " v) { return soap::TRemotable::SetObject<"
                  << ptr << ">(" << i << ", std::move(v)); }\n";
            } else if (m.type.kind == "Array") {
                c << "const " << vt << "& " << q << id << "() const { return soap::TRemotable::GetArray<" << vt << ">("
                  << i << "); }\n";
                c << vt << " " << q << "Set" << m.name << "(" << vt << " v) { return soap::TRemotable::SetArray<" << vt
                  << ">(" << i << ", std::move(v)); }\n";
            } else {
                const bool byRef = vt == "std::string" || vt == "rtl::Variant" || vt == "soap::XmlDocumentRef";
                c << (byRef ? "const " + vt + "&" : vt) << " " << q << id << "() const { return soap::TRemotable::Get<"
                  << vt << ">(" << i << "); }\n";
                // soap::Narrow gets the member's name so that its message can tell which value did
                // not fit.
                if (isNarrow(m.type))
                    c << "void " << q << "Set" << m.name << "(int64_t v) { soap::TRemotable::Set<" << vt << ">(" << i
                      << ", soap::Narrow<" << vt << ">(v, " << quote(m.name) << ")); }\n";
                else
                    c << "void " << q << "Set" << m.name << "(" << vt << " v) { soap::TRemotable::Set<" << vt << ">("
                      << i << ", std::move(v)); }\n";
            }
            if (m.flags & 1) c << "bool " << q << m.name << "_Specified() const { return Specified(" << i << "); }\n";
        }
        c << "\n";
    }

    void typeInfo(std::ostringstream& c, const TypeDecl& t)
    {
        // constinit makes the compiler refuse any initialiser that would run at start-up.
        // Descriptions can thus point to each other across files without depending on the order of
        // initialisation.
        c << "constinit const soap::TypeInfo " << t.name << "{\n";
        const char* kind = t.kind == TypeDecl::Contract ? "Contract"
                           : t.kind == TypeDecl::Array  ? "Array"
                           : t.kind == TypeDecl::Enum   ? "Enum"
                                                        : "String";
        // Designated initialisers have to follow the order in which TypeInfo declares its fields,
        // so these lines cannot be moved freely.
        c << "    .kind = soap::Kind::" << kind << ",\n    .name = " << quote(t.registry())
          << ",\n    .xmlName = " << quote(t.xml()) << ",\n    .ns = " << quote(t.ns) << ",\n";
        if (t.kind == TypeDecl::Contract) {
            if (t.base) c << "    .base = &" << infoName(u_, *t.base) << ",\n";
            // Left out when the contract has no members of its own, since descriptionTables wrote
            // no table then.
            if (!t.members.empty()) c << "    .members = " << t.name << "_members,\n";
            // The plus sign turns the lambda into a plain function pointer. It lets a value be
            // created from its description alone, without naming the class.
            c << "    .create = +[]() -> soap::TRemotable* { return new " << cppName(u_, t) << "; },\n";
        } else if (t.kind == TypeDecl::Array) {
            c << "    .item = " << typeRef(u_, t.item) << ",\n";
            c << "    .createArray = +[]() -> soap::ArrayBase* { return new " << cppName(u_, t) << "; },\n";
        } else if (t.kind == TypeDecl::Enum) {
            c << "    .values = " << t.name << "_values,\n";
        }
        c << "};\n";
        // The element's description has no members of its own and names the contract as its base.
        // XML name and namespace are the contract's; only the registry name differs, for example
        // Pedido2Element.
        if (!t.element.empty()) {
            // Namesakes' element classes take their contracts' numbered names.
            c << "constinit const soap::TypeInfo " << t.element << "{\n    .kind = soap::Kind::Contract,\n    .name = "
              << quote(t.scope.empty() ? t.element : t.registry() + "Element") << ",\n    .xmlName = " << quote(t.xml())
              << ",\n    .ns = " << quote(t.ns) << ",\n    .base = &" << t.name
              << ",\n    .create = +[]() -> soap::TRemotable* { return new "
              << (t.scope.empty() ? u_.name : "::" + t.scope) << "::" << t.element << "; },\n};\n";
        }
    }

    std::string signature(const Operation& op, const std::string& qualifier)
    {
        // Used for both the abstract method and the proxy's override, so the two always match. An
        // in parameter is passed as inType says, any other as a reference to its value type.
        std::ostringstream s;
        s << valueType(u_, op.result) << " " << qualifier << op.name << "(";
        for (size_t i = 0; i < op.params.size(); ++i) {
            const Param& p = op.params[i];
            s << (i ? ", " : "");
            if (p.dir == "In") s << inType(u_, p.type) << " " << ident(p.name);
            else s << valueType(u_, p.type) << "& " << ident(p.name);
        }
        s << ")";
        return s.str();
    }

    void interfaceClass(std::ostringstream& h, const Interface& i)
    {
        // Writes an abstract class: callers see only this, and the proxy that carries the calls
        // out stays hidden in the source file.
        h << "class " << i.name << " {\npublic:\n    virtual ~" << i.name << "() = default;\n";
        h << "    static const soap::InterfaceInfo& Info() { return info::" << i.name << "; }\n";
        h << "    // A proxy that calls the service through rio.\n";
        h << "    static std::shared_ptr<" << i.name << "> Bind(std::shared_ptr<soap::THTTPRIO> rio);\n\n";
        for (const auto& op : i.ops) h << "    virtual " << signature(op, "") << " = 0;\n";
        h << "};\n\n";
    }

    void proxy(std::ostringstream& c, const Interface& i)
    {
        // Writes a class in an unnamed namespace that turns each method into a soap::Call, and
        // then Bind, the one way to get an instance.
        c << "namespace {\n\nclass " << i.name << "Proxy final : public " << i.name
          << ", private soap::ProxyBase {\npublic:\n    using soap::ProxyBase::ProxyBase;\n";
        for (size_t m = 0; m < i.ops.size(); ++m) {
            const Operation& op = i.ops[m];
            c << "    " << signature(op, "") << " override\n    {\n";
            // An interface with a refusal still compiles and binds, but each method raises before
            // a call is set up. Its arguments are not looked at.
            if (!i.refusal.empty()) {
                c << "        throw soap::ESOAPError(" << quote(i.refusal) << ");\n    }\n";
                continue;
            }
            // m is the row of the operation in the interface's _methods table.
            c << "        soap::Call call(RIO(), info::" << i.name << ", " << m << ");\n";
            // Arguments go in before Invoke, and out parameters and the result are fetched after
            // it. The index p counts all parameters, skipped ones too, because it refers to the
            // operation's full list.
            for (size_t p = 0; p < op.params.size(); ++p)
                if (op.params[p].dir != "Out")
                    c << "        call.Arg(" << p << ", "
                      << inExpr(u_, op.params[p].type, ident(op.params[p].name), op.params[p].dir != "In") << ");\n";
            c << "        call.Invoke();\n";
            for (size_t p = 0; p < op.params.size(); ++p)
                if (op.params[p].dir != "In")
                    c << "        call.Out(" << p << ", " << ident(op.params[p].name) << ");\n";
            if (op.result.kind != "None") c << "        return call.Result<" << valueType(u_, op.result) << ">();\n";
            c << "    }\n";
        }
        c << "};\n\n} // namespace\n\n";
        // The proxy is handed the shared pointer and moves it on, so the caller need not keep rio
        // for the proxy's sake.
        c << "std::shared_ptr<" << i.name << "> " << i.name << "::Bind(std::shared_ptr<soap::THTTPRIO> rio)\n{\n"
          << "    return std::make_shared<" << i.name << "Proxy>(std::move(rio));\n}\n\n";
    }

    // The registration routine, its calls kept as tables that one loop walks (straight-line
    // calls for hundreds of types make a function the compiler spends minutes on).
    void registration(std::ostringstream& c)
    {
        c << "namespace {\nint registrationCounter = 0;\n\n";
        c << "// One description call: a method (param null) or a parameter or result.\n";
        c << "struct Description {\n    const soap::InterfaceInfo* intf;\n    const char* method;\n"
             "    const char* param;\n    const char* text;\n    unsigned flags;\n};\n";
        c << "struct ItemName {\n    const char* member;\n    const char* text;\n};\n";
        c << "struct TypeRegistration {\n    const soap::TypeInfo* type;\n    std::span<const ItemName> items;\n"
             "    const soap::TypeInfo* element;\n};\n\n";
        // Holds finished C++ initialisers as text. Whether the table is written at all depends on
        // there being any.
        std::vector<std::string> descriptions;
        for (const auto& i : u_.interfaces) {
            const std::string info = "&info::" + i.name;
            // Descriptions written out in the table, then those of the WCF rules.
            for (const Description& d : i.descriptions) {
                // Only what the table states becomes a pair; with nothing stated the text is empty
                // and the flags alone count.
                std::vector<std::pair<std::string, std::string>> pairs;
                if (d.param.empty() && !d.returnName.empty()) pairs.emplace_back("ReturnName", d.returnName);
                if (!d.ns.empty()) pairs.emplace_back("Namespace", d.ns);
                if (!d.item.empty()) pairs.emplace_back("ArrayItemName", d.item);
                descriptions.push_back("{" + info + ", " + quote(d.op) + ", " +
                                       (d.param.empty() ? std::string("nullptr") : quote(d.param)) + ", " +
                                       quote(attr(pairs)) + ", " + std::to_string(d.flags) + "}");
            }
            // Interfaces without describe wcf get only the descriptions written out in their
            // table.
            if (i.describe.empty()) continue;
            if (i.describe != "wcf") throw Error("describe " + i.describe + " is not known (wcf is)");
            for (const auto& op : i.ops) {
                const std::string result = op.name + "Result";
                descriptions.push_back("{" + info + ", " + quote(op.name) + ", nullptr, " +
                                       quote(attr({{"ReturnName", result}})) + ", 5}");
                for (const Param& p : op.params) {
                    auto [flags, text] = wcfDescription(p.type, p.nillable);
                    // Flags stated in the table go over the computed ones. This comes before the
                    // test for -1, so they also bring in a parameter that the rules would leave
                    // out, with an empty text.
                    if (p.flags >= 0) flags = p.flags;
                    if (flags < 0) continue;
                    descriptions.push_back("{" + info + ", " + quote(op.name) + ", " + quote(p.name) + ", " +
                                           quote(text) + ", " + std::to_string(flags) + "}");
                }
                if (op.result.kind != "None") {
                    // The result is passed as nillable, so wcfDescription never gives -1 for it
                    // and each result gets a row. checkUnit counts on the same rule.
                    auto [flags, text] = wcfDescription(op.result, true);
                    descriptions.push_back("{" + info + ", " + quote(op.name) + ", " + quote(result) + ", " +
                                           quote(text) + ", " + std::to_string(flags) + "}");
                }
            }
        }
        // Decides what gets registered and in which order. An endpoint letter draws on imported
        // types as well, a list of names is taken in its own order, and without either the unit
        // registers its own types and none of its imports.
        std::vector<const TypeDecl*> order;
        if (u_.registerEndpoint) {
            for (const TypeDecl* t : visibleTypes(u_))
                if (t->letters.find(u_.registerEndpoint) != std::string::npos) order.push_back(t);
        } else if (u_.explicitRegister) {
            for (const std::string& n : u_.registerNames) order.push_back(findType(n));
        } else {
            for (const auto& t : u_.types) order.push_back(t.get());
        }
        std::vector<std::string> regs;
        for (size_t k = 0; k < order.size(); ++k) {
            const TypeDecl* t = order[k];
            std::string items = "{}";
            if (t->kind == TypeDecl::Contract) {
                std::vector<std::string> names;
                // Looks at the contract's own members only; inherited ones are covered when the
                // base is registered.
                for (const Member& m : t->members)
                    if (m.type.kind == "Array" && !m.item.empty())
                        names.push_back("{" + quote(m.name) + ", " + quote(attr({{"ArrayItemName", m.item}})) + "}");
                if (!names.empty()) {
                    // The name carries the row number, so contracts at rows 0 and 3 get items0 and
                    // items3. Gaps do no harm.
                    items = "items" + std::to_string(k);
                    c << "constexpr ItemName " << items << "[] = {";
                    for (const std::string& n : names) c << "\n    " << n << ",";
                    c << "\n};\n";
                }
            }
            const std::string element = t->element.empty() ? "nullptr" : "&" + infoName(u_, *t, t->element);
            regs.push_back("{&" + infoName(u_, *t) + ", " + items + ", " + element + "}");
        }
        // Nothing is written for an empty list, since C++ has no arrays without elements. The
        // loops in Initialization are left out under the same conditions.
        if (!descriptions.empty()) {
            c << "const Description descriptions[] = {";
            for (const std::string& d : descriptions) c << "\n    " << d << ",";
            c << "\n};\n";
        }
        if (!regs.empty()) {
            c << "const TypeRegistration registrations[] = {";
            for (const std::string& r : regs) c << "\n    " << r << ",";
            c << "\n};\n";
        }
        c << "\n} // namespace\n\n";

        // The first call finds 0, leaves -1 and registers; a second finds -1 and returns.
        // Finalization adds one back, so once the calls balance out, the next Initialization
        // registers again.
        c << "void Initialization()\n{\n    if (registrationCounter-- != 0) return;\n";
        c << "    soap::TInvokableClassRegistry& inv = soap::InvRegistry();\n";
        c << "    soap::TRemotableTypeRegistry& types = soap::RemClassRegistry();\n";
        // Keeps the compiler quiet in units that have no interfaces or register no types.
        c << "    (void)inv;\n    (void)types;\n";
        // Interfaces are registered before the descriptions loop, whose rows refer to them and
        // their methods.
        for (const auto& i : u_.interfaces) {
            const std::string info = "info::" + i.name;
            c << "    inv.RegisterInterface(" << info << ", " << quote(i.ns) << ", " << quote(i.encoding)
              << ", \"\", \"\");\n";
            c << "    inv.RegisterDefaultSOAPAction(" << info << ", " << quote(i.soapAction) << ");\n";
            // Written only for document style; without the call the interface keeps the registry's
            // default.
            if (i.document) c << "    inv.RegisterInvokeOptions(" << info << ", soap::ioDocument);\n";
        }
        if (!descriptions.empty()) {
            c << "    for (const Description& d : descriptions) {\n";
            c << "        if (!d.param)\n";
            c << "            inv.RegisterMethodInfo(*d.intf, d.method, \"\", d.text, d.flags);\n";
            c << "        else\n";
            c << "            inv.RegisterParamInfo(*d.intf, d.method, d.param, \"\", d.text, d.flags);\n";
            c << "    }\n";
        }
        // Runs over the table in its order, and a contract's item names and element class follow
        // directly after the contract itself.
        if (!regs.empty()) {
            // A type registers under its registry name; the XML name is the external name where
            // the two differ. An element class registers under its own name.
            c << "    for (const TypeRegistration& r : registrations) {\n";
            c << "        const soap::TypeInfo& t = *r.type;\n";
            c << "        const std::string ext = std::string(t.name) != t.xmlName ? t.xmlName : \"\";\n";
            c << "        if (t.kind != soap::Kind::Contract) {\n";
            c << "            types.RegisterXSInfo(t, t.ns, t.name, ext);\n";
            c << "            continue;\n        }\n";
            c << "        types.RegisterXSClass(t, t.ns, t.name, ext, false, soap::ocDefault);\n";
            c << "        for (const ItemName& i : r.items) types.RegisterExternalPropName(t, i.member, i.text);\n";
            c << "        if (r.element)\n";
            c << "            types.RegisterXSClass(*r.element, t.ns, r.element->name, t.xmlName, false, "
                 "soap::ocDefault);\n";
            c << "    }\n";
        }
        c << "}\n\nvoid Finalization() { ++registrationCounter; }\n\n";
        c << "std::span<const soap::TypeInfo* const> RegisteredTypes()\n{\n";
        std::vector<std::string> infos;
        // Repeats the order of the registration loop: each contract, then its element class. A
        // change to that loop has to be made here too.
        for (const TypeDecl* t : order) {
            infos.push_back("&" + infoName(u_, *t));
            if (t->kind == TypeDecl::Contract && !t->element.empty())
                infos.push_back("&" + infoName(u_, *t, t->element));
        }
        if (infos.empty()) {
            c << "    return {};\n}\n\n";
        } else {
            c << "    static const soap::TypeInfo* const types[] = {\n";
            for (const std::string& x : infos) c << "        " << x << ",\n";
            c << "    };\n    return types;\n}\n\n";
        }
    }

    const TypeDecl* findType(const std::string& name) const
    {
        const size_t dot = name.find('.');
        // The unit itself comes first, so its own type wins over an imported one of the same name.
        // With "Unit.Type" the other units are passed over.
        std::vector<const Unit*> units{&u_};
        collectUnits(u_, units);
        for (const Unit* x : units) {
            if (dot != std::string::npos && x->name != name.substr(0, dot)) continue;
            const std::string bare = dot == std::string::npos ? name : name.substr(dot + 1);
            for (const auto& t : x->types)
                if (t->name == bare) return t.get();
        }
        throw Error("unknown type " + name);
    }

    // Not owned: the unit has to outlive the generator, as it does in main.
    const Unit& u_;
};

// ---------------------------------------------------------------- checks

// What a catalogue unit's tables promise, checked before any C++ is written: the counts they
// state, members in ordinal order, item names equal to the items' XML names, and that every
// endpoint registers whatever the types it registers hold (and, once its operations are
// declared, exactly what they reach). Returns one message per broken promise.
std::vector<std::string> checkUnit(const Unit& u)
{
    // Gathers the messages instead of stopping at the first, so that one run shows all that is
    // wrong with a table.
    std::vector<std::string> errors;
    auto fail = [&](const std::string& at, const std::string& msg) { errors.push_back(at + msg); };
    for (const auto& tp : u.types) {
        const TypeDecl& t = *tp;
        const std::string at = t.file.empty() ? u.path.string() + ":" + std::to_string(t.line) + ": " : t.where();
        if (t.expectCount >= 0) {
            // Counts the contract's own members without those of its base, or the values of an
            // enumeration.
            const size_t n = t.kind == TypeDecl::Contract ? t.members.size() : t.values.size();
            if (long(n) != t.expectCount)
                fail(at, t.label() + " has " + std::to_string(n) +
                             (t.kind == TypeDecl::Contract ? " members" : " values") + ", where the table states " +
                             std::to_string(t.expectCount));
        }
        // Compares neighbours by character code, so capitals come before small letters: Zona
        // stands before area. Equal names fail as well.
        if (t.kind == TypeDecl::Contract && u.ordinal && !t.schemaOrder)
            for (size_t i = 1; i < t.members.size(); ++i)
                if (!(t.members[i - 1].name < t.members[i].name))
                    fail(at, t.label() + ": the member " + t.members[i].name + " must come before " +
                                 t.members[i - 1].name + " (members stand in the ordinal order of their names)");
        // Applies when the table says item=xml. A member marked noitem or given another name with
        // item= is reported here.
        if (t.kind == TypeDecl::Contract && u.itemXml)
            for (const Member& m : t.members) {
                if (m.type.kind != "Array") continue;
                const TypeUse& item = m.type.decl->item;
                const std::string expected = item.decl ? item.decl->xml() : xsdName(item.kind);
                if (m.item != expected)
                    fail(at, t.label() + ": the items of " + m.name + " must be named " + expected + ", not " +
                                 (m.item.empty() ? "(none)" : m.item));
            }
        // An endpoint that registers a type must register what the type holds. A type of "LN"
        // whose member is registered only by "L" is reported, since N would lack it.
        if (!t.letters.empty()) {
            auto holds = [&](const TypeDecl* r, const std::string& how) {
                if (r && !within(t.letters, r->letters))
                    fail(at, t.label() + " is registered by " + t.letters + ", but " + how + " " + r->label() +
                                 " only by " + r->letters);
            };
            holds(t.base, "its base");
            for (const Member& m : t.members) holds(m.type.decl, "its member " + m.name + " is of type");
            holds(t.item.decl, "its items are of type");
        }
    }

    const std::vector<const TypeDecl*> all = visibleTypes(u);
    for (const Expect& e : u.expects) {
        if (e.what == "interface") {
            const Interface* intf = nullptr;
            for (const auto& i : u.interfaces)
                if (i.name == e.subject) intf = &i;
            if (!intf) {
                fail(e.at, "expect: no interface " + e.subject + " in this unit");
                continue;
            }
            // An interface may be listed before its operations are written, and the stated counts
            // then wait.
            if (intf->ops.empty()) continue; // its operations are still to be declared
            long descriptions = 0;
            for (const Operation& op : intf->ops) {
                // Follows registration(): a parameter counts if it has flags of its own or the WCF
                // rules describe it, and a result counts always. The row for the operation itself
                // is not counted.
                for (const Param& p : op.params)
                    if (p.flags >= 0 || wcfDescription(p.type, p.nillable).first >= 0) ++descriptions;
                if (op.result.kind != "None") ++descriptions;
            }
            const std::map<std::string, long> got = {{"operations", long(intf->ops.size())},
                                                     {"descriptions", descriptions}};
            for (const auto& [key, n] : e.counts)
                if (got.at(key) != n)
                    fail(e.at, "the interface " + e.subject + " has " + std::to_string(got.at(key)) + " " + key +
                                   ", where the table states " + std::to_string(n));
            continue;
        }
        std::map<std::string, long> got;
        // Imported types are counted as well, so a catalogue spread over several units can be
        // checked as a whole. Types without letters are not part of it.
        for (const TypeDecl* t : all) {
            if (e.what == "endpoint" && t->letters.find(e.subject) == std::string::npos) continue;
            if (e.what == "all" && t->letters.empty()) continue;
            got[t->kind == TypeDecl::Contract ? "contracts" : t->kind == TypeDecl::Array ? "arrays" : "enums"]++;
            got["values"] += long(t->values.size());
            got["members"] += long(t->members.size());
        }
        for (const auto& [key, n] : e.counts)
            if (got[key] != n)
                fail(e.at, (e.what == "all" ? std::string("the catalogue") : "the endpoint " + e.subject) + " has " +
                               std::to_string(got[key]) + " " + key + ", where the table states " + std::to_string(n));
    }

    // An endpoint registers exactly the types its operations reach.
    for (const Interface& intf : u.interfaces) {
        // Without a letter or without operations there is nothing to compare.
        if (!intf.endpoint || intf.ops.empty()) continue;
        std::set<const TypeDecl*> reached;
        std::function<void(const TypeDecl*)> reach = [&](const TypeDecl* t) {
            // The set stops the walk at types seen before, which also ends it for contracts that
            // hold each other.
            if (!t || !reached.insert(t).second) return;
            // Base, items and members together cover the ways one type can bring in another.
            reach(t->base);
            reach(t->item.decl);
            for (const Member& m : t->members) reach(m.type.decl);
        };
        for (const Operation& op : intf.ops) {
            reach(op.result.decl);
            for (const Param& p : op.params) reach(p.type.decl);
        }
        std::string missing, extra;
        int missingCount = 0, extraCount = 0;
        auto note = [](std::string& list, int& n, const TypeDecl* t) {
            // Names the first 10 types and then writes dots once. n goes on counting, so the
            // number in the message is the full one.
            if (++n <= 10) list += " " + t->label() + ";";
            else if (n == 11) list += " ...";
        };
        for (const TypeDecl* t : all) {
            const bool registered = t->letters.find(intf.endpoint) != std::string::npos;
            // The letters and the walk are compared both ways: a type registered for nothing, and
            // one that is used but not registered.
            if (registered && !reached.count(t)) note(missing, missingCount, t);
            if (!registered && reached.count(t)) note(extra, extraCount, t);
        }
        const std::string at = u.path.string() + ": ";
        if (!missing.empty())
            fail(at, "the endpoint " + std::string(1, intf.endpoint) + " registers " + std::to_string(missingCount) +
                         " types that no operation of " + intf.name + " reaches:" + missing);
        if (!extra.empty())
            fail(at, "operations of " + intf.name + " reach " + std::to_string(extraCount) +
                         " types that the endpoint " + std::string(1, intf.endpoint) + " does not register:" + extra);
    }
    return errors;
}

void writeIfChanged(const fs::path& path, const std::string& text)
{
    // A file whose text is the same is left alone, so its time stamp stays and the build does not
    // recompile what depends on it. Binary mode keeps line ends from being translated, which would
    // spoil the comparison.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == text) return;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw Error("cannot write " + path.string());
}

} // namespace

// Returns 2 for a wrong command line, 1 for a table that cannot be read or breaks its promises,
// and 0 when the files are up to date.
int main(int argc, char** argv)
{
    std::map<std::string, std::string> defines;
    std::vector<std::string> args;
    std::string depfile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (a.rfind("-D", 0) == 0) {
            // The first = parts name and text, so later ones belong to the text: -DHOST=a=b
            // defines HOST as a=b. eq - 2 is the length of the name behind the -D.
            const size_t eq = a.find('=');
            if (eq == std::string::npos) {
                std::cerr << "soapgen: -DNAME=text expected\n";
                return 2;
            }
            defines[a.substr(2, eq - 2)] = a.substr(eq + 1);
        } else {
            args.push_back(a);
        }
    }
    if (args.size() != 2) {
        std::cerr << "usage: soapgen [-DNAME=text ...] [--depfile FILE] TABLE.soap OUTDIR\n";
        return 2;
    }
    try {
        const auto unit = Parser(defines).parse(args[0]);
        // Done before any C++ is made: a table that breaks its promises leaves the files of the
        // last run as they were.
        const std::vector<std::string> broken = checkUnit(*unit);
        if (!broken.empty()) {
            for (const std::string& e : broken) std::cerr << "soapgen: " << e << "\n";
            return 1;
        }
        Generator g(*unit);
        // Both texts are complete before the first file is written, so an error in the generator
        // cannot leave a new header beside an old source.
        const std::string h = g.header(), cpp = g.source();
        fs::create_directories(args[1]);
        writeIfChanged(fs::path(args[1]) / (unit->name + ".soap.h"), h);
        writeIfChanged(fs::path(args[1]) / (unit->name + ".soap.cpp"), cpp);
        if (!depfile.empty()) {
            // Every table read (includes and imports too), for the build to rerun on a change.
            auto escaped = [](const std::string& p) {
                // Blanks part the names in a depfile, so a blank inside a path gets a backslash.
                std::string r;
                for (char c : p) r += c == ' ' ? std::string("\\ ") : std::string(1, c);
                return r;
            };
            // The header is the one target named, as an absolute path.
            std::string deps = escaped(fs::absolute(fs::path(args[1]) / (unit->name + ".soap.h")).string()) + ":";
            std::set<std::string> seen;
            for (const std::string& f : unit->files)
                if (seen.insert(fs::absolute(f).lexically_normal().string()).second)
                    deps += " \\\n  " + escaped(fs::absolute(f).lexically_normal().string());
            writeIfChanged(depfile, deps + "\n");
        }
    } catch (const std::exception& e) {
        std::cerr << "soapgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
