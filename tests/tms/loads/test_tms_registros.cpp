// The loads endpoint's registration and the records it shares with the other endpoints:
// parties, places and fleet, freight and finance, the shipper-domain load records, products,
// and the enumerations, written against hand-written XML and read back.
#include "tms_fixture.h"

#include "TMSCargas.soap.h"

#include "soap/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace pessoas = odv::Embarcador::Pessoas;
namespace frota = odv::Embarcador::Frota;
namespace frete = odv::Embarcador::Frete;
namespace carga = odv::Embarcador::Carga;
namespace enums = odv::Embarcador::Enumeradores;
using tmstest::Dc;

// The call sits in a namespace-scope initializer so that the environment is registered before main
// starts running the tests. Googletest takes ownership of the environment and deletes it, so the
// bare new has no matching delete here and the pointer must not be freed.
// TMSCargas::Initialization is the one endpoint in the list; adding another would upset the exact
// counts and the check that CCe is absent.
const auto* const registration =
    ::testing::AddGlobalTestEnvironment(new tmstest::Registration({TMSCargas::Initialization}));

using tmstest::Canonical;
using tmstest::Error;
using tmstest::Member;
using tmstest::Read;
using tmstest::Write;

// ---------------------------------------------------------------- registration

TEST(TmsLoadsRegistration, RegistersTheInterfaceThenTheTypesOfItsEndpointOnce)
{
    const auto& log = tmstest::Registration::Log();
    // ASSERT rather than EXPECT, because the next checks index entries 0 to 2 and must not run on
    // a shorter log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "RegisterInterface(ICargas, \"" + tmstest::kService + "\", \"utf-8\", \"\", \"\")");
    // The action is recorded with its %operationName% placeholder still in place; one pattern
    // serves the interface's operations.
    EXPECT_EQ(log[1], "RegisterDefaultSOAPAction(ICargas, \"" + tmstest::kService + "ICargas/%operationName%\")");
    EXPECT_EQ(log[2], "RegisterInvokeOptions(ICargas, ioDocument)");
    // Class lines are split in two by the text "Element, ": those that hold it are element
    // classes, the rest are contracts.
    int contracts = 0, elements = 0, others = 0;
    for (const std::string& line : log) {
        // rfind with position 0 can match only at the start of the line, so it serves as a prefix
        // test. An XSInfo line is counted here and then dropped by the next test, as are the three
        // interface lines, which match neither prefix.
        if (line.rfind("RegisterXSInfo(", 0) == 0) ++others;
        if (line.rfind("RegisterXSClass(", 0) != 0) continue;
        (line.find("Element, ") != std::string::npos ? elements : contracts)++;
    }
    // The two class counts are equal because each contract is registered together with one element
    // class. A difference between them points to a missing half of such a pair.
    EXPECT_EQ(contracts, 234);
    EXPECT_EQ(elements, 234);
    EXPECT_EQ(others, 89 + 91);

    // The ioDocument option seen in the log must also have reached the registry's entry, which is
    // what the document flag shows.
    const auto& e = soap::InvRegistry().Entry(TMSCargas::ICargas::Info());
    EXPECT_TRUE(e.document);
    EXPECT_EQ(e.ns, tmstest::kService);

    TMSCargas::Initialization(); // a second run registers nothing
    EXPECT_EQ(soap::RegistrationLog(), log);
}

