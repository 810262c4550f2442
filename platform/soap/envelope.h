#pragma once
// SOAP 1.1 envelopes of one call: the request of an operation, in rpc/encoded or
// document/literal (wrapped) style as registered, and the reading of its answer.
#include "soap/registry.h"
#include "soap/xml.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace soap {

// What an answer carried: the result, and each in-out or out parameter that came back
// (indexed like the operation's parameters).
struct CallResult {
    Value result;
    std::vector<std::optional<Value>> outs;
};

// The request's bytes in the interface's registered charset (UTF-8 or ISO-8859-1).
// args: one value per parameter, in order (out parameters are not sent).
std::string BuildRequest(const InterfaceEntry& entry, const MethodInfo& method, std::span<const InValue> args);

// Content type of a request in that charset.
std::string RequestContentType(const InterfaceEntry& entry);

// Reads an answer. Raises ERemotableException for a SOAP fault, ESOAPError for anything that
// is not a well-formed SOAP envelope or does not fit the declared types.
CallResult ParseResponse(std::string_view bytes, const std::string& charset, const InterfaceEntry& entry,
                         const MethodInfo& method, const XmlLimits& limits = {});

} // namespace soap
