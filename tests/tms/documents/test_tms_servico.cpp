// The transport-management service's binding: the four endpoints' registrations, requests and
// result envelopes against a loopback stand-in of the service, faults, refused answers, the
// upload stream, and the check of an answer's status.
#include "tms_respostas.h"

#include "TMSCTe.soap.h"
#include "TMSMDFe.soap.h"
#include "TMSNFe.soap.h"
#include "TMSTeste.soap.h"
#include "loopback.h"

#include "tms/loads/Retorno.h"

#include "soap/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace wscte = odv::WebService::CTe;
namespace ecte = odv::Embarcador::CTe;
namespace enums = odv::Embarcador::Enumeradores;
using tmstest::Dc;
using TMSTeste::ITeste;

// The module's load order: loads, invoices, transport documents, manifests; then the tests'
// own interface.
const auto* const registration = ::testing::AddGlobalTestEnvironment(
    new tmstest::Registration({TMSCargas::Initialization, TMSNFe::Initialization, TMSCTe::Initialization,
                               TMSMDFe::Initialization, TMSTeste::Initialization}));

using tmstest::Answer;
using tmstest::Envelope;

// Every test starts with its own stub and transport and one client of ITeste, the small interface
// made for the tests. Its operations cover each kind of payload once, so envelopes, enumerations,
// uploads and failures can be tried without the real endpoints. As elsewhere, an answer is queued
// first and the call made after it.
class TmsCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    std::shared_ptr<ITeste> service;
    void SetUp() override
    {
        rio->URL = stub.Url();
        service = ITeste::Bind(rio);
    }
    // Valid once a call has reached the stub; after several calls it shows the latest.
    std::string Request() { return soaptest::CanonicalXml(stub.Requests().back().body); }
};

using tmstest::Error;

// ---------------------------------------------------------------- registration

struct EndpointLog {
    std::string soapAction;
    // Contracts and their element classes are told apart by name. Arrays and enumerations are
    // registered by the same call and share one counter, so a test can check just their sum.
    int contracts = 0, elements = 0, arraysAndEnums = 0;
    int operations = 0, descriptions = 0; // method descriptions; parameter and result descriptions
    std::map<std::string, int> names;     // registry name -> times registered
};

// Splits the flat registration log into one record per endpoint. A RegisterInterface line opens a
// record, and what follows is counted there until the next such line, so the result holds as long
// as each unit registers its interface first and finishes before another begins.
std::map<std::string, EndpointLog> ByEndpoint()
{
    std::map<std::string, EndpointLog> out;
    // The pointer stays valid while more endpoints are added, because inserting into a std::map
    // does not move the entries already there.
    EndpointLog* current = nullptr;
    for (const std::string& line : tmstest::Registration::Log()) {
        const size_t open = line.find('('), comma = line.find(',');
        // A line reads like a call: the name up to the bracket, then the first argument up to the
        // comma. That argument is the interface or type the call is about.
        const std::string call = line.substr(0, open), first = line.substr(open + 1, comma - open - 1);
        if (call == "RegisterInterface") current = &out[first];
        // Lines logged before the first interface belong to no endpoint and are passed over.
        if (!current) continue;
        // The second argument begins three characters after the comma, past a space and the
        // opening quote. The length, size - comma - 5, also leaves out the last two characters,
        // the closing quote and bracket.
        if (call == "RegisterDefaultSOAPAction") current->soapAction = line.substr(comma + 3, line.size() - comma - 5);
        if (call == "RegisterMethodInfo") ++current->operations;
        if (call == "RegisterParamInfo") ++current->descriptions;
        if (call == "RegisterXSInfo") ++current->arraysAndEnums;
        // A name that ends in Element, such as PessoaElement, is an element class. A class called
        // just Element has seven characters, fails the length test and counts as a contract.
        if (call == "RegisterXSClass")
            (first.size() > 7 && first.ends_with("Element") ? current->elements : current->contracts)++;
        if (call == "RegisterXSClass" || call == "RegisterXSInfo") ++current->names[first];
    }
    return out;
}

