/*
 * Runs a table of start-up steps forwards and the matching shutdown steps backwards, sharing
 * initialized_ as the count of units that completed. Initialize stops at the first exception and
 * keeps its text; Finalize then works down from that count.
 */
#include "module/Units.h"

#include <cstdio>
#include <exception>

namespace shell {

namespace {

std::string What(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

void UnitRunner::Initialize()
{
    error_.clear();
    // The member is the loop variable itself: when unit 3 throws, it stays at 3 and Finalize
    // handles units 2, 1 and 0.
    for (initialized_ = 0; initialized_ < units_.size(); ++initialized_) {
        const Unit& u = units_[initialized_];
        if (!u.initialization) continue;
        try {
            u.initialization();
        } catch (...) {
            error_ =
                std::string("Module initialization failed in unit ") + u.name + ": " + What(std::current_exception());
            std::fprintf(stderr, "%s\n", error_.c_str());
            return;
        }
    }
}

std::vector<std::string> UnitRunner::Finalize()
{
    std::vector<std::string> failures;
    while (initialized_ > 0) {
        // The count drops before the step runs, so a unit that throws is not tried again by a
        // later call.
        const Unit& u = units_[--initialized_];
        if (!u.finalization) continue;
        try {
            u.finalization();
        } catch (...) {
            failures.push_back(std::string("Module finalization failed in unit ") + u.name + ": " +
                               What(std::current_exception()));
            std::fprintf(stderr, "%s\n", failures.back().c_str());
        }
    }
    return failures;
}

} // namespace shell
