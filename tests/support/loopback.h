#pragma once
// Test support shared by every folder's tests: an HTTP or HTTPS server on loopback, run on
// its own thread, and a certificate authority made by the test for the HTTPS ones.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace stubs {

// A certificate authority and a server certificate it signed for 127.0.0.1 and localhost,
// written as PEM files into a folder of their own, removed with the object.
class TestCa {
public:
    TestCa();
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    std::string CaFile() const { return (dir_ / "ca.pem").string(); }
    std::string CertFile() const { return (dir_ / "server.pem").string(); }
    std::string KeyFile() const { return (dir_ / "server.key").string(); }

private:
    std::filesystem::path dir_;
};

// An httplib server on a free loopback port. Routes are added before Start.
class LoopbackServer {
public:
    LoopbackServer();                          // plain http
    explicit LoopbackServer(const TestCa& ca); // https with the CA's server certificate
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() { return *server_; }
    void Start();
    void Stop();
    bool Https() const { return https_; }
    int Port() const { return port_; }
    // scheme://127.0.0.1:port + path
    std::string Url(const std::string& path = {}) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    bool https_ = false;
    int port_ = 0;
};

// A loopback address where nothing listens (a port that was free a moment ago).
std::string UnreachableUrl(const std::string& path = {});

} // namespace stubs
