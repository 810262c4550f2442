#include "hostdb.h"

#include "routines.h"
#include "sqlscripts.h"

#include "db/errors.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace hostdb {

namespace {

// The host's sequences (SQ_ and the table's name, shortened where too long), with the
// key column each one feeds, so that demo data can move them past its own keys.
struct Sequence {
    const char* name;
    const char* table;
    const char* key;
};
const Sequence kSequences[] = {
    {"VORDA_PEC.SQ_PROPRIEDADE_RURAL", "vorda_pec.propriedade_rural", "id_propriedade_rural"},
    {"VORDA_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE", "vorda_pec.historico_bloqueio_propriedade",
     "sequencial_historico_bloqueio"},
    {"VORDA_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA", "vorda_pec.propriedade_rural_distancia",
     "id_propriedade_rural_distancia"},
    {"VORDA_PEC.SQ_PROPRIEDADE_RURAL_DOCTOS", "vorda_pec.propriedade_rural_documentos", "id_propriedade_rural_doctos"},
    {"VORDA_PEC.SQ_ORDEM_COMPRA_MONITORAMENTO", "vorda_pec.ordem_compra_monitoramento",
     "id_ordem_compra_monitoramento"},
    {"VORDA_FIN.SQ_CIDADE", "vorda_fin.cidade", "id_cidade"},
    {"VORDA_MAT.SQ_INTEGRACAO_LOG", "vorda_mat.integracao_log", "id_integracao_log"},
};

const std::vector<detail::SqlScript>& scriptsOf(const db::Connection& conn)
{
    return conn.isServer() ? detail::pgScripts() : detail::sqlScripts();
}

const char* script(const db::Connection& conn, const char* name)
{
    for (const auto& s : scriptsOf(conn))
        if (std::strcmp(s.name, name) == 0) return s.text;
    throw db::EDatabaseError(std::string("hostdb: script ") + name + " not embedded");
}

// Runs a step all or nothing. Outside a transaction the write lock is taken first: a read
// followed by a write could otherwise meet another workstation's commit in between.
template <typename Step>
void atomically(db::Connection& conn, Step step)
{
    const bool own = !conn.inTransaction();
    conn.exec(own ? "BEGIN IMMEDIATE" : "SAVEPOINT hostdb");
    // On a server, installs take turns through a lock of the transaction (released at its end).
    if (own && conn.isServer()) conn.selectValue("SELECT pg_advisory_xact_lock(7402513)");
    try {
        step();
    } catch (...) {
        if (own) {
            conn.exec("ROLLBACK");
        } else {
            conn.exec("ROLLBACK TO hostdb");
            conn.exec("RELEASE hostdb");
        }
        throw;
    }
    conn.exec(own ? "COMMIT" : "RELEASE hostdb");
}

// Fingerprint of the schema scripts, kept in the database: a database the same scripts
// installed needs no writing, so a workstation starts while another one is writing.
int64_t schemaVersion(const db::Connection& conn)
{
    uint32_t h = 2166136261u;
    for (const auto& s : scriptsOf(conn)) {
        if (std::strcmp(s.name, "demo") == 0) continue;
        for (const char* p = s.text; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    }
    return int64_t(h & 0x7FFFFFFF);
}

bool folderHasFiles(const std::filesystem::path& folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) &&
           std::filesystem::directory_iterator(folder, ec) != std::filesystem::directory_iterator();
}

// A server database: the scripts for PostgreSQL, with the routines in the database itself;
// the version of the scripts that installed it is kept in a table of the stand-in's own.
void installOnServer(db::Connection& conn)
{
    const int64_t version = schemaVersion(conn);
    auto installed = [&] {
        if (conn.selectValue("SELECT to_regclass('public.hostdb_versao') IS NOT NULL").toInt() == 0) return false;
        return conn.selectValue("SELECT max(versao) FROM public.hostdb_versao").toInt64() == version;
    };
    if (!installed()) {
        atomically(conn, [&] {
            if (installed()) return; // another workstation did it while this one waited
            for (const auto& s : detail::pgScripts())
                if (std::strcmp(s.name, "demo") != 0) conn.execScript(s.text);
            conn.execScript("CREATE TABLE IF NOT EXISTS public.hostdb_versao (versao bigint);"
                            "DELETE FROM public.hostdb_versao;"
                            "INSERT INTO public.hostdb_versao VALUES (" + std::to_string(version) + ")");
        });
    }
    // The session's identity, taken outside any transaction so that no rollback gives it back.
    if (!conn.inTransaction()) conn.selectValue("SELECT vorda.hostdb_conexao()");
}

} // namespace

