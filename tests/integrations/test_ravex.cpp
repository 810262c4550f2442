// The trip-monitoring service: its three bindings and their types as registered at load, calls
// of the SOAP binding against a loopback stand-in of the service, the refused HTTP bindings,
// trips written as the service receives them, the data-set answer, and every contract through
// the generic round trip.
#include "WSIntegracaoRavex.soap.h"
#include "roundtrip.h"
#include "soap_stub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace WSIntegracaoRavex;

// A static inside a function is built on first use, so the log exists whenever the environment or
// a test first asks for it.
std::vector<std::string>& logAtLoad()
{
    static std::vector<std::string> log;
    return log;
}
// Registration takes place only once per process, so its log can be captured only here. The tests
// read the captured copy.
class Loaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The log is emptied first so that the captured lines start with this unit's first
        // registration. Index 0 must be its first interface.
        soap::ClearRegistrationLog();
        WSIntegracaoRavex::Initialization();
        // The lines are copied because the shared log can be cleared again, as the set-up in
        // test_servicos.cpp does.
        logAtLoad() = soap::RegistrationLog();
    }
};
const auto* const loaded = ::testing::AddGlobalTestEnvironment(new Loaded);

// The service's namespace: its host is a build setting, its path fixed.
std::string Ns() { return soap::InvRegistry().Entry(SiviraFullWebServiceSoap::Info()).ns; }

// The match is on the whole line, so a registration with one differing argument counts as absent.
bool Logged(const std::string& line)
{
    return std::find(logAtLoad().begin(), logAtLoad().end(), line) != logAtLoad().end();
}

