// The property editor over a real host database (demo data, fresh in memory per test) and real
// widgets offscreen, opened from the register as a person opens it: the postal-code flows in
// both modes, the ADEPARA number, closing, saving with and without distances, the distance
// grid's rules, the read-only session and the register's checks reaching the editor's controls.
#include "detalhe_fixture.h"
#include "last_message.h"
#include "testdb.h"

#include "property/U_CEP.h"
#include "property/U_CepCadastro.h"
#include "property/U_CepCadastroDetalhe.h"
#include "property/WS_CEP.h"

#include "cep_resposta.h"
#include "soap_stub.h"

#include "db/errors.h"
#include "rtl/errors.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace uitest;
using detalhe_teste::Detalhe;

namespace {

// These texts are compared whole with what the editor shows, so an accent, a doubled exclamation
// mark or a blank counts. A change of wording in the program has to be made here too.
constexpr const char* kCepInvalido = "CEP Inválido!!";
constexpr const char* kCepNaoEncontrado = "CEP não encontrado!";
constexpr const char* kFalha = "Falha na Comunicação!";
constexpr const char* kSemDistancia = "É necessário informar a distância da propriedade rural";
// The blank after the exclamation mark belongs to the expected message; trimming it makes the
// refused-distance cases fail.
constexpr const char* kDistancia = "Informe a distância corretamente! ";
constexpr const char* kEndereco = "É necessário informar o Endereço com no máximo 60 caracteres !";
constexpr const char* kIE14 = "É necessário informar a Inscição Estadual com no máximo 14 números !";

// A postal-code look-up whose answers the test decides.
class ConsultaRoteirizada : public ui::Component, public IConsultaCep {
public:
    // The owner comes from the factory the test installs, so the test holds no pointer to the
    // instance.
    explicit ConsultaRoteirizada(ui::Component* owner) : ui::Component(owner) {}
    // Logs the code exactly as the editor passed it and returns the scripted result. It does not
    // fill the record, so `dados` must be set before the look-up runs.
    int Consulta(const std::string& pCEP) override
    {
        consultas.push_back(pCEP);
        return resposta;
    }
    // Shares the scripted result with the look-up but leaves no entry in `consultas`.
    int Pesquisa() override { return resposta; }
    // Hands out the shared record by reference, so what a caller writes into it stays there for
    // the next look-up and the next editor session.
    TDadosCEP& Dados() override { return dados; }
    // Static, because the tests steer the look-up without a pointer to it. The values outlive an
    // instance and a test, so each is set or cleared before use. In the cases below 0 means found,
    // -1 not found, -2 search cancelled, and 9 is reported as a communication failure.
    static inline int resposta = 0;
    static inline std::vector<std::string> consultas;
    static inline TDadosCEP dados;
};

// ---------------------------------------------------------------- layout and show

TEST_F(Detalhe, AbreSobreORegistroDaLista)
{
    Abre();
    // The body runs while the editor is up on property 4. It neither saves nor cancels here, so
    // the closing is left to the helper, and the check after it sees the editor closed.
    Edita(4, [&] {
        EXPECT_EQ(det->Caption(), "Detalhes das Propriedades Rurais");
        EXPECT_EQ(Registro().State(), db::DataSetState::Edit);
        EXPECT_EQ(det->PageControl1->ActivePage(), det->TabSheet1);
        EXPECT_EQ(det->ActiveControl(), det->DBEdit3);
        EXPECT_EQ(det->DBEdit3->Text(), "FAZENDA SANTA FÉ I");
        EXPECT_EQ(det->Label1->Caption(), "Pecuarista");
        // A farmer with a company tax number and a legal person: the producer registration.
        EXPECT_EQ(det->Label2->Caption(), "Inscrição Produtor");
        EXPECT_EQ(det->DBEdit10->Text(), "0,20"); // display format of the rate
        // Later tests build on these two rows: one belongs to company 2, and company 3 has none,
        // so it is free for new distances.
        EXPECT_EQ(Distancias().RecordCount(), 2);
        EXPECT_EQ(det->DBGrid3->Model().rowCount(), 2); // blocking history of the property
        const char* abas[] = {"Dados G&erais",
                              "Dados &Complementares",
                              "Documentos",
                              "D&istância",
                              "C&aracterização do Sistema Produtivo",
                              "&Histórico Bloqueio",
                              "Histórico Monitoramento"};
        // Fatal on a wrong count, since the loop below indexes both the pages and the seven
        // captions. The captions are compared in page order, so a moved tab fails as well.
        ASSERT_EQ(det->PageControl1->PageCount(), 7);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(det->PageControl1->Pages(i)->Caption(), abas[i]);
        EXPECT_FALSE(det->DBMemo6->Visible()); // dead animals: cremation
    });
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(Detalhe, LegendaDaInscricaoPelaConfiguracao)
{
    // With country 595 the configured name wins ("RUC"), and a NULL name falls back to "Inscrição
    // Produtor". With country 55 the configured name is ignored: for type F, possui_cnpj = 1 gives
    // "Inscrição Estadual" and 0 gives "Inscrição Produtor".
    struct Caso {
        const char* config;
        const char* tipo;
        int possuiCnpj;
        const char* legenda;
    } casos[] = {{"codigo_pais_empresa = 55, nomenclatura_insc_produtor = 'RUC'", "F", 1, "Inscrição Estadual"},
                 {"codigo_pais_empresa = 55, nomenclatura_insc_produtor = NULL", "F", 0, "Inscrição Produtor"},
                 {"codigo_pais_empresa = 595, nomenclatura_insc_produtor = 'RUC'", "F", 1, "RUC"},
                 {"codigo_pais_empresa = 595, nomenclatura_insc_produtor = NULL", "J", 1, "Inscrição Produtor"}};
    Abre("101");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.config);
        Config(c.config);
        conn->exec(std::string("UPDATE vorda_ven.entidade SET tipo_entidade = '") + c.tipo +
                   "' WHERE id_entidade = 1001");
        conn->exec("UPDATE vorda_pec.pecuarista SET possui_cnpj = " + std::to_string(c.possuiCnpj) +
                   " WHERE id_entidade = 1001");
        // Configuration and register may still hold the rows of the previous case. Closing the one
        // and reopening the other makes the editor work from the values just written.
        lista->Q_ConfigVorda->Close();
        Registro().Close();
        Registro().Open();
        Edita(1, [&] { EXPECT_EQ(det->Label2->Caption(), c.legenda); });
    }
}

// ---------------------------------------------------------------- postal code, local tables

