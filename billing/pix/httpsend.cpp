/*
 * Carries out HTTP exchanges through a replaceable transport and helps callers interpret the
 * answers. HTTPMethod empties the sender's last answer and passes the sender to its transport; the
 * real transport builds a platform request from the sender's fields, converts its TLS credentials
 * to PEM, and writes status, headers and body back into the same sender. Redirects and compressed
 * bodies come back untouched, so separate functions decompress a body up to a limit, resolve a
 * redirect target and reduce a URL to its origin.
 */
#include "billing/pix/httpsend.h"

#include "billing/pix/errors.h"
#include "billing/pix/openssl.h"

#include <openssl/crypto.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace pix {

void Wipe(std::string& s)
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be
    // released. It covers size() bytes, so it must run before clear().
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

void TSSLCredentials::Clear()
{
    Wipe(PFX);
    PFXFile.clear();
    Wipe(Certificate);
    CertificateFile.clear();
    Wipe(PrivateKey);
    PrivateKeyFile.clear();
    Wipe(KeyPassword);
}

bool TSSLCredentials::Empty() const
{
    return PFX.empty() && PFXFile.empty() && Certificate.empty() && CertificateFile.empty() && PrivateKey.empty() &&
           PrivateKeyFile.empty();
}

// Built at the first call, so a later change to the environment variable has no effect. Each
// sender copies CABundle when constructed and does not follow later changes to the settings.
TPixHttpSettings& PixHttpSettings()
{
    static TPixHttpSettings settings = [] {
        TPixHttpSettings s;
        if (const char* ca = std::getenv("VORDA_PIX_CA_BUNDLE")) s.CABundle = ca;
        return s;
    }();
    return settings;
}

// ---- THTTPSend

THTTPSend::THTTPSend(std::shared_ptr<IHttpTransport> transport) : CABundle(PixHttpSettings().CABundle)
{
    SetTransport(std::move(transport));
}

// A null argument falls back to the shared transport, then to a new TCurlTransport, so transport_
// is never null when HTTPMethod or Transport() dereferences it.
void THTTPSend::SetTransport(std::shared_ptr<IHttpTransport> t)
{
    if (!t) t = PixHttpSettings().Transport;
    if (!t) t = std::make_shared<TCurlTransport>();
    transport_ = std::move(t);
}

void THTTPSend::Clear()
{
    Headers.clear();
    Document.clear();
    MimeType.clear();
    ResultCode = 0;
    ResultString.clear();
    ResponseHeaders.clear();
    OutputStream.clear();
    LastError.clear();
}

bool THTTPSend::HTTPMethod(const std::string& method, const std::string& url)
{
    // Resetting first keeps a failed exchange from showing an earlier answer. Headers and Document
    // stay, so the request can be sent again.
    ResultCode = 0;
    ResultString.clear();
    ResponseHeaders.clear();
    OutputStream.clear();
    LastError.clear();
    return transport_->Execute(*this, method, url);
}

// The match is a plain prefix test, so name should include the colon: "Location:" on "location:
// /x" gives "/x", but "Location" gives ": /x". The first matching line decides, even if blank.
std::string HeaderValue(const std::vector<std::string>& lines, const std::string& name)
{
    for (const auto& line : lines)
        if (line.size() >= name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            std::string v = line.substr(name.size());
            const auto b = v.find_first_not_of(" \t");
            if (b == std::string::npos) return {};
            const auto e = v.find_last_not_of(" \t\r\n");
            return v.substr(b, e - b + 1);
        }
    return {};
}

// ---- Real transport

