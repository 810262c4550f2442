// The meat-traceability, freight-payment-card, route-optimisation, invoice-listing,
// cargo-insurance and data-module server invoice services: what each registers at load, and
// their requests and answers against a loopback stand-in.
#include "InvoiceCareServices1.soap.h"
#include "U_AverbacaoSeguroATM.soap.h"
#include "U_RoterizacaoVisilogWS.soap.h"
#include "WSIntegracaoSafeTrace.soap.h"
#include "WS_MDE.soap.h"
#include "WS_PamCard.soap.h"
#include "roundtrip.h"
#include "soap_stub.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Each unit registers once, in the module's order; its log is kept by name.
std::map<std::string, std::vector<std::string>>& logs()
{
    // The logs are held in a function-local static, built on first use, and keyed by unit name so
    // that a test can ask for one unit whatever the order of registration.
    static std::map<std::string, std::vector<std::string>> l;
    return l;
}
// All six units write to one shared registration log, so the set-up has to separate their lines
// while they are being loaded. Afterwards this can no longer be done, because a unit registers
// only once.
class Loaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Pairing each name with a plain function pointer keeps the name and the start function in
        // step. A unit left out here would have no log and no registered interface for the tests
        // below.
        const std::pair<const char*, void (*)()> units[] = {
            {"WSIntegracaoSafeTrace", WSIntegracaoSafeTrace::Initialization},
            {"InvoiceCareServices1", InvoiceCareServices1::Initialization},
            {"WS_MDE", WS_MDE::Initialization},
            {"U_RoterizacaoVisilogWS", U_RoterizacaoVisilogWS::Initialization},
            {"WS_PamCard", WS_PamCard::Initialization},
            {"U_AverbacaoSeguroATM", U_AverbacaoSeguroATM::Initialization},
        };
        for (const auto& [name, init] : units) {
            // Clearing before each unit leaves only its own lines in the copy taken after init().
            // Without it, each log would also contain those of the units before it.
            soap::ClearRegistrationLog();
            init();
            logs()[name] = soap::RegistrationLog();
        }
    }
};
const auto* const loaded = ::testing::AddGlobalTestEnvironment(new Loaded);

// The namespace is read from the registry and not written out, so the expected texts follow the
// build's setting. The interface must already be registered when this is called.
std::string NsOf(const soap::InterfaceInfo& intf) { return soap::InvRegistry().Entry(intf).ns; }

