#pragma once
#include <functional>
#include <string>

#include "billing/bankregistry.h"
#include "billing/cobranca.h"
#include "billing/routines.h"
#include "rtl/errors.h"

// The message of the error that f raises, or "(no error)".
inline std::string Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Registers a bank class for one test and puts back what was registered before.
class ScopedBank {
public:
    explicit ScopedBank(billing::BankClass cls) : name_(cls.ClassName()), previous_(billing::GetClass(name_))
    {
        billing::RegisterClass(std::move(cls));
    }
    ~ScopedBank()
    {
        billing::UnRegisterClass(name_);
        if (previous_) billing::RegisterClass(*previous_);
    }
    ScopedBank(const ScopedBank&) = delete;
    ScopedBank& operator=(const ScopedBank&) = delete;

    // A bank with a name, a nosso-número digit and a fixed free field.
    static billing::BankClass Simple(const std::string& code, std::string campoLivre,
                                     std::string nome = "Banco de Teste")
    {
        billing::BankClass cls("TqvBanco" + code);
        cls.Publish("GetNomeBanco", [nome] { return nome; });
        cls.Publish("CalcularDigitoNossoNumero",
                    [](const billing::TqvTitulo& t) { return billing::DigitoModulo10(t.NossoNumero); });
        cls.Publish("GetCampoLivreCodigoBarra", [campoLivre](const billing::TqvTitulo&) { return campoLivre; });
        return cls;
    }

private:
    std::string name_;
    std::shared_ptr<const billing::BankClass> previous_;
};
