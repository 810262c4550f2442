// The property editor's monitoring history and request button over a real host database (demo
// data, fresh in memory per test) and real widgets offscreen: the list of the property's and its
// purchase orders' requests, the choice between consulting and requesting anew, what an answer
// writes into the table, the button's hint, the client made and freed on every click, with a
// scripted client and with the real one against the loopback stand-in of the service.
#include "detalhe_fixture.h"
#include "last_message.h"
#include "niceplanet_stub.h"

#include "property/ClienteMonitoramento.h"
#include "property/RegistroAux.h"
#include "property/U_OrdemCompraDetalhePrioridadeMonitoramento.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <QPlainTextEdit>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// The scripted desktop knows the priority dialog by this text: OnModal takes it to pick the form
// to answer, and Dialogos() compares it with the text of the modals shown.
constexpr const char* kDialogo = "F_OrdemCompraDetalhePrioridadeMonitoramento";
// The two hints compared with the button's. They do not always tell what a click will do: the hint
// looks at the monitoring id of the newest row, the click at its request state.
constexpr const char* kSolicitar = "Solicitar Monitoramento";
constexpr const char* kConsultar = "Consultar Monitoramento";
constexpr const char* kSucesso = "Operação realizada com sucesso!";
// The CAR of demo property 5 and the monitoring unit of company 1.
constexpr const char* kCar5 = "PA-1502707-5E4D3C2B1A0F49E8D7C6B5A4F3E2D1C0";

// One recorded call. The members stand in the order of the parameters of obterMonitoramento, which
// fills this struct by position; as nearly all are strings, a change of order would still compile
// and put values under the wrong names.
struct Chamada {
    std::string car, unidade, ordem, idSolicitacao;
    bool exibir = false;
    std::string prioridade, observacao, propriedade;
};

// A client whose answers the test decides; it counts the clients made and those still alive.
class ClienteRoteirizado : public IClienteMonitoramento {
public:
    // criados only grows while vivos also falls in the destructor, so after a click 1 and 0
    // together mean that one client was made and that it has been freed.
    ClienteRoteirizado()
    {
        ++criados;
        ++vivos;
    }
    ~ClienteRoteirizado() override { --vivos; }
    TMonitoramento obterMonitoramento(const std::string& car, const std::string& unidade_origem,
                                      const std::string& id_ordem_compra_gado, const std::string& idSolicitacao,
                                      bool exibirMensagem, const std::string& prioridade, const std::string& observacao,
                                      const std::string& id_propriedade_rural) override
    {
        chamadas.push_back({car, unidade_origem, id_ordem_compra_gado, idSolicitacao, exibirMensagem, prioridade,
                            observacao, id_propriedade_rural});
        // Runs after the call is recorded and before an answer is taken, so a test can look at the
        // database as it stands at the moment of the request.
        if (durante) durante();
        // With no answer queued the caller gets a default one, without a request id or state.
        // Tests that look only at the arguments rely on this, as such an answer leaves the table
        // as it was.
        if (respostas.empty()) return {};
        TMonitoramento r = respostas.front();
        respostas.pop_front();
        return r;
    }
    // The members are static and outlive a test, so they are emptied in SetUp, in TearDown and
    // between the cases of a loop. Call it only when no client is alive: a later destructor would
    // take vivos to -1. durante has to go as well, because its function may hold references to
    // locals of a finished test.
    static void Limpa()
    {
        chamadas.clear();
        respostas.clear();
        durante = nullptr;
        criados = vivos = 0;
    }
    // Static because the form makes and owns its client and has freed it by the time the click
    // returns; the test never holds the object and reads the calls from here.
    static inline std::vector<Chamada> chamadas;
    static inline std::deque<TMonitoramento> respostas;
    static inline std::function<void()> durante;
    static inline int criados = 0;
    static inline int vivos = 0;
};

// A request row of the table; empty texts are NULL.
struct Linha {
    int id;
    int ordem = 0; // purchase order, 0 for none
    std::string solicitacao{};
    std::string situacao{};
    std::string monitoramento{};
    // Used only when ordem is 0. For a purchase order's request Grava stores NULL here, and the
    // row reaches the property through its order.
    int propriedade = 5;
};

// Fixture with the scripted client in place of the real one. A test usually stores rows with
// Grava, queues answers, opens the editor with NoHistorico, clicks with Clica and then reads the
// table with Coluna or Linhas5.
class Monitoramento : public detalhe_teste::Detalhe {
protected:
    void SetUp() override
    {
        Detalhe::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it works on the database.
        if (IsSkipped()) return;
        ClienteRoteirizado::Limpa();
        // The form calls this factory for its client, so each click gets a new object and criados
        // can count them.
        DefineFabricaClienteMonitoramento([](db::Database&) -> std::unique_ptr<IClienteMonitoramento> {
            return std::make_unique<ClienteRoteirizado>();
        });
        // An order of property 5 to hang purchase-order requests on.
        conn->exec("INSERT INTO vorda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                   "id_entidade_proprietario, id_propriedade_rural) VALUES (10, 1, 1002, 5)");
    }
    void TearDown() override
    {
        // An empty factory takes the scripted client out again. MonitoramentoNoServico sets no
        // factory of its own and would otherwise get the scripted client when it runs later in the
        // same process.
        DefineFabricaClienteMonitoramento({});
        ClienteRoteirizado::Limpa();
        Detalhe::TearDown();
    }

