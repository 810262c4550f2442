#include "soap/xml.h"

#include "soap/errors.h"
#include "soap/registry.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

namespace soap {

namespace {

constexpr const char* kXsi1999 = "http://www.w3.org/1999/XMLSchema-instance";
constexpr uint32_t kMaxHrefHops = 16;
constexpr int kMaxReadDepth = 512;

std::u16string_view view16(QStringView v) { return {reinterpret_cast<const char16_t*>(v.utf16()), size_t(v.size())}; }

// UTF-16 to UTF-8, appended; lone surrogates become U+FFFD.
void appendUtf8(std::string& out, QStringView in)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(in.utf16());
    const size_t n = size_t(in.size());
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

std::string utf8(QStringView v)
{
    std::string s;
    appendUtf8(s, v);
    return s;
}

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

struct U16Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view v) const { return std::hash<std::u16string_view>()(v); }
};
using InternMap = std::unordered_map<std::u16string, uint32_t, U16Hash, std::equal_to<>>;

} // namespace

// ---------------------------------------------------------------- tokenizer

class XmlTokenizer {
public:
    XmlTokenizer(XmlTokens& out, const XmlLimits& limits) : out_(out), limits_(limits) { nsIds_.emplace(u"", 0); }

    void run(QXmlStreamReader& r)
    {
        std::vector<uint32_t> open;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::DTD:
                throw ESOAPError("The XML holds a DOCTYPE declaration, which is refused");
            case QXmlStreamReader::EntityReference:
                throw ESOAPError("The XML refers to the entity '" + utf8(r.name()) + "', which is refused");
            case QXmlStreamReader::StartElement:
                if (int(open.size()) >= limits_.maxDepth)
                    throw ESOAPError("The XML nests elements deeper than " + std::to_string(limits_.maxDepth) +
                                     " levels");
                open.push_back(start(r));
                break;
            case QXmlStreamReader::EndElement: {
                const uint32_t idx = uint32_t(out_.tokens_.size());
                XmlTokens::Token tok{XmlTokens::End};
                tok.ns = out_.tokens_[open.back()].ns;
                tok.name = out_.tokens_[open.back()].name;
                out_.tokens_.push_back(tok);
                out_.tokens_[open.back()].end = idx;
                open.pop_back();
                scopes_.resize(scopes_.size() - scopeSizes_.back());
                scopeSizes_.pop_back();
                break;
            }
            case QXmlStreamReader::Characters:
                if (open.empty()) break;
                characters(r.text());
                break;
            default:
                break;
            }
        }
        if (r.hasError())
            throw ESOAPError("Malformed XML (line " + std::to_string(r.lineNumber()) + ", column " +
                             std::to_string(r.columnNumber()) + "): " + r.errorString().toStdString());
    }

