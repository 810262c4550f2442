#pragma once
// The host stand-in database of a test: in memory, or, in a binary's PostgreSQL pass, a
// database of the test's own on the server, copied from a template that the host scripts
// installed once (see pgscratch.h).
#include "hostdb.h"
#include "pgscratch.h"
#include "sqlscripts.h"

#include "db/connection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace testdb {

// Tests of the PostgreSQL pass skip themselves when no server is named.
#define VORDA_SKIP_WITHOUT_SERVER()                                                                                    \
    do {                                                                                                               \
        if (pgscratch::serverPass() && pgscratch::server().empty()) GTEST_SKIP() << "VORDA_TEST_PG is not set";      \
    } while (0)

// The template's name changes with the scripts.
inline std::string templateName()
{
    uint32_t h = 2166136261u;
    for (const auto& s : hostdb::detail::pgScripts()) {
        if (std::strcmp(s.name, "demo") == 0) continue;
        for (const char* p = s.text; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    }
    return "vorda_host_" + std::to_string(h);
}

// The URI of a new server database with the host tables and routines (no demo data).
inline std::string serverDatabase()
{
    return pgscratch::create(templateName(), [](const std::string& uri) {
        auto c = db::Connection::open(uri);
        hostdb::install(*c);
    });
}

inline std::unique_ptr<db::Connection> fresh()
{
    if (!pgscratch::serverPass()) return hostdb::freshTestDatabase();
    auto c = db::Connection::open(serverDatabase());
    hostdb::install(*c);
    c->session().dbName = "MEMORY"; // what the session reports of a test's own database, as in memory
    return c;
}

// A trigger that refuses every row of a write (event INSERT, UPDATE or DELETE) to
// schema.table for which condition holds (always when empty), with the message; written in
// the engine's own dialect. Names in the condition are read as the session reads them.
inline void refuseWrites(db::Connection& c, const std::string& schema, const std::string& table,
                         const std::string& name, const std::string& event, const std::string& condition,
                         const std::string& message)
{
    if (!c.isServer()) {
        c.execScript("CREATE TRIGGER " + schema + "." + name + " BEFORE " + event + " ON " + table +
                     (condition.empty() ? "" : " WHEN " + condition) + " BEGIN SELECT RAISE(ABORT, '" + message +
                     "'); END;");
        return;
    }
    c.execScript("CREATE FUNCTION " + schema + "." + name + "_recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " +
                 (condition.empty() ? std::string("true") : condition) + " THEN RAISE EXCEPTION '" + message +
                 "'; END IF; RETURN COALESCE(NEW, OLD); END $$;"
                 "CREATE TRIGGER " + name + " BEFORE " + event + " ON " + schema + "." + table +
                 " FOR EACH ROW EXECUTE FUNCTION " + schema + "." + name + "_recusa();");
}

} // namespace testdb
