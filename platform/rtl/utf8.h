#pragma once
#include <string>
#include <string_view>

// UTF-8 text by characters. A character is a lead byte and the continuation bytes after it;
// a stray continuation byte at the start of a text counts as a character of its own.
namespace rtl {

// A byte that continues a character (10xxxxxx).
constexpr bool Utf8IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the sequence that lead byte b announces: 1 for ASCII, for a continuation byte and
// for a byte no sequence starts with.
constexpr size_t Utf8SequenceLength(unsigned char b)
{
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
}

// Number of characters in s.
inline size_t Utf8Length(std::string_view s)
{
    size_t n = 0;
    for (char c : s) n += !Utf8IsContinuation(c);
    return n;
}

// Byte offset of character k (0-based); the size of s when it has k characters or fewer.
inline size_t Utf8Offset(std::string_view s, size_t k)
{
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < k; ++n) {
        ++i;
        while (i < s.size() && Utf8IsContinuation(s[i])) ++i;
    }
    return i;
}

// The first k characters of s (all of it when shorter).
inline std::string_view Utf8Left(std::string_view s, size_t k) { return s.substr(0, Utf8Offset(s, k)); }

// s without its last k characters (empty when it has k or fewer).
inline std::string_view Utf8DropRight(std::string_view s, size_t k)
{
    const size_t n = Utf8Length(s);
    return n <= k ? std::string_view() : Utf8Left(s, n - k);
}

// The character that starts at byte i, advancing i past it.
inline std::string_view Utf8Next(std::string_view s, size_t& i)
{
    const size_t start = i++;
    while (i < s.size() && Utf8IsContinuation(s[i])) ++i;
    return s.substr(start, i - start);
}

// Byte offset where the character that holds byte i starts.
inline size_t Utf8Start(std::string_view s, size_t i)
{
    while (i > 0 && Utf8IsContinuation(s[i])) --i;
    return i;
}

// The code point at byte i, advancing i. A byte that does not start a well-formed sequence
// (stray, truncated, overlong, surrogate, beyond U+10FFFF) gives U+FFFD and advances by one.
char32_t Utf8Decode(std::string_view s, size_t& i);

// True when s is well-formed UTF-8 (no stray, truncated or overlong sequence, no surrogate).
bool Utf8Valid(std::string_view s);

// Appends the UTF-8 bytes of code point cp.
void Utf8Append(std::string& out, char32_t cp);

} // namespace rtl
