#pragma once
// A fresh demo database in memory behind "Data_Base" and the shared search dialog, per test.
#include "qt_test_env.h"

#include "framework/C_PesquisaGlobal5.h"

#include "hostdb.h"
#include "testdb.h"

#include "db/database.h"

#include <memory>

class BancoDemo : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        VORDA_SKIP_WITHOUT_SERVER();
        conn = testdb::fresh();
        hostdb::loadDemo(*conn);
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    }
    // Derived fixtures free their forms first.
    void TearDown() override
    {
        ui::FreeAndNil(F_PesquisaGlobal5);
        UiTest::TearDown();
        database.reset();
        conn.reset();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};