namespace {

std::string TrimHeader(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

net::Request TCurlTransport::BuildRequest(const THTTPSend& http, const std::string& method, const std::string& url)
{
    net::Request r;
    r.method = method;
    r.url = url;
    for (const auto& line : http.Headers) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        r.headers.Add(TrimHeader(line.substr(0, colon)), TrimHeader(line.substr(colon + 1)));
    }
    // A Content-Type line in Headers wins over MimeType, so both are never added.
    if (!http.MimeType.empty() && !r.headers.Has("Content-Type")) r.headers.Add("Content-Type", http.MimeType);
    r.body = http.Document;
    // 0 keeps the platform's own limits, which are finite: a stalled server never blocks for good.
    if (http.Timeout > 0) {
        r.timeoutMs = http.Timeout;
        r.connectTimeoutMs = http.Timeout;
    }
    r.proxy.host = http.ProxyHost;
    r.proxy.port = std::atoi(http.ProxyPort.c_str());
    r.proxy.user = http.ProxyUser;
    r.proxy.password = http.ProxyPass;
    // A 3xx answer is returned as such, and the body stays encoded so that Descompactar can
    // recognise its kind.
    r.followRedirects = false;
    r.decodeContent = false;
    r.maxResponseBytes = http.MaxResponseBytes;
    r.tls.caBundle = http.CABundle;

    const TSSLCredentials& ssl = http.SSL;
    // A PFX takes precedence, and the separate certificate and key are then ignored. Within each
    // pair, contents in memory win over the file. The local copy holds a private key, hence the
    // wipe.
    if (!ssl.PFX.empty() || !ssl.PFXFile.empty()) {
        std::string bytes = ssl.PFX.empty() ? LerArquivo(ssl.PFXFile) : ssl.PFX;
        PFXParaPEM(bytes, ssl.KeyPassword, r.tls.clientCertPem, r.tls.clientKeyPem);
        Wipe(bytes);
    } else {
        if (!ssl.Certificate.empty()) r.tls.clientCertPem = CertificadosParaPEM(ssl.Certificate);
        else if (!ssl.CertificateFile.empty())
            r.tls.clientCertPem = CertificadosParaPEM(LerArquivo(ssl.CertificateFile));
        if (!ssl.PrivateKey.empty() || !ssl.PrivateKeyFile.empty()) {
            std::string bytes = ssl.PrivateKey.empty() ? LerArquivo(ssl.PrivateKeyFile) : ssl.PrivateKey;
            r.tls.clientKeyPem = ChavePrivadaParaPEM(bytes, ssl.KeyPassword);
            Wipe(bytes);
        }
    }
    return r;
}

bool TCurlTransport::Execute(THTTPSend& http, const std::string& method, const std::string& url)
{
    // Kept outside the try block so that EACBrPixException for unusable credentials reaches the
    // caller; only ENetError becomes a false result.
    net::Request request = BuildRequest(http, method, url);
    // Wipes the request's copies of key and body on return and on exceptions alike. Being declared
    // after request, it is destroyed first, while its reference is still valid.
    struct SecretWiper {
        net::Request& r;
        ~SecretWiper()
        {
            Wipe(r.tls.clientKeyPem);
            Wipe(r.body);
        }
    } wiper{request};
    try {
        net::Response response = net::Send(request);
        http.ResultCode = response.statusCode;
        http.ResultString = response.statusText;
        for (const auto& [name, value] : response.headers.Lines()) http.ResponseHeaders.push_back(name + ": " + value);
        http.OutputStream = std::move(response.body);
        // Any HTTP status counts as an answer: a 404 also returns true, so callers must check
        // ResultCode.
        return true;
    } catch (const net::ENetError& e) {
        http.LastError = e.what();
        return false;
    }
}

// ---- Decompression

TCompressao DetectarCompressao(const std::string& d)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
    if (d.size() >= 2 && b(0) == 0x1F && b(1) == 0x8B) return TCompressao::GZip;
    if (d.size() >= 4 && d.compare(0, 4, "PK\x03\x04") == 0) return TCompressao::Zip;
    // A zlib header has 8 (deflate) in the low four bits, at most 7 (window size) in the high
    // four, and both bytes as one big-endian number divide by 31: 0x789C is 30876 = 31 * 996.
    if (d.size() >= 2 && (b(0) & 0x0F) == 8 && (b(0) >> 4) <= 7 && ((b(0) << 8) | b(1)) % 31 == 0)
        return TCompressao::ZLib;
    return TCompressao::Nenhuma;
}

