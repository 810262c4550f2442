// The meat-traceability query texts on the host-database stand-in: the demo's shipping
// manifest with one order traced from its boxes back to the carcass and the farm, and the
// formats the document carries.
#include "consultas_fixture.h"

#include "integrations/UConsultasSafeTrace.h"

#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace UConsultasSafeTrace;
using consultas::Row;

// A null comes back as "<null>", so a failed comparison tells a missing value from an empty text,
// and the lambdas below can join columns into one string without testing each for null.
std::string S(const rtl::Variant& v) { return v.isNull() ? "<null>" : v.toString(); }

// Order 8001 of the demo manifest: its two boxes, the cut and the quarter the first came from,
// the slaughter record, batch and purchase order behind them, and the plants that supplied raw
// material.
const char* const kRastreio = R"(
UPDATE vorda_ven.parametros SET integra_safe_trace = 1, destinatario_safe_trace = 'SAFETRACE-BR',
  host_safe_trace = 'http://127.0.0.1:8091', url_safe_trace = '/LeitorCarnesWS' WHERE codigo_empresa = 1;
UPDATE vorda_fis.empresa SET sif = '1234' WHERE codigo_empresa = 1;
UPDATE vorda_fin.cidade SET latitude = -8.0253, longitude = -50.0317 WHERE codigo = 1;
INSERT INTO vorda_fin.cliente (codigo_cliente, cgc, cgc_matriz, razao_social, ativo_safe_trace)
  VALUES (903, '12.345.678/0002-76', '12.345.678/0001-95', 'SUPERMERCADOS BOM PREÇO - FILIAL', 1);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
  VALUES (401, 1, '13', '7890000000017'), (401, 2, '13', '7890000000024'), (401, 1, '14', '17890000000014');
UPDATE vorda_ven.produto SET descricao = 'PICANHA BOVINA RESFRIADA EMBALADA A VACUO' WHERE sequencial_produto = 401;
UPDATE vorda_ven.item_pedido_lote SET peso = 12.5 WHERE sequencial_item_pedido_lote = 1;
UPDATE vorda_ven.item_pedido_lote SET peso = 12345.678 WHERE sequencial_item_pedido_lote = 2;
UPDATE vorda_pcp.lote_entrada SET id_tabela_pcp = 10, id_ordem_producao = 600, numero_caixa = '0001234567890123456',
  codigo_sif = '1234', id_pallet_expedicao = 88, data_producao = '2024-04-20 08:15:30', data_abate = '2024-04-10 00:00:00'
  WHERE id_lote_entrada = 3001;
UPDATE vorda_pcp.lote_entrada SET id_tabela_pcp = 10, id_ordem_producao = 600, numero_caixa = '0001234567890124',
  codigo_sif = '1234', data_producao = NULL, data_abate = NULL WHERE id_lote_entrada = 3002;
INSERT INTO vorda_pcp.familia (id_familia, descricao) VALUES (1, 'TRASEIRO');
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_familia) VALUES (10, 1), (11, 1);
INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sif, data_abate) VALUES
  (600, 10, '1234', '2024-04-01 00:00:00'), (601, 11, '1234', NULL);
INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_ordem_producao, id_item_recepcao_produto)
  VALUES (3100, 401, 601, NULL), (3200, 402, NULL, 700), (3300, 402, NULL, 701), (3400, 401, NULL, 702);
INSERT INTO vorda_pec.pesagem_desossa
  (id_pesagem_desossa, id_ordem_producao, id_lote_entrada, id_registro_abate, numero_pesagem, data_movimento) VALUES
  (1, 600, 3100, NULL, 76, '2024-04-19 09:00:00'),
  (2, 601, 3200, NULL, 77, '2024-04-18 10:30:00'),
  (3, 600, 3300, 51, 78, '2024-04-19 11:00:00');
INSERT INTO vorda_pcp.quarteio (id_quarteio, id_lote_entrada, id_registro_abate, lado) VALUES
  (1, 3200, 50, 1), (2, 3300, 51, 2);
INSERT INTO vorda_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (1, 'MEDIANA');
INSERT INTO vorda_pec.lote_abate (id_lote_abate, codigo_empresa, sequencia, data_abate, id_ordem_compra_gado)
  VALUES (40, 1, 3, '2024-04-10 07:00:00', 1);
