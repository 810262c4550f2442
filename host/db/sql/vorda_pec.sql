-- Schema VORDA_PEC: cattle purchasing: farmers, rural properties with their blocking
-- history, distances, documents and monitoring requests, purchase orders and the
-- per-company purchase parameters.

CREATE TABLE IF NOT EXISTS vorda_pec.pecuarista (
  id_entidade     NUMBER PRIMARY KEY,           -- the farmer's entity (VORDA_VEN.ENTIDADE)
  cpf_cnpj        VARCHAR2(20),
  possui_cnpj     NUMBER(1) DEFAULT 0,          -- 1: the farmer has a company tax number
  id_integracao   VARCHAR2(40),                 -- the farmer's id at the monitoring service
  data_cadastro   DATE
);

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural (
  id_propriedade_rural        NUMBER PRIMARY KEY,
  id_entidade                 NUMBER NOT NULL,
  inscricao_produtor          VARCHAR2(20),
  descricao                   VARCHAR2(100),
  cep                         VARCHAR2(9),
  endereco                    VARCHAR2(60),
  numero                      VARCHAR2(10),
  bairro                      VARCHAR2(60),
  telefone                    VARCHAR2(30),
  roteiro                     VARCHAR2(2000),
  observacao                  VARCHAR2(2000),
  aliquota_funrural           NUMBER(7,4),
  habilitado_ue               NUMBER(1) DEFAULT 0,
  nirf                        VARCHAR2(20),
  incra                       VARCHAR2(20),
  area_propriedade            NUMBER(15,3),
  tipo_estabelecimento        VARCHAR2(1),      -- C criação, O confinamento
  latitude                    VARCHAR2(30),
  longitude                   VARCHAR2(30),
  municipio_proximo           VARCHAR2(60),
  acesso_propriedade          VARCHAR2(250),
  classificacao_produtor      VARCHAR2(30),
  curral_apartacao            NUMBER(1) DEFAULT 0,
  embarcadouro                NUMBER(1) DEFAULT 0,
  conchos                     NUMBER(1) DEFAULT 0,
  insumos                     NUMBER(1) DEFAULT 0,
  silos                       NUMBER(1) DEFAULT 0,
  maquinas_equipamento        NUMBER(1) DEFAULT 0,
  dejetos                     NUMBER(1) DEFAULT 0,
  suinocultura                NUMBER(1) DEFAULT 0,
  brete_contentacao           NUMBER(1) DEFAULT 0,
  instalacao_confinamento     NUMBER(1) DEFAULT 0,
  balanca                     NUMBER(1) DEFAULT 0,
  farmacia_veterinaria        NUMBER(1) DEFAULT 0,
  fabrica_racao               NUMBER(1) DEFAULT 0,
  escritorio                  NUMBER(1) DEFAULT 0,
  coletores_lixo              NUMBER(1) DEFAULT 0,
  avicultura                  NUMBER(1) DEFAULT 0,
  pecuaria_cria               NUMBER(1) DEFAULT 0,
  pecuaria_recria             NUMBER(1) DEFAULT 0,
  pecuaria_engorda            NUMBER(1) DEFAULT 0,
  pecuaria_leite              NUMBER(1) DEFAULT 0,
  criacao_alimentacao         VARCHAR2(1),      -- I, S, E
  pastagem                    VARCHAR2(1024),
  tipos_aguada                VARCHAR2(1024),
  tipos_rocada                VARCHAR2(1),      -- M, E, H, O
  destino_animal_morto        VARCHAR2(1),      -- C, E, O
  destino_morto_outros        VARCHAR2(500),
  numero_car                  VARCHAR2(100),
  numero_titulo               VARCHAR2(40),
  cnpj_propriedade            VARCHAR2(20),
  caepf                       VARCHAR2(20),
  numero_adepara              VARCHAR2(20),
  numero_inscricao_fundepec   VARCHAR2(20),
  ccir                        VARCHAR2(20),
  numero_matricula            VARCHAR2(20),
  codigo_fazenda_integracao   VARCHAR2(40),     -- the property's id at the monitoring service
  id_integracao_vinculo       VARCHAR2(40)      -- the farmer-property link's id there
);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_propriedade_rural_entidade
  ON propriedade_rural (id_entidade);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_propriedade_rural_car
  ON propriedade_rural (numero_car);

CREATE TABLE IF NOT EXISTS vorda_pec.historico_bloqueio_propriedade (
  sequencial_historico_bloqueio  NUMBER PRIMARY KEY,
  data                           DATE NOT NULL,
  motivo                         VARCHAR2(400),
  tipo                           VARCHAR2(1) NOT NULL,   -- B blocked, D unblocked
  id_propriedade_rural           NUMBER NOT NULL,
  usuario                        VARCHAR2(60)
);
-- The newest row of a property (greatest date, then greatest sequence) and its type, read from
-- the index alone: the register asks it for every listed property.
CREATE INDEX IF NOT EXISTS vorda_pec.ix_historico_bloqueio_propriedade
  ON historico_bloqueio_propriedade (id_propriedade_rural, data, sequencial_historico_bloqueio, tipo);

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural_distancia (
  id_propriedade_rural_distancia  NUMBER PRIMARY KEY,
  id_propriedade_rural            NUMBER NOT NULL,
  codigo_empresa                  NUMBER(6),
  distancia_asfalto               NUMBER(10,2),
  distancia_terra                 NUMBER(10,2)
);
-- The distances of a property to a company from the index alone: the register sums them for
-- every listed property.
CREATE INDEX IF NOT EXISTS vorda_pec.ix_propriedade_rural_distancia
  ON propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra);

