/*
 * Holds bind values under a declared type and gives them back in that type. Setters and procedure
 * results store a value, then boundAsIs tells whether the stored variant can be used directly and
 * boundValue makes the converted copy. Params owns the Param objects and matches them by name,
 * ignoring case.
 */
#include "db/params.h"
#include "db/cells.h"
#include "db/errors.h"

#include "rtl/strings.h"

#include <algorithm>

namespace db {

using detail::convertTo;
using detail::typeOfVariant;

void Param::setValue(const rtl::Variant& v)
{
    // A Null carries no type, so an Integer parameter set to Null stays Integer.
    if (!v.isNull()) type_ = typeOfVariant(v);
    value_ = v;
    bound_ = true;
}

rtl::Variant Param::boundValue() const { return convertTo(type_, value_); }

bool Param::boundAsIs() const
{
    using T = rtl::Variant::Type;
    switch (type_) {
    case FieldType::Unknown:
        return true;
    case FieldType::String:
    case FieldType::Memo:
        return value_.type() == T::String || value_.isNull();
    case FieldType::Integer:
        return value_.type() == T::Int || value_.isNull();
    case FieldType::Float:
        return value_.type() == T::Double || value_.isNull();
    case FieldType::DateTime:
        return value_.type() == T::DateTime || value_.isNull();
    case FieldType::Blob:
        return value_.type() == T::Blob || value_.isNull();
    }
    return false;
}

void Param::assignResult(const rtl::Variant& v)
{
    // Without a declared type the result brings its own; otherwise it is converted, so a
    // parameter's type stays the same between calls.
    if (type_ == FieldType::Unknown) return setValue(v);
    value_ = convertTo(type_, v);
    bound_ = true;
}

Param* Params::FindParam(const std::string& name) const
{
    for (const auto& p : items_)
        if (rtl::SameText(p->name_, name)) return p.get();
    return nullptr;
}

Param& Params::ParamByName(const std::string& name) const
{
    if (Param* p = FindParam(name)) return *p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

void Params::rebuild(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<Param>> next;
    for (const std::string& n : names) {
        // Entries moved out in an earlier round are empty pointers, hence the test of p. A name
        // listed twice therefore gets a new Param the second time.
        auto it = std::find_if(items_.begin(), items_.end(), [&](auto& p) { return p && rtl::SameText(p->name_, n); });
        if (it != items_.end()) {
            next.push_back(std::move(*it));
        } else {
            next.emplace_back(new Param(n));
        }
    }
    items_ = std::move(next);
}

} // namespace db
