// The database layer on a PostgreSQL server: the module's Oracle forms, binds, transactions,
// sequences and stored routines, on a database of each test's own (skipped without a server).
#include "pgscratch.h"

#include "db/db.h"
#include "db/errors.h"
#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSchema = R"(
CREATE SCHEMA IF NOT EXISTS vorda; CREATE SCHEMA IF NOT EXISTS vorda_pec; CREATE SCHEMA IF NOT EXISTS vorda_fin;
CREATE SCHEMA IF NOT EXISTS vorda_mat;
CREATE TABLE vorda_pec.propriedade_rural (
  id_propriedade_rural numeric PRIMARY KEY, id_entidade numeric, descricao varchar(60),
  cep varchar(9), aliquota_funrural numeric(5,2));
INSERT INTO vorda_pec.propriedade_rural VALUES (1, 10, 'FAZENDA BOA VISTA', '78000-000', 2.5);
INSERT INTO vorda_pec.propriedade_rural VALUES (2, 10, 'SÍTIO ação', NULL, NULL);
CREATE TABLE vorda_pec.historico_bloqueio_propriedade (
  sequencial_historico_bloqueio numeric, id_propriedade_rural numeric, data timestamp(0), tipo char(1));
INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (1, 1, '2024-03-05 00:00:00', 'B');
INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (2, 1, '2024-03-05 00:00:00', 'D');
INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (3, 1, '2024-03-04 10:00:00', 'B');
CREATE TABLE vorda.vorda_session (name varchar(100), n_value numeric, c_value varchar(4000));
INSERT INTO vorda.vorda_session VALUES ('*BDE*LANGUAGE', 1, '2');
INSERT INTO vorda.vorda_session VALUES ('*BDE*DEFAULT COMPANY', 2, '3');
INSERT INTO vorda.vorda_session VALUES ('OTHER*BDE*', 3, 'x');
CREATE TABLE vorda.empresa_escolhida (empresa numeric);
CREATE FUNCTION vorda.pkg_vorda__get_no_insert() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT NULL::numeric $$;
CREATE FUNCTION vorda.pkg_vorda__get_no_update() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT 0::numeric $$;
CREATE FUNCTION vorda.pkg_vorda__get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT 3::numeric $$;
CREATE FUNCTION vorda_mat.cnpj(text) RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT CASE WHEN $1 = '11.111.111/1111-11' THEN 'N' ELSE 'S' END $$;
CREATE PROCEDURE vorda.pkg_vorda__set_empresa(p_empresa numeric) LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa < 0 THEN RAISE EXCEPTION 'Empresa % inválida', p_empresa; END IF;
  INSERT INTO vorda.empresa_escolhida VALUES (p_empresa);
END $$;
CREATE PROCEDURE vorda.pkg_vorda__dobra(INOUT p_valor numeric, OUT p_texto text) LANGUAGE plpgsql AS $$
BEGIN p_texto := 'era ' || p_valor; p_valor := p_valor * 2; END $$;
CREATE SEQUENCE vorda_pec.sq_propriedade_rural START WITH 100;
CREATE SEQUENCE vorda_fin.sq_cidade START WITH 7;
)";

class PgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pgscratch::server().empty()) GTEST_SKIP() << "VORDA_TEST_PG is not set";
        uri = pgscratch::create("vorda_layer_test_v2", [](const std::string& u) {
            auto c = db::Connection::open(u);
            c->execScript(kSchema);
        });
        conn = db::Connection::open(uri);
        conn->setServerClock([] { return rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15); });
        conn->session().serverHost = "srv";
        conn->session().host = "pc";
        conn->session().osUser = "ana";
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
    }

    std::unique_ptr<db::Query> query(const std::string& sql)
    {
        auto q = std::make_unique<db::Query>("Data_Base");
        q->SQL().SetText(sql);
        return q;
    }
    rtl::Variant value(const std::string& sql)
    {
        auto q = query(sql);
        q->Open();
        return q->IsEmpty() ? rtl::Variant() : q->Fields(0).Value();
    }

    std::string uri;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

