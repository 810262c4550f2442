#include "net/hash.h"
#include "net/http.h"
#include "net/mime.h"
#include "net/url.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A loopback server on a free port, run on its own thread for the test's lifetime.
class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server))
    {}
    ~LoopbackServer() { Stop(); }

    httplib::Server& operator*() { return *server_; }
    httplib::Server* operator->() { return server_.get(); }

    void Start()
    {
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop()
    {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::string Url(const std::string& path, const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Compresses with zlib; gzip framing or the plain zlib stream servers send as "deflate".
std::string Compress(const std::string& data, bool gzip)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

class NetHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = *server_;
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got " + req.get_header_value("X-Token"), "text/plain");
            res.set_header("X-Answer", "42");
        });
        auto echoBody = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("X-Token") + "|" + req.body,
                            "application/json");
        };
        s.Post("/echo", echoBody);
        s.Put("/echo", echoBody);
        s.Get("/denied", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_content("{\"message\":\"no\"}", "application/json");
        });
        s.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            for (const auto& [name, file] : req.files)
                out += name + "=" + file.filename + ";" + file.content_type + ";" + file.content + "\n";
            res.set_content(out, "text/plain");
        });
        s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Compress(std::string(2000, 'a') + "end", true), "text/plain");
            res.set_header("Content-Encoding", "gzip");
        });
        s.Get("/deflate", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Compress(std::string(2000, 'b') + "end", false), "text/plain");
            res.set_header("Content-Encoding", "deflate");
        });
        s.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
        s.Post("/post-old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 302); });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/new",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("moved here", "text/plain"); });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Start();
    }

    void TearDown() override
    {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.Stop();
    }

    LoopbackServer server_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST_F(NetHttp, GetPostPutCarryHeadersAndBodies)
{
    net::Headers h;
    h.Add("X-Token", "abc123");
    const net::Response get = net::Get(server_.Url("/echo"), h);
    EXPECT_EQ(get.statusCode, 200);
    EXPECT_EQ(get.statusText, "OK");
    EXPECT_EQ(get.body, "got abc123");
    EXPECT_EQ(get.headers.Get("x-answer"), "42"); // look-up ignores case
    EXPECT_EQ(get.headers.Get("X-ANSWER"), "42");
    EXPECT_TRUE(get.headers.Has("content-type"));
    EXPECT_EQ(get.headers.Get("X-Missing"), "");

    h.Add("Content-Type", "application/json");
    for (const std::string method : {"POST", "PUT"}) {
        net::Request r;
        r.method = method;
        r.url = server_.Url("/echo");
        r.headers = h;
        r.body = std::string("{\"a\":\"\xC3\xA7\"}");
        const net::Response res = net::Send(r);
        EXPECT_EQ(res.statusCode, 200) << method;
        EXPECT_EQ(res.body, method + "|application/json|abc123|{\"a\":\"\xC3\xA7\"}");
    }
    // Bytes with zeros pass unchanged.
    const std::string bytes("a\0b\0c", 5);
    const std::string posted = net::Post(server_.Url("/echo"), bytes).body;
    ASSERT_GE(posted.size(), 5u);
    EXPECT_EQ(posted.substr(posted.size() - 5), bytes);
    EXPECT_EQ(net::Put(server_.Url("/echo"), bytes, h).body, "PUT|application/json|abc123|" + bytes);
}

TEST_F(NetHttp, ErrorStatusIsAnAnswerWithItsReasonPhrase)
{
    const net::Response res = net::Get(server_.Url("/denied"));
    EXPECT_EQ(res.statusCode, 401);
    EXPECT_EQ(res.statusText, "Unauthorized");
    EXPECT_EQ(res.body, "{\"message\":\"no\"}");

    const net::Response missing = net::Get(server_.Url("/nowhere"));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.statusText, "Not Found");
}

