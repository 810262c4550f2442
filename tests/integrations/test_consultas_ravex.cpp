// The trip-monitoring query texts on the host-database stand-in: the demo's shipping manifest
// read as the service's trip, deliveries, invoices and items, their aliases against the
// contracts they fill, and the cases the texts must get right.
#include "WSIntegracaoRavex.soap.h"
#include "consultas_fixture.h"

#include "integrations/UConsultasRavex.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace UConsultasRavex;
using consultas::ConsultasTest;
using consultas::Row;

std::string S(const rtl::Variant& v) { return v.isNull() ? "<null>" : v.toString(); }
double D(const rtl::Variant& v) { return v.toDouble(); }

class ConsultasRavex : public ConsultasTest {
protected:
    std::vector<Row> Entregas(int romaneio)
    {
        return Rows(SqlEntregasViagem, {{"sequencial_romaneio", rtl::Variant(romaneio)}});
    }
    std::vector<Row> Notas(int romaneio, const rtl::Variant& local, const rtl::Variant& cliente)
    {
        return Rows(SqlNotasFiscaisEntrega, {{"sequencial_romaneio", rtl::Variant(romaneio)},
                                             {"sequencial_local_entrega", local},
                                             {"codigo_cliente", cliente}});
    }
    std::vector<Row> Itens(int nota, std::vector<std::string>* columns = nullptr)
    {
        return Rows(SqlItensNotaFiscal, {{"SEQUENCIAL_NOTA_SAIDA", rtl::Variant(nota)}}, columns);
    }
};

TEST_F(ConsultasRavex, MonitoringParametersOfACompany)
{
    std::vector<std::string> columns;
    const auto rows = Rows(SqlParametrosMonitoramento, {{"codigo_empresa", rtl::Variant(1)}}, &columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"UTILIZA_MONITORAMENTO_VIAGEM", "WEB_SERVICE_HOST", "WEB_SERVICE_URL",
                                                 "WEB_SERVICE_USUARIO", "WEB_SERVICE_SENHA", "CAMINHO_EXPORTACAO_XML",
                                                 "CODIGO_CANCELAMENTO", "TIPO_MONITORAMENTO", "LAYOUT_INTEGRACAO"}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(S(rows[0].at("WEB_SERVICE_URL")), "/sivirafull/Service.asmx");
    EXPECT_EQ(S(rows[0].at("TIPO_MONITORAMENTO")), "FRIO");
    EXPECT_TRUE(Rows(SqlParametrosMonitoramento, {{"codigo_empresa", rtl::Variant(2)}}).empty());
}

TEST_F(ConsultasRavex, TheTripOfAManifest)
{
    std::vector<std::string> columns;
    const auto rows = Rows(SqlViagem, {{"sequencial_romaneio", rtl::Variant(7001)}}, &columns);
    ASSERT_EQ(rows.size(), 1u);
    const Row& v = rows[0];
    EXPECT_EQ(S(v.at("IDENTIFICADOR")), "7001");
    EXPECT_EQ(S(v.at("CNPJ_UNIDADE")), "44.555.666/0001-81");
    EXPECT_EQ(S(v.at("CODIGO_ORIGEM")), "1506138");
    EXPECT_EQ(S(v.at("CODIGO_DESTINO")), "10");
    EXPECT_EQ(S(v.at("DESTINO")), "SUDESTE - SÃO PAULO");
    EXPECT_EQ(S(v.at("MOTORISTA")), "JOÃO BENTO CRUZ");
    EXPECT_EQ(S(v.at("FONE_MOTORISTA")), "(94) 99333-1010");
    EXPECT_EQ(S(v.at("PLACA")), "QJK4E21");
    EXPECT_EQ(D(v.at("PESO")), 18250.5);
    EXPECT_EQ(S(v.at("TIPO")), "FRIO");
    EXPECT_EQ(D(v.at("TEMPERATURA_MINIMA")), -18);
    EXPECT_EQ(S(v.at("ID_TRANSPORTADORA")), "55");
    EXPECT_EQ(S(v.at("ORIGEM")), " ");
    EXPECT_FALSE(v.at("ESTIMATIVA_INICIO").isNull());
    EXPECT_EQ(D(v.at("VIAGEM_PRIORITARIA")), 0);
    EXPECT_TRUE(consultas::AliasesWithoutMember(columns, WSIntegracaoRavex::Viagem::Info(), {}).empty());

    // The driver, his entity and the weighing are optional; the company's parameters are not.
    Exec("UPDATE vorda_ven.romaneio SET codigo_motorista = NULL, id_pesagem = NULL WHERE sequencial_romaneio = 7001");
    const auto semMotorista = Rows(SqlViagem, {{"sequencial_romaneio", rtl::Variant(7001)}});
    ASSERT_EQ(semMotorista.size(), 1u);
    EXPECT_TRUE(semMotorista[0].at("MOTORISTA").isNull());
    EXPECT_TRUE(semMotorista[0].at("PESO").isNull());
    Exec("INSERT INTO vorda_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_regiao_venda) "
         "VALUES (7050, 2, 10)");
    EXPECT_TRUE(Rows(SqlViagem, {{"sequencial_romaneio", rtl::Variant(7050)}}).empty());
}

