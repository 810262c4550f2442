#pragma once
#include <string>
#include <string_view>

namespace rtl {

// Windows-1252 bytes <-> UTF-8. Characters the code page lacks become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view bytes);

} // namespace rtl
