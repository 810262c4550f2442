/*
 * Keeps the bank classes in one map by class name and finds them by bank code, with a one-entry
 * memory for the code asked last. That memory holds a bare pointer into the map, so both functions
 * that change the map clear it first. Nothing here takes a lock.
 */
#include "bankregistry.h"

#include <algorithm>
#include <map>

#include "routines.h"
#include "rtl/errors.h"

namespace billing {

namespace {

// Built on first use, so registrations made at load time find it ready. The transparent comparison
// lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<const BankClass>, std::less<>>& Registry()
{
    static std::map<std::string, std::shared_ptr<const BankClass>, std::less<>> registry;
    return registry;
}

// The last bank looked up by code; forgotten whenever the registry changes.
struct LastBank {
    std::string code;
    const BankClass* cls = nullptr;
};
LastBank& Last()
{
    static LastBank last;
    return last;
}

} // namespace

void RegisterClass(BankClass cls)
{
    Last() = {};
    // A copy, taken before cls is moved from in the next statement.
    auto name = cls.ClassName();
    Registry()[std::move(name)] = std::make_shared<const BankClass>(std::move(cls));
}

void UnRegisterClass(std::string_view className)
{
    Last() = {};
    const auto it = Registry().find(className);
    if (it != Registry().end()) Registry().erase(it);
}

std::shared_ptr<const BankClass> GetClass(std::string_view className)
{
    // The caller shares ownership, so the class outlives its removal from the registry.
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

std::string NormalizarCodigoBanco(std::string_view codigo)
{
    // Three digits are already what the field makes of them.
    if (codigo.size() == 3 && std::all_of(codigo.begin(), codigo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(codigo);
    return AjustarCampo(codigo, 3, false, '0');
}

namespace detail {

const BankClass* FindBankClass(std::string_view code)
{
    LastBank& last = Last();
    if (last.cls && last.code == code) return last.cls;
    const auto it = Registry().find("TqvBanco" + std::string(code));
    if (it == Registry().end()) return nullptr;
    // Only a hit is remembered; an unknown code is searched for again each time.
    last = {std::string(code), it->second.get()};
    return last.cls;
}

void RaiseBankMessage(std::string_view message, const std::string& code)
{
    std::string text(message);
    const size_t p = text.find("%s");
    if (p != std::string::npos) text.replace(p, 2, code);
    throw rtl::Exception(text);
}

} // namespace detail

} // namespace billing
