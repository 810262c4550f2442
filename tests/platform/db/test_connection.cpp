// Connection handle, database component and stored routines.
#include "fixture.h"

#include "rtl/errors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Exercises the database layer from three sides: the connection a host hands over, the named
// component through which queries find it, and the sequences and routines that Oracle-style SQL
// calls. Most tests use the fixture's in-memory connection, already attached to the component
// "Data_Base"; those about files, self-made connections or a connection's destruction build their
// own. Routines are C++ lambdas registered on a connection by name. A query reaches them through a
// SELECT or a BEGIN ... END block, and their errors come back out of Open or ExecSQL.
std::string upperName(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(DbTest, SchemasAnswerToTheirOracleNames)
{
    // Every schema gets a table of the same name holding the schema's own name, so a lookup that
    // lands in the wrong schema shows up as a wrong value.
    for (const std::string& schema : db::Connection::schemaNames())
        conn->execScript("CREATE TABLE " + schema + ".t (x VARCHAR2(20)); INSERT INTO " + schema + ".t VALUES ('" +
                         schema + "')");
    for (const std::string& schema : db::Connection::schemaNames()) {
        EXPECT_EQ(value("SELECT X FROM " + upperName(schema) + ".T").toString(), schema);
    }
}

// All schemas in one file (a commit over several of them is one commit), with write-ahead
// logging; the sequences in a file of their own, so that a rollback never takes a value back.
TEST(Connection, FolderKeepsTheSchemasInOneFileAndTheSequencesInAnother)
{
    // The process id keeps test runs going on at the same time out of each other's folder;
    // remove_all then clears what an earlier run with the same id may have left.
    auto dir = std::filesystem::temp_directory_path() / ("db_conn_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        auto c = db::Connection::open(dir.string());
        c->execScript("CREATE TABLE vorda_pec.propriedade_rural (id NUMBER)");
        c->exec("INSERT INTO vorda_pec.propriedade_rural VALUES (?1)", {rtl::Variant(5)});
        c->createSequence("VORDA_PEC.SQ_PROPRIEDADE_RURAL", 10);
        // The first value is the start value itself, 10. The counter is stored, so the connection
        // opened further down continues with 11.
        EXPECT_EQ(c->nextVal("vorda_pec.sq_propriedade_rural"), 10);
        // The database name of the session is the folder's name in upper case.
        EXPECT_EQ(c->session().dbName, upperName(dir.filename().string()));
        EXPECT_EQ(c->selectValue("PRAGMA journal_mode").toString(), "wal");
    }
    std::vector<std::string> files;
    // Write-ahead logging can put further files such as database.db-wal beside the database; the
    // extension test leaves them out.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".db") files.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"database.db", "sequences.db"}));
    {
        // The first connection was closed at the end of its block, so this one sees only what
        // reached the disk.
        auto c = db::Connection::open(dir.string());
        EXPECT_EQ(c->selectValue("SELECT id FROM vorda_pec.propriedade_rural").toInt(), 5);
        EXPECT_EQ(c->nextVal("VORDA_PEC.SQ_PROPRIEDADE_RURAL"), 11);
    }
    std::filesystem::remove_all(dir);
}

// A folder written by the layout of one file per schema is refused and left as it was.
TEST(Connection, FolderOfTheOlderLayoutIsRefusedUntouched)
{
    auto dir = std::filesystem::temp_directory_path() / ("db_conn_old_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // All four files are empty, so the refusal can rest only on which files are there, not on
    // their contents.
    for (const char* f : {"main.db", "vorda.db", "vorda_pec.db", "sequences.db"}) std::ofstream(dir / f) << "";
    try {
        db::Connection::open(dir.string());
        ADD_FAILURE() << "opened a folder of the older layout";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("older layout"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "database.db"));
    // Still four entries: the refusal came before anything was created in the folder or removed
    // from it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);
    std::filesystem::remove_all(dir);
}

TEST_F(DbTest, SequencesSurviveRollbackAndResolveUnqualifiedNames)
{
    conn->createSequence("VORDA_FIN.SQ_CIDADE");
    // Starts at 100 and advances by 10, hence 100 and then 110 below; the sequence above, created
    // without numbers, starts at 1.
    conn->createSequence("vorda_pec.sq_passo", 100, 10);
    EXPECT_THROW(conn->createSequence("VORDA_FIN.sq_cidade"), db::EDatabaseError);
    // There is no current value until nextval has been called once, so this raises instead of
    // returning the start value.
    EXPECT_THROW(conn->currVal("VORDA_FIN.SQ_CIDADE"), db::EDatabaseError);

    database->StartTransaction();
    EXPECT_EQ(value("SELECT VORDA_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 1);
    database->Rollback();
    // The 1 drawn inside the rolled-back transaction stays used, so this gives 2. The name has no
    // schema here and still finds the sequence in VORDA_FIN.
    EXPECT_EQ(value("SELECT " + std::string("SQ_CIDADE") + ".NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 2);
    EXPECT_EQ(value("select sq_cidade.currval from dual").toInt(), 2);
    EXPECT_EQ(value("select vorda_pec.sq_passo.nextval from dual").toInt(), 100);
    EXPECT_EQ(value("select vorda_pec.sq_passo.nextval from dual").toInt(), 110);
    EXPECT_TRUE(conn->sequenceExists("sq_passo"));
    // A schema in the name limits the search to it: sq_passo belongs to VORDA_PEC, so asking in
    // VORDA finds nothing.
    EXPECT_FALSE(conn->sequenceExists("VORDA.SQ_PASSO"));
}

TEST_F(DbTest, FunctionsMatchWithoutCaseAndCheckArguments)
{
    int calls = 0;
    // The second argument is the number of arguments the function takes. With 0 it can be called
    // with or without parentheses, and each of the two selects below calls it once.
    conn->defineFunction("vorda.pkg_vorda.get_NO_INSERT", 0, [&](db::Connection&, const db::Args&) {
        ++calls;
        return rtl::Variant(1);
    });
    conn->defineFunction("VORDA.SO_NUMERO", 1, [](db::Connection&, const db::Args& a) {
        std::string r;
        for (char c : a[0].toString())
            if (std::isdigit(static_cast<unsigned char>(c))) r += c;
        return rtl::Variant(r);
    });
    EXPECT_TRUE(conn->isFunction("VORDA.PKG_VORDA.GET_NO_INSERT"));
    EXPECT_FALSE(conn->isProcedure("VORDA.PKG_VORDA.GET_NO_INSERT"));
    EXPECT_EQ(value("SELECT VORDA.PKG_VORDA.GET_NO_INSERT x FROM DUAL").toInt(), 1);
    EXPECT_EQ(value("SELECT vorda.pkg_vorda.get_no_insert() x FROM DUAL").toInt(), 1);
    EXPECT_EQ(calls, 2);
    // Only the digits are kept: dots and dashes drop out of '78.000-000', which leaves 78000000.
    EXPECT_EQ(value("select vorda.so_numero('78.000-000') from dual").toString(), "78000000");

    auto wrong = query("select vorda.so_numero('1', '2') from dual");
    try {
        wrong->Open();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        // The message carries both the routine's name and the whole statement, so a wrong call can
        // be traced to its SQL.
        EXPECT_NE(std::string(e.what()).find("VORDA.SO_NUMERO"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("select vorda.so_numero('1', '2') from dual"), std::string::npos);
    }
}

TEST_F(DbTest, RoutineErrorsReachTheCaller)
{
    conn->defineFunction("vorda.pkg_erro.mensagem_erro", 1, [](db::Connection&, const db::Args& a) -> rtl::Variant {
        throw rtl::Exception("ORA-20001: " + a[0].toString());
    });
    conn->defineProcedure("vorda.pkg_vorda.para", [](db::Connection&, db::Args&) { rtl::Abort(); });

    auto q = query("select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual");
    q->ParamByName("1").setAsString("falhou");
    try {
        q->Open();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        // The routine's text arrives unchanged in message(), while statement() holds the SQL as
        // written, with :1 still in place of the bound value.
        EXPECT_EQ(e.message(), "ORA-20001: falhou");
        EXPECT_EQ(e.statement(), "select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual");
    }
    // A failed Open leaves the query closed, not half open.
    EXPECT_FALSE(q->Active());

    auto block = query("BEGIN vorda.pkg_vorda.para; END;");
    // An abort passes through with its own type instead of being wrapped in EDatabaseError, so
    // callers can still tell a silent stop from a database error.
    EXPECT_THROW(block->ExecSQL(), rtl::EAbort);
}

TEST_F(DbTest, ProcedureBlocksPassParametersInAndOut)
{
    conn->defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA",
                          [](db::Connection& c, db::Args& a) { c.userData() = a.at(0).toDouble(); });
    // The arguments are passed by reference: what the routine writes into positions 1 and 2 is
    // copied back to the parameters bound there.
    conn->defineProcedure("vorda.pkg_calc.dobra", [](db::Connection&, db::Args& a) {
        a.at(1) = rtl::Variant(a.at(0).toDouble() * 2);
        a.at(2) = rtl::Variant("feito");
    });
    auto set = query("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;");
    set->ParamByName("empresa").setAsFloat(3);
    set->ExecSQL();
    EXPECT_EQ(std::any_cast<double>(conn->userData()), 3.0);

    auto calc = query("begin\n  Vorda.Pkg_Calc.Dobra(:valor,\n     :resultado, :texto);\nend;");
    calc->ParamByName("valor").setAsFloat(21);
    // The declared type survives the call: the routine writes the double 42 (21 * 2), and the
    // parameter stays an Integer holding 42.
    calc->ParamByName("resultado").setDataType(db::FieldType::Integer);
    calc->ParamByName("texto").Clear();
    calc->ExecSQL();
    EXPECT_EQ(calc->ParamByName("resultado").DataType(), db::FieldType::Integer);
    EXPECT_EQ(calc->ParamByName("resultado").AsInteger(), 42);
    EXPECT_EQ(calc->ParamByName("texto").AsString(), "feito");

    // Literal and expression arguments.
    auto lit = query("BEGIN vorda.pkg_calc.dobra(1 + 2, :r, :t); END;");
    lit->ParamByName("r").Clear();
    lit->ParamByName("t").Clear();
    lit->ExecSQL();
    // The expression is evaluated before the call, so the routine receives 3 and returns 6. That
    // first argument has no parameter to be written back to.
    EXPECT_EQ(lit->ParamByName("r").AsFloat(), 6.0);
}

TEST_F(DbTest, BlocksRunSeveralStepsAndUndoThemAllOnFailure)
{
    conn->execScript("CREATE TABLE vorda_fis.inconsistencia_contabilizacao (x NUMBER); INSERT INTO "
                     "vorda_fis.inconsistencia_contabilizacao VALUES (1)");
    int cleared = 0;
    conn->defineProcedure("VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia",
                          [&](db::Connection&, db::Args&) { ++cleared; });
    conn->defineProcedure("VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.falha",
                          [](db::Connection&, db::Args&) { throw db::EDatabaseError("ORA-06550: falha"); });
    // The pieces are joined without line breaks, so steps are separated by semicolons alone, and
    // DELETE is accepted without FROM as in Oracle.
    auto ok = query(std::string("BEGIN") + "  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
                    "  DELETE VORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    ok->ExecSQL();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(conn->selectValue("SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao").toInt(), 0);

    // The first block emptied the table; a new row is needed so the next block's delete has
    // something to lose.
    conn->exec("INSERT INTO vorda_fis.inconsistencia_contabilizacao VALUES (2)");
    auto bad = query(
        "begin delete vorda_fis.inconsistencia_contabilizacao; vorda_fis.pkg_inconsistencia_contabil.falha; end;");
    try {
        bad->ExecSQL();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-06550: falha");
        EXPECT_NE(e.statement().find("vorda_fis.pkg_inconsistencia_contabil.falha"), std::string::npos);
    }
    // The delete had already run when the second step raised. A count of 1 shows it was undone,
    // and the next check that no transaction is left open.
    EXPECT_EQ(conn->selectValue("SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao").toInt(), 1);
    EXPECT_FALSE(conn->inTransaction());

    auto unknown = query("BEGIN VORDA.NAO_EXISTE(:a); END;");
    EXPECT_THROW(unknown->ExecSQL(), db::EDatabaseError);
    // VORDA.F gets registered as a function, and a block step accepts only procedures, so the
    // existing name does not help.
    auto notProc = query("BEGIN VORDA.F; END;");
    conn->defineFunction("vorda.f", 0, [](db::Connection&, const db::Args&) { return rtl::Variant(1); });
    EXPECT_THROW(notProc->ExecSQL(), db::EDatabaseError);
}

TEST_F(DbTest, SessionValuesAndUserData)
{
    conn->session().userName = "JOAO";
    EXPECT_EQ(value("select user from dual").toString(), "JOAO");
    conn->userData() = std::string("empresa 1");
    EXPECT_EQ(std::any_cast<std::string>(conn->userData()), "empresa 1");
    // sysdate reads the clock set on the connection rather than the machine's, which lets a test
    // fix the time.
    conn->setServerClock([] { return rtl::EncodeDateTime(2023, 12, 31, 23, 59, 59); });
    EXPECT_EQ(value("select sysdate from dual").toDateTime(), rtl::EncodeDateTime(2023, 12, 31, 23, 59, 59));
}

// ---- database component

TEST_F(DbTest, DatabaseNamesMatchWithoutCase)
{
    EXPECT_EQ(db::Database::find("data_base"), database.get());
    EXPECT_EQ(db::Database::find("DATA_BASE"), database.get());
    EXPECT_EQ(db::Database::find("Data_Base2"), nullptr);
    // The fixture's component is still alive, and names are unique regardless of case, so a second
    // one cannot be constructed.
    EXPECT_THROW(db::Database("data_BASE"), db::EDatabaseError);

    db::Query q("data_base");
    q.SQL().Add("select 1 x from dual");
    q.Open();
    EXPECT_EQ(q.DatabaseComponent(), database.get());

    // A query may be created with an unknown component name; the lookup, and so the error, comes
    // with Open.
    db::Query missing("Outra_Base");
    missing.SQL().Add("select 1 from dual");
    EXPECT_THROW(missing.Open(), db::EDatabaseError);
}

TEST_F(DbTest, AttachingRunsNoAfterConnectAndDetachingKeepsTheHostConnection)
{
    int connects = 0;
    // Detaches first, so the handler is set while disconnected and the next setHandle is a real
    // attach that could have fired it.
    database->setHandle(nullptr);
    database->AfterConnect = [&](db::Database&) { ++connects; };
    database->setHandle(conn.get());
    EXPECT_TRUE(database->Connected());
    EXPECT_EQ(connects, 0);

    auto q = query("select 'x' from dual");
    q->Open();
    database->setHandle(nullptr);
    EXPECT_FALSE(q->Active()); // detaching closes the datasets
    EXPECT_FALSE(database->Connected());
    // Detaching only lets go of the connection. It belongs to the host and still answers.
    EXPECT_EQ(conn->selectValue("select 'still open'").toString(), "still open");
    database->setHandle(conn.get());
    // The closed query keeps its SQL and its component name, so it can be opened again once a
    // handle is back.
    q->Open();
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(connects, 0);
}

TEST(Database, OwnConnectionRunsAfterConnectWithTheHostRoutines)
{
    // Routines live in the host database: installed on every connection that opens.
    int hook = db::Connection::addOpenHook([](db::Connection& c) {
        c.defineProcedure("VORDA.SET_NLS_PARAMETERS",
                          [](db::Connection& cc, db::Args&) { cc.userData() = std::string("nls"); });
    });
    db::Database d("Base_Propria");
    d.Params().Add("PATH=:memory:");
    d.Params().Add("USER NAME=vorda_app");
    std::vector<std::string> seen;
    // Runs inside Open, yet uses queries on the same component: the connection must already count
    // as open at this point, or they would try to connect again.
    d.AfterConnect = [&](db::Database& self) {
        db::Query role("Base_Propria");
        role.SQL().Add("SET ROLE VORDA_USER IDENTIFIED BY x");
        role.ExecSQL();
        db::Query nls("Base_Propria");
        nls.SQL().Add("BEGIN VORDA.SET_NLS_PARAMETERS; END;");
        nls.ExecSQL();
        // Reading "nls" here shows that the open hook had defined the procedure before the
        // after-connect handler ran.
        seen.push_back(std::any_cast<std::string>(self.Handle()->userData()));
    };
    db::Query q("base_propria");
    q.SQL().Add("select user from dual");
    q.Open(); // no handle: the component connects by itself
    EXPECT_EQ(seen, std::vector<std::string>{"nls"});
    EXPECT_EQ(q.Fields(0).AsString(), "VORDA_APP");
    q.Close();
    q.Open();
    EXPECT_EQ(seen.size(), 1u); // the connection is open: no second after-connect
    d.Close();
    EXPECT_FALSE(d.Connected());
    // Hooks apply to every connection opened later, so this one is taken out again to keep its
    // procedure from the other tests.
    db::Connection::removeOpenHook(hook);

    // Without a PATH parameter the component has nothing to open, and Open raises instead of
    // choosing a default.
    db::Database noPath("Sem_Caminho");
    EXPECT_THROW(noPath.Open(), db::EDatabaseError);
}

TEST_F(DbTest, TransactionsCommitAndRollBack)
{
    conn->execScript("CREATE TABLE vorda.t (x NUMBER)");
    auto ins = query("insert into vorda.t values (:x)");
    EXPECT_FALSE(database->InTransaction());
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    // Transactions do not nest: a second start raises and leaves the first one running, as the
    // insert and rollback after it show.
    EXPECT_THROW(database->StartTransaction(), db::EDatabaseError);
    ins->ParamByName("x").setAsInteger(1);
    ins->ExecSQL();
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(conn->selectValue("select count(*) from vorda.t").toInt(), 0);
    database->StartTransaction();
    // The parameter still holds the 1 set before the rollback, so the same insert can simply run
    // again.
    ins->ExecSQL();
    database->Commit();
    EXPECT_EQ(conn->selectValue("select count(*) from vorda.t").toInt(), 1);
}

TEST_F(DbTest, RollbackKeepsPartlyReadResultsReadable)
{
    conn->execScript("CREATE TABLE vorda.t (x INTEGER)");
    // The recursive query counts from 1 to 500, enough rows for Open to fetch only some of them.
    conn->execScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO "
                     "vorda.t SELECT i FROM n");
    auto list = query("select x from vorda.t order by x");
    list->Open();
    // A precondition of the test: if all rows had been fetched already, the rollback could not
    // disturb a pending read.
    EXPECT_FALSE(list->AllRowsFetched());
    database->StartTransaction();
    auto del = query("delete vorda.t where x > 10");
    del->ExecSQL();
    database->Rollback();
    // RecordCount needs the rows not yet read. All 500 are there, although the delete had removed
    // 490 of them before it was rolled back.
    EXPECT_EQ(list->RecordCount(), 500); // read as it was when opened
    list->Last();
    EXPECT_EQ(list->Fields(0).AsInteger(), 500);
}

TEST_F(DbTest, CloseDataSetsClosesEveryQueryOfTheComponent)
{
    auto a = query("select 1 from dual");
    auto b = query("select 2 from dual");
    a->Open();
    b->Open();
    // Unlike detaching the handle, this closes only the queries; the component stays connected.
    database->CloseDataSets();
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(b->Active());
    EXPECT_TRUE(database->Connected());
}

TEST(Database, DestroyedHostConnectionLeavesTheComponentDisconnected)
{
    auto c = db::Connection::open(":memory:");
    db::Database d("Base_Host");
    d.setHandle(c.get());
    db::Query q("Base_Host");
    q.SQL().Add("select 1 from dual");
    q.Open();
    // The host destroys its connection while the component still points to it. The component and
    // its open query must be told, so that they end up disconnected and closed instead of holding
    // a dead pointer.
    c.reset();
    EXPECT_FALSE(d.Connected());
    EXPECT_FALSE(q.Active());
}

} // namespace
