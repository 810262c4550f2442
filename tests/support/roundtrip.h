/*
 * Builds sample objects from the type descriptions alone, sends them through the XML writer and
 * reader, and reports each difference as a test failure. EveryContract drives it: Filled creates
 * an object, Fill and Sample call each other to set its members, and ExpectSame walks the original
 * and the copy slot by slot, with ExpectSameValue going down into nested contracts and array
 * items. A new kind needs a case both in Sample and in ExpectSameValue. Differences are located by
 * a path such as "NotaFiscal.Produtos[0].CodigoProduto".
 */
#pragma once
// The generic round trip of a registered contract: every member filled with a value of its
// kind (nested contracts and arrays a few levels deep), written as one element, read back,
// and compared member by member, specified flags included.
#include "soap_stub.h"

#include "soap/registry.h"
#include "soap/xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace roundtrip {

// Objects at depths 0, 1 and 2 get their members filled; one at depth 3 is created but left empty,
// which ends the recursion for contracts that contain themselves.
constexpr int kDepth = 3;

soap::Value Sample(soap::TypeRef type, unsigned flags, const std::string& member, int depth);

// Every member of obj set, from the base contract's down.
inline void Fill(soap::TRemotable& obj, int depth)
{
    for (int i = 0; i < obj.SlotCount(); ++i) {
        const soap::MemberInfo& m = soap::MemberAt(obj.Type(), i);
        obj.Slot(i) = Sample(m.type, m.flags, m.name, depth);
        // Values go straight into the slots by index, so the specified flag is raised as a
        // separate step.
        obj.SetSpecified(i);
    }
}

inline std::unique_ptr<soap::TRemotable> Filled(const soap::TypeInfo& type, int depth)
{
    std::unique_ptr<soap::TRemotable> obj(type.create());
    if (depth < kDepth) Fill(*obj, depth + 1);
    return obj;
}

inline soap::Value Sample(soap::TypeRef type, unsigned flags, const std::string& member, int depth)
{
    using soap::Kind;
    switch (type.kind) {
    case Kind::String:
        // The markup characters force escaping and the ç is outside ASCII. The member name makes
        // the texts of one object differ, so two swapped string members show up.
        return soap::Value(std::string("texto ç <&> ") + member);
    case Kind::Int:
        return soap::Value(int64_t(-2147483647));
    case Kind::Short:
        return soap::Value(int64_t(-32768));
    case Kind::UnsignedByte:
        return soap::Value(int64_t(255));
    case Kind::Long:
        // This is 2^53 + 1, which a double can't hold: a detour through floating point would give
        // 9007199254740992 and fail the comparison.
        return soap::Value(int64_t(9007199254740993LL));
    case Kind::Boolean:
        return soap::Value(true);
    case Kind::Double:
        // Exactly representable in binary, so the comparison needs no tolerance.
        return soap::Value(-1234.5);
    case Kind::Decimal:
        // Eighteen significant digits, more than a double can keep.
        return soap::Value(std::make_unique<soap::TXSDecimal>("-12345678901234.5678"));
    case Kind::DateTime:
        return soap::Value(std::make_unique<soap::TXSDateTime>("2024-02-29T23:59:58.125-03:00"));
    case Kind::Base64:
        // The length is given because the first byte is zero and would end a C string at once.
        return soap::Value(std::string("\x00\x01\xFF", 3));
    case Kind::Variant:
        return soap::Value(rtl::Variant(int64_t(42)));
    case Kind::XmlDocument: {
        // A reference member is its own element: the document's root carries the member's name.
        const std::string root = flags & soap::xo::Reference ? member : "doc";
        return soap::Value(
            soap::XmlDocument::Parse("<x:" + root + " xmlns:x=\"urn:doc\" a=\"1\"><x:b>é</x:b></x:" + root + ">"));
    }
    case Kind::Enum:
        // Takes the index of the last listed value, so the enum must list at least one.
        return soap::Value(int64_t(type.type->values.size() - 1));
    case Kind::Contract:
        return soap::Value(Filled(*type.type, depth));
    case Kind::Array: {
        std::unique_ptr<soap::ArrayBase> a(type.type->createArray());
        // Two items, so that their order counts. Array items sit one level deeper than a direct
        // member: those of the root are at depth 2 and still filled, while the contracts inside
        // them are at depth 3 and stay empty.
        for (int n = 0; n < 2; ++n) a->Items().push_back(Sample(type.type->item, 0, member, depth + 1));
        return soap::Value(std::move(a));
    }
    case Kind::None:
        break;
    }
    return {};
}

void ExpectSame(const soap::TRemotable& a, const soap::TRemotable& b, const std::string& path);

