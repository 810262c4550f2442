/*
 * Turns one call into the bytes of a SOAP 1.1 request and reads the answer back into a CallResult.
 * BuildRequest drives one QXmlStreamWriter that it shares with an XmlValueWriter, which has to be
 * told the prefixes it may use. ParseResponse walks the answer forward only: envelope, then
 * readBody, then readWrapper, and each level consumes its element whole so that the loop above
 * goes on at the next sibling. Faults and references need random access, so readBody raises
 * NeedWholeDocument for them unless the source holds the whole document.
 */
#include "soap/envelope.h"

#include "soap/errors.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <algorithm>

namespace soap {

namespace {

bool isLatin1(const std::string& charset)
{
    std::string c = charset;
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return c == "iso-8859-1" || c == "latin1" || c == "iso8859-1" || c == "latin-1";
}

std::string charsetOf(const InterfaceEntry& entry)
{
    // The name comes back as it was registered, letter case included, and goes into both the XML
    // declaration and the content type. Any name that is neither Latin-1 nor UTF-8 raises, so a
    // caller that has ruled out Latin-1 may assume UTF-8.
    if (entry.encoding.empty()) return "utf-8";
    if (!isLatin1(entry.encoding)) {
        std::string c = entry.encoding;
        std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (c != "utf-8" && c != "utf8")
            throw ESOAPError("The interface " + std::string(entry.info->name) + " is registered with the encoding " +
                             entry.encoding + ", which is not supported");
    }
    return entry.encoding;
}

// UTF-8 markup to ISO-8859-1; characters past U+00FF become character references (they only
// occur in text and attribute values, where a reference means the same).
std::string toLatin1(const QByteArray& utf8)
{
    const QString s = QString::fromUtf8(utf8);
    std::string out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // A character past U+FFFF is two UTF-16 units and must become a single reference: D83D
        // DE00 joins to U+1F600 and is written as &#128512;. References to the halves would not be
        // legal XML.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        // U+00E9 becomes the one byte E9, while U+20AC becomes &#8364;.
        if (c <= 0xFF) out += char(c);
        else out += "&#" + std::to_string(uint32_t(c)) + ";";
    }
    return out;
}

} // namespace

std::string RequestContentType(const InterfaceEntry& entry) { return "text/xml; charset=" + charsetOf(entry); }