TEST(TmsLoadsRegistration, NamesakesResolveToTheirOwnDeclarationByNamespace)
{
    // Four contracts share the XML name Pedido, so the name alone can't pick one. The table holds
    // each TypeInfo by reference, not by copy, because the checks below compare addresses.
    const struct {
        std::string ns;
        const soap::TypeInfo& type;
    } pedidos[] = {
        {Dc("Dominio.ObjetosDeValor.WebService.Carga"), odv::WebService::Carga::Pedido::Info()},
        {Dc("Dominio.ObjetosDeValor.WebService.Carga.Resumo"), odv::WebService::Carga::Resumo::Pedido::Info()},
        {Dc("Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"),
         odv::WebService::Carregamento::EncaixeRetira::Pedido::Info()},
        {Dc("Dominio.ObjetosDeValor.WebService.Rest.Unilever"), odv::WebService::Rest::Unilever::Pedido::Info()},
    };
    for (const auto& p : pedidos) {
        SCOPED_TRACE(p.ns);
        const auto found = soap::RemClassRegistry().FindXml(p.ns, "Pedido");
        // The lookup result is indexed below, hence ASSERT; a wrong size ends the whole test, not
        // just this round of the loop.
        ASSERT_EQ(found.size(), 2u); // the contract and its element class
        EXPECT_EQ(found[0], &p.type);
        // The order matters: the contract comes first, then the element class, whose base pointer
        // leads back to that same contract and not to a namesake.
        EXPECT_EQ(found[1]->base, &p.type);
        EXPECT_EQ(soap::RemClassRegistry().Entry(p.type).xmlName, "Pedido");
    }
    // An enumeration and a contract share the XML name UnidadeMedida in two namespaces.
    EXPECT_EQ(soap::RemClassRegistry().FindXml(Dc("Dominio.Enumeradores"), "UnidadeMedida"),
              std::vector<const soap::TypeInfo*>{&tms::Dominio::Enumeradores::info::UnidadeMedida});
    // Two results again, as for Pedido: the contract and its element class. The enumeration above
    // is found alone, since it has no element class.
    EXPECT_EQ(soap::RemClassRegistry().FindXml(Dc("Dominio.ObjetosDeValor.Embarcador.CTe"), "UnidadeMedida").size(),
              2u);
    // A type of another endpoint alone is not registered by this one.
    EXPECT_TRUE(soap::RemClassRegistry().FindXml(Dc("Dominio.ObjetosDeValor.WebService.CTe"), "CCe").empty());
}

// ---------------------------------------------------------------- parties, places, fleet

TEST(TmsParties, APersonWritesOnlyWhatWasAssignedInOrderAndNamespace)
{
    // With nothing assigned, the output is the bare root element: unset members leave no empty
    // elements behind.
    pessoas::Pessoa p;
    EXPECT_EQ(Canonical(Write(p)),
              Canonical("<Pessoa xmlns=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") + "\"/>"));
    // The name is assigned before the tax number, yet the expected XML has CPFCNPJ first, so the
    // output order comes from the contract and not from the calls.
    p.SetRazaoSocial("Frigorífico Boa Vista Ltda");
    p.SetCPFCNPJ("12345678000190");
    const std::string ns = Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas");
    // The expected text uses the prefix p where the earlier one used a default namespace. Both
    // sides go through Canonical, so the test doesn't depend on the prefixes the writer picks.
    EXPECT_EQ(Canonical(Write(p)), Canonical("<p:Pessoa xmlns:p=\"" + ns +
                                             "\"><p:CPFCNPJ>12345678000190</p:CPFCNPJ>"
                                             "<p:RazaoSocial>Frigorífico Boa Vista Ltda</p:RazaoSocial></p:Pessoa>"));

    // A flag-guarded boolean assigned false is written with the value false.
    p.SetExigeAgendamento(false);
    const std::string xml = Write(p);
    // This searches the raw text, so the pattern begins at the local name and leaves out whatever
    // prefix stands before it.
    EXPECT_NE(xml.find("ExigeAgendamento>false<"), std::string::npos) << xml;
    auto back = Read<pessoas::Pessoa>(xml);
    // Only the Specified flags can tell a false that was sent from a member that was absent.
    // ExigeAgendamento was in the XML as false, GerarCIOT was not there at all.
    EXPECT_TRUE(back->ExigeAgendamento_Specified());
    EXPECT_FALSE(back->GerarCIOT_Specified());
    EXPECT_EQ(back->RazaoSocial(), "Frigorífico Boa Vista Ltda");
}