inline void ExpectSameValue(soap::TypeRef type, const soap::Value& a, const soap::Value& b, const std::string& path)
{
    using soap::Kind;
    switch (type.kind) {
    case Kind::String:
    case Kind::Base64:
        EXPECT_EQ(a.str(), b.str()) << path;
        break;
    case Kind::Int:
    case Kind::Short:
    case Kind::UnsignedByte:
    case Kind::Long:
    case Kind::Enum:
        EXPECT_EQ(a.i64(), b.i64()) << path;
        break;
    case Kind::Boolean:
        EXPECT_EQ(a.boolean(), b.boolean()) << path;
        break;
    case Kind::Double:
        EXPECT_EQ(a.dbl(), b.dbl()) << path;
        break;
    case Kind::Decimal:
        // Both must be null or both present. The assertion returns from this function, so the
        // dereferences below never meet a single null side.
        ASSERT_EQ(!a.decimal(), !b.decimal()) << path;
        if (a.decimal()) {
            EXPECT_EQ(a.decimal()->NativeToXS(), b.decimal()->NativeToXS()) << path;
        }
        break;
    case Kind::DateTime:
        ASSERT_EQ(!a.dateTime(), !b.dateTime()) << path;
        if (a.dateTime()) {
            EXPECT_EQ(a.dateTime()->NativeToXS(), b.dateTime()->NativeToXS()) << path;
        }
        break;
    case Kind::Variant:
        // The text alone would not tell the number 42 from the string "42".
        EXPECT_EQ(a.variant().type(), b.variant().type()) << path;
        EXPECT_EQ(a.variant().toString(), b.variant().toString()) << path;
        break;
    case Kind::XmlDocument:
        ASSERT_EQ(!a.xml(), !b.xml()) << path;
        if (a.xml()) {
            EXPECT_EQ(soaptest::CanonicalXml(a.xml()->XML()), soaptest::CanonicalXml(b.xml()->XML())) << path;
        }
        break;
    case Kind::Contract:
        ASSERT_EQ(!a.object(), !b.object()) << path;
        if (a.object()) ExpectSame(*a.object(), *b.object(), path);
        break;
    case Kind::Array: {
        // A null array counts as empty, so null on one side and no items on the other pass as
        // equal.
        const int na = a.array() ? a.array()->Count() : 0;
        const int nb = b.array() ? b.array()->Count() : 0;
        ASSERT_EQ(na, nb) << path;
        for (int i = 0; i < na; ++i)
            ExpectSameValue(type.type->item, a.array()->Items()[size_t(i)], b.array()->Items()[size_t(i)],
                            path + "[" + std::to_string(i) + "]");
        break;
    }
    case Kind::None:
        break;
    }
}

inline void ExpectSame(const soap::TRemotable& a, const soap::TRemotable& b, const std::string& path)
{
    // Type descriptions are compared by address. A mismatch stops here, because the slot numbers
    // of one type mean nothing in another.
    ASSERT_EQ(&a.Type(), &b.Type()) << path << ": read back as " << b.Type().name;
    for (int i = 0; i < a.SlotCount(); ++i) {
        const soap::MemberInfo& m = soap::MemberAt(a.Type(), i);
        const std::string p = path + "." + m.name;
        // Plain members have no specified flag of their own: they are always written.
        if (m.flags & soap::xo::Optional) {
            EXPECT_EQ(a.Specified(i), b.Specified(i)) << p;
        }
        ExpectSameValue(m.type, a.Slot(i), b.Slot(i), p);
    }
}

// The round trip of every contract among types; returns how many were checked.
template <class Types>
int EveryContract(const Types& types)
{
    int checked = 0;
    for (const soap::TypeInfo* t : types) {
        // Arrays and enums are not written on their own here; they are exercised as members of the
        // contracts.
        if (t->kind != soap::Kind::Contract) continue;
        SCOPED_TRACE(t->name);
        auto original = Filled(*t, 0);
        const soap::TypeEntry& e = soap::RemClassRegistry().Entry(*t);
        const std::string xml = soap::WriteElement(e.uri, e.xmlName, *original);
        std::unique_ptr<soap::TRemotable> back;
        try {
            back = soap::ReadElement(xml, *t);
        } catch (const std::exception& ex) {
            // Recorded without ending the loop, so one unreadable contract doesn't hide the
            // results of the others. It is left out of the returned count.
            ADD_FAILURE() << ex.what() << "\n" << xml;
            continue;
        }
        ExpectSame(*original, *back, t->name);
        ++checked;
    }
    return checked;
}

} // namespace roundtrip
