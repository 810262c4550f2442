/*
 * Serves HTTPS from a background thread, so tests can drive real sockets, TLS and client
 * certificates. The handler records a request, offers it to the test's hook, then tries the token,
 * certificate, location and charge resources, ending in a 404. Charges and counters last as long
 * as the object, so a charge that was PUT can be read and patched later. The handler locks the
 * state it shares with the test thread; use the direct charge accessors only while no request is
 * running.
 */
#pragma once
// A PIX payment-service provider on loopback HTTPS: token, location, charge and certificate
// resources of bank 341's API, in memory. It records every request and the client
// certificate presented with it.
#include "pix_certs.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace pixtest {

struct Recorded {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query as sent
    httplib::Headers headers;
    std::string body;
    std::string clientCN; // empty: no client certificate presented

    // Letter case doesn't matter, because httplib compares header names without it.
    std::string Header(const std::string& name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class StubPsp {
public:
    // Only a reference to pki is kept, so it must outlive the stub.
    explicit StubPsp(const Pki& pki) : pki_(pki)
    {
        server_ = std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) {
            SSL_CTX_use_certificate(&ctx, pki_.server.get());
            SSL_CTX_use_PrivateKey(&ctx, pki_.serverKey.get());
            X509_STORE* store = X509_STORE_new();
            X509_STORE_add_cert(store, pki_.ca.get());
            // The context takes over the store, so it isn't freed here. A presented client
            // certificate is checked against this CA, and one that fails ends the handshake.
            SSL_CTX_set_cert_store(&ctx, store);
            // Ask for a client certificate without requiring one, so the stub can report it.
            SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER, nullptr);
            return true;
        });
        // One request per connection means a new handshake each time, so a recorded certificate
        // belongs to that very request.
        server_->set_keep_alive_max_count(1);
        server_->Get(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
        server_->Post(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
        server_->Put(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
        server_->Patch(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
        // Binding before the thread starts makes the system-chosen port known by the time Host is
        // called.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop makes the listening call return; joining first would wait forever.
    ~StubPsp()
    {
        server_->stop();
        thread_.join();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    // Answers a request before the built-in resources when it returns true.
    std::function<bool(const httplib::Request&, httplib::Response&)> Override;
    // Changes the status only: with tokenBody empty, a token is still sent in the body.
    int tokenStatus = 200;
    std::string tokenBody; // empty: a fresh token valid for 300 seconds

    // Returns a copy, so the caller can walk it while the server records more.
    std::vector<Recorded> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void ClearRequests()
    {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }
    // A charge kept by the stub, as JSON.
    nlohmann::json& Charge(const std::string& kind, const std::string& txid) { return charges_[kind + "/" + txid]; }
    // Looks without inserting, whereas Charge creates a null entry for an unknown txid, which
    // would then count as existing.
    bool HasCharge(const std::string& kind, const std::string& txid) const
    {
        return charges_.count(kind + "/" + txid) != 0;
    }

private:
    static std::string PeerCN(const httplib::Request& q)
    {
        if (!q.ssl) return {};
        X509* peer = SSL_get1_peer_certificate(const_cast<SSL*>(q.ssl));
        if (!peer) return {};
        // Zero-filled, so a subject without a common name gives an empty string.
        char cn[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, cn, sizeof cn);
        X509_free(peer);
        return cn;
    }

    void Json(httplib::Response& r, int status, const nlohmann::json& j)
    {
        r.status = status;
        r.set_content(j.dump(), "application/json");
    }

    void Handle(const httplib::Request& q, httplib::Response& r)
    {
        Recorded rec{q.method, q.path, q.target, q.headers, q.body, PeerCN(q)};
        {
            // The lock ends before the hook runs, so a hook can call Requests without deadlocking
            // on this non-recursive mutex.
            std::lock_guard lock(mutex_);
            requests_.push_back(rec);
        }
        if (Override && Override(q, r)) return;
        const std::string& p = q.path;
        if (p == "/api/jwt" || p == "/as/token.oauth2") {
            r.status = tokenStatus;
            std::lock_guard lock(mutex_);
            r.set_content(
                tokenBody.empty()
                    ? nlohmann::json{{"access_token", "tok-" + std::to_string(++tokens_)}, {"expires_in", 300}}.dump()
                    : tokenBody,
                "application/json");
            return;
        }
        if (p.find("/seguranca/v1/certificado/") != std::string::npos) {
            r.status = 200;
            r.set_content("-----BEGIN CERTIFICATE-----\nSTUB\n-----END CERTIFICATE-----\n", "text/plain");
            return;
        }
        for (const char* base : {"/sandboxapi/pix_recebimentos_ext_v2/v2", "/pix_recebimentos/v2"}) {
            const std::string b = base;
            if (p.rfind(b, 0) != 0) continue;
            const std::string rest = p.substr(b.size());
            std::lock_guard lock(mutex_);
            if (rest == "/loc" && q.method == "POST") {
                // Locations and charges draw from the same counter, so their ids never coincide.
                const int id = ++locs_;
                Json(r, 201,
                     {{"id", id},
                      {"location", "pix.example.com/qr/v2/loc" + std::to_string(id)},
                      {"tipoCob", "cob"},
                      {"criacao", "2024-05-10T12:00:00.000Z"}});
                return;
            }
            // The id is echoed without checking that it was created; it must be numeric for stoi.
            if (rest.rfind("/loc/", 0) == 0 && q.method == "GET") {
                const std::string id = rest.substr(5);
                Json(r, 200,
                     {{"id", std::stoi(id)}, {"location", "pix.example.com/qr/v2/loc" + id}, {"tipoCob", "cob"}});
                return;
            }
            for (const std::string kind : {"cob", "cobv"}) {
                // The closing slash keeps "cob" from matching "/cobv/abc". For "/cob/abc" the txid
                // is "abc" and the key "cob/abc".
                const std::string prefix = "/" + kind + "/";
                if (rest.rfind(prefix, 0) != 0) continue;
                const std::string txid = rest.substr(prefix.size());
                const std::string key = kind + "/" + txid;
                // A second PUT for the same txid replaces the charge and starts again at revision
                // 0.
                if (q.method == "PUT") {
                    nlohmann::json j = nlohmann::json::parse(q.body);
                    const int id = ++locs_;
                    j["txid"] = txid;
                    j["status"] = "ATIVA";
                    j["revisao"] = 0;
                    j["loc"] = {
                        {"id", id}, {"location", "pix.example.com/qr/v2/cob" + std::to_string(id)}, {"tipoCob", kind}};
                    j["location"] = j["loc"]["location"];
                    charges_[key] = j;
                    Json(r, 201, j);
                    return;
                }
                if (!charges_.count(key)) {
                    Json(r, 404, {{"title", "Cobrança não encontrada"}, {"status", 404}, {"detail", "txid " + txid}});
                    return;
                }
                nlohmann::json& j = charges_[key];
                if (q.method == "PATCH") {
                    const nlohmann::json patch = nlohmann::json::parse(q.body);
                    // Only top-level fields are merged: a nested object in the patch replaces the
                    // old one whole. The revision then rises by one, so the first patch gives 1.
                    for (auto& [k, v] : patch.items()) j[k] = v;
                    j["revisao"] = j["revisao"].get<int>() + 1;
                }
                Json(r, 200, j);
                return;
            }
        }
        Json(r, 404, {{"title", "Not Found"}, {"status", 404}, {"detail", p}});
    }

    const Pki& pki_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Recorded> requests_;
    std::map<std::string, nlohmann::json> charges_;
    int tokens_ = 0;
    int locs_ = 0;
};

} // namespace pixtest
