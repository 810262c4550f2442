// Cached updates through update objects, and the save protocol of the record forms:
// transaction, post, apply, commit; on failure rollback and back to editing.
#include "fixture.h"

#include "rtl/errors.h"

namespace {

// Fixture for update-object tests on one small table. Each test starts with `main` open on two
// rows, posting into a cache that `upd` turns into SQL when ApplyUpdates runs. `grava` drives the
// whole save, while `descricaoNoBanco` and `count` ask the connection directly, so a test can tell
// what reached the table from what is still only in the cache.
class UpdatesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Both rows go in before the trigger exists; created earlier, it would refuse BETA, whose
        // bairro is NULL. It guards inserts only, so updates of that row still pass.
        conn->execScript(R"(
            CREATE TABLE vorda_pec.propriedade_rural (
              id_propriedade_rural NUMBER PRIMARY KEY, id_entidade NUMBER, descricao VARCHAR2(60) NOT NULL,
              bairro VARCHAR2(40));
            INSERT INTO vorda_pec.propriedade_rural VALUES (1, 10, 'ALFA', 'CENTRO');
            INSERT INTO vorda_pec.propriedade_rural VALUES (2, 10, 'BETA', NULL);
            -- The host refuses a property without district.
            CREATE TRIGGER vorda_pec.propriedade_exige_bairro BEFORE INSERT ON propriedade_rural
            WHEN NEW.bairro IS NULL BEGIN SELECT RAISE(ABORT, 'ORA-20010: bairro obrigatorio'); END;
        )");
        // Ids 1 and 2 are taken by the rows above, so the first NEXTVAL has to give 3.
        conn->createSequence("VORDA_PEC.SQ_PROPRIEDADE_RURAL", 3);
        // The :OLD_ parameter carries the key as it was before the edit, and the key is not in the
        // SET list, so changing it in the dataset never changes it in the table.
        upd.ModifySQL().SetText("update vorda_pec.propriedade_rural\n   set descricao = :descricao, bairro = :bairro\n "
                                "where id_propriedade_rural = :OLD_id_propriedade_rural");
        // The quoted parameter must match the quoted, mixed-case alias in the select below; the
        // other names match the plain columns.
        upd.InsertSQL().SetText(
            "insert into vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, bairro)\n"
            "values (:id_propriedade_rural, :\"Entidade\", :descricao, :bairro)");
        upd.DeleteSQL().SetText(
            "delete from vorda_pec.propriedade_rural where id_propriedade_rural = :OLD_ID_PROPRIEDADE_RURAL");
        main = query("select p.id_propriedade_rural, p.id_entidade \"Entidade\", p.descricao, p.bairro\n"
                     "  from vorda_pec.propriedade_rural p\n order by p.id_propriedade_rural");
        main->setCachedUpdates(true);
        main->setUpdateObject(&upd);
        // The key is drawn when the record is inserted, not when it is saved, so a save that fails
        // and is repeated uses the same number.
        main->AfterInsert = [this](db::Query& q) {
            db::Query seq("Data_Base");
            seq.SQL().Add("SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL");
            seq.Open();
            q.FieldByName("ID_PROPRIEDADE_RURAL").setAsFloat(seq.FieldByName("SEQUENCIAL").AsFloat());
            q.FieldByName("Entidade").setAsFloat(10);
        };
        // Opening leaves the cursor on row 1, ALFA; the tests call Edit straight away and rely on
        // that.
        main->Open();
    }

    // The record forms' save: transaction, post, apply, commit; on error rollback,
    // back to edit state, and the error goes on.
    void grava()
    {
        // A transaction that is already open is joined, and is then committed or rolled back here
        // as well.
        if (!database->InTransaction()) database->StartTransaction();
        try {
            main->Post();
            main->ApplyUpdates();
            if (database->InTransaction()) database->Commit();
        } catch (...) {
            if (database->InTransaction()) database->Rollback();
            // Post may already have moved the record into the cache, so it has to be reopened for
            // the user to correct it. The cache is not cleared on this path, which lets the next
            // call send everything again.
            main->Edit();
            throw;
        }
        // Reached only once the database has committed. Emptying the cache any earlier would leave
        // a failed save with nothing to retry.
        main->CommitUpdates();
    }

    std::string descricaoNoBanco(int id)
    {
        return conn
            ->selectValue("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = ?1",
                          {rtl::Variant(id)})
            .toString();
    }
    int count() { return conn->selectValue("select count(*) from vorda_pec.propriedade_rural").toInt(); }

    // `main` holds the address of `upd`. Members are destroyed in reverse order, so declaring
    // `upd` first keeps it alive for as long as the query.
    db::UpdateSQL upd;
    std::unique_ptr<db::Query> main;
};