TEST(ServicosRegistration, EachUnitRegistersItsInterfaceAndTypes)
{
    const std::string safetrace = NsOf(WSIntegracaoSafeTrace::LeitorCarnesWS::Info());
    const std::string pamcard = NsOf(WS_PamCard::WSTransacional::Info());
    const std::string visilog = NsOf(U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap::Info());
    const std::string invoicecare = NsOf(InvoiceCareServices1::InvoiceCareServicesSoap::Info());
    // The final slash matters because the action pattern is appended without a separator: the
    // namespace followed directly by "%operationName%".
    for (const std::string& ns : {safetrace, visilog, invoicecare}) EXPECT_EQ(ns.back(), '/') << ns;
    EXPECT_EQ(pamcard.find('/', 8), std::string::npos) << pamcard; // a host without path
    // The lines must match in content and order. The units without an ioDocument line,
    // U_AverbacaoSeguroATM and WS_MDE, use rpc style with typed parts, as their call tests show.
    // WS_PamCard also describes its method, since its result element is called "return" and its
    // array items "fields".
    const std::map<std::string, std::vector<std::string>> expected = {
        {"WSIntegracaoSafeTrace",
         {
             "RegisterInterface(LeitorCarnesWS, \"" + safetrace + "\", \"UTF-8\", \"\", \"\")",
             "RegisterDefaultSOAPAction(LeitorCarnesWS, \"\")",
             "RegisterInvokeOptions(LeitorCarnesWS, ioDocument)",
         }},
        {"WS_PamCard",
         {
             "RegisterInterface(WSTransacional, \"" + pamcard + "\", \"\", \"\", \"\")",
             "RegisterDefaultSOAPAction(WSTransacional, \"\")",
             "RegisterInvokeOptions(WSTransacional, ioDocument)",
             R"(RegisterMethodInfo(WSTransacional, "execute", "", "[ReturnName="return"]", 9))",
             R"(RegisterParamInfo(WSTransacional, "execute", "arg0", "", "", 8))",
             R"(RegisterParamInfo(WSTransacional, "execute", "return", "", "[ArrayItemName="fields"]", 8))",
             "RegisterXSInfo(responseTO, \"" + pamcard + "\", \"responseTO\", \"\")",
             "RegisterXSClass(requestTO, \"" + pamcard + "\", \"requestTO\", \"\", false, ocDefault)",
             R"(RegisterExternalPropName(requestTO, "fields", "[ArrayItemName="fields"]"))",
             "RegisterXSClass(fieldTO, \"" + pamcard + "\", \"fieldTO\", \"\", false, ocDefault)",
         }},
        {"U_RoterizacaoVisilogWS",
         {
             "RegisterInterface(VisiLog_Rotas_PRO_WSSoap, \"" + visilog + "\", \"utf-8\", \"\", \"\")",
             "RegisterDefaultSOAPAction(VisiLog_Rotas_PRO_WSSoap, \"" + visilog + "%operationName%\")",
             "RegisterInvokeOptions(VisiLog_Rotas_PRO_WSSoap, ioDocument)",
         }},
        {"InvoiceCareServices1",
         {
             "RegisterInterface(InvoiceCareServicesSoap, \"" + invoicecare + "\", \"utf-8\", \"\", \"\")",
             "RegisterDefaultSOAPAction(InvoiceCareServicesSoap, \"" + invoicecare + "%operationName%\")",
             "RegisterInvokeOptions(InvoiceCareServicesSoap, ioDocument)",
             "RegisterXSInfo(ObterDadosNFeResult, \"" + invoicecare + "\", \"ObterDadosNFeResult\", \"\")",
             "RegisterXSInfo(ObterListagemNFeResult, \"" + invoicecare + "\", \"ObterListagemNFeResult\", \"\")",
         }},
        {"U_AverbacaoSeguroATM",
         {
             R"(RegisterInterface(ATMWebSvrPortType, "urn:ATMWebSvr", "ISO-8859-1", "", ""))",
             R"(RegisterDefaultSOAPAction(ATMWebSvrPortType, "urn:ATMWebSvr#%operationName%"))",
         }},
        {"WS_MDE",
         {
             R"(RegisterInterface(IKPX, "urn:U_KPX-IKPX", "utf-8", "", ""))",
             R"(RegisterDefaultSOAPAction(IKPX, "urn:U_KPX-IKPX#%operationName%"))",
             R"(RegisterXSClass(NFeStruct, "urn:U_KPX", "NFeStruct", "", false, ocDefault))",
             R"(RegisterXSInfo(NFeStructArray, "urn:U_KPX", "NFeStructArray", ""))",
         }},
    };
    // Indexing the map creates an empty log for an unknown unit, so a unit that was never loaded
    // fails the comparison under its own name and raises no exception.
    for (const auto& [unit, lines] : expected) EXPECT_EQ(logs()[unit], lines) << unit;
    // A second run registers nothing.
    const auto before = soap::RegistrationLog();
    // The two units that register contract classes are started again. A repeated registration
    // would lengthen the log and could give one class two entries.
    WS_PamCard::Initialization();
    WS_MDE::Initialization();
    EXPECT_EQ(soap::RegistrationLog(), before);
}

TEST(ServicosContracts, EveryRegisteredContractRoundTrips)
{
    // The two contracts are requestTO and fieldTO. The array responseTO is registered as well but
    // is not a class and does not count, just as NFeStructArray is left out of the single contract
    // below.
    EXPECT_EQ(roundtrip::EveryContract(WS_PamCard::RegisteredTypes()), 2);
    EXPECT_EQ(roundtrip::EveryContract(WS_MDE::RegisteredTypes()), 1);
}

// The services differ from test to test, so the fixture supplies only the stub and the transport,
// and each test binds the interface it needs.
class ServicosCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    // One path is enough for all the services, because each test decides for itself what the stub
    // will answer.
    void SetUp() override { rio->URL = stub.Url("/ws"); }
};

// The body is inserted as it stands and must be well-formed. The extra text goes inside the
// envelope's start tag, so it must begin with a space, as the declaration passed by Rpc does.
std::string Envelope(const std::string& body, const std::string& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"" +
           extra + "><S:Body>" + body + "</S:Body></S:Envelope>";
}