bool isServer(const std::string& database)
{
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

void install(db::Connection& conn)
{
    if (conn.isServer()) return installOnServer(conn);
    detail::defineRoutines(conn);
    const int64_t version = schemaVersion(conn);
    if (conn.selectValue("PRAGMA user_version").toInt64() != version) {
        atomically(conn, [&] {
            for (const auto& s : detail::sqlScripts())
                if (std::strcmp(s.name, "demo") != 0) conn.execScript(s.text);
            conn.execScript("PRAGMA user_version = " + std::to_string(version));
        });
    }
    for (const auto& s : kSequences)
        if (!conn.sequenceExists(s.name)) conn.createSequence(s.name);
    // The session rows of this connection alone, in its own temporary store (found before the
    // shared view of the same name): writing them takes no lock of the shared file, so a host
    // starts while another workstation is writing.
    conn.exec("CREATE TEMP TABLE IF NOT EXISTS \"vorda.vorda_session\""
              " (name VARCHAR2(100), n_value NUMBER, c_value VARCHAR2(4000))");
}

void loadDemo(db::Connection& conn)
{
    atomically(conn, [&] { conn.execScript(script(conn, "demo")); });
    if (conn.isServer()) return; // the server's demo script moves the sequences itself
    // Sequences go on after the demo's keys; a value once taken is never given again.
    for (const auto& s : kSequences) {
        int64_t last =
            conn.selectValue(std::string("SELECT COALESCE(MAX(") + s.key + "), 0) FROM " + s.table).toInt64();
        while (conn.nextVal(s.name) < last) {}
    }
    // Statistics from the start, as after any bulk load: the planner then knows the small
    // tables are small; closing connections keep them current as the register grows.
    conn.exec("ANALYZE");
}

std::unique_ptr<db::Connection> openDemo(const std::string& folder)
{
    if (isServer(folder)) {
        // A server database: created with the demo data when it holds no host tables yet.
        auto conn = db::Connection::open(folder);
        const bool existed =
            conn->selectValue("SELECT to_regclass('vorda_pec.propriedade_rural') IS NOT NULL").toInt() != 0;
        install(*conn);
        if (!existed) loadDemo(*conn);
        return conn;
    }
    bool existed = folderHasFiles(folder);
    std::filesystem::create_directories(folder);
    auto conn = db::Connection::open(folder);
    install(*conn);
    if (!existed) loadDemo(*conn);
    return conn;
}

std::unique_ptr<db::Connection> freshTestDatabase()
{
    auto conn = db::Connection::open(":memory:");
    install(*conn);
    return conn;
}

int installOnEveryConnection()
{
    return db::Connection::addOpenHook([](db::Connection& c) { install(c); });
}

void writeSession(db::Connection& conn, const std::vector<std::pair<std::string, std::string>>& params)
{
    auto write = [&] {
        int64_t last = conn.selectValue("SELECT COALESCE(MAX(n_value), 0) FROM vorda.vorda_session").toInt64();
        for (const auto& [name, value] : params)
            conn.exec("INSERT INTO vorda.vorda_session (name, n_value, c_value) VALUES (?1, ?2, ?3)",
                      {rtl::Variant(std::string(kSessionMarker) + name), rtl::Variant(++last), rtl::Variant(value)});
    };
    if (conn.isServer()) return atomically(conn, write);
    // The connection's own temporary rows: a savepoint, which waits for no other workstation.
    conn.exec("SAVEPOINT hostdb_sessao");
    try {
        write();
    } catch (...) {
        conn.exec("ROLLBACK TO hostdb_sessao");
        conn.exec("RELEASE hostdb_sessao");
        throw;
    }
    conn.exec("RELEASE hostdb_sessao");
}

void openHostSession(db::Connection& conn, const std::string& language, const std::string& company)
{
    writeSession(conn, {{"LANGUAGE", language}, {"DEFAULT COMPANY", company}});
    db::Args args{rtl::Variant(company)};
    conn.callProcedure("VORDA.PKG_VORDA.SET_EMPRESA", args);
}

void addPendingInconsistency(db::Connection& conn, const Inconsistencia& row)
{
    conn.exec("INSERT INTO vorda_fis.inconsistencia_contab_linhas"
              " (id_conexao, pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)"
              " VALUES (hostdb_conexao(), 1, ?1, ?2, ?3, ?4, ?5, ?6)",
              {rtl::Variant(row.codigoEmpresa), row.data == 0 ? rtl::Variant() : rtl::Variant::DateTime(row.data),
               rtl::Variant(row.chave), rtl::Variant(row.especie), rtl::Variant(row.documento),
               rtl::Variant(row.descricaoErro)});
}

} // namespace hostdb
