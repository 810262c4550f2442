/*
 * Implements the slot storage behind data contracts and the lookups over their type descriptions.
 * A contract keeps a sorted list of the members that were touched; reading another member yields a
 * shared empty value, while writable access inserts an entry of the member's kind. Slot numbers
 * run from the base contract's members to the derived ones, and counting, lookup and destruction
 * rely on that numbering. Setters of objects and arrays go through touch, which raises the
 * specified flag, and pass the previous content back to the caller.
 */
#include "soap/types.h"

#include "soap/errors.h"

#include <algorithm>

namespace soap {

void RaiseOutOfRange(int64_t value, const char* member, int64_t min, int64_t max)
{
    throw ESOAPError("The value " + std::to_string(value) + " does not fit the member " + member + " (from " +
                     std::to_string(min) + " to " + std::to_string(max) + ")");
}

// The names of the simple kinds double as XML Schema type names: the writer's xsdName passes them
// on as they are, so changing one changes what encoded messages carry.
const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::String:
        return "string";
    case Kind::Int:
        return "int";
    case Kind::Short:
        return "short";
    case Kind::UnsignedByte:
        return "unsignedByte";
    case Kind::Long:
        return "long";
    case Kind::Boolean:
        return "boolean";
    case Kind::Double:
        return "double";
    case Kind::Decimal:
        return "decimal";
    case Kind::DateTime:
        return "dateTime";
    case Kind::Base64:
        return "base64Binary";
    case Kind::Variant:
        return "anyType";
    case Kind::XmlDocument:
        return "xmlDocument";
    case Kind::Enum:
        return "enumeration";
    case Kind::Contract:
        return "contract";
    case Kind::Array:
        return "array";
    }
    return "?";
}

int MemberCount(const TypeInfo& contract)
{
    int n = 0;
    for (const TypeInfo* t = &contract; t; t = t->base) n += int(t->members.size());
    return n;
}

// Recurses toward the root contract until the slot falls into a level's own members. With three
// members in the base and two here, slot 1 goes to the base and slot 4 becomes members[1]. The
// slot is not checked against the count here; entry does that before it calls.
const MemberInfo& MemberAt(const TypeInfo& contract, int slot, const TypeInfo** owner)
{
    const int inBases = contract.base ? MemberCount(*contract.base) : 0;
    if (slot < inBases) return MemberAt(*contract.base, slot, owner);
    if (owner) *owner = &contract;
    return contract.members[slot - inBases];
}

bool InheritsFrom(const TypeInfo* type, const TypeInfo* base)
{
    for (; type; type = type->base)
        if (type == base) return true;
    return false;
}

// Compares exactly, case and white space included, which is why the reader trims the text first.
// The index returned is what an enumeration slot holds.
int EnumOrdinal(const TypeInfo& enumeration, std::string_view name)
{
    // A value whose name is not known ("") matches no text.
    for (size_t i = 0; i < enumeration.values.size(); ++i)
        if (*enumeration.values[i] && name == enumeration.values[i]) return int(i);
    throw EUnknownEnumValue(enumeration.xmlName, std::string(name));
}

const char* EnumName(const TypeInfo& enumeration, int64_t ordinal)
{
    if (ordinal < 0 || ordinal >= int64_t(enumeration.values.size()))
        throw ESOAPError(std::to_string(ordinal) + " is not a value of the enumeration " + enumeration.xmlName);
    const char* name = enumeration.values[size_t(ordinal)];
    if (!*name)
        throw ESOAPError("The value " + std::to_string(ordinal) + " of the enumeration " + enumeration.xmlName +
                         " has no known name, so it cannot be sent");
    return name;
}

// ---------------------------------------------------------------- Value

Value Value::Empty(Kind kind)
{
    // The alternative matters even when nothing is in it: the object and array setters use
    // std::get, which throws when the storage holds another alternative than the member's kind
    // calls for. A typed null pointer is therefore not the same as a plain Value().
    switch (kind) {
    case Kind::String:
    case Kind::Base64:
        return Value(std::string());
    case Kind::Int:
    case Kind::Short:
    case Kind::UnsignedByte:
    case Kind::Long:
    case Kind::Enum:
        return Value(int64_t(0));
    case Kind::Boolean:
        return Value(false);
    case Kind::Double:
        return Value(0.0);
    case Kind::Decimal:
        return Value(std::unique_ptr<TXSDecimal>());
    case Kind::DateTime:
        return Value(std::unique_ptr<TXSDateTime>());
    case Kind::Variant:
        return Value(std::unique_ptr<rtl::Variant>());
    case Kind::XmlDocument:
        return Value(XmlDocumentRef());
    case Kind::Contract:
        return Value(std::unique_ptr<TRemotable>());
    case Kind::Array:
        return Value(std::unique_ptr<ArrayBase>());
    case Kind::None:
        break;
    }
    return Value();
}

