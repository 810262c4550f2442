#pragma once
// The slaughter-traceability (Ecotrace) column mappings: for each JSON document of the
// outside API, which dataset column feeds which field, with its JSON type. Built once at
// load, freed at unload.
#include "services/UDeDadosParaJSON.h"

#include <functional>
#include <memory>

// Null until the unit is initialized, and again after it is finalized. Look-up by column
// name (IndexOf) ignores case: the database returns upper-case column names, while three of
// the lists name their columns in lower case.
extern TDeDadosParaJSONList* MapaEscalaAbate;
extern TDeDadosParaJSONList* MapaNotaProdutor;
extern TDeDadosParaJSONList* MapaClassificacaoCarcaca;
extern TDeDadosParaJSONList* MapaPesagemCarcaca;
extern TDeDadosParaJSONList* MapaPesagemCarcacaSemLote;
extern TDeDadosParaJSONList* MapaCarcacaLote;
extern TDeDadosParaJSONList* MapaFornecedorLote;
extern TDeDadosParaJSONList* MapaLadoCarcaca;

// How one entry is freed; the default deletes it.
using TLiberaEntrada = std::function<void(std::unique_ptr<TDeDadosParaJSON>)>;

// Frees every entry of the list by index, each inside its own guard so that one entry that
// cannot be freed does not keep the others; then clears the global and frees the list.
// Does nothing when the global is already null.
void LiberaListaMapeamento(TDeDadosParaJSONList*& Lista, const TLiberaEntrada& Libera = {});

namespace UMapeamentoEcotrace {
// Builds the eight lists, in order, the first time it runs.
void Initialization();
// Frees the eight lists.
void Finalization();
} // namespace UMapeamentoEcotrace
