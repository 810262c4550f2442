#pragma once
#include <string>
#include <string_view>

namespace rtl {

std::string Trim(std::string_view s); // drops blanks and control characters on both sides
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string UpperCase(std::string_view s); // ASCII letters only
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s); // also the accented Latin-1 letters of UTF-8 text
std::string AnsiLowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b); // ASCII case-insensitive equality

// 1-based substring; an index or count past the end is clamped, never an error.
std::string Copy(std::string_view s, long long index, long long count);
// 1-based position of sub in s, 0 when absent.
size_t Pos(std::string_view sub, std::string_view s);

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string StringOfChar(char c, long long count);
bool StartsText(std::string_view prefix, std::string_view s); // ASCII case-insensitive
bool ContainsText(std::string_view s, std::string_view sub);  // ASCII case-insensitive
std::string OnlyDigits(std::string_view s);

} // namespace rtl
