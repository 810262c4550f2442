#include "bankregistry.h"

#include "routines.h"
#include "rtl/errors.h"

namespace billing {

namespace {

std::map<std::string, std::shared_ptr<const BankClass>, std::less<>>& Registry()
{
    static std::map<std::string, std::shared_ptr<const BankClass>, std::less<>> registry;
    return registry;
}

} // namespace

void RegisterClass(BankClass cls)
{
    auto name = cls.ClassName();
    Registry()[std::move(name)] = std::make_shared<const BankClass>(std::move(cls));
}

void UnRegisterClass(std::string_view className)
{
    const auto it = Registry().find(className);
    if (it != Registry().end()) Registry().erase(it);
}

std::shared_ptr<const BankClass> GetClass(std::string_view className)
{
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

std::string NormalizarCodigoBanco(std::string_view codigo) { return AjustarCampo(codigo, 3, false, '0'); }

namespace detail {

void RaiseBankMessage(std::string_view message, const std::string& code)
{
    std::string text(message);
    const size_t p = text.find("%s");
    if (p != std::string::npos) text.replace(p, 2, code);
    throw rtl::Exception(text);
}

} // namespace detail

} // namespace billing
