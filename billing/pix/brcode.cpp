#include "billing/pix/brcode.h"

#include "billing/pix/errors.h"

#include <array>

namespace pix {

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        table[i] = crc;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// Plain letter for the Latin-1 code points U+00C0..U+00FF; 0 where there is none.
constexpr char kFold[64] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
                            'D', 'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,
                            'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
                            'o', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y'};

size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

bool IsBlank(unsigned char c) { return c <= ' '; }

void AppendTlv(std::string& out, const char* id, std::string_view value)
{
    if (value.size() > 99) throw EACBrPixException("Campo " + std::string(id) + " do BR Code excede 99 caracteres");
    out.append(id, 2);
    out.push_back(static_cast<char>('0' + value.size() / 10));
    out.push_back(static_cast<char>('0' + value.size() % 10));
    out.append(value);
}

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

constexpr std::string_view kGui = "0014br.gov.bcb.pix";

} // namespace

uint16_t Crc16CcittFalse(std::string_view data)
{
    uint16_t crc = 0xFFFF;
    for (unsigned char c : data) crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ c) & 0xFF]);
    return crc;
}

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
        size_t len = SequenceLength(c);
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

void TACBrPIXQRCodeBase::Begin(std::string& out, bool dynamic) const
{
    out.reserve(256);
    out.append("000201");
    if (dynamic) out.append("010212");
}

void TACBrPIXQRCodeBase::Finish(std::string& out) const
{
    char mcc[5] = {'0', '0', '0', '0', 0};
    int v = MerchantCategoryCode;
    for (int i = 3; i >= 0 && v > 0; --i, v /= 10) mcc[i] = static_cast<char>('0' + v % 10);
    AppendTlv(out, "52", std::string_view(mcc, 4));
    out.append("5303986");
    if (TransactionAmount.raw() != 0) AppendAmount(out, TransactionAmount);
    out.append("5802BR");
    AppendTlv(out, "59", NormalizarTextoRecebedor(MerchantName, 25));
    AppendTlv(out, "60", NormalizarTextoRecebedor(MerchantCity, 15));
    if (!PostalCode.empty()) AppendTlv(out, "61", PostalCode);
    const std::string_view txid = TxId.empty() ? std::string_view("***") : std::string_view(TxId);
    if (txid.size() > 95) throw EACBrPixException("Campo 62 do BR Code excede 99 caracteres");
    out.append("62");
    const size_t len = txid.size() + 4;
    out.push_back(static_cast<char>('0' + len / 10));
    out.push_back(static_cast<char>('0' + len % 10));
    AppendTlv(out, "05", txid);
    out.append("6304");
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint16_t crc = Crc16CcittFalse(out);
    out.push_back(kHex[(crc >> 12) & 0xF]);
    out.push_back(kHex[(crc >> 8) & 0xF]);
    out.push_back(kHex[(crc >> 4) & 0xF]);
    out.push_back(kHex[crc & 0xF]);
}

void TACBrPIXQRCodeEstatico::Clear()
{
    TACBrPIXQRCodeBase::Clear();
    PixKey.clear();
    AdditionalInfo.clear();
}

std::string TACBrPIXQRCodeEstatico::AsString() const
{
    std::string out;
    Begin(out, false);
    // Account field: identifier, key and, in what room is left, the additional information.
    const size_t keyLen = 4 + PixKey.size();
    size_t infoLen = AdditionalInfo.size();
    if (kGui.size() + keyLen + (infoLen ? 4 + infoLen : 0) > 99)
        infoLen = kGui.size() + keyLen + 4 < 99 ? 99 - kGui.size() - keyLen - 4 : 0;
    while (infoLen > 0 && infoLen < AdditionalInfo.size() &&
           (static_cast<unsigned char>(AdditionalInfo[infoLen]) & 0xC0) == 0x80)
        --infoLen; // never split a character
    std::string account(kGui);
    AppendTlv(account, "01", PixKey);
    if (infoLen) AppendTlv(account, "02", std::string_view(AdditionalInfo).substr(0, infoLen));
    AppendTlv(out, "26", account);
    Finish(out);
    return out;
}

void TACBrPIXQRCodeDinamico::Clear()
{
    TACBrPIXQRCodeBase::Clear();
    URL.clear();
}

std::string TACBrPIXQRCodeDinamico::AsString() const
{
    std::string out;
    Begin(out, true);
    std::string_view url = URL;
    if (url.size() >= 8 && (url.substr(0, 8) == "https://" || url.substr(0, 8) == "HTTPS://")) url.remove_prefix(8);
    std::string account(kGui);
    AppendTlv(account, "25", url);
    AppendTlv(out, "26", account);
    Finish(out);
    return out;
}

} // namespace pix
