// The service-table generator's own features: a named text type, operation and parameter
// descriptions written in the table, a binding whose calls are refused before anything is
// sent, parameters named like C++ keywords, and one table read into a second unit.
#include "SoapGerador.soap.h"
#include "SoapGeradorCopia.soap.h"
#include "soap_stub.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Snapshot of the registration log for one unit: 0 for SoapGerador, 1 for SoapGeradorCopia. The
// environment below writes through the returned reference and the tests read it, so the index must
// be 0 or 1.
std::vector<std::string>& logAtLoad(int unit)
{
    static std::vector<std::string> logs[2];
    return logs[unit];
}

// Both units write to one shared log, so it is cleared before each Initialization. Without the
// second clear, snapshot 1 would also hold the lines of SoapGerador and could not equal snapshot
// 0.
class Registered : public ::testing::Environment {
public:
    void SetUp() override
    {
        soap::ClearRegistrationLog();
        SoapGerador::Initialization();
        logAtLoad(0) = soap::RegistrationLog();
        soap::ClearRegistrationLog();
        SoapGeradorCopia::Initialization();
        logAtLoad(1) = soap::RegistrationLog();
    }
};
// The initializer runs while the program loads, early enough for googletest to call SetUp before
// the first test. Googletest takes ownership of the environment, so nothing here deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new Registered);

std::string Envelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" +
           body + "</S:Body></S:Envelope>";
}

// The whole log is compared as one vector, so a missing, extra or moved registration fails as
// surely as a wrong text.
TEST(SoapGen, DescriptionsWrittenInTheTableAreRegisteredInTheirOrder)
{
    const std::vector<std::string> expected = {
        "RegisterInterface(IManual, \"urn:gerador\", \"\", \"\", \"\")",
        "RegisterDefaultSOAPAction(IManual, \"\")",
        "RegisterInvokeOptions(IManual, ioDocument)",
        "RegisterInterface(IRecusada, \"urn:gerador:http\", \"\", \"\", \"\")",
        "RegisterDefaultSOAPAction(IRecusada, \"\")",
        "RegisterInterface(IRecusadaCopia, \"urn:gerador:http\", \"\", \"\", \"\")",
        "RegisterDefaultSOAPAction(IRecusadaCopia, \"\")",
        R"(RegisterMethodInfo(IManual, "execute", "", "[ReturnName="return"]", 9))",
        "RegisterParamInfo(IManual, \"execute\", \"arg0\", \"\", \"\", 8)",
        R"(RegisterParamInfo(IManual, "execute", "return", "", "[ArrayItemName="campos"]", 8))",
        "RegisterXSInfo(Documento, \"urn:gerador\", \"Documento\", \"\")",
        "RegisterXSClass(Campo, \"urn:gerador\", \"Campo\", \"\", false, ocDefault)",
        "RegisterXSInfo(Campos, \"urn:gerador\", \"Campos\", \"Resposta\")",
        "RegisterXSClass(Pedido, \"urn:gerador\", \"Pedido\", \"\", false, ocDefault)",
        R"(RegisterExternalPropName(Pedido, "campos", "[ArrayItemName="campos"]"))",
        "RegisterXSClass(Numeros, \"urn:gerador\", \"Numeros\", \"\", false, ocDefault)",
        "RegisterXSClass(Retorno, \"urn:gerador\", \"Retorno\", \"\", false, ocDefault)",
        "RegisterXSClass(RetornoElement, \"urn:gerador\", \"RetornoElement\", \"Retorno\", false, ocDefault)",
    };
    EXPECT_EQ(logAtLoad(0), expected);
    // The seven types are those of the RegisterXSInfo and RegisterXSClass lines above, in the same
    // order: Documento is 0 and Pedido is 3. RegisterExternalPropName adds no type.
    const auto types = SoapGerador::RegisteredTypes();
    ASSERT_EQ(types.size(), 7u);
    EXPECT_EQ(types[0], &SoapGerador::info::Documento);
    EXPECT_EQ(types[0]->kind, soap::Kind::String);
    EXPECT_EQ(types[3], &SoapGerador::Pedido::Info());
}

// Equal logs alone could come from shared classes, so the addresses of the two Pedido descriptions
// must differ too. The registry then finds both under the one XML name, which needs both
// Initialization calls to have run.
TEST(SoapGen, AnIncludedTableMakesAUnitOfItsOwnWithTheSameRegistrations)
{
    EXPECT_EQ(logAtLoad(1), logAtLoad(0));
    EXPECT_NE(&SoapGeradorCopia::Pedido::Info(), &SoapGerador::Pedido::Info());
    EXPECT_EQ(soap::RemClassRegistry().FindXml("urn:gerador", "Pedido").size(), 2u);
}

// Googletest builds a new fixture for each test, so requests recorded by one test are not seen by
// the next. The stub is declared before rio and therefore outlives it.
class SoapGenCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    void SetUp() override { rio->URL = stub.Url(); }
};

