// The loads endpoint on the wire, against a loopback stand-in of the service: its operations'
// descriptions, requests and SOAP actions, answers read into their own contracts; and the load
// integration, booking, cancellation, loading-slot, yard and transport-document records.
#include "tms_fixture.h"

#include "TMSCargas.soap.h"

#include "soap/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace wsc = odv::WebService::Carga;
namespace resumo = odv::WebService::Carga::Resumo;
namespace canc = odv::WebService::CargaCancelamento;
namespace rest = odv::WebService::Rest;
namespace enums = odv::Embarcador::Enumeradores;
namespace viz = tms::VIZ::WebService;
using TMSCargas::ICargas;
using tmstest::Canonical;
using tmstest::Dc;
using tmstest::Read;
using tmstest::Write;

// AddGlobalTestEnvironment has to run before RUN_ALL_TESTS, so it is called from the initializer
// of a namespace-scope constant. Googletest takes ownership of the environment and deletes it
// itself, which is why the bare new has no matching delete; the constant exists to make the call
// happen.
const auto* const registration =
    ::testing::AddGlobalTestEnvironment(new tmstest::Registration({TMSCargas::Initialization}));

// Namespace of the load contracts. Requests bind it to prefix c, and the expected documents of the
// record tests use it as their default namespace.
const std::string kCarga = Dc("Dominio.ObjetosDeValor.WebService.Carga");
const std::string kXsi = soap::ns::XSI;

// Gives the caller an owned decimal. Record setters are handed the unique_ptr itself, while the
// operations get a raw pointer from get(), so a decimal passed to an operation has to stay in a
// local variable until the call returns.
std::unique_ptr<soap::TXSDecimal> Decimal(const char* text) { return std::make_unique<soap::TXSDecimal>(text); }

// ---------------------------------------------------------------- registration

TEST(TmsLoadsOperations, EveryOperationIsDescribedWithItsResultAndTheParametersThatNeedIt)
{
    // The environment's log is read as text: rfind with position 0 matches at the start of the
    // line alone, so it works as a prefix test, and its bool adds 0 or 1. The interface name is
    // part of the prefix, which keeps entries of other interfaces out of the totals.
    int methods = 0, params = 0;
    for (const std::string& line : tmstest::Registration::Log()) {
        methods += line.rfind("RegisterMethodInfo(ICargas, ", 0) == 0;
        params += line.rfind("RegisterParamInfo(ICargas, ", 0) == 0;
    }
    // 101 is checked twice, here against the registration calls that were logged and below against
    // the methods in the interface's own type information. Adding or removing an operation changes
    // both, and usually the parameter total as well.
    EXPECT_EQ(methods, 101);
    EXPECT_EQ(params, 187);
    EXPECT_EQ(ICargas::Info().methods.size(), 101u);

    const auto& e = soap::InvRegistry().Entry(ICargas::Info());
    // The entry is where the registration left the names and flags that the type information alone
    // is not asked for here. Both lookups are dereferenced without a check, so an operation
    // missing from the registry ends the test program instead of failing one expectation.
    EXPECT_EQ(e.Method("GerarEncaixeRetira")->returnName, "GerarEncaixeRetiraResult");
    EXPECT_EQ(e.Method("AtualizarPrevisaoEntrega")->returnFlags, 5u);
    // Columns are operation, parameter, namespace, item name and flags. Nillable scalars carry
    // flag 4 and no namespace; arrays name their item element too. The forma parameter has flags 0
    // and is still described, because an enumeration needs its namespace. The last row looks up a
    // result's name among the parameters.
    const tmstest::ParamCase described[] = {
        {"BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", "", "", 4},
        {"AtualizarFaixaTemperatura", "faixaInicial", "", "", 4},
        {"AtualizarFaixaTemperatura", "faixaFinal", "", "", 4},
        {"AverbarCarga", "forma", Dc("Dominio.Enumeradores"), "", 0},
        {"AverbarCarga", "numeroOrgemServico", "", "", 4},
        {"AgruparCargas", "ProtocoloCargas", tmstest::kArrays, "int", 4},
        {"AtualizarStatusPreCarga", "etapas", Dc("Dominio.ObjetosDeValor.WebService.GestaoPatio"),
         "AtualizacaoStatusEtapa", 4},
        {"AtualizarPLPeObejtoPostalCorreios", "postagensCorreios", kCarga, "PostagemCorreios", 4},
        {"DisponibilizarCargaPedidosDestinadoParaSeparacao", "pedidos", kCarga, "Pedido", 4},
        {"BuscarDocumentacao", "protocolo", Dc("Dominio.ObjetosDeValor.Embarcador.Documentos"), "", 4},
        {"TransferirPedidoEntreCargas", "protocoloFinal", kCarga, "", 4},
        {"GerarEncaixeRetira", "carregamentoIntegracao",
         Dc("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"), "", 4},
        {"GerarCarregamento", "carregamento", Dc("Dominio.ObjetosDeValor.Embarcador.Carga"), "", 4},
        {"SalvarDocumentoTransporte", "SalvarDocumentoTransporteResult", Dc("VIZ.WebService"), "", 4},
    };
    tmstest::ExpectParams(e, described);
    // Scalars that may not be nil have no description, whatever their type.
    EXPECT_EQ(e.Param("CriarFaixaTemperatura", "faixaInicial"), nullptr);
    // The same two names are described with flag 4 for AtualizarFaixaTemperatura in the table
    // above, so a description belongs to the pair of operation and parameter, never to the
    // parameter's name alone.
    EXPECT_EQ(e.Param("CriarFaixaTemperatura", "faixaFinal"), nullptr);
    EXPECT_EQ(e.Param("AverbarCarga", "novoValorMercadoria"), nullptr);
    EXPECT_EQ(e.Param("InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada"), nullptr);
    EXPECT_EQ(e.Param("AverbarCarga", "codigoBooking"), nullptr);
}

// ---------------------------------------------------------------- requests and answers

// An answer as the service writes it: the envelope's members in the namespace of VIZ.WebService
// (prefix a), the payload's in its own.
std::string Answer(const std::string& operation, const std::string& objeto)
{
    // The operation's name forms both wrappers: EncerrarCarga gives EncerrarCargaResponse around
    // EncerrarCargaResult. The payload is pasted between Mensagem and Status, so it must be a
    // complete Objeto element that uses prefixes a and i or declares its own; an empty string
    // yields an answer with no Objeto at all.
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + operation +
           "Response xmlns=\"" + tmstest::kService + "\"><" + operation + "Result xmlns:a=\"" + Dc("VIZ.WebService") +
           "\" xmlns:i=\"" + kXsi + "\"><a:CodigoMensagem>200</a:CodigoMensagem>" +
           "<a:DataRetorno>18/12/2025 10:15:00</a:DataRetorno><a:Mensagem i:nil=\"true\"/>" + objeto +
           "<a:Status>true</a:Status></" + operation + "Result></" + operation + "Response></s:Body></s:Envelope>";
}

