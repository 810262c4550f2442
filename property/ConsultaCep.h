#pragma once
// What the property editor needs of the postal-code look-up: a direct look-up by code, a search
// by address in which the person picks a code, and the record of the last code found. The
// editor owns one look-up, made by the factory below: the postal-code service's dialog, or
// another one a test installs.
#include <functional>
#include <string>

namespace ui {
class Component;
}

// The last postal code found.
struct TDadosCEP {
    double IDCidade = 0; // the local city id
    std::string CodigoMunicipio;
    std::string CEP;
    std::string Endereco;
    std::string UF;
    std::string Municipio;
    std::string Bairro;
};

class IConsultaCep {
public:
    virtual ~IConsultaCep() = default;
    // 0 found (Dados filled), -1 not found, any other value a failure.
    virtual int Consulta(const std::string& pCEP) = 0;
    // As Consulta for the code the person picked; -2 when the person cancelled.
    virtual int Pesquisa() = 0;
    virtual TDadosCEP& Dados() = 0;
};

// Makes the look-up of a detail form; the result is a component owned by `owner`.
using FabricaConsultaCep = std::function<IConsultaCep*(ui::Component* owner)>;
// Installs another factory (an empty one puts back the default, the postal-code service's
// dialog TF_CEP).
void DefineFabricaConsultaCep(FabricaConsultaCep fabrica);
// The look-up for a detail form.
IConsultaCep* CriaConsultaCep(ui::Component* owner);