TEST_F(NetHttp, MultipartUploadIsReadBackByTheServer)
{
    const fs::path dir = fs::temp_directory_path() / ("net_upload_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Nota Fiscal.PDF";
    {
        std::ofstream out(file, std::ios::binary);
        out << "%PDF-1.4 fake";
    }
    net::Request r;
    r.method = "POST";
    r.url = server_.Url("/upload");
    r.headers.Add("X-Token", "t");
    net::MultipartForm form;
    form.AddField("idPecuarista", "88");
    form.AddFile("file", file.string());
    form.AddFileData("extra", "notes.txt", "hello");
    r.form = form;
    const net::Response res = net::Send(r);
    fs::remove_all(dir);

    EXPECT_EQ(res.statusCode, 200);
    EXPECT_NE(res.body.find("idPecuarista=;;88\n"), std::string::npos) << res.body;
    EXPECT_NE(res.body.find("file=Nota Fiscal.PDF;application/pdf;%PDF-1.4 fake\n"), std::string::npos) << res.body;
    EXPECT_NE(res.body.find("extra=notes.txt;text/plain;hello\n"), std::string::npos) << res.body;
}

TEST_F(NetHttp, MissingUploadFileRaisesBeforeSending)
{
    net::Request r;
    r.method = "POST";
    r.url = server_.Url("/upload");
    net::MultipartForm form;
    form.AddFile("file", "/nonexistent/dir/x.pdf");
    r.form = form;
    try {
        net::Send(r);
        FAIL() << "no error";
    } catch (const net::ENetError& e) {
        EXPECT_EQ(e.Kind(), net::NetErrorKind::LocalFile);
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/x.pdf"), std::string::npos);
    }
}

TEST_F(NetHttp, CompressedAnswersAreDecoded)
{
    for (const std::string path : {"/gzip", "/deflate"}) {
        const net::Response res = net::Get(server_.Url(path));
        EXPECT_EQ(res.statusCode, 200) << path;
        ASSERT_EQ(res.body.size(), 2003u) << path;
        EXPECT_EQ(res.body.substr(2000), "end") << path;
    }
}

TEST_F(NetHttp, RedirectIsFollowedOrReturned)
{
    const net::Response res = net::Get(server_.Url("/old"));
    EXPECT_EQ(res.statusCode, 200);
    EXPECT_EQ(res.statusText, "OK");
    EXPECT_EQ(res.body, "moved here");
    EXPECT_EQ(res.effectiveUrl, server_.Url("/new"));
    EXPECT_FALSE(res.headers.Has("Location")); // headers are the final answer's

    net::Request r;
    r.url = server_.Url("/old");
    r.followRedirects = false;
    const net::Response raw = net::Send(r);
    EXPECT_EQ(raw.statusCode, 302);
    EXPECT_EQ(raw.statusText, "Found");
    EXPECT_EQ(raw.headers.Get("location"), "/new");

    // A 302 answer to a POST is followed with a GET.
    const net::Response viaGet = net::Post(server_.Url("/post-old"), "x=1");
    EXPECT_EQ(viaGet.statusCode, 200);
    EXPECT_EQ(viaGet.body, "got ");

    net::Request loop;
    loop.url = server_.Url("/loop");
    loop.maxRedirects = 3;
    EXPECT_THROW(net::Send(loop), net::ENetError);
}

TEST(NetRedirect, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    // Another port is another origin: a listener that must never see the request.
    LoopbackServer elsewhere;
    std::vector<std::string> seen;
    std::mutex seenMutex;
    elsewhere->Post(".*", [&](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(seenMutex);
        seen.push_back(req.body);
    });
    elsewhere.Start();
    const std::string away = elsewhere.Url("/soap?token=abc");
    LoopbackServer origin;
    origin->Post(R"(/away(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(away, std::stoi(req.matches[1]));
    });
    origin->Post("/keep", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    origin->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + "|" + req.body, "text/plain");
    });
    int port = 0;
    origin->Get("/renamed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://localhost:" + std::to_string(port) + "/echo");
    });
    origin.Start();
    port = std::stoi(origin.Url("").substr(origin.Url("").rfind(':') + 1));

    for (const int status : {301, 302, 303, 307, 308}) {
        net::Request r;
        r.method = "POST";
        r.url = origin.Url("/away" + std::to_string(status));
        r.body = "password=secret";
        try {
            net::Send(r);
            ADD_FAILURE() << status << ": followed";
        } catch (const net::ENetError& e) {
            EXPECT_EQ(e.Kind(), net::NetErrorKind::Redirect) << e.what();
            EXPECT_EQ(std::string(e.what()), "POST " + r.url + " failed: the server redirects to " +
                                                 elsewhere.Url("/soap") +
                                                 ", outside the origin of the request, which is refused");
        }
    }
    // The same address under another host name is another origin too.
    try {
        net::Get(origin.Url("/renamed"));
        ADD_FAILURE() << "followed to another host name";
    } catch (const net::ENetError& e) {
        EXPECT_EQ(e.Kind(), net::NetErrorKind::Redirect) << e.what();
    }
    // Within the origin a 307 keeps the method and the body.
    EXPECT_EQ(net::Post(origin.Url("/keep"), "x=1").body, "POST|x=1");
    std::lock_guard lock(seenMutex);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NetHttp, TimeOutRaises)
{
    net::Request r;
    r.url = server_.Url("/slow");
    r.timeoutMs = 200;
    try {
        net::Send(r);
        FAIL() << "no error";
    } catch (const net::ENetError& e) {
        EXPECT_EQ(e.Kind(), net::NetErrorKind::Timeout);
        EXPECT_NE(std::string(e.what()).find("GET " + server_.Url("/slow") + " failed: "), std::string::npos)
            << e.what();
    }
}