// The request for an operation with its parameters as written here: parameters in the service
// namespace, members of the load contracts with prefix c, of freight values f, arrays of
// scalars a, xsi i.
std::string Request(const std::string& operation, const std::string& params)
{
    // The prefixes need not match those the client picks, since the two bodies are compared
    // through Canonical, which writes names with their namespace spelled out. For the same reason
    // the four declarations can stand in every request, whether the parameters use them or not.
    return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><" + operation + " xmlns=\"" +
           tmstest::kService + "\" xmlns:c=\"" + kCarga + "\" xmlns:f=\"" +
           Dc("Dominio.ObjetosDeValor.Embarcador.Frete") + "\" xmlns:a=\"" + tmstest::kArrays + "\" xmlns:i=\"" + kXsi +
           "\">" + params + "</" + operation + "></e:Body></e:Envelope>";
}

struct WireCase {
    // Goes unchanged into the element names of request and answer and into the SOAP action, so it
    // must be spelled exactly as the service spells it.
    const char* operation;
    // Returns void because the ASSERT macros need that. A failed ASSERT inside it leaves the
    // lambda alone; the loop then still checks the request that was sent.
    std::function<void(ICargas&)> call; // calls the operation and checks what it answered
    std::string request;                // the parameters as they must travel
    // May be empty, which makes the answer one without a payload, as in the AtualizarCarga row.
    std::string objeto;                 // the answer's payload element
};

