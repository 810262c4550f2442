#pragma once
// Widget tests over a real database: a fresh in-memory SQLite database per test (or a
// database folder a test names), attached to the database component "Data_Base".
#include "qt_test_env.h"

#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/updatesql.h"

#include <memory>
#include <string>

namespace uitest {

class UiDbTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        conn = db::Connection::open(databasePath());
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
    }
    void TearDown() override
    {
        UiTest::TearDown(); // forms (and their data sources) go first
        queries.clear();
        database.reset();
        conn.reset();
    }

    virtual std::string databasePath() const { return ":memory:"; }

    // A query on "Data_Base" kept alive for the test.
    db::Query* query(const std::string& sql, bool cachedUpdates = false)
    {
        auto q = std::make_unique<db::Query>("Data_Base");
        q->SQL().SetText(sql);
        if (cachedUpdates) q->setCachedUpdates(true);
        queries.push_back(std::move(q));
        return queries.back().get();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    std::vector<std::unique_ptr<db::Query>> queries;
};

} // namespace uitest