    static std::string Nulo(const std::string& s) { return s.empty() ? "NULL" : "'" + s + "'"; }
    // Replaces the rows above id 5 and keeps the demo's own, so test rows start at 6. The state
    // goes in unquoted as a number, and either the order or the property is NULL. {7, 10, "610",
    // "1"} becomes (7, 10, '610', 1, NULL, NULL), while {7, 0, "502", "0"} becomes (7, NULL,
    // '502', 0, NULL, 5).
    void Grava(const std::vector<Linha>& linhas)
    {
        conn->exec("DELETE FROM vorda_pec.ordem_compra_monitoramento WHERE id_ordem_compra_monitoramento > 5");
        for (const Linha& l : linhas)
            conn->exec("INSERT INTO vorda_pec.ordem_compra_monitoramento (id_ordem_compra_monitoramento, "
                       "id_ordem_compra_gado, id_solicitacao, situacao_solicitacao, id_monitoramento, "
                       "id_propriedade_rural) VALUES (" +
                       std::to_string(l.id) + ", " + (l.ordem ? std::to_string(l.ordem) : "NULL") + ", " +
                       Nulo(l.solicitacao) + ", " + (l.situacao.empty() ? "NULL" : l.situacao) + ", " +
                       Nulo(l.monitoramento) + ", " + (l.ordem ? "NULL" : std::to_string(l.propriedade)) + ")");
    }
    // One column of a stored row, as text ("NULL" when empty).
    std::string Coluna(int id, const std::string& coluna)
    {
        const rtl::Variant v = conn->selectValue("SELECT " + coluna +
                                                 " FROM vorda_pec.ordem_compra_monitoramento "
                                                 "WHERE id_ordem_compra_monitoramento = " +
                                                 std::to_string(id));
        // Dates come out in the form 2024-09-02 17:45:00, which the expected texts and
        // TryIsoToDateTime count on.
        return v.isNull() ? "NULL" : v.toString();
    }
    // Counts by the property column alone, so a request of order 10, stored with NULL there, is
    // not included although the editor lists it.
    int64_t Linhas5()
    {
        return Conta("SELECT count(*) FROM vorda_pec.ordem_compra_monitoramento WHERE id_propriedade_rural = 5");
    }
    // Counts the priority dialogs shown since the desktop was last cleared; a loop over cases has
    // to call desk->clear() first or it would add up earlier ones.
    int Dialogos() const
    {
        int n = 0;
        for (const auto& s : desk->shown())
            if (s.kind == ui::ScriptedDesktop::Kind::Modal && s.text == kDialogo) ++n;
        return n;
    }
    // Opens the editor on property id with the history tab showing and runs acao while it is up.
    void NoHistorico(int id, const std::function<void()>& acao)
    {
        // The tab is changed before acao runs because a click on the button needs it showing.
        Edita(id, [&] {
            det->PageControl1->SetActivePage(det->TabSheet7);
            acao();
            // A click can leave the property record in edit, as it does after saving a new one.
            // Cancelling here lets the editor close without a pending change.
            if (registro::EstaEditando(Registro())) det->Cancela();
        });
    }
    // Clicks the button; the priority dialog is expected only when comDialogo, and noDialogo
    // answers it (confirming by default).
    void Clica(bool comDialogo = true,
               const std::function<void(TF_OrdemCompraDetalhePrioridadeMonitoramento&)>& noDialogo = {})
    {
        // The answer is set up before the click, because the click does not return until the modal
        // dialog has closed.
        if (comDialogo)
            desk->OnModal(
                [&](ui::Form&) {
                    auto& d = *det->prioridade;
                    if (noDialogo) noDialogo(d);
                    else QTest::mouseClick(d.btnSolicitar, Qt::LeftButton);
                    // If the handler left the dialog open, for instance because the button
                    // refused, it is cancelled here; otherwise the modal loop would never end and
                    // the test would hang.
                    if (d.Visible() && d.ModalResult() == ui::mrNone) d.SetModalResult(ui::mrCancel);
                },
                kDialogo);
        // Qualified because this class's own Clica hides the one of the base, which does the plain
        // click.
        Detalhe::Clica(det->btnIntegracaoNicePlanet);
    }
    // Static so that its address can be handed to Clica as noDialogo.
    static void Cancela(TF_OrdemCompraDetalhePrioridadeMonitoramento& d)
    {
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    }
};

