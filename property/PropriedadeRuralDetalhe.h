#pragma once
// What the rural-property list needs of its detail form. The detail form implements it and
// the list holds it, so that neither unit includes the other: the list opens the record
// operations through it, and the checks before a save reach the detail form's controls
// through it.
#include <string>

namespace db {
class Query;
}

class IPropriedadeRuralDetalhe {
public:
    virtual ~IPropriedadeRuralDetalhe() = default;

    // Record operations on the list's main query (the base detail form's).
    virtual void NovoRegistro(db::Query& MTable) = 0;
    virtual void AlteraRegistro(db::Query& MTable) = 0;
    virtual void ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno) = 0;

    // The caption of the farmer field, the farmer entity type's description.
    virtual void DefineLegendaPecuarista(const std::string& Legenda) = 0;

    // The form is shown.
    virtual bool DetalheVisivel() const = 0;
    // The text of the edit bound to "Endereço", as typed.
    virtual std::string TextoEndereco() const = 0;
    // Makes the first tab ("Dados G&erais") the active one.
    virtual void AtivaDadosGerais() = 0;
    // Focus the address or the registration edit, each only when it can take the focus.
    virtual void FocaEndereco() = 0;
    virtual void FocaInscricao() = 0;
};
