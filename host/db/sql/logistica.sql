-- Shipping and traceability: the per-company parameters, shipping manifests (romaneios), orders,
-- invoices and their items, products and batches, across the schemas that hold them. The
-- trip-monitoring and meat-traceability query texts read these.
-- Both engines load it: the server's copy is made from it at build time (pg_dialect.cmake).

CREATE TABLE IF NOT EXISTS vorda_ven.parametros (
  codigo_empresa                NUMBER(6) PRIMARY KEY,
  utiliza_monitoramento_viagem  NUMBER(1),
  web_service_host              VARCHAR2(200),
  web_service_url               VARCHAR2(400),
  web_service_usuario           VARCHAR2(100),
  web_service_senha             VARCHAR2(100),
  caminho_exportacao_xml        VARCHAR2(400),
  codigo_cancelamento           VARCHAR2(20),
  tipo_monitoramento            VARCHAR2(20),
  layout_integracao             VARCHAR2(20),
  temperatura_minima            NUMBER(4),
  temperatura_maxima            NUMBER(4),
  integra_safe_trace            NUMBER(1),
  host_safe_trace               VARCHAR2(200),
  url_safe_trace                VARCHAR2(400),
  usuario_safe_trace            VARCHAR2(100),
  senha_safe_trace              VARCHAR2(100),
  destinatario_safe_trace       VARCHAR2(100),
  id_auto_texto_safe_trace      NUMBER
);

