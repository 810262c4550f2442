#!/usr/bin/env bash
# The host database scripts for PostgreSQL, loaded with psql onto an empty database of the
# server VORDA_TEST_PG names (a URL ending in /<database>): loaded twice, then every stored
# routine, the session-private rows of two sessions and the demo rows are checked.
# Skips (77) without a server.
# Usage: pg_scripts_test.sh <folder of the scripts>
set -uo pipefail

scripts=${1:?usage: $0 <folder of the PostgreSQL scripts>}
if [ -z "${VORDA_TEST_PG:-}" ] || ! command -v psql >/dev/null; then
  echo "SKIP: VORDA_TEST_PG is not set or psql is missing"
  exit 77
fi
export PGCLIENTENCODING=UTF8

schema_files=(vorda vorda_fis vorda_ven vorda_fin vorda_pec vorda_mat vorda_rh logistica routines)
name="vorda_scripts_$$_$RANDOM"
db="${VORDA_TEST_PG%/*}/$name"
failures=0

psql "$VORDA_TEST_PG" -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE $name" || exit 1
trap 'psql "$VORDA_TEST_PG" -X -q -c "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null' EXIT

load() {
  psql "$db" -X -q -v ON_ERROR_STOP=1 --single-transaction -f "$scripts/$1.sql" >/dev/null 2>"$name.err" || {
    echo "FAIL: loading $1.sql"
    cat "$name.err"
    rm -f "$name.err"
    exit 1
  }
  rm -f "$name.err"
}
# Each -c is one statement of the same session; the last one's rows are compared.
session() { psql "$db" -X -At -F '|' -v ON_ERROR_STOP=1 "$@" 2>&1; }

check() { # check <what> <expected> <psql -c arguments...>
  local what=$1 want=$2 got
  shift 2
  got=$(session "$@" | tail -n 1)
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: expected [$want], got [$got]"
    failures=$((failures + 1))
  fi
}
check_error() { # check_error <what> <fragment of the message> <psql -c arguments...>
  local what=$1 want=$2 got
  shift 2
  got=$(session "$@")
  if [[ "$got" != *"$want"* ]]; then
    echo "FAIL: $what: expected an error with [$want], got [$got]"
    failures=$((failures + 1))
  fi
}

for f in "${schema_files[@]}"; do load "$f"; done
# A database the scripts installed takes them again.
for f in "${schema_files[@]}"; do load "$f"; done

# ---- company of the session -----------------------------------------------------------
get="SELECT vorda.pkg_vorda__get_empresa()"
check "default company" 1 -c "$get"
check "chosen company" 3 -c "CALL vorda.set_nls_parameters()" -c "CALL vorda.pkg_vorda__set_empresa('3.0')" -c "$get"
check "company of another session" 1 -c "$get"
check_error "no company" "código da empresa não informado" -c "CALL vorda.pkg_vorda__set_empresa(NULL)"
check "company kept after a refused choice" 2 \
  -c "CALL vorda.pkg_vorda__set_empresa(2)" -c "DO \$\$BEGIN CALL vorda.pkg_vorda__set_empresa(NULL);
      EXCEPTION WHEN OTHERS THEN NULL; END\$\$" -c "$get"

# ---- record rights --------------------------------------------------------------------
rights="SELECT concat_ws(',', vorda.pkg_vorda__get_no_insert(), vorda.pkg_vorda__get_no_update(),
               vorda.pkg_vorda__get_no_delete())"
as_vorda="SELECT set_config('db.user', 'VORDA', false)"
check "no rights rows" "" -c "$as_vorda" -c "$rights"
session -c "INSERT INTO vorda.hostdb_direito VALUES ('*', 0, 1, 0)" >/dev/null
check "the '*' row" "0,1,0" -c "$as_vorda" -c "$rights"
session -c "INSERT INTO vorda.hostdb_direito VALUES ('vorda', 1, 0, 1)" >/dev/null
check "the user's own row" "1,0,1" -c "$as_vorda" -c "$rights"
check "another user" "0,1,0" -c "SELECT set_config('db.user', 'OPERADOR', false)" -c "$rights"
check "the server's user without a name set" "0,1,0" -c "$rights"
session -c "DELETE FROM vorda.hostdb_direito" >/dev/null

# ---- error texts ----------------------------------------------------------------------
msg() { echo "SELECT vorda.pkg_erro__mensagem_erro('$1')"; }
technical='duplicate key value violates unique constraint "cep_pkey"'
check "unknown message" "$technical" -c "$(msg "$technical")"
session -c "INSERT INTO vorda.hostdb_mensagem_erro VALUES (2, 'violates', 'Restrição violada.'),
  (1, 'UNIQUE constraint', 'Registro já cadastrado.')" >/dev/null