TEST(TmsEndpoints, EachEndpointRegistersItsInterfaceThenExactlyTheTypesItUses)
{
    const auto log = ByEndpoint();
    // The numbers pin down what each unit registers, so a type or operation added or dropped
    // changes a row. Arrays and enumerations are listed apart for the reader and added up for the
    // check: 89 + 91 = 180 for ICargas.
    const struct {
        const char* endpoint;
        int contracts, arrays, enums, operations, descriptions;
    } expected[] = {{"ICargas", 234, 89, 91, 101, 187},
                    {"INFe", 87, 30, 50, 34, 82},
                    {"ICTe", 119, 49, 62, 42, 110},
                    {"IMDFe", 47, 17, 32, 11, 28}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.endpoint);
        // at() throws for an endpoint that never registered, which fails the test; operator[]
        // would not even compile on the const map.
        const EndpointLog& l = log.at(e.endpoint);
        // The registered action is a template. Its placeholder gives way to the operation's name
        // at the call, as the SOAPAction checks in the call tests show.
        EXPECT_EQ(l.soapAction, tmstest::kService + e.endpoint + "/%operationName%");
        EXPECT_EQ(l.operations, e.operations);
        EXPECT_EQ(l.descriptions, e.descriptions);
        EXPECT_EQ(l.contracts, e.contracts);
        EXPECT_EQ(l.elements, e.contracts); // every contract has its element class
        EXPECT_EQ(l.arraysAndEnums, e.arrays + e.enums);
        // Within one endpoint no type may be registered twice. Across endpoints the shared ones do
        // repeat, which the next test looks at.
        for (const auto& [name, times] : l.names) EXPECT_EQ(times, 1) << name;
    }
    // A type of the loads endpoint alone is registered by no other endpoint.
    EXPECT_TRUE(log.at("ICargas").names.count("Stage"));
    EXPECT_FALSE(log.at("INFe").names.count("Stage"));
    EXPECT_TRUE(log.at("IMDFe").names.count("StreamBody"));
    EXPECT_FALSE(log.at("ICargas").names.count("StreamBody"));
    for (const char* endpoint : {"ICargas", "INFe", "ICTe", "IMDFe"}) {
        // One side of each comparison is a std::string, so the text is compared and not two
        // pointers. The registry is looked up by the interface's guid.
        const auto& e = *soap::InvRegistry().Find(endpoint == std::string("ICargas") ? TMSCargas::ICargas::Info().guid
                                                  : endpoint == std::string("INFe")  ? TMSNFe::INFe::Info().guid
                                                  : endpoint == std::string("ICTe")  ? TMSCTe::ICTe::Info().guid
                                                                                     : TMSMDFe::IMDFe::Info().guid);
        EXPECT_TRUE(e.document) << endpoint;
        EXPECT_EQ(e.encoding, "utf-8") << endpoint;
    }
}

