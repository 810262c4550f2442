-- The host's stored routines the module calls. A routine of a package is named
-- <schema>.<package>__<routine>. Numbers are numeric, texts text; an argument bound
-- without a type (unknown) takes the routine's type.

-- ---- session values ------------------------------------------------------------------

-- The session's user as the client reports it (db.user), else the server's one.
CREATE OR REPLACE FUNCTION vorda.hostdb_usuario() RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(current_setting('db.user', true), ''), upper(session_user::text))
$$;

-- The client's clock when it keeps one (db.sysdate), else the server's local time.
CREATE OR REPLACE FUNCTION vorda.hostdb_agora() RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(current_setting('db.sysdate', true), '')::timestamp, localtimestamp(0))
$$;

-- A whole number without decimals, others without trailing zeros.
CREATE OR REPLACE FUNCTION vorda.hostdb_numero(p_valor numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(p_valor)
$$;

-- Text of a number as the database's implicit conversion gives it: whole numbers
-- without decimals.
CREATE OR REPLACE FUNCTION vorda.hostdb_texto(p_valor numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(p_valor)::text
$$;

-- ---- VORDA.PKG_VORDA -----------------------------------------------------------------

-- Company selection of the session.
CREATE OR REPLACE PROCEDURE vorda.pkg_vorda__set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_codigo_empresa IS NULL THEN
    RAISE EXCEPTION 'SET_EMPRESA: código da empresa não informado';
  END IF;
  PERFORM set_config('hostdb.empresa', vorda.hostdb_texto(p_codigo_empresa), false);
END;
$$;

-- The session's company; until the session picks one, the stand-in's default company.
CREATE OR REPLACE FUNCTION vorda.pkg_vorda__get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_empresa text := NULLIF(current_setting('hostdb.empresa', true), '');
BEGIN
  IF v_empresa IS NULL THEN
    SELECT valor INTO v_empresa FROM vorda.hostdb_parametro WHERE nome = 'EMPRESA_PADRAO';
  END IF;
  RETURN vorda.hostdb_numero(v_empresa::numeric);
END;
$$;

-- Record rights of the session's user: its own row, else the '*' row, else allowed (null).
CREATE OR REPLACE FUNCTION vorda.pkg_vorda__get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT no_insert FROM vorda.hostdb_direito
   WHERE upper(usuario) = upper(vorda.hostdb_usuario()) OR usuario = '*'
   ORDER BY usuario = '*' LIMIT 1
$$;

CREATE OR REPLACE FUNCTION vorda.pkg_vorda__get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT no_update FROM vorda.hostdb_direito
   WHERE upper(usuario) = upper(vorda.hostdb_usuario()) OR usuario = '*'
   ORDER BY usuario = '*' LIMIT 1
$$;

CREATE OR REPLACE FUNCTION vorda.pkg_vorda__get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT no_delete FROM vorda.hostdb_direito
   WHERE upper(usuario) = upper(vorda.hostdb_usuario()) OR usuario = '*'
   ORDER BY usuario = '*' LIMIT 1
$$;

-- ---- VORDA ---------------------------------------------------------------------------

-- The server keeps its own national-language settings.
CREATE OR REPLACE PROCEDURE vorda.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  NULL;
END;
$$;

-- The digits of a text, in order; null when it holds none.
CREATE OR REPLACE FUNCTION vorda.so_numero(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;
CREATE OR REPLACE FUNCTION vorda.so_numero(p_numero numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT vorda.so_numero(vorda.hostdb_texto(p_numero))
$$;

-- The digits masked as 000.000.000-00 with zeros added on the left; null without digits;
-- more digits than the mask holds come back unmasked rather than cut.
CREATE OR REPLACE FUNCTION vorda.formata_cpf(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(d) > 11 THEN d
              ELSE regexp_replace(lpad(d, 11, '0'), '^(\d{3})(\d{3})(\d{3})(\d{2})$', '\1.\2.\3-\4') END
    FROM (SELECT vorda.so_numero(p_texto) AS d) x
$$;
CREATE OR REPLACE FUNCTION vorda.formata_cpf(p_numero numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT vorda.formata_cpf(vorda.hostdb_texto(p_numero))
$$;

-- The same as 00.000.000/0000-00.
CREATE OR REPLACE FUNCTION vorda.formata_cnpj(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(d) > 14 THEN d
              ELSE regexp_replace(lpad(d, 14, '0'), '^(\d{2})(\d{3})(\d{3})(\d{4})(\d{2})$', '\1.\2.\3/\4-\5') END
    FROM (SELECT vorda.so_numero(p_texto) AS d) x
$$;
CREATE OR REPLACE FUNCTION vorda.formata_cnpj(p_numero numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT vorda.formata_cnpj(vorda.hostdb_texto(p_numero))
$$;

-- ---- VORDA.PKG_ERRO ------------------------------------------------------------------

-- The user's text for a technical message: that of the first known fragment it contains
-- (ignoring case), else the message itself.
CREATE OR REPLACE FUNCTION vorda.pkg_erro__mensagem_erro(p_mensagem text) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(
    (SELECT mensagem FROM vorda.hostdb_mensagem_erro
      WHERE length(fragmento) > 0 AND position(upper(fragmento) IN upper(p_mensagem)) > 0
      ORDER BY ordem LIMIT 1),
    p_mensagem)
$$;

-- ---- VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL -------------------------------------------

-- The pending inconsistencies of this session become recorded.
CREATE OR REPLACE PROCEDURE vorda_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE vorda_fis.inconsistencia_contab_linhas SET pendente = 0
   WHERE id_conexao = vorda.hostdb_conexao() AND pendente = 1;
END;
$$;

-- All inconsistencies of this session, pending or recorded, go away.
CREATE OR REPLACE PROCEDURE vorda_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM vorda_fis.inconsistencia_contab_linhas WHERE id_conexao = vorda.hostdb_conexao();
END;
$$;

-- ---- VORDA_MAT -----------------------------------------------------------------------

-- 'S' for a valid CNPJ: exactly 14 digits, optionally with the usual punctuation (points,
-- slash, dash, blanks), not all digits equal, both mod-11 check digits right; else 'N'.
CREATE OR REPLACE FUNCTION vorda_mat.cnpj(p_cnpj text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d text;
  v_soma integer;
  v_resto integer;
  v_digito integer;
  v_pesos integer[];
BEGIN
  IF p_cnpj IS NULL OR p_cnpj !~ '^[0-9./ -]*$' THEN
    RETURN 'N';
  END IF;
  d := regexp_replace(p_cnpj, '[^0-9]', '', 'g');
  IF length(d) <> 14 OR d = repeat(left(d, 1), 14) THEN
    RETURN 'N';
  END IF;
  FOR n IN 12..13 LOOP
    v_pesos := CASE n WHEN 12 THEN ARRAY[5,4,3,2,9,8,7,6,5,4,3,2]
                      ELSE ARRAY[6,5,4,3,2,9,8,7,6,5,4,3,2] END;
    v_soma := 0;
    FOR i IN 1..n LOOP
      v_soma := v_soma + substr(d, i, 1)::integer * v_pesos[i];
    END LOOP;
    v_resto := v_soma % 11;
    v_digito := CASE WHEN v_resto < 2 THEN 0 ELSE 11 - v_resto END;
    IF substr(d, n + 1, 1)::integer <> v_digito THEN
      RETURN 'N';
    END IF;
  END LOOP;
  RETURN 'S';
END;
$$;
CREATE OR REPLACE FUNCTION vorda_mat.cnpj(p_cnpj numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT vorda_mat.cnpj(vorda.hostdb_texto(p_cnpj))
$$;

-- ---- VORDA_MAT.PKG_INTEGRACAO_LOG ----------------------------------------------------

-- One row of the integration log, stamped with the session's clock and user. An empty
-- text is stored as null, as the host's database does.
CREATE OR REPLACE PROCEDURE vorda_mat.pkg_integracao_log__inserir_log(
  p_id_integracao_recurso numeric,
  p_identificador text,
  p_chave text,
  p_situacao text,
  p_jsonenvio text,
  p_jsonretorno text,
  p_mensagemretorno text,
  p_resolve_pendencia numeric,
  p_id_velmarixapi_contingencia numeric)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO vorda_mat.integracao_log
         (id_integracao_log, id_integracao_recurso, identificador, chave, situacao,
          json_envio, json_retorno, mensagem_retorno, resolve_pendencia,
          id_velmarixapi_contingencia, data, usuario)
  VALUES (nextval('vorda_mat.sq_integracao_log'), p_id_integracao_recurso, NULLIF(p_identificador, ''),
          NULLIF(p_chave, ''), NULLIF(p_situacao, ''), NULLIF(p_jsonenvio, ''), NULLIF(p_jsonretorno, ''),
          NULLIF(p_mensagemretorno, ''), p_resolve_pendencia, p_id_velmarixapi_contingencia,
          vorda.hostdb_agora(), vorda.hostdb_usuario());
END;
$$;

-- ---- VORDA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC -----------------------------------------

-- The register's list calls the routine twice for every row. It is a single expression, which
-- the planner writes into the calling query: the kind, a constant there, is settled when the
-- query is planned, and each row runs one small statement instead of a PL/pgSQL call.

-- The kind of distance as the routine reads it: upper case, blanks around it ignored.
CREATE OR REPLACE FUNCTION vorda_pec.hostdb_tipo_distancia(p_tipo text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN length(p_tipo) = 1 THEN upper(p_tipo)
              ELSE upper(btrim(COALESCE(p_tipo, ''), E' \t\r\n')) END
$$;

-- Raises the error of a kind other than 'A' and 'T'. Stable, so that the planner leaves it to
-- the rows that reach it.
CREATE OR REPLACE FUNCTION vorda_pec.hostdb_tipo_distancia_invalido(p_tipo text) RETURNS boolean
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION 'DISTANCIA_PROPRIEDADE_RURAL: tipo de distância inválido ''%'' (A asfalto, T terra)', p_tipo;
END;
$$;

-- Kilometres of asphalt (p_asfalto) or dirt road between a property and a company; 0 when no
-- distance is recorded for that company, null when the property or company is null.
CREATE OR REPLACE FUNCTION vorda_pec.hostdb_distancia(
  p_id_propriedade_rural numeric, p_codigo_empresa numeric, p_asfalto boolean) RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_id_propriedade_rural IS NOT NULL AND p_codigo_empresa IS NOT NULL
              THEN COALESCE(SUM(CASE WHEN p_asfalto THEN distancia_asfalto ELSE distancia_terra END), 0) END
    FROM vorda_pec.propriedade_rural_distancia
   WHERE id_propriedade_rural = p_id_propriedade_rural AND codigo_empresa = p_codigo_empresa
$$;

-- Kilometres of asphalt ('A') or dirt road ('T') between a property and a company. The kind is
-- checked before anything else, also for a null property or company.
CREATE OR REPLACE FUNCTION vorda_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(
  p_id_propriedade_rural numeric, p_codigo_empresa numeric, p_tipo text) RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT vorda_pec.hostdb_distancia(p_id_propriedade_rural, p_codigo_empresa,
           CASE vorda_pec.hostdb_tipo_distancia(p_tipo)
             WHEN 'A' THEN true
             WHEN 'T' THEN false
             ELSE vorda_pec.hostdb_tipo_distancia_invalido(vorda_pec.hostdb_tipo_distancia(p_tipo))
           END)
$$;
