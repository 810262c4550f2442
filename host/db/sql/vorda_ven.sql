-- Schema VORDA_VEN: the entity register (people and companies the plant deals with),
-- entity types and the relationships that make an entity a farmer, a customer...

CREATE TABLE IF NOT EXISTS vorda_ven.tipo_entidade (
  id_tipo_entidade      NUMBER PRIMARY KEY,
  codigo_tipo_entidade  NUMBER NOT NULL UNIQUE,
  descricao             VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_ven.entidade (
  id_entidade         NUMBER PRIMARY KEY,
  codigo_entidade     NUMBER NOT NULL UNIQUE,
  aprovada            NUMBER(1) DEFAULT 1,
  tipo_entidade       VARCHAR2(1) NOT NULL,      -- 'F' natural person, 'J' company
  cpf_cnpj            VARCHAR2(20),
  rg_inscricao        VARCHAR2(20),
  nome                VARCHAR2(100) NOT NULL,
  nome_fantasia       VARCHAR2(100),
  data_nascimento     DATE,
  cep                 VARCHAR2(9),
  endereco            VARCHAR2(100),
  numero              VARCHAR2(10),
  bairro              VARCHAR2(60),
  id_cidade           NUMBER,
  telefone            VARCHAR2(30),
  email               VARCHAR2(100),
  ativa               NUMBER(1) DEFAULT 1 NOT NULL,
  fone                VARCHAR2(30)
);
CREATE INDEX IF NOT EXISTS vorda_ven.ix_entidade_nome ON entidade (nome);

CREATE TABLE IF NOT EXISTS vorda_ven.relacionamento_entidade (
  id_relacionamento_entidade  NUMBER PRIMARY KEY,
  id_entidade                 NUMBER NOT NULL,
  id_tipo_entidade            NUMBER NOT NULL
);
CREATE INDEX IF NOT EXISTS vorda_ven.ix_relacionamento_entidade
  ON relacionamento_entidade (id_entidade, id_tipo_entidade);

-- The entity view of the host's look-ups.
CREATE VIEW IF NOT EXISTS vorda_ven.v_entidade AS
  SELECT id_entidade, codigo_entidade, aprovada, tipo_entidade, cpf_cnpj, rg_inscricao,
         nome, nome_fantasia, data_nascimento, cep, endereco, numero, bairro, id_cidade,
         telefone, email, ativa
    FROM entidade;
