-- Schema VORDA_PEC: cattle purchasing: farmers, rural properties with their blocking
-- history, distances, documents and monitoring requests, purchase orders and the
-- per-company purchase parameters.

CREATE TABLE IF NOT EXISTS vorda_pec.pecuarista (
  id_entidade     numeric PRIMARY KEY,           -- the farmer's entity (VORDA_VEN.ENTIDADE)
  cpf_cnpj        varchar(20),
  possui_cnpj     numeric(1) DEFAULT 0,          -- 1: the farmer has a company tax number
  id_integracao   varchar(40),                 -- the farmer's id at the monitoring service
  data_cadastro   timestamp
);

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural (
  id_propriedade_rural        numeric PRIMARY KEY,
  id_entidade                 numeric NOT NULL,
  inscricao_produtor          varchar(20),
  descricao                   varchar(100),
  cep                         varchar(9),
  endereco                    varchar(60),
  numero                      varchar(10),
  bairro                      varchar(60),
  telefone                    varchar(30),
  roteiro                     varchar(2000),
  observacao                  varchar(2000),
  aliquota_funrural           numeric(7,4),
  habilitado_ue               numeric(1) DEFAULT 0,
  nirf                        varchar(20),
  incra                       varchar(20),
  area_propriedade            numeric(15,3),
  tipo_estabelecimento        varchar(1),      -- C criação, O confinamento
  latitude                    varchar(30),
  longitude                   varchar(30),
  municipio_proximo           varchar(60),
  acesso_propriedade          varchar(250),
  classificacao_produtor      varchar(30),
  curral_apartacao            numeric(1) DEFAULT 0,
  embarcadouro                numeric(1) DEFAULT 0,
  conchos                     numeric(1) DEFAULT 0,
  insumos                     numeric(1) DEFAULT 0,
  silos                       numeric(1) DEFAULT 0,
  maquinas_equipamento        numeric(1) DEFAULT 0,
  dejetos                     numeric(1) DEFAULT 0,
  suinocultura                numeric(1) DEFAULT 0,
  brete_contentacao           numeric(1) DEFAULT 0,
  instalacao_confinamento     numeric(1) DEFAULT 0,
  balanca                     numeric(1) DEFAULT 0,
  farmacia_veterinaria        numeric(1) DEFAULT 0,
  fabrica_racao               numeric(1) DEFAULT 0,
  escritorio                  numeric(1) DEFAULT 0,
  coletores_lixo              numeric(1) DEFAULT 0,
  avicultura                  numeric(1) DEFAULT 0,
  pecuaria_cria               numeric(1) DEFAULT 0,
  pecuaria_recria             numeric(1) DEFAULT 0,
  pecuaria_engorda            numeric(1) DEFAULT 0,
  pecuaria_leite              numeric(1) DEFAULT 0,
  criacao_alimentacao         varchar(1),      -- I, S, E
  pastagem                    varchar(1024),
  tipos_aguada                varchar(1024),
  tipos_rocada                varchar(1),      -- M, E, H, O
  destino_animal_morto        varchar(1),      -- C, E, O
  destino_morto_outros        varchar(500),
  numero_car                  varchar(100),
  numero_titulo               varchar(40),
  cnpj_propriedade            varchar(20),
  caepf                       varchar(20),
  numero_adepara              varchar(20),
  numero_inscricao_fundepec   varchar(20),
  ccir                        varchar(20),
  numero_matricula            varchar(20),
  codigo_fazenda_integracao   varchar(40),     -- the property's id at the monitoring service
  id_integracao_vinculo       varchar(40)      -- the farmer-property link's id there
);
CREATE INDEX IF NOT EXISTS ix_propriedade_rural_entidade
  ON vorda_pec.propriedade_rural (id_entidade);
CREATE INDEX IF NOT EXISTS ix_propriedade_rural_car
  ON vorda_pec.propriedade_rural (numero_car);

CREATE TABLE IF NOT EXISTS vorda_pec.historico_bloqueio_propriedade (
  sequencial_historico_bloqueio  numeric PRIMARY KEY,
  data                           timestamp NOT NULL,
  motivo                         varchar(400),
  tipo                           varchar(1) NOT NULL,   -- B blocked, D unblocked
  id_propriedade_rural           numeric NOT NULL,
  usuario                        varchar(60)
);
-- The newest row of a property (greatest date, then greatest sequence) and its type, read from
-- the index alone: the register asks it for every listed property.
CREATE INDEX IF NOT EXISTS ix_historico_bloqueio_propriedade
  ON vorda_pec.historico_bloqueio_propriedade (id_propriedade_rural, data, sequencial_historico_bloqueio, tipo);

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural_distancia (
  id_propriedade_rural_distancia  numeric PRIMARY KEY,
  id_propriedade_rural            numeric NOT NULL,
  codigo_empresa                  numeric(6),
  distancia_asfalto               numeric(10,2),
  distancia_terra                 numeric(10,2)
);
-- The distances of a property to a company from the index alone: the register sums them for
-- every listed property.
CREATE INDEX IF NOT EXISTS ix_propriedade_rural_distancia
  ON vorda_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra);

