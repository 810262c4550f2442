// The invoice, transport-document and manifest endpoints called against a loopback stand-in of
// the service: requests as the service expects them (parameters in order, nil where allowed,
// uploads as Base64), answers read into their own types, the answer size cap.
#include "tms_respostas.h"

#include "TMSCTe.soap.h"
#include "TMSMDFe.soap.h"
#include "TMSNFe.soap.h"

#include "soap/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace nfe = odv::Embarcador::NFe;
namespace ecte = odv::Embarcador::CTe;
namespace wscte = odv::WebService::CTe;
namespace wsmdfe = odv::WebService::MDFe;
namespace mdfe = odv::MDFe;
namespace enums = odv::Embarcador::Enumeradores;
namespace denums = tms::Dominio::Enumeradores;
using tmstest::Answer;
using tmstest::Dc;
using tmstest::Envelope;
using tmstest::Error;

// The constant exists for the side effect of its initializer: the call runs while the program's
// globals are set up, before the tests start, and hands the new environment to GoogleTest, which
// owns and deletes it. The loads initialization comes first in the list, as in the module's load
// order.
const auto* const registration = ::testing::AddGlobalTestEnvironment(new tmstest::Registration(
    {TMSCargas::Initialization, TMSNFe::Initialization, TMSCTe::Initialization, TMSMDFe::Initialization}));

// Each test gets a fresh stub and three clients that reach it through one shared transport object.
// A test queues an answer with stub.Answer, makes the call, then reads what was sent through
// Params, Request and Action. A setting changed on rio, such as a size cap, holds for the three
// clients until the test ends.
class Endpoints : public ::testing::Test {
protected:
    soaptest::SoapStub stub;
    std::shared_ptr<soap::THTTPRIO> rio = std::make_shared<soap::THTTPRIO>();
    // The members nfe and mdfe have the same names as two namespace aliases above. Both meanings
    // stay usable in the tests: nfe-> finds the member, while for nfe:: the language considers
    // just namespaces, types and templates and passes over the variable.
    std::shared_ptr<TMSNFe::INFe> nfe;
    std::shared_ptr<TMSCTe::ICTe> cte;
    std::shared_ptr<TMSMDFe::IMDFe> mdfe;
    void SetUp() override
    {
        rio->URL = stub.Url();
        nfe = TMSNFe::INFe::Bind(rio);
        cte = TMSCTe::ICTe::Bind(rio);
        mdfe = TMSMDFe::IMDFe::Bind(rio);
    }
    // Reads the last request received, so a call must have reached the stub first. The canonical
    // form puts one node on a line, two spaces deeper for each level, with elements as
    // {namespace}name and text in quotes on a line below its element. Params and the literal
    // comparisons depend on exactly this layout.
    std::string Request() { return soaptest::CanonicalXml(stub.Requests().back().body); }
    std::string Action() { return stub.Requests().back().soapAction; }