// The rows are independent of one another, so they can be reordered or extended freely. The
// lambdas capture nothing, and the texts are built afresh at each call because they join
// namespaces known at run time.
std::vector<WireCase> WireCases()
{
    // Namespaces of payloads whose contracts live outside the load namespace. Two of them hold
    // types with the same XML names as the load contracts, so the namespace is what tells such
    // payloads apart.
    const std::string resumoNs = Dc("Dominio.ObjetosDeValor.WebService.Carga.Resumo");
    const std::string cancNs = Dc("Dominio.ObjetosDeValor.WebService.CargaCancelamento");
    const std::string embarcadorCarga = Dc("Dominio.ObjetosDeValor.Embarcador.Carga");
    return {
        {"BuscarCargasPorTransportador",
         [](ICargas& s) {
             auto r = s.BuscarCargasPorTransportador();
             ASSERT_EQ(r->Objeto().Count(), 2);
             // Type information is compared by address. The summary namespace has a Carga of its
             // own, so equal names would prove nothing; the address shows which contract was
             // actually built.
             EXPECT_EQ(&r->Objeto()[1]->Type(), &wsc::Carga::Info());
             EXPECT_EQ(r->Objeto()[0]->Protocolo(), 10);
             // The nested list is asserted on the second load because the first has none in the
             // answer. The ASSERT on the count guards the index in the lines that follow.
             ASSERT_EQ(r->Objeto()[1]->Pedidos().Count(), 1);
             EXPECT_EQ(&r->Objeto()[1]->Pedidos()[0]->Type(), &wsc::Pedido::Info());
             EXPECT_EQ(r->Objeto()[1]->Pedidos()[0]->NumeroPedido(), "P-1");
         },
         "",
         "<a:Objeto xmlns:c=\"" + kCarga +
             "\"><c:Carga><c:NumeroCarga>CG-10</c:NumeroCarga><c:Protocolo>10</c:Protocolo></c:Carga>"
             "<c:Carga><c:NumeroCarga>CG-11</c:NumeroCarga><c:Pedidos><c:Pedido><c:NumeroPedido>P-1</c:NumeroPedido>"
             "</c:Pedido></c:Pedidos><c:Protocolo>11</c:Protocolo></c:Carga></a:Objeto>"},
        {"EncerrarCarga",
         [](ICargas& s) {
             // The text mixes an accented letter with angle brackets to exercise encoding and
             // escaping. On the wire the opening bracket has to become an entity, while the
             // closing one may stand as it is in XML text.
             auto r = s.EncerrarCarga(4711, "Encerrada às 18h <conferida>");
             // For a boolean payload the value cannot tell a missing element from a false one, so
             // presence is checked separately from the value.
             EXPECT_TRUE(r->Objeto_Specified());
             EXPECT_TRUE(r->Objeto());
             EXPECT_TRUE(r->Status());
             EXPECT_EQ(r->CodigoMensagem(), 200);
         },
         "<protocoloIntegracaoCarga>4711</protocoloIntegracaoCarga>"
         "<ObservacaoEncerramento>Encerrada às 18h &lt;conferida></ObservacaoEncerramento>",
         "<a:Objeto>true</a:Objeto>"},
        {"AdicionarCarga",
         [](ICargas& s) {
             // The record lives on the stack and is passed by address, so ownership stays here.
             // NumeroCarga is the one member assigned, and it is the one member that may appear
             // inside cargaIntegracao.
             wsc::CargaIntegracao carga;
             carga.SetNumeroCarga("CG-2025-001");
             auto r = s.AdicionarCarga(&carga);
             ASSERT_NE(r->Objeto(), nullptr);
             EXPECT_EQ(&r->Objeto()->Type(), &wsc::Protocolos::Info());
             EXPECT_EQ(r->Objeto()->protocoloIntegracaoCarga(), 901);
             EXPECT_EQ(r->Objeto()->protocoloIntegracaoPedido(), 902);
             // The answer holds the two protocol numbers and nothing else, so a member that was
             // not sent must remain unspecified after reading.
             EXPECT_FALSE(r->Objeto()->Remetente_Specified());
         },
         "<cargaIntegracao><c:NumeroCarga>CG-2025-001</c:NumeroCarga></cargaIntegracao>",
         "<a:Objeto xmlns:c=\"" + kCarga +
             "\"><c:protocoloIntegracaoCarga>901</c:protocoloIntegracaoCarga>"
             "<c:protocoloIntegracaoPedido>902</c:protocoloIntegracaoPedido></a:Objeto>"},
        // The protocol first ...
        {"AtualizarValorFrete",
         [](ICargas& s) {
             wsc::Protocolos protocolo;
             protocolo.SetprotocoloIntegracaoCarga(901);
             // The setter is handed the decimal's unique_ptr, so frete owns it, and frete in turn
             // outlives the call. The amount is expected with both its decimal places, 1500.00.
             odv::Embarcador::Frete::FreteValor frete;
             (void)frete.SetValorTotalAReceber(Decimal("1500.00"));
             auto r = s.AtualizarValorFrete(&protocolo, &frete);
             // The payload is present and false. Checking the value alone would also pass if the
             // answer's Objeto had been ignored.
             EXPECT_TRUE(r->Objeto_Specified());
             EXPECT_FALSE(r->Objeto());
         },
         "<protocolo><c:protocoloIntegracaoCarga>901</c:protocoloIntegracaoCarga></protocolo>"
         "<valorFrete><f:ValorTotalAReceber>1500.00</f:ValorTotalAReceber></valorFrete>",
         "<a:Objeto>false</a:Objeto>"},
        // ... and second.
        {"AtualizarCarga",
         [](ICargas& s) {
             wsc::CargaIntegracao carga;
             carga.SetNumeroCarga("CG-2025-001");
             // 5,000,000,001 lies above the 32-bit limit of 2,147,483,647. If the member were
             // narrowed to an int anywhere on the way, the text sent would be a different number,
             // 705032705 after wrapping, and the comparison would fail.
             carga.SetProtocoloCotacao(5'000'000'001LL);
             wsc::Protocolos protocolo;
             protocolo.SetprotocoloIntegracaoCarga(901);
             auto r = s.AtualizarCarga(&carga, &protocolo);
             EXPECT_FALSE(r->Objeto_Specified()); // an answer without a payload
         },
         "<cargaIntegracao><c:NumeroCarga>CG-2025-001</c:NumeroCarga>"
         "<c:ProtocoloCotacao>5000000001</c:ProtocoloCotacao></cargaIntegracao>"
         "<protocolo><c:protocoloIntegracaoCarga>901</c:protocoloIntegracaoCarga></protocolo>",
         ""},
        // A booking's plain members travel whether assigned or not, its parts as nil.
        {"RecebimentoBooking",
         [](ICargas& s) {
             // Two of the eight members are assigned. The unassigned texts go out as empty
             // elements, TypeOfTransport as 0 and the three parts as nil, unlike the load
             // integration record above, where unassigned members are absent.
             wsc::Booking booking;
             booking.SetReference("REF-1");
             booking.SetModeOfTransport(1);
             EXPECT_TRUE(s.RecebimentoBooking(&booking)->Objeto());
         },
         "<booking><c:ProtocolReferenceIntegration/><c:ClientReference/><c:Reference>REF-1</c:Reference>"
         "<c:ModeOfTransport>1</c:ModeOfTransport><c:TypeOfTransport>0</c:TypeOfTransport>"
         "<c:Status i:nil=\"true\"/><c:Portage i:nil=\"true\"/><c:Container i:nil=\"true\"/></booking>",
         "<a:Objeto>true</a:Objeto>"},
        {"AgruparCargas",
         [](ICargas& s) {
             // The array class belongs to the shared scalar arrays, so its items are written as
             // int elements in the arrays namespace, inside an element named after the parameter.
             // Order is kept: 3, 5, 8.
             tms::Arrays::ArrayOfint protocolos;
             for (int p : {3, 5, 8}) protocolos.Add(p);
             auto r = s.AgruparCargas(protocolos);
             EXPECT_EQ(r->Objeto(), 77);
         },
         "<ProtocoloCargas><a:int>3</a:int><a:int>5</a:int><a:int>8</a:int></ProtocoloCargas>",
         "<a:Objeto>77</a:Objeto>"},
        {"VincularCargas",
         [](ICargas& s) {
             wsc::ArrayOfProtocolos protocolos;
             // Add takes ownership of the new item and returns a plain pointer to it, which allows
             // the setter to be chained or the pointer to be kept for more calls. That pointer is
             // valid for as long as the array holds the item.
             protocolos.Add(std::make_unique<wsc::Protocolos>())->SetprotocoloIntegracaoCarga(1);
             auto* segundo = protocolos.Add(std::make_unique<wsc::Protocolos>());
             segundo->SetRastreamentoPedido("R-2");
             segundo->SetprotocoloIntegracaoCarga(2);
             EXPECT_TRUE(s.VincularCargas(protocolos)->Objeto());
         },
         "<protocolos><c:Protocolos><c:protocoloIntegracaoCarga>1</c:protocoloIntegracaoCarga></c:Protocolos>"
         "<c:Protocolos><c:RastreamentoPedido>R-2</c:RastreamentoPedido>"
         "<c:protocoloIntegracaoCarga>2</c:protocoloIntegracaoCarga></c:Protocolos></protocolos>",
         "<a:Objeto>true</a:Objeto>"},
        // An enumeration travels as its value's name; the decimal after it is always written.
        {"AverbarCarga",
         [](ICargas& s) {
             // Kept in a local because the operation receives the raw pointer; a temporary's get()
             // stored beforehand would dangle by the time of the call. The answer is not examined
             // in this row, whose point is the order and form of the seven parameters.
             const auto valor = Decimal("250000.75");
             s.AverbarCarga(901, 0, "BK-1", 12, "OS-12", tms::Dominio::Enumeradores::FormaAverbacaoCTE::Provisoria,
                            valor.get());
         },
         "<protocoloIntegracaoCarga>901</protocoloIntegracaoCarga><codigoBooking>0</codigoBooking>"
         "<numeroBooking>BK-1</numeroBooking><codigoOrdemServico>12</codigoOrdemServico>"
         "<numeroOrgemServico>OS-12</numeroOrgemServico><forma>Provisoria</forma>"
         "<novoValorMercadoria>250000.75</novoValorMercadoria>",
         "<a:Objeto>true</a:Objeto>"},
        // A decimal that may be nil travels as nil when it has no value ...
        {"AtualizarFaixaTemperatura",
         [](ICargas& s) {
             // The nil comes from the null pointer passed for faixaInicial. The word final is an
             // ordinary identifier here, as C++ reserves it in class and virtual function
             // declarations alone.
             const auto final = Decimal("4.5");
             s.AtualizarFaixaTemperatura("RESF", "Resfriado", nullptr, final.get());
         },
         "<codigoIntegracao>RESF</codigoIntegracao><descricao>Resfriado</descricao>"
         "<faixaInicial i:nil=\"true\"/><faixaFinal>4.5</faixaFinal>",
         "<a:Objeto>true</a:Objeto>"},
        // ... one that may not be nil is always written, and left out only when there is no value
        // to write (an empty decimal would be invalid).
        {"CriarFaixaTemperatura",
         [](ICargas& s) {
             // An empty text and a missing decimal are treated differently: the empty description
             // is still written as an empty element, while the null faixaFinal leaves no element
             // behind.
             const auto inicial = Decimal("-18");
             s.CriarFaixaTemperatura("CONG", "", inicial.get(), nullptr);
         },
         "<codigoIntegracao>CONG</codigoIntegracao><descricao/><faixaInicial>-18</faixaInicial>",
         "<a:Objeto>true</a:Objeto>"},
        {"BuscarCargasPorTransportadorV2",
         [](ICargas& s) { EXPECT_EQ(s.BuscarCargasPorTransportadorV2(false)->Objeto().Count(), 0); },
         "<naoRetornarCargasComplementares>false</naoRetornarCargasComplementares>",
         "<a:Objeto xmlns:c=\"" + kCarga + "\"/>"},
        {"BuscaTiposDeOperacao",
         [](ICargas& s) {
             // A page of a longer list: limite is 2 and two items come back, while the total of 31
             // is the service's own count and must not be derived from the items. The first item
             // carries just a code and the second just a description, so swapped items would be
             // noticed.
             auto r = s.BuscaTiposDeOperacao(0, 2);
             ASSERT_NE(r->Objeto(), nullptr);
             EXPECT_EQ(r->Objeto()->NumeroTotalDeRegistro(), 31);
             ASSERT_EQ(r->Objeto()->Itens().Count(), 2);
             EXPECT_EQ(r->Objeto()->Itens()[0]->CodigoIntegracao(), "VENDA");
             EXPECT_EQ(r->Objeto()->Itens()[1]->Descricao(), "Transferência");
         },
         "<inicio>0</inicio><limite>2</limite>",
         "<a:Objeto><a:Itens xmlns:b=\"" + embarcadorCarga +
             "\"><b:TipoOperacao><b:CodigoIntegracao>VENDA</b:CodigoIntegracao></b:TipoOperacao>"
             "<b:TipoOperacao><b:Descricao>Transferência</b:Descricao></b:TipoOperacao></a:Itens>"
             "<a:NumeroTotalDeRegistro>31</a:NumeroTotalDeRegistro></a:Objeto>"},
        {"BuscarCargasAguardandoConfirmacaoCancelamento",
         [](ICargas& s) {
             // Starting at 40 with a total of 42 leaves two items, fewer than the limit of 20.
             // They are plain ints in the arrays namespace, so the page type has to read scalars
             // here where the previous row had contracts.
             auto r = s.BuscarCargasAguardandoConfirmacaoCancelamento(40, 20);
             ASSERT_NE(r->Objeto(), nullptr);
             ASSERT_EQ(r->Objeto()->Itens().Count(), 2);
             EXPECT_EQ(r->Objeto()->Itens()[1], 905);
             EXPECT_EQ(r->Objeto()->NumeroTotalDeRegistro(), 42);
         },
         "<inicio>40</inicio><limite>20</limite>",
         "<a:Objeto><a:Itens xmlns:x=\"" + tmstest::kArrays +
             "\"><x:int>904</x:int><x:int>905</x:int></a:Itens>"
             "<a:NumeroTotalDeRegistro>42</a:NumeroTotalDeRegistro></a:Objeto>"},
        {"SolicitarCancelamentoDosDocumentosDaCarga",
         [](ICargas& s) {
             auto r = s.SolicitarCancelamentoDosDocumentosDaCarga(901, "Pedido em duplicidade", "erp.joao");
             EXPECT_TRUE(r->Objeto_Specified());
             // The payload arrives as the value's name, EmCancelamento, and is turned back into
             // the enumeration.
             EXPECT_EQ(r->Objeto(), enums::RetornoSolicitacaoCancelamento::EmCancelamento);
         },
         "<protocoloIntegracaoCarga>901</protocoloIntegracaoCarga>"
         "<motivoDoCancelamento>Pedido em duplicidade</motivoDoCancelamento>"
         "<usuarioERPSolicitouCancelamento>erp.joao</usuarioERPSolicitouCancelamento>",
         "<a:Objeto>EmCancelamento</a:Objeto>"},
        // Results whose payloads share an XML name are read into their own contracts.
        {"BuscarCargaPorTransportador",
         [](ICargas& s) {
             auto r = s.BuscarCargaPorTransportador(11);
             ASSERT_NE(r->Objeto(), nullptr);
             // Must be the full load; the next row gets a payload of the same name from the
             // summary namespace and expects the other type.
             EXPECT_EQ(&r->Objeto()->Type(), &wsc::Carga::Info());
             EXPECT_EQ(r->Objeto()->NumeroCarga(), "CG-11");
             // Transportador is an element of the load namespace whose members belong to the one
             // for people and companies. The pointer is asserted first because a part that was not
             // read is null.
             ASSERT_NE(r->Objeto()->Transportador(), nullptr);
             EXPECT_EQ(r->Objeto()->Transportador()->CNPJ(), "11222333000144");
         },
         "<protocoloCarga>11</protocoloCarga>",
         "<a:Objeto xmlns:c=\"" + kCarga + "\"><c:NumeroCarga>CG-11</c:NumeroCarga><c:Transportador xmlns:p=\"" +
             Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") +
             "\"><p:CNPJ>11222333000144</p:CNPJ></c:Transportador></a:Objeto>"},
        {"BuscarResumoCargaPorCodigosIntegracao",
         [](ICargas& s) {
             wsc::CodigosIntegracao codigos;
             codigos.SetNumeroCarga("CG-11");
             auto r = s.BuscarResumoCargaPorCodigosIntegracao(&codigos);
             ASSERT_NE(r->Objeto(), nullptr);
             // Compared with the summary's type information, although the sending side used
             // CodigosIntegracao from the load namespace: request and answer of one operation may
             // draw on different namespaces.
             EXPECT_EQ(&r->Objeto()->Type(), &resumo::Carga::Info());
             EXPECT_EQ(r->Objeto()->Situacao(), "EmTransporte");
             ASSERT_EQ(r->Objeto()->Pedidos().Count(), 1);
             // A borrowed pointer into the answer, valid while r is alive. The pedido's type is
             // checked as well, because items of a list have a namesake in the load namespace too.
             const resumo::Pedido* p = r->Objeto()->Pedidos()[0];
             EXPECT_EQ(&p->Type(), &resumo::Pedido::Info());
             EXPECT_EQ(p->Protocolo(), 902);
             ASSERT_EQ(p->CTe().Count(), 1);
             EXPECT_EQ(p->CTe()[0]->CodigoMensagem(), "100"); // a text here, an int in RetornoBooking
             // NFSe is sent as nil and reads as an empty list, so callers can take its count
             // without testing for null.
             EXPECT_EQ(p->NFSe().Count(), 0);
         },
         "<codigosIntegracao><c:NumeroCarga>CG-11</c:NumeroCarga></codigosIntegracao>",
         "<a:Objeto xmlns:r=\"" + resumoNs +
             "\"><r:NumeroCarga>CG-11</r:NumeroCarga><r:Pedidos><r:Pedido><r:CTe><r:Documento>"
             "<r:ChaveCTe>35251211222333000144570010000012341000012345</r:ChaveCTe>"
             "<r:CodigoMensagem>100</r:CodigoMensagem><r:Status>Autorizado</r:Status></r:Documento></r:CTe>"
             "<r:NFSe i:nil=\"true\"/><r:Protocolo>902</r:Protocolo></r:Pedido></r:Pedidos>"
             "<r:Protocolo>11</r:Protocolo><r:Situacao>EmTransporte</r:Situacao></a:Objeto>"},
        {"ConsultarDetalhesCancelamentoDaCarga",
         [](ICargas& s) {
             auto r = s.ConsultarDetalhesCancelamentoDaCarga(11);
             ASSERT_NE(r->Objeto(), nullptr);
             EXPECT_EQ(&r->Objeto()->Type(), &wsc::CargaCancelamento::Info());
             // The date is a text in this contract and is kept exactly as sent. The contract of
             // the same name in the cancellation namespace, read in the next row, has a real date
             // object instead.
             EXPECT_EQ(r->Objeto()->DataCancelamento(), "18/12/2025 10:00");
             EXPECT_EQ(r->Objeto()->SituacaoCancelamento(), enums::RetornoSolicitacaoCancelamento::Cancelada);
             EXPECT_EQ(r->Objeto()->UsuarioZirodorevived(), "operador.tms");
         },
         "<protocoloIntegracaoCarga>11</protocoloIntegracaoCarga>",
         "<a:Objeto xmlns:c=\"" + kCarga +
             "\"><c:DataCancelamento>18/12/2025 10:00</c:DataCancelamento>"
             "<c:SituacaoCancelamento>Cancelada</c:SituacaoCancelamento>"
             "<c:UsuarioZirodorevived>operador.tms</c:UsuarioZirodorevived></a:Objeto>"},
        {"BuscarCargasCanceladasPorTransportador",
         [](ICargas& s) {
             auto r = s.BuscarCargasCanceladasPorTransportador();
             ASSERT_EQ(r->Objeto().Count(), 1);
             const canc::CargaCancelamento* c = r->Objeto()[0];
             EXPECT_EQ(&c->Type(), &canc::CargaCancelamento::Info());
             // The date is held by pointer and would be null if it had not been read, so it is
             // asserted before NativeToXS is called on it.
             ASSERT_NE(c->DataCancelamento(), nullptr);
             // The time zone offset has to survive reading and writing: the same instant given in
             // UTC would be a different text and fail.
             EXPECT_EQ(c->DataCancelamento()->NativeToXS(), "2025-12-18T10:00:00-03:00");
             EXPECT_EQ(c->ProtocoloCarga(), 11);
             EXPECT_TRUE(c->PossuiDocumentoCancelado());
         },
         "",
         "<a:Objeto xmlns:k=\"" + cancNs +
             "\"><k:CargaCancelamento><k:DataCancelamento>2025-12-18T10:00:00-03:00</k:DataCancelamento>"
             "<k:PossuiDocumentoCancelado>true</k:PossuiDocumentoCancelado>"
             "<k:ProtocoloCarga>11</k:ProtocoloCarga></k:CargaCancelamento></a:Objeto>"},
    };
}

// Googletest constructs a new fixture for each test, so the recorded requests and the queued
// answers start empty and one test cannot disturb another.
class TmsLoadsCall : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    std::shared_ptr<ICargas> service;
    void SetUp() override
    {
        rio->URL = stub.Url();
        service = ICargas::Bind(rio);
    }
};

