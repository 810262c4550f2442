/*
 * Turns XML text into typed values and back. Incoming bytes run through an expat-based tokenizer
 * into a flat list of tokens, which XmlValueReader walks along the declared type. Reading starts
 * on a stream holding one batch of tokens at a time; when a reference or kept markup needs random
 * access, NeedWholeDocument restarts the work on the fully tokenized text. A read method is
 * entered with the start token just taken and leaves the source behind the matching end token. For
 * output, values are wrapped as InValue, and XmlValueWriter emits them through Qt's stream writer
 * with names from the class registry.
 */
#include "soap/xml.h"

#include "soap/errors.h"
#include "soap/registry.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamWriter>

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <string_view>

namespace soap {

namespace {

constexpr std::string_view kXsi1999 = "http://www.w3.org/1999/XMLSchema-instance";
// References followed in a row before resolve gives up: a chain of 16 is read, a 17th link raises.
constexpr uint32_t kMaxHrefHops = 16;
// Bounds the recursion of read. The tokenizer's depth limit covers only literal nesting, while
// references can lead back to an element that is being read.
constexpr int kMaxReadDepth = 512;
// XML 1.0 forbids this character, so it cannot occur in a namespace or a name, and the first one
// found is the boundary.
constexpr char kNsSeparator = '\x01'; // between namespace and local name in the parser's names
constexpr size_t kBatchTokens = 4096; // tokens held at a time while a document is read as parsed

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Lets the maps below be searched with a string_view without building a std::string; the standard
// guarantees equal hashes for equal text in both types.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
template <class V>
using ViewMap = std::unordered_map<std::string, V, ViewHash, std::equal_to<>>;

} // namespace

// ---------------------------------------------------------------- tokenizer

// Expat, held to the limits: no DOCTYPE (so no entity is ever declared), a bounded depth, a
// bounded number of namespace declarations in scope, and a deadline. Tokens go into out: the
// whole document at once, or (batches) about kBatchTokens at a time, out emptied in between.
class XmlTokenizer {
public:
    // limits is kept by reference and out is filled in place, so both must outlive the tokenizer;
    // charset is only read here. A charset given here takes precedence over the one in the XML
    // declaration. An empty one leaves detection to expat, which goes by the byte order mark and
    // the declaration.
    XmlTokenizer(XmlTokens& out, const XmlLimits& limits, const std::string& charset, bool batches)
        : out_(out), limits_(limits), batches_(batches)
    {
        std::string cs(trimmed(charset));
        std::string lower = cs;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // Common spellings are mapped to names expat has built in. Other names reach expat as
        // given and, if it does not know them, come back through onUnknownEncoding.
        if (lower == "utf8") cs = "UTF-8";
        else if (lower == "latin1" || lower == "latin-1" || lower == "iso8859-1") cs = "ISO-8859-1";
        parser_ = XML_ParserCreateNS(cs.empty() ? nullptr : cs.c_str(), kNsSeparator);
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, onStart, onEnd);
        XML_SetCharacterDataHandler(parser_, onText);
        XML_SetNamespaceDeclHandler(parser_, onNsStart, onNsEnd);
        XML_SetStartDoctypeDeclHandler(parser_, onDoctype);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUnknownEncodingHandler(parser_, onUnknownEncoding, this);
    }
    ~XmlTokenizer() { XML_ParserFree(parser_); }
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    // Parses on: the whole document, or the next batch. False once the document has ended.
    // Parses on: the whole document, or up to the next full batch. False once it has ended.
    // The bytes go to the parser in pieces, which it copies: never the whole answer twice.
    bool parse(std::string_view bytes)
    {
        // Each round either resumes a suspended parser or feeds one more piece, and the loop is
        // left at a full batch, at the end or by an exception. Of 200 KB, pieces of 64, 64, 64 and
        // 8 KB are fed when each brings tokens; had the first brought none, the second would be
        // 128 KB.
        while (!done_) {
            XML_Status status;
            if (suspended_) {
                // A resumed parser first finishes the piece it was stopped in; no new bytes may be
                // fed until it has.
                status = XML_ResumeParser(parser_);
            } else {
                // A piece that brought no token at all (one long tag) is followed by a larger one,
                // so that the parser never scans a long token again and again.
                if (tokensSeen_ == tokensBefore_) piece_ = std::min(piece_ * 2, size_t(INT32_MAX / 2));
                tokensBefore_ = tokensSeen_;
                const size_t n = std::min(piece_, bytes.size() - fed_);
                // The last piece is marked as final, which is what makes expat report an element
                // left open. Empty input counts as a final piece of zero bytes.
                const bool last = fed_ + n == bytes.size();
                status = XML_Parse(parser_, bytes.data() + fed_, int(n), last ? XML_TRUE : XML_FALSE);
                fed_ += n;
                finalFed_ = last;
            }
            // Looked at before the status: stopping the parser from a handler also yields an error
            // status, and the handler's own exception would be lost behind a general parse error.
            if (failure_) std::rethrow_exception(failure_);
            if (status == XML_STATUS_ERROR)
                throw ESOAPError("Malformed XML (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                                 ", column " + std::to_string(XML_GetCurrentColumnNumber(parser_)) +
                                 "): " + XML_ErrorString(XML_GetErrorCode(parser_)));
            suspended_ = status == XML_STATUS_SUSPENDED;
            if (suspended_) return true;
            done_ = finalFed_;
        }
        if (!sawRoot_) throw ESOAPError("Malformed XML (line 1, column 1): no element found");
        return false;
    }

private:
    // Handlers catch everything: no exception may cross the parser's C frames.
    template <class F>
    static void guarded(void* user, F&& body)
    {
        auto* self = static_cast<XmlTokenizer*>(user);
        // Expat may still make some callbacks after it was told to stop; they must not add tokens
        // or replace the first failure.
        if (self->failure_) return;
        try {
            body(*self);
        } catch (...) {
            self->failure_ = std::current_exception();
            XML_StopParser(self->parser_, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts)
    {
        guarded(user, [&](XmlTokenizer& t) { t.start(name, atts); });
    }
    static void XMLCALL onEnd(void* user, const XML_Char*)
    {
        guarded(user, [](XmlTokenizer& t) { t.end(); });
    }
    static void XMLCALL onText(void* user, const XML_Char* s, int len)
    {
        guarded(user, [&](XmlTokenizer& t) { t.characters(std::string_view(s, size_t(len))); });
    }
    static void XMLCALL onNsStart(void* user, const XML_Char* prefix, const XML_Char* uri)
    {
        guarded(user, [&](XmlTokenizer& t) { t.declare(prefix ? prefix : "", uri ? uri : ""); });
    }
    static void XMLCALL onNsEnd(void* user, const XML_Char* prefix)
    {
        guarded(user, [&](XmlTokenizer& t) { t.undeclare(prefix ? prefix : ""); });
    }
    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        guarded(user, [](XmlTokenizer&) { throw ESOAPError("The XML holds a DOCTYPE declaration, which is refused"); });
    }
    // A single-byte charset expat does not know itself, through Qt's decoders.
    static int XMLCALL onUnknownEncoding(void* user, const XML_Char* name, XML_Encoding* info)
    {
        // Builds expat's table of 256 code points by decoding every byte by itself. The charset is
        // accepted only if each byte gives exactly one UTF-16 unit without an error, so a charset
        // that needs several bytes for a character ends in the exception below.
        auto* self = static_cast<XmlTokenizer*>(user);
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            bool single = true;
            for (int b = 0; b < 256 && single; ++b) {
                const char c = char(b);
                const QString s = decoder.decode(QByteArrayView(&c, 1));
                single = s.size() == 1 && !decoder.hasError();
                info->map[b] = single ? s[0].unicode() : -1;
                decoder.resetState();
            }
            if (single) {
                info->data = nullptr;
                info->convert = nullptr;
                info->release = nullptr;
                return XML_STATUS_OK;
            }
        }
        self->failure_ = std::make_exception_ptr(ESOAPError(std::string("Unsupported charset: ") + name));
        return XML_STATUS_ERROR;
    }

