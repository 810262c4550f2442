-- Shipping and traceability: the per-company parameters, shipping manifests (romaneios), orders,
-- invoices and their items, products and batches, across the schemas that hold them. The
-- trip-monitoring and meat-traceability query texts read these.

CREATE TABLE IF NOT EXISTS vorda_ven.parametros (
  codigo_empresa                numeric(6) PRIMARY KEY,
  utiliza_monitoramento_viagem  numeric(1),
  web_service_host              varchar(200),
  web_service_url               varchar(400),
  web_service_usuario           varchar(100),
  web_service_senha             varchar(100),
  caminho_exportacao_xml        varchar(400),
  codigo_cancelamento           varchar(20),
  tipo_monitoramento            varchar(20),
  layout_integracao             varchar(20),
  temperatura_minima            numeric(4),
  temperatura_maxima            numeric(4),
  integra_safe_trace            numeric(1),
  host_safe_trace               varchar(200),
  url_safe_trace                varchar(400),
  usuario_safe_trace            varchar(100),
  senha_safe_trace              varchar(100),
  destinatario_safe_trace       varchar(100),
  id_auto_texto_safe_trace      numeric
);

CREATE TABLE IF NOT EXISTS vorda_fin.regiao_venda (
  sequencial_regiao_venda  numeric PRIMARY KEY,
  nome                     varchar(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_pec.pesagem (
  id_pesagem  numeric PRIMARY KEY,
  peso_bruto  numeric(12,3)
);

-- A shipping manifest. A manifest whose load is transshipped has POSSUI_ROMANEIO_TRANSBORDO 1;
-- its transshipment manifests name it as their master and have TRANSBORDO_CARGA 1.
CREATE TABLE IF NOT EXISTS vorda_ven.romaneio (
  sequencial_romaneio          numeric PRIMARY KEY,
  codigo_empresa               numeric(6) NOT NULL,
  sequencial_regiao_venda      numeric,
  sequencial_transportadora    numeric,
  codigo_motorista             numeric,
  placa_veiculo                varchar(10),
  id_pesagem                   numeric,
  possui_romaneio_transbordo   numeric(1),
  sequencial_romaneio_mestre   numeric,
  transbordo_carga             numeric(1),
  data_saida                   timestamp
);

CREATE TABLE IF NOT EXISTS vorda_fin.cliente (
  codigo_cliente  numeric PRIMARY KEY,
  cgc             varchar(20),
  cgc_matriz      varchar(20),
  razao_social    varchar(100),
  endereco        varchar(100),
  numero          varchar(10),
  bairro          varchar(60),
  cidade          varchar(60),
  latitude        numeric(12,8),
  longitude       numeric(12,8),
  ativo_safe_trace numeric(1)
);

CREATE TABLE IF NOT EXISTS vorda_fin.local_entrega (
  sequencial_local_entrega  numeric PRIMARY KEY,
  codigo_cliente            numeric,
  codigo_local              varchar(20),
  endereco                  varchar(100),
  numero                    varchar(10),
  bairro                    varchar(60),
  cidade                    varchar(60),
  latitude                  numeric(12,8),
  longitude                 numeric(12,8)
);

CREATE TABLE IF NOT EXISTS vorda_fin.representante (
  codigo_representante  numeric PRIMARY KEY,
  razao_social          varchar(100),
  fone                  varchar(30),
  e_mail                varchar(100)
);

CREATE TABLE IF NOT EXISTS vorda_ven.pedido (
  sequencial_pedido         numeric PRIMARY KEY,
  codigo_empresa            numeric(6),
  numero_pedido             varchar(20),
  sequencial_romaneio       numeric,
  codigo_cliente            numeric,
  sequencial_local_entrega  numeric,
  codigo_representante      numeric,
  ordem_carregamento        numeric(4),
  data_entrega              timestamp
);
CREATE INDEX IF NOT EXISTS ix_pedido_romaneio ON vorda_ven.pedido (sequencial_romaneio);

-- Invoices issued; SITUACAO 'I' marks an issued invoice.
CREATE TABLE IF NOT EXISTS vorda_mat.nota_saida (
  sequencial_nota_saida   numeric PRIMARY KEY,
  sequencial_pedido       numeric,
  sequencial_romaneio     numeric,
  nota_saida              numeric(9),
  serie                   numeric(3),
  situacao                varchar(1),
  data_saida              timestamp,
  peso_bruto              numeric(12,3),
  peso_liquido            numeric(12,3),
  valor_total             numeric(14,2),
  observacoes_corpo       varchar(2000),
  observacoes_adicionais  varchar(2000)
);
CREATE INDEX IF NOT EXISTS ix_nota_saida_pedido ON vorda_mat.nota_saida (sequencial_pedido);

CREATE TABLE IF NOT EXISTS vorda_mat.unidade_medida (
  sequencial_unidade_medida  numeric PRIMARY KEY,
  descricao                  varchar(20) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_ven.embalagem (
  sequencial_embalagem  numeric PRIMARY KEY,
  peso                  numeric(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_ven.produto (
  sequencial_produto         numeric PRIMARY KEY,
  codigo_produto             varchar(20),
  descricao                  varchar(100),
  codigo_barra               varchar(20),
  sequencial_unidade_medida  numeric,
  sequencial_embalagem       numeric,
  tipo_classificacao         varchar(3),
  embalagem_individual       numeric(10,3),
  quantidade_embalagem       numeric(10,3),
  embalagem_coletiva         numeric(10,3),
  tara_producao              numeric(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_ven.item_saida_produto (
  sequencial_item_saida_produto  numeric PRIMARY KEY,
  sequencial_nota_saida          numeric NOT NULL,
  sequencial_produto             numeric NOT NULL,
  sequencial_unidade_medida      numeric,
  quantidade                     numeric(12,3),
  valor_unitario                 numeric(14,4),
  peso                           numeric(12,3)
);
CREATE INDEX IF NOT EXISTS ix_item_saida_produto_nota ON vorda_ven.item_saida_produto (sequencial_nota_saida);

-- MODO_EMBARQUE 'B': shipped by gross weight.
CREATE TABLE IF NOT EXISTS vorda_ven.item_pedido (
  sequencial_item_pedido  numeric PRIMARY KEY,
  sequencial_pedido       numeric NOT NULL,
  sequencial_produto      numeric NOT NULL,
  modo_embarque           varchar(1),
  quantidade_peso_bruto   numeric(12,3),
  quantidade_peso         numeric(12,3),
  quantidade_faturar      numeric(12,3)
);
CREATE INDEX IF NOT EXISTS ix_item_pedido_pedido ON vorda_ven.item_pedido (sequencial_pedido);

CREATE TABLE IF NOT EXISTS vorda_ven.item_pedido_lote (
  sequencial_item_pedido_lote  numeric PRIMARY KEY,
  sequencial_item_pedido       numeric NOT NULL,
  id_lote_entrada              numeric NOT NULL,
  peso                         numeric(12,3)
);

-- Production batches: boxes of finished product, the cuts and quarters they were made from.
CREATE TABLE IF NOT EXISTS vorda_pcp.lote_entrada (
  id_lote_entrada           numeric PRIMARY KEY,
  sequencial_produto        numeric,
  id_tabela_pcp             numeric,
  id_ordem_producao         numeric,
  id_item_recepcao_produto  numeric,
  numero_caixa              varchar(30),
  id_pallet_expedicao       numeric,
  codigo_sif                varchar(10),
  data_producao             timestamp,
  data_validade             timestamp,
  data_abate                timestamp,
  quantidade                numeric(12,3),
  tara_total                numeric(12,3)
);

-- Meat traceability: production tables and orders, deboning weighings, quarters and the
-- slaughter records they come from, cattle receptions, and the files sent.
CREATE TABLE IF NOT EXISTS vorda_pcp.familia (
  id_familia  numeric PRIMARY KEY,
  descricao   varchar(60)
);

CREATE TABLE IF NOT EXISTS vorda_pcp.tabela_pcp (
  id_tabela_pcp  numeric PRIMARY KEY,
  id_familia     numeric
);

CREATE TABLE IF NOT EXISTS vorda_pcp.ordem_producao (
  id_ordem_producao  numeric PRIMARY KEY,
  id_tabela_pcp      numeric,
  sif                varchar(10),
  data_abate         timestamp
);

-- A deboning weighing consumes a batch; one of a slaughter record weighs its carcass.
CREATE TABLE IF NOT EXISTS vorda_pec.pesagem_desossa (
  id_pesagem_desossa  numeric PRIMARY KEY,
  id_ordem_producao   numeric,
  id_lote_entrada     numeric,
  id_registro_abate   numeric,
  numero_pesagem      numeric,
  data_movimento      timestamp
);

-- A quarter: a batch cut from one side of a slaughtered animal.
CREATE TABLE IF NOT EXISTS vorda_pcp.quarteio (
  id_quarteio        numeric PRIMARY KEY,
  id_lote_entrada    numeric,
  id_registro_abate  numeric,
  lado               numeric(1)
);

CREATE TABLE IF NOT EXISTS vorda_pec.lote_abate (
  id_lote_abate          numeric PRIMARY KEY,
  codigo_empresa         numeric(6),
  sequencia              numeric,
  data_abate             timestamp,
  id_ordem_compra_gado   numeric
);

CREATE TABLE IF NOT EXISTS vorda_pec.qualidade_carcaca (
  id_qualidade_carcaca  numeric PRIMARY KEY,
  descricao             varchar(60)
);

CREATE TABLE IF NOT EXISTS vorda_pec.registro_abate (
  id_registro_abate     numeric PRIMARY KEY,
  id_lote_abate         numeric,
  codigo_empresa        numeric(6),
  sequencia             numeric,
  sexo                  varchar(1),
  qtde_dentes           numeric(2),
  id_qualidade_carcaca  numeric
);

-- Hot-carcass weights of the two sides.
CREATE TABLE IF NOT EXISTS vorda_pec.carcaca_pesagem (
  id_registro_abate  numeric PRIMARY KEY,
  peso_1             numeric(10,3),
  peso_2             numeric(10,3)
);

CREATE TABLE IF NOT EXISTS vorda_pec.grupo_especie (
  id_grupo_especie  numeric PRIMARY KEY,
  descricao         varchar(60)
);

CREATE TABLE IF NOT EXISTS vorda_pec.especie (
  id_especie        numeric PRIMARY KEY,
  id_grupo_especie  numeric
);

-- Cattle received on a purchase order, with the producer's invoice and the transit permit.
CREATE TABLE IF NOT EXISTS vorda_pec.recepcao_gado (
  id_recepcao_gado      numeric PRIMARY KEY,
  id_ordem_compra_gado  numeric,
  id_especie            numeric
);

CREATE TABLE IF NOT EXISTS vorda_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor  numeric PRIMARY KEY,
  id_recepcao_gado         numeric,
  numero_nota              numeric(9)
);

CREATE TABLE IF NOT EXISTS vorda_pec.gta (
  id_gta            numeric PRIMARY KEY,
  id_recepcao_gado  numeric,
  numero_gta        varchar(20)
);

-- Raw material received from another plant, and where it came from.
CREATE TABLE IF NOT EXISTS vorda_ven.item_recepcao_produto (
  id_item_recepcao_produto  numeric PRIMARY KEY,
  data_abate                timestamp,
  sif                       varchar(10)
);

CREATE TABLE IF NOT EXISTS vorda_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao  numeric PRIMARY KEY,
  id_item_recepcao_produto       numeric,
  codigo_empresa_origem          numeric(6)
);

-- The host's plants and the database link that reaches each one's database.
CREATE TABLE IF NOT EXISTS vorda.unidade (
  codigo_unidade  numeric PRIMARY KEY,
  codigo_empresa  numeric(6),
  dblink          varchar(128)
);

CREATE TABLE IF NOT EXISTS vorda_ven.produto_ean (
  sequencial_produto  numeric NOT NULL,
  codigo_empresa      numeric(6) NOT NULL,
  padrao              varchar(2) NOT NULL,
  codigo_ean          varchar(14)
);

-- The traceability files sent; SITUACAO 'E' marks one sent.
CREATE TABLE IF NOT EXISTS vorda_ven.safetrace (
  id_safetrace         numeric PRIMARY KEY,
  sequencial_romaneio  numeric,
  codigo_empresa       numeric(6),
  situacao             varchar(1),
  data_geracao         timestamp
);
