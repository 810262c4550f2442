-- Schema VORDA_RH: employees and their permission flags.

CREATE TABLE IF NOT EXISTS vorda_rh.funcionario (
  id_funcionario                NUMBER PRIMARY KEY,
  nome                          VARCHAR2(100) NOT NULL,
  username                      VARCHAR2(60) UNIQUE,
  permite_bloquear_propriedade  NUMBER(1) DEFAULT 0,
  codigo_funcionario            NUMBER UNIQUE,
  id_entidade                   NUMBER
);
