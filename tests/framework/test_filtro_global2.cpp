// The criteria-table filter over a real host database and real widgets: the generated lines,
// the literal rule, the test against the database, the list form's round trip of its criteria.
#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/SqlLiterals.h"
#include "last_message.h"

#include "db_fixture.h"
#include "hostdb.h"
#include "testdb.h"

#include "ui/dbcontrols.h"
#include "ui/lists.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <memory>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// One row of the dialog's criteria table, written in the tests as a brace list, so the member
// order is part of the contract: connector, column, operator, first value, second value. In these
// cases the second value is filled for ENTRE and left empty elsewhere.
struct Criterio {
    std::string conector, campo, operador, valor1, valor2;
};

// The two marker comments sit on lines of their own because the filter works line by line: its
// WHERE lines go between them, and the ordering after the second marker stays last. The text ends
// without a line break, so it splits into exactly five lines.
const char* const kListaSql = "select codigo, nome, nascimento\n"
                              "from vorda_pec.teste_filtro\n"
                              "/* Clausula WHERE */\n"
                              "/* Clausula ORDER BY */\n"
                              "order by codigo";

class Filter : public UiDbTest {
protected:
    // The PostgreSQL pass: a server database of the test's own.
    std::string databasePath() const override
    {
        // The in-memory database is the normal pass. The server pass changes the dialect too,
        // which is why SetUp holds two CREATE TABLE texts.
        return pgscratch::serverPass() ? testdb::serverDatabase() : std::string(":memory:");
    }
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // The table differs by dialect while the rows are shared. They carry the edge cases: a
        // name with a quote, a null date, a date on the last day of January for the upper end of
        // ENTRE, and code 10, which sorts after 3 only when compared as a number. SILVA matches
        // codes 1 and 10.
        conn->execScript(std::string(conn->isServer()
                                         ? "CREATE TABLE vorda_pec.teste_filtro (codigo numeric PRIMARY KEY,"
                                           " nome varchar(40), nascimento timestamp(0));"
                                         : "CREATE TABLE vorda_pec.teste_filtro (codigo NUMBER PRIMARY KEY,"
                                           " nome VARCHAR2(40), nascimento DATE);") +
                         "INSERT INTO vorda_pec.teste_filtro VALUES (1, 'ANA SILVA', '2024-01-05 00:00:00');"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (2, 'BRUNO', '2024-02-10 00:00:00');"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (3, 'O''NEIL', NULL);"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (10, 'CARLA SILVA', '2024-01-31 00:00:00');");
        // The list is already open when a test starts. The tests rely on that when they read its
        // rows or expect it to be active after a filter.
        lista = query(kListaSql);
        lista->Open();
    }

    // Counts through the connection and not through lista, so a filter in force on the list cannot
    // change the result.
    int64_t linhasDaTabela() { return conn->selectValue("SELECT COUNT(*) FROM vorda_pec.teste_filtro").toInt64(); }

    // Runs the dialog over the list's query: the rows are typed into the dialog's criteria
    // table and OK (or Cancel) pressed.
    TF_FiltroGlobal2* roda(const std::vector<Criterio>& criterios, bool ok = true)
    {
        // A new dialog per call, so its criteria table starts without rows from an earlier call.
        // The form is handed back for the test to read OK from it.
        auto* f = ui::CreateForm<TF_FiltroGlobal2>(&ui::App());
        // The handler has to be registered before Filtro, which shows the dialog modally and
        // returns after a button has closed it. The criteria are captured by reference, which
        // holds because the dialog runs inside this call.
        desk->OnModal(
            [&, f](ui::Form&) {
                for (const Criterio& c : criterios) {
                    f->Q_Criterio->Append();
                    f->Q_Criterio->FieldByName("CONECTOR").setAsString(c.conector);
                    f->Q_Criterio->FieldByName("CAMPO").setAsString(c.campo);
                    f->Q_Criterio->FieldByName("OPERADOR").setAsString(c.operador);
                    f->Q_Criterio->FieldByName("VALOR1").setAsString(c.valor1);
                    f->Q_Criterio->FieldByName("VALOR2").setAsString(c.valor2);
                    f->Q_Criterio->Post();
                }
                (ok ? f->B_OK : f->B_Cancela)->Click();
            },
            "F_FiltroGlobal2");
        // Opened before Filtro because the handler appends rows to it while the dialog is up.
        f->Q_Criterio->Open();
        try {
            f->Filtro(*lista);
        } catch (const rtl::EAbort&) {
            // The flag is set here and never cleared, so a test that runs several filters and
            // looks at it must reset it before each one. Catching the exception lets the test go
            // on to inspect the form and the list.
            abortado = true;
        }
        return f;
    }

