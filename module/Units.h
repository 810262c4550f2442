#pragma once
#include <span>

namespace shell {

// One unit of the module with its initialization and finalization steps (either may be empty).
struct Unit {
    const char* name;
    void (*initialization)();
    void (*finalization)();
};

// The module's units in initialization order: registrations first, the main block last.
std::span<const Unit> UnitTable();

// Run when the library is loaded and unloaded. Finalization runs, in reverse order, the units
// whose initialization completed. A failing initialization stops the loading; the error is kept
// and raised by the first entry point called.
void InitializeUnits();
void FinalizeUnits();
// Raises the error of a failed load, if any.
void CheckLoaded();

// Masks the six floating-point exceptions of the x87 and SSE units, so that faults give
// infinities or NaN instead of signals.
void MaskFloatingPointExceptions();

} // namespace shell
