#pragma once
#include <string>
#include <string_view>

namespace net {

// Text made safe as one segment of a URL path: every byte but letters, digits, '-', '_' and
// '~' becomes %XX, so a value can neither add segments, a query or a fragment, nor be taken
// for a dot segment.
std::string EncodePathSegment(std::string_view text);

} // namespace net
