#pragma once
// A stand-in for the rural-property monitoring service on loopback, over http or https (with
// a CA made for the test). Authentication checks the credentials it was given and hands out
// its token; every other request must carry that token in "X-Token" and gets the answer the
// test scripted for its method and path. Everything received is recorded.
#include "loopback.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stubs {

class NicePlanetStub {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        // The status line and headers go out, then the connection is closed: a transport failure.
        bool drop = false;
    };
    struct Part {
        std::string name;
        std::string value; // a field's text or a file's bytes
        std::string fileName;
        std::string contentType;
        bool IsFile() const { return !fileName.empty(); }
    };
    struct Received {
        std::string method;
        std::string path;   // after the base path, decoded, e.g. "/pecuarista/novo"
        std::string target; // the request target as sent, still percent-encoded
        std::string body;
        std::string contentType;
        std::optional<std::string> token; // the X-Token header when sent
        std::vector<Part> parts;          // multipart forms, in the order sent
    };

    explicit NicePlanetStub(bool https = false);
    ~NicePlanetStub();
    NicePlanetStub(const NicePlanetStub&) = delete;
    NicePlanetStub& operator=(const NicePlanetStub&) = delete;

    // The integration's address: scheme, host, port and the base path "/api".
    std::string BaseUrl() const { return server_.Url("/api"); }
    bool Https() const { return server_.Https(); }
    // The CA that signed the https certificate (empty over http).
    std::string CaFile() const { return ca_ ? ca_->CaFile() : std::string(); }

    // Credentials the authentication accepts and the token it returns.
    static constexpr const char* kEmail = "integracao@vorda.local";
    static constexpr const char* kSenha = "senha-de-teste-9f2c";
    static constexpr const char* kDominio = "vorda";
    static constexpr const char* kToken = "token-de-teste-51d7e0";

    // The answer to a method and path; replaces an earlier one. Unscripted paths answer 404;
    // scripting "POST /autenticacao" replaces the credential check.
    void On(const std::string& method, const std::string& path, Reply reply);
    void On(const std::string& method, const std::string& path, const std::string& jsonBody);
    void Forget(const std::string& method, const std::string& path);
    // The answer to every other request that carries the token (authentication keeps its check).
    void Otherwise(Reply reply);
    // Back to the state of a new stub: nothing scripted, nothing received.
    void Reset();

    std::vector<Received> Requests() const;
    std::vector<Received> Requests(const std::string& method, const std::string& path) const;
    void ClearRequests();

private:
    void Handle(const std::string& method, const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader* reader);
    Reply Authenticate(const std::string& body) const;

    std::unique_ptr<TestCa> ca_;
    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Reply> replies_;
    std::optional<Reply> otherwise_;
    std::vector<Received> received_;
};

// Points the "SMGEO" integration row (demo data) at the stub, with the stub's credentials,
// through the database component of that name.
void ConfigureIntegration(const std::string& databaseName, const NicePlanetStub& stub);

} // namespace stubs