-- Document types and sub-types as the monitoring service (SMGEO) knows them.
CREATE TABLE IF NOT EXISTS vorda_pec.tipo_doc_propriedade_smgeo (
  codigo     NUMBER PRIMARY KEY,
  descricao  VARCHAR2(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorda_pec.subtipo_doc_propriedade_smgeo (
  codigo       NUMBER PRIMARY KEY,
  descricao    VARCHAR2(100) NOT NULL,
  codigo_tipo  NUMBER NOT NULL
);
CREATE VIEW IF NOT EXISTS vorda_pec.v_tipo_doc_propriedade_smgeo AS
  SELECT codigo, descricao FROM tipo_doc_propriedade_smgeo;
CREATE VIEW IF NOT EXISTS vorda_pec.v_subtipo_doc_propried_smgeo AS
  SELECT codigo, descricao, codigo_tipo FROM subtipo_doc_propriedade_smgeo;

CREATE TABLE IF NOT EXISTS vorda_pec.propriedade_rural_documentos (
  id_propriedade_rural_doctos  NUMBER PRIMARY KEY,
  id_propriedade_rural         NUMBER NOT NULL,
  descricao                    VARCHAR2(200),
  tipo                         NUMBER,
  sub_tipo                     NUMBER,
  numero                       VARCHAR2(60),
  data_validade                DATE,
  url_retorno_niceplanet       VARCHAR2(1000),
  id_integracao                NUMBER DEFAULT 0,
  excluido                     NUMBER(1) DEFAULT 0 NOT NULL,
  arquivo                      BLOB,
  nome_arquivo                 VARCHAR2(260)
);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_propriedade_rural_documentos
  ON propriedade_rural_documentos (id_propriedade_rural);

CREATE TABLE IF NOT EXISTS vorda_pec.ordem_compra_gado (
  id_ordem_compra_gado      NUMBER PRIMARY KEY,
  codigo_empresa            NUMBER(6),
  data_ordem                DATE,
  id_entidade_proprietario  NUMBER,
  id_propriedade_rural      NUMBER,
  quantidade                NUMBER(6)
);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_ordem_compra_gado_propriedade
  ON ordem_compra_gado (id_propriedade_rural);

CREATE TABLE IF NOT EXISTS vorda_pec.ordem_compra_monitoramento (
  id_ordem_compra_monitoramento  NUMBER PRIMARY KEY,
  id_ordem_compra_gado           NUMBER,
  id_solicitacao                 VARCHAR2(40),
  data_solicitacao               DATE,
  data_conclusao                 DATE,
  situacao_solicitacao           NUMBER(2),
  id_monitoramento               VARCHAR2(40),
  usuario_solicitacao            VARCHAR2(60),
  situacao_monitoramento         NUMBER(2),
  mensagem                       VARCHAR2(4000),
  bioma                          VARCHAR2(200),
  latitude                       VARCHAR2(40),
  longitude                      VARCHAR2(40),
  coordenadas_alteradas          VARCHAR2(40),
  parecer                        VARCHAR2(4000),
  tipo_monitoramento             VARCHAR2(200),
  data_monitoramento             DATE,
  anotacoes                      VARCHAR2(4000),
  status                         VARCHAR2(200),
  latitude_decimal               VARCHAR2(40),
  longitude_decimal              VARCHAR2(40),
  id_smba                        VARCHAR2(40),
  comercializacao                VARCHAR2(40),
  data_cadastro_partida          DATE,
  usuario_alteracao_pertida      VARCHAR2(100),
  blockchainhash                 VARCHAR2(400),
  analise_cartografica_compl     VARCHAR2(4000),
  analise_cartografica_parecer   VARCHAR2(4000),
  link_pdf_resultado             VARCHAR2(1000),
  id_propriedade_rural           NUMBER
);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_ordem_compra_monitoramento_prop
  ON ordem_compra_monitoramento (id_propriedade_rural);
CREATE INDEX IF NOT EXISTS vorda_pec.ix_ordem_compra_monitoramento_oc
  ON ordem_compra_monitoramento (id_ordem_compra_gado);

-- Cattle-purchase parameters, one row per company.
CREATE TABLE IF NOT EXISTS vorda_pec.parametro_ordem_compra_gado (
  codigo_empresa                  NUMBER(6) PRIMARY KEY,
  categoria_entrada_ct            NUMBER,
  unidade_compra                  VARCHAR2(1),      -- 'A' arroba
  visualiza_compra_transferencia  NUMBER(1),
  utiliza_liberacao_preco         NUMBER(1),
  programa_bonus                  NUMBER(1),
  valida_cadast_ambiental_rural   NUMBER(1),
  informar_comprador_oc           NUMBER(1),
  controle_desconto               NUMBER(1),
  conta_bancaria_favorecido       NUMBER(1),
  utiliza_fechamento_previsao     NUMBER(1),
  utiliza_integracao_niceplanet   NUMBER(1),
  niceplanet_codigo_unidade       VARCHAR2(40),
  niceplanet_id_api               NUMBER,
  visualiza_negociacao_peso_vivo  NUMBER(1),
  validar_cota_oc                 NUMBER(1),
  validar_cota_metodo             VARCHAR2(1),
  cota_abate_data_digitacao       NUMBER(1)
);
