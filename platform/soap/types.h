#pragma once
// Data contracts described as data. Every contract, array contract and enumeration has one
// TypeInfo (written by the service tables' generator); a contract object keeps its members'
// values in slots in declaration order, base contract's first, and the one generic writer and
// reader walk the TypeInfo. The generated classes only add typed accessors.
#include "soap/xsvalues.h"

#include "rtl/variant.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace soap {

// What a member, parameter or array item holds.
enum class Kind : uint8_t {
    None, // no value (an operation without result)
    String,
    Int,          // 32-bit signed
    Short,        // 16-bit signed
    UnsignedByte, // 8-bit unsigned
    Long,         // 64-bit signed
    Boolean,
    Double,
    Decimal,  // TXSDecimal object
    DateTime, // TXSDateTime object
    Base64,   // bytes, as base64Binary
    Variant,  // a value of any simple type
    XmlDocument,
    Enum,
    Contract,
    Array,
};
const char* KindName(Kind kind);

// Flag bits of a member, a result or a parameter element.
namespace xo {
constexpr unsigned Optional = 1;    // may be absent; a member gets a specified flag
constexpr unsigned Unbounded = 2;   // repeated elements without a wrapper
constexpr unsigned Nillable = 4;    // may travel as xsi:nil
constexpr unsigned Unqualified = 8; // element name without namespace
constexpr unsigned Reference = 128; // a reference to a global element of that name
} // namespace xo

struct TypeInfo;
class TRemotable;
class ArrayBase;

// The type of a member, parameter or item: a kind, and for enumerations, contracts and
// arrays the declaration.
struct TypeRef {
    Kind kind = Kind::None;
    const TypeInfo* type = nullptr;
};

struct MemberInfo {
    const char* name; // XML element name
    TypeRef type;
    unsigned flags;
};

// One contract, array contract or enumeration, as declared.
struct TypeInfo {
    Kind kind;           // Contract, Array, Enum, or String for a named text type
    const char* name;    // name in code and in the registry
    const char* xmlName; // XML name as declared
    const char* ns;      // namespace as declared; the registration decides what travels
    // Contract: base contract (or none), own members in declaration order, factory.
    const TypeInfo* base = nullptr;
    std::span<const MemberInfo> members = {};
    TRemotable* (*create)() = nullptr;
    // Array contract: item type, factory.
    TypeRef item = {};
    ArrayBase* (*createArray)() = nullptr;
    // Enumeration: value names in declaration order (UTF-8).
    std::span<const char* const> values = {};
};

// Members of a contract and its bases: the base contract's first.
int MemberCount(const TypeInfo& contract);
// Member by slot index (bases first); the declaring type goes to *owner when asked.
const MemberInfo& MemberAt(const TypeInfo& contract, int slot, const TypeInfo** owner = nullptr);
// True when type is base or derives from it.
bool InheritsFrom(const TypeInfo* type, const TypeInfo* base);
// Index of an enumeration value name; raises ESOAPError naming the enumeration when unknown.
int EnumOrdinal(const TypeInfo& enumeration, std::string_view name);
const char* EnumName(const TypeInfo& enumeration, int64_t ordinal); // raises on a bad ordinal

// An XML document held by reference count: the text of one element, well-formed.
class XmlDocument {
public:
    // Raises ESOAPError when the text is not one well-formed element (no DTD allowed).
    static std::shared_ptr<const XmlDocument> Parse(std::string_view xml);
    const std::string& XML() const { return xml_; }

private:
    friend class XmlDocumentBuilder;
    std::string xml_;
};
using XmlDocumentRef = std::shared_ptr<const XmlDocument>;

// One value of a member, parameter or array item. Objects and arrays are owned.
class Value {
public:
    // A variant is held boxed, so that every value takes no more room than a text.
    using Storage = std::variant<std::monostate, std::string, int64_t, double, bool, std::unique_ptr<rtl::Variant>,
                                 std::unique_ptr<TXSDecimal>, std::unique_ptr<TXSDateTime>, std::unique_ptr<TRemotable>,
                                 std::unique_ptr<ArrayBase>, XmlDocumentRef>;
    Value() = default;
    template <class T>
    Value(T&& v) requires(!std::is_same_v<std::decay_t<T>, Value> && !std::is_same_v<std::decay_t<T>, rtl::Variant>)
        : v_(std::forward<T>(v))
    {}
    Value(rtl::Variant v) : v_(std::make_unique<rtl::Variant>(std::move(v))) {}
    // The empty value of a kind (empty text, 0, false, no object).
    static Value Empty(Kind kind);