// Every member of an answer filled with a value of its own.
TMonitoramento Completo(const std::string& situacao)
{
    TMonitoramento r;
    r.idSolicitacao = "700";
    r.data_solicitacao = rtl::EncodeDateTime(2024, 9, 1, 8, 0, 0);
    r.parecer = "SEM PENDÊNCIAS";
    r.status_solicitacao = situacao;
    // Only "2" is told apart. A test that passes "0" sets the description itself, as the new
    // request test does with "Em Aberto".
    r.status_solicitacao_descricao = situacao == "2" ? "Respondida" : "Em Análise";
    r.data_conclusao = rtl::EncodeDateTime(2024, 9, 2, 17, 45, 0);
    r.status_monitoramento = "2";
    r.status_monitoramento_descricao = "Alerta";
    r.smessage = "AVISO DO SERVIÇO";
    r.monitoramento = "9001";
    r.bioma = "CERRADO";
    r.latitude = "8°15'S";
    r.longitude = "49°15'W";
    r.coordenadas_alteradas = "false";
    r.tipo_monitoramento = "PROPRIEDADE";
    r.data_monitoramento = 0; // not given by the service
    r.anotacoes = "LINHA 1\r\nLINHA 2";
    r.status = "ALERTA";
    r.latitudeDecimal = "-8.2611";
    r.longitudeDecimal = "-49.2640";
    r.id_smba = "5502";
    r.nao_teve_comercializacao = "true";
    r.data_cadastro_partida = rtl::EncodeDateTime(2024, 8, 30, 7, 5, 0);
    r.user_alteracao_partida = "ANALISTA";
    r.blockChainHash = "0xabc123";
    r.analise_cartografica_complemento = "COMPLEMENTO";
    r.analise_cartografica_parecer = "RECEBER";
    r.pdf = "https://smgeo.example/resultados/9001.pdf";
    return r;
}

// The result columns and what Completo() puts into them.
const std::map<std::string, std::string> kResultado = {
    {"BIOMA", "CERRADO"},
    {"LATITUDE", "8°15'S"},
    {"LONGITUDE", "49°15'W"},
    {"COORDENADAS_ALTERADAS", "false"},
    {"PARECER", "SEM PENDÊNCIAS"},
    {"TIPO_MONITORAMENTO", "PROPRIEDADE"},
    {"DATA_MONITORAMENTO", "NULL"},
    {"ANOTACOES", "LINHA 1\r\nLINHA 2"},
    {"STATUS", "ALERTA"},
    {"LATITUDE_DECIMAL", "-8.2611"},
    {"LONGITUDE_DECIMAL", "-49.2640"},
    {"ID_SMBA", "5502"},
    {"COMERCIALIZACAO", "true"},
    {"DATA_CADASTRO_PARTIDA", "2024-08-30 07:05:00"},
    {"USUARIO_ALTERACAO_PERTIDA", "ANALISTA"},
    {"BLOCKCHAINHASH", "0xabc123"},
    {"ANALISE_CARTOGRAFICA_COMPL", "COMPLEMENTO"},
    {"ANALISE_CARTOGRAFICA_PARECER", "RECEBER"},
    {"LINK_PDF_RESULTADO", "https://smgeo.example/resultados/9001.pdf"},
};

// ---------------------------------------------------------------- the list

TEST_F(Monitoramento, ListsThePropertysAndItsOrdersRequestsNewestFirst)
{
    // A request of another property's order and one of another property stay out.
    conn->exec("INSERT INTO vorda_pec.ordem_compra_monitoramento (id_ordem_compra_monitoramento, "
               "id_ordem_compra_gado, id_solicitacao, id_propriedade_rural) VALUES (20, 1, '900', NULL), "
               "(21, NULL, '901', 5)");
    Abre();
    NoHistorico(4, [&] {
        db::Query& m = *det->Q_Monitoramento;
        std::vector<std::string> linhas;
        // The list is read in the order the query gives, with no sorting here, so the expected ids
        // 5, 4, 3, 2 prove newest first by key. Rows 20 and 21 are higher than these and would
        // come first if they were let in.
        for (m.First(); !m.Eof(); m.Next())
            linhas.push_back(m.FieldByName("ID_ORDEM_COMPRA_MONITORAMENTO").AsString() + " " +
                             m.FieldByName("DESCRICAO_SOLICITACAO").AsString() + " / " +
                             m.FieldByName("DESCRICAO_MONITORAMENTO").AsString());
        // Row 3 is a request of the property's purchase order.
        EXPECT_EQ(linhas, (std::vector<std::string>{"5 Em Análise / ", "4 Dados Insuficientes / ",
                                                    "3 Respondida / Liberado", "2 Respondida / Alerta"}));
        EXPECT_EQ(m.FieldByName("DATA_SOLICITACAO").DataType(), db::FieldType::DateTime);
        EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kSolicitar); // the initial hint at show

        ui::CxGrid& g = *det->grdMonitoramento;
        EXPECT_TRUE(g.ReadOnly());
        EXPECT_EQ(g.Bands(), (std::vector<std::string>{"Solicitação", "Monitoramento", ""}));
        std::vector<std::string> colunas;
        // Each text starts with the band's index into the titles checked above, so "2 Mensagem
        // (memo)" is a memo column under the third band, the one without a title. The order of the
        // columns is part of the check.
        for (int i = 0; i < g.ColumnCount(); ++i) {
            const ui::GridColumn& c = g.Columns(i);
            colunas.push_back(std::to_string(c.Band()) + " " + c.Title() + (c.IsMemo() ? " (memo)" : "") +
                              (c.IsLink() ? " (link)" : ""));
        }
        EXPECT_EQ(colunas, (std::vector<std::string>{"0 ID",
                                                     "0 Data",
                                                     "0 Usuário",
                                                     "0 Situação",
                                                     "1 ID",
                                                     "1 Data",
                                                     "1 Situação",
                                                     "1 Bioma",
                                                     "1 Latitude",
                                                     "1 Longitude",
                                                     "1 Coordenadas Alteradas",
                                                     "1 Parecer (memo)",
                                                     "1 Tipo",
                                                     "1 Data",
                                                     "1 Anotações (memo)",
                                                     "1 Status",
                                                     "1 Latitude Decimal",
                                                     "1 Longitude Decimal",
                                                     "1 ID SMBA",
                                                     "1 Comercialização",
                                                     "1 Data Partida",
                                                     "1 Usuário Partida",
                                                     "1 Código Hash",
                                                     "1 Analise Cartográfica Complementar (memo)",
                                                     "1 Analise Cartográfica Receber",
                                                     "1 Arquivo Retorno NicePlanet (link)",
                                                     "2 Mensagem (memo)"}));
        // The ids, numbers kept as text, are drawn on the right as the numbers are.
        for (const char* id : {"ID_SOLICITACAO", "ID_MONITORAMENTO", "ID_SMBA"}) {
            SCOPED_TRACE(id);
            const ui::GridColumn* c = g.FindColumn(id);
            ASSERT_NE(c, nullptr);
            // The model is addressed by section, not by column object, so the column found by its
            // field name is first turned into its section.
            const QModelIndex cell = g.Model().index(0, g.Core().sectionOf(c));
            // Tests only the right-hand flag, so a vertical flag in the same value does not
            // matter.
            EXPECT_TRUE(g.Model().data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        }
    });
}

