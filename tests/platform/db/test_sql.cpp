// Oracle SQL as the module writes it, run through the layer on SQLite.
#include "fixture.h"

#include "db/schemamap.h"
#include "db/sqltranslate.h"
#include "db/values.h"
#include "rtl/datetime.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// Sets up tables, sequences, stored functions, a fixed clock and session data, so that Oracle
// statements give exact, repeatable answers. The expected texts in the tests depend on these
// values, so a change here has to be followed there.
class SqlTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Row 1 of the properties is plain and complete, while row 2 has accented letters and
        // nulls. Two block records lie at midnight on 5 March and one at 10:00 on 4 March, so
        // equality with the 5th finds 2 and the range from the 4th to the 5th finds 3. In the
        // session table two names begin with *BDE* and one only contains it.
        conn->execScript(R"(
            CREATE TABLE vorda_pec.propriedade_rural (
              id_propriedade_rural NUMBER PRIMARY KEY, id_entidade NUMBER, descricao VARCHAR2(60),
              cep VARCHAR2(9), aliquota_funrural NUMBER(5,2));
            INSERT INTO vorda_pec.propriedade_rural VALUES (1, 10, 'FAZENDA BOA VISTA', '78000-000', 2.5);
            INSERT INTO vorda_pec.propriedade_rural VALUES (2, 10, 'SÍTIO ação', NULL, NULL);
            CREATE TABLE vorda_pec.historico_bloqueio_propriedade (
              sequencial_historico_bloqueio NUMBER, id_propriedade_rural NUMBER, data DATE, tipo CHAR(1));
            INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (1, 1, '2024-03-05 00:00:00', 'B');
            INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (2, 1, '2024-03-05 00:00:00', 'D');
            INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (3, 1, '2024-03-04 10:00:00', 'B');
            CREATE TABLE vorda.vorda_session (name VARCHAR2(100), n_value NUMBER, c_value VARCHAR2(4000));
            INSERT INTO vorda.vorda_session VALUES ('*BDE*LANGUAGE', 1, '2');
            INSERT INTO vorda.vorda_session VALUES ('*BDE*DEFAULT COMPANY', 2, '3');
            INSERT INTO vorda.vorda_session VALUES ('OTHER*BDE*', 3, 'x');
        )");
        // The second argument is the first value handed out: the cases below get 100 and then 101
        // from this sequence, and 7 and then 8 from the other.
        conn->createSequence("VORDA_PEC.SQ_PROPRIEDADE_RURAL", 100);
        conn->createSequence("VORDA_FIN.SQ_CIDADE", 7);
        // Returns null on purpose, so the NVL around the call has something to replace: the
        // expected 0 comes from the NVL, not from the function.
        conn->defineFunction("vorda.pkg_vorda.get_NO_INSERT", 0,
                             [](db::Connection&, const db::Args&) { return rtl::Variant(); });
        conn->defineFunction("vorda.pkg_vorda.get_NO_UPDATE", 0,
                             [](db::Connection&, const db::Args&) { return rtl::Variant(0); });
        conn->defineFunction("vorda.pkg_vorda.get_NO_DELETE", 0,
                             [](db::Connection&, const db::Args&) { return rtl::Variant(1); });
        // Registered in upper case and called in several spellings, with and without parentheses.
        conn->defineFunction("VORDA.PKG_VORDA.GET_EMPRESA", 0,
                             [](db::Connection&, const db::Args&) { return rtl::Variant(3); });
        // Answers N for exactly one number and S otherwise, so the expected N shows that the
        // argument arrived unchanged.
        conn->defineFunction("vorda_mat.cnpj", 1, [](db::Connection&, const db::Args& a) {
            return rtl::Variant(a[0].toString() == "11.111.111/1111-11" ? "N" : "S");
        });
        // With the clock fixed, SYSDATE gives 05/03/2024 14:30:15 in each run, and TRUNC of it
        // gives the bare date.
        conn->setServerClock([] { return rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15); });
        // These three come back through SYS_CONTEXT as SERVER_HOST, HOST and OS_USER.
        conn->session().serverHost = "srv";
        conn->session().host = "pc";
        conn->session().osUser = "ana";
    }
};

struct Case {
    const char* name;
    const char* sql;
    // Further columns of a case only have to run; their values are not compared.
    const char* expected; // first column of the first row, as text ("<null>" for Null)
};

// Writes null as a visible word, so that an expected null and an expected empty text cannot be
// confused.
std::string text(const rtl::Variant& v) { return v.isNull() ? "<null>" : v.toString(); }

