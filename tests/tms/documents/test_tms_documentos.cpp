// The invoice and transport-document records against hand-written XML, the modal and service
// records' particular members, and every type of the service written and read back.
#include "tms_fixture.h"

#include "TMSCTe.soap.h"
#include "TMSMDFe.soap.h"
#include "TMSNFe.soap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace nfe = odv::Embarcador::NFe;
namespace ecte = odv::Embarcador::CTe;
namespace wscte = odv::WebService::CTe;
namespace carga = odv::Embarcador::Carga;
namespace pedido = odv::Embarcador::Pedido;
namespace pessoas = odv::Embarcador::Pessoas;
namespace enums = odv::Embarcador::Enumeradores;
namespace denums = tms::Dominio::Enumeradores;
using tmstest::Dc;

// The initializer runs before main, which puts the environment in place before the tests start.
// GoogleTest takes ownership of the object, so nothing here may delete it. The four functions are
// handed over uncalled.
const auto* const registration = ::testing::AddGlobalTestEnvironment(new tmstest::Registration(
    {TMSCargas::Initialization, TMSNFe::Initialization, TMSCTe::Initialization, TMSMDFe::Initialization}));

using tmstest::Canonical;
using tmstest::Read;
using tmstest::Write;

// Prefix declarations to paste into the root tag of an expected document; the text starts with a
// space for that reason. Several documents get the whole set whether they use each prefix or not,
// and both sides of a comparison go through Canonical.
std::string Namespaces()
{
    return " xmlns:n=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.NFe") + "\" xmlns:p=\"" +
           Dc("Dominio.ObjetosDeValor.Embarcador.Pedido") + "\" xmlns:c=\"" +
           Dc("Dominio.ObjetosDeValor.Embarcador.Carga") + "\" xmlns:t=\"" +
           Dc("Dominio.ObjetosDeValor.Embarcador.CTe") + "\" xmlns:e=\"" +
           Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") + "\" xmlns:i=\"" + soap::ns::XSI + "\"";
}

// ---------------------------------------------------------------- invoices

