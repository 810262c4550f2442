#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace shell {

// One unit of the module with its initialization and finalization steps (either may be empty).
struct Unit {
    const char* name;
    void (*initialization)();
    void (*finalization)();
};

// The module's units in initialization order: registrations first, the main block last.
std::span<const Unit> UnitTable();

// Runs a table of units. Initialization runs them in order and stops at the first that fails,
// keeping its error. Finalization runs, in reverse order, the units whose initialization
// completed; one that fails is reported and the others still run.
class UnitRunner {
public:
    explicit UnitRunner(std::span<const Unit> units) : units_(units) {}
    void Initialize();
    // The failures, each also written to the standard error.
    std::vector<std::string> Finalize();
    const std::string& Error() const { return error_; }

private:
    std::span<const Unit> units_;
    size_t initialized_ = 0;
    std::string error_;
};

// Run the module's table when the library is loaded and unloaded. A failing initialization stops
// the loading; the error is raised by the first entry point called.
void InitializeUnits();
void FinalizeUnits();
// Raises the error of a failed load, if any.
void CheckLoaded();

// Masks the six floating-point exceptions of the x87 and SSE units, so that faults give
// infinities or NaN instead of signals.
void MaskFloatingPointExceptions();

} // namespace shell