// Two changes are pending at once, an update of row 1 and an insert. The refused insert must take
// the update down with it, and the second save must write both.
TEST_F(UpdatesTest, FailingApplyIsRolledBackAndASecondSaveSucceeds)
{
    // First an edit that reaches the cache, then a new record the host refuses.
    main->Edit();
    main->FieldByName("descricao").setAsString("ALFA ALTERADA");
    main->Post();
    main->Append();
    main->FieldByName("descricao").setAsString("NOVA");
    EXPECT_EQ(main->FieldByName("id_propriedade_rural").AsInteger(), 3);
    try {
        grava();
        ADD_FAILURE() << "saved without district";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-20010: bairro obrigatorio");
        EXPECT_NE(e.statement().find("insert into vorda_pec.propriedade_rural"), std::string::npos);
    }
    // Nothing reached the table, no transaction is left open, the record is editable with its values.
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(descricaoNoBanco(1), "ALFA");
    EXPECT_EQ(count(), 2);
    // The state is Edit, not Insert, because the record was already posted; even so, the next save
    // has to run the insert statement for it.
    EXPECT_EQ(main->State(), db::DataSetState::Edit);
    EXPECT_EQ(main->FieldByName("descricao").AsString(), "NOVA");
    EXPECT_TRUE(main->UpdatesPending());

    main->FieldByName("bairro").setAsString("ZONA RURAL");
    grava();
    EXPECT_FALSE(main->UpdatesPending());
    EXPECT_EQ(descricaoNoBanco(1), "ALFA ALTERADA");
    EXPECT_EQ(descricaoNoBanco(3), "NOVA");
    // The 10 set by AfterInsert arrives only if the quoted parameter was matched to its field.
    EXPECT_EQ(
        conn->selectValue("select id_entidade from vorda_pec.propriedade_rural where id_propriedade_rural = 3").toInt(),
        10);

    // After commit the cache is empty: applying again writes nothing twice.
    main->ApplyUpdates();
    EXPECT_EQ(count(), 3);
}

TEST_F(UpdatesTest, ApplyKeepsTheCacheUntilCommitUpdates)
{
    main->Edit();
    main->FieldByName("descricao").setAsString("X");
    main->Post();
    database->StartTransaction();
    main->ApplyUpdates();
    EXPECT_TRUE(main->UpdatesPending());
    database->Rollback(); // e.g. a later step of the save failed
    EXPECT_EQ(descricaoNoBanco(1), "ALFA");
    // The rollback undid the first write but left the change pending, so the same update can run
    // again, this time with no transaction started by the test.
    main->ApplyUpdates(); // retry
    main->CommitUpdates();
    EXPECT_EQ(descricaoNoBanco(1), "X");
    EXPECT_FALSE(main->UpdatesPending());
}

TEST_F(UpdatesTest, OldValuesFindTheRowAndDeletesUseThem)
{
    main->Edit();
    // The statement now has two candidate keys, 50 as the new value and 1 as the old; only the old
    // one exists in the table.
    main->FieldByName("id_propriedade_rural").setAsFloat(50); // key changed in the cache
    main->FieldByName("descricao").setAsString("ALFA 50");
    main->Post();
    main->ApplyUpdates();
    main->CommitUpdates();
    EXPECT_EQ(descricaoNoBanco(1), "ALFA 50"); // :OLD_ found row 1; the key column is not written

    main->Next();
    main->Delete();
    // The delete is still only in the cache, so the table keeps both rows until ApplyUpdates.
    EXPECT_EQ(count(), 2);
    main->ApplyUpdates();
    main->CommitUpdates();
    EXPECT_EQ(count(), 1);
}