    // The operation's parameter elements in the order sent: "name" for one with content of
    // its own, "name=text" for a simple value, "name nil" for a nil one.
    std::vector<std::string> Params()
    {
        std::vector<std::string> out;
        const std::string request = Request(), service = "{" + tmstest::kService + "}";
        size_t at = 0;
        while (at < request.size()) {
            // The canonical text ends in a newline, so the search succeeds for the last line too
            // and at then lands on request.size(), which ends the loop.
            const size_t end = request.find('\n', at);
            const std::string line = request.substr(at, end - at);
            at = end + 1;
            // Six spaces are the fourth level: envelope, body, operation, parameter. A deeper
            // element has another space where the brace is expected, so the members of an object
            // parameter do not match.
            if (line.rfind("      {", 0) == 0) {
                std::string p = line.substr(6);
                // The service's own namespace is cut off to keep the expectations short. A
                // parameter sent in another namespace keeps its {namespace} prefix and so fails
                // the comparison.
                if (p.rfind(service, 0) == 0) p = p.substr(service.size());
                const size_t nil = p.find(" {http://www.w3.org/2001/XMLSchema-instance}nil=true");
                // The nil attribute follows the name on the same line; it is replaced by the short
                // mark " nil" that the tests compare with.
                if (nil != std::string::npos) p = p.substr(0, nil) + " nil";
                out.push_back(p);
            } else if (line.rfind("        \"", 0) == 0 && !out.empty()) {
                // Text directly under a parameter stands eight spaces deep. For the 12-character
                // line holding "12", substr(9, 2) drops the indent and both quotes, and "usuario"
                // becomes "usuario=12". Text inside nested elements stands deeper and is skipped,
                // and an empty string has no text line, so both cases leave the bare name.
                out.back() += "=" + line.substr(9, line.size() - 10);
            }
        }
        return out;
    }
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- invoices

TEST_F(Endpoints, AReceiptImageIsUploadedAndAttachedByTheTokenItReturned)
{
    // The token holds a slash, a plus and an equals sign, so a client that decoded or escaped it
    // on the way in or out would show up in the comparisons below.
    stub.Answer(Answer("EnviarStreamImagemCanhoto", Envelope("<a:Objeto>c1a9-77/+=</a:Objeto>")));
    tms::Message::StreamBody imagem;
    // The length is given because the bytes include a zero, at which a plain C string would end.
    // The loop variable is unsigned so that 0x89 and 0xFF stay 137 and 255 where plain char is
    // signed.
    for (unsigned char c : std::string("\x89PNG\r\n\x1A\n\x00\xFF", 10)) imagem.Add(c);
    auto enviado = nfe->EnviarStreamImagemCanhoto(imagem);
    // The SOAPAction header's value is sent with its quotation marks, which is why they are part
    // of the expected text.
    EXPECT_EQ(Action(), "\"" + tmstest::kService + "INFe/EnviarStreamImagemCanhoto\"");
    // Ten bytes make three full groups of three and one byte over, hence 16 Base64 characters
    // ending in two padding signs.
    EXPECT_EQ(Params(), Strings{"imagem=iVBORw0KGgoA/w=="});
    ASSERT_TRUE(enviado->Objeto_Specified());
    const std::string token = enviado->Objeto();
    EXPECT_EQ(token, "c1a9-77/+=");

    // Delivered on a known date, and then without one: the date travels as nil.
    const soap::TXSDateTime entrega("2025-12-17T14:30:00-03:00");
    // A null pointer is how the caller asks for nil. The cast is needed because the braced list
    // must have one element type, and a bare nullptr has a type of its own.
    for (const soap::TXSDateTime* data : {&entrega, static_cast<const soap::TXSDateTime*>(nullptr)}) {
        stub.Answer(Answer("EnviarImagemCanhoto", Envelope("<a:Objeto>true</a:Objeto>")));
        // The answer is queued inside the loop, once for each call, and the token is the one the
        // upload returned, not a second literal.
        EXPECT_TRUE(nfe->EnviarImagemCanhoto("-20.4697", "-54.6201", 12, 3301, token, data,
                                             "35251211222333000144550010000045121000045128", 4512, 1, "11222333000144")
                        ->Objeto());
        // The whole list is compared, so a parameter that is missing, added or out of place fails
        // the test. With the null date the parameter must still be there in sixth place, marked
        // nil; leaving it out would not do.
        EXPECT_EQ(
            Params(),
            (Strings{"latitude=-20.4697", "longitude=-54.6201", "usuario=12", "canhoto=3301", "tokenImagem=c1a9-77/+=",
                     data ? "dataEntregaNotaCliente=2025-12-17T14:30:00-03:00" : "dataEntregaNotaCliente nil",
                     "chaveNFe=35251211222333000144550010000045121000045128", "numeroNota=4512", "serieNota=1",
                     "cnpjCpfEmissor=11222333000144"}));
    }
}

TEST_F(Endpoints, UploadedInvoicesAreIntegratedByTheirTokensIntoALoad)
{
    nfe::ArrayOfTokenNF tokens;
    for (const char* t : {"tk-1", "tk-2"}) {
        auto token = std::make_unique<nfe::TokenNF>();
        token->SetToken(t);
        token->SetTipoNotaFiscalIntegrada(enums::TipoNotaFiscalIntegrada::RemessaPallet);
        // The array takes the token over and leaves the pointer empty, so each turn of the loop
        // has to make a new one.
        tokens.Add(std::move(token));
    }
    odv::WebService::Carga::Protocolos carga;
    stub.Answer(Answer("IntegrarNotasFiscais", Envelope("<a:Objeto>true</a:Objeto>")));
    EXPECT_TRUE(nfe->IntegrarNotasFiscais(&carga, tokens)->Objeto());
    const std::string n = "{" + Dc("Dominio.ObjetosDeValor.Embarcador.NFe") + "}";
    // Spells out one item as canonical text: the item at eight spaces, its members at ten, their
    // text at twelve. The type's name comes before the token although SetToken was called first,
    // because members are written in the contract's alphabetical order and not in the order they
    // were set.
    auto item = [&](const std::string& t) {
        return "        " + n + "TokenNF\n          " + n + "TipoNotaFiscalIntegrada\n            \"RemessaPallet\"\n" +
               "          " + n + "Token\n            \"" + t + "\"\n";
    };
    // Both items are searched for as one piece that begins with the parameter's name, which proves
    // their order and that nothing stands before or between them.
    EXPECT_NE(Request().find("}TokensXMLNotasFiscais\n" + item("tk-1") + item("tk-2")), std::string::npos) << Request();

    // The one operation whose envelope carries an int.
    stub.Answer(Answer("IntegrarNotaFiscal", Envelope("<a:Objeto>80412</a:Objeto>")));
    // The array keeps the token; the call gets a single element of it, where the operation above
    // took the whole array.
    EXPECT_EQ(nfe->IntegrarNotaFiscal(tokens[0])->Objeto(), 80412);
}

TEST_F(Endpoints, APickupCarriesTheContainersTareAndItsSealAndKeyLists)
{
    tms::Arrays::ArrayOfstring lacres, chaves;
    lacres.Add("L-001");
    lacres.Add("L-002");
    chaves.Add("35251211222333000144550010000045121000045128");
    // Built from text, the decimal keeps its digits as written: 2250.50 must not reach the service
    // as 2250.5.
    soap::TXSDecimal tara("2250.50");
    stub.Answer(Answer("EnvioNFeColeta", Envelope("<a:Objeto>true</a:Objeto>")));
    EXPECT_TRUE(nfe->EnvioNFeColeta("OS-88", "MSKU1234567", &tara, lacres, chaves)->Objeto());
    // The two lists appear here by name alone because their content is nested elements, which
    // Params leaves out. The seals are therefore looked for in the full request below.
    EXPECT_EQ(Params(), (Strings{"numeroOS=OS-88", "numeroContainer=MSKU1234567", "taraContainer=2250.50",
                                 "listaLacres", "listaChaves"}));
    // The strings of a list are elements of the serialization-arrays namespace, not of the
    // service's own.
    const std::string a = "        {" + tmstest::kArrays + "}string\n          ";
    EXPECT_NE(Request().find("}listaLacres\n" + a + "\"L-001\"\n" + a + "\"L-002\"\n"), std::string::npos) << Request();

    // Invoice summaries by load numbers: a page without a page window.
    tms::Arrays::ArrayOfstring cargas;
    cargas.Add("C-1");
    // The page's one item is an empty element. It must still count as an item, with its fields
    // unset, and not be dropped.
    stub.Answer(Answer("BuscarNotasPorNumeroCarga",
                       Envelope("<a:Objeto><a:Itens xmlns:d=\"" + Dc("Dominio.ObjetosDeValor.WebService.NFe") +
                                "\"><d:DadosNotaFiscal/></a:Itens><a:NumeroTotalDeRegistro>1"
                                "</a:NumeroTotalDeRegistro></a:Objeto>")));
    // The dates go out as plain text in the caller's day/month/year form, without conversion. The
    // empty fourth filter is sent as an empty element, neither nil nor left out.
    auto page = nfe->BuscarNotasPorNumeroCarga(cargas, "01/12/2025", "17/12/2025", "F01", "", "OP1");
    EXPECT_EQ(Params(),
              (Strings{"numerosCarga", "dataCriacaoCargaInicial=01/12/2025", "dataCriacaoCargaFinal=17/12/2025",
                       "codigoIntegracaoFilial=F01", "destinatario", "codigoTipoOperacao=OP1"}));
    // An ASSERT stops the test here, since the next line would dereference the null pointer that a
    // nil page gives.
    ASSERT_NE(page->Objeto(), nullptr);
    EXPECT_EQ(page->Objeto()->Itens().Count(), 1);
}

TEST_F(Endpoints, AReceiptsFileComesBackAsBase64TextAndAnAnswerOverTheCapIsRefused)
{
    // 204,800 characters, chosen to lie above both caps tried below, 131,072 and 102,400 bytes,
    // and to pass while neither is lowered.
    const std::string arquivo(200 * 1024, 'Q');
    const std::string answer = Answer(
        "BuscarCanhoto", Envelope("<a:Objeto xmlns:n=\"" + Dc("Dominio.ObjetosDeValor.Embarcador.NFe") +
                                  "\"><n:Arquivo>" + arquivo + "</n:Arquivo><n:Extensao>.jpg</n:Extensao></a:Objeto>"));
    stub.Answer(answer);
    auto canhoto = nfe->BuscarCanhoto(7);
    ASSERT_NE(canhoto->Objeto(), nullptr);
    // The length shows that the text is handed over undecoded: decoded, 204,800 Base64 characters
    // would give 153,600 bytes. Decoding is left to the caller.
    EXPECT_EQ(canhoto->Objeto()->Arquivo().size(), arquivo.size());
    EXPECT_EQ(canhoto->Objeto()->Extensao(), ".jpg");

    // The transport stops reading at its cap; the parser refuses a document over its own.
    rio->HTTPWebNode.MaxResponseBytes = 128 * 1024;
    stub.Answer(answer);
    // Error runs the call and returns the text of the exception it throws, so one queued answer is
    // used up for each call.
    const std::string transport = Error([&] { nfe->BuscarCanhoto(7); });
    EXPECT_NE(transport.find("the answer is larger than 131072 bytes"), std::string::npos) << transport;
    // The transport's cap is raised to 1,048,576 bytes first. Otherwise the same answer would be
    // stopped there again and never reach the parser's cap of 102,400.
    rio->HTTPWebNode.MaxResponseBytes = 1024 * 1024;
    rio->Limits.maxBytes = 100 * 1024;
    stub.Answer(answer);
    // The queued answer belongs to another operation, which makes no difference: its size is
    // refused before the result element is looked at.
    EXPECT_EQ(Error([&] { nfe->BuscarCanhotoPorChaveNFe("35..."); }), "The XML is larger than 102400 bytes");
}

// ---------------------------------------------------------------- transport documents

TEST_F(Endpoints, ACTeByProtocolIsTheViewAndByKeyTheFullRecord)
{
    // The same three elements serve both halves of the test, with just the namespace of the
    // contract changing. The differences checked below therefore come from the type each operation
    // reads into, not from the data.
    auto objeto = [](const std::string& clr) {
        return Envelope("<a:Objeto xmlns:b=\"" + Dc(clr) +
                        "\"><b:DataEmissao>2025-12-01T08:30:00</b:DataEmissao><b:Protocolo>98765</b:Protocolo>"
                        "<b:Serie>3</b:Serie></a:Objeto>");
    };
    stub.Answer(Answer("BuscarCTePorProtocolo", objeto("Dominio.ObjetosDeValor.WebService.CTe")));
    auto vista = cte->BuscarCTePorProtocolo(98765, enums::TipoDocumentoRetorno::XML);
    EXPECT_EQ(Params(), (Strings{"protocoloCTe=98765", "tipoDocumentoRetorno=XML"}));
    const wscte::CTe* v = vista->Objeto();
    ASSERT_NE(v, nullptr);
    // Both contracts are called CTe, so a comparison of names could not tell them apart. The
    // addresses of the type descriptions can.
    EXPECT_EQ(&v->Type(), &wscte::CTe::Info());
    // In the view the protocol and the series are numbers and the date is the text as it was sent.
    EXPECT_EQ(v->Protocolo(), 98765);
    EXPECT_EQ(v->Serie(), 3);
    EXPECT_EQ(v->DataEmissao(), "2025-12-01T08:30:00");

    stub.Answer(Answer("BuscarCTePorChave", objeto("Dominio.ObjetosDeValor.Embarcador.CTe")));
    auto completo = cte->BuscarCTePorChave("35251211222333000144570010000012341000012345");
    EXPECT_EQ(Action(), "\"" + tmstest::kService + "ICTe/BuscarCTePorChave\"");
    const ecte::CTe* c = completo->Objeto();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->Type(), &ecte::CTe::Info());
    // In the full record the same values are strings, and the date is an object that is null when
    // absent, hence the assertion before its day is read.
    EXPECT_EQ(c->Protocolo(), "98765");
    EXPECT_EQ(c->Serie(), "3");
    ASSERT_NE(c->DataEmissao(), nullptr);
    EXPECT_EQ(c->DataEmissao()->Day(), 1);
}

