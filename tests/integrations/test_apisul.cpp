// The trip risk-management service in its two declarations: what each registers at load, the
// requests as the service receives them (captured by a loopback stand-in), the answers of every
// operation read back, owned trees freed, and every contract through the generic round trip.
#include "ApisulLog.soap.h"
#include "ApisulLogProd.soap.h"
#include "roundtrip.h"
#include "soap_stub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kSvc = "http://tempuri.org/";
// Dynamic initialization within one translation unit runs top to bottom, so kDc has to stay above
// the constants that append to it; moved below them, it would still be empty when they are built.
const std::string kDc = "http://schemas.datacontract.org/2004/07/";
// Namespace of the members a result inherits from its base record (MensagensErro, TransacaoOk,
// MensagensAviso, MensagensSucesso). Resposta binds it to the prefix b.
const std::string kRM = kDc + "ApisulLog.Modelo.Retorno";
// Namespace of the members a result declares itself, such as AnoSMP or SMPCancelada. One result
// element therefore mixes this namespace with kRM, and a member read or written in the wrong one
// of the two would not match.
const std::string kRIR = kDc + "ApisulLog.Integracao.Modelo.Retorno";
// Takes the place of kRIR for InserePreSMP, whose result lives in this namespace; the other eleven
// operations use kRIR.
const std::string kRNR = kDc + "ApisulLog.Negocio.Integracao.Modelo.Retorno";
// Namespace of the nested data records, in requests and in answers alike; Resposta binds it to the
// prefix c.
const std::string kIM = kDc + "ApisulLog.Integracao.Modelo";
const std::string kIMC = kDc + "ApisulLog.Integracao.Modelo.Chamada";
const std::string kPRE = kDc + "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP";

// The two units register in the module's order: the production declaration first.
std::vector<std::string>& logOf(int unit)
{
    // A function-local static is built on first use, so the logs exist whenever SetUp or a test
    // asks for them. Index 0 is ApisulLogProd and 1 is ApisulLog; no other index is valid. The
    // reference is mutable because Loaded fills the slots through it.
    static std::vector<std::string> logs[2];
    return logs[unit];
}
// Takes the registrations of both units once, before the first test runs. The capture cannot be
// left to a test: a unit registers on its first Initialization call and adds nothing on later
// ones, so a test that ran later would find nothing to record.
class Loaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Drops whatever other units have registered so far, so that index 0 of the log is the
        // first call made by ApisulLogProd. The clear between the two units does the same for
        // ApisulLog.
        soap::ClearRegistrationLog();
        ApisulLogProd::Initialization();
        logOf(0) = soap::RegistrationLog();
        soap::ClearRegistrationLog();
        ApisulLog::Initialization();
        logOf(1) = soap::RegistrationLog();
    }
};
// Runs during static initialization, before the tests are started, which is when an environment
// has to be added. GoogleTest takes ownership of the object and deletes it, so the pointer kept
// here must not be deleted.
const auto* const loaded = ::testing::AddGlobalTestEnvironment(new Loaded);

// ---------------------------------------------------------------- registrations

std::vector<std::string> InterfaceBlock()
{
    // One row describes one operation of ISMP; from it come the method line, the parameter line if
    // there is one, and the result line.
    struct Op {
        const char* name;
        const char* param; // "" when the operation takes only the token
        std::string ns;
        // Element name of the array's items, or "" when the parameter is a single record and its
        // description carries no ArrayItemName.
        const char* item;
        std::string resultNs;
    };
    // Row order matters: the lines built from this table are compared one by one with the log, so
    // a row has to stand where its operation is registered. Three rows are special: BuscaListaSMP
    // has no parameter beside the token, InserePontoSMP takes an array, and InserePreSMP answers
    // in kRNR.
    const Op ops[] = {
        {"InsereSMP", "smp", kIM, "", kRIR},
        {"BuscaSMP", "buscaSMPModeloIntegracao", kIMC, "", kRIR},
        {"BuscaListaSMP", "", "", "", kRIR},
        {"CancelaSMP", "cancelaSMPModeloIntegracao", kIMC, "", kRIR},
        {"InserePontoSMP", "listPontoSMP", kIM, "SMPPontoModeloIntegracao", kRIR},
        {"FinalizaSMP", "finalizaSMPModeloIntegracao", kIMC, "", kRIR},
        {"BuscaTiposCarga", "buscaTiposCargaModeloIntegracao", kIMC, "", kRIR},
        {"BuscaTipoCarga", "buscaTipoCargaModeloIntegracao", kIMC, "", kRIR},
        {"BuscaSMPPlanoViagem", "buscaSMPPlanoViagem", kIMC, "", kRIR},
        {"AtualizaPreSMPCarregamento", "preSMPModeloIntegracao", kIM, "", kRIR},
        {"ReprogramaSMP", "reprogramacaoModeloIntegracao", kIM, "", kRIR},
        {"InserePreSMP", "preSMP", kPRE, "", kRNR},
    };
    // The interface's own three calls come ahead of the operations. With 12 method lines, 11
    // parameter lines and 12 result lines they make 3 + 12 + 11 + 12 = 38.
    std::vector<std::string> lines = {
        R"(RegisterInterface(ISMP, "http://tempuri.org/", "utf-8", "", ""))",
        R"(RegisterDefaultSOAPAction(ISMP, "http://tempuri.org/ISMP/%operationName%"))",
        "RegisterInvokeOptions(ISMP, ioDocument)",
    };
    for (const Op& op : ops) {
        const std::string name = op.name;
        // The quotes inside the attribute stand unescaped in the log, so for InsereSMP the fourth
        // argument reads "[ReturnName="InsereSMPResult"]".
        lines.push_back("RegisterMethodInfo(ISMP, \"" + name + "\", \"\", \"[ReturnName=\"" + name + "Result\"]\", 5)");
        // Testing the first character tells an empty string from a name, so BuscaListaSMP gets no
        // line here. The attribute is left open until the push_back adds the bracket: for
        // InserePontoSMP it is [Namespace="...", ArrayItemName="SMPPontoModeloIntegracao"], while
        // a single record ends right after its namespace.
        if (*op.param) {
            std::string attr = "[Namespace=\"" + op.ns + "\"";
            if (*op.item) attr += std::string(", ArrayItemName=\"") + op.item + "\"";
            lines.push_back("RegisterParamInfo(ISMP, \"" + name + "\", \"" + op.param + "\", \"\", \"" + attr +
                            "]\", 4)");
        }
        // The result is described as one more parameter, after the operation's own, under the same
        // name that ReturnName gave in the method line.
        lines.push_back("RegisterParamInfo(ISMP, \"" + name + "\", \"" + name + "Result\", \"\", \"[Namespace=\"" +
                        op.resultNs + "\"]\", 4)");
    }
    return lines;
}