INSERT INTO vorda_pec.registro_abate
  (id_registro_abate, id_lote_abate, codigo_empresa, sequencia, sexo, qtde_dentes, id_qualidade_carcaca) VALUES
  (50, 40, 1, 12, 'M', 4, 1), (51, 40, 1, 13, 'F', 2, 1);
INSERT INTO vorda_pec.carcaca_pesagem (id_registro_abate, peso_1, peso_2) VALUES (50, 130.25, 128), (51, 120, 119.5);
INSERT INTO vorda_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINO'), (2, 'BUBALINO');
INSERT INTO vorda_pec.especie (id_especie, id_grupo_especie) VALUES (1, 1), (2, 2);
INSERT INTO vorda_pec.recepcao_gado (id_recepcao_gado, id_ordem_compra_gado, id_especie) VALUES (1, 1, 1), (2, 1, 2);
INSERT INTO vorda_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recepcao_gado, numero_nota) VALUES
  (1, 1, 4455), (2, 2, 4460);
INSERT INTO vorda_pec.gta (id_gta, id_recepcao_gado, numero_gta) VALUES (1, 1, 'A-123'), (2, 2, 'A-099');
INSERT INTO vorda_ven.item_recepcao_produto (id_item_recepcao_produto, data_abate, sif) VALUES
  (700, '2024-03-15 00:00:00', '3333'), (701, NULL, '4444'), (702, NULL, '5555');
INSERT INTO vorda_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, id_item_recepcao_produto,
  codigo_empresa_origem) VALUES (1, 700, 2), (2, 701, 3), (3, 702, 1);
INSERT INTO vorda.unidade (codigo_unidade, codigo_empresa, dblink) VALUES
  (1, 1, NULL), (2, 2, 'MARABA.VORDA'), (3, 3, 'XINGUARA'), (4, 2, 'MARABA.VORDA');
)";

// Lays the rows of kRastreio over what the base fixture prepares, before each test. The expected
// values below come partly from that script and partly from the base fixture's data, so a changed
// row in either can move several tests.
class ConsultasSafeTrace : public consultas::ConsultasTest {
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so control returns here.
        // Without this check the script would still be run in a test that was already skipped.
        if (IsSkipped()) return;
        Exec(kRastreio);
    }
};

