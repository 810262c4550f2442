#include "property/ConsultaCep.h"

#include "ui/component.h"

#include "rtl/errors.h"

namespace {

// The look-up while no postal-code service is part of the module: the result record only.
class ConsultaCepIndisponivel : public ui::Component, public IConsultaCep {
public:
    explicit ConsultaCepIndisponivel(ui::Component* owner) : ui::Component(owner) { SetName("F_CEP"); }
    int Consulta(const std::string&) override { throw rtl::Exception(kConsultaCepIndisponivel); }
    int Pesquisa() override { throw rtl::Exception(kConsultaCepIndisponivel); }
    TDadosCEP& Dados() override { return dados_; }

private:
    TDadosCEP dados_;
};

FabricaConsultaCep& Fabrica()
{
    static FabricaConsultaCep f;
    return f;
}

} // namespace

void DefineFabricaConsultaCep(FabricaConsultaCep fabrica) { Fabrica() = std::move(fabrica); }

IConsultaCep* CriaConsultaCep(ui::Component* owner)
{
    if (Fabrica()) return Fabrica()(owner);
    return new ConsultaCepIndisponivel(owner);
}
