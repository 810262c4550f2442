// The postal-code look-up through the data-module server's service: a loopback stand-in of the
// service, a fresh host database per test and the real dialog offscreen.
#include "cep_resposta.h"
#include "db_fixture.h"
#include "qt_test_env.h"
#include "soap_stub.h"

#include "property/U_CEP.h"
#include "property/WS_CEP.h"

#include "hostdb.h"
#include "testdb.h"

#include "net/hash.h"
#include "rtl/strings.h"
#include "soap/registry.h"
#include "ui/controls.h"
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The unit registers when the program starts, as the module's unit table does.
std::vector<std::string>& registrationAtLoad()
{
    // A local static is built on the first call, so the environment and the test share one log
    // whatever the order of static initialization.
    static std::vector<std::string> log;
    return log;
}
// GoogleTest runs this SetUp once, before the first test, so the registration test finds the log
// of a single start-up here, however many tests run before it.
class LoadsUnit : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Clearing first leaves in the copy just what Initialization adds, without entries
        // registered earlier in the process.
        soap::ClearRegistrationLog();
        WS_CEP::Initialization();
        registrationAtLoad() = soap::RegistrationLog();
    }
};
// The initializer runs before main, early enough for GoogleTest to know the environment when the
// run starts. GoogleTest owns the object and deletes it, so nothing here may free it.
const auto* const loads = ::testing::AddGlobalTestEnvironment(new LoadsUnit);

// The code has no hyphen, as the service sends it; the tests expect it back as 78000-000.
const Endereco kCuiaba{"5103403", "78000000", "RUA BARÃO DE MELGAÇO", "MT", "CUIABÁ", "CENTRO"};

// Ties the real form to the loopback service and to a fresh database. A test queues its answers on
// the stub, drives the form, then compares the returned code, the form's Dados, the rows written
// and the requests the stub received.
class Cep : public uitest::UiDbTest {
protected:
    soaptest::SoapStub stub;
    TF_CEP* cep = nullptr;

    // The PostgreSQL pass: a server database of the test's own.
    std::string databasePath() const override
    {
        return pgscratch::serverPass() ? testdb::serverDatabase() : std::string(":memory:");
    }
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        UiDbTest::SetUp();
        hostdb::install(*conn);
        conn->session().dbName = "MEMORY"; // as the session of a database in memory reports it
        // The punctuated number matters: the client identification keeps only its digits, so
        // 12.345.678/0001-90 ends up as 12345678000190 after MEMORY.
        conn->exec("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
                   "(1, 'Frigorífico', '12.345.678/0001-90')");
        // These variables belong to the process and TearDown doesn't restore them. Each SetUp
        // overwrites all four, so a test may change or unset them without touching the next test
        // of this fixture.
        setenv("VORDA_DATAMODULE_URL", (stub.Base() + "/").c_str(), 1);
        setenv("VORDA_CEP_HASH_PREFIX", "1357", 1);
        setenv("VORDA_CEP_HASH_DIGIT", "7", 1);
        setenv("VORDA_CEP_HASH_SUFFIX", "2468", 1);
        // Created without an owner, so the fixture has to delete the form itself.
        cep = ui::CreateForm<TF_CEP>(nullptr);
    }
    void TearDown() override
    {
        // The form goes before the base class takes down what SetUp built under it. GoogleTest
        // calls TearDown even when SetUp stopped early; the pointer is then still null and the
        // delete does nothing.
        delete cep;
        UiDbTest::TearDown();
    }

    int64_t count(const std::string& sql) { return conn->selectValue(sql).toInt64(); }
    std::string hash() const
    {
        // Works the expected value out apart from the unit: prefix, client identification, digit
        // and suffix are joined to 1357MEMORY1234567800019072468, and the MD5 of that is written
        // in upper-case hex.
        return rtl::UpperCase(net::Md5Hex("1357MEMORY12345678000190" + std::string("7") + "2468"));
    }
};