TEST_F(UpdatesTest, CancelUpdatesPutsEveryRowBack)
{
    main->Edit();
    main->FieldByName("descricao").setAsString("MUDOU");
    main->Post();
    main->Next();
    main->Delete();
    main->Append();
    main->FieldByName("descricao").setAsString("NOVA");
    main->FieldByName("bairro").setAsString("B");
    main->Post();
    // One row deleted and one appended gives 2, the same count as after the cancel, so the names
    // are checked further down to tell the two apart.
    EXPECT_EQ(main->RecordCount(), 2);
    main->CancelUpdates();
    EXPECT_FALSE(main->UpdatesPending());
    ASSERT_EQ(main->RecordCount(), 2);
    main->First();
    EXPECT_EQ(main->FieldByName("descricao").AsString(), "ALFA");
    main->Next();
    EXPECT_EQ(main->FieldByName("descricao").AsString(), "BETA");

    // A new row deleted before applying never reaches the database.
    main->Append();
    main->FieldByName("descricao").setAsString("EFEMERA");
    main->FieldByName("bairro").setAsString("B");
    main->Post();
    main->Delete();
    EXPECT_FALSE(main->UpdatesPending());
    main->ApplyUpdates();
    EXPECT_EQ(count(), 2);
}

TEST_F(UpdatesTest, ALiveQueryWithAnUpdateObjectWritesOnPost)
{
    auto live = query("select * from vorda_pec.propriedade_rural where id_propriedade_rural = 2");
    // Cached updates stay off here, so Post and Delete run the object's statements at once.
    live->setUpdateObject(&upd);
    live->Open();
    live->Edit();
    live->FieldByName("bairro").setAsString("NORTE");
    live->Post();
    EXPECT_EQ(
        conn->selectValue("select bairro from vorda_pec.propriedade_rural where id_propriedade_rural = 2").toString(),
        "NORTE");
    EXPECT_FALSE(live->UpdatesPending());

    // A failure keeps the record in edit state and nothing is written.
    live->Edit();
    live->FieldByName("descricao").Clear(); // NOT NULL in the table
    EXPECT_THROW(live->Post(), db::EDatabaseError);
    EXPECT_EQ(live->State(), db::DataSetState::Edit);
    live->Cancel();
    live->Delete();
    EXPECT_EQ(count(), 1);
}

TEST_F(UpdatesTest, RowsPostedInChildQueriesAreAppliedAtOnce)
{
    // As the distance and document grids do: after post, apply and commit the cache.
    auto docs = query("select * from vorda_pec.propriedade_rural where 1 = 0");
    docs->setCachedUpdates(true);
    docs->setUpdateObject(&upd);
    // Runs inside Post, so the row is in the table and the cache is empty by the time Post
    // returns.
    docs->AfterPost = [](db::Query& q) {
        q.ApplyUpdates();
        q.CommitUpdates();
    };
    docs->Open();
    docs->Insert();
    docs->FieldByName("id_propriedade_rural").setAsFloat(9);
    docs->FieldByName("id_entidade").setAsFloat(10);
    docs->FieldByName("descricao").setAsString("DOC");
    docs->FieldByName("bairro").setAsString("X");
    // This query exposes the column as id_entidade, without the alias used by `main`, so the
    // insert needs a parameter of that name. It must be in place before Post, which applies
    // immediately.
    upd.InsertSQL().SetText("insert into vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                            "bairro) values (:id_propriedade_rural, :id_entidade, :descricao, :bairro)");
    docs->Post();
    EXPECT_EQ(descricaoNoBanco(9), "DOC");
    EXPECT_FALSE(docs->UpdatesPending());
}

TEST_F(UpdatesTest, CommentOnlyStatementsAllowEditingWithoutWriting)
{
    db::UpdateSQL criterio;
    criterio.ModifySQL().Add("/* inserido para permitir alterar */");
    criterio.InsertSQL().Add("/* inserido para permitir inserir */");
    criterio.DeleteSQL().Add("/* inserido para permitir excluir */");
    auto q = query("select  rpad(' ',2) conector, \n           rpad(' ',30) campo\n    from dual\nwhere 1 = 0");
    q->setCachedUpdates(true);
    q->setUpdateObject(&criterio);
    q->Open();
    q->Append();
    q->FieldByName("conector").setAsString("E");
    q->FieldByName("campo").setAsString("NOME");
    q->Post();
    EXPECT_EQ(q->RecordCount(), 1);
    // A statement holding only a comment changes no row, yet must not be taken for an update that
    // missed its row.
    EXPECT_NO_THROW(q->ApplyUpdates());
    EXPECT_EQ(q->FieldByName("CAMPO").AsString(), "NOME");
}