TEST_F(Detalhe, SaidaDoCepNasTabelasLocais)
{
    // Three outcomes are told apart. A code that is found replaces city, state and address, even
    // with an empty address when it has no street (68550-000). An unknown code warns and leaves
    // the record's own values. The empty mask leaves them too, without a warning.
    struct Caso {
        const char* nome;
        const char* digitado;
        const char* cidade;
        const char* uf;
        const char* endereco;
        bool aviso;
    } casos[] = {
        {"known code with street", "68552-210", "REDENÇÃO", "PA", "AVENIDA BRASIL", false},
        {"known code without street", "68550-000", "REDENÇÃO", "PA", "", false},
        {"unknown code", "99999-999", "SANTANA DO ARAGUAIA", "PA", "RODOVIA BR-158 KM 88", true},
        {"city whose id and code differ", "01310-100", "SÃO PAULO", "SP", "AVENIDA PAULISTA", false},
        {"the empty mask", "     -   ", "SANTANA DO ARAGUAIA", "PA", "RODOVIA BR-158 KM 88", false},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages pile up on the desk, so a warning from the previous case would otherwise be
        // counted in this one.
        desk->clear();
        Edita(4, [&] {
            Digita(det->DBEdit6, c.digitado);
            // The look-up belongs to leaving the postal-code edit, so the focus has to move before
            // any result can be checked.
            det->FocusControl(det->DBEdit4, true);
            EXPECT_EQ(Campo("Cidade"), c.cidade);
            EXPECT_EQ(Campo("UF"), c.uf);
            EXPECT_EQ(Campo("Endereço"), c.endereco);
            // The address is checked in the field and in its edit, to show that the copied value
            // also reaches the screen.
            EXPECT_EQ(det->DBEdit4->Text(), c.endereco);
            // Comparing the whole list also catches a second message, or one where none is due.
            const std::vector<std::string> esperado =
                c.aviso ? std::vector<std::string>{kCepInvalido} : std::vector<std::string>{};
            EXPECT_EQ(Mensagens(), esperado);
            if (c.aviso) EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);
            // Leave without saving.
            Registro().FieldByName("CEP").setAsString("68560-000");
            // Closing refuses a code that the local tables lack, so the stored code was put back
            // first; 99999-999 would otherwise still be in the record.
            det->Cancela();
        });
    }
}

TEST_F(Detalhe, CepGuardadoSemMudancaNaoEConsultado)
{
    Abre();
    conn->exec("DELETE FROM vorda_fin.cep WHERE cep = '68560-000'"); // a look-up would warn
    Edita(4, [&] {
        // First way to leave the code unchanged: the focus passes through the edit and nothing is
        // typed.
        det->FocusControl(det->DBEdit6, true);
        det->FocusControl(det->DBEdit4, true);
        Digita(det->DBEdit6, "68560-000"); // typed again, the same as stored
        det->FocusControl(det->DBEdit4, true);
        // Messages accumulate, so this one check covers both passes through the edit.
        EXPECT_TRUE(Mensagens().empty());
        det->Cancela();
        conn->exec("INSERT INTO vorda_fin.cep (cep, codigo_cidade) VALUES ('68560-000', 5)"); // closing checks it
    });
}

TEST_F(Detalhe, PesquisaDeCepComF3)
{
    Abre();
    Edita(4, [&] {
        // The handler has to be registered before the key press: the dialog is modal, and the key
        // press does not return until it has closed.
        desk->OnModal(
            [](ui::Form& f) {
                // A cast to a reference throws if another kind of form comes up, so a wrong dialog
                // cannot pass unnoticed.
                auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
                EXPECT_NE(p.Query->SQL().Text().find("VORDA_FIN.CEP"), std::string::npos);
                // A fatal failure here leaves just the handler, not the test; the dialog is then
                // not confirmed and the checks after the key press fail too.
                ASSERT_TRUE(p.Query->Locate("CEP", {rtl::Variant("74003-010")}));
                p.B_OK->Click();
            },
            "F_PesquisaGlobal5");
        det->FocusControl(det->DBEdit6, true);
        QTest::keyClick(det->DBEdit6, Qt::Key_F3);
        // Unlike leaving the edit, the search supplies the code itself, so that is checked along
        // with the city and the address.
        EXPECT_EQ(Campo("CEP"), "74003-010");
        EXPECT_EQ(Campo("Cidade"), "GOIÂNIA");
        EXPECT_EQ(Campo("UF"), "GO");
        EXPECT_EQ(Campo("Endereço"), "AVENIDA GOIÁS");
        EXPECT_FALSE(det->DBEdit5->Visible()); // no ADEPARA number outside Pará
        det->Cancela();
    });
}

// ---------------------------------------------------------------- postal code, web service

TEST_F(Detalhe, ServicoDeCepSemEnderecoFalha)
{
    // The postal-code service's dialog, with no server configured: a failure, said as such.
    unsetenv("VORDA_DATAMODULE_URL");
    // The setting has to be stored before the register opens, because the look-up component is
    // expected to exist as soon as it has.
    Config("utiliza_webservice_cep = 1");
    Abre();
    // Fatal, because everything below assumes that the service dialog, and not the local tables,
    // answers the look-up.
    ASSERT_NE(dynamic_cast<TF_CEP*>(det->F_CEP), nullptr);
    Edita(4, [&] {
        // The search dialog cancelled: nothing.
        desk->OnModal([](ui::Form& f) { f.Close(); }, "F_CEP");
        det->SpeedButton8->Click();
        EXPECT_TRUE(Mensagens().empty());
        // 68552-210 is a code the local tables do know, so the failure below shows that they are
        // not used as a fallback when the service fails.
        Digita(det->DBEdit6, "68552-210");
        det->FocusControl(det->DBEdit4, true);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kFalha});
        // The focus had been moved to the address to trigger the look-up; a failed one sends it
        // back to the code.
        EXPECT_EQ(det->ActiveControl(), det->DBEdit6);
        EXPECT_EQ(Campo("Cidade"), "SANTANA DO ARAGUAIA"); // nothing copied
        det->Cancela();
    });
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(Detalhe, ServicoDeCepDeVerdade)
{
    // The whole way: the editor, the postal-code dialog, the SOAP call to a stand-in service on
    // loopback, the local tables completed.
    WS_CEP::Initialization();
    // Created before the environment is set, because the service address is taken from the running
    // stub.
    soaptest::SoapStub stub;
    // The last argument, 1, replaces a value that the environment may already hold.
    setenv("VORDA_DATAMODULE_URL", (stub.Base() + "/").c_str(), 1);
    setenv("VORDA_CEP_HASH_PREFIX", "11", 1);
    setenv("VORDA_CEP_HASH_DIGIT", "2", 1);
    setenv("VORDA_CEP_HASH_SUFFIX", "33", 1);
    Config("utiliza_webservice_cep = 1");
    // Replies are queued in order: this record answers the first code typed and the status 500 the
    // second. The service writes the code without its hyphen, 78000000, while the editor works
    // with 78000-000.
    stub.Answer(Resposta("ConsultaCep", {{"5103403", "78000000", "RUA BARÃO DE MELGAÇO", "MT", "CUIABÁ", "CENTRO"}}));
    stub.Answer(soaptest::Reply{500, "", "text/plain"});
    Abre();
    Edita(4, [&] {
        Digita(det->DBEdit6, "78000-000");
        det->FocusControl(det->DBEdit4, true);
        EXPECT_TRUE(Mensagens().empty());
        // None of this came from the typed code alone: city, state, address and district are all
        // copied from the service's reply.
        EXPECT_EQ(Campo("Cidade"), "CUIABÁ");
        EXPECT_EQ(Campo("UF"), "MT");
        EXPECT_EQ(Campo("Endereço"), "RUA BARÃO DE MELGAÇO");
        EXPECT_EQ(Campo("Bairro"), "CENTRO");
        // After a successful look-up the focus stays where the user moved it, in contrast to the
        // failure below.
        EXPECT_EQ(det->ActiveControl(), det->DBEdit4);
        EXPECT_FALSE(det->DBEdit5->Visible());
        // The service fails: said as such, the code kept, the focus back in it.
        Digita(det->DBEdit6, "78005-000");
        det->FocusControl(det->DBEdit4, true);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kFalha});
        EXPECT_EQ(det->ActiveControl(), det->DBEdit6);
        det->Cancela();
    });
    // Two requests for two codes typed: one call per look-up, with no retry after the failure. The
    // size check is fatal because the next line reads the first element.
    const auto pedidos = stub.Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    // The body must carry the code as digits alone, although it was typed with a hyphen.
    EXPECT_NE(pedidos[0].body.find(">78000000<"), std::string::npos) << pedidos[0].body;
    // The editor was cancelled, yet the new code and its city are in the tables: completing them
    // does not depend on saving the property. The join shows that the code points at the right
    // city, and the count of 1 that neither was doubled.
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_fin.cep c JOIN vorda_fin.cidade d ON d.id_cidade = c.codigo_cidade "
                    "WHERE c.cep = '78000-000' AND d.descricao = 'CUIABÁ' AND d.uf = 'MT'"),
              1);
    // Environment variables belong to the whole process, so tests that run later would otherwise
    // call a stub that is gone by then.
    for (const char* v :
         {"VORDA_DATAMODULE_URL", "VORDA_CEP_HASH_PREFIX", "VORDA_CEP_HASH_DIGIT", "VORDA_CEP_HASH_SUFFIX"})
        unsetenv(v);
}