    // Names come as "uri<separator>local" (or "local"): their namespace and local name ids.
    std::pair<uint16_t, uint32_t> qualified(std::string_view name)
    {
        // The cache key is the whole name as expat delivers it. A name without a separator gets
        // the namespace id 0, which start and attribute take to mean no namespace.
        auto it = qualified_.find(name);
        if (it != qualified_.end()) return it->second;
        const size_t sep = name.find(kNsSeparator);
        const std::pair<uint16_t, uint32_t> ids =
            sep == std::string_view::npos ? std::pair{uint16_t(0), intern(name)}
                                          : std::pair{nsId(name.substr(0, sep)), intern(name.substr(sep + 1))};
        qualified_.emplace(std::string(name), ids);
        return ids;
    }
    // Gives each distinct text one index into out's name table. Ids stay valid across batches
    // because TokenStream empties the tokens, attributes, specials and text, but not the name
    // tables.
    uint32_t intern(std::string_view v)
    {
        auto it = names_.find(v);
        if (it != names_.end()) return it->second;
        const uint32_t id = uint32_t(out_.names_.size());
        out_.names_.emplace_back(v);
        names_.emplace(std::string(v), id);
        return id;
    }
    uint16_t nsId(std::string_view uri)
    {
        auto it = nss_.find(uri);
        if (it != nss_.end()) return it->second;
        // Ids are 16 bits wide: the table may grow to 65536 entries, the last with id 65535.
        if (out_.nss_.size() > 0xFFFF) throw ESOAPError("The XML uses too many namespaces");
        const auto id = uint16_t(out_.nss_.size());
        out_.nss_.emplace_back(uri);
        nss_.emplace(std::string(uri), id);
        return id;
    }
    // Appends to the shared text buffer and returns offset and length. Tokens keep offsets rather
    // than views because the buffer can move as it grows; the offsets are 32 bits wide, hence the
    // limit.
    std::pair<uint32_t, uint32_t> store(std::string_view text)
    {
        const size_t at = out_.text_.size();
        out_.text_ += text;
        if (out_.text_.size() > 0xFFFFFFFFu) throw ESOAPError("The XML is too large");
        return {uint32_t(at), uint32_t(text.size())};
    }