namespace {

[[noreturn]] void GrandeDemais(size_t limite)
{
    throw EACBrPixException("Resposta descompactada maior que " + std::to_string(limite) + " bytes: recusada");
}

std::string Inflate(const std::string& data, size_t limite)
{
    z_stream zs{};
    // 15 is the largest window; adding 32 makes zlib detect a zlib or gzip header itself, so both
    // kinds share this function.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) throw EACBrPixException("Erro ao descompactar resposta");
    std::string out;
    char buf[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // Checked after each block, so out passes the limit by at most 16384 bytes, however far
        // the input would expand.
        if (out.size() > limite) break;
        // Input used up with room left in buf means a truncated stream. A full buf may hide
        // pending output, so another round is needed.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
    }
    inflateEnd(&zs);
    // The size test comes first because stopping at the limit can leave rc at Z_OK, which the next
    // test would report as damage.
    if (out.size() > limite) GrandeDemais(limite);
    if (rc != Z_STREAM_END) throw EACBrPixException("Resposta compactada danificada");
    return out;
}

// minizip over a memory buffer.
struct MemFile {
    const std::string* data;
    long pos;
};
// The opaque pointer is the MemFile that Unzip passes to unzOpen2; returning it makes it the
// stream of the callbacks below.
voidpf ZCALLBACK MemOpen(voidpf opaque, const char*, int) { return opaque; }
uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* f = static_cast<MemFile*>(stream);
    const long left = static_cast<long>(f->data->size()) - f->pos;
    const uLong n = left <= 0 ? 0 : std::min<uLong>(size, static_cast<uLong>(left));
    std::memcpy(buf, f->data->data() + f->pos, n);
    f->pos += static_cast<long>(n);
    return n;
}
uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
long ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemFile*>(stream)->pos; }
long ZCALLBACK MemSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto* f = static_cast<MemFile*>(stream);
    long base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? f->pos
                : origin == ZLIB_FILEFUNC_SEEK_END ? static_cast<long>(f->data->size())
                                                   : 0;
    const long next = base + static_cast<long>(offset);
    // A target outside 0 to size fails and leaves pos unchanged, so MemRead never starts beyond
    // the buffer. The end itself is valid and reads 0 bytes.
    if (next < 0 || next > static_cast<long>(f->data->size())) return -1;
    f->pos = next;
    return 0;
}
int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

std::string Unzip(const std::string& data, size_t limite)
{
    MemFile file{&data, 0};
    zlib_filefunc_def def{MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError, &file};
    unzFile zf = unzOpen2("", &def);
    if (!zf) throw EACBrPixException("Resposta zip danificada");
    std::string out;
    bool ok = unzGoToFirstFile(zf) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK;
    if (ok) {
        char buf[16384];
        int n;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0 && out.size() <= limite) out.append(buf, n);
        // n is 0 at the end of the entry and negative on a read error. Closing afterwards reports
        // a CRC mismatch, known only once the entry is fully read.
        ok = n == 0 && out.size() <= limite;
        if (unzCloseCurrentFile(zf) != UNZ_OK) ok = false;
    }
    unzClose(zf);
    if (out.size() > limite) GrandeDemais(limite);
    if (!ok) throw EACBrPixException("Resposta zip danificada");
    return out;
}

} // namespace

std::string Descompactar(const std::string& data, size_t limite)
{
    switch (DetectarCompressao(data)) {
    case TCompressao::GZip:
    case TCompressao::ZLib:
        return Inflate(data, limite);
    case TCompressao::Zip:
        return Unzip(data, limite);
    default:
        return data;
    }
}

// ---- URLs

namespace {

struct UrlParts {
    std::string scheme, authority, path, query;
    // The flags tell an absent part from an empty one: "/a?" has an empty query, "/a" has none.
    bool hasScheme = false, hasAuthority = false, hasQuery = false;
};

UrlParts SplitUrl(std::string s)
{
    UrlParts u;
    if (const auto hash = s.find('#'); hash != std::string::npos) s.resize(hash);
    const auto colon = s.find(':');
    const auto firstSep = s.find_first_of("/?#");
    // A colon ends a scheme only before any separator and after a letter-led name, so "/a:b" is
    // all path.
    if (colon != std::string::npos && colon > 0 && (firstSep == std::string::npos || colon < firstSep) &&
        std::isalpha(static_cast<unsigned char>(s[0])) &&
        std::all_of(s.begin(), s.begin() + static_cast<long>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        })) {
        u.hasScheme = true;
        u.scheme = s.substr(0, colon);
        s.erase(0, colon + 1);
    }
    if (s.rfind("//", 0) == 0) {
        u.hasAuthority = true;
        const auto end = s.find_first_of("/?", 2);
        u.authority = s.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        s.erase(0, end == std::string::npos ? s.size() : end);
    }
    if (const auto q = s.find('?'); q != std::string::npos) {
        u.hasQuery = true;
        u.query = s.substr(q + 1);
        s.resize(q);
    }
    u.path = s;
    return u;
}

