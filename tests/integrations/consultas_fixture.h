#pragma once
// The host-database stand-in with its demo data (one shipping manifest among it) and the
// database component the query texts run through; in the binary's PostgreSQL pass, a server
// database of the test's own.
#include "hostdb.h"
#include "testdb.h"

#include "db/db.h"
#include "soap/types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace consultas {

using Row = std::map<std::string, rtl::Variant>;

class ConsultasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        conn = testdb::fresh();
        hostdb::loadDemo(*conn);
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
    }

    // Every row of sql with the binds given, column names as the database gives them.
    std::vector<Row> Rows(const std::string& sql, const std::map<std::string, rtl::Variant>& binds,
                          std::vector<std::string>* columns = nullptr)
    {
        db::Query q("Data_Base");
        q.SQL().SetText(sql);
        for (const auto& [name, value] : binds) q.ParamByName(name).setValue(value);
        q.Open();
        if (columns) {
            columns->clear();
            for (int i = 0; i < q.FieldCount(); ++i) columns->push_back(q.Fields(i).FieldName());
        }
        std::vector<Row> rows;
        for (; !q.Eof(); q.Next()) {
            Row r;
            for (int i = 0; i < q.FieldCount(); ++i) r[upper(q.Fields(i).FieldName())] = q.Fields(i).Value();
            rows.push_back(std::move(r));
        }
        return rows;
    }

    void Exec(const std::string& sql) { conn->execScript(sql); }

    static std::string upper(std::string s)
    {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

// A member's name as a column alias: upper case, an underscore between its words
// (CNPJUnidade -> CNPJ_UNIDADE, ViagemPrioritaria -> VIAGEM_PRIORITARIA).
inline std::string AliasOf(const std::string& member)
{
    std::string out;
    for (size_t i = 0; i < member.size(); ++i) {
        const char c = member[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        const bool afterLower = i > 0 && std::islower(static_cast<unsigned char>(member[i - 1]));
        const bool endsRun = i > 0 && std::isupper(static_cast<unsigned char>(member[i - 1])) &&
                             i + 1 < member.size() && std::islower(static_cast<unsigned char>(member[i + 1]));
        if (upper && (afterLower || endsRun)) out += '_';
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The aliases of a query's columns that name no member of the contract, links, counts and the
// given exceptions left aside.
inline std::vector<std::string> AliasesWithoutMember(const std::vector<std::string>& columns,
                                                     const soap::TypeInfo& contract, const std::set<std::string>& aside)
{
    std::set<std::string> aliases;
    for (int i = 0; i < soap::MemberCount(contract); ++i) aliases.insert(AliasOf(soap::MemberAt(contract, i).name));
    std::vector<std::string> out;
    for (std::string c : columns) {
        for (char& ch : c) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (!aside.count(c) && !aliases.count(c)) out.push_back(c);
    }
    return out;
}

} // namespace consultas
