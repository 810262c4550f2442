#pragma once
// The two process-wide registries of the SOAP run time, made on first use: service
// interfaces (TInvokableClassRegistry) and data types (TRemotableTypeRegistry). Client units
// register once at load; calls then read what was registered.
#include "soap/types.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace soap {

enum class ParamDir : uint8_t { In, InOut, Out };

struct ParamInfo {
    const char* name;
    TypeRef type;
    ParamDir dir;
};

struct MethodInfo {
    const char* name;
    std::span<const ParamInfo> params;
    TypeRef result; // Kind::None: no result
};

// A service interface as declared: name, GUID and operations in declaration order.
struct InterfaceInfo {
    const char* name;
    const char* guid;
    std::span<const MethodInfo> methods;
};

enum TIntfInvokeOption { ioDocument };
enum TObjMultiOptions { ocDefault, ocMultiRef, ocNoMultiRef };

// Name-value pairs of an attribute text: [ReturnName="X"], [Namespace="N", ArrayItemName="I"].
// Raises ESOAPError on text of another form; empty text gives no pairs.
std::map<std::string, std::string> ParseAttributeText(const std::string& text);

// Every registration call, one line each, in the order made (for checks of a unit's load).
std::vector<std::string> RegistrationLog();
void ClearRegistrationLog();

struct ParamEntry {
    std::string ns;       // namespace of the parameter's content
    std::string itemName; // item element name of an array parameter
    unsigned flags = 0;
};

struct MethodEntry {
    std::string externalName;
    std::string returnName; // empty: the style's default
    unsigned returnFlags = 0;
};

struct InterfaceEntry {
    const InterfaceInfo* info = nullptr;
    std::string ns;
    std::string encoding; // empty: utf-8
    std::string doc;
    std::string externalName;
    std::string soapAction; // pattern with %operationName%; empty sends none
    bool document = false;  // document/literal; rpc/encoded otherwise
    std::unordered_map<std::string, MethodEntry> methods;
    std::map<std::pair<std::string, std::string>, ParamEntry> params; // (method, parameter or result)

    const MethodEntry* Method(const std::string& name) const;
    const ParamEntry* Param(const std::string& method, const std::string& param) const;
    // The SOAP action of an operation, empty when none is sent.
    std::string SOAPAction(const MethodInfo& method) const;
    // The result element's name: the registered one, else "return" (rpc) or the operation's
    // name followed by "Result" (document).
    std::string ReturnName(const MethodInfo& method) const;
};

class TInvokableClassRegistry {
public:
    void RegisterInterface(const InterfaceInfo& Info, const std::string& Namespace, const std::string& WSDLEncoding,
                           const std::string& Doc = {}, const std::string& ExtName = {});
    void RegisterDefaultSOAPAction(const InterfaceInfo& Info, const std::string& DefSOAPAction);
    void RegisterInvokeOptions(const InterfaceInfo& Info, TIntfInvokeOption Option);
    // ReturnName: attribute text "[ReturnName=\"...\"]" or empty.
    void RegisterMethodInfo(const InterfaceInfo& Info, const std::string& InternalName, const std::string& ExternalName,
                            const std::string& ReturnName, unsigned XMLOptions);
    // Namespace: attribute text with Namespace and/or ArrayItemName, or empty.
    void RegisterParamInfo(const InterfaceInfo& Info, const std::string& MethodName,
                           const std::string& InternalParamName, const std::string& ExternalParamName,
                           const std::string& Namespace, unsigned XMLOptions);

    // The registration of an interface; raises ESOAPError when it was never registered.
    const InterfaceEntry& Entry(const InterfaceInfo& Info) const;
    const InterfaceEntry* Find(const std::string& guid) const;

private:
    InterfaceEntry& entry(const InterfaceInfo& Info);
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, InterfaceEntry> byGuid_;
};

struct TypeEntry {
    const TypeInfo* type = nullptr;
    std::string uri;
    std::string name;    // registry name
    std::string xmlName; // external name, else the registry name
    bool isScalar = false;
    TObjMultiOptions multiRef = ocDefault;
    std::map<std::string, std::string> itemNames; // array member -> item element name
};

class TRemotableTypeRegistry {
public:
    // A contract (or element class): travels as XML type ExtName (else Name) of URI.
    void RegisterXSClass(const TypeInfo& AClass, const std::string& URI, const std::string& Name,
                         const std::string& ExtName = {}, bool IsScalar = false,
                         TObjMultiOptions MultiRefOpt = ocDefault);
    // An array contract or enumeration.
    void RegisterXSInfo(const TypeInfo& Info, const std::string& URI, const std::string& Name,
                        const std::string& ExtName = {});
    // ExternalName: "[ArrayItemName=\"...\"]" for an array member.
    void RegisterExternalPropName(const TypeInfo& Info, const std::string& InternalName,
                                  const std::string& ExternalName);

    const TypeEntry* Find(const TypeInfo& type) const;
    // Raises ESOAPError naming the type when it was never registered.
    const TypeEntry& Entry(const TypeInfo& type) const;
    // Every type registered under an XML name and namespace, in registration order.
    std::vector<const TypeInfo*> FindXml(const std::string& uri, const std::string& xmlName) const;
    // The item name registered for an array member of a contract (or of one of its bases),
    // empty when none.
    std::string ItemName(const TypeInfo& contract, const std::string& member) const;

private:
    void add(const TypeInfo& type, TypeEntry entry);
    mutable std::shared_mutex mutex_;
    std::unordered_map<const TypeInfo*, TypeEntry> byType_;
    std::unordered_map<std::string, std::vector<const TypeInfo*>> byXml_;
};

TInvokableClassRegistry& InvRegistry();
TRemotableTypeRegistry& RemClassRegistry();

} // namespace soap
