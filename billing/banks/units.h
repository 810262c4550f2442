#pragma once
#include "billing/bankregistry.h"

// The bank units: each returns its class, registered by RegisterBankModules().
namespace billing::banks {

#define BANK(code) BankClass TqvBanco##code();
#include "banks.def"
#undef BANK

} // namespace billing::banks
