/*
 * Queues replies from the test, hands them out in order to HTTP requests, and keeps what each
 * request carried. A test queues its answers first, points the client at the stub's address, and
 * reads the recorded requests after the call; the test thread and the server's threads share both
 * lists under one mutex. The captured body and the expected document are then both brought to one
 * canonical text, so they can be compared as plain strings. For the case of no server at all, a
 * helper finds a port that was just released.
 */
#pragma once
// A SOAP service stand-in on loopback (cpp-httplib) that answers with scripted replies and
// records each request, and an XML comparison that ignores prefixes and layout.
#include "fuzz_seeds.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QXmlStreamReader>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soaptest {

struct Recorded {
    std::string path;
    std::string body;
    std::string soapAction; // "(none)" when the header was absent
    std::string contentType;
};

struct Reply {
    // Tests fill this positionally, as in Reply{200, body, type, 800}, so the order of the fields
    // must stay.
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
    int delayMs = 0;
};

class SoapStub {
public:
    SoapStub()
    {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                // One lock covers recording and taking the reply, so the first request recorded
                // gets the first reply queued. It ends before the delay, so a slow reply does not
                // block Answer or Requests.
                std::lock_guard lock(mutex_);
                requests_.push_back({req.path, req.body,
                                     req.has_header("SOAPAction") ? req.get_header_value("SOAPAction") : "(none)",
                                     req.get_header_value("Content-Type")});
                // With nothing queued the default Reply goes out: status 200 and no body.
                if (!replies_.empty()) {
                    reply = replies_.front();
                    replies_.pop_front();
                }
            }
            if (reply.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            res.status = reply.status;
            if (!reply.body.empty()) res.set_content(reply.body, reply.contentType.c_str());
        };
        // GET and POST draw on the same queue, so fetching a description uses up a reply just as a
        // call does.
        server_.Post(".*", handler);
        server_.Get(".*", handler);
        // Binding before the thread starts makes port_ known by the time Url is called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SoapStub()
    {
        // Stopping ends the listen loop, so the join can finish; the handler uses the mutex and
        // the lists, which must outlive it.
        server_.stop();
        thread_.join();
    }

    void Answer(Reply r)
    {
        fuzzseeds::Keep("soap_resposta", r.body);
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(r));
    }
    void Answer(const std::string& body) { Answer(Reply{200, body}); }
    std::vector<Recorded> Requests()
    {
        std::lock_guard lock(mutex_);
        // A copy made under the lock, so the caller can index it while the server still runs.
        return requests_;
    }
    std::string Url(const std::string& path = "/soap") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::deque<Reply> replies_;
    std::vector<Recorded> requests_;
};

// A loopback port nothing listens on: bound for a moment, then closed.
inline int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system choose a free one; getsockname then reads it
    // back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The document as indented lines of expanded names: "{uri}name attr={uri}value ..." with the
// QName values of xsi:type and SOAP-ENC:arrayType resolved, attributes sorted, namespace
// declarations and whitespace between elements left out.
inline std::string CanonicalXml(const std::string& xml)
{
    static const QString xsi = "http://www.w3.org/2001/XMLSchema-instance";
    static const QString enc = "http://schemas.xmlsoap.org/soap/encoding/";
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    std::vector<std::pair<QString, QString>> scope; // prefix, uri
    // How many declarations each open element added, so that its end tag removes exactly those.
    std::vector<size_t> scopeSizes;
    std::string out, text;
    int depth = 0;
    // Text is gathered over several reader events and written once, at the next tag. It must run
    // before depth changes, or the text would be indented wrongly.
    auto flush = [&] {
        if (!QString::fromStdString(text).trimmed().isEmpty())
            out += std::string(size_t(depth) * 2, ' ') + "\"" + text + "\"\n";
        text.clear();
    };
    auto resolve = [&](const QString& qname) {
        const qsizetype colon = qname.indexOf(':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        QString uri;
        // Searched from the newest entry, so an inner declaration hides an outer one. With t bound
        // to urn:teste, "t:Item[1]" becomes "{urn:teste}Item[1]"; an unknown prefix gives "{}".
        for (auto it = scope.rbegin(); it != scope.rend(); ++it)
            if (it->first == prefix) {
                uri = it->second;
                break;
            }
        return "{" + uri.toStdString() + "}" + qname.mid(colon + 1).toStdString();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            flush();
            // Declarations enter the scope before the attributes are read, since an element may
            // use prefixes it declares itself.
            scopeSizes.push_back(size_t(r.namespaceDeclarations().size()));
            for (const auto& d : r.namespaceDeclarations())
                scope.emplace_back(d.prefix().toString(), d.namespaceUri().toString());
            std::map<std::string, std::string> attrs;
            for (const auto& a : r.attributes()) {
                std::string v = a.value().toString().toStdString();
                if ((a.namespaceUri() == xsi && a.name() == u"type") ||
                    (a.namespaceUri() == enc && a.name() == u"arrayType"))
                    v = resolve(a.value().toString());
                attrs["{" + a.namespaceUri().toString().toStdString() + "}" + a.name().toString().toStdString()] = v;
            }
            out += std::string(size_t(depth) * 2, ' ') + "{" + r.namespaceUri().toString().toStdString() + "}" +
                   r.name().toString().toStdString();
            for (const auto& [k, v] : attrs) out += " " + k + "=" + v;
            out += "\n";
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            --depth;
            scope.resize(scope.size() - scopeSizes.back());
            scopeSizes.pop_back();
            break;
        case QXmlStreamReader::Characters:
            text += r.text().toString().toStdString();
            break;
        default:
            break;
        }
    }
    // The error text repeats the input, so a failed comparison shows the document that could not
    // be read.
    if (r.hasError()) return "XML ERROR: " + r.errorString().toStdString() + "\n" + xml;
    return out;
}

} // namespace soaptest
