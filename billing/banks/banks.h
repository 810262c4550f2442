#pragma once

namespace billing::banks {

// Registers the classes TqvBanco + code of the bank units (banks.def) with the bank-class registry.
// Called from the module's ordered unit initialisation; only the first call registers.
void RegisterBankModules();
// Matching finalisation: steps the counter back; the classes stay registered while the
// module is loaded.
void FinalizeBankModules();

} // namespace billing::banks
