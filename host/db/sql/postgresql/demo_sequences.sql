-- The server's end of the demo data (appended to its copy of ../demo.sql): sequences go on after
-- the demo's keys, and a value once given is never given again. SQLite's sequences live apart
-- from its tables; the host moves them itself after loading the demo.
SELECT setval(v.s::regclass, v.m::bigint)
  FROM (VALUES
    ('vorda_pec.sq_propriedade_rural', (SELECT MAX(id_propriedade_rural) FROM vorda_pec.propriedade_rural)),
    ('vorda_pec.sq_hist_bloqueio_propriedade',
     (SELECT MAX(sequencial_historico_bloqueio) FROM vorda_pec.historico_bloqueio_propriedade)),
    ('vorda_pec.sq_propriedade_rural_distancia',
     (SELECT MAX(id_propriedade_rural_distancia) FROM vorda_pec.propriedade_rural_distancia)),
    ('vorda_pec.sq_propriedade_rural_doctos',
     (SELECT MAX(id_propriedade_rural_doctos) FROM vorda_pec.propriedade_rural_documentos)),
    ('vorda_pec.sq_ordem_compra_monitoramento',
     (SELECT MAX(id_ordem_compra_monitoramento) FROM vorda_pec.ordem_compra_monitoramento)),
    ('vorda_fin.sq_cidade', (SELECT MAX(id_cidade) FROM vorda_fin.cidade)),
    ('vorda_mat.sq_integracao_log', (SELECT MAX(id_integracao_log) FROM vorda_mat.integracao_log))
  ) AS v(s, m)
  LEFT JOIN pg_sequences q ON q.schemaname || '.' || q.sequencename = v.s
 WHERE v.m > COALESCE(q.last_value, 0);