TEST_F(Endpoints, ThePageWindowStandsWhereEachQueryPutsIt)
{
    // A page with a total and no list is enough here, because the answers are not looked at; this
    // test is about the order of the parameters.
    const std::string page = Envelope("<a:Objeto><a:NumeroTotalDeRegistro>0</a:NumeroTotalDeRegistro></a:Objeto>");
    stub.Answer(Answer("BuscarCTesPorPeriodo", page));
    // The window, start 50 and limit 25, comes after the dates and the document type, and two more
    // filters follow it. The next query takes its window first. Swapping two integers would
    // compile without a word, so the sent order is what guards it.
    cte->BuscarCTesPorPeriodo("01/12/2025", "17/12/2025", enums::TipoDocumentoRetorno::Todos, 50, 25, "OP7",
                              "Autorizado");
    EXPECT_EQ(Params(), (Strings{"dataInicial=01/12/2025", "dataFinal=17/12/2025", "tipoDocumentoRetorno=Todos",
                                 "inicio=50", "limite=25", "codigoTipoOperacao=OP7", "situacao=Autorizado"}));

    stub.Answer(Answer("BuscarTitulosPorPeriodo", page));
    cte->BuscarTitulosPorPeriodo(0, 100, "01/12/2025", "17/12/2025");
    EXPECT_EQ(Params(), (Strings{"inicio=0", "limite=100", "dataInicial=01/12/2025", "dataFinal=17/12/2025"}));

    // Decimals that may not be nil carry a value.
    stub.Answer(Answer("QuitarTituloCTe", Envelope("<a:Objeto>true</a:Objeto>")));
    // A zero surcharge still has to be sent as 0, since for this parameter leaving it out or
    // sending nil is not open to the caller.
    soap::TXSDecimal acrescimo("0"), desconto("12.5");
    cte->QuitarTituloCTe(310, "17/12/2025", "", &acrescimo, &desconto);
    EXPECT_EQ(Params(), (Strings{"codigoTitulo=310", "dataPagamento=17/12/2025", "observacao", "valorAcrescimo=0",
                                 "valorDesconto=12.5"}));
}

