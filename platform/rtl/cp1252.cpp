/*
 * Converts text between Windows-1252 and UTF-8 one character at a time. Both directions handle
 * directly the ranges where byte and code point agree, and share one table for bytes 0x80 to 0x9F.
 */
#include "rtl/cp1252.h"

#include "rtl/utf8.h"

namespace rtl {

namespace {
// Code points of bytes 0x80..0x9F; 0 where the code page has no character.
const char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        // A byte without a character keeps its value as the code point, so 0x81 becomes U+0081.
        if (b < 0x80) out += char(b);
        else if (b < 0xA0) Utf8Append(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t(b));
        else Utf8Append(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = Utf8Decode(s, i); // U+FFFD, not in the code page, for a bad byte
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        char mapped = '?';
        // Searches the table backwards from code point to index: U+20AC is found at 0 and gives
        // byte 0x80.
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == cp && cp != 0) {
                mapped = char(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}

} // namespace rtl