TEST_F(TmsLoadsCall, EachOperationSendsItsParametersInOrderAndReadsItsOwnResult)
{
    // The temporary vector lives for the whole loop, so the references to its rows stay valid. To
    // cover a further operation, add a row to WireCases; nothing here has to change.
    for (const WireCase& c : WireCases()) {
        // Puts the operation's name into every failure message below, including those raised
        // inside the row's lambda.
        SCOPED_TRACE(c.operation);
        stub.Answer(Answer(c.operation, c.objeto));
        // Requests pile up over the rows, since the stub is shared by the whole loop. The count
        // before the call makes the check relative: 0 then 1 for the first row, 1 then 2 for the
        // second.
        const size_t before = stub.Requests().size();
        c.call(*service);
        const auto requests = stub.Requests();
        // Fatal, because back() on an empty vector is undefined. Unlike an ASSERT in a row's
        // lambda, this one ends the whole test and the remaining rows are not tried. It also
        // catches a call that sends more than one request.
        ASSERT_EQ(requests.size(), before + 1);
        // The header's value includes the double quotes. The service namespace, the interface name
        // and the operation are joined with no separator added after the namespace.
        EXPECT_EQ(requests.back().soapAction, "\"" + tmstest::kService + "ICargas/" + c.operation + "\"");
        // Canonical is applied to both sides so that prefixes and the placing of namespace
        // declarations do not matter, whereas names, order and contents do.
        EXPECT_EQ(Canonical(requests.back().body), Canonical(Request(c.operation, c.request)));
    }
}