TEST_F(Detalhe, ServicoDeCepPelaInterface)
{
    // The factory is installed before the register opens, so the editor gets the scripted look-up
    // in place of the service dialog.
    DefineFabricaConsultaCep([](ui::Component* o) { return new ConsultaRoteirizada(o); });
    Config("utiliza_webservice_cep = 1");
    // The log is static and may hold codes from earlier use.
    ConsultaRoteirizada::consultas.clear();
    ConsultaRoteirizada::dados = {7, "5101", "78000-000", "AVENIDA GETÚLIO VARGAS", "MT", "CUIABÁ", "CENTRO"};
    Abre();
    // One row for each way the editor reacts: not found and failure each show their own message
    // and copy nothing, and found copies silently.
    struct Caso {
        int resposta;
        std::vector<std::string> mensagens;
        bool copia;
    } casos[] = {{-1, {kCepNaoEncontrado}, false}, {9, {kFalha}, false}, {0, {}, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        ConsultaRoteirizada::resposta = c.resposta;
        // Closing the editor fills the look-up's record from the local tables: set it again.
        ConsultaRoteirizada::dados = {7, "5101", "78000-000", "AVENIDA GETÚLIO VARGAS", "MT", "CUIABÁ", "CENTRO"};
        desk->clear();
        Edita(4, [&] {
            Digita(det->DBEdit6, "78000-000");
            det->FocusControl(det->DBEdit4, true);
            EXPECT_EQ(Mensagens(), c.mensagens);
            // At this interface the code still has its hyphen; the digits-only form appears
            // further down, in the service request.
            EXPECT_EQ(ConsultaRoteirizada::consultas.back(), "78000-000");
            if (c.copia) {
                // The copied values are those of the scripted record, whose street differs from
                // the one used in the service test.
                EXPECT_EQ(Campo("Cidade"), "CUIABÁ");
                EXPECT_EQ(Campo("UF"), "MT");
                EXPECT_EQ(Campo("Endereço"), "AVENIDA GETÚLIO VARGAS");
                EXPECT_EQ(Campo("Bairro"), "CENTRO");
                EXPECT_EQ(det->ActiveControl(), det->DBEdit4);
                EXPECT_FALSE(det->DBEdit5->Visible());
            } else {
                // The city is still the one stored with the property, so nothing of the scripted
                // record was taken over.
                EXPECT_EQ(Campo("Cidade"), "SANTANA DO ARAGUAIA");
                EXPECT_EQ(det->ActiveControl(), det->DBEdit6); // back in the postal code
                EXPECT_EQ(Campo("CEP"), "78000-000");          // the typed code is kept
            }
            Registro().FieldByName("CEP").setAsString("68560-000");
            det->Cancela();
        });
    }
    // The search: cancelled does nothing; found copies the code too. (Closing the editor filled
    // the look-up's record from the local tables: the answer is set again.)
    ConsultaRoteirizada::resposta = -2;
    // The -2 set above is the answer of a cancelled search. It is silent, unlike -1, which reports
    // a code that was not found.
    ConsultaRoteirizada::dados = {7, "5101", "78000-000", "AVENIDA GETÚLIO VARGAS", "MT", "CUIABÁ", "CENTRO"};
    desk->clear();
    Edita(4, [&] {
        Clica(det->SpeedButton8);
        EXPECT_TRUE(Mensagens().empty());
        // The scripted record already holds 78000-000, so the unchanged code proves that a
        // cancelled search does not read it.
        EXPECT_EQ(Campo("CEP"), "68560-000");
        // The result is read at the moment of the call, so the same editor can be given another
        // answer without being reopened.
        ConsultaRoteirizada::resposta = 0;
        det->SpeedButton8->Click();
        EXPECT_EQ(Campo("CEP"), "78000-000");
        EXPECT_EQ(Campo("Cidade"), "CUIABÁ");
        det->Cancela();
    });
}

// ---------------------------------------------------------------- ADEPARA number

TEST_F(Detalhe, NumeroAdeparaSoNoPara)
{
    // The id and the code are both 30, so the postal code inserted next reaches this city
    // whichever of the two is used for the link.
    conn->exec("INSERT INTO vorda_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (30, 30, 'CUIABÁ', 'MT')");
    conn->exec("INSERT INTO vorda_fin.cep (cep, logradouro, codigo_cidade) VALUES ('78000-000', NULL, 30)");
    Abre();
    Edita(4, [&] {
        // Property 4 lies in PA, so the number and its label start out visible.
        EXPECT_TRUE(det->DBEdit5->Visible());
        EXPECT_TRUE(det->Label16->Visible());
        det->FocusControl(det->DBEdit5, true);
        // Selects what is there so that the keys replace it rather than being added to it.
        det->DBEdit5->selectAll();
        // Sent as single keys so that the edit's own filter sees each one: the letter, the hyphen
        // and the blank are dropped, and "12a-3 4" leaves "1234".
        QTest::keyClicks(det->DBEdit5, "12a-3 4");
        EXPECT_EQ(det->DBEdit5->Text(), "1234");
        Digita(det->DBEdit6, "78000-000");
        det->FocusControl(det->DBEdit4, true);
        // The look-up changes the state to MT, and that change alone hides the number and its
        // label; the editor is not reopened.
        EXPECT_EQ(Campo("UF"), "MT");
        EXPECT_FALSE(det->DBEdit5->Visible());
        EXPECT_FALSE(det->Label16->Visible());
        EXPECT_EQ(Campo("NUMERO_ADEPARA"), "1234"); // hidden, the value stays
        det->Cancela();
    });
}

// ---------------------------------------------------------------- closing

TEST_F(Detalhe, FecharComCepForaDasTabelas)
{
    // Changed before the register opens, so the editor loads a code that the local tables do not
    // have.
    conn->exec("UPDATE vorda_pec.propriedade_rural SET cep = '99999-999' WHERE id_propriedade_rural = 4");
    Abre();
    // Counts how often the body runs: a refused closing must keep the same session up and not
    // start a second one.
    int tentativas = 0;
    Edita(4, [&] {
        ++tentativas;
        // The stored code is checked on closing even though nobody typed it, and the editor stays
        // up.
        EXPECT_FALSE(det->CloseModal());
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kCepNaoEncontrado});
        EXPECT_TRUE(det->Visible());
        // Emptied (the edit's empty mask): closing is allowed; the change is not saved.
        desk->AnswerMessage(ui::mrNo);
        // Emptying the code removes the reason for the refusal. The mask's blanks and hyphen must
        // arrive as NULL in the field, not as text.
        Digita(det->DBEdit6, "     -   ");
        det->FocusControl(det->DBEdit4, true);
        EXPECT_TRUE(Registro().FieldByName("CEP").IsNull());
    });
    EXPECT_EQ(tentativas, 1);
    EXPECT_FALSE(det->Visible());
    EXPECT_TRUE(desk->problems().empty());
    // The emptied code was answered with "No", so the table still holds the old value.
    EXPECT_EQ(
        conn->selectValue("SELECT cep FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 4").toString(),
        "99999-999");
}

