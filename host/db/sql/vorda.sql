-- Schema VORDA: session parameters, core configuration, scratch id lists and the
-- stand-in's own settings (current company default, record rights, error texts).

-- Session rows belong to the connection that wrote them: the host writes them and the
-- module reads and deletes them without any session filter, so the visible table is a
-- view over the rows of the calling connection only.
CREATE TABLE IF NOT EXISTS vorda.vorda_session_linhas (
  id_linha     INTEGER PRIMARY KEY,
  id_conexao   INTEGER NOT NULL,
  name         VARCHAR2(100),
  n_value      NUMBER,
  c_value      VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS vorda.ix_vorda_session_linhas_conexao
  ON vorda_session_linhas (id_conexao);

CREATE VIEW IF NOT EXISTS vorda.vorda_session AS
  SELECT name, n_value, c_value
    FROM vorda_session_linhas
   WHERE id_conexao = hostdb_conexao();

CREATE TRIGGER IF NOT EXISTS vorda.vorda_session_insere
INSTEAD OF INSERT ON vorda_session
BEGIN
  INSERT INTO vorda_session_linhas (id_conexao, name, n_value, c_value)
  VALUES (hostdb_conexao(), NEW.name, NEW.n_value, NEW.c_value);
END;

-- A view row has no key of its own: rows with equal values are one to the caller.
CREATE TRIGGER IF NOT EXISTS vorda.vorda_session_altera
INSTEAD OF UPDATE ON vorda_session
BEGIN
  UPDATE vorda_session_linhas
     SET name = NEW.name, n_value = NEW.n_value, c_value = NEW.c_value
   WHERE id_conexao = hostdb_conexao()
     AND name IS OLD.name AND n_value IS OLD.n_value AND c_value IS OLD.c_value;
END;

CREATE TRIGGER IF NOT EXISTS vorda.vorda_session_exclui
INSTEAD OF DELETE ON vorda_session
BEGIN
  DELETE FROM vorda_session_linhas
   WHERE id_conexao = hostdb_conexao()
     AND name IS OLD.name AND n_value IS OLD.n_value AND c_value IS OLD.c_value;
END;

-- Core configuration: one row.
CREATE TABLE IF NOT EXISTS vorda.config_vorda (
  codigo_pais_empresa         NUMBER(4),
  utiliza_webservice_cep      NUMBER(1),
  nomenclatura_insc_produtor  VARCHAR2(40),
  mascara_cnpj                VARCHAR2(40),
  validar_cnpj_cpf            NUMBER(1)
);

-- Scratch lists of ids under a numeric key, filled by other programs of the host.
CREATE TABLE IF NOT EXISTS vorda.clausula_in (
  chave   NUMBER NOT NULL,
  numero  NUMBER NOT NULL
);
CREATE INDEX IF NOT EXISTS vorda.ix_clausula_in_chave ON clausula_in (chave);

-- Stand-in settings read by the stored routines. EMPRESA_PADRAO: the company a
-- connection starts with until SET_EMPRESA picks another.
CREATE TABLE IF NOT EXISTS vorda.hostdb_parametro (
  nome   VARCHAR2(60) PRIMARY KEY,
  valor  VARCHAR2(400)
);

-- Record rights per database user (1 = denied); USUARIO '*' applies to users
-- without a row of their own. No row at all allows everything.
CREATE TABLE IF NOT EXISTS vorda.hostdb_direito (
  usuario    VARCHAR2(60) PRIMARY KEY,
  no_insert  NUMBER(1),
  no_update  NUMBER(1),
  no_delete  NUMBER(1)
);

-- Texts shown to the user for technical messages: the first fragment (by ORDEM)
-- found in a message gives its text; an unknown message is shown as it is.
CREATE TABLE IF NOT EXISTS vorda.hostdb_mensagem_erro (
  ordem      NUMBER NOT NULL,
  fragmento  VARCHAR2(400) NOT NULL,
  mensagem   VARCHAR2(4000) NOT NULL
);

INSERT OR IGNORE INTO vorda.hostdb_parametro (nome, valor) VALUES ('EMPRESA_PADRAO', '1');