    // Expat reports declarations before the start of the element that carries them, so they wait
    // in pending_ until start attaches them. The prefix is bound at once, which lets start resolve
    // QName values through the element's own declarations.
    void declare(std::string_view prefix, std::string_view uri)
    {
        if (++inScope_ > limits_.maxNamespaces)
            throw ESOAPError("The XML declares more than " + std::to_string(limits_.maxNamespaces) +
                             " namespaces in scope at once");
        const uint16_t ns = nsId(uri);
        auto it = prefixes_.find(prefix);
        if (it == prefixes_.end()) it = prefixes_.emplace(std::string(prefix), std::vector<uint16_t>()).first;
        it->second.push_back(ns);
        pending_.emplace_back(intern(prefix), ns);
    }
    // Runs after the element's end and uncovers the binding an outer element gave the prefix.
    void undeclare(std::string_view prefix)
    {
        --inScope_;
        auto it = prefixes_.find(prefix);
        if (it != prefixes_.end() && !it->second.empty()) it->second.pop_back();
    }

    // A QName value ("prefix:local") resolved through the declarations in scope.
    std::pair<uint16_t, std::string> qname(std::string_view value)
    {
        // With xsd bound, "xsd:int" gives the id of its namespace and "int". Without a prefix the
        // default namespace applies when one is declared, else id 0.
        value = trimmed(value);
        const size_t colon = value.find(':');
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
        const std::string_view local = colon == std::string_view::npos ? value : value.substr(colon + 1);
        auto it = prefixes_.find(prefix);
        if (it != prefixes_.end() && !it->second.empty()) return {it->second.back(), std::string(local)};
        if (!prefix.empty()) throw ESOAPError("The XML uses the undeclared prefix '" + std::string(prefix) + "'");
        return {0, std::string(local)};
    }

    void checkTime()
    {
        if ((++starts_ & 1023) == 0 && std::chrono::steady_clock::now() > limits_.deadline)
            throw EReadTimeout("Reading the XML took longer than its time limit");
    }

    void start(std::string_view name, const XML_Char** atts)
    {
        ++tokensSeen_;
        checkTime();
        sawRoot_ = true;
        // open_ holds the ancestors, so with maxDepth 2 a root and its child pass and a grandchild
        // raises.
        if (open_.size() >= size_t(limits_.maxDepth))
            throw ESOAPError("The XML nests elements deeper than " + std::to_string(limits_.maxDepth) + " levels");
        const auto idx = uint32_t(out_.tokens_.size());
        XmlTokens::Token tok{XmlTokens::Start};
        std::tie(tok.ns, tok.name) = qualified(name);
        tok.attrs = uint32_t(out_.attrs_.size());
        // In batch mode end does not turn this offset into a length, so size and end of a start
        // token mean something only for a whole document.
        tok.size = uint32_t(XML_GetCurrentByteIndex(parser_)); // the start's offset until its end comes
        // Declarations become the element's first attributes, marked as such, with the prefix as
        // name and the namespace as value; writeTokens and outerXml tell them apart by that mark.
        for (const auto& [prefix, ns] : pending_) {
            const auto [at, size] = store(out_.nss_[ns]);
            out_.attrs_.push_back({true, 0, prefix, at, size});
        }
        pending_.clear();
        XmlTokens::Special special;
        bool hasSpecial = false;
        for (const XML_Char** a = atts; *a; a += 2) {
            const std::string_view attrName = a[0];
            const std::string_view value = a[1];
            const auto [ns, local] = qualified(attrName);
            const auto [at, size] = store(value);
            out_.attrs_.push_back({false, ns, local, at, size});
            // Both refer into the name tables, which must not grow while they are in use; qname
            // only looks prefixes up and adds nothing.
            const std::string_view uri = out_.nss_[ns];
            const std::string& localName = out_.names_[local];
            if (uri == ns::XSI || uri == kXsi1999) {
                if (localName == "type") {
                    std::tie(special.typeNs, special.type) = qname(value);
                    hasSpecial = true;
                } else if (localName == "nil") {
                    tok.nil = trimmed(value) == "true" || trimmed(value) == "1";
                }
            } else if (uri == ns::Encoding && localName == "arrayType") {
                // The size is cut off: "xsd:int[3]" is resolved as "xsd:int", and the reader goes
                // by the items it finds.
                std::tie(special.arrayTypeNs, special.arrayType) = qname(value.substr(0, value.find('[')));
                hasSpecial = true;
            } else if (ns == 0 && localName == "href") {
                std::string_view v = trimmed(value);
                if (!v.empty() && v.front() == '#') v.remove_prefix(1);
                special.href = v;
                hasSpecial = true;
            } else if (ns == 0 && localName == "id") {
                special.id = trimmed(value);
                // With a duplicate id the first element keeps it, as emplace does not overwrite.
                // Batches leave this out because idx means nothing once the batch is dropped.
                if (!batches_) out_.ids_.emplace(special.id, idx);
                hasSpecial = true;
            }
        }
        if (out_.attrs_.size() - tok.attrs > 0xFFFF) throw ESOAPError("An element of the XML has too many attributes");
        tok.attrCount = uint16_t(out_.attrs_.size() - tok.attrs);
        if (hasSpecial) {
            // Only elements with a type, arrayType, href or id attribute get an entry here; nil
            // sits in the token itself.
            tok.special = int32_t(out_.specials_.size());
            out_.specials_.push_back(std::move(special));
        }
        out_.tokens_.push_back(tok);
        open_.push_back({idx, tok.ns, tok.name});
        // Comes last, since the token has to be complete before the parser is asked to stop.
        pause();
    }