TEST_F(ConsultasRavex, DeliveriesGroupInvoicesByPlaceOrCustomer)
{
    std::vector<std::string> columns;
    const auto rows = Rows(SqlEntregasViagem, {{"sequencial_romaneio", rtl::Variant(7001)}}, &columns);
    ASSERT_EQ(rows.size(), 2u);
    // Loading order: the customer without a delivery place first.
    const Row& cliente = rows[0];
    EXPECT_EQ(S(cliente.at("SEQUENCIA")), "1");
    EXPECT_EQ(S(cliente.at("CODIGO")), "98.765.432/0001-10");
    EXPECT_EQ(S(cliente.at("REFERENCIA")), "AÇOUGUE CENTRAL LTDA");
    EXPECT_EQ(S(cliente.at("ENDERECO")), "RUA DA MOOCA 45");
    EXPECT_EQ(D(cliente.at("LATITUDE")), 0);
    EXPECT_EQ(S(cliente.at("CODIGO_CLIENTE")), "902");
    EXPECT_EQ(S(cliente.at("SEQUENCIAL_LOCAL_ENTREGA")), "0");
    const Row& local = rows[1];
    EXPECT_EQ(S(local.at("CODIGO")), "CD-01");
    EXPECT_EQ(S(local.at("ENDERECO")), "AVENIDA DAS NAÇÕES 500");
    EXPECT_EQ(S(local.at("BAIRRO")), "JAGUARÉ");
    EXPECT_EQ(D(local.at("LATITUDE")), -23.5412);
    EXPECT_EQ(S(local.at("SEQUENCIAL_LOCAL_ENTREGA")), "61");
    for (const Row& r : rows) EXPECT_EQ(S(r.at("QTDE_REG")), "2");
    // Every delivery carries the trip's estimate: the latest of the orders' delivery dates, or
    // the invoices' departure dates where an order has none.
    for (const Row& r : rows) {
        EXPECT_EQ(rtl::Variant(r.at("ESTIMATIVA_INICIO")).toDateTime(), rtl::EncodeDateTime(2024, 5, 8, 8, 0, 0));
        EXPECT_EQ(rtl::Variant(r.at("ESTIMATIVA_FIM")).toDateTime(), rtl::EncodeDateTime(2024, 5, 8, 8, 0, 0));
    }
    EXPECT_TRUE(consultas::AliasesWithoutMember(columns, WSIntegracaoRavex::Entrega::Info(),
                                                {"CODIGO_CLIENTE", "SEQUENCIAL_LOCAL_ENTREGA", "QTDE_REG"})
                    .empty());

    // An order of another customer at the same place joins that place's delivery.
    Exec("INSERT INTO vorda_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_cliente, "
         "sequencial_local_entrega, ordem_carregamento) VALUES (8005, 7001, 902, 61, 3)");
    Exec("INSERT INTO vorda_mat.nota_saida (sequencial_nota_saida, sequencial_pedido, sequencial_romaneio, nota_saida, "
         "situacao, data_saida) VALUES (9005, 8005, 7001, 1505, 'I', '2024-05-06 06:00:00')");
    const auto depois = Entregas(7001);
    ASSERT_EQ(depois.size(), 2u);
    EXPECT_EQ(S(depois[1].at("SEQUENCIA")), "3");
}

TEST_F(ConsultasRavex, TransshippedManifestsShipThroughTheirTransshipments)
{
    Exec("INSERT INTO vorda_ven.romaneio (sequencial_romaneio, codigo_empresa, possui_romaneio_transbordo) VALUES "
         "(7010, 1, 1), (7020, 1, 1), (7030, 1, NULL)");
    Exec("INSERT INTO vorda_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_romaneio_mestre, "
         "transbordo_carga) VALUES (7021, 1, 7020, 1), (7022, 1, 7020, 0)");
    Exec("INSERT INTO vorda_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_cliente, ordem_carregamento) "
         "VALUES (8020, 7020, 901, 1), (8021, 7021, 902, 1), (8022, 7022, 901, 2), (8030, 7030, 901, 1)");
    Exec("INSERT INTO vorda_mat.nota_saida (sequencial_nota_saida, sequencial_pedido, sequencial_romaneio, "
         "nota_saida, situacao) VALUES (9020, 8020, 7020, 2020, 'I'), (9021, 8021, 7021, 2021, 'I'), "
         "(9022, 8022, 7022, 2022, 'I'), (9030, 8030, 7030, 2030, 'I')");
    // Without transshipment manifests a transshipped manifest ships nothing.
    EXPECT_TRUE(Entregas(7010).empty());
    EXPECT_TRUE(Notas(7010, rtl::Variant(0), rtl::Variant(901)).empty());
    // With one, only what it carries.
    const auto entregas = Entregas(7020);
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(S(entregas[0].at("CODIGO_CLIENTE")), "902");
    const auto notas = Notas(7020, rtl::Variant(0), rtl::Variant(902));
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(S(notas[0].at("NUMERO")), "2021");
    // A manifest whose transshipment flag is empty is not taken itself.
    EXPECT_TRUE(Entregas(7030).empty());
}