TEST_F(TmsLoadsCall, OperationsWithTheSameParametersDifferOnlyByElementAndAction)
{
    // Both answers are queued up front in the order of the calls below. Each is wrapped for its
    // own operation, so swapping the calls without swapping the names here would pair a call with
    // the wrong answer.
    for (const char* op : {"SolicitarCancelamentoDaCarga", "SolicitarCancelamentoDosDocumentosDaCarga"})
        stub.Answer(Answer(op, "<a:Objeto>Cancelada</a:Objeto>"));
    service->SolicitarCancelamentoDaCarga(7, "motivo", "erp");
    service->SolicitarCancelamentoDosDocumentosDaCarga(7, "motivo", "erp");
    const auto r = stub.Requests();
    ASSERT_EQ(r.size(), 2u);
    // The longer name has 41 characters and is replaced wherever it occurs in the body. The
    // shorter name does not contain the longer one, so each pass leaves one occurrence fewer and
    // the loop ends.
    std::string second = r[1].body;
    for (size_t at; (at = second.find("SolicitarCancelamentoDosDocumentosDaCarga")) != std::string::npos;)
        second.replace(at, 41, "SolicitarCancelamentoDaCarga");
    // Compared byte for byte without Canonical: once the element is renamed, the two requests must
    // agree in their prefixes and spacing too.
    EXPECT_EQ(r[0].body, second);
    EXPECT_NE(r[0].soapAction, r[1].soapAction);
}

// ---------------------------------------------------------------- load integration record