// Moves segments from in to out, and ".." takes the last one off again: for "/a/b/../c", out grows
// to "/a/b", shrinks to "/a" and ends as "/a/c".
std::string RemoveDotSegments(std::string in)
{
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) in.erase(0, 3);
        else if (in.rfind("./", 0) == 0) in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0) in.erase(0, 2);
        else if (in == "/.") in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // If out is already empty nothing is removed, so "/../x" becomes "/x" and never climbs
            // above the root.
            const auto slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") in.clear();
        else {
            // Skipping a leading slash in the search ensures each pass consumes at least one
            // character, so the loop ends.
            const auto next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string JoinUrl(const UrlParts& u)
{
    std::string s;
    if (u.hasScheme) s += u.scheme + ":";
    if (u.hasAuthority) s += "//" + u.authority;
    s += u.path;
    if (u.hasQuery) s += "?" + u.query;
    return s;
}

} // namespace

// Parts missing from the reference come from the base: against "/a/b?x=1", "c" gives "/a/c",
// "?y=2" gives "/a/b?y=2" and an empty reference gives the base itself.
std::string ResolverURL(const std::string& baseUrl, const std::string& reference)
{
    const UrlParts base = SplitUrl(baseUrl);
    const UrlParts ref = SplitUrl(reference);
    UrlParts t;
    if (ref.hasScheme) {
        t = ref;
        t.path = RemoveDotSegments(ref.path);
    } else {
        t.hasScheme = base.hasScheme;
        t.scheme = base.scheme;
        if (ref.hasAuthority) {
            t.hasAuthority = true;
            t.authority = ref.authority;
            t.path = RemoveDotSegments(ref.path);
            t.hasQuery = ref.hasQuery;
            t.query = ref.query;
        } else {
            t.hasAuthority = base.hasAuthority;
            t.authority = base.authority;
            if (ref.path.empty()) {
                t.path = base.path;
                t.hasQuery = ref.hasQuery || base.hasQuery;
                t.query = ref.hasQuery ? ref.query : base.query;
            } else {
                if (ref.path[0] == '/') t.path = RemoveDotSegments(ref.path);
                else {
                    std::string merged;
                    // Without the added slash, authority "h" and path "c" would run together as
                    // "hc".
                    if (base.hasAuthority && base.path.empty()) merged = "/" + ref.path;
                    else {
                        const auto slash = base.path.rfind('/');
                        merged =
                            (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + ref.path;
                    }
                    t.path = RemoveDotSegments(merged);
                }
                t.hasQuery = ref.hasQuery;
                t.query = ref.query;
            }
        }
    }
    return JoinUrl(t);
}

std::string OrigemURL(const std::string& url)
{
    const UrlParts u = SplitUrl(url);
    if (!u.hasScheme || !u.hasAuthority) return {};
    std::string scheme = u.scheme, hostPort = u.authority;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (const auto at = hostPort.rfind('@'); at != std::string::npos) hostPort.erase(0, at + 1);
    std::transform(hostPort.begin(), hostPort.end(), hostPort.begin(), [](unsigned char c) { return std::tolower(c); });
    // A port's colon must follow any closing bracket: "[::1]" has no port, while "[::1]:8443"
    // splits before "8443".
    const auto bracket = hostPort.rfind(']');
    const auto colon = hostPort.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    std::string host = hasPort ? hostPort.substr(0, colon) : hostPort;
    std::string port = hasPort ? hostPort.substr(colon + 1) : std::string();
    // Makes "h" and "h:443" give the same origin under https. A scheme other than http or https
    // keeps an empty port.
    if (port.empty()) port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    return scheme + "://" + host + ":" + port;
}

} // namespace pix
