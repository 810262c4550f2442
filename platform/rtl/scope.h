#pragma once
#include <exception>
#include <type_traits>
#include <utility>

namespace rtl {

// Runs a step when the scope is left, whichever way. The step may run while an exception
// unwinds the stack, where a throw would end the program: it must be declared noexcept.
template <class F>
class ScopeExit {
    static_assert(std::is_nothrow_invocable_v<F&>, "the step of a scope guard must be noexcept");

public:
    explicit ScopeExit(F step) : step_(std::move(step)) {}
    ~ScopeExit() { step_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F step_;
};

// Runs a step only when the scope is left by an exception; the same rule for the step.
template <class F>
class ScopeFail {
    static_assert(std::is_nothrow_invocable_v<F&>, "the step of a scope guard must be noexcept");

public:
    explicit ScopeFail(F step) : step_(std::move(step)), unwinding_(std::uncaught_exceptions()) {}
    ~ScopeFail()
    {
        if (std::uncaught_exceptions() > unwinding_) step_();
    }
    ScopeFail(const ScopeFail&) = delete;
    ScopeFail& operator=(const ScopeFail&) = delete;

private:
    F step_;
    int unwinding_;
};

} // namespace rtl
