#pragma once
// What a service unit needs: the registries, the data-contract base, the HTTP invocation.
// The generated code of every service table includes this header.
#include "soap/errors.h"
#include "soap/registry.h"
#include "soap/rio.h"
#include "soap/types.h"
#include "soap/xsvalues.h"

#include <memory>

namespace soap {

// A proxy's hold on its invocation object: owned (made by a factory) or lent by the caller.
class ProxyBase {
public:
    explicit ProxyBase(std::shared_ptr<THTTPRIO> rio) : rio_(std::move(rio)) {}
    THTTPRIO& RIO() const { return *rio_; }

private:
    std::shared_ptr<THTTPRIO> rio_;
};

// A non-owning handle on an invocation object the caller keeps alive.
inline std::shared_ptr<THTTPRIO> Borrow(THTTPRIO& rio)
{
    return std::shared_ptr<THTTPRIO>(&rio, [](THTTPRIO*) {});
}

} // namespace soap