TEST_F(Detalhe, RegisteringAMissingPostalCodeFromTheEditor)
{
    Abre();
    // Filled inside the handler and compared after the editor has closed, because the form may be
    // gone by then.
    ui::Component* dono = nullptr;
    Edita(4, [&] {
        // First the warning is provoked, so that the later success can be put down to the
        // registration.
        Digita(det->DBEdit6, "99999-999");
        det->FocusControl(det->DBEdit4, true);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kCepInvalido});
        // Both handlers are registered before the click that starts the chain. The second form
        // opens from within the first one's handler, so each handler is tied to a form name.
        desk->OnModal(
            [&](ui::Form& cadastro) {
                dono = cadastro.Owner();
                // This click returns after the nested detail form has been dealt with; the next
                // one then leaves the list.
                Clica(dynamic_cast<TF_CepCadastro&>(cadastro).B_Novo);
                Clica(dynamic_cast<TF_CepCadastro&>(cadastro).B_Sair);
            },
            "F_CepCadastro");
        desk->OnModal(
            [&](ui::Form&) {
                // Typed as eight bare digits, but expected in the table as 99999-999, the form the
                // editor looks for.
                Digita(F_CepCadastroDetalhe->DBEdit1, "99999999");
                Digita(F_CepCadastroDetalhe->DBEdit3, "5");
                Clica(F_CepCadastroDetalhe->B_Grava);
            },
            "F_CepCadastroDetalhe");
        Clica(det->sbCadastroCep);
        // The code is in the local tables now: the editor may close (the change not saved).
        desk->AnswerMessage(ui::mrNo);
        // With this same code unregistered, closing would be refused, as the test before shows.
        EXPECT_TRUE(det->CloseModal());
        // The first message is the earlier warning, still in the list. The question is the one new
        // message, so closing raised no complaint about the code.
        EXPECT_EQ(Mensagens(), (std::vector<std::string>{kCepInvalido, "Dados alterados. Deseja gravar o registro?"}));
    });
    // The editor must own the form it opened.
    EXPECT_EQ(dono, det);
    EXPECT_EQ(conn->selectValue("SELECT codigo_cidade FROM vorda_fin.cep WHERE cep = '99999-999'").toInt(), 5);
    // The release may still be waiting in the event queue, so the events are processed before the
    // editor's components are searched.
    ProcessEvents();
    for (int i = 0; i < det->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TF_CepCadastro*>(det->Components(i)), nullptr) << "released after showing";
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Detalhe, SairSemMudancasNaoPerguntaNada)
{
    Abre();
    // Opening put the record into Edit. Leaving it untouched must bring it back to Browse with no
    // pending update and no question.
    Edita(4, [&] { Clica(det->B_Sair); });
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_FALSE(det->Visible());
    EXPECT_EQ(Registro().State(), db::DataSetState::Browse);
    EXPECT_FALSE(Registro().UpdatesPending());
}

TEST_F(Detalhe, SairComMudancasPergunta)
{
    Abre();
    // Reads the table itself, so a value held just in the register's buffer does not count as
    // saved.
    auto numero = [&] {
        return conn->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 4")
            .toString();
    };
    // No: nothing of the record is saved.
    Edita(4, [&] {
        Digita(det->DBEdit7, "77");
        // The answer is queued before the click, since the question comes up while the click is
        // still running.
        desk->AnswerMessage(ui::mrNo);
        Clica(det->B_Sair);
    });
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_FALSE(det->Visible());
    // Answering "No" must also drop the buffered change; otherwise a later save could still write
    // the 77.
    EXPECT_FALSE(Registro().UpdatesPending());
    EXPECT_EQ(numero(), "S/N");

    // Yes: saved.
    desk->clear();
    // Reopens the same record after the discarded change, so this also shows that it can still be
    // edited and saved.
    Edita(4, [&] {
        Digita(det->DBEdit7, "88");
        desk->AnswerMessage(ui::mrYes);
        Clica(det->B_Sair);
    });
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_EQ(numero(), "88");

    // A distance row still being typed is posted on closing; a distance is written the moment it
    // is posted, the property first.
    desk->clear();
    Edita(4, [&] {
        Digita(det->DBEdit7, "99");
        det->PageControl1->SetActivePage(det->TabSheet4);
        // The new row is filled below but not posted, which leaves that step to the closing.
        Clica(det->SpeedButton5);
        Distancias().FieldByName("CODIGO_EMPRESA").setAsFloat(3);
        Distancias().FieldByName("DISTANCIA_ASFALTO").setAsFloat(5);
        Distancias().FieldByName("DISTANCIA_TERRA").setAsFloat(6);
        Clica(det->B_Sair);
    });
    // No question this time: posting the distance has already saved the property, with number 99,
    // so nothing is left to ask about.
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_FALSE(det->Visible());
    EXPECT_EQ(numero(), "99");
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 4 AND "
                    "codigo_empresa = 3 AND distancia_asfalto = 5 AND distancia_terra = 6"),
              1);
}

// ---------------------------------------------------------------- saving and distances

