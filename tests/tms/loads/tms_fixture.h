#pragma once
// What the transport-management tests share: the service's namespaces as the build names
// them, the endpoints' registration at start, small helpers for writing and reading records,
// and the check of every declared contract.
#include "roundtrip.h"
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

// A parameter's description as the registration must have made it.
struct ParamCase {
    const char* method;
    const char* param;
    std::string ns;
    const char* item;
    unsigned flags;
};
inline void ExpectParams(const soap::InterfaceEntry& e, std::span<const ParamCase> cases)
{
    for (const ParamCase& d : cases) {
        SCOPED_TRACE(std::string(d.method) + " " + d.param);
        const soap::ParamEntry* p = e.Param(d.method, d.param);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ns, d.ns);
        EXPECT_EQ(p->itemName, d.item);
        EXPECT_EQ(p->flags, d.flags);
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

// Every contract of the given units: created empty it writes none of its optional members
// (and its plain ones, but a date or decimal with no value: an empty one would be invalid);
// filled, it is written and read back with every value and flag (the generic round trip).
inline void RoundTripEveryContract(std::span<const soap::TypeInfo* const> types, int& contracts)
{
    for (const soap::TypeInfo* t : types) {
        if (t->kind != soap::Kind::Contract) continue;
        SCOPED_TRACE(std::string(t->name) + " of " + t->ns);
        const std::unique_ptr<soap::TRemotable> empty(t->create());
        const std::string canonical = soaptest::CanonicalXml(soap::WriteElement(t->ns, t->xmlName, *empty));
        std::string expected = "{" + std::string(t->ns) + "}" + t->xmlName + "\n";
        for (const soap::MemberInfo& m : t->members) {
            const bool objectless = m.type.kind == soap::Kind::Decimal || m.type.kind == soap::Kind::DateTime;
            if ((m.flags & soap::xo::Optional) || (objectless && !(m.flags & soap::xo::Nillable))) continue;
            expected += "  {" + std::string(t->ns) + "}" + m.name;
            if (m.type.kind == soap::Kind::Contract || objectless)
                expected += " {" + std::string(soap::ns::XSI) + "}nil=true";
            expected += "\n";
            if (m.type.kind != soap::Kind::String && m.type.kind != soap::Kind::Contract && !objectless)
                expected += "    \"" + std::string(m.type.kind == soap::Kind::Boolean ? "false" : "0") + "\"\n";
        }
        EXPECT_EQ(canonical, expected);
    }
    contracts += roundtrip::EveryContract(types);
}

} // namespace tmstest
