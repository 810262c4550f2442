#pragma once
#include <string>
#include <string_view>

namespace net {

// Digests of raw bytes as lower-case hex.
std::string Md5Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
std::string Sha512Hex(std::string_view bytes);

// Standard Base64 with padding. Decoding skips white space (line-wrapped text)
// and raises rtl::EConvertError on anything else that is not Base64.
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

} // namespace net