// The body is compared byte by byte and not in canonical form, because the encoding itself is
// under test. The expected text is split after \xFA because a hexadecimal escape takes in every
// hex digit that follows, and the "ca" of "car" would be read as part of it.
TEST_F(ServicosCall, TheCargoInsuranceRequestTravelsInLatin1ByteForByte)
{
    stub.Answer(Envelope("<NS1:averbaNFeResponse xmlns:NS1=\"urn:ATMWebSvr\"><return xsi:type=\"xsd:string\">"
                         "protocolo 123</return></NS1:averbaNFeResponse>"));
    // The arguments are UTF-8, where "á" takes two bytes. The client has to convert them to the
    // encoding registered for the interface.
    const std::string r =
        U_AverbacaoSeguroATM::ATMWebSvrPortType::Bind(rio)->averbaNFe("usuário", "x", "99", "<NFe>Açúcar 10€</NFe>");
    EXPECT_EQ(r, "protocolo 123");
    const auto req = stub.Requests().at(0);
    EXPECT_EQ(req.soapAction, "\"urn:ATMWebSvr#averbaNFe\"");
    // The announced charset must agree with the bytes sent. It is the encoding given at
    // registration, not the UTF-8 that the program works with.
    EXPECT_EQ(req.contentType, "text/xml; charset=ISO-8859-1");
    // Latin-1 bytes (0xE1 for "á", 0xE7 for "ç", 0xFA for "ú"); "€" lies outside it and travels
    // as a character reference.
    EXPECT_EQ(req.body,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope"
              " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
              " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
              " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body"
              " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS1=\"urn:ATMWebSvr\">"
              "<NS1:averbaNFe><usuario xsi:type=\"xsd:string\">usu\xE1rio</usuario>"
              "<senha xsi:type=\"xsd:string\">x</senha><codatm xsi:type=\"xsd:string\">99</codatm>"
              "<xmlNFe xsi:type=\"xsd:string\">&lt;NFe&gt;A\xE7\xFA"
              "car 10&#8364;&lt;/NFe&gt;</xmlNFe></NS1:averbaNFe>"
              "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

TEST_F(ServicosCall, AverbaATMSendsItsFortyNinePartsInOrder)
{
    // The answer itself is in Latin-1. Envelope starts with a UTF-8 declaration of 38 characters,
    // which substr(38) cuts off so that the Latin-1 declaration can take its place. Changing the
    // text of that declaration in Envelope means changing this number.
    stub.Answer(
        soaptest::Reply{200,
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                            Envelope("<NS1:averbaATMResponse xmlns:NS1=\"urn:ATMWebSvr\"><return>Averba\xE7\xE3o "
                                     "aceita</return></NS1:averbaATMResponse>")
                                .substr(38),
                        "text/xml; charset=ISO-8859-1"});
    // The method is picked by position, as the fifth of the interface. The name check below stops
    // the test if another method has moved into that place.
    const soap::MethodInfo& averba = U_AverbacaoSeguroATM::ATMWebSvrPortType::Info().methods[4];
    ASSERT_STREQ(averba.name, "averbaATM");
    ASSERT_EQ(averba.params.size(), 49u);
    // Each part carries its own position, so that the order on the wire can be read back.
    std::vector<std::string> v(49);
    // The values run from "0" to "48". With 49 string parameters the compiler cannot notice two
    // swapped arguments, but a part carrying the wrong number will.
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::to_string(i);
    auto atm = U_AverbacaoSeguroATM::ATMWebSvrPortType::Bind(rio);
    const std::string r = atm->averbaATM(
        v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16],
        v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25], v[26], v[27], v[28], v[29], v[30], v[31], v[32],
        v[33], v[34], v[35], v[36], v[37], v[38], v[39], v[40], v[41], v[42], v[43], v[44], v[45], v[46], v[47], v[48]);
    // The two Latin-1 bytes of the answer come back as UTF-8, so callers see the same encoding
    // whatever the service uses.
    EXPECT_EQ(r, "Averbação aceita");
    const std::string body = stub.Requests().at(0).body;
    // The index of a name is also the value it must carry, so this list has to keep the order of
    // the method's parameters.
    const std::vector<std::string> names = {"usuario",
                                            "senha",
                                            "codatm",
                                            "Serie",
                                            "Numero",
                                            "UFOrigem",
                                            "UFDestino",
                                            "Urbano",
                                            "TipoMercadoria",
                                            "ValorMercadoria",
                                            "Placa",
                                            "CodigoLiberacao",
                                            "CPFMotorista",
                                            "CNPJEmissor",
                                            "OCD",
                                            "IC",
                                            "RI",
                                            "TranspProprio",
                                            "DataEmissao",
                                            "TipoDocto",
                                            "TipoTransporte",
                                            "TipoMovimento",
                                            "TaxaRCFDC",
                                            "PercursoComplementar",
                                            "PercursoComplementarTransporte",
                                            "PercursoComplementarUFOrigem",
                                            "PercursoComplementarUFDestino",
                                            "RGMotorista",
                                            "Ramo",
                                            "Filial",
                                            "Rastreado",
                                            "Escolta",
                                            "Observacoes",
                                            "ValorContainner",
                                            "ValorAcessorios",
                                            "MeiosProprios",
                                            "DataEmbarque",
                                            "ValorFrete",
                                            "ValorDespesas",
                                            "ValorImpostos",
                                            "ValorLucrosEsperados",
                                            "ValorAvarias",
                                            "CodigoDaMercadoria",
                                            "HoraEmbarque",
                                            "CEPOrigem",
                                            "CEPDestino",
                                            "CNPJDDR",
                                            "MercadoriaNova",
                                            "TipoDeViagem"};
    // The loop indexes both lists by i, so they must have equal length.
    ASSERT_EQ(names.size(), 49u);
    // The search resumes where the last part ended. A part that is present but stands too early is
    // therefore not found, and this turns a search for text into a check of order.
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // For i = 3 this gives <Serie xsi:type="xsd:string">3</Serie>. The space after the name
        // keeps PercursoComplementar from matching the longer names that begin with it.
        const std::string part = "<" + names[i] + " xsi:type=\"xsd:string\">" + v[i] + "</" + names[i] + ">";
        const size_t found = body.find(part, at);
        // The assertion ends the test at the first part out of place, since the position would be
        // meaningless for those that follow.
        ASSERT_NE(found, std::string::npos) << part << " after position " << at;
        at = found + part.size();
    }
}

