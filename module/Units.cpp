/*
 * Holds the module's unit table and drives it through one shared runner. InitializeUnits runs the
 * table when the library is loaded, where an exception has no caller to reach, so the failure
 * stays as text in the runner until CheckLoaded throws it from an entry point. FinalizeUnits
 * undoes the completed units in reverse. The first table entry masks the floating-point
 * exceptions, so the later units already compute under those settings.
 */
#include "module/Units.h"

#include "ApisulLog.soap.h"
#include "ApisulLogProd.soap.h"
#include "InvoiceCareServices1.soap.h"
#include "TMSCTe.soap.h"
#include "TMSCargas.soap.h"
#include "TMSMDFe.soap.h"
#include "TMSNFe.soap.h"
#include "U_AverbacaoSeguroATM.soap.h"
#include "U_RoterizacaoVisilogWS.soap.h"
#include "WSIntegracaoRavex.soap.h"
#include "WSIntegracaoSafeTrace.soap.h"
#include "WS_MDE.soap.h"
#include "WS_PamCard.soap.h"
#include "billing/banks/banks.h"
#include "integrations/UMapeamentoEcotrace.h"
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

// The order here is the start-up order, and its reverse is the shutdown order. A unit that relies
// on another must stand below it. A null step is skipped by the runner.
const Unit kUnits[] = {
    {"FloatingPoint", MaskFloatingPointExceptions, nullptr},
    {"WS_CEP", WS_CEP::Initialization, WS_CEP::Finalization},
    {"BankModules", billing::banks::RegisterBankModules, billing::banks::FinalizeBankModules},
    {"UDeDadosParaJSON", InitializeUDeDadosParaJSON, FinalizeUDeDadosParaJSON},
    // Service clients in their load order; the second trip risk-management declaration is
    // the last unit initialized.
    {"WSIntegracaoRavex", WSIntegracaoRavex::Initialization, WSIntegracaoRavex::Finalization},
    {"WSIntegracaoSafeTrace", WSIntegracaoSafeTrace::Initialization, WSIntegracaoSafeTrace::Finalization},
    {"InvoiceCareServices1", InvoiceCareServices1::Initialization, InvoiceCareServices1::Finalization},
    // The transport-management endpoints: loads, invoices, transport documents, manifests.
    {"TMSCargas", TMSCargas::Initialization, TMSCargas::Finalization},
    {"TMSNFe", TMSNFe::Initialization, TMSNFe::Finalization},
    {"TMSCTe", TMSCTe::Initialization, TMSCTe::Finalization},
    {"TMSMDFe", TMSMDFe::Initialization, TMSMDFe::Finalization},
    {"WS_MDE", WS_MDE::Initialization, WS_MDE::Finalization},
    {"U_RoterizacaoVisilogWS", U_RoterizacaoVisilogWS::Initialization, U_RoterizacaoVisilogWS::Finalization},
    {"ApisulLogProd", ApisulLogProd::Initialization, ApisulLogProd::Finalization},
    {"WS_PamCard", WS_PamCard::Initialization, WS_PamCard::Finalization},
    {"U_AverbacaoSeguroATM", U_AverbacaoSeguroATM::Initialization, U_AverbacaoSeguroATM::Finalization},
    {"UMapeamentoEcotrace", UMapeamentoEcotrace::Initialization, UMapeamentoEcotrace::Finalization},
    {"ApisulLog", ApisulLog::Initialization, ApisulLog::Finalization},
    {"PropriedadeRural", MainBlock, MainBlockFinalization},
};

// The library's constructor runs before this file's dynamic initializers: no global objects.
UnitRunner& ModuleUnits()
{
    // Built on the first call, whichever function makes it, and shared by loading, unloading and
    // the error check.
    static UnitRunner runner(kUnits);
    return runner;
}

} // namespace

std::span<const Unit> UnitTable() { return kUnits; }

void InitializeUnits() { ModuleUnits().Initialize(); }

// The returned list is dropped here because Finalize has already written each failure to the
// standard error.
void FinalizeUnits() { ModuleUnits().Finalize(); }

void CheckLoaded()
{
    // The text stays in the runner, so each entry point that checks raises the same error again,
    // not just the first one.
    if (!ModuleUnits().Error().empty()) throw rtl::Exception(ModuleUnits().Error());
}

void MaskFloatingPointExceptions()
{
#if defined(__x86_64__) || defined(__i386__)
    // Invalid, denormal, divide by zero, overflow, underflow and precision, on both units.
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    // Bits 0 to 5 of the x87 control word are its six mask bits; OR sets them and leaves precision
    // and rounding as they were.
    cw |= 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(cw));
    unsigned int mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    // In MXCSR the same six masks sit in bits 7 to 12, which is 0x3F shifted left by 7.
    mxcsr |= 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

} // namespace shell