TEST_F(Monitoramento, MemoCellsOpenWholeAndReadOnly)
{
    Abre();
    NoHistorico(4, [&] {
        ui::CxGrid& g = *det->grdMonitoramento;
        ui::GridColumn* parecer = g.FindColumn("PARECER");
        ASSERT_NE(parecer, nullptr);
        // Rows count from zero and the newest comes first: with 5, 4, 3, 2 in the list, index 2 is
        // row 3.
        ClicaCelula(g, *parecer, 2, true); // row 3 of the demo
        QTableView* v = g.Site();
        // The viewer is a child of the grid's viewport, so it is found only if the click did open
        // it.
        auto* memo = v->viewport()->findChild<QPlainTextEdit*>("MemoViewer");
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->toPlainText().toStdString(), "SEM RESTRIÇÕES SOCIOAMBIENTAIS.\nPERÍMETRO CONFERIDO COM O CAR.");
        // Looking at a memo must not put the list into edit, or closing the editor would find a
        // change nobody made.
        EXPECT_EQ(det->Q_Monitoramento->State(), db::DataSetState::Browse);
    });
}

// With the newest row first, index 3 is row 2, whose link is changed below, and index 2 is row 3
// with its web address. The refused link raises one error and opens nothing; the exact list at the
// end shows that only the web address went out.
TEST_F(Monitoramento, LinksOpenOnlyWebAddresses)
{
    conn->exec("UPDATE vorda_pec.ordem_compra_monitoramento SET link_pdf_resultado = 'file:///etc/passwd' "
               "WHERE id_ordem_compra_monitoramento = 2");
    Abre();
    NoHistorico(4, [&] {
        ui::CxGrid& g = *det->grdMonitoramento;
        ui::GridColumn* link = g.FindColumn("LINK_PDF_RESULTADO");
        ASSERT_NE(link, nullptr);
        ClicaCelula(g, *link, 3); // file:///etc/passwd
        EXPECT_TRUE(desk->opened().empty());
        EXPECT_EQ(errors.size(), 1u);
        ClicaCelula(g, *link, 2);
        EXPECT_EQ(desk->opened(), std::vector<std::string>{"http://127.0.0.1:8089/resultados/79015.pdf"});
    });
}

// ---------------------------------------------------------------- consult or request