std::string BuildRequest(const InterfaceEntry& entry, const MethodInfo& method, std::span<const InValue> args)
{
    // args is indexed by parameter position further down, so out parameters count here although
    // their values are not sent.
    if (args.size() != method.params.size())
        throw ESOAPError(std::string("The operation ") + method.name + " takes " +
                         std::to_string(method.params.size()) + " parameters");
    const std::string charset = charsetOf(entry);
    const Encoding encoding = entry.document ? Encoding::Literal : Encoding::Encoded;
    const bool encoded = encoding == Encoding::Encoded;

    // The declaration is laid down as raw bytes because it must name the registered charset, while
    // the writer produces UTF-8. The buffer is opened for appending so that the writer continues
    // behind it.
    QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"") + charset.c_str() + "\"?>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QXmlStreamWriter w(&buffer);
    XmlValueWriter vw(w, encoding);

    // No element is open yet, so the writer holds these declarations back and puts them on the
    // Envelope start tag.
    w.writeNamespace(QLatin1String(ns::Envelope), QStringLiteral("SOAP-ENV"));
    w.writeNamespace(QLatin1String(ns::XSD), QStringLiteral("xsd"));
    w.writeNamespace(QLatin1String(ns::XSI), QStringLiteral("xsi"));
    vw.declared(ns::XSD, "xsd");
    if (encoded) {
        w.writeNamespace(QLatin1String(ns::Encoding), QStringLiteral("SOAP-ENC"));
        vw.declared(ns::Encoding, "SOAP-ENC");
    }
    w.writeStartElement(QLatin1String(ns::Envelope), QStringLiteral("Envelope"));
    w.writeStartElement(QLatin1String(ns::Envelope), QStringLiteral("Body"));
    if (encoded)
        w.writeAttribute(QLatin1String(ns::Envelope), QStringLiteral("encodingStyle"), QLatin1String(ns::Encoding));

    // The operation's namespace and those of every type its parameters reach, declared once.
    std::vector<std::string> uris{entry.ns};
    for (const ParamInfo& p : method.params) XmlValueWriter::collectNamespaces(p.type, uris);
    // The operation's namespace is first in the list and so gets NS1; a second URI gets NS2. The
    // Body start tag is still open, so the declarations land on it, and this loop has to stay
    // ahead of the operation element.
    for (size_t i = 0; i < uris.size(); ++i) {
        const std::string prefix = "NS" + std::to_string(i + 1);
        w.writeNamespace(QString::fromStdString(uris[i]), QString::fromStdString(prefix));
        vw.declared(uris[i], prefix);
    }
    w.writeStartElement(QString::fromStdString(entry.ns), QString::fromUtf8(method.name));
    for (size_t i = 0; i < method.params.size(); ++i) {
        const ParamInfo& p = method.params[i];
        // Skipping keeps i in step with args, which has a slot for out parameters too.
        if (p.dir == ParamDir::Out) continue;
        const ParamEntry* pe = entry.Param(method.name, p.name);
        const unsigned flags = pe ? pe->flags : 0;
        // Parameter elements carry no namespace in encoded style or when registered as
        // unqualified; otherwise they take the interface's.
        const std::string elementNs = encoded || (flags & xo::Unqualified) ? std::string() : entry.ns;
        vw.element(elementNs, p.name, p.type, args[i], flags, pe ? pe->itemName : std::string(),
                   pe && p.type.kind == Kind::Array ? pe->ns : std::string());
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    buffer.close();
    return isLatin1(charset) ? toLatin1(bytes) : bytes.toStdString();
}