    void end()
    {
        ++tokensSeen_;
        // The end token takes its name from open_, as in batch mode the start token may be gone
        // already.
        const Open o = open_.back();
        open_.pop_back();
        const auto idx = uint32_t(out_.tokens_.size());
        XmlTokens::Token tok{XmlTokens::End};
        tok.ns = o.ns;
        tok.name = o.name;
        out_.tokens_.push_back(tok);
        if (!batches_) {
            XmlTokens::Token& s = out_.tokens_[o.index];
            s.end = idx;
            // For an element with a separate end tag this is the distance from the start tag's
            // first byte to the end tag's first byte; read charges it for each reference to the
            // element.
            s.size = uint32_t(XML_GetCurrentByteIndex(parser_)) - s.size;
        }
        pause();
    }

    void characters(std::string_view text)
    {
        ++tokensSeen_;
        if (open_.empty()) return;
        auto& toks = out_.tokens_;
        // Expat may deliver one run of text in several calls. Appending works because the last
        // token's text lies at the end of the buffer: attribute values are stored only on the way
        // to a new start token.
        if (!toks.empty() && toks.back().type == XmlTokens::Text) { // split text: one token
            out_.text_ += text;
            toks.back().size += uint32_t(text.size());
            return;
        }
        XmlTokens::Token tok{XmlTokens::Text};
        // A text token uses name for the offset of its text, not for a name id.
        std::tie(tok.name, tok.size) = store(text);
        toks.push_back(tok);
    }

    // A full batch: the parser stops here until the reader asks for more.
    void pause()
    {
        // Called by start and end only, so a batch closes on a tag and a run of text is not split
        // between two batches.
        if (!batches_ || out_.tokens_.size() < kBatchTokens) return;
        XML_ParsingStatus status;
        XML_GetParsingStatus(parser_, &status);
        // For an empty element the end callback still comes after start has suspended the parser;
        // asking again then would be an error, so the state is checked first.
        if (status.parsing == XML_PARSING) XML_StopParser(parser_, XML_TRUE);
    }

    struct Open {
        uint32_t index;
        uint16_t ns;
        uint32_t name;
    };
    XmlTokens& out_;
    const XmlLimits& limits_;
    const bool batches_;
    XML_Parser parser_ = nullptr;
    bool done_ = false;
    bool suspended_ = false;
    bool finalFed_ = false;
    size_t fed_ = 0;                 // bytes handed to the parser
    size_t piece_ = 64u << 10;       // bytes handed at a time
    size_t tokensSeen_ = 0;          // tokens made so far
    size_t tokensBefore_ = SIZE_MAX; // ... before the last piece
    bool sawRoot_ = false;
    std::exception_ptr failure_;
    std::vector<Open> open_;
    ViewMap<std::pair<uint16_t, uint32_t>> qualified_;
    ViewMap<uint32_t> names_;
    ViewMap<uint16_t> nss_;
    ViewMap<std::vector<uint16_t>> prefixes_;            // prefix: the namespaces it is bound to, innermost last
    std::vector<std::pair<uint32_t, uint16_t>> pending_; // declarations for the next start
    size_t inScope_ = 0;
    uint32_t starts_ = 0;
};

XmlTokens XmlTokens::Parse(std::string_view bytes, const std::string& charset, const XmlLimits& limits)
{
    if (bytes.size() > limits.maxBytes)
        throw ESOAPError("The XML is larger than " + std::to_string(limits.maxBytes) + " bytes");
    XmlTokens out;
    out.tokens_.reserve(bytes.size() / 16);
    out.text_.reserve(bytes.size() / 2);
    // One call is enough: without batches pause does nothing, so parse runs to the end or raises.
    XmlTokenizer(out, limits, charset, false).parse(bytes);
    return out;
}