TEST_F(ConsultasRavex, InvoicesOfADelivery)
{
    std::vector<std::string> columns;
    const auto cliente = Rows(SqlNotasFiscaisEntrega,
                              {{"sequencial_romaneio", rtl::Variant(7001)},
                               {"sequencial_local_entrega", rtl::Variant(0)},
                               {"codigo_cliente", rtl::Variant(902)}},
                              &columns);
    // The order without a sales representative keeps its invoice, with empty seller columns;
    // the cancelled invoice stays out.
    ASSERT_EQ(cliente.size(), 2u);
    std::set<std::string> numeros;
    for (const Row& r : cliente) {
        numeros.insert(S(r.at("NUMERO")));
        EXPECT_EQ(S(r.at("QTDE_REG")), "2");
        EXPECT_EQ(rtl::Variant(r.at("ESTIMATIVA_INICIO")).toDateTime(), rtl::EncodeDateTime(2024, 5, 7, 14, 0, 0));
        EXPECT_EQ(S(r.at("TIPO_OPERACAO")), "E");
        EXPECT_EQ(S(r.at("DIVISAO_EMPRESARIAL")), "1");
    }
    EXPECT_EQ(numeros, (std::set<std::string>{"1502", "1503"}));
    const Row& semRepresentante = S(cliente[0].at("NUMERO")) == "1502" ? cliente[0] : cliente[1];
    EXPECT_TRUE(semRepresentante.at("NOME_VENDEDOR").isNull());
    EXPECT_EQ(S(semRepresentante.at("OBSERVACOES")), "CARGA REFRIGERADA ");
    EXPECT_TRUE(consultas::AliasesWithoutMember(columns, WSIntegracaoRavex::NotaFiscal::Info(),
                                                {"SEQUENCIAL_NOTA_SAIDA", "QTDE_REG"})
                    .empty());

    const auto local = Notas(7001, rtl::Variant(61), rtl::Variant(901));
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(S(local[0].at("NUMERO")), "1501");
    EXPECT_EQ(S(local[0].at("NOME_VENDEDOR")), "JOSÉ REPRESENTAÇÕES LTDA");
    EXPECT_EQ(S(local[0].at("EMAIL_VENDEDOR")), "jose@representacoes.com.br");
    EXPECT_EQ(S(local[0].at("OBSERVACOES")), "CARGA REFRIGERADA MANTER ABAIXO DE -12 GRAUS");
    EXPECT_EQ(D(local[0].at("PESO_LIQUIDO")), 1800);
    EXPECT_EQ(S(local[0].at("SEQUENCIAL_NOTA_SAIDA")), "9001");

    // An order stored with place 0 belongs to its own customer's delivery only.
    Exec("INSERT INTO vorda_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_cliente, "
         "sequencial_local_entrega, ordem_carregamento) VALUES (8006, 7001, 901, 0, 4)");
    Exec("INSERT INTO vorda_mat.nota_saida (sequencial_nota_saida, sequencial_pedido, sequencial_romaneio, nota_saida, "
         "situacao) VALUES (9006, 8006, 7001, 1506, 'I')");
    EXPECT_EQ(Notas(7001, rtl::Variant(0), rtl::Variant(902)).size(), 2u);
    const auto proprio = Notas(7001, rtl::Variant(0), rtl::Variant(901));
    ASSERT_EQ(proprio.size(), 1u);
    EXPECT_EQ(S(proprio[0].at("NUMERO")), "1506");
}