// All cases run in order on one connection and share its sequences: the NEXTVAL and CURRVAL cases
// expect 100, 7, 8, 8 and 101 in that order. Adding, removing or moving one of them shifts the
// numbers of those after it.
TEST_F(SqlTest, OracleFormsAreMapped)
{
    // Many cases pin a difference from plain SQLite. There || binds tighter than plus, so 1 + 2 ||
    // 'x' would give 3 instead of 3x, and a null would swallow the whole concatenation.
    // TRUNC(1.15, 2) has to stay 1,15 although 1.15 * 100 falls just under 115 in floating point.
    // The format 9G990D000 has nine places plus one for the sign, so 10000 becomes ten number
    // signs. A number returned as such shows a decimal comma, one turned into text inside the SQL
    // a point.
    const std::vector<Case> cases = {
        {"schema-qualified table", "select DESCRICAO from VORDA_PEC.PROPRIEDADE_RURAL where ID_PROPRIEDADE_RURAL = 1",
         "FAZENDA BOA VISTA"},
        {"lower-case schema", "select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 1",
         "FAZENDA BOA VISTA"},
        {"dual", "select 'x' from dual", "x"},
        {"dual upper case", "SELECT 'X' FROM DUAL", "X"},
        {"sysdate", "SELECT SYSDATE \"Data\" FROM DUAL", "05/03/2024 14:30:15"},
        {"user", "select user \"USER\" from dual", "VORDA"},
        {"nvl", "select NVL(null, 5) x from dual", "5"},
        {"nvl keeps value",
         "select nvl(descricao, 'none') from vorda_pec.propriedade_rural where id_propriedade_rural = 1",
         "FAZENDA BOA VISTA"},
        {"to_date with dashes",
         "select count(*) from vorda_pec.historico_bloqueio_propriedade where data = TO_DATE('05-03-2024', "
         "'DD-MM-YYYY')",
         "2"},
        {"to_date slashes in text, dashes in pattern",
         "select count(*) from vorda_pec.historico_bloqueio_propriedade where data = TO_DATE('05/03/2024', "
         "'DD-MM-YYYY')",
         "2"},
        {"to_date slash pattern",
         "select count(*) from vorda_pec.historico_bloqueio_propriedade where data between TO_DATE('04/03/2024', "
         "'DD/MM/YYYY') and TO_DATE('05/03/2024', 'DD/MM/YYYY')",
         "3"},
        {"upper of accented letters",
         "select upper(descricao) from vorda_pec.propriedade_rural where id_propriedade_rural = 2", "SÍTIO AÇÃO"},
        {"lower of accented letters", "select Lower('ÇÃO') from dual", "ção"},
        {"like is case-sensitive", "select count(*) from vorda_pec.propriedade_rural where descricao like 'fazenda%'",
         "0"},
        {"like matches case", "select count(*) from vorda_pec.propriedade_rural where descricao like 'FAZENDA%'", "1"},
        {"upper like", "select count(*) from vorda_pec.propriedade_rural where Upper(\"DESCRICAO\") LIKE '%AÇÃO%' ",
         "1"},
        {"sys_context db name", "select SYS_CONTEXT('USERENV', 'DB_NAME') from dual", "MEMORY"},
        {"sys_context session user", "select sys_context('userenv', 'session_user') from dual", "VORDA"},
        {"rpad of a blank", "select rpad(' ',2) || 'x' conector from dual", "  x"},
        {"rpad truncates", "select rpad('abcdef', 3) from dual", "abc"},
        {"substr from 0", "select substr('abcdef', 0, 3) from dual", "abc"},
        {"substr of description",
         "select substr(descricao, 1, 7) descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 1",
         "FAZENDA"},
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
        {"concat in case", "select case when 1 = 1 then 'a' || 'b' else 'c' end from dual", "ab"},
        {"function without parentheses",
         "SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) NO_UPDATE from "
         "DUAL",
         "0"},
        {"function in where",
         "select count(*) from vorda_pec.propriedade_rural where id_propriedade_rural = 1 and 3 = "
         "VORDA.PKG_VORDA.Get_Empresa",
         "1"},
        {"function with argument", "select /*PRG#3397*/ vorda_mat.cnpj('11.111.111/1111-11') \"valido\" from dual",
         "N"},
        {"function any case", "select VORDA.pkg_vorda.GET_empresa EMPRESA from dual", "3"},
        {"nextval qualified", "SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL", "100"},
        {"nextval lower case", "select vorda_fin.sq_cidade.nextval from dual", "7"},
        {"nextval unqualified", "SELECT SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL", "8"},
        {"currval", "SELECT SQ_CIDADE.CURRVAL FROM DUAL", "8"},
        {"nextval in mixed case", "select Vorda_Pec.Sq_Propriedade_Rural.NextVal from dual", "101"},
        {"function with empty parentheses", "select VORDA.PKG_VORDA.Get_Empresa() EMPRESA from dual", "3"},
        {"sys_context server host", "select sys_context('USERENV', 'SERVER_HOST') from dual", "srv"},
        {"sys_context client host and os user",
         "select sys_context('USERENV', 'HOST') || '/' || sys_context('USERENV', 'OS_USER') from dual", "pc/ana"},
        {"greatest of numbers", "select greatest(2, 10, 3) from dual", "10"},
        {"greatest takes the first argument's kind", "select GREATEST(2, '10') from dual", "10"},
        {"greatest of texts compares text", "select greatest('2', '10') from dual", "2"},
        {"greatest of accented texts", "select greatest('ÁGUA', 'AGUA') from dual", "ÁGUA"},
        {"greatest with a null is null", "select greatest(1, null, 3) from dual", "<null>"},
        {"greatest of dates",
         "select greatest(max(data), TO_DATE('04/03/2024', 'DD/MM/YYYY')) from "
         "vorda_pec.historico_bloqueio_propriedade",
         "05/03/2024"},
        {"greatest of a column",
         "select greatest(aliquota_funrural, 1) from vorda_pec.propriedade_rural where id_propriedade_rural = 1",
         "2,5"},
        {"trunc of sysdate", "select trunc(sysdate) from dual", "05/03/2024"},
        {"trunc of a date to the day", "select TRUNC(max(data), 'dd') from vorda_pec.historico_bloqueio_propriedade",
         "05/03/2024"},
        {"trunc of a number", "select trunc(2.75) from dual", "2"},
        {"trunc of a negative number", "select trunc(-2.75) from dual", "-2"},
        {"trunc to decimal places", "select trunc(1.15, 2) from dual", "1,15"},
        {"trunc to tens", "select trunc(1234, -1) from dual", "1230"},
        {"trunc to hundreds is a whole number", "select trunc(1299.5, -2) || '' from dual", "1200"},
        {"upper of a whole number computed in floating point", "select upper(7.5 - 0.5) from dual", "7"},
        {"substr of a number", "select substr(2.5 * 4, 1, 5) from dual", "10"},
        {"lpad of a fraction", "select lpad(1.5, 5, '0') from dual", "001.5"},
        {"rowid", "select rowid, descricao from vorda_pec.propriedade_rural where id_propriedade_rural = 2", "2"},
        {"dense rank",
         "select tipo from (select tipo, dense_rank() over (order by data desc, sequencial_historico_bloqueio desc) r "
         "from vorda_pec.historico_bloqueio_propriedade where id_propriedade_rural = 1) where r = 1",
         "D"},
        {"marker comments and wrapped select",
         "SELECT * FROM (\nselect descricao \"Nome\", id_propriedade_rural from vorda_pec.propriedade_rural\n)\n/* "
         "Clausula WHERE */\nWHERE Upper(\"Nome\") LIKE '%BOA%' \n/* Clausula ORDER BY */\nORDER BY \"Nome\"",
         "FAZENDA BOA VISTA"},
        {"filter wrapper with 1 = 0",
         "SELECT * FROM ( select descricao from vorda_pec.propriedade_rural) X where 1 = 0", "<null>"},
        {"trailing semicolon", "select 'x' from dual;", "x"},
        {"to_char of a date", "select to_char(sysdate, 'DD/MM/YYYY') from dual", "05/03/2024"},
        {"to_char of a date and time", "select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' from dual",
         "2024-03-05 14:30:15 UTC"},
        {"to_char of a null date", "select to_char(null, 'YYYY-MM-DD') || ' UTC' from dual", " UTC"},
        {"to_char of a number without format", "select to_char(12.5) from dual", "12.5"},
        {"to_char with group and decimal", "select '[' || to_char(1234.5, '9G990D000') || ']' from dual",
         "[ 1,234.500]"},
        {"to_char pads leading digits", "select '[' || to_char(12.5, '9G990D000') || ']' from dual", "[    12.500]"},
        {"to_char shows a zero under 0", "select '[' || to_char(0.25, '9G990D000') || ']' from dual", "[     0.250]"},
        {"to_char of a negative number", "select '[' || to_char(-12.5, '9G990D000') || ']' from dual", "[   -12.500]"},
        {"to_char overflows into number signs", "select to_char(10000, '9G990D000') from dual", "##########"},
        {"to_char rounds", "select to_char(2.0005, 'FM990D000') from dual", "2.001"},
        {"to_char with the numeric characters setting",
         "select to_char(1234.5, '9G990D000', 'NLS_NUMERIC_CHARACTERS='',.''') from dual", " 1.234,500"},
        {"string with colon and quote", "select 'a:b ''c''' from dual", "a:b 'c'"},
        {"table without alias answers to its bare name",
         "select propriedade_rural.descricao from vorda_pec.propriedade_rural where "
         "propriedade_rural.id_propriedade_rural = 1",
         "FAZENDA BOA VISTA"},
        {"schema, table and column",
         "select VORDA_PEC.PROPRIEDADE_RURAL.DESCRICAO from VORDA_PEC.PROPRIEDADE_RURAL where "
         "vorda_pec.propriedade_rural.id_propriedade_rural = 1",
         "FAZENDA BOA VISTA"},
        {"tables of two schemas",
         "select s.c_value from vorda_pec.propriedade_rural p, vorda.vorda_session s where s.n_value = "
         "p.id_propriedade_rural + 1 and p.id_propriedade_rural = 1",
         "3"},
        {"schema name in a text stays text", "select 'vorda_pec.propriedade_rural' from dual",
         "vorda_pec.propriedade_rural"},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message below, since all of them fail at the same lines.
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        try {
            q->Open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // A result without rows also counts as <null>; the case with 1 = 0 relies on this, as it
        // has no first row to read.
        EXPECT_EQ(q->IsEmpty() ? std::string("<null>") : text(q->Fields(0).Value()), c.expected);
    }
}

TEST_F(SqlTest, StatementsWithoutFromAndHarmlessUpdates)
{
    // Oracle allows DELETE without FROM, SQLite does not, so the word has to be supplied. The
    // asterisks are ordinary characters in LIKE: two of the three names begin with *BDE*, and
    // OTHER*BDE* stays.
    auto del = query("delete vorda.vorda_session where name like '*BDE*%'");
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 2);
    EXPECT_EQ(value("select count(*) from vorda.vorda_session").toInt(), 1);

    // DUAL is the database owner's: reading it is everyone's, writing it no session's.
    for (const char* write : {"UPDATE DUAL SET DUMMY = DUMMY", "INSERT INTO DUAL VALUES ('Y')", "DELETE FROM DUAL"}) {
        auto dummy = query(write);
        try {
            dummy->ExecSQL();
            // Reached only when the write went through, which is the failure here.
            ADD_FAILURE() << write;
        } catch (const db::EDatabaseError& e) {
            // The refusal carries Oracle's own error code and text.
            EXPECT_NE(std::string(e.what()).find("ORA-01031: insufficient privileges"), std::string::npos) << e.what();
        }
    }
    // The row still reads X, so none of the three writes left a trace.
    EXPECT_EQ(value("select dummy from dual").toString(), "X");

    // A text with nothing but a comment has to run as a statement that does nothing.
    auto comment = query("/* inserido para permitir alterar */");
    EXPECT_NO_THROW(comment->ExecSQL());
}

