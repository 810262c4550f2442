/*
 * Builds the text of a PIX BR Code, a chain of fields each made of a two-digit id, a two-digit
 * length and a value. The static and dynamic classes gather their fields into one TCamposBRCode,
 * and MontarBRCode writes them in a fixed order. Fields 26 and 62 hold nested fields, so their
 * lengths are patched in once the content is known. The checksum comes last because it covers all
 * the text before it. A value over 99 bytes throws, as its length would not fit two digits.
 */
#include "billing/pix/brcode.h"

#include "billing/pix/errors.h"
#include "rtl/utf8.h"

#include <array>

namespace pix {

namespace {

// Slicing by eight: table k holds a byte's remainder after k further zero bytes, so eight
// message bytes cost eight independent look-ups instead of a chain of eight.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
// Table 0 holds the remainder of a single byte for polynomial 0x1021, high bit first: entry 1
// starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth gives 0x1021. Each later
// table pushes the previous one through one more zero byte.
constexpr CrcTables MakeCrcTables()
{
    CrcTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        t[0][i] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) t[k][i] = static_cast<uint16_t>((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
    return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

// Plain letter for the Latin-1 code points U+00C0..U+00FF; 0 where there is none.
constexpr char kFold[64] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
                            'D', 'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,
                            'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
                            'o', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y'};

bool IsBlank(unsigned char c) { return c <= ' '; }

// The length counts bytes, not characters: id "02" with "Pedido" gives "0206Pedido".
void AppendTlv(std::string& out, const char* id, std::string_view value)
{
    if (value.size() > 99) throw EACBrPixException("Campo " + std::string(id) + " do BR Code excede 99 caracteres");
    out.append(id, 2);
    out.push_back(static_cast<char>('0' + value.size() / 10));
    out.push_back(static_cast<char>('0' + value.size() % 10));
    out.append(value);
}

// Digits are written backwards from the end of buf, two decimals first. The do loop runs at least
// once, so 5 cents becomes "0.05" and the field "54040.05".
void AppendAmount(std::string& out, rtl::Currency amount)
{
    // Two decimals with "." as separator, as the payer's application shows it.
    const int64_t cents = amount.cents();
    char buf[32];
    char* p = buf + sizeof buf;
    const bool negative = cents < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-cents) : static_cast<uint64_t>(cents);
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) *--p = '-';
    AppendTlv(out, "54", std::string_view(p, static_cast<size_t>(buf + sizeof buf - p)));
}

// Already a complete nested field: id 00, length 14, then the PIX identifier, 18 bytes in all.
constexpr std::string_view kGui = "0014br.gov.bcb.pix";

} // namespace

// The running value is 16 bits wide, so it mixes into only the first two bytes of each block of
// eight. The last loop takes the remaining 0 to 7 bytes singly. "123456789" uses both loops and
// gives 0x29B1.
uint16_t Crc16CcittFalse(std::string_view data)
{
    uint16_t crc = 0xFFFF;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
    for (; n >= 8; n -= 8, p += 8)
        crc = static_cast<uint16_t>(kCrc[7][p[0] ^ (crc >> 8)] ^ kCrc[6][p[1] ^ (crc & 0xFF)] ^ kCrc[5][p[2]] ^
                                    kCrc[4][p[3]] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]]);
    for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc << 8) ^ kCrc[0][((crc >> 8) ^ *p) & 0xFF]);
    return crc;
}