// Checks the log in two parts: the first 38 lines exactly and in order, the remaining 136 by kind
// and by grouping. Between the two units the second part may differ in order, which is why it is
// sorted before the logs are compared.
TEST(ApisulRegistration, EachDeclarationMakesTheSame174Registrations)
{
    const std::vector<std::string> block = InterfaceBlock();
    // Fatal on purpose, like the size check on the log: the code below takes begin() + 38, which
    // needs at least that many elements.
    ASSERT_EQ(block.size(), 38u); // 3 interface calls, 12 operation and 23 parameter descriptions
    for (int unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(unit == 0 ? "ApisulLogProd" : "ApisulLog");
        const auto& log = logOf(unit);
        ASSERT_EQ(log.size(), 174u);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 38), block);

        // Types: 44 contracts each with its element class, 19 arrays, 29 item names; each
        // contract's item names follow it, then its element class.
        int classes = 0, arrays = 0, items = 0;
        // Name of the contract whose element class is still to come, empty between contracts. The
        // expected run is RegisterXSClass(X, ...), then any RegisterExternalPropName(X, ...)
        // lines, then RegisterXSClass(XElement, ...), which closes it.
        std::string contract;
        for (size_t i = 38; i < log.size(); ++i) {
            const std::string& l = log[i];
            // rfind with position 0 can match at the start of the string and nowhere else, which
            // makes it a starts-with test that does not scan the whole line.
            if (l.rfind("RegisterXSInfo(", 0) == 0) {
                ++arrays;
                // An array belongs to no contract. With the name cleared, an item name or an
                // element class directly after an array fails its check, because it no longer has
                // a contract to match.
                contract.clear();
            } else if (l.rfind("RegisterExternalPropName(", 0) == 0) {
                ++items;
                EXPECT_EQ(l.rfind("RegisterExternalPropName(" + contract + ", ", 0), 0u) << l;
            } else if (l.rfind("RegisterXSClass(", 0) == 0) {
                ++classes;
                // "RegisterXSClass(" is 16 characters long, so the class name starts at 16 and
                // runs up to the first comma.
                const std::string name = l.substr(16, l.find(',') - 16);
                // The suffix "Element" has 7 characters. Asking for more than 7 keeps size() - 7
                // from wrapping around on a short name and leaves at least one character for the
                // contract's own name.
                if (name.size() > 7 && name.compare(name.size() - 7, 7, "Element") == 0) {
                    EXPECT_EQ(name, contract + "Element");
                    // The element class is registered under its contract's name, not its own, so
                    // both classes of a pair stand for the same external type.
                    EXPECT_NE(l.find(", \"" + contract + "\", false"), std::string::npos) << l;
                    contract.clear();
                } else {
                    // If a name is still open here, the previous contract was followed by another
                    // one before its element class arrived.
                    EXPECT_TRUE(contract.empty()) << contract << " has no element class";
                    contract = name;
                }
            } else {
                // A line of any other kind is a failure, so the three counters together account
                // for all 136 lines: 88 + 19 + 29.
                ADD_FAILURE() << l;
            }
        }
        // Two class lines for each of the 44 contracts: the contract and its element class.
        EXPECT_EQ(classes, 88);
        EXPECT_EQ(arrays, 19);
        EXPECT_EQ(items, 29);
    }
    // The type registrations differ at most in their order.
    auto sorted = [](std::vector<std::string> v) {
        // The vector is passed by value, so the stored logs keep their order. The first 38 entries
        // stay out of the sort because their order is part of what is compared.
        std::sort(v.begin() + 38, v.end());
        return v;
    };
    EXPECT_EQ(sorted(logOf(0)), sorted(logOf(1)));
    // ListDocumentoSMP is the recursive member: its items carry the name of the record that holds
    // the list, and the nesting test below depends on that. Looking in one log is enough, since
    // the line above compares both.
    EXPECT_NE(std::find(logOf(1).begin(), logOf(1).end(),
                        R"(RegisterExternalPropName(SMPPontoDocumentoSMPModeloIntegracao, "ListDocumentoSMP", )"
                        R"("[ArrayItemName="SMPPontoDocumentoSMPModeloIntegracao"]"))"),
              logOf(1).end());
    // A second run registers nothing.
    const auto before = soap::RegistrationLog();
    ApisulLog::Initialization();
    ApisulLogProd::Initialization();
    EXPECT_EQ(soap::RegistrationLog(), before);
}

// The setters are called in the reverse of the expected order, so the order in the XML can come
// from the contract alone and not from the sequence of calls.
TEST(ApisulContracts, RetornoInsereSMPTravelsBaseMembersFirst)
{
    ApisulLog::RetornoInsereSMP r;
    r.SetNumeroSMP(3);
    r.SetIdSMP(2);
    r.SetAnoSMP(2024);
    (void)r.SetMensagensSucesso(ApisulLog::ArrayOfRetornoMensagem());
    (void)r.SetMensagensAviso(ApisulLog::ArrayOfRetornoMensagem());
    // Setting false counts as setting: the element is written as false, whereas a record whose
    // setters were not called leaves it out, as the last check shows. The empty arrays behave
    // alike and appear as empty elements.
    r.SetTransacaoOk(false);
    (void)r.SetMensagensErro(ApisulLog::ArrayOfRetornoMensagem());
    const std::string xml = soap::WriteElement(kRIR, "RetornoInsereSMP", r);
    // The canonical form spells an element as {namespace}name, so the prefix a writer picks does
    // not matter, while a member in the wrong namespace or out of order still shows up as a
    // difference.
    EXPECT_EQ(
        soaptest::CanonicalXml(xml),
        soaptest::CanonicalXml("<RetornoInsereSMP xmlns=\"" + kRIR + "\" xmlns:m=\"" + kRM +
                               "\"><m:MensagensErro/><m:TransacaoOk>false</m:TransacaoOk>"
                               "<m:MensagensAviso/><m:MensagensSucesso/>"
                               "<AnoSMP>2024</AnoSMP><IdSMP>2</IdSMP><NumeroSMP>3</NumeroSMP></RetornoInsereSMP>"));
    // A new record writes none of its members.
    EXPECT_EQ(soaptest::CanonicalXml(soap::WriteElement(kRIR, "RetornoInsereSMP", ApisulLog::RetornoInsereSMP())),
              "{" + kRIR + "}RetornoInsereSMP\n");
}

