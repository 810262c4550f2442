/*
 * Runs HTTP calls one at a time over libcurl and holds the header and form containers that
 * describe them. Send validates a Request, configures one Transfer step by step, then loops:
 * perform, look for a redirect target, check its origin and aim the same handle at it. The curl
 * callbacks write straight into the Response declared in Send, which therefore has to outlive the
 * Transfer. Transport failures leave as ENetError with a NetErrorKind, while an HTTP error status
 * is returned as an ordinary Response. Get, Post and Put just fill a Request and pass it to Send.
 */
#include "net/http.h"

#include "net/mime.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <strings.h>

namespace net {

// ---- Headers

namespace {
bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because strncasecmp looks at no more than a.size() bytes:
    // without that test "Accept" would match "Accept-Encoding".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string TrimSpace(const std::string& s)
{
    // Header values arrive with the blank after the colon and the line end: " text/html\r\n"
    // becomes "text/html". Text of nothing but white space gives an empty string.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}
} // namespace

void Headers::Add(const std::string& name, const std::string& value) { lines_.emplace_back(name, value); }

void Headers::Set(const std::string& name, const std::string& value)
{
    // The new line goes to the end, so setting an existing name also moves it behind the other
    // headers.
    std::erase_if(lines_, [&](const auto& line) { return SameName(line.first, name); });
    Add(name, value);
}

bool Headers::Has(const std::string& name) const
{
    for (const auto& line : lines_)
        if (SameName(line.first, name)) return true;
    return false;
}

std::string Headers::Get(const std::string& name) const
{
    for (const auto& line : lines_)
        if (SameName(line.first, name)) return line.second;
    return {};
}

// ---- MultipartForm

namespace {
std::string BaseName(const std::string& path)
{
    // Both separators count on every platform, so "C:\docs\a.pdf" is announced as "a.pdf" and the
    // local folder is not sent.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void MultipartForm::AddField(const std::string& name, const std::string& value)
{
    Part p;
    p.name = name;
    p.value = value;
    parts_.push_back(std::move(p));
}

void MultipartForm::AddFile(const std::string& name, const std::string& filePath, const std::string& contentType)
{
    Part p;
    p.name = name;
    p.filePath = filePath;
    p.fileName = BaseName(filePath);
    p.contentType = contentType.empty() ? MimeTypeOf(filePath) : contentType;
    // A non-empty filePath together with isFile is what makes SetForm read from disk; value stays
    // empty here.
    p.isFile = true;
    parts_.push_back(std::move(p));
}

void MultipartForm::AddFileData(const std::string& name, const std::string& fileName, const std::string& bytes,
                                const std::string& contentType)
{
    Part p;
    p.name = name;
    // The bytes travel in value and filePath stays empty, which is how CheckFilesReadable and
    // SetForm tell this part from a file on disk.
    p.value = bytes;
    p.fileName = fileName;
    p.contentType = contentType.empty() ? MimeTypeOf(fileName) : contentType;
    p.isFile = true;
    parts_.push_back(std::move(p));
}

// ---- Send

std::string SafeUrl(const std::string& url)
{
    // The query and fragment go first, so that a '/' or '@' inside them cannot mislead the
    // searches below.
    std::string s = url.substr(0, url.find_first_of("?#"));
    const auto scheme = s.find("://");
    const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const auto pathStart = s.find('/', hostStart);
    const auto at = s.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= hostStart) s.erase(hostStart, at + 1 - hostStart);
    return s;
}

namespace {

void GlobalInit()
{
    static std::once_flag once;
    // An exception thrown inside call_once leaves the flag unset, so the next Send tries the
    // initialization again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw ENetError("HTTP library could not be initialized");
    });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Scheme, host and port (the scheme's default when none is written), in lower case.
std::string OriginOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    std::string origin;
    for (const auto& [part, flags] : {std::pair{CURLUPART_SCHEME, 0u}, std::pair{CURLUPART_HOST, 0u},
                                      std::pair{CURLUPART_PORT, unsigned(CURLU_DEFAULT_PORT)}}) {
        char* value = nullptr;
        if (curl_url_get(u.get(), part, &value, flags) != CURLUE_OK || !value) return {};
        // The string from curl_url_get belongs to the caller, so it is copied and then released
        // with curl_free.
        origin += std::string(value) + "|";
        curl_free(value);
    }
    for (char& c : origin) c = char(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

bool SameOrigin(const std::string& a, const std::string& b)
{
    const std::string origin = OriginOf(a);
    // Two addresses that cannot be parsed both give an empty origin; the test for empty keeps them
    // from counting as equal.
    return !origin.empty() && origin == OriginOf(b);
}

NetErrorKind KindOf(CURLcode code)
{
    // Sorts curl's codes into the coarser kinds callers can act on. A read error means that upload
    // data could not be read on this side, hence LocalFile; codes not listed become Other.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetErrorKind::Resolve;
    case CURLE_COULDNT_CONNECT:
        return NetErrorKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return NetErrorKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return NetErrorKind::Tls;
    case CURLE_READ_ERROR:
        return NetErrorKind::LocalFile;
    default:
        return NetErrorKind::Other;
    }
}

// Shared by OnBody, which fills it, and Perform, which reads exceeded afterwards: curl reports a
// stop at the limit as a plain write error, so the flag is what tells the two apart. A limit of 0
// means none.
struct BodySink {
    Response* response;
    size_t limit;
    bool exceeded = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    // Checked before appending, so body never grows past the limit. With a limit of 10 and 8 bytes
    // held, a chunk of 2 is accepted and a chunk of 3 is dropped whole.
    if (sink->limit && sink->response->body.size() + size * count > sink->limit) {
        sink->exceeded = true;
        return 0; // stops the transfer
    }
    sink->response->body.append(data, size * count);
    return size * count;
}

// Each answer (interim 1xx, redirects, final) starts with its status line; keep the last one's.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* response = static_cast<Response*>(user);
    // curl does not end the data with a null byte, so the length has to be given.
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        response->headers = Headers();
        response->statusText.clear();
        // "HTTP/1.1 200 OK": the reason phrase is everything after the code, as sent.
        const auto sp1 = line.find(' ');
        // Without a second space, as in "HTTP/1.1 200", there is no reason phrase and statusText
        // stays empty.
        if (sp1 != std::string::npos) {
            const auto sp2 = line.find(' ', sp1 + 1);
            if (sp2 != std::string::npos) {
                std::string reason = line.substr(sp2 + 1);
                while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
                response->statusText = reason;
            }
        }
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon != std::string::npos)
        response->headers.Add(TrimSpace(line.substr(0, colon)), TrimSpace(line.substr(colon + 1)));
    return size * count;
}

template <typename T>
void SetOpt(CURL* h, CURLoption option, T value)
{
    // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
    // expects. That is why numbers are passed as 1L or cast to long or curl_off_t: a plain int
    // could be misread.
    const CURLcode rc = curl_easy_setopt(h, option, value);
    if (rc != CURLE_OK) throw ENetError(std::string("HTTP client option rejected: ") + curl_easy_strerror(rc));
}

void CheckFilesReadable(const MultipartForm& form)
{
    // Opening each file before the call starts gives an error that names the path, and nothing has
    // been sent by then. Text fields and in-memory files are skipped.
    for (const auto& part : form.Parts()) {
        if (!part.isFile || part.filePath.empty()) continue;
        std::ifstream in(part.filePath, std::ios::binary);
        if (!in) throw ENetError("Cannot read file for upload: " + part.filePath, NetErrorKind::LocalFile);
    }
}

// One call on one curl handle, set up step by step; the handle, header list and form parts
// live until the call is done.
class Transfer {
public:
    Transfer(Response& response, size_t maxResponseBytes)
        : easy_(curl_easy_init()), response_(response), sink_{&response, maxResponseBytes}
    {
        if (!easy_) throw ENetError("HTTP client could not be created");
    }