// The document as it is parsed: one batch of tokens at a time, the batch before dropped.
class TokenStream : public TokenSource {
public:
    // The base receives batch_ before it is constructed and may do no more than bind the
    // reference. bytes is not copied and has to outlive the stream.
    TokenStream(std::string_view bytes, const std::string& charset, const XmlLimits& limits)
        : TokenSource(batch_, limits.deadline), bytes_(bytes), tokenizer_(batch_, limits, charset, true)
    {
        if (bytes.size() > limits.maxBytes)
            throw ESOAPError("The XML is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    // Returned indexes count within the current batch. Crossing into the next batch clears the
    // token data, so an index, a special or a text view taken earlier is no longer valid; callers
    // copy what they need before moving on.
    uint32_t next() override
    {
        tick();
        while (at_ == batch_.tokens_.size()) {
            batch_.tokens_.clear();
            batch_.attrs_.clear();
            batch_.specials_.clear();
            batch_.text_.clear();
            at_ = 0;
            // Once the document has ended, further calls find nothing more and return kEnd again.
            if (!tokenizer_.parse(bytes_) && batch_.tokens_.empty()) return kEnd;
        }
        return uint32_t(at_++);
    }
    void skip(uint32_t) override
    {
        // The argument is not needed: the start token was the last one taken, so reading goes on
        // to its end. For an element with one empty child the depth runs 2, 1, 0.
        for (int depth = 1; depth > 0;) {
            const uint32_t k = next();
            if (k == kEnd) return;
            const XmlTokens::Type type = batch_[k].type;
            depth += type == XmlTokens::Start ? 1 : type == XmlTokens::End ? -1 : 0;
        }
    }
    const XmlTokens* whole() const override { return nullptr; }

private:
    XmlTokens batch_;
    std::string_view bytes_;
    XmlTokenizer tokenizer_;
    size_t at_ = 0;
};

void ReadDocument(std::string_view bytes, const std::string& charset, const XmlLimits& limits,
                  const std::function<void(TokenSource&, XmlValueReader&)>& fn)
{
    // fn can run twice: first on the stream and, if NeedWholeDocument comes out of it, once more
    // from the start. It must therefore not depend on what the first attempt left behind;
    // ReadElement assigns its result as the last step. The second attempt has a fresh reader but
    // the same deadline.
    try {
        TokenStream stream(bytes, charset, limits);
        XmlValueReader reader(limits);
        fn(stream, reader);
        return;
    } catch (const NeedWholeDocument&) {}
    const XmlTokens t = XmlTokens::Parse(bytes, charset, limits);
    TokenRange range(t, limits.deadline, 0, uint32_t(t.tokens().size()));
    XmlValueReader reader(limits);
    fn(range, reader);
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
    // Relies on end indexes, so the tokens must be those of a whole document. Joins the text
    // directly inside: with x, a child holding y, then z, the result is xz, because the loop jumps
    // to the child's end.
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

// Writes the half-open range as it stands, and the range may be unbalanced: outerXml writes a
// start token on its own to add declarations before the content closes the tag.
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
    // Elements that end before i are jumped over, so what remains are the ancestors, outermost
    // first.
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
        // The start tag is still open after this call; that is the only moment when more
        // declarations can join it.
        writeTokens(w, i, i + 1);
        std::set<std::string> own;
        for (uint32_t a = tokens_[i].attrs; a < tokens_[i].attrs + tokens_[i].attrCount; ++a)
            if (attrs_[a].nsDecl) own.insert(names_[attrs_[a].name]);
        // Walks from the innermost ancestor outward. own lets the first binding of a prefix win,
        // so an outer one does not displace an inner one or the element's own.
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
    // The text is tokenized and written anew, so an XML declaration, comments and white space
    // outside the root are not kept.
    const XmlTokens t = XmlTokens::Parse(xml);
    uint32_t root = 0;
    while (root < t.tokens().size() && t[root].type != XmlTokens::Start) ++root;
    if (root == t.tokens().size()) throw ESOAPError("The XML document has no element");
    return XmlDocumentBuilder::Make(t.outerXml(root));
}

// ---------------------------------------------------------------- values to write

InValue InValue::Of(const Value& v, Kind kind)
{
    // p borrows from v, without raising a document's reference count, so v must outlive the
    // result. Objects, arrays and documents may give null; a variant does not, as variant() falls
    // back to a static null variant.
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
// The pointer has to be stored as a TRemotable pointer, since element casts the void pointer back
// to exactly that type; this parameter converts a derived pointer first.
InValue In(const TRemotable* v) { return with(Kind::Contract, v); }
InValue In(const ArrayBase& v) { return with(Kind::Array, &v); }
InValue In(const TXSDecimal* v) { return with(Kind::Decimal, v); }
InValue In(const TXSDateTime* v) { return with(Kind::DateTime, v); }
InValue In(const XmlDocumentRef& v) { return with(Kind::XmlDocument, v.get()); }

// ---------------------------------------------------------------- writer

namespace {

bool isByteArray(const TypeInfo& array) { return array.item.kind == Kind::UnsignedByte && !array.item.type; }

// Kinds whose missing value is a null p. Variant is not among them: its p points to a variant that
// may itself be null.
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

// Has to tell the types apart as xsdVariantType does, since the text must fit the type attribute
// written just before it.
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

// Must be called while the element's start tag is open, as an unknown namespace gets a new prefix
// declared right there. That prefix is not remembered in prefixes_: it goes out of scope with the
// element, and the next unknown namespace gets NSX2, NSX3 and so on.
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
    // In the literal form each item becomes an element of the member's own name, without a
    // wrapper; a null array writes nothing. The flag is cleared for the items, or an item that is
    // an array would be taken for repeated elements as well.
    if (type.kind == Kind::Array && (flags & xo::Unbounded) && !encoded) {
        if (!v.p) return;
        const auto& a = *static_cast<const ArrayBase*>(v.p);
        for (const Value& item : a.Items())
            element(ns, name, a.Type().item, InValue::Of(item, a.Type().item.kind), flags & ~xo::Unbounded);
        return;
    }
    // The document's root is the referenced element itself, so name and ns are not written.
    if (type.kind == Kind::XmlDocument && (flags & xo::Reference) && v.p) {
        const auto* doc = static_cast<const XmlDocument*>(v.p);
        XmlTokens::Parse(doc->XML()).writeRootTo(w_);
        return;
    }
    // A null is written as xsi:nil when the form is encoded or the element nillable. Otherwise a
    // decimal, date-time or document is left out, because an empty element is no valid value for
    // it, while a contract or array goes on and gives an empty element.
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
                // The literal form names the type only when the registered name differs from the
                // declared one: a derived contract needs xsi:type so that the reader can create
                // the matching class.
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
            // The bytes 1, 2, 3 are written as AQID.
            for (const Value& item : a.Items()) bytes += char(uint8_t(item.i64()));
            w_.writeCharacters(qs(xs::Base64ToXS(bytes)));
        } else if (v.p) {
            const auto& a = *static_cast<const ArrayBase*>(v.p);
            if (encoded) {
                // Gives, for example, xsd:int[3] for three integers; an item type with a
                // declaration of its own uses its registered name instead.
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
        // The document becomes a child of the member's element. p cannot be null here, as both
        // null cases returned above.
        XmlTokens::Parse(static_cast<const XmlDocument*>(v.p)->XML()).writeRootTo(w_);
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
    // Decimal and DateTime pointers are followed unchecked below, because element returns earlier
    // on null. An enumeration raises here when its ordinal has no name.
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
    // Runs on over the levels without a reset, so it stays equal to the slot numbers of MemberAt,
    // bases first.
    int slot = 0;
    for (int l = levels - 1; l >= 0; --l) {
        const TypeInfo& level = *chain[l];
        if (level.members.empty()) continue;
        const std::string levelNs = encoded ? std::string() : RemClassRegistry().Entry(level).uri;
        for (const MemberInfo& m : level.members) {
            const int i = slot++;
            // slot has moved on already, so a skipped member leaves the numbering right. A member
            // that is not optional is written even if it was never assigned, as its empty value:
            // an integer then goes out as 0.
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
    // Without a given name the items are called item in the encoded form; otherwise they take the
    // registered name of the item type or, for simple items, the schema name such as int.
    if (name.empty()) {
        if (encoded) name = "item";
        else if (item.type) name = RemClassRegistry().Entry(*item.type).xmlName;
        else name = xsdName(item.kind);
    }
    const std::string ns = encoded ? std::string() : !itemNs.empty() ? itemNs : RemClassRegistry().Entry(a.Type()).uri;
    // Nillable keeps null items as nil elements, so positions and the count in arrayType stay
    // right.
    for (const Value& v : a.Items()) element(ns, name, item, InValue::Of(v, item.kind), xo::Nillable);
}

void XmlValueWriter::collectNamespaces(TypeRef type, std::vector<std::string>& out)
{
    // Follows bases, members and item types, but not contracts derived from them. seen ends the
    // recursion for contracts that refer to themselves; types without a registration add no
    // namespace but are still followed.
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

uint32_t XmlValueReader::resolve(const XmlTokens& t, uint32_t i)
{
    // Goes from reference to reference until an element without href turns up. t must be the whole
    // document, as ids are not recorded in batches.
    for (uint32_t hops = 0;; ++hops) {
        const XmlTokens::Special* s = t.special(i);
        if (!s || s->href.empty()) return i;
        if (hops == kMaxHrefHops) throw ESOAPError("The XML's references form a chain too long or a cycle");
        const int64_t target = t.findId(s->href);
        if (target < 0) throw ESOAPError("The XML refers to the missing element #" + s->href);
        i = uint32_t(target);
    }
}

const std::vector<const MemberInfo*>& XmlValueReader::members(const TypeInfo& type)
{
    // Flat list in slot order, base first, so an index in it is the slot number. contract holds
    // the returned reference while nested reads add other types, so the entries of members_ must
    // stay in place.
    auto it = members_.find(&type);
    if (it != members_.end()) return it->second;
    std::vector<const MemberInfo*> list;
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
    for (auto l = chain.rbegin(); l != chain.rend(); ++l)
        for (const MemberInfo& m : (*l)->members) list.push_back(&m);
    return members_.emplace(&type, std::move(list)).first->second;
}

Value XmlValueReader::read(TokenSource& src, uint32_t i, TypeRef type, unsigned flags)
{
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth)
        {
            if (++d > kMaxReadDepth) throw ESOAPError("The XML's references nest too deeply");
        }
        ~Depth() { --d; }
    } depth(depth_);
    const XmlTokens& t = src.tokens();
    if (const XmlTokens::Special* s = t.special(i); s && !s->href.empty()) {
        // A reference: the element it points to, read from the whole document.
        const XmlTokens* whole = src.whole();
        // Ends the attempt on the stream; ReadDocument then starts again with all tokens.
        if (!whole) throw NeedWholeDocument();
        const uint32_t j = resolve(*whole, i);
        // Each use of a target is charged with its length, at least 16, against a budget shared by
        // the whole reader. A 1,000-byte element referred to 500 times costs 500,000; without
        // this, references inside referenced elements could multiply a small document into a huge
        // result.
        const uint64_t cost = std::max<uint64_t>((*whole)[j].size, 16);
        if (cost > budget_)
            throw ESOAPError("The XML's references expand to more than " + std::to_string(limit_) + " bytes");
        budget_ -= cost;
        // The referring element's own content is passed over, so that src stands behind its end as
        // the caller expects.
        src.skip(i);
        TokenRange target(*whole, src.deadline(), j, (*whole)[j].end + 1);
        return read(target, target.next(), type, flags);
    }
    if (t[i].nil) {
        src.skip(i);
        return Value::Empty(type.kind);
    }
    switch (type.kind) {
    case Kind::Contract:
        return Value(contract(src, i, *type.type));
    case Kind::Array:
        return Value(array(src, i, *type.type));
    case Kind::Variant:
        return Value(variant(src, i));
    case Kind::XmlDocument: {
        const XmlTokens* whole = src.whole();
        if (!whole) throw NeedWholeDocument();
        // i stays valid after the skip because the whole document's tokens are not dropped.
        src.skip(i);
        // A reference keeps the element itself; otherwise the element is a wrapper and its first
        // child is the document.
        if (flags & xo::Reference) return Value(XmlDocumentBuilder::Make(whole->outerXml(i)));
        const uint32_t child = whole->firstChild(i);
        if (child >= (*whole)[i].end) return Value::Empty(Kind::XmlDocument);
        return Value(XmlDocumentBuilder::Make(whole->outerXml(child)));
    }
    default:
        return simple(src, i, type);
    }
}

std::unique_ptr<TRemotable> XmlValueReader::contract(TokenSource& src, uint32_t i, const TypeInfo& declared)
{
    const XmlTokens& t = src.tokens();
    const TypeInfo* actual = &declared;
    if (const XmlTokens::Special* s = t.special(i); s && !s->type.empty()) {
        // Several contracts can share one XML name. If the declared one is among them it is used;
        // if not, the first that derives from it. An unknown or unrelated type name is ignored and
        // the declared contract is read.
        const auto candidates = RemClassRegistry().FindXml(t.nsUri(s->typeNs), s->type);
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
    // Children are consumed whole, so the first end token met here is the contract's own.
    for (uint32_t child = src.next(); child != TokenSource::kEnd && t[child].type != XmlTokens::End;
         child = src.next()) {
        if (t[child].type != XmlTokens::Start) continue;
        const std::string& name = t.name(child);
        int slot = -1;
        for (int k = 0; k < n; ++k) {
            // The search starts at the slot after the last match and wraps around: with five
            // members and next at 3 the order is 3, 4, 0, 1, 2. Elements in declared order match
            // early, others are still found. Only local names are compared, not namespaces.
            const int s = next + k < n ? next + k : next + k - n;
            if (name == list[size_t(s)]->name) {
                slot = s;
                break;
            }
        }
        if (slot < 0) { // a member this side does not know
            src.skip(child);
            continue;
        }
        const MemberInfo& m = *list[size_t(slot)];
        if (m.type.kind == Kind::Array && (m.flags & xo::Unbounded)) {
            Value& target = obj->Slot(slot);
            if (!target.array()) target = Value(std::unique_ptr<ArrayBase>(m.type.type->createArray()));
            Value item = read(src, child, m.type.type->item);
            obj->Slot(slot).array()->Items().push_back(std::move(item));
            next = slot;
        } else {
            Value v = read(src, child, m.type, m.flags);
            // If the element is repeated, the last one replaces the earlier value.
            obj->Slot(slot) = std::move(v);
            next = slot + 1;
        }
        // Set for nil elements too: present but empty differs from absent.
        obj->SetSpecified(slot);
    }
    obj->Compact();
    return obj;
}

std::unique_ptr<ArrayBase> XmlValueReader::array(TokenSource& src, uint32_t i, const TypeInfo& type)
{
    const XmlTokens& t = src.tokens();
    std::unique_ptr<ArrayBase> a(type.createArray());
    // Bytes travel as base64Binary text, as they are written; items are read when there are some.
    const bool bytes = isByteArray(type);
    std::string text;
    bool items = false;
    for (uint32_t child = src.next(); child != TokenSource::kEnd && t[child].type != XmlTokens::End;
         child = src.next()) {
        if (t[child].type == XmlTokens::Text) {
            // A child element switches a byte array to reading items, and text gathered so far is
            // then unused.
            if (bytes && !items) text += t.text(child);
            continue;
        }
        items = true;
        a->Items().push_back(read(src, child, type.item));
    }
    if (bytes && !items) {
        const std::string decoded = xs::XSToBase64(text);
        a->Items().reserve(decoded.size());
        // unsigned char keeps a byte of 0xFF at 255 instead of -1.
        for (unsigned char c : decoded) a->Items().push_back(Value(int64_t(c)));
    }
    return a;
}

// The text directly inside the element whose start came last, up to its end; child elements
// are skipped, or (keepMarkup) make the whole document needed, since their markup is kept.
std::string XmlValueReader::content(TokenSource& src, bool keepMarkup, bool& markup)
{
    const XmlTokens& t = src.tokens();
    std::string s;
    markup = false;
    for (uint32_t k = src.next(); k != TokenSource::kEnd && t[k].type != XmlTokens::End; k = src.next()) {
        if (t[k].type == XmlTokens::Text) {
            s += t.text(k);
        } else {
            markup = true;
            if (keepMarkup && !src.whole()) throw NeedWholeDocument();
            src.skip(k);
        }
    }
    return s;
}

Value XmlValueReader::simple(TokenSource& src, uint32_t i, TypeRef type)
{
    // A named text type may bring a document as markup instead of escaped text: kept as XML
    // text rather than dropped.
    const bool named = type.kind == Kind::String && type.type;
    bool markup = false;
    std::string text = content(src, named, markup);
    switch (type.kind) {
    case Kind::String:
        // whole() cannot be null here: with markup present, content has raised NeedWholeDocument
        // on a stream.
        if (named && markup) return Value(src.whole()->innerXml(i));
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

rtl::Variant XmlValueReader::variant(TokenSource& src, uint32_t i)
{
    const XmlTokens& t = src.tokens();
    const XmlTokens::Special* s = t.special(i);
    // Only types of the XML Schema namespace are interpreted; another type or none leaves the text
    // as it is.
    const bool xsd = s && !s->type.empty() && t.nsUri(s->typeNs) == ns::XSD;
    bool markup = false;
    if (s && !s->arrayType.empty()) {
        // An array of bytes is the one array a variant carries (data packets).
        if (t.nsUri(s->arrayTypeNs) != ns::XSD || (s->arrayType != "unsignedByte" && s->arrayType != "byte"))
            throw ESOAPError("A variant holds an array of " + s->arrayType + ", which is not supported");
        std::string bytes;
        for (uint32_t c = src.next(); c != TokenSource::kEnd && t[c].type != XmlTokens::End; c = src.next()) {
            if (t[c].type != XmlTokens::Start) continue;
            const Value item = read(src, c, {Kind::UnsignedByte, nullptr});
            bytes += char(item.i64());
        }
        return rtl::Variant::Blob(std::move(bytes));
    }
    // Copied before content moves the source on, because the next batch clears the specials that s
    // points into.
    const std::string type = xsd ? s->type : std::string();
    const std::string text = content(src, false, markup);
    if (!xsd) return rtl::Variant(text);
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
            // An unsignedLong of 18446744073709551615 exceeds the range passed here; the variant
            // then holds the text, and the read as a whole does not fail.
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
        // Written before the root element opens, so Qt attaches both declarations to the root.
        // declared tells the writer the prefix; without it qname would add one of its own for the
        // schema namespace.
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
    std::unique_ptr<TRemotable> out;
    ReadDocument(xml, {}, limits, [&](TokenSource& src, XmlValueReader& reader) {
        uint32_t root = src.next();
        while (root != TokenSource::kEnd && src.tokens()[root].type != XmlTokens::Start) root = src.next();
        if (root == TokenSource::kEnd) throw ESOAPError("The XML has no element");
        Value v = reader.read(src, root, {Kind::Contract, &type});
        while (src.next() != TokenSource::kEnd) {} // the rest must be well-formed too
        // Null when the root was marked nil. Assigned last, so an attempt that is restarted leaves
        // no partial result.
        out = std::move(std::get<std::unique_ptr<TRemotable>>(v.storage()));
    });
    return out;
}

} // namespace soap