    Storage& storage() { return v_; }
    const Storage& storage() const { return v_; }
    bool isEmpty() const { return v_.index() == 0; }

    const std::string& str() const;
    int64_t i64() const { return isEmpty() ? 0 : std::get<int64_t>(v_); }
    double dbl() const { return isEmpty() ? 0.0 : std::get<double>(v_); }
    bool boolean() const { return isEmpty() ? false : std::get<bool>(v_); }
    const rtl::Variant& variant() const;
    TXSDecimal* decimal() const { return ptr<TXSDecimal>(); }
    TXSDateTime* dateTime() const { return ptr<TXSDateTime>(); }
    TRemotable* object() const { return ptr<TRemotable>(); }
    ArrayBase* array() const { return ptr<ArrayBase>(); }
    const XmlDocumentRef& xml() const;

private:
    template <class T>
    T* ptr() const
    {
        const auto* p = std::get_if<std::unique_ptr<T>>(&v_);
        return p ? p->get() : nullptr;
    }
    Storage v_;
};

// How a C++ type maps onto a value slot.
template <class T, class = void>
struct SlotTraits;
template <>
struct SlotTraits<std::string> {
    static const std::string& get(const Value& v) { return v.str(); }
    static Value put(std::string v) { return Value(std::move(v)); }
};
template <class T>
struct SlotTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T get(const Value& v) { return static_cast<T>(v.i64()); }
    static Value put(T v) { return Value(int64_t(v)); }
};
template <class T>
struct SlotTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static T get(const Value& v) { return static_cast<T>(v.i64()); }
    static Value put(T v) { return Value(int64_t(v)); }
};
template <>
struct SlotTraits<bool> {
    static bool get(const Value& v) { return v.boolean(); }
    static Value put(bool v) { return Value(v); }
};
template <>
struct SlotTraits<double> {
    static double get(const Value& v) { return v.dbl(); }
    static Value put(double v) { return Value(v); }
};
template <>
struct SlotTraits<rtl::Variant> {
    static const rtl::Variant& get(const Value& v) { return v.variant(); }
    static Value put(rtl::Variant v) { return Value(std::move(v)); }
};
template <>
struct SlotTraits<XmlDocumentRef> {
    static const XmlDocumentRef& get(const Value& v) { return v.xml(); }
    static Value put(XmlDocumentRef v) { return Value(std::move(v)); }
};

// A whole number for a member of a narrower type; raises ESOAPError naming the member when it
// does not fit, instead of letting it wrap around.
[[noreturn]] void RaiseOutOfRange(int64_t value, const char* member, int64_t min, int64_t max);
template <class T>
T Narrow(int64_t value, const char* member)
{
    if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max()))
        RaiseOutOfRange(value, member, int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max()));
    return T(value);
}

// Base of every data contract. It owns the contracts, decimal and date-time objects and
// arrays its members hold, and frees them when destroyed: first the items of each array
// member (own members before the base contract's), then each single object, then the rest.
class TRemotable {
public:
    explicit TRemotable(const TypeInfo& type);
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    const TypeInfo& Type() const { return *type_; }

    // Generic access for the writer and reader; slot indexes count the base's members first.
    // Only members given a value take room: a member never assigned reads as its empty value.
    int SlotCount() const { return MemberCount(*type_); }
    const Value& Slot(int i) const;
    Value& Slot(int i);
    bool Specified(int i) const
    {
        const Entry* e = find(i);
        return e && e->specified;
    }
    void SetSpecified(int i) { entry(i).specified = true; }
    // Gives back the room held for members not assigned yet (a reader calls it when done).
    void Compact() { entries_.shrink_to_fit(); }

protected:
    // Typed access for the generated accessors. Every setter raises the member's specified
    // flag, whatever the value; a setter of an object or array member hands back what the
    // member held before, which is no longer the contract's.
    template <class T>
    decltype(auto) Get(int i) const
    {
        return SlotTraits<T>::get(Slot(i));
    }
    template <class T>
    void Set(int i, T v)
    {
        Entry& e = entry(i);
        e.value = SlotTraits<T>::put(std::move(v));
        e.specified = true;
    }
    template <class T>
    T* GetObject(int i) const
    {
        return static_cast<T*>(objectIn(i));
    }
    template <class T>
    std::unique_ptr<T> SetObject(int i, std::unique_ptr<T> v)
    {
        return std::unique_ptr<T>(static_cast<T*>(replaceObject(i, static_cast<TypeSlot<T>*>(v.release()))));
    }
    template <class A>
    const A& GetArray(int i) const
    {
        const ArrayBase* a = Slot(i).array();
        return a ? static_cast<const A&>(*a) : A::EmptyArray();
    }
    template <class A>
    A SetArray(int i, A v)
    {
        A previous;
        replaceArray(i, std::move(v), previous);
        return previous;
    }

private:
    template <class T>
    using TypeSlot = std::conditional_t<std::is_same_v<T, TXSDecimal> || std::is_same_v<T, TXSDateTime>, T, TRemotable>;
    TRemotable* objectIn(int i) const;
    const void* decimalOrDate(int i) const;
    Value::Storage& touch(int i);
    // The work of SetObject and SetArray, out of line: each takes the new value, raises the
    // flag and hands back what the slot held (for arrays, moved into previous).
    TRemotable* replaceObject(int i, TRemotable* v);
    TXSDecimal* replaceObject(int i, TXSDecimal* v);
    TXSDateTime* replaceObject(int i, TXSDateTime* v);
    void replaceArray(int i, ArrayBase&& v, ArrayBase& previous);

