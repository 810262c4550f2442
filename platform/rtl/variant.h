#pragma once
#include "rtl/datetime.h"

#include <cstdint>
#include <string>
#include <variant>

namespace rtl {

// A value of a dynamic type, as database fields and the helper routines pass them.
// Conversions follow the run-time's variant rules: Null converts to empty text, but to a
// number or Boolean only by raising EVariantError.
class Variant {
public:
    enum class Type { Null, Bool, Int, Double, String, DateTime, Blob };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(int64_t(v)) {}
    Variant(int64_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    static Variant Null() { return {}; }
    static Variant DateTime(TDateTime v)
    {
        Variant r;
        r.v_ = DateTimeBox{v};
        return r;
    }
    static Variant Blob(std::string bytes)
    {
        Variant r;
        r.v_ = BlobBox{std::move(bytes)};
        return r;
    }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    bool isNumeric() const { return type() == Type::Int || type() == Type::Double || type() == Type::Bool; }

    std::string toString() const; // Null -> ""; numbers with the settings' decimal separator
    double toDouble() const;      // text through StrToFloat
    int64_t toInt64() const;      // doubles rounded half to even
    int toInt() const;
    bool toBool() const;             // numbers: non-zero; text: "True"/"False" (any case) or a number
    TDateTime toDateTime() const;    // numbers as day counts; text through StrToDateTime
    const std::string& blob() const; // the bytes of a blob or a string

    // Equality of the run-time: same type and value; Null equals Null only.
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

    // Direct access when the type is known.
    int64_t intValue() const { return std::get<int64_t>(v_); }
    double doubleValue() const { return std::get<double>(v_); }
    const std::string& stringValue() const { return std::get<std::string>(v_); }

private:
    struct DateTimeBox {
        TDateTime v;
        bool operator==(const DateTimeBox&) const = default;
    };
    struct BlobBox {
        std::string bytes;
        bool operator==(const BlobBox&) const = default;
    };
    [[noreturn]] void castError(const char* to) const;
    std::variant<std::monostate, bool, int64_t, double, std::string, DateTimeBox, BlobBox> v_;
};

const char* VarTypeName(Variant::Type t);

// Returns a copy of whenTrue or whenFalse by the Boolean value of the condition.
inline Variant IIf(const Variant& condition, const Variant& whenTrue, const Variant& whenFalse)
{
    return condition.toBool() ? whenTrue : whenFalse;
}

} // namespace rtl
