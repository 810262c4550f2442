// Several workstations on one database folder, each a process of its own: a long list kept
// open or a save in progress on one of them never stops another from starting, reading and
// saving, and a workstation killed in the middle of a commit over two schemas leaves both
// schemas as they were before it or both as it wrote them. In the PostgreSQL pass the
// workstations share a server database instead.
#include "hostdb.h"
#include "testdb.h"

#include "db/db.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string binDir()
{
    const char* d = std::getenv("VORDA_BIN_DIR");
    return d ? d : ".";
}

// A program of its own, talked to line by line through its standard input and output.
class Process {
public:
    explicit Process(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + args[0]);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process()
    {
        ::close(toChild_);
        ::close(fromChild_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The next line the program writes; empty when it wrote none within a minute.
    std::string readLine()
    {
        std::string line;
        char c;
        for (;;) {
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0) return line;
            if (::read(fromChild_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    void writeLine(const std::string& line)
    {
        const std::string s = line + "\n";
        EXPECT_EQ(::write(toChild_, s.data(), s.size()), ssize_t(s.size()));
    }
    // Waits for the end: the exit status, or 128 + the signal that ended it.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    bool reaped_ = false;
};

class Workstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        std::filesystem::remove_all(folder);
        if (pgscratch::serverPass()) {
            std::filesystem::create_directories(folder); // for the screenshots
            where = testdb::serverDatabase();
            auto c = db::Connection::open(where);
            hostdb::install(*c);
            hostdb::loadDemo(*c);
            return;
        }
        where = folder.string();
        hostdb::openDemo(where); // the demo database, as the first host to start makes it
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Process peer(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{binDir() + "/peer_workstation"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.begin() + 2, where);
        return Process(all);
    }

    // This workstation: any wait for a lock fails at once instead of hiding in the timeout.
    std::unique_ptr<db::Connection> openHere()
    {
        auto c = db::Connection::open(where);
        c->setBusyTimeout(200);
        hostdb::install(*c);
        return c;
    }

    std::unique_ptr<db::Query> query(const std::string& sql)
    {
        auto q = std::make_unique<db::Query>("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }

    void save(db::Database& database, const std::string& descricao, int id)
    {
        database.StartTransaction();
        auto q = query("update vorda_pec.propriedade_rural set descricao = :d where id_propriedade_rural = :id");
        q->ParamByName("d").setAsString(descricao);
        q->ParamByName("id").setAsInteger(id);
        q->ExecSQL();
        EXPECT_EQ(q->RowsAffected(), 1);
        database.Commit();
    }

    std::string descricao(db::Connection& c, int id)
    {
        return c
            .selectValue("SELECT descricao FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = ?1",
                         {rtl::Variant(id)})
            .toString();
    }

    std::string where; // the folder, or the server database's URI
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("workstations_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(Workstations, LongListOpenElsewhereStopsNoOneFromStartingReadingAndSaving)
{
    {
        auto c = openHere();
        c->execScript("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399)"
                      " INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao)"
                      " SELECT i, 1, 'FAZENDA ' || i FROM n");
    }
    Process list = peer({"list"});
    const std::string ready = list.readLine();
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
    EXPECT_LT(std::stoi(ready.substr(6)), 306); // the rest is still to be read

    // A second host starts on the same folder and shows its register.
    const std::string shot = (folder / "register.png").string();
    Process host({binDir() + "/vorda_host", "--db", where, "--screenshot", shot});
    EXPECT_EQ(host.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));

    // This workstation reads the whole list and saves.
    auto c = openHere();
    hostdb::writeSession(*c, {{"LANGUAGE", "1"}});
    db::Database database("Data_Base");
    database.setHandle(c.get());
    auto all = query("select id_propriedade_rural from vorda_pec.propriedade_rural");
    all->Open();
    EXPECT_EQ(all->RecordCount(), 306);
    save(database, "FAZENDA 250 ALTERADA", 250);
    EXPECT_EQ(descricao(*c, 250), "FAZENDA 250 ALTERADA");

    // The list reads on as of when it was opened.
    list.writeLine("go");
    EXPECT_EQ(list.readLine(), "done 306 FAZENDA 250");
    EXPECT_EQ(list.wait(), 0);
}

TEST_F(Workstations, SaveInProgressElsewhereLetsOthersReadAndTheirSaveSaysInUseUntilItEnds)
{
    // A server locks the rows written, not the database: see the test of the same record.
    if (pgscratch::serverPass()) GTEST_SKIP() << "the server saves another record at once";
    Process writer = peer({"write"});
    ASSERT_EQ(writer.readLine(), "ready");

    auto c = openHere(); // starts: the schema is there, nothing to write
    db::Database database("Data_Base");
    database.setHandle(c.get());
    auto list = query("select p.descricao from vorda_pec.propriedade_rural p order by p.id_propriedade_rural");
    list->Open();
    EXPECT_EQ(list->RecordCount(), 6);
    EXPECT_EQ(descricao(*c, 1), "FAZENDA BOA ESPERANÇA"); // not what the other one is writing
    EXPECT_EQ(c->selectValue("SELECT count(*) FROM vorda_fin.cidade WHERE id_cidade = 9001").toInt(), 0);

    try {
        save(database, "FAZENDA DOIS", 2);
        ADD_FAILURE() << "saved while another workstation was writing";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), db::kRegistroEmUso);
    }
    EXPECT_FALSE(database.InTransaction());

    writer.writeLine("commit");
    EXPECT_EQ(writer.readLine(), "done");
    EXPECT_EQ(writer.wait(), 0);
    save(database, "FAZENDA DOIS", 2); // the same save, tried again
    EXPECT_EQ(descricao(*c, 1), "EM GRAVACAO");
    EXPECT_EQ(descricao(*c, 2), "FAZENDA DOIS");
    EXPECT_EQ(c->selectValue("SELECT count(*) FROM vorda_fin.cidade WHERE id_cidade = 9001").toInt(), 1);
}

TEST_F(Workstations, AHostStartsWhileAnotherWorkstationWrites)
{
    Process writer = peer({"write"});
    ASSERT_EQ(writer.readLine(), "ready");
    // The host writes its session rows and shows the register while the other one writes.
    const std::string shot = (folder / "register.png").string();
    Process host({binDir() + "/vorda_host", "--db", where, "--screenshot", shot});
    EXPECT_EQ(host.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    writer.writeLine("commit");
    EXPECT_EQ(writer.readLine(), "done");
    EXPECT_EQ(writer.wait(), 0);
}

TEST_F(Workstations, TwoSavingTheSameRecordTheSecondIsToldItIsInUseAndNothingIsLost)
{
    Process writer = peer({"write"}); // holds record 1 and a new city in its transaction
    ASSERT_EQ(writer.readLine(), "ready");

    auto c = openHere();
    db::Database database("Data_Base");
    database.setHandle(c.get());
    try {
        save(database, "FAZENDA UM", 1);
        ADD_FAILURE() << "saved a record another workstation was saving";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), db::kRegistroEmUso);
        // As a form does when its save fails (on a server the statement failed, not the BEGIN).
        if (database.InTransaction()) database.Rollback();
    }
    EXPECT_EQ(descricao(*c, 1), "FAZENDA BOA ESPERANÇA");

    writer.writeLine("commit");
    EXPECT_EQ(writer.readLine(), "done");
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(descricao(*c, 1), "EM GRAVACAO");
    save(database, "FAZENDA UM", 1); // the same save, tried again
    EXPECT_EQ(descricao(*c, 1), "FAZENDA UM");
    // The other workstation's save is whole.
    EXPECT_EQ(c->selectValue("SELECT count(*) FROM vorda_fin.cidade WHERE id_cidade = 9001").toInt(), 1);
}

TEST_F(Workstations, WriterKilledInTheMiddleOfATransactionOnTheServerLeavesNothingOfIt)
{
    if (!pgscratch::serverPass()) GTEST_SKIP() << "the server's pass (the folder's: the test below)";
    {
        auto c = openHere();
        c->execScript("CREATE TABLE vorda_pec.teste_a (lote INTEGER, n INTEGER, texto VARCHAR(400));"
                      "CREATE TABLE vorda_fin.teste_b (lote INTEGER, n INTEGER, texto VARCHAR(400));");
    }
    auto rows = [&](db::Connection& c, const char* table, int batch) {
        return c.selectValue(std::string("SELECT count(*) FROM ") + table + " WHERE lote = ?1", {rtl::Variant(batch)})
            .toInt();
    };
    // Killed after the first statement, in the middle of each table, and after the last one.
    for (int k : {1, 20, 40, 41, 60, 80}) {
        SCOPED_TRACE("killed after statement " + std::to_string(k));
        Process p = peer({"commit", std::to_string(k), std::to_string(k)});
        EXPECT_EQ(p.wait(), 128 + SIGKILL);
        auto c = openHere();
        EXPECT_EQ(rows(*c, "vorda_pec.teste_a", k), 0);
        EXPECT_EQ(rows(*c, "vorda_fin.teste_b", k), 0);
        // Its rows hold no lock: this workstation writes the same tables at once.
        c->exec("INSERT INTO vorda_pec.teste_a (lote, n) VALUES (?1, 0)", {rtl::Variant(k)});
    }
    Process whole = peer({"commit", "0", "0"});
    ASSERT_EQ(whole.readLine().rfind("committed", 0), 0u);
    EXPECT_EQ(whole.wait(), 0);
    auto c = openHere();
    EXPECT_EQ(rows(*c, "vorda_pec.teste_a", 0), 40);
    EXPECT_EQ(rows(*c, "vorda_fin.teste_b", 0), 40);
}

TEST_F(Workstations, WriterKilledInTheMiddleOfACommitOverTwoSchemasLeavesBothConsistent)
{
    if (pgscratch::serverPass()) GTEST_SKIP() << "a file of the embedded database's own (the server's: above)";
    {
        auto c = openHere();
        c->execScript("CREATE TABLE vorda_pec.teste_a (lote INTEGER, n INTEGER, texto VARCHAR2(400));"
                      "CREATE TABLE vorda_fin.teste_b (lote INTEGER, n INTEGER, texto VARCHAR2(400));");
    }
    auto rows = [&](db::Connection& c, const char* table, int batch) {
        return c.selectValue(std::string("SELECT count(*) FROM ") + table + " WHERE lote = ?1", {rtl::Variant(batch)})
            .toInt();
    };

    // A commit that runs to its end: how many writes it takes.
    Process whole = peer({"commit", "0", "0"});
    const std::string committed = whole.readLine();
    ASSERT_EQ(whole.wait(), 0);
    ASSERT_EQ(committed.rfind("committed ", 0), 0u) << committed;
    const int writes = std::stoi(committed.substr(10));
    ASSERT_GT(writes, 4);

    // Killed at each of those writes in turn, with that write torn in half.
    int before = 0;
    for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        Process p = peer({"commit", std::to_string(k), std::to_string(k)});
        EXPECT_EQ(p.wait(), 128 + SIGKILL);
        auto c = openHere();
        const int a = rows(*c, "vorda_pec.teste_a", k), b = rows(*c, "vorda_fin.teste_b", k);
        EXPECT_TRUE((a == 0 && b == 0) || (a == 40 && b == 40)) << a << " and " << b;
        if (a == 0) ++before;
    }
    EXPECT_GT(before, 0);
    auto c = openHere();
    EXPECT_EQ(c->selectValue("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(rows(*c, "vorda_pec.teste_a", 0), 40);
    EXPECT_EQ(rows(*c, "vorda_fin.teste_b", 0), 40);
}

} // namespace
