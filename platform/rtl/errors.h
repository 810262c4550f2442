#pragma once
#include <stdexcept>
#include <string>

namespace rtl {

// Base of every error the run-time raises; what() carries the user's text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Text that is not a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A variant that cannot take the asked type.
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// Silent abort: stops the current action; the application's handler shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

} // namespace rtl