    // Returns a copy of the query's lines, so a test can keep the text from before a filter and
    // compare it with the text afterwards.
    std::vector<std::string> linhas() const
    {
        std::vector<std::string> r;
        for (size_t i = 0; i < lista->SQL().Count(); ++i) r.push_back(lista->SQL()[i]);
        return r;
    }
    // Walks the open list from its first row to the end and leaves the cursor there. The order of
    // the result comes from the query's own ordering, so the expected codes are written in
    // ascending order.
    std::vector<int64_t> codigos()
    {
        std::vector<int64_t> r;
        for (lista->First(); !lista->Eof(); lista->Next()) r.push_back(lista->FieldByName("CODIGO").AsInteger());
        return r;
    }

    db::Query* lista = nullptr;
    bool abortado = false;
};

// Four lines stand before the conditions, the last being WHERE with a trailing blank and nothing
// else. The first condition is therefore at index 4, which a later test uses directly.
const std::vector<std::string> kCabeca = {"select codigo, nome, nascimento", "from vorda_pec.teste_filtro",
                                          "/* Clausula WHERE */", "WHERE "};
const std::vector<std::string> kCauda = {"/* Clausula ORDER BY */", "order by codigo"};

// Builds the full text expected after a filter: head, conditions, tail. Two conditions give 4 + 2
// + 2 = 8 lines, so a missing, extra or misplaced line fails the comparison.
std::vector<std::string> com(const std::vector<std::string>& condicao)
{
    std::vector<std::string> r = kCabeca;
    r.insert(r.end(), condicao.begin(), condicao.end());
    r.insert(r.end(), kCauda.begin(), kCauda.end());
    return r;
}

} // namespace

