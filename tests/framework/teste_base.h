#pragma once
// The list query and update statements over the test table vorda_pec.teste_base (id, nome, valor),
// shared by the list and detail form tests.
#include "db/query.h"
#include "db/updatesql.h"
#include "framework/C_EntryGrid5.h"

inline void UsaTabelaDeTeste(TF_EntryGrid5& form)
{
    form.MainTable->SQL().SetText("select id, nome, valor\n"
                                  "from vorda_pec.teste_base\n"
                                  "/* Clausula WHERE */\n"
                                  "/* Clausula ORDER BY */\n"
                                  "order by id");
    form.UPD_MainTable->ModifySQL().SetText(
        "UPDATE vorda_pec.teste_base SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
    form.UPD_MainTable->InsertSQL().SetText(
        "INSERT INTO vorda_pec.teste_base (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
    form.UPD_MainTable->DeleteSQL().SetText("DELETE FROM vorda_pec.teste_base WHERE id = :OLD_ID");
}