// Builds a trailer, itself a Veiculo, with one piece of equipment. Ownership passes by move at
// each step: equipment into the array, array into the trailer, trailer to the caller. The local
// variables must not be used after their move.
std::unique_ptr<frota::Veiculo> Reboque(const std::string& placa, const std::string& equipamento)
{
    auto r = std::make_unique<frota::Veiculo>();
    r->SetPlaca(placa);
    frota::ArrayOfEquipamento equipamentos;
    auto e = std::make_unique<frota::Equipamento>();
    e->SetNumero(equipamento);
    equipamentos.Add(std::move(e));
    (void)r->SetEquipamentos(std::move(equipamentos));
    return r;
}

TEST(TmsFleet, AVehicleWithTwoTrailersIsWrittenAsNestedVehicleItemsAndReadBack)
{
    frota::Veiculo v;
    v.SetPlaca("ABC1D23");
    frota::ArrayOfVeiculo reboques;
    reboques.Add(Reboque("REB0A01", "EQ-1"));
    reboques.Add(Reboque("REB0A02", "EQ-2"));
    (void)v.SetReboques(std::move(reboques));

    const std::string xml = Write(v);
    const std::string ns = Dc("Dominio.ObjetosDeValor.Embarcador.Frota");
    // Builds the expected XML of one trailer. Equipamentos stands before Placa although Reboque
    // sets the plate first, because members are written in contract order.
    auto trailer = [](const std::string& placa, const std::string& eq) {
        return "<f:Veiculo><f:Equipamentos><f:Equipamento><f:Numero>" + eq +
               "</f:Numero></f:Equipamento></f:Equipamentos><f:Placa>" + placa + "</f:Placa></f:Veiculo>";
    };
    EXPECT_EQ(Canonical(xml),
              Canonical("<f:Veiculo xmlns:f=\"" + ns + "\"><f:Placa>ABC1D23</f:Placa><f:Reboques>" +
                        trailer("REB0A01", "EQ-1") + trailer("REB0A02", "EQ-2") + "</f:Reboques></f:Veiculo>"));
    auto back = Read<frota::Veiculo>(xml);
    roundtrip::ExpectSame(v, *back, "Veiculo");
    // The count is asserted before item 1 is indexed. Finding EQ-2 there shows that the trailers
    // kept the order in which they were added and that each kept its own equipment.
    ASSERT_EQ(back->Reboques().Count(), 2);
    EXPECT_EQ(back->Reboques()[1]->Equipamentos()[0]->Numero(), "EQ-2");
}

TEST(TmsFleet, TenThousandNestedTrailersAreRefusedWithoutACrash)
{
    std::string xml = "<Veiculo xmlns=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Frota") + "\">";
    // Each round opens two elements, so 10000 rounds and the root make 20001 levels. The reader
    // must give up at its limit of 256; following such input by recursion all the way down could
    // exhaust the stack.
    for (int i = 0; i < 10000; ++i) xml += "<Reboques><Veiculo>";
    for (int i = 0; i < 10000; ++i) xml += "</Veiculo></Reboques>";
    xml += "</Veiculo>";
    EXPECT_EQ(Error([&] { Read<frota::Veiculo>(xml); }), "The XML nests elements deeper than 256 levels");

    // A chain of trailers of a sane depth reads.
    std::string sane = "<Veiculo>";
    // Forty rounds make 81 nested levels with the root, and Placa inside the innermost trailer is
    // the 82nd, well below 256. The text declares no namespace and is still expected to read.
    for (int i = 0; i < 40; ++i) sane += "<Reboques><Veiculo><Placa>P" + std::to_string(i) + "</Placa>";
    for (int i = 0; i < 40; ++i) sane += "</Veiculo></Reboques>";
    sane += "</Veiculo>";
    const frota::Veiculo* v = Read<frota::Veiculo>(sane).release();
    // v is about to walk down the chain, so the root needs a separate owner. It keeps every
    // trailer alive during the walk and frees the whole chain at the end; v itself only borrows.
    std::unique_ptr<const frota::Veiculo> owner(v);
    // The root is not counted. The walk ends at the innermost trailer, whose missing Reboques must
    // read as an empty list with a count of 0. That trailer was written in the last round, i = 39,
    // hence the plate P39.
    int depth = 0;
    while (v->Reboques().Count() == 1) v = v->Reboques()[0], ++depth;
    EXPECT_EQ(depth, 40);
    EXPECT_EQ(v->Placa(), "P39");
}