private:
    uint32_t intern(InternMap& map, std::vector<std::string>& names, QStringView v)
    {
        auto it = map.find(view16(v));
        if (it != map.end()) return it->second;
        const uint32_t id = uint32_t(names.size());
        names.push_back(utf8(v));
        map.emplace(std::u16string(view16(v)), id);
        return id;
    }
    uint16_t nsId(QStringView uri)
    {
        const uint32_t id = intern(nsIds_, out_.nss_, uri);
        if (id > 0xFFFF) throw ESOAPError("The XML uses too many namespaces");
        return uint16_t(id);
    }
    std::pair<uint32_t, uint32_t> store(QStringView text)
    {
        const size_t at = out_.text_.size();
        appendUtf8(out_.text_, text);
        if (out_.text_.size() > 0xFFFFFFFFu) throw ESOAPError("The XML is too large");
        return {uint32_t(at), uint32_t(out_.text_.size() - at)};
    }

    // A QName value ("prefix:local") resolved with the namespace declarations in scope.
    std::pair<uint16_t, std::string> qname(QStringView value)
    {
        value = value.trimmed();
        const qsizetype colon = value.indexOf(u':');
        const QStringView prefix = colon < 0 ? QStringView() : value.left(colon);
        const QStringView local = colon < 0 ? value : value.mid(colon + 1);
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
            if (it->first == prefix) return {nsId(it->second), utf8(local)};
        if (!prefix.isEmpty()) throw ESOAPError("The XML uses the undeclared prefix '" + utf8(prefix) + "'");
        return {0, utf8(local)};
    }

    uint32_t start(QXmlStreamReader& r)
    {
        const uint32_t idx = uint32_t(out_.tokens_.size());
        XmlTokens::Token tok{XmlTokens::Start};
        tok.ns = nsId(r.namespaceUri());
        tok.name = intern(nameIds_, out_.names_, r.name());
        tok.attrs = uint32_t(out_.attrs_.size());

        const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
        scopeSizes_.push_back(size_t(decls.size()));
        for (const QXmlStreamNamespaceDeclaration& d : decls) {
            scopes_.emplace_back(d.prefix().toString(), d.namespaceUri().toString());
            const auto [at, size] = store(d.namespaceUri());
            out_.attrs_.push_back({true, 0, intern(nameIds_, out_.names_, d.prefix()), at, size});
        }
        const QXmlStreamAttributes attributes = r.attributes();
        XmlTokens::Special special;
        bool hasSpecial = false;
        for (const QXmlStreamAttribute& a : attributes) {
            const QStringView uri = a.namespaceUri();
            const QStringView name = a.name();
            const auto [at, size] = store(a.value());
            out_.attrs_.push_back({false, nsId(uri), intern(nameIds_, out_.names_, name), at, size});
            if (uri == QLatin1String(ns::XSI) || uri == QLatin1String(kXsi1999)) {
                if (name == u"type") {
                    std::tie(special.typeNs, special.type) = qname(a.value());
                    hasSpecial = true;
                } else if (name == u"nil") {
                    tok.nil = a.value().trimmed() == u"true" || a.value().trimmed() == u"1";
                }
            } else if (uri == QLatin1String(ns::Encoding) && name == u"arrayType") {
                QStringView v = a.value();
                const qsizetype bracket = v.indexOf(u'[');
                std::tie(special.arrayTypeNs, special.arrayType) = qname(bracket < 0 ? v : v.left(bracket));
                hasSpecial = true;
            } else if (uri.isEmpty() && name == u"href") {
                QStringView v = a.value().trimmed();
                if (v.startsWith(u'#')) v = v.mid(1);
                special.href = utf8(v);
                hasSpecial = true;
            } else if (uri.isEmpty() && name == u"id") {
                special.id = utf8(a.value().trimmed());
                out_.ids_.emplace(special.id, idx);
                hasSpecial = true;
            }
        }
        if (out_.attrs_.size() - tok.attrs > 0xFFFF) throw ESOAPError("An element of the XML has too many attributes");
        tok.attrCount = uint16_t(out_.attrs_.size() - tok.attrs);
        if (hasSpecial) {
            tok.special = int32_t(out_.specials_.size());
            out_.specials_.push_back(std::move(special));
        }
        out_.tokens_.push_back(tok);
        return idx;
    }

    void characters(QStringView text)
    {
        auto& toks = out_.tokens_;
        if (!toks.empty() && toks.back().type == XmlTokens::Text) { // CDATA next to text: one token
            appendUtf8(out_.text_, text);
            toks.back().size = uint32_t(out_.text_.size() - toks.back().name);
            return;
        }
        XmlTokens::Token tok{XmlTokens::Text};
        std::tie(tok.name, tok.size) = store(text);
        toks.push_back(tok);
    }

    XmlTokens& out_;
    const XmlLimits& limits_;
    InternMap nameIds_;
    InternMap nsIds_;
    std::vector<std::pair<QString, QString>> scopes_;
    std::vector<size_t> scopeSizes_;
};

