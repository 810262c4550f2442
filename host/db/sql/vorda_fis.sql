-- Schema VORDA_FIS: companies and the accounting inconsistencies of a failed online
-- accounting.

CREATE TABLE IF NOT EXISTS vorda_fis.empresa (
  codigo_empresa      NUMBER(6) PRIMARY KEY,
  razao_social        VARCHAR2(100) NOT NULL,
  nome_fantasia       VARCHAR2(100),
  cgc                 VARCHAR2(20),
  inscricao_estadual  VARCHAR2(20),
  endereco            VARCHAR2(100),
  numero              VARCHAR2(10),
  bairro              VARCHAR2(60),
  cep                 VARCHAR2(9),
  id_cidade           NUMBER,
  uf                  VARCHAR2(2),
  telefone            VARCHAR2(30),
  logotipo            BLOB,
  sif                 VARCHAR2(10)
);

-- Inconsistencies belong to the connection whose accounting failed: the module lists
-- and deletes them without any session filter. PENDENTE marks rows gathered by a
-- failed accounting and not yet recorded by grava_inconsistencia.
CREATE TABLE IF NOT EXISTS vorda_fis.inconsistencia_contab_linhas (
  id_linha        INTEGER PRIMARY KEY,
  id_conexao      INTEGER NOT NULL,
  pendente        NUMBER(1) NOT NULL DEFAULT 0,
  codigo_empresa  NUMBER(6),
  data            DATE,
  chave           VARCHAR2(100),
  especie         VARCHAR2(20),
  documento       VARCHAR2(60),
  descricao_erro  VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS vorda_fis.ix_inconsistencia_contab_conexao
  ON inconsistencia_contab_linhas (id_conexao);

CREATE VIEW IF NOT EXISTS vorda_fis.inconsistencia_contabilizacao AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM inconsistencia_contab_linhas
   WHERE id_conexao = hostdb_conexao()
     AND pendente = 0;

CREATE TRIGGER IF NOT EXISTS vorda_fis.inconsistencia_contabilizacao_insere
INSTEAD OF INSERT ON inconsistencia_contabilizacao
BEGIN
  INSERT INTO inconsistencia_contab_linhas
         (id_conexao, pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (hostdb_conexao(), 0, NEW.codigo_empresa, NEW.data, NEW.chave, NEW.especie,
          NEW.documento, NEW.descricao_erro);
END;

CREATE TRIGGER IF NOT EXISTS vorda_fis.inconsistencia_contabilizacao_altera
INSTEAD OF UPDATE ON inconsistencia_contabilizacao
BEGIN
  UPDATE inconsistencia_contab_linhas
     SET codigo_empresa = NEW.codigo_empresa, data = NEW.data, chave = NEW.chave,
         especie = NEW.especie, documento = NEW.documento, descricao_erro = NEW.descricao_erro
   WHERE id_conexao = hostdb_conexao() AND pendente = 0
     AND codigo_empresa IS OLD.codigo_empresa AND data IS OLD.data AND chave IS OLD.chave
     AND especie IS OLD.especie AND documento IS OLD.documento
     AND descricao_erro IS OLD.descricao_erro;
END;

CREATE TRIGGER IF NOT EXISTS vorda_fis.inconsistencia_contabilizacao_exclui
INSTEAD OF DELETE ON inconsistencia_contabilizacao
BEGIN
  DELETE FROM inconsistencia_contab_linhas
   WHERE id_conexao = hostdb_conexao() AND pendente = 0
     AND codigo_empresa IS OLD.codigo_empresa AND data IS OLD.data AND chave IS OLD.chave
     AND especie IS OLD.especie AND documento IS OLD.documento
     AND descricao_erro IS OLD.descricao_erro;
END;