TEST(TmsFleet, AVehiclesCarrierIsTheNineteenMemberCompany)
{
    // The Transportador element belongs to the fleet namespace, while its children belong to the
    // namespace of the parties, where their contract is declared. The prefix e marks that change.
    const std::string xml = "<Veiculo xmlns=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Frota") +
                            "\"><Placa>XYZ9K88</Placa><Transportador xmlns:e=\"" +
                            Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") +
                            "\"><e:CNPJ>11222333000144</e:CNPJ><e:InscricaoST>ST-1</e:InscricaoST>"
                            "<e:RNTRC>00012345</e:RNTRC></Transportador></Veiculo>";
    auto v = Read<frota::Veiculo>(xml);
    const pessoas::Empresa* t = v->Transportador();
    ASSERT_NE(t, nullptr);
    // Comparing addresses of type information proves that the object created is exactly this
    // Empresa and not its namesake.
    EXPECT_EQ(&t->Type(), &pessoas::Empresa::Info());
    EXPECT_EQ(t->Type().members.size(), 19u);
    EXPECT_EQ(t->InscricaoST(), "ST-1");
    EXPECT_EQ(t->RNTRC(), "00012345");
    // The fuller company of the root namespace is another contract, with other members.
    EXPECT_EQ(odv::Empresa::Info().members.size(), 37u);
    // The two contracts spell this member differently, with and without the underscore. Checking
    // both spellings would expose a mix-up of the two types.
    EXPECT_NE(Member(odv::Empresa::Info(), "Inscricao_ST"), nullptr);
    EXPECT_EQ(Member(odv::Empresa::Info(), "InscricaoST"), nullptr);
    EXPECT_EQ(Member(pessoas::Empresa::Info(), "Inscricao_ST"), nullptr);
}

