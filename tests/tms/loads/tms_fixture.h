#pragma once
// What the transport-management tests share: the service's namespaces as the build names
// them, the endpoints' registration at start, and a generic filler and comparer that walks
// the type descriptions, for checks over every declared type.
#include "soap_stub.h"

#include "soap/registry.h"
#include "soap/types.h"
#include "soap/xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tmstest {

// The data-contract namespace of a CLR namespace.
inline std::string Dc(const std::string& clr) { return TMS_CONTRACT_NS + clr; }
inline const std::string kService = TMS_SERVICE_NS;
inline const std::string kArrays = TMS_ARRAYS_NS;
inline const std::string kMessage = TMS_MESSAGE_NS;

inline std::string Canonical(const std::string& xml) { return soaptest::CanonicalXml(xml); }

// A contract as the element of its own name and namespace, and back.
template <class C>
std::string Write(const C& c)
{
    return soap::WriteElement(c.Type().ns, c.Type().xmlName, c);
}
template <class C>
std::unique_ptr<C> Read(const std::string& xml)
{
    std::unique_ptr<soap::TRemotable> r = soap::ReadElement(xml, C::Info());
    EXPECT_EQ(&r->Type(), &C::Info());
    return std::unique_ptr<C>(static_cast<C*>(r.release()));
}

// The message of what fn raises.
inline std::string Error(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

inline const soap::MemberInfo* Member(const soap::TypeInfo& t, const std::string& name)
{
    for (const soap::MemberInfo& m : t.members)
        if (name == m.name) return &m;
    return nullptr;
}

// A member as a record lists it: its name, kind and flags.
struct MemberCase {
    const soap::TypeInfo& type;
    const char* member;
    soap::Kind kind;
    unsigned flags;
};
inline void ExpectMembers(std::span<const MemberCase> cases)
{
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(std::string(c.type.name) + "." + c.member);
        const soap::MemberInfo* m = Member(c.type, c.member);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type.kind, c.kind);
        EXPECT_EQ(m->flags, c.flags);
    }
}

// Runs the given registration routines once, at the start of the program, as the module's
// unit table does, and keeps the registration log they wrote.
class Registration : public ::testing::Environment {
public:
    explicit Registration(std::vector<void (*)()> units) : units_(std::move(units)) {}
    void SetUp() override
    {
        soap::ClearRegistrationLog();
        for (auto unit : units_) unit();
        Log() = soap::RegistrationLog();
    }
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

private:
    std::vector<void (*)()> units_;
};