TEST(RavexRegistration, ThreeInterfacesThenTheirTypes)
{
    const std::string ns = Ns();
    // A search backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(ns.rfind("http://", 0), 0u);
    // The fixed path is 24 characters long, 11 for "/sivirafull" and 13 for "/Service.asmx". The
    // host before it is left unchecked because it depends on the build.
    EXPECT_EQ(ns.substr(ns.size() - 24), "/sivirafull/Service.asmx");
    const auto& log = logAtLoad();
    // The seven interface lines fill indexes 0 to 6. The range built from begin() + 7 below needs
    // at least that many.
    ASSERT_GE(log.size(), 7u);
    const std::vector<std::string> interfaces = {
        "RegisterInterface(SiviraFullWebServiceSoap, \"" + ns + "\", \"utf-8\", \"\", \"\")",
        "RegisterDefaultSOAPAction(SiviraFullWebServiceSoap, \"" + ns + "/%operationName%\")",
        "RegisterInvokeOptions(SiviraFullWebServiceSoap, ioDocument)",
        "RegisterInterface(SiviraFullWebServiceHttpGet, \"" + ns + "\", \"utf-8\", \"\", \"\")",
        "RegisterDefaultSOAPAction(SiviraFullWebServiceHttpGet, \"\")",
        "RegisterInterface(SiviraFullWebServiceHttpPost, \"" + ns + "\", \"utf-8\", \"\", \"\")",
        "RegisterDefaultSOAPAction(SiviraFullWebServiceHttpPost, \"\")",
    };
    // The order counts as well as the content. The SOAP binding takes three lines because it alone
    // sets an invoke option, and each HTTP binding takes two: 3 + 2 + 2 = 7.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), interfaces);

    // 35 contract classes, 16 array types, item names for six array members; every type in
    // the service's namespace; no operation or parameter descriptions.
    int classes = 0, arrays = 0;
    std::vector<std::string> items;
    // From index 7 on, each line is sorted by the call it starts with. A line of another kind
    // fails the test and is printed, so a new sort of registration cannot slip by uncounted.
    for (size_t i = 7; i < log.size(); ++i) {
        const std::string& l = log[i];
        if (l.rfind("RegisterXSClass(", 0) == 0) ++classes;
        else if (l.rfind("RegisterXSInfo(", 0) == 0) ++arrays;
        else if (l.rfind("RegisterExternalPropName(", 0) == 0) items.push_back(l);
        else ADD_FAILURE() << l;
        // Item-name lines are left out of this check because they name a class and a member but
        // carry no namespace.
        if (l.rfind("RegisterExternalPropName(", 0) != 0) {
            EXPECT_NE(l.find(", \"" + ns + "\", "), std::string::npos) << l;
        }
    }
    EXPECT_EQ(classes, 35);
    EXPECT_EQ(arrays, 16);
    EXPECT_EQ(
        items,
        (std::vector<std::string>{
            R"(RegisterExternalPropName(programacao, "destinatarios", "[ArrayItemName="DestinatarioProgramacao"]"))",
            R"(RegisterExternalPropName(sgrRetornaReservasCliente, "Table", "[ArrayItemName="Table1"]"))",
            R"(RegisterExternalPropName(ViagemPlanejada, "Entregas", "[ArrayItemName="EntregaPlanejada"]"))",
            R"(RegisterExternalPropName(RoteiroViagem, "Coordenadas", "[ArrayItemName="CoordenadaRoteiro"]"))",
            R"(RegisterExternalPropName(RetornoDevolucao, "ItensDevolvidos", "[ArrayItemName="ItemDevolucao"]"))",
            R"(RegisterExternalPropName(Anomalia, "ItensDevolvidos", "[ArrayItemName="ItemAnomalia"]"))",
        }));
    // Element classes, the second data-set class and the arrays registered twice share their XML names.
    for (const char* element :
         {"Retorno", "StatusVeiculo", "sgrCancelaProgramacaoResult", "sgrRetornaReservasClienteResult"}) {
        const std::string name = element;
        EXPECT_TRUE(Logged("RegisterXSClass(" + name + "Element, \"" + ns + "\", \"" + name + "Element\", \"" + name +
                           "\", false, ocDefault)"))
            << name;
        // Two classes answer to one XML name. For "Retorno" these are the contract Retorno and
        // RetornoElement, so a look-up by XML name alone does not settle which class is meant.
        EXPECT_EQ(soap::RemClassRegistry().FindXml(ns, name).size(), 2u) << name;
    }
    EXPECT_TRUE(Logged("RegisterXSClass(ReturnDataset2, \"" + ns +
                       "\", \"ReturnDataset2\", \"ReturnDataset\", false, ocDefault)"));
    for (const char* array : {"ArrayOfRetornoDevolucao", "ArrayOfAnomalia", "ArrayOfNotaEntregue"}) {
        const std::string name = array;
        // The second registration has a type name ending in 2 but gives the plain name as its XML
        // name, so ArrayOfAnomalia2 is also written as ArrayOfAnomalia.
        EXPECT_TRUE(Logged("RegisterXSInfo(" + name + "2, \"" + ns + "\", \"" + name + "2\", \"" + name + "\")"));
        EXPECT_EQ(soap::RemClassRegistry().FindXml(ns, name).size(), 2u) << name;
    }
    // Each HTTP binding offers 11 of its own operations against the 27 of the SOAP binding, so the
    // interfaces cannot stand in for one another.
    EXPECT_EQ(SiviraFullWebServiceSoap::Info().methods.size(), 27u);
    EXPECT_EQ(SiviraFullWebServiceHttpGet::Info().methods.size(), 11u);
    EXPECT_EQ(SiviraFullWebServiceHttpPost::Info().methods.size(), 11u);
    // A second run registers nothing.
    const auto before = soap::RegistrationLog();
    // The log is compared with its state just before the call and not with the captured copy,
    // which other registrations may have outgrown by now.
    WSIntegracaoRavex::Initialization();
    EXPECT_EQ(soap::RegistrationLog(), before);
}

// ---------------------------------------------------------------- calls

