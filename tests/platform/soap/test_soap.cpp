// The SOAP run time on its own: contracts of every member kind through the generic writer and
// reader, registrations, both message styles against a loopback service, and what the run time
// must refuse.
#include "SoapTeste.soap.h"
#include "loopback.h"
#include "soap_stub.h"

#include "soap/xml.h"

#include "rtl/formatsettings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace SoapTeste;

const std::string kSoapEnv = "http://schemas.xmlsoap.org/soap/envelope/";

// The test unit registers once for the whole program, as the module's units do.
class Registered : public ::testing::Environment {
public:
    // The test framework runs this once, before the first test, so tests find the unit already
    // registered.
    void SetUp() override { SoapTeste::Initialization(); }
};
// This initializer runs before main starts the tests, and the framework takes ownership of the
// object and deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new Registered);

// Wraps a fragment in an envelope that already declares SOAP-ENV, xsi, xsd and SOAP-ENC, so a body
// can use xsi:nil or xsi:type directly. extraNs is pasted into the start tag as it is and must
// therefore begin with a space.
std::string Envelope(const std::string& body, const std::string& extraNs = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"" +
           extraNs + "><SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::unique_ptr<Todos> RoundTrip(const Todos& t, std::string* xml = nullptr)
{
    const std::string text = soap::WriteElement("urn:teste", "Todos", t);
    if (xml) *xml = text;
    auto back = soap::ReadElement(text, Todos::Info());
    EXPECT_EQ(&back->Type(), &Todos::Info());
    return std::unique_ptr<Todos>(static_cast<Todos*>(back.release()));
}

std::unique_ptr<Item> NewItem(const std::string& codigo)
{
    auto i = std::make_unique<Item>();
    i->SetCodigo(codigo);
    return i;
}

// Turns the outcome into a string to compare: the exception's message, or "(no error)" when fn
// returns, so a missing exception fails like a wrong message does. Exceptions not derived from
// std::exception pass through.
std::string Error(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------- member kinds

struct KindCase {
    const char* name;
    // Works on a fresh contract; a case whose function does nothing shows how an untouched
    // contract is written.
    std::function<void(Todos&)> set;
    const char* element;                     // text that must stand in the XML ("" = none)
    std::function<void(const Todos&)> check; // on the contract read back
};

// Each row sets a member, looks for a piece of text in the XML and then inspects the contract read
// back. The text catches a wrong wire form that the reader would accept just as well as the writer
// produced it.
TEST(SoapMembers, EveryKindRoundTripsThroughTheGenericWriterAndReader)
{
    // Holds each byte from 0 to 255 once. It is built byte by byte because the zero at the start
    // would end a string literal.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    const KindCase cases[] = {
        {"unset optional members are not written", [](Todos&) {}, "Fixo>0<",
         [](const Todos& t) {
             // Fixo was never set either, yet the row expects its 0 in the XML: it is written
             // regardless, while the optional members are left out and read back as not specified.
             EXPECT_FALSE(t.Texto_Specified());
             EXPECT_FALSE(t.Inteiro_Specified());
             EXPECT_FALSE(t.Filho_Specified());
             EXPECT_EQ(t.Fixo(), 0);
         }},
        {"empty text is written", [](Todos& t) { t.SetTexto(""); }, "Texto",
         [](const Todos& t) {
             // An empty text and an unset one would both read as "", so only the Specified flag
             // tells them apart.
             EXPECT_TRUE(t.Texto_Specified());
             EXPECT_EQ(t.Texto(), "");
         }},
        {"zero is written", [](Todos& t) { t.SetInteiro(0); }, ">0</",
         [](const Todos& t) { EXPECT_TRUE(t.Inteiro_Specified()); }},
        {"false is written", [](Todos& t) { t.SetLogico(false); }, ">false</",
         [](const Todos& t) {
             EXPECT_TRUE(t.Logico_Specified());
             EXPECT_FALSE(t.Logico());
         }},
        {"nil object", [](Todos& t) { (void)t.SetFilho(nullptr); }, "nil=\"true\"",
         [](const Todos& t) {
             // Setting null counts as setting: the member is written as nil and comes back
             // specified but null, unlike a member that was left alone.
             EXPECT_TRUE(t.Filho_Specified());
             EXPECT_EQ(t.Filho(), nullptr);
         }},
        {"unbounded array: repeated elements without wrapper",
         [](Todos& t) {
             ArrayOfItem a;
             a.Add(NewItem("a"));
             a.Add(NewItem("b"));
             a.Add(NewItem("c"));
             (void)t.SetRepetidos(std::move(a));
         },
         "Repetidos",
         [](const Todos& t) {
             // ASSERT guards the index below. Inside this lambda it leaves only the lambda, and
             // the loop goes on with the next row.
             ASSERT_EQ(t.Repetidos().Count(), 3);
             EXPECT_EQ(t.Repetidos()[2]->Codigo(), "c");
         }},
        {"empty array is written and read as empty", [](Todos& t) { (void)t.SetItens(ArrayOfItem()); }, "Itens",
         [](const Todos& t) {
             // As with empty text, an array without items must stay distinct from an array that
             // was not set.
             EXPECT_TRUE(t.Itens_Specified());
             EXPECT_EQ(t.Itens().Count(), 0);
         }},
        {"array with item names",
         [](Todos& t) {
             ArrayOfItem a;
             a.Add(NewItem("x"));
             (void)t.SetItens(std::move(a));
             // Items of a string array take the element name string, which the row looks for,
             // while those of the first array are contracts with members of their own.
             ArrayOfstring s;
             s.Add("um");
             s.Add("dois");
             (void)t.SetTextos(std::move(s));
         },
         ":string>dois<",
         [](const Todos& t) {
             ASSERT_EQ(t.Itens().Count(), 1);
             EXPECT_EQ(t.Itens()[0]->Codigo(), "x");
             ASSERT_EQ(t.Textos().Count(), 2);
             EXPECT_EQ(t.Textos()[1], "dois");
         }},
        {"date-time with zone",
         [](Todos& t) { (void)t.SetData(std::make_unique<soap::TXSDateTime>("2024-02-29T23:59:58.123-03:00")); },
         "2024-02-29T23:59:58.123-03:00",
         [](const Todos& t) {
             ASSERT_NE(t.Data(), nullptr);
             // The zone -03:00 is three hours behind, so -3 * 60 = -180 minutes.
             EXPECT_EQ(t.Data()->TimeZoneOffsetMinutes(), -180);
             // The text must come back unchanged, with its milliseconds and its own zone and not
             // converted to another.
             EXPECT_EQ(t.Data()->NativeToXS(), "2024-02-29T23:59:58.123-03:00");
         }},
        {"decimal with 20 digits, never through a double",
         [](Todos& t) { (void)t.SetDecimal(std::make_unique<soap::TXSDecimal>("-12345678901234567890.0001")); },
         "-12345678901234567890.0001",
         [](const Todos& t) { EXPECT_EQ(t.Decimal()->DecimalString(), "-12345678901234567890.0001"); }},
        {"64-bit integer past 2^53", [](Todos& t) { t.SetLongo(9007199254740993LL); }, "9007199254740993",
         [](const Todos& t) { EXPECT_EQ(t.Longo(), 9007199254740993LL); }},
        {"small integer kinds",
         [](Todos& t) {
             // The ends of two ranges: the smallest signed 16-bit value and the largest unsigned
             // 8-bit value.
             t.SetCurto(-32768);
             t.SetOcteto(255);
         },
         "-32768",
         [](const Todos& t) {
             EXPECT_EQ(t.Curto(), -32768);
             EXPECT_EQ(t.Octeto(), 255);
         }},
        {"enumeration by a non-ASCII name", [](Todos& t) { t.SetTipo(Conta::Poupança); }, "Poupança",
         [](const Todos& t) { EXPECT_EQ(t.Tipo(), Conta::Poupança); }},
        {"base64 with all 256 byte values", [bytes](Todos& t) { t.SetBytes(bytes); }, "AAECAwQFBgc",
         [bytes](const Todos& t) { EXPECT_EQ(t.Bytes(), bytes); }},
        {"XML document member",
         [](Todos& t) {
             t.SetDocumento(soap::XmlDocument::Parse("<x:schema xmlns:x=\"urn:x\" id=\"1\"><x:a>é</x:a></x:schema>"));
         },
         "urn:x",
         [](const Todos& t) {
             ASSERT_TRUE(t.Documento());
             // The source uses the prefix x and the expected text a default namespace. Comparing
             // canonical forms lets the writer choose its prefixes freely.
             EXPECT_EQ(soaptest::CanonicalXml(t.Documento()->XML()),
                       soaptest::CanonicalXml("<schema xmlns=\"urn:x\" id=\"1\"><a>é</a></schema>"));
         }},
        {"variant keeps its type", [](Todos& t) { t.SetQualquer(rtl::Variant(int64_t(42))); }, "xsd:int",
         [](const Todos& t) {
             // The text 42 alone could be a string or a number, so the type written beside it has
             // to bring back an integer.
             EXPECT_EQ(t.Qualquer().type(), rtl::Variant::Type::Int);
             EXPECT_EQ(t.Qualquer().toInt(), 42);
         }},
        {"unqualified member", [](Todos& t) { t.SetSolto("s"); }, "<Solto>s</Solto>",
         [](const Todos& t) { EXPECT_EQ(t.Solto(), "s"); }},
        {"polymorphic member travels with its type",
         [](Todos& t) {
             // Filho is declared with the base contract Item and here receives a class derived
             // from it.
             auto d = std::make_unique<Derivado>();
             d->SetCodigo("d");
             d->SetExtra("mais");
             (void)t.SetFilho(std::move(d));
         },
         "Derivado",
         [](const Todos& t) {
             // The cast succeeds only if the reader built the derived class. A plain Item would
             // carry Codigo but have no place for Extra.
             const auto* d = dynamic_cast<const Derivado*>(t.Filho());
             ASSERT_NE(d, nullptr);
             EXPECT_EQ(d->Codigo(), "d");
             EXPECT_EQ(d->Extra(), "mais");
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new contract for each row, so no member set by an earlier row can leak into the XML.
        Todos t;
        c.set(t);
        std::string xml;
        auto back = RoundTrip(t, &xml);
        // An empty element text means there is nothing to look for. As this is an EXPECT, the
        // contract is still checked when the text is missing.
        if (*c.element) {
            EXPECT_NE(xml.find(c.element), std::string::npos) << xml;
        }
        c.check(*back);
    }
}

// Setters of object and array members return the previous value, so ownership passes to the caller
// and pointers into it stay valid until the caller drops it.
TEST(SoapMembers, ASetterHandsBackTheObjectItReplaces)
{
    Todos t;
    auto first = NewItem("1");
    Item* firstRaw = first.get();
    // Nothing was set before, so nothing comes back.
    EXPECT_EQ(t.SetFilho(std::move(first)), nullptr);
    std::unique_ptr<Item> handedBack = t.SetFilho(NewItem("2"));
    EXPECT_EQ(handedBack.get(), firstRaw); // alive, and the caller's to free
    EXPECT_EQ(handedBack->Codigo(), "1");
    EXPECT_EQ(t.Filho()->Codigo(), "2");

    ArrayOfItem a;
    a.Add(NewItem("a"));
    (void)t.SetItens(std::move(a));
    // Replacing with an empty array must not clear the old one in place: its item is expected in
    // the returned array.
    ArrayOfItem old = t.SetItens(ArrayOfItem());
    ASSERT_EQ(old.Count(), 1);
    EXPECT_EQ(old[0]->Codigo(), "a"); // the replaced array comes back with its items
}

// Two settings could bring a comma into the XML, the run time's own separator and the C library's
// locale, so both are changed for one round trip.
TEST(SoapMembers, NumbersUseAPointUnderACommaLocale)
{
    const char saved = rtl::formatSettings().DecimalSeparator;
    rtl::formatSettings().DecimalSeparator = ',';
    // Called with null, setlocale only queries. The result is copied because a later call may
    // overwrite the memory it points to.
    const std::string cLocale = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null for a locale that is not installed. If both are missing, the test
    // still runs with the other separator changed, and the failure message says so.
    const bool comma = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Todos t;
    t.SetReal(1234.5);
    (void)t.SetDecimal(std::make_unique<soap::TXSDecimal>("0.25"));
    std::string xml;
    auto back = RoundTrip(t, &xml);
    // Both settings go back before the checks, so later tests start from the values they had.
    std::setlocale(LC_NUMERIC, cLocale.c_str());
    rtl::formatSettings().DecimalSeparator = saved;
    // Under the comma the same number could appear as 1234,5. The surrounding brackets make sure
    // that the whole element text is matched.
    EXPECT_NE(xml.find(">1234.5<"), std::string::npos) << xml << (comma ? "" : " (no comma locale installed)");
    EXPECT_NE(xml.find(">0.25<"), std::string::npos) << xml;
    EXPECT_DOUBLE_EQ(back->Real(), 1234.5);
}

// ItemElement is written without a type attribute and read as Item, so the XML does not reveal
// which of the two classes produced it.
TEST(SoapMembers, ElementClassTravelsAsItsContract)
{
    ItemElement e;
    e.SetCodigo("el");
    const std::string xml = soap::WriteElement("urn:teste", "Item", e);
    EXPECT_EQ(xml.find("type="), std::string::npos) << xml;
    auto back = soap::ReadElement(xml, Item::Info());
    EXPECT_EQ(static_cast<Item*>(back.get())->Codigo(), "el");
    // Both classes stand under one XML name and namespace; a member resolves by its declared type.
    EXPECT_EQ(soap::RemClassRegistry().FindXml("urn:teste", "Item").size(), 2u);
}

// Messages are compared in full, so the offending value and the expected type have to appear in
// them exactly as written here.
TEST(SoapMembers, BadValuesAreClearErrors)
{
    // The name lacks its cedilla: Poupança is a value, Poupanca is not, so names are matched
    // exactly and not by a similar spelling.
    EXPECT_EQ(
        Error([] { soap::ReadElement("<Todos xmlns=\"urn:teste\"><Tipo>Poupanca</Tipo></Todos>", Todos::Info()); }),
        "'Poupanca' is not a value of the enumeration Conta");
    // 2147483648 is 2^31, one more than the largest 32-bit signed integer. It must be reported and
    // not wrap round to a negative number.
    EXPECT_EQ(Error([] {
                  soap::ReadElement("<Todos xmlns=\"urn:teste\"><Inteiro>2147483648</Inteiro></Todos>", Todos::Info());
              }),
              "'2147483648' is not a valid int value");
    // The decimal type of XML Schema has no exponent form, although many number parsers would read
    // this as 100000.
    EXPECT_EQ(
        Error([] { soap::ReadElement("<Todos xmlns=\"urn:teste\"><Decimal>1e5</Decimal></Todos>", Todos::Info()); }),
        "'1e5' is not a valid decimal value");
    EXPECT_EQ(Error([] {
                  Todos t;
                  // The literal is split because the b would otherwise be read as a further hex
                  // digit, turning \x01b into the single character 0x1B.
                  t.SetTexto(std::string("a\x01") + "b");
                  // The refusal comes while writing, before any text that a receiver could not
                  // parse exists.
                  soap::WriteElement("urn:teste", "Todos", t);
              }),
              "A text holds the control character 1, which XML cannot carry");
}

// ---------------------------------------------------------------- safe parsing

TEST(SoapParsing, RefusesDoctypeEntitiesDepthAndSize)
{
    // The entity b would expand to only 8 * 10 = 80 characters, far below any limit on size. It is
    // refused for having a DOCTYPE at all, not for what the expansion would cost.
    const std::string laugh = "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                              "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><Todos xmlns=\"urn:teste\"><Texto>&b;</Texto></Todos>";
    EXPECT_EQ(Error([&] { soap::ReadElement(laugh, Todos::Info()); }),
              "The XML holds a DOCTYPE declaration, which is refused");
    // No entity is declared or used here; naming an external subset is already enough.
    const std::string external = "<!DOCTYPE t SYSTEM \"file:///etc/passwd\"><Todos xmlns=\"urn:teste\"/>";
    EXPECT_EQ(Error([&] { soap::ReadElement(external, Todos::Info()); }),
              "The XML holds a DOCTYPE declaration, which is refused");

    std::string deep;
    // The tags are balanced, so the document is well formed and depth is the only ground for
    // refusing it. 10000 levels are far past the 256 allowed.
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    for (int i = 0; i < 10000; ++i) deep += "</a>";
    EXPECT_EQ(Error([&] { soap::ReadElement(deep, Todos::Info()); }), "The XML nests elements deeper than 256 levels");

    // Limits can be given for one call. The text has 200 spaces and a 4-character element, 204
    // bytes against 100, so whitespace counts too.
    soap::XmlLimits small;
    small.maxBytes = 100;
    EXPECT_EQ(Error([&] { soap::ReadElement(std::string(200, ' ') + "<a/>", Todos::Info(), small); }),
              "The XML is larger than 100 bytes");
    // Only the start of the message is looked for, since what follows depends on the XML parser's
    // own wording.
    EXPECT_NE(Error([] { soap::ReadElement("<Todos><Texto>a</Todos>", Todos::Info()); }).find("Malformed XML"),
              std::string::npos);
}

// ---------------------------------------------------------------- registrations

TEST(SoapRegistry, AUnitRegistersOnlyTheFirstTime)
{
    // auto makes this a copy, so it keeps the state from before the two calls below even if the
    // log itself were to grow.
    const auto before = soap::RegistrationLog();
    // The global environment has already initialized the unit, so this is a repeated call. The
    // pair must leave the log as it was, neither adding entries nor taking any away.
    SoapTeste::Initialization();
    SoapTeste::Finalization();
    EXPECT_EQ(soap::RegistrationLog(), before);
    const auto& e = soap::InvRegistry().Entry(IDocumento::Info());
    EXPECT_TRUE(e.document);
    // The index follows the order of the methods in the interface description: 0 is Envia and 1 is
    // Conta. The action ends in the method's name.
    EXPECT_EQ(e.SOAPAction(IDocumento::Info().methods[1]), "urn:teste:servico/IDocumento/Conta");
    EXPECT_EQ(e.ReturnName(IDocumento::Info().methods[0]), "EnviaResult");
    // The item name decides the element used inside lista, which the request test below sees as
    // Item.
    EXPECT_EQ(e.Param("Envia", "lista")->itemName, "Item");
    EXPECT_FALSE(soap::InvRegistry().Entry(IRpc::Info()).document);
}

// ---------------------------------------------------------------- document/literal calls

class SoapCall : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so queued replies and recorded requests do not
    // carry over. Being declared first, the stub is destroyed after rio.
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    void SetUp() override { rio->URL = stub.Url(); }
};

// Covers one call in both directions: the request is compared as a whole document, then the
// scripted answer is checked through the contract returned.
TEST_F(SoapCall, DocumentLiteralRequestAndAnswer)
{
    // The answer has to be queued before the call, because a request that finds the queue empty
    // gets a reply with no body.
    stub.Answer(Envelope("<EnviaResponse xmlns=\"urn:teste:servico\"><EnviaResult>"
                         "<Texto xmlns=\"urn:teste\">volta</Texto>"
                         "<Itens xmlns=\"urn:teste\"><Item><Codigo>9</Codigo></Item><Item xsi:nil=\"true\"/></Itens>"
                         "<Fixo xmlns=\"urn:teste\">5</Fixo>"
                         "</EnviaResult></EnviaResponse>"));
    Todos dados;
    dados.SetTexto("ida");
    (void)dados.SetFilho(NewItem("X"));
    dados.SetFixo(7);
    ArrayOfItem lista;
    lista.Add(NewItem("1"));
    // dados lives on the stack and is passed by address, so it stays the test's; the contract
    // returned belongs to the caller.
    auto result = IDocumento::Bind(rio)->Envia(&dados, lista, "nome", 3);

    const auto requests = stub.Requests();
    // ASSERT, since the lines below index the first request. It also shows that one call sends
    // exactly one request.
    ASSERT_EQ(requests.size(), 1u);
    // The quotation marks are part of the header's value.
    EXPECT_EQ(requests[0].soapAction, "\"urn:teste:servico/IDocumento/Envia\"");
    EXPECT_EQ(requests[0].contentType, "text/xml; charset=utf-8");
    // Parameters stand in the service's namespace and contract members in the contract's. Members
    // left unset do not appear, and the order of elements counts because the canonical form keeps
    // it.
    EXPECT_EQ(soaptest::CanonicalXml(requests[0].body),
              soaptest::CanonicalXml(
                  "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                  "<s:Envia xmlns:s=\"urn:teste:servico\" xmlns:t=\"urn:teste\">"
                  "<s:dados><t:Texto>ida</t:Texto><t:Filho><t:Codigo>X</t:Codigo></t:Filho><t:Fixo>7</t:Fixo></s:dados>"
                  "<s:lista><t:Item><t:Codigo>1</t:Codigo></t:Item></s:lista>"
                  "<s:nome>nome</s:nome><s:quantidade>3</s:quantidade>"
                  "</s:Envia></e:Body></e:Envelope>"));

    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Texto(), "volta");
    EXPECT_EQ(result->Fixo(), 5);
    ASSERT_EQ(result->Itens().Count(), 2);
    EXPECT_EQ(result->Itens()[0]->Codigo(), "9");
    EXPECT_EQ(result->Itens()[1], nullptr); // a nil item is an empty slot
    // The answer has no Filho element, which reads as not specified. The nil item above, by
    // contrast, still takes up a place in its array.
    EXPECT_FALSE(result->Filho_Specified());
}

TEST_F(SoapCall, NillableScalarParameterAndEnumeration)
{
    stub.Answer(Envelope("<ContaResponse xmlns=\"urn:teste:servico\"><ContaResult>12</ContaResult></ContaResponse>"));
    // The null pointer passed for total is the nillable scalar without a value. It has to reach
    // the wire as an element marked nil and not be left out.
    EXPECT_EQ(IDocumento::Bind(rio)->Conta(Conta::Salário, nullptr), 12);
    const std::string body = soaptest::CanonicalXml(stub.Requests()[0].body);
    // The text sits below Envelope, Body, Conta and tipo, so the canonical form indents it by 4 *
    // 2 = 8 spaces.
    EXPECT_NE(body.find("{urn:teste:servico}tipo\n        \"Salário\""), std::string::npos) << body;
    EXPECT_NE(body.find("{urn:teste:servico}total {http://www.w3.org/2001/XMLSchema-instance}nil=true"),
              std::string::npos)
        << body;
}

// ---------------------------------------------------------------- rpc/encoded calls

TEST_F(SoapCall, RpcEncodedInLatin1WithMultiReferencesAndOutParameters)
{
    // The accented letters are single Latin-1 bytes, \xE3 for ã and \xE9 for é, which are not
    // valid UTF-8 here. The items of the array are only references, and their targets follow the
    // response element inside the body.
    const std::string answer =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"urn:teste\">"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<NS1:TrocaResponse xmlns:NS1=\"urn:teste:rpc\">"
        "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:Item[2]\">"
        "<item href=\"#1\"/><item href=\"#2\"/></return>"
        "<valor xsi:type=\"xsd:string\">S\xE3o Jos\xE9</valor>"
        "<numero xsi:type=\"xsd:int\">17</numero>"
        "</NS1:TrocaResponse>"
        "<NS2:Item id=\"1\" xsi:type=\"NS2:Item\"><Codigo xsi:type=\"xsd:string\">Jo\xE3o</Codigo></NS2:Item>"
        "<NS2:Item id=\"2\" xsi:type=\"NS2:Item\"><Codigo xsi:type=\"xsd:string\">b</Codigo>"
        "<Valor xsi:type=\"xsd:decimal\">1.50</Valor></NS2:Item>"
        "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // The content type is given explicitly because a Reply otherwise announces utf-8, which would
    // contradict the document.
    stub.Answer(soaptest::Reply{200, answer, "text/xml; charset=ISO-8859-1"});

    // valor travels both ways: this text goes out with the request, and the answer's text replaces
    // it.
    rtl::Variant valor(std::string("ação ☺"));
    int32_t numero = 0;
    ArrayOfItem itens;
    itens.Add(NewItem("ç"));
    ArrayOfItem r = IRpc::Bind(rio)->Troca("texto", valor, numero, itens);

    ASSERT_EQ(r.Count(), 2);
    // Shows that the reference #1 was followed and its byte \xE3 decoded, since the expected
    // literal is UTF-8.
    EXPECT_EQ(r[0]->Codigo(), "João");
    // The trailing zero survives, so the decimal is kept as text and not as a floating-point
    // number.
    EXPECT_EQ(r[1]->Valor()->DecimalString(), "1.50");
    EXPECT_EQ(valor.toString(), "São José");
    // numero started at 0 and is filled from the answer alone; the request compared below has no
    // such element.
    EXPECT_EQ(numero, 17);

    const auto req = stub.Requests().at(0);
    EXPECT_EQ(req.soapAction, "(none)"); // an empty action pattern sends none
    EXPECT_EQ(req.contentType, "text/xml; charset=ISO-8859-1");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(req.body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
    EXPECT_NE(req.body.find("a\xE7\xE3o &#9786;"), std::string::npos); // Latin-1 bytes, a reference past it
    const std::string latin = req.body;
    // Latin-1 bytes equal the code points they stand for, so this conversion loses nothing and
    // gives UTF-8 for the comparison.
    std::string utf8 = QString::fromLatin1(latin.data(), qsizetype(latin.size())).toStdString();
    // The declaration must change with the bytes, or the XML reader would decode the UTF-8 text as
    // Latin-1. The 10 is the length of the name replaced.
    utf8.replace(utf8.find("ISO-8859-1"), 10, "utf-8");
    EXPECT_EQ(
        soaptest::CanonicalXml(utf8),
        soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\""
                               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                               " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                               " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                               "<e:Body e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                               "<r:Troca xmlns:r=\"urn:teste:rpc\" xmlns:t=\"urn:teste\">"
                               "<texto xsi:type=\"xsd:string\">texto</texto>"
                               "<valor xsi:type=\"xsd:string\">ação &#9786;</valor>"
                               "<itens xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[1]\">"
                               "<item xsi:type=\"t:Item\"><Codigo xsi:type=\"xsd:string\">ç</Codigo></item></itens>"
                               "</r:Troca></e:Body></e:Envelope>"));
}

TEST_F(SoapCall, ReferencesThatLoopOrExplodeAreRefused)
{
    // Places body inside the response element and targets beside it, queues that as the answer,
    // and returns the message with which the call fails.
    auto rpc = [&](const std::string& body, const std::string& targets) {
        stub.Answer(
            Envelope("<NS1:TrocaResponse xmlns:NS1=\"urn:teste:rpc\">" + body + "</NS1:TrocaResponse>" + targets));
        rtl::Variant v;
        int32_t n = 0;
        return Error([&] { IRpc::Bind(rio)->Troca("", v, n, ArrayOfItem()); });
    };
    // #1 leads to an element that itself refers to #2, which refers back to #1, so following the
    // chain would not end.
    EXPECT_EQ(rpc("<return href=\"#1\"/>", "<x id=\"1\" href=\"#2\"/><x id=\"2\" href=\"#1\"/>"),
              "The XML's references form a chain too long or a cycle");
    EXPECT_EQ(rpc("<return href=\"#9\"/>", ""), "The XML refers to the missing element #9");
    // Thousands of references to one large element would multiply it past any size limit.
    std::string large = "<x id=\"big\">";
    // 2000 elements of 18 bytes make about 36 KB. The 5000 references below would turn that into
    // some 180 MB, past the limit of 67108864 bytes (64 MiB), although the answer itself stays
    // near 130 KB.
    for (int i = 0; i < 2000; ++i) large += "<Codigo>c</Codigo>";
    large += "</x>";
    std::string many = "<return>";
    for (int i = 0; i < 5000; ++i) many += "<item href=\"#big\"/>";
    many += "</return>";
    EXPECT_EQ(rpc(many, large), "The XML's references expand to more than 67108864 bytes");
}

// ---------------------------------------------------------------- hostile answers

// GCC names the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Marks both compilers' sanitized builds with one name, which the memory cap and the peak check
// below test for.
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// Runs fn in a child process (with an address-space cap where no sanitizer reserves its own
// shadow memory); its exit status and its peak resident size in MiB.
std::pair<int, long> InChild(const std::function<int()>& fn)
{
    // The child starts with a copy of the parent's memory, so fn can use what it captured. A crash
    // or a lack of memory there does not end the test program.
    const pid_t pid = ::fork();
    if (pid == 0) {
#if !defined(UNDER_ADDRESS_SANITIZER)
        // 2 << 30 bytes are 2 GiB, set as both the soft and the hard limit, so a runaway
        // allocation fails with bad_alloc.
        const rlimit cap{size_t(2) << 30, size_t(2) << 30};
        ::setrlimit(RLIMIT_AS, &cap);
#endif
        // Outcomes leave the child only as an exit code: fn's own result, 3 for lack of memory, 5
        // for an exception fn did not handle. It ends through _exit, so it neither continues with
        // the remaining tests nor flushes output buffers copied from the parent.
        int code = 4;
        try {
            code = fn();
        } catch (const std::bad_alloc&) {
            code = 3;
        } catch (...) {
            code = 5;
        }
        ::_exit(code);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A child killed by a signal has no exit status and is reported as -1. Linux gives the peak in
    // KiB, hence the division to get MiB.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss / 1024};
}

TEST(SoapHostile, ManyReferencesToOneLargeElementAreRefusedWithinTheAnswersCap)
{
    // About 1.4 MB: 20,000 references to one element of 1 MiB, which would expand to 20 GiB.
    std::string many = "<NS1:TrocaResponse xmlns:NS1=\"urn:teste:rpc\"><return>";
    for (int i = 0; i < 20000; ++i) many += "<item href=\"#big\"/>";
    many += "</return></NS1:TrocaResponse><NS2:Item id=\"big\" xmlns:NS2=\"urn:teste\"><Codigo>" +
            std::string(1 << 20, 'a') + "</Codigo></NS2:Item>";
    const std::string answer = Envelope(many);
    // Guards the test's own input: the references take 20000 * 19 = 380000 bytes and the text
    // 1048576, together a little over 1.4 million.
    ASSERT_GT(answer.size(), 1400000u);
    const soap::InterfaceEntry& entry = soap::InvRegistry().Entry(IRpc::Info());
    // The answer goes straight to the parser, without a server. A failed expectation inside the
    // child would not reach the parent, so the lambda maps its findings to the codes 0, 1 and 2.
    const auto [status, peakMiB] = InChild([&] {
        try {
            soap::ParseResponse(answer, "utf-8", entry, IRpc::Info().methods[0]);
        } catch (const soap::ESOAPError& e) {
            return std::string(e.what()) == "The XML's references expand to more than 67108864 bytes" ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(status, 0) << "1: another error, 2: no error, 3: out of memory";
    std::printf("peak memory %ld MiB\n", peakMiB);
#if !defined(UNDER_ADDRESS_SANITIZER) // the sanitizer's own bookkeeping would count too
    // Leaves room for the parser's own structures above the 64 MiB allowed for expansion, yet
    // stays far below what expanding every reference would take.
    EXPECT_LT(peakMiB, 256);
#endif
}

TEST_F(SoapCall, AnAnswerFloodedWithNamespaceDeclarationsIsRefused)
{
    // A result declaring 60,000 prefixes, then 1,000,000 elements typed through them (21.5 MB).
    std::string flood = "<NS1:TrocaResponse xmlns:NS1=\"urn:teste:rpc\"><return xmlns:a=\"urn:a\"";
    // All 60000 prefixes are on one element and so in scope together, against a limit of 1000.
    for (int i = 0; i < 60000; ++i) flood += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
    flood += ">";
    // Each element needs p0 resolved, the oldest of the numbered prefixes. A search from the
    // newest declaration back would pass almost all 60000 of them, a million times over.
    for (int i = 0; i < 1000000; ++i) flood += "<a:X xsi:type=\"p0:t\"/>";
    flood += "</return></NS1:TrocaResponse>";
    stub.Answer(Envelope(flood));
    rtl::Variant v;
    int32_t n = 0;
    // The elapsed time is only printed, since a fixed bound would depend on the machine.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Error([&] { IRpc::Bind(rio)->Troca("", v, n, ArrayOfItem()); }),
              "The XML declares more than 1000 namespaces in scope at once");
    std::printf("refused after %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

TEST(SoapTransport, ReadingAnAnswerStopsAtTheCallsTimeOut)
{
    // 800,000 records (30 MB): all but their last bytes at once, those when the call's 2 s have
    // 150 ms left, too little to read them all.
    std::string records = "<NS1:TrocaResponse xmlns:NS1=\"urn:teste:rpc\"><return>";
    for (int i = 0; i < 800000; ++i) records += "<item><Codigo>c" + std::to_string(i) + "</Codigo></item>";
    // Declared before the server, because the handler keeps a reference to it and sends from it
    // while the call runs.
    const std::string answer = Envelope(records + "</return></NS1:TrocaResponse>");
    stubs::LoopbackServer server;
    server.Server().Post("/soap", [&](const httplib::Request&, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        // The provider is called again with a growing offset until the whole size has been sent,
        // so a single function serves both the early and the late part.
        res.set_content_provider(answer.size(), "application/soap+xml; charset=utf-8",
                                 [&answer, started](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // The closing Envelope tag has 20 characters, so without the
                                     // last 16 bytes the document is not complete and the client
                                     // has to go on waiting.
                                     const size_t last = answer.size() - 16;
                                     if (offset < last)
                                         return sink.write(answer.data() + offset, std::min(length, last - offset));
                                     // Waits for a fixed moment and not a fixed length of time, so
                                     // time spent sending the first part does not push the end
                                     // past the 2 s.
                                     std::this_thread::sleep_until(started + std::chrono::milliseconds(1850));
                                     return sink.write(answer.data() + offset, answer.size() - offset);
                                 });
    });
    server.Start();
    auto rio = std::make_shared<soap::THTTPRIO>();
    rio->URL = server.Url("/soap");
    // In milliseconds. It has to cover reading the answer as well as receiving it, which is what
    // this test measures.
    rio->HTTPWebNode.Timeout = 2000;
    const auto started = std::chrono::steady_clock::now();
    try {
        rtl::Variant v;
        int32_t n = 0;
        IRpc::Bind(rio)->Troca("", v, n, ArrayOfItem());
        ADD_FAILURE() << "read past the time-out";
    } catch (const soap::ESOAPHTTPException& e) {
        // The server did send a status, but an answer that was not read in time is reported with
        // 0, as other transport errors are.
        EXPECT_EQ(e.StatusCode, 0);
        EXPECT_EQ(std::string(e.what()),
                  "The answer from " + rio->URL + " could not be read within the call's time-out of 2000 ms");
    }
    std::printf("stopped after %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// ---------------------------------------------------------------- failures

TEST_F(SoapCall, FaultsAndTransportErrors)
{
    // Makes the same call for each case below; what changes is the reply queued just before it.
    auto call = [&] { IDocumento::Bind(rio)->Conta(Conta::Corrente, nullptr); };

    // Although the status is 500, a body holding a fault is reported as the service's own
    // exception and not as an HTTP error.
    stub.Answer(soaptest::Reply{500, Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                              "<faultstring>Acesso negado</faultstring>"
                                              "<detail><motivo xmlns=\"urn:x\">hash</motivo></detail>"
                                              "</SOAP-ENV:Fault>")});
    try {
        call();
        ADD_FAILURE() << "no fault";
    } catch (const soap::ERemotableException& e) {
        EXPECT_STREQ(e.what(), "Acesso negado");
        // The code keeps its prefix as received and is not resolved to a namespace.
        EXPECT_EQ(e.FaultCode, "SOAP-ENV:Server");
        // The detail arrives as XML text of the element inside detail. In canonical form that is
        // the name on one line and its text on the next, two spaces in.
        EXPECT_EQ(soaptest::CanonicalXml(e.FaultDetail), "{urn:x}motivo\n  \"hash\"\n");
    }

    // Without a fault to report, the status line becomes the message.
    stub.Answer(soaptest::Reply{500, ""});
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPHTTPException& e) {
        EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
        EXPECT_EQ(e.StatusCode, 500);
    }
    // A body that is not SOAP gives the same error as an empty one, and none of its text gets into
    // the message.
    stub.Answer(soaptest::Reply{500, "<html><body>Erro interno</body></html>", "text/html"});
    EXPECT_EQ(Error(call), "HTTP/1.1 500 Internal Server Error");
    stub.Answer(soaptest::Reply{404, "nada", "text/plain"});
    EXPECT_EQ(Error(call), "HTTP/1.1 404 Not Found");

    // The status is 200 but the document breaks off after the opening tags, so the parser's error
    // has to come through.
    stub.Answer(soaptest::Reply{200, "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + kSoapEnv + "\"><SOAP-ENV:Body>"});
    EXPECT_NE(Error(call).find("Malformed XML"), std::string::npos);
    // Well-formed XML with another root element, so it is the check for the envelope that refuses
    // it and not the parser.
    stub.Answer(soaptest::Reply{200, "<html/>"});
    EXPECT_EQ(Error(call), "The answer is not a SOAP envelope");
    // The DOCTYPE comes first in the text, so the refusal names it before the entity used in the
    // body is reached.
    stub.Answer(soaptest::Reply{200, "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + Envelope("&e;")});
    EXPECT_EQ(Error(call), "The XML holds a DOCTYPE declaration, which is refused");
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    for (int i = 0; i < 10000; ++i) deep += "</a>";
    // The same nesting as in the parsing test, now arriving as an answer, which shows that the
    // limit holds for calls too.
    stub.Answer(soaptest::Reply{200, Envelope(deep)});
    EXPECT_EQ(Error(call), "The XML nests elements deeper than 256 levels");

    // The reply waits 800 ms and the call only 200. This case stands last because the shorter
    // time-out stays set on rio.
    rio->HTTPWebNode.Timeout = 200;
    stub.Answer(soaptest::Reply{200, Envelope(""), "text/xml", 800});
    try {
        call();
        ADD_FAILURE() << "no time-out";
    } catch (const soap::ESOAPHTTPException& e) {
        EXPECT_EQ(e.StatusCode, 0);
        EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }
}

TEST(SoapTransport, ARefusedPortIsATransportError)
{
    auto rio = std::make_shared<soap::THTTPRIO>();
    // The port was released a moment ago, so the connection is refused at once and no time-out is
    // involved.
    rio->URL = "http://127.0.0.1:" + std::to_string(soaptest::ClosedPort()) + "/soap";
    try {
        IDocumento::Bind(rio)->Conta(Conta::Corrente, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPHTTPException& e) {
        // No HTTP answer existed, so there is no status to report.
        EXPECT_EQ(e.StatusCode, 0);
        EXPECT_NE(std::string(e.what()).find("failed"), std::string::npos) << e.what();
    }
}

TEST(SoapTransport, ARedirectIsFollowedOnlyWithinTheOrigin)
{
    // A plain listener the envelope, password and all, must never reach.
    stubs::LoopbackServer plain;
    // Atomic because the handlers run on the server's threads while the test reads the count.
    std::atomic<int> reached = 0;
    plain.Server().Post(".*", [&](const httplib::Request&, httplib::Response&) { ++reached; });
    plain.Server().Get(".*", [&](const httplib::Request&, httplib::Response&) { ++reached; });
    plain.Start();
    stubs::TestCa ca;
    stubs::LoopbackServer https(ca);
    std::atomic<int> answered = 0;
    // The number in the path chooses the status of the redirect: /para-http/307 answers with 307.
    https.Server().Post(R"(/para-http/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(plain.Url("/soap"), std::stoi(req.matches[1]));
    });
    https.Server().Get(
        "/wsdl", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain.Url("/wsdl"), 302); });
    // A path without a host leads back to the same scheme, host and port.
    https.Server().Post("/antigo",
                        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/novo", 307); });
    https.Server().Post("/novo", [&](const httplib::Request& req, httplib::Response& res) {
        // Counts a request only if its body names the call, which shows that the envelope was sent
        // again to the new address.
        if (req.body.find("Conta") != std::string::npos) ++answered;
        res.set_content(Envelope("<ContaResponse xmlns=\"urn:teste:servico\"><ContaResult>8</ContaResult>"
                                 "</ContaResponse>"),
                        "text/xml; charset=utf-8");
    });
    https.Start();
    auto rio = std::make_shared<soap::THTTPRIO>();
    // Without the test authority's certificate the TLS handshake would fail first and the redirect
    // would never be seen.
    rio->HTTPWebNode.Tls.caBundle = ca.CaFile();
    // Both statuses tell a client to repeat the POST with its body, so following either would
    // carry the envelope along.
    for (const int status : {307, 308}) {
        rio->URL = https.Url("/para-http/" + std::to_string(status));
        try {
            IDocumento::Bind(rio)->Conta(Conta::Corrente, nullptr);
            ADD_FAILURE() << status << ": followed to http";
        } catch (const soap::ESOAPHTTPException& e) {
            EXPECT_EQ(e.StatusCode, 0);
            EXPECT_EQ(std::string(e.what()), "POST " + rio->URL + " failed: the server redirects to " +
                                                 plain.Url("/soap") +
                                                 ", outside the origin of the request, which is refused");
        }
    }
    // The description fetched for the address keeps the same rule.
    auto described = std::make_shared<soap::THTTPRIO>();
    described->HTTPWebNode.Tls.caBundle = ca.CaFile();
    // No URL is set here, so the call first needs the description, and it is this GET that gets
    // redirected.
    described->WSDLLocation = https.Url("/wsdl");
    EXPECT_NE(Error([&] {
                  IDocumento::Bind(described)->Conta(Conta::Corrente, nullptr);
              }).find("failed: the server redirects to " + plain.Url("/wsdl")),
              std::string::npos);
    // Covers all three attempts above, the two calls and the fetch of the description.
    EXPECT_EQ(reached, 0);
    // Within the same https origin the call goes on to the new address.
    rio->URL = https.Url("/antigo");
    // The 8 comes only from the second address, so the result itself proves that the redirect was
    // followed.
    EXPECT_EQ(IDocumento::Bind(rio)->Conta(Conta::Corrente, nullptr), 8);
    EXPECT_EQ(answered, 1);
}

TEST(SoapTransport, TheEndpointCanComeFromTheWsdl)
{
    soaptest::SoapStub stub;
    // Both services have a port named P and the wrong one comes first, so the service's name has
    // to decide which address is used.
    stub.Answer("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\""
                " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                "<service name=\"Outro\"><port name=\"P\"><soap:address location=\"http://errado\"/></port></service>"
                "<service name=\"Servico\"><port name=\"P\"><soap:address location=\"" +
                stub.Url("/real") + "\"/></port></service></definitions>");
    // Second in the queue, because the description is fetched before the call is sent.
    stub.Answer(Envelope("<ContaResponse xmlns=\"urn:teste:servico\"><ContaResult>3</ContaResult></ContaResponse>"));
    auto rio = std::make_shared<soap::THTTPRIO>();
    rio->WSDLLocation = stub.Url("/wsdl");
    rio->Service = "Servico";
    rio->Port = "P";
    EXPECT_EQ(IDocumento::Bind(rio)->Conta(Conta::Corrente, nullptr), 3);
    // Request 0 is the fetch of the description and request 1 the call, sent to the address found
    // there. at() throws if the second one is missing.
    EXPECT_EQ(stub.Requests().at(1).path, "/real");
}

} // namespace
