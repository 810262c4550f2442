// Another workstation on the same database folder, for the tests of several workstations.
// It does one thing, says "ready" on its standard output when it is in the middle of it, and
// goes on when a line arrives on its standard input:
//   list FOLDER            opens the register's list, longer than one fetch, reads one fetch;
//                          then reads the rest: "done <rows> <description of property 250>"
//   write FOLDER           saves a property and a city in one transaction and holds it open;
//                          then "commit" or "rollback": "done"
//   commit FOLDER BATCH N  writes rows of BATCH into two schemas in one transaction and dies
//                          (SIGKILL) at the N-th file write of its commit, half of it written;
//                          N = 0 commits: "committed <writes of the commit>"
// FOLDER may be a PostgreSQL URI instead; there, commit dies after its N-th statement, in the
// middle of the transaction (the server's own commit is not torn from here).
#include "hostdb.h"

#include "db/db.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// ---- a file system that dies in the middle of a write --------------------------------------

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs killer;
sqlite3_io_methods killerMethods;
bool armed = false;
long writes = 0;
long killAt = 0;

struct KillerFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<KillerFile*>(f)->real; }

int kWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    if (armed && ++writes == killAt) {
        real(f)->pMethods->xWrite(real(f), p, n / 2, off); // a torn write
        ::kill(::getpid(), SIGKILL);
    }
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int kClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int kRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), p, n, off); }
int kTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int kSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int kFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int kLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int kUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int kCheckReserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int kFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int kSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int kDevice(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int kShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp)
{
    return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, pp);
}
int kShmLock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
void kShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int kShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }

int kOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* kf = reinterpret_cast<KillerFile*>(f);
    kf->real = reinterpret_cast<sqlite3_file*>(kf + 1);
    kf->base.pMethods = nullptr;
    int rc = realVfs->xOpen(realVfs, name, kf->real, flags, outFlags);
    if (kf->real->pMethods) kf->base.pMethods = &killerMethods;
    return rc;
}

void installKiller()
{
    realVfs = sqlite3_vfs_find(nullptr);
    killer = *realVfs;
    killer.zName = "killer";
    killer.szOsFile = int(sizeof(KillerFile)) + realVfs->szOsFile;
    killer.xOpen = kOpen;
    killerMethods = {2,        kClose,      kRead,          kWrite,       kTruncate,   kSync,   kFileSize,
                     kLock,    kUnlock,     kCheckReserved, kFileControl, kSectorSize, kDevice, kShmMap,
                     kShmLock, kShmBarrier, kShmUnmap,      nullptr,      nullptr};
    sqlite3_vfs_register(&killer, 1);
}

// ---- the workstation -----------------------------------------------------------------------

void say(const std::string& line) { std::cout << line << std::endl; }

std::string waitLine()
{
    std::string line;
    std::getline(std::cin, line);
    return line;
}

std::unique_ptr<db::Query> query(const std::string& sql)
{
    auto q = std::make_unique<db::Query>("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

int list()
{
    auto q = query("select p.id_propriedade_rural, p.descricao from vorda_pec.propriedade_rural p"
                   " order by p.id_propriedade_rural");
    q->Open();
    say("ready " + std::to_string(q->FetchedRowCount()));
    waitLine();
    std::string descricao;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName("ID_PROPRIEDADE_RURAL").AsInteger() == 250)
            descricao = q->FieldByName("DESCRICAO").AsString();
    say("done " + std::to_string(q->RecordCount()) + " " + descricao);
    return 0;
}

int write(db::Database& database)
{
    database.StartTransaction();
    query("update vorda_pec.propriedade_rural set descricao = 'EM GRAVACAO' where id_propriedade_rural = 1")->ExecSQL();
    query("insert into vorda_fin.cidade (id_cidade, descricao, uf) values (9001, 'CIDADE EM GRAVACAO', 'MS')")
        ->ExecSQL();
    say("ready");
    const std::string what = waitLine();
    if (what == "commit") database.Commit();
    else database.Rollback();
    say("done");
    return 0;
}

int commit(db::Database& database, int batch, bool server)
{
    const std::string filler(300, 'x');
    int statements = 0;
    database.StartTransaction();
    for (const char* table : {"vorda_pec.teste_a", "vorda_fin.teste_b"}) {
        auto q = query(std::string("insert into ") + table + " (lote, n, texto) values (:lote, :n, :texto)");
        for (int n = 0; n < 40; ++n) {
            q->ParamByName("lote").setAsInteger(batch);
            q->ParamByName("n").setAsInteger(n);
            q->ParamByName("texto").setAsString(filler + std::to_string(n));
            q->ExecSQL();
            if (server && ++statements == killAt) ::kill(::getpid(), SIGKILL);
        }
    }
    armed = true;
    database.Commit();
    armed = false;
    say("committed " + std::to_string(writes));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peer_workstation list|write|commit FOLDER [BATCH N]\n");
        return 2;
    }
    const std::string role = argv[1];
    if (role == "commit") {
        if (argc < 5) return 2;
        killAt = std::atol(argv[4]);
        if (!hostdb::isServer(argv[2])) installKiller();
    }
    try {
        auto conn = db::Connection::open(argv[2]);
        hostdb::install(*conn);
        db::Database database("Data_Base");
        database.setHandle(conn.get());
        if (role == "list") return list();
        if (role == "write") return write(database);
        if (role == "commit") return commit(database, std::atoi(argv[3]), conn->isServer());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peer_workstation: %s\n", e.what());
        return 1;
    }
    return 2;
}