TEST(TmsInvoices, AnInvoiceWithItsVolumesProductsBatchesAndContainers)
{
    // Members are set in a different order from the one they are written in. The expected elements
    // follow the character codes of their names, with capitals before small letters, which is why
    // CFOPPredominante comes before Canhoto although "a" precedes "F" in a dictionary.
    nfe::NotaFiscal n;
    n.SetNumero(4512);
    n.SetSerie("1");
    n.SetChave("35251211222333000144550010000045121000045128");
    n.SetCFOPPredominante("5101");
    auto canhoto = std::make_unique<nfe::Canhoto>();
    // Enum members travel as the name of the value, here the text "Pendente", and not as a number.
    canhoto->SetSituacaoCanhoto(enums::SituacaoCanhoto::Pendente);
    (void)n.SetCanhoto(std::move(canhoto));
    nfe::ArrayOfVolume volumes;
    // Two volumes that differ only in quantity, 10 before 4, show that items keep the order in
    // which they were added and aren't sorted.
    for (int q : {10, 4}) {
        auto v = std::make_unique<nfe::Volume>();
        v->SetEspecie("CX");
        v->SetQuantidade(q);
        // The list takes over the object and leaves v null, so each item has to be filled before
        // this call.
        volumes.Add(std::move(v));
    }
    (void)n.SetVolumes(std::move(volumes));
    auto lote = std::make_unique<nfe::Lote>();
    lote->SetNumeroLote("L1");
    (void)lote->SetDataValidade(std::make_unique<soap::TXSDateTime>("2026-03-31T00:00:00"));
    nfe::ArrayOfLote lotes;
    lotes.Add(std::move(lote));
    // The namespaces alternate going down: Produtos belongs to the invoice (n), Produto and its
    // ProdutoLotes to the order namespace (p), and the Lote items to the invoice namespace again.
    // An element is written in the namespace of the contract that declares it.
    auto produto = std::make_unique<pedido::Produto>();
    produto->SetCodigoProduto("P-1");
    (void)produto->SetProdutoLotes(std::move(lotes));
    pedido::ArrayOfProduto produtos;
    produtos.Add(std::move(produto));
    (void)n.SetProdutos(std::move(produtos));
    // The same rule applies here: the Containeres wrapper is the invoice's own element, while each
    // Container and its Numero lie in the cargo namespace.
    auto container = std::make_unique<carga::Container>();
    container->SetNumero("MSKU1234567");
    carga::ArrayOfContainer containers;
    containers.Add(std::move(container));
    (void)n.SetContaineres(std::move(containers));
    (void)n.SetPesoBruto(std::make_unique<soap::TXSDecimal>("1520.75"));

    const std::string xml = Write(n);
    auto volume = [](int q) {
        return "<n:Volume><n:Especie>CX</n:Especie><n:Quantidade>" + std::to_string(q) + "</n:Quantidade></n:Volume>";
    };
    EXPECT_EQ(Canonical(xml),
              Canonical("<n:NotaFiscal" + Namespaces() +
                        "><n:CFOPPredominante>5101</n:CFOPPredominante>"
                        "<n:Canhoto><n:SituacaoCanhoto>Pendente</n:SituacaoCanhoto></n:Canhoto>"
                        "<n:Chave>35251211222333000144550010000045121000045128</n:Chave>"
                        "<n:Containeres><c:Container><c:Numero>MSKU1234567</c:Numero></c:Container></n:Containeres>"
                        "<n:Numero>4512</n:Numero><n:PesoBruto>1520.75</n:PesoBruto>"
                        "<n:Produtos><p:Produto><p:CodigoProduto>P-1</p:CodigoProduto><p:ProdutoLotes><n:Lote>"
                        "<n:DataValidade>2026-03-31T00:00:00</n:DataValidade><n:NumeroLote>L1</n:NumeroLote>"
                        "</n:Lote></p:ProdutoLotes></p:Produto></n:Produtos>"
                        "<n:Serie>1</n:Serie><n:Volumes>" +
                        volume(10) + volume(4) + "</n:Volumes></n:NotaFiscal>"));
    auto back = Read<nfe::NotaFiscal>(xml);
    // The comparison covers the members left unset as well: for the optional ones, the specified
    // flag must be off on both sides.
    roundtrip::ExpectSame(n, *back, "NotaFiscal");
    EXPECT_EQ(back->Produtos()[0]->ProdutoLotes()[0]->DataValidade()->Year(), 2026);
}

TEST(TmsInvoices, TheInvoicesClassificationMayTravelAsNil)
{
    // These elements are in no namespace, unlike those that Write produces for this contract, and
    // their values are still expected to arrive.
    auto n = Read<nfe::NotaFiscal>("<NotaFiscal xmlns:i=\"" + std::string(soap::ns::XSI) +
                                   "\"><ClassificacaoNFe i:nil=\"true\"/><DataHoraCriacaoEmbrcador>01/12/2025"
                                   "</DataHoraCriacaoEmbrcador><PesoMiligrama>12</PesoMiligrama></NotaFiscal>");
    // An element with nil counts as sent. Had it been absent, the flag would be false, so callers
    // can tell the two apart.
    EXPECT_TRUE(n->ClassificacaoNFe_Specified());
    // This member is a string, so the day/month/year text comes back untouched and no date is
    // parsed. Its name has to match the element letter by letter.
    EXPECT_EQ(n->DataHoraCriacaoEmbrcador(), "01/12/2025");
    EXPECT_EQ(n->PesoMiligrama(), "12");
    // Pins the size of the contract, so a member lost or added in the declarations fails here even
    // if the round trip still succeeds.
    EXPECT_EQ(nfe::NotaFiscal::Info().members.size(), 90u);
}

