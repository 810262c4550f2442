#pragma once
#include "db/db.h"
#include "fuzz_seeds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh in-memory host database with the component "Data_Base" attached to it.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = db::Connection::open(":memory:");
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
    }

    // A query on "Data_Base" with the given SQL lines.
    std::unique_ptr<db::Query> query(const std::string& sql)
    {
        fuzzseeds::Keep("sql", sql);
        auto q = std::make_unique<db::Query>("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }

    rtl::Variant value(const std::string& sql)
    {
        auto q = query(sql);
        q->Open();
        return q->Fields(0).Value();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};
