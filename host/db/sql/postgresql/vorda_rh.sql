-- Schema VORDA_RH: employees and their permission flags.

CREATE TABLE IF NOT EXISTS vorda_rh.funcionario (
  id_funcionario                numeric PRIMARY KEY,
  nome                          varchar(100) NOT NULL,
  username                      varchar(60) UNIQUE,
  permite_bloquear_propriedade  numeric(1) DEFAULT 0,
  codigo_funcionario            numeric UNIQUE,
  id_entidade                   numeric
);