-- Document types and sub-types as the monitoring service (SMGEO) knows them.
CREATE TABLE IF NOT EXISTS vorda_pec.tipo_doc_propriedade_smgeo (
  codigo     numeric PRIMARY KEY,
  descricao  varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorda_pec.subtipo_doc_propriedade_smgeo (
  codigo       numeric PRIMARY KEY,
  descricao    varchar(100) NOT NULL,
  codigo_tipo  numeric NOT NULL
);
CREATE OR REPLACE VIEW vorda_pec.v_tipo_doc_propriedade_smgeo AS
  SELECT codigo, descricao FROM vorda_pec.tipo_doc_propriedade_smgeo;
CREATE OR REPLACE VIEW vorda_pec.v_subtipo_doc_propried_smgeo AS
  SELECT codigo, descricao, codigo_tipo FROM vorda_pec.subtipo_doc_propriedade_smgeo;

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural_documentos (
  id_propriedade_rural_doctos  numeric PRIMARY KEY,
  id_propriedade_rural         numeric NOT NULL,
  descricao                    varchar(200),
  tipo                         numeric,
  sub_tipo                     numeric,
  numero                       varchar(60),
  data_validade                timestamp,
  url_retorno_niceplanet       varchar(1000),
  id_integracao                numeric DEFAULT 0,
  excluido                     numeric(1) DEFAULT 0 NOT NULL,
  arquivo                      bytea,
  nome_arquivo                 varchar(260)
);
CREATE INDEX IF NOT EXISTS ix_propriedade_rural_documentos
  ON vorda_pec.propriedade_rural_documentos (id_propriedade_rural);

CREATE TABLE IF NOT EXISTS vorda_pec.ordem_compra_gado (
  id_ordem_compra_gado      numeric PRIMARY KEY,
  codigo_empresa            numeric(6),
  data_ordem                timestamp,
  id_entidade_proprietario  numeric,
  id_propriedade_rural      numeric,
  quantidade                numeric(6)
);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_gado_propriedade
  ON vorda_pec.ordem_compra_gado (id_propriedade_rural);

CREATE TABLE IF NOT EXISTS vorda_pec.ordem_compra_monitoramento (
  id_ordem_compra_monitoramento  numeric PRIMARY KEY,
  id_ordem_compra_gado           numeric,
  id_solicitacao                 varchar(40),
  data_solicitacao               timestamp,
  data_conclusao                 timestamp,
  situacao_solicitacao           numeric(2),
  id_monitoramento               varchar(40),
  usuario_solicitacao            varchar(60),
  situacao_monitoramento         numeric(2),
  mensagem                       varchar(4000),
  bioma                          varchar(200),
  latitude                       varchar(40),
  longitude                      varchar(40),
  coordenadas_alteradas          varchar(40),
  parecer                        varchar(4000),
  tipo_monitoramento             varchar(200),
  data_monitoramento             timestamp,
  anotacoes                      varchar(4000),
  status                         varchar(200),
  latitude_decimal               varchar(40),
  longitude_decimal              varchar(40),
  id_smba                        varchar(40),
  comercializacao                varchar(40),
  data_cadastro_partida          timestamp,
  usuario_alteracao_pertida      varchar(100),
  blockchainhash                 varchar(400),
  analise_cartografica_compl     varchar(4000),
  analise_cartografica_parecer   varchar(4000),
  link_pdf_resultado             varchar(1000),
  id_propriedade_rural           numeric
);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_monitoramento_prop
  ON vorda_pec.ordem_compra_monitoramento (id_propriedade_rural);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_monitoramento_oc
  ON vorda_pec.ordem_compra_monitoramento (id_ordem_compra_gado);

-- Cattle-purchase parameters, one row per company.
CREATE TABLE IF NOT EXISTS vorda_pec.parametro_ordem_compra_gado (
  codigo_empresa                  numeric(6) PRIMARY KEY,
  categoria_entrada_ct            numeric,
  unidade_compra                  varchar(1),      -- 'A' arroba
  visualiza_compra_transferencia  numeric(1),
  utiliza_liberacao_preco         numeric(1),
  programa_bonus                  numeric(1),
  valida_cadast_ambiental_rural   numeric(1),
  informar_comprador_oc           numeric(1),
  controle_desconto               numeric(1),
  conta_bancaria_favorecido       numeric(1),
  utiliza_fechamento_previsao     numeric(1),
  utiliza_integracao_niceplanet   numeric(1),
  niceplanet_codigo_unidade       varchar(40),
  niceplanet_id_api               numeric,
  visualiza_negociacao_peso_vivo  numeric(1),
  validar_cota_oc                 numeric(1),
  validar_cota_metodo             varchar(1),
  cota_abate_data_digitacao       numeric(1)
);

-- Keys of new rows: native sequences, never undone by a rollback.
CREATE SEQUENCE IF NOT EXISTS vorda_pec.sq_propriedade_rural;
CREATE SEQUENCE IF NOT EXISTS vorda_pec.sq_hist_bloqueio_propriedade;
CREATE SEQUENCE IF NOT EXISTS vorda_pec.sq_propriedade_rural_distancia;
CREATE SEQUENCE IF NOT EXISTS vorda_pec.sq_propriedade_rural_doctos;
CREATE SEQUENCE IF NOT EXISTS vorda_pec.sq_ordem_compra_monitoramento;