TEST_F(ServicosCall, AnEmptySoapActionSendsNoHeader)
{
    // Meat traceability: document style, "UTF-8" as registered, no SOAP action.
    stub.Answer(Envelope("<xmlResponse xmlns=\"" + NsOf(WSIntegracaoSafeTrace::LeitorCarnesWS::Info()) +
                         "\"><xmlResult>OK</xmlResult></xmlResponse>"));
    // The document is passed as a string, so it travels as escaped text inside an element. That
    // inner element is named xml, like the operation around it.
    EXPECT_EQ(WSIntegracaoSafeTrace::LeitorCarnesWS::Bind(rio)->xml("<carnes/>", "1", "x"), "OK");
    auto req = stub.Requests().at(0);
    // "(none)" is the stub's mark for a request without the header. A header sent with an empty
    // value is a different thing on the wire.
    EXPECT_EQ(req.soapAction, "(none)");
    EXPECT_EQ(req.contentType, "text/xml; charset=UTF-8");
    // The declaration is checked on the raw body because the canonical form below does not show
    // which encoding was written. The letter case follows the registration.
    EXPECT_EQ(req.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    const std::string ns = NsOf(WSIntegracaoSafeTrace::LeitorCarnesWS::Info());
    EXPECT_EQ(soaptest::CanonicalXml(req.body),
              soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                     "<xml xmlns=\"" +
                                     ns +
                                     "\"><xml>&lt;carnes/&gt;</xml><codigoEmpresa>1</codigoEmpresa><senha>x</senha>"
                                     "</xml></e:Body></e:Envelope>"));
    // The freight-payment card: none either.
    stub.Answer(Envelope("<ns2:executeResponse xmlns:ns2=\"" + NsOf(WS_PamCard::WSTransacional::Info()) +
                         "\"><return/></ns2:executeResponse>"));
    WS_PamCard::requestTO pedido;
    // A request with nothing assigned can still be sent. The empty return element gives an array
    // without entries and not an error.
    EXPECT_EQ(WS_PamCard::WSTransacional::Bind(rio)->execute(&pedido).Count(), 0);
    // The stub keeps all the requests of the test in order, so the indexes run on from one service
    // to the next: 1 here and 2 for the route call.
    EXPECT_EQ(stub.Requests().at(1).soapAction, "(none)");
    // Route optimisation: the namespace followed by the operation's name.
    stub.Answer(Envelope("<getRotasResponse xmlns=\"" + NsOf(U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap::Info()) +
                         "\"><getRotasResult>&lt;rotas/&gt;</getRotasResult></getRotasResponse>"));
    // The result is escaped markup and comes back as plain text with its angle brackets restored.
    // It is not parsed further.
    EXPECT_EQ(
        U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap::Bind(rio)->getRotas("aut", "L1", "A", "R9", "01/05/2024"),
        "<rotas/>");
    EXPECT_EQ(stub.Requests().at(2).soapAction,
              "\"" + NsOf(U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap::Info()) + "getRotas\"");
}