TEST(CepRegistration, TheUnitRegistersItsInterfaceAndTypesOnce)
{
    const std::vector<std::string> expected = {
        "RegisterInterface(IKPXCep, \"urn:U_KPX-IKPXCep\", \"utf-8\", \"\", \"\")",
        "RegisterDefaultSOAPAction(IKPXCep, \"urn:U_KPX-IKPXCep#%operationName%\")",
        "RegisterXSClass(CepStruct, \"urn:ActionWebService\", \"CepStruct\", \"\", false, ocDefault)",
        "RegisterXSInfo(CepStructArray, \"urn:ActionWebService\", \"CepStructArray\", \"\")",
    };
    EXPECT_EQ(registrationAtLoad(), expected);
    // A second Initialization must leave the log as it was; the comparison is with the state just
    // before the call, not with the copy taken at start-up.
    const auto before = soap::RegistrationLog();
    WS_CEP::Initialization();
    EXPECT_EQ(soap::RegistrationLog(), before);
}

TEST_F(Cep, HashAndSessionDescription)
{
    EXPECT_EQ(IdentificacaoCliente(), "MEMORY12345678000190");
    EXPECT_EQ(HashDaChamada(), hash());
    EXPECT_EQ(HashDaChamada().size(), 32u);
    const std::string info = InfoSessao();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(info.rfind("SR:", 0), 0u) << info;
    EXPECT_NE(info.find(" DB:MEMORY U:"), std::string::npos) << info;
    EXPECT_NE(info.find(" UC:VORDA"), std::string::npos) << info;

    unsetenv("VORDA_CEP_HASH_SUFFIX");
    EXPECT_THROW(HashDaChamada(), rtl::Exception);
    setenv("VORDA_CEP_HASH_DIGIT", "77", 1);
    EXPECT_THROW(HashDaChamada(), rtl::Exception);
}

TEST_F(Cep, ConsultaSendsTheCodeWithoutHyphenAndFillsTheLocalTables)
{
    // The answer is queued before the call because Consulta waits for the reply.
    stub.Answer(Resposta("ConsultaCep", {kCuiaba}));
    ASSERT_EQ(cep->Consulta("78000-000"), kCepEncontrado);

    const auto req = stub.Requests().at(0);
    EXPECT_EQ(req.path, WS_CEP::kSoapPath);
    EXPECT_EQ(req.soapAction, "\"urn:U_KPX-IKPXCep#ConsultaCep\"");
    // Both sides are brought to canonical form, so the texts needn't agree byte for byte.
    // InfoSessao is called again for the expected body, so it has to return the same text as
    // during the look-up.
    EXPECT_EQ(soaptest::CanonicalXml(req.body),
              soaptest::CanonicalXml("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\""
                                     " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                                     " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                                     "<e:Body e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                                     "<c:ConsultaCep xmlns:c=\"urn:U_KPX-IKPXCep\">"
                                     "<pHashAut xsi:type=\"xsd:string\">" +
                                     hash() +
                                     "</pHashAut>"
                                     "<cep xsi:type=\"xsd:string\">78000000</cep>"
                                     "<pInfo xsi:type=\"xsd:string\">" +
                                     InfoSessao() + "</pInfo></c:ConsultaCep></e:Body></e:Envelope>"));

    const TDadosCEP& d = cep->Dados();
    EXPECT_EQ(d.CEP, "78000-000");
    EXPECT_EQ(d.CodigoMunicipio, "5103403");
    EXPECT_EQ(d.Endereco, "RUA BARÃO DE MELGAÇO");
    EXPECT_EQ(d.UF, "MT");
    EXPECT_EQ(d.Municipio, "CUIABÁ");
    EXPECT_EQ(d.Bairro, "CENTRO");
    // A new city takes the next id for both its id and its code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade"), 1);
    // The conditions carry the checks: name and state come from the reply, codigo equals the new
    // id, and the municipality code is stored as a number. The id found must also be the one the
    // form reports.
    EXPECT_EQ(count("SELECT id_cidade FROM vorda_fin.cidade WHERE descricao = 'CUIABÁ' AND uf = 'MT' "
                    "AND codigo = id_cidade AND codigo_municipio_ibge = 5103403"),
              int64_t(d.IDCidade));
    EXPECT_EQ(count("SELECT codigo_cidade FROM vorda_fin.cep WHERE cep = '78000-000' AND bairro = 'CENTRO'"),
              int64_t(d.IDCidade));

    // Again: the city and the code are there already.
    stub.Answer(Resposta("ConsultaCep", {kCuiaba}));
    ASSERT_EQ(cep->Consulta("78000-000"), kCepEncontrado);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cep"), 1);
}

