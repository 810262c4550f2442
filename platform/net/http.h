#pragma once
#include "net/errors.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Header lines in the order given; names are matched without regard to case.
class Headers {
public:
    void Add(const std::string& name, const std::string& value);
    // Replaces every line of that name with one.
    void Set(const std::string& name, const std::string& value);
    bool Has(const std::string& name) const;
    // Value of the first line of that name, empty when there is none.
    std::string Get(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

// A multipart/form-data body: text fields and files, in the order added.
class MultipartForm {
public:
    struct Part {
        std::string name;
        std::string value;       // text field value, or the file's bytes when given in memory
        std::string filePath;    // file read when the request is sent (empty for in-memory parts)
        std::string fileName;    // name announced to the server
        std::string contentType; // files only
        bool isFile = false;
    };

    void AddField(const std::string& name, const std::string& value);
    // A file from disk; the MIME type defaults to the one for its extension.
    void AddFile(const std::string& name, const std::string& filePath, const std::string& contentType = {});
    // A file whose bytes are already in memory.
    void AddFileData(const std::string& name, const std::string& fileName, const std::string& bytes,
                     const std::string& contentType = {});
    const std::vector<Part>& Parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

struct ProxySettings {
    std::string host; // empty: no proxy (the environment's proxy variables are not used either)
    int port = 0;
    std::string user;
    std::string password;
};

struct TlsSettings {
    std::string caBundle;      // CA file for verifying the server; empty: the system's store
    std::string clientCert;    // PEM certificate file for mutual TLS
    std::string clientKey;     // PEM private key file
    std::string clientCertPem; // or the PEM certificate itself
    std::string clientKeyPem;  // or the PEM key itself
    std::string keyPassword;
};

constexpr long kDefaultTimeoutMs = 60000;
constexpr long kDefaultConnectTimeoutMs = 15000;

struct Request {
    std::string method = "GET";
    std::string url;
    Headers headers;
    std::string body;                   // text or bytes; ignored when a form is given
    std::optional<MultipartForm> form;  // sent as multipart/form-data
    long timeoutMs = kDefaultTimeoutMs; // whole call; zero or less means the default, never unbounded
    long connectTimeoutMs = kDefaultConnectTimeoutMs;
    ProxySettings proxy;
    TlsSettings tls;
    // Redirects are followed only within the request's origin (scheme, host and port), so a
    // body or header never goes on in clear or to another server; any other raises ENetError.
    bool followRedirects = true;
    int maxRedirects = 10;
    // Off: no Accept-Encoding of our own and the body comes back as the server sent it,
    // for callers that negotiate and decode compression themselves.
    bool decodeContent = true;
    size_t maxResponseBytes = 0; // a larger (decoded) answer body stops the call with an error; 0: no limit
};

struct Response {
    int statusCode = 0;
    std::string statusText; // reason phrase as the server sent it
    Headers headers;        // of the final answer when redirects were followed
    std::string body;       // decoded when the server compressed it (and decodeContent is on)
    std::string effectiveUrl;
};

// An address for messages: no user info, query or fragment, since those may carry secrets.
std::string SafeUrl(const std::string& url);

// Performs one synchronous HTTP/1.1 call. Server certificates are always verified.
// Raises ENetError when no answer could be read; an error status is still a Response.
Response Send(const Request& request);

Response Get(const std::string& url, const Headers& headers = {});
Response Post(const std::string& url, const std::string& body, const Headers& headers = {});
Response Put(const std::string& url, const std::string& body, const Headers& headers = {});

} // namespace net