TEST(TmsEndpoints, ASharedTypeIsOneDeclarationAndASecondRegistrationDoesNothing)
{
    // Pessoa is registered by all four endpoints: one contract and its element class.
    const auto pessoa = soap::RemClassRegistry().FindXml(Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas"), "Pessoa");
    // The contract and its element class share one XML name and namespace, so the lookup finds two
    // classes, the contract first. Four endpoints register them, and still there are not eight
    // entries.
    ASSERT_EQ(pessoa.size(), 2u);
    EXPECT_EQ(pessoa[0], &odv::Embarcador::Pessoas::Pessoa::Info());
    int times = 0;
    // Counts endpoints, not registrations: each record that names Pessoa adds one.
    for (const auto& [endpoint, l] : ByEndpoint()) times += l.names.count("Pessoa") ? 1 : 0;
    EXPECT_EQ(times, 4);
    // The arrays of scalars stand in the serialization-arrays namespace, the upload stream in
    // the message namespace.
    EXPECT_EQ(soap::RemClassRegistry().Entry(tms::Arrays::ArrayOfint::Info()).uri, tmstest::kArrays);
    EXPECT_EQ(soap::RemClassRegistry().Entry(tms::Message::StreamBody::Info()).uri, tmstest::kMessage);

    // A copy, not a reference, since it has to keep the state from before the repeated calls.
    const auto before = soap::RegistrationLog();
    TMSCargas::Initialization();
    TMSNFe::Initialization();
    TMSCTe::Initialization();
    TMSMDFe::Initialization();
    // The log is compared whole: a second initialization may not add a single line, so a caller
    // need not know whether a unit was initialized already.
    EXPECT_EQ(soap::RegistrationLog(), before);
}

TEST(TmsEndpoints, OperationsAndParametersAreDescribedByTheServicesRules)
{
    const auto& e = soap::InvRegistry().Entry(ITeste::Info());
    // The result element is named after the operation with Result added; the table below finds the
    // result's description under that same name.
    EXPECT_EQ(e.Method("BuscarCTes")->returnName, "BuscarCTesResult");
    EXPECT_EQ(e.Method("BuscarCTes")->returnFlags, 5u);
    // The columns are operation, parameter, namespace, item element name and flags. The
    // enumeration and the stream have flags 0 and the others 4. DiaSemana is the name each element
    // of the array gets in the request.
    const tmstest::ParamCase described[] = {
        {"BuscarCTes", "protocolo", Dc("Dominio.ObjetosDeValor.WebService.Carga"), "", 4},
        {"BuscarCTes", "BuscarCTesResult", Dc("VIZ.WebService"), "", 4},
        {"BuscarCTePorChave", "chaveCTe", "", "", 4},
        {"Confirmar", "confirmado", "", "", 4},
        {"Contar", "tipo", Dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "", 0},
        {"EnviarArquivo", "arquivo", tmstest::kMessage, "", 0},
        {"InformarDias", "dias", Dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "DiaSemana", 4},
    };
    tmstest::ExpectParams(e, described);
    // int, decimal and boolean parameters that may not be nil get no description.
    EXPECT_EQ(e.Param("BuscarCTes", "inicio"), nullptr);
    // The same operation has a description for confirmado, which may be nil, and none for
    // protocolo, a number that may not.
    EXPECT_EQ(e.Param("Confirmar", "protocolo"), nullptr);
    EXPECT_EQ(e.Param("InformarDias", "valor"), nullptr);
}

// ---------------------------------------------------------------- envelopes and pages

TEST_F(TmsCall, APageResultCarriesItsItemsAndTheTotal)
{
    auto cte = [](const std::string& numero) {
        return "<b:CTe><b:Chave>3524" + numero + "</b:Chave><b:Numero>" + numero + "</b:Numero><b:Serie>1</b:Serie>" +
               "<b:SituacaoCTeSefaz>Autorizada</b:SituacaoCTeSefaz></b:CTe>";
    };
    // The total, 57, is larger than the two items sent: it counts what the query found, not what
    // this page holds, and must not be taken from the list's length.
    stub.Answer(
        Answer("BuscarCTes", Envelope("<a:Objeto><a:Itens xmlns:b=\"" + Dc("Dominio.ObjetosDeValor.WebService.CTe") +
                                      "\">" + cte("1001") + cte("1002") +
                                      "</a:Itens><a:NumeroTotalDeRegistro>57</a:NumeroTotalDeRegistro>"
                                      "</a:Objeto>")));
    odv::WebService::Carga::Protocolos protocolo;
    auto r = service->BuscarCTes(&protocolo, 0, 2);

    EXPECT_EQ(stub.Requests().back().soapAction, "\"" + tmstest::kService + "ITeste/BuscarCTes\"");
    const std::string s = "{" + tmstest::kService + "}";
    // An object with nothing set still travels, as an empty element. The next parameter follows it
    // directly in the searched text, so it has neither content nor a nil mark.
    EXPECT_NE(
        Request().find(s + "protocolo\n      " + s + "inicio\n        \"0\"\n      " + s + "limite\n        \"2\"\n"),
        std::string::npos)
        << Request();

    ASSERT_NE(r, nullptr);
    // Called on the envelope itself, this form throws if the service reported a failure and
    // otherwise leaves the envelope with the caller.
    tms::ConferirRetorno(*r);
    EXPECT_EQ(r->CodigoMensagem(), 200);
    EXPECT_EQ(r->DataRetorno(), "18/12/2025 10:15:00");
    // The message is there but empty, which differs from a missing one; the text alone would look
    // the same in both cases.
    EXPECT_TRUE(r->Mensagem_Specified());
    EXPECT_EQ(r->Mensagem(), "");
    const auto* page = r->Objeto();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NumeroTotalDeRegistro(), 57);
    ASSERT_EQ(page->Itens().Count(), 2);
    // The second item is read to show that the items keep the order of the answer.
    const wscte::CTe* second = page->Itens()[1];
    EXPECT_EQ(second->Numero(), 1002);
    EXPECT_EQ(second->Serie(), 1);
    EXPECT_EQ(second->SituacaoCTeSefaz(), enums::SituacaoCTeSefaz::Autorizada);
}