XmlTokens XmlTokens::Parse(const QByteArray& bytes, const std::string& charset, const XmlLimits& limits)
{
    if (size_t(bytes.size()) > limits.maxBytes)
        throw ESOAPError("The XML is larger than " + std::to_string(limits.maxBytes) + " bytes");
    XmlTokens out;
    out.tokens_.reserve(size_t(bytes.size() / 16));
    out.text_.reserve(size_t(bytes.size() / 2));
    QXmlStreamReader r;
    QString decoded;
    const QString cs = QString::fromStdString(charset).trimmed();
    if (!cs.isEmpty() && cs.compare(u"utf-8", Qt::CaseInsensitive) != 0 &&
        cs.compare(u"utf8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(cs.toLatin1().constData());
        if (!decoder.isValid()) throw ESOAPError("Unsupported charset: " + charset);
        decoded = decoder(bytes);
        if (decoder.hasError()) throw ESOAPError("The XML is not valid " + charset + " text");
        r.addData(decoded);
    } else {
        r.addData(bytes);
    }
    XmlTokenizer(out, limits).run(r);
    return out;
}

int64_t XmlTokens::findId(const std::string& id) const
{
    auto it = ids_.find(id);
    return it == ids_.end() ? -1 : int64_t(it->second);
}

std::string XmlTokens::attribute(uint32_t i, std::string_view name) const
{
    const Token& tok = tokens_[i];
    for (uint32_t a = tok.attrs; a < tok.attrs + tok.attrCount; ++a)
        if (!attrs_[a].nsDecl && attrs_[a].ns == 0 && names_[attrs_[a].name] == name)
            return std::string(std::string_view(text_).substr(attrs_[a].value, attrs_[a].size));
    return {};
}

std::string XmlTokens::textContent(uint32_t i) const
{
    const uint32_t end = tokens_[i].end;
    if (i + 1 == end) return {};
    if (i + 2 == end && tokens_[i + 1].type == Text) return std::string(text(i + 1));
    std::string s;
    for (uint32_t j = i + 1; j < end; ++j) {
        if (tokens_[j].type == Text) s += text(j);
        else if (tokens_[j].type == Start) j = tokens_[j].end;
    }
    return s;
}

void XmlTokens::writeTokens(QXmlStreamWriter& w, uint32_t from, uint32_t to) const
{
    for (uint32_t j = from; j < to; ++j) {
        const Token& tok = tokens_[j];
        if (tok.type == Text) {
            w.writeCharacters(qs(text(j)));
        } else if (tok.type == End) {
            w.writeEndElement();
        } else {
            w.writeStartElement(qs(nss_[tok.ns]), qs(names_[tok.name]));
            for (uint32_t a = tok.attrs; a < tok.attrs + tok.attrCount; ++a) {
                const Attr& at = attrs_[a];
                const QString value = qs(std::string_view(text_).substr(at.value, at.size));
                if (at.nsDecl) w.writeNamespace(value, qs(names_[at.name]));
                else if (at.ns) w.writeAttribute(qs(nss_[at.ns]), qs(names_[at.name]), value);
                else w.writeAttribute(qs(names_[at.name]), value);
            }
        }
    }
}

void XmlTokens::writeRootTo(QXmlStreamWriter& w) const
{
    for (uint32_t i = 0; i < tokens_.size(); ++i)
        if (tokens_[i].type == Start) return writeTokens(w, i, tokens_[i].end + 1);
}

namespace {

// Re-serializes tokens; the namespace declarations of the enclosing elements are repeated on
// the first element, so that QName values inside keep their meaning.
std::string serialize(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    body(w);
    return bytes.toStdString();
}

} // namespace

std::string XmlTokens::outerXml(uint32_t i) const
{
    // Declarations in scope at i: those of the elements that enclose it.
    std::vector<std::pair<std::string, std::string>> inScope;
    std::vector<uint32_t> stack;
    for (uint32_t j = 0; j < i; ++j) {
        if (tokens_[j].type == Start && tokens_[j].end > i) {
            for (uint32_t a = tokens_[j].attrs; a < tokens_[j].attrs + tokens_[j].attrCount; ++a)
                if (attrs_[a].nsDecl)
                    inScope.emplace_back(names_[attrs_[a].name],
                                         std::string(std::string_view(text_).substr(attrs_[a].value, attrs_[a].size)));
        } else if (tokens_[j].type == Start) {
            j = tokens_[j].end;
        }
    }
    return serialize([&](QXmlStreamWriter& w) {
        writeTokens(w, i, i + 1);
        std::set<std::string> own;
        for (uint32_t a = tokens_[i].attrs; a < tokens_[i].attrs + tokens_[i].attrCount; ++a)
            if (attrs_[a].nsDecl) own.insert(names_[attrs_[a].name]);
        for (auto it = inScope.rbegin(); it != inScope.rend(); ++it)
            if (own.insert(it->first).second && !it->first.empty()) w.writeNamespace(qs(it->second), qs(it->first));
        writeTokens(w, i + 1, tokens_[i].end + 1);
    });
}

std::string XmlTokens::innerXml(uint32_t i) const
{
    std::string s;
    for (uint32_t j = i + 1; j < tokens_[i].end; ++j) {
        if (tokens_[j].type == Text) {
            s += serialize([&](QXmlStreamWriter& w) { w.writeCharacters(qs(text(j))); });
        } else if (tokens_[j].type == Start) {
            s += outerXml(j);
            j = tokens_[j].end;
        }
    }
    return s;
}

// ---------------------------------------------------------------- XmlDocument

class XmlDocumentBuilder {
public:
    static XmlDocumentRef Make(std::string xml)
    {
        auto doc = std::make_shared<XmlDocument>();
        doc->xml_ = std::move(xml);
        return doc;
    }
};

XmlDocumentRef XmlDocument::Parse(std::string_view xml)
{
    const XmlTokens t = XmlTokens::Parse(QByteArray(xml.data(), qsizetype(xml.size())));
    uint32_t root = 0;
    while (root < t.tokens().size() && t[root].type != XmlTokens::Start) ++root;
    if (root == t.tokens().size()) throw ESOAPError("The XML document has no element");
    return XmlDocumentBuilder::Make(t.outerXml(root));
}

// ---------------------------------------------------------------- values to write

InValue InValue::Of(const Value& v, Kind kind)
{
    InValue in;
    in.kind = kind;
    switch (kind) {
    case Kind::String:
    case Kind::Base64:
        in.s = v.str();
        break;
    case Kind::Int:
    case Kind::Short:
    case Kind::UnsignedByte:
    case Kind::Long:
    case Kind::Enum:
        in.i = v.i64();
        break;
    case Kind::Boolean:
        in.b = v.boolean();
        break;
    case Kind::Double:
        in.d = v.dbl();
        break;
    case Kind::Decimal:
        in.p = v.decimal();
        break;
    case Kind::DateTime:
        in.p = v.dateTime();
        break;
    case Kind::Variant:
        in.p = &v.variant();
        break;
    case Kind::XmlDocument:
        in.p = v.xml().get();
        break;
    case Kind::Contract:
        in.p = v.object();
        break;
    case Kind::Array:
        in.p = v.array();
        break;
    case Kind::None:
        break;
    }
    return in;
}

namespace {
InValue with(Kind kind, const void* p)
{
    InValue v;
    v.kind = kind;
    v.p = p;
    return v;
}
} // namespace

InValue In(const std::string& v)
{
    InValue in;
    in.kind = Kind::String;
    in.s = v;
    return in;
}
InValue In(int64_t v, Kind kind)
{
    InValue in;
    in.kind = kind;
    in.i = v;
    return in;
}
InValue In(double v)
{
    InValue in;
    in.kind = Kind::Double;
    in.d = v;
    return in;
}
InValue In(bool v)
{
    InValue in;
    in.kind = Kind::Boolean;
    in.b = v;
    return in;
}
InValue In(const rtl::Variant& v) { return with(Kind::Variant, &v); }
InValue In(const TRemotable* v) { return with(Kind::Contract, v); }
InValue In(const ArrayBase& v) { return with(Kind::Array, &v); }
InValue In(const TXSDecimal* v) { return with(Kind::Decimal, v); }
InValue In(const TXSDateTime* v) { return with(Kind::DateTime, v); }
InValue In(const XmlDocumentRef& v) { return with(Kind::XmlDocument, v.get()); }

// ---------------------------------------------------------------- writer

namespace {

bool isByteArray(const TypeInfo& array) { return array.item.kind == Kind::UnsignedByte && !array.item.type; }

bool isObjectKind(Kind k)
{
    return k == Kind::Contract || k == Kind::Array || k == Kind::Decimal || k == Kind::DateTime ||
           k == Kind::XmlDocument;
}

// Text that XML 1.0 cannot carry (control characters other than tab, line feed, return).
void checkText(std::string_view s)
{
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            throw ESOAPError("A text holds the control character " + std::to_string(int(c)) +
                             ", which XML cannot carry");
}

std::string xsdName(Kind kind) { return KindName(kind); }

std::string xsdVariantType(const rtl::Variant& v)
{
    switch (v.type()) {
    case rtl::Variant::Type::Bool:
        return "boolean";
    case rtl::Variant::Type::Int:
        return v.intValue() >= INT32_MIN && v.intValue() <= INT32_MAX ? "int" : "long";
    case rtl::Variant::Type::Double:
        return "double";
    case rtl::Variant::Type::DateTime:
        return "dateTime";
    case rtl::Variant::Type::Blob:
        return "base64Binary";
    default:
        return "string";
    }
}

std::string variantText(const rtl::Variant& v)
{
    switch (v.type()) {
    case rtl::Variant::Type::Bool:
        return xs::BoolToXS(v.toBool());
    case rtl::Variant::Type::Int:
        return xs::IntToXS(v.intValue());
    case rtl::Variant::Type::Double:
        return xs::DoubleToXS(v.doubleValue());
    case rtl::Variant::Type::DateTime:
        return xs::DateTimeToXS(v.toDateTime());
    case rtl::Variant::Type::Blob:
        return xs::Base64ToXS(v.blob());
    default:
        return v.toString();
    }
}

} // namespace

std::string XmlValueWriter::qname(const std::string& uri, const std::string& name)
{
    auto it = prefixes_.find(uri);
    if (it != prefixes_.end()) return it->second + ":" + name;
    const std::string prefix = "NSX" + std::to_string(++extra_);
    w_.writeNamespace(qs(uri), qs(prefix));
    return prefix + ":" + name;
}

void XmlValueWriter::typeAttribute(const std::string& uri, const std::string& name)
{
    w_.writeAttribute(QLatin1String(ns::XSI), QStringLiteral("type"), qs(qname(uri, name)));
}

void XmlValueWriter::element(const std::string& ns, const std::string& name, TypeRef type, const InValue& v,
                             unsigned flags, const std::string& itemName, const std::string& itemNs)
{
    const bool encoded = encoding_ == Encoding::Encoded;
    if (type.kind == Kind::Array && (flags & xo::Unbounded) && !encoded) {
        if (!v.p) return;
        const auto& a = *static_cast<const ArrayBase*>(v.p);
        for (const Value& item : a.Items())
            element(ns, name, a.Type().item, InValue::Of(item, a.Type().item.kind), flags & ~xo::Unbounded);
        return;
    }
    if (type.kind == Kind::XmlDocument && (flags & xo::Reference) && v.p) {
        const auto* doc = static_cast<const XmlDocument*>(v.p);
        XmlTokens::Parse(QByteArray::fromStdString(doc->XML())).writeRootTo(w_);
        return;
    }
    const bool null = isObjectKind(type.kind) && !v.p;
    if (null && !encoded && !(flags & xo::Nillable) &&
        (type.kind == Kind::Decimal || type.kind == Kind::DateTime || type.kind == Kind::XmlDocument))
        return; // nothing valid to write
    w_.writeStartElement(qs(ns), qs(name));
    if (null && (encoded || (flags & xo::Nillable))) {
        w_.writeAttribute(QLatin1String(ns::XSI), QStringLiteral("nil"), QStringLiteral("true"));
        w_.writeEndElement();
        return;
    }
    switch (type.kind) {
    case Kind::Contract:
        if (v.p) {
            const auto& obj = *static_cast<const TRemotable*>(v.p);
            const TypeEntry& actual = RemClassRegistry().Entry(obj.Type());
            if (encoded) {
                typeAttribute(actual.uri, actual.xmlName);
            } else if (&obj.Type() != type.type) {
                const TypeEntry& declared = RemClassRegistry().Entry(*type.type);
                if (declared.uri != actual.uri || declared.xmlName != actual.xmlName)
                    typeAttribute(actual.uri, actual.xmlName);
            }
            contractContent(obj);
        }
        break;
    case Kind::Array:
        if (v.p && isByteArray(static_cast<const ArrayBase*>(v.p)->Type())) {
            // A sequence of bytes travels as base64Binary text.
            const auto& a = *static_cast<const ArrayBase*>(v.p);
            if (encoded) typeAttribute(ns::XSD, "base64Binary");
            std::string bytes;
            bytes.reserve(size_t(a.Count()));
            for (const Value& item : a.Items()) bytes += char(uint8_t(item.i64()));
            w_.writeCharacters(qs(xs::Base64ToXS(bytes)));
        } else if (v.p) {
            const auto& a = *static_cast<const ArrayBase*>(v.p);
            if (encoded) {
                const TypeRef item = a.Type().item;
                std::string itemType;
                if (item.type) {
                    const TypeEntry& e = RemClassRegistry().Entry(*item.type);
                    itemType = qname(e.uri, e.xmlName);
                } else {
                    itemType = qname(ns::XSD, xsdName(item.kind));
                }
                typeAttribute(ns::Encoding, "Array");
                w_.writeAttribute(QLatin1String(ns::Encoding), QStringLiteral("arrayType"),
                                  qs(itemType + "[" + std::to_string(a.Count()) + "]"));
            }
            arrayContent(a, itemName, itemNs);
        }
        break;
    case Kind::Variant: {
        const auto& var = *static_cast<const rtl::Variant*>(v.p);
        if (var.isNull()) {
            w_.writeAttribute(QLatin1String(ns::XSI), QStringLiteral("nil"), QStringLiteral("true"));
            break;
        }
        typeAttribute(ns::XSD, xsdVariantType(var));
        const std::string text = variantText(var);
        checkText(text);
        w_.writeCharacters(qs(text));
        break;
    }
    case Kind::XmlDocument: {
        XmlTokens::Parse(QByteArray::fromStdString(static_cast<const XmlDocument*>(v.p)->XML())).writeRootTo(w_);
        break;
    }
    default:
        if (encoded) {
            if (type.kind == Kind::Enum) {
                const TypeEntry& e = RemClassRegistry().Entry(*type.type);
                typeAttribute(e.uri, e.xmlName);
            } else {
                typeAttribute(ns::XSD, xsdName(type.kind));
            }
        }
        simpleContent(type, v);
        break;
    }
    w_.writeEndElement();
}

void XmlValueWriter::simpleContent(TypeRef type, const InValue& v)
{
    std::string text;
    switch (type.kind) {
    case Kind::String:
        checkText(v.s);
        w_.writeCharacters(qs(v.s));
        return;
    case Kind::Int:
    case Kind::Short:
    case Kind::UnsignedByte:
    case Kind::Long:
        text = xs::IntToXS(v.i);
        break;
    case Kind::Boolean:
        text = xs::BoolToXS(v.b);
        break;
    case Kind::Double:
        text = xs::DoubleToXS(v.d);
        break;
    case Kind::Decimal:
        text = static_cast<const TXSDecimal*>(v.p)->NativeToXS();
        break;
    case Kind::DateTime:
        text = static_cast<const TXSDateTime*>(v.p)->NativeToXS();
        break;
    case Kind::Base64:
        text = xs::Base64ToXS(v.s);
        break;
    case Kind::Enum:
        text = EnumName(*type.type, v.i);
        break;
    default:
        throw ESOAPError(std::string("Cannot write a value of kind ") + KindName(type.kind));
    }
    w_.writeCharacters(qs(text));
}

void XmlValueWriter::contractContent(const TRemotable& obj)
{
    const bool encoded = encoding_ == Encoding::Encoded;
    // Levels from the base contract down; each member's namespace is its declaring contract's.
    const TypeInfo* chain[32];
    int levels = 0;
    for (const TypeInfo* t = &obj.Type(); t; t = t->base) {
        if (levels == 32) throw ESOAPError(std::string("The contract ") + obj.Type().name + " derives too deeply");
        chain[levels++] = t;
    }
    int slot = 0;
    for (int l = levels - 1; l >= 0; --l) {
        const TypeInfo& level = *chain[l];
        if (level.members.empty()) continue;
        const std::string levelNs = encoded ? std::string() : RemClassRegistry().Entry(level).uri;
        for (const MemberInfo& m : level.members) {
            const int i = slot++;
            if ((m.flags & xo::Optional) && !obj.Specified(i)) continue;
            const std::string memberNs = (m.flags & xo::Unqualified) ? std::string() : levelNs;
            const std::string item = m.type.kind == Kind::Array ? RemClassRegistry().ItemName(level, m.name) : "";
            element(memberNs, m.name, m.type, InValue::Of(obj.Slot(i), m.type.kind), m.flags, item);
        }
    }
}

void XmlValueWriter::arrayContent(const ArrayBase& a, const std::string& itemName, const std::string& itemNs)
{
    const bool encoded = encoding_ == Encoding::Encoded;
    const TypeRef item = a.Type().item;
    std::string name = itemName;
    if (name.empty()) {
        if (encoded) name = "item";
        else if (item.type) name = RemClassRegistry().Entry(*item.type).xmlName;
        else name = xsdName(item.kind);
    }
    const std::string ns = encoded ? std::string() : !itemNs.empty() ? itemNs : RemClassRegistry().Entry(a.Type()).uri;
    for (const Value& v : a.Items()) element(ns, name, item, InValue::Of(v, item.kind), xo::Nillable);
}

void XmlValueWriter::collectNamespaces(TypeRef type, std::vector<std::string>& out)
{
    std::set<const TypeInfo*> seen;
    std::function<void(const TypeInfo*)> visit = [&](const TypeInfo* t) {
        if (!t || !seen.insert(t).second) return;
        if (const TypeEntry* e = RemClassRegistry().Find(*t))
            if (std::find(out.begin(), out.end(), e->uri) == out.end()) out.push_back(e->uri);
        visit(t->base);
        for (const MemberInfo& m : t->members) visit(m.type.type);
        visit(t->item.type);
    };
    visit(type.type);
}

// ---------------------------------------------------------------- reader

XmlValueReader::XmlValueReader(const XmlTokens& t) : t_(t), budget_(uint64_t(t.tokens().size()) * 4 + 4096) {}

void XmlValueReader::spend(uint32_t i)
{
    const uint64_t cost = t_[i].end - i + 1;
    if (cost > budget_) throw ESOAPError("The XML's references expand to too many elements");
    budget_ -= cost;
}

uint32_t XmlValueReader::resolve(uint32_t i)
{
    for (uint32_t hops = 0;; ++hops) {
        const XmlTokens::Special* s = t_.special(i);
        if (!s || s->href.empty()) return i;
        if (hops == kMaxHrefHops) throw ESOAPError("The XML's references form a chain too long or a cycle");
        const int64_t target = t_.findId(s->href);
        if (target < 0) throw ESOAPError("The XML refers to the missing element #" + s->href);
        i = uint32_t(target);
    }
}

const std::vector<const MemberInfo*>& XmlValueReader::members(const TypeInfo& type)
{
    auto it = members_.find(&type);
    if (it != members_.end()) return it->second;
    std::vector<const MemberInfo*> list;
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
    for (auto l = chain.rbegin(); l != chain.rend(); ++l)
        for (const MemberInfo& m : (*l)->members) list.push_back(&m);
    return members_.emplace(&type, std::move(list)).first->second;
}

Value XmlValueReader::read(uint32_t i, TypeRef type, unsigned flags)
{
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth)
        {
            if (++d > kMaxReadDepth) throw ESOAPError("The XML's references nest too deeply");
        }
        ~Depth() { --d; }
    } depth(depth_);
    const uint32_t j = resolve(i);
    if (j != i) spend(j);
    if (t_[j].nil) return Value::Empty(type.kind);
    switch (type.kind) {
    case Kind::Contract:
        return Value(contract(j, *type.type));
    case Kind::Array:
        return Value(array(j, *type.type));
    case Kind::Variant:
        return Value(variant(j));
    case Kind::XmlDocument: {
        if (flags & xo::Reference) return Value(XmlDocumentBuilder::Make(t_.outerXml(j)));
        const uint32_t child = t_.firstChild(j);
        if (child >= t_[j].end) return Value::Empty(Kind::XmlDocument);
        return Value(XmlDocumentBuilder::Make(t_.outerXml(child)));
    }
    default:
        return simple(j, type);
    }
}