// Checks that a number can serve as a bind name and that :ID and :id are one parameter.
TEST_F(SqlTest, BindNamesIncludingNumbersAndRepeats)
{
    auto q = query("select descricao from vorda_pec.propriedade_rural where id_propriedade_rural = :1 or id_entidade = "
                   ":ID and :id = 10");
    // Three placeholders, but two names. The check stops the test here, since the assignments
    // below would make no sense with another count.
    ASSERT_EQ(q->ParamCount(), 2u);
    q->ParamByName("1").setAsString("2");
    // With 99 the condition :id = 10 is false, so the second half matches nothing. The single row
    // found is id 2, through :1, whose text value still meets the numeric column.
    q->ParamByName("id").setAsFloat(99);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("DESCRICAO").AsString(), "SÍTIO ação");
}

TEST_F(SqlTest, ColumnNamesFollowOracle)
{
    auto q = query("select descricao nome, id_propriedade_rural \"Código\", cep \"Cep\", 1 a, 2 a from "
                   "vorda_pec.propriedade_rural");
    q->Open();
    // Stops the test when the count is wrong, because the lines below index the fields directly.
    ASSERT_EQ(q->FieldCount(), 5);
    EXPECT_EQ(q->Fields(0).FieldName(), "NOME");   // unquoted: upper case
    EXPECT_EQ(q->Fields(1).FieldName(), "Código"); // quoted: as written
    EXPECT_EQ(q->Fields(2).FieldName(), "Cep");
    EXPECT_EQ(q->Fields(3).FieldName(), "A");
    // The second column named a gets a suffix, so both can be reached by name.
    EXPECT_EQ(q->Fields(4).FieldName(), "A_1");
    // The lookup ignores case and returns the very same field object as the access by position.
    EXPECT_EQ(&q->FieldByName("nome"), &q->Fields(0));

    auto unnamed = query("select count(*) from dual");
    unnamed->Open();
    // An expression without an alias is named after its own text, in upper case.
    EXPECT_EQ(unnamed->Fields(0).FieldName(), "COUNT(*)");
}