// The freight-card request: its context and the fields as repeated elements without a
// namespace, directly inside the request.
struct CampoCase {
    const char* name;
    // The fields keep their order because the request must repeat them in the same sequence.
    std::vector<std::pair<const char*, const char*>> fields; // a null value: never assigned
    // The flag tells an array that was never assigned from one assigned empty. The field list
    // alone cannot, as it is empty in both cases.
    bool assignFields;
    const char* expected; // the content of arg0
};

TEST_F(ServicosCall, FreightCardRequests)
{
    const std::string ns = NsOf(WS_PamCard::WSTransacional::Info());
    // The first two cases expect the same text. The fields stand directly in arg0 without an
    // element around them, so an empty array has nothing to write, unlike the Entregas of a trip,
    // which leave an empty element.
    const CampoCase cases[] = {
        {"no fields assigned", {}, false, "<context>viagem.adicionar</context>"},
        {"an empty array assigned", {}, true, "<context>viagem.adicionar</context>"},
        {"two fields",
         {{"viagem.id", "123"}, {"viagem.cartao.numero", "4111"}},
         true,
         "<context>viagem.adicionar</context><fields><key>viagem.id</key><value>123</value></fields>"
         "<fields><key>viagem.cartao.numero</key><value>4111</value></fields>"},
        {"a field without value",
         {{"viagem.obs", nullptr}},
         true,
         "<context>viagem.adicionar</context><fields><key>viagem.obs</key></fields>"},
    };
    auto ws = WS_PamCard::WSTransacional::Bind(rio);
    for (const CampoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own reply before its call. The content is the same each time because
        // only the request is checked.
        stub.Answer(Envelope("<ns2:executeResponse xmlns:ns2=\"" + ns + "\"><return/></ns2:executeResponse>"));
        WS_PamCard::requestTO pedido;
        pedido.Setcontext("viagem.adicionar");
        if (c.assignFields) {
            // The array type is named for the response but is also the type of the request's
            // fields, so both directions share one element type.
            WS_PamCard::responseTO campos;
            for (const auto& [key, value] : c.fields) {
                auto f = std::make_unique<WS_PamCard::fieldTO>();
                f->Setkey(key);
                // Leaving the setter out keeps the value unspecified, and the request then
                // contains the key alone. An empty string would count as assigned.
                if (value) f->Setvalue(value);
                // The array takes over the field, so nothing may be set through f after this.
                campos.Add(std::move(f));
            }
            (void)pedido.Setfields(std::move(campos));
        }
        ws->execute(&pedido);
        // The requests of the earlier cases are still on record, so the newest is taken from the
        // back.
        EXPECT_EQ(soaptest::CanonicalXml(stub.Requests().back().body),
                  soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                         "<p:execute xmlns:p=\"" +
                                         ns + "\"><arg0>" + c.expected + "</arg0></p:execute></e:Body></e:Envelope>"));
    }

    // The answer repeats the unwrapped form of the request. Its last field has no value element,
    // which tests reading in the same way as the fourth case tests writing.
    stub.Answer(Envelope("<ns2:executeResponse xmlns:ns2=\"" + ns +
                         "\"><return>"
                         "<fields><key>mensagem.codigo</key><value>0</value></fields>"
                         "<fields><key>mensagem.descricao</key><value>Transação efetuada</value></fields>"
                         "<fields><key>viagem.protocolo</key></fields>"
                         "</return></ns2:executeResponse>"));
    WS_PamCard::requestTO pedido;
    WS_PamCard::responseTO resposta = ws->execute(&pedido);
    ASSERT_EQ(resposta.Count(), 3);
    EXPECT_EQ(resposta[0]->key(), "mensagem.codigo");
    EXPECT_EQ(resposta[1]->value(), "Transação efetuada");
    EXPECT_EQ(resposta[2]->key(), "viagem.protocolo");
    // The flag is what tells a value that was left out from one that was sent empty.
    EXPECT_FALSE(resposta[2]->value_Specified());
}