// Builds one document with its number and value. The value is passed as text, and the tests rely
// on that text being kept, trailing zeros included. The caller owns the result until it moves it
// into an array.
std::unique_ptr<ApisulLog::SMPPontoDocumentoSMPModeloIntegracao> Documento(const std::string& numero,
                                                                           const std::string& valor)
{
    auto d = std::make_unique<ApisulLog::SMPPontoDocumentoSMPModeloIntegracao>();
    d->SetDocumento(numero);
    (void)d->SetValor(std::make_unique<soap::TXSDecimal>(valor));
    return d;
}

TEST(ApisulContracts, DocumentsNestToAnyDepth)
{
    // The tree is built from the innermost document outwards, because each move hands a finished
    // child to its array and then that array to its parent. After a move the local pointer is
    // empty and must not be used to reach the child.
    auto neto = Documento("NF-3", "3.00");
    auto filho = Documento("NF-2", "2");
    ApisulLog::ArrayOfSMPPontoDocumentoSMPModeloIntegracao l2;
    l2.Add(std::move(neto));
    (void)filho->SetListDocumentoSMP(std::move(l2));
    auto raiz = Documento("NF-1", "1.5");
    ApisulLog::ArrayOfSMPPontoDocumentoSMPModeloIntegracao l1;
    l1.Add(std::move(filho));
    (void)raiz->SetListDocumentoSMP(std::move(l1));

    const std::string xml = soap::WriteElement(kIM, "SMPPontoDocumentoSMPModeloIntegracao", *raiz);
    // In the expected text each ListDocumentoSMP stands before the Valor of the same document, so
    // a whole child is written between its parent's number and its parent's value. NF-3 had no
    // list set and therefore gets no list element.
    const std::string item = "SMPPontoDocumentoSMPModeloIntegracao";
    // Every level's items are elements named after the document record, in its namespace.
    EXPECT_EQ(soaptest::CanonicalXml(xml),
              soaptest::CanonicalXml("<" + item + " xmlns=\"" + kIM +
                                     "\"><Documento>NF-1</Documento><ListDocumentoSMP><" + item +
                                     "><Documento>NF-2</Documento><ListDocumentoSMP><" + item +
                                     "><Documento>NF-3</Documento><Valor>3.00</Valor></" + item +
                                     "></ListDocumentoSMP><Valor>2</Valor></" + item +
                                     "></ListDocumentoSMP><Valor>1.5</Valor></" + item + ">"));
    auto back = soap::ReadElement(xml, ApisulLog::SMPPontoDocumentoSMPModeloIntegracao::Info());
    // The cast holds because ReadElement was given this record's own type description. back owns
    // the whole tree, so d1, d2 and d3 are borrowed pointers that stay valid as long as it does.
    const auto* d1 = static_cast<const ApisulLog::SMPPontoDocumentoSMPModeloIntegracao*>(back.get());
    // Fatal, because the next line indexes item 0; the same goes for the check one level down.
    ASSERT_EQ(d1->ListDocumentoSMP().Count(), 1);
    const auto* d2 = d1->ListDocumentoSMP()[0];
    ASSERT_EQ(d2->ListDocumentoSMP().Count(), 1);
    const auto* d3 = d2->ListDocumentoSMP()[0];
    EXPECT_EQ(d3->Documento(), "NF-3");
    // Still "3.00" and not "3": the decimal comes back with the digits it was sent with, which a
    // conversion through a floating-point number would lose.
    EXPECT_EQ(d3->Valor()->DecimalString(), "3.00");
    EXPECT_FALSE(d3->ListDocumentoSMP_Specified());
    EXPECT_EQ(d1->Valor()->DecimalString(), "1.5");
}

// ---------------------------------------------------------------- calls

std::string Resposta(const std::string& op, const std::string& ns, const std::string& content)
{
    // Wraps content in the SOAP 1.1 answer of one operation; for BuscaSMP that is BuscaSMPResponse
    // around BuscaSMPResult. The content has to use the prefixes bound here: a for the result's
    // own members, b for those of its base record, c for nested records and i for nil. Binding a
    // to ns lets the same fragments serve operations that answer in different namespaces.
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + op +
           "Response xmlns=\"http://tempuri.org/\"><" + op + "Result xmlns:a=\"" + ns + "\" xmlns:b=\"" + kRM +
           "\" xmlns:c=\"" + kIM + "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + content + "</" + op +
           "Result></" + op + "Response></s:Body></s:Envelope>";
}

// Each test gets its own stub and its own channel, so the list of captured requests starts empty.
// The stub is declared first and is therefore destroyed after the fixture's handle on the channel
// that points at it.
class ApisulCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    void SetUp() override { rio->URL = stub.Url("/SMP.svc"); }
};