TEST(TmsLoadIntegration, MembersCarryTheirTypesAndFlagsAsListed)
{
    const soap::TypeInfo& ci = wsc::CargaIntegracao::Info();
    ASSERT_EQ(ci.members.size(), 269u);
    // Starts empty; operator[] creates a count of zero the first time a kind is met, and does the
    // same for a kind that is looked up but never occurred.
    std::map<soap::Kind, int> kinds;
    for (const soap::MemberInfo& m : ci.members) ++kinds[m.type.kind];
    // The eight counts add up to the total: 106 + 29 + 24 + 21 + 1 + 16 + 61 + 11 = 269. There is
    // thus no room for a member of another kind, and in particular the record has no DateTime
    // member; DataCriacaoCarga, for one, is a text.
    EXPECT_EQ(kinds[soap::Kind::String], 106);
    EXPECT_EQ(kinds[soap::Kind::Boolean], 29);
    EXPECT_EQ(kinds[soap::Kind::Decimal], 24);
    EXPECT_EQ(kinds[soap::Kind::Int], 21);
    EXPECT_EQ(kinds[soap::Kind::Long], 1);
    EXPECT_EQ(kinds[soap::Kind::Enum], 16);
    EXPECT_EQ(kinds[soap::Kind::Contract], 61);
    EXPECT_EQ(kinds[soap::Kind::Array], 11);

    // The last column holds the flags: 1 marks a member that may be left out, 4 one that may be
    // nil, 5 both and 0 neither. Many rows pair members that are easily confused: ExecaoCab and
    // ExecaoCap, FormaAverbacaoCTE with 5 on the load but 1 on the order, or VoyageNo as a text in
    // one booking part and an int in another.
    const tmstest::MemberCase cases[] = {
        {ci, "ProtocoloCotacao", soap::Kind::Long, 1},
        {ci, "ProtocoloCarga", soap::Kind::Int, 1},
        {ci, "ExecaoCab", soap::Kind::Boolean, 5},
        {ci, "FormaAverbacaoCTE", soap::Kind::Enum, 5},
        {ci, "TipoDocumentoAverbacao", soap::Kind::Enum, 5},
        {ci, "TipoPropostaFeeder", soap::Kind::Enum, 5},
        {ci, "TipoServicoCarga", soap::Kind::Enum, 5},
        {ci, "SituacaoCarga", soap::Kind::Enum, 1},
        {ci, "DataCriacaoCarga", soap::Kind::String, 5},
        {ci, "DiasRestricaoEntrega", soap::Kind::Array, 5},
        {ci, "CubagemTotal", soap::Kind::Decimal, 1},
        {wsc::Pedido::Info(), "ExecaoCap", soap::Kind::Boolean, 5},
        {wsc::Pedido::Info(), "FormaAverbacaoCTE", soap::Kind::Enum, 1},
        {wsc::Pedido::Info(), "TipoDocumentoAverbacao", soap::Kind::Enum, 1},
        {wsc::Pedido::Info(), "TipoPropostaFeeder", soap::Kind::Enum, 1},
        {wsc::Pedido::Info(), "TipoServicoCarga", soap::Kind::Enum, 5},
        {wsc::Pedido::Info(), "Protocolo", soap::Kind::Int, 1},
        {wsc::CargaIntegracaoCompleta::Info(), "FecharCargaAutomaticamente", soap::Kind::Boolean, 5},
        {wsc::NotaFiscal::Info(), "DataEmissao", soap::Kind::DateTime, 1},
        {wsc::CargaRotaFrete::Info(), "TipoUltimoPontoRoteirizacao", soap::Kind::Enum, 5},
        {wsc::RetornoBooking::Info(), "CodigoMensagem", soap::Kind::Int, 1},
        {resumo::Documento::Info(), "CodigoMensagem", soap::Kind::String, 5},
        {wsc::BookingPortageFreight::Info(), "VoyageNo", soap::Kind::String, 4},
        {wsc::BookingPortageRoutingInformation::Info(), "VoyageNo", soap::Kind::Int, 0},
        {canc::EnvioCancelamentoCarga::Info(), "DataCancelamento", soap::Kind::DateTime, 5},
        {canc::EnvioCancelamentoAverbacaoCTe::Info(), "Status", soap::Kind::Enum, 1},
        {canc::EnvioCancelamentoCTe::Info(), "Status", soap::Kind::String, 5},
        {canc::JustificativaCancelamento::Info(), "CodigoIntegradao", soap::Kind::String, 5},
        {rest::DocumentoTransporte::Info(), "Pedido", soap::Kind::Array, 5},
        {odv::WebService::Rest::Unilever::Pedido::Info(), "TipoPercurso", soap::Kind::Contract, 5},
        {odv::WebService::Rest::Unilever::Stage::Info(), "TipoPercurso", soap::Kind::Enum, 1},
    };
    tmstest::ExpectMembers(cases);
    // Capitals sort before small letters.
    const auto& p = wsc::Protocolos::Info().members;
    // This order is also the order on the wire, which is why RastreamentoPedido precedes
    // protocoloIntegracaoCarga in the VincularCargas request. The names are C strings, so STREQ
    // compares characters where EQ would compare addresses.
    EXPECT_STREQ(p[3].name, "Remetente");
    EXPECT_STREQ(p[4].name, "protocoloIntegracaoCarga");
}

TEST(TmsLoadIntegration, OnlyTheMembersAssignedAreWritten)
{
    wsc::CargaIntegracao c;
    c.SetNumeroCarga("CG-1");
    EXPECT_EQ(Canonical(Write(c)),
              Canonical("<CargaIntegracao xmlns=\"" + kCarga + "\"><NumeroCarga>CG-1</NumeroCarga></CargaIntegracao>"));
    // Assigning a default value still writes it.
    c.SetProtocoloCarga(0);
    // Assigned last but written first: the output follows the contract's member order, not the
    // order of the setter calls. What counts is that a setter was called, so false and 0 appear
    // although they equal the defaults.
    c.SetExecaoCab(false);
    EXPECT_EQ(Canonical(Write(c)), Canonical("<CargaIntegracao xmlns=\"" + kCarga +
                                             "\"><ExecaoCab>false</ExecaoCab><NumeroCarga>CG-1</NumeroCarga>"
                                             "<ProtocoloCarga>0</ProtocoloCarga></CargaIntegracao>"));
}

TEST(TmsLoadIntegration, TheDaysOfDeliveryRestrictionTravelAsDayNames)
{
    wsc::CargaIntegracao c;
    enums::ArrayOfDiaSemana dias;
    // Three days that are not adjacent are added, so a mix-up with a range or with the
    // enumeration's numbers would show in the names written.
    for (auto d : {enums::DiaSemana::Domingo, enums::DiaSemana::Quarta, enums::DiaSemana::Sabado}) dias.Add(d);
    (void)c.SetDiasRestricaoEntrega(std::move(dias));
    const std::string xml = Write(c);
    const std::string e = Dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores");
    // The list element belongs to the load namespace, while its items are in the namespace of the
    // enumerations, hence the second prefix.
    EXPECT_EQ(Canonical(xml),
              Canonical("<CargaIntegracao xmlns=\"" + kCarga + "\"><DiasRestricaoEntrega xmlns:e=\"" + e +
                        "\"><e:DiaSemana>Domingo</e:DiaSemana><e:DiaSemana>Quarta</e:DiaSemana>"
                        "<e:DiaSemana>Sabado</e:DiaSemana></DiasRestricaoEntrega></CargaIntegracao>"));
    auto back = Read<wsc::CargaIntegracao>(xml);
    ASSERT_EQ(back->DiasRestricaoEntrega().Count(), 3);
    EXPECT_EQ(back->DiasRestricaoEntrega()[2], enums::DiaSemana::Sabado);
    // After reading, a member counts as specified when its element was present. Lacres was not in
    // the document, so it must not be marked, or it would be sent when the record is written
    // again.
    EXPECT_TRUE(back->DiasRestricaoEntrega_Specified());
    EXPECT_FALSE(back->Lacres_Specified());
}