// ---------------------------------------------------------------- transport documents

TEST(TmsTransportDocuments, ATransportDocumentWithItsInvoicesCargoObservationsAndInsurance)
{
    ecte::CTe c;
    c.SetCFOP(5353);
    c.SetChave("35251299888777000166570010000008811000008810");
    c.SetSerie("1");
    c.SetNumero(881);
    c.SetTipoCTE(denums::TipoCTE::Normal);
    (void)c.SetDataEmissao(std::make_unique<soap::TXSDateTime>("2025-12-01T10:00:00-03:00"));
    auto nota = std::make_unique<ecte::NFe>();
    nota->SetNumero(4512);
    // The carrier is the company record of the Pessoas namespace, so its CNPJ is expected under
    // the prefix e, although the Transportador element around it belongs to the document (t).
    auto transportador = std::make_unique<pessoas::Empresa>();
    transportador->SetCNPJ("11222333000144");
    (void)nota->SetTransportador(std::move(transportador));
    ecte::ArrayOfNFe notas;
    notas.Add(std::move(nota));
    (void)c.SetNFEs(std::move(notas));
    // The trailing zero is deliberate: "1520.750" must be written back as given, which a
    // conversion through a double would shorten to 1520.75.
    auto quantidade = std::make_unique<ecte::QuantidadeCarga>();
    (void)quantidade->SetQuantidade(std::make_unique<soap::TXSDecimal>("1520.750"));
    // Two types are called UnidadeMedida. The member Unidade takes the enum and travels as "KG";
    // the member UnidadeMedida takes the contract and travels as an element with Codigo and
    // Descricao.
    quantidade->SetUnidade(denums::UnidadeMedida::KG);
    auto unidade = std::make_unique<ecte::UnidadeMedida>();
    unidade->SetCodigo(1);
    unidade->SetDescricao("Quilograma");
    (void)quantidade->SetUnidadeMedida(std::move(unidade));
    ecte::ArrayOfQuantidadeCarga quantidades;
    quantidades.Add(std::move(quantidade));
    (void)c.SetQuantidadesCarga(std::move(quantidades));
    auto observacao = std::make_unique<ecte::Observacao>();
    observacao->SetCampo("xObs");
    observacao->SetTexto("Carga refrigerada");
    ecte::ArrayOfObservacao observacoes;
    observacoes.Add(std::move(observacao));
    (void)c.SetObservacoesFisco(std::move(observacoes));
    auto seguro = std::make_unique<ecte::Seguro>();
    seguro->SetApolice("AP-9");
    seguro->SetResponsavelSeguro(denums::TipoSeguro::Emitente_CTE);
    ecte::ArrayOfSeguro seguros;
    seguros.Add(std::move(seguro));
    (void)c.SetSeguros(std::move(seguros));

    const std::string xml = Write(c);
    EXPECT_EQ(Canonical(xml),
              Canonical("<t:CTe" + Namespaces() +
                        "><t:CFOP>5353</t:CFOP><t:Chave>35251299888777000166570010000008811000008810</t:Chave>"
                        "<t:DataEmissao>2025-12-01T10:00:00-03:00</t:DataEmissao>"
                        "<t:NFEs><t:NFe><t:Numero>4512</t:Numero><t:Transportador><e:CNPJ>11222333000144</e:CNPJ>"
                        "</t:Transportador></t:NFe></t:NFEs><t:Numero>881</t:Numero>"
                        "<t:ObservacoesFisco><t:Observacao><t:Campo>xObs</t:Campo><t:Texto>Carga refrigerada"
                        "</t:Texto></t:Observacao></t:ObservacoesFisco>"
                        "<t:QuantidadesCarga><t:QuantidadeCarga><t:Quantidade>1520.750</t:Quantidade>"
                        "<t:Unidade>KG</t:Unidade><t:UnidadeMedida><t:Codigo>1</t:Codigo><t:Descricao>Quilograma"
                        "</t:Descricao></t:UnidadeMedida></t:QuantidadeCarga></t:QuantidadesCarga>"
                        "<t:Seguros><t:Seguro><t:Apolice>AP-9</t:Apolice><t:ResponsavelSeguro>Emitente_CTE"
                        "</t:ResponsavelSeguro></t:Seguro></t:Seguros><t:Serie>1</t:Serie>"
                        "<t:TipoCTE>Normal</t:TipoCTE></t:CTe>"));
    auto back = Read<ecte::CTe>(xml);
    roundtrip::ExpectSame(c, *back, "CTe");
    // A borrowed pointer into back, valid only as long as back is alive.
    const ecte::QuantidadeCarga* q = back->QuantidadesCarga()[0];
    EXPECT_EQ(q->Unidade(), denums::UnidadeMedida::KG);
    EXPECT_EQ(q->UnidadeMedida()->Descricao(), "Quilograma");

    // Of the two dates, only the cancellation may travel as nil; unassigned it is not written.
    EXPECT_EQ(xml.find("DataCancelamento"), std::string::npos);
    (void)c.SetDataCancelamento(nullptr);
    // Assigning null marks the member as specified, so it is written as nil where it was left out
    // before. The search runs on the raw text and therefore relies on the writer using the prefix
    // xsi.
    EXPECT_NE(Write(c).find("DataCancelamento xsi:nil=\"true\""), std::string::npos);
}