// One point with a load, coordinates and an empty nillable window; a second with a nickname only.
template <class U>
std::string InserePontos(soaptest::SoapStub& stub, const std::shared_ptr<soap::THTTPRIO>& rio)
{
    // The answer has to be in place before the call, which waits for it. Written against U, one of
    // the two alias structs below, this function builds the same request from either declaration
    // and returns the raw body, so the caller can compare the bytes of both.
    stub.Answer(Resposta("InserePontoSMP", kRIR, "<b:TransacaoOk>true</b:TransacaoOk>"));
    auto ponto = std::make_unique<typename U::SMPPontoModeloIntegracao>();
    // The accented letter has to travel as UTF-8 and the ampersand has to be escaped as &amp;, so
    // this one name covers both.
    ponto->SetApelido("Frigorífico & filial");
    typename U::ArrayOfSMPPontoCargaModeloIntegracao cargas;
    auto carga = std::make_unique<typename U::SMPPontoCargaModeloIntegracao>();
    carga->SetTipoCarga("Carne");
    (void)carga->SetValorCarga(std::make_unique<soap::TXSDecimal>("1500.50"));
    cargas.Add(std::move(carga));
    (void)ponto->SetCargas(std::move(cargas));
    typename U::ArrayOfCoordenada coordenadas;
    auto c = std::make_unique<typename U::Coordenada>();
    // Both coordinates are sums of powers of two (15.625 is 15 + 5/8), so a double holds them
    // exactly and their text has no rounding to allow for.
    c->SetLatitude(-15.625);
    c->SetLongitude(-56.5);
    coordenadas.Add(std::move(c));
    (void)ponto->SetCoordenadas(std::move(coordenadas));
    // JanelaFinal, set to null right after this, counts as set and is sent with nil="true".
    // JanelaInicial is not touched and is left out of the request, so the two cases can be told
    // apart.
    ponto->SetIdTipoPontoSMP(1);
    (void)ponto->SetJanelaFinal(nullptr);
    (void)ponto->SetPrevisaoChegada(std::make_unique<soap::TXSDateTime>("2024-05-06T08:00:00"));
    typename U::ArrayOfSMPPontoModeloIntegracao pontos;
    pontos.Add(std::move(ponto));
    auto outro = std::make_unique<typename U::SMPPontoModeloIntegracao>();
    outro->SetApelido("Cliente");
    pontos.Add(std::move(outro));
    // 9007199254740993 is 2^53 + 1, the first positive whole number a double cannot hold. If the
    // id passed through one on its way to the XML, it would arrive as 9007199254740992.
    auto r = U::ISMP::Bind(rio)->InserePontoSMP(12345, pontos, 9007199254740993LL);
    EXPECT_TRUE(r && r->TransacaoOk());
    // Takes the newest request, because the test calls this function twice on one stub and the
    // earlier request is still in the list.
    const auto req = stub.Requests().back();
    // The quotes are part of the header's value. The address is the default action registered for
    // ISMP with %operationName% replaced by the operation.
    EXPECT_EQ(req.soapAction, "\"http://tempuri.org/ISMP/InserePontoSMP\"");
    EXPECT_EQ(req.path, "/SMP.svc");
    return req.body;
}

// A namespace cannot be a template argument, so this struct gathers the names the templates need
// from ApisulLog. A template that uses another type needs its alias here and in DeclaracaoProd, or
// one of the two instantiations will not compile.
struct Declaracao {
    using ISMP = ApisulLog::ISMP;
    using SMPPontoModeloIntegracao = ApisulLog::SMPPontoModeloIntegracao;
    using ArrayOfSMPPontoCargaModeloIntegracao = ApisulLog::ArrayOfSMPPontoCargaModeloIntegracao;
    using SMPPontoCargaModeloIntegracao = ApisulLog::SMPPontoCargaModeloIntegracao;
    using ArrayOfCoordenada = ApisulLog::ArrayOfCoordenada;
    using Coordenada = ApisulLog::Coordenada;
    using ArrayOfSMPPontoModeloIntegracao = ApisulLog::ArrayOfSMPPontoModeloIntegracao;
    using RetornoInsereSMP = ApisulLog::RetornoInsereSMP;
    using RetornoMensagem = ApisulLog::RetornoMensagem;
    using ArrayOfRetornoMensagem = ApisulLog::ArrayOfRetornoMensagem;
    using SMPPontoDocumentoSMPModeloIntegracao = ApisulLog::SMPPontoDocumentoSMPModeloIntegracao;
    using ArrayOfSMPPontoDocumentoSMPModeloIntegracao = ApisulLog::ArrayOfSMPPontoDocumentoSMPModeloIntegracao;
};
// The same aliases, under the same names, taken from the production declaration.
struct DeclaracaoProd {
    using ISMP = ApisulLogProd::ISMP;
    using SMPPontoModeloIntegracao = ApisulLogProd::SMPPontoModeloIntegracao;
    using ArrayOfSMPPontoCargaModeloIntegracao = ApisulLogProd::ArrayOfSMPPontoCargaModeloIntegracao;
    using SMPPontoCargaModeloIntegracao = ApisulLogProd::SMPPontoCargaModeloIntegracao;
    using ArrayOfCoordenada = ApisulLogProd::ArrayOfCoordenada;
    using Coordenada = ApisulLogProd::Coordenada;
    using ArrayOfSMPPontoModeloIntegracao = ApisulLogProd::ArrayOfSMPPontoModeloIntegracao;
    using RetornoInsereSMP = ApisulLogProd::RetornoInsereSMP;
    using RetornoMensagem = ApisulLogProd::RetornoMensagem;
    using ArrayOfRetornoMensagem = ApisulLogProd::ArrayOfRetornoMensagem;
    using SMPPontoDocumentoSMPModeloIntegracao = ApisulLogProd::SMPPontoDocumentoSMPModeloIntegracao;
    using ArrayOfSMPPontoDocumentoSMPModeloIntegracao = ApisulLogProd::ArrayOfSMPPontoDocumentoSMPModeloIntegracao;
};

TEST_F(ApisulCall, InserePontoSMPAsTheServiceReceivesIt)
{
    // The body is kept as received because it is used twice: in canonical form against the
    // expected XML, where prefixes do not count, and then byte for byte against what the other
    // declaration sends. The token, the list and the id are in the service's namespace, the
    // records inside the list in kIM.
    const std::string body = InserePontos<Declaracao>(stub, rio);
    EXPECT_EQ(soaptest::CanonicalXml(body),
              soaptest::CanonicalXml(
                  "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                  " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
                  "<t:InserePontoSMP xmlns:t=\"http://tempuri.org/\" xmlns:a=\"" +
                  kIM +
                  "\">"
                  "<t:token>12345</t:token>"
                  "<t:listPontoSMP>"
                  "<a:SMPPontoModeloIntegracao>"
                  "<a:Apelido>Frigorífico &amp; filial</a:Apelido>"
                  "<a:Cargas><a:SMPPontoCargaModeloIntegracao><a:TipoCarga>Carne</a:TipoCarga>"
                  "<a:ValorCarga>1500.50</a:ValorCarga></a:SMPPontoCargaModeloIntegracao></a:Cargas>"
                  "<a:Coordenadas><a:Coordenada><a:Latitude>-15.625</a:Latitude><a:Longitude>-56.5</a:Longitude>"
                  "</a:Coordenada></a:Coordenadas>"
                  "<a:IdTipoPontoSMP>1</a:IdTipoPontoSMP>"
                  "<a:JanelaFinal i:nil=\"true\"/>"
                  "<a:PrevisaoChegada>2024-05-06T08:00:00</a:PrevisaoChegada>"
                  "</a:SMPPontoModeloIntegracao>"
                  "<a:SMPPontoModeloIntegracao><a:Apelido>Cliente</a:Apelido></a:SMPPontoModeloIntegracao>"
                  "</t:listPontoSMP>"
                  "<t:idSMP>9007199254740993</t:idSMP>"
                  "</t:InserePontoSMP></s:Body></s:Envelope>"));
    // The other declaration sends the very same bytes.
    EXPECT_EQ(InserePontos<DeclaracaoProd>(stub, rio), body);
}