// One connection answered with a fixed text, for answers cpp-httplib cannot produce.
class RawServer {
public:
    explicit RawServer(std::string answer) : answer_(std::move(answer))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                request_ = request;
            }
            ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~RawServer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Port() const { return port_; }
    std::string ReceivedRequest()
    {
        std::lock_guard lock(mutex_);
        return request_;
    }

private:
    std::mutex mutex_;
    std::string request_;
    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(NetHttpRaw, ReasonPhrasePassesThroughAsSent)
{
    RawServer server("HTTP/1.1 422 Dados  Inv\xC3\xA1lidos\r\nContent-Length: 2\r\nX-Id: 7\r\n"
                     "Connection: close\r\n\r\n{}");
    const net::Response res = net::Get(server.Url());
    EXPECT_EQ(res.statusCode, 422);
    EXPECT_EQ(res.statusText, "Dados  Inv\xC3\xA1lidos");
    EXPECT_EQ(res.headers.Get("x-id"), "7");
    EXPECT_EQ(res.body, "{}");
}

TEST(NetHttpRaw, ProxyReceivesTheCallWithItsCredentials)
{
    RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nvia");
    net::Request r;
    r.url = "http://psp.example.invalid/oauth/token";
    r.proxy.host = "127.0.0.1";
    r.proxy.port = proxy.Port();
    r.proxy.user = "proxyuser";
    r.proxy.password = "proxypass";
    EXPECT_EQ(net::Send(r).body, "via");
    const std::string seen = proxy.ReceivedRequest();
    EXPECT_EQ(seen.rfind("GET http://psp.example.invalid/oauth/token HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("Proxy-Authorization: Basic " + net::Base64Encode("proxyuser:proxypass") + "\r\n"),
              std::string::npos)
        << seen;
}

TEST_F(NetHttp, LineBreaksInHeadersOrMethodAreRefused)
{
    const std::string url = server_.Url("/echo");
    net::Headers injected;
    injected.Add("X-Token", "abc\r\nX-Admin: 1");
    EXPECT_THROW(net::Get(url, injected), net::ENetError);
    net::Headers badName;
    badName.Add("X-Token\r\nX-Admin", "1");
    EXPECT_THROW(net::Get(url, badName), net::ENetError);
    net::Request badMethod;
    badMethod.method = "GET / HTTP/1.0\r\n";
    badMethod.url = url;
    EXPECT_THROW(net::Send(badMethod), net::ENetError);
}

TEST_F(NetHttp, EnvironmentProxyIsNotUsedUnlessConfigured)
{
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    const net::Response res = net::Get(server_.Url("/echo"));
    ::unsetenv("http_proxy");
    EXPECT_EQ(res.statusCode, 200);
}

// A loopback port that was just free and has no listener.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST(NetHttpFailures, FailuresRaiseByKindWithoutTheAddressSecrets)
{
    const std::string loopback = "127.0.0.1:" + std::to_string(FreePort());
    struct Case {
        std::string url;
        net::NetErrorKind kind;
        std::string shown; // what the message names of the address
    } cases[] = {
        {"http://user:s3cret@" + loopback + "/x?token=s3cret", net::NetErrorKind::Connect, "http://" + loopback + "/x"},
        {"http://s3cret@" + loopback + "/a@b#s3cret", net::NetErrorKind::Connect, "http://" + loopback + "/a@b"},
        // Names under .invalid never resolve.
        {"https://user:s3cret@nohost.invalid/x", net::NetErrorKind::Resolve, "https://nohost.invalid/x"},
    };
    for (const Case& c : cases) {
        net::Request r;
        r.url = c.url;
        r.connectTimeoutMs = 10000;
        try {
            net::Send(r);
            ADD_FAILURE() << "no error: " << c.url;
        } catch (const net::ENetError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(e.Kind(), c.kind) << msg;
            EXPECT_EQ(msg.rfind("GET " + c.shown + " failed: ", 0), 0u) << msg;
            EXPECT_EQ(msg.find("s3cret"), std::string::npos) << msg;
            EXPECT_EQ(msg.find("user"), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(net::Get(""), net::ENetError);
    EXPECT_THROW(net::Get("file:///etc/passwd"), net::ENetError); // only http and https
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
struct Pem {
    std::string cert;
    std::string key;
};

std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(len));
    BIO_free(bio);
    return text;
}

// A self-signed certificate for 127.0.0.1; the key encrypted when a password is given.
Pem SelfSigned(const std::string& commonName, const std::string& password = {})
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    Pem pem;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    pem.cert = BioText(bio);
    bio = BIO_new(BIO_s_mem());
    if (password.empty()) PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), password.data(), static_cast<int>(password.size()),
                                      nullptr, nullptr);
    pem.key = BioText(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return pem;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}
#endif

TEST(NetHttps, SelfSignedServerIsRefused)
{
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    GTEST_SKIP() << "cpp-httplib was built without OpenSSL: no loopback HTTPS server";
#else
    const fs::path dir = fs::temp_directory_path() / ("net_tls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Pem server = SelfSigned("127.0.0.1");
    WriteFile(dir / "cert.pem", server.cert);
    WriteFile(dir / "key.pem", server.key);
    LoopbackServer https(std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
    ASSERT_TRUE(https->is_valid());
    https->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    https.Start();

    try {
        net::Get(https.Url("/", "https"));
        ADD_FAILURE() << "an unverified server was accepted";
    } catch (const net::ENetError& e) {
        EXPECT_EQ(e.Kind(), net::NetErrorKind::Tls) << e.what();
    }
    // Trusting that very certificate as the CA lets the call through: verification, not breakage, refused it.
    net::Request r;
    r.url = https.Url("/", "https");
    r.tls.caBundle = (dir / "cert.pem").string();
    EXPECT_EQ(net::Send(r).body, "secret");
    https.Stop();
    fs::remove_all(dir);
#endif
}

TEST(NetHttps, MutualTlsPresentsTheClientCertificate)
{
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    GTEST_SKIP() << "cpp-httplib was built without OpenSSL: no loopback HTTPS server";
#else
    const fs::path dir = fs::temp_directory_path() / ("net_mtls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Pem server = SelfSigned("127.0.0.1");
    const Pem client = SelfSigned("client", "key-pass");
    WriteFile(dir / "server.pem", server.cert);
    WriteFile(dir / "server.key", server.key);
    WriteFile(dir / "client.pem", client.cert);
    WriteFile(dir / "client.key", client.key);
    // The server trusts exactly the client's certificate and refuses callers without one.
    LoopbackServer https(std::make_unique<httplib::SSLServer>(
        (dir / "server.pem").c_str(), (dir / "server.key").c_str(), (dir / "client.pem").c_str()));
    ASSERT_TRUE(https->is_valid());
    https->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    https.Start();

    net::Request r;
    r.url = https.Url("/", "https");
    r.tls.caBundle = (dir / "server.pem").string();
    EXPECT_THROW(net::Send(r), net::ENetError) << "no client certificate";

    r.tls.clientCert = (dir / "client.pem").string();
    r.tls.clientKey = (dir / "client.key").string();
    r.tls.keyPassword = "wrong";
    EXPECT_THROW(net::Send(r), net::ENetError) << "key not readable with that password";

    r.tls.keyPassword = "key-pass";
    EXPECT_EQ(net::Send(r).body, "hello") << "certificate and key from files";

    net::Request inMemory;
    inMemory.url = r.url;
    inMemory.tls.caBundle = r.tls.caBundle;
    inMemory.tls.clientCertPem = client.cert;
    inMemory.tls.clientKeyPem = client.key;
    inMemory.tls.keyPassword = "key-pass";
    EXPECT_EQ(net::Send(inMemory).body, "hello") << "certificate and key held in memory";

    https.Stop();
    fs::remove_all(dir);
#endif
}

TEST(NetMime, TypeByExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.pdf", "application/pdf"},
        {"A.PDF", "application/pdf"},
        {"photo.jpg", "image/jpeg"},
        {"photo.JPEG", "image/jpeg"},
        {"x.png", "image/png"},
        {"x.gif", "image/gif"},
        {"x.txt", "text/plain"},
        {"x.xml", "text/xml"},
        {"x.json", "application/json"},
        {"x.zip", "application/zip"},
        {"x.doc", "application/msword"},
        {"x.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"x.xls", "application/vnd.ms-excel"},
        {"x.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"x.csv", "text/csv"},
        {"/tmp/dir.pdf/noext", "application/octet-stream"},
        {"C:\\dados\\a.b\\arquivo", "application/octet-stream"},
        {"archive.tar.gz", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"trailingdot.", "application/octet-stream"},
    };
    for (const auto& [file, type] : cases) EXPECT_EQ(net::MimeTypeOf(file), type) << file;
}

TEST(NetHash, KnownVectors)
{
    EXPECT_EQ(net::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(net::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(net::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(net::Sha512Hex("abc"), "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(net::Md5Hex(std::string("\0\xff", 2)), net::Md5Hex(std::string_view("\0\xff", 2)));
}

TEST(NetBase64, RoundTripsAndRejectsGarbage)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(net::Base64Encode(plain), coded);
        EXPECT_EQ(net::Base64Decode(coded), plain) << coded;
    }
    EXPECT_EQ(net::Base64Decode("Zm9v\r\nYmFy\n"), "foobar"); // wrapped lines
    EXPECT_EQ(net::Base64Decode("Zm8"), "fo");                // padding may be left out
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg=a", "Zg===", "Zm8=="})
        EXPECT_THROW(net::Base64Decode(bad), rtl::EConvertError) << bad;
}

} // namespace

TEST(NetUrl, PathSegmentsArePercentEncoded)
{
    const std::pair<std::string, std::string> cases[] = {
        {"5120", "5120"},
        {"AZaz09-_~", "AZaz09-_~"},
        {"", ""},
        {"1 2", "1%202"},
        {"a/b?c=d#e&f", "a%2Fb%3Fc%3Dd%23e%26f"},
        {"..", "%2E%2E"},
        {"%41", "%2541"},
        {"\xC3\xA7\r\n", "%C3%A7%0D%0A"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(net::EncodePathSegment(text), encoded) << text;
}