std::string text(const rtl::Variant& v) { return v.isNull() ? "<null>" : v.toString(); }

struct Case {
    const char* name;
    const char* sql;
    const char* expected; // first column of the first row, as text ("<null>" for Null)
};

TEST_F(PgTest, OracleFormsAreMapped)
{
    const std::vector<Case> cases = {
        {"schema-qualified table", "select DESCRICAO from VORDA_PEC.PROPRIEDADE_RURAL where ID_PROPRIEDADE_RURAL = 1",
         "FAZENDA BOA VISTA"},
        {"dual", "SELECT 'X' FROM DUAL", "X"},
        {"sysdate", "SELECT SYSDATE \"Data\" FROM DUAL", "05/03/2024 14:30:15"},
        {"user", "select user \"USER\" from dual", "VORDA"},
        {"nvl", "select NVL(null, 5) x from dual", "5"},
        {"to_date with dashes",
         "select count(*) from vorda_pec.historico_bloqueio_propriedade where data = TO_DATE('05-03-2024', "
         "'DD-MM-YYYY')",
         "2"},
        {"to_date with time", "select TO_DATE('05/03/2024 10:20:30', 'DD/MM/YYYY HH24:MI:SS') from dual",
         "05/03/2024 10:20:30"},
        {"upper of accented letters",
         "select upper(descricao) from vorda_pec.propriedade_rural where id_propriedade_rural = 2", "SÍTIO AÇÃO"},
        {"like is case-sensitive", "select count(*) from vorda_pec.propriedade_rural where descricao like 'fazenda%'",
         "0"},
        {"sys_context db name", "select SYS_CONTEXT('USERENV', 'DB_NAME') from dual", ""},
        {"sys_context session user", "select sys_context('userenv', 'session_user') from dual", "VORDA"},
        {"sys_context client host and os user",
         "select sys_context('USERENV', 'HOST') || '/' || sys_context('USERENV', 'OS_USER') from dual", "pc/ana"},
        {"rpad of a blank", "select rpad(' ',2) || 'x' conector from dual", "  x"},
        {"substr from 0", "select substr('abcdef', 0, 3) from dual", "abc"},
        {"substr from the end", "select substr('abcdef', -2) from dual", "ef"},
        {"concat skips null", "select 'a' || null || 'b' from dual", "ab"},
        {"concat of numbers",
         "select id_propriedade_rural || ' - ' || descricao from vorda_pec.propriedade_rural where "
         "id_propriedade_rural = 1",
         "1 - FAZENDA BOA VISTA"},
        {"concat binds like plus", "select 1 + 2 || 'x' from dual", "3x"},
        {"concat of a fraction",
         "select 'v' || aliquota_funrural from vorda_pec.propriedade_rural where id_propriedade_rural = 1", "v2.5"},
        {"concat of nulls is null",
         "select cep || null from vorda_pec.propriedade_rural where id_propriedade_rural = 2", "<null>"},
        {"function without parentheses",
         "SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) NO_UPDATE from "
         "DUAL",
         "0"},
        {"function in where",
         "select count(*) from vorda_pec.propriedade_rural where id_propriedade_rural = 1 and 3 = "
         "VORDA.PKG_VORDA.Get_Empresa",
         "1"},
        {"function with argument", "select vorda_mat.cnpj('11.111.111/1111-11') \"valido\" from dual", "N"},
        {"function with empty parentheses", "select VORDA.PKG_VORDA.Get_Empresa() EMPRESA from dual", "3"},
        {"nextval qualified", "SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL", "100"},
        {"nextval unqualified", "SELECT SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL", "7"},
        {"currval", "SELECT SQ_CIDADE.CURRVAL FROM DUAL", "7"},
        {"trunc of sysdate", "select trunc(sysdate) from dual", "05/03/2024"},
        {"trunc of a number", "select trunc(2.75) from dual", "2"},
        {"trunc to decimal places", "select trunc(1.15, 2) from dual", "1,15"},
        {"rowid reads back its row",
         "select descricao from vorda_pec.propriedade_rural where rowid = (select rowid from "
         "vorda_pec.propriedade_rural where id_propriedade_rural = 2)",
         "SÍTIO ação"},
        {"dense rank",
         "select tipo from (select tipo, dense_rank() over (order by data desc, sequencial_historico_bloqueio desc) r "
         "from vorda_pec.historico_bloqueio_propriedade where id_propriedade_rural = 1) x where r = 1",
         "D"},
        {"to_char of a date", "select to_char(sysdate, 'DD/MM/YYYY') from dual", "05/03/2024"},
        {"to_char of a number without format", "select to_char(12.5) from dual", "12.5"},
        {"to_char with the numeric characters setting",
         "select to_char(1234.5, '9G990D000', 'NLS_NUMERIC_CHARACTERS='',.''') from dual", " 1.234,500"},
        {"table without alias answers to its bare name",
         "select propriedade_rural.descricao from vorda_pec.propriedade_rural where "
         "propriedade_rural.id_propriedade_rural = 1",
         "FAZENDA BOA VISTA"},
        {"schema name in a text stays text", "select 'vorda_pec.propriedade_rural' from dual",
         "vorda_pec.propriedade_rural"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        try {
            q->Open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        std::string expected = c.expected;
        if (std::string(c.name) == "sys_context db name") expected = conn->session().dbName;
        EXPECT_EQ(q->IsEmpty() ? std::string("<null>") : text(q->Fields(0).Value()), expected);
    }
}

TEST_F(PgTest, RowidIsListedUnderItsName)
{
    auto q = query("select rowid, descricao from vorda_pec.propriedade_rural order by id_propriedade_rural");
    q->Open();
    ASSERT_EQ(q->Fields(0).FieldName(), "ROWID");
    EXPECT_FALSE(q->Fields(0).AsString().empty());
}

TEST_F(PgTest, BindsAreSentApartRepeatedNamesShareAValueAndEmptyTextIsNull)
{
    auto q = query("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = :1 or id_entidade = "
                   ":ID and :id = 10");
    ASSERT_EQ(q->ParamCount(), 2u);
    q->ParamByName("1").setAsString("2");
    q->ParamByName("id").setAsFloat(99);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("DESCRICAO").AsString(), "SÍTIO ação");

    // A value that reads as SQL stays a value.
    auto ins = query("insert into vorda_pec.propriedade_rural (id_propriedade_rural, descricao, cep) values (:id, "
                     ":descricao, :cep)");
    ins->ParamByName("id").setAsInteger(3);
    ins->ParamByName("descricao").setAsString("X'); DROP TABLE vorda.vorda_session; --");
    ins->ParamByName("cep").setAsString("");
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
    EXPECT_EQ(text(value("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 3")),
              "X'); DROP TABLE vorda.vorda_session; --");
    EXPECT_EQ(text(value("select count(*) from vorda_pec.propriedade_rural where cep is null")), "2");
    EXPECT_EQ(text(value("select count(*) from vorda.vorda_session")), "3");

    // A bind the text does not type ($1 IS NULL) takes the type of its value.
    auto opt = query("select count(*) from vorda_pec.propriedade_rural where (:cep is null or cep = :cep)");
    opt->ParamByName("cep").setAsString("78000-000");
    opt->Open();
    EXPECT_EQ(opt->Fields(0).AsInteger(), 1);
}

TEST_F(PgTest, ColumnsKeepTheirTypes)
{
    auto q = query("select id_propriedade_rural, descricao nome, aliquota_funrural, data, tipo from "
                   "vorda_pec.propriedade_rural p join vorda_pec.historico_bloqueio_propriedade h using "
                   "(id_propriedade_rural) order by sequencial_historico_bloqueio");
    q->Open();
    EXPECT_EQ(q->FieldByName("NOME").DataType(), db::FieldType::String);
    EXPECT_EQ(q->FieldByName("NOME").Size(), 60);
    EXPECT_EQ(q->FieldByName("DATA").DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q->FieldByName("DATA").AsDateTime(), rtl::EncodeDateTime(2024, 3, 5, 0, 0, 0));
    EXPECT_DOUBLE_EQ(q->FieldByName("ALIQUOTA_FUNRURAL").AsFloat(), 2.5);
    EXPECT_EQ(q->FieldByName("ID_PROPRIEDADE_RURAL").AsInteger(), 1);

    auto w = query("update vorda_pec.historico_bloqueio_propriedade set data = :d where sequencial_historico_bloqueio "
                   "= 3");
    w->ParamByName("d").setAsDateTime(rtl::EncodeDateTime(2025, 1, 2, 3, 4, 5));
    w->ExecSQL();
    EXPECT_EQ(value("select data from vorda_pec.historico_bloqueio_propriedade where sequencial_historico_bloqueio = "
                    "3")
                  .toDateTime(),
              rtl::EncodeDateTime(2025, 1, 2, 3, 4, 5));
}

TEST_F(PgTest, NumbersOfEveryServerTypeReadAsWritten)
{
    conn->execScript(R"(
        CREATE TABLE vorda.numeros (n int, num numeric, real8 double precision, inteiro bigint, curto smallint, b boolean);
        INSERT INTO vorda.numeros VALUES
          (1, 12.00, 1e300, -9223372036854775808, -32768, true),
          (2, 123456789012345678, '-Infinity', 9223372036854775807, 32767, false),
          (3, 1234567890123456789.5, 'NaN', 0, 0, NULL),
          (4, 'NaN', -1.5e-7, -1, 1, NULL),
          (5, -0.125, 'Infinity', 42, -7, NULL),
          (6, 'Infinity', 0.1, 1, 1, NULL);
    )");
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double num, real8;
        int64_t inteiro, curto;
        const char* b;
    };
    const Row rows[] = {
        {12, 1e300, std::numeric_limits<int64_t>::min(), -32768, "1"},
        {123456789012345678.0, -inf, std::numeric_limits<int64_t>::max(), 32767, "0"},
        {1234567890123456789.5, nan, 0, 0, ""},
        {nan, -1.5e-7, -1, 1, ""},
        {-0.125, inf, 42, -7, ""},
        {inf, 0.1, 1, 1, ""},
    };
    auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    auto q = query("select num, real8, inteiro, curto, b from vorda.numeros order by n");
    q->Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(q->RecNo());
        ASSERT_FALSE(q->Eof());
        EXPECT_PRED2(same, r.num, q->FieldByName("NUM").AsFloat());
        EXPECT_PRED2(same, r.real8, q->FieldByName("REAL8").AsFloat());
        EXPECT_EQ(q->FieldByName("INTEIRO").AsInteger(), r.inteiro);
        EXPECT_EQ(q->FieldByName("CURTO").AsInteger(), r.curto);
        EXPECT_EQ(q->FieldByName("B").AsString(), r.b);
        q->Next();
    }
    EXPECT_TRUE(q->Eof());
    // One value read plainly: whole numerics as integers, to the last digit.
    auto single = [&](const char* column, int n) {
        return conn->selectValue(std::string("SELECT ") + column + " FROM vorda.numeros WHERE n = ?1",
                                 {rtl::Variant(n)});
    };
    EXPECT_EQ(single("num", 1).type(), rtl::Variant::Type::Int);
    EXPECT_EQ(single("num", 1).toInt64(), 12);
    EXPECT_EQ(single("num", 2).toInt64(), 123456789012345678);
    EXPECT_DOUBLE_EQ(single("num", 5).toDouble(), -0.125);
    EXPECT_TRUE(std::isnan(single("num", 4).toDouble()));
    EXPECT_EQ(single("real8", 2).toDouble(), -inf);
    EXPECT_EQ(single("inteiro", 1).toInt64(), std::numeric_limits<int64_t>::min());
}

