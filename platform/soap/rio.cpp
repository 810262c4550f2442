/*
 * Carries SOAP calls over HTTP and turns answers into results or exceptions. A Call holds the
 * arguments of one operation and passes them to THTTPRIO::Invoke, which fetches the interface's
 * registration, builds the envelope, finds the address, posts through THTTPReqResp and parses the
 * reply. The interface must already be registered. The address is URL when set, otherwise one read
 * from the WSDL and then kept for later calls.
 */
#include "soap/rio.h"

#include "rtl/strings.h"

#include <algorithm>
#include <chrono>

namespace soap {

namespace {

// The charset parameter of a Content-Type header ("text/xml; charset=ISO-8859-1").
std::string charsetOf(const std::string& contentType)
{
    // The search ignores case, but the value is cut from the original text at the same position.
    // For text/xml; Charset="UTF-8"; a=b the result is UTF-8, without quotes or the next
    // parameter.
    const std::string lower = rtl::LowerCase(contentType);
    const size_t p = lower.find("charset=");
    if (p == std::string::npos) return {};
    std::string v = contentType.substr(p + 8);
    v = v.substr(0, v.find(';'));
    v = rtl::Trim(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

std::string statusLine(const net::Response& r)
{
    return "HTTP/1.1 " + std::to_string(r.statusCode) + (r.statusText.empty() ? "" : " " + r.statusText);
}

} // namespace

// Settings common to posting a call and fetching a WSDL, so both obey the same time-outs, proxy,
// TLS options and size limit.
net::Request THTTPReqResp::request(const std::string& url) const
{
    net::Request r;
    r.url = url;
    r.timeoutMs = Timeout;
    r.connectTimeoutMs = ConnectTimeout;
    r.proxy = Proxy;
    r.tls = Tls;
    r.maxResponseBytes = MaxResponseBytes;
    return r;
}

net::Response THTTPReqResp::Execute(const std::string& url, const std::string& body, const std::string& contentType,
                                    const std::string& soapAction) const
{
    net::Request r = request(url);
    r.method = "POST";
    r.body = body;
    r.headers.Set("Content-Type", contentType);
    // The action is sent in double quotes; with an empty one the header is left out altogether.
    if (!soapAction.empty()) r.headers.Set("SOAPAction", "\"" + soapAction + "\"");
    try {
        return net::Send(r);
    } catch (const net::ENetError& e) {
        // Status 0 tells callers that the transfer itself failed. HTTP error statuses are not
        // examined here but by Invoke and Endpoint.
        throw ESOAPHTTPException(e.what(), 0, "");
    }
}

net::Response THTTPReqResp::Get(const std::string& url) const
{
    try {
        return net::Send(request(url));
    } catch (const net::ENetError& e) {
        throw ESOAPHTTPException(e.what(), 0, "");
    }
}

std::string THTTPRIO::Endpoint()
{
    if (!URL.empty()) return URL;
    // Set only after a successful lookup, so a failed one is tried again on the next call.
    if (!wsdlEndpoint_.empty()) return wsdlEndpoint_;
    if (WSDLLocation.empty()) throw ESOAPError("No address to call: neither URL nor WSDLLocation is set");
    const net::Response r = HTTPWebNode.Get(WSDLLocation);
    if (r.statusCode < 200 || r.statusCode > 299) throw ESOAPHTTPException(statusLine(r), r.statusCode, r.statusText);
    const XmlTokens t = XmlTokens::Parse(r.body, charsetOf(r.headers.Get("Content-Type")), Limits);
    static const std::string wsdl = "http://schemas.xmlsoap.org/wsdl/";
    auto attribute = [&](uint32_t i, const char* name) { return t.attribute(i, name); };
    for (uint32_t i = 0; i < t.tokens().size(); ++i) {
        if (t[i].type != XmlTokens::Start || t.name(i) != "service" || t.nsOf(i) != wsdl) continue;
        // An empty Service or Port accepts any name, so the first port with a non-empty address
        // location wins. A port without one is passed over.
        if (!Service.empty() && attribute(i, "name") != Service) continue;
        for (uint32_t port = t.firstChild(i); port < t[i].end; port = t.nextSibling(port, i)) {
            if (t.name(port) != "port" || (!Port.empty() && attribute(port, "name") != Port)) continue;
            for (uint32_t a = t.firstChild(port); a < t[port].end; a = t.nextSibling(a, port))
                if (t.name(a) == "address" && !attribute(a, "location").empty())
                    return wsdlEndpoint_ = attribute(a, "location");
        }
    }
    throw ESOAPError("The WSDL at " + WSDLLocation + " has no address for service " + Service + ", port " + Port);
}

CallResult THTTPRIO::Invoke(const InterfaceInfo& intf, int methodIndex, std::span<const InValue> args)
{
    const InterfaceEntry& entry = InvRegistry().Entry(intf);
    const MethodInfo& method = intf.methods[size_t(methodIndex)];
    // Built before Endpoint(), so an error in building the request surfaces before any network
    // traffic.
    const std::string body = BuildRequest(entry, method, args);
    const std::string url = Endpoint();
    // The call's time-out bounds reading the answer as well as the transfer.
    const long timeout = HTTPWebNode.Timeout > 0 ? HTTPWebNode.Timeout : net::kDefaultTimeoutMs;
    // Works on a copy, leaving Limits unchanged. The deadline is fixed before the transfer starts:
    // with a time-out of 30000 ms, a transfer of 20 s leaves 10 s for parsing. An earlier deadline
    // in Limits still holds.
    XmlLimits limits = Limits;
    limits.deadline = std::min(limits.deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout));
    const net::Response r = HTTPWebNode.Execute(url, body, RequestContentType(entry), entry.SOAPAction(method));
    const std::string charset = charsetOf(r.headers.Get("Content-Type"));
    try {
        if (r.statusCode >= 200 && r.statusCode <= 299) return ParseResponse(r.body, charset, entry, method, limits);
        // An error status: a SOAP fault in the body is the service's answer; anything else is
        // reported with the status line.
        try {
            // Parsed only for the exception it may throw; a normal result under an error status is
            // discarded.
            ParseResponse(r.body, charset, entry, method, limits);
        } catch (const ERemotableException&) {
            throw;
        } catch (const EReadTimeout&) {
            // Goes on to the outer handler, which reports it as a time-out instead of the HTTP
            // status. Handlers are tried in order, so both rethrows must stand before ESOAPError.
            throw;
        } catch (const ESOAPError&) {}
    } catch (const EReadTimeout&) {
        throw ESOAPHTTPException("The answer from " + net::SafeUrl(url) +
                                     " could not be read within the call's time-out of " + std::to_string(timeout) +
                                     " ms",
                                 0, "");
    }
    throw ESOAPHTTPException(statusLine(r), r.statusCode, r.statusText);
}

// Makes one argument slot per declared parameter. methodIndex must be a valid position in
// intf.methods.
Call::Call(THTTPRIO& rio, const InterfaceInfo& intf, int methodIndex)
    : rio_(rio), intf_(intf), method_(methodIndex), args_(intf.methods[size_t(methodIndex)].params.size())
{}

// If the call throws, result_ keeps its earlier value.
void Call::Invoke() { result_ = rio_.Invoke(intf_, method_, args_); }

} // namespace soap