TEST_F(ConsultasSafeTrace, ParametersOfACompany)
{
    std::vector<std::string> columns;
    const auto rows = Rows(SqlParametrosSafeTrace, {{"CODIGO_EMPRESA", rtl::Variant(1)}}, &columns);
    // The vectors are compared whole, so a renamed, added or reordered column fails here even when
    // the values stay right.
    EXPECT_EQ(columns,
              (std::vector<std::string>{"INTEGRA_SAFE_TRACE", "HOST_SAFE_TRACE", "URL_SAFE_TRACE", "USUARIO_SAFE_TRACE",
                                        "SENHA_SAFE_TRACE", "DESTINATARIO_SAFE_TRACE", "ID_AUTO_TEXTO_SAFE_TRACE"}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(S(rows[0].at("URL_SAFE_TRACE")), "/LeitorCarnesWS");
}

// periodo runs the query again at each call and so sees the updates made in between. Its at(0)
// throws on an empty result, which fails the test instead of reading a row that is not there.
TEST_F(ConsultasSafeTrace, TheDateWindowOfAManifest)
{
    // The text as shipped: the window ends the day before departure (06/05/2024).
    auto periodo = [&] { return Rows(SqlPeriodoSafeTrace, {{"SEQUENCIAL_ROMANEIO", rtl::Variant(7001)}}).at(0); };
    // No earlier file sent: the same day starts and ends the window.
    Row p = periodo();
    EXPECT_EQ(S(p.at("CODIGO_EMPRESA")), "1");
    EXPECT_EQ(rtl::Variant(p.at("DATA_INICIAL")).toDateTime(), rtl::EncodeDate(2024, 5, 5));
    EXPECT_EQ(rtl::Variant(p.at("DATA_FINAL")).toDateTime(), rtl::EncodeDate(2024, 5, 5));
    // The departure's time of day does not move the day.
    Exec("UPDATE vorda_ven.romaneio SET data_saida = '2024-05-06 23:59:59' WHERE sequencial_romaneio = 7001");
    // One day taken from 06/05 23:59:59 without dropping the time would give 05/05 23:59:59, which
    // is not equal to the bare date expected here.
    EXPECT_EQ(rtl::Variant(periodo().at("DATA_FINAL")).toDateTime(), rtl::EncodeDate(2024, 5, 5));
    // The latest day a file was sent for another manifest of the company starts it; files not
    // sent, of this manifest or of other companies do not count.
    Exec("INSERT INTO vorda_ven.safetrace (id_safetrace, sequencial_romaneio, codigo_empresa, situacao, data_geracao) "
         "VALUES (1, 6990, 1, 'E', '2024-05-01 15:00:00'), (2, 6991, 1, 'E', '2024-04-28 09:00:00'), "
         "(3, 6992, 1, 'P', '2024-05-03 10:00:00'), (4, 7001, 1, 'E', '2024-05-04 10:00:00'), "
         "(5, 6993, 2, 'E', '2024-05-05 10:00:00')");
    p = periodo();
    // Rows 1 and 2 qualify, and the later, 01/05 15:00, is cut to its day. The other three carry
    // later dates on purpose: counting the unsent row 3 would give 03/05, this manifest's own row
    // 4 would give 04/05, and company 2's row 5 would give 05/05, so a wrong result shows which
    // condition was lost.
    EXPECT_EQ(rtl::Variant(p.at("DATA_INICIAL")).toDateTime(), rtl::EncodeDate(2024, 5, 1));
}

// The script sets the SafeTrace flag on customer 903, whose head-office number is the tax number
// of customer 901. That shared number is what brings order 8001 in.
TEST_F(ConsultasSafeTrace, OrdersForSafeTraceCustomers)
{
    // Joins four columns of each row into one text, so a single comparison checks them together.
    // The set makes row order irrelevant, but it also hides identical repeated rows; the QTDE_REG
    // part still shows how many the query counted.
    auto pedidos = [&](int pedido) {
        std::set<std::string> out;
        for (const Row& r : Rows(SqlPedidosSafeTrace, {{"SEQUENCIAL_ROMANEIO", rtl::Variant(7001)},
                                                       {"SEQUENCIAL_PEDIDO", rtl::Variant(pedido)}}))
            out.insert(S(r.at("SEQUENCIAL_PEDIDO")) + "/" + S(r.at("DESTINATARIO_SAFE_TRACE")) + "/" + S(r.at("SIF")) +
                       "/" + S(r.at("QTDE_REG")));
        return out;
    };
    // Customer 901 belongs to a SafeTrace group through its head office; 902 to none.
    EXPECT_EQ(pedidos(0), (std::set<std::string>{"8001/SAFETRACE-BR/1234/1"}));
    EXPECT_TRUE(pedidos(8002).empty());
    Exec("UPDATE vorda_fin.cliente SET ativo_safe_trace = 1 WHERE codigo_cliente = 902");
    EXPECT_EQ(pedidos(0).size(), 3u); // 0: every order of the manifest
    // QTDE_REG is 1 here although the manifest now has three qualifying orders: the count covers
    // the rows left after the order filter.
    EXPECT_EQ(pedidos(8003), (std::set<std::string>{"8003/SAFETRACE-BR/1234/1"}));
    // A company that does not integrate (empty counts as no) has none.
    Exec("UPDATE vorda_ven.parametros SET integra_safe_trace = NULL");
    // The update has no WHERE, so it clears the setting of every company. The customers keep their
    // flags, which shows that both conditions must hold.
    EXPECT_TRUE(pedidos(0).empty());
}

TEST_F(ConsultasSafeTrace, BoxRecordsOfAnOrder)
{
    // A second invoice of the order, cancelled or not, repeats every box.
    const auto rows = Rows(SqlArquivoCaixasSafeTrace, {{"SEQUENCIAL_PEDIDO", rtl::Variant(8001)}});
    ASSERT_EQ(rows.size(), 2u);
    // The boxes are told apart by batch id, so the test does not depend on the order of the rows.
    const Row& a = S(rows[0].at("ID_LOTE_ENTRADA")) == "3001" ? rows[0] : rows[1];
    const Row& b = S(rows[0].at("ID_LOTE_ENTRADA")) == "3001" ? rows[1] : rows[0];
    EXPECT_EQ(S(a.at("CODIGO_ARQUIVO")), "2");
    EXPECT_EQ(S(a.at("NUMERO_PEDIDO")), "8001");
    // Product 401 has three codes in the script. The one ending in 0024 belongs to company 2 and
    // the one starting with 17 is of standard 14, so both the company and the standard must be
    // matched to get this one.
    EXPECT_EQ(S(a.at("CODIGO_PRODUTO")), "7890000000017"); // the company's standard-13 code
    // The description is cut to 25 characters. The cut falls just after the space that follows the
    // third word, and that space is kept.
    EXPECT_EQ(S(a.at("NOME_PRODUTO")), "PICANHA BOVINA RESFRIADA ");
    EXPECT_EQ(S(a.at("PESO_LIQUIDO_PRODUTO")), "12.500");
    // The first 15 of the 19 characters of the box number, leading zeros included; NUMERO_CAIXA
    // below carries it whole. Treating it as a number would lose the zeros.
    EXPECT_EQ(S(a.at("ID_CAIXA")), "000123456789012");
    EXPECT_EQ(S(a.at("NUMERO_CAIXA")), "0001234567890123456");
    // The suffix is only appended: the stored 08:15:30 is not shifted to another time zone.
    EXPECT_EQ(S(a.at("DATA_DESOSSA")), "2024-04-20 08:15:30 UTC");
    EXPECT_EQ(S(a.at("INT")), "2024-04-10 UTC");
    EXPECT_EQ(S(a.at("LOTE_DESOSSA")), "10");
    EXPECT_EQ(S(a.at("PALETE")), "88");
    EXPECT_EQ(S(a.at("NUMERO_NOTA")), "1501");
    // Digits only; the stored form is 12.345.678/0001-95.
    EXPECT_EQ(S(a.at("CNPJ_DESTINO")), "12345678000195");
    EXPECT_EQ(S(a.at("QTDE_REG")), "2");
    EXPECT_EQ(S(a.at("SEQUENCIAL_ITEM_PEDIDO")), "101");
    // Ten thousand and more keeps its digits; no date gives an empty text, not the suffix alone.
    EXPECT_EQ(S(b.at("PESO_LIQUIDO_PRODUTO")), "12,345.678");
    EXPECT_TRUE(b.at("DATA_DESOSSA").isNull());
    EXPECT_TRUE(b.at("INT").isNull());

    Exec("INSERT INTO vorda_mat.nota_saida (sequencial_nota_saida, sequencial_pedido, nota_saida, situacao) "
         "VALUES (9008, 8001, 1508, 'C')");
    // Two boxes times two invoices of the order give four rows. The new invoice names no manifest,
    // so the order number alone is enough to join it.
    EXPECT_EQ(Rows(SqlArquivoCaixasSafeTrace, {{"SEQUENCIAL_PEDIDO", rtl::Variant(8001)}}).size(), 4u);
    // A customer outside SafeTrace groups has no box records.
    EXPECT_TRUE(Rows(SqlArquivoCaixasSafeTrace, {{"SEQUENCIAL_PEDIDO", rtl::Variant(8002)}}).empty());
}

TEST_F(ConsultasSafeTrace, SlaughterRecordsCompletedByTheCaller)
{
    // The text must end inside an open WHERE clause for this AND to fit, and its alias LE is part
    // of what callers rely on. Renaming the alias breaks them without any change in the columns.
    const std::string sql = std::string(SqlArquivoAbateSafeTrace) + " AND LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA";
    const auto rows = Rows(sql, {{"ID_LOTE_ENTRADA", rtl::Variant(3001)}});
    // The trace goes back from box 3001 to order 600, weighing 1, batch 3100, order 601, weighing
    // 2, batch 3200, quarter 1 and slaughter record 50. Weighing 3 also feeds order 600, with
    // batch 3300 and record 51, yet it must not add a second row.
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_EQ(S(r.at("CODIGO_ARQUIVO")), "1");
    // Not the sales order 8001 that the column of the same name holds in the box records.
    EXPECT_EQ(S(r.at("NUMERO_PEDIDO")), "11");
    // The time 07:00 shows the source: it is stored on slaughter batch 40, while the box's own
    // slaughter date is at midnight.
    EXPECT_EQ(S(r.at("DATA_ABATE")), "2024-04-10 07:00:00 UTC");
    // The batch's sequence, not its id 40; likewise the next line expects sequence 12 and not
    // record id 50.
    EXPECT_EQ(S(r.at("LOTE_ABATE")), "3");
    EXPECT_EQ(S(r.at("SEQUENCIAL_ABATE_LOTE")), "12");
    EXPECT_EQ(S(r.at("SEXO")), "M");
    EXPECT_EQ(S(r.at("BANDA")), "1");
    EXPECT_EQ(S(r.at("ACABAMENTO")), "MEDIANA");
    EXPECT_EQ(S(r.at("PESO_CARCACA_QUENTE")), "130.250"); // side 1: the first weight
    // Date and number come from weighing 2, the one that took in the quarter's batch 3200, and not
    // from the later weighing 1 with number 76.
    EXPECT_EQ(S(r.at("DATA_DESOSSA")), "2024-04-18 10:30:00 UTC");
    EXPECT_EQ(S(r.at("LOTE_DESOSSA")), "77");
    EXPECT_EQ(S(r.at("NOME_QUARTO")), "TRASEIRO");
    EXPECT_EQ(S(r.at("SIF_FRIGORIFICO")), "1234");
    EXPECT_EQ(S(r.at("RAZAO_SOCIAL_FRIGORIFICO")), "FRIGORÍFICO VORDA LTDA");
    EXPECT_EQ(S(r.at("UF_FRIGORIFICO")), "PA");
    EXPECT_EQ(S(r.at("MUNICIPIO_FRIGORIFICO")), "REDENÇÃO");
    EXPECT_EQ(S(r.at("CNPJ_FRIGORIFICO")), "44555666000181");
    EXPECT_EQ(S(r.at("NOME_PROPRIEDADE")), "FAZENDA BOA ESPERANÇA");
    EXPECT_EQ(S(r.at("NIRF_PROPRIEDADE")), "1234567-8");
    EXPECT_EQ(S(r.at("CODIGO_PROPRIEDADE")), "1");
    // A farm without its own tax number: its owner's name and number.
    EXPECT_EQ(S(r.at("RAZAO_SOCIAL_PROPRIEDADE")), "JOÃO DA SILVA PEREIRA");
    EXPECT_EQ(S(r.at("CNPJ_PROPRIEDADE")), "12345678909");
    EXPECT_EQ(S(r.at("UF_PROPRIEDADE")), "PA");
    EXPECT_EQ(S(r.at("MUNICIPIO_PROPRIEDADE")), "REDENÇÃO");
    // This is the latitude the script gives to city 1, so the farm is placed by its city's
    // coordinates.
    EXPECT_DOUBLE_EQ(rtl::Variant(r.at("LATITUDE_PROPRIEDADE")).toDouble(), -8.0253);
    // Purchase order 1 has two receptions, and these three columns each take the greater value
    // separately: invoice 4460 over 4455, A-123 over A-099, BUBALINO over BOVINO. The invoice and
    // the species are from reception 2 and the GTA from reception 1, so the row does not describe
    // one reception. A plain join would repeat the row for each.
    EXPECT_EQ(S(r.at("NF_PROPRIEDADE")), "4460");
    EXPECT_EQ(S(r.at("GTA")), "A-123");
    EXPECT_EQ(S(r.at("TIPO_PROTEINA")), "BUBALINO");
    EXPECT_EQ(S(r.at("SIF_DESOSSA")), "1234");
    EXPECT_EQ(S(r.at("ID_ITEM_RECEPCAO_PRODUTO")), "700");
    // The count of slaughter records, completed the same way.
    EXPECT_EQ(std::string(SqlContaRegistroAbate), " SELECT COUNT(1)QTDE FROM VORDA_PEC.REGISTRO_ABATE ");
    // This text has no WHERE and ends in a space, so the caller adds the whole clause, unlike the
    // slaughter text above, which takes an AND.
    const auto conta = Rows(std::string(SqlContaRegistroAbate) + "WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE",
                            {{"ID_LOTE_ABATE", rtl::Variant(40)}});
    // Records 50 and 51 both belong to slaughter batch 40.
    EXPECT_EQ(S(conta.at(0).at("QTDE")), "2");
}

TEST_F(ConsultasSafeTrace, RawMaterialSlaughterDateOfABatch)
{
    auto materiaPrima = [&](int lote) {
        const auto rows = Rows(SqlIntMateriaPrimaSafeTrace, {{"ID_LOTE_ENTRADA", rtl::Variant(lote)}});
        return rows.empty() ? std::string("<none>") : S(rows[0].at("INT_MATERIA_PRIMA")) + "/" + S(rows[0].at("SIF"));
    };
    // Order 600 has 2024-04-01, so this result proves that the batch's own date comes first.
    EXPECT_EQ(materiaPrima(3001), "2024-04-10 UTC/1234"); // its own date, its order's SIF
    EXPECT_EQ(materiaPrima(3002), "2024-04-01 UTC/1234"); // its production order's date
    EXPECT_EQ(materiaPrima(3200), "2024-03-15 UTC/3333"); // received: the reception item's
    // Reception item 701 has a SIF but no date. The row must still come, with a null date and not
    // the UTC suffix alone.
    EXPECT_EQ(materiaPrima(3300), "<null>/4444");         // no date at all: empty
}

TEST_F(ConsultasSafeTrace, DatabaseLinksOfThePlantsThatSuppliedAnOrder)
{
    // Company 2 has two units with the same link, and the set folds them into one. The test
    // therefore does not tell whether the query itself repeats a link.
    std::set<std::string> links;
    for (const Row& r : Rows(SqlDbLinksPedido, {{"SEQUENCIAL_PEDIDO", rtl::Variant(8001)}}))
        links.insert(S(r.at("DBLINK")));
    // MARABA.VORDA is reached through batch 3200, two production orders back, and XINGUARA through
    // batch 3300, one order back. Batch 3400 is used by no weighing and comes from company 1,
    // whose unit has no link; a null link let through would show here as "<null>".
    EXPECT_EQ(links, (std::set<std::string>{"MARABA.VORDA", "XINGUARA"}));
    EXPECT_TRUE(Rows(SqlDbLinksPedido, {{"SEQUENCIAL_PEDIDO", rtl::Variant(8002)}}).empty());
}

// A database link name cannot be passed as a bound parameter, so it has to become part of the SQL
// text. The function returns the name with an @ in front, or throws when it is anything but dotted
// identifiers.
TEST(SufixoDbLink, OnlyPlainIdentifiersAreSplicedIntoSql)
{
    EXPECT_EQ(SufixoDbLink("XINGUARA"), "@XINGUARA");
    EXPECT_EQ(SufixoDbLink("MARABA.VORDA"), "@MARABA.VORDA");
    // Lower case, underscore, dollar, hash and digits are accepted after the first letter, and the
    // case is kept.
    EXPECT_EQ(SufixoDbLink("lnk_filial$2#a"), "@lnk_filial$2#a");
    for (const char* bad :
         {"", "X Y", "X;DROP TABLE T", "X--", "X'", "X\"", ".X", "X.", "X..Y", "1X", "X/*", "X@Y", "X)", "X\n"}) {
        try {
            SufixoDbLink(bad);
            // Reached only when no exception came. It records the failure without leaving the
            // loop, so one run lists every name wrongly accepted.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const rtl::Exception& e) {
            // Checking the message makes sure the name was refused for its form and not by some
            // other error of the same type.
            EXPECT_NE(std::string(e.what()).find("não é um nome válido"), std::string::npos) << e.what();
        }
    }
    // Every character here is valid, so only the length of 129 can cause the refusal.
    EXPECT_THROW(SufixoDbLink(std::string(129, 'A')), rtl::Exception);
}

} // namespace