TEST_F(Detalhe, GravarExigeUmaDistancia)
{
    Abre();
    // Id 0 opens the editor on a new record, as the Insert state checked below confirms.
    Edita(0, [&] {
        PreencheNova();
        Clica(det->B_Grava);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kSemDistancia});
        EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);
        EXPECT_TRUE(det->Visible());
        // The refusal comes before the record is posted, so the typed values are still open for
        // editing.
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
        desk->clear();
        // Saving and starting another record is held to the same rule as plain saving.
        Clica(det->B_Novo);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kSemDistancia});
        // Queued for the closing that follows the body, where the unsaved new record is asked
        // about.
        desk->AnswerMessage(ui::mrNo);
    });
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 0);
}

TEST_F(Detalhe, PrimeiraDistanciaGravaAPropriedadeAntes)
{
    // A distance row that reached the database before its property would be refused here.
    testdb::refuseWrites(*conn, "vorda_pec", "propriedade_rural_distancia", "distancia_sem_propriedade", "INSERT",
                         "NOT EXISTS (SELECT 1 FROM propriedade_rural p"
                         "            WHERE p.id_propriedade_rural = NEW.id_propriedade_rural)",
                         "distância sem propriedade");
    Abre();
    double id = 0;
    Edita(0, [&] {
        PreencheNova();
        // The id is assigned when the record is started, before it is stored, so a distance can
        // refer to it.
        id = Registro().FieldByName("ID_PROPRIEDADE_RURAL").AsFloat();
        det->PageControl1->SetActivePage(det->TabSheet4);
        Clica(det->SpeedButton5);
        // The add button must both start a row and put the cursor in the first column, ready for
        // the company.
        EXPECT_EQ(Distancias().State(), db::DataSetState::Insert);
        EXPECT_EQ(det->DBGrid2->SelectedIndex(), 0);
        Distancias().FieldByName("CODIGO_EMPRESA").setAsFloat(1);
        Distancias().FieldByName("DISTANCIA_ASFALTO").setAsFloat(12);
        Distancias().FieldByName("DISTANCIA_TERRA").setAsFloat(0);
        // One post causes two writes in a fixed order: the property, then its distance. The
        // trigger above refuses the opposite order, which would show up in the error list.
        Distancias().Post();
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
        // Counted while the editor is still open: the distance is in the table without waiting for
        // the save button. The id is cast to an integer so that its text has no decimals.
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE codigo_empresa = 1 AND "
                        "id_propriedade_rural = " +
                        std::to_string(int64_t(id))),
                  1);
        EXPECT_EQ(Registro().State(), db::DataSetState::Browse); // the property was saved first
        // The property is stored already; saving again must close the editor without inserting it
        // twice, hence the count of exactly 1 below.
        Clica(det->B_Grava);
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 1);
    EXPECT_FALSE(det->Visible());
}

TEST_F(Detalhe, RegrasAoPostarUmaDistancia)
{
    // Empty and zero are different here. Two empty distances drop the row silently, one empty
    // distance is refused with a message, and 0 is a valid value: 12 and 0 are stored with a total
    // of 12.
    struct Caso {
        const char* nome;
        rtl::Variant empresa, asfalto, terra;
        std::vector<std::string> mensagens;
        int guardadas; // rows of company 3 afterwards
        double total;
    } casos[] = {
        {"both empty: dropped", rtl::Variant(3), {}, {}, {}, 0, 0},
        {"dirt empty: refused", rtl::Variant(3), rtl::Variant(12), {}, {kDistancia}, 0, 0},
        {"asphalt empty: refused", rtl::Variant(3), {}, rtl::Variant(7), {kDistancia}, 0, 0},
        {"12 and 0: stored", rtl::Variant(3), rtl::Variant(12), rtl::Variant(0), {}, 1, 12},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        desk->clear();
        Edita(4, [&] {
            det->PageControl1->SetActivePage(det->TabSheet4);
            Clica(det->SpeedButton5);
            db::Query& d = Distancias();
            d.FieldByName("CODIGO_EMPRESA").setValue(c.empresa);
            d.FieldByName("DISTANCIA_ASFALTO").setValue(c.asfalto);
            d.FieldByName("DISTANCIA_TERRA").setValue(c.terra);
            // Dropped and refused rows abort the post and a stored one does not, so the exception
            // is swallowed and the case is judged by its messages and rows.
            try {
                d.Post();
            } catch (const rtl::EAbort&) {}
            EXPECT_EQ(Mensagens(), c.mensagens);
            EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE "
                            "id_propriedade_rural = 4 AND codigo_empresa = 3"),
                      c.guardadas);
            if (c.guardadas) {
                // Opened again so that the row and its total come from a new read, not from the
                // row just edited.
                det->AbreDistancias();
                ASSERT_TRUE(d.Locate("CODIGO_EMPRESA", {rtl::Variant(3)}));
                EXPECT_DOUBLE_EQ(d.FieldByName("DISTANCIA_TOTAL").AsFloat(), c.total);
            }
            // Clears a row that a refused post left in the buffer before the editor is closed.
            d.Cancel();
            det->Cancela();
        });
        // Company 3 may have one distance per property, so a stored row would get in the way of a
        // case added after it.
        conn->exec("DELETE FROM vorda_pec.propriedade_rural_distancia WHERE codigo_empresa = 3 AND "
                   "id_propriedade_rural = 4");
    }
}

// A distance row that is refused or dropped stores nothing: not the row, and not the new
// property it would have saved first (which would then be stored without any distance).
TEST_F(Detalhe, DistanciaRecusadaNaoGravaAPropriedade)
{
    // Both ways of not storing a row are covered, since each has to stop before the property is
    // saved.
    struct Caso {
        const char* nome;
        rtl::Variant asfalto, terra;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"dirt empty: refused", rtl::Variant(12), {}, {kDistancia}},
        {"both empty: dropped", {}, {}, {}},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        desk->clear();
        Edita(0, [&] {
            PreencheNova();
            det->PageControl1->SetActivePage(det->TabSheet4);
            Clica(det->SpeedButton5);
            db::Query& d = Distancias();
            d.FieldByName("CODIGO_EMPRESA").setAsFloat(1);
            d.FieldByName("DISTANCIA_ASFALTO").setValue(c.asfalto);
            d.FieldByName("DISTANCIA_TERRA").setValue(c.terra);
            // Unlike the cases above, both of these must abort; the dropped row does so without a
            // message.
            EXPECT_THROW(d.Post(), rtl::EAbort);
            EXPECT_EQ(Mensagens(), c.mensagens);
            // Still Insert: had the property been saved first, as for a valid distance, this would
            // be Browse.
            EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
            EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 0);
            d.Cancel();
            desk->AnswerMessage(ui::mrNo);
        });
        // Checked again after closing, since leaving the editor is another moment at which the
        // property could be saved.
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 0);
        // Looks for distances whose property does not exist, which finds a stray row without
        // knowing the new property's id.
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia d WHERE NOT EXISTS "
                        "(SELECT 1 FROM vorda_pec.propriedade_rural p "
                        "WHERE p.id_propriedade_rural = d.id_propriedade_rural)"),
                  0);
    }
}

