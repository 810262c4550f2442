#pragma once
// The XML side of the run time: a safe tokenizer over Qt's stream reader, and the one
// generic reader and writer that walk the type descriptions.
#include "soap/errors.h"
#include "soap/types.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QXmlStreamWriter;

namespace soap {

namespace ns {
inline constexpr const char* Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* Encoding = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* XSD = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* XSI = "http://www.w3.org/2001/XMLSchema-instance";
} // namespace ns

// Limits on what is parsed. No DTD is ever accepted, so no entity is ever declared.
struct XmlLimits {
    size_t maxBytes = 64u << 20; // 64 MiB; also what references may expand to
    int maxDepth = 256;
    size_t maxNamespaces = 1000; // namespace declarations in scope at once
    // Reading stops here with EReadTimeout (a call sets it from its time-out).
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// Reading ran past XmlLimits::deadline.
class EReadTimeout : public ESOAPError {
public:
    using ESOAPError::ESOAPError;
};

// Parsed XML as a flat list of tokens: element starts (with the attributes the run time
// reads), ends and text. Names and namespaces are interned; texts share one buffer. A whole
// document (Parse), or one batch after another as a document is read (TokenStream).
class XmlTokens {
public:
    enum Type : uint8_t { Start, End, Text };
    struct Token {
        Type type;
        bool nil = false;     // xsi:nil="true"
        uint16_t ns = 0;      // Start/End: namespace id (0: none)
        uint32_t name = 0;    // Start/End: local name id; Text: offset in the text buffer
        uint32_t size = 0;    // Text: length in bytes; Start: bytes the element spans in the document
        uint32_t end = 0;     // Start: index of the matching End (whole documents)
        int32_t special = -1; // Start: index of its special attributes, -1 when none
        uint32_t attrs = 0;   // Start: first of its attributes and namespace declarations
        uint16_t attrCount = 0;
    };
    // An attribute, or a namespace declaration (prefix in name, URI in the value).
    struct Attr {
        bool nsDecl;
        uint16_t ns;    // attribute namespace id
        uint32_t name;  // local name (or prefix) id
        uint32_t value; // offset in the text buffer
        uint32_t size;
    };
    // Attributes that steer reading; QName values are resolved to namespace and local name.
    struct Special {
        uint16_t typeNs = 0;
        std::string type; // xsi:type local name, empty when absent
        std::string href; // without the leading '#'
        std::string id;
        uint16_t arrayTypeNs = 0;
        std::string arrayType; // SOAP-ENC:arrayType item type, without the dimensions
    };

    // Raises ESOAPError on malformed XML, a DOCTYPE, an entity reference, or a document past
    // the limits. charset: the transport's charset (empty: from the XML declaration, else UTF-8).
    static XmlTokens Parse(std::string_view bytes, const std::string& charset = {}, const XmlLimits& limits = {});

    const std::vector<Token>& tokens() const { return tokens_; }
    const Token& operator[](uint32_t i) const { return tokens_[i]; }
    const std::string& name(uint32_t i) const { return names_[tokens_[i].name]; }
    const std::string& nsUri(uint16_t id) const { return nss_[id]; }
    const std::string& nsOf(uint32_t i) const { return nss_[tokens_[i].ns]; }
    std::string_view text(uint32_t i) const { return std::string_view(text_).substr(tokens_[i].name, tokens_[i].size); }
    const Special* special(uint32_t i) const
    {
        return tokens_[i].special < 0 ? nullptr : &specials_[size_t(tokens_[i].special)];
    }
    // Index of the element with that id (multi-reference target), or -1.
    int64_t findId(const std::string& id) const;

    // Child elements of the element at index i.
    uint32_t firstChild(uint32_t i) const { return nextElement(i + 1, tokens_[i].end); }
    uint32_t nextSibling(uint32_t child, uint32_t parent) const
    {
        return nextElement(tokens_[child].end + 1, tokens_[parent].end);
    }
    // The value of an attribute without namespace, empty when absent.
    std::string attribute(uint32_t i, std::string_view name) const;
    // The element's text content (the text tokens directly inside it).
    std::string textContent(uint32_t i) const;
    // The element (with its own tag) or its content, as XML text.
    std::string outerXml(uint32_t i) const;
    std::string innerXml(uint32_t i) const;
    // Writes the document's root element, with everything in it.
    void writeRootTo(QXmlStreamWriter& w) const;

private:
    uint32_t nextElement(uint32_t from, uint32_t limit) const
    {
        for (uint32_t j = from; j < limit; ++j) {
            if (tokens_[j].type == Start) return j;
            if (tokens_[j].type == End) continue;
        }
        return limit;
    }
    void writeTokens(QXmlStreamWriter& w, uint32_t from, uint32_t to) const;

    friend class XmlTokenizer;
    friend class TokenStream;
    std::vector<Token> tokens_;
    std::vector<std::string> names_;
    std::vector<std::string> nss_{std::string()};
    std::vector<Special> specials_;
    std::vector<Attr> attrs_;
    std::string text_;
    std::unordered_map<std::string, uint32_t> ids_;
};

// A value to write, not owned.
struct InValue {
    Kind kind = Kind::None;
    std::string_view s;
    int64_t i = 0;
    double d = 0;
    bool b = false;
    const void* p = nullptr; // TRemotable, ArrayBase, TXSDecimal, TXSDateTime, rtl::Variant, XmlDocument

