-- Schema VORDA_FIN: cities and postal codes.

CREATE TABLE IF NOT EXISTS vorda_fin.cidade (
  id_cidade              NUMBER PRIMARY KEY,
  codigo                 NUMBER,
  descricao              VARCHAR2(60) NOT NULL,
  uf                     VARCHAR2(2) NOT NULL,
  codigo_municipio_ibge  NUMBER(7),
  latitude               NUMBER(12,8),
  longitude              NUMBER(12,8)
);
CREATE INDEX IF NOT EXISTS vorda_fin.ix_cidade_uf_descricao ON cidade (uf, descricao);

-- CEP is stored with its dash: five digits, "-", three digits.
CREATE TABLE IF NOT EXISTS vorda_fin.cep (
  cep            VARCHAR2(9) PRIMARY KEY,
  logradouro     VARCHAR2(100),
  codigo_cidade  NUMBER,
  bairro         VARCHAR2(60)
);
