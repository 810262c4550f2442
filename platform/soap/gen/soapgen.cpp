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
//   include "Other.soap"                   # the statements of another table, as if written here
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- model

struct Unit;

struct TypeDecl;

// A member's, parameter's or item's type: a built-in kind or a declared type.
struct TypeUse {
    std::string kind; // String, Int, ... as in soap::Kind
    const TypeDecl* decl = nullptr;
    const TypeDecl* named = nullptr; // a named text type: kind String, decl empty
    bool element = false;            // the element class of the contract decl
};

struct Member {
    std::string name;
    TypeUse type;
    unsigned flags = 0;
    std::string item; // registered item name of an array member
};

struct TypeDecl {
    enum Kind { Contract, Array, Enum, Text } kind;
    std::string name;
    std::string xmlName; // empty: same as name
    std::string ns;      // namespace URI
    const Unit* unit = nullptr;
    // contract
    std::string baseName;
    const TypeDecl* base = nullptr;
    std::vector<Member> members;
    std::string element; // element class name, empty when none
    std::vector<std::string> memberText;
    // array
    std::string itemText;
    TypeUse item;
    // enum
    std::vector<std::string> values;
    int line = 0;

    std::string xml() const { return xmlName.empty() ? name : xmlName; }
};

struct Param {
    std::string name;
    TypeUse type;
    std::string dir = "In";
    bool nillable = false;
    int flags = -1; // explicit description flags
};

struct Operation {
    std::string name;
    std::vector<Param> params;
    TypeUse result; // kind "None" when there is none
    std::string resultText;
    std::vector<std::string> paramText;
    int line = 0;
};

// An operation or parameter description written out in the table.
struct Description {
    std::string op;
    std::string param; // empty: the operation's own description
    std::string returnName;
    std::string ns;
    std::string item;
    unsigned flags = 0;
    int line = 0;
};

struct Interface {
    std::string name;
    std::string guid;
    std::string ns;
    std::string encoding;
    std::string soapAction;
    bool document = false;
    std::string describe; // "" or "wcf"
    std::vector<Description> descriptions;
    std::string refusal; // non-empty: every call raises this instead of being sent
    std::vector<Operation> ops;
};

struct Unit {
    std::string name;
    fs::path path;
    std::vector<std::unique_ptr<Unit>> imports;
    std::map<std::string, std::string> defines;
    std::map<std::string, std::string> namespaces;
    std::map<std::string, unsigned> defaults;
    bool autoItems = false;
    std::vector<std::unique_ptr<TypeDecl>> types;
    std::vector<Interface> interfaces;
    std::vector<std::string> registerNames;
    bool explicitRegister = false;
};

// ---------------------------------------------------------------- lexing

std::string trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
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
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t j = i;
        if (s[i] == '"') {
            j = s.find('"', i + 1);
            if (j == std::string::npos) throw Error("unterminated text");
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
    for (const auto& [name, k] : kBuiltins)
        if (k == kind && name != "variant") return name;
    return kind;
}

class Parser {
public:
    Parser(std::map<std::string, std::string> commandDefines) : commandDefines_(std::move(commandDefines)) {}

    std::unique_ptr<Unit> parse(const fs::path& path)
    {
        auto unit = std::make_unique<Unit>();
        unit->path = path;
        unit->defines = commandDefines_;
        for (const auto& [at, text] : readStatements(path)) {
            try {
                statement(*unit, text, at);
            } catch (const Error& e) {
                throw Error(where(path, at) + e.what());
            }
        }
        if (unit->name.empty()) throw Error(where(path, 1) + "no unit statement");
        if (unit->name != path.stem().string())
            throw Error(where(path, 1) + "the unit " + unit->name + " must be in a file named " + unit->name + ".soap");
        resolve(*unit);
        return unit;
    }

private:
    static std::string where(const fs::path& p, int line) { return p.string() + ":" + std::to_string(line) + ": "; }