TEST_F(Endpoints, ATokenOfTheTkQueriesIsSentButNeverShownInAnError)
{
    const std::string token = "Bearer s3cr3t-9f8e7d";
    stub.Answer(Answer("BuscarCTesPorPeriodoTk", Envelope("<a:Objeto/>")));
    cte->BuscarCTesPorPeriodoTk("01/12/2025", "17/12/2025", enums::TipoDocumentoRetorno::Nenhum, 0, 10, "", "", token);
    // This operation takes the token last; BuscarCTesTk below takes it before the page window.
    EXPECT_EQ(Params().back(), "token=" + token);

    odv::WebService::Carga::Protocolos carga;
    // The error page repeats the token, as a server that echoes its input might. Comparing the
    // whole message with the bare status line proves that nothing of the body gets into the
    // exception.
    stub.Answer(soaptest::Reply{500, "<html>" + token + "</html>", "text/html"});
    const std::string status = Error([&] { cte->BuscarCTesTk(&carga, enums::TipoDocumentoRetorno::PDF, token, 0, 1); });
    EXPECT_EQ(status, "HTTP/1.1 500 Internal Server Error");
    // A second transport object points at a port where nobody listens, so the call fails before
    // there is any answer. That message is built on another path than the status line above and
    // needs its own check.
    auto closed = std::make_shared<soap::THTTPRIO>();
    closed->URL = "http://127.0.0.1:" + std::to_string(soaptest::ClosedPort()) + "/ICTe.svc";
    const std::string refused =
        Error([&] { TMSCTe::ICTe::Bind(closed)->BuscarCTesTk(&carga, enums::TipoDocumentoRetorno::PDF, token, 0, 1); });
    // Makes sure that an error did occur; without one the search on the next line would succeed
    // for nothing.
    EXPECT_NE(refused, "(no error)");
    // Searching for a fragment also catches a message that shows the token shortened or without
    // its first word.
    EXPECT_EQ(refused.find("s3cr3t"), std::string::npos) << refused;
}