TEST_F(Monitoramento, TheNewestRowDecidesBetweenConsultingAndRequesting)
{
    // The newest row is the one with the highest id among the property's own requests and those of
    // its orders. State 2 or 3 leads to the dialog and a new request; state 0, 1 or none leads to
    // consulting it, provided it has a request id. With rows 6 (answered) and 7 (state 0, "502")
    // the click consults "502" without a dialog.
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        bool dialogo;
        const char* consultada; // the request consulted, when no dialog
    } casos[] = {
        {"no rows", {}, true, ""},
        {"newest open", {{6, 0, "501", "2", "m1"}, {7, 0, "502", "0"}}, false, "502"},
        {"newest in analysis", {{6, 0, "501", "2", "m1"}, {7, 0, "502", "1"}}, false, "502"},
        {"newest answered", {{6, 0, "501", "1"}, {7, 0, "502", "2", "m2"}}, true, ""},
        {"newest short of data", {{6, 0, "501", "1"}, {7, 0, "", "3"}}, true, ""},
        {"newest without state", {{7, 0, "502", ""}}, false, "502"},
        // Consulting an empty id would place a request without the dialog and overwrite the row.
        {"newest open without request id", {{7, 0, "", "0"}}, true, ""},
        {"a purchase order's request is newest", {{6, 0, "501", "2", "m1"}, {7, 10, "610", "1"}}, false, "610"},
        {"a purchase order's request is older", {{6, 10, "610", "1"}, {7, 0, "502", "2", "m2"}}, true, ""},
        {"another property's open request", {{6, 0, "501", "2", "m1"}, {7, 0, "999", "1", "", 4}}, true, ""},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows, recorded calls and desktop are reset before the editor opens, as the counts below
        // are meant for this case alone.
        Grava(c.linhas);
        ClienteRoteirizado::Limpa();
        desk->clear();
        NoHistorico(5, [&] { Clica(c.dialogo); });
        EXPECT_EQ(Dialogos(), c.dialogo ? 1 : 0);
        ASSERT_EQ(ClienteRoteirizado::chamadas.size(), 1u);
        const Chamada& ch = ClienteRoteirizado::chamadas[0];
        EXPECT_EQ(ch.idSolicitacao, c.consultada);
        EXPECT_EQ(ch.car, kCar5);
        EXPECT_EQ(ch.unidade, "1001");
        // The order passed is "0" even in the case where the request consulted belongs to order
        // 10; the property is what identifies it here.
        EXPECT_EQ(ch.ordem, "0");
        EXPECT_TRUE(ch.exibir);
        EXPECT_EQ(ch.propriedade, "5");
        EXPECT_EQ(ch.prioridade, "0");
        // The observation tells the two ways apart: an untouched dialog gives an empty text, while
        // a consultation passes a single space.
        EXPECT_EQ(ch.observacao, c.dialogo ? "" : " ");
        EXPECT_EQ(ClienteRoteirizado::criados, 1);
        EXPECT_EQ(ClienteRoteirizado::vivos, 0);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// The scripted answer is full in both cases, so what stays NULL for state "1" was held back by the
// form. State and message are written either way; the conclusion date, the monitoring id and state
// and the result columns wait for state "2".
TEST_F(Monitoramento, AConsultationWritesTheResultOnlyOnceAnswered)
{
    Abre();
    struct Caso {
        const char* situacao;
        bool resultado;
    } casos[] = {{"1", false}, {"2", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        // Stores row 6 afresh in each round, so the second case does not see what the first one
        // wrote.
        Grava({{6, 0, "700", "1"}});
        ClienteRoteirizado::respostas = {Completo(c.situacao)};
        NoHistorico(5, [&] { Clica(false); });
        EXPECT_EQ(Coluna(6, "SITUACAO_SOLICITACAO"), c.situacao);
        EXPECT_EQ(Coluna(6, "ID_SOLICITACAO"), "700");
        EXPECT_EQ(Coluna(6, "MENSAGEM"), "AVISO DO SERVIÇO");
        EXPECT_EQ(Coluna(6, "DATA_CONCLUSAO"), c.resultado ? "2024-09-02 17:45:00" : "NULL");
        EXPECT_EQ(Coluna(6, "ID_MONITORAMENTO"), c.resultado ? "9001" : "NULL");
        EXPECT_EQ(Coluna(6, "SITUACAO_MONITORAMENTO"), c.resultado ? "2" : "NULL");
        for (const auto& [coluna, valor] : kResultado)
            EXPECT_EQ(Coluna(6, coluna), c.resultado ? valor : "NULL") << coluna;
        EXPECT_EQ(Coluna(6, "DATA_SOLICITACAO"), "NULL"); // a consultation leaves the request's own columns
        EXPECT_EQ(Coluna(6, "USUARIO_SOLICITACAO"), "NULL");
        EXPECT_EQ(ClienteRoteirizado::vivos, 0);
    }

    // An answer without a request id changes nothing.
    Grava({{6, 0, "700", "1"}});
    // State "2" and a full result, so the missing request id is the only reason left for writing
    // nothing.
    TMonitoramento vazio = Completo("2");
    vazio.idSolicitacao.clear();
    ClienteRoteirizado::respostas = {vazio};
    NoHistorico(5, [&] { Clica(false); });
    EXPECT_EQ(Coluna(6, "SITUACAO_SOLICITACAO"), "1");
    EXPECT_EQ(Coluna(6, "MENSAGEM"), "NULL");
    EXPECT_EQ(Coluna(6, "BIOMA"), "NULL");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Unlike a consultation, a new request stores the result columns at once even with state "0". The
// conclusion date and the monitoring id and state stay NULL although the answer carries them.
TEST_F(Monitoramento, ANewRequestIsStoredWithItsMappedColumns)
{
    Abre();
    Grava({});
    TMonitoramento r = Completo("0");
    r.idSolicitacao = "5120";
    r.status_solicitacao_descricao = "Em Aberto";
    ClienteRoteirizado::respostas = {r};
    const rtl::TDateTime antes = rtl::Now();
    NoHistorico(5, [&] {
        Clica(true, [](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) {
            // The dialog starts on index 0, the "0" sent when nothing is chosen; index 1 has to
            // arrive at the client as "1".
            EXPECT_EQ(d.rdgPrioridade->ItemIndex(), 0);
            d.rdgPrioridade->SetItemIndex(1);
            d.edtObservacao->SetText("VERIFICAR ÁREA NORTE");
            QTest::mouseClick(d.btnSolicitar, Qt::LeftButton);
        });
        // Read while the editor is still open, which shows that the list itself took in the new
        // row and its description.
        EXPECT_EQ(det->Q_Monitoramento->RecordCount(), 1); // listed at once
        EXPECT_EQ(det->Q_Monitoramento->FieldByName("DESCRICAO_SOLICITACAO").AsString(), "Em Aberto");
    });
    ASSERT_EQ(ClienteRoteirizado::chamadas.size(), 1u);
    EXPECT_EQ(ClienteRoteirizado::chamadas[0].prioridade, "1");
    EXPECT_EQ(ClienteRoteirizado::chamadas[0].observacao, "VERIFICAR ÁREA NORTE");
    EXPECT_EQ(ClienteRoteirizado::chamadas[0].idSolicitacao, "");

    ASSERT_EQ(Linhas5(), 1);
    const int id = int(Conta("SELECT id_ordem_compra_monitoramento FROM vorda_pec.ordem_compra_monitoramento "
                             "WHERE id_propriedade_rural = 5"));
    EXPECT_GT(id, 5); // from the sequence, past the demo's keys
    EXPECT_EQ(Coluna(id, "ID_SOLICITACAO"), "5120");
    EXPECT_EQ(Coluna(id, "SITUACAO_SOLICITACAO"), "0");
    EXPECT_EQ(Coluna(id, "MENSAGEM"), "AVISO DO SERVIÇO");
    EXPECT_EQ(Coluna(id, "USUARIO_SOLICITACAO"), "VORDA");
    rtl::TDateTime data = 0;
    EXPECT_TRUE(rtl::TryIsoToDateTime(Coluna(id, "DATA_SOLICITACAO"), data));
    // Date values count days, so 1.0 / 24 allows one hour between the test's clock and the
    // database's.
    EXPECT_NEAR(data, antes, 1.0 / 24); // the database server's clock
    for (const char* vazio : {"ID_ORDEM_COMPRA_GADO", "DATA_CONCLUSAO", "ID_MONITORAMENTO", "SITUACAO_MONITORAMENTO"})
        EXPECT_EQ(Coluna(id, vazio), "NULL") << vazio;
    for (const auto& [coluna, valor] : kResultado) EXPECT_EQ(Coluna(id, coluna), valor) << coluna;
    // The answer's 9001 was not stored, so the newest row has no monitoring id and the hint turns
    // to consulting.
    EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kConsultar);
}

// The first answer has a request id but no state, the second a state but the request id "0";
// either is enough to store nothing. An empty request id together with state 3 is different: that
// failure is stored, as the tests further down show.
TEST_F(Monitoramento, AnAnswerWithoutStateOrWithRequestZeroStoresNothing)
{
    Abre();
    Grava({});
    TMonitoramento semEstado, zero;
    semEstado.idSolicitacao = "5121";
    zero.status_solicitacao = "0";
    zero.idSolicitacao = "0";
    for (const TMonitoramento& r : {semEstado, zero}) {
        ClienteRoteirizado::respostas = {r};
        NoHistorico(5, [&] { Clica(); });
    }
    EXPECT_EQ(ClienteRoteirizado::chamadas.size(), 2u);
    EXPECT_EQ(Linhas5(), 0);
}

TEST_F(Monitoramento, ACancelledDialogMakesNoCallAndNoRow)
{
    Abre();
    Grava({});
    NoHistorico(5, [&] { Clica(true, &Monitoramento::Cancela); });
    EXPECT_EQ(Dialogos(), 1);
    EXPECT_TRUE(ClienteRoteirizado::chamadas.empty());
    // The client is made before the dialog is asked, so even a cancelled click has one to free.
    EXPECT_EQ(ClienteRoteirizado::criados, 1);
    EXPECT_EQ(ClienteRoteirizado::vivos, 0);
    EXPECT_EQ(Linhas5(), 0);
    EXPECT_TRUE(errors.empty()) << errors.front(); // a silent end
}

TEST_F(Monitoramento, AnErrorOfTheFormsOwnStatementComesAfterTheCleanUp)
{
    Abre();
    // An answered row, so the click asks the dialog and tries to insert a second row, which the
    // state "x" makes fail.
    Grava({{6, 0, "501", "2", "m1"}});
    TMonitoramento r;
    r.idSolicitacao = "5122";
    r.status_solicitacao = "x"; // no code a number column takes
    ClienteRoteirizado::respostas = {r};
    NoHistorico(5, [&] {
        Clica();
        EXPECT_EQ(errors.size(), 1u);
        // Checked while the editor is up: the client is freed, the half-made row is dropped and
        // nothing is pending, so the user can go on working after the error.
        EXPECT_EQ(ClienteRoteirizado::vivos, 0);
        db::Query& m = *det->Q_Monitoramento;
        EXPECT_EQ(m.State(), db::DataSetState::Browse);
        EXPECT_FALSE(m.UpdatesPending());
        EXPECT_EQ(m.RecordCount(), 1);
        EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kSolicitar);
    });
    EXPECT_EQ(Linhas5(), 1);
}

// At show the hint is the initial one whatever the rows are; only a click brings it up to date,
// even when its dialog is cancelled. It then follows the monitoring id while the click follows the
// state, so the two disagree in the last two cases: state 3 without an id, and state 1 with "m2".
TEST_F(Monitoramento, TheHintFollowsTheNewestRowsMonitoringId)
{
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        const char* dica;
        bool consulta; // the click consults: no dialog
    } casos[] = {
        {"no rows", {}, kSolicitar, false},
        {"newest with a monitoring id", {{6, 0, "501", "1"}, {7, 0, "502", "2", "m2"}}, kSolicitar, false},
        {"newest without a monitoring id", {{6, 0, "501", "2", "m1"}, {7, 0, "502", "1"}}, kConsultar, true},
        // Consulted by the hint, requested anew by the click.
        {"newest short of data", {{6, 0, "501", "2", "m1"}, {7, 0, "", "3"}}, kConsultar, false},
        {"newest open with a monitoring id", {{7, 0, "502", "1", "m2"}}, kSolicitar, true},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(c.linhas);
        NoHistorico(5, [&] {
            EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kSolicitar); // at show
            Clica(!c.consulta, &Monitoramento::Cancela);
            EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), c.dica);
        });
    }
}