TEST_F(ApisulCall, BuscaListaSMPSendsOnlyTheToken)
{
    // With an empty result element the call still returns a record, and its list reads as empty.
    stub.Answer(Resposta("BuscaListaSMP", kRIR, ""));
    auto r = ApisulLog::ISMP::Bind(rio)->BuscaListaSMP(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ListaResumidaSMPs().Count(), 0);
    EXPECT_EQ(soaptest::CanonicalXml(stub.Requests()[0].body),
              soaptest::CanonicalXml("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                     "<t:BuscaListaSMP xmlns:t=\"http://tempuri.org/\"><t:token>7</t:token>"
                                     "</t:BuscaListaSMP></s:Body></s:Envelope>"));
}

// The base record's part of an answer, shared by several cases and checked by ExpectMensagens, so
// the two have to change together. It relies on the prefixes b and i from Resposta. It covers a
// full message, a nil text, a message with a code alone and an array that is nil as a whole.
const std::string kMensagens =
    "<b:MensagensErro><b:RetornoMensagem><b:Codigo>10</b:Codigo><b:Mensagem>Placa inválida</b:Mensagem>"
    "</b:RetornoMensagem><b:RetornoMensagem><b:Codigo>11</b:Codigo><b:Mensagem i:nil=\"true\"/>"
    "</b:RetornoMensagem></b:MensagensErro><b:TransacaoOk>true</b:TransacaoOk>"
    "<b:MensagensAviso><b:RetornoMensagem><b:Codigo>20</b:Codigo></b:RetornoMensagem></b:MensagensAviso>"
    "<b:MensagensSucesso i:nil=\"true\"/>";

template <class R>
void ExpectMensagens(const R& r)
{
    // Fatal, to protect the indexing below, but it leaves this function alone: the calling case
    // continues with its own checks.
    ASSERT_EQ(r.MensagensErro().Count(), 2);
    EXPECT_EQ(r.MensagensErro()[0]->Mensagem(), "Placa inválida");
    EXPECT_EQ(r.MensagensErro()[1]->Codigo(), 11);
    // A nil element was present in the answer, so the member counts as specified although it holds
    // no text. The MensagensSucesso array is treated the same way: specified, with no items.
    EXPECT_TRUE(r.MensagensErro()[1]->Mensagem_Specified());
    EXPECT_TRUE(r.TransacaoOk());
    ASSERT_EQ(r.MensagensAviso().Count(), 1);
    EXPECT_EQ(r.MensagensAviso()[0]->Codigo(), 20);
    EXPECT_TRUE(r.MensagensSucesso_Specified());
    EXPECT_EQ(r.MensagensSucesso().Count(), 0);
}