// ---------------------------------------------------------------- manifests

TEST_F(Endpoints, AManifestIsRequestedQueriedAndClosed)
{
    // The load protocols are set first and the two lists after them, yet the request below has the
    // lists first: the contract's alphabetical order decides, not the order of the setters.
    wsmdfe::MDFeManual pedido;
    tms::Arrays::ArrayOfint cargas;
    cargas.Add(101);
    cargas.Add(102);
    (void)pedido.SetProtocolosDasCargas(std::move(cargas));
    // Array items are held by pointer: each is filled in, then moved into its array, which is in
    // turn moved into the request object. After that the local names no longer hold the data.
    auto ciot = std::make_unique<mdfe::CIOT>();
    ciot->SetNumero("123456789012");
    ciot->SetCNPJCPFResponsavel("11222333000144");
    mdfe::ArrayOfCIOT ciots;
    ciots.Add(std::move(ciot));
    (void)pedido.SetListaCIOT(std::move(ciots));
    auto vale = std::make_unique<mdfe::ValePedagio>();
    vale->SetQuantidadeEixos(6);
    vale->SetTipoCompra(denums::TipoCompraValePedagio::Tag);
    (void)vale->SetValorValePedagio(std::make_unique<soap::TXSDecimal>("187.40"));
    mdfe::ArrayOfValePedagio vales;
    vales.Add(std::move(vale));
    (void)pedido.SetListaValePedagio(std::move(vales));

    stub.Answer(
        Answer("SolicitarEmissaoMDFe", Envelope("<a:Objeto xmlns:m=\"" + Dc("Dominio.ObjetosDeValor.WebService.MDFe") +
                                                "\"><m:protocoloMDFeManual>5531</m:protocoloMDFeManual></a:Objeto>")));
    auto protocolo = mdfe->SolicitarEmissaoMDFe(&pedido);
    // Three namespaces meet in one parameter: the request object's own members, the members of the
    // shared manifest types, and the plain integers of the load list.
    const std::string m = "{" + Dc("Dominio.ObjetosDeValor.WebService.MDFe") + "}",
                      d = "{" + Dc("Dominio.ObjetosDeValor.MDFe") + "}", s = "{" + tmstest::kArrays + "}";
    // Twelve is the length of the text searched for, so the comparison starts right after the
    // parameter's name. It runs to the end of the request, which means that an element written for
    // a field nobody set would fail it.
    EXPECT_EQ(Request().substr(Request().find("}mdfeManual\n") + 12),
              "        " + m + "ListaCIOT\n          " + d + "CIOT\n            " + d +
                  "CNPJCPFResponsavel\n              \"11222333000144\"\n            " + d +
                  "Numero\n              \"123456789012\"\n        " + m + "ListaValePedagio\n          " + d +
                  "ValePedagio\n            " + d + "QuantidadeEixos\n              \"6\"\n            " + d +
                  "TipoCompra\n              \"Tag\"\n            " + d +
                  "ValorValePedagio\n              \"187.40\"\n        " + m + "ProtocolosDasCargas\n          " + s +
                  "int\n            \"101\"\n          " + s + "int\n            \"102\"\n");
    ASSERT_NE(protocolo->Objeto(), nullptr);
    // The protocol returned here is the key of the next query, as in real use, where it is sent
    // under the longer name protocoloIntegracaoMDFeManual.
    const int numero = protocolo->Objeto()->protocoloMDFeManual();
    EXPECT_EQ(numero, 5531);

    // One item that mixes the kinds of member a manifest has: a text, a list of strings, a number,
    // an enumeration, a nested company and an XML document carried as escaped text.
    stub.Answer(Answer(
        "BuscarMDFesPorMDFeManual",
        Envelope("<a:Objeto><a:Itens xmlns:m=\"" + Dc("Dominio.ObjetosDeValor.WebService.MDFe") + "\" xmlns:e=\"" +
                 Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas") + "\" xmlns:c=\"" + tmstest::kArrays +
                 "\"><m:MDFe><m:Chave>50251211222333000144580010000000071000000070</m:Chave><m:ChavesDeCTe>"
                 "<c:string>35251211222333000144570010000012341000012345</c:string></m:ChavesDeCTe>"
                 "<m:DataAutorizacao>2025-12-17T09:00:00-04:00</m:DataAutorizacao><m:Numero>7</m:Numero>"
                 "<m:StatusMDFe>Autorizado</m:StatusMDFe><m:TransportadoraEmitente><e:RazaoSocial>Transportes "
                 "Pantanal</e:RazaoSocial></m:TransportadoraEmitente><m:XML>&lt;MDFe/&gt;</m:XML></m:MDFe>"
                 "</a:Itens><a:NumeroTotalDeRegistro>1</a:NumeroTotalDeRegistro></a:Objeto>")));
    auto page = mdfe->BuscarMDFesPorMDFeManual(numero, enums::TipoDocumentoRetorno::XML, 0, 20);
    EXPECT_EQ(Params(),
              (Strings{"protocoloIntegracaoMDFeManual=5531", "tipoDocumentoRetorno=XML", "inicio=0", "limite=20"}));
    ASSERT_NE(page->Objeto(), nullptr);
    ASSERT_EQ(page->Objeto()->Itens().Count(), 1);
    const wsmdfe::MDFe* manifesto = page->Objeto()->Itens()[0];
    EXPECT_EQ(manifesto->Numero(), 7);
    EXPECT_EQ(manifesto->StatusMDFe(), denums::StatusMDFe::Autorizado);
    // The document arrives unescaped but still as text; the parser does not take it for elements
    // of the answer.
    EXPECT_EQ(manifesto->XML(), "<MDFe/>");
    ASSERT_NE(manifesto->TransportadoraEmitente(), nullptr);
    EXPECT_EQ(manifesto->TransportadoraEmitente()->RazaoSocial(), "Transportes Pantanal");
    ASSERT_EQ(manifesto->ChavesDeCTe().Count(), 1);
    // Copied out of the page, since it is the argument of the two calls that follow.
    const std::string chaveCTe = manifesto->ChavesDeCTe()[0];

    // Closed through a transport document it carries, then its state asked the same way.
    stub.Answer(Answer("SolicitarEncerramentoMDFePorChaveCTe", Envelope("<a:Objeto>true</a:Objeto>")));
    EXPECT_TRUE(mdfe->SolicitarEncerramentoMDFePorChaveCTe(chaveCTe)->Objeto());
    EXPECT_EQ(Action(), "\"" + tmstest::kService + "IMDFe/SolicitarEncerramentoMDFePorChaveCTe\"");
    EXPECT_EQ(Params(), Strings{"chaveCTe=" + chaveCTe});
    stub.Answer(Answer("ConsultaStatusMDFePorChaveCTe", Envelope("<a:Objeto>EmEncerramento</a:Objeto>")));
    // The state comes back by its name and is read into the same enumeration that the page's
    // StatusMDFe uses.
    EXPECT_EQ(mdfe->ConsultaStatusMDFePorChaveCTe(chaveCTe)->Objeto(), denums::StatusMDFe::EmEncerramento);
}