TEST_F(ServicosCall, InvoiceListingAnswersCarryXmlInsideTheResult)
{
    const std::string ns = NsOf(InvoiceCareServices1::InvoiceCareServicesSoap::Info());
    auto ws = InvoiceCareServices1::InvoiceCareServicesSoap::Bind(rio);
    // The invoice declares its own default namespace, so it keeps its names when it is placed
    // inside the service's answer.
    const std::string nfe = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe "
                            "Id=\"NFe123\"><ide><nNF>1501</nNF></ide></infNFe></NFe></nfeProc>";
    // As markup inside the result element, and as escaped text.
    stub.Answer(Envelope("<ObterDadosNFeResponse xmlns=\"" + ns + "\"><ObterDadosNFeResult>" + nfe +
                         "</ObterDadosNFeResult></ObterDadosNFeResponse>"));
    // Markup found inside the result is returned as XML text. Serialising it again may change
    // details of form, so the comparison is canonical.
    EXPECT_EQ(soaptest::CanonicalXml(ws->ObterDadosNFe("u", "p", "3524...")), soaptest::CanonicalXml(nfe));
    stub.Answer(Envelope("<ObterListagemNFeResponse xmlns=\"" + ns +
                         "\"><ObterListagemNFeResult>&lt;lista&gt;&lt;nota chave=\"1\"/&gt;&lt;/lista&gt;"
                         "</ObterListagemNFeResult></ObterListagemNFeResponse>"));
    // The escaped result is ordinary text once decoded, so it can be compared exactly. Callers get
    // a string of XML in both cases and need not know how the service sent it.
    EXPECT_EQ(ws->ObterListagemNFe("u", "p", 1, "05/2024"), "<lista><nota chave=\"1\"/></lista>");
    EXPECT_EQ(stub.Requests().at(1).soapAction, "\"" + ns + "ObterListagemNFe\"");
    // The element names keep the contract's mixed spelling, userName beside Password. The number
    // is sent as plain digits.
    EXPECT_EQ(
        soaptest::CanonicalXml(stub.Requests().at(1).body),
        soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                               "<ObterListagemNFe xmlns=\"" +
                               ns +
                               "\"><userName>u</userName><Password>p</Password><tipoNfe>1</tipoNfe>"
                               "<PeriodoMesAno>05/2024</PeriodoMesAno></ObterListagemNFe></e:Body></e:Envelope>"));
}

std::string Rpc(const std::string& op, const std::string& content, const std::string& targets = {})
{
    // The targets go after the response element but still inside the body, where encoded answers
    // place the objects they refer to. NS2 is declared on the envelope so that both the array type
    // and those objects can use it.
    return Envelope("<NS1:" + op +
                        "Response xmlns:NS1=\"urn:U_KPX-IKPX\" S:encodingStyle=\""
                        "http://schemas.xmlsoap.org/soap/encoding/\">" +
                        content + "</NS1:" + op + "Response>" + targets,
                    " xmlns:NS2=\"urn:U_KPX\"");
}