// Texts and dates are not copied out of the server's result: the rows keep it, past the end
// of the cursor, while the connection runs other statements, and through edits.
TEST_F(PgTest, RowsReadInPlaceOutliveTheirCursor)
{
    conn->execScript(R"(
        CREATE TABLE vorda.linhas (n int, nome varchar(40), dia date, momento timestamp(0), obs text);
        INSERT INTO vorda.linhas
        SELECT i, 'FAZENDA ' || i, DATE '2024-01-01' + i, TIMESTAMP '2024-01-01 10:30:00' + i * INTERVAL '1 minute',
               CASE WHEN i % 2 = 0 THEN repeat('x', i) END
          FROM generate_series(1, 300) i;
    )");
    auto expectRow = [](db::Query& q, int n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(q.FieldByName("N").AsInteger(), n);
        EXPECT_EQ(q.FieldByName("NOME").AsString(), "FAZENDA " + std::to_string(n));
        EXPECT_EQ(q.FieldByName("DIA").AsDateTime(), rtl::EncodeDateTime(2024, 1, 1, 0, 0, 0) + n);
        EXPECT_EQ(q.FieldByName("MOMENTO").AsString(),
                  rtl::DateTimeToStr(rtl::EncodeDateTime(2024, 1, 1, 10, 30, 0) + n / 1440.0));
        EXPECT_EQ(q.FieldByName("OBS").AsString(), n % 2 ? std::string() : std::string(size_t(n), 'x'));
    };
    auto q = query("select n, nome, dia, momento, obs from vorda.linhas order by n");
    q->setCachedUpdates(true);
    q->Open();
    q->Last(); // every row read: the cursor is done and its statement gives the result up
    EXPECT_EQ(q->RecordCount(), 300);
    // Other results come and go on the connection, over the memory of a result let go.
    for (int i = 0; i < 3; ++i) {
        auto other = query("select n, nome, dia, momento, obs from vorda.linhas order by n desc");
        other->Open();
        other->Last();
    }
    q->First();
    q->Edit();
    q->FieldByName("NOME").setAsString("EDITADA");
    q->Post();
    q->CancelUpdates();
    for (int n = 1; n <= 300; ++n, q->Next()) expectRow(*q, n);
    EXPECT_TRUE(q->Eof());
}