// Covers a contract used as a plain member and two names to be kept letter by letter. The small
// initial of tentativasIntegracao places it after the capitalised names, since small letters have
// the higher character codes.
TEST(TmsTransportDocuments, AnEndorsementNestsAWholeTransportDocument)
{
    ecte::DadosAverbacao d;
    auto cte = std::make_unique<ecte::CTe>();
    cte->SetNumero(7);
    (void)d.SetCTe(std::move(cte));
    d.SetNummeroBooking("BK-1");
    d.SettentativasIntegracao(3);
    const std::string xml = Write(d);
    EXPECT_EQ(Canonical(xml), Canonical("<t:DadosAverbacao" + Namespaces() +
                                        "><t:CTe><t:Numero>7</t:Numero></t:CTe><t:NummeroBooking>BK-1"
                                        "</t:NummeroBooking><t:tentativasIntegracao>3</t:tentativasIntegracao>"
                                        "</t:DadosAverbacao>"));
    EXPECT_EQ(Read<ecte::DadosAverbacao>(xml)->CTe()->Numero(), 7);
}

TEST(TmsTransportDocuments, ModalRecordsKeepTheirNamesTypesAndOrder)
{
    // The numbers go in as one to five, but the elements are ordered by name: Cinco, Dois, Quatro,
    // Tres, Um. Position in the XML therefore says nothing about the numeric order of the ports.
    ecte::InformacaoModal m;
    m.SetPortoPassagemUm(1);
    m.SetPortoPassagemDois(2);
    m.SetPortoPassagemTres(3);
    m.SetPortoPassagemQuatro(4);
    m.SetPortoPassagemCinco(5);
    const std::string xml = Canonical(Write(m));
    const size_t cinco = xml.find("PortoPassagemCinco"), dois = xml.find("PortoPassagemDois"),
                 quatro = xml.find("PortoPassagemQuatro"), tres = xml.find("PortoPassagemTres"),
                 um = xml.find("PortoPassagemUm");
    EXPECT_LT(cinco, dois);
    EXPECT_LT(dois, quatro);
    EXPECT_LT(quatro, tres);
    EXPECT_LT(tres, um);

    ecte::ModalAereo a;
    // Larger than 4294967295, the highest unsigned 32-bit number, so the value survives only if
    // the member is 64 bits wide all the way out and back.
    a.SetNumeroMinuta(9'876'543'210LL);
    const std::string aereo = Write(a);
    EXPECT_NE(aereo.find(">9876543210<"), std::string::npos) << aereo;
    EXPECT_EQ(Read<ecte::ModalAereo>(aereo)->NumeroMinuta(), 9'876'543'210LL);

    // The road modal's drivers are the short driver reference of the root namespace.
    ecte::ModalRodoviario r;
    // The Motorista items need a prefix of their own, o, which Namespaces() doesn't declare; the
    // expected root tag adds it.
    odv::ArrayOfMotorista motoristas;
    auto motorista = std::make_unique<odv::Motorista>();
    motorista->SetCPF("12345678909");
    motoristas.Add(std::move(motorista));
    (void)r.SetMotoristas(std::move(motoristas));
    EXPECT_EQ(Canonical(Write(r)),
              Canonical("<t:ModalRodoviario" + Namespaces() + " xmlns:o=\"" + Dc("Dominio.ObjetosDeValor") +
                        "\"><t:Motoristas><o:Motorista><o:CPF>12345678909</o:CPF>"
                        "</o:Motorista></t:Motoristas></t:ModalRodoviario>"));
}

TEST(TmsTransportDocuments, TheTransportDocumentViewAndItsCorrectionLetter)
{
    // Two namespaces are at work in the view: its own for the members, and another for the
    // observation items. The input switches the default namespace on each Observacao element, and
    // Descricao and Identificador inherit it from there.
    const std::string ws = Dc("Dominio.ObjetosDeValor.WebService.CTe"), cte = Dc("Dominio.ObjetosDeValor.CTe");
    auto view = Read<wscte::CTe>("<CTe xmlns=\"" + ws + "\"><ObservacoesContribuinte><Observacao xmlns=\"" + cte +
                                 "\"><Descricao>Entrega agendada</Descricao><Identificador>1</Identificador>"
                                 "</Observacao></ObservacoesContribuinte><Serie>2</Serie></CTe>");
    // Asserted rather than expected, because the next lines index item 0.
    ASSERT_EQ(view->ObservacoesContribuinte().Count(), 1);
    // Comparing addresses proves which of the contracts named Observacao was built: the one with
    // Descricao and Identificador, and not the one with Campo and Texto used in the transport
    // document above.
    EXPECT_EQ(&view->ObservacoesContribuinte()[0]->Type(), &odv::CTe::Observacao::Info());
    EXPECT_EQ(view->ObservacoesContribuinte()[0]->Descricao(), "Entrega agendada");
    // Serie is a number in this view, whereas the transport document record and the invoice hold
    // it as a string.
    EXPECT_EQ(view->Serie(), 2);
    EXPECT_EQ(wscte::CTe::Info().members.size(), 127u);

    // A member named like its item contract: CampoCCe elements inside a CampoCCe element.
    wscte::CCe carta;
    // The list is built first and then moved into the member. Outer and inner elements share one
    // name, so the reader and writer can tell them apart only by nesting level.
    wscte::ArrayOfCampoCCe campos;
    auto campo = std::make_unique<wscte::CampoCCe>();
    campo->SetNomeCampo("xObs");
    campo->SetTipoCampo(denums::TipoCampoCCe::Texto);
    campos.Add(std::move(campo));
    (void)carta.SetCampoCCe(std::move(campos));
    EXPECT_EQ(Canonical(Write(carta)), Canonical("<w:CCe xmlns:w=\"" + ws +
                                                 "\"><w:CampoCCe><w:CampoCCe><w:NomeCampo>xObs</w:NomeCampo>"
                                                 "<w:TipoCampo>Texto</w:TipoCampo></w:CampoCCe></w:CampoCCe></w:CCe>"));
}

TEST(TmsDocumentRecords, MembersCarryTheirNamesTypesAndFlagsAsListed)
{
    // Each row gives a contract, a member name, the kind and the flags expected. Many rows were
    // picked because the name suggests another type: Emitente and Ferrovia are doubles,
    // DataEntrega is a string, Volumes is a decimal. A tidier type in the declarations would
    // change what is exchanged.
    const tmstest::MemberCase cases[] = {
        {nfe::Canhoto::Info(), "ImagemCanhotoBase64", soap::Kind::String, 5},
        {nfe::Lote::Info(), "DataFabricacao", soap::Kind::DateTime, 1},
        {nfe::NotaFiscalChave::Info(), "Status", soap::Kind::Enum, 1},
        {ecte::CTeSubstituicao::Info(), "Emitente", soap::Kind::Double, 1},
        {ecte::ProdutoPerigoso::Info(), "Quantidade", soap::Kind::String, 5},
        {ecte::ProdutoPerigoso::Info(), "QuantidadeTotal", soap::Kind::Decimal, 5},
        {ecte::ProdutoPerigoso::Info(), "UnidadeDeMedida", soap::Kind::Enum, 5},
        {ecte::NFe::Info(), "Volumes", soap::Kind::Decimal, 1},
        {ecte::ModalAereo::Info(), "NumeroOperacionalConhecimentoAereo", soap::Kind::Long, 5},
        {ecte::ModalFerroviarioFerrovia::Info(), "Ferrovia", soap::Kind::Double, 1},
        {ecte::ModalRodoviario::Info(), "DataEntrega", soap::Kind::String, 5},
        {wscte::CTe::Info(), "FlagIsendoContribuicoes", soap::Kind::Boolean, 1},
        {wscte::CTe::Info(), "InticativoRetencaoIss", soap::Kind::Boolean, 1},
        {wscte::CTeFatura::Info(), "DataEmissaoFatura", soap::Kind::DateTime, 5},
        {wscte::Faturas::Info(), "SituacaoFatura", soap::Kind::Enum, 5},
        {wscte::DadosDoMercante::Info(), "ChaveCte", soap::Kind::String, 5},
        {odv::Embarcador::Escrituracao::RetornoIntegracaoPagamento::Info(), "ProtolocoIntegracao", soap::Kind::Int, 1},
    };
    tmstest::ExpectMembers(cases);
    // The last member in the description is the one with the small initial, the same order as in
    // the written XML of the endorsement test.
    EXPECT_STREQ(ecte::DadosAverbacao::Info().members.back().name, "tentativasIntegracao");
    EXPECT_EQ(ecte::CTe::Info().members.size(), 67u);
}

// ---------------------------------------------------------------- manifests

TEST(TmsManifests, TheManifestRecordsKeepTheirTypesAndFlags)
{
    namespace wsmdfe = odv::WebService::MDFe;
    // Dates differ within a single contract: DataAutorizacao of MDFe is a real date and time,
    // while its DataEmissao is plain text. Code that handles both has to treat them separately.
    const tmstest::MemberCase cases[] = {
        {wsmdfe::MDFe::Info(), "DataAutorizacao", soap::Kind::DateTime, 1},
        {wsmdfe::MDFe::Info(), "DataEmissao", soap::Kind::String, 5},
        {wsmdfe::MDFe::Info(), "Numero", soap::Kind::Int, 1},
        {wsmdfe::MDFe::Info(), "StatusMDFe", soap::Kind::Enum, 1},
        {wsmdfe::MDFe::Info(), "ProtocolosDeCTe", soap::Kind::Array, 5},
        {wsmdfe::MDFeAquaviario::Info(), "TipoModalMDFe", soap::Kind::Enum, 1},
        {wsmdfe::MDFeAquaviario::Info(), "UsarSeguroCTe", soap::Kind::Boolean, 1},
        {wsmdfe::ProtocoloMDFeManual::Info(), "protocoloMDFeManual", soap::Kind::Int, 1},
        {odv::MDFe::ValePedagio::Info(), "TipoCompra", soap::Kind::Enum, 5},
        {odv::MDFe::ValePedagio::Info(), "ValorValePedagio", soap::Kind::Decimal, 1},
    };
    tmstest::ExpectMembers(cases);
    // The issuing carrier is another company record in each manifest, written in its own namespace.
    EXPECT_EQ(tmstest::Member(wsmdfe::MDFe::Info(), "TransportadoraEmitente")->type.type, &pessoas::Empresa::Info());
    wsmdfe::MDFeAquaviario aquaviario;
    auto empresa = std::make_unique<odv::Empresa>();
    empresa->SetCNPJ("11222333000144");
    (void)aquaviario.SetTransportadoraEmitente(std::move(empresa));
    // False is also the default of a boolean, yet it must appear in the XML: being assigned
    // decides whether a member is written, not its value.
    aquaviario.SetUsarDadosCTe(false);
    const std::string m = Dc("Dominio.ObjetosDeValor.WebService.MDFe"), o = Dc("Dominio.ObjetosDeValor");
    EXPECT_EQ(Canonical(Write(aquaviario)),
              Canonical("<m:MDFeAquaviario xmlns:m=\"" + m + "\" xmlns:o=\"" + o +
                        "\"><m:TransportadoraEmitente><o:CNPJ>11222333000144</o:CNPJ></m:TransportadoraEmitente>"
                        "<m:UsarDadosCTe>false</m:UsarDadosCTe></m:MDFeAquaviario>"));

    // A toll voucher whose kind of purchase came as nil reads with the empty value.
    auto vale = Read<odv::MDFe::ValePedagio>(
        "<v:ValePedagio xmlns:v=\"" + Dc("Dominio.ObjetosDeValor.MDFe") + "\" xmlns:i=\"" + soap::ns::XSI +
        "\"><v:QuantidadeEixos>5</v:QuantidadeEixos><v:TipoCompra i:nil=\"true\"/></v:ValePedagio>");
    EXPECT_EQ(vale->QuantidadeEixos(), 5);
    // The nil leaves the enum at Nenhum, so code that reads only the value sees Nenhum and needs
    // the specified flag to learn that the element was sent.
    EXPECT_EQ(vale->TipoCompra(), denums::TipoCompraValePedagio::Nenhum);
    // Two contracts are called ValePedagio, in different namespaces. Each needs a description of
    // its own, or one would be read and written with the members of the other.
    EXPECT_NE(&odv::MDFe::ValePedagio::Info(), &odv::WebService::Carga::ValePedagio::Info());
}

// ---------------------------------------------------------------- every type

TEST(TmsAllTypes, TheCatalogueIsCompleteAndEveryContractRoundTrips)
{
    // Inside this test the counter enums hides the namespace alias of the same name. Contracts are
    // not counted in the loop below; that number comes from the round trips.
    int contracts = 0, arrays = 0, enums = 0, values = 0;
    for (auto types : {TMSCargas::DeclaredTypes(), TMSDocumentos::DeclaredTypes()})
        for (const soap::TypeInfo* t : types) {
            if (t->kind == soap::Kind::Array) ++arrays;
            if (t->kind == soap::Kind::Enum) {
                ++enums;
                // Adds up the values of all enums, so a single value missing from one of them
                // changes the total even when the number of enums is right.
                values += int(t->values.size());
            }
        }
    // These totals describe both catalogues together. Declaring a new array, enum or enum value
    // means raising the matching number here.
    EXPECT_EQ(arrays, 109);
    EXPECT_EQ(enums, 105);
    EXPECT_EQ(values, 739);
    // The counter is passed on to the second call and grows across both, so 295 is the sum of the
    // two catalogues. A contract that is declared but doesn't come through the round trip shows up
    // as a failure.
    tmstest::RoundTripEveryContract(TMSCargas::DeclaredTypes(), contracts);
    tmstest::RoundTripEveryContract(TMSDocumentos::DeclaredTypes(), contracts);
    EXPECT_EQ(contracts, 295);
}

} // namespace