TEST(TmsLoadIntegration, AnOrdersCompaniesAreReadIntoTheirOwnContracts)
{
    // The enumeration's text is taken from EnumName for value 1 and the test later expects 1 back,
    // so it covers the conversion both ways without fixing the name in the test.
    const std::string xml = "<Pedido xmlns=\"" + kCarga + "\" xmlns:o=\"" + Dc("Dominio.ObjetosDeValor") +
                            "\" xmlns:p=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") +
                            "\"><TransportadoraEmitente><o:ANTT>12345</o:ANTT><o:Inscricao_ST>ST-9</o:Inscricao_ST>"
                            "<o:RazaoSocial>Transportes Pantanal Ltda</o:RazaoSocial>"
                            "<o:TipoInclusaoPedagioBaseCalculoICMS>" +
                            std::string(soap::EnumName(enums::info::TipoInclusaoPedagioBaseCalculoICMS, 1)) +
                            "</o:TipoInclusaoPedagioBaseCalculoICMS></TransportadoraEmitente>"
                            "<TransportadoraEmitentePedido><p:InscricaoST>ST-8</p:InscricaoST>"
                            "</TransportadoraEmitentePedido></Pedido>";
    auto p = Read<wsc::Pedido>(xml);
    const odv::Empresa* emitente = p->TransportadoraEmitente();
    ASSERT_NE(emitente, nullptr);
    EXPECT_EQ(&emitente->Type(), &odv::Empresa::Info());
    // The member count helps tell this company contract from the shorter one of the same name.
    // Their spellings differ as well: Inscricao_ST here, InscricaoST in the other.
    EXPECT_EQ(emitente->Type().members.size(), 37u);
    EXPECT_EQ(emitente->Inscricao_ST(), "ST-9");
    EXPECT_EQ(emitente->RazaoSocial(), "Transportes Pantanal Ltda");
    EXPECT_EQ(int(emitente->TipoInclusaoPedagioBaseCalculoICMS()), 1);
    ASSERT_NE(p->TransportadoraEmitentePedido(), nullptr);
    EXPECT_EQ(&p->TransportadoraEmitentePedido()->Type(), &odv::Embarcador::Pessoas::Empresa::Info());
    EXPECT_EQ(p->TransportadoraEmitentePedido()->InscricaoST(), "ST-8");
    // An absent part reads as null rather than as an empty object, so callers have to test the
    // pointer before using it.
    EXPECT_EQ(p->EmpresaResponsavel(), nullptr);
    // The load's own issuing carrier is the shorter company, its responsible company a third
    // contract.
    EXPECT_EQ(tmstest::Member(wsc::CargaIntegracao::Info(), "TransportadoraEmitente")->type.type,
              &odv::Embarcador::Pessoas::Empresa::Info());
    EXPECT_EQ(tmstest::Member(wsc::CargaIntegracao::Info(), "EmpresaResponsavel")->type.type,
              &odv::Embarcador::Carga::EmpresaResponsavel::Info());
}

// ---------------------------------------------------------------- bookings

TEST(TmsBooking, ANewBookingWritesItsEightMembersInSchemaOrder)
{
    wsc::Booking b;
    // Nothing has been assigned, yet eight elements result: three empty texts, two zeros and three
    // nil parts.
    const std::string xml = Write(b);
    EXPECT_EQ(Canonical(xml),
              Canonical("<Booking xmlns=\"" + kCarga + "\" xmlns:i=\"" + kXsi +
                        "\"><ProtocolReferenceIntegration/><ClientReference/><Reference/>"
                        "<ModeOfTransport>0</ModeOfTransport><TypeOfTransport>0</TypeOfTransport>"
                        "<Status i:nil=\"true\"/><Portage i:nil=\"true\"/><Container i:nil=\"true\"/></Booking>"));
    auto back = Read<wsc::Booking>(xml);
    // The nil parts come back as null pointers, and the written 0 comes back as 0, so a booking
    // that was never filled in survives the round trip.
    EXPECT_EQ(back->Status(), nullptr);
    EXPECT_EQ(back->ModeOfTransport(), 0);
}

TEST(TmsBooking, ADateNeverAssignedIsLeftOutForAnEmptyDateWouldBeInvalid)
{
    // Shows both states of one date member: absent from the first document, then present in the
    // second. The texts beside it are written as empty elements in both.
    wsc::BookingStatusMaritme s;
    s.SetStatusCode("DEP");
    EXPECT_EQ(Canonical(Write(s)), Canonical("<BookingStatusMaritme xmlns=\"" + kCarga +
                                             "\"><StatusCode>DEP</StatusCode><UTCTimeDifference/>"
                                             "<StatusLocation/><StatusRemarks/></BookingStatusMaritme>"));
    (void)s.SetStatusDateTime(std::make_unique<soap::TXSDateTime>("2025-12-18T06:30:00-03:00"));
    // StatusDateTime is assigned after StatusCode but still has to land in its schema position,
    // between StatusCode and UTCTimeDifference.
    const std::string xml = Write(s);
    EXPECT_EQ(Canonical(xml),
              Canonical("<BookingStatusMaritme xmlns=\"" + kCarga +
                        "\"><StatusCode>DEP</StatusCode><StatusDateTime>2025-12-18T06:30:00-03:00</StatusDateTime>"
                        "<UTCTimeDifference/><StatusLocation/><StatusRemarks/></BookingStatusMaritme>"));
    EXPECT_EQ(Read<wsc::BookingStatusMaritme>(xml)->StatusDateTime()->NativeToXS(), "2025-12-18T06:30:00-03:00");

    // The freight part writes its eight texts and numbers and none of its ten dates.
    wsc::BookingPortageFreight f;
    // The single assignment fills one of the six texts; the other five are empty elements and the
    // two numbers are 0, which makes the eight elements expected below.
    f.SetVoyageNo("V-042S");
    EXPECT_EQ(Canonical(Write(f)),
              Canonical("<BookingPortageFreight xmlns=\"" + kCarga +
                        "\"><BookingNumber>0</BookingNumber><Despachante/><PortOfLoading/>"
                        "<ShippingLineSCACCode/><OceanBLNo/><VoyageNo>V-042S</VoyageNo><VesselName/>"
                        "<ShipmentMovement>0</ShipmentMovement></BookingPortageFreight>"));
}