TEST_F(ServicosCall, DataModuleServerOutParametersAndInvoices)
{
    auto kpx = WS_MDE::IKPX::Bind(rio);
    // Out parameters come back as further elements beside the return value and are matched by
    // name.
    stub.Answer(Rpc("AS_ApplyUpdates", "<return xsi:type=\"xsd:string\">delta</return>"
                                       "<OwnerData xsi:type=\"xsd:int\">7</OwnerData>"
                                       "<ErrorCount xsi:type=\"xsd:int\">2</ErrorCount>"));
    // The value is sent and then overwritten: it goes out as the text "antes" and comes back as
    // the integer 7, its new type taken from the answer's xsi:type.
    rtl::Variant owner(std::string("antes"));
    // The start value differs from the 2 in the answer, so the check below cannot pass without an
    // assignment.
    int32_t erros = -1;
    const rtl::Variant r = kpx->AS_ApplyUpdates("Provider", rtl::Variant(std::string("d")), 5, owner, erros);
    EXPECT_EQ(r.toString(), "delta");
    EXPECT_EQ(owner.toInt(), 7);
    EXPECT_EQ(erros, 2);
    const std::string pedido = soaptest::CanonicalXml(stub.Requests().at(0).body);
    // OwnerData travels both ways and must appear in the request, unlike the purely outgoing
    // ErrorCount.
    EXPECT_NE(pedido.find("OwnerData"), std::string::npos);
    EXPECT_EQ(pedido.find("ErrorCount"), std::string::npos) << pedido; // an out parameter is not sent
    EXPECT_EQ(stub.Requests().at(0).soapAction, "\"urn:U_KPX-IKPX#AS_ApplyUpdates\"");

    // The answer has no OwnerData element, which tests what happens to an in-out argument that the
    // server does not return.
    stub.Answer(Rpc("AS_GetRecords",
                    "<return xsi:type=\"xsd:string\">pacote</return>"
                    "<Params xsi:type=\"xsd:string\">p2</Params><RecsOut xsi:type=\"xsd:int\">40</RecsOut>"));
    rtl::Variant params, ownerData;
    int32_t recs = 0;
    EXPECT_EQ(kpx->AS_GetRecords("Provider", -1, 0, "", params, ownerData, recs).toString(), "pacote");
    EXPECT_EQ(params.toString(), "p2");
    EXPECT_TRUE(ownerData.isNull()); // not in the answer: left as it was
    EXPECT_EQ(recs, 40);

    // The result is a byte on the wire and is compared as the number 1, not as a character or a
    // boolean.
    stub.Answer(Rpc("XmlArmazenado", "<return xsi:type=\"xsd:unsignedByte\">1</return>"));
    EXPECT_EQ(kpx->XmlArmazenado("grupo", "3524"), 1);

    // The array contains only references. Reading it means finding the element with id "1" for
    // "#1", and these elements come after the array, so the items cannot be filled in one forward
    // pass. The two records carry different members, as the service may leave some out.
    stub.Answer(Rpc("ConsultaNotasDestinadas",
                    "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:NFeStruct[2]\">"
                    "<item href=\"#1\"/><item href=\"#2\"/></return>",
                    "<NS2:NFeStruct id=\"1\" xsi:type=\"NS2:NFeStruct\"><chave xsi:type=\"xsd:string\">3524A</chave>"
                    "<nnf xsi:type=\"xsd:int\">1501</nnf><nomedestinatario xsi:type=\"xsd:string\">FRIGORÍFICO"
                    "</nomedestinatario></NS2:NFeStruct>"
                    "<NS2:NFeStruct id=\"2\" xsi:type=\"NS2:NFeStruct\"><chave xsi:type=\"xsd:string\">3524B</chave>"
                    "<eventos xsi:type=\"xsd:int\">3</eventos></NS2:NFeStruct>"));
    WS_MDE::NFeStructArray notas =
        kpx->ConsultaNotasDestinadas("g", "44555666000181", "01/05/2024", "31/05/2024", 100, "situacao = 1");
    // The count is asserted first, because the checks below index both entries.
    ASSERT_EQ(notas.Count(), 2);
    EXPECT_EQ(notas[0]->chave(), "3524A");
    EXPECT_EQ(notas[0]->nnf(), 1501);
    EXPECT_EQ(notas[0]->nomedestinatario(), "FRIGORÍFICO");
    EXPECT_EQ(notas[1]->eventos(), 3);
    // A record has no flags: every member is written, set or not.
    WS_MDE::NFeStruct vazio;
    const std::string xml = soaptest::CanonicalXml(soap::WriteElement("urn:U_KPX", "NFeStruct", vazio));
    // Canonical text shows a name as its namespace in braces and then the local name up to the
    // line's end. Searching from "}" to the line break matches whole names, so "nnf" is not found
    // inside a longer one. All 14 names listed must occur.
    for (const char* m :
         {"chave", "situacao", "serie", "dtautorizacao", "dtemissao", "dtcancelamento", "docdestinatario",
          "nomedestinatario", "cnpj", "nnf", "codnf", "xmldestinatario", "eventos", "email"})
        EXPECT_NE(xml.find(std::string("}") + m + "\n"), std::string::npos) << m;
}

} // namespace