check "first known fragment, any case" "Registro já cadastrado." -c "$(msg "$technical")"
check "second fragment" "Restrição violada." -c "$(msg 'null value violates not-null constraint')"
check "message without a fragment" "Sequence SQ_X não existe!" -c "$(msg 'Sequence SQ_X não existe!')"
check "null message" "" -c "SELECT vorda.pkg_erro__mensagem_erro(NULL)"
session -c "DELETE FROM vorda.hostdb_mensagem_erro" >/dev/null

# ---- tax numbers: input | cnpj | so_numero | formata_cpf | formata_cnpj ----------------
# (0028-00: both check digits from a remainder of 1)
while IFS='|' read -r input valido digits cpf cnpj; do
  check "tax number $input" "$valido|$digits|$cpf|$cnpj" \
    -c "SELECT vorda_mat.cnpj(t), vorda.so_numero(t), vorda.formata_cpf(vorda.so_numero(t)),
               vorda.formata_cnpj(vorda.so_numero(t)) FROM (SELECT '$input'::text AS t) x"
done <<'CASES'
11.222.333/0001-81|S|11222333000181|11222333000181|11.222.333/0001-81
11222333000181|S|11222333000181|11222333000181|11.222.333/0001-81
11.222.333/0001-80|N|11222333000180|11222333000180|11.222.333/0001-80
99.999.999/9999-99|N|99999999999999|99999999999999|99.999.999/9999-99
123.456.789-09|N|12345678909|123.456.789-09|00.012.345/6789-09
4567890-12|N|456789012|004.567.890-12|00.000.456/7890-12
11.222.333/0001-81x|N|11222333000181|11222333000181|11.222.333/0001-81
123456789012345|N|123456789012345|123456789012345|123456789012345
11.222.333/0028-00|S|11222333002800|11222333002800|11.222.333/0028-00
ISENTO|N|||
CASES
check "null tax number" "N|" -c "SELECT vorda_mat.cnpj(NULL), vorda.so_numero(NULL)"
check "numbers as tax numbers" "S|12|125|000.045.678-90" \
  -c "SELECT vorda_mat.cnpj(11222333000181), vorda.so_numero(12.0), vorda.so_numero(12.50), vorda.formata_cpf(4567890)"

# ---- distances ------------------------------------------------------------------------
session -c "INSERT INTO vorda_pec.propriedade_rural_distancia VALUES (1, 10, 1, 45, 32.5), (2, 10, 2, 220, 0)" >/dev/null
dist() { echo "vorda_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural($1)"; }
check "distances to the session's company" "45|32.5" \
  -c "SELECT $(dist "'10', vorda.pkg_vorda__get_empresa(), 'A'")::float8, $(dist "10, vorda.pkg_vorda__get_empresa(), 't'")::float8"
check "no distance recorded for the company" "0" \
  -c "CALL vorda.pkg_vorda__set_empresa(3)" -c "SELECT $(dist "10, vorda.pkg_vorda__get_empresa(), ' a '")::float8"
check "null property" "" -c "SELECT $(dist "NULL, 1, 'A'")"
check_error "kind of distance" "tipo de distância inválido 'X'" -c "SELECT $(dist "10, 1, 'x'")"
check_error "no kind of distance" "tipo de distância inválido ''" -c "SELECT $(dist "10, 1, NULL")"
check_error "kind of distance with a null property" "tipo de distância inválido 'AT'" -c "SELECT $(dist "NULL, 1, 'at'")"
check "kind read from each row" "77.5" \
  -c "SELECT sum($(dist "p, 1, k"))::float8 FROM (VALUES (10, 'A'), (10, 't'), (NULL, 'A')) v(p, k)"
check "distances of every row of a query" "45|220" \
  -c "SELECT string_agg($(dist "id_propriedade_rural, codigo_empresa, 'A'")::float8::text, '|' ORDER BY codigo_empresa)
      FROM vorda_pec.propriedade_rural_distancia"
check_error "kind of distance read from a row" "tipo de distância inválido 'B'" \
  -c "SELECT $(dist "p, 1, k") FROM (VALUES (10, 'A'), (10, 'b')) v(p, k)"
session -c "DELETE FROM vorda_pec.propriedade_rural_distancia" >/dev/null

# ---- integration log ------------------------------------------------------------------
log() { echo "CALL vorda_mat.pkg_integracao_log__inserir_log($1, 'PEC - 123', 'PEC 123', '$2', '{\"a\":1}',
  repeat('r', 5000), '', 0, 0)"; }