TEST_F(Detalhe, UmaEmpresaSoUmaDistancia)
{
    Abre();
    Edita(4, [&] {
        det->PageControl1->SetActivePage(det->TabSheet4);
        Clica(det->SpeedButton5);
        db::Query& d = Distancias();
        // Company 2 already has a distance for property 4, and both distances are filled in, so
        // the duplicate is the one reason for the refusal.
        d.FieldByName("CODIGO_EMPRESA").setAsFloat(2);
        d.FieldByName("DISTANCIA_ASFALTO").setAsFloat(1);
        d.FieldByName("DISTANCIA_TERRA").setAsFloat(1);
        EXPECT_THROW(d.Post(), rtl::EAbort);
        // Fatal unless there is exactly one message, because the next line reads it. The text is
        // searched for the company and not compared whole.
        ASSERT_EQ(Mensagens().size(), 1u);
        EXPECT_NE(Mensagens()[0].find("empresa 2"), std::string::npos);
        d.Cancel();
        det->Cancela();
    });
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 4 AND "
                    "codigo_empresa = 2"),
              1);
}

TEST_F(Detalhe, ColunasCalculadasDaGradeDeDistancias)
{
    Abre();
    Edita(4, [&] {
        det->PageControl1->SetActivePage(det->TabSheet4);
        Clica(det->SpeedButton5);
        db::Query& d = Distancias();
        // Name and total are worked out from other columns, so the user may not type in them.
        EXPECT_TRUE(d.FieldByName("RAZAO_SOCIAL").ReadOnly());
        EXPECT_TRUE(d.FieldByName("DISTANCIA_TOTAL").ReadOnly());
        // The link to the property and the row's own key are filled when the row starts, before
        // anything is entered.
        EXPECT_DOUBLE_EQ(d.FieldByName("ID_PROPRIEDADE_RURAL").AsFloat(), 4);
        EXPECT_FALSE(d.FieldByName("ID_PROPRIEDADE_RURAL_DISTANCIA").IsNull());
        // Adding while a row is being edited starts no second row.
        const int linhas = d.FetchedRowCount();
        Clica(det->SpeedButton5);
        EXPECT_EQ(d.FetchedRowCount(), linhas);

        // The value is put straight into the field, so nothing is calculated yet. Moving the
        // selected column is what triggers the calculation.
        d.FieldByName("CODIGO_EMPRESA").setAsFloat(3);
        det->DBGrid2->SetSelectedIndex(2); // leaving the company fills its name
        EXPECT_EQ(d.FieldByName("RAZAO_SOCIAL").AsString(), "FRIGORÍFICO VORDA LTDA - FILIAL XINGUARA");
        d.FieldByName("DISTANCIA_ASFALTO").setAsFloat(8.5);
        det->DBGrid2->SetSelectedIndex(3); // a missing dirt distance counts as 0
        EXPECT_DOUBLE_EQ(d.FieldByName("DISTANCIA_TOTAL").AsFloat(), 8.5);
        // Leaving the dirt column adds the two: 8.5 + 2 = 10.5.
        d.FieldByName("DISTANCIA_TERRA").setAsFloat(2);
        det->DBGrid2->SetSelectedIndex(4);
        EXPECT_DOUBLE_EQ(d.FieldByName("DISTANCIA_TOTAL").AsFloat(), 10.5);
        // Back to the company column first, because the name is looked up when that column is
        // left. An unknown company must clear the name found earlier.
        det->DBGrid2->SetSelectedIndex(0);
        d.FieldByName("CODIGO_EMPRESA").setAsFloat(99); // no such company: the name is empty
        det->DBGrid2->SetSelectedIndex(1);
        EXPECT_TRUE(d.FieldByName("RAZAO_SOCIAL").IsNull());
        d.Cancel();
        det->Cancela();
    });
}

TEST_F(Detalhe, ExcluirDistancia)
{
    // The trigger reads this one-row table, so its refusal can be switched off in the middle of
    // the test while the editor stays open.
    conn->execScript("CREATE TABLE vorda_pec.falha_distancia (ativo NUMERIC);"
                     "INSERT INTO vorda_pec.falha_distancia VALUES (1);");
    testdb::refuseWrites(*conn, "vorda_pec", "propriedade_rural_distancia", "distancia_d", "DELETE",
                         "(SELECT ativo FROM falha_distancia) = 1", "exclusão recusada");
    Abre();
    Edita(4, [&] {
        det->PageControl1->SetActivePage(det->TabSheet4);
        db::Query& d = Distancias();
        // The delete acts on the current row, so the cursor is set first. Fatal, because otherwise
        // another company's distance would be deleted.
        ASSERT_TRUE(d.Locate("CODIGO_EMPRESA", {rtl::Variant(2)}));
        desk->AnswerMessage(ui::mrNo);
        Clica(det->SpeedButton7);
        EXPECT_EQ(d.RecordCount(), 2);

        // A delete the database refuses: the row stays, in the grid too, and the error is shown.
        desk->AnswerMessage(ui::mrYes);
        Clica(det->SpeedButton7);
        EXPECT_TRUE(Erro("exclusão recusada"));
        // The failed delete must roll its transaction back; one left open would take in the
        // statements that follow.
        EXPECT_FALSE(database->InTransaction());
        EXPECT_EQ(d.RecordCount(), 2);
        // A delete left pending would be sent again with the next save, although the user was told
        // that it failed.
        EXPECT_FALSE(d.UpdatesPending());
        EXPECT_TRUE(d.Locate("CODIGO_EMPRESA", {rtl::Variant(2)}));

        conn->exec("UPDATE vorda_pec.falha_distancia SET ativo = 0");
        desk->AnswerMessage(ui::mrYes);
        // The same row deleted again with the refusal off: the earlier failure must not stand in
        // the way.
        Clica(det->SpeedButton7);
        EXPECT_EQ(d.RecordCount(), 1);
        EXPECT_FALSE(database->InTransaction());
        // The delete was written at once, so cancelling the editor does not bring the row back;
        // one distance remains below.
        det->Cancela();
    });
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 4"), 1);
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Deseja excluir registro?", "Deseja excluir registro?",
                                                     "Deseja excluir registro?"}));
}

TEST_F(Detalhe, SemDistanciasNaoGrava)
{
    Abre();
    // Takes away the distances of a stored property, so the rule is tried on an edit and not just
    // on a new record.
    conn->exec("DELETE FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 5");
    Edita(5, [&] {
        Digita(det->DBEdit7, "100");
        Clica(det->B_Grava);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kSemDistancia});
        desk->AnswerMessage(ui::mrNo);
    });
    // The new number, 100, must not have reached the table before the distance rule refused the
    // save.
    EXPECT_EQ(
        conn->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 5").toString(),
        "S/N");
}

