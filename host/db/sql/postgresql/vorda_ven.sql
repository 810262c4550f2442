-- Schema VORDA_VEN: the entity register (people and companies the plant deals with),
-- entity types and the relationships that make an entity a farmer, a customer...

CREATE TABLE IF NOT EXISTS vorda_ven.tipo_entidade (
  id_tipo_entidade      numeric PRIMARY KEY,
  codigo_tipo_entidade  numeric NOT NULL UNIQUE,
  descricao             varchar(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS vorda_ven.entidade (
  id_entidade         numeric PRIMARY KEY,
  codigo_entidade     numeric NOT NULL UNIQUE,
  aprovada            numeric(1) DEFAULT 1,
  tipo_entidade       varchar(1) NOT NULL,      -- 'F' natural person, 'J' company
  cpf_cnpj            varchar(20),
  rg_inscricao        varchar(20),
  nome                varchar(100) NOT NULL,
  nome_fantasia       varchar(100),
  data_nascimento     timestamp,
  cep                 varchar(9),
  endereco            varchar(100),
  numero              varchar(10),
  bairro              varchar(60),
  id_cidade           numeric,
  telefone            varchar(30),
  email               varchar(100),
  ativa               numeric(1) DEFAULT 1 NOT NULL,
  fone                varchar(30)
);
CREATE INDEX IF NOT EXISTS ix_entidade_nome ON vorda_ven.entidade (nome);

CREATE TABLE IF NOT EXISTS vorda_ven.relacionamento_entidade (
  id_relacionamento_entidade  numeric PRIMARY KEY,
  id_entidade                 numeric NOT NULL,
  id_tipo_entidade            numeric NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_relacionamento_entidade
  ON vorda_ven.relacionamento_entidade (id_entidade, id_tipo_entidade);

-- The entity view of the host's look-ups.
CREATE OR REPLACE VIEW vorda_ven.v_entidade AS
  SELECT id_entidade, codigo_entidade, aprovada, tipo_entidade, cpf_cnpj, rg_inscricao,
         nome, nome_fantasia, data_nascimento, cep, endereco, numero, bairro, id_cidade,
         telefone, email, ativa
    FROM vorda_ven.entidade;