TEST_F(Cep, AKnownCityIsReused)
{
    // The row is seeded without a municipality code, so the match can't depend on that column; the
    // look-up must take 42 over instead of adding a second CUIABÁ.
    conn->exec("INSERT INTO vorda_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (42, 42, 'CUIABÁ', 'MT')");
    stub.Answer(Resposta("ConsultaCep", {kCuiaba}));
    ASSERT_EQ(cep->Consulta("78000-000"), kCepEncontrado);
    EXPECT_EQ(cep->Dados().IDCidade, 42);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade"), 1);
    EXPECT_EQ(count("SELECT codigo_cidade FROM vorda_fin.cep WHERE cep = '78000-000'"), 42);
}

TEST_F(Cep, CodesOfAnotherFormAreNotSent)
{
    // A marker value: if a rejected code reset or filled Dados, the last check would no longer
    // find it.
    cep->Dados().CEP = "antes";
    // The accepted form is five digits, a hyphen and three digits. The cases are no hyphen, a
    // hyphen after four digits, two digits after it, four digits after it, and empty text.
    for (const char* codigo : {"78000000", "7800-0000", "78000-00", "78000-0000", ""}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(cep->Consulta(codigo), kCepNaoEncontrado);
    }
    EXPECT_TRUE(stub.Requests().empty());
    EXPECT_EQ(cep->Dados().CEP, "antes");
}

TEST_F(Cep, NoEntryIsNotFound)
{
    // A valid reply with zero entries must give kCepNaoEncontrado, not kCepFalha, and write no
    // city.
    stub.Answer(Resposta("ConsultaCep", {}));
    EXPECT_EQ(cep->Consulta("78000-000"), kCepNaoEncontrado);
    EXPECT_EQ(cep->Dados().CEP, "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade"), 0);
}

TEST_F(Cep, SeveralEntriesTakeTheFirst)
{
    Endereco outro = kCuiaba;
    // The second entry differs in its code, so Dados shows which one was taken, and the single row
    // shows that the other was not stored.
    outro.cep = "78000123";
    stub.Answer(Resposta("ConsultaCep", {kCuiaba, outro}));
    EXPECT_EQ(cep->Consulta("78000-000"), kCepEncontrado);
    EXPECT_EQ(cep->Dados().CEP, "78000-000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cep"), 1);
}

// Goes through a SOAP fault, an error status with an empty body, XML cut short, a municipality
// code that isn't a number, a refused connection and a missing address. Consulta must turn each
// into kCepFalha instead of letting an exception out.
TEST_F(Cep, EveryFailureIsNine)
{
    stub.Answer(soaptest::Reply{500, "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                     "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                                     "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Hash "
                                     "inválido</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"});
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    stub.Answer(soaptest::Reply{500, ""});
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    stub.Answer(soaptest::Reply{200, "<SOAP-ENV:Envelope"});
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    Endereco semCodigo = kCuiaba;
    // The letter O stands where 5103403 has zeros. The reply is still well-formed, so the failure
    // comes from the value, and the count below proves it comes before a city is inserted.
    semCodigo.cod_munic = "51O34O3";
    stub.Answer(Resposta("ConsultaCep", {semCodigo}));
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade"), 0);

    setenv("VORDA_DATAMODULE_URL", ("http://127.0.0.1:" + std::to_string(soaptest::ClosedPort())).c_str(), 1);
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    unsetenv("VORDA_DATAMODULE_URL");
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
}

TEST_F(Cep, AFailingPostalCodeInsertLeavesTheCityInserted)
{
    // Only inserts into cep are refused. The city is written first, since the postal-code row
    // refers to it, and it stays when the second insert fails: the two writes are not undone
    // together.
    testdb::refuseWrites(*conn, "vorda_fin", "cep", "cep_recusado", "INSERT", "", "recusado");
    stub.Answer(Resposta("ConsultaCep", {kCuiaba}));
    EXPECT_EQ(cep->Consulta("78000-000"), kCepFalha);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cidade WHERE descricao = 'CUIABÁ'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cep"), 0);
}