TEST_F(UpdatesTest, RefreshingARowThroughAHarmlessModify)
{
    // Copy fresh values into the row and let the cache apply a statement that writes nothing.
    rtl::TStringList kept = upd.ModifySQL();
    upd.ModifySQL().SetText("/* atualiza o registro sem gravar */");
    main->Edit();
    main->FieldByName("descricao").setAsString("DO BANCO");
    // There is no Post before this: the record is still being edited when the cache is applied,
    // and its new value must survive.
    main->ApplyUpdates();
    main->CommitUpdates();
    upd.ModifySQL() = kept;
    EXPECT_EQ(main->FieldByName("descricao").AsString(), "DO BANCO");
    EXPECT_EQ(descricaoNoBanco(1), "ALFA");
}

TEST_F(UpdatesTest, AnUpdateThatFindsNoRowFails)
{
    // Deleted behind the dataset's back, so the cached update for id 1 matches zero rows, which
    // ApplyUpdates must report as an error.
    conn->exec("delete from vorda_pec.propriedade_rural where id_propriedade_rural = 1");
    main->Edit();
    main->FieldByName("descricao").setAsString("SUMIU");
    main->Post();
    try {
        main->ApplyUpdates();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Update failed"), std::string::npos);
    }
    EXPECT_TRUE(main->UpdatesPending());
}

} // namespace

namespace {

// Host tables reached through views whose INSTEAD OF triggers do the writing: the rows the
// triggers change are the statement's rows.
TEST_F(DbTest, WritesThroughAViewCountTheRowsItsTriggersChanged)
{
    conn->execScript(R"(
        CREATE TABLE vorda.linhas (id INTEGER PRIMARY KEY, dono INTEGER, nome VARCHAR2(20));
        INSERT INTO vorda.linhas VALUES (1, 1, 'A'), (2, 1, 'B'), (3, 2, 'C');
        CREATE VIEW vorda.minhas AS SELECT id, nome FROM linhas WHERE dono = 1;
        CREATE TRIGGER vorda.minhas_altera INSTEAD OF UPDATE ON minhas
        BEGIN UPDATE linhas SET nome = NEW.nome WHERE id = OLD.id; END;
        CREATE TRIGGER vorda.minhas_exclui INSTEAD OF DELETE ON minhas
        BEGIN DELETE FROM linhas WHERE id = OLD.id; END;
    )");
    // The table has three ids up to 3, but the view shows only the two with dono 1, so the count
    // must be 2. Row 3 alone, as tried next, gives 0.
    auto upd = query("update vorda.minhas set nome = 'X' where id <= 3");
    upd->ExecSQL();
    EXPECT_EQ(upd->RowsAffected(), 2);
    auto none = query("update vorda.minhas set nome = 'Y' where id = 3");
    none->ExecSQL();
    EXPECT_EQ(none->RowsAffected(), 0);

    db::UpdateSQL object;
    object.ModifySQL().SetText("update vorda.minhas set nome = :nome where id = :OLD_id");
    auto q = query("select id, nome from vorda.minhas order by id");
    q->setCachedUpdates(true);
    q->setUpdateObject(&object);
    q->Open();
    q->Edit();
    q->FieldByName("nome").setAsString("NOVO");
    q->Post();
    // An apply that counts zero rows fails, so this passes only if the row changed by the trigger
    // is counted.
    EXPECT_NO_THROW(q->ApplyUpdates());
    q->CommitUpdates();
    EXPECT_EQ(conn->selectValue("select nome from vorda.linhas where id = 1").toString(), "NOVO");

    // The count must also come through a block: rows 1 and 2 go, and row 3, outside the view,
    // remains.
    auto block = query("BEGIN DELETE vorda.minhas; END;");
    block->ExecSQL();
    EXPECT_EQ(block->RowsAffected(), 2);
    EXPECT_EQ(conn->selectValue("select count(*) from vorda.linhas").toInt(), 1);
}

} // namespace