std::unique_ptr<TRemotable> XmlValueReader::contract(uint32_t i, const TypeInfo& declared)
{
    const TypeInfo* actual = &declared;
    if (const XmlTokens::Special* s = t_.special(i); s && !s->type.empty()) {
        const auto candidates = RemClassRegistry().FindXml(t_.nsUri(s->typeNs), s->type);
        if (std::find(candidates.begin(), candidates.end(), &declared) == candidates.end())
            for (const TypeInfo* c : candidates)
                if (c != &declared && InheritsFrom(c, &declared)) {
                    actual = c;
                    break;
                }
    }
    std::unique_ptr<TRemotable> obj(actual->create());
    const auto& list = members(*actual);
    const int n = int(list.size());
    int next = 0;
    for (uint32_t child = t_.firstChild(i); child < t_[i].end; child = t_.nextSibling(child, i)) {
        if (n == 0) break;
        const std::string& name = t_.name(child);
        int slot = -1;
        for (int k = 0; k < n; ++k) {
            const int s = next + k < n ? next + k : next + k - n;
            if (name == list[size_t(s)]->name) {
                slot = s;
                break;
            }
        }
        if (slot < 0) continue; // a member this side does not know
        const MemberInfo& m = *list[size_t(slot)];
        Value& target = obj->Slot(slot);
        if (m.type.kind == Kind::Array && (m.flags & xo::Unbounded)) {
            if (!target.array()) target = Value(std::unique_ptr<ArrayBase>(m.type.type->createArray()));
            target.array()->Items().push_back(read(child, m.type.type->item));
            next = slot;
        } else {
            target = read(child, m.type, m.flags);
            next = slot + 1;
        }
        obj->SetSpecified(slot);
    }
    return obj;
}