TEST_F(TmsCall, AnEmptyOrNilPageYieldsNoItemsAndItsTotalStill)
{
    // The list is nil, not merely empty, and the total comes after it. Reading must yield an array
    // of zero items and still go on to the 3.
    stub.Answer(Answer("BuscarNotas", Envelope("<a:Objeto><a:Itens i:nil=\"true\"/>"
                                               "<a:NumeroTotalDeRegistro>3</a:NumeroTotalDeRegistro></a:Objeto>")));
    auto r = service->BuscarNotas(0, 10);
    ASSERT_NE(r->Objeto(), nullptr);
    EXPECT_EQ(r->Objeto()->Itens().Count(), 0);
    EXPECT_EQ(r->Objeto()->NumeroTotalDeRegistro(), 3);

    // An item sent as nil is an empty slot; the page frees only the items that are there.
    stub.Answer(
        Answer("BuscarNotas", Envelope("<a:Objeto><a:Itens xmlns:n=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.NFe") +
                                       "\"><n:NotaFiscal i:nil=\"true\"/><n:NotaFiscal><n:Numero>12"
                                       "</n:Numero></n:NotaFiscal></a:Itens></a:Objeto>")));
    auto nil = service->BuscarNotas(0, 10);
    // The nil item keeps its place, so the invoice after it stays at index 1. Code that walks a
    // page has to test each item for null.
    ASSERT_EQ(nil->Objeto()->Itens().Count(), 2);
    EXPECT_EQ(nil->Objeto()->Itens()[0], nullptr);
    EXPECT_EQ(nil->Objeto()->Itens()[1]->Numero(), 12);

    // A page of plain integers, with the largest 32-bit value to show that it is read whole.
    stub.Answer(
        Answer("BuscarProtocolos", Envelope("<a:Objeto><a:Itens xmlns:c=\"" + tmstest::kArrays +
                                            "\"><c:int>7</c:int><c:int>2147483647</c:int></a:Itens></a:Objeto>")));
    auto ints = service->BuscarProtocolos(0, 10);
    ASSERT_EQ(ints->Objeto()->Itens().Count(), 2);
    EXPECT_EQ(ints->Objeto()->Itens()[1], 2147483647);
    // This answer has no total. The flag tells that apart from a total of 0.
    EXPECT_FALSE(ints->Objeto()->NumeroTotalDeRegistro_Specified());
}