TEST(TmsRecords, MembersCarryTheirNamesTypesAndFlagsAsListed)
{
    // Each row gives a contract, a member name, its kind and its flags. The names are also the
    // element names on the wire, so odd spellings must stay: Equipamento has Renavan, Veiculo has
    // Renavam. Equal names don't imply equal kinds either: CodigoIntegracao is an Int on Container
    // but takes text on frete::Componente.
    const tmstest::MemberCase cases[] = {
        {pessoas::Pessoa::Info(), "ExigirNumeroNumeroReferenciaCliente", soap::Kind::Boolean, 1},
        {pessoas::Pessoa::Info(), "IndicadorIE", soap::Kind::Enum, 5},
        {pessoas::GrupoPessoa::Info(), "TiposOperacaoes", soap::Kind::Array, 5},
        {frota::Equipamento::Info(), "Renavan", soap::Kind::String, 5},
        {frota::Veiculo::Info(), "Renavam", soap::Kind::String, 5},
        {frota::Veiculo::Info(), "RNTC", soap::Kind::String, 5},
        {frota::Veiculo::Info(), "TipoTagValePedagio", soap::Kind::Enum, 5},
        {frota::Veiculo::Info(), "PossuiTagValePedagio", soap::Kind::Boolean, 5},
        {frota::Veiculo::Info(), "CapacidadeMaximaTanque", soap::Kind::Decimal, 1},
        {odv::Cliente::Info(), "Codigo", soap::Kind::Double, 1},
        {odv::Cliente::Info(), "Cidades", soap::Kind::Array, 5},
        {pessoas::Certificado::Info(), "DataFim", soap::Kind::DateTime, 1},
        {odv::Embarcador::Logistica::SubareaCliente::Info(), "CodigoCliente", soap::Kind::Double, 1},
        {odv::Embarcador::Financeiro::Justificativa::Info(), "CodigoIntegradao", soap::Kind::String, 5},
        {odv::Embarcador::Documentos::Documentacao::Info(), "EmailOperadorTrakingDocumentacao", soap::Kind::String, 5},
        {odv::Embarcador::Documentos::Documentacao::Info(), "Protocolo", soap::Kind::Long, 1},
        {frete::FreteRota::Info(), "rotaSemFrete", soap::Kind::Variant, 5},
        {carga::Motorista::Info(), "Ativo", soap::Kind::Boolean, 5},
        {carga::Motorista::Info(), "OrgaoEmissorRG", soap::Kind::Enum, 5},
        {carga::Motorista::Info(), "tipoMotorista", soap::Kind::Enum, 1},
        {carga::DivisaoCapacidadeModeloVeicular::Info(), "Coluna", soap::Kind::Int, 5},
        {carga::Porto::Info(), "DiasAntesDoPodParaEnvioDaDocumentacao", soap::Kind::Int, 5},
        {carga::Container::Info(), "DencidadeProduto", soap::Kind::Decimal, 1},
        {carga::Container::Info(), "CodigoIntegracao", soap::Kind::Int, 1},
        {carga::Carregamento::Info(), "ProtocoloPreCarga", soap::Kind::String, 5},
        {carga::Carregamento::Info(), "ProtocolosPedidos", soap::Kind::Array, 5},
        {odv::Embarcador::Pedido::Produto::Info(), "Imuno", soap::Kind::Int, 5},
        {odv::Embarcador::Pedido::Produto::Info(), "MetroCubito", soap::Kind::Decimal, 1},
        {odv::Embarcador::Pedido::RateioFreteProdutoComponentes::Info(), "ValorRateadoComponete", soap::Kind::Decimal,
         1},
    };
    tmstest::ExpectMembers(cases);
    // The driver's members end with the one of small initial.
    EXPECT_STREQ(carga::Motorista::Info().members.back().name, "tipoMotorista");
    // The table lists selected members only; the totals catch a member added or lost outside it.
    EXPECT_EQ(carga::Motorista::Info().members.size(), 30u);
    EXPECT_EQ(odv::Embarcador::Pedido::Produto::Info().members.size(), 63u);
}

// ---------------------------------------------------------------- freight and finance

TEST(TmsFreight, AFreightValueWithTwoComponentsWritesComponenteAdicionalItems)
{
    frete::FreteValor f;
    frete::ArrayOfComponenteAdicional componentes;
    // The decimals are built from text, and the expected XML keeps that text as given: 120.50 and
    // 1500.00 hold on to their trailing zeros, and 80 gains none.
    for (const auto& [codigo, valor] : {std::pair{"PED", "120.50"}, std::pair{"DESC", "80"}}) {
        auto c = std::make_unique<frete::ComponenteAdicional>();
        auto componente = std::make_unique<frete::Componente>();
        componente->SetCodigoIntegracao(codigo);
        componente->SetTipoComponenteFrete(enums::TipoComponenteFrete::PEDAGIO);
        (void)c->SetComponente(std::move(componente));
        (void)c->SetValorComponente(std::make_unique<soap::TXSDecimal>(valor));
        // The item's position in the list is its position in the XML, so PED comes out before
        // DESC.
        componentes.Add(std::move(c));
    }
    (void)f.SetComponentesAdicionais(std::move(componentes));
    (void)f.SetValorTotalAReceber(std::make_unique<soap::TXSDecimal>("1500.00"));

    const std::string xml = Write(f);
    auto item = [](const std::string& codigo, const std::string& valor) {
        return "<r:ComponenteAdicional><r:Componente><r:CodigoIntegracao>" + codigo +
               "</r:CodigoIntegracao><r:TipoComponenteFrete>PEDAGIO</r:TipoComponenteFrete></r:Componente>"
               "<r:ValorComponente>" +
               valor + "</r:ValorComponente></r:ComponenteAdicional>";
    };
    EXPECT_EQ(Canonical(xml), Canonical("<r:FreteValor xmlns:r=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Frete") +
                                        "\"><r:ComponentesAdicionais>" + item("PED", "120.50") + item("DESC", "80") +
                                        "</r:ComponentesAdicionais><r:ValorTotalAReceber>1500.00"
                                        "</r:ValorTotalAReceber></r:FreteValor>"));
    auto back = Read<frete::FreteValor>(xml);
    roundtrip::ExpectSame(f, *back, "FreteValor");
}