// Runs every operation against a canned answer. The table is built first and nothing is called
// then; the loop sets the answer, runs the case's call and checks, and finally looks at the action
// that was sent.
TEST_F(ApisulCall, EveryResultRecordIsReadBack)
{
    using namespace ApisulLog;
    // One proxy serves all the cases. The lambdas hold it by reference, which works because they
    // run inside this function.
    auto smp = ISMP::Bind(rio);
    struct Case {
        const char* op;
        std::string ns;
        std::string content;
        // Makes the call for the case and checks the record it returns. A fatal check inside it
        // leaves the lambda, not the test, so the loop still reaches the remaining operations.
        std::function<void()> callAndCheck;
    };
    const Case cases[] = {
        {"InsereSMP", kRIR,
         kMensagens + "<a:AnoSMP>2024</a:AnoSMP><a:IdSMP>9007199254740993</a:IdSMP><a:NumeroSMP>77</a:NumeroSMP>",
         [&] {
             SMPModeloIntegracao s;
             // The request record lives on the stack and is passed by address, so it stays the
             // caller's and must not be freed by the call.
             auto r = smp->InsereSMP(1, &s);
             ExpectMensagens(*r);
             EXPECT_EQ(r->AnoSMP(), 2024);
             // The same 2^53 + 1 as in the request test, this time on the reading side: the id has
             // to be parsed as an integer, not through a double.
             EXPECT_EQ(r->IdSMP(), 9007199254740993LL);
             EXPECT_EQ(r->NumeroSMP(), 77);
         }},
        {"BuscaSMP", kRIR,
         "<b:TransacaoOk>true</b:TransacaoOk><a:SMP><c:DataInicioViagem>2024-05-06T07:00:00-03:00</c:DataInicioViagem>"
         "<c:IdRota i:nil=\"true\"/><c:NumeroSMP>5</c:NumeroSMP><c:Pontos><c:SMPPontoModeloIntegracao>"
         "<c:Apelido>P1</c:Apelido><c:Coordenadas><c:Coordenada><c:Latitude>1.5</c:Latitude></c:Coordenada>"
         "</c:Coordenadas></c:SMPPontoModeloIntegracao></c:Pontos></a:SMP>",
         [&] {
             BuscaSMPModeloIntegracao b;
             b.SetNumeroSMP(5);
             auto r = smp->BuscaSMP(1, &b);
             ASSERT_NE(r->SMP(), nullptr);
             // The offset -03:00 is kept with the value instead of being converted away: -3 * 60 =
             // -180 minutes.
             EXPECT_EQ(r->SMP()->DataInicioViagem()->TimeZoneOffsetMinutes(), -180);
             EXPECT_EQ(r->SMP()->NumeroSMP(), 5);
             // IdRota came as nil, which still marks it as specified.
             EXPECT_TRUE(r->SMP()->IdRota_Specified());
             EXPECT_EQ(r->SMP()->Pontos()[0]->Coordenadas()[0]->Latitude(), 1.5);
         }},
        {"BuscaListaSMP", kRIR,
         "<a:ListaResumidaSMPs><c:SMPResumidaModeloIntegracao><c:NumeroSMP>1</c:NumeroSMP>"
         "<c:Placa>ABC1D23</c:Placa></c:SMPResumidaModeloIntegracao><c:SMPResumidaModeloIntegracao>"
         "<c:NumeroSMP>2</c:NumeroSMP></c:SMPResumidaModeloIntegracao></a:ListaResumidaSMPs>",
         [&] {
             auto r = smp->BuscaListaSMP(1);
             ASSERT_EQ(r->ListaResumidaSMPs().Count(), 2);
             EXPECT_EQ(r->ListaResumidaSMPs()[0]->Placa(), "ABC1D23");
             // The second item came without a Placa; an item with fewer elements than its
             // neighbour still takes its place in the list.
             EXPECT_EQ(r->ListaResumidaSMPs()[1]->NumeroSMP(), 2);
         }},
        // Absent error messages leave the array empty; an absent TransacaoOk reads as false.
        {"CancelaSMP", kRIR, "<a:SMPCancelada>true</a:SMPCancelada>",
         [&] {
             CancelaSMPModeloIntegracao c;
             auto r = smp->CancelaSMP(1, &c);
             EXPECT_TRUE(r->SMPCancelada());
             EXPECT_EQ(r->MensagensErro().Count(), 0);
             EXPECT_FALSE(r->MensagensErro_Specified());
             EXPECT_FALSE(r->TransacaoOk());
             EXPECT_FALSE(r->TransacaoOk_Specified());
         }},
        {"InserePontoSMP", kRIR, kMensagens,
         [&] {
             // The point list is empty here; the case is about the answer, which has nothing
             // beyond the base record's members.
             auto r = smp->InserePontoSMP(1, ArrayOfSMPPontoModeloIntegracao(), 3);
             ExpectMensagens(*r);
         }},
        {"FinalizaSMP", kRIR, "<a:SMPFinalizada>false</a:SMPFinalizada>",
         [&] {
             FinalizaSMPModeloIntegracao f;
             auto r = smp->FinalizaSMP(1, &f);
             EXPECT_FALSE(r->SMPFinalizada());
             // The value alone could not show that the element was read, since an absent flag is
             // false too; being specified tells the two apart.
             EXPECT_TRUE(r->SMPFinalizada_Specified());
         }},
        {"BuscaTiposCarga", kRIR,
         "<a:TiposCarga><c:TipoCargaModeloIntegracao><c:IdTipoCarga>1</c:IdTipoCarga><c:TipoCarga>Carne</c:TipoCarga>"
         "</c:TipoCargaModeloIntegracao><c:TipoCargaModeloIntegracao><c:IdTipoCarga>2</c:IdTipoCarga>"
         "</c:TipoCargaModeloIntegracao></a:TiposCarga>",
         [&] {
             BuscaTiposCargaModeloIntegracao b;
             auto r = smp->BuscaTiposCarga(1, &b);
             ASSERT_EQ(r->TiposCarga().Count(), 2);
             EXPECT_EQ(r->TiposCarga()[0]->TipoCarga(), "Carne");
             EXPECT_EQ(r->TiposCarga()[1]->IdTipoCarga(), 2);
         }},
        {"BuscaTipoCarga", kRIR, "<a:TipoCarga><c:IdTipoCarga>9</c:IdTipoCarga></a:TipoCarga>",
         [&] {
             BuscaTipoCargaModeloIntegracao b;
             auto r = smp->BuscaTipoCarga(1, &b);
             ASSERT_NE(r->TipoCarga(), nullptr);
             // The record holds a member with its own name, TipoCarga, which the answer leaves
             // out; its id is read regardless.
             EXPECT_EQ(r->TipoCarga()->IdTipoCarga(), 9);
         }},
        {"BuscaSMPPlanoViagem", kRIR,
         "<a:ListaSMPPlanoViagem><c:SMPPlanoViagemModeloIntegracao><c:DescricaoRota>Cuiabá - Santos</c:DescricaoRota>"
         "<c:PontosInteresse><c:SMPPlanoViagemPontoInteresseModeloIntegracao><c:UF>MT</c:UF>"
         "</c:SMPPlanoViagemPontoInteresseModeloIntegracao></c:PontosInteresse>"
         "<c:PrevisaoChegada>2024-05-08T10:00:00</c:PrevisaoChegada></c:SMPPlanoViagemModeloIntegracao>"
         "</a:ListaSMPPlanoViagem>",
         [&] {
             BuscaSMPPlanoViagemModeloIntegracao b;
             auto r = smp->BuscaSMPPlanoViagem(1, &b);
             ASSERT_EQ(r->ListaSMPPlanoViagem().Count(), 1);
             const auto* plano = r->ListaSMPPlanoViagem()[0];
             EXPECT_EQ(plano->DescricaoRota(), "Cuiabá - Santos");
             EXPECT_EQ(plano->PontosInteresse()[0]->UF(), "MT");
             // PrevisaoChegada was sent as 2024-05-08T10:00:00, without an offset, and its day
             // reads as 8.
             EXPECT_EQ(plano->PrevisaoChegada()->Day(), 8);
         }},
        {"AtualizaPreSMPCarregamento", kRIR, "<a:AnoSMP>2023</a:AnoSMP><a:NumeroSMP>41</a:NumeroSMP>",
         [&] {
             PreSMPCarregamentoModeloIntegracao p;
             auto r = smp->AtualizaPreSMPCarregamento(1, &p);
             EXPECT_EQ(r->AnoSMP(), 2023);
             EXPECT_EQ(r->NumeroSMP(), 41);
         }},
        {"ReprogramaSMP", kRIR, "<a:IdSMP>-1</a:IdSMP>",
         [&] {
             ReprogramaSMPModeloIntegracao p;
             auto r = smp->ReprogramaSMP(1, &p);
             // Ids are signed: -1 is read as it stands. NumeroSMP was not in the answer and stays
             // unspecified.
             EXPECT_EQ(r->IdSMP(), -1);
             EXPECT_FALSE(r->NumeroSMP_Specified());
         }},
        {"InserePreSMP", kRNR, "<b:MensagensErro i:nil=\"true\"/><a:AnoSMP>2024</a:AnoSMP><a:NumeroSMP>8</a:NumeroSMP>",
         [&] {
             PreSMPModeloIntegracao p;
             // This answer's own members are in kRNR, so the case also shows that the result is
             // read by the namespace its own declaration gives.
             auto r = smp->InserePreSMP(1, &p);
             EXPECT_EQ(r->NumeroSMP(), 8);
             EXPECT_EQ(r->MensagensErro().Count(), 0);
         }},
    };
    for (const Case& c : cases) {
        // Adds the operation's name to each failure below, the ones raised inside the lambda
        // included.
        SCOPED_TRACE(c.op);
        stub.Answer(Resposta(c.op, c.ns, c.content));
        c.callAndCheck();
        // The stub is shared by the whole loop, so the last request is the one this case has just
        // made.
        EXPECT_EQ(stub.Requests().back().soapAction, std::string("\"http://tempuri.org/ISMP/") + c.op + "\"");
    }
}