TEST_F(Endpoints, AWaterwayManifestsNewStateCarriesItsEventDate)
{
    // The offset must survive: the request has to show 18:05 at -03:00, not the same moment turned
    // into UTC or local time.
    soap::TXSDateTime evento("2025-12-17T18:05:00-03:00");
    stub.Answer(Answer("AtualizarSituacaoMDFeAquaviario", Envelope("<a:Objeto>true</a:Objeto>")));
    EXPECT_TRUE(mdfe->AtualizarSituacaoMDFeAquaviario("50251211", denums::StatusMDFe::Encerrado, "150250000012345",
                                                      &evento, "Encerramento de MDF-e homologado", "")
                    ->Objeto());
    EXPECT_EQ(Params(), (Strings{"chaveMDFe=50251211", "statusMDFe=Encerrado", "protocolo=150250000012345",
                                 "dataEvento=2025-12-17T18:05:00-03:00",
                                 "mensagemRetornoSefaz=Encerramento de MDF-e homologado", "motivo"}));

    // Two operations with the same parameters, each with its own action and result element.
    for (const char* op : {"BuscarMDFes", "BuscarMDFesPorCarga"}) {
        // The answer's result element is named after op, so the queued answer fits just the
        // operation called in this turn of the loop.
        stub.Answer(Answer(op, Envelope("<a:Objeto><a:NumeroTotalDeRegistro>4</a:NumeroTotalDeRegistro></a:Objeto>")));
        // The name is turned into a std::string because == on two char pointers would compare
        // addresses. The conditional also needs both operations to return the same type.
        auto r = std::string(op) == "BuscarMDFes"
                     ? mdfe->BuscarMDFes(88, enums::TipoDocumentoRetorno::PDF, 0, 2)
                     : mdfe->BuscarMDFesPorCarga(88, enums::TipoDocumentoRetorno::PDF, 0, 2);
        EXPECT_EQ(Action(), "\"" + tmstest::kService + "IMDFe/" + op + "\"");
        ASSERT_NE(r->Objeto(), nullptr) << op;
        EXPECT_EQ(r->Objeto()->NumeroTotalDeRegistro(), 4);
    }
}