// ---------------------------------------------------------------- an unsaved property

TEST_F(Monitoramento, ANewPropertyIsSavedBeforeItsFirstRequest)
{
    Abre();
    double id = 0;
    // Stays -1 if the client is never called, which tells that apart from 0, a call made before
    // the property was stored.
    int64_t gravadaNaChamada = -1;
    // id is captured by reference because it is known only once the new record is open; it is set
    // below, before the first click.
    ClienteRoteirizado::durante = [&] {
        gravadaNaChamada = Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = " +
                                 std::to_string(int64_t(id)));
    };
    TMonitoramento falha;
    // A failure without a request id. It still has to be stored, and its row needs the property's
    // key, so it also proves that the save came first.
    falha.status_solicitacao = "3";
    falha.smessage = "Propriedade Rural não encontrado para este domínio!";
    ClienteRoteirizado::respostas = {falha};
    Edita(0, [&] {
        PreencheNova();
        Registro().FieldByName("NUMERO_CAR").setAsString("PA-1506138-00000000000000000000000000000000");
        id = Registro().FieldByName("ID_PROPRIEDADE_RURAL").AsFloat();
        // Without a distance it cannot be saved, so nothing is requested.
        det->PageControl1->SetActivePage(det->TabSheet7);
        Clica();
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"É necessário informar a distância da propriedade rural"});
        EXPECT_TRUE(ClienteRoteirizado::chamadas.empty());
        // The refused save leaves the record as a new one still being typed, so the user can add
        // what is missing and click again.
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 0);

        // A distance typed (not yet posted) is posted with the property saved first.
        det->PageControl1->SetActivePage(det->TabSheet4);
        Detalhe::Clica(det->SpeedButton5);
        Distancias().FieldByName("CODIGO_EMPRESA").setAsFloat(1);
        Distancias().FieldByName("DISTANCIA_ASFALTO").setAsFloat(10);
        Distancias().FieldByName("DISTANCIA_TERRA").setAsFloat(2);
        det->PageControl1->SetActivePage(det->TabSheet7);
        Clica();
        // The state moves from Insert to Edit: the property now exists in the database and the
        // editor goes on with it as a stored record.
        EXPECT_EQ(Registro().State(), db::DataSetState::Edit);
    });
    EXPECT_EQ(gravadaNaChamada, 1);
    ASSERT_EQ(ClienteRoteirizado::chamadas.size(), 1u);
    EXPECT_EQ(ClienteRoteirizado::chamadas[0].car, "PA-1506138-00000000000000000000000000000000");
    // Joined through the property's key, so the count is 1 only if the request was stored under
    // the key the new property was saved with.
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.ordem_compra_monitoramento m JOIN vorda_pec.propriedade_rural p "
                    "ON p.id_propriedade_rural = m.id_propriedade_rural WHERE p.descricao = 'FAZENDA NOVA' "
                    "AND m.situacao_solicitacao = 3"),
              1);
}

