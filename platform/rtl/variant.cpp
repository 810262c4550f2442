/*
 * Converts a variant's value to the type the caller asks for. Each conversion switches on type(),
 * which is the index of the alternative held in v_, so the std::get in each case fits. Text goes
 * through the Try routines, and what cannot be converted ends in castError, which raises
 * EVariantError. Only toString accepts every type.
 */
#include "rtl/variant.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/strings.h"

#include <cmath>

namespace rtl {

const char* VarTypeName(Variant::Type t)
{
    switch (t) {
    case Variant::Type::Null:
        return "Null";
    case Variant::Type::Bool:
        return "Boolean";
    case Variant::Type::Int:
        return "Int64";
    case Variant::Type::Double:
        return "Double";
    case Variant::Type::String:
        return "String";
    case Variant::Type::DateTime:
        return "Date";
    case Variant::Type::Blob:
        return "Array Byte";
    }
    return "Unknown";
}

void Variant::castError(const char* to) const
{
    // A Null asked for a number gives "Could not convert variant of type (Null) into type
    // (Double)". As the function never returns, the callers need no return after it.
    throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(type()) + ") into type (" +
                        to + ")");
}

std::string Variant::toString() const
{
    switch (type()) {
    case Type::Null:
        // Null and an empty string both give empty text; isNull tells them apart.
        return {};
    case Type::Bool:
        return std::get<bool>(v_) ? "True" : "False";
    case Type::Int:
        return IntToStr(std::get<int64_t>(v_));
    case Type::Double:
        return FloatToStr(std::get<double>(v_));
    case Type::String:
        return std::get<std::string>(v_);
    case Type::DateTime:
        return DateTimeToStr(std::get<DateTimeBox>(v_).v);
    case Type::Blob:
        // The bytes come back as they are, without any encoding step.
        return std::get<BlobBox>(v_).bytes;
    }
    return {};
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? -1.0 : 0.0; // the run-time's True is -1
    case Type::Int:
        return double(std::get<int64_t>(v_));
    case Type::Double:
        return std::get<double>(v_);
    case Type::DateTime:
        return std::get<DateTimeBox>(v_).v;
    case Type::String: {
        double d;
        if (TryStrToFloat(std::get<std::string>(v_), d)) return d;
        castError("Double");
    }
    // Null and blobs end here; Null is not taken as zero.
    default:
        castError("Double");
    }
}

int64_t Variant::toInt64() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? -1 : 0;
    case Type::Int:
        return std::get<int64_t>(v_);
    case Type::Double:
        // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and
        // 3.5 gives 4.
        return int64_t(std::nearbyint(std::get<double>(v_)));
    case Type::DateTime:
        return int64_t(std::nearbyint(std::get<DateTimeBox>(v_).v));
    case Type::String: {
        int64_t i;
        // Whole numbers are tried first: a double holds integers exactly only up to 2^53, so going
        // through it could change the last digits of a long number.
        if (TryStrToInt64(std::get<std::string>(v_), i)) return i;
        double d;
        if (TryStrToFloat(std::get<std::string>(v_), d)) return int64_t(std::nearbyint(d));
        castError("Int64");
    }
    default:
        castError("Int64");
    }
}

int Variant::toInt() const { return int(toInt64()); }

bool Variant::toBool() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_);
    case Type::Int:
        return std::get<int64_t>(v_) != 0;
    case Type::Double:
        return std::get<double>(v_) != 0.0;
    case Type::String: {
        const std::string& s = std::get<std::string>(v_);
        // The words are compared before the number is tried; blanks around them do not matter.
        if (SameText(Trim(s), "True")) return true;
        if (SameText(Trim(s), "False")) return false;
        double d;
        if (TryStrToFloat(s, d)) return d != 0.0;
        castError("Boolean");
    }
    default:
        castError("Boolean");
    }
}

TDateTime Variant::toDateTime() const
{
    switch (type()) {
    case Type::DateTime:
        return std::get<DateTimeBox>(v_).v;
    case Type::Int:
        return double(std::get<int64_t>(v_));
    case Type::Double:
        return std::get<double>(v_);
    case Type::String: {
        TDateTime d;
        if (TryStrToDateTime(std::get<std::string>(v_), d)) return d;
        castError("Date");
    }
    default:
        castError("Date");
    }
}

const std::string& Variant::blob() const
{
    // Returns a reference into this variant, without a copy: it holds only while the variant lives
    // and keeps its value. Other types have no stored bytes to refer to, so they raise.
    if (type() == Type::Blob) return std::get<BlobBox>(v_).bytes;
    if (type() == Type::String) return std::get<std::string>(v_);
    castError("Array Byte");
}

} // namespace rtl