    // The statements of a table: line number and text, indented continuation lines joined.
    static std::vector<std::pair<int, std::string>> readStatements(const fs::path& path)
    {
        std::ifstream in(path);
        if (!in) throw Error("cannot read " + path.string());
        std::vector<std::pair<int, std::string>> statements;
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string text = stripComment(line);
            if (trim(text).empty()) continue;
            const bool continuation = text[0] == ' ' || text[0] == '\t';
            if (continuation) {
                if (statements.empty()) throw Error(where(path, number) + "indented line without a statement");
                statements.back().second += "\n" + trim(text);
            } else {
                statements.emplace_back(number, trim(text));
            }
        }
        return statements;
    }

    // Another table's statements, but its unit line, read into this unit.
    void include(Unit& u, const fs::path& path)
    {
        if (std::find(including_.begin(), including_.end(), fs::weakly_canonical(path)) != including_.end())
            throw Error("the table " + path.string() + " includes itself");
        including_.push_back(fs::weakly_canonical(path));
        for (const auto& [at, text] : readStatements(path)) {
            if (words(text.substr(0, text.find('\n'))).at(0) == "unit") continue;
            try {
                statement(u, text, at);
            } catch (const Error& e) {
                throw Error(where(path, at) + e.what());
            }
        }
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
            } else if (auto d = u.defines.find(p); d != u.defines.end()) {
                v += d->second;
            } else {
                throw Error("unknown name " + p + " (a text must be quoted)");
            }
        }
        return v;
    }

    std::string namespaceOf(Unit& u, const std::string& word)
    {
        if (word.size() >= 2 && word.front() == '"') return word.substr(1, word.size() - 2);
        for (const Unit* x = &u;;) {
            if (auto it = x->namespaces.find(word); it != x->namespaces.end()) return it->second;
            break;
        }
        for (const auto& imp : u.imports)
            if (auto it = imp->namespaces.find(word); it != imp->namespaces.end()) return it->second;
        throw Error("unknown namespace " + word);
    }

    void statement(Unit& u, const std::string& text, int line)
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
            const fs::path p = u.path.parent_path() / w[1].substr(1, w[1].size() - 2);
            u.imports.push_back(Parser(commandDefines_).parse(p));
        } else if (key == "include") {
            if (w.size() != 2 || w[1].front() != '"') throw Error("include \"FILE\"");
            include(u, u.path.parent_path() / w[1].substr(1, w[1].size() - 2));
        } else if (key == "text") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Text;
            t->line = line;
            if (nameAndNamespace(u, *t, w) != w.size()) throw Error("text NAME [as XML] in NS");
            add(u, std::move(t));
        } else if (key == "define" || key == "namespace") {
            if (w.size() < 4 || w[2] != "=") throw Error(key + " NAME = \"text\" ...");
            const std::string v = value(u, w, 3);
            if (key == "define") {
                if (!commandDefines_.count(w[1])) u.defines[w[1]] = v;
            } else {
                u.namespaces[w[1]] = v;
            }
        } else if (key == "defaults") {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) throw Error("defaults KIND=FLAGS ...");
                const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                if (k == "item") u.autoItems = v == "auto";
                else u.defaults[k] = unsigned(std::stoul(v));
            }
        } else if (key == "contract") {
            contract(u, head, rest, line);
        } else if (key == "array") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Array;
            t->line = line;
            size_t i = nameAndNamespace(u, *t, w);
            if (i + 1 >= w.size() || w[i] != "of") throw Error("array NAME [as XML] in NS of TYPE");
            t->itemText = w[i + 1];
            add(u, std::move(t));
        } else if (key == "enum") {
            auto t = std::make_unique<TypeDecl>();
            t->kind = TypeDecl::Enum;
            t->line = line;
            const size_t colon = head.find(':');
            const std::vector<std::string> hw = words(colon == std::string::npos ? head : head.substr(0, colon));
            nameAndNamespace(u, *t, hw);
            std::string list = (colon == std::string::npos ? "" : head.substr(colon + 1)) + "\n" + rest;
            std::replace(list.begin(), list.end(), '\n', ',');
            for (const std::string& v : split(list, ','))
                for (const std::string& x : words(v)) t->values.push_back(x);
            if (t->values.empty()) throw Error("the enumeration " + t->name + " has no values");
            add(u, std::move(t));
        } else if (key == "interface") {
            interface(u, w, rest, line);
        } else if (key == "register") {
            u.explicitRegister = true;
            std::string all = head.substr(8) + "\n" + rest;
            std::replace(all.begin(), all.end(), '\n', ' ');
            for (const std::string& n : words(all)) u.registerNames.push_back(n);
        } else {
            throw Error("unknown statement " + key);
        }
    }

    // NAME [as XML] in NS; returns the index of the next word.
    size_t nameAndNamespace(Unit& u, TypeDecl& t, const std::vector<std::string>& w)
    {
        if (w.size() < 4) throw Error(w[0] + " NAME [as XMLNAME] in NAMESPACE ...");
        t.name = w[1];
        size_t i = 2;
        if (w[i] == "as") {
            t.xmlName = w[i + 1];
            i += 2;
        }
        if (i + 1 >= w.size() || w[i] != "in") throw Error(w[0] + " " + t.name + ": 'in NAMESPACE' expected");
        t.ns = namespaceOf(u, w[i + 1]);
        return i + 2;
    }

    void contract(Unit& u, const std::string& head, const std::string& rest, int line)
    {
        auto t = std::make_unique<TypeDecl>();
        t->kind = TypeDecl::Contract;
        t->line = line;
        const size_t colon = head.find(':');
        const std::vector<std::string> w = words(colon == std::string::npos ? head : head.substr(0, colon));
        size_t i = nameAndNamespace(u, *t, w);
        while (i < w.size()) {
            if (w[i] == "extends" && i + 1 < w.size()) {
                t->baseName = w[i + 1];
                i += 2;
            } else if (w[i] == "element") {
                t->element = i + 1 < w.size() && w[i + 1] != "extends" ? w[++i] : t->name + "Element";
                ++i;
            } else {
                throw Error("contract " + t->name + ": unexpected " + w[i]);
            }
        }
        std::string list = (colon == std::string::npos ? "" : head.substr(colon + 1)) + "\n" + rest;
        std::replace(list.begin(), list.end(), '\n', ';');
        for (const std::string& m : split(list, ';'))
            if (!m.empty()) t->memberText.push_back(m);
        add(u, std::move(t));
    }

    void interface(Unit& u, const std::vector<std::string>& w, const std::string& rest, int line)
    {
        if (w.size() != 3 || w[2].front() != '{') throw Error("interface NAME {GUID}");
        Interface intf;
        intf.name = w[1];
        intf.guid = w[2];
        std::istringstream lines(rest);
        std::string l;
        while (std::getline(lines, l)) {
            ++line;
            // An operation's parameters may run over several lines, until its parentheses close.
            for (std::string more; openParens(l) > 0 && std::getline(lines, more); ++line) l += " " + more;
            const std::vector<std::string> lw = words(l);
            if (lw.empty()) continue;
            if (lw[0] == "namespace")
                intf.ns =
                    lw.size() == 2 && lw[1].front() != '"' && !u.defines.count(lw[1]) && !commandDefines_.count(lw[1])
                        ? namespaceOf(u, lw[1])
                        : value(u, lw, 1);
            else if (lw[0] == "encoding") intf.encoding = value(u, lw, 1);
            else if (lw[0] == "soapaction") intf.soapAction = value(u, lw, 1);
            else if (lw[0] == "document") intf.document = true;
            else if (lw[0] == "describe" && lw.size() == 2 && lw[1] == "wcf") intf.describe = lw[1];
            else if (lw[0] == "describe") intf.descriptions.push_back(description(u, lw, line));
            else if (lw[0] == "refuse") intf.refusal = value(u, lw, 1);
            else if (lw[0] == "operations" && lw.size() == 3 && lw[1] == "of") copyOperations(u, intf, lw[2]);
            else intf.ops.push_back(operation(l, line));
        }
        u.interfaces.push_back(std::move(intf));
    }

    static int openParens(const std::string& text)
    {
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
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            throw Error("operation NAME(PARAM TYPE, ...)[: RESULT] expected: " + text);
        op.name = trim(text.substr(0, open));
        const std::string params = text.substr(open + 1, close - open - 1);
        if (!trim(params).empty())
            for (const std::string& p : split(params, ',')) op.paramText.push_back(p);
        const std::string after = trim(text.substr(close + 1));
        if (!after.empty()) {
            if (after[0] != ':') throw Error("':' RESULT expected after the parameters of " + op.name);
            op.resultText = trim(after.substr(1));
        }
        return op;
    }

    void add(Unit& u, std::unique_ptr<TypeDecl> t)
    {
        t->unit = &u;
        for (const auto& other : u.types)
            if (other->name == t->name) throw Error("the type " + t->name + " is declared twice");
        u.types.push_back(std::move(t));
    }

    // ---- resolution

    const TypeDecl* find(const Unit& u, const std::string& name) const
    {
        const size_t dot = name.find('.');
        if (dot != std::string::npos) {
            for (const auto& imp : u.imports)
                if (imp->name == name.substr(0, dot)) return find(*imp, name.substr(dot + 1));
            return nullptr;
        }
        for (const auto& t : u.types)
            if (t->name == name) return t.get();
        const TypeDecl* found = nullptr;
        for (const auto& imp : u.imports)
            if (const TypeDecl* t = find(*imp, name)) {
                if (found && found != t) throw Error("the type " + name + " is ambiguous: qualify it with its unit");
                found = t;
            }
        return found;
    }

    TypeUse typeUse(const Unit& u, const std::string& name) const
    {
        if (auto b = kBuiltins.find(name); b != kBuiltins.end()) return {b->second, nullptr};
        const TypeDecl* t = find(u, name);
        if (!t)
            for (const auto& c : u.types)
                if (c->kind == TypeDecl::Contract && c->element == name) return {"Contract", c.get(), nullptr, true};
        if (!t) throw Error("unknown type " + name);
        if (t->kind == TypeDecl::Text) return {"String", nullptr, t};
        return {t->kind == TypeDecl::Contract ? "Contract" : t->kind == TypeDecl::Array ? "Array" : "Enum", t};
    }

    void resolve(Unit& u)
    {
        for (auto& t : u.types) {
            try {
                if (t->kind == TypeDecl::Array) t->item = typeUse(u, t->itemText);
                if (t->kind != TypeDecl::Contract) continue;
                if (!t->baseName.empty()) {
                    const TypeDecl* b = find(u, t->baseName);
                    if (!b || b->kind != TypeDecl::Contract) throw Error("unknown base contract " + t->baseName);
                    t->base = b;
                }
                for (const std::string& text : t->memberText) t->members.push_back(member(u, text));
            } catch (const Error& e) {
                throw Error(where(u.path, t->line) + e.what());
            }
        }
        for (auto& intf : u.interfaces)
            for (auto& op : intf.ops) {
                try {
                    op.result = op.resultText.empty() ? TypeUse{"None", nullptr} : typeUse(u, op.resultText);
                    for (const std::string& text : op.paramText) op.params.push_back(param(u, text));
                } catch (const Error& e) {
                    throw Error(where(u.path, op.line) + e.what());
                }
            }
        for (const std::string& n : u.registerNames)
            if (!find(u, n)) throw Error(where(u.path, 1) + "register: unknown type " + n);
        for (auto& intf : u.interfaces)
            for (const Description& d : intf.descriptions) checkDescription(u, intf, d);
    }

    // A description names an operation of the interface and one of its parameters or its result.
    void checkDescription(const Unit& u, const Interface& intf, const Description& d) const
    {
        auto op = std::find_if(intf.ops.begin(), intf.ops.end(), [&](const Operation& o) { return o.name == d.op; });
        if (op == intf.ops.end())
            throw Error(where(u.path, d.line) + "describe: " + intf.name + " has no operation " + d.op);
        if (d.param.empty()) return;
        bool known = d.param == op->name + "Result" || d.param == "return";
        for (const Param& p : op->params) known = known || p.name == d.param;
        for (const Description& m : intf.descriptions)
            known = known || (m.op == d.op && m.param.empty() && m.returnName == d.param);
        if (!known) throw Error(where(u.path, d.line) + "describe: " + d.op + " has no parameter or result " + d.param);
    }

    static std::vector<std::string> memberWords(std::string text)
    {
        for (char& c : text)
            if (c == '(' || c == ')' || c == ',') c = ' ';
        return words(text);
    }

    Member member(const Unit& u, const std::string& text) const
    {
        const std::vector<std::string> w = memberWords(text);
        if (w.size() < 2) throw Error("member NAME TYPE [words] expected: " + text);
        Member m;
        m.name = w[0];
        m.type = typeUse(u, w[1]);
        auto d = u.defaults.find(kindGroup(m.type));
        m.flags = d != u.defaults.end() ? d->second : u.defaults.count("all") ? u.defaults.at("all") : 0;
        bool noItem = false;
        for (size_t i = 2; i < w.size(); ++i) {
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
        if (m.item.empty() && !noItem && u.autoItems && m.type.kind == "Array") {
            m.item = itemXmlName(u, *m.type.decl);
        }
        return m;
    }

    std::string itemXmlName(const Unit& u, const TypeDecl& array) const
    {
        const TypeUse it = array.item.kind.empty() ? typeUse(u, array.itemText) : array.item;
        return it.decl ? it.decl->xml() : it.named ? it.named->xml() : xsdName(it.kind);
    }

    Param param(const Unit& u, const std::string& text) const
    {
        const std::vector<std::string> w = memberWords(text);
        if (w.size() < 2) throw Error("parameter NAME TYPE [in|inout|out] expected: " + text);
        Param p;
        p.name = w[0];
        p.type = typeUse(u, w[1]);
        for (size_t i = 2; i < w.size(); ++i) {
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

std::string ident(const std::string& name) { return kReserved.count(name) ? name + "_" : name; }

std::string quote(const std::string& s)
{
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += char(c);
    }
    return r + "\"";
}

// The C++ name of a declared type as seen from unit u.
// Always fully qualified: a member may share its name with its type (Banco of type Banco).
std::string cppName(const Unit&, const TypeDecl& t) { return "::" + t.unit->name + "::" + t.name; }
std::string infoName(const Unit& u, const TypeDecl& t)
{
    return t.unit == &u ? "info::" + t.name : t.unit->name + "::info::" + t.name;
}
// The same for a type use, which may name a contract's element class.
std::string cppName(const Unit& u, const TypeUse& t)
{
    return t.element ? "::" + t.decl->unit->name + "::" + t.decl->element : cppName(u, *t.decl);
}
std::string infoName(const Unit& u, const TypeUse& t)
{
    if (!t.element) return infoName(u, *t.decl);
    return t.decl->unit == &u ? "info::" + t.decl->element : t.decl->unit->name + "::info::" + t.decl->element;
}

std::string scalarType(const std::string& kind)
{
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

bool isObject(const TypeUse& t) { return t.kind == "Contract" || t.kind == "Decimal" || t.kind == "DateTime"; }

// The value type (held, returned, out parameter).
std::string valueType(const Unit& u, const TypeUse& t)
{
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
    if (t.kind == "Contract")
        return "soap::In(static_cast<const soap::TRemotable*>(" + name + (byRef ? ".get()" : "") + "))";
    if (t.kind == "Decimal" || t.kind == "DateTime") return "soap::In(" + name + (byRef ? ".get()" : "") + ")";
    if (t.kind == "Array") return "soap::In(static_cast<const soap::ArrayBase&>(" + name + "))";
    if (t.kind == "Short" || t.kind == "UnsignedByte") return "soap::In(int(" + name + "))";
    return "soap::In(" + name + ")";
}

std::string typeRef(const Unit& u, const TypeUse& t)
{
    if (t.decl) return "{soap::Kind::" + t.kind + ", &" + infoName(u, t) + "}";
    return "{soap::Kind::" + t.kind + ", " + (t.named ? "&" + infoName(u, *t.named) : std::string("nullptr")) + "}";
}

int memberCount(const TypeDecl& t) { return int(t.members.size()) + (t.base ? memberCount(*t.base) : 0); }

std::string itemCpp(const Unit& u, const TypeUse& item)
{
    if (item.decl) return cppName(u, *item.decl);
    if (item.kind == "Base64") return "std::string";
    return scalarType(item.kind);
}

void collectUnits(const Unit& u, std::vector<const Unit*>& out)
{
    for (const auto& imp : u.imports) {
        collectUnits(*imp, out);
        if (std::find(out.begin(), out.end(), imp.get()) == out.end()) out.push_back(imp.get());
    }
}

class Generator {
public:
    explicit Generator(const Unit& u) : u_(u) {}

    std::string header()
    {
        std::ostringstream h;
        h << "// Generated by soapgen from " << u_.path.filename().string() << "; edit the table, not this file.\n";
        h << "#pragma once\n#include \"soap/service.h\"\n\n";
        for (const auto& imp : u_.imports) h << "#include \"" << imp->name << ".soap.h\"\n";
        h << "#include <cstdint>\n#include <memory>\n#include <span>\n#include <string>\n\n";
        h << "namespace " << u_.name << " {\n\n";
        h << "namespace info {\n";
        for (const auto& t : u_.types) {
            h << "extern const soap::TypeInfo " << t->name << ";\n";
            if (!t->element.empty()) h << "extern const soap::TypeInfo " << t->element << ";\n";
        }
        for (const auto& i : u_.interfaces) h << "extern const soap::InterfaceInfo " << i.name << ";\n";
        h << "} // namespace info\n\n";
        for (const auto& t : u_.types) {
            if (t->kind != TypeDecl::Enum) continue;
            h << "enum class " << t->name << " : int {";
            for (size_t i = 0; i < t->values.size(); ++i) h << (i ? ", " : " ") << ident(t->values[i]);
            h << " };\n";
        }
        for (const auto& t : u_.types)
            if (t->kind == TypeDecl::Contract) {
                h << "class " << t->name << ";\n";
                if (!t->element.empty()) h << "class " << t->element << ";\n";
            }
        h << "\n";
        for (const auto& t : u_.types) {
            if (t->kind != TypeDecl::Array) continue;
            h << "class " << t->name << " : public soap::Array<" << itemCpp(u_, t->item) << ", " << t->name
              << "> {\npublic:\n    static const soap::TypeInfo& Info() { return info::" << t->name << "; }\n};\n\n";
        }
        std::set<const TypeDecl*> done;
        for (const auto& t : u_.types)
            if (t->kind == TypeDecl::Contract) contractClass(h, *t, done);
        for (const auto& i : u_.interfaces) interfaceClass(h, i);
        h << "// The unit's registration: runs once (a counter guards it), nothing is unregistered.\n";
        h << "void Initialization();\nvoid Finalization();\n";
        h << "// What the registration registers, in its order (element classes after their contracts).\n";
        h << "std::span<const soap::TypeInfo* const> RegisteredTypes();\n\n";
        h << "} // namespace " << u_.name << "\n";
        return h.str();
    }

    std::string source()
    {
        std::ostringstream c;
        c << "// Generated by soapgen from " << u_.path.filename().string() << "; edit the table, not this file.\n";
        c << "#include \"" << u_.name << ".soap.h\"\n\n";
        c << "namespace " << u_.name << " {\n\nnamespace {\n\n";
        for (const auto& t : u_.types) {
            if (t->kind == TypeDecl::Enum) {
                c << "constexpr const char* const " << t->name << "_values[] = {";
                for (size_t i = 0; i < t->values.size(); ++i) c << (i ? ", " : "") << quote(t->values[i]);
                c << "};\n";
            } else if (t->kind == TypeDecl::Contract && !t->members.empty()) {
                c << "constexpr soap::MemberInfo " << t->name << "_members[] = {\n";
                for (const Member& m : t->members)
                    c << "    {" << quote(m.name) << ", " << typeRef(u_, m.type) << ", " << m.flags << "},\n";
                c << "};\n";
            }
        }
        for (const auto& i : u_.interfaces) {
            for (const auto& op : i.ops) {
                if (op.params.empty()) continue;
                c << "constexpr soap::ParamInfo " << i.name << "_" << op.name << "_params[] = {\n";
                for (const Param& p : op.params)
                    c << "    {" << quote(p.name) << ", " << typeRef(u_, p.type) << ", soap::ParamDir::" << p.dir
                      << "},\n";
                c << "};\n";
            }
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
        for (const auto& t : u_.types) typeInfo(c, *t);
        for (const auto& i : u_.interfaces)
            c << "constinit const soap::InterfaceInfo " << i.name << "{" << quote(i.name) << ", " << quote(i.guid)
              << ", " << i.name << "_methods};\n";
        c << "} // namespace info\n\n";
        for (const auto& t : u_.types)
            if (t->kind == TypeDecl::Contract) accessors(c, *t);
        for (const auto& i : u_.interfaces) proxy(c, i);
        registration(c);
        c << "} // namespace " << u_.name << "\n";
        return c.str();
    }

private:
    void contractClass(std::ostringstream& h, const TypeDecl& t, std::set<const TypeDecl*>& done)
    {
        if (done.count(&t)) return;
        if (t.base && t.base->unit == &u_) contractClass(h, *t.base, done);
        done.insert(&t);
        const std::string base = t.base ? cppName(u_, *t.base) : "soap::TRemotable";
        h << "class " << t.name << " : public " << base << " {\npublic:\n";
        h << "    " << t.name << "() : " << base << "(info::" << t.name << ") {}\n";
        h << "    static const soap::TypeInfo& Info() { return info::" << t.name << "; }\n";
        for (const Member& m : t.members) {
            const std::string id = ident(m.name);
            const std::string vt = valueType(u_, m.type);
            if (m.type.kind == "Contract" || isObject(m.type)) {
                const std::string ptr = m.type.decl ? cppName(u_, m.type) : scalarType(m.type.kind);
                h << "    " << ptr << "* " << id << "() const;\n";
                h << "    // Hands back the object the member held; it is no longer the contract's.\n";
                h << "    [[nodiscard]] " << vt << " Set" << m.name << "(" << vt << " v);\n";
            } else if (m.type.kind == "Array") {
                h << "    const " << vt << "& " << id << "() const;\n";
                h << "    // Hands back the array the member held, with its items.\n";
                h << "    " << vt << " Set" << m.name << "(" << vt << " v);\n";
            } else {
                const bool byRef = vt == "std::string" || vt == "rtl::Variant" || vt == "soap::XmlDocumentRef";
                h << "    " << (byRef ? "const " + vt + "&" : vt) << " " << id << "() const;\n";
                if (isNarrow(m.type)) h << "    // Raises when the value does not fit the member's type.\n";
                h << "    void Set" << m.name << "(" << (isNarrow(m.type) ? "int64_t" : vt) << " v);\n";
            }
            if (m.flags & 1) h << "    bool " << m.name << "_Specified() const;\n";
        }
        h << "\nprotected:\n    explicit " << t.name << "(const soap::TypeInfo& type) : " << base << "(type) {}\n";
        h << "};\n\n";
        if (!t.element.empty()) {
            h << "// The global element of the same name; travels exactly as " << t.name << ".\n";
            h << "class " << t.element << " : public " << t.name << " {\npublic:\n";
            h << "    " << t.element << "() : " << t.name << "(info::" << t.element << ") {}\n";
            h << "    static const soap::TypeInfo& Info() { return info::" << t.element << "; }\n};\n\n";
        }
    }

    void accessors(std::ostringstream& c, const TypeDecl& t)
    {
        int slot = t.base ? memberCount(*t.base) : 0;
        for (const Member& m : t.members) {
            const int i = slot++;
            const std::string id = ident(m.name);
            const std::string vt = valueType(u_, m.type);
            const std::string q = t.name + "::";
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
        c << "constinit const soap::TypeInfo " << t.name << "{\n";
        const char* kind = t.kind == TypeDecl::Contract ? "Contract"
                           : t.kind == TypeDecl::Array  ? "Array"
                           : t.kind == TypeDecl::Enum   ? "Enum"
                                                        : "String";
        c << "    .kind = soap::Kind::" << kind << ",\n    .name = " << quote(t.name)
          << ",\n    .xmlName = " << quote(t.xml()) << ",\n    .ns = " << quote(t.ns) << ",\n";
        if (t.kind == TypeDecl::Contract) {
            if (t.base) c << "    .base = &" << infoName(u_, *t.base) << ",\n";
            if (!t.members.empty()) c << "    .members = " << t.name << "_members,\n";
            c << "    .create = +[]() -> soap::TRemotable* { return new " << u_.name << "::" << t.name << "; },\n";
        } else if (t.kind == TypeDecl::Array) {
            c << "    .item = " << typeRef(u_, t.item) << ",\n";
            c << "    .createArray = +[]() -> soap::ArrayBase* { return new " << u_.name << "::" << t.name << "; },\n";
        } else if (t.kind == TypeDecl::Enum) {
            c << "    .values = " << t.name << "_values,\n";
        }
        c << "};\n";
        if (!t.element.empty()) {
            c << "constinit const soap::TypeInfo " << t.element
              << "{\n    .kind = soap::Kind::Contract,\n    .name = " << quote(t.element)
              << ",\n    .xmlName = " << quote(t.xml()) << ",\n    .ns = " << quote(t.ns) << ",\n    .base = &"
              << t.name << ",\n    .create = +[]() -> soap::TRemotable* { return new " << u_.name << "::" << t.element
              << "; },\n};\n";
        }
    }

    std::string signature(const Operation& op, const std::string& qualifier)
    {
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
        h << "class " << i.name << " {\npublic:\n    virtual ~" << i.name << "() = default;\n";
        h << "    static const soap::InterfaceInfo& Info() { return info::" << i.name << "; }\n";
        h << "    // A proxy that calls the service through rio.\n";
        h << "    static std::shared_ptr<" << i.name << "> Bind(std::shared_ptr<soap::THTTPRIO> rio);\n\n";
        for (const auto& op : i.ops) h << "    virtual " << signature(op, "") << " = 0;\n";
        h << "};\n\n";
    }

    void proxy(std::ostringstream& c, const Interface& i)
    {
        c << "namespace {\n\nclass " << i.name << "Proxy final : public " << i.name
          << ", private soap::ProxyBase {\npublic:\n    using soap::ProxyBase::ProxyBase;\n";
        for (size_t m = 0; m < i.ops.size(); ++m) {
            const Operation& op = i.ops[m];
            c << "    " << signature(op, "") << " override\n    {\n";
            if (!i.refusal.empty()) {
                c << "        throw soap::ESOAPError(" << quote(i.refusal) << ");\n    }\n";
                continue;
            }
            c << "        soap::Call call(RIO(), info::" << i.name << ", " << m << ");\n";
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
        c << "std::shared_ptr<" << i.name << "> " << i.name << "::Bind(std::shared_ptr<soap::THTTPRIO> rio)\n{\n"
          << "    return std::make_shared<" << i.name << "Proxy>(std::move(rio));\n}\n\n";
    }

    // The namespace under which a type is registered, as the description texts name it.
    static std::string attr(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        if (pairs.empty()) return "";
        std::string s = "[";
        for (size_t i = 0; i < pairs.size(); ++i)
            s += (i ? ", " : "") + pairs[i].first + "=\"" + pairs[i].second + "\"";
        return s + "]";
    }

    // Description of a parameter (or result) under the WCF rules: flags and attribute text,
    // or nothing (flags -1).
    std::pair<int, std::string> wcfDescription(const TypeUse& t, bool nillable) const
    {
        if (t.kind == "Contract") return {4, attr({{"Namespace", t.decl->ns}})};
        if (t.kind == "Array") {
            const TypeUse& item = t.decl->item;
            if (!item.decl && item.kind == "UnsignedByte") return {0, attr({{"Namespace", t.decl->ns}})};
            const std::string itemName = item.decl ? item.decl->xml() : xsdName(item.kind);
            return {4, attr({{"Namespace", t.decl->ns}, {"ArrayItemName", itemName}})};
        }
        if (t.kind == "Enum") return {0, attr({{"Namespace", t.decl->ns}})};
        if (t.kind == "String" || nillable) return {4, ""};
        return {-1, ""};
    }

    void registration(std::ostringstream& c)
    {
        c << "namespace {\nint registrationCounter = 0;\n}\n\n";
        c << "void Initialization()\n{\n    if (registrationCounter-- != 0) return;\n";
        c << "    soap::TInvokableClassRegistry& inv = soap::InvRegistry();\n";
        c << "    soap::TRemotableTypeRegistry& types = soap::RemClassRegistry();\n";
        c << "    (void)inv;\n    (void)types;\n";
        for (const auto& i : u_.interfaces) {
            const std::string info = "info::" + i.name;
            c << "    inv.RegisterInterface(" << info << ", " << quote(i.ns) << ", " << quote(i.encoding)
              << ", \"\", \"\");\n";
            c << "    inv.RegisterDefaultSOAPAction(" << info << ", " << quote(i.soapAction) << ");\n";
            if (i.document) c << "    inv.RegisterInvokeOptions(" << info << ", soap::ioDocument);\n";
        }
        for (const auto& i : u_.interfaces) {
            const std::string info = "info::" + i.name;
            for (const Description& d : i.descriptions) {
                if (d.param.empty()) {
                    c << "    inv.RegisterMethodInfo(" << info << ", " << quote(d.op) << ", \"\", "
                      << quote(
                             attr(d.returnName.empty()
                                      ? std::vector<std::pair<std::string, std::string>>{}
                                      : std::vector<std::pair<std::string, std::string>>{{"ReturnName", d.returnName}}))
                      << ", " << d.flags << ");\n";
                    continue;
                }
                std::vector<std::pair<std::string, std::string>> pairs;
                if (!d.ns.empty()) pairs.emplace_back("Namespace", d.ns);
                if (!d.item.empty()) pairs.emplace_back("ArrayItemName", d.item);
                c << "    inv.RegisterParamInfo(" << info << ", " << quote(d.op) << ", " << quote(d.param) << ", \"\", "
                  << quote(attr(pairs)) << ", " << d.flags << ");\n";
            }
            if (i.describe.empty()) continue;
            if (i.describe != "wcf") throw Error("describe " + i.describe + " is not known (wcf is)");
            for (const auto& op : i.ops) {
                const std::string result = op.name + "Result";
                c << "    inv.RegisterMethodInfo(" << info << ", " << quote(op.name) << ", \"\", "
                  << quote(attr({{"ReturnName", result}})) << ", 5);\n";
                for (const Param& p : op.params) {
                    auto [flags, text] = wcfDescription(p.type, p.nillable);
                    if (p.flags >= 0) flags = p.flags;
                    if (flags < 0) continue;
                    c << "    inv.RegisterParamInfo(" << info << ", " << quote(op.name) << ", " << quote(p.name)
                      << ", \"\", " << quote(text) << ", " << flags << ");\n";
                }
                if (op.result.kind != "None") {
                    auto [flags, text] = wcfDescription(op.result, true);
                    c << "    inv.RegisterParamInfo(" << info << ", " << quote(op.name) << ", " << quote(result)
                      << ", \"\", " << quote(text) << ", " << flags << ");\n";
                }
            }
        }
        std::vector<const TypeDecl*> order;
        if (u_.explicitRegister) {
            for (const std::string& n : u_.registerNames) order.push_back(findType(n));
        } else {
            for (const auto& t : u_.types) order.push_back(t.get());
        }
        for (const TypeDecl* t : order) {
            const std::string info = infoName(u_, *t);
            const std::string ext = t->xmlName.empty() ? "" : t->xmlName;
            if (t->kind == TypeDecl::Contract) {
                c << "    types.RegisterXSClass(" << info << ", " << quote(t->ns) << ", " << quote(t->name) << ", "
                  << quote(ext) << ", false, soap::ocDefault);\n";
                for (const Member& m : t->members)
                    if (m.type.kind == "Array" && !m.item.empty())
                        c << "    types.RegisterExternalPropName(" << info << ", " << quote(m.name) << ", "
                          << quote(attr({{"ArrayItemName", m.item}})) << ");\n";
                if (!t->element.empty()) {
                    const std::string einfo =
                        t->unit == &u_ ? "info::" + t->element : t->unit->name + "::info::" + t->element;
                    c << "    types.RegisterXSClass(" << einfo << ", " << quote(t->ns) << ", " << quote(t->element)
                      << ", " << quote(t->xml()) << ", false, soap::ocDefault);\n";
                }
            } else {
                c << "    types.RegisterXSInfo(" << info << ", " << quote(t->ns) << ", " << quote(t->name) << ", "
                  << quote(ext) << ");\n";
            }
        }
        c << "}\n\nvoid Finalization() { ++registrationCounter; }\n\n";
        c << "std::span<const soap::TypeInfo* const> RegisteredTypes()\n{\n";
        std::vector<std::string> infos;
        for (const TypeDecl* t : order) {
            infos.push_back("&" + infoName(u_, *t));
            if (t->kind == TypeDecl::Contract && !t->element.empty())
                infos.push_back("&" +
                                (t->unit == &u_ ? "info::" + t->element : t->unit->name + "::info::" + t->element));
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

    const Unit& u_;
};

void writeIfChanged(const fs::path& path, const std::string& text)
{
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

int main(int argc, char** argv)
{
    std::map<std::string, std::string> defines;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-D", 0) == 0) {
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
        std::cerr << "usage: soapgen [-DNAME=text ...] TABLE.soap OUTDIR\n";
        return 2;
    }
    try {
        const auto unit = Parser(defines).parse(args[0]);
        Generator g(*unit);
        const std::string h = g.header(), cpp = g.source();
        fs::create_directories(args[1]);
        writeIfChanged(fs::path(args[1]) / (unit->name + ".soap.h"), h);
        writeIfChanged(fs::path(args[1]) / (unit->name + ".soap.cpp"), cpp);
    } catch (const std::exception& e) {
        std::cerr << "soapgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