TEST_F(Monitoramento, ANewPropertyThatCannotBeSavedIsNotRequested)
{
    Abre();
    Edita(0, [&] {
        PreencheNova();
        Digita(det->DBEdit8, ""); // no district: the checks refuse the save
        det->FocusControl(det->DBEdit3, true);
        Clica();
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
        // The record is still in insert when the editor closes, so the No is laid ready for the
        // message that comes then.
        desk->AnswerMessage(ui::mrNo);
    });
    EXPECT_TRUE(ClienteRoteirizado::chamadas.empty());
    EXPECT_EQ(ClienteRoteirizado::vivos, 0);
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA NOVA'"), 0);
    EXPECT_EQ(
        Conta("SELECT count(*) FROM vorda_pec.ordem_compra_monitoramento WHERE id_ordem_compra_monitoramento > 5"), 0);
}

// ---------------------------------------------------------------- the real client

class MonitoramentoNoServico : public detalhe_teste::Detalhe {
protected:
    void SetUp() override
    {
        Detalhe::SetUp();
        if (IsSkipped()) return;
        stub.Reset();
        stubs::ConfigureIntegration("Data_Base", stub);
        // The demo's newest request of property 4 is in analysis; left in place, the first click
        // would consult it and the expected dialog would not come.
        conn->exec("DELETE FROM vorda_pec.ordem_compra_monitoramento WHERE id_propriedade_rural = 4");
    }
    // Clicks the button; the priority dialog is expected only when comDialogo.
    void Clica(bool comDialogo = true, bool confirma = true)
    {
        if (comDialogo)
            desk->OnModal(
                [confirma](ui::Form& f) {
                    // A cast to a reference throws if another form comes up under this name,
                    // rather than clicking on a null button.
                    auto& d = dynamic_cast<TF_OrdemCompraDetalhePrioridadeMonitoramento&>(f);
                    QTest::mouseClick(confirma ? d.btnSolicitar : d.B_Sair, Qt::LeftButton);
                },
                kDialogo);
        Detalhe::Clica(det->btnIntegracaoNicePlanet);
    }
    void NoHistorico(const std::function<void()>& acao)
    {
        Edita(4, [&] {
            det->PageControl1->SetActivePage(det->TabSheet7);
            acao();
        });
    }
    // Reads through a query of its own, so it shows what is stored and not what the form's list
    // holds. A NULL gives an empty part: "5120|0||" is request 5120 in state 0 with no message and
    // no monitoring id. The oldest comes first, so back() is the newest.
    std::vector<std::string> Historico()
    {
        db::Query q("Data_Base");
        q.SQL().SetText("SELECT id_solicitacao, situacao_solicitacao, mensagem, id_monitoramento "
                        "FROM vorda_pec.ordem_compra_monitoramento WHERE id_propriedade_rural = 4 "
                        "ORDER BY id_ordem_compra_monitoramento");
        q.Open();
        std::vector<std::string> r;
        for (; !q.Eof(); q.Next())
            r.push_back(q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString() + "|" +
                        q.Fields(3).AsString());
        return r;
    }
    stubs::NicePlanetStub stub;
};

