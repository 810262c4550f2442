/*
 * Turns bytes into lower-case hex digests and converts between bytes and Base64. The hash
 * functions differ only in the OpenSSL algorithm they pass to DigestHex; the Base64 pair shares
 * one alphabet, which the decoder inverts into a lookup table.
 */
#include "net/hash.h"

#include "rtl/errors.h"

#include <openssl/evp.h>

#include <array>

namespace net {

namespace {

std::string DigestHex(const EVP_MD* md, std::string_view bytes)
{
    // Sized for the largest digest OpenSSL offers; len tells how many bytes this one filled.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1)
        throw rtl::Exception("Digest computation failed");
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        hex += kHex[out[i] >> 4];
        hex += kHex[out[i] & 0x0f];
    }
    return hex;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string Md5Hex(std::string_view bytes) { return DigestHex(EVP_md5(), bytes); }
std::string Sha256Hex(std::string_view bytes) { return DigestHex(EVP_sha256(), bytes); }
std::string Sha512Hex(std::string_view bytes) { return DigestHex(EVP_sha512(), bytes); }

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte gives two symbols and "==", two give three symbols and "=".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::array<int, 256> value;
    value.fill(-1);
    for (int k = 0; k < 64; ++k) value[static_cast<unsigned char>(kAlphabet[k])] = k;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned acc = 0;
    int bits = 0;
    int symbols = 0;
    int padding = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // Nothing but white space and more padding may follow the first '='.
        if (padding > 0 || value[c] < 0) throw rtl::EConvertError("Invalid Base64 text");
        // acc is never cleared: old bits drop out at the top and only the lowest ones count. For
        // "TQ==", 19 and 16 make 1232 with 12 bits; shifted right by 4 that is 77, the letter M.
        acc = (acc << 6) | static_cast<unsigned>(value[c]);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    // A lone symbol in the last group carries no whole byte; padding may not exceed the gap.
    const int tail = symbols % 4;
    // Padding may be left out but not be partial: "TQ" and "TQ==" pass, "TQ=" fails because 2 + 1
    // does not fill a group of four.
    if (tail == 1 || padding > 2 || (padding > 0 && (tail + padding) % 4 != 0))
        throw rtl::EConvertError("Invalid Base64 text");
    return out;
}

} // namespace net
