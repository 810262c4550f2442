// Prepared statements and translations kept on the connection: a statement run again is not
// prepared again, its values are bound anew each time, a statement in use is never shared,
// and definitions of objects or routines start the caches afresh.
#include "fixture.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

class CacheTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        conn->execScript("CREATE TABLE vorda_pec.t (id NUMBER PRIMARY KEY, nome VARCHAR2(20));"
                         "INSERT INTO vorda_pec.t VALUES (1, 'UM'), (2, 'DOIS'), (3, 'TRES');");
    }

    // The prepared statements of the connection whose text holds `part`, with their runs.
    std::vector<int> runsOf(const std::string& part)
    {
        std::vector<int> runs;
        for (sqlite3_stmt* st = sqlite3_next_stmt(conn->raw(), nullptr); st; st = sqlite3_next_stmt(conn->raw(), st))
            if (std::string(sqlite3_sql(st)).find(part) != std::string::npos)
                runs.push_back(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0));
        return runs;
    }

    std::string nomeDe(int id)
    {
        auto q = query("select nome from vorda_pec.t where id = :id");
        q->ParamByName("id").setAsInteger(id);
        q->Open();
        return q->IsEmpty() ? "<none>" : q->Fields(0).AsString();
    }
};

TEST_F(CacheTest, QueriesMadeAnewRunOneStatementBoundAnewEachTime)
{
    EXPECT_EQ(nomeDe(1), "UM");
    EXPECT_EQ(nomeDe(3), "TRES");
    EXPECT_EQ(nomeDe(4), "<none>");
    EXPECT_EQ(nomeDe(2), "DOIS");
    EXPECT_EQ(runsOf("where id = ?1"), std::vector<int>{4});

    // Plain statements of the host's routines too.
    for (int id : {1, 2, 3})
        EXPECT_EQ(conn->selectValue("SELECT nome FROM vorda_pec.t WHERE id = ?1", {rtl::Variant(id)}).toString(),
                  std::vector<std::string>({"UM", "DOIS", "TRES"})[size_t(id - 1)]);
    EXPECT_EQ(runsOf("WHERE id = ?1"), std::vector<int>{3});
}

TEST_F(CacheTest, StatementInUseIsNeverShared)
{
    // An open list keeps its statement; the same text elsewhere gets one of its own.
    auto list = query("select nome from vorda_pec.t where id >= :id order by id");
    list->ParamByName("id").setAsInteger(1);
    list->Open();
    auto other = query("select nome from vorda_pec.t where id >= :id order by id");
    other->ParamByName("id").setAsInteger(3);
    other->Open();
    EXPECT_EQ(other->RecordCount(), 1);
    EXPECT_EQ(list->RecordCount(), 3);
    EXPECT_EQ(list->Fields(0).AsString(), "UM");

    // A routine that runs, inside itself, the statement that is calling it.
    conn->defineFunction("VORDA.CONTA", 1, [](db::Connection& c, const db::Args& a) {
        const int64_t n = a[0].toInt64();
        return n <= 0 ? rtl::Variant(0)
                      : rtl::Variant(
                            c.selectValue("SELECT db_call('VORDA.CONTA', ?1 - 1) + 1", {rtl::Variant(n)}).toInt64());
    });
    EXPECT_EQ(value("select vorda.conta(4) from dual").toInt(), 4);
}

TEST_F(CacheTest, DefinitionsStartTheCachesAfresh)
{
    EXPECT_EQ(nomeDe(1), "UM");
    ASSERT_EQ(runsOf("where id = ?1").size(), 1u);
    conn->exec("CREATE INDEX vorda_pec.ix_t_nome ON t (nome)");
    EXPECT_TRUE(runsOf("where id = ?1").empty());
    EXPECT_EQ(nomeDe(1), "UM");

    // A name that read as a column reads as a call once a routine has it.
    auto before = query("select vorda.agora from dual");
    EXPECT_THROW(before->Open(), db::EDatabaseError);
    conn->defineFunction("VORDA.AGORA", 0, [](db::Connection&, const db::Args&) { return rtl::Variant("já"); });
    auto after = query("select vorda.agora from dual");
    after->Open();
    EXPECT_EQ(after->Fields(0).AsString(), "já");
}

TEST_F(CacheTest, StableFunctionIsAskedOncePerRunOfAStatement)
{
    int stable = 0, everyRow = 0;
    int64_t empresa = 1;
    conn->defineFunction(
        "VORDA.EMPRESA", 0,
        [&](db::Connection&, const db::Args&) {
            ++stable;
            return rtl::Variant(empresa);
        },
        true);
    conn->defineFunction("VORDA.LINHA", 1, [&](db::Connection&, const db::Args& a) {
        ++everyRow;
        return a[0];
    });
    auto q = query("select vorda.empresa + vorda.linha(id) v, vorda.empresa e from vorda_pec.t order by id");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(stable, 2); // once for each place that calls it
    EXPECT_EQ(everyRow, 3);
    q->Last();
    EXPECT_EQ(q->Fields(0).AsInteger(), 4);

    // The next run asks again: the session's value may have changed in between.
    q->Close();
    empresa = 10;
    q->Open();
    EXPECT_EQ(q->Fields(1).AsInteger(), 10);
    EXPECT_EQ(stable, 4);
}

} // namespace