// Follows one request through its life. The first click posts it and gets 5120 with state "0"; the
// second finds that row open, asks for 5120, gets state "2" and then fetches the monitoring 78500.
// With the monitoring id stored, the hint goes back to requesting.
TEST_F(MonitoramentoNoServico, RequestThenConsultTheAnswer)
{
    stub.On("POST", "/solicitacao",
            R"({"error":false,"insert_id":5120,"status_solicitacao":"0","data_solicitacao":"2024-02-01 09:30:00",)"
            R"("status":"ok"})");
    stub.On(
        "GET", "/solicitacao/consulta/5120",
        R"([{"status":"Respondida","status_solicitacao":"2","parecer":"Sem pendências","data_conclusao":"2024-02-03 11:00:00"}])");
    // The empty date has to be stored as NULL, not as a zero date. The slashes are escaped as JSON
    // allows, so the stored link has to come out with plain ones.
    stub.On("GET", "/monitoramento/5120",
            R"([{"situacao":1,"id":78500,"biomas":"Amazônia","tipo_monitoramento":"PROPRIEDADE",)"
            R"("data_monitoramento":"","anotacoes":null,"PDF":"http:\/\/127.0.0.1:8089\/resultados\/78500.pdf"}])");
    Abre();
    NoHistorico([&] {
        Clica();
        EXPECT_EQ(Historico(), std::vector<std::string>{"5120|0||"});
        EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kConsultar);
        Clica(false);
        EXPECT_EQ(Historico(), std::vector<std::string>{"5120|2||78500"});
        EXPECT_EQ(det->btnIntegracaoNicePlanet->Hint(), kSolicitar);
    });
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{kSucesso, kSucesso}));
    EXPECT_EQ(stub.Requests("POST", "/solicitacao").size(), 1u);
    // Joining a NULL with || gives NULL for the whole text, so only the date expected to be
    // missing is wrapped in coalesce; another missing column would fail the comparison.
    const rtl::Variant conclusao =
        conn->selectValue("SELECT data_conclusao || ' ' || link_pdf_resultado || ' ' || bioma || ' ' || "
                          "coalesce(CAST(data_monitoramento AS VARCHAR(20)), 'sem data') FROM "
                          "vorda_pec.ordem_compra_monitoramento WHERE id_propriedade_rural = 4");
    EXPECT_EQ(conclusao.toString(), "2024-02-03 11:00:00 http://127.0.0.1:8089/resultados/78500.pdf Amazônia sem data");
}

TEST_F(MonitoramentoNoServico, AFailedRequestIsStoredShortOfDataAndTheNextClickRequestsAgain)
{
    stubs::NicePlanetStub::Reply queda;
    queda.drop = true;
    stub.On("POST", "/solicitacao", queda);
    Abre();
    NoHistorico([&] {
        Clica();
        const std::vector<std::string> h = Historico();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].substr(0, 3), "|3|"); // no request id, "Dados Insuficientes"
        // With an empty message the line would be "|3||", four characters, so another length means
        // that a text was stored.
        EXPECT_NE(h[0].size(), 4u);          // the failure's text in the message
        EXPECT_EQ(det->Q_Monitoramento->FieldByName("DESCRICAO_SOLICITACAO").AsString(), "Dados Insuficientes");
        EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);

        // Gives the same route a good answer from here on. The newest row has state 3, so the next
        // click asks the dialog again and adds a second row, leaving the failed one in the
        // history.
        stub.On("POST", "/solicitacao", R"({"error":false,"insert_id":5121,"status_solicitacao":"1","status":"ok"})");
        Clica();
        EXPECT_EQ(Historico().size(), 2u);
        EXPECT_EQ(Historico().back(), "5121|1||");
    });
    EXPECT_EQ(stub.Requests("POST", "/solicitacao").size(), 2u);
}

TEST_F(MonitoramentoNoServico, ACancelledDialogSendsNothing)
{
    Abre();
    NoHistorico([&] { Clica(true, false); });
    EXPECT_TRUE(stub.Requests().empty());
    EXPECT_TRUE(Historico().empty());
    // Log entries of the kind 'Aviso' may be there without a request having been sent, so they are
    // left out of the count.
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_mat.integracao_log WHERE situacao <> 'Aviso'"), 0);
}

} // namespace