    void SetAddressAndLimits(const Request& request)
    {
        // curl stores the addresses of errorBuffer_, sink_ and response_ rather than copies, so
        // this object must not move once these options are set.
        SetOpt(h(), CURLOPT_ERRORBUFFER, errorBuffer_);
        SetOpt(h(), CURLOPT_URL, request.url.c_str());
        SetOpt(h(), CURLOPT_PROTOCOLS_STR, "http,https");
        SetOpt(h(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        SetOpt(h(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        SetOpt(h(), CURLOPT_NOSIGNAL, 1L);
        // To curl a timeout of 0 means no limit at all, so zero and negative values are replaced
        // by the default before they get there.
        SetOpt(h(), CURLOPT_TIMEOUT_MS, request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs);
        SetOpt(h(), CURLOPT_CONNECTTIMEOUT_MS,
               request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kDefaultConnectTimeoutMs);
        SetOpt(h(), CURLOPT_FOLLOWLOCATION, 0L); // followed by Send, within the origin only
        // The first option both announces the encodings and makes curl unpack the answer. The
        // second leaves the body packed even when the caller's own headers asked for compression.
        if (request.decodeContent) SetOpt(h(), CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        else SetOpt(h(), CURLOPT_HTTP_CONTENT_DECODING, 0L);
        SetOpt(h(), CURLOPT_WRITEFUNCTION, OnBody);
        SetOpt(h(), CURLOPT_WRITEDATA, &sink_);
        SetOpt(h(), CURLOPT_HEADERFUNCTION, OnHeader);
        SetOpt(h(), CURLOPT_HEADERDATA, &response_);
    }

    // Verification is never switched off. Certificates and keys given as text are copied by curl.
    void SetTls(const TlsSettings& tls)
    {
        // The first option checks the certificate chain, the second that the certificate was
        // issued for the host being called; 2 is the value that demands a match.
        SetOpt(h(), CURLOPT_SSL_VERIFYPEER, 1L);
        SetOpt(h(), CURLOPT_SSL_VERIFYHOST, 2L);
        if (!tls.caBundle.empty()) SetOpt(h(), CURLOPT_CAINFO, tls.caBundle.c_str());
        curl_blob certBlob{const_cast<char*>(tls.clientCertPem.data()), tls.clientCertPem.size(), CURL_BLOB_COPY};
        curl_blob keyBlob{const_cast<char*>(tls.clientKeyPem.data()), tls.clientKeyPem.size(), CURL_BLOB_COPY};
        // PEM text wins over a file path when both are set. Certificate and key are chosen
        // separately, so one may come from memory and the other from disk.
        if (!tls.clientCertPem.empty()) SetOpt(h(), CURLOPT_SSLCERT_BLOB, &certBlob);
        else if (!tls.clientCert.empty()) SetOpt(h(), CURLOPT_SSLCERT, tls.clientCert.c_str());
        if (!tls.clientCertPem.empty() || !tls.clientCert.empty()) SetOpt(h(), CURLOPT_SSLCERTTYPE, "PEM");
        if (!tls.clientKeyPem.empty()) SetOpt(h(), CURLOPT_SSLKEY_BLOB, &keyBlob);
        else if (!tls.clientKey.empty()) SetOpt(h(), CURLOPT_SSLKEY, tls.clientKey.c_str());
        if (!tls.clientKeyPem.empty() || !tls.clientKey.empty()) SetOpt(h(), CURLOPT_SSLKEYTYPE, "PEM");
        if (!tls.keyPassword.empty()) SetOpt(h(), CURLOPT_KEYPASSWD, tls.keyPassword.c_str());
    }

    // Only the proxy configured here; an empty string keeps curl from reading the environment.
    void SetProxy(const ProxySettings& proxy)
    {
        SetOpt(h(), CURLOPT_PROXY, proxy.host.c_str());
        if (proxy.host.empty()) return;
        if (proxy.port > 0) SetOpt(h(), CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
        // A password without a user name is ignored.
        if (!proxy.user.empty()) {
            SetOpt(h(), CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            SetOpt(h(), CURLOPT_PROXYUSERNAME, proxy.user.c_str());
            SetOpt(h(), CURLOPT_PROXYPASSWORD, proxy.password.c_str());
        }
    }

    // Header lines; "Expect:" stops curl waiting for a 100-continue on larger bodies.
    void SetHeaders(const Headers& headers)
    {
        for (const auto& [name, value] : headers.Lines()) {
            // A line break in a name or value would smuggle extra header lines into the request.
            if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos)
                throw ENetError("Invalid HTTP header: " + name);
            // curl reads "Name:" with nothing behind it as an order to drop that header; "Name;"
            // is its way to send one with an empty value.
            AppendHeader(value.empty() ? name + ";" : name + ": " + value);
        }
        if (!headers.Has("Expect")) AppendHeader("Expect:");
        // curl keeps the pointer and does not copy the list, so headerList_ has to live until the
        // last Perform.
        SetOpt(h(), CURLOPT_HTTPHEADER, headerList_.get());
    }

    // The method and what it sends: a multipart form, nothing, or the body as given.
    void SetBody(const std::string& method, const Request& request)
    {
        // The order of the branches matters. A form wins over body, a GET that has a body falls
        // through to the last branch, and HEAD needs NOBODY because merely renaming the method
        // would leave curl waiting for a body.
        if (request.form) {
            SetForm(*request.form);
            if (method != "POST") SetOpt(h(), CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (method == "GET" && request.body.empty()) {
            SetOpt(h(), CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            SetOpt(h(), CURLOPT_NOBODY, 1L);
        } else {
            // The explicit size lets the body contain null bytes. POSTFIELDS keeps just the
            // pointer, so the Request must stay unchanged until the transfer ends.
            SetOpt(h(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            SetOpt(h(), CURLOPT_POSTFIELDS, request.body.data());
            // Replaces only the word in the request line; curl still sends the body the way it
            // does for a POST.
            if (method != "POST") SetOpt(h(), CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }

    // Runs the call; a failure names the method and the address without its secrets.
    void Perform(const std::string& method, const std::string& url)
    {
        const CURLcode rc = curl_easy_perform(h());
        // Tested before rc, since the stop in OnBody also makes rc an error, with a message that
        // would not mention the limit.
        if (sink_.exceeded)
            throw ENetError(method + " " + SafeUrl(url) + " failed: the answer is larger than " +
                            std::to_string(sink_.limit) + " bytes");
        if (rc != CURLE_OK) {
            // curl does not fill the buffer for every failure; the general text for the code
            // stands in when it is empty.
            const std::string detail = errorBuffer_[0] ? std::string(errorBuffer_) : curl_easy_strerror(rc);
            throw ENetError(method + " " + SafeUrl(url) + " failed: " + detail, KindOf(rc));
        }
        // curl writes a long here, so the int field cannot be passed directly.
        long code = 0;
        curl_easy_getinfo(h(), CURLINFO_RESPONSE_CODE, &code);
        response_.statusCode = static_cast<int>(code);
        char* effective = nullptr;
        if (curl_easy_getinfo(h(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response_.effectiveUrl = effective;
    }

    // Where a redirect answer points (absolute), empty when the answer is no redirect.
    std::string RedirectTarget() const
    {
        const int code = response_.statusCode;
        if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308) return {};
        char* target = nullptr;
        if (curl_easy_getinfo(h(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) return {};
        return target;
    }

    // The next hop of a redirect: its address, and GET in place of the method where the status asks it.
    void Redirect(const std::string& url, bool toGet)
    {
        SetOpt(h(), CURLOPT_URL, url.c_str());
        if (toGet) {
            // A method name set by SetBody stays on the handle, so after a PUT the next hop would
            // still say PUT if it were not cleared.
            SetOpt(h(), CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
            SetOpt(h(), CURLOPT_HTTPGET, 1L);
        }
        // Assigned in place because curl and sink_ point at this object. Without the reset the
        // next body would be appended to the redirect's body and count towards the same limit.
        response_ = Response();
    }

private:
    CURL* h() const { return easy_.get(); }

    void AppendHeader(const std::string& line)
    {
        // On failure curl returns null and leaves the old list alone, so headerList_ still owns
        // and frees it. On success, a reset without the release would free the very list just
        // extended.
        curl_slist* next = curl_slist_append(headerList_.get(), line.c_str());
        if (!next) throw ENetError("Out of memory building HTTP headers");
        (void)headerList_.release(); // the list grew in place: the same head, one more line
        headerList_.reset(next);
    }

    void SetForm(const MultipartForm& form)
    {
        CheckFilesReadable(form);
        mime_.reset(curl_mime_init(h()));
        for (const auto& part : form.Parts()) {
            curl_mimepart* mp = curl_mime_addpart(mime_.get());
            curl_mime_name(mp, part.name.c_str());
            if (!part.isFile) {
                // The data is copied and its length is explicit, so null bytes in an in-memory
                // part survive.
                curl_mime_data(mp, part.value.data(), part.value.size());
                continue;
            }
            if (!part.filePath.empty()) {
                if (curl_mime_filedata(mp, part.filePath.c_str()) != CURLE_OK)
                    throw ENetError("Cannot read file for upload: " + part.filePath, NetErrorKind::LocalFile);
            } else {
                curl_mime_data(mp, part.value.data(), part.value.size());
            }
            // Must follow curl_mime_filedata, which sets a file name of its own from the path.
            curl_mime_filename(mp, part.fileName.c_str());
            curl_mime_type(mp, part.contentType.c_str());
        }
        SetOpt(h(), CURLOPT_MIMEPOST, mime_.get());
    }

    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::unique_ptr<curl_slist, SlistDeleter> headerList_;
    std::unique_ptr<curl_mime, MimeDeleter> mime_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    Response& response_;
    BodySink sink_;
};

} // namespace

Response Send(const Request& request)
{
    GlobalInit();
    if (request.url.empty()) throw ENetError("HTTP request without an address");
    const std::string method = request.method.empty() ? std::string("GET") : request.method;
    // The method goes into the request line as it is, where a blank or line break would change the
    // line's structure.
    if (method.find_first_of(" \t\r\n") != std::string::npos) throw ENetError("Invalid HTTP method: " + method);

    Response response;
    Transfer transfer(response, request.maxResponseBytes);
    transfer.SetAddressAndLimits(request);
    transfer.SetTls(request.tls);
    transfer.SetProxy(request.proxy);
    transfer.SetHeaders(request.headers);
    transfer.SetBody(method, request);
    std::string url = request.url;
    std::string current = method;
    for (int hops = 0;; ++hops) {
        transfer.Perform(current, url);
        const std::string target = request.followRedirects ? transfer.RedirectTarget() : std::string();
        // A redirect status without a usable Location also ends here and is returned like any
        // other answer.
        if (target.empty()) return response;
        // hops counts the redirects already followed: with maxRedirects 10, ten are followed and
        // the eleventh raises. With 0 the first one raises.
        if (hops >= request.maxRedirects)
            throw ENetError(current + " " + SafeUrl(request.url) + " failed: more than " +
                            std::to_string(request.maxRedirects) + " redirects");
        // Each hop is compared with the one before it, so the whole chain stays in the first
        // origin. A step from http to https on the same host is refused as well, because scheme
        // and port differ.
        if (!SameOrigin(url, target))
            throw ENetError(current + " " + SafeUrl(url) + " failed: the server redirects to " + SafeUrl(target) +
                                ", outside the origin of the request, which is refused",
                            NetErrorKind::Redirect);
        // 303 asks for a GET; 301 and 302 turn a POST into a GET, as browsers do; 307 and 308 keep both.
        const int code = response.statusCode;
        // A PUT answered with 303 goes on as GET, but with 301 it stays a PUT and sends its body
        // again. HEAD is never turned into GET.
        const bool toGet = (code == 303 && current != "HEAD") || ((code == 301 || code == 302) && current == "POST");
        if (toGet) current = "GET";
        url = target;
        transfer.Redirect(url, toGet);
    }
}

Response Get(const std::string& url, const Headers& headers)
{
    Request r;
    r.url = url;
    r.headers = headers;
    return Send(r);
}

namespace {
// Adds no Content-Type: unless headers has one, curl labels the body
// application/x-www-form-urlencoded, so callers sending JSON or XML must set it.
Response SendWithBody(const char* method, const std::string& url, const std::string& body, const Headers& headers)
{
    Request r;
    r.method = method;
    r.url = url;
    r.body = body;
    r.headers = headers;
    return Send(r);
}
} // namespace

Response Post(const std::string& url, const std::string& body, const Headers& headers)
{
    return SendWithBody("POST", url, body, headers);
}

Response Put(const std::string& url, const std::string& body, const Headers& headers)
{
    return SendWithBody("PUT", url, body, headers);
}

} // namespace net
