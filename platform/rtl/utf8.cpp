/*
 * Converts between UTF-8 bytes and code points. Utf8Valid walks the text with Utf8Decode, which
 * always advances, so the walk ends on any input.
 */
#include "rtl/utf8.h"

namespace rtl {

char32_t Utf8Decode(std::string_view s, size_t& i)
{
    // The caller must pass i below s.size().
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    const size_t len = Utf8SequenceLength(b);
    if (len == 1 || b > 0xF4 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload: the mask is 1F, 0F or 07 (hex) for two, three or four bytes.
    char32_t cp = b & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) {
        const char c = s[i + k];
        if (!Utf8IsContinuation(c)) {
            // Only the lead byte is passed, so the byte that broke the sequence is read afresh.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(c) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms: C0 AF decodes to 2F, below the 80 that two bytes must reach.
    if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

bool Utf8Valid(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        // A bad byte decodes to U+FFFD on its own; the character itself takes three bytes.
        if (Utf8Decode(s, i) == 0xFFFD && i - start != 3) return false;
    }
    return true;
}

void Utf8Append(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // For example E9 gives C3 A9.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace rtl
