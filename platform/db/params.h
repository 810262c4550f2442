#pragma once
// The bind parameters of a query.
#include "db/field.h"

#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {

// A bind parameter (":name" or ":1"). The type is set by the typed setters (or
// setDataType); a parameter never given a value or a type cannot be bound.
class Param {
public:
    const std::string& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    void setDataType(FieldType t)
    {
        type_ = t;
        bound_ = bound_ || t != FieldType::Unknown;
    }
    bool IsNull() const { return value_.isNull(); }
    bool Bound() const { return bound_; }
    void Clear()
    {
        value_ = {};
        bound_ = true;
    }

    const rtl::Variant& Value() const { return value_; }
    void setValue(const rtl::Variant& v); // takes the variant's type unless v is Null
    std::string AsString() const { return value_.toString(); }
    double AsFloat() const { return value_.isNull() ? 0.0 : value_.toDouble(); }
    int64_t AsInteger() const { return value_.isNull() ? 0 : value_.toInt64(); }
    rtl::TDateTime AsDateTime() const { return value_.isNull() ? 0.0 : value_.toDateTime(); }
    std::string AsBlob() const { return value_.isNull() ? std::string() : value_.blob(); }
    void setAsString(const std::string& v) { set(FieldType::String, rtl::Variant(v)); }
    void setAsFloat(double v) { set(FieldType::Float, rtl::Variant(v)); }
    void setAsInteger(int64_t v) { set(FieldType::Integer, rtl::Variant(v)); }
    void setAsDateTime(rtl::TDateTime v) { set(FieldType::DateTime, rtl::Variant::DateTime(v)); }
    void setAsBlob(const std::string& bytes) { set(FieldType::Blob, rtl::Variant::Blob(bytes)); }

    // The value as bound: converted to the declared type.
    rtl::Variant boundValue() const;
    // True when the value already has the declared type (binding needs no converted copy).
    bool boundAsIs() const;
    // Out values of procedures: keeps a declared type.
    void assignResult(const rtl::Variant& v);

private:
    friend class Params;
    explicit Param(std::string name) : name_(std::move(name)) {}
    void set(FieldType t, rtl::Variant v)
    {
        type_ = t;
        value_ = std::move(v);
        bound_ = true;
    }

    std::string name_;
    FieldType type_ = FieldType::Unknown;
    rtl::Variant value_;
    bool bound_ = false;
};

class Params {
public:
    size_t Count() const { return items_.size(); }
    Param& operator[](size_t i) { return *items_.at(i); }
    const Param& operator[](size_t i) const { return *items_.at(i); }
    Param* FindParam(const std::string& name) const;   // without regard to case
    Param& ParamByName(const std::string& name) const; // raises EDatabaseError when absent
    // Replace the list by these names, keeping the values of names already present.
    void rebuild(const std::vector<std::string>& names);

private:
    std::vector<std::unique_ptr<Param>> items_;
};

} // namespace db