// The grid entered on a property without distances starts an empty row: saving drops it and
// refuses, as for any property without a distance, with nothing stored.
TEST_F(Detalhe, GradeDeDistanciasVaziaNaoGravaAPropriedade)
{
    conn->exec("DELETE FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 5");
    Abre();
    Edita(5, [&] {
        Digita(det->DBEdit7, "100");
        det->PageControl1->SetActivePage(det->TabSheet4);
        // Nothing is typed or clicked to add a row: entering the empty grid is enough to start
        // one.
        det->FocusControl(det->DBGrid2, true);
        // Fatal, because without the started row this would merely repeat the test above.
        ASSERT_EQ(Distancias().State(), db::DataSetState::Insert);
        Clica(det->B_Grava);
        // The empty row goes without a message of its own; what is shown is the missing distance,
        // not an incorrect one.
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kSemDistancia});
        EXPECT_TRUE(det->Visible());
        desk->AnswerMessage(ui::mrNo);
    });
    EXPECT_EQ(
        conn->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 5").toString(),
        "S/N");
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 5"), 0);
}

TEST_F(Detalhe, GravarEFechar)
{
    Abre();
    Edita(4, [&] {
        Digita(det->DBEdit7, "1200");
        // Property 4 has distances, so the save goes through without adding one, and the editor
        // closes by itself.
        Clica(det->B_Grava);
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_FALSE(det->Visible());
    EXPECT_EQ(
        conn->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 4").toString(),
        "1200");
}

TEST_F(Detalhe, TextoComCaractereNuloNaoEGravado)
{
    // Takes the column name so that one helper reads both edited columns straight from the table.
    auto gravado = [&](const char* coluna) {
        return conn
            ->selectValue(std::string("SELECT ") + coluna +
                          " FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 4")
            .toString();
    };
    // Read before the editor opens, so the comparison at the end does not depend on the demo
    // values.
    const std::string nome = gravado("descricao"), numero = gravado("numero");
    // The length is given because the text would otherwise end at the zero character: 3 letters,
    // the zero and 4 letters make 8, while a plain C string would stop at "FAZ".
    const std::string digitado("FAZ\0ENDA", 8);
    Abre();
    Edita(4, [&] {
        Digita(det->DBEdit3, digitado);
        // A second, valid change in the same record shows that the refusal covers the whole record
        // and not just the bad column.
        Digita(det->DBEdit7, "1200");
        Clica(det->B_Grava);
        // Refused with the layer's message; the editor stays up with what was typed.
        EXPECT_TRUE(Erro(db::kCaractereNulo));
        EXPECT_TRUE(det->Visible());
        // All eight characters are still in the field, so nothing was cut at the zero.
        EXPECT_EQ(Campo("Nome"), digitado);
        EXPECT_EQ(Campo("Número"), "1200");
        desk->AnswerMessage(ui::mrNo);
        Clica(det->B_Sair);
    });
    EXPECT_EQ(gravado("descricao"), nome);
    EXPECT_EQ(gravado("numero"), numero);
}

// ---------------------------------------------------------------- read-only session

TEST_F(Detalhe, SessaoSomenteLeituraDesligaOsBotoesDasAbas)
{
    // Changing is forbidden while inserting and deleting are allowed, and the user '*' stands in
    // place of a name. The two sessions below therefore differ: an existing property is locked and
    // a new one is not.
    conn->exec("INSERT INTO vorda.hostdb_direito (usuario, no_insert, no_update, no_delete) VALUES ('*', 0, 1, 0)");
    Abre();
    Edita(4, [&] {
        // Deleting and adding distances or documents is disabled too, although those rights are
        // not withheld: on an existing property these count as changes to it.
        for (ui::SpeedButton* b : {det->SpeedButton5, det->SpeedButton7, det->btnInserirDocumento,
                                   det->btnAlterarDocumentos, det->btnExcluirDocumento, det->btnIntegracaoNicePlanet,
                                   det->SpeedButton8, det->sbCadastroCep, det->B_Grava, det->B_Novo})
            EXPECT_FALSE(b->Enabled()) << b->Name();
        EXPECT_FALSE(det->Adiciona2->Enabled());
        EXPECT_FALSE(det->Exclui2->Enabled());
        EXPECT_TRUE(det->DBGrid2->ReadOnly());
        // Leaving has to stay possible in a locked editor.
        EXPECT_TRUE(det->B_Sair->Enabled());
    });
    // A new property is an insert, so the buttons work again; the lock must be worked out at each
    // opening and not carried over.
    Edita(0, [&] {
        for (ui::SpeedButton* b :
             {det->SpeedButton5, det->SpeedButton7, det->btnInserirDocumento, det->btnAlterarDocumentos,
              det->btnExcluirDocumento, det->btnIntegracaoNicePlanet, det->B_Grava})
            EXPECT_TRUE(b->Enabled()) << b->Name();
        EXPECT_FALSE(det->DBGrid2->ReadOnly());
        desk->AnswerMessage(ui::mrNo);
    });
}

// ---------------------------------------------------------------- the register's checks on the real form

TEST_F(Detalhe, VerificacoesDoCadastroNosControlesDoDetalhe)
{
    Abre();
    Edita(4, [&] {
        // 61 characters in the address while the editor is up, another tab active: the first
        // tab, the address edit.
        det->PageControl1->SetActivePage(det->TabSheet2);
        // The edit's own limit is raised so that 61 characters can get in and the register's check
        // has something to refuse.
        det->DBEdit4->SetMaxLength(100);
        det->DBEdit4->SetText(std::string(61, 'A'));
        // The check goes by the text in the edit, so what the editor reports is confirmed before
        // posting.
        EXPECT_EQ(det->TextoEndereco(), std::string(61, 'A'));
        EXPECT_THROW(Registro().Post(), rtl::EAbort);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kEndereco});
        // A message alone would leave the user on the wrong tab; the failed check must bring up
        // the tab and focus the edit at fault.
        EXPECT_EQ(det->PageControl1->ActivePage(), det->TabSheet1);
        EXPECT_EQ(det->ActiveControl(), det->DBEdit4);

        // 60 pass that check; a registration of 15 digits stops at a later one, on its edit.
        desk->clear();
        // Sixty is the largest length allowed, so this tries the limit from its passing side.
        Digita(det->DBEdit4, std::string(60, 'A'));
        Digita(det->DBEdit2, "123456789012345");
        // Leaving the registration edit comes before the tab change, so that the typed value is in
        // the record when it is posted.
        det->FocusControl(det->DBEdit3, true);
        det->PageControl1->SetActivePage(det->TabSheet2);
        EXPECT_THROW(Registro().Post(), rtl::EAbort);
        // Which check stops the 15 digits is left open here; the place it leads the user to is
        // what counts.
        EXPECT_FALSE(Mensagens().empty());
        EXPECT_EQ(det->PageControl1->ActivePage(), det->TabSheet1);
        EXPECT_EQ(det->ActiveControl(), det->DBEdit2);
        det->Cancela();
    });
    // A stored registration of 15 digits, not touched: no check digits, but the length limit,
    // on the registration edit of the first tab.
    conn->exec("UPDATE vorda_pec.propriedade_rural SET inscricao_produtor = '123456789012345' "
               "WHERE id_propriedade_rural = 4");
    // The change was made directly in the table, so the register has to read it again before the
    // editor opens.
    Registro().Close();
    Registro().Open();
    desk->clear();
    Edita(4, [&] {
        // Another field is changed so that the post has something to save while the registration
        // stays as it was stored.
        Digita(det->DBEdit7, "10");
        det->PageControl1->SetActivePage(det->TabSheet2);
        EXPECT_THROW(Registro().Post(), rtl::EAbort);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{kIE14});
        EXPECT_EQ(det->PageControl1->ActivePage(), det->TabSheet1);
        EXPECT_EQ(det->ActiveControl(), det->DBEdit2);
        det->Cancela();
    });
    // Puts a valid registration back so that the last post cannot be stopped by it.
    conn->exec("UPDATE vorda_pec.propriedade_rural SET inscricao_produtor = '15.345.678-7' "
               "WHERE id_propriedade_rural = 4");
    Registro().Close();
    Registro().Open();
    // With the editor closed the address length is not checked.
    VaiPara(4);
    Registro().Edit();
    Registro().FieldByName("Endereço").setAsString(std::string(61, 'B'));
    desk->clear();
    // The same 61 characters that were refused above pass here: the check takes the text from the
    // open editor, and there is none.
    Registro().Post();
    EXPECT_TRUE(Mensagens().empty());
    // Drops the overlong address, which was posted to the register's buffer, before it can be
    // written.
    Registro().CancelUpdates();
}