std::string Resposta(const std::string& op, const std::string& result)
{
    // A document-style answer wraps the result in an element named after the operation.
    // Resposta("GravarLog", "") gives an empty GravarLogResponse, which is how an operation
    // without a result is answered. The result markup goes in as it stands, and its unprefixed
    // elements inherit the service's namespace.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope"
           " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" +
           op + "Response xmlns=\"" + Ns() + "\">" + result + "</" + op + "Response></soap:Body></soap:Envelope>";
}

// This builds the expected request. The prefix "e" need not be the one the client writes, because
// both texts pass through CanonicalXml before they are compared.
std::string Pedido(const std::string& op, const std::string& params)
{
    return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body><" +
           op + " xmlns=\"" + Ns() + "\">" + params + "</" + op + "></e:Body></e:Envelope>";
}

// The framework builds a new fixture for each test, so the stub's record starts empty and
// Requests().at(0) is that test's own first call.
class RavexCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    // The transport is shared with the binding, so a URL changed here later also redirects the
    // bound interface. The closed-port case depends on that.
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    std::shared_ptr<SiviraFullWebServiceSoap> ws;
    void SetUp() override
    {
        // Only the host is swapped for the loopback stub. The path stays the one that ends the
        // service's namespace.
        rio->URL = stub.Url("/sivirafull/Service.asmx");
        ws = SiviraFullWebServiceSoap::Bind(rio);
    }
};

TEST_F(RavexCall, RetornarStatusVeiculo)
{
    // The reply is set before the call because the call blocks until it has been answered.
    stub.Answer(Resposta("RetornarStatusVeiculo", "<RetornarStatusVeiculoResult><Placa>QJK4E21</Placa>"
                                                  "<Status>Em viagem</Status><CodigoStatus>2</CodigoStatus>"
                                                  "</RetornarStatusVeiculoResult>"));
    std::unique_ptr<StatusVeiculo> s = ws->RetornarStatusVeiculo("vorda", "s3nh@", "QJK4E21");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Placa(), "QJK4E21");
    EXPECT_EQ(s->Status(), "Em viagem");
    EXPECT_EQ(s->CodigoStatus(), 2);
    const auto req = stub.Requests().at(0);
    // The quotation marks belong to the header value. The text comes from the registered pattern,
    // with %operationName% replaced by the operation's name.
    EXPECT_EQ(req.soapAction, "\"" + Ns() + "/RetornarStatusVeiculo\"");
    EXPECT_EQ(req.contentType, "text/xml; charset=utf-8");
    // Parameters travel as elements named Login, Senha and Placa. The names come from the
    // service's contract, and a change of letter case would already make a different element.
    EXPECT_EQ(soaptest::CanonicalXml(req.body),
              soaptest::CanonicalXml(
                  Pedido("RetornarStatusVeiculo", "<Login>vorda</Login><Senha>s3nh@</Senha><Placa>QJK4E21</Placa>")));
}

