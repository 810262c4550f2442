#include "bigdemo.h"

#include "hostdb.h"

#include "db/db.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

// The columns of a table, as its query reads them.
std::vector<std::string> columnsOf(const std::string& table)
{
    db::Query q("BigDemo");
    q.SQL().Add("select * from " + table + " where 1 = 0");
    q.Open();
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).FieldName());
    return names;
}

// Copies every row of table that belongs to the demo's properties, `copies` times; the
// columns in shifted get copy * 1000 added, so keys stay apart.
void copyRows(db::Connection& c, const std::string& table, const std::vector<std::string>& shifted, int copies)
{
    std::string list, select;
    for (const std::string& col : columnsOf(table)) {
        const bool shift = std::find(shifted.begin(), shifted.end(), col) != shifted.end();
        list += (list.empty() ? "" : ", ") + col;
        select += (select.empty() ? "" : ", ") + (shift ? "t." + col + " + n.k * 1000" : "t." + col);
    }
    c.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) INSERT INTO " + table + " (" +
               list + ") SELECT " + select + " FROM " + table + " t, n WHERE t.ID_PROPRIEDADE_RURAL < 1000",
           {rtl::Variant(int64_t(copies))});
}

} // namespace

void buildLargeRegister(const std::string& folder, int properties)
{
    auto conn = hostdb::openDemo(folder);
    db::Database database("BigDemo");
    database.setHandle(conn.get());
    const int demo = int(conn->selectValue("SELECT count(*) FROM vorda_pec.propriedade_rural").toInt64());
    if (demo == 0 || demo > 1000) throw std::runtime_error("the demo database is not as expected");
    const int copies = (properties + demo - 1) / demo - 1;
    if (copies <= 0) return;
    conn->exec("BEGIN IMMEDIATE");
    copyRows(*conn, "vorda_pec.historico_bloqueio_propriedade",
             {"SEQUENCIAL_HISTORICO_BLOQUEIO", "ID_PROPRIEDADE_RURAL"}, copies);
    copyRows(*conn, "vorda_pec.propriedade_rural_distancia", {"ID_PROPRIEDADE_RURAL_DISTANCIA", "ID_PROPRIEDADE_RURAL"},
             copies);
    copyRows(*conn, "vorda_pec.propriedade_rural", {"ID_PROPRIEDADE_RURAL"}, copies);
    conn->exec("COMMIT");
    // The server's planner sees the copies at once, not when its autovacuum gets to them.
    if (conn->isServer()) conn->exec("ANALYZE");
}

std::string serverArgument(int argc, char** argv, std::string& other)
{
    std::string server;
    if (const char* env = std::getenv("VORDA_TEST_PG")) server = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pg" && i + 1 < argc) server = argv[++i];
        else other = a;
    }
    return server;
}

} // namespace bench