// Follows the dialog's whole path: the search fills CDS from ConsultaEndereco, OK takes the
// current row, and its code then goes through ConsultaCep, which fills Dados and the tables.
TEST_F(Cep, PesquisaListsTheServiceOrderAndLooksTheChosenRowUp)
{
    Endereco segundo = kCuiaba;
    segundo.cep = "78000123";
    segundo.endereco = "AV. GETÚLIO VARGAS";
    // Answers are used in the order queued, so the search reply must come before the look-up
    // reply.
    stub.Answer(Resposta("ConsultaEndereco", {kCuiaba, segundo}));
    stub.Answer(Resposta("ConsultaCep", {segundo}));
    std::vector<std::string> linhas;
    // The handler has to be in place before Pesquisa, which doesn't return until the dialog
    // closes.
    desk->OnModal(
        [&](ui::Form&) {
            EXPECT_EQ(cep->Caption(), "Pesquisa CEP");
            EXPECT_EQ(cep->spnLimite->Value(), 30);
            cep->edtMunic->SetText("CUIABÁ");
            cep->edtUf->SetText("MT");
            cep->edtEnd->SetText("RUA");
            cep->edtBairro->SetText("CENTRO");
            cep->B_Localiza->Click();
            for (cep->CDS->First(); !cep->CDS->Eof(); cep->CDS->Next())
                linhas.push_back(cep->CDS->FieldByName("Cep").AsString() + " " +
                                 cep->CDS->FieldByName("Endereco").AsString());
            // The loop above ends past the last row, so a row has to be chosen again. Record
            // numbers start at 1, which makes 2 the entry with 78000-123.
            cep->CDS->setRecNo(2);
            cep->B_OK->Click();
        },
        "F_CEP");
    EXPECT_EQ(cep->Pesquisa(), kCepEncontrado);
    EXPECT_EQ(linhas, (std::vector<std::string>{"78000-000 RUA BARÃO DE MELGAÇO", "78000-123 AV. GETÚLIO VARGAS"}));
    EXPECT_EQ(cep->Dados().CEP, "78000-123");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda_fin.cep WHERE cep = '78000-123'"), 1);

    const auto reqs = stub.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].soapAction, "\"urn:U_KPX-IKPXCep#ConsultaEndereco\"");
    const std::string busca = soaptest::CanonicalXml(reqs[0].body);
    // Each fragment is sought on its own, so neither the order of the fields nor the pairing of
    // name and value is checked. The 30 is the untouched default of spnLimite.
    for (const char* parte : {"}endereco", "\"RUA\"", "}bairro", "\"CENTRO\"", "}nome_munic", "\"CUIABÁ\"", "}uf",
                              "\"MT\"", "}limit", "\"30\""})
        EXPECT_NE(busca.find(parte), std::string::npos) << parte << "\n" << busca;
    // The list shows 78000-123, but the look-up must send the code without its hyphen.
    EXPECT_NE(reqs[1].body.find(">78000123<"), std::string::npos);
}

TEST_F(Cep, PesquisaCancelledOrWithoutRows)
{
    // Cancelling and confirming with no row are told apart by the result, and neither may contact
    // the service.
    desk->OnModal([&](ui::Form&) { cep->B_Cancela->Click(); }, "F_CEP");
    EXPECT_EQ(cep->Pesquisa(), kCepCancelado);
    desk->OnModal([&](ui::Form&) { cep->OK1->Click(); }, "F_CEP");
    EXPECT_EQ(cep->Pesquisa(), kCepNaoEncontrado);
    EXPECT_TRUE(stub.Requests().empty());
}

TEST_F(Cep, AFailedSearchReachesTheErrorHandlerAndTheDialogStaysOpen)
{
    stub.Answer(soaptest::Reply{500, ""});
    bool aberto = false;
    // The error leaves the click and ends this handler, so what follows has to be checked in a
    // second one, which runs because the dialog is still up.
    desk->OnModal([&](ui::Form&) { cep->B_Localiza->Click(); }, "F_CEP");
    desk->OnModal(
        [&](ui::Form&) {
            // mrNone means that nothing has asked the dialog to close yet; it must be read before
            // the cancel click sets a result.
            aberto = cep->ModalResult() == ui::mrNone;
            cep->B_Cancela->Click();
        },
        "F_CEP");
    EXPECT_EQ(cep->Pesquisa(), kCepCancelado);
    EXPECT_TRUE(aberto);
    // Unlike Consulta, which turns the same empty 500 reply into kCepFalha, the search lets the
    // error through, with the HTTP status line as its text.
    EXPECT_EQ(errors, (std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"}));
}

} // namespace