// A value of every kind a member or an array item can hold; contracts come empty, arrays
// with one item.
inline soap::Value Sample(const soap::TypeRef& type, int seed)
{
    using soap::Kind;
    switch (type.kind) {
    case Kind::String:
        return soap::Value(std::string("Texto ç ") + std::to_string(seed));
    case Kind::Int:
        return soap::Value(int64_t(2'000'000'000 + seed));
    case Kind::Short:
        return soap::Value(int64_t(-30'000 - seed));
    case Kind::UnsignedByte:
        return soap::Value(int64_t(250));
    case Kind::Long:
        return soap::Value(int64_t(9'000'000'000'000LL + seed));
    case Kind::Boolean:
        return soap::Value(seed % 2 == 0);
    case Kind::Double:
        return soap::Value(0.25 + seed);
    case Kind::Decimal:
        return soap::Value(std::make_unique<soap::TXSDecimal>("-12345678901234567.0" + std::to_string(seed % 10)));
    case Kind::DateTime:
        return soap::Value(std::make_unique<soap::TXSDateTime>("2024-02-29T23:59:58.125-03:00"));
    case Kind::Variant:
        return seed % 2 ? soap::Value(rtl::Variant(int64_t(seed))) : soap::Value(rtl::Variant(std::string("qualquer")));
    case Kind::Enum: {
        // The last value that has a name on the wire.
        int i = int(type.type->values.size()) - 1;
        while (i > 0 && !*type.type->values[size_t(i)]) --i;
        return soap::Value(int64_t(i));
    }
    case Kind::Contract:
        return soap::Value(std::unique_ptr<soap::TRemotable>(type.type->create()));
    case Kind::Array: {
        std::unique_ptr<soap::ArrayBase> a(type.type->createArray());
        a->Items().push_back(Sample(type.type->item, seed));
        return soap::Value(std::move(a));
    }
    default:
        ADD_FAILURE() << "no sample of kind " << soap::KindName(type.kind);
        return {};
    }
}

// Gives every member of a contract a value (so every specified flag is raised).
inline void Fill(soap::TRemotable& c)
{
    for (int i = 0; i < c.SlotCount(); ++i) {
        c.Slot(i) = Sample(soap::MemberAt(c.Type(), i).type, i);
        c.SetSpecified(i);
    }
}

inline void ExpectSame(const soap::Value& a, const soap::Value& b, const soap::TypeRef& type, const std::string& at);

// Same type, same specified flags, same values, member by member.
inline void ExpectSameContract(const soap::TRemotable* a, const soap::TRemotable* b, const std::string& at)
{
    ASSERT_EQ(a == nullptr, b == nullptr) << at;
    if (!a) return;
    ASSERT_EQ(&a->Type(), &b->Type()) << at << ": read as " << b->Type().name;
    for (int i = 0; i < a->SlotCount(); ++i) {
        const soap::MemberInfo& m = soap::MemberAt(a->Type(), i);
        const std::string here = at + "." + m.name;
        EXPECT_EQ(a->Specified(i), b->Specified(i)) << here;
        ExpectSame(a->Slot(i), b->Slot(i), m.type, here);
    }
}

inline void ExpectSame(const soap::Value& a, const soap::Value& b, const soap::TypeRef& type, const std::string& at)
{
    using soap::Kind;
    switch (type.kind) {
    case Kind::String:
        EXPECT_EQ(a.str(), b.str()) << at;
        break;
    case Kind::Double:
        EXPECT_DOUBLE_EQ(a.dbl(), b.dbl()) << at;
        break;
    case Kind::Boolean:
        EXPECT_EQ(a.boolean(), b.boolean()) << at;
        break;
    case Kind::Decimal:
        ASSERT_EQ(a.decimal() == nullptr, b.decimal() == nullptr) << at;
        if (a.decimal()) {
            EXPECT_EQ(a.decimal()->DecimalString(), b.decimal()->DecimalString()) << at;
        }
        break;
    case Kind::DateTime:
        ASSERT_EQ(a.dateTime() == nullptr, b.dateTime() == nullptr) << at;
        if (a.dateTime()) {
            EXPECT_EQ(a.dateTime()->NativeToXS(), b.dateTime()->NativeToXS()) << at;
        }
        break;
    case Kind::Variant:
        EXPECT_EQ(a.variant().toString(), b.variant().toString()) << at;
        EXPECT_EQ(a.variant().type(), b.variant().type()) << at;
        break;
    case Kind::Contract:
        ExpectSameContract(a.object(), b.object(), at);
        break;
    case Kind::Array: {
        ASSERT_EQ(a.array() == nullptr, b.array() == nullptr) << at;
        if (!a.array()) break;
        ASSERT_EQ(a.array()->Count(), b.array()->Count()) << at;
        for (int i = 0; i < a.array()->Count(); ++i)
            ExpectSame(a.array()->Items()[size_t(i)], b.array()->Items()[size_t(i)], type.type->item,
                       at + "[" + std::to_string(i) + "]");
        break;
    }
    default: // the integer kinds and enumerations
        EXPECT_EQ(a.i64(), b.i64()) << at;
        break;
    }
}

// Every contract of the given units: created empty it writes no member; filled, it is
// written and read back with every value and flag.
inline void RoundTripEveryContract(std::span<const soap::TypeInfo* const> types, int& contracts)
{
    for (const soap::TypeInfo* t : types) {
        if (t->kind != soap::Kind::Contract) continue;
        ++contracts;
        SCOPED_TRACE(std::string(t->name) + " of " + t->ns);
        const std::unique_ptr<soap::TRemotable> empty(t->create());
        EXPECT_EQ(soaptest::CanonicalXml(soap::WriteElement(t->ns, t->xmlName, *empty)),
                  "{" + std::string(t->ns) + "}" + t->xmlName + "\n");
        const std::unique_ptr<soap::TRemotable> full(t->create());
        Fill(*full);
        const std::string xml = soap::WriteElement(t->ns, t->xmlName, *full);
        const std::unique_ptr<soap::TRemotable> back = soap::ReadElement(xml, *t);
        ExpectSameContract(full.get(), back.get(), t->name);
    }
}

} // namespace tmstest