TEST(TmsBooking, TheBookingFamilyIsPlainAndKeepsItsSchemaNames)
{
    // The ten contracts are checked member by member through their type information, without
    // creating any object. A new booking part has to be listed here, and the totals at the end
    // adjusted.
    const soap::TypeInfo* family[] = {
        &wsc::Booking::Info(),
        &wsc::BookingStatus::Info(),
        &wsc::BookingStatusMaritme::Info(),
        &wsc::BookingStatusAir::Info(),
        &wsc::BookingPortage::Info(),
        &wsc::BookingPortageFreight::Info(),
        &wsc::BookingPortageRoutingInformation::Info(),
        &wsc::BookingPortageCargoDetails::Info(),
        &wsc::BookingContainer::Info(),
        &wsc::BookingContainerDetails::Info(),
    };
    int nillable = 0, bare = 0, ints = 0, dates = 0;
    for (const soap::TypeInfo* t : family)
        for (const soap::MemberInfo& m : t->members) {
            SCOPED_TRACE(std::string(t->name) + "." + m.name);
            // An exact comparison, not a bit test: a member with flags 1 or 5 ends up in the other
            // branch and fails the check against 0. In this family a member is therefore either
            // nillable or plain, and cannot be left out by flag.
            if (m.flags == 4) {
                ++nillable;
                EXPECT_TRUE(m.type.kind == soap::Kind::String || m.type.kind == soap::Kind::Contract);
            } else {
                EXPECT_EQ(m.flags, 0u);
                ++bare;
                // Each comparison yields 0 or 1 and is added to its counter; a plain member of a
                // third kind would raise neither.
                ints += m.type.kind == soap::Kind::Int;
                dates += m.type.kind == soap::Kind::DateTime;
            }
        }
    // The totals interlock: 8 ints and 17 dates make up the 25 plain members, so no other kind is
    // among them, and with the 31 nillable ones the family has 56 members.
    EXPECT_EQ(nillable, 31);
    EXPECT_EQ(bare, 25);
    EXPECT_EQ(ints, 8);
    EXPECT_EQ(dates, 17);
    const auto& r = wsc::BookingPortageRoutingInformation::Info().members;
    // The names are asserted letter for letter because they are the element names that travel. The
    // positions 3 and 5 fix their place in the writing order too.
    EXPECT_STREQ(r[3].name, "PortOfoadingLocation");
    EXPECT_STREQ(r[5].name, "PortOfDischargLocation");
    EXPECT_EQ(wsc::RetornoBooking::Info().members[0].flags, 1u); // not of the family
}

// ---------------------------------------------------------------- cancellation, yard, REST

TEST(TmsCancellation, ACancellationWritesOnlyWhatWasAssigned)
{
    canc::EnvioCancelamentoCarga e;
    // The expectation is given directly in Canonical's output form: the namespace in braces, the
    // local name and a line end. A record with nothing assigned is its bare root element.
    EXPECT_EQ(Canonical(Write(e)),
              "{" + Dc("Dominio.ObjetosDeValor.WebService.CargaCancelamento") + "}EnvioCancelamentoCarga\n");
    e.SetProtocoloCarga(901);
    // Enumeration members follow the same rule as the others: written by name once assigned,
    // absent before that.
    e.SetTipo(enums::TipoCancelamentoCarga::Anulacao);
    const std::string ns = Dc("Dominio.ObjetosDeValor.WebService.CargaCancelamento");
    EXPECT_EQ(Canonical(Write(e)), Canonical("<EnvioCancelamentoCarga xmlns=\"" + ns +
                                             "\"><ProtocoloCarga>901</ProtocoloCarga><Tipo>Anulacao</Tipo>"
                                             "</EnvioCancelamentoCarga>"));
    // A date assigned no object travels as nil.
    (void)e.SetDataCancelamento(nullptr);
    // Assigning null counts as an assignment, so the date is now present as nil. Together with the
    // empty record above this shows that leaving a member out and sending it as nil are different
    // messages.
    const std::string xml = Write(e);
    EXPECT_EQ(Canonical(xml), Canonical("<EnvioCancelamentoCarga xmlns=\"" + ns + "\" xmlns:i=\"" + kXsi +
                                        "\"><DataCancelamento i:nil=\"true\"/><ProtocoloCarga>901</ProtocoloCarga>"
                                        "<Tipo>Anulacao</Tipo></EnvioCancelamentoCarga>"));
    auto back = Read<canc::EnvioCancelamentoCarga>(xml);
    // Both checks are needed to recognise a nil: the getter returns null for an absent date as
    // well, and the specified mark tells the two apart. CTes, which was never in the document, has
    // no such mark.
    EXPECT_TRUE(back->DataCancelamento_Specified());
    EXPECT_EQ(back->DataCancelamento(), nullptr);
    EXPECT_FALSE(back->CTes_Specified());
}

TEST(TmsTransportDocument, ThreeSealsTravelAsThreeStringItems)
{
    rest::DocumentoTransporte d;
    tms::Arrays::ArrayOfstring lacres;
    // The order of the calls to Add is the order of the items on the wire, and the item read back
    // at index 1 is expected to be L-002.
    for (const char* l : {"L-001", "L-002", "L-003"}) lacres.Add(l);
    (void)d.SetLacres(std::move(lacres));
    const std::string xml = Write(d);
    // Lacres is in the namespace of the REST contracts, but its items are string elements of the
    // shared arrays namespace, so the expected document declares both.
    EXPECT_EQ(Canonical(xml), Canonical("<DocumentoTransporte xmlns=\"" + Dc("Dominio.ObjetosDeValor.WebService.Rest") +
                                        "\" xmlns:a=\"" + tmstest::kArrays +
                                        "\"><Lacres><a:string>L-001</a:string><a:string>L-002</a:string>"
                                        "<a:string>L-003</a:string></Lacres></DocumentoTransporte>"));
    auto back = Read<rest::DocumentoTransporte>(xml);
    ASSERT_EQ(back->Lacres().Count(), 3);
    EXPECT_EQ(back->Lacres()[1], "L-002");
}

TEST(TmsTransportDocument, ItsVehicleNestsTrailersOfTheSameContract)
{
    rest::Veiculo v;
    v.SetPlaca("ABC1D23");
    rest::ArrayOfVeiculo reboques;
    // Add keeps the new trailer and returns a pointer to it, so the plate can be set on the item
    // already inside the list. The list is then moved into the vehicle and should not be used
    // afterwards.
    for (const char* placa : {"REB1A11", "REB2B22"}) reboques.Add(std::make_unique<rest::Veiculo>())->SetPlaca(placa);
    (void)v.SetReboques(std::move(reboques));
    const std::string ns = Dc("Dominio.ObjetosDeValor.WebService.Rest");
    const std::string xml = Write(v);
    EXPECT_EQ(Canonical(xml), Canonical("<Veiculo xmlns=\"" + ns +
                                        "\"><Placa>ABC1D23</Placa><Reboques><Veiculo><Placa>REB1A11</Placa></Veiculo>"
                                        "<Veiculo><Placa>REB2B22</Placa></Veiculo></Reboques></Veiculo>"));
    // The original is compared with the copy read from its own output, nested trailers included.
    // The temporary returned by Read lives until the end of this statement, long enough for the
    // comparison.
    roundtrip::ExpectSame(v, *Read<rest::Veiculo>(xml), "Veiculo");
}

} // namespace
