#pragma once
#include <stdexcept>
#include <string>

namespace rtl {

// Base of every error the run-time raises; what() carries the user's text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(VisibleNul(message)) {}

    // what() is read as a C string: a NUL inside a message would cut off the rest of it.
    static std::string VisibleNul(std::string text)
    {
        for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2))
            text.replace(at, 1, "\\0");
        return text;
    }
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