struct Refusal {
    const char* name;
    // A std::string and not a plain pointer, because one case holds a NUL character at which a C
    // string would end.
    std::string sql;
    const char* message; // part of the error text
};

// A form the layer cannot carry over has to fail with an error that says which part is meant and
// quotes the statement, and not run with another meaning.
TEST_F(SqlTest, UnmappableFormsFailNamingTheStatement)
{
    // Some messages are the layer's own and some come from SQLite, such as the one for the unknown
    // function or the syntax error, so the expected parts differ in style and letter case. The
    // last case passes its length, 22, explicitly: without it the text would end at the NUL after
    // the first letter of the literal, and the case would test an unterminated literal.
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
        {"unknown function in SQLite", "select decode(1, 1, 'a') from dual", "decode"},
        {"unknown table", "select * from vorda_pec.nao_existe", "nao_existe"},
        {"unterminated literal", "select 'abc from dual", "Unterminated"},
        {"unknown sequence", "select vorda.sq_nada.nextval from dual", "SQ_NADA"},
        {"greatest of a number and a word", "select greatest(1, 'abc') from dual", "GREATEST"},
        {"to_char with a date element it does not know", "select to_char(sysdate, 'Month') from dual", "TO_CHAR"},
        {"to_char with a number format it does not know", "select to_char(5, '$999') from dual", "TO_CHAR"},
        {"to_char of a word with a format", "select to_char('abc', '990') from dual", "TO_CHAR"},
        {"instr with an occurrence", "select instr('http://h:80/x', ':', 1, 2) from dual", "instr"},
        {"update with a table alias",
         "update vorda_pec.propriedade_rural p set p.cep = null where p.id_propriedade_rural = 1", "syntax error"},
        {"two dates added", "select trunc(sysdate) + nvl(sysdate, sysdate) from dual", "Two dates cannot be added"},
        {"a date after a number's minus", "select 1 - (sysdate) from dual", "subtracted from a number"},
        {"a date multiplied", "select 2 * to_date('01/01/2024', 'DD/MM/YYYY') from dual", "multiplied"},
        {"trunc of a date to the month", "select trunc(sysdate, 'MM') from dual", "TRUNC"},
        {"trunc of a word", "select trunc('abc') from dual", "TRUNC"},
        {"a NUL inside a literal", std::string("select 'a\0b' from dual", 22), "caractere nulo"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        try {
            // Even the statements that return no rows are opened, as the refusal has to come in
            // either case.
            q->Open();
            ADD_FAILURE() << "opened: " << c.sql;
        } catch (const db::EDatabaseError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // what() is read as a C string and would end at a NUL, so the message has to carry the
            // statement with such characters made visible.
            EXPECT_NE(what.find(rtl::Exception::VisibleNul(c.sql)), std::string::npos) << what;
            // statement() gives back the text as it was written, with the NUL still in it.
            EXPECT_EQ(e.statement(), c.sql);
        }
    }
}

