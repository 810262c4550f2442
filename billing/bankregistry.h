#pragma once
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rtl {
class TStringList;
}

namespace billing {

class TqvTitulo;
class TqvCobranca;

// The six operations a bank class publishes, by these exact names.
using GetNomeBancoFn = std::string();
using CalcularDigitoNossoNumeroFn = std::string(const TqvTitulo& ATitulo);
using GetCampoLivreCodigoBarraFn = std::string(const TqvTitulo& ATitulo);
using FormatarBoletoFn = void(const TqvTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                              std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco);
using GerarRemessaFn = bool(TqvCobranca& ACobranca, rtl::TStringList& Remessa);
// The return's lines are the reader's to consume: it may free the ones it has read.
using LerRetornoFn = bool(TqvCobranca& ACobranca, rtl::TStringList& Retorno);

// A bank class: a name ("TqvBanco" + three-digit code) and a table of operations by name.
// Bank classes hold no state; an operation sees only its arguments.
class BankClass {
public:
    explicit BankClass(std::string className) : name_(std::move(className)) {}

    const std::string& ClassName() const { return name_; }

    // Publishes an operation under `name` (lambda, function pointer or std::function).
    // Give Sig (one of the *Fn types above) to convert the callable to that exact signature;
    // without it the callable's own signature is kept and must match the caller's.
    template <class Sig = void, class F>
    BankClass& Publish(const std::string& name, F&& fn)
    {
        std::any& slot = Slot(name);
        if constexpr (std::is_void_v<Sig>) {
            std::function f(std::forward<F>(fn));
            slot = std::move(f);
        } else {
            slot = std::function<Sig>(std::forward<F>(fn));
        }
        return *this;
    }

    // The operation `name` with signature Sig, or nullptr when the class lacks it.
    template <class Sig>
    const std::function<Sig>* MethodAddress(std::string_view name) const
    {
        const std::any* method = Find(name);
        if (!method) return nullptr;
        const auto* fn = std::any_cast<std::function<Sig>>(method);
        if (!fn) throw std::logic_error(name_ + "." + std::string(name) + " was published with another signature");
        return fn;
    }

private:
    // A handful of operations: a list searched in order is the quickest look-up.
    const std::any* Find(std::string_view name) const
    {
        for (const auto& [n, method] : methods_)
            if (n == name) return &method;
        return nullptr;
    }
    std::any& Slot(const std::string& name)
    {
        for (auto& [n, method] : methods_)
            if (n == name) return method;
        return methods_.emplace_back(name, std::any()).second;
    }

    std::string name_;
    std::vector<std::pair<std::string, std::any>> methods_;
};

// Process-wide class registry. Filled by the bank units' registration functions, which the
// module's ordered initialisation calls at load (never static initialisers); read afterwards.
// Registering a name again replaces its entry, so a registration may safely run twice.
void RegisterClass(BankClass cls);
void UnRegisterClass(std::string_view className);
// nullptr when no class of that name was registered.
std::shared_ptr<const BankClass> GetClass(std::string_view className);

namespace detail {
// The class "TqvBanco" + code as the registry holds it, or nullptr; valid until the registry
// changes. A run of slips asks for one bank over and over: the last answer is kept.
const BankClass* FindBankClass(std::string_view code);
} // namespace detail

// Bank code as the lookup uses it: AjustarCampo(code, 3, right-aligned, fill "0").
std::string NormalizarCodigoBanco(std::string_view codigo);

// The bank operation `operation` of the class "TqvBanco" + code. Raises rtl::Exception with
// `classMissing` or `operationMissing` ("%s" replaced by the code) when either is missing.
template <class Sig, class... Args>
auto CallBankOperation(const std::string& code, std::string_view operation, std::string_view classMissing,
                       std::string_view operationMissing, Args&&... args);

// As CallBankOperation, but returns false without calling anything when either is missing.
template <class Sig, class... Args>
bool TryCallBankOperation(const std::string& code, std::string_view operation, Args&&... args);

namespace detail {
[[noreturn]] void RaiseBankMessage(std::string_view message, const std::string& code);
}

template <class Sig, class... Args>
auto CallBankOperation(const std::string& code, std::string_view operation, std::string_view classMissing,
                       std::string_view operationMissing, Args&&... args)
{
    const BankClass* cls = detail::FindBankClass(code);
    if (!cls) detail::RaiseBankMessage(classMissing, code);
    const auto* fn = cls->template MethodAddress<Sig>(operation);
    if (!fn) detail::RaiseBankMessage(operationMissing, code);
    return (*fn)(std::forward<Args>(args)...);
}

template <class Sig, class... Args>
bool TryCallBankOperation(const std::string& code, std::string_view operation, Args&&... args)
{
    const BankClass* cls = detail::FindBankClass(code);
    if (!cls) return false;
    const auto* fn = cls->template MethodAddress<Sig>(operation);
    if (!fn) return false;
    (*fn)(std::forward<Args>(args)...);
    return true;
}

} // namespace billing