TEST(TmsFreight, ValuesOfAnyTypeKeepTheirSchemaTypeInTheirPlace)
{
    frete::FreteRota r;
    // The canonical form is spelled out here: the namespace in braces, the local name and a line
    // break. An untouched record, its Variant members included, gives that one line.
    EXPECT_EQ(Canonical(Write(r)), "{" + Dc("Dominio.ObjetosDeValor.Embarcador.Frete") + "}FreteRota\n");
    r.SetrotaSemFrete(rtl::Variant(std::string("sem frete")));
    // The argument is a 64-bit integer, but the expected schema type for 42 is x:int, and it
    // returns as Variant::Type::Int. The width of the C++ argument isn't what the wire shows.
    r.Settabelas(rtl::Variant(int64_t(42)));
    r.Setsituacao(enums::SituacaoRetornoFreteRota::FreteValido);
    (void)r.SetValorPedagio(std::make_unique<soap::TXSDecimal>("17.9"));
    const std::string xml = Write(r);
    // Only the two Variant members carry i:type, since the contract already fixes the type of the
    // others. ValorPedagio is assigned last and written first: in the contract's order it precedes
    // the members with a small initial.
    EXPECT_EQ(Canonical(xml), Canonical("<r:FreteRota xmlns:r=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Frete") +
                                        "\" xmlns:x=\"http://www.w3.org/2001/XMLSchema\" xmlns:i=\"" + soap::ns::XSI +
                                        "\"><r:ValorPedagio>17.9</r:ValorPedagio>"
                                        "<r:rotaSemFrete i:type=\"x:string\">sem frete</r:rotaSemFrete>"
                                        "<r:situacao>FreteValido</r:situacao>"
                                        "<r:tabelas i:type=\"x:int\">42</r:tabelas></r:FreteRota>"));
    auto back = Read<frete::FreteRota>(xml);
    // The type is checked as well as the value, because reading i:type back correctly is the
    // point; a number turned into text would be a loss here.
    EXPECT_EQ(back->rotaSemFrete().type(), rtl::Variant::Type::String);
    EXPECT_EQ(back->rotaSemFrete().toString(), "sem frete");
    EXPECT_EQ(back->tabelas().type(), rtl::Variant::Type::Int);
    EXPECT_EQ(back->tabelas().intValue(), 42);
}

