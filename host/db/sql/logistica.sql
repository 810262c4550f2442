-- Shipping and traceability: the per-company parameters, shipping manifests (romaneios), orders,
-- invoices and their items, products and batches, across the schemas that hold them. The
-- trip-monitoring and meat-traceability query texts read these.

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
  temperatura_maxima            NUMBER(4)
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
  longitude       NUMBER(12,8)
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

-- Production batches (boxes of finished product).
CREATE TABLE IF NOT EXISTS vorda_pcp.lote_entrada (
  id_lote_entrada  NUMBER PRIMARY KEY,
  data_producao    DATE,
  data_validade    DATE,
  quantidade       NUMBER(12,3),
  tara_total       NUMBER(12,3)
);