const std::string& Value::str() const
{
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

const rtl::Variant& Value::variant() const
{
    static const rtl::Variant null;
    const auto* v = std::get_if<std::unique_ptr<rtl::Variant>>(&v_);
    return v && *v ? **v : null;
}

const XmlDocumentRef& Value::xml() const
{
    static const XmlDocumentRef none;
    const auto* x = std::get_if<XmlDocumentRef>(&v_);
    return x ? *x : none;
}

// ---------------------------------------------------------------- TRemotable

TRemotable::TRemotable(const TypeInfo& type) : type_(&type) {}

namespace {

// Takes the object out of a slot before freeing it, so the slot never points at freed memory.
void freeSlot(Value& slot)
{
    Value taken = std::move(slot);
    slot = Value();
}

// The empty value of each kind, for members never assigned.
const Value& emptyValue(Kind kind)
{
    // Built once and indexed by the numeric value of Kind; the loop relies on Array being the last
    // enumerator.
    static const std::vector<Value> empties = [] {
        std::vector<Value> v;
        for (int k = 0; k <= int(Kind::Array); ++k) v.push_back(Value::Empty(Kind(k)));
        return v;
    }();
    return empties[size_t(kind)];
}

} // namespace

const TRemotable::Entry* TRemotable::find(int i) const
{
    // Binary search, which needs entries_ sorted by slot; entry inserts in that order.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), uint32_t(i),
                               [](const Entry& e, uint32_t slot) { return e.slot < slot; });
    return it != entries_.end() && it->slot == uint32_t(i) ? &*it : nullptr;
}

// Finds or inserts. Inserting shifts later entries and may reallocate, so a reference from an
// earlier call must not be kept across a call for another slot.
TRemotable::Entry& TRemotable::entry(int i)
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), uint32_t(i),
                               [](const Entry& e, uint32_t slot) { return e.slot < slot; });
    if (it != entries_.end() && it->slot == uint32_t(i)) return *it;
    // Checked only on the way to inserting: a negative index becomes a huge unsigned slot above,
    // matches nothing and ends up here.
    if (i < 0 || i >= SlotCount())
        throw ESOAPError("The contract " + std::string(type_->name) + " has no member " + std::to_string(i));
    return *entries_.insert(it, Entry{uint32_t(i), false, Value::Empty(MemberAt(*type_, i).type.kind)});
}

const Value& TRemotable::Slot(int i) const
{
    if (const Entry* e = find(i)) return e->value;
    return emptyValue(MemberAt(*type_, i).type.kind);
}

Value& TRemotable::Slot(int i) { return entry(i).value; }

TRemotable::~TRemotable()
{
    // Own members before the base contract's: arrays of objects item by item, then single objects.
    auto end = entries_.end();
    int last = SlotCount();
    for (const TypeInfo* t = type_; t; t = t->base) {
        // This level owns the slots from first to last - 1. With three base and two own members
        // the passes cover slots 3 and 4, then 0 to 2; end moves down to begin, so no entry is
        // visited for two levels.
        const int first = last - int(t->members.size());
        auto begin = std::lower_bound(entries_.begin(), end, uint32_t(first),
                                      [](const Entry& e, uint32_t slot) { return e.slot < slot; });
        for (auto e = begin; e != end; ++e)
            if (ArrayBase* a = e->value.array()) a->Clear();
        for (auto e = begin; e != end; ++e) {
            const Kind k = t->members[e->slot - uint32_t(first)].type.kind;
            if (k == Kind::Contract || k == Kind::Decimal || k == Kind::DateTime) freeSlot(e->value);
        }
        end = begin;
        last = first;
    }
}

TRemotable* TRemotable::objectIn(int i) const { return Slot(i).object(); }

Value::Storage& TRemotable::touch(int i)
{
    Entry& e = entry(i);
    e.specified = true;
    return e.value.storage();
}

namespace {

// Hands the old pointer out instead of deleting it, so the caller has to take ownership. std::get
// finds the expected alternative because entry creates slots with the empty value of the member's
// kind.
template <class T>
T* replaceIn(Value::Storage& storage, T* v)
{
    auto& old = std::get<std::unique_ptr<T>>(storage);
    T* previous = old.release();
    old.reset(v);
    return previous;
}

} // namespace

TRemotable* TRemotable::replaceObject(int i, TRemotable* v) { return replaceIn(touch(i), v); }
TXSDecimal* TRemotable::replaceObject(int i, TXSDecimal* v) { return replaceIn(touch(i), v); }
TXSDateTime* TRemotable::replaceObject(int i, TXSDateTime* v) { return replaceIn(touch(i), v); }

void TRemotable::replaceArray(int i, ArrayBase&& v, ArrayBase& previous)
{
    auto& slot = std::get<std::unique_ptr<ArrayBase>>(touch(i));
    if (slot) previous = std::move(*slot);
    // A fresh array of the same type takes the items over.
    std::unique_ptr<ArrayBase> fresh(v.Type().createArray());
    *fresh = std::move(v);
    slot = std::move(fresh);
}

// ---------------------------------------------------------------- ArrayBase

ArrayBase::~ArrayBase() { Clear(); }

ArrayBase& ArrayBase::operator=(ArrayBase&& other) noexcept
{
    // Clear runs first so that the items held so far are freed in index order. The type travels
    // with the items, and other is left empty.
    if (this != &other) {
        Clear();
        type_ = other.type_;
        items_ = std::move(other.items_);
        other.items_.clear();
    }
    return *this;
}

void ArrayBase::Clear()
{
    for (Value& item : items_) freeSlot(item);
    items_.clear();
}

void ArrayBase::releaseItem(Value& item)
{
    // Releases whichever owning pointer is active; without that, the reset below would delete the
    // object. Alternatives without a release member, such as a text or a shared document, are
    // simply dropped. Take reads the pointer beforehand, since it is lost here.
    std::visit(
        [](auto& s) {
            if constexpr (requires { s.release(); }) (void)s.release();
        },
        item.storage());
    item = Value();
}

} // namespace soap