// SQLite can take a double-quoted name that matches no column for a text. A misspelt column would
// then compare with, or store, its own name without any error.
TEST_F(SqlTest, DoubleQuotesMakeNamesNeverTexts)
{
    // A quoted name that is no column fails, as on Oracle, instead of reading as a text.
    struct Wrong {
        const char* name;
        const char* sql;
        // Chooses ExecSQL for the statements that change data and Open for those that return rows.
        bool exec;
    };
    const Wrong wrong[] = {
        {"select list", "select \"NOMEX\" from vorda_pec.propriedade_rural", false},
        {"where clause", "select descricao from vorda_pec.propriedade_rural where descricao = \"NOMEX\"", false},
        {"order by", "select descricao from vorda_pec.propriedade_rural order by \"NOMEX\"", false},
        {"update", "update vorda_pec.propriedade_rural set cep = \"NOMEX\" where id_propriedade_rural = 1", true},
        {"insert", "insert into vorda_pec.propriedade_rural (id_propriedade_rural, descricao) values (9, \"NOMEX\")",
         true},
    };
    for (const Wrong& c : wrong) {
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        try {
            c.exec ? q->ExecSQL() : q->Open();
            ADD_FAILURE() << "ran: " << c.sql;
        } catch (const db::EDatabaseError& e) {
            const std::string what = e.what();
            // The error has to name the wrong column, so a failure for some other reason does not
            // count.
            EXPECT_NE(what.find("NOMEX"), std::string::npos) << what;
            EXPECT_NE(what.find(rtl::Exception::VisibleNul(c.sql)), std::string::npos) << what;
            EXPECT_EQ(e.statement(), c.sql);
        }
    }
    // Read as a text, the quoted name would have been stored in a new row 9.
    EXPECT_EQ(text(value("select count(*) from vorda_pec.propriedade_rural where id_propriedade_rural = 9")), "0");
    // In the same way, the update would have replaced this postal code.
    EXPECT_EQ(text(value("select cep from vorda_pec.propriedade_rural where id_propriedade_rural = 1")), "78000-000");

    // Quoted names that exist still work, in any case the quotes keep.
    EXPECT_EQ(text(value("select \"DESCRICAO\" from vorda_pec.propriedade_rural where \"ID_PROPRIEDADE_RURAL\" = 1")),
              "FAZENDA BOA VISTA");
    // A quoted alias counts as an existing name, so ORDER BY can use it. FAZENDA sorts before
    // SÍTIO and comes first.
    auto q = query("select descricao \"Nome\" from vorda_pec.propriedade_rural order by \"Nome\"");
    q->Open();
    EXPECT_EQ(q->Fields(0).FieldName(), "Nome");
    EXPECT_EQ(q->Fields(0).AsString(), "FAZENDA BOA VISTA");

    // The same in table definitions.
    conn->execScript(
        "CREATE VIEW vorda.v_dqs AS SELECT descricao FROM vorda_pec.propriedade_rural WHERE cep = \"NOMEX\"");
    // The view is created without complaint and fails when it is read, whereas the check
    // constraint below already fails at creation.
    EXPECT_THROW(conn->selectValue("SELECT count(*) FROM vorda.v_dqs"), db::EDatabaseError);
    EXPECT_THROW(conn->execScript("CREATE TABLE vorda.t_dqs (x VARCHAR2(1) CHECK (x <> \"A\"))"), db::EDatabaseError);
}

// Statements with IDENTIFIED BY can end up in error texts, which quote the statement. Neither the
// password nor, for a role statement, the role name may appear there.
TEST_F(SqlTest, RolePasswordNeverShows)
{
    const std::string secret = "Segr3do";
    auto role = query("SET ROLE VORDA_USER IDENTIFIED BY " + secret);
    EXPECT_NO_THROW(role->ExecSQL());
    try {
        // Running the role statement works, but opening it has to fail, which yields an error
        // message to inspect.
        role->Open(); // no rows from a role statement
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("VORDA_USER"), std::string::npos) << e.what();
    }
    auto alter = query("ALTER USER vorda IDENTIFIED BY " + secret);
    try {
        // This statement is refused, so its message shows how a rejected text is quoted.
        alter->ExecSQL();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
    }
    // A role statement is cut to a fixed form that drops the role name as well and does not keep
    // the letter case of the input.
    EXPECT_EQ(db::sql::redact("set role vorda_user identified by \"x y\""), "SET ROLE ****");
    EXPECT_EQ(db::sql::redact("alter user a identified by pw"), "alter user a identified by ****");
    // Everything after BY is hidden, including the account clause. The end of the password is not
    // guessed, so pass-word cannot leave its second half behind.
    EXPECT_EQ(db::sql::redact("alter user a identified by pass-word account unlock"),
              "alter user a identified by ****");
}