TEST_F(PgTest, BlocksCallTheDatabasesProcedures)
{
    auto q = query("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:EMPRESA); END;");
    q->ParamByName("EMPRESA").setAsInteger(4);
    q->ExecSQL();
    EXPECT_EQ(text(value("select empresa from vorda.empresa_escolhida")), "4");

    auto out = query("begin vorda.pkg_vorda.dobra(:valor, :texto); end;");
    out->ParamByName("valor").setAsInteger(21);
    out->ParamByName("texto").setAsString("");
    out->ExecSQL();
    EXPECT_EQ(out->ParamByName("valor").AsInteger(), 42);
    EXPECT_EQ(out->ParamByName("texto").AsString(), "era 21");

    // A failing block leaves nothing of its earlier steps.
    auto bad = query("BEGIN INSERT INTO vorda.empresa_escolhida VALUES (9); VORDA.PKG_VORDA.SET_EMPRESA(-1); END;");
    try {
        bad->ExecSQL();
        ADD_FAILURE() << "ran";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Empresa -1 inválida"), std::string::npos) << e.what();
        EXPECT_NE(e.statement().find("SET_EMPRESA(-1)"), std::string::npos);
    }
    EXPECT_EQ(text(value("select count(*) from vorda.empresa_escolhida")), "1");
}

