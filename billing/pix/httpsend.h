#pragma once
#include <memory>
#include <string>
#include <vector>

#include "net/http.h"

namespace pix {

// Overwrites a secret's bytes before the string lets them go.
void Wipe(std::string& s);

// A secret held in memory: wiped when replaced or freed.
class TSecret {
public:
    TSecret() = default;
    TSecret(const TSecret&) = delete;
    TSecret& operator=(const TSecret&) = delete;
    ~TSecret() { Wipe(value_); }
    const std::string& Get() const { return value_; }
    void Set(const std::string& v)
    {
        Wipe(value_);
        value_ = v;
    }

private:
    std::string value_;
};

// TLS credentials of one send. Certificate and private key contents are PEM text (as the
// certificate PSP normalises them); PFX contents are the PKCS#12 bytes.
struct TSSLCredentials {
    std::string PFX;
    std::string PFXFile;
    std::string Certificate;
    std::string CertificateFile;
    std::string PrivateKey;
    std::string PrivateKeyFile;
    std::string KeyPassword;

    TSSLCredentials() = default;
    TSSLCredentials(const TSSLCredentials&) = delete;
    TSSLCredentials& operator=(const TSSLCredentials&) = delete;
    ~TSSLCredentials() { Clear(); }
    void Clear();
    bool Empty() const;
};

class THTTPSend;

// Carries one HTTP exchange of a THTTPSend; tests put a fake in its place.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    // Fills ResultCode, ResultString, ResponseHeaders and OutputStream; false with LastError
    // set when no answer was read. Raises EACBrPixException for unusable TLS credentials.
    virtual bool Execute(THTTPSend& http, const std::string& method, const std::string& url) = 0;
};

// The real transport: one HTTP/1.1 call through the platform's client (server certificate
// and host name always verified), no redirects followed and the body left as it came.
class TCurlTransport : public IHttpTransport {
public:
    bool Execute(THTTPSend& http, const std::string& method, const std::string& url) override;
    // The platform request for a send; credentials are loaded with OpenSSL.
    static net::Request BuildRequest(const THTTPSend& http, const std::string& method, const std::string& url);
};

// Where new PSPs take their transport and the CA file that verifies the PSP's servers;
// the system's store when that is empty.
struct TPixHttpSettings {
    std::shared_ptr<IHttpTransport> Transport;
    std::string CABundle;
};
TPixHttpSettings& PixHttpSettings();

// The largest answer a PSP's client takes unless told otherwise, as sent and decompressed.
constexpr size_t kMaxRespostaPadrao = 64u << 20;

// A small HTTP client: request headers as "Name: value" lines, a body, a MIME type, proxy,
// time-out, a cap on the answer's size and TLS credentials; the last answer.
class THTTPSend {
public:
    explicit THTTPSend(std::shared_ptr<IHttpTransport> transport = nullptr);

    std::vector<std::string> Headers;
    std::string Document; // request body
    std::string MimeType;
    std::string UserName;
    std::string Password;
    std::string ProxyHost;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPass;
    int Timeout = 0; // milliseconds; 0 leaves the transport's own (finite) time-outs
    size_t MaxResponseBytes = kMaxRespostaPadrao; // a larger answer is no answer: LastError says so
    std::string CABundle;
    TSSLCredentials SSL;

    int ResultCode = 0;
    std::string ResultString;
    std::vector<std::string> ResponseHeaders;
    std::string OutputStream; // response body
    std::string LastError;

    // Headers, body, MIME type and the last answer; proxy, time-out and TLS stay.
    void Clear();
    bool HTTPMethod(const std::string& method, const std::string& url);
    IHttpTransport& Transport() { return *transport_; }
    void SetTransport(std::shared_ptr<IHttpTransport> t);

private:
    std::shared_ptr<IHttpTransport> transport_;
};

// Value of the first header line starting with name (any case), trimmed; empty when none.
std::string HeaderValue(const std::vector<std::string>& lines, const std::string& name);

enum class TCompressao { Nenhuma, GZip, ZLib, Zip };
// Kind of compressed data by its first bytes.
TCompressao DetectarCompressao(const std::string& data);
// The data decompressed by its kind (the first entry of a zip archive); raises
// EACBrPixException when the data is damaged or would grow past the limit.
std::string Descompactar(const std::string& data, size_t limite = kMaxRespostaPadrao);

// Resolves a redirect target against the URL it came from (RFC 3986, section 5.2).
std::string ResolverURL(const std::string& base, const std::string& reference);
// "scheme://host:port" in lower case, with the scheme's default port made explicit.
std::string OrigemURL(const std::string& url);

} // namespace pix