TEST_F(SqlTest, RolePasswordsOfAnyShapeNeverShow)
{
    // Passwords that read as several tokens, as binds, as comments or as broken literals.
    const std::vector<std::string> secrets = {"kq-zx7", "123kqz", "k@q.zx#7", "kq:zxw",    "w/*kqz",
                                              "kq'zxw", "kq\"zx", "kq;zxw",   "\"Kq Zx\"", "--kqzx"};
    // Each password goes through four situations: the role statement run, the same opened, the
    // words in a GRANT, and the words inside a block. The messages are gathered first and searched
    // together at the end.
    for (const std::string& secret : secrets) {
        SCOPED_TRACE(secret);
        const std::string statement = "SET ROLE VORDA_USER IDENTIFIED BY " + secret;
        std::vector<std::string> texts;
        auto role = query(statement);
        try {
            // Running may succeed or fail, depending on how the password reads as SQL; the test
            // only cares about the text if there is one.
            role->ExecSQL();
        } catch (const db::EDatabaseError& e) {
            texts.push_back(e.what());
        }
        try {
            role->Open();
            ADD_FAILURE() << "a role statement gave rows";
        } catch (const db::EDatabaseError& e) {
            texts.push_back(e.what());
        }
        // The same words where the layer cannot take them as a role statement.
        auto other = query("GRANT x IDENTIFIED BY " + secret);
        // This one has to be refused, so there is a message to search in each round.
        try {
            other->ExecSQL();
            ADD_FAILURE() << "ran: GRANT";
        } catch (const db::EDatabaseError& e) {
            texts.push_back(e.what());
        }
        // Inside a block, a quote, semicolon or comment mark in the password can change where the
        // statement seems to end, so hiding cannot rely on the text splitting cleanly.
        auto inBlock = query("BEGIN " + statement + "; END;");
        try {
            inBlock->ExecSQL();
            ADD_FAILURE() << "ran the block";
        } catch (const db::EDatabaseError& e) {
            texts.push_back(e.what());
        }
        // No two neighbouring letters or digits of the password show.
        std::vector<std::string> pairs;
        // Pairs catch a password that leaks in part, which a search for the whole would miss. A
        // text ab-1 gives only the pair ab, as the others contain the dash. Comparing i + 1 with
        // the size also keeps the loop from running on an empty text.
        for (size_t i = 0; i + 1 < secret.size(); ++i)
            if (std::isalnum(static_cast<unsigned char>(secret[i])) &&
                std::isalnum(static_cast<unsigned char>(secret[i + 1])))
                pairs.push_back(secret.substr(i, 2));
        // Without a pair the search below would pass without checking anything.
        ASSERT_FALSE(pairs.empty());
        for (const std::string& t : texts) {
            // A message containing such a pair for another reason would fail too, so new passwords
            // need letter pairs that do not occur in ordinary error texts.
            for (const std::string& p : pairs) EXPECT_EQ(t.find(p), std::string::npos) << p << " in " << t;
            EXPECT_EQ(t.find("VORDA_USER"), std::string::npos) << t;
        }
    }
}

// The handler runs two statements during Open: the first succeeds and the second fails. The error
// that leaves Open has to describe the second and carry nothing over from the first.
TEST_F(SqlTest, AfterConnectErrorsDoNotCarryTheRoleStatement)
{
    const std::string secret = "Segr3do-2024";
    db::Database own("Own");
    own.Params().Add("PATH=:memory:");
    // The handler uses secret by reference, which holds because Open is called below in the same
    // scope.
    own.AfterConnect = [&](db::Database& d) {
        // The queries find the database by its name while it is still being opened, so it has to
        // be known under that name and usable before AfterConnect runs.
        db::Query role(d.DatabaseName());
        role.SQL().Add("SET ROLE VORDA_USER IDENTIFIED BY " + secret);
        role.ExecSQL();
        db::Query next(d.DatabaseName());
        next.SQL().Add("BEGIN VORDA.SET_NLS_PARAMETERS; END;"); // no such routine here
        // The exception leaves the handler and then Open, where the test catches it.
        next.ExecSQL();
    };
    try {
        own.Open();
        FAIL() << "the missing routine went unnoticed";
    } catch (const db::EDatabaseError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("SET_NLS_PARAMETERS"), std::string::npos) << what;
        EXPECT_EQ(what.find(secret), std::string::npos) << what;
        // The words around the password must be missing as well, so even a masked copy of the role
        // statement would be noticed.
        EXPECT_EQ(what.find("IDENTIFIED"), std::string::npos) << what;
    }
}

// Writes one value of each kind through parameters, then reads it back twice: raw with
// selectValue, to see what is stored, and through a query, to see the field types.
TEST_F(SqlTest, DatesAreStoredAsIsoTextAndReadAsDates)
{
    conn->execScript("CREATE TABLE vorda.t (d DATE, n NUMBER, i INTEGER, s VARCHAR2(10), b BLOB)");
    auto ins = query("insert into vorda.t (d, n, i, s, b) values (:d, :n, :i, :s, :b)");
    // The 700 milliseconds are cut off, not rounded: the stored text ends in 09, and the field
    // reads back without them.
    ins->ParamByName("d").setAsDateTime(rtl::EncodeDateTime(2024, 1, 31, 8, 5, 9, 700));
    ins->ParamByName("n").setAsFloat(12.5);
    ins->ParamByName("i").setAsInteger(7);
    ins->ParamByName("s").setAsString("");
    // The length is given because the data begins with a NUL, at which a plain string would end as
    // empty. The same holds for the comparison below.
    ins->ParamByName("b").setAsBlob(std::string("\0\1\2", 3));
    ins->ExecSQL();
    // selectValue shows the stored text itself; the query further down turns it into a date.
    EXPECT_EQ(conn->selectValue("select d from vorda.t").toString(), "2024-01-31 08:05:09");
    EXPECT_TRUE(conn->selectValue("select s from vorda.t").isNull()); // Oracle: empty text is null

    auto q = query("select d, n, i, s, b from vorda.t");
    q->Open();
    // The types follow the declared columns: DATE, NUMBER, INTEGER, VARCHAR2 and BLOB in turn. The
    // width of the text column becomes its Size.
    EXPECT_EQ(q->Fields(0).DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q->Fields(1).DataType(), db::FieldType::Float);
    EXPECT_EQ(q->Fields(2).DataType(), db::FieldType::Integer);
    EXPECT_EQ(q->Fields(3).DataType(), db::FieldType::String);
    EXPECT_EQ(q->Fields(3).Size(), 10);
    EXPECT_EQ(q->Fields(4).DataType(), db::FieldType::Blob);
    EXPECT_EQ(q->Fields(0).AsDateTime(), rtl::EncodeDateTime(2024, 1, 31, 8, 5, 9));
    EXPECT_EQ(q->Fields(1).AsFloat(), 12.5);
    EXPECT_EQ(q->Fields(1).AsString(), "12,5");
    EXPECT_EQ(q->Fields(2).AsInteger(), 7);
    EXPECT_TRUE(q->Fields(3).IsNull());
    EXPECT_EQ(q->Fields(4).AsBlob(), std::string("\0\1\2", 3));

    auto byDate = query("select count(*) from vorda.t where d > :desde");
    // ISO texts sort like the dates they stand for, so the database can compare them directly:
    // 08:05:09 on 31 January lies after midnight of that day. The parameter has to be written in
    // the same form for this to work.
    byDate->ParamByName("desde").setAsDateTime(rtl::EncodeDate(2024, 1, 31));
    byDate->Open();
    EXPECT_EQ(byDate->Fields(0).AsInteger(), 1);
}

