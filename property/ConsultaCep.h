#pragma once
// What the property editor needs of the postal-code look-up: a direct look-up by code, a search
// by address in which the person picks a code, and the record of the last code found. The
// editor owns one look-up, made by the factory below; the look-up through the postal-code
// service installs its own factory when it is part of the module.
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
// Installs the factory (an empty one puts back the default).
void DefineFabricaConsultaCep(FabricaConsultaCep fabrica);
// The look-up for a detail form. Without an installed factory the look-up keeps the result
// record but refuses Consulta and Pesquisa with an error that says the service is missing.
IConsultaCep* CriaConsultaCep(ui::Component* owner);

// The message of the default look-up's refusal.
inline constexpr const char* kConsultaCepIndisponivel =
    "A consulta de CEP pelo serviço web não está disponível nesta versão do módulo. "
    "Desative UTILIZA_WEBSERVICE_CEP na configuração para usar as tabelas locais de CEP.";
