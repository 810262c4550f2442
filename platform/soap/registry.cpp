/*
 * Stores what client units declare about SOAP interfaces and data types, and answers the lookups
 * that calls make later. A registration updates its map entry under the registry's exclusive lock,
 * releases that lock, and then appends a line to a log guarded by a separate mutex. Interfaces are
 * keyed by GUID; types are keyed by the address of their TypeInfo, with a second index by
 * namespace and XML name. Several registrations can fill one entry, each setting its own fields,
 * so they may arrive in different orders. Attribute texts are parsed before the maps are touched,
 * so a malformed one leaves no trace.
 */
#include "soap/registry.h"

#include "soap/errors.h"

#include <mutex>

namespace soap {

namespace {

// Guards the vector behind logLines(). std::mutex has a constexpr constructor, so it is ready even
// when another unit registers during static initialisation.
std::mutex logMutex;
// A function-local static, so the vector exists as soon as the first registration logs, whatever
// order units are initialised in. Callers must hold logMutex while they use the reference.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void log(std::string line)
{
    std::lock_guard lock(logMutex);
    logLines().push_back(std::move(line));
}

// The newline separator keeps pairs apart that would otherwise join to the same text, such as
// ("ab", "c") and ("a", "bc").
std::string xmlKey(const std::string& uri, const std::string& name) { return uri + '\n' + name; }

} // namespace

std::vector<std::string> RegistrationLog()
{
    // The return value is copied while the lock is held, so the caller's list does not change with
    // later registrations.
    std::lock_guard lock(logMutex);
    return logLines();
}

void ClearRegistrationLog()
{
    std::lock_guard lock(logMutex);
    logLines().clear();
}

std::map<std::string, std::string> ParseAttributeText(const std::string& text)
{
    std::map<std::string, std::string> pairs;
    if (text.empty()) return pairs;
    // Does not return, so the code after each check may rely on the condition it tested.
    auto bad = [&]() -> void { throw ESOAPError("Invalid attribute text: " + text); };
    size_t p = 0;
    auto skipSpace = [&] {
        while (p < text.size() && text[p] == ' ') ++p;
    };
    if (text.front() != '[' || text.back() != ']') bad();
    p = 1;
    // Index of the closing bracket. It is not a space, so skipSpace cannot run past it, and p
    // stays within the text.
    const size_t end = text.size() - 1;
    while (true) {
        skipSpace();
        const size_t nameStart = p;
        while (p < end && text[p] != '=' && text[p] != ' ') ++p;
        const std::string name = text.substr(nameStart, p - nameStart);
        skipSpace();
        // An empty name also rejects "[]" and a comma with no pair after it.
        if (name.empty() || p >= end || text[p] != '=') bad();
        ++p;
        skipSpace();
        if (p >= end || text[p] != '"') bad();
        // The value runs to the next quote, so it may contain commas, spaces or brackets but no
        // quote; there is no escape form.
        const size_t close = text.find('"', p + 1);
        if (close == std::string::npos || close >= end) bad();
        pairs[name] = text.substr(p + 1, close - p - 1);
        p = close + 1;
        skipSpace();
        if (p == end) break;
        if (text[p] != ',') bad();
        ++p;
    }
    return pairs;
}

// ---------------------------------------------------------------- interfaces

const MethodEntry* InterfaceEntry::Method(const std::string& name) const
{
    auto it = methods.find(name);
    return it == methods.end() ? nullptr : &it->second;
}

const ParamEntry* InterfaceEntry::Param(const std::string& method, const std::string& param) const
{
    auto it = params.find({method, param});
    return it == params.end() ? nullptr : &it->second;
}

// Fills the registered pattern with the external name, or the declared name when none is
// registered: "urn:x#%operationName%" gives "urn:x#Add" for Add.
std::string InterfaceEntry::SOAPAction(const MethodInfo& method) const
{
    static const std::string placeholder = "%operationName%";
    const MethodEntry* m = Method(method.name);
    const std::string name = m && !m->externalName.empty() ? m->externalName : method.name;
    std::string action = soapAction;
    // The search resumes after the inserted name, so a name that itself contains the placeholder
    // cannot cause an endless loop.
    for (size_t p = action.find(placeholder); p != std::string::npos; p = action.find(placeholder, p + name.size()))
        action.replace(p, placeholder.size(), name);
    return action;
}

std::string InterfaceEntry::ReturnName(const MethodInfo& method) const
{
    const MethodEntry* m = Method(method.name);
    if (m && !m->returnName.empty()) return m->returnName;
    return document ? std::string(method.name) + "Result" : "return";
}

// Finds or creates the entry for a GUID; the caller must hold mutex_ exclusively. Only the address
// of Info is kept, so Info has to outlive the registry. Interfaces with equal GUIDs share one
// entry, and info points to the one registered last.
InterfaceEntry& TInvokableClassRegistry::entry(const InterfaceInfo& Info)
{
    InterfaceEntry& e = byGuid_[Info.guid];
    e.info = &Info;
    return e;
}

void TInvokableClassRegistry::RegisterInterface(const InterfaceInfo& Info, const std::string& Namespace,
                                                const std::string& WSDLEncoding, const std::string& Doc,
                                                const std::string& ExtName)
{
    {
        // The inner block ends the lock before log() takes logMutex, so the two are never held
        // together. Only these four fields are overwritten; an action, style or method registered
        // earlier stays.
        std::unique_lock lock(mutex_);
        InterfaceEntry& e = entry(Info);
        e.ns = Namespace;
        e.encoding = WSDLEncoding;
        e.doc = Doc;
        e.externalName = ExtName;
    }
    log("RegisterInterface(" + std::string(Info.name) + ", " + quoted(Namespace) + ", " + quoted(WSDLEncoding) + ", " +
        quoted(Doc) + ", " + quoted(ExtName) + ")");
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceInfo& Info, const std::string& DefSOAPAction)
{
    {
        std::unique_lock lock(mutex_);
        entry(Info).soapAction = DefSOAPAction;
    }
    log("RegisterDefaultSOAPAction(" + std::string(Info.name) + ", " + quoted(DefSOAPAction) + ")");
}

void TInvokableClassRegistry::RegisterInvokeOptions(const InterfaceInfo& Info, TIntfInvokeOption Option)
{
    {
        std::unique_lock lock(mutex_);
        if (Option == ioDocument) entry(Info).document = true;
    }
    log("RegisterInvokeOptions(" + std::string(Info.name) + ", ioDocument)");
}

namespace {

// Finds a declared operation by exact name and throws if there is none.
const MethodInfo& methodOf(const InterfaceInfo& Info, const std::string& name)
{
    for (const MethodInfo& m : Info.methods)
        if (name == m.name) return m;
    throw ESOAPError(std::string("The interface ") + Info.name + " has no operation " + name);
}

} // namespace

void TInvokableClassRegistry::RegisterMethodInfo(const InterfaceInfo& Info, const std::string& InternalName,
                                                 const std::string& ExternalName, const std::string& ReturnName,
                                                 unsigned XMLOptions)
{
    // Called only for its exception: a misspelt operation name stops here, before an entry is
    // created or a log line written.
    methodOf(Info, InternalName);
    auto attrs = ParseAttributeText(ReturnName);
    {
        std::unique_lock lock(mutex_);
        MethodEntry& m = entry(Info).methods[InternalName];
        m.externalName = ExternalName;
        // operator[] yields an empty string when the attribute is absent, which makes
        // InterfaceEntry::ReturnName fall back to the style's default.
        m.returnName = attrs["ReturnName"];
        m.returnFlags = XMLOptions;
    }
    log("RegisterMethodInfo(" + std::string(Info.name) + ", " + quoted(InternalName) + ", " + quoted(ExternalName) +
        ", " + quoted(ReturnName) + ", " + std::to_string(XMLOptions) + ")");
}

void TInvokableClassRegistry::RegisterParamInfo(const InterfaceInfo& Info, const std::string& MethodName,
                                                const std::string& InternalParamName,
                                                const std::string& ExternalParamName, const std::string& Namespace,
                                                unsigned XMLOptions)
{
    methodOf(Info, MethodName);
    auto attrs = ParseAttributeText(Namespace);
    {
        std::unique_lock lock(mutex_);
        // The key pairs operation and parameter, so equal parameter names in two operations do not
        // collide. Only the operation name is checked against the declaration.
        ParamEntry& p = entry(Info).params[{MethodName, InternalParamName}];
        p.ns = attrs["Namespace"];
        p.itemName = attrs["ArrayItemName"];
        p.flags = XMLOptions;
    }
    log("RegisterParamInfo(" + std::string(Info.name) + ", " + quoted(MethodName) + ", " + quoted(InternalParamName) +
        ", " + quoted(ExternalParamName) + ", " + quoted(Namespace) + ", " + std::to_string(XMLOptions) + ")");
}

const InterfaceEntry& TInvokableClassRegistry::Entry(const InterfaceInfo& Info) const
{
    std::shared_lock lock(mutex_);
    auto it = byGuid_.find(Info.guid);
    if (it == byGuid_.end()) throw ESOAPError(std::string("The interface ") + Info.name + " is not registered");
    // The reference is used after the lock is released. It stays valid when later registrations
    // grow the map, because unordered_map does not move its elements on rehash.
    return it->second;
}

const InterfaceEntry* TInvokableClassRegistry::Find(const std::string& guid) const
{
    std::shared_lock lock(mutex_);
    auto it = byGuid_.find(guid);
    return it == byGuid_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- types

void TRemotableTypeRegistry::add(const TypeInfo& type, TypeEntry e)
{
    std::unique_lock lock(mutex_);
    // The key must be built before e is moved into its slot below. Several types may share one XML
    // name, hence a list.
    auto& list = byXml_[xmlKey(e.uri, e.xmlName)];
    // Registering a type again under the same XML name must not list it twice.
    if (std::find(list.begin(), list.end(), &type) == list.end()) list.push_back(&type);
    TypeEntry& slot = byType_[&type];
    e.itemNames = std::move(slot.itemNames); // item names survive a second registration
    slot = std::move(e);
}

void TRemotableTypeRegistry::RegisterXSClass(const TypeInfo& AClass, const std::string& URI, const std::string& Name,
                                             const std::string& ExtName, bool IsScalar, TObjMultiOptions MultiRefOpt)
{
    if (AClass.kind != Kind::Contract) throw ESOAPError(std::string(AClass.name) + " is not a contract");
    // An empty ExtName falls back to Name here, so xmlName can be used without a further check.
    add(AClass, {&AClass, URI, Name, ExtName.empty() ? Name : ExtName, IsScalar, MultiRefOpt, {}});
    // Indexed by MultiRefOpt, so the order must match TObjMultiOptions.
    static const char* const multi[] = {"ocDefault", "ocMultiRef", "ocNoMultiRef"};
    log("RegisterXSClass(" + std::string(AClass.name) + ", " + quoted(URI) + ", " + quoted(Name) + ", " +
        quoted(ExtName) + ", " + (IsScalar ? "true" : "false") + ", " + multi[MultiRefOpt] + ")");
}

void TRemotableTypeRegistry::RegisterXSInfo(const TypeInfo& Info, const std::string& URI, const std::string& Name,
                                            const std::string& ExtName)
{
    if (Info.kind == Kind::Contract) throw ESOAPError(std::string(Info.name) + " is a contract");
    add(Info, {&Info, URI, Name, ExtName.empty() ? Name : ExtName, false, ocDefault, {}});
    log("RegisterXSInfo(" + std::string(Info.name) + ", " + quoted(URI) + ", " + quoted(Name) + ", " + quoted(ExtName) +
        ")");
}

void TRemotableTypeRegistry::RegisterExternalPropName(const TypeInfo& Info, const std::string& InternalName,
                                                      const std::string& ExternalName)
{
    auto attrs = ParseAttributeText(ExternalName);
    auto item = attrs.find("ArrayItemName");
    // Unlike the other registrations, this one requires its attribute: an empty text is an error
    // too.
    if (item == attrs.end()) throw ESOAPError("No ArrayItemName in " + ExternalName);
    bool found = false;
    for (const MemberInfo& m : Info.members) found = found || InternalName == m.name;
    if (!found) throw ESOAPError(std::string(Info.name) + " has no member " + InternalName);
    {
        std::unique_lock lock(mutex_);
        // May create an entry whose type is still null if the type itself is not registered yet.
        // Find treats such an entry as absent, and add() later fills it in while keeping the item
        // names.
        byType_[&Info].itemNames[InternalName] = item->second;
    }
    log("RegisterExternalPropName(" + std::string(Info.name) + ", " + quoted(InternalName) + ", " +
        quoted(ExternalName) + ")");
}

const TypeEntry* TRemotableTypeRegistry::Find(const TypeInfo& type) const
{
    std::shared_lock lock(mutex_);
    auto it = byType_.find(&type);
    // A null type marks an entry that holds only item names.
    return it == byType_.end() || !it->second.type ? nullptr : &it->second;
}

const TypeEntry& TRemotableTypeRegistry::Entry(const TypeInfo& type) const
{
    if (const TypeEntry* e = Find(type)) return *e;
    throw ESOAPError(std::string("The type ") + type.name + " is not registered");
}

std::vector<const TypeInfo*> TRemotableTypeRegistry::FindXml(const std::string& uri, const std::string& xmlName) const
{
    std::shared_lock lock(mutex_);
    auto it = byXml_.find(xmlKey(uri, xmlName));
    return it == byXml_.end() ? std::vector<const TypeInfo*>{} : it->second;
}

std::string TRemotableTypeRegistry::ItemName(const TypeInfo& contract, const std::string& member) const
{
    std::shared_lock lock(mutex_);
    // Walks from the contract up through its bases and takes the first match, so a name registered
    // on a derived type wins over one on its base. Types without an entry are passed over.
    for (const TypeInfo* t = &contract; t; t = t->base) {
        auto it = byType_.find(t);
        if (it == byType_.end()) continue;
        auto name = it->second.itemNames.find(member);
        if (name != it->second.itemNames.end()) return name->second;
    }
    return {};
}

TInvokableClassRegistry& InvRegistry()
{
    // Built on first use, so units can register from their own static initialisers; C++ makes this
    // initialisation thread-safe.
    static TInvokableClassRegistry registry;
    return registry;
}

TRemotableTypeRegistry& RemClassRegistry()
{
    static TRemotableTypeRegistry registry;
    return registry;
}

} // namespace soap
