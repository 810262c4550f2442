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

// A name read from an answer that is none of an enumeration's values (one the service added
// later, for example); Text is the name as it came.
class EUnknownEnumValue : public ESOAPError {
public:
    EUnknownEnumValue(const std::string& enumeration, const std::string& text)
        : ESOAPError("'" + text + "' is not a value of the enumeration " + enumeration), Enumeration(enumeration),
          Text(text)
    {}
    std::string Enumeration;
    std::string Text;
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