TEST_F(TmsCall, NamesakeEnvelopesReadIntoTheirOwnContracts)
{
    // The same elements, read as the full CT-e record and as the CT-e view.
    const std::string objeto = "<a:Objeto xmlns:b=\"%NS%\"><b:DataEmissao>2025-12-01T08:30:00</b:DataEmissao>"
                               "<b:Protocolo>98765</b:Protocolo><b:Serie>3</b:Serie></a:Objeto>";
    // Works on a copy, so the template can be filled in twice. The 4 is the length of the %NS%
    // mark being replaced.
    auto in = [&](const std::string& ns) {
        std::string s = objeto;
        s.replace(s.find("%NS%"), 4, ns);
        return Envelope(s);
    };
    stub.Answer(Answer("BuscarCTePorChave", in(Dc("Dominio.ObjetosDeValor.Embarcador.CTe"))));
    auto completo = service->BuscarCTePorChave("3525...");
    const ecte::CTe* c = completo->Objeto();
    ASSERT_NE(c, nullptr);
    // Compares the identity of the type descriptions, because both classes bear the name CTe.
    EXPECT_EQ(&c->Type(), &ecte::CTe::Info());
    EXPECT_EQ(c->Serie(), "3");
    EXPECT_EQ(c->Protocolo(), "98765");
    ASSERT_NE(c->DataEmissao(), nullptr);
    // The date carries no offset, so 08:30 has to give hour 8, without a shift into the machine's
    // time zone.
    EXPECT_EQ(c->DataEmissao()->Hour(), 8);

    stub.Answer(Answer("BuscarCTePorProtocolo", in(Dc("Dominio.ObjetosDeValor.WebService.CTe"))));
    auto vista = service->BuscarCTePorProtocolo(98765);
    const wscte::CTe* v = vista->Objeto();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(&v->Type(), &wscte::CTe::Info());
    // The same 3 that was a string in the full record is a number in the view, and the date below
    // stays text.
    EXPECT_EQ(v->Serie(), 3);
    EXPECT_EQ(v->Protocolo(), 98765);
    EXPECT_EQ(v->DataEmissao(), "2025-12-01T08:30:00");
}

TEST_F(TmsCall, ScalarPayloadsTellFalseAndZeroFromAbsent)
{
    stub.Answer(Answer("Confirmar", Envelope("<a:Objeto>false</a:Objeto>")));
    auto falso = service->Confirmar(1, true);
    // False is also what an absent payload would read as, so the flag is what a caller must ask
    // first.
    EXPECT_TRUE(falso->Objeto_Specified());
    EXPECT_FALSE(falso->Objeto());
    // Written without Envelope, so that the payload, the status and the code are really missing;
    // the message is the one field present.
    stub.Answer(Answer("Confirmar", "<a:Mensagem>Sem retorno</a:Mensagem>"));
    auto ausente = service->Confirmar(1, false);
    EXPECT_FALSE(ausente->Objeto_Specified());
    EXPECT_FALSE(ausente->Status_Specified());
    EXPECT_FALSE(ausente->CodigoMensagem_Specified());

    stub.Answer(Answer("Contar", Envelope("<a:Objeto>0</a:Objeto>")));
    auto zero = service->Contar(enums::TipoDocumentoRetorno::Todos);
    // Zero is told from absent in the same way as false above.
    EXPECT_TRUE(zero->Objeto_Specified());
    EXPECT_EQ(zero->Objeto(), 0);
    EXPECT_NE(Request().find("}tipo\n        \"Todos\""), std::string::npos) << Request();
}

TEST_F(TmsCall, EnumerationPayloadsAreReadByNameAndAnUnknownNameIsAnError)
{
    stub.Answer(Answer("ConsultaStatusMDFe", Envelope("<a:Objeto>EmEncerramento</a:Objeto>")));
    EXPECT_EQ(service->ConsultaStatusMDFe("35")->Objeto(), tms::Dominio::Enumeradores::StatusMDFe::EmEncerramento);

    // A name outside the enumeration must not turn into a default value, which a caller would take
    // for a real state.
    stub.Answer(Answer("ConsultaStatusMDFe", Envelope("<a:Objeto>Arquivado</a:Objeto>")));
    try {
        service->ConsultaStatusMDFe("35");
        // Reached when nothing was thrown; without this line the test would pass in that case.
        ADD_FAILURE() << "no error";
    } catch (const soap::EUnknownEnumValue& e) {
        // The exception carries the offending text and the enumeration's name, so the cause can be
        // found without the raw answer.
        EXPECT_EQ(e.Text, "Arquivado");
        EXPECT_EQ(e.Enumeration, "StatusMDFe");
    }
}

