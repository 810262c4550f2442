// Every statement the module sends, written and bound as the module does, run through the
// database layer against the host database stand-in with its demo data.
#include "fuzz_seeds.h"
#include "hostdb.h"
#include "testdb.h"

#include "db/db.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One named parameter of a statement. The C++ literal decides the type that gets bound: 2.0 makes
// a floating-point parameter, "101" a text one, 1 an integer one, and an empty rtl::Variant() a
// null. Changing a literal's form therefore changes what is tested, even when the value looks the
// same.
struct Bind {
    // Written without the colon, so "1" stands for :1 and "empresa" for :empresa.
    const char* name;
    rtl::Variant value; // the variant's type is the parameter's type
};

// Open is for statements that return rows and Exec for those that only act. The choice also
// decides how runAll() reads `expected`: as the statement's own first value, or as what `check`
// finds afterwards.
enum class Run { Open, Exec };

// One table entry, filled by position, so the order of the fields is part of every table below; a
// new field belongs at the end, with a default. Trailing fields may be left out. An entry that
// needs a later field has to fill the ones before it, which is why Exec entries give rows as 0 to
// reach `check`, and Open entries give `check` as nullptr to reach `before`.
struct Statement {
    const char* name;
    std::vector<std::string> lines; // as the module adds them to the query
    // Matched by name and not by position. A parameter that occurs twice in the text is listed
    // once, as :ID is in "latest blocking" and :id_cidade in "new city".
    std::vector<Bind> binds;
    Run run = Run::Open;
    // Open: the first column of the first row as text ("<none>" without rows).
    // Exec: the first value of `check` afterwards.
    std::string expected;
    // Zero is a real expectation, so "not checked" has to be negative. The Exec branch of runAll()
    // never reads this field.
    int rows = -1; // Open: the number of rows, when checked
    // A query run after an Exec statement to show its effect. When it is null, the statement only
    // has to run without an exception, and `expected` is not looked at.
    const char* check = nullptr;
    // Prepares data or session values on the bare connection, after the demo data is loaded and
    // before the statement runs. What it sets up is gone again at the next entry.
    std::function<void(db::Connection&)> before = {};
};

// The engine's text of a duplicate key.
std::string uniqueFault()
{
    // The first wording is PostgreSQL's and the second SQLite's. A test that feeds a fault to the
    // error routine has to use the wording of the engine it is running on.
    return pgscratch::serverPass() ? "duplicate key value violates unique constraint \"cep_pkey\""
                                   : "UNIQUE constraint failed: cep.cep";
}

// A fresh stand-in with demo data, reached through "Data_Base" as the module reaches it.
class ModuleSql : public ::testing::Test {
protected:
    // A test can use conn and query() from its first line. runAll() replaces this database before
    // each entry, so anything a test prepares before calling runAll() is lost.
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        fresh();
    }

    // Rebuilds the whole environment: connection, demo data, clock, and the Database that queries
    // find by name. It can be called again at any point in a test, and pointers or queries taken
    // from the former connection must not be used after it.
    void fresh()
    {
        // The Database was given a bare pointer to the connection, so it has to go first; in the
        // other order it would briefly point at a destroyed connection.
        database.reset();
        conn.reset();
        conn = testdb::fresh();
        hostdb::loadDemo(*conn);
        // SYSDATE is fixed at 02/09/2024 08:30:05. The expected values of the date tests and of
        // "server clock" are worked out from this moment, so changing it means recalculating them
        // all.
        conn->setServerClock([] { return rtl::EncodeDateTime(2024, 9, 2, 8, 30, 5); });
        database = std::make_unique<db::Database>("Data_Base");
        // Only lends the connection: conn stays the owner and has to outlive this handle.
        database->setHandle(conn.get());
    }

    // Builds a query and binds it but does not run it; the caller chooses Open() or ExecSQL() and
    // owns the result. The query reaches the connection through the name "Data_Base" alone, so the
    // Database made by fresh() must exist. Parameters are set after the last line is added,
    // because they are looked up by name in the finished text.
    std::unique_ptr<db::Query> query(const std::vector<std::string>& lines, const std::vector<Bind>& binds = {})
    {
        auto q = std::make_unique<db::Query>("Data_Base");
        for (const std::string& l : lines) q->SQL().Add(l);
        // Done before binding and running, so the text of a statement that later fails is handed
        // over as well.
        fuzzseeds::Keep("sql", q->SQL().Text());
        for (const Bind& b : binds) q->ParamByName(b.name).setValue(b.value);
        return q;
    }

    // Runs a query and reduces the answer to one text that a table can hold: the first column of
    // the first row. Exceptions pass through to the caller, which is what expectRefused() relies
    // on. The row count is handed back only when the caller gives a pointer.
    std::string first(const std::vector<std::string>& lines, const std::vector<Bind>& binds = {}, int* rows = nullptr)
    {
        auto q = query(lines, binds);
        q->Open();
        if (rows) *rows = q->RecordCount();
        q->First();
        return q->IsEmpty()            ? std::string("<none>")
               : q->Fields(0).IsNull() ? std::string("<null>")
                                       : q->Fields(0).AsString();
    }

    // Runs a table of entries independently of each other. A mismatch or an exception is recorded
    // against the entry's name and the loop goes on, so one broken statement does not hide the
    // results of the rest. Afterwards conn holds whatever the last entry left, so a test that
    // continues with its own checks calls fresh() first.
    void runAll(const std::vector<Statement>& statements)
    {
        for (const Statement& s : statements) {
            SCOPED_TRACE(s.name);
            // Entries may write rows, draw sequence numbers or change the current company.
            // Starting anew keeps their expected values independent of the table's order:
            // "property key" gives 7 wherever it stands, and "current company" gives 1 although an
            // earlier entry selects company 2.
            fresh();
            if (s.before) s.before(*conn);
            try {
                if (s.run == Run::Open) {
                    int rows = 0;
                    EXPECT_EQ(first(s.lines, s.binds, &rows), s.expected);
                    // A negative value means the entry makes no claim about the count.
                    if (s.rows >= 0) {
                        EXPECT_EQ(rows, s.rows);
                    }
                } else {
                    // The query is a temporary and is destroyed at the end of this line, before
                    // `check` opens its own. A test that needs something from the query
                    // afterwards, such as RowsAffected(), has to build it itself.
                    query(s.lines, s.binds)->ExecSQL();
                    if (s.check) {
                        // The check goes through the same Database and connection as the
                        // statement, so it sees what the statement has just written.
                        EXPECT_EQ(first({s.check}), s.expected);
                    }
                }
            } catch (const std::exception& e) {
                // A non-fatal failure, so the loop continues with the next entry.
                ADD_FAILURE() << e.what();
            }
        }
    }

    // Each statement is refused with its problem named in the message, and the statement shown.
    void expectRefused(const std::vector<std::pair<std::string, std::string>>& statements)
    {
        // Each pair holds the statement and a fragment that the error message must contain.
        for (const auto& [sql, problem] : statements) {
            SCOPED_TRACE(sql);
            try {
                // Getting past this line means the statement was accepted, which is the failure
                // here; the value is printed to show what was computed.
                const std::string v = first({sql});
                ADD_FAILURE() << "ran, giving " << v;
            } catch (const db::EDatabaseError& e) {
                // Only db::EDatabaseError counts as a refusal. An exception of another type is not
                // caught here and ends the test.
                EXPECT_NE(e.message().find(problem), std::string::npos) << e.what();
                // Skips the seven characters of "SELECT " and looks for the next ten in the
                // statement the error carries. For "SELECT 1 / 0 FROM DUAL" that is "1 / 0 FROM".
                // Statements given to this method should therefore start with "SELECT "; one
                // shorter than seven characters would make substr throw.
                EXPECT_NE(e.statement().find(sql.substr(7, 10)), std::string::npos) << e.what();
            }
        }
    }

    // Declared before `database` on purpose to be kept: members are destroyed in reverse order, so
    // the Database, which holds a bare pointer to this connection, goes before it.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