// ---------------------------------------------------------------- tabs

// Choosing a tab as a person does (a click on it) puts the focus where that tab starts.
TEST_F(Detalhe, EscolherUmaAbaFocaSeuPrimeiroCampo)
{
    Abre();
    Edita(4, [&] {
        QTabBar* abas = det->PageControl1->tabBar();
        auto clicaAba = [&](ui::TabSheet* aba) {
            const int i = det->PageControl1->indexOf(aba);
            // A real click in the middle of the tab goes through the same path as a user's;
            // setting the active page in code would not show that.
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
            // Lets the focus changes caused by the click finish before they are checked.
            QApplication::processEvents();
        };
        // The first tab comes last because the editor opens on it: clicking it at the start would
        // change nothing.
        struct Caso {
            ui::TabSheet* aba;
            ui::Control* foco;
        } casos[] = {{det->TabSheet2, det->DBEdit15}, {det->TabSheet6, det->DBGrid3}, {det->TabSheet1, det->DBEdit3}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.aba->Caption());
            clicaAba(c.aba);
            EXPECT_EQ(det->PageControl1->ActivePage(), c.aba);
            EXPECT_EQ(det->ActiveControl(), c.foco);
        }
        // The production system: its first inner page, the focus past the inner page control.
        det->PageControl2->SetActivePage(det->TabSheet11);
        clicaAba(det->TabSheet5);
        EXPECT_EQ(det->PageControl2->ActivePage(), det->TabSheet8);
        ui::Control* foco = det->ActiveControl();
        ASSERT_NE(foco, nullptr);
        EXPECT_NE(foco, det->PageControl2);
        // Asks just that the focus lies somewhere inside the inner page, so its first control may
        // change without breaking this.
        EXPECT_TRUE(det->TabSheet8->isAncestorOf(foco->widget())) << foco->Name();
        det->Cancela();
    });
}

// The memo of another destination of dead animals shows only for "Outros", at show and on
// every choice.
TEST_F(Detalhe, OutroDestinoDosAnimaisMortos)
{
    conn->exec("UPDATE vorda_pec.propriedade_rural SET destino_animal_morto = 'O', "
               "destino_morto_outros = 'COMPOSTAGEM' WHERE id_propriedade_rural = 5");
    Abre();
    // Visible from the stored value alone, with nothing clicked. Opening property 4 next, in the
    // same form, must hide the memo again.
    Edita(5, [&] { EXPECT_TRUE(det->DBMemo6->Visible()); });
    Edita(4, [&] {
        EXPECT_FALSE(det->DBMemo6->Visible());
        det->PageControl1->SetActivePage(det->TabSheet5);
        det->PageControl2->SetActivePage(det->TabSheet12);
        // Item 2 stores "O", the value that shows the memo. The click is called separately because
        // the reaction to a choice hangs on it.
        det->DBRadioGroup20->SetItemIndex(2);
        det->DBRadioGroup20->Click();
        EXPECT_TRUE(det->DBMemo6->Visible());
        EXPECT_EQ(Campo("DESTINO_ANIMAL_MORTO"), "O");
        // Choosing another item must hide the memo at once, not at the next opening.
        det->DBRadioGroup20->SetItemIndex(1);
        det->DBRadioGroup20->Click();
        EXPECT_FALSE(det->DBMemo6->Visible());
        det->Cancela();
    });
}

// Save and new: the record is stored, a new one starts on the first tab with the defaults.
TEST_F(Detalhe, GravarEIncluirOutro)
{
    Abre();
    Edita(4, [&] {
        Digita(det->DBEdit7, "77");
        // Moves away from the first tab so that the return to it can be seen.
        det->PageControl1->SetActivePage(det->TabSheet4);
        // The save succeeds because property 4 has distances; the editor then goes on with a new
        // record instead of closing.
        Clica(det->B_Novo);
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
        EXPECT_EQ(det->PageControl1->ActivePage(), det->TabSheet1);
        EXPECT_EQ(Campo("TIPO_ESTABELECIMENTO"), "C");
        // The two distances of the property just saved must not show under the new one.
        EXPECT_EQ(Distancias().RecordCount(), 0);
        // Cancels just the new record; the 77 was stored before it began, as the check below
        // confirms.
        det->Cancela();
    });
    EXPECT_EQ(
        conn->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = 4").toString(),
        "77");
}

// Only looking at the distances (the grid entered, nothing typed in it) saves nothing on closing:
// the record's changes are asked about, and "No" leaves the database as it was.
TEST_F(Detalhe, EntrarNaGradeDeDistanciasNaoGravaAoFechar)
{
    conn->exec("DELETE FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = 5");
    Abre();
    auto numero = [&](int id) {
        return conn
            ->selectValue("SELECT numero FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = " +
                          std::to_string(id))
            .toString();
    };
    // The two cases enter the grid differently: with distances the cursor lands on an existing
    // row, without any the grid starts an empty one, which has to be dropped on closing.
    struct Caso {
        const char* nome;
        int id;
        int distancias;
    } casos[] = {{"with distances", 4, 2}, {"without any distance", 5, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string antes = numero(c.id);
        desk->clear();
        Edita(c.id, [&] {
            Digita(det->DBEdit7, "55");
            det->PageControl1->SetActivePage(det->TabSheet4);
            // Entering the grid must not count as entering a distance; a posted row would save the
            // property first and skip the question.
            det->FocusControl(det->DBGrid2, true);
            desk->AnswerMessage(ui::mrNo);
            Clica(det->B_Sair);
        });
        // Exactly one question, and no complaint about a missing distance even for property 5,
        // since nothing is being saved.
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
        EXPECT_FALSE(det->Visible());
        EXPECT_EQ(numero(c.id), antes);
        EXPECT_EQ(Registro().State(), db::DataSetState::Browse);
        EXPECT_FALSE(Registro().UpdatesPending());
        // The distances are as before, 2 and 0, so the row started by the grid was not stored.
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = " +
                        std::to_string(c.id)),
                  c.distancias);
    }
}

} // namespace