TEST_F(ConsultasRavex, EachInvoiceTravelsInOneDeliveryOnly)
{
    // Customer 901 has an order at place 61 and now one more without a place: two deliveries
    // of one customer, each asked for its invoices with the link columns of its own row.
    Exec("INSERT INTO vorda_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_cliente, "
         "ordem_carregamento) VALUES (8007, 7001, 901, 5)");
    Exec("INSERT INTO vorda_mat.nota_saida (sequencial_nota_saida, sequencial_pedido, sequencial_romaneio, nota_saida, "
         "situacao) VALUES (9007, 8007, 7001, 1507, 'I')");
    const auto entregas = Entregas(7001);
    ASSERT_EQ(entregas.size(), 3u);
    std::map<std::string, std::string> entregaDaNota;
    for (const Row& e : entregas) {
        const std::string chave = S(e.at("CODIGO"));
        for (const Row& n : Notas(7001, e.at("SEQUENCIAL_LOCAL_ENTREGA"), e.at("CODIGO_CLIENTE"))) {
            const auto [at, novo] = entregaDaNota.emplace(S(n.at("NUMERO")), chave);
            EXPECT_TRUE(novo) << "invoice " << at->first << " in " << at->second << " and in " << chave;
        }
    }
    EXPECT_EQ(entregaDaNota, (std::map<std::string, std::string>{{"1501", "CD-01"},
                                                                 {"1502", "98.765.432/0001-10"},
                                                                 {"1503", "98.765.432/0001-10"},
                                                                 {"1507", "12.345.678/0001-95"}}));
}

TEST_F(ConsultasRavex, ItemsOfAnInvoice)
{
    // The database's clock, for the days to the expiry date.
    rtl::TDateTime agora = rtl::EncodeDateTime(2024, 5, 10, 15, 30, 0);
    conn->setServerClock([&] { return agora; });
    std::vector<std::string> columns;
    const auto itens = Itens(9001, &columns);
    ASSERT_EQ(itens.size(), 2u);
    const Row& comLotes = itens[0];
    EXPECT_EQ(S(comLotes.at("SEQUENCIA")), "1");
    EXPECT_EQ(S(comLotes.at("CODIGO")), "1001");
    EXPECT_EQ(S(comLotes.at("UNIDADE")), "KG"); // the product's unit
    EXPECT_EQ(D(comLotes.at("PESO_UNITARIO")), 1000);
    // With batches: the total tare plus the batches' weight.
    EXPECT_DOUBLE_EQ(D(comLotes.at("PESO_TOTAL_BRUTO")), 1012.5);
    EXPECT_EQ(rtl::Variant(comLotes.at("FABRICADO_EM")).toDateTime(), rtl::EncodeDate(2024, 4, 20));
    EXPECT_EQ(rtl::Variant(comLotes.at("VALIDO_ATE")).toDateTime(), rtl::EncodeDate(2024, 6, 18));
    // Whole days from now to the expiry date, the fraction cut off (38.35 days).
    EXPECT_EQ(D(comLotes.at("DIAS_VALIDADE")), 38);
    EXPECT_EQ(S(comLotes.at("LOTE")), " ");
    const Row& semLotes = itens[1];
    EXPECT_EQ(S(semLotes.at("SEQUENCIA")), "2");
    EXPECT_EQ(S(semLotes.at("UNIDADE")), "CX"); // the item's own unit
    // Without batches: the shipped gross weight, weight plus tare per unit invoiced.
    EXPECT_DOUBLE_EQ(D(semLotes.at("PESO_TOTAL_BRUTO")), 810);
    EXPECT_TRUE(semLotes.at("FABRICADO_EM").isNull());
    EXPECT_TRUE(semLotes.at("VALIDO_ATE").isNull());
    EXPECT_TRUE(semLotes.at("DIAS_VALIDADE").isNull());
    for (const Row& r : itens) EXPECT_EQ(S(r.at("QTDE_REG")), "2");
    EXPECT_TRUE(
        consultas::AliasesWithoutMember(columns, WSIntegracaoRavex::Item::Info(), {"QTDE_REG", "CUBAGEM_UNITARIO"})
            .empty());
    EXPECT_NE(std::find(columns.begin(), columns.end(), "CUBAGEM_UNITARIO"), columns.end());
    // Past the expiry date the days count down below zero, cut toward zero (-2.5 days).
    agora = rtl::EncodeDateTime(2024, 6, 20, 12, 0, 0);
    EXPECT_EQ(D(Itens(9001).at(0).at("DIAS_VALIDADE")), -2);

    // A product that is not among its order's items gets none of the batch figures; an
    // invoice that is not issued has no items.
    Exec("INSERT INTO vorda_ven.item_saida_produto (sequencial_item_saida_produto, sequencial_nota_saida, "
         "sequencial_produto, quantidade, peso) VALUES (5, 9002, 402, 1, 10)");
    const auto outro = Itens(9002);
    ASSERT_EQ(outro.size(), 2u);
    EXPECT_TRUE(outro[1].at("PESO_TOTAL_BRUTO").isNull());
    EXPECT_TRUE(outro[1].at("FABRICADO_EM").isNull());
    EXPECT_TRUE(Itens(9004).empty());
}

} // namespace