// Leaves two session rows for the statements on vorda_session. Read back in order of n_value,
// LANGUAGE with 2 comes before DEFAULT COMPANY with 3, which is why "session rows" expects
// "*BDE*LANGUAGE" first and two rows in all.
void session(db::Connection& c) { hostdb::writeSession(c, {{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "3"}}); }

// Takes an inconsistency through both stages: it is first made pending, then the procedure records
// it in the table. The list and clear statements need the recorded row, while the entry that tests
// the recording itself only prepares the pending one.
void recordedInconsistency(db::Connection& c)
{
    // The 300-character text is longer than the 250 that the list query cuts its DESCRICAO to, so
    // the cut can be told from the full text.
    hostdb::addPendingInconsistency(c,
                                    {1, rtl::EncodeDate(2024, 9, 2), "NF 1520", "NFE", "1520", std::string(300, 'x')});
    db::Args none;
    c.callProcedure("VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", none);
}

// The farmer search of the register, as the search dialog wraps it.
const char* kPecuaristas =
    "select e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.cpf_cnpj \"CPF/CNPJ\" from vorda_ven.v_entidade e, "
    "vorda_pec.pecuarista p where p.id_entidade = e.id_entidade";

// Covers the small statements used all over the module: role, company, look-ups, sequences, clock
// and session rows. After the table come two checks it cannot express, the number of rows a delete
// touched and the type and content of a blob column.
TEST_F(ModuleSql, DataModuleAndHelperRoutines)
{
    // Statements with no visible result, such as SET ROLE, are followed by a read of DUAL: "X"
    // shows that the connection still answers. Sequence entries expect the number that follows the
    // demo data, so adding demo rows may move them. The look-up of entity 103 finds nothing only
    // because of its ATIVA = 1 condition; "inactive entity" reads a 0 for ID 1003.
    runAll({
        {"role", {"SET ROLE VORDA_USER IDENTIFIED BY s3cr3t"}, {}, Run::Exec, "X", 0, "select dummy from dual"},
        {"national-language settings",
         {"BEGIN VORDA.SET_NLS_PARAMETERS; END;"},
         {},
         Run::Exec,
         "1",
         0,
         "select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual"},
        {"company selection",
         {"BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;"},
         {{"empresa", 2.0}},
         Run::Exec,
         "2",
         0,
         "select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual"},
        {"company name",
         {"select RAZAO_SOCIAL NOME from VORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
         {{"empresa", 2.0}},
         Run::Open,
         "FRIGORÍFICO VORDA LTDA - FILIAL MARABÁ",
         1},
        {"company name of no company",
         {"select RAZAO_SOCIAL NOME from VORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
         {{"empresa", 99.0}},
         Run::Open,
         "<none>",
         0},
        {"database user", {"select user \"USER\" from dual"}, {}, Run::Open, "VORDA", 1},
        {"field look-up",
         {"SELECT NOME FROM VORDA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :1"},
         {{"1", "101"}},
         Run::Open,
         "JOÃO DA SILVA PEREIRA",
         1},
        {"field look-up with a condition",
         {"SELECT NOME FROM VORDA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :1", "AND (ATIVA = 1)"},
         {{"1", "103"}},
         Run::Open,
         "<none>",
         0},
        {"field look-up by a text key",
         {"SELECT DESCRICAO FROM VORDA_FIN.CIDADE WHERE UF = :1", "AND (CODIGO_MUNICIPIO_IBGE = 5208707)"},
         {{"1", "GO"}},
         Run::Open,
         "GOIÂNIA",
         1},
        {"configuration value", {"SELECT UTILIZA_WEBSERVICE_CEP FROM VORDA.CONFIG_VORDA"}, {}, Run::Open, "0", 1},
        {"configuration cnpj check", {"SELECT VALIDAR_CNPJ_CPF FROM VORDA.CONFIG_VORDA"}, {}, Run::Open, "1", 1},
        {"configuration cnpj mask",
         {"SELECT mascara_cnpj FROM vorda.config_vorda"},
         {},
         Run::Open,
         "99.999.999/9999-99;1;_",
         1},
        {"current company", {"select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual"}, {}, Run::Open, "1", 1},
        {"property key", {"SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL"}, {}, Run::Open, "7", 1},
        {"blocking key",
         {"SELECT VORDA_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE.NEXTVAL SEQUENCIAL FROM DUAL"},
         {},
         Run::Open,
         "5",
         1},
        {"distance key",
         {"SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA.NEXTVAL SEQUENCIAL FROM DUAL"},
         {},
         Run::Open,
         "11",
         1},
        {"document key",
         {"SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL_DOCTOS.NEXTVAL SEQUENCIAL FROM DUAL"},
         {},
         Run::Open,
         "7",
         1},
        {"monitoring key",
         {"SELECT vorda_pec.sq_ordem_compra_monitoramento.NEXTVAL SEQUENCIAL FROM DUAL"},
         {},
         Run::Open,
         "6",
         1},
        {"city key", {"SELECT VORDA_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL"}, {}, Run::Open, "8", 1},
        {"server clock", {"SELECT SYSDATE \"Data\" FROM DUAL"}, {}, Run::Open, "02/09/2024 08:30:05", 1},
        {"active entity",
         {" select ativa ", "   from vorda_ven.entidade ", "  where id_entidade = :id_entidade "},
         {{"id_entidade", 1001.0}},
         Run::Open,
         "1",
         1},
        {"inactive entity",
         {" select ativa ", "   from vorda_ven.entidade ", "  where id_entidade = :id_entidade "},
         {{"id_entidade", 1003.0}},
         Run::Open,
         "0",
         1},
        {"session rows",
         {"select * from vorda.vorda_session where name like '*BDE*%' order by n_value"},
         {},
         Run::Open,
         "*BDE*LANGUAGE",
         2,
         nullptr,
         session},
        {"session rows deleted",
         {"delete vorda.vorda_session where name like '*BDE*%'"},
         {},
         Run::Exec,
         "0",
         0,
         "select count(*) from vorda.vorda_session",
         session},
    });

    // The session rows are a view of the connection's own rows: the delete counts them.
    fresh();
    session(*conn);
    // Held in a variable because the count belongs to this query object and is read after
    // ExecSQL().
    auto del = query({"delete vorda.vorda_session where name like '*BDE*%'"});
    del->ExecSQL();
    // The two rows written by session(), both matched by the '*BDE*' pattern.
    EXPECT_EQ(del->RowsAffected(), 2);

    fresh();
    auto logo =
        query({"SELECT LOGOTIPO FROM VORDA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = VORDA.PKG_VORDA.GET_EMPRESA"});
    logo->Open();
    // The declared type matters as well as the bytes: a blob column reported as text would fail
    // here.
    EXPECT_EQ(logo->FieldByName("LOGOTIPO").DataType(), db::FieldType::Blob);
    // A Windows bitmap starts with the two letters "BM". The company comes from GET_EMPRESA, which
    // is 1 on a freshly built database, so this is the logo of company 1.
    EXPECT_EQ(logo->FieldByName("LOGOTIPO").AsBlob().substr(0, 2), "BM");
}

// Follows an error text to its user's wording and an accounting inconsistency from recording
// through listing to clearing. The part after the table opens the list query again to look at its
// columns, since runAll() sees only the first one.
TEST_F(ModuleSql, ErrorHandlerAndAccountingInconsistencies)
{
    // A text the routine does not know must come back unchanged; other tests build on that,
    // because a wrong or unexpected technical text then shows up in the comparison. The clearing
    // entry sends a procedure call and a DELETE in one block, and both have to run for the count
    // to reach 0.
    runAll({
        {"user's text of an error",
         {"select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual"},
         {{"1", uniqueFault()}},
         Run::Open,
         "Registro já cadastrado. Verifique os dados informados.",
         1},
        {"unknown error keeps its text",
         {"select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual"},
         {{"1", "ORA-00001 qualquer"}},
         Run::Open,
         "ORA-00001 qualquer",
         1},
        {"record the inconsistencies",
         {"BEGIN  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"},
         {},
         Run::Exec,
         "1",
         0,
         "select count(*) from vorda_fis.inconsistencia_contabilizacao",
         [](db::Connection& c) {
             // Exactly one pending entry, so the recording procedure has one row to write and the
             // count becomes 1.
             hostdb::addPendingInconsistency(c, {1, rtl::EncodeDate(2024, 9, 2), "K", "NFE", "1", "erro"});
         }},
        {"list the inconsistencies",
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from vorda_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"},
         {},
         Run::Open,
         "1",
         1,
         nullptr,
         recordedInconsistency},
        {"clear the inconsistencies",
         {"BEGIN  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
          "VORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"},
         {},
         Run::Exec,
         "0",
         0,
         "select count(*) from vorda_fis.inconsistencia_contabilizacao",
         recordedInconsistency},
    });

    fresh();
    // The earlier row went with the table's own databases, so it is recorded again on this one.
    recordedInconsistency(*conn);
    auto q = query({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                    "  from vorda_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"});
    q->Open();
    for (const char* column :
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO", "DESCRICAO_ERRO"})
        EXPECT_NE(q->FindField(column), nullptr) << column;
    // The same text of 300 characters read twice: cut by substr(…, 1, 250) in the computed column,
    // and whole in the stored one. Both columns must keep their own names although the query also
    // selects i.*.
    EXPECT_EQ(q->FieldByName("DESCRICAO").AsString().size(), 250u);
    EXPECT_EQ(q->FieldByName("DESCRICAO_ERRO").AsString().size(), 300u);
    // Compared as a date value, so a time of day picked up on the way through the engine would be
    // noticed.
    EXPECT_EQ(q->FieldByName("DATA").AsDateTime(), rtl::EncodeDate(2024, 9, 2));
}

// The technical text of a failing call.
std::string technicalText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Returned when the call does not throw. The error routine passes unknown texts through, so
    // this marker reaches the comparison and fails it, and a conversion that accepts bad input is
    // noticed.
    return "<no error>";
}

// A letter where a number or a date goes: the person reads the stand-in's Portuguese text; the
// conversion's own text stays the technical one.
TEST_F(ModuleSql, ConversionErrorsGetAPortugueseTextForThePerson)
{
    // The technical text is not written out but taken from the conversion itself. If the wording
    // of a conversion error changes without the error routine's table following, the person would
    // see the technical text, and this test fails. Several conversions share one shown text:
    // StrToInt and StrToInt64 both give the integer one, while StrToDate and EncodeDate with month
    // 13 both give the date one.
    struct Caso {
        std::string technical;
        const char* shown;
    } casos[] = {
        {technicalText([] { rtl::StrToInt("abc"); }), "O valor informado não é um número inteiro válido."},
        {technicalText([] { rtl::StrToInt64("12a"); }), "O valor informado não é um número inteiro válido."},
        {technicalText([] { rtl::StrToFloat("x"); }), "O valor informado não é um número válido."},
        {technicalText([] { rtl::StrToDate("32/13/2024"); }), "O valor informado não é uma data válida."},
        {technicalText([] { rtl::StrToDateTime("amanhã"); }), "O valor informado não é uma data e hora válida."},
        {technicalText([] { rtl::EncodeDate(2024, 13, 1); }), "O valor informado não é uma data válida."},
        {technicalText([] { rtl::EncodeTime(25, 0, 0, 0); }), "O valor informado não é uma hora válida."},
        {technicalText([] { rtl::Variant("abc").toDouble(); }), "O valor informado não é do tipo esperado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.technical);
        // The technical text travels as a bind, so quotes inside it cannot disturb the SQL.
        EXPECT_EQ(first({"select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual"}, {{"1", c.technical}}), c.shown);
    }
}

// The demo's error texts are one table for both engines: each fault gets its user's text from
// the fault this engine raises and from either engine's wording of it.
TEST_F(ModuleSql, DemoErrorTextsReadEitherEnginesFault)
{
    // The three user texts, for a duplicate key, a broken reference and a required value left
    // null. They are named once because real faults and literal wordings are both compared with
    // them, and the array below keeps references to them.
    const std::string jaCadastrado = "Registro já cadastrado. Verifique os dados informados.";
    const std::string dependencias = "Registro possui dependências e não pode ser alterado ou excluído.";
    const std::string obrigatorio = "Existem campos obrigatórios não informados.";
    // Asks the error routine for the user's text, as the error form does. The capture by reference
    // also brings in the fixture, whose first() it calls.
    auto shown = [&](const std::string& technical) {
        return first({"select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual"}, {{"1", technical}});
    };
    // A parent and a child table made just for the reference fault. The parent stays empty, so
    // inserting 1 into the child has nothing to refer to. Both are temporary and live on the
    // current connection, so a call of fresh() would remove them.
    conn->execScript("CREATE TEMP TABLE pai_teste (id numeric PRIMARY KEY);"
                     "CREATE TEMP TABLE filho_teste (id numeric REFERENCES pai_teste (id))");
    const struct {
        const char* statement;
        const std::string& expected;
    } faults[] = {
        {"insert into vorda_fin.cep (cep, logradouro, codigo_cidade) values ('68550-000', 'X', 1)", jaCadastrado},
        {"insert into filho_teste (id) values (1)", dependencias},
        {"insert into vorda_fin.cidade (id_cidade, codigo, descricao, uf) values (99, 99, null, 'PA')", obrigatorio},
    };
    // First round: make the running engine raise each fault and translate the message it really
    // gives.
    for (const auto& f : faults) {
        SCOPED_TRACE(f.statement);
        // Stays in place when the insert is accepted, and as an unknown text it then fails the
        // comparison below.
        std::string technical = "<accepted>";
        try {
            query({f.statement})->ExecSQL();
        } catch (const db::EDatabaseError& e) {
            technical = e.message(); // what the error form asks about
        }
        EXPECT_EQ(shown(technical), f.expected) << technical;
    }
    // Second round: the wordings are literals, so each run checks both SQLite's and PostgreSQL's
    // whichever engine is in use. The last pair is a text already meant for the person and must
    // pass through unchanged.
    for (const auto& [technical, expected] : std::vector<std::pair<std::string, std::string>>{
             {"UNIQUE constraint failed: cep.cep", jaCadastrado},
             {"duplicate key value violates unique constraint \"cep_pkey\"", jaCadastrado},
             {"FOREIGN KEY constraint failed", dependencias},
             {"insert or update on table \"filho\" violates foreign key constraint \"filho_id_fkey\"", dependencias},
             {"NOT NULL constraint failed: cidade.descricao", obrigatorio},
             {"null value in column \"descricao\" of relation \"cidade\" violates not-null constraint", obrigatorio},
             {db::kRegistroEmUso, db::kRegistroEmUso},
         })
        EXPECT_EQ(shown(technical), expected) << technical;
}

// Covers the statements that the base forms build around another query: row refresh, sorting by a
// clicked title, the search dialog and the filters. They wrap the original select in "SELECT *
// FROM (...)" and add conditions outside it, so the engine has to resolve the inner column names
// from the outer query.
TEST_F(ModuleSql, BaseFormsSearchesAndFilters)
{
    // A list query of the kind the forms wrap. The quoted aliases "Nome" and "CEP" must be written
    // the same way outside, whereas the columns without an alias are reached by their upper-case
    // names, as in "ID_PROPRIEDADE_RURAL". The :ENTIDADE parameter stays inside, so each statement
    // built from this text has to bind it.
    const std::string lista = "select p.id_propriedade_rural, p.descricao \"Nome\", p.cep \"CEP\", p.area_propriedade "
                              "from vorda_pec.propriedade_rural p where p.id_entidade = :ENTIDADE";
    runAll({
        {"record rights",
         {"SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) NO_UPDATE, "
          "NVL(vorda.pkg_vorda.get_NO_DELETE,0) NO_DELETE from DUAL"},
         {},
         Run::Open,
         "0",
         1},
        {"record rights denied",
         {"SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) NO_UPDATE, "
          "NVL(vorda.pkg_vorda.get_NO_DELETE,0) NO_DELETE from DUAL"},
         {},
         Run::Open,
         "1",
         1,
         nullptr,
         [](db::Connection& c) { c.execScript("INSERT INTO vorda.hostdb_direito VALUES ('VORDA', 1, 0, 0)"); }},
        {"criteria table",
         {"select  rpad(' ',2) conector, ", "           rpad(' ',30) campo,", "           rpad(' ',15) operador,",
          "           rpad(' ',40) valor1,", "           rpad(' ',40) valor2", "    from dual", "where 1 = 0"},
         {},
         Run::Open,
         "<none>",
         0},
        {"comment-only update statement",
         {"/* inserido para permitir alterar */"},
         {},
         Run::Exec,
         "X",
         0,
         "select dummy from dual"},
        {"row refresh without writing",
         {"/* atualiza o registro sem gravar */"},
         {},
         Run::Exec,
         "X",
         0,
         "select dummy from dual"},
        {"title click on a query without markers",
         {"SELECT * FROM (" + lista + ") X", "/* Clausula ORDER BY */", "ORDER BY \"Nome\" ASC /* ORDER ASC */"},
         {{"ENTIDADE", 1001.0}},
         Run::Open,
         "1",
         3},
        {"title click, descending",
         {"SELECT * FROM (" + lista + ") X", "/* Clausula ORDER BY */", "ORDER BY \"Nome\" DESC /* ORDER DESC */"},
         {{"ENTIDADE", 1001.0}},
         Run::Open,
         "3",
         3},
        {"row refresh by its key",
         {"SELECT * FROM ( " + lista + " )", " WHERE ID_PROPRIEDADE_RURAL = :pChaveUnica"},
         {{"ENTIDADE", 1001.0}, {"pChaveUnica", 2.0}},
         Run::Open,
         "2",
         1},
        {"search, upper case, containing",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE '%SILVA%' ",
          "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "101",
         1},
        {"search, lower case, starting",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE Lower(\"Nome\") LIKE 'agropecuária%' ",
          "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "102",
         1},
        {"search, as typed, is case-sensitive",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE \"Nome\" LIKE '%silva%' ",
          "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "<none>",
         0},
        {"search with a quote in the text",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE '%O''NEIL%' ",
          "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "<none>",
         0},
        {"search of a number column by a quoted literal",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE \"Entidade\" = '102' ",
          "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "102",
         1},
        {"search with a preset and a clicked ordering",
         {"SELECT * FROM (", kPecuaristas, ")", "/* Clausula WHERE */", "WHERE Upper(\"CPF/CNPJ\") >= '1' ",
          "/* Clausula ORDER BY */", "ORDER BY \"Nome\""},
         {},
         Run::Open,
         "102",
         4},
        {"search list with ROWID first",
         {"SELECT * FROM (", "select rowid, id_propriedade_rural, descricao \"Nome\" from vorda_pec.propriedade_rural",
          ")", "/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE 'FAZENDA%' ", "/* Clausula ORDER BY */",
          "ORDER BY \"Nome\""},
         {},
         Run::Open,
         pgscratch::serverPass() ? "(0,1)" : "1", // the engine's own row address, as text
         5},
        {"multi-select search with the activity filter",
         {"SELECT T.*  FROM (", "select 0 SEL, e.codigo_entidade, e.nome, e.ativa ATIVO from vorda_ven.entidade e",
          ") T ", "/* Clausula WHERE */", "WHERE Upper(\"NOME\") LIKE '%A%' ", "/* Clausula ORDER BY */",
          " AND ATIVO = 1 "},
         {},
         Run::Open,
         "0",
         4},
        {"filter test, one line",
         {"SELECT * FROM ( " + lista +
          ") X where ( \"Nome\" like 'FAZENDA%' AND  \"AREA_PROPRIEDADE\" >= 1000) and 1 = 0"
          "/* Clausula ORDER BY */ order by \"Nome\" desc,ID_PROPRIEDADE_RURAL"},
         {{"ENTIDADE", 1001.0}},
         Run::Open,
         "<none>",
         0},
        {"filter result, one line",
         {"SELECT * FROM ( " + lista +
          ") X where ( \"Nome\" like 'FAZENDA%' AND  \"AREA_PROPRIEDADE\" >= 1000)"
          "/* Clausula ORDER BY */ order by \"Nome\" desc,ID_PROPRIEDADE_RURAL"},
         {{"ENTIDADE", 1001.0}},
         Run::Open,
         "1",
         1},
        {"filter by a date period",
         {"SELECT * FROM ( select data, motivo from vorda_pec.historico_bloqueio_propriedade) X where ( \"DATA\" "
          "BETWEEN "
          "TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/03/2024', 'DD-MM-YYYY'))"},
         {},
         Run::Open,
         "10/03/2024 09:15:00",
         3},
        {"criteria table filter",
         {"SELECT * FROM (" + lista + ") X", "/* Clausula WHERE */", "WHERE ", "  \"Nome\" LIKE '%FAZENDA%'",
          "AND  \"ID_PROPRIEDADE_RURAL\" IN (1,3)", "AND  \"CEP\" IS NULL ", "AND 1 = 0"},
         {{"ENTIDADE", 1001.0}},
         Run::Open,
         "<none>",
         0},
        {"criteria table filter with a date pattern",
         {"SELECT * FROM (select data, tipo from vorda_pec.historico_bloqueio_propriedade) X", "/* Clausula WHERE */",
          "WHERE ", "  \"DATA\" BETWEEN TO_DATE('01/01/2024', 'DD/MM/YYYY') AND TO_DATE('31/01/2024', 'DD/MM/YYYY')",
          "/* Clausula ORDER BY */", "ORDER BY \"DATA\""},
         {},
         Run::Open,
         "05/01/2024 14:00:00",
         1},
    });

    // The search dialog hides the column by its name.
    fresh();
    // No clause follows either marker, as when a search is opened without a condition or an
    // ordering.
    auto q = query({"SELECT * FROM (", "select rowid, descricao from vorda_pec.propriedade_rural", ")",
                    "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
    q->Open();
    // Neither column has an alias, so the names must arrive in upper case as Oracle gives them, on
    // either engine; a lower-case "rowid" would not be found by that name.
    EXPECT_EQ(q->Fields(0).FieldName(), "ROWID");
    EXPECT_EQ(q->Fields(1).FieldName(), "DESCRICAO");
}

// Statements of the property register itself: storing a document's file, checking a tax number and
// finding the monitoring integration.
TEST_F(ModuleSql, RuralPropertyRegister)
{
    // The file content holds a zero byte, so its length of 10 is given explicitly: eight
    // characters of "%PDF-1.4" and two bytes after them. Built from the literal alone it would end
    // at the zero and have 8, and a layer that binds it as text could cut it the same way, which
    // the length check shows. The two tax numbers differ only in the last check digit, 81 being
    // valid and 82 not.
    runAll({
        {"file of a document",
         {"UPDATE VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS SET ARQUIVO = :ARQUIVO , NOME_ARQUIVO = :NOME_ARQUIVO  ",
          "  WHERE ID_PROPRIEDADE_RURAL_DOCTOS = :ID_PROPRIEDADE_RURAL_DOCTOS "},
         {{"ARQUIVO", rtl::Variant::Blob(std::string("%PDF-1.4\0\1", 10))},
          {"NOME_ARQUIVO", "car.pdf"},
          {"ID_PROPRIEDADE_RURAL_DOCTOS", 1.0}},
         Run::Exec,
         "10",
         0,
         "select length(arquivo) from vorda_pec.propriedade_rural_documentos where id_propriedade_rural_doctos = 1"},
        {"cnpj check, valid",
         {"select /*PRG#3397*/ vorda_mat.cnpj(:cnpj) \"valido\" from dual"},
         {{"cnpj", "11.222.333/0001-81"}},
         Run::Open,
         "S",
         1},
        {"cnpj check, invalid",
         {"select /*PRG#3397*/ vorda_mat.cnpj(:cnpj) \"valido\" from dual"},
         {{"cnpj", "11.222.333/0001-82"}},
         Run::Open,
         "N",
         1},
        {"monitoring integration",
         {" SELECT a.id_integracao_api ", "   FROM VORDA_MAT.INTEGRACAO_API A ", "  WHERE Upper(A.NOME) = 'SMGEO'"},
         {},
         Run::Open,
         "1",
         1},
    });
}

// Statements the register's forms and clients compose from the tables, views and routines
// they name: each reads or writes what it should on the demo data.
TEST_F(ModuleSql, RegisterStatementsOnTheHostTables)
{
    // Several entries depend on rows that must be left out. The scratch list holds properties 4
    // and 5 under key 26 and property 1 under key 27, so two rows are right and three would mean
    // the key was ignored. Order 0 matches nothing, so the 5502 comes from the second half of the
    // UNION ALL. A formatted CPF such as 123.456.789-09 has 14 characters, so "> 14" is false and
    // the CPF branch formats it. The blanks around "Solicitacao_Consulta" test the trim on both
    // sides of the comparison.
    runAll({
        {"farmer by code",
         {"select /*PRG# 3397*/ ID_ENTIDADE, CODIGO_ENTIDADE, NOME from VORDA_VEN.ENTIDADE where CODIGO_ENTIDADE = "
          ":ENTIDADE"},
         {{"ENTIDADE", 102.0}},
         Run::Open,
         "1002",
         1},
        {"farmer entity type",
         {"select ID_TIPO_ENTIDADE, DESCRICAO from VORDA_VEN.TIPO_ENTIDADE where CODIGO_TIPO_ENTIDADE = :CODIGO"},
         {{"CODIGO", 5.0}},
         Run::Open,
         "5",
         1},
        {"farmer relationship",
         {"select count(*) from VORDA_VEN.RELACIONAMENTO_ENTIDADE where ID_ENTIDADE = :ID_ENTIDADE and "
          "ID_TIPO_ENTIDADE = :ID_TIPO"},
         {{"ID_ENTIDADE", 1004.0}, {"ID_TIPO", 5.0}},
         Run::Open,
         "0",
         1},
        {"register configuration",
         {"select /*PRG#3398*/ CODIGO_PAIS_EMPRESA, UTILIZA_WEBSERVICE_CEP, NOMENCLATURA_INSC_PRODUTOR from "
          "VORDA.CONFIG_VORDA"},
         {},
         Run::Open,
         "55",
         1},
        {"blocking permission",
         {"select /*PRG# 3397*/ PERMITE_BLOQUEAR_PROPRIEDADE from VORDA_RH.FUNCIONARIO where USERNAME = USER"},
         {},
         Run::Open,
         "1",
         1},
        {"blocking history, newest first",
         {"select /*PRG# 3397*/ H.*, CASE WHEN H.TIPO = 'D' THEN 'Desbloqueada' ELSE 'Bloqueada' END "
          "\"Descricao_Tipo\"",
          "  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H where H.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL",
          " order by DENSE_RANK() OVER (ORDER BY H.DATA DESC), H.SEQUENCIAL_HISTORICO_BLOQUEIO DESC"},
         {{"ID_PROPRIEDADE_RURAL", 4.0}},
         Run::Open,
         "3",
         2},
        {"latest blocking",
         {"select TIPO from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE where ID_PROPRIEDADE_RURAL = :ID and DATA = "
          "(select max(DATA) "
          "from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE where ID_PROPRIEDADE_RURAL = :ID)"},
         {{"ID", 2.0}},
         Run::Open,
         "B",
         1},
        {"blocking row written by its insert statement",
         {"insert into VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE (SEQUENCIAL_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, "
          "ID_PROPRIEDADE_RURAL, USUARIO)",
          "values (:SEQUENCIAL_HISTORICO_BLOQUEIO, :DATA, :MOTIVO, :TIPO, :ID_PROPRIEDADE_RURAL, TRIM(USER))"},
         {{"SEQUENCIAL_HISTORICO_BLOQUEIO", 5.0},
          {"DATA", rtl::Variant::DateTime(rtl::EncodeDateTime(2024, 9, 2, 8, 0, 0))},
          {"MOTIVO", "TESTE"},
          {"TIPO", "B"},
          {"ID_PROPRIEDADE_RURAL", 1.0}},
         Run::Exec,
         "VORDA",
         0,
         "select usuario from vorda_pec.historico_bloqueio_propriedade where sequencial_historico_bloqueio = 5"},
        {"city of a postal code",
         {"select /*PRG# 3397*/ C.DESCRICAO, C.UF, C.ID_CIDADE from VORDA_FIN.CEP P, VORDA_FIN.CIDADE C",
          " where P.CODIGO_CIDADE = C.ID_CIDADE and P.CEP = :CEP"},
         {{"CEP", "68501-660"}},
         Run::Open,
         "MARABÁ",
         1},
        {"postal-code search list",
         {"SELECT * FROM (",
          "select P.CEP \"CEP\", P.LOGRADOURO \"Logradouro\", C.DESCRICAO \"Cidade\", C.UF \"Estado\" "
          "from VORDA_FIN.CEP P left join VORDA_FIN.CIDADE C on C.ID_CIDADE = P.CODIGO_CIDADE",
          ")", "/* Clausula WHERE */", "WHERE Upper(\"Cidade\") LIKE 'MARABÁ%' ", "/* Clausula ORDER BY */"},
         {},
         Run::Open,
         "68500-000",
         2},
        {"purchase parameters of a company",
         {"select /*PRG# 3356*/ CODIGO_EMPRESA, CATEGORIA_ENTRADA_CT, UNIDADE_COMPRA, VISUALIZA_COMPRA_TRANSFERENCIA, "
          "UTILIZA_LIBERACAO_PRECO,",
          " PROGRAMA_BONUS, VALIDA_CADAST_AMBIENTAL_RURAL, INFORMAR_COMPRADOR_OC, CONTROLE_DESCONTO, "
          "CONTA_BANCARIA_FAVORECIDO,",
          " UTILIZA_FECHAMENTO_PREVISAO, UTILIZA_INTEGRACAO_NICEPLANET, NICEPLANET_CODIGO_UNIDADE, "
          "VISUALIZA_NEGOCIACAO_PESO_VIVO,",
          " VALIDAR_COTA_OC, VALIDAR_COTA_METODO, COTA_ABATE_DATA_DIGITACAO",
          " from VORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO where CODIGO_EMPRESA = :CODIGO_EMPRESA"},
         {{"CODIGO_EMPRESA", 1.0}},
         Run::Open,
         "1",
         1},
        {"distances with their company",
         {"SELECT * FROM (select D.*, D.DISTANCIA_TERRA + D.DISTANCIA_ASFALTO DISTANCIA_TOTAL, E.RAZAO_SOCIAL",
          " from VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA D left join VORDA_FIS.EMPRESA E on E.CODIGO_EMPRESA = "
          "D.CODIGO_EMPRESA",
          " where D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL)"},
         {{"ID_PROPRIEDADE_RURAL", 1}},
         Run::Open,
         "1",
         2},
        {"documents with their types",
         {"select D.*, T.CODIGO || ' - ' || T.DESCRICAO DESCRICAO_TIPO, S.CODIGO || ' - ' || S.DESCRICAO "
          "DESCRICAO_SUBTIPO",
          "  from VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS D",
          "  join VORDA_PEC.V_TIPO_DOC_PROPRIEDADE_SMGEO T on T.CODIGO = D.TIPO",
          "  join VORDA_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO S on S.CODIGO = D.SUB_TIPO",
          " where D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL and D.EXCLUIDO = 0 order by "
          "D.ID_PROPRIEDADE_RURAL_DOCTOS"},
         {{"ID_PROPRIEDADE_RURAL", 1.0}},
         Run::Open,
         "1",
         2},
        {"document types",
         {"select codigo, codigo || '-' || descricao \"Descrição\" from vorda_pec.v_tipo_doc_propriedade_smgeo order "
          "by codigo"},
         {},
         Run::Open,
         "1",
         5},
        {"document sub-types",
         {"select codigo, codigo || '-' || descricao \"Descrição\" from vorda_pec.v_subtipo_doc_propried_smgeo where "
          "codigo_tipo = :codigo_tipo order by codigo"},
         {{"codigo_tipo", 1.0}},
         Run::Open,
         "1",
         2},
        {"monitoring history of a property",
         {"select M.*, CASE M.SITUACAO_SOLICITACAO WHEN 0 THEN 'Em Aberto' WHEN 1 THEN 'Em Análise' WHEN 2 THEN "
          "'Respondida'",
          "       WHEN 3 THEN 'Dados Insuficientes' END DESCRICAO_SOLICITACAO,",
          "       CASE M.SITUACAO_MONITORAMENTO WHEN 0 THEN 'Em Aberto' WHEN 1 THEN 'Liberado' WHEN 2 THEN 'Alerta'",
          "       WHEN 3 THEN 'Bloqueado' END DESCRICAO_MONITORAMENTO",
          "  from VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO M, VORDA_PEC.ORDEM_COMPRA_GADO O",
          " where M.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO and O.ID_PROPRIEDADE_RURAL = :id_propriedade_rural",
          "union",
          "select M.*, CASE M.SITUACAO_SOLICITACAO WHEN 0 THEN 'Em Aberto' WHEN 1 THEN 'Em Análise' WHEN 2 THEN "
          "'Respondida'",
          "       WHEN 3 THEN 'Dados Insuficientes' END, CASE M.SITUACAO_MONITORAMENTO WHEN 0 THEN 'Em Aberto' WHEN 1 "
          "THEN 'Liberado'",
          "       WHEN 2 THEN 'Alerta' WHEN 3 THEN 'Bloqueado' END", "  from VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO M",
          " where M.ID_ORDEM_COMPRA_GADO is null and M.ID_PROPRIEDADE_RURAL = :id_propriedade_rural",
          "order by 1 desc"},
         {{"id_propriedade_rural", 1.0}},
         Run::Open,
         "1",
         1},
        {"properties of a scratch list",
         {"select id_propriedade_rural, descricao \"Descrição\", cep \"Cep\", endereco || ' ' || numero \"Endereço\", "
          "telefone \"Telefone\"",
          "  from vorda_pec.propriedade_rural where id_propriedade_rural in (select numero from vorda.clausula_in "
          "where chave = 26)"},
         {},
         Run::Open,
         "4",
         2,
         nullptr,
         [](db::Connection& c) { c.execScript("INSERT INTO vorda.clausula_in VALUES (26, 4), (26, 5), (27, 1)"); }},
        {"distance routine in the report",
         {"select P.ID_PROPRIEDADE_RURAL, E.CODIGO_ENTIDADE || ' - ' || E.NOME PECUARISTA,",
          " vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, "
          "VORDA.PKG_VORDA.Get_Empresa, 'A') \"Distancia Asfalto\",",
          " vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, "
          "VORDA.PKG_VORDA.Get_Empresa(), 'T') \"Distância Terra\",",
          " 'Usuário: ' || TRIM(USER) USUARIO",
          " from VORDA_PEC.PROPRIEDADE_RURAL P join VORDA_VEN.ENTIDADE E on E.ID_ENTIDADE = P.ID_ENTIDADE",
          " where E.CODIGO_ENTIDADE between :PECUARISTA_INICIAL and :PECUARISTA_FINAL order by E.NOME, P.DESCRICAO"},
         {{"PECUARISTA_INICIAL", 101.0}, {"PECUARISTA_FINAL", 101.0}},
         Run::Open,
         "1",
         3},
        {"resource of the monitoring integration",
         {"select R.ID_INTEGRACAO_RECURSO, AP.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE, "
          "A.ID_INTEGRACAO_API_PRINCIPAL,",
          "       A.ID_INTEGRACAO_API, AP.ID_INTEGRACAO_API",
          "  from VORDA_MAT.INTEGRACAO_RECURSO R, VORDA_MAT.INTEGRACAO_API A, VORDA_MAT.INTEGRACAO_API AP,",
          "       (select min(NICEPLANET_ID_API) ID_API from VORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO) X",
          " where A.ID_INTEGRACAO_API = X.ID_API and AP.ID_INTEGRACAO_API = NVL(A.ID_INTEGRACAO_API_PRINCIPAL, "
          "A.ID_INTEGRACAO_API)",
          "   and R.ID_INTEGRACAO_API = AP.ID_INTEGRACAO_API and trim(upper(R.NOME_RECURSO)) = "
          "trim(upper(:NOME_RECURSO))"},
         {{"NOME_RECURSO", " Solicitacao_Consulta "}},
         Run::Open,
         "19",
         1},
        {"integration settings",
         {"select url, usuario, senha, dominio from vorda_mat.integracao_api where nome = 'SMGEO'"},
         {},
         Run::Open,
         "http://127.0.0.1:8089/api",
         1},
        {"integration log",
         {"begin vorda_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso, :p_identificador, :p_chave,",
          " :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, :p_resolve_pendencia, "
          ":p_id_velmarixapi_contingencia); end;"},
         {{"p_id_integracao_recurso", 1.0},
          {"p_identificador", "Propriedade Rural - 1"},
          {"p_chave", "PR 1"},
          {"p_situacao", "Executada"},
          {"p_jsonenvio", "{}"},
          {"p_jsonretorno", "{}"},
          {"p_mensagemretorno", rtl::Variant()},
          {"p_resolve_pendencia", 0.0},
          {"p_id_velmarixapi_contingencia", rtl::Variant()}},
         Run::Exec,
         "PR 1",
         0,
         "select chave from vorda_mat.integracao_log"},
        {"client identification for the postal-code service",
         {"select substr(upper(SYS_CONTEXT('USERENV', 'DB_NAME')), 1, 100) || substr(VORDA.SO_NUMERO(CGC), 1, 100) ID",
          "  from VORDA_FIS.EMPRESA where CODIGO_EMPRESA = VORDA.PKG_VORDA.Get_Empresa"},
         {},
         Run::Open,
         "MEMORY44555666000181",
         1},
        {"session description for the postal-code service",
         {"select 'SR:' || SYS_CONTEXT('USERENV', 'SERVER_HOST') || ' CL:' || SYS_CONTEXT('USERENV', 'HOST') || ' DB:' "
          "||",
          "       SYS_CONTEXT('USERENV', 'DB_NAME') || ' U:' || SYS_CONTEXT('USERENV', 'OS_USER') || ' UC:' ||",
          "       SYS_CONTEXT('USERENV', 'SESSION_USER') INFO from dual"},
         {},
         Run::Open,
         "SR:srv CL:pc1 DB:MEMORY U:ana UC:VORDA",
         1,
         nullptr,
         [](db::Connection& c) {
             // These three fields feed SYS_CONTEXT for SERVER_HOST, HOST and OS_USER, giving the
             // "srv", "pc1" and "ana" of the expected text. They must be set before the statement
             // runs. The database name and the session user are not set here and come from the
             // connection as built.
             c.session().serverHost = "srv";
             c.session().host = "pc1";
             c.session().osUser = "ana";
         }},
        {"city look-up",
         {"select id_cidade from vorda_fin.cidade where uf = :uf and descricao = :descricao"},
         {{"uf", "PA"}, {"descricao", "MARABÁ"}},
         Run::Open,
         "2",
         1},
        {"new city",
         {"insert into VORDA_FIN.CIDADE (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)",
          "values (:id_cidade, :id_cidade, :descricao, :uf, :codigo_municipio_ibge)"},
         {{"id_cidade", 8.0}, {"descricao", "BELÉM"}, {"uf", "PA"}, {"codigo_municipio_ibge", "1501402"}},
         Run::Exec,
         "1501402",
         0,
         "select codigo_municipio_ibge from vorda_fin.cidade where id_cidade = 8"},
        {"new postal code",
         {"insert into VORDA_FIN.CEP (cep, logradouro, codigo_cidade, bairro) values (:cep, :logradouro, "
          ":codigo_cidade, :bairro)"},
         {{"cep", "66010-000"},
          {"logradouro", "AVENIDA PRESIDENTE VARGAS"},
          {"codigo_cidade", 1.0},
          {"bairro", "CAMPINA"}},
         Run::Exec,
         "1",
         0,
         "select count(*) from vorda_fin.cep where cep = '66010-000'"},
        {"farmers of an order and a property, offline",
         {"select pe.ID_INTEGRACAO from VORDA_PEC.PECUARISTA pe, VORDA_PEC.ORDEM_COMPRA_GADO o",
          " where pe.ID_ENTIDADE = o.ID_ENTIDADE_PROPRIETARIO and o.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO and "
          "pe.ID_INTEGRACAO is not null",
          "union all", "select pe.ID_INTEGRACAO from VORDA_PEC.PECUARISTA pe, VORDA_PEC.PROPRIEDADE_RURAL p",
          " where pe.ID_ENTIDADE = p.ID_ENTIDADE and p.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL and "
          "pe.ID_INTEGRACAO is not null"},
         {{"ID_ORDEM_COMPRA_GADO", 0.0}, {"ID_PROPRIEDADE_RURAL", 4.0}},
         Run::Open,
         "5502",
         1},
        {"farmer's tax number of an order",
         {"select case when length(nvl(pe.CPF_CNPJ, e.CPF_CNPJ)) > 14 then "
          "vorda.formata_cnpj(vorda.so_numero(nvl(pe.CPF_CNPJ, e.CPF_CNPJ)))",
          "            else vorda.formata_cpf(vorda.so_numero(nvl(pe.CPF_CNPJ, e.CPF_CNPJ))) end cpf",
          "  from VORDA_PEC.ORDEM_COMPRA_GADO o, VORDA_VEN.ENTIDADE e, VORDA_PEC.PROPRIEDADE_RURAL p, "
          "VORDA_PEC.PECUARISTA pe",
          " where e.ID_ENTIDADE = p.ID_ENTIDADE and pe.ID_ENTIDADE = p.ID_ENTIDADE and e.ID_ENTIDADE = "
          "o.ID_ENTIDADE_PROPRIETARIO",
          "   and p.NUMERO_CAR = :car and o.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"},
         {{"car", "PA-1506138-1A2B3C4D5E6F47A8B9C0D1E2F3A4B5C6"}, {"ID_ORDEM_COMPRA_GADO", 1.0}},
         Run::Open,
         "123.456.789-09",
         1},
    });
}

} // namespace

namespace {

// A date as the cases below compare it, alike on both engines.
std::string dia(const std::string& expression) { return "TO_CHAR(" + expression + ", 'DD/MM/YYYY HH24:MI:SS')"; }

} // namespace

// Oracle's date arithmetic on both engines, with the clock at 02/09/2024 08:30:05 and the demo
// manifest 7001 leaving on 06/05/2024 06:00:00.
TEST_F(ModuleSql, DateArithmetic)
{
    // Selects exactly one row, so a query has one value to compare. It starts with a blank and
    // ends inside the WHERE clause, so a case can put an expression before it and " AND ..." after
    // it.
    const std::string romaneio = " FROM VORDA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = 7001";
    // A date D and a number N that come out of a subquery, where the type of a column cannot be
    // read from a table's definition. It serves the cases that still work and the refusals further
    // down.
    const std::string derivada = " FROM (SELECT SYSDATE D, 5 N FROM DUAL) X";
    struct Caso {
        const char* name;
        std::string sql;
        std::string expected;
        // Defaulted so that cases without parameters can stop at the expected text.
        std::vector<Bind> binds = {};
    };
    // The unit is a day: 0.5 moves 08:30:05 to 20:30:05, and 0.25 before midnight is 18:00 on the
    // day before. The chain + 1 - 2 + 3 is worked from the left and adds two days. From 6 May to 2
    // September there are 25 + 30 + 31 + 31 + 2 = 119 days. Since 2024 is a leap year, the day
    // after 28 February is the 29th. A date minus a date gives a number, so (SYSDATE -
    // TRUNC(SYSDATE)) * 24 is about 8.5 hours and truncates to 8.
    const std::vector<Caso> casos = {
        {"the day before", "SELECT " + dia("SYSDATE - 1") + " FROM DUAL", "01/09/2024 08:30:05"},
        {"half a day later", "SELECT " + dia("SYSDATE + 0.5") + " FROM DUAL", "02/09/2024 20:30:05"},
        {"days first", "SELECT " + dia("1 + SYSDATE") + " FROM DUAL", "03/09/2024 08:30:05"},
        {"six hours before midnight", "SELECT " + dia("TRUNC(SYSDATE) - 0.25") + " FROM DUAL", "01/09/2024 18:00:00"},
        {"a chain", "SELECT " + dia("SYSDATE + 1 - 2 + 3") + " FROM DUAL", "04/09/2024 08:30:05"},
        {"in parentheses", "SELECT " + dia("(SYSDATE - 1) + 1") + " FROM DUAL", "02/09/2024 08:30:05"},
        {"days between two TO_DATEs",
         "SELECT TO_DATE('10/05/2024', 'DD/MM/YYYY') - TO_DATE('06/05/2024', 'DD/MM/YYYY') FROM DUAL", "4"},
        {"hours of the day", "SELECT TRUNC((SYSDATE - TRUNC(SYSDATE)) * 24) FROM DUAL", "8"},
        {"a date column", "SELECT " + dia("TRUNC(R.DATA_SAIDA) - 1") + romaneio, "05/05/2024 00:00:00"},
        {"a column named bare",
         "SELECT " + dia("DATA_SAIDA + 2") + " FROM VORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 7001",
         "08/05/2024 06:00:00"},
        {"a column by schema and table",
         "SELECT " + dia("VORDA_VEN.ROMANEIO.DATA_SAIDA - 0.25") +
             " FROM VORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 7001",
         "06/05/2024 00:00:00"},
        {"days since a column", "SELECT TRUNC(SYSDATE) - TRUNC(R.DATA_SAIDA)" + romaneio, "119"},
        {"in a condition", "SELECT COUNT(*)" + romaneio + " AND R.DATA_SAIDA < SYSDATE - 100", "1"},
        {"a date bind",
         "SELECT " + dia(":D + 1") + " FROM DUAL",
         "29/02/2024 00:00:00",
         {{"D", rtl::Variant::DateTime(rtl::EncodeDate(2024, 2, 28))}}},
        {"a number bind",
         "SELECT " + dia("SYSDATE - :N") + " FROM DUAL",
         "31/08/2024 08:30:05",
         {{"N", rtl::Variant(2)}}},
        {"numbers stay numbers", "SELECT R.SEQUENCIAL_ROMANEIO - 1" + romaneio, "7000"},
        {"a number of a subquery", "SELECT X.N - 1" + derivada, "4"},
        {"a subquery's value minus a date", "SELECT TRUNC((X.D - TRUNC(SYSDATE)) * 24)" + derivada, "8"},
        {"null", "SELECT " + dia("SYSDATE - NULL") + " FROM DUAL", "<null>"},
    };
    // The cases only read, so they share one database and need no fresh() between them, unlike the
    // entries of runAll().
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        try {
            // The whole statement is printed on a mismatch, because the case's name alone does not
            // show the composed text.
            EXPECT_EQ(first({c.sql}, c.binds), c.expected) << c.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // What cannot be mapped is refused, the statement named; a date is never computed as a number.
    const std::vector<std::pair<std::string, std::string>> recusados = {
        {"SELECT SYSDATE + SYSDATE FROM DUAL", "Two dates cannot be added"},
        {"SELECT 1 - SYSDATE FROM DUAL", "cannot be subtracted from a number"},
        {"SELECT SYSDATE * 2 FROM DUAL", "cannot be multiplied"},
        {"SELECT SYSDATE - X.N" + derivada, "type is not known"},
        {"SELECT X.D - 1" + derivada, "type is not known"},
        {"SELECT X.D + X.N" + derivada, "type is not known"},
    };
    // The refusals on X turn on what the subquery's column may be. SYSDATE - X.N could mean a date
    // less some days or the gap between two dates, so it is refused. X.D - TRUNC(SYSDATE) is
    // accepted above, since only a date can have a date subtracted from it. X.N - 1 gives 4 there,
    // but X.D - 1 is refused here, although both have the same shape.
    expectRefused(recusados);
}

// Oracle's / between numbers never truncates: a quotient of integers keeps its fraction on both
// engines, also when it moves a date.
TEST_F(ModuleSql, DivisionKeepsTheFraction)
{
    // One row again, whose number 7001 is odd, so halving it must leave a fraction: 3500.5.
    const std::string romaneio = " FROM VORDA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = 7001";
    struct Caso {
        const char* name;
        std::string expression; // read from DUAL unless it names its own FROM
        // A number and not a text, so the comparison does not depend on how an engine prints
        // fractions.
        double expected;
        std::vector<Bind> binds = {};
    };
    // Most cases are chosen so that integer division gives another result: 1/24 would be 0, and 10
    // / 4 / 5 would be 2 / 5 and so 0 where 0.5 is right. "left to right" guards the grouping as
    // well: 1 / 4 * 2 is 0.5, but 1 / (4 * 2) would be 0.125. In "a condition", 1 / 2 cut to 0
    // would fail the test "> 0" and count no row. "a count" relies on seven demo cities, half of
    // which is 3.5.
    const std::vector<Caso> casos = {
        {"an hour in days", "1/24", 1.0 / 24},
        {"a half", "7 / 2", 3.5},
        {"negative", "-7 / 2", -3.5},
        {"a negative divisor", "1 / -4", -0.25},
        {"exact", "6 / 3", 2},
        {"left to right", "1 / 4 * 2", 0.5},
        {"a product divided", "2 * 1 / 4", 0.5},
        {"twice", "10 / 4 / 5", 0.5},
        {"a sum divided", "(1 + 2) / 4", 0.75},
        {"in a sum", "1 + 1 / 2 - 1", 0.5},
        {"text that is a number", "'7' / 2", 3.5},
        {"a column", "R.SEQUENCIAL_ROMANEIO / 2" + romaneio, 3500.5},
        {"a count", "COUNT(*) / 2 FROM VORDA_FIN.CIDADE", 3.5},
        {"binds", ":A / :B", 0.25, {{"A", rtl::Variant(1)}, {"B", rtl::Variant(4)}}},
        {"a condition", "COUNT(*) FROM DUAL WHERE 1 / 2 > 0", 1},
        {"null", "NVL(1 / NULL, -1)", -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        // Looks for " FROM " with its blanks. "7 / 2" becomes "SELECT 7 / 2 FROM DUAL", while
        // "COUNT(*) / 2 FROM VORDA_FIN.CIDADE" already names its source and is left alone.
        const std::string sql =
            "SELECT " + c.expression + (c.expression.find(" FROM ") == std::string::npos ? " FROM DUAL" : "");
        try {
            // Built with query() and not first(), because the value is read as a number and
            // first() gives only text.
            auto q = query({sql}, c.binds);
            q->Open();
            // A tolerance is needed because fractions such as 1/24 have no exact binary form.
            EXPECT_NEAR(q->Fields(0).AsFloat(), c.expected, 1e-12) << sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // A fraction of a day moves a date (the clock at 02/09/2024 08:30:05; the manifest leaves on
    // 06/05/2024 06:00:00).
    struct Data {
        // Only the date expression; the loop below adds the formatting and the FROM clause.
        const char* expression;
        const char* expected;
        std::vector<Bind> binds = {};
    };
    // If the quotient were truncated, 1/24, 18/24 and 6/24 would each be 0 and the date would not
    // move: SYSDATE - 1/24 would stay at 08:30:05 where 07:30:05 is right. The parameter :H is
    // bound as the integer 6, so the rule has to hold for a bound operand too, and a quarter of a
    // day takes 08:30:05 to 14:30:05.
    const std::vector<Data> datas = {
        {"SYSDATE - 1/24", "02/09/2024 07:30:05"},
        {"TRUNC(SYSDATE) + 18/24", "02/09/2024 18:00:00"},
        {"SYSDATE + :H / 24", "02/09/2024 14:30:05", {{"H", rtl::Variant(6)}}},
        {"R.DATA_SAIDA - 6/24", "06/05/2024 00:00:00"},
    };
    for (const Data& d : datas) {
        SCOPED_TRACE(d.expression);
        try {
            // Each expression is read from the manifest's single row, also those that use only
            // SYSDATE, so one FROM clause serves them all.
            EXPECT_EQ(first({"SELECT " + dia(d.expression) + romaneio}, d.binds), d.expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // Never a wrong value: a zero divisor and a date met as a number are refused, the statement named.
    const std::string derivada = " FROM (SELECT SYSDATE D FROM DUAL) X";
    // A zero divisor has to raise an error on both engines; SQLite by itself would answer with a
    // null. For a column of a subquery the date is not recognised from the text, so the refusal
    // speaks of an unknown type, while SYSDATE / 2 is refused as a date. The date is tried on
    // either side of the division and in a product.
    const std::vector<std::pair<std::string, std::string>> recusados = {
        {"SELECT 1 / 0 FROM DUAL", "division by zero"},
        {"SELECT SYSDATE / 2 FROM DUAL", "cannot be multiplied or divided"},
        {"SELECT X.D / 2" + derivada, "type is not known"},
        {"SELECT X.D * 2" + derivada, "type is not known"},
        {"SELECT 2 / X.D" + derivada, "type is not known"},
    };
    expectRefused(recusados);
}