TEST_F(RavexCall, AVoidOperationAndArrayResults)
{
    // The operation has no result, so the response element is empty. The call must accept that
    // without looking for a result element.
    stub.Answer(Resposta("GravarLog", ""));
    ws->GravarLog("vorda", "x", "texto", "arquivo.log");
    EXPECT_EQ(soaptest::CanonicalXml(stub.Requests().at(0).body),
              soaptest::CanonicalXml(Pedido("GravarLog", "<Login>vorda</Login><Senha>x</Senha><Texto>texto</Texto>"
                                                         "<Arquivo>arquivo.log</Arquivo>")));
    // The array's items stand directly inside the result element. The second note has only its
    // number, which shows what members look like when the answer leaves them out.
    stub.Answer(Resposta("RetornarNFsEntregues",
                         "<RetornarNFsEntreguesResult><NotaEntregue><Identificador>7001</Identificador>"
                         "<IdViagem>12</IdViagem><NotaFiscal>1501</NotaFiscal><Serie>1</Serie>"
                         "<InicioEntrega>2024-05-08T09:10:00</InicioEntrega><EntregaManual>false</EntregaManual>"
                         "</NotaEntregue><NotaEntregue><NotaFiscal>1502</NotaFiscal></NotaEntregue>"
                         "</RetornarNFsEntreguesResult>"));
    ArrayOfNotaEntregue notas = ws->RetornarNFsEntregues("vorda", "x", "44555666000181", true, 24);
    ASSERT_EQ(notas.Count(), 2);
    EXPECT_EQ(notas[0]->IdViagem(), 12);
    EXPECT_EQ(notas[0]->InicioEntrega()->Hour(), 9);
    EXPECT_EQ(notas[1]->NotaFiscal(), "1502");
    // An absent date reads as a null pointer and not as a zero date, so callers must test it
    // before asking for its parts.
    EXPECT_EQ(notas[1]->InicioEntrega(), nullptr);
    // The search text begins inside the tag name and stops before the closing tag, so it holds
    // with or without a namespace prefix. Index 1 is used because GravarLog was request 0.
    EXPECT_NE(stub.Requests().at(1).body.find("viagemFechadas>true<"), std::string::npos);
}

TEST_F(RavexCall, TheDataSetAnswerKeepsItsSchemaAndItsRows)
{
    // The empty default namespace keeps the schema's unprefixed names out of the service's
    // namespace, which the surrounding answer declares as its default.
    const std::string schema =
        "<xs:schema xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" id=\"NewDataSet\">"
        "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\"><xs:complexType><xs:choice maxOccurs=\"unbounded\">"
        "<xs:element name=\"Table\"><xs:complexType><xs:sequence><xs:element name=\"ID\" type=\"xs:int\""
        " minOccurs=\"0\"/></xs:sequence></xs:complexType></xs:element></xs:choice></xs:complexType></xs:element>"
        "</xs:schema>";
    const std::string diffgram =
        "<diffgr:diffgram xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\""
        " xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\"><NewDataSet xmlns=\"\">"
        "<Table diffgr:id=\"Table1\" msdata:rowOrder=\"0\"><ID>31</ID></Table></NewDataSet></diffgr:diffgram>";
    // The data-set element has two children from foreign namespaces, the schema and then the
    // diffgram. The contract keeps both as XML and does not map them to members.
    stub.Answer(Resposta("sgrAdicionarProgramacao",
                         "<sgrAdicionarProgramacaoResult><ReturnID>0</ReturnID><ReturnDescription>Programação "
                         "incluída</ReturnDescription><ReturnDataset>" +
                             schema + diffgram + "</ReturnDataset></sgrAdicionarProgramacaoResult>"));
    programacao p;
    p.SetnrProgramacao("P-1");
    // The schedule is passed by address and stays owned by the test. Only its number is set, which
    // makes the treatment of unset members visible in the request.
    auto r = ws->sgrAdicionarProgramacao("vorda", "x", "44555666000181", 3, &p);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ReturnID(), 0);
    EXPECT_EQ(r->ReturnDescription(), "Programação incluída");
    ASSERT_NE(r->ReturnDataset(), nullptr);
    ASSERT_TRUE(r->ReturnDataset()->schema());
    // The comparison is of canonical forms because a fragment cut out of the answer may repeat
    // namespace declarations that it had inherited there.
    EXPECT_EQ(soaptest::CanonicalXml(r->ReturnDataset()->schema()->XML()), soaptest::CanonicalXml(schema));
    ASSERT_TRUE(r->ReturnDataset()->diffgram());
    EXPECT_EQ(soaptest::CanonicalXml(r->ReturnDataset()->diffgram()->XML()), soaptest::CanonicalXml(diffgram));
    // The request: the schedule in the service's namespace, its unset members left out.
    EXPECT_EQ(soaptest::CanonicalXml(stub.Requests().at(0).body),
              soaptest::CanonicalXml(Pedido("sgrAdicionarProgramacao",
                                            "<Login>vorda</Login><Senha>x</Senha><CNPJUnidade>44555666000181"
                                            "</CNPJUnidade><IdUnidade>3</IdUnidade><programacao><nrProgramacao>P-1"
                                            "</nrProgramacao><vlPeso xsi:nil=\"true\"/></programacao>")));
}

