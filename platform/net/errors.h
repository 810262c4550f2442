#pragma once
#include "rtl/errors.h"

namespace net {

// What went wrong on the way; callers that retry or word their own message can tell them apart.
enum class NetErrorKind { Other, Resolve, Connect, Timeout, Tls, LocalFile, Redirect };

// A transport failure: no HTTP answer was read. HTTP error statuses are answers, not this.
class ENetError : public rtl::Exception {
public:
    explicit ENetError(const std::string& message, NetErrorKind kind = NetErrorKind::Other)
        : rtl::Exception(message), kind_(kind)
    {}
    NetErrorKind Kind() const { return kind_; }

private:
    NetErrorKind kind_;
};

} // namespace net