std::unique_ptr<ArrayBase> XmlValueReader::array(uint32_t i, const TypeInfo& type)
{
    std::unique_ptr<ArrayBase> a(type.createArray());
    if (isByteArray(type) && t_.firstChild(i) >= t_[i].end) {
        // Bytes as base64Binary text, as they are written.
        const std::string bytes = xs::XSToBase64(t_.textContent(i));
        a->Items().reserve(bytes.size());
        for (unsigned char c : bytes) a->Items().push_back(Value(int64_t(c)));
        return a;
    }
    for (uint32_t child = t_.firstChild(i); child < t_[i].end; child = t_.nextSibling(child, i))
        a->Items().push_back(read(child, type.item));
    return a;
}

Value XmlValueReader::simple(uint32_t i, TypeRef type)
{
    std::string text = t_.textContent(i);
    switch (type.kind) {
    case Kind::String:
        // A named text type may bring a document as markup instead of escaped text: kept as
        // XML text rather than dropped.
        if (type.type && t_.firstChild(i) < t_[i].end) return Value(t_.innerXml(i));
        return Value(std::move(text));
    case Kind::Int:
        return Value(xs::XSToInt(text, INT32_MIN, INT32_MAX, "int"));
    case Kind::Short:
        return Value(xs::XSToInt(text, INT16_MIN, INT16_MAX, "short"));
    case Kind::UnsignedByte:
        return Value(xs::XSToInt(text, 0, 255, "unsignedByte"));
    case Kind::Long:
        return Value(xs::XSToInt(text, INT64_MIN, INT64_MAX, "long"));
    case Kind::Boolean:
        return Value(xs::XSToBool(text));
    case Kind::Double:
        return Value(xs::XSToDouble(text));
    case Kind::Decimal:
        return Value(std::make_unique<TXSDecimal>(text));
    case Kind::DateTime:
        return Value(std::make_unique<TXSDateTime>(text));
    case Kind::Base64:
        return Value(xs::XSToBase64(text));
    case Kind::Enum:
        return Value(int64_t(EnumOrdinal(*type.type, trimmed(text))));
    default:
        throw ESOAPError(std::string("Cannot read a value of kind ") + KindName(type.kind));
    }
}