TEST_F(PgTest, UnmappableFormsFailNamingTheStatement)
{
    struct Refusal {
        const char* name;
        std::string sql;
        const char* message;
    };
    const std::vector<Refusal> cases = {
        {"outer join marker",
         "select p.descricao from vorda_pec.propriedade_rural p, vorda_fin.cep c where p.cep = c.cep(+)", "(+)"},
        {"rownum", "select descricao from vorda_pec.propriedade_rural where rownum = 1", "ROWNUM"},
        {"connect by", "select 1 from dual connect by level < 3", "CONNECT BY"},
        {"minus", "select 1 from dual minus select 2 from dual", "MINUS"},
        {"date arithmetic on a date of unknown type", "select x.d - 1 from (select sysdate d from dual) x",
         "Date arithmetic"},
        {"two statements", "select 1 from dual; select 2 from dual", "one statement"},
        {"merge", "merge into vorda.x using dual on (1 = 1)", "not supported"},
        {"unknown stored routine", "select vorda.pkg_nada.faz(1) from dual", "VORDA.PKG_NADA.FAZ"},
        {"unknown function", "select decode(1, 1, 'a') from dual", "decode"},
        {"unknown table", "select * from vorda_pec.nao_existe", "nao_existe"},
        {"unknown sequence", "select vorda.sq_nada.nextval from dual", "sq_nada"},
        {"a NUL inside a literal", std::string("select 'a\0b' from dual", 22), "caractere nulo"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        try {
            q->Open();
            ADD_FAILURE() << "opened: " << c.sql;
        } catch (const db::EDatabaseError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_EQ(e.statement(), c.sql);
        }
    }
    // DUAL is read-only for sessions.
    auto w = query("INSERT INTO DUAL VALUES ('Y')");
    try {
        w->ExecSQL();
        ADD_FAILURE() << "dual written";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01031"), std::string::npos) << e.what();
    }
}

TEST_F(PgTest, TransactionsSavepointsAndSequences)
{
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    EXPECT_EQ(text(value("select vorda_fin.sq_cidade.nextval from dual")), "7");
    auto ins = query("insert into vorda.vorda_session (name, n_value) values ('t', 9)");
    ins->ExecSQL();
    // A failing statement undoes itself only, as on Oracle: the transaction goes on.
    auto bad = query("insert into vorda_pec.propriedade_rural (id_propriedade_rural) values (1)");
    EXPECT_THROW(bad->ExecSQL(), db::EDatabaseError);
    EXPECT_EQ(text(value("select count(*) from vorda.vorda_session")), "4");
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(text(value("select count(*) from vorda.vorda_session")), "3");
    // Sequences are not undone by a rollback.
    EXPECT_EQ(conn->nextVal("VORDA_FIN.SQ_CIDADE"), 8);
    EXPECT_EQ(conn->currVal("sq_cidade"), 8);
    EXPECT_TRUE(conn->sequenceExists("vorda_pec.sq_propriedade_rural"));
    EXPECT_FALSE(conn->sequenceExists("vorda_pec.sq_nada"));
    conn->createSequence("VORDA_PEC.SQ_NOVA", 5, 5);
    EXPECT_EQ(conn->nextVal("VORDA_PEC.SQ_NOVA"), 5);
    EXPECT_EQ(conn->nextVal("VORDA_PEC.SQ_NOVA"), 10);
    EXPECT_THROW(conn->createSequence("VORDA_PEC.SQ_NOVA"), db::EDatabaseError);
}

TEST_F(PgTest, CachedUpdatesApplyAllOrNothing)
{
    auto q = query("select id_propriedade_rural, descricao from vorda_pec.propriedade_rural order by 1");
    db::UpdateSQL upd;
    upd.ModifySQL().SetText("update vorda_pec.propriedade_rural set descricao = :descricao where id_propriedade_rural = "
                     ":old_id_propriedade_rural");
    upd.InsertSQL().SetText("insert into vorda_pec.propriedade_rural (id_propriedade_rural, descricao) values "
                     "(:id_propriedade_rural, :descricao)");
    q->setUpdateObject(&upd);
    q->setCachedUpdates(true);
    q->Open();
    q->Edit();
    q->FieldByName("DESCRICAO").setAsString("NOVA");
    q->Post();
    q->Append();
    q->FieldByName("ID_PROPRIEDADE_RURAL").setAsInteger(2); // a key that exists: the whole apply fails
    q->FieldByName("DESCRICAO").setAsString("DUPLICADA");
    q->Post();
    EXPECT_THROW(q->ApplyUpdates(), db::EDatabaseError);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(text(value("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 1")),
              "FAZENDA BOA VISTA");
    q->CancelUpdates();
    q->First();
    q->Edit();
    q->FieldByName("DESCRICAO").setAsString("NOVA");
    q->Post();
    q->Append();
    q->FieldByName("ID_PROPRIEDADE_RURAL").setAsInteger(5);
    q->FieldByName("DESCRICAO").setAsString("DUPLICADA");
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(text(value("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 1")), "NOVA");
    EXPECT_EQ(text(value("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 5")),
              "DUPLICADA");
}

TEST_F(PgTest, AWriteWaitingTooLongForAnotherSessionGetsTheInUseMessage)
{
    auto other = db::Connection::open(uri);
    other->exec("BEGIN");
    other->exec("UPDATE vorda_pec.propriedade_rural SET cep = 'x' WHERE id_propriedade_rural = 1");
    conn->setBusyTimeout(200);
    auto q = query("update vorda_pec.propriedade_rural set descricao = 'y' where id_propriedade_rural = 1");
    try {
        q->ExecSQL();
        ADD_FAILURE() << "not blocked";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), db::kRegistroEmUso);
    }
    other->exec("ROLLBACK");
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 1);
}