check "log rows" "1|1|PEC - 123|Executada|5000||2024-06-01 10:30:15|VORDA;2|1|PEC - 123|Falha na Execução|5000||2024-06-01 10:30:15|VORDA" \
  -c "SELECT set_config('db.sysdate', '2024-06-01 10:30:15', false), set_config('db.user', 'VORDA', false)" \
  -c "$(log 1 Executada)" -c "$(log "'1'" "Falha na Execução")" \
  -c "SELECT string_agg(concat_ws('|', id_integracao_log, id_integracao_recurso, identificador, situacao,
        length(json_retorno), coalesce(mensagem_retorno, ''), data, usuario), ';' ORDER BY id_integracao_log)
        FROM vorda_mat.integracao_log"
check "log stamped with the server's clock and user" "t|POSTGRES" -c "$(log 1 Executada)" \
  -c "SELECT data > localtimestamp - interval '1 minute', usuario FROM vorda_mat.integracao_log
       WHERE id_integracao_log = 3"
check_error "log with too few arguments" "does not exist" \
  -c "CALL vorda_mat.pkg_integracao_log__inserir_log(1, 'x')"
session -c "DELETE FROM vorda_mat.integracao_log" >/dev/null

# ---- rows private to a session ---------------------------------------------------------
# Session A writes session rows and pending inconsistencies; session B, opened meanwhile,
# sees none of them, writes its own and clears its own; A still has all of its rows.
b_session="psql '$db' -X -q -At -c 'SELECT count(*) FROM vorda.vorda_session'
  -c 'SELECT count(*) FROM vorda_fis.inconsistencia_contab_linhas WHERE id_conexao = vorda.hostdb_conexao()'
  -c 'DELETE FROM vorda.vorda_session' -c \"INSERT INTO vorda.vorda_session VALUES ('B', 1, 'b')\"
  -c 'CALL vorda_fis.pkg_inconsistencia_contabil__grava_inconsistencia()'
  -c 'CALL vorda_fis.pkg_inconsistencia_contabil__zera_inconsistencia()'
  -c 'DELETE FROM vorda_fis.inconsistencia_contabilizacao'"
want="0
0
OUTRO=y,*BDE*LANGUAGE=2,*BDE*DEFAULT COMPANY=3
0
2024-05-01 00:00:00|NF 9|15;2024-05-02 00:00:00|NF 10|300
OUTRO=y
2
0
1"
got=$(psql "$db" -X -q -At -F '|' -v ON_ERROR_STOP=1 2>&1 <<SQL
INSERT INTO vorda.vorda_session (name, n_value, c_value)
  VALUES ('*BDE*LANGUAGE', 1, '2'), ('*BDE*DEFAULT COMPANY', 2, '3'), ('OUTRO', 0, 'x');
UPDATE vorda.vorda_session SET c_value = 'y' WHERE name = 'OUTRO';
INSERT INTO vorda_fis.inconsistencia_contab_linhas
       (id_conexao, pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)
VALUES (vorda.hostdb_conexao(), 1, 1, '2024-05-02', 'NF 10', 'NFE', '10', repeat('x', 300)),
       (vorda.hostdb_conexao(), 1, 1, '2024-05-01', 'NF 9', 'NFE', '9', 'Conta sem plano');
\! $(echo $b_session)
SELECT string_agg(name || '=' || c_value, ',' ORDER BY n_value) FROM vorda.vorda_session;
SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao;
CALL vorda_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT string_agg(concat_ws('|', data, chave, length(descricao_erro)), ';' ORDER BY data, especie)
  FROM vorda_fis.inconsistencia_contabilizacao;
DELETE FROM vorda.vorda_session WHERE name LIKE '*BDE*%';
SELECT string_agg(name || '=' || c_value, ',' ORDER BY n_value) FROM vorda.vorda_session;
SELECT count(*) FROM vorda.vorda_session_linhas;
CALL vorda_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
DELETE FROM vorda_fis.inconsistencia_contabilizacao;
SELECT count(*) FROM vorda_fis.inconsistencia_contab_linhas;
SELECT count(DISTINCT id_conexao) FROM vorda.vorda_session_linhas WHERE name = 'OUTRO';
SQL
)
if [ "$got" != "$want" ]; then
  echo "FAIL: rows private to a session: expected"
  echo "$want"
  echo "got"
  echo "$got"
  failures=$((failures + 1))
fi