    static InValue Of(const Value& v, Kind kind);
};
InValue In(const std::string& v);
InValue In(int64_t v, Kind kind = Kind::Long);
InValue In(double v);
InValue In(bool v);
InValue In(const rtl::Variant& v);
InValue In(const TRemotable* v);
InValue In(const ArrayBase& v);
InValue In(const TXSDecimal* v);
InValue In(const TXSDateTime* v);
InValue In(const XmlDocumentRef& v);
inline InValue In(int v) { return In(int64_t(v), Kind::Int); }
template <class E>
requires std::is_enum_v<E> InValue In(E v) { return In(int64_t(v), Kind::Enum); }

// Message styles.
enum class Encoding { Literal, Encoded };

// The generic writer: values of declared types as elements, by the registrations.
class XmlValueWriter {
public:
    XmlValueWriter(QXmlStreamWriter& w, Encoding encoding) : w_(w), encoding_(encoding) {}
    // Prefixes declared on an enclosing element, usable in xsi:type values.
    void declared(const std::string& uri, const std::string& prefix) { prefixes_[uri] = prefix; }
    // One element for a value of the declared type. itemName/itemNs: for an array, the item
    // element name and namespace ("" = the defaults).
    void element(const std::string& ns, const std::string& name, TypeRef type, const InValue& v, unsigned flags,
                 const std::string& itemName = {}, const std::string& itemNs = {});
    // The registered namespace of every type reachable from the given ones (contracts,
    // arrays, enumerations), for declaring prefixes up front.
    static void collectNamespaces(TypeRef type, std::vector<std::string>& out);

private:
    void typeAttribute(const std::string& uri, const std::string& name);
    void contractContent(const TRemotable& obj);
    void arrayContent(const ArrayBase& a, const std::string& itemName, const std::string& itemNs);
    void simpleContent(TypeRef type, const InValue& v);
    std::string qname(const std::string& uri, const std::string& name);

    QXmlStreamWriter& w_;
    Encoding encoding_;
    std::map<std::string, std::string> prefixes_;
    int extra_ = 0;
};

class TokenSource;

// The generic reader: elements into values of declared types, read from a source of tokens
// (the document as it is parsed, or a whole parsed document).
class XmlValueReader {
public:
    explicit XmlValueReader(const XmlLimits& limits) : limit_(limits.maxBytes), budget_(limits.maxBytes) {}
    // The value of the element whose start src returned last (index i), read up to its end;
    // a reference is followed first; nil gives the empty value.
    Value read(TokenSource& src, uint32_t i, TypeRef type, unsigned flags = 0);
    // The element a reference points to (the element itself when it has no href).
    uint32_t resolve(const XmlTokens& t, uint32_t i);

private:
    std::unique_ptr<TRemotable> contract(TokenSource& src, uint32_t i, const TypeInfo& declared);
    std::unique_ptr<ArrayBase> array(TokenSource& src, uint32_t i, const TypeInfo& type);
    Value simple(TokenSource& src, uint32_t i, TypeRef type);
    rtl::Variant variant(TokenSource& src, uint32_t i);
    std::string content(TokenSource& src, bool keepMarkup, bool& markup);
    const std::vector<const MemberInfo*>& members(const TypeInfo& type);

    uint64_t limit_;  // bytes that references may expand to
    uint64_t budget_; // what is left of it
    int depth_ = 0;
    std::unordered_map<const TypeInfo*, std::vector<const MemberInfo*>> members_;
};

// Reads a document with fn: first as it is parsed, holding only a batch of tokens at a time;
// when fn meets what needs the whole document at hand (a reference, markup kept as text, an
// XML document value, a fault), once more over the whole document parsed first.
void ReadDocument(std::string_view bytes, const std::string& charset, const XmlLimits& limits,
                  const std::function<void(TokenSource&, XmlValueReader&)>& fn);

// Tokens one after another, for the reader.
class TokenSource {
public:
    static constexpr uint32_t kEnd = UINT32_MAX;
    virtual ~TokenSource() = default;
    // The index of the next token in tokens(), kEnd past the last.
    virtual uint32_t next() = 0;
    // Consumes the rest of the element whose start (index i) was returned last.
    virtual void skip(uint32_t i) = 0;
    // The whole document when it is at hand, for what needs it; null while it is parsed.
    virtual const XmlTokens* whole() const = 0;
    const XmlTokens& tokens() const { return *tokens_; }

    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

protected:
    TokenSource(const XmlTokens& t, std::chrono::steady_clock::time_point deadline) : tokens_(&t), deadline_(deadline)
    {}
    void tick()
    {
        if ((++ticks_ & 4095) == 0 && std::chrono::steady_clock::now() > deadline_)
            throw EReadTimeout("Reading the XML took longer than its time limit");
    }
    const XmlTokens* tokens_;

private:
    std::chrono::steady_clock::time_point deadline_;
    uint32_t ticks_ = 0;
};

// A contract as one standalone element and back (literal), for checks and tools.
std::string WriteElement(const std::string& ns, const std::string& name, const TRemotable& obj,
                         Encoding encoding = Encoding::Literal);
std::unique_ptr<TRemotable> ReadElement(const std::string& xml, const TypeInfo& type, const XmlLimits& limits = {});

// A whole parsed document, or the element at one index of it.
class TokenRange : public TokenSource {
public:
    TokenRange(const XmlTokens& t, std::chrono::steady_clock::time_point deadline, uint32_t from, uint32_t to)
        : TokenSource(t, deadline), at_(from), to_(to)
    {}
    uint32_t next() override
    {
        tick();
        return at_ < to_ ? at_++ : kEnd;
    }
    void skip(uint32_t i) override { at_ = std::min(tokens()[i].end + 1, to_); }
    const XmlTokens* whole() const override { return tokens_; }

private:
    uint32_t at_;
    uint32_t to_;
};

// Raised inside ReadDocument's fn when what it reads needs the whole document at hand.
struct NeedWholeDocument {};

} // namespace soap
