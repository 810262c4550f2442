#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/currency.h"

namespace pix {

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF), as BR Codes close with.
uint16_t Crc16CcittFalse(std::string_view data);

// Receiver texts of a BR Code: trimmed, cut to the field's size, accents folded and every
// character outside printable ASCII (but backspace, line feed and carriage return) a blank.
std::string NormalizarTextoRecebedor(std::string_view value, size_t maxChars);

// What a BR Code carries; the texts are read in place, nothing is copied.
struct TCamposBRCode {
    std::string_view MerchantName, MerchantCity, PostalCode;
    std::string_view PixKey, AdditionalInfo; // static code
    std::string_view URL;                    // dynamic code (non-empty: dynamic)
    std::string_view TxId;
    int MerchantCategoryCode = 0;
    rtl::Currency TransactionAmount;
    bool Dinamico = false;
};
std::string MontarBRCode(const TCamposBRCode& campos);

// Fields shared by the static and the dynamic code (EMV merchant-presented mode).
class TACBrPIXQRCodeBase {
public:
    std::string MerchantName; // cut to 25
    std::string MerchantCity; // cut to 15
    std::string PostalCode;
    int MerchantCategoryCode = 0;    // 0: "0000"
    rtl::Currency TransactionAmount; // 0: left out
    std::string TxId;                // empty: "***"

    void Clear();

protected:
    TCamposBRCode Campos() const;
};

class TACBrPIXQRCodeEstatico : public TACBrPIXQRCodeBase {
public:
    std::string PixKey;
    std::string AdditionalInfo; // cut so that the account field stays within 99 characters

    void Clear();
    std::string AsString() const;
};

class TACBrPIXQRCodeDinamico : public TACBrPIXQRCodeBase {
public:
    std::string URL; // the payload location, without its scheme

    void Clear();
    std::string AsString() const;
};

} // namespace pix