// Trims first, then writes one byte per input character, so maxChars limits both. "São Paulo"
// becomes "Sao Paulo", and a character with no plain letter becomes one space. A cut at maxChars
// can leave a space at the end.
std::string NormalizarTextoRecebedor(std::string_view value, size_t maxChars)
{
    size_t b = 0, e = value.size();
    while (b < e && IsBlank(static_cast<unsigned char>(value[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(value[e - 1]))) --e;
    std::string out;
    out.reserve(maxChars);
    size_t chars = 0;
    for (size_t i = b; i < e && chars < maxChars; ++chars) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        size_t len = rtl::Utf8SequenceLength(c);
        // A sequence cut off by the end of the text is shortened, so value[i + 1] below is never
        // read past it; a lone lead byte then becomes a space.
        if (i + len > e) len = e - i;
        if (len == 1) {
            out.push_back((c >= 0x20 && c < 0x7F) || c == 8 || c == 10 || c == 13 ? static_cast<char>(c) : ' ');
        } else {
            char folded = 0;
            if (len == 2 && c == 0xC3) {
                const unsigned cp = 0xC0 | (static_cast<unsigned char>(value[i + 1]) & 0x3F);
                folded = kFold[cp - 0xC0];
            }
            out.push_back(folded ? folded : ' ');
        }
        i += len;
    }
    return out;
}

void TACBrPIXQRCodeBase::Clear()
{
    MerchantName.clear();
    MerchantCity.clear();
    PostalCode.clear();
    MerchantCategoryCode = 0;
    TransactionAmount = {};
    TxId.clear();
}

TCamposBRCode TACBrPIXQRCodeBase::Campos() const
{
    TCamposBRCode c;
    c.MerchantName = MerchantName;
    c.MerchantCity = MerchantCity;
    c.PostalCode = PostalCode;
    c.TxId = TxId;
    c.MerchantCategoryCode = MerchantCategoryCode;
    c.TransactionAmount = TransactionAmount;
    return c;
}

void TACBrPIXQRCodeEstatico::Clear()
{
    TACBrPIXQRCodeBase::Clear();
    PixKey.clear();
    AdditionalInfo.clear();
}

std::string TACBrPIXQRCodeEstatico::AsString() const
{
    TCamposBRCode c = Campos();
    c.PixKey = PixKey;
    c.AdditionalInfo = AdditionalInfo;
    return MontarBRCode(c);
}

void TACBrPIXQRCodeDinamico::Clear()
{
    TACBrPIXQRCodeBase::Clear();
    URL.clear();
}

// Dinamico makes MontarBRCode write the URL instead of a key and add the "010212" field.
std::string TACBrPIXQRCodeDinamico::AsString() const
{
    TCamposBRCode c = Campos();
    c.URL = URL;
    c.Dinamico = true;
    return MontarBRCode(c);
}

namespace {

// A receiver text that needs no folding goes in as it is; the rest through the full rule.
void AppendReceiverText(std::string& out, const char* id, std::string_view v, size_t maxChars)
{
    // Text that passes this test would come out of NormalizarTextoRecebedor unchanged, so skipping
    // it only saves time. Empty text takes the long way and yields a field of length 00.
    bool clean = !v.empty() && v.size() <= maxChars && v.front() != ' ' && v.back() != ' ';
    for (size_t i = 0; clean && i < v.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(v[i]);
        clean = c >= 0x20 && c < 0x7F;
    }
    if (clean) AppendTlv(out, id, v);
    else AppendTlv(out, id, NormalizarTextoRecebedor(v, maxChars));
}

// pos is where the two-character length placeholder starts, right after the field id. With
// "62000503***" the content is 7 bytes, so the text becomes "62070503***".
void AppendLength(std::string& out, size_t pos)
{
    const size_t len = out.size() - pos - 2;
    if (len > 99) throw EACBrPixException("Campo " + out.substr(pos - 2, 2) + " do BR Code excede 99 caracteres");
    out[pos] = static_cast<char>('0' + len / 10);
    out[pos + 1] = static_cast<char>('0' + len % 10);
}

} // namespace

std::string MontarBRCode(const TCamposBRCode& c)
{
    std::string out;
    out.reserve(128 + c.PixKey.size() + c.AdditionalInfo.size() + c.URL.size() + c.MerchantName.size() +
                c.MerchantCity.size() + c.TxId.size());
    out.append(c.Dinamico ? "000201010212" : "000201");
    // Account field: identifier, then the location, or the key and, in what room is left, the
    // additional information.
    out.append("26");
    const size_t accountLen = out.size();
    out.append("00");
    out.append(kGui);
    if (c.Dinamico) {
        std::string_view url = c.URL;
        // The location is written without its scheme. With 18 bytes of identifier and 4 of header,
        // at most 77 bytes fit before AppendLength throws.
        if (url.size() >= 8 && (url.substr(0, 8) == "https://" || url.substr(0, 8) == "HTTPS://")) url.remove_prefix(8);
        AppendTlv(out, "25", url);
    } else {
        AppendTlv(out, "01", c.PixKey);
        // A 36-byte key makes used 58, and the information's own header takes 4 more, leaving 37
        // bytes for its text. From a 73-byte key on it is dropped, while a key over 77 bytes
        // throws.
        const size_t used = kGui.size() + 4 + c.PixKey.size();
        size_t infoLen = c.AdditionalInfo.size();
        if (infoLen && used + 4 + infoLen > 99) infoLen = used + 4 < 99 ? 99 - used - 4 : 0;
        while (infoLen > 0 && infoLen < c.AdditionalInfo.size() && rtl::Utf8IsContinuation(c.AdditionalInfo[infoLen]))
            --infoLen; // never split a character
        if (infoLen) AppendTlv(out, "02", c.AdditionalInfo.substr(0, infoLen));
    }
    AppendLength(out, accountLen);

    // Filled from the right and padded with zeros: 742 gives "0742", zero or a negative code gives
    // "0000", and only the last four digits of a longer code are kept.
    char mcc[4] = {'0', '0', '0', '0'};
    int v = c.MerchantCategoryCode;
    for (int i = 3; i >= 0 && v > 0; --i, v /= 10) mcc[i] = static_cast<char>('0' + v % 10);
    out.append("5204");
    out.append(mcc, 4);
    out.append("5303986");
    // A zero amount leaves field 54 out, so the code carries no amount.
    if (c.TransactionAmount.raw() != 0) AppendAmount(out, c.TransactionAmount);
    out.append("5802BR");
    AppendReceiverText(out, "59", c.MerchantName, 25);
    AppendReceiverText(out, "60", c.MerchantCity, 15);
    if (!c.PostalCode.empty()) AppendTlv(out, "61", c.PostalCode);
    out.append("62");
    const size_t additionalLen = out.size();
    out.append("00");
    // "***" stands for a missing TxId, so field 05 is present in every code.
    AppendTlv(out, "05", c.TxId.empty() ? std::string_view("***") : c.TxId);
    AppendLength(out, additionalLen);
    // The checksum's own id and length must be in place before Crc16CcittFalse runs, since they
    // are part of what it covers. The result is four upper-case hex digits with leading zeros
    // kept.
    out.append("6304");
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint16_t crc = Crc16CcittFalse(out);
    out.push_back(kHex[(crc >> 12) & 0xF]);
    out.push_back(kHex[(crc >> 8) & 0xF]);
    out.push_back(kHex[(crc >> 4) & 0xF]);
    out.push_back(kHex[crc & 0xF]);
    return out;
}

} // namespace pix