TEST(TmsFreight, ProtocolsOfDocumentationTrackingCarry64Bits)
{
    odv::Embarcador::Documentos::Protocolos p;
    // 5000000123 is beyond even the unsigned 32-bit maximum of 4294967295, so any narrowing on the
    // way out or back would change the value.
    p.SetProtocolo(5'000'000'123LL);
    const std::string xml = Write(p);
    EXPECT_EQ(Canonical(xml), Canonical("<Protocolos xmlns=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Documentos") +
                                        "\"><Protocolo>5000000123</Protocolo></Protocolos>"));
    EXPECT_EQ(Read<odv::Embarcador::Documentos::Protocolos>(xml)->Protocolo(), 5'000'000'123LL);
    // The lowest 64-bit value has no positive counterpart, so parsing the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(Read<odv::Embarcador::Documentos::Protocolos>(
                  "<Protocolos><Protocolo>-9223372036854775808</Protocolo></Protocolos>")
                  ->Protocolo(),
              INT64_MIN);
}

TEST(TmsProducts, AProductWritesItsMembersInTheirOrderNotInTheOrderAssigned)
{
    odv::Embarcador::Pedido::Produto p;
    (void)p.SetQuantidade(std::make_unique<soap::TXSDecimal>("12.5"));
    p.SetCodigoProduto("P-77");
    // Of the contract's 63 members only the two assigned appear; the other 61 leave no trace.
    EXPECT_EQ(Canonical(Write(p)), Canonical("<Produto xmlns=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.Pedido") +
                                             "\"><CodigoProduto>P-77</CodigoProduto>"
                                             "<Quantidade>12.5</Quantidade></Produto>"));
}

// ---------------------------------------------------------------- enumerations

