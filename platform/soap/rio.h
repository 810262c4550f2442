#pragma once
// Remote invocation over HTTP: the transport (THTTPReqResp on the HTTP layer), the
// invocation object a service interface is bound to (THTTPRIO), and the call helper the
// generated proxies use.
#include "soap/envelope.h"
#include "soap/errors.h"

#include "net/http.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace soap {

// The HTTP side of a call: POST of the envelope with its content type and SOAP action.
// Server certificates are always verified; every call has a time-out.
class THTTPReqResp {
public:
    long ConnectTimeout = net::kDefaultConnectTimeoutMs; // milliseconds
    long Timeout = net::kDefaultTimeoutMs;               // whole call, milliseconds
    net::ProxySettings Proxy;
    net::TlsSettings Tls;
    size_t MaxResponseBytes = XmlLimits().maxBytes;

    // Raises ESOAPHTTPException (status 0) when no answer could be read.
    net::Response Execute(const std::string& url, const std::string& body, const std::string& contentType,
                          const std::string& soapAction) const;
    net::Response Get(const std::string& url) const;

private:
    net::Request request(const std::string& url) const;
};

class THTTPRIO {
public:
    // The endpoint's address. When empty, the address is read once from the WSDL document
    // at WSDLLocation: the SOAP address of port Port of service Service.
    std::string URL;
    std::string WSDLLocation;
    std::string Service;
    std::string Port;
    THTTPReqResp HTTPWebNode;
    XmlLimits Limits;

    // One synchronous call. args: one per parameter of the operation (out ones ignored).
    CallResult Invoke(const InterfaceInfo& intf, int methodIndex, std::span<const InValue> args);
    // The address calls go to (reads the WSDL when it has to).
    std::string Endpoint();

private:
    std::string wsdlEndpoint_;
};

// Moves a value read from an answer into the type the caller asked for.
template <class T>
struct is_unique_ptr : std::false_type {};
template <class T>
struct is_unique_ptr<std::unique_ptr<T>> : std::true_type {};

template <class T>
T Take(Value& v)
{
    if constexpr (std::is_same_v<T, std::string>) {
        auto* s = std::get_if<std::string>(&v.storage());
        return s ? std::move(*s) : std::string();
    } else if constexpr (is_unique_ptr<T>::value) {
        using E = typename T::element_type;
        if constexpr (std::is_same_v<E, TXSDecimal> || std::is_same_v<E, TXSDateTime>) {
            auto* p = std::get_if<T>(&v.storage());
            return p ? std::move(*p) : T();
        } else {
            auto* p = std::get_if<std::unique_ptr<TRemotable>>(&v.storage());
            return p ? T(static_cast<E*>(p->release())) : T();
        }
    } else if constexpr (std::is_base_of_v<ArrayBase, T>) {
        T out;
        if (ArrayBase* a = v.array()) out = std::move(static_cast<T&>(*a));
        return out;
    } else {
        return T(SlotTraits<T>::get(v));
    }
}

// One call of a generated proxy: arguments by parameter index, then the answer.
class Call {
public:
    Call(THTTPRIO& rio, const InterfaceInfo& intf, int methodIndex);
    void Arg(size_t param, InValue v) { args_.at(param) = v; }
    void Invoke();
    template <class T>
    T Result()
    {
        return Take<T>(result_.result);
    }
    // Assigns an in-out or out parameter when the answer carried it.
    template <class T>
    void Out(size_t param, T& target)
    {
        if (auto& v = result_.outs.at(param)) target = Take<T>(*v);
    }

private:
    THTTPRIO& rio_;
    const InterfaceInfo& intf_;
    int method_;
    std::vector<InValue> args_;
    CallResult result_;
};

} // namespace soap
