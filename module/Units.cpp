#include "module/Units.h"

#include "billing/banks/banks.h"
#include "property/WS_CEP.h"
#include "rtl/errors.h"
#include "services/UDeDadosParaJSON.h"

#include <cfenv>
#include <cstdio>
#include <exception>
#include <string>

namespace shell {

void MainBlock();
void MainBlockFinalization();

namespace {

const Unit kUnits[] = {
    {"FloatingPoint", MaskFloatingPointExceptions, nullptr},
    {"WS_CEP", WS_CEP::Initialization, WS_CEP::Finalization},
    {"BankModules", billing::banks::RegisterBankModules, billing::banks::FinalizeBankModules},
    {"UDeDadosParaJSON", InitializeUDeDadosParaJSON, FinalizeUDeDadosParaJSON},
    {"PropriedadeRural", MainBlock, MainBlockFinalization},
};

// The library's constructor runs before this file's dynamic initializers: no global objects.
size_t initialized = 0;
std::string& loadError()
{
    static std::string error;
    return error;
}

} // namespace

std::span<const Unit> UnitTable() { return kUnits; }

void InitializeUnits()
{
    loadError().clear();
    for (initialized = 0; initialized < std::size(kUnits); ++initialized) {
        const Unit& u = kUnits[initialized];
        if (!u.initialization) continue;
        try {
            u.initialization();
        } catch (const std::exception& e) {
            loadError() = std::string("Module initialization failed in unit ") + u.name + ": " + e.what();
            std::fprintf(stderr, "%s\n", loadError().c_str());
            return;
        }
    }
}

void FinalizeUnits()
{
    while (initialized > 0) {
        const Unit& u = kUnits[--initialized];
        if (!u.finalization) continue;
        try {
            u.finalization();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Module finalization failed in unit %s: %s\n", u.name, e.what());
        }
    }
}

void CheckLoaded()
{
    if (!loadError().empty()) throw rtl::Exception(loadError());
}

void MaskFloatingPointExceptions()
{
#if defined(__x86_64__) || defined(__i386__)
    // Invalid, denormal, divide by zero, overflow, underflow and precision, on both units.
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw |= 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(cw));
    unsigned int mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

} // namespace shell
