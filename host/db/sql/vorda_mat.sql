-- Schema VORDA_MAT: outside integrations, their resources and the integration log.

CREATE TABLE IF NOT EXISTS vorda_mat.integracao_api (
  id_integracao_api            NUMBER PRIMARY KEY,
  nome                         VARCHAR2(60) NOT NULL,
  url                          VARCHAR2(400),
  usuario                      VARCHAR2(100),
  senha                        VARCHAR2(100),
  dominio                      VARCHAR2(100),
  id_integracao_api_principal  NUMBER
);

CREATE TABLE IF NOT EXISTS vorda_mat.integracao_recurso (
  id_integracao_recurso  NUMBER PRIMARY KEY,
  id_integracao_api      NUMBER NOT NULL,
  nome_recurso           VARCHAR2(100) NOT NULL,
  stored_procedure       VARCHAR2(400)
);
CREATE INDEX IF NOT EXISTS vorda_mat.ix_integracao_recurso_api
  ON integracao_recurso (id_integracao_api);

-- One row per call to an outside integration, written by pkg_integracao_log.inserir_log.
CREATE TABLE IF NOT EXISTS vorda_mat.integracao_log (
  id_integracao_log            NUMBER PRIMARY KEY,
  id_integracao_recurso        NUMBER,
  identificador                VARCHAR2(400),
  chave                        VARCHAR2(400),
  situacao                     VARCHAR2(60),
  json_envio                   CLOB,
  json_retorno                 CLOB,
  mensagem_retorno             CLOB,
  resolve_pendencia            NUMBER(1),
  id_velmarixapi_contingencia  NUMBER,
  data                         DATE,
  usuario                      VARCHAR2(60)
);