rtl::Variant XmlValueReader::variant(uint32_t i)
{
    const XmlTokens::Special* s = t_.special(i);
    const bool xsd = s && !s->type.empty() && t_.nsUri(s->typeNs) == ns::XSD;
    if (s && !s->arrayType.empty()) {
        // An array of bytes is the one array a variant carries (data packets).
        const std::string& item = s->arrayType;
        if (t_.nsUri(s->arrayTypeNs) != ns::XSD || (item != "unsignedByte" && item != "byte"))
            throw ESOAPError("A variant holds an array of " + item + ", which is not supported");
        std::string bytes;
        for (uint32_t c = t_.firstChild(i); c < t_[i].end; c = t_.nextSibling(c, i))
            bytes += char(xs::XSToInt(t_.textContent(resolve(c)), -128, 255, "unsignedByte"));
        return rtl::Variant::Blob(std::move(bytes));
    }
    const std::string text = t_.textContent(i);
    if (!xsd) return rtl::Variant(text);
    const std::string& type = s->type;
    static const std::set<std::string> integers = {"int",
                                                   "long",
                                                   "short",
                                                   "byte",
                                                   "integer",
                                                   "unsignedInt",
                                                   "unsignedShort",
                                                   "unsignedByte",
                                                   "unsignedLong",
                                                   "nonNegativeInteger",
                                                   "positiveInteger",
                                                   "negativeInteger",
                                                   "nonPositiveInteger"};
    if (integers.count(type)) {
        try {
            return rtl::Variant(xs::XSToInt(text, INT64_MIN, INT64_MAX, type.c_str()));
        } catch (const ESOAPError&) {
            return rtl::Variant(std::string(trimmed(text))); // past 64 bits: kept as text
        }
    }
    if (type == "boolean") return rtl::Variant(xs::XSToBool(text));
    if (type == "double" || type == "float") return rtl::Variant(xs::XSToDouble(text));
    if (type == "decimal") return rtl::Variant(TXSDecimal(text).NativeToXS()); // exact, as text
    if (type == "dateTime" || type == "date") return rtl::Variant::DateTime(TXSDateTime(text).AsDateTime());
    if (type == "base64Binary") return rtl::Variant::Blob(xs::XSToBase64(text));
    return rtl::Variant(text);
}

