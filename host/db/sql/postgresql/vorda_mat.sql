-- Schema VORDA_MAT: outside integrations, their resources and the integration log.

CREATE TABLE IF NOT EXISTS vorda_mat.integracao_api (
  id_integracao_api            numeric PRIMARY KEY,
  nome                         varchar(60) NOT NULL,
  url                          varchar(400),
  usuario                      varchar(100),
  senha                        varchar(100),
  dominio                      varchar(100),
  id_integracao_api_principal  numeric
);

CREATE TABLE IF NOT EXISTS vorda_mat.integracao_recurso (
  id_integracao_recurso  numeric PRIMARY KEY,
  id_integracao_api      numeric NOT NULL,
  nome_recurso           varchar(100) NOT NULL,
  stored_procedure       varchar(400)
);
CREATE INDEX IF NOT EXISTS ix_integracao_recurso_api
  ON vorda_mat.integracao_recurso (id_integracao_api);

-- One row per call to an outside integration, written by pkg_integracao_log.inserir_log.
CREATE TABLE IF NOT EXISTS vorda_mat.integracao_log (
  id_integracao_log            numeric PRIMARY KEY,
  id_integracao_recurso        numeric,
  identificador                varchar(400),
  chave                        varchar(400),
  situacao                     varchar(60),
  json_envio                   text,
  json_retorno                 text,
  mensagem_retorno             text,
  resolve_pendencia            numeric(1),
  id_velmarixapi_contingencia  numeric,
  data                         timestamp,
  usuario                      varchar(60)
);

-- Keys of the integration log's rows.
CREATE SEQUENCE IF NOT EXISTS vorda_mat.sq_integracao_log;