// ---------------------------------------------------------------- descriptions

TEST(EndpointDescriptions, ParametersAreDescribedAsTheServiceNeedsThem)
{
    // A row gives the operation, the parameter, its namespace, the element name of an array's
    // items, and the flags. Plain dates and strings have no namespace. The enumerations and upload
    // streams listed have flags 0, the other rows 4. A return value is described like a parameter,
    // under the operation's name with Result added.
    const tmstest::ParamCase invoices[] = {
        {"EnviarImagemCanhoto", "dataEntregaNotaCliente", "", "", 4},
        {"EnvioNFeColeta", "listaLacres", tmstest::kArrays, "string", 4},
        {"EnviarStreamImagemCanhoto", "imagem", tmstest::kMessage, "", 0},
        {"RemoverNotaFiscal", "notaFiscal", Dc("Dominio.ObjetosDeValor.WebService.Carga"), "", 4},
        {"InformarDadosContabeisNotaFiscal", "notasFiscais", Dc("Dominio.ObjetosDeValor.Embarcador.NFe"), "NotaFiscal",
         4},
        {"IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio", Dc("Dominio.ObjetosDeValor.MDFe"), "", 4},
        {"SolicitarCancelamentoDoPedido", "SolicitarCancelamentoDoPedidoResult", Dc("VIZ.WebService"), "", 4},
    };
    tmstest::ExpectParams(soap::InvRegistry().Entry(TMSNFe::INFe::Info()), invoices);
    // The item name cannot be derived from the parameter: Ctes holds CTe elements and
    // TokensXMLCtes holds TokenCte elements, so each is written out.
    const tmstest::ParamCase documents[] = {
        {"BuscarCTesTk", "token", "", "", 4},
        {"BuscarCTes", "tipoDocumentoRetorno", Dc("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "", 0},
        {"IntegrarDadosCTesAnteriores", "Ctes", Dc("Dominio.ObjetosDeValor.Embarcador.CTe"), "CTe", 4},
        {"IntegrarCTesAnteriores", "TokensXMLCtes", Dc("Dominio.ObjetosDeValor.Embarcador.CTe"), "TokenCte", 4},
        {"VerificarSituacaoCTe", "chavesCTe", tmstest::kArrays, "string", 4},
        {"RetornarIntegracaoPagamento", "retornoIntegracaoPagamento",
         Dc("Dominio.ObjetosDeValor.Embarcador.Escrituracao"), "", 4},
        {"EnviarArquivoXMLCTe", "arquivo", tmstest::kMessage, "", 0},
    };
    tmstest::ExpectParams(soap::InvRegistry().Entry(TMSCTe::ICTe::Info()), documents);
    const tmstest::ParamCase manifests[] = {
        {"AtualizarSituacaoMDFeAquaviario", "statusMDFe", Dc("Dominio.Enumeradores"), "", 0},
        {"SolicitarEmissaoMDFe", "mdfeManual", Dc("Dominio.ObjetosDeValor.WebService.MDFe"), "", 4},
    };
    tmstest::ExpectParams(soap::InvRegistry().Entry(TMSMDFe::IMDFe::Info()), manifests);

    // Scalars that may not be nil are not described at all.
    EXPECT_EQ(soap::InvRegistry().Entry(TMSNFe::INFe::Info()).Param("EnviarImagemCanhoto", "usuario"), nullptr);
    // Callers pass this decimal by pointer too, but unlike the delivery date in the first table it
    // may not be nil, and so the lookup must return null.
    EXPECT_EQ(soap::InvRegistry().Entry(TMSNFe::INFe::Info()).Param("EnvioNFeColeta", "taraContainer"), nullptr);
    EXPECT_EQ(soap::InvRegistry().Entry(TMSCTe::ICTe::Info()).Param("AnularCTe", "valorCTeSustituicao"), nullptr);
    // A date as well, yet without a description, while dataEntregaNotaCliente has one: what counts
    // is whether nil is allowed, not the type.
    EXPECT_EQ(soap::InvRegistry().Entry(TMSMDFe::IMDFe::Info()).Param("AtualizarSituacaoMDFeAquaviario", "dataEvento"),
              nullptr);
}

} // namespace