// ---------------------------------------------------------------- standalone elements

std::string WriteElement(const std::string& ns, const std::string& name, const TRemotable& obj, Encoding encoding)
{
    return serialize([&](QXmlStreamWriter& w) {
        w.writeStartDocument();
        XmlValueWriter vw(w, encoding);
        w.writeNamespace(QLatin1String(ns::XSI), QStringLiteral("xsi"));
        w.writeNamespace(QLatin1String(ns::XSD), QStringLiteral("xsd"));
        vw.declared(ns::XSD, "xsd");
        const TypeRef type{Kind::Contract, &obj.Type()};
        vw.element(ns, name, type, In(&obj), 0);
        w.writeEndDocument();
    });
}

std::unique_ptr<TRemotable> ReadElement(const std::string& xml, const TypeInfo& type, const XmlLimits& limits)
{
    const XmlTokens t = XmlTokens::Parse(QByteArray::fromStdString(xml), {}, limits);
    uint32_t root = 0;
    while (root < t.tokens().size() && t[root].type != XmlTokens::Start) ++root;
    if (root == t.tokens().size()) throw ESOAPError("The XML has no element");
    XmlValueReader reader(t);
    Value v = reader.read(root, {Kind::Contract, &type});
    auto& p = std::get<std::unique_ptr<TRemotable>>(v.storage());
    return std::move(p);
}

} // namespace soap
