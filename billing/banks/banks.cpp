#include "banks.h"

#include "units.h"

namespace billing::banks {

namespace {

using Unidade = BankClass (*)();

// In the order of the units' initialisation.
constexpr Unidade kUnidades[] = {
    TqvBanco707, TqvBanco237, TqvBanco001, TqvBanco004, TqvBanco275, TqvBanco356, TqvBanco033, TqvBanco341, TqvBanco453,
    TqvBanco422, TqvBanco399, TqvBanco479, TqvBanco409, TqvBanco347, TqvBanco653, TqvBanco745, TqvBanco748, TqvBanco756,
    TqvBanco104, TqvBanco246, TqvBanco212, TqvBanco643, TqvBanco224, TqvBanco021, TqvBanco604, TqvBanco329, TqvBanco457,
    TqvBanco094, TqvBanco274, TqvBanco594, TqvBanco133, TqvBanco336, TqvBanco208, TqvBanco637,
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
