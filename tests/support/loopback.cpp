#include "loopback.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace stubs {

namespace {

// These deleters free the OpenSSL objects even when Check throws halfway through the TestCa
// constructor.
struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

void Check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("test CA: ") + what + " failed");
}

// The issuer is passed in because the authority key identifier is derived from the issuer's
// certificate. For the self-signed CA, cert and issuer are the same object. X509_add_ext stores a
// copy, so ext is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Returns a certificate without issuer, extensions or signature. The caller adds these, with the
// signature last.
Cert NewCert(EVP_PKEY* key, const char* commonName, long serial)
{
    Cert cert(X509_new());
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity starts an hour in the past, so a slightly different clock does not see the
    // certificate as not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vorda test"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    Check(bool(out), "writing a PEM file");
}

std::string Pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // data points into memory owned by the BIO, so the text is copied out before BIO_free.
    std::string text(data, size_t(len));
    BIO_free(bio);
    return text;
}

std::string Pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher given, the key is written unencrypted and the server can load it without a
    // password.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    std::string text(data, size_t(len));
    BIO_free(bio);
    return text;
}

std::filesystem::path NewFolder()
{
    static std::atomic<int> counter{0};
    // Process id and counter keep folders apart between parallel test programs and within one:
    // process 1234 gets names ending in 1234_0, then 1234_1. A folder left by an earlier process
    // with the same id is emptied first.
    auto dir = std::filesystem::temp_directory_path() /
               ("vorda_test_ca_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TestCa::TestCa() : dir_(NewFolder())
{
    Key caKey(EVP_EC_gen("P-256"));
    Check(caKey != nullptr, "CA key");
    Cert ca = NewCert(caKey.get(), "Vorda test CA", 1);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's "keyid:always" extension needs this identifier in the CA, so it has
    // to be added before the server certificate is built.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // Signing comes after all the extensions because the signature covers them. X509_sign returns
    // the signature's size, or 0 on failure.
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

    Key serverKey(EVP_EC_gen("P-256"));
    Check(serverKey != nullptr, "server key");
    Cert server = NewCert(serverKey.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients that connect by address compare it with the IP entry here, which matches the host
    // that Url writes.
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

    Write(dir_ / "ca.pem", Pem(ca.get()));
    Write(dir_ / "server.pem", Pem(server.get()));
    Write(dir_ / "server.key", Pem(serverKey.get()));
}

TestCa::~TestCa()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const TestCa& ca)
    : server_(std::make_unique<httplib::SSLServer>(ca.CertFile().c_str(), ca.KeyFile().c_str())), https_(true)
{
    if (!server_->is_valid()) throw std::runtime_error("loopback HTTPS server could not load its certificate");
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Start()
{
    // Binding happens on the calling thread, so port_ is known, and a failure can be thrown to the
    // caller, before the thread starts.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: no free port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the accept loop runs.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::Stop()
{
    // A server never started, or already stopped, has no joinable thread, so calling Stop again
    // from the destructor does nothing.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string UnreachableUrl(const std::string& path)
{
    // Port 0 in the zeroed address lets the system choose a free port, and getsockname reads it
    // back in network byte order. The socket never listens and is closed before the URL is
    // returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

} // namespace stubs