TEST_F(RavexCall, TheHttpBindingsAreRefusedAndSendNothing)
{
    // Both HTTP bindings get the transport that points at the stub. If either did send something,
    // the stub would record it and the last check would fail.
    auto get = SiviraFullWebServiceHttpGet::Bind(rio);
    auto post = SiviraFullWebServiceHttpPost::Bind(rio);
    try {
        get->Autenticar("vorda", "s3nh@");
        // This line is reached only if the call returns. A try block is used here because
        // EXPECT_THROW would give no access to the message.
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPError& e) {
        EXPECT_NE(std::string(e.what()).find("HTTP GET"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("não é suportada"), std::string::npos) << e.what();
        // The password was an argument of the refused call, so the message must be composed
        // without the argument values.
        EXPECT_EQ(std::string(e.what()).find("s3nh@"), std::string::npos);
    }
    EXPECT_THROW(post->RetornarStatusVeiculo("vorda", "s3nh@", "QJK4E21"), soap::ESOAPError);
    EXPECT_THROW(get->GravarLog("vorda", "s3nh@", "t", "a"), soap::ESOAPError);
    // Three calls were refused, one of them without a result, and none may reach the network. The
    // refusal therefore has to come before anything is sent.
    EXPECT_TRUE(stub.Requests().empty());
}

TEST_F(RavexCall, ErrorsNeverCarryTheRequestWithItsPassword)
{
    // The reply repeats the login and password in its body, as a server's error page might. A
    // message that quoted the body would expose them.
    stub.Answer(soaptest::Reply{500, "<html><body>Login vorda senha s3nh@ recusados</body></html>", "text/html"});
    try {
        ws->Autenticar("vorda", "s3nh@");
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPError& e) {
        // The whole message is compared and not just searched, so it consists of the status line
        // and nothing of the page.
        EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
    }
    // Changing the URL after the bind is enough, since the binding uses this same transport. The
    // failure now comes from the connection and not from a reply.
    rio->URL = "http://127.0.0.1:" + std::to_string(soaptest::ClosedPort()) + "/x";
    try {
        ws->Autenticar("vorda", "s3nh@");
        ADD_FAILURE() << "no error";
    } catch (const soap::ESOAPError& e) {
        // The wording of a connection error is left open. Only the absence of the password is
        // required, and the message is printed if that fails.
        EXPECT_EQ(std::string(e.what()).find("s3nh@"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------- trips

std::unique_ptr<soap::TXSDecimal> Dec(const char* v) { return std::make_unique<soap::TXSDecimal>(v); }

TEST_F(RavexCall, ATripWithItsDeliveriesInvoicesAndItemsAsTheServiceReceivesIt)
{
    stub.Answer(Resposta("ImportarViagem", "<ImportarViagemResult><Id>1</Id><Mensagem>OK</Mensagem>"
                                           "<Identificador>7001</Identificador></ImportarViagemResult>"));
    // The trip is built from the inside out. Each part is moved into an array and the array into
    // its parent, so the local pointer is empty after the move and every setter must be called
    // before it.
    auto item = std::make_unique<Item>();
    item->SetSequencia(1);
    item->SetCodigo("1001");
    (void)item->SetQuantidade(Dec("100"));
    auto nota = std::make_unique<NotaFiscal>();
    nota->SetSequencia(1);
    nota->SetNumero("1501");
    ArrayOfItem itens;
    itens.Add(std::move(item));
    (void)nota->SetItens(std::move(itens));
    auto entrega = std::make_unique<Entrega>();
    entrega->SetSequencia(1);
    entrega->SetCodigo("CD-01");
    ArrayOfNotaFiscal notas;
    notas.Add(std::move(nota));
    (void)entrega->SetNotasFiscais(std::move(notas));
    Viagem v;
    v.SetIdentificador("7001");
    (void)v.SetEstimativaInicio(std::make_unique<soap::TXSDateTime>("2024-05-06T06:00:00"));
    (void)v.SetPeso(Dec("18250.5"));
    ArrayOfEntrega entregas;
    entregas.Add(std::move(entrega));
    (void)v.SetEntregas(std::move(entregas));

    // The request borrows the trip, which lives on the stack together with everything moved into
    // it. It must outlive the call.
    auto r = ws->ImportarViagem("vorda", "x", &v);
    EXPECT_EQ(r->Identificador(), "7001");
    // This text closes the tag that the preceding piece leaves open: "<Valor" followed by it gives
    // a complete element <Valor xsi:nil="true"/>.
    const std::string nil = " xsi:nil=\"true\"/>";
    // Members without a specified flag are always written: zero, false, or nil where nillable;
    // an empty date that may not be nil is left out.
    EXPECT_EQ(soaptest::CanonicalXml(stub.Requests().at(0).body),
              soaptest::CanonicalXml(Pedido(
                  "ImportarViagem",
                  "<Login>vorda</Login><Senha>x</Senha><Viagem>"
                  "<Identificador>7001</Identificador><EstimativaInicio>2024-05-06T06:00:00</EstimativaInicio>"
                  "<IdCliente>0</IdCliente><IdEmbarcador>0</IdEmbarcador><IdUnidade>0</IdUnidade>"
                  "<IdCooperativa>0</IdCooperativa><IdTransportadora>0</IdTransportadora>"
                  "<TemperaturaMinima>0</TemperaturaMinima><TemperaturaMaxima>0</TemperaturaMaxima>"
                  "<Peso>18250.5</Peso><Valor" +
                      nil + "<Cubagem" + nil +
                      "<ViagemPrioritaria>0</ViagemPrioritaria>"
                      "<Entregas><Entrega><Sequencia>1</Sequencia><Codigo>CD-01</Codigo><Latitude" +
                      nil + "<Longitude" + nil + "<Peso" + nil + "<Cubagem" + nil + "<Valor" + nil +
                      "<NotasFiscais><NotaFiscal><Sequencia>1</Sequencia><Numero>1501</Numero><Serie>0</Serie>"
                      "<Peso" +
                      nil + "<PesoLiquido" + nil + "<Cubagem" + nil + "<Valor" + nil +
                      "<Itens><Item><Sequencia>1</Sequencia><Codigo>1001</Codigo><Quantidade>100</Quantidade>"
                      "<ValidoAte" +
                      nil + "<FabricadoEm" + nil +
                      "<DiasValidade>0</DiasValidade></Item></Itens>"
                      "<DivisaoEmpresarial>0</DivisaoEmpresarial><QtdCaixas>0</QtdCaixas>"
                      "<OrdemEspecial>false</OrdemEspecial><NumeroPedido>0</NumeroPedido></NotaFiscal></NotasFiscais>"
                      "<QtdCaixas>0</QtdCaixas><TempoEntrega>0</TempoEntrega></Entrega></Entregas>"
                      "<QtdCaixas>0</QtdCaixas><PossuiOrdemEspecial>false</PossuiOrdemEspecial>"
                      "<InicioCarregamento" +
                      nil + "<FimCarregamento" + nil + "<InicioPreFrio" + nil + "</Viagem>")));
}

TEST(RavexContracts, UnassignedAndEmptyArraysDiffer)
{
    const std::string ns = Ns();
    Viagem semEntregas;
    // An array that was never assigned leaves no element at all, which tells the receiver
    // something other than an empty one.
    EXPECT_EQ(soap::WriteElement(ns, "Viagem", semEntregas).find("Entregas"), std::string::npos);
    Viagem vazia;
    // Assigning an empty array sets the specified flag, and the flag, not the count, decides
    // whether the element is written. The setter also returns an array, which here has no entries.
    ArrayOfEntrega nenhuma = vazia.SetEntregas(ArrayOfEntrega());
    EXPECT_EQ(nenhuma.Count(), 0);
    EXPECT_TRUE(vazia.Entregas_Specified());
    const std::string xml = soap::WriteElement(ns, "Viagem", vazia);
    // The search includes the colon because the element is written with a namespace prefix. It
    // must appear as an empty element.
    EXPECT_NE(xml.find(":Entregas/>"), std::string::npos) << xml;
    auto lida = soap::ReadElement(xml, Viagem::Info());
    // ReadElement returns a pointer to a base type, and the cast is valid because Viagem::Info()
    // was passed to it. The flag survives the round trip, so empty and unassigned remain distinct
    // after reading.
    EXPECT_TRUE(static_cast<Viagem*>(lida.get())->Entregas_Specified());
    EXPECT_EQ(static_cast<Viagem*>(lida.get())->Entregas().Count(), 0);
    // The item's sequence is an unsigned byte on the wire: a 256th item is refused, not wrapped.
    Item item;
    // An unsigned byte holds 0 to 255. Wrapping would turn 256 into 0 and give a wrong sequence
    // without notice, so the setter throws.
    EXPECT_THROW(item.SetSequencia(256), soap::ESOAPError);
}

// The tree has 3 deliveries with 2 invoices of 3 items each, 18 items in all, with dates and
// decimals hung on several levels so that each level owns heap objects.
TEST(RavexOwnership, ADeepTripIsFreedWhole)
{
    auto v = std::make_unique<Viagem>();
    ArrayOfEntrega entregas;
    for (int e = 0; e < 3; ++e) {
        auto entrega = std::make_unique<Entrega>();
        (void)entrega->SetLatitude(Dec("-23.5"));
        (void)entrega->SetEstimativaFim(std::make_unique<soap::TXSDateTime>("2024-05-08T08:00:00"));
        ArrayOfNotaFiscal notas;
        for (int n = 0; n < 2; ++n) {
            auto nota = std::make_unique<NotaFiscal>();
            (void)nota->SetPeso(Dec("10.5"));
            ArrayOfItem itens;
            for (int i = 0; i < 3; ++i) {
                auto item = std::make_unique<Item>();
                (void)item->SetQuantidade(Dec("1"));
                (void)item->SetValidoAte(std::make_unique<soap::TXSDateTime>("2024-06-20T00:00:00"));
                itens.Add(std::move(item));
            }
            (void)nota->SetItens(std::move(itens));
            notas.Add(std::move(nota));
        }
        (void)entrega->SetNotasFiscais(std::move(notas));
        entregas.Add(std::move(entrega));
    }
    (void)v->SetEntregas(std::move(entregas));
    // The path goes through the last delivery and its last invoice, which shows that the nested
    // arrays came through the moves with their contents.
    EXPECT_EQ(v->Entregas()[2]->NotasFiscais()[1]->Itens().Count(), 3);
    const std::string xml = soap::WriteElement(Ns(), "Viagem", *v);
    auto lida = soap::ReadElement(xml, Viagem::Info());
    // The tree that was read back consists of its own objects. The comparison goes member by
    // member, and both trees are then freed separately.
    roundtrip::ExpectSame(*v, *lida, "Viagem");
    v.reset(); // the sanitizer's leak check sees anything left behind
}

TEST(RavexContracts, EveryRegisteredContractRoundTrips)
{
    // The expected 35 equals the number of class registrations counted at load, so a contract that
    // the round trip skipped would show in the total.
    EXPECT_EQ(roundtrip::EveryContract(WSIntegracaoRavex::RegisteredTypes()), 35);
}

} // namespace