# ---- demo data ------------------------------------------------------------------------
load demo
# The register's list: farmer, property, city, km to the default company, newest blocking.
check "the register's list" "JOÃO DA SILVA PEREIRA:1:REDENÇÃO:77:-,JOÃO DA SILVA PEREIRA:2:XINGUARA:95:B,\
JOÃO DA SILVA PEREIRA:3:REDENÇÃO:16.5:-,AGROPECUÁRIA SANTA FÉ LTDA:4:SANTANA DO ARAGUAIA:210:D,\
AGROPECUÁRIA SANTA FÉ LTDA:5:CONCEIÇÃO DO ARAGUAIA:135:-,MARIA APARECIDA SOUZA:6:XINGUARA:85:B" \
  -c "SELECT string_agg(concat_ws(':', e.nome, p.id_propriedade_rural, cid.descricao,
        trim_scale($(dist "p.id_propriedade_rural, vorda.pkg_vorda__get_empresa(), 'A'") +
                   $(dist "p.id_propriedade_rural, vorda.pkg_vorda__get_empresa(), 'T'")),
        COALESCE((SELECT h.tipo FROM vorda_pec.historico_bloqueio_propriedade h
          WHERE h.id_propriedade_rural = p.id_propriedade_rural
          ORDER BY h.data DESC, h.sequencial_historico_bloqueio DESC LIMIT 1), '-')), ',' ORDER BY p.id_propriedade_rural)
      FROM vorda_pec.propriedade_rural p
      LEFT JOIN vorda_fin.cep cep ON cep.cep = p.cep
      LEFT JOIN vorda_fin.cidade cid ON cid.id_cidade = cep.codigo_cidade
      JOIN vorda_ven.entidade e ON e.id_entidade = p.id_entidade"
check "demo rows per table" "3,7,9,6,4,6,10,4,6,5,3,20,3,3,4,2,10" \
  -c "SELECT concat_ws(',', (SELECT count(*) FROM vorda_fis.empresa), (SELECT count(*) FROM vorda_fin.cidade),
        (SELECT count(*) FROM vorda_fin.cep), (SELECT count(*) FROM vorda_ven.entidade),
        (SELECT count(*) FROM vorda_pec.pecuarista), (SELECT count(*) FROM vorda_pec.propriedade_rural),
        (SELECT count(*) FROM vorda_pec.propriedade_rural_distancia),
        (SELECT count(*) FROM vorda_pec.historico_bloqueio_propriedade),
        (SELECT count(*) FROM vorda_pec.propriedade_rural_documentos),
        (SELECT count(*) FROM vorda_pec.ordem_compra_monitoramento),
        (SELECT count(*) FROM vorda_pec.parametro_ordem_compra_gado),
        (SELECT count(*) FROM vorda_mat.integracao_recurso), (SELECT count(*) FROM vorda_rh.funcionario),
        (SELECT count(*) FROM vorda_ven.pedido), (SELECT count(*) FROM vorda_mat.nota_saida),
        (SELECT count(*) FROM vorda_pcp.lote_entrada), (SELECT count(*) FROM vorda.hostdb_mensagem_erro))"
check "company logo, texts with a line break, entity types" "822|424d3603|32|4" \
  -c "SELECT length(logotipo), substr(encode(logotipo, 'hex'), 1, 8),
             (SELECT position(chr(13) || chr(10) IN parecer) FROM vorda_pec.ordem_compra_monitoramento
               WHERE id_ordem_compra_monitoramento = 3),
             (SELECT count(*) FROM vorda_ven.relacionamento_entidade r
                JOIN vorda_ven.tipo_entidade t ON t.id_tipo_entidade = r.id_tipo_entidade
               WHERE t.codigo_tipo_entidade = 5)
        FROM vorda_fis.empresa WHERE codigo_empresa = 1"
# The integration log's sequence had gone past the demo's keys: it never goes back.
check "sequences go on after the keys" "7|5|6|7|6|8|4" \
  -c "SELECT concat_ws('|', nextval('vorda_pec.sq_propriedade_rural'),
        nextval('vorda_pec.sq_hist_bloqueio_propriedade'), nextval('vorda_pec.sq_propriedade_rural_distancia') - 5,
        nextval('vorda_pec.sq_propriedade_rural_doctos'), nextval('vorda_pec.sq_ordem_compra_monitoramento'),
        nextval('vorda_fin.sq_cidade'), nextval('vorda_mat.sq_integracao_log'))"
check "a database user's message for the server's fault" \
  "Registro já cadastrado. Verifique os dados informados." \
  -c "SELECT vorda.pkg_erro__mensagem_erro('ERROR:  duplicate key value violates unique constraint \"cep_pkey\"')"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