TEST_F(PgTest, ManyOneOffTextsAndAQueryKeptOpenAcrossThem)
{
    auto kept = query("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = :id");
    kept->ParamByName("id").setAsInteger(1);
    kept->Open();
    for (int i = 0; i < 700; ++i)
        EXPECT_EQ(value("select " + std::to_string(i) + " + 1 from dual").toInt(), i + 1);
    kept->Close();
    kept->ParamByName("id").setAsInteger(2);
    kept->Open();
    EXPECT_EQ(kept->Fields(0).AsString(), "SÍTIO ação");
}

TEST_F(PgTest, PlainStatementsTakeSqliteStylePlaceholders)
{
    EXPECT_EQ(conn->exec("UPDATE vorda.vorda_session SET c_value = ?1 WHERE n_value = ?2", {rtl::Variant("z"),
                                                                                            rtl::Variant(3)}),
              1);
    EXPECT_EQ(conn->selectValue("SELECT c_value FROM vorda.vorda_session WHERE n_value = ?", {rtl::Variant(3)})
                  .toString(),
              "z");
    conn->exec("SAVEPOINT p");
    EXPECT_TRUE(conn->inTransaction());
    conn->exec("DELETE FROM vorda.vorda_session");
    conn->exec("ROLLBACK TO p");
    conn->exec("RELEASE p");
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->selectValue("SELECT count(*) FROM vorda.vorda_session").toInt(), 3);
}

} // namespace

// A connection string may carry a password, in its user part or as a parameter: a failed
// connection names only where it points. No server needed: nothing listens on port 1.
TEST(PgConnect, AFailedConnectionNeverShowsThePassword)
{
    struct Case {
        const char* uri;
        bool readable; // a raw '@' in the password leaves libpq unable to read the string
    };
    for (const Case& c : {Case{"postgresql://vorda:s3gr3d0@127.0.0.1:1/plant?connect_timeout=2", true},
                          Case{"postgresql://vorda@127.0.0.1:1/plant?password=s3gr3d0&connect_timeout=2", true},
                          Case{"postgresql://vorda:s3gr@d0@127.0.0.1:1/plant?connect_timeout=2", false}}) {
        try {
            db::Connection::open(c.uri);
            ADD_FAILURE() << "connected to port 1";
        } catch (const db::EDatabaseError& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.find("s3gr"), std::string::npos) << text;
            if (c.readable) EXPECT_NE(text.find("127.0.0.1:1/plant"), std::string::npos) << text;
        }
    }
}
