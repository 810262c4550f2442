/*
 * Expands banks.def into a table of unit functions and, when the counter is at zero, registers the
 * class each one returns.
 */
#include "banks.h"

#include "units.h"

namespace billing::banks {

namespace {

using Unidade = BankClass (*)();

constexpr Unidade kUnidades[] = {
#define BANK(code) TqvBanco##code,
#include "banks.def"
#undef BANK
};

int contador = 0;

} // namespace

void RegisterBankModules()
{
    if (contador++ > 0) return;
    for (Unidade unidade : kUnidades) RegisterClass(unidade());
}

void FinalizeBankModules()
{
    if (contador > 0) --contador;
}

} // namespace billing::banks