TEST_F(TmsCall, ThreeDaysTravelAsThreeDiaSemanaItems)
{
    stub.Answer(Answer("InformarDias", Envelope("<a:Objeto>true</a:Objeto>")));
    enums::ArrayOfDiaSemana dias;
    dias.Add(enums::DiaSemana::Segunda);
    dias.Add(enums::DiaSemana::Quarta);
    dias.Add(enums::DiaSemana::Sabado);
    soap::TXSDecimal valor("10.5");
    EXPECT_TRUE(service->InformarDias(dias, &valor)->Objeto());
    // One item as canonical text, at eight spaces with its value at ten; the day's name goes in
    // after it.
    const std::string e = "        {" + Dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores") + "}DiaSemana\n          ";
    // The three items are matched as one run, so they must come in the order added and with
    // nothing between them.
    EXPECT_NE(Request().find("{" + tmstest::kService + "}dias\n" + e + "\"Segunda\"\n" + e + "\"Quarta\"\n" + e +
                             "\"Sabado\"\n"),
              std::string::npos)
        << Request();
}

TEST_F(TmsCall, AnUploadedFileTravelsAsBase64)
{
    stub.Answer(Answer("EnviarArquivo", Envelope("<a:Objeto>token-77</a:Objeto>")));
    tms::Message::StreamBody arquivo;
    // Five bytes of opening tag, four in the middle and six of closing tag make 15. The length has
    // to be given because one of them is zero.
    for (unsigned char c : std::string("<nfe>\xC3\xA7\x00\xFF</nfe>", 15)) arquivo.Add(c);
    EXPECT_EQ(service->EnviarArquivo(arquivo)->Objeto(), "token-77");
    // 15 bytes are five full groups and give 20 characters without padding. The text has a slash
    // and a plus in it, which shows that the standard alphabet is used and not the one for URLs.
    EXPECT_NE(Request().find("}arquivo\n        \"PG5mZT7DpwD/PC9uZmU+\""), std::string::npos) << Request();
}

// ---------------------------------------------------------------- failures

TEST_F(TmsCall, FaultsTransportErrorsAndRefusedAnswers)
{
    // The fault comes with HTTP status 500. Its content must win over the status line, or the
    // caller would lose the service's own explanation.
    stub.Answer(soaptest::Reply{500, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                     "<s:Fault><faultcode xmlns:a=\"http://schemas.microsoft.com/ws/2005/05/addressing/"
                                     "none\">a:InternalServiceFault</faultcode><faultstring xml:lang=\"pt-BR\">Carga "
                                     "não encontrada</faultstring><detail><x xmlns=\"urn:d\">1</x></detail></s:Fault>"
                                     "</s:Body></s:Envelope>"});
    try {
        service->BuscarCTePorProtocolo(1);
        ADD_FAILURE() << "no fault";
    } catch (const soap::ERemotableException& e) {
        EXPECT_STREQ(e.what(), "Carga não encontrada");
        // The code keeps its prefix as sent and is not resolved to a namespace.
        EXPECT_EQ(e.FaultCode, "a:InternalServiceFault");
        EXPECT_NE(e.FaultDetail.find("urn:d"), std::string::npos);
    }

    // The same status with an empty body has no fault to read, so the error is the transport's
    // own, with the number and the status line.
    stub.Answer(soaptest::Reply{500, ""});
    try {
        service->BuscarCTePorProtocolo(1);
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPHTTPException& e) {
        EXPECT_EQ(e.StatusCode, 500);
        EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
    }

    // A vehicle with 10,000 nested trailers inside a transport document's page.
    std::string deep;
    // Two elements per turn make 20,000 levels below the first vehicle, far beyond the limit of
    // 256. The answer must end in an ordinary error and not in an exhausted stack.
    for (int i = 0; i < 10000; ++i) deep += "<b:Reboques><b:Veiculo>";
    for (int i = 0; i < 10000; ++i) deep += "</b:Veiculo></b:Reboques>";
    stub.Answer(Answer("BuscarCTePorProtocolo",
                       Envelope("<a:Objeto xmlns:b=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Frota") +
                                "\"><b:Veiculo>" + deep + "</b:Veiculo></a:Objeto>")));
    EXPECT_EQ(Error([&] { service->BuscarCTePorProtocolo(1); }), "The XML nests elements deeper than 256 levels");

    // The declaration alone is enough for the refusal; the file its entity names plays no part in
    // the result.
    stub.Answer("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                Answer("BuscarCTePorProtocolo", Envelope("<a:Objeto><a:Serie>&e;</a:Serie></a:Objeto>")));
    EXPECT_EQ(Error([&] { service->BuscarCTePorProtocolo(1); }),
              "The XML holds a DOCTYPE declaration, which is refused");
}