// On a number column the value goes in bare when it is digits with an optional sign and a single
// point, as in -10.5. A decimal comma, a second point, a lone sign or other text makes it a quoted
// string with inner quotes doubled, so 1 OR 1=1 stays one literal. Text columns are quoted even
// for 10. Dates are read day first and padded: 5/3/2024 becomes 05/03/2024.
TEST(FilterLiteral, TheValueRuleByFieldClass)
{
    struct Caso {
        db::FieldType tipo;
        const char* valor;
        const char* literal;
    } const casos[] = {
        {db::FieldType::Float, "10", "10"},
        {db::FieldType::Float, "-10.5", "-10.5"},
        {db::FieldType::Float, "+7", "+7"},
        {db::FieldType::Integer, "10,5", "'10,5'"},
        {db::FieldType::Float, "1.2.3", "'1.2.3'"},
        {db::FieldType::Float, "-", "'-'"},
        {db::FieldType::Float, "1 OR 1=1", "'1 OR 1=1'"},
        {db::FieldType::Float, "it's", "'it''s'"},
        {db::FieldType::String, "10", "'10'"},
        {db::FieldType::String, "O'NEIL", "'O''NEIL'"},
        {db::FieldType::DateTime, "5/3/2024", "TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        {db::FieldType::DateTime, "31/01/2024", "TO_DATE('31/01/2024', 'DD-MM-YYYY')"},
    };
    for (const Caso& c : casos) EXPECT_EQ(framework::FieldLiteral(c.tipo, c.valor), c.literal) << c.valor;
    // The day must exist in the calendar: 31 February has the right shape and still throws. No
    // literal is returned for a date that cannot be read.
    EXPECT_THROW(framework::FieldLiteral(db::FieldType::DateTime, "31/02/2024"), rtl::EConvertError);
    EXPECT_THROW(framework::FieldLiteral(db::FieldType::DateTime, "2024%"), rtl::EConvertError);
}

// Covers the mapping from operator to SQL and the rows it then selects. E becomes AND and OU
// becomes OR, except on the first row, where blanks take the connector's place. DENTRO splits its
// value at commas and trims the parts, so "1, 2, 3" gives (1,2,3), with quotes around the parts on
// a text column.
TEST_F(Filter, CriteriaRowsBecomeTheWhereLines)
{
    struct Caso {
        const char* nome;
        std::vector<Criterio> criterios;
        std::vector<std::string> condicao;
        // Worked from the four rows: codes from 2 up are 2, 3 and 10, and dropping 2 leaves 3 and
        // 10. The case with ana is empty although ANA SILVA exists, because the value is trimmed
        // but keeps its lower case and LIKE must tell the cases apart.
        std::vector<int64_t> codigos;
    } const casos[] = {
        {"two rows, the second with OU",
         {{"E", "NOME", "CONTENDO", "SILVA", ""}, {"OU", "CODIGO", "IGUAL", "10", ""}},
         {"  \"NOME\" LIKE '%SILVA%'", "OR  \"CODIGO\" = 10"},
         {1, 10}},
        {"the first row's connector is ignored",
         {{"OU", "CODIGO", "MAIOR", "1", ""}, {"E", "CODIGO", "MENOR IGUAL", "3", ""}},
         {"  \"CODIGO\" > 1", "AND  \"CODIGO\" <= 3"},
         {2, 3}},
        {"null test with a final blank", {{"E", "NASCIMENTO", "NULO", "", ""}}, {"  \"NASCIMENTO\" IS NULL "}, {3}},
        {"between dates",
         {{"E", "NASCIMENTO", "ENTRE", "01/01/2024", "31/01/2024"}},
         {"  \"NASCIMENTO\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')"},
         {1, 10}},
        {"inside on a number column",
         {{"E", "CODIGO", "DENTRO", "1, 2, 3", ""}},
         {"  \"CODIGO\" IN (1,2,3)"},
         {1, 2, 3}},
        {"inside on a text column",
         {{"E", "NOME", "DENTRO", "BRUNO,O'NEIL", ""}},
         {"  \"NOME\" IN ('BRUNO','O''NEIL')"},
         {2, 3}},
        {"starts and ends",
         {{"E", "NOME", "INICIADO", " ana ", ""}, {"E", "NOME", "FINALIZADO", "SILVA", ""}},
         {"  \"NOME\" LIKE 'ana%'", "AND  \"NOME\" LIKE '%SILVA'"},
         {}},
        {"different and at least",
         {{"E", "CODIGO", "DIFERENTE", "2", ""}, {"E", "CODIGO", "MAIOR IGUAL", "2", ""}},
         {"  \"CODIGO\" <> 2", "AND  \"CODIGO\" >= 2"},
         {3, 10}},
        {"a quote stays inside its literal",
         {{"E", "NOME", "IGUAL", "' OR '1'='1", ""}},
         {"  \"NOME\" = ''' OR ''1''=''1'"},
         {}},
        {"less than", {{"E", "CODIGO", "MENOR", "2", ""}}, {"  \"CODIGO\" < 2"}, {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case left its WHERE lines in the query, so the text is put back and the
        // list reopened. Each case then filters the full table.
        lista->Close();
        lista->SQL().SetText(kListaSql);
        lista->Open();
        TF_FiltroGlobal2* f = roda(c.criterios);
        EXPECT_TRUE(f->OK);
        // Text and rows are both compared: the text fixes the exact blanks and line breaks, the
        // rows show that the database reads it as intended.
        EXPECT_EQ(linhas(), com(c.condicao));
        EXPECT_TRUE(lista->Active());
        EXPECT_EQ(codigos(), c.codigos);
    }
    EXPECT_EQ(linhasDaTabela(), 4) << "no value ran as a statement";
    EXPECT_TRUE(desk->messageTexts().empty());
}

// The dialog tries the criteria in QryTeste before touching the list, with the conditions in
// parentheses followed by AND 1 = 0. The database still has to accept the columns and values but
// returns nothing. The parentheses matter with OU: since AND binds tighter than OR, without them
// the SILVA rows would still come back.
TEST_F(Filter, TheCheckReadsNoRow)
{
    // The check's text and whether it had a row when it opened.
    std::vector<std::string> texto;
    // Starts as true, and is set to true again for each case, so the final check can pass only if
    // the handler ran and saw an empty result.
    bool leuLinha = true;
    // An empty, cancelled run, used to get hold of a dialog. The handler below must be attached
    // before the filter that is measured, and roda makes a new form on each call, so the cases
    // below drive this form themselves.
    auto* f = roda({}, false);
    f->QryTeste->AfterOpen = [&](db::Query& q) {
        texto = q.SQL().List().Lines();
        leuLinha = !q.Eof();
    };
    struct Caso {
        const char* nome;
        std::vector<Criterio> criterios;
        std::vector<std::string> condicao;
    } const casos[] = {
        {"an OR row",
         {{"E", "NOME", "CONTENDO", "SILVA", ""}, {"OU", "CODIGO", "IGUAL", "10", ""}},
         {"(  \"NOME\" LIKE '%SILVA%'", "OR  \"CODIGO\" = 10", ") AND 1 = 0"}},
        {"one row", {{"E", "CODIGO", "MAIOR", "0", ""}}, {"(  \"CODIGO\" > 0", ") AND 1 = 0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        lista->Close();
        lista->SQL().SetText(kListaSql);
        lista->Open();
        texto.clear();
        leuLinha = true;
        desk->OnModal(
            [&](ui::Form&) {
                // Both cases share this dialog, so rows typed for the first are deleted before the
                // second adds its own. Otherwise the check's text would hold the conditions of
                // both.
                f->Q_Criterio->Open();
                while (!f->Q_Criterio->Eof()) f->Q_Criterio->Delete();
                for (const Criterio& r : c.criterios) {
                    f->Q_Criterio->Append();
                    f->Q_Criterio->FieldByName("CONECTOR").setAsString(r.conector);
                    f->Q_Criterio->FieldByName("CAMPO").setAsString(r.campo);
                    f->Q_Criterio->FieldByName("OPERADOR").setAsString(r.operador);
                    f->Q_Criterio->FieldByName("VALOR1").setAsString(r.valor1);
                    f->Q_Criterio->Post();
                }
                f->B_OK->Click();
            },
            "F_FiltroGlobal2");
        // Called without catching EAbort: these criteria are valid, so an abort here should fail
        // the test.
        f->Filtro(*lista);
        EXPECT_TRUE(f->OK);
        // The expected text stops at the closing parenthesis line. The check is made without the
        // ORDER BY marker and the ordering.
        std::vector<std::string> esperado = {"select codigo, nome, nascimento", "from vorda_pec.teste_filtro",
                                             "/* Clausula WHERE */", "WHERE "};
        esperado.insert(esperado.end(), c.condicao.begin(), c.condicao.end());
        EXPECT_EQ(texto, esperado);
        EXPECT_FALSE(leuLinha) << "the check read a row";
        // The list's own lines stay as the criteria give them, without the parentheses.
        EXPECT_EQ(linhas()[4].front(), ' ');
    }
}

// Pressing OK with no criteria takes out the WHERE marker together with the WHERE line, since a
// WHERE with nothing after it would not parse. The ORDER BY marker stays, and it is where the next
// filter finds its place.
TEST_F(Filter, NoRowsRemovesTheFilterAndKeepsTheOrdering)
{
    roda({{"E", "CODIGO", "IGUAL", "2", ""}});
    // Makes sure a filter is really in force before the empty one, or the removal would prove
    // nothing.
    ASSERT_EQ(codigos(), std::vector<int64_t>{2});
    TF_FiltroGlobal2* f = roda({});
    EXPECT_TRUE(f->OK);
    EXPECT_EQ(linhas(), (std::vector<std::string>{"select codigo, nome, nascimento", "from vorda_pec.teste_filtro",
                                                  "/* Clausula ORDER BY */", "order by codigo"}));
    EXPECT_EQ(codigos(), (std::vector<int64_t>{1, 2, 3, 10}));
    // The next filter puts the WHERE marker back.
    roda({{"E", "CODIGO", "IGUAL", "3", ""}});
    EXPECT_EQ(linhas(), (std::vector<std::string>{"select codigo, nome, nascimento", "from vorda_pec.teste_filtro",
                                                  "/* Clausula WHERE */", "WHERE ", "  \"CODIGO\" = 3",
                                                  "/* Clausula ORDER BY */", "order by codigo"}));
}

// Refusal takes two forms. An unknown column shows a message and Filtro returns with OK false; a
// value that cannot be read as a date shows its message and leaves by EAbort. The third case shows
// that CONTENDO on a date column reads its value as a date too, so 2024 alone is refused.
TEST_F(Filter, RefusedCriteriaLeaveTheListAsItWas)
{
    const std::vector<std::string> antes = linhas();
    struct Caso {
        const char* nome;
        Criterio criterio;
        const char* mensagem;
        bool aborta;
    } const casos[] = {
        {"unknown column", {"E", "NAO_EXISTE", "IGUAL", "1", ""}, "Erro no Critério de Seleção!", false},
        {"unreadable date",
         {"E", "NASCIMENTO", "IGUAL", "32/01/2024", ""},
         "Data Inválida!\n\rFormato válido : DD/MM/AAAA",
         true},
        {"like on a date column",
         {"E", "NASCIMENTO", "CONTENDO", "2024", ""},
         "Data Inválida!\n\rFormato válido : DD/MM/AAAA",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The messages and the abort flag are left over from the previous case, and the checks
        // below expect exactly one message.
        desk->clear();
        abortado = false;
        TF_FiltroGlobal2* f = roda({c.criterio});
        EXPECT_FALSE(f->OK);
        EXPECT_EQ(abortado, c.aborta);
        EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{c.mensagem});
        EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
        EXPECT_EQ(linhas(), antes);
        // The list must still be open on its full rows, not merely hold the old text.
        EXPECT_TRUE(lista->Active());
        EXPECT_EQ(codigos(), (std::vector<int64_t>{1, 2, 3, 10}));
    }
}

// The typed row is posted before Cancel is pressed, so the dialog does hold a valid criterion. Had
// it been applied, the list would show code 2 alone.
TEST_F(Filter, CancelTouchesNothing)
{
    const std::vector<std::string> antes = linhas();
    TF_FiltroGlobal2* f = roda({{"E", "CODIGO", "IGUAL", "2", ""}}, false);
    EXPECT_FALSE(f->OK);
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(codigos(), (std::vector<int64_t>{1, 2, 3, 10}));
}

TEST_F(Filter, ParametersOfTheListSurviveTheFilter)
{
    lista->Close();
    // The caller's own condition sits inside; the filter's WHERE comes after the markers.
    lista->SQL().SetText("select * from (select codigo, nome, nascimento\nfrom vorda_pec.teste_filtro\n"
                         "where codigo >= :minimo)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\norder by codigo");
    // Set after the text, because the parameter comes from the text. The filter rewrites lines and
    // reopens the query, and the value must still be bound then: SILVA matches 1 and 10, and the
    // minimum of 2 leaves 10.
    lista->ParamByName("minimo").setAsInteger(2);
    lista->Open();
    roda({{"E", "NOME", "CONTENDO", "SILVA", ""}});
    EXPECT_EQ(codigos(), std::vector<int64_t>{10});
}

// The operator decides how many values a row takes: two for ENTRE, one for MAIOR, none for NULO.
// Changing it clears the values no longer used, and clicking a value box sets whether it can be
// edited.
TEST_F(Filter, RowEditingRules)
{
    auto* f = ui::CreateForm<TF_FiltroGlobal2>(&ui::App());
    desk->OnModal(
        [&](ui::Form&) {
            // A new row: connector E, operator IGUAL, the list's first column.
            f->DBNavigator1->BtnClick(ui::DBNavigator::nbInsert);
            EXPECT_EQ(f->Q_Criterio->FieldByName("CONECTOR").AsString(), "E");
            EXPECT_EQ(f->Q_Criterio->FieldByName("OPERADOR").AsString(), "IGUAL");
            EXPECT_EQ(f->Q_Criterio->FieldByName("CAMPO").AsString(), "CODIGO");
            // The choices follow the order of the select list, in upper case although the query
            // writes the names in lower case.
            EXPECT_EQ(f->DBComboBox1->Items(), (std::vector<std::string>{"CODIGO", "NOME", "NASCIMENTO"}));

            f->Q_Criterio->FieldByName("VALOR1").setAsString("1");
            f->Q_Criterio->FieldByName("VALOR2").setAsString("5");
            // ENTRE needs both values, so the change leaves VALOR2 alone and the second box stays
            // open for typing.
            f->DBComboBox2->SetText("ENTRE");
            f->DBComboBox2Change(f->DBComboBox2);
            EXPECT_EQ(f->Q_Criterio->FieldByName("VALOR2").AsString(), "5");
            f->DBEdit2->Click();
            EXPECT_FALSE(f->DBEdit2->ReadOnly());

            // With a single value the second one is set to null, so a stale 5 cannot remain in the
            // row. VALOR1 is kept.
            f->DBComboBox2->SetText("MAIOR");
            f->DBComboBox2Change(f->DBComboBox2);
            EXPECT_EQ(f->Q_Criterio->FieldByName("VALOR1").AsString(), "1");
            EXPECT_TRUE(f->Q_Criterio->FieldByName("VALOR2").IsNull());
            f->DBEdit2->Click();
            EXPECT_TRUE(f->DBEdit2->ReadOnly());
            EXPECT_EQ(f->DBEdit2->cursor().shape(), Qt::ForbiddenCursor);

            f->DBComboBox2->SetText("NULO");
            f->DBComboBox2Change(f->DBComboBox2);
            EXPECT_TRUE(f->Q_Criterio->FieldByName("VALOR1").IsNull());
            f->DBEdit1->Click();
            EXPECT_TRUE(f->DBEdit1->ReadOnly());
            // The change handler is not called this time: the click alone looks at the operator
            // now shown and lifts the read-only state that NULO had caused.
            f->DBComboBox2->SetText("IGUAL");
            f->DBEdit1->Click();
            EXPECT_FALSE(f->DBEdit1->ReadOnly());

            // Delete asks nothing.
            f->Q_Criterio->Post();
            f->DBNavigator1->BtnClick(ui::DBNavigator::nbDelete);
            EXPECT_TRUE(f->Q_Criterio->IsEmpty());
            f->B_Cancela->Click();
        },
        "F_FiltroGlobal2");
    f->Q_Criterio->Open();
    f->Filtro(*lista);
    EXPECT_TRUE(desk->messageTexts().empty());
}

TEST_F(Filter, TheDialogsLayout)
{
    auto* f = ui::CreateForm<TF_FiltroGlobal2>(&ui::App());
    EXPECT_EQ(f->Caption(), "Filtro");
    EXPECT_EQ(f->B_OK->Caption(), "&OK");
    EXPECT_EQ(f->B_Cancela->Caption(), "&Cancela");
    EXPECT_EQ(f->DBCtrlGrid1->RowCount(), 8);
    EXPECT_EQ(f->DBComboBox3->Items(), (std::vector<std::string>{"E", "OU"}));
    // These are the exact words a criterion row stores as its operator and the filter turns into
    // SQL, so renaming one affects more than the display.
    EXPECT_EQ(f->DBComboBox2->Items(),
              (std::vector<std::string>{"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL", "INICIADO",
                                        "MAIOR", "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}));
    for (const auto& [label, texto] : {std::pair{f->Label1, "Critério de Seleção"},
                                       {f->Label2, "Campo"},
                                       {f->Label3, "Operador"},
                                       {f->Label4, "Valor"}})
        EXPECT_EQ(label->Caption(), texto);
    f->Q_Criterio->Open();
    // The sizes bound what a row can hold: 2 is just enough for OU, 15 covers MAIOR IGUAL with its
    // 11 characters, and a whole DENTRO list has to fit into the 40 of VALOR1.
    EXPECT_EQ(f->Q_Criterio->FieldByName("CONECTOR").Size(), 2);
    EXPECT_EQ(f->Q_Criterio->FieldByName("CAMPO").Size(), 30);
    EXPECT_EQ(f->Q_Criterio->FieldByName("OPERADOR").Size(), 15);
    EXPECT_EQ(f->Q_Criterio->FieldByName("VALOR1").Size(), 40);
    EXPECT_EQ(f->Q_Criterio->FieldByName("VALOR2").Size(), 40);
}

// ---------------------------------------------------------------- the list form's round trip

namespace {

// A minimal list form over the same query, markers included. The text is set in the constructor,
// so it is in place before the form is shown and its table opened.
class TF_ListaFiltrada : public TF_EntryGrid5 {
public:
    explicit TF_ListaFiltrada(ui::Component* owner) : TF_EntryGrid5(owner)
    {
        SetName("F_ListaFiltrada");
        MainTable->SQL().SetText(kListaSql);
    }
};

} // namespace

// The form keeps accepted criteria in Q_Criterio_Filtro2 and the dialog edits its own rows. The
// kept ones change after an accepted filter, and stay as they were after Cancel or a refusal. The
// runs build on one another, so their order matters.
TEST_F(Filter, TheListKeepsItsCriteriaBetweenFilters)
{
    auto* lista5 = ui::CreateForm<TF_ListaFiltrada>(&ui::App());
    ShowActive(lista5);
    ASSERT_TRUE(lista5->MainTable->Active());

    // The first filter: two rows typed in the dialog.
    desk->OnModal(
        [&](ui::Form& dlg) {
            auto& f = dynamic_cast<TF_FiltroGlobal2&>(dlg);
            EXPECT_TRUE(f.Q_Criterio->IsEmpty());
            // The connector is not written to the row, so the new row's default has to supply it.
            for (const Criterio& c :
                 {Criterio{"E", "NOME", "CONTENDO", "SILVA", ""}, Criterio{"E", "CODIGO", "MAIOR", "1", ""}}) {
                f.Q_Criterio->Append();
                f.Q_Criterio->FieldByName("CAMPO").setAsString(c.campo);
                f.Q_Criterio->FieldByName("OPERADOR").setAsString(c.operador);
                f.Q_Criterio->FieldByName("VALOR1").setAsString(c.valor1);
                f.Q_Criterio->Post();
            }
            f.B_OK->Click();
        },
        "F_FiltroGlobal2");
    lista5->B_Filtro->Click();
    // SILVA gives 1 and 10, and a code above 1 leaves 10. Joined by OR the two rows would have
    // matched all four records, so the count also shows the default connector is E.
    EXPECT_EQ(lista5->MainTable->RecordCount(), 1);
    EXPECT_EQ(lista5->Q_Criterio_Filtro2->RecordCount(), 2);

    // The second one starts from them; Cancel keeps them and the list.
    std::vector<std::string> vistos;
    desk->OnModal(
        [&](ui::Form& dlg) {
            auto& f = dynamic_cast<TF_FiltroGlobal2&>(dlg);
            // Records what the dialog starts with, before the deletion below changes it. The names
            // are trimmed so that padding in the field does not affect the comparison.
            for (f.Q_Criterio->First(); !f.Q_Criterio->Eof(); f.Q_Criterio->Next())
                vistos.push_back(rtl::Trim(f.Q_Criterio->FieldByName("CAMPO").AsString()));
            f.Q_Criterio->First();
            f.Q_Criterio->Delete();
            f.B_Cancela->Click();
        },
        "F_FiltroGlobal2");
    lista5->B_Filtro->Click();
    EXPECT_EQ(vistos, (std::vector<std::string>{"NOME", "CODIGO"}));
    // The row deleted in the dialog is still kept by the form, because Cancel copies nothing back.
    EXPECT_EQ(lista5->Q_Criterio_Filtro2->RecordCount(), 2);
    EXPECT_EQ(lista5->MainTable->RecordCount(), 1);

    // A refused filter keeps the kept criteria too.
    desk->OnModal(
        [&](ui::Form& dlg) {
            auto& f = dynamic_cast<TF_FiltroGlobal2&>(dlg);
            f.Q_Criterio->First();
            f.Q_Criterio->Edit();
            f.Q_Criterio->FieldByName("CAMPO").setAsString("NAO_EXISTE");
            f.Q_Criterio->Post();
            f.B_OK->Click();
        },
        "F_FiltroGlobal2");
    lista5->B_Filtro->Click();
    // Exactly one message so far: the accepted and the cancelled run before it said nothing.
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Erro no Critério de Seleção!"});
    lista5->Q_Criterio_Filtro2->First();
    EXPECT_EQ(rtl::Trim(lista5->Q_Criterio_Filtro2->FieldByName("CAMPO").AsString()), "NOME");
    EXPECT_EQ(lista5->MainTable->RecordCount(), 1);

    // The shortcut opens it too.
    bool aberto = false;
    desk->OnModal(
        [&](ui::Form& dlg) {
            aberto = true;
            dynamic_cast<TF_FiltroGlobal2&>(dlg).B_Cancela->Click();
        },
        "F_FiltroGlobal2");
    lista5->Filtro1->Click();
    EXPECT_TRUE(aberto);
    lista5->Close();
}