TEST_F(ApisulCall, AFaultIsTheServicesAnswer)
{
    // SOAP 1.1 sends a fault with HTTP status 500. The client has to read the body in spite of
    // that status and raise the fault it finds, not a plain transport error.
    stub.Answer(soaptest::Reply{500, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                     "<s:Fault><faultcode>s:Client</faultcode><faultstring>Token inválido</faultstring>"
                                     "</s:Fault></s:Body></s:Envelope>"});
    try {
        ApisulLog::ISMP::Bind(rio)->BuscaListaSMP(0);
        // Reached when the call returns normally, which would otherwise let the test pass without
        // a check. An exception of another type is not caught here and makes GoogleTest fail the
        // test.
        ADD_FAILURE() << "no fault";
    } catch (const soap::ERemotableException& e) {
        // faultstring becomes the exception's message, and faultcode is kept as sent, prefix
        // included.
        EXPECT_STREQ(e.what(), "Token inválido");
        EXPECT_EQ(e.FaultCode, "s:Client");
    }
}

// ---------------------------------------------------------------- ownership

TEST(ApisulOwnership, AnSMPFreesItsWholeTree)
{
    using namespace ApisulLog;
    // Builds a tree with every kind of holding at once: single objects, arrays of records, arrays
    // inside those records and documents inside documents. Freeing the root has to reach them all.
    auto smp = std::make_unique<SMPModeloIntegracao>();
    (void)smp->SetDataInicioViagem(std::make_unique<soap::TXSDateTime>("2024-05-06T07:00:00"));
    // A replaced object comes back to the caller, who frees it; the contract keeps the second.
    std::unique_ptr<soap::TXSDateTime> primeira =
        smp->SetDataInicioViagem(std::make_unique<soap::TXSDateTime>("2024-05-07T07:00:00"));
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(primeira->Day(), 6);
    ArrayOfMotoristaModeloIntegracao motoristas;
    for (int i = 0; i < 3; ++i) {
        // Each driver owns a date of its own, so freeing the array has to go beyond the records to
        // what they hold.
        auto m = std::make_unique<MotoristaModeloIntegracao>();
        m->SetNome("Motorista " + std::to_string(i));
        (void)m->SetDataInclusao(std::make_unique<soap::TXSDateTime>("2020-01-01T00:00:00"));
        motoristas.Add(std::move(m));
    }
    (void)smp->SetMotoristas(std::move(motoristas));
    ArrayOfSMPPontoModeloIntegracao pontos;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<SMPPontoModeloIntegracao>();
        ArrayOfSMPPontoCargaModeloIntegracao cargas;
        auto carga = std::make_unique<SMPPontoCargaModeloIntegracao>();
        (void)carga->SetValorCarga(std::make_unique<soap::TXSDecimal>("10"));
        cargas.Add(std::move(carga));
        (void)p->SetCargas(std::move(cargas));
        ArrayOfCoordenada coordenadas;
        coordenadas.Add(std::make_unique<Coordenada>());
        (void)p->SetCoordenadas(std::move(coordenadas));
        ArrayOfSMPPontoDocumentoSMPModeloIntegracao documentos;
        auto d = Documento("NF", "1");
        ArrayOfSMPPontoDocumentoSMPModeloIntegracao filhos;
        // A second document level, so that the recursive list takes part in the freeing as well.
        filhos.Add(Documento("NF-filho", "2"));
        (void)d->SetListDocumentoSMP(std::move(filhos));
        documentos.Add(std::move(d));
        (void)p->SetDocumentos(std::move(documentos));
        (void)p->SetJanelaFinal(std::make_unique<soap::TXSDateTime>("2024-05-06T18:00:00"));
        (void)p->SetJanelaInicial(std::make_unique<soap::TXSDateTime>("2024-05-06T06:00:00"));
        pontos.Add(std::move(p));
    }
    (void)smp->SetPontos(std::move(pontos));
    ArrayOfVeiculoModeloIntegracao veiculos;
    auto v = std::make_unique<VeiculoModeloIntegracao>();
    ArrayOfRastreadorModeloIntegracao rastreadores;
    rastreadores.Add(std::make_unique<RastreadorModeloIntegracao>());
    (void)v->SetRastreadores(std::move(rastreadores));
    veiculos.Add(std::move(v));
    (void)smp->SetVeiculos(std::move(veiculos));
    // An array replaced by another comes back with its items; the contract holds the new one.
    auto rastreador = [](const char* numero) {
        auto r = std::make_unique<RastreadorModeloIntegracao>();
        r->SetNumero(numero);
        return r;
    };
    ArrayOfRastreadorModeloIntegracao primeiros;
    primeiros.Add(rastreador("R-1"));
    primeiros.Add(rastreador("R-2"));
    // Nothing had been set before, so the array handed back is empty.
    EXPECT_EQ(smp->SetRastreadores(std::move(primeiros)).Count(), 0);
    ArrayOfRastreadorModeloIntegracao segundos;
    segundos.Add(rastreador("R-3"));
    ArrayOfRastreadorModeloIntegracao antigos = smp->SetRastreadores(std::move(segundos));
    // The two old records now belong to antigos and go when it leaves scope, independently of the
    // tree.
    ASSERT_EQ(antigos.Count(), 2);
    EXPECT_EQ(antigos[0]->Numero(), "R-1");
    EXPECT_EQ(antigos[1]->Numero(), "R-2");
    ASSERT_EQ(smp->Rastreadores().Count(), 1);
    EXPECT_EQ(smp->Rastreadores()[0]->Numero(), "R-3");
    // The round trip runs after both replacements, so it also shows that the record is whole and
    // holds the new objects. ReadElement builds a tree of its own that shares nothing with smp,
    // and each has to be freed separately.
    const std::string xml = soap::WriteElement(kIM, "SMPModeloIntegracao", *smp);
    auto lido = soap::ReadElement(xml, SMPModeloIntegracao::Info());
    roundtrip::ExpectSame(*smp, *lido, "SMP");
    // Both trees (and the one read back) go here; the sanitizer's leak check sees what is left.
    smp.reset();
    lido.reset();
}