// A padded blank comes from no table column, so its width can only be taken from the statement's
// text. It has to be known even though the query returns no row.
TEST_F(SqlTest, PaddedBlanksDeclareTheirWidth)
{
    // The criteria table of the filters: no row, five texts of fixed widths.
    auto q =
        query("select  rpad(' ',2) conector, \n           rpad(' ',30) campo,\n           rpad(' ',15) operador,\n"
              "           rpad(' ',40) valor1,\n           RPAD(' ', 40, ' ') AS valor2\n    from dual\nwhere 1 = 0");
    q->Open();
    ASSERT_EQ(q->FieldCount(), 5);
    // The widths are the second arguments of the rpad calls, in select order. The last call adds a
    // third argument and an AS, which must not disturb the reading.
    const int widths[] = {2, 30, 15, 40, 40};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(q->Fields(i).DataType(), db::FieldType::String) << i;
        EXPECT_EQ(q->Fields(i).Size(), widths[i]) << i;
    }
    EXPECT_EQ(q->FieldByName("VALOR2").Size(), 40);

    auto other = query("select distinct lpad(descricao, 5) a, rpad(descricao, :n) b, rpad(' ', 3) || 'x' c, descricao, "
                       "(select rpad(' ', 9) from dual) d from vorda_pec.propriedade_rural");
    // The parameter has the value 4 when the query opens, yet the size of B is 0: only a width
    // written as a number in the text counts.
    other->ParamByName("n").setAsInteger(4);
    other->Open();
    EXPECT_EQ(other->FieldByName("A").Size(), 5);
    EXPECT_EQ(other->FieldByName("B").Size(), 0);
    // Padding that is only part of a larger expression gives no width, since the x makes the
    // result longer than 3.
    EXPECT_EQ(other->FieldByName("C").Size(), 0);
    // A plain column keeps the size it was declared with.
    EXPECT_EQ(other->FieldByName("DESCRICAO").Size(), 60);
}

// SYSDATE is an expression and has no declared column type to go by, yet the field has to be a
// date-time and keep the time of day.
TEST_F(SqlTest, SysdateReadsAsDateWithoutDeclaredType)
{
    auto q = query("SELECT SYSDATE \"Data\" FROM DUAL");
    q->Open();
    EXPECT_EQ(q->FieldByName("Data").DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q->FieldByName("Data").AsDateTime(), rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15));
}

TEST_F(SqlTest, ToDateRejectsBadDates)
{
    // The text fits the pattern, but February has no 31st day, so the date must be refused and not
    // moved into March.
    auto q = query("select to_date('31/02/2024', 'DD/MM/YYYY') from dual");
    EXPECT_THROW(q->Open(), db::EDatabaseError);
    // The pattern asks for a month name where the text has 03.
    auto q2 = query("select to_date('05/03/2024', 'DD-MON-YYYY') from dual");
    EXPECT_THROW(q2->Open(), db::EDatabaseError);
}