// The types of one unit, for the checks both units must pass.
#define UNIT_TYPES(U)                                                                                                  \
    struct U##Types {                                                                                                  \
        using Pedido = U::Pedido;                                                                                      \
        using Campo = U::Campo;                                                                                        \
        using Campos = U::Campos;                                                                                      \
        using IManual = U::IManual;                                                                                    \
        using IRecusada = U::IRecusada;                                                                                \
    };
// Makes SoapGeradorTypes, a type that ExecuteRequest can take as its Unit argument to reach the
// classes of one unit through the same names.
UNIT_TYPES(SoapGerador)
UNIT_TYPES(SoapGeradorCopia)
#undef UNIT_TYPES

template <class Unit>
std::string ExecuteRequest(soaptest::SoapStub& stub, const std::shared_ptr<soap::THTTPRIO>& rio)
{
    // The answer must be in place before execute is called. Its second campos has no valor, which
    // lets the checks below tell an absent member from one that was sent.
    stub.Answer(Envelope("<ns2:executeResponse xmlns:ns2=\"urn:gerador\"><return>"
                         "<campos><chave>a</chave><valor>1</valor></campos>"
                         "<campos><chave>b</chave></campos></return></ns2:executeResponse>"));
    typename Unit::Pedido pedido;
    pedido.Setcontexto("ctx");
    typename Unit::Campos campos;
    auto campo = std::make_unique<typename Unit::Campo>();
    campo->Setchave("k");
    campo->Setvalor("v");
    // The list takes ownership, so campo is filled in before the move and not used after it. The
    // second entry is left untouched and must still travel, as an empty campos element.
    campos.Add(std::move(campo));
    campos.Add(std::make_unique<typename Unit::Campo>());
    (void)pedido.Setcampos(std::move(campos));
    auto resposta = Unit::IManual::Bind(rio)->execute(&pedido);
    EXPECT_EQ(resposta.Count(), 2);
    // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used in one that returns a
    // value, so this guard keeps the indexing within a list of the wrong length.
    if (resposta.Count() == 2) {
        EXPECT_EQ(resposta[0]->chave(), "a");
        EXPECT_EQ(resposta[0]->valor(), "1");
        EXPECT_EQ(resposta[1]->chave(), "b");
        EXPECT_FALSE(resposta[1]->valor_Specified());
    }
    // The caller runs this function twice on one stub, so the last request is the one just made.
    const auto requests = stub.Requests();
    EXPECT_EQ(requests.back().soapAction, "(none)");
    return requests.back().body;
}

// The first body is compared in canonical form, where the choice of prefixes does not matter. The
// second unit must then produce exactly the same string, prefixes and spacing included.
TEST_F(SoapGenCall, UnqualifiedParameterAndRepeatedMembersAlikeFromBothUnits)
{
    const std::string body = ExecuteRequest<SoapGeradorTypes>(stub, rio);
    EXPECT_EQ(soaptest::CanonicalXml(body),
              soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                     "<g:execute xmlns:g=\"urn:gerador\"><arg0><contexto>ctx</contexto>"
                                     "<campos><chave>k</chave><valor>v</valor></campos><campos/>"
                                     "</arg0></g:execute></e:Body></e:Envelope>"));
    EXPECT_EQ(ExecuteRequest<SoapGeradorCopiaTypes>(stub, rio), body);
}

TEST_F(SoapGenCall, ANamedTextTypeKeepsMarkupAndEscapedTextAlike)
{
    // Two answers are queued for the two Le calls below: the first carries real child elements,
    // the second the same kind of content as escaped text.
    stub.Answer(Envelope("<LeResponse xmlns=\"urn:gerador\"><LeResult>"
                         "<nfeProc xmlns=\"urn:nfe\" versao=\"4.00\"><NFe>1 &amp; 2</NFe></nfeProc>"
                         "</LeResult></LeResponse>"));
    stub.Answer(Envelope("<LeResponse xmlns=\"urn:gerador\"><LeResult>&lt;a&gt;x&lt;/a&gt;</LeResult></LeResponse>"));
    auto intf = SoapGerador::IManual::Bind(rio);
    const std::string markup = intf->Le("r", 5);
    EXPECT_EQ(soaptest::CanonicalXml(markup),
              soaptest::CanonicalXml("<nfeProc xmlns=\"urn:nfe\" versao=\"4.00\"><NFe>1 &amp; 2</NFe></nfeProc>"));
    // Escaped content comes back unescaped as plain text, so it is compared exactly and not in
    // canonical form.
    EXPECT_EQ(intf->Le("r", 5), "<a>x</a>");
    // Parameters named like C++ keywords travel under their own names.
    const std::string body = soaptest::CanonicalXml(stub.Requests()[0].body);
    // The canonical form puts a text on its own line below its element. The eight spaces fit its
    // depth, four levels under Envelope at two spaces each, so a change to that layout breaks
    // these searches.
    EXPECT_NE(body.find("{urn:gerador}return\n        \"r\""), std::string::npos) << body;
    EXPECT_NE(body.find("{urn:gerador}new\n        \"5\""), std::string::npos) << body;
}