TEST_F(TmsCall, ARefusalInsideASuccessfulAnswerBecomesAnError)
{
    // Spelled out by hand because Envelope reports success. The HTTP exchange here is in order,
    // and the refusal stands just in the answer's status, so the call itself does not throw.
    stub.Answer(Answer("Confirmar", "<a:CodigoMensagem>300</a:CodigoMensagem><a:Mensagem>Carga já confirmada"
                                    "</a:Mensagem><a:Objeto>false</a:Objeto><a:Status>false</a:Status>"));
    try {
        tms::ConferirRetorno(service->Confirmar(5, true));
        ADD_FAILURE() << "no error";
    } catch (const tms::ERetornoServico& e) {
        EXPECT_EQ(e.Mensagem, "Carga já confirmada");
        EXPECT_EQ(e.CodigoMensagem, 300);
        // The exception's text joins the service's message and its code, while the fields above
        // keep the two apart for code that has to decide by them.
        EXPECT_STREQ(e.what(), "Carga já confirmada (código 300)");
    }
    // An answer that does not say the service succeeded is no success either.
    stub.Answer(Answer("Confirmar", "<a:Objeto>true</a:Objeto>"));
    // There is no status and no message to quote, so a general text is used. The true payload does
    // not count as success by itself.
    EXPECT_EQ(Error([&] { tms::ConferirRetorno(service->Confirmar(5, true)); }),
              "O serviço de gestão de transporte não concluiu a operação.");
    stub.Answer(Answer("Confirmar", Envelope("<a:Objeto>true</a:Objeto>")));
    // When given the owning pointer the check hands it back, so it can be wrapped around a call
    // and the result used directly.
    auto ok = tms::ConferirRetorno(service->Confirmar(5, true));
    EXPECT_TRUE(ok->Objeto());
    // An empty pointer is treated like an answer without a status and gives the same error, so a
    // caller need not test for it first.
    EXPECT_EQ(Error([] { tms::ConferirRetorno(std::unique_ptr<tms::VIZ::WebService::RetornoOfboolean>()); }),
              "O serviço de gestão de transporte não concluiu a operação.");
}

// ---------------------------------------------------------------- TLS

TEST(TmsTransport, AServiceWhoseCertificateIsNotTrustedIsRefused)
{
    // The authority is made for this test, so the machine's own list of trusted ones cannot
    // contain it.
    stubs::TestCa ca;
    stubs::LoopbackServer server(ca);
    // The pattern matches whatever path is posted to, and the handler is in place before the
    // server starts.
    server.Server().Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Answer("Contar", Envelope("<a:Objeto>9</a:Objeto>")), "text/xml; charset=utf-8");
    });
    server.Start();
    auto rio = std::make_shared<soap::THTTPRIO>();
    rio->URL = server.Url("/ICargas.svc");
    try {
        ITeste::Bind(rio)->Contar(enums::TipoDocumentoRetorno::PDF);
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const soap::ESOAPHTTPException& e) {
        // Zero means that no HTTP status was received: the connection failed before a request
        // could be answered, unlike the 500 cases above.
        EXPECT_EQ(e.StatusCode, 0);
    }
    // Nothing but the list of accepted authorities changes, on the same transport object. That the
    // call now returns 9 shows the first one failed over the certificate and not over the address
    // or the server.
    rio->HTTPWebNode.Tls.caBundle = ca.CaFile();
    EXPECT_EQ(ITeste::Bind(rio)->Contar(enums::TipoDocumentoRetorno::PDF)->Objeto(), 9);
}

} // namespace