// Records that note their destruction. A document also notes whether the document holding
// it still had its Valor then, read through the run time's slots: the holder is inside the
// run time's destructor at that point.
template <class D>
struct MensagemNotada : D::RetornoMensagem {
    // Borrowed list that receives the notes. It has to be set before the record is destroyed,
    // since the destructor writes through it, and the list has to outlive the record.
    std::vector<std::string>* freed = nullptr;
    // A derived destructor's body runs before its base is destroyed, so the text can still be read
    // here. It runs even when the record is deleted as a plain RetornoMensagem by its array,
    // because the base destructor is virtual.
    ~MensagemNotada() override { freed->push_back(this->Mensagem()); }
};

// Finds Valor by name in the type description and looks at the slot of the same index, since
// members and slots are numbered alike. True means the decimal is still there.
bool ValorHeld(const soap::TRemotable& documento)
{
    for (int i = 0; i < soap::MemberCount(documento.Type()); ++i)
        if (std::string(soap::MemberAt(documento.Type(), i).name) == "Valor") return documento.Slot(i).decimal();
    ADD_FAILURE() << "no Valor member";
    return false;
}

template <class D>
struct DocumentoNotado : D::SMPPontoDocumentoSMPModeloIntegracao {
    std::vector<std::string>* freed = nullptr;
    // The document whose list holds this one, borrowed, and null for the root, which then gets a
    // note without a suffix.
    const soap::TRemotable* holder = nullptr;
    ~DocumentoNotado() override
    {
        // The note is complete before the base destructor frees the children, so a parent appears
        // in the list ahead of them.
        std::string note = this->Documento();
        if (holder) note += ValorHeld(*holder) ? " (holder's Valor held)" : " (holder's Valor freed)";
        freed->push_back(note);
    }
};

template <class D>
std::vector<std::string> RetornoInsereSMPFreed()
{
    // Declared before the records, so it is destroyed after them and their destructors have
    // somewhere to write.
    std::vector<std::string> freed;
    auto mensagem = [&](const char* texto) {
        auto m = std::make_unique<MensagemNotada<D>>();
        m->SetMensagem(texto);
        m->freed = &freed;
        return m;
    };
    auto r = std::make_unique<typename D::RetornoInsereSMP>();
    typename D::ArrayOfRetornoMensagem erros, avisos;
    erros.Add(mensagem("erro 1"));
    erros.Add(mensagem("erro 2"));
    avisos.Add(mensagem("aviso"));
    (void)r->SetMensagensErro(std::move(erros));
    (void)r->SetMensagensAviso(std::move(avisos));
    (void)r->SetMensagensSucesso(typename D::ArrayOfRetornoMensagem());
    r->SetNumeroSMP(7);
    // Building the result only moves pointers. A note at this point would mean that a record was
    // destroyed on its way into an array or into the result.
    EXPECT_TRUE(freed.empty());
    // Destroyed explicitly, so that the notes are in the list before it is returned.
    r.reset();
    return freed;
}

// NF-1 holds NF-2 (which holds NF-3) and NF-4; every level has its Valor.
template <class D>
std::vector<std::string> DocumentTreeFreed()
{
    std::vector<std::string> freed;
    auto documento = [&](const char* numero, const soap::TRemotable* holder) {
        auto d = std::make_unique<DocumentoNotado<D>>();
        d->SetDocumento(numero);
        (void)d->SetValor(std::make_unique<soap::TXSDecimal>("1"));
        d->freed = &freed;
        // Moving a unique_ptr leaves the object where it is, so an address taken with get() still
        // points at the holder after the holder has been moved into an array.
        d->holder = holder;
        return d;
    };
    auto raiz = documento("NF-1", nullptr);
    auto filho = documento("NF-2", raiz.get());
    typename D::ArrayOfSMPPontoDocumentoSMPModeloIntegracao netos, filhos;
    // filho is asked for its address here, before the move into filhos empties it.
    netos.Add(documento("NF-3", filho.get()));
    (void)filho->SetListDocumentoSMP(std::move(netos));
    filhos.Add(std::move(filho));
    filhos.Add(documento("NF-4", raiz.get()));
    (void)raiz->SetListDocumentoSMP(std::move(filhos));
    // Starts the whole chain: NF-1 writes its note, its base then frees the list in the order of
    // adding, and NF-2 frees NF-3 before NF-4 has its turn.
    raiz.reset();
    return freed;
}

// Fixes the order of destruction, not just its completeness. Both declarations are held to the
// same lists, so a change in how one of them frees its members shows up here.
TEST(ApisulOwnership, RecordsFreeWhatTheyHoldInTheirOrder)
{
    // A result frees its warnings, then its error messages (the base record's).
    const std::vector<std::string> mensagens = {"aviso", "erro 1", "erro 2"};
    EXPECT_EQ(RetornoInsereSMPFreed<Declaracao>(), mensagens);
    EXPECT_EQ(RetornoInsereSMPFreed<DeclaracaoProd>(), mensagens);
    // A document frees its whole tree, each level's children while that level's Valor is still
    // held (a destructor's own notes come before what its base frees).
    const std::vector<std::string> documentos = {"NF-1", "NF-2 (holder's Valor held)", "NF-3 (holder's Valor held)",
                                                 "NF-4 (holder's Valor held)"};
    EXPECT_EQ(DocumentTreeFreed<Declaracao>(), documentos);
    EXPECT_EQ(DocumentTreeFreed<DeclaracaoProd>(), documentos);
}

// ---------------------------------------------------------------- every contract

TEST(ApisulContracts, EveryRegisteredContractRoundTrips)
{
    // The count is the number of contracts that went through: 44 contracts and their 44 element
    // classes, the same 88 that the registration test finds in the log. Checking it keeps an empty
    // or shortened list of types from passing unnoticed.
    EXPECT_EQ(roundtrip::EveryContract(ApisulLog::RegisteredTypes()), 88);
    EXPECT_EQ(roundtrip::EveryContract(ApisulLogProd::RegisteredTypes()), 88);
}

} // namespace
