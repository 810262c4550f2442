/*
 * Gives string helpers that work on bytes and return new strings, leaving their input as it was.
 * Letter case is changed by fixed ASCII offsets, so the locale plays no part; the Ansi pair adds
 * the two-byte Latin-1 letters of UTF-8. The searches without regard to case build on the ASCII
 * folding, so accented letters must match byte for byte there.
 */
#include "rtl/strings.h"

#include <algorithm>
#include <cctype>

namespace rtl {

namespace {
// Taking the byte as unsigned keeps UTF-8 bytes from 0x80 up from being trimmed as control
// characters.
bool isBlank(unsigned char c) { return c <= ' '; }
char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char low(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
} // namespace

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = up(c);
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = low(c);
    return r;
}

// UTF-8 Latin-1 supplement letters are C3 80..C3 BF; upper and lower differ by 0x20
// (except the multiplication/division signs and ß/ÿ, which stay).
std::string AnsiUpperCase(std::string_view s)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = r[i];
        if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char n = r[i + 1];
            // For example é, C3 A9, becomes É, C3 89. The length in bytes never changes, so the
            // text can be edited in place.
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7) r[i + 1] = char(n - 0x20);
            ++i;
        } else {
            r[i] = up(r[i]);
        }
    }
    return r;
}

std::string AnsiLowerCase(std::string_view s)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = r[i];
        if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char n = r[i + 1];
            // The mirror of AnsiUpperCase: É, C3 89, becomes é, C3 A9.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) r[i + 1] = char(n + 0x20);
            ++i;
        } else {
            r[i] = low(r[i]);
        }
    }
    return r;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

std::string Copy(std::string_view s, long long index, long long count)
{
    // A low index is raised to 1 without shortening the count: Copy("abc", 0, 2) gives "ab".
    if (index < 1) index = 1;
    if (count <= 0 || index > (long long)s.size()) return {};
    size_t start = size_t(index - 1);
    // Taking the smaller of count and the rest avoids adding index and count, which could
    // overflow: Copy("abc", 2, 9) gives "bc".
    return std::string(s.substr(start, size_t(std::min<long long>(count, (long long)(s.size() - start)))));
}

size_t Pos(std::string_view sub, std::string_view s)
{
    // find would report an empty text at offset 0, hence position 1; here it counts as absent.
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty from would match without advancing i, and the loop would never end.
    if (from.empty()) return std::string(s);
    std::string r;
    size_t i = 0;
    for (;;) {
        size_t p = s.find(from, i);
        if (p == std::string_view::npos) break;
        r.append(s.substr(i, p - i));
        r.append(to);
        // The search goes on in s after the match, so inserted text is not searched again:
        // replacing "a" by "aa" ends.
        i = p + from.size();
    }
    r.append(s.substr(i));
    return r;
}

std::string StringOfChar(char c, long long count) { return count > 0 ? std::string(size_t(count), c) : std::string(); }

bool StartsText(std::string_view prefix, std::string_view s)
{
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool ContainsText(std::string_view s, std::string_view sub)
{
    // An empty sub is found in any text.
    return UpperCase(s).find(UpperCase(sub)) != std::string::npos;
}

std::string OnlyDigits(std::string_view s)
{
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

} // namespace rtl