CREATE TABLE IF NOT EXISTS vorda_fin.regiao_venda (
  sequencial_regiao_venda  NUMBER PRIMARY KEY,
  nome                     VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_pec.pesagem (
  id_pesagem  NUMBER PRIMARY KEY,
  peso_bruto  NUMBER(12,3)
);

-- A shipping manifest. A manifest whose load is transshipped has POSSUI_ROMANEIO_TRANSBORDO 1;
-- its transshipment manifests name it as their master and have TRANSBORDO_CARGA 1.
CREATE TABLE IF NOT EXISTS vorda_ven.romaneio (
  sequencial_romaneio          NUMBER PRIMARY KEY,
  codigo_empresa               NUMBER(6) NOT NULL,
  sequencial_regiao_venda      NUMBER,
  sequencial_transportadora    NUMBER,
  codigo_motorista             NUMBER,
  placa_veiculo                VARCHAR2(10),
  id_pesagem                   NUMBER,
  possui_romaneio_transbordo   NUMBER(1),
  sequencial_romaneio_mestre   NUMBER,
  transbordo_carga             NUMBER(1),
  data_saida                   DATE
);

CREATE TABLE IF NOT EXISTS vorda_fin.cliente (
  codigo_cliente  NUMBER PRIMARY KEY,
  cgc             VARCHAR2(20),
  cgc_matriz      VARCHAR2(20),
  razao_social    VARCHAR2(100),
  endereco        VARCHAR2(100),
  numero          VARCHAR2(10),
  bairro          VARCHAR2(60),
  cidade          VARCHAR2(60),
  latitude        NUMBER(12,8),
  longitude       NUMBER(12,8),
  ativo_safe_trace NUMBER(1)
);

CREATE TABLE IF NOT EXISTS vorda_fin.local_entrega (
  sequencial_local_entrega  NUMBER PRIMARY KEY,
  codigo_cliente            NUMBER,
  codigo_local              VARCHAR2(20),
  endereco                  VARCHAR2(100),
  numero                    VARCHAR2(10),
  bairro                    VARCHAR2(60),
  cidade                    VARCHAR2(60),
  latitude                  NUMBER(12,8),
  longitude                 NUMBER(12,8)
);

CREATE TABLE IF NOT EXISTS vorda_fin.representante (
  codigo_representante  NUMBER PRIMARY KEY,
  razao_social          VARCHAR2(100),
  fone                  VARCHAR2(30),
  e_mail                VARCHAR2(100)
);

CREATE TABLE IF NOT EXISTS vorda_ven.pedido (
  sequencial_pedido         NUMBER PRIMARY KEY,
  codigo_empresa            NUMBER(6),
  numero_pedido             VARCHAR2(20),
  sequencial_romaneio       NUMBER,
  codigo_cliente            NUMBER,
  sequencial_local_entrega  NUMBER,
  codigo_representante      NUMBER,
  ordem_carregamento        NUMBER(4),
  data_entrega              DATE
);
CREATE INDEX IF NOT EXISTS vorda_ven.ix_pedido_romaneio ON pedido (sequencial_romaneio);

-- Invoices issued; SITUACAO 'I' marks an issued invoice.
CREATE TABLE IF NOT EXISTS vorda_mat.nota_saida (
  sequencial_nota_saida   NUMBER PRIMARY KEY,
  sequencial_pedido       NUMBER,
  sequencial_romaneio     NUMBER,
  nota_saida              NUMBER(9),
  serie                   NUMBER(3),
  situacao                VARCHAR2(1),
  data_saida              DATE,
  peso_bruto              NUMBER(12,3),
  peso_liquido            NUMBER(12,3),
  valor_total             NUMBER(14,2),
  observacoes_corpo       VARCHAR2(2000),
  observacoes_adicionais  VARCHAR2(2000)
);
CREATE INDEX IF NOT EXISTS vorda_mat.ix_nota_saida_pedido ON nota_saida (sequencial_pedido);

CREATE TABLE IF NOT EXISTS vorda_mat.unidade_medida (
  sequencial_unidade_medida  NUMBER PRIMARY KEY,
  descricao                  VARCHAR2(20) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_ven.embalagem (
  sequencial_embalagem  NUMBER PRIMARY KEY,
  peso                  NUMBER(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_ven.produto (
  sequencial_produto         NUMBER PRIMARY KEY,
  codigo_produto             VARCHAR2(20),
  descricao                  VARCHAR2(100),
  codigo_barra               VARCHAR2(20),
  sequencial_unidade_medida  NUMBER,
  sequencial_embalagem       NUMBER,
  tipo_classificacao         VARCHAR2(3),
  embalagem_individual       NUMBER(10,3),
  quantidade_embalagem       NUMBER(10,3),
  embalagem_coletiva         NUMBER(10,3),
  tara_producao              NUMBER(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_ven.item_saida_produto (
  sequencial_item_saida_produto  NUMBER PRIMARY KEY,
  sequencial_nota_saida          NUMBER NOT NULL,
  sequencial_produto             NUMBER NOT NULL,
  sequencial_unidade_medida      NUMBER,
  quantidade                     NUMBER(12,3),
  valor_unitario                 NUMBER(14,4),
  peso                           NUMBER(12,3)
);
CREATE INDEX IF NOT EXISTS vorda_ven.ix_item_saida_produto_nota ON item_saida_produto (sequencial_nota_saida);

-- MODO_EMBARQUE 'B': shipped by gross weight.
CREATE TABLE IF NOT EXISTS vorda_ven.item_pedido (
  sequencial_item_pedido  NUMBER PRIMARY KEY,
  sequencial_pedido       NUMBER NOT NULL,
  sequencial_produto      NUMBER NOT NULL,
  modo_embarque           VARCHAR2(1),
  quantidade_peso_bruto   NUMBER(12,3),
  quantidade_peso         NUMBER(12,3),
  quantidade_faturar      NUMBER(12,3)
);
CREATE INDEX IF NOT EXISTS vorda_ven.ix_item_pedido_pedido ON item_pedido (sequencial_pedido);

CREATE TABLE IF NOT EXISTS vorda_ven.item_pedido_lote (
  sequencial_item_pedido_lote  NUMBER PRIMARY KEY,
  sequencial_item_pedido       NUMBER NOT NULL,
  id_lote_entrada              NUMBER NOT NULL,
  peso                         NUMBER(12,3)
);

-- Production batches: boxes of finished product, the cuts and quarters they were made from.
CREATE TABLE IF NOT EXISTS vorda_pcp.lote_entrada (
  id_lote_entrada           NUMBER PRIMARY KEY,
  sequencial_produto        NUMBER,
  id_tabela_pcp             NUMBER,
  id_ordem_producao         NUMBER,
  id_item_recepcao_produto  NUMBER,
  numero_caixa              VARCHAR2(30),
  id_pallet_expedicao       NUMBER,
  codigo_sif                VARCHAR2(10),
  data_producao             DATE,
  data_validade             DATE,
  data_abate                DATE,
  quantidade                NUMBER(12,3),
  tara_total                NUMBER(12,3)
);

-- Meat traceability: production tables and orders, deboning weighings, quarters and the
-- slaughter records they come from, cattle receptions, and the files sent.
CREATE TABLE IF NOT EXISTS vorda_pcp.familia (
  id_familia  NUMBER PRIMARY KEY,
  descricao   VARCHAR2(60)
);

CREATE TABLE IF NOT EXISTS vorda_pcp.tabela_pcp (
  id_tabela_pcp  NUMBER PRIMARY KEY,
  id_familia     NUMBER
);

CREATE TABLE IF NOT EXISTS vorda_pcp.ordem_producao (
  id_ordem_producao  NUMBER PRIMARY KEY,
  id_tabela_pcp      NUMBER,
  sif                VARCHAR2(10),
  data_abate         DATE
);

-- A deboning weighing consumes a batch; one of a slaughter record weighs its carcass.
CREATE TABLE IF NOT EXISTS vorda_pec.pesagem_desossa (
  id_pesagem_desossa  NUMBER PRIMARY KEY,
  id_ordem_producao   NUMBER,
  id_lote_entrada     NUMBER,
  id_registro_abate   NUMBER,
  numero_pesagem      NUMBER,
  data_movimento      DATE
);

-- A quarter: a batch cut from one side of a slaughtered animal.
CREATE TABLE IF NOT EXISTS vorda_pcp.quarteio (
  id_quarteio        NUMBER PRIMARY KEY,
  id_lote_entrada    NUMBER,
  id_registro_abate  NUMBER,
  lado               NUMBER(1)
);

CREATE TABLE IF NOT EXISTS vorda_pec.lote_abate (
  id_lote_abate          NUMBER PRIMARY KEY,
  codigo_empresa         NUMBER(6),
  sequencia              NUMBER,
  data_abate             DATE,
  id_ordem_compra_gado   NUMBER
);

CREATE TABLE IF NOT EXISTS vorda_pec.qualidade_carcaca (
  id_qualidade_carcaca  NUMBER PRIMARY KEY,
  descricao             VARCHAR2(60)
);

CREATE TABLE IF NOT EXISTS vorda_pec.registro_abate (
  id_registro_abate     NUMBER PRIMARY KEY,
  id_lote_abate         NUMBER,
  codigo_empresa        NUMBER(6),
  sequencia             NUMBER,
  sexo                  VARCHAR2(1),
  qtde_dentes           NUMBER(2),
  id_qualidade_carcaca  NUMBER
);

-- Hot-carcass weights of the two sides.
CREATE TABLE IF NOT EXISTS vorda_pec.carcaca_pesagem (
  id_registro_abate  NUMBER PRIMARY KEY,
  peso_1             NUMBER(10,3),
  peso_2             NUMBER(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_pec.grupo_especie (
  id_grupo_especie  NUMBER PRIMARY KEY,
  descricao         VARCHAR2(60)
);

CREATE TABLE IF NOT EXISTS vorda_pec.especie (
  id_especie        NUMBER PRIMARY KEY,
  id_grupo_especie  NUMBER
);

-- Cattle received on a purchase order, with the producer's invoice and the transit permit.
CREATE TABLE IF NOT EXISTS vorda_pec.recepcao_gado (
  id_recepcao_gado      NUMBER PRIMARY KEY,
  id_ordem_compra_gado  NUMBER,
  id_especie            NUMBER
);

CREATE TABLE IF NOT EXISTS vorda_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor  NUMBER PRIMARY KEY,
  id_recepcao_gado         NUMBER,
  numero_nota              NUMBER(9)
);

CREATE TABLE IF NOT EXISTS vorda_pec.gta (
  id_gta            NUMBER PRIMARY KEY,
  id_recepcao_gado  NUMBER,
  numero_gta        VARCHAR2(20)
);

-- Raw material received from another plant, and where it came from.
CREATE TABLE IF NOT EXISTS vorda_ven.item_recepcao_produto (
  id_item_recepcao_produto  NUMBER PRIMARY KEY,
  data_abate                DATE,
  sif                       VARCHAR2(10)
);

CREATE TABLE IF NOT EXISTS vorda_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao  NUMBER PRIMARY KEY,
  id_item_recepcao_produto       NUMBER,
  codigo_empresa_origem          NUMBER(6)
);

-- The host's plants and the database link that reaches each one's database.
CREATE TABLE IF NOT EXISTS vorda.unidade (
  codigo_unidade  NUMBER PRIMARY KEY,
  codigo_empresa  NUMBER(6),
  dblink          VARCHAR2(128)
);

CREATE TABLE IF NOT EXISTS vorda_ven.produto_ean (
  sequencial_produto  NUMBER NOT NULL,
  codigo_empresa      NUMBER(6) NOT NULL,
  padrao              VARCHAR2(2) NOT NULL,
  codigo_ean          VARCHAR2(14)
);

-- The traceability files sent; SITUACAO 'E' marks one sent.
CREATE TABLE IF NOT EXISTS vorda_ven.safetrace (
  id_safetrace         NUMBER PRIMARY KEY,
  sequencial_romaneio  NUMBER,
  codigo_empresa       NUMBER(6),
  situacao             VARCHAR2(1),
  data_geracao         DATE
);
