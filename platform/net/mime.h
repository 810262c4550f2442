#pragma once
#include <string>

namespace net {

// MIME type of a file from its extension (case-insensitive); unknown ones are
// "application/octet-stream".
std::string MimeTypeOf(const std::string& fileName);

} // namespace net
