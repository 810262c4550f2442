/*
 * Stands in for the network behind pix::IHttpTransport, so a test can choose the replies and look
 * at the requests afterwards. Execute copies the request into sent, takes an answer from script,
 * handler or a built-in 404, and writes it back into the THTTPSend object.
 */
#pragma once
// A transport that answers from a script and records what each send carried.
#include "billing/pix/httpsend.h"
#include "fuzz_seeds.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pixtest {

struct FakeAnswer {
    int status = 200;
    std::string body;
    std::vector<std::string> headers; // "Name: value"
    std::string reason = "OK";
    bool fail = false; // no answer at all (connection refused)
};

struct SentRequest {
    std::string method;
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    std::string mime;
    int timeout = 0;
    std::string certificate, certificateFile, privateKey, privateKeyFile, pfx, pfxFile, keyPassword;

    bool HasHeader(const std::string& prefix) const
    {
        for (const auto& h : headers)
            if (h.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string Header(const std::string& prefix) const
    {
        // With the prefix "Accept: ", the header "Accept: text/plain" gives "text/plain". The
        // match is case-sensitive and the first hit wins.
        for (const auto& h : headers)
            if (h.rfind(prefix, 0) == 0) return h.substr(prefix.size());
        return {};
    }
};

class FakeTransport : public pix::IHttpTransport {
public:
    std::deque<FakeAnswer> script;
    // Used when the script is empty; a 404 when not set.
    std::function<FakeAnswer(const SentRequest&)> handler;
    std::vector<SentRequest> sent;

    bool Execute(pix::THTTPSend& http, const std::string& method, const std::string& url) override
    {
        // The values fill SentRequest by position, so its first six members must keep their order.
        SentRequest s{method, url, http.Headers, http.Document, http.MimeType, http.Timeout};
        const auto& ssl = http.SSL;
        s.certificate = ssl.Certificate;
        s.certificateFile = ssl.CertificateFile;
        s.privateKey = ssl.PrivateKey;
        s.privateKeyFile = ssl.PrivateKeyFile;
        s.pfx = ssl.PFX;
        s.pfxFile = ssl.PFXFile;
        s.keyPassword = ssl.KeyPassword;
        // Recorded before the answer is chosen, so a request that then fails is in sent too.
        sent.push_back(s);
        FakeAnswer a;
        if (!script.empty()) {
            a = script.front();
            script.pop_front();
        } else if (handler) a = handler(s);
        else a = {404, "", {}, "Not Found"};
        if (a.fail) {
            // Only this path returns false and leaves the response fields untouched; an HTTP error
            // status still counts as an answer.
            http.LastError = "Connection refused";
            return false;
        }
        fuzzseeds::Keep("pix_resposta", a.body);
        http.ResultCode = a.status;
        http.ResultString = a.reason;
        http.ResponseHeaders = a.headers;
        http.OutputStream = a.body;
        return true;
    }
};

} // namespace pixtest