TEST_F(SoapGenCall, AnElementClassCanBeAResult)
{
    stub.Answer(Envelope("<BuscaResponse xmlns=\"urn:gerador\"><BuscaResult><codigo>4</codigo></BuscaResult>"
                         "</BuscaResponse>"));
    std::unique_ptr<SoapGerador::RetornoElement> r = SoapGerador::IManual::Bind(rio)->Busca();
    // Stops the test here, since the next lines dereference the pointer.
    ASSERT_NE(r, nullptr);
    // Compares addresses, so the object must be described as RetornoElement itself and not as
    // Retorno.
    EXPECT_EQ(&r->Type(), &SoapGerador::RetornoElement::Info());
    EXPECT_EQ(r->codigo(), 4);
}

TEST_F(SoapGenCall, ARefusedBindingSendsNothing)
{
    try {
        // Reaching the next line means that nothing was thrown. No answer is queued in this test
        // because no request may arrive.
        SoapGerador::IRecusada::Bind(rio)->Consulta("segredo");
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPError& e) {
        EXPECT_STREQ(e.what(), "The HTTP binding is not supported");
    }
    EXPECT_THROW(SoapGerador::IRecusadaCopia::Bind(rio)->Consulta("segredo"), soap::ESOAPError);
    // The interface still describes its one operation, so the refusal belongs to the call and not
    // to an empty interface.
    EXPECT_EQ(SoapGerador::IRecusadaCopia::Info().methods.size(), 1u);
    EXPECT_TRUE(stub.Requests().empty());
}

// Each limit is accepted and the next value beyond it is refused. Wrapping would turn 256 into 0,
// 32768 into -32768 and -2147483649 into 2147483647.
TEST(SoapGen, NarrowWholeNumbersAreCheckedInsteadOfWrappingAround)
{
    SoapGerador::Numeros n;
    n.SetOcteto(255);
    n.SetCurto(-32768);
    n.SetInteiro(2147483647);
    EXPECT_EQ(n.Octeto(), 255);
    EXPECT_EQ(n.Curto(), -32768);
    EXPECT_EQ(n.Inteiro(), 2147483647);
    try {
        n.SetOcteto(256);
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPError& e) {
        EXPECT_STREQ(e.what(), "The value 256 does not fit the member Octeto (from 0 to 255)");
    }
    EXPECT_THROW(n.SetCurto(32768), soap::ESOAPError);
    EXPECT_THROW(n.SetInteiro(-2147483649LL), soap::ESOAPError);
    EXPECT_THROW(n.SetOcteto(-1), soap::ESOAPError);
    EXPECT_EQ(n.Octeto(), 255); // a refused value leaves the member as it was
}

// soapgen on a copy of the generator's table with one text replaced: its exit status and what it said.
std::pair<int, std::string> GenerateBroken(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time apart. Calls within one process
    // reuse the folder, so it is emptied before and removed after each.
    const fs::path dir = fs::temp_directory_path() / ("soapgen_quebrada_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::stringstream text;
    text << std::ifstream(SOAPGEN_TABLE).rdbuf();
    std::string table = text.str();
    // Only the first occurrence is replaced. An empty text is found at position 0 and replaced by
    // nothing, which leaves the table unchanged.
    const size_t at = table.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) table.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before the generator starts. The file name matters because the expected messages begin with
    // it.
    std::ofstream(dir / "SoapGerador.soap") << table;
    const std::string command = std::string(SOAPGEN_PATH) + " '" + (dir / "SoapGerador.soap").string() + "' '" +
                                (dir / "out").string() + "' 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    // Reads until the generator closes its output, and only then collects the status. Error output
    // is included because the command joins it to standard output, the only stream popen reads
    // here.
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) output.append(buffer.data(), n);
    const int status = ::pclose(p);
    fs::remove_all(dir);
    // pclose returns a wait status, not the exit code. A generator ended by a signal gives -1,
    // which matches neither expected code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(SoapGen, ATableThatWouldNotCompileIsRefusedWithItsLine)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"a malformed GUID", "{0A0B0C0D-1111-2222-3333-444455556666}", "{1-2}",
         "SoapGerador.soap:15: the interface IManual has the malformed GUID {1-2}"},
        {"a GUID with a digit that is not hexadecimal", "{0A0B0C0D-1111-2222-3333-444455556666}",
         "{0A0B0C0D-1111-2222-3333-44445555666G}", "SoapGerador.soap:15: the interface IManual has the malformed GUID"},
        {"a member declared twice", "chave string; valor string", "chave string; chave int",
         "SoapGerador.soap:9: Campo (G): the member chave is declared twice"},
        {"a member its base contract declares", "contract Retorno in G element: codigo int",
         "contract Retorno in G element: codigo int\ncontract Mais in G extends Retorno: codigo string",
         "SoapGerador.soap:14: Mais (G): the member codigo is declared twice, here and in its base Retorno (G)"},
        {"an operation declared twice", "  Busca(): RetornoElement\n", "  Busca(): RetornoElement\n  Busca(): int\n",
         "SoapGerador.soap:22: the interface IManual declares the operation Busca twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, output] = GenerateBroken(c.from, c.to);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // The control case: if the unchanged table failed too, the refusals above would prove nothing.
    EXPECT_EQ(GenerateBroken("", "").first, 0) << "the table as it stands";
}

} // namespace
