#pragma once
#include "rtl/errors.h"

#include <string>

namespace soap {

// Anything the SOAP run time refuses: bad XML, an unknown enumeration name, a value out of
// range, an unregistered type, limits exceeded.
class ESOAPError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// A SOAP fault sent by the service; what() is its fault string.
class ERemotableException : public ESOAPError {
public:
    ERemotableException(const std::string& faultCode, const std::string& faultString, const std::string& faultActor,
                        const std::string& faultDetail)
        : ESOAPError(faultString), FaultCode(faultCode), FaultActor(faultActor), FaultDetail(faultDetail)
    {}
    std::string FaultCode;
    std::string FaultActor;
    // The detail element's content as XML text, empty when the fault has none.
    std::string FaultDetail;
};

// No usable answer over HTTP: no answer at all (StatusCode 0: refused, time-out, TLS, name
// resolution) or an error status without a SOAP fault in its body.
class ESOAPHTTPException : public ESOAPError {
public:
    ESOAPHTTPException(const std::string& message, int statusCode, const std::string& statusText)
        : ESOAPError(message), StatusCode(statusCode), StatusText(statusText)
    {}
    int StatusCode;
    std::string StatusText;
};

} // namespace soap