TEST(TmsEnumerations, ValuesTravelAsTheirExactNames)
{
    const struct {
        const soap::TypeInfo& type;
        int position;
        const char* name;
    } cases[] = {
        {enums::info::TipoContaBanco, 2, "Poupança"},
        {enums::info::TipoEmbarcacao, 50, "LançamentoDeLinhas"},
        {enums::info::ParametroRateioFormula, 0, "todos"},
        {enums::info::TipoComponenteFrete, 0, "TODOS"},
        {enums::info::TipoComponenteFrete, 8, "ValorKM"},
        {enums::info::TipoCarroceria, 7, "Todos"},
        {tms::Dominio::Enumeradores::info::TipoPagamento, 1, "A_Pagar"},
        {tms::Dominio::Enumeradores::info::TipoSeguro, 4, "Emitente_CTE"},
        {tms::Dominio::Enumeradores::info::TipoSeguro, 5, "Tomador_Servico"},
        {tms::Dominio::Enumeradores::info::UnidadeMedida, 6, "M3_ST"},
        {enums::info::TipoIntegracao, 0, "NaoInformada"},
        {enums::info::TipoIntegracao, 59, "A52"},
        {enums::info::TipoIntegracao, 91, "A2"},
        {enums::info::TipoIntegracao, 104, "Frota162"},
        {enums::info::TipoIntegracao, 116, "Deca"},
        {enums::info::InformacaoManuseio, 15, "Im99"},
        {enums::info::TipoEmbarcacao, 44, "Ut4000"},
        {enums::info::SituacaoCarga, 5, "PendeciaDocumentos"},
        {enums::info::TipoPropostaMultimodal, 6, "TAkePayCabotagem"},
        {enums::info::TipoCalculoCargaFracionada, 2, "MetroCubito"},
        {enums::info::SituacaoCarga, 11, "Cancelada"},
        {enums::info::SituacaoNFeSefaz, 1, "Cancelada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type.name) + " " + c.name);
        // The two directions are checked separately: position to name is what writing needs, name
        // to position is what reading needs.
        EXPECT_STREQ(soap::EnumName(c.type, c.position), c.name);
        EXPECT_EQ(soap::EnumOrdinal(c.type, c.name), c.position);
    }
    EXPECT_EQ(enums::info::TipoEmbarcacao.values.size(), 56u);
    // 117 values fill the positions 0 to 116, which agrees with Deca at 116 in the table above.
    EXPECT_EQ(enums::info::TipoIntegracao.values.size(), 117u);
}

TEST(TmsEnumerations, NonAsciiNamesAreWrittenAsUtf8AndReadBack)
{
    pessoas::DadosBancarios d;
    d.SetTipoContaBanco(enums::TipoContaBanco::Poupança);
    const std::string xml = Write(d);
    // The bytes C3 A7 are the UTF-8 form of ç. The literal is split after them because a
    // hexadecimal escape takes in every hex digit that follows, and the next letter, a, is one;
    // joined up, it would become part of the escape.
    EXPECT_NE(xml.find(":TipoContaBanco>Poupan\xC3\xA7"
                       "a</"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Read<pessoas::DadosBancarios>(xml)->TipoContaBanco(), enums::TipoContaBanco::Poupança);

    // The same trip for a second enumeration in another contract, this time with ç in the middle
    // of the name.
    carga::Navio n;
    n.SetTipoEmbarcacao(enums::TipoEmbarcacao::LançamentoDeLinhas);
    EXPECT_EQ(Read<carga::Navio>(Write(n))->TipoEmbarcacao(), enums::TipoEmbarcacao::LançamentoDeLinhas);
}

TEST(TmsEnumerations, AnUnknownNameIsAnErrorThatCarriesTheText)
{
    const std::string xml = "<DadosBancarios><TipoContaBanco>Investimento</TipoContaBanco></DadosBancarios>";
    // A plain try block is used in place of Error, since the exception's own fields are checked as
    // well as its message. An exception of another type isn't caught here and fails the test.
    try {
        Read<pessoas::DadosBancarios>(xml);
        // Reached only if the read accepts the unknown name; without this line the test would then
        // pass without checking anything.
        ADD_FAILURE() << "no error";
    } catch (const soap::EUnknownEnumValue& e) {
        EXPECT_EQ(e.Text, "Investimento");
        EXPECT_EQ(e.Enumeration, "TipoContaBanco");
        EXPECT_STREQ(e.what(), "'Investimento' is not a value of the enumeration TipoContaBanco");
    }
    // Names differ in case from one enumeration to another, and are matched exactly.
    EXPECT_EQ(Error([] { soap::EnumOrdinal(enums::info::ParametroRateioFormula, "Todos"); }),
              "'Todos' is not a value of the enumeration ParametroRateioFormula");
}

TEST(TmsEnumerations, TheIntegrationsWhoseNamesAreUnknownAreNeitherSentNorRead)
{
    // These three positions have enumerators in C++ but no name to put on the wire. Asking for the
    // name must raise an error, so that such a value can't go out as a made-up or blank name.
    for (int position : {27, 28, 94}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Error([&] { soap::EnumName(enums::info::TipoIntegracao, position); }),
                  "The value " + std::to_string(position) +
                      " of the enumeration TipoIntegracao has no known name, so it cannot be sent");
    }
    // The nameless enumerators have to stay declared, because they hold the places of those after
    // them. Dropping them would move Sascar from 29 to 27 and InforDoc from 95 to 92.
    EXPECT_EQ(int(enums::TipoIntegracao::IntegracaoFrigorificoA), 27);
    EXPECT_EQ(int(enums::TipoIntegracao::Sascar), 29); // the values after them keep their positions
    EXPECT_EQ(int(enums::TipoIntegracao::InforDoc), 95);
    EXPECT_EQ(Error([] { soap::EnumOrdinal(enums::info::TipoIntegracao, ""); }),
              "'' is not a value of the enumeration TipoIntegracao");
}

// ---------------------------------------------------------------- every type

TEST(TmsLoadsTypes, EveryContractWritesNothingWhenEmptyAndRoundTripsWhenFull)
{
    // The helper takes the counter by reference and counts the contracts it visits. The check
    // afterwards matters: a list that came out short or empty would otherwise pass unnoticed. The
    // figure equals the number of contracts in the registration log.
    int contracts = 0;
    tmstest::RoundTripEveryContract(TMSCargas::DeclaredTypes(), contracts);
    EXPECT_EQ(contracts, 234);
}

} // namespace
