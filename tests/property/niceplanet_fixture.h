#pragma once
// The monitoring-service client against the loopback stand-in of the service, over a real
// host database with the demo data (fresh in memory per test) whose "SMGEO" integration
// points at the stand-in.
#include "qt_test_env.h"

#include "niceplanet_stub.h"

#include "property/U_NicePlanetAPI.h"

#include "hostdb.h"
#include "testdb.h"

#include "db/database.h"
#include "db/query.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace niceplanet_test {

// One row of the integration log.
struct LogRow {
    int recurso = 0;
    std::string identificador, chave, situacao, envio, retorno, mensagem;
};

class NicePlanetTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        VORDA_SKIP_WITHOUT_SERVER();
        conn = testdb::fresh();
        hostdb::loadDemo(*conn);
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
        stub.Reset();
        stubs::ConfigureIntegration("Data_Base", stub);
    }
    void TearDown() override
    {
        tNicePlanetAPI::DefaultTls() = {};
        UiTest::TearDown();
        database.reset();
        conn.reset();
    }

    // An Oracle statement run through the shared connection, as the module writes them.
    void Sql(const std::string& text)
    {
        db::Query q("Data_Base");
        q.SQL().SetText(text);
        q.ExecSQL();
    }

    // The log rows in the order written; the http warning rows only when asked for.
    std::vector<LogRow> Log(bool comAvisos = false)
    {
        db::Query q("Data_Base");
        q.SQL().SetText("SELECT * FROM vorda_mat.integracao_log ORDER BY id_integracao_log");
        q.Open();
        std::vector<LogRow> rows;
        for (; !q.Eof(); q.Next()) {
            LogRow r;
            r.recurso = int(q.FieldByName("ID_INTEGRACAO_RECURSO").AsInteger());
            r.identificador = q.FieldByName("IDENTIFICADOR").AsString();
            r.chave = q.FieldByName("CHAVE").AsString();
            r.situacao = q.FieldByName("SITUACAO").AsString();
            r.envio = q.FieldByName("JSON_ENVIO").AsString();
            r.retorno = q.FieldByName("JSON_RETORNO").AsString();
            r.mensagem = q.FieldByName("MENSAGEM_RETORNO").AsString();
            if (comAvisos || r.situacao != "Aviso") rows.push_back(r);
        }
        return rows;
    }

    // Neither the password nor the token appears anywhere in the log.
    void EsperaLogSemSegredos()
    {
        for (const LogRow& r : Log(true))
            for (const std::string* campo : {&r.identificador, &r.chave, &r.envio, &r.retorno, &r.mensagem}) {
                EXPECT_EQ(campo->find(stubs::NicePlanetStub::kSenha), std::string::npos) << *campo;
                EXPECT_EQ(campo->find(stubs::NicePlanetStub::kToken), std::string::npos) << *campo;
            }
    }

    stubs::NicePlanetStub stub;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

} // namespace niceplanet_test
