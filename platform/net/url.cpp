/*
 * Percent-encodes a string byte by byte for use in a URL path: "a/b." becomes "a%2Fb%2E".
 */
#include "net/url.h"

namespace net {

std::string EncodePathSegment(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that byte 0xC3 shifts to 12 and gives "%C3" instead of a negative index.
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '~';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace net