namespace {

std::string childText(const XmlTokens& t, uint32_t parent, const char* name)
{
    // Looks at direct children only, compares names without their namespace and returns the first
    // match, or an empty text when there is none.
    for (uint32_t c = t.firstChild(parent); c < t[parent].end; c = t.nextSibling(c, parent))
        if (t.name(c) == name) return t.textContent(c);
    return {};
}

[[noreturn]] void raiseFault(const XmlTokens& t, uint32_t fault)
{
    std::string detail;
    for (uint32_t c = t.firstChild(fault); c < t[fault].end; c = t.nextSibling(c, fault))
        if (t.name(c) == "detail") detail = t.innerXml(c);
    const std::string code = childText(t, fault, "faultcode");
    std::string text = childText(t, fault, "faultstring");
    // An exception without a message would tell the caller nothing, so the fault code stands in.
    if (text.empty()) text = "SOAP fault " + code;
    throw ERemotableException(code, text, childText(t, fault, "faultactor"), detail);
}

// The next element start among the rest of an element's content; kEnd at the element's end.
uint32_t nextChild(TokenSource& src)
{
    // The child returned before must have been consumed whole, by reader.read or src.skip.
    // Otherwise the next start is a grandchild, or the child's own end tag stops the loop early.
    const XmlTokens& t = src.tokens();
    for (uint32_t k = src.next(); k != TokenSource::kEnd; k = src.next()) {
        if (t[k].type == XmlTokens::Start) return k;
        if (t[k].type == XmlTokens::End) break;
    }
    return TokenSource::kEnd;
}

// The operation's response element: its result and the out parameters it carries.
void readWrapper(TokenSource& src, XmlValueReader& reader, const InterfaceEntry& entry, const MethodInfo& method,
                 CallResult& out)
{
    const XmlTokens& t = src.tokens();
    const std::string returnName = entry.ReturnName(method);
    const MethodEntry* me = entry.Method(method.name);
    // Without a declared result this starts out true, so unknown elements are skipped instead of
    // being taken for one.
    bool haveResult = method.result.kind == Kind::None;
    for (uint32_t c = nextChild(src); c != TokenSource::kEnd; c = nextChild(src)) {
        const std::string& name = t.name(c);
        int param = -1;
        for (size_t i = 0; i < method.params.size(); ++i)
            if (name == method.params[i].name && method.params[i].dir != ParamDir::In) param = int(i);
        // The first element that is no out parameter counts as the result whatever its name: with
        // "return" registered, a leading "ConsultaCepResult" is still read. Later strangers are
        // skipped.
        if (!haveResult && (name == returnName || param < 0)) {
            out.result = reader.read(src, c, method.result, me ? me->returnFlags : 0);
            haveResult = true;
        } else if (param >= 0) {
            const ParamEntry* pe = entry.Param(method.name, name);
            out.outs[size_t(param)] = reader.read(src, c, method.params[size_t(param)].type, pe ? pe->flags : 0);
        } else {
            src.skip(c);
        }
    }
    // A missing result becomes the empty value of its kind, while a missing out parameter keeps
    // its empty optional.
    if (!haveResult) out.result = Value::Empty(method.result.kind);
}

// The body's first element: a fault, or the response (the element a reference points to).
void readBody(TokenSource& src, XmlValueReader& reader, const InterfaceEntry& entry, const MethodInfo& method,
              CallResult& out)
{
    const XmlTokens& t = src.tokens();
    const uint32_t first = nextChild(src);
    if (first == TokenSource::kEnd) {
        if (method.result.kind != Kind::None)
            throw ESOAPError(std::string("The answer to ") + method.name + " is empty");
        return;
    }
    const XmlTokens::Special* s = t.special(first);
    const bool fault = t.name(first) == "Fault" && t.nsOf(first) == ns::Envelope;
    // The fault detail is copied as XML and a reference may point to an element further on, so
    // both need all tokens at hand.
    if ((fault || (s && !s->href.empty())) && !src.whole()) throw NeedWholeDocument();
    if (fault) raiseFault(t, first);
    const uint32_t wrapper = src.whole() ? reader.resolve(t, first) : first;
    if (wrapper == first) {
        readWrapper(src, reader, entry, method, out);
    } else {
        // The target lies elsewhere: the referring element is passed over in src, and a range over
        // the target's own tokens is read instead. Its start tag is consumed first so that
        // nextChild begins inside it.
        src.skip(first);
        TokenRange target(t, src.deadline(), wrapper, t[wrapper].end + 1);
        target.next();
        readWrapper(target, reader, entry, method, out);
    }
    for (uint32_t c = nextChild(src); c != TokenSource::kEnd; c = nextChild(src)) src.skip(c);
}

} // namespace

CallResult ParseResponse(std::string_view bytes, const std::string& charset, const InterfaceEntry& entry,
                         const MethodInfo& method, const XmlLimits& limits)
{
    CallResult out;
    ReadDocument(bytes, charset, limits, [&](TokenSource& src, XmlValueReader& reader) {
        // Clears what an earlier run of this callback may have stored.
        out = CallResult();
        out.outs.resize(method.params.size());
        const XmlTokens& t = src.tokens();
        uint32_t root = src.next();
        while (root != TokenSource::kEnd && t[root].type != XmlTokens::Start) root = src.next();
        if (root == TokenSource::kEnd || t.name(root) != "Envelope" || t.nsOf(root) != ns::Envelope)
            throw ESOAPError("The answer is not a SOAP envelope");
        bool body = false;
        for (uint32_t c = nextChild(src); c != TokenSource::kEnd; c = nextChild(src)) {
            // Headers, foreign elements and a second Body are skipped.
            if (!body && t.name(c) == "Body" && t.nsOf(c) == ns::Envelope) {
                body = true;
                readBody(src, reader, entry, method, out);
            } else {
                src.skip(c);
            }
        }
        if (!body) throw ESOAPError("The SOAP envelope has no body");
        while (src.next() != TokenSource::kEnd) {} // the rest must be well-formed too
    });
    return out;
}

} // namespace soap
