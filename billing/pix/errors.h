#pragma once
#include "rtl/errors.h"

namespace pix {

// Data faults of the PIX client.
class EACBrPixException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    virtual const char* ClassName() const { return "EACBrPixException"; }
};

// A PSP's HTTP exchange failed where the caller cannot go on (token, certificate requests).
class EACBrPixHttpException : public EACBrPixException {
public:
    using EACBrPixException::EACBrPixException;
    const char* ClassName() const override { return "EACBrPixHttpException"; }
};

// The PSP lacks data it needs.
class EACBrPSPException : public EACBrPixException {
public:
    using EACBrPixException::EACBrPixException;
    const char* ClassName() const override { return "EACBrPSPException"; }
};

} // namespace pix