// The schemas live in one file under dotted names; SQLite text reads as with attached schemas.
TEST(SchemaMap, NamesOfTheSchemasBecomeTheStoredNames)
{
    // In a select, a table without an alias gets its bare name as one, in the case it was written,
    // so that t.x still resolves once the stored name contains a dot. The target of an update,
    // insert or delete gets none, so its columns are qualified with the stored name. Names defined
    // by WITH, main and temp stay as they are, and the mapping of unqualified names ends with the
    // trigger's END, so the z after it is untouched. A text with an unterminated literal comes
    // back unchanged.
    const struct {
        const char* sql;
        const char* mapped;
    } cases[] = {
        {"select x from vorda_pec.t p", R"(select x from "vorda_pec.t" p)"},
        {"select t.x from VORDA_PEC.T where t.y = 1", R"(select t.x from "vorda_pec.t" AS T where t.y = 1)"},
        {"select vorda.t.x from vorda.t", R"(select t.x from "vorda.t" AS t)"},
        {"select a.x from vorda.a join vorda_fin.b on b.k = a.k, vorda_rh.c where 1 = 1",
         R"(select a.x from "vorda.a" AS a join "vorda_fin.b" AS b on b.k = a.k, "vorda_rh.c" AS c where 1 = 1)"},
        {"select * from (select x from vorda.t) q", R"(select * from (select x from "vorda.t" AS t) q)"},
        {"update vorda.t set x = 1 where vorda.t.y = 2", R"(update "vorda.t" set x = 1 where "vorda.t".y = 2)"},
        {"delete from vorda.t where y = 2", R"(delete from "vorda.t" where y = 2)"},
        {"insert into vorda.t (x) select x from vorda.u", R"(insert into "vorda.t" (x) select x from "vorda.u" AS u)"},
        {R"(select 'vorda.t', "vorda"."Nome" from dual)", R"(select 'vorda.t', "vorda.Nome" from dual)"},
        {"select x from main.t, temp.dual", "select x from main.t, temp.dual"},
        // Definitions of a schema's objects read unqualified tables as the schema's.
        {"CREATE INDEX IF NOT EXISTS vorda.ix ON t (a)", R"(CREATE INDEX IF NOT EXISTS "vorda.ix" ON "vorda.t" (a))"},
        {"CREATE TABLE vorda_pec.f (id NUMBER REFERENCES p(id))",
         R"(CREATE TABLE "vorda_pec.f" (id NUMBER REFERENCES "vorda_pec.p"(id)))"},
        {"CREATE VIEW vorda.v AS SELECT l.id FROM linhas l JOIN outras ON outras.id = l.id WHERE dono = 1",
         R"(CREATE VIEW "vorda.v" AS SELECT l.id FROM "vorda.linhas" l JOIN "vorda.outras" AS outras ON )"
         R"(outras.id = l.id WHERE dono = 1)"},
        {"CREATE TRIGGER vorda.tg INSTEAD OF UPDATE OF nome ON v BEGIN UPDATE linhas SET nome = NEW.nome WHERE id = "
         "(SELECT CASE WHEN 1 THEN OLD.id END FROM x); INSERT INTO y VALUES (1); END; SELECT * FROM z",
         R"(CREATE TRIGGER "vorda.tg" INSTEAD OF UPDATE OF nome ON "vorda.v" BEGIN UPDATE "vorda.linhas" SET )"
         R"(nome = NEW.nome WHERE id = (SELECT CASE WHEN 1 THEN OLD.id END FROM "vorda.x" AS x); INSERT INTO )"
         R"("vorda.y" VALUES (1); END; SELECT * FROM z)"},
        {"CREATE VIEW vorda.w AS WITH c(n) AS (SELECT 1) SELECT n FROM c",
         R"(CREATE VIEW "vorda.w" AS WITH c(n) AS (SELECT 1) SELECT n FROM c)"},
        {"CREATE TEMP VIEW v AS SELECT * FROM vorda.t", R"(CREATE TEMP VIEW v AS SELECT * FROM "vorda.t" AS t)"},
        {"select 'unterminated from vorda.t", "select 'unterminated from vorda.t"},
    };
    for (const auto& c : cases) EXPECT_EQ(db::sql::mapSchemas(c.sql), c.mapped) << c.sql;
}

TEST(SqlTranslate, ParamNamesSkipLiteralsAndComments)
{
    // Four colons are no parameters: the one in the literal, those in the two kinds of comment and
    // the one in the assignment sign. :A repeats :a in another case, so two names remain, in order
    // of appearance and in their first spelling.
    auto names = db::sql::paramNames("select ':x' , :a /* :b */ -- :c\n , :A, :2 from dual where x := 1");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "2");
}

// The date text the database keeps: whole seconds, from the first day of the date-time to the
// last of the year 9999, read back to the same value.
TEST(SqlValues, DateTextsKeepWholeSecondsAndReadBack)
{
    // The first case fixes the zero of the day count. The two with milliseconds must not round up:
    // 23:59:59.999 on 29 February would otherwise become 1 March. The last one lies far before the
    // zero day, where the day number is negative.
    const struct {
        rtl::TDateTime value;
        const char* text;
    } cases[] = {
        {0, "1899-12-30 00:00:00"},
        {rtl::EncodeDateTime(2024, 1, 31, 8, 5, 9, 700), "2024-01-31 08:05:09"},
        {rtl::EncodeDateTime(2000, 2, 29, 23, 59, 59, 999), "2000-02-29 23:59:59"},
        {rtl::EncodeDateTime(1900, 3, 1, 0, 0, 1), "1900-03-01 00:00:01"},
        {rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59"},
        {rtl::EncodeDate(1, 1, 1), "0001-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::detail::isoDateTime(c.value), c.text) << c.text;
        // Starts at a value that is the day before the zero day, so a parser that reports success
        // without setting a result fails in the first case.
        rtl::TDateTime back = -1;
        ASSERT_TRUE(db::detail::parseIsoDateTime(c.text, back)) << c.text;
        // Compares texts, not date-times, since the milliseconds of some inputs are gone by now.
        EXPECT_EQ(db::detail::isoDateTime(back), c.text);
    }
    // Every day of four centuries, at a time of day that moves along.
    for (int day = 0; day < 146097; day += 7) {
        // Day 36526 is 1 January 2000, and 146097 days make up 400 years of the calendar. The time
        // is as many seconds past midnight as the day's number, starting over at 86400: day 7
        // gives 2000-01-08 00:00:07.
        const rtl::TDateTime v = 36526 + day + (day % 86400) / 86400.0;
        // The expected text is put together from the decoded date and time, so the conversion has
        // to agree with these functions wherever a second has no exact binary fraction.
        const rtl::DateParts d = rtl::DecodeDate(v);
        const rtl::TimeParts t = rtl::DecodeTime(v);
        // The text has 19 characters and its end mark, so the buffer leaves room to spare.
        char want[32];
        std::snprintf(want, sizeof want, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                      t.second);
        // Stops at the first difference, as a systematic error would otherwise report up to 20871
        // failures.
        ASSERT_EQ(db::detail::isoDateTime(v), want) << v;
    }
}

} // namespace
