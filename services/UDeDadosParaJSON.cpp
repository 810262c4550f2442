#include "services/UDeDadosParaJSON.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

TDeDadosParaJSONList* ListaTituloJSON = nullptr;
TDeDadosParaJSONList* ListaImpressaoJSON = nullptr;
TDeDadosParaJSONList* ListaCedenteJSON = nullptr;
TDeDadosParaJSONList* ListaContaJSON = nullptr;
TDeDadosParaJSONList* ListaConvenioJSON = nullptr;

int TDeDadosParaJSONList::AddObject(const std::string& S, std::unique_ptr<TDeDadosParaJSON> Entry)
{
    FItems.emplace_back(S, std::move(Entry));
    return Count() - 1;
}

void TDeDadosParaJSONList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count()) throw rtl::Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

const std::string& TDeDadosParaJSONList::Strings(int Index) const
{
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].first;
}

TDeDadosParaJSON* TDeDadosParaJSONList::Objects(int Index) const
{
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].second.get();
}

std::unique_ptr<TDeDadosParaJSON> TDeDadosParaJSONList::ExtractObject(int Index)
{
    CheckIndex(Index);
    return std::move(FItems[static_cast<size_t>(Index)].second);
}

int TDeDadosParaJSONList::IndexOf(const std::string& S) const
{
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(FItems[static_cast<size_t>(i)].first, S)) return i;
    return -1;
}

void TDeDadosParaJSONList::Clear()
{
    // Index order, as the entries were added.
    for (auto& item : FItems) item.second.reset();
    FItems.clear();
}

namespace {

// Each list's entries are added here when the bank-slip registration mapping is built;
// until then the lists exist and are empty.
void PreencheListaTitulo(TDeDadosParaJSONList&) {}
void PreencheListaImpressao(TDeDadosParaJSONList&) {}
void PreencheListaCedente(TDeDadosParaJSONList&) {}
void PreencheListaConta(TDeDadosParaJSONList&) {}
void PreencheListaConvenio(TDeDadosParaJSONList&) {}

void Cria(TDeDadosParaJSONList*& lista, void (*preenche)(TDeDadosParaJSONList&))
{
    if (lista) return;
    auto nova = std::make_unique<TDeDadosParaJSONList>();
    preenche(*nova);
    lista = nova.release();
}

void Libera(TDeDadosParaJSONList*& lista)
{
    if (!lista) return;
    TDeDadosParaJSONList* l = lista;
    l->Clear();
    lista = nullptr;
    delete l;
}

} // namespace

void InitializeUDeDadosParaJSON()
{
    Cria(ListaTituloJSON, PreencheListaTitulo);
    Cria(ListaImpressaoJSON, PreencheListaImpressao);
    Cria(ListaCedenteJSON, PreencheListaCedente);
    Cria(ListaContaJSON, PreencheListaConta);
    Cria(ListaConvenioJSON, PreencheListaConvenio);
}

void FinalizeUDeDadosParaJSON()
{
    Libera(ListaTituloJSON);
    Libera(ListaImpressaoJSON);
    Libera(ListaCedenteJSON);
    Libera(ListaContaJSON);
    Libera(ListaConvenioJSON);
}