    // A member that was given a value, kept in slot order.
    struct Entry {
        uint32_t slot;
        bool specified;
        Value value;
    };
    const Entry* find(int i) const;
    Entry& entry(int i);

    const TypeInfo* type_;
    std::vector<Entry> entries_;
};

template <>
inline TXSDecimal* TRemotable::GetObject<TXSDecimal>(int i) const
{
    return Slot(i).decimal();
}
template <>
inline TXSDateTime* TRemotable::GetObject<TXSDateTime>(int i) const
{
    return Slot(i).dateTime();
}

// Base of every array contract: its items as values, in order; owned objects are freed with
// the array, in index order.
class ArrayBase {
public:
    explicit ArrayBase(const TypeInfo& type) : type_(&type) {}
    virtual ~ArrayBase();
    ArrayBase(ArrayBase&& other) noexcept = default;
    ArrayBase& operator=(ArrayBase&& other) noexcept;

    const TypeInfo& Type() const { return *type_; }
    int Count() const { return int(items_.size()); }
    int Length() const { return Count(); }
    std::vector<Value>& Items() { return items_; }
    const std::vector<Value>& Items() const { return items_; }
    // Frees the items in index order, each slot emptied before its object is freed.
    void Clear();

protected:
    // Empties a slot without freeing the object it held.
    static void releaseItem(Value& item);
    const TypeInfo* type_;
    std::vector<Value> items_;
};

// A typed array contract; the generated class of each array type derives from it.
// Items of class type (contracts, decimals, date-times) are owned by the array.
template <class T, class Self>
class Array : public ArrayBase {
public:
    static constexpr bool kObjects = std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                                     !std::is_same_v<T, rtl::Variant> && !std::is_same_v<T, XmlDocumentRef>;
    Array() : ArrayBase(Self::Info()) {}
    Array(Array&&) noexcept = default;
    Array& operator=(Array&&) noexcept = default;

    static const Self& EmptyArray()
    {
        static const Self empty;
        return empty;
    }

    // Contract, decimal and date-time items: the array keeps ownership.
    T* operator[](int i) const requires kObjects { return static_cast<T*>(itemObject(i)); }
    T* Add(std::unique_ptr<T> item) requires kObjects
    {
        T* p = item.get();
        if constexpr (std::is_same_v<T, TXSDecimal> || std::is_same_v<T, TXSDateTime>)
            items_.emplace_back(std::move(item));
        else items_.emplace_back(std::unique_ptr<TRemotable>(item.release()));
        return p;
    }
    // Takes an item out of the array, leaving its slot empty; the caller owns it then.
    std::unique_ptr<T> Take(int i) requires kObjects
    {
        T* p = static_cast<T*>(itemObject(i));
        releaseItem(items_.at(i));
        return std::unique_ptr<T>(p);
    }
    // Scalar items.
    decltype(auto) operator[](int i) const requires(!kObjects) { return SlotTraits<T>::get(items_.at(i)); }
    void Add(T item) requires(!kObjects) { items_.push_back(SlotTraits<T>::put(std::move(item))); }

private:
    void* itemObject(int i) const
    {
        const Value& v = items_.at(i);
        if constexpr (std::is_same_v<T, TXSDecimal>) return v.decimal();
        else if constexpr (std::is_same_v<T, TXSDateTime>) return v.dateTime();
        else return v.object();
    }
};

} // namespace soap
