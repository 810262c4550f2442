-- Schema VORDA_FIN: cities and postal codes.

CREATE TABLE IF NOT EXISTS vorda_fin.cidade (
  id_cidade              numeric PRIMARY KEY,
  codigo                 numeric,
  descricao              varchar(60) NOT NULL,
  uf                     varchar(2) NOT NULL,
  codigo_municipio_ibge  numeric(7),
  latitude               numeric(12,8),
  longitude              numeric(12,8)
);
CREATE INDEX IF NOT EXISTS ix_cidade_uf_descricao ON vorda_fin.cidade (uf, descricao);

-- CEP is stored with its dash: five digits, "-", three digits.
CREATE TABLE IF NOT EXISTS vorda_fin.cep (
  cep            varchar(9) PRIMARY KEY,
  logradouro     varchar(100),
  codigo_cidade  numeric,
  bairro         varchar(60)
);

-- Keys of new cities.
CREATE SEQUENCE IF NOT EXISTS vorda_fin.sq_cidade;
