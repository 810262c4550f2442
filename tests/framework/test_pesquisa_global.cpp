// The shared search dialogs over a real host database: generated SQL, search semantics,
// typed values that must stay literals, reuse by several callers, keys and ordering.
#include "db_fixture.h"
#include "last_message.h"

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"

#include "hostdb.h"

#include "ui/cursor.h"

#include "rtl/errors.h"

#include <QHeaderView>

#include <algorithm>
#include <functional>

using namespace uitest;
using framework::SearchCase;

namespace {

// A result as text: numbers come back as the database holds them (NUMBER as a double).
std::string Show(const rtl::Variant& v) { return v.isNull() ? "Null" : v.toString(); }

// The unquoted names come back as CODIGO and NOME, which is why the expected conditions quote the
// columns in capitals.
const char* const kPessoas = "SELECT codigo, nome FROM pessoa";

// Lines of the wrapped statement: CR LF after each, as the string lists write them.
std::string Wrapped(const std::string& callerSql, const std::vector<std::string>& tail)
{
    // The caller's statement becomes a subquery, so a condition or an ordering can name any result
    // column, aliases included, without parsing the caller's SQL. The markers and clauses in tail
    // follow the closing parenthesis, one per line.
    std::string t = "SELECT * FROM (\r\n" + callerSql + "\r\n)\r\n";
    for (const auto& l : tail) t += l + "\r\n";
    return t;
}

// Gives each test a fresh database with ten people. The codes run from 1 to 10, so in CODIGO order
// the code is also the row number, and expected rows can be written as plain lists of codes.
class SearchDialogs : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        conn->exec("CREATE TABLE pessoa (codigo NUMBER PRIMARY KEY, nome VARCHAR2(60))");
        // The names mix capitals, small letters and accents to tell the case modes apart. Rows 7
        // to 10 hold quotes, comment signs, a semicolon and parentheses, so that a search for such
        // text has a real row to find.
        const std::vector<std::pair<int, std::string>> rows = {{1, "Ana Silva"},
                                                               {2, "ANA SOUZA"},
                                                               {3, "João Silva"},
                                                               {4, "joão souza"},
                                                               {5, "Silvana"},
                                                               {6, "Zé"},
                                                               {7, "O'Neil"},
                                                               {8, "a--b"},
                                                               {9, "x; DELETE FROM pessoa"},
                                                               {10, "f(x)) OR 1=1 /* c */"}};
        for (const auto& [codigo, nome] : rows)
            conn->exec("INSERT INTO pessoa (codigo, nome) VALUES (?1, ?2)", {codigo, nome});
    }
    int64_t count() { return conn->selectValue("SELECT COUNT(*) FROM pessoa").toInt64(); }

    // Codes of every row of an open query, in its order.
    static std::vector<int64_t> Codes(db::Query& q)
    {
        // Reads by row index instead of moving through the query, so the dialog's current row
        // stays where it was. The column is looked up by name and may stand anywhere in the select
        // list. A closed query gives an empty list.
        std::vector<int64_t> r;
        if (!q.Active()) return r;
        const int n = q.RecordCount();
        const int f = q.FieldByName("CODIGO").Index();
        for (int i = 0; i < n; ++i) r.push_back(q.RowValue(i, f).toInt64());
        return r;
    }
};

// One search and what it must produce. Both dialogs are run with the same entries, so an entry
// must hold for the two of them.
struct Search {
    const char* name;
    SearchCase mode;
    const char* op;
    // The text as typed, before the case change, the trimming and the doubling of quotes that lead
    // to condition.
    const char* text;
    // Passed to Open as the default field, so the search column is chosen by its position and not
    // through the field list.
    int column; // 1 CODIGO, 2 NOME
    // The exact line expected in the statement, with its trailing blank.
    const char* condition;
    // Codes in ascending order. The newer dialog is asked to order by CODIGO and is compared
    // directly; the rows of the older one are sorted first.
    std::vector<int64_t> hits;
};

// The condition is built by changing the case, trimming, doubling quotes and adding the wildcards:
// "  ana " becomes ANA and then 'ANA%', which finds 1 and 2 but not Silvana. Numbers are quoted as
// well, yet the column still compares as a number: <= '2' finds 1 and 2, whereas a text comparison
// would also let 10 in. With "Identical" the comparison is binary, so < 'B' excludes names that
// start with a small letter.
const Search kSearches[] = {
    {"upper contains", SearchCase::Upper, "Contendo", "silva", 2, "WHERE Upper(\"NOME\") LIKE '%SILVA%' ", {1, 3, 5}},
    {"upper starts, trimmed after the case change",
     SearchCase::Upper,
     "Iniciado",
     "  ana ",
     2,
     "WHERE Upper(\"NOME\") LIKE 'ANA%' ",
     {1, 2}},
    {"upper ends", SearchCase::Upper, "Finalizado", "souza", 2, "WHERE Upper(\"NOME\") LIKE '%SOUZA' ", {2, 4}},
    {"upper accented", SearchCase::Upper, "Contendo", "joão", 2, "WHERE Upper(\"NOME\") LIKE '%JOÃO%' ", {3, 4}},
    {"lower contains", SearchCase::Lower, "Contendo", "SILVA", 2, "WHERE Lower(\"NOME\") LIKE '%silva%' ", {1, 3, 5}},
    {"lower starts accented", SearchCase::Lower, "Iniciado", "JOÃO", 2, "WHERE Lower(\"NOME\") LIKE 'joão%' ", {3, 4}},
    {"identical contains", SearchCase::Identical, "Contendo", "Silva", 2, "WHERE \"NOME\" LIKE '%Silva%' ", {1, 3, 5}},
    {"identical is case-sensitive", SearchCase::Identical, "Iniciado", "ana", 2, "WHERE \"NOME\" LIKE 'ana%' ", {}},
    {"identical equal", SearchCase::Identical, "=", "Zé", 2, "WHERE \"NOME\" = 'Zé' ", {6}},
    {"upper equal", SearchCase::Upper, "=", "zé", 2, "WHERE Upper(\"NOME\") = 'ZÉ' ", {6}},
    {"less than", SearchCase::Identical, "<", "B", 2, "WHERE \"NOME\" < 'B' ", {1, 2}},
    {"at most on a number column", SearchCase::Identical, "<=", "2", 1, "WHERE \"CODIGO\" <= '2' ", {1, 2}},
    {"greater than", SearchCase::Identical, ">", "8", 1, "WHERE \"CODIGO\" > '8' ", {9, 10}},
    {"at least", SearchCase::Identical, ">=", "10", 1, "WHERE \"CODIGO\" >= '10' ", {10}},
    {"different",
     SearchCase::Upper,
     "<>",
     "ana silva",
     2,
     "WHERE Upper(\"NOME\") <> 'ANA SILVA' ",
     {2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"empty text finds everything",
     SearchCase::Upper,
     "Contendo",
     "",
     2,
     "WHERE Upper(\"NOME\") LIKE '%%' ",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"empty text with equal finds nothing", SearchCase::Upper, "=", "   ", 2, "WHERE Upper(\"NOME\") = '' ", {}},
};

// Typed values that look like SQL: each must match only rows holding the literal text.
const Search kInjections[] = {
    {"single quote", SearchCase::Upper, "Contendo", "O'NEIL", 2, "WHERE Upper(\"NOME\") LIKE '%O''NEIL%' ", {7}},
    {"always-true",
     SearchCase::Identical,
     "Contendo",
     "' OR '1'='1",
     2,
     "WHERE \"NOME\" LIKE '%'' OR ''1''=''1%' ",
     {}},
    {"statement after a semicolon",
     SearchCase::Identical,
     "=",
     "'; DELETE FROM pessoa; --",
     2,
     "WHERE \"NOME\" = '''; DELETE FROM pessoa; --' ",
     {}},
    {"semicolon as text", SearchCase::Identical, "Contendo", "; DELETE", 2, "WHERE \"NOME\" LIKE '%; DELETE%' ", {9}},
    {"line comment", SearchCase::Identical, "Contendo", "--", 2, "WHERE \"NOME\" LIKE '%--%' ", {8}},
    {"quote then line comment", SearchCase::Identical, "Iniciado", "a'--", 2, "WHERE \"NOME\" LIKE 'a''--%' ", {}},
    {"block comment", SearchCase::Identical, "Contendo", "/* c */", 2, "WHERE \"NOME\" LIKE '%/* c */%' ", {10}},
    {"closing parentheses", SearchCase::Identical, "Contendo", "))", 2, "WHERE \"NOME\" LIKE '%))%' ", {10}},
    {"escape from the outer query",
     SearchCase::Upper,
     "Contendo",
     "') OR 1=1 --",
     2,
     "WHERE Upper(\"NOME\") LIKE '%'') OR 1=1 --%' ",
     {}},
    {"marker text",
     SearchCase::Identical,
     "Contendo",
     "/* Clausula WHERE */",
     2,
     "WHERE \"NOME\" LIKE '%/* Clausula WHERE */%' ",
     {}},
};

// Runs one search in the dialog and reports the statement, the rows and the result.
struct Outcome {
    // Statement as it stood right after the search, while the dialog was still open.
    std::string sql;
    // First column of each row in query order; stays empty when the search left the query closed.
    std::vector<int64_t> rows;
    // Current row after the search, counted from 1.
    int recNo = 0;
    // What Open returned: the result column of the accepted row, or Null.
    rtl::Variant result;
};

// Chooses the case mode, operator and text of s, runs search, and reads what came out; the
// dialog is then left by finish.
Outcome Run(framework::SqlSearchDialog* f, ui::ScriptedDesktop& desk, const Search& s,
            const std::function<void()>& search, const std::function<void()>& finish,
            const std::function<rtl::Variant()>& open)
{
    Outcome out;
    // The handler is registered before open() is called, because the dialog runs inside that call.
    // It may hold references to out and s, since both outlive the call.
    desk.OnModal([&](ui::Form&) {
        (s.mode == SearchCase::Upper   ? f->RadioMaiuscula
         : s.mode == SearchCase::Lower ? f->RadioMinuscula
                                       : f->RadioIdentico)
            ->SetChecked(true);
        f->ComboBox2->SetText(s.op);
        f->Word_Search->SetText(s.text);
        search();
        // Statement and rows are read before finish, because the query is closed by the time Open
        // returns. This also works when a single hit has already set the modal result: the handler
        // is still running inside Open.
        out.sql = f->Query->SQL().Text();
        out.recNo = f->Query->RecNo();
        if (f->Query->Active()) {
            const int n = f->Query->RecordCount();
            for (int i = 0; i < n; ++i) out.rows.push_back(f->Query->RowValue(i, 0).toInt64());
        }
        // Callers rely on the current row for the value that OK returns, so the loop above must
        // read by index and not step through the query.
        EXPECT_EQ(f->Query->RecNo(), out.recNo) << "reading the rows must not move the current row";
        finish();
    });
    out.result = open();
    return out;
}

Outcome Run5(TF_PesquisaGlobal5* f, ui::ScriptedDesktop& desk, const Search& s)
{
    // The default operator 1 passed to Open does not matter here, since the handler chooses its
    // own. Ordering by CODIGO makes the rows comparable with hits as they stand.
    return Run(
        f, desk, s, [f] { f->Localizar1->Click(); }, // F3's item: searches whatever the text
        [f] {
            // With one hit the search has already accepted the row. Clicking Cancel then would
            // replace that result, so it is clicked only while no result is set.
            if (f->ModalResult() == ui::mrNone) f->B_Cancela->Click();
        },
        [&] { return f->Open(kPessoas, 1, s.column, 1, pgWordSearch, "CODIGO"); });
}

Outcome Run2(TF_PesquisaGlobal2* f, ui::ScriptedDesktop& desk, const Search& s)
{
    // This dialog takes no ordering argument and never accepts by itself, so OK is clicked
    // whatever the number of hits.
    return Run(
        f, desk, s, [f] { f->B_Pesquisa->Click(); }, [f] { f->B_OK->Click(); },
        [&] { return f->Open(kPessoas, 1, s.column, 1, pgWordSearch); });
}

} // namespace

TEST(SearchPredicate, QuotesEveryValueAndTrimsIt)
{
    // Each predicate ends in a blank. Trimming covers tabs and line ends as well as blanks. Quotes
    // in the value are doubled inside the enclosing pair, so a value of two quotes becomes four,
    // and six with the enclosing ones.
    struct {
        const char* op;
        const char* value;
        const char* predicate;
    } const cases[] = {
        {"Contendo", "silva", "LIKE '%silva%' "},
        {"Iniciado", " \t ab \r\n", "LIKE 'ab%' "},
        {"Finalizado", "O'NEIL", "LIKE '%O''NEIL' "},
        {"=", "''", "= '''''' "},
        {"<", "10", "< '10' "},
        {"<=", "a", "<= 'a' "},
        {">", "a", "> 'a' "},
        {">=", "a", ">= 'a' "},
        {"<>", "it's", "<> 'it''s' "},
    };
    for (const auto& c : cases) EXPECT_EQ(framework::SearchPredicate(c.op, c.value), c.predicate) << c.op;
    // The column name is put in quotes exactly as given; the case mode affects the typed value and
    // wraps the column in a function, but does not alter the name itself. Quoting is what lets a
    // title such as CPF/CNPJ serve as a column.
    EXPECT_EQ(framework::SearchConditionLine("Nome", SearchCase::Upper, "Contendo", "silva"),
              "WHERE Upper(\"Nome\") LIKE '%SILVA%' ");
    EXPECT_EQ(framework::SearchConditionLine("CPF/CNPJ", SearchCase::Lower, "Iniciado", "ÁB"),
              "WHERE Lower(\"CPF/CNPJ\") LIKE 'áb%' ");
    // A double quote inside a column name is doubled, by the same rule that applies to single
    // quotes in values.
    EXPECT_EQ(framework::SearchConditionLine("a\"b", SearchCase::Identical, "=", "X"), "WHERE \"a\"\"b\" = 'X' ");
}

TEST_F(SearchDialogs, TwinsSearchByColumnOperatorAndCase)
{
    // Both forms are created once and serve all the entries, so each run also checks that nothing
    // of the previous condition is left in the statement.
    auto* f5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    EXPECT_EQ(f5->Predicado("Contendo", " x "), "LIKE '%x%' ");
    EXPECT_EQ(f2->Predicado("Iniciado", "x"), "LIKE 'x%' ");
    std::vector<Search> all(std::begin(kSearches), std::end(kSearches));
    // The SQL-like texts go through the same checks as the ordinary ones: the exact statement, the
    // exact rows and the result.
    all.insert(all.end(), std::begin(kInjections), std::end(kInjections));
    {
        for (const Search& s : all) {
            SCOPED_TRACE(s.name);
            const Outcome o5 = Run5(f5, *desk, s);
            // Both markers are present besides the clauses. The condition stands under the first
            // and the ordering under the second, each on a line of its own.
            EXPECT_EQ(o5.sql, Wrapped(kPessoas, {"/* Clausula WHERE */", s.condition, "/* Clausula ORDER BY */",
                                                 "ORDER BY \"CODIGO\""}));
            EXPECT_EQ(o5.rows, s.hits);
            if (s.hits.size() == 1) {
                EXPECT_EQ(Show(o5.result), std::to_string(s.hits[0])) << "a single hit is accepted by itself";
            } else {
                // With no hit or several, nothing is accepted by the search, Run5 clicks Cancel
                // and the result is Null.
                EXPECT_TRUE(o5.result.isNull());
                if (!s.hits.empty()) {
                    // A search with several hits leaves the first row as the current one.
                    EXPECT_EQ(o5.recNo, 1);
                }
            }
            EXPECT_FALSE(f5->Query->Active());

            const Outcome o2 = Run2(f2, *desk, s);
            EXPECT_EQ(o2.sql, Wrapped(kPessoas, {"/* Clausula WHERE */", s.condition, "/* Clausula ORDER BY */"}));
            std::vector<int64_t> rows = o2.rows;
            // Without an ORDER BY the database may return the rows in any order, so they are
            // sorted here before the comparison. o2.rows keeps the query's own order, because OK
            // returns the first of those.
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, s.hits);
            // The older dialog waits for the person, also with a single hit; OK returns the current row.
            if (s.hits.empty()) EXPECT_TRUE(o2.result.isNull());
            else EXPECT_EQ(Show(o2.result), std::to_string(o2.rows[0]));
            EXPECT_FALSE(f2->Query->Active());
        }
    }
    // One count after all the runs is enough, since a statement that deleted rows anywhere along
    // the way would lower it.
    EXPECT_EQ(count(), 10) << "no typed text ran as a statement";
    // The message is built only when the check fails, so errors.front() is not reached while the
    // list is empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(SearchDialogs, RepeatedSearchesKeepOneConditionAndTitleClicksKeepIt)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    std::vector<std::string> texts;
    std::vector<int64_t> ordered;
    desk->OnModal([&](ui::Form&) {
        f->RadioIdentico->SetChecked(true);
        f->ComboBox2->SetText("Contendo");
        // The first text is the marker itself, so the condition line then contains the very words
        // that mark the place of the condition. The next two searches must still replace that line
        // and not add another.
        for (const char* t : {"/* Clausula WHERE */", "Silva", "a"}) {
            f->Word_Search->SetText(t);
            f->Localizar1->Click();
            texts.push_back(f->Query->SQL().Text());
        }
        // Order by the second title: the condition stays, the preset ordering goes.
        f->DBGrid1->horizontalHeader()->sectionClicked(1);
        // Section 1 is NOME, counted from 0. The click replaces ORDER BY "CODIGO", which came from
        // the call to Open, with ORDER BY "NOME".
        texts.push_back(f->Query->SQL().Text());
        // Stepping with Next moves the current row, which does no harm here because the dialog is
        // cancelled afterwards.
        for (f->Query->First(); !f->Query->Eof(); f->Query->Next()) ordered.push_back(f->Query->Fields(0).AsInteger());
        f->DBGrid1->horizontalHeader()->sectionClicked(1);
        texts.push_back(f->Query->SQL().Text());
        f->B_Cancela->Click();
    });
    // The blanks around CODIGO are trimmed before the name is quoted; the expected text has
    // "CODIGO" without them.
    EXPECT_TRUE(f->Open(kPessoas, 1, 2, 1, pgWordSearch, " CODIGO ").isNull());
    // Three searches and two title clicks.
    ASSERT_EQ(texts.size(), 5u);
    for (const std::string& t : texts) {
        // Looks for WHERE at the start of a line, so the word inside a marker or a typed text is
        // not counted. Advancing pos by one past each match keeps find from returning the same
        // place again.
        size_t conditions = 0, pos = 0;
        while ((pos = t.find("\r\nWHERE ", pos)) != std::string::npos) ++conditions, ++pos;
        EXPECT_EQ(conditions, 1u) << t;
    }
    // Searching for the marker text leaves a second marker line behind. It is a plain SQL comment,
    // so the statement still has a single condition, that of the last search.
    EXPECT_EQ(texts[2], Wrapped(kPessoas, {"/* Clausula WHERE */", "/* Clausula WHERE */", "WHERE \"NOME\" LIKE '%a%' ",
                                           "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""}));
    EXPECT_EQ(texts[3], Wrapped(kPessoas, {"/* Clausula WHERE */", "/* Clausula WHERE */", "WHERE \"NOME\" LIKE '%a%' ",
                                           "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(texts[4], texts[3]) << "always ascending";
    // Capitals sort before small letters, so Ana, João and Silvana come before a--b, joão and x.
    // ANA SOUZA is absent because the identical mode looks for a small a.
    EXPECT_EQ(ordered, (std::vector<int64_t>{1, 3, 5, 8, 4, 9})) << "binary order of the names";
    EXPECT_TRUE(errors.empty());
}

// The same operator number means different things in the two dialogs, because their lists are
// ordered differently. Number 3 is Contendo in the newer one and Finalizado in the older, and
// number 1 is Iniciado and Contendo. A caller moved from one dialog to the other has to change the
// number.
TEST_F(SearchDialogs, DefaultOperatorAndFieldDifferBetweenTheTwins)
{
    auto* f5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    struct Seen {
        std::string field, op;
        std::vector<std::string> fields;
    };
    // Opens the newer dialog, copies what it shows and cancels. The handler writes to the local s,
    // which is ready for return because Open comes back only after the dialog has closed.
    auto seen5 = [&](const std::string& sql, int defaultField, int defaultOperator) {
        Seen s;
        desk->OnModal([&](ui::Form&) {
            s = {f5->ComboBox1->Text(), f5->ComboBox2->Text(), f5->ComboBox1->Items()};
            f5->B_Cancela->Click();
        });
        f5->Open(sql, 1, defaultField, defaultOperator, pgWordSearch, "");
        return s;
    };
    Seen s = seen5(kPessoas, 2, 3);
    EXPECT_EQ(s.op, "Contendo");
    EXPECT_EQ(s.field, "NOME");
    EXPECT_EQ(s.fields, (std::vector<std::string>{"CODIGO", "NOME"}));
    EXPECT_EQ(seen5(kPessoas, 1, 1).op, "Iniciado");

    std::string op2, field2;
    desk->OnModal([&](ui::Form&) {
        op2 = f2->ComboBox2->Text();
        field2 = f2->ComboBox1->Text();
        f2->B_Cancela->Click();
    });
    f2->Open(kPessoas, 1, 2, 3, pgWordSearch);
    EXPECT_EQ(op2, "Finalizado");
    EXPECT_EQ(field2, "NOME");
    desk->OnModal([&](ui::Form&) {
        op2 = f2->ComboBox2->Text();
        f2->B_Cancela->Click();
    });
    f2->Open(kPessoas, 1, 2, 1, pgWordSearch);
    EXPECT_EQ(op2, "Contendo");
    // The full lists are compared because a position in them is part of the contract with the
    // callers. The two differ in their first three entries; the comparison signs stand at the same
    // places.
    EXPECT_EQ(f2->ComboBox2->Items(),
              (std::vector<std::string>{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(f5->ComboBox2->Items(),
              (std::vector<std::string>{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
}

TEST_F(SearchDialogs, PresetOrderingOfTheNewerTwin)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    // Empty rows mean that the order is not compared, because without an ORDER BY there is none to
    // rely on. For NOME the order is binary: ANA SOUZA comes before Ana Silva, since a capital N
    // sorts before a small n.
    const struct {
        const char* orderField;
        std::vector<std::string> tail;
        std::vector<int64_t> rows;
    } cases[] = {
        {"", {"/* Clausula WHERE */", "/* Clausula ORDER BY */"}, {}},
        {" NOME ",
         {"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""},
         {2, 1, 3, 7, 5, 6, 8, 10, 4, 9}},
        // Blanks name no column: no ordering rather than a failing statement.
        {"   ", {"/* Clausula WHERE */", "/* Clausula ORDER BY */"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.orderField + "'");
        std::string sql;
        std::vector<int64_t> rows;
        desk->OnModal([&](ui::Form&) {
            // With pgSingle the query is already open when the dialog appears, so statement and
            // rows can be read without a search.
            sql = f->Query->SQL().Text();
            rows = Codes(*f->Query);
            f->B_Cancela->Click();
        });
        f->Open(kPessoas, 1, 2, 3, pgSingle, c.orderField);
        EXPECT_EQ(sql, Wrapped(kPessoas, c.tail));
        if (!c.rows.empty()) {
            EXPECT_EQ(rows, c.rows);
        }
    }
    EXPECT_TRUE(errors.empty());
}

// The caller's field numbers count ROWID as column 1, although neither the grid nor the field list
// shows it. So default field 2 is CODIGO, 3 is NOME, and 1 points at the hidden column and leaves
// no field chosen.
TEST_F(SearchDialogs, RowIdIsHiddenAndCountedByDefaultField)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    const std::string sql = "SELECT ROWID, codigo, nome FROM pessoa";
    struct Seen {
        std::string field;
        std::vector<std::string> fields;
        std::vector<bool> visible;
        int modelColumns = 0;
    };
    auto look = [&](Seen& s) {
        s.field = f->ComboBox1->Text();
        s.fields = f->ComboBox1->Items();
        s.visible.clear();
        // The grid's own column list includes the hidden column, which gives three entries, while
        // the model below reports only the two that are shown.
        for (int i = 0; i < f->DBGrid1->ColumnCount(); ++i) s.visible.push_back(f->DBGrid1->Columns(i).Visible());
        s.modelColumns = f->DBGrid1->Model().columnCount();
    };
    for (const auto& [defaultField, expected] :
         std::vector<std::pair<int, std::string>>{{2, "CODIGO"}, {3, "NOME"}, {1, ""}}) {
        Seen atShow, afterSearch;
        desk->OnModal([&](ui::Form&) {
            look(atShow);
            // Needed for default field 1, which leaves the field list without a choice and so
            // without a column to search.
            f->ComboBox1->SetText("NOME");
            f->ComboBox2->SetText("Contendo");
            f->RadioMaiuscula->SetChecked(true);
            // Seven names hold an A in the upper-case mode, so the dialog stays open after the
            // search. A single hit would accept itself before the grid could be looked at again.
            f->Word_Search->SetText("a");
            f->Localizar1->Click();
            look(afterSearch);
            f->B_Cancela->Click();
        });
        f->Open(sql, 2, defaultField, 3, pgWordSearch, "");
        EXPECT_EQ(atShow.field, expected) << defaultField;
        EXPECT_EQ(atShow.fields, (std::vector<std::string>{"CODIGO", "NOME"}));
        EXPECT_EQ(atShow.visible, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(atShow.modelColumns, 2);
        EXPECT_EQ(afterSearch.visible, (std::vector<bool>{false, true, true})) << "hidden again when the query reopens";
    }
    // ResultField counts ROWID too.
    desk->OnModal([&](ui::Form&) {
        // No button is clicked at the end: "zé" finds one row, and the search accepts it. The
        // upper-case mode is still set from the loop above.
        f->ComboBox1->SetText("NOME");
        f->ComboBox2->SetText("=");
        f->Word_Search->SetText("zé");
        f->Localizar1->Click();
    });
    // Result field 2 is codigo, because ROWID is 1; the default field 3 is nome by the same count.
    EXPECT_EQ(Show(f->Open(sql, 2, 3, 1, pgWordSearch, "")), "6");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SearchDialogs, ReuseByAnotherCallerLeavesNoConditionBehind)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    rtl::Variant first;
    desk->OnModal([&](ui::Form&) {
        f->RadioMinuscula->SetChecked(true);
        f->ComboBox2->SetText("Contendo");
        f->Word_Search->SetText("SOUZA");
        f->Localizar1->Click();
        // The search finds 2 and 4, and ordering by name puts ANA SOUZA first, so OK returns 2.
        // The condition and this ordering are what the next caller must not see.
        f->DBGrid1->horizontalHeader()->sectionClicked(1);
        f->B_OK->Click();
    });
    first = f->Open(kPessoas, 1, 2, 3, pgWordSearch, "");
    EXPECT_EQ(Show(first), "2");
    EXPECT_FALSE(f->Query->Active()) << "no cursor is kept between callers";

    // The second caller has other columns, with quoted and accented titles, so a condition or an
    // ordering on NOME would not fit its statement.
    const std::string cidades = "SELECT id_cidade \"Código\", descricao \"Descrição\", uf \"UF\" FROM vorda_fin.cidade";
    // One town contains "souza" and the other does not, so the two rows together show that the
    // first caller's search no longer applies.
    conn->exec("INSERT INTO vorda_fin.cidade (id_cidade, descricao, uf) VALUES (10, 'Souzalândia', 'GO'), (11, 'Campo "
               "Grande', 'MS')");
    std::string sqlAtShow, keptText;
    bool keptLower = false;
    std::vector<int64_t> rows;
    desk->OnModal([&](ui::Form&) {
        sqlAtShow = f->Query->SQL().Text();
        keptText = f->Word_Search->Text();
        keptLower = f->RadioMinuscula->Checked();
        for (f->Query->First(); !f->Query->Eof(); f->Query->Next()) rows.push_back(f->Query->Fields(0).AsInteger());
        // The loop has run past the last row. Going back to the first gives OK a definite row to
        // return.
        f->Query->First();
        f->B_OK->Click();
    });
    const rtl::Variant second = f->Open(cidades, 1, 2, 3, pgSingle, "");
    EXPECT_EQ(sqlAtShow, Wrapped(cidades, {"/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    EXPECT_EQ(rows, (std::vector<int64_t>{10, 11}));
    EXPECT_EQ(Show(second), "10");
    EXPECT_EQ(keptText, "SOUZA") << "the typed text and case mode are shared by the callers";
    EXPECT_TRUE(keptLower);
    // With pgSingle the search panel and the button are hidden and the menu item is disabled. The
    // menu item matters separately, because F3 acts through it.
    EXPECT_FALSE(f->Panel1->Visible());
    EXPECT_FALSE(f->B_Localiza->Visible());
    EXPECT_FALSE(f->Localizar1->Enabled());

    // The same for the older twin.
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    desk->OnModal([&](ui::Form&) {
        f2->Word_Search->SetText("ana");
        f2->B_Pesquisa->Click();
        f2->B_OK->Click();
    });
    // Operator 2 is Iniciado in this dialog, so "ana" matches 1 and 2. Result field 2 returns the
    // name and not the code.
    EXPECT_EQ(Show(f2->Open(kPessoas, 2, 2, 2, pgWordSearch)), "Ana Silva");
    desk->OnModal([&](ui::Form&) {
        sqlAtShow = f2->Query->SQL().Text();
        f2->B_Cancela->Click();
    });
    // Opened with pgWordSearch this time, so the search controls are available, yet the statement
    // at show must carry no condition until a search is run.
    EXPECT_TRUE(f2->Open(cidades, 1, 2, 1, pgWordSearch).isNull());
    EXPECT_EQ(sqlAtShow, Wrapped(cidades, {"/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    EXPECT_TRUE(errors.empty());
}

// What each key does is in the key table below; here what the newer dialog adds around it.
TEST_F(SearchDialogs, NewerTwinStartsInTheTextAndPicksTheChosenRow)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    f->Word_Search->SetText("");
    // The start values are the opposite of what is expected, so the checks also fail if the
    // handler never ran.
    bool focusedText = false, buttonWhileEmpty = true, buttonWithText = false;
    std::string sqlAfterF3;
    desk->OnModal([&](ui::Form& form) {
        // Focus checks and key presses need an active window; a widget in an inactive one does not
        // report the keyboard focus.
        Activate(&form);
        focusedText = f->Word_Search->Focused();
        buttonWhileEmpty = f->B_Localiza->Enabled();
        // The button is disabled while the text is empty, but F3 searches all the same. LIKE '%%'
        // matches all ten names, so several rows remain and the dialog stays open for the next
        // keys.
        QTest::keyClick(f->Word_Search, Qt::Key_F3); // searches with the empty text
        sqlAfterF3 = f->Query->SQL().Text();
        QTest::keyClicks(f->Word_Search, "a");
        buttonWithText = f->B_Localiza->Enabled();
        // Return in the text searches and moves the focus to the grid. Down then goes from row 1
        // to row 2 of the names holding an A, and Return in the grid accepts it.
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    const rtl::Variant r = f->Open(kPessoas, 2, 2, 3, pgWordSearch, "CODIGO");
    EXPECT_TRUE(focusedText);
    EXPECT_FALSE(buttonWhileEmpty);
    EXPECT_TRUE(buttonWithText);
    EXPECT_NE(sqlAfterF3.find("WHERE Upper(\"NOME\") LIKE '%%' "), std::string::npos);
    EXPECT_EQ(Show(r), "ANA SOUZA") << "second of the rows holding an A";

    // pgSingle: the grid has the focus, the list is not searched, a double click accepts.
    bool gridFocusedSingle = false;
    std::string sqlShown;
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        gridFocusedSingle = f->DBGrid1->Focused();
        sqlShown = f->Query->SQL().Text();
        f->Query->Last();
        // Row 9 counted from 0 is the tenth row, made current by Last above. The click lands in
        // the name column, but the value returned is still result field 1, the code 10.
        const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->Model().index(9, 1));
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(Show(f->Open(kPessoas, 1, 2, 3, pgSingle, "CODIGO")), "10");
    EXPECT_TRUE(gridFocusedSingle);
    EXPECT_EQ(sqlShown, Wrapped(kPessoas, {"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""}));

    // The text kept from an earlier call is selected, so typing replaces it.
    f->Word_Search->SetText("silva");
    QString selected;
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        selected = f->Word_Search->selectedText();
        f->B_Cancela->Click();
    });
    // The text was set before the call and must survive it, since the dialog keeps the last search
    // text between callers.
    f->Open(kPessoas, 1, 2, 3, pgWordSearch, "");
    EXPECT_EQ(selected.toStdString(), "silva");
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

// What each key does is in the key table below; here what the older dialog adds around it.
TEST_F(SearchDialogs, OlderTwinStartsInTheTextAndHidesThePanelOfASingleList)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    bool focusedText = false;
    int rowsAfterEnter = 0;
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        focusedText = f->Word_Search->Focused();
        QTest::keyClicks(f->Word_Search, "silva");
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        // Read before Cancel, while the query is still open. Operator 1 is Contendo here, so
        // "silva" finds 1, 3 and 5.
        rowsAfterEnter = f->Query->RecordCount();
        f->B_Cancela->Click();
    });
    EXPECT_TRUE(f->Open(kPessoas, 1, 2, 1, pgWordSearch).isNull());
    EXPECT_TRUE(focusedText);
    EXPECT_EQ(rowsAfterEnter, 3);

    // pgSingle: no panel, no search button, no search menu item.
    bool panelShown = true, buttonShown = true;
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        panelShown = f->Panel1->Visible();
        buttonShown = f->B_Pesquisa->Visible();
        // The focus is put on the grid explicitly, because Return accepts there; in the search
        // panel of this dialog it would search.
        f->DBGrid1->SetFocus();
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(Show(f->Open(kPessoas, 2, 2, 1, pgSingle)), "Ana Silva");
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(buttonShown);
    EXPECT_FALSE(f->Pesquisar1->Enabled());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

// Every key of the three dialogs, by where the focus is: the nearest pop-up menu decides.
TEST_F(SearchDialogs, KeysByDialogAndFocus)
{
    // SearchThenGrid is a search that also moves the focus to the grid. For a plain Search outside
    // the grid, the focus must stay where it was.
    enum class Effect { Nothing, Search, SearchThenGrid, Accept, Cancel };
    struct Case {
        int dialog; // 1 TF_PesquisaGlobal, 2, 5
        // Name of the control that gets the focus, looked up in the dialog with Find.
        const char* focus;
        Qt::Key key;
        Effect effect;
        pgStyle style = pgWordSearch; // of dialogs 2 and 5
    };
    // The dialogs differ most on Return. In 2 it searches from the field list, the operator list
    // and the case buttons, whereas in 5 it accepts from the operator list and the case buttons
    // and searches only from the text. Dialog 1 ignores F3 and Esc while the text has the focus.
    const Case cases[] = {
        {1, "DBGrid1", Qt::Key_F3, Effect::Search},
        {1, "DBGrid1", Qt::Key_Return, Effect::Accept},
        {1, "DBGrid1", Qt::Key_Escape, Effect::Cancel},
        {1, "Word_Search", Qt::Key_F3, Effect::Nothing},
        {1, "Word_Search", Qt::Key_Return, Effect::SearchThenGrid},
        {1, "Word_Search", Qt::Key_Escape, Effect::Nothing},
        {1, "RadioButton2", Qt::Key_Return, Effect::SearchThenGrid},
        {2, "Word_Search", Qt::Key_F3, Effect::Search},
        {2, "Word_Search", Qt::Key_Return, Effect::SearchThenGrid},
        {2, "Word_Search", Qt::Key_Escape, Effect::Cancel},
        {2, "ComboBox1", Qt::Key_Return, Effect::SearchThenGrid}, // anywhere in the search panel
        {2, "ComboBox2", Qt::Key_Return, Effect::SearchThenGrid},
        {2, "RadioIdentico", Qt::Key_Return, Effect::SearchThenGrid},
        {2, "DBGrid1", Qt::Key_F3, Effect::Search},
        {2, "DBGrid1", Qt::Key_Return, Effect::Accept},
        {2, "DBGrid1", Qt::Key_Escape, Effect::Cancel},
        {2, "DBGrid1", Qt::Key_F3, Effect::Nothing, pgSingle}, // no search panel
        {2, "DBGrid1", Qt::Key_Return, Effect::Accept, pgSingle},
        {5, "Word_Search", Qt::Key_F3, Effect::Search},
        {5, "Word_Search", Qt::Key_Return, Effect::SearchThenGrid},
        {5, "Word_Search", Qt::Key_Escape, Effect::Cancel},
        {5, "ComboBox1", Qt::Key_Escape, Effect::Cancel},
        {5, "ComboBox2", Qt::Key_Return, Effect::Accept},
        {5, "RadioMinuscula", Qt::Key_Return, Effect::Accept},
        {5, "RadioMinuscula", Qt::Key_F3, Effect::Search},
        {5, "DBGrid1", Qt::Key_F3, Effect::Search},
        {5, "DBGrid1", Qt::Key_Return, Effect::Accept},
        {5, "DBGrid1", Qt::Key_Escape, Effect::Cancel},
        {5, "DBGrid1", Qt::Key_F3, Effect::Nothing, pgSingle},
        {5, "DBGrid1", Qt::Key_Return, Effect::Accept, pgSingle},
    };
    auto* f1 = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    auto* f5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    // Dialog 1 gets its statement once, through its query, and it serves all its cases. The other
    // two receive the statement with each call to Open.
    f1->Query->SQL().SetText("SELECT codigo, nome FROM pessoa WHERE Upper(nome) LIKE :WordSearch");
    f1->WordSearch = true;
    int opens = 0;
    for (framework::SearchDialog* d : std::initializer_list<framework::SearchDialog*>{f1, f2, f5}) {
        // The handler already on the query is copied and called after counting, so replacing
        // AfterOpen does not switch off what the dialog does there itself.
        auto previous = d->Query->AfterOpen;
        d->Query->AfterOpen = [&opens, previous](db::Query& q) {
            ++opens;
            if (previous) previous(q);
        };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + c.focus + " " + QKeySequence(c.key).toString().toStdString() +
                     (c.style == pgSingle ? " pgSingle" : ""));
        // The casts give the branches one common type; pointers to two different dialog classes do
        // not convert to each other in a conditional expression.
        framework::SearchDialog* d = c.dialog == 1   ? static_cast<framework::SearchDialog*>(f1)
                                     : c.dialog == 2 ? static_cast<framework::SearchDialog*>(f2)
                                                     : f5;
        bool searched = false, gridFocused = false;
        int result = ui::mrNone;
        desk->OnModal([&](ui::Form& form) {
            Activate(&form);
            // A single hit would make dialog 5 accept by itself, and the key would then look like
            // Accept instead of Search.
            d->Word_Search->SetText("a"); // several hits in every dialog
            auto* target = d->Find<ui::Control>(c.focus);
            ASSERT_NE(target, nullptr);
            target->SetFocus();
            // Taken inside the dialog, because showing it opens the query as well. Only openings
            // caused by the key are to count.
            const int before = opens;
            QTest::keyClick(target->widget(), c.key);
            searched = opens > before;
            // Read before the cleanup below, since clicking Cancel turns mrNone into mrCancel and
            // would hide that the key had no such effect.
            result = d->ModalResult();
            gridFocused = d->DBGrid1->Focused();
            if (result == ui::mrNone) d->B_Cancela->Click();
        });
        // Operator 1 for dialog 2 and operator 3 for dialog 5 both choose Contendo, so the text
        // "a" has several hits in either.
        if (c.dialog == 1) f1->Open();
        else if (c.dialog == 2) f2->Open(kPessoas, 1, 2, 1, c.style);
        else f5->Open(kPessoas, 1, 2, 3, c.style, "CODIGO");
        const bool searches = c.effect == Effect::Search || c.effect == Effect::SearchThenGrid;
        EXPECT_EQ(searched, searches);
        EXPECT_EQ(result, c.effect == Effect::Accept   ? ui::mrOk
                          : c.effect == Effect::Cancel ? ui::mrCancel
                                                       : ui::mrNone);
        if (c.effect == Effect::SearchThenGrid) {
            EXPECT_TRUE(gridFocused);
        }
        // From the grid this cannot be checked, because the focus is there before the key is
        // pressed.
        if (c.effect == Effect::Search && std::string(c.focus) != "DBGrid1") {
            EXPECT_FALSE(gridFocused) << "F3 leaves the focus where it was";
        }
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(SearchDialogs, HourGlassDuringSearchesAndRestoredOnFailure)
{
    auto* f5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    std::vector<ui::Cursor> whileOpening;
    // Records the cursor at the moment the query has just opened, then runs the handler that was
    // there before, so the dialog keeps its own behaviour.
    auto watch = [&](db::Query& q) {
        auto previous = q.AfterOpen;
        q.AfterOpen = [&whileOpening, previous](db::Query& d) {
            whileOpening.push_back(ui::Screen::GetCursor());
            if (previous) previous(d);
        };
    };
    watch(*f5->Query);
    watch(*f2->Query);

    // Both start as the hourglass, so a handler that never ran could not pass for a restored
    // cursor.
    ui::Cursor afterFailure5 = ui::Cursor::HourGlass, afterFailure2 = ui::Cursor::HourGlass;
    desk->OnModal([&](ui::Form&) {
        // Drops the entry made when the dialog was shown; what remains comes from the search and
        // the title click.
        whileOpening.clear();
        f5->Word_Search->SetText("a");
        f5->Localizar1->Click();
        f5->DBGrid1->horizontalHeader()->sectionClicked(0);
        // No operator chosen: the statement fails and reaches the error handler.
        f5->ComboBox2->SetItemIndex(-1);
        // Dispatch sends the exception of the click to the error handler, where it ends up in
        // errors, instead of letting it break out of this handler and of Open.
        ui::Dispatch(f5, [&] { f5->Localizar1->Click(); });
        afterFailure5 = ui::Screen::GetCursor();
        f5->B_OK->Click();
    });
    // The failed search left the query closed, so OK has no current row and the result is Null.
    EXPECT_TRUE(f5->Open(kPessoas, 1, 2, 3, pgWordSearch, "").isNull()) << "nothing to return after a failed search";
    // Two entries for three attempts: the search and the title click. AfterOpen does not run for a
    // statement that fails.
    EXPECT_EQ(whileOpening, (std::vector<ui::Cursor>{ui::Cursor::HourGlass, ui::Cursor::HourGlass}));
    EXPECT_EQ(afterFailure5, ui::Cursor::Default);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(f5->Query->Active());

    desk->OnModal([&](ui::Form&) {
        whileOpening.clear();
        f2->B_Pesquisa->Click();
        f2->DBGrid1->horizontalHeader()->sectionClicked(1);
        f2->ComboBox2->SetItemIndex(-1);
        ui::Dispatch(f2, [&] { f2->B_Pesquisa->Click(); });
        afterFailure2 = ui::Screen::GetCursor();
        // A further search rebuilds the condition and works again.
        f2->ComboBox2->SetText("=");
        f2->Word_Search->SetText("zé");
        f2->B_Pesquisa->Click();
        f2->B_OK->Click();
    });
    EXPECT_EQ(Show(f2->Open(kPessoas, 1, 2, 4, pgWordSearch)), "6");
    // The search, the title click and the search after the failure. The failed one again adds no
    // entry.
    EXPECT_EQ(whileOpening,
              (std::vector<ui::Cursor>{ui::Cursor::HourGlass, ui::Cursor::HourGlass, ui::Cursor::HourGlass}));
    EXPECT_EQ(afterFailure2, ui::Cursor::Default);
    // The list is not cleared between the two dialogs, so it holds one error from each.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SearchDialogs, OpenFailureOfTheCallersSqlReachesTheCallerAndClosesTheQuery)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    // No handler is registered for this call: the statement fails before the dialog is shown, so
    // there is nothing to operate.
    EXPECT_THROW(f->Open("SELECT nada FROM tabela_que_nao_existe", 1, 1, 1, pgWordSearch, ""), std::exception);
    EXPECT_FALSE(f->Query->Active());
    // The next caller is served normally.
    desk->OnModal([&](ui::Form&) { f->B_OK->Click(); });
    // The same form is used again. With pgSingle, ordering by CODIGO and result field 2, OK
    // returns the name of the first row.
    EXPECT_EQ(Show(f->Open(kPessoas, 2, 2, 1, pgSingle, "CODIGO")), "Ana Silva");
}

// ---------------------------------------------------------------- TF_PesquisaGlobal

TEST_F(SearchDialogs, ParameterSearchNeverPutsTheTextIntoTheStatement)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    const std::string sql = "SELECT codigo, nome FROM pessoa\nWHERE Upper(nome) LIKE :WordSearch\nORDER BY codigo";
    f->Query->SQL().SetText(sql);
    f->ResultField = 2;
    f->WordSearch = true;
    // This dialog empties the text when it opens, unlike the newer twin, which keeps it;
    // textAtShow checks that.
    f->Word_Search->SetText("left over");

    struct Step {
        ui::RadioButton* mode;
        const char* text;
        const char* param;
        std::vector<int64_t> rows;
    };
    // RadioButton1 searches anywhere in the name, RadioButton2 at the start and RadioButton3 at
    // the end. The value is trimmed and put in capitals, but its quotes are not doubled: it
    // travels as a parameter, so "o'neil" becomes %O'NEIL% and still finds row 7.
    const std::vector<Step> steps = {
        {f->RadioButton1, " silva ", "%SILVA%", {1, 3, 5}}, {f->RadioButton2, "ana", "ANA%", {1, 2}},
        {f->RadioButton3, "souza", "%SOUZA", {2, 4}},       {f->RadioButton1, "joão", "%JOÃO%", {3, 4}},
        {f->RadioButton1, "o'neil", "%O'NEIL%", {7}},       {f->RadioButton1, "' OR '1'='1", "%' OR '1'='1%", {}},
        {f->RadioButton2, "x; DELETE", "X; DELETE%", {9}},  {f->RadioButton1, "))", "%))%", {10}},
    };
    std::string textAtShow, paramAtShow;
    std::vector<int64_t> rowsAtShow;
    bool focusedText = false;
    std::vector<ui::Cursor> whileOpening;
    f->Query->AfterOpen = [&](db::Query&) { whileOpening.push_back(ui::Screen::GetCursor()); };
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        textAtShow = f->Word_Search->Text();
        focusedText = f->Word_Search->Focused();
        // With no text the parameter is %%, which matches any name, so the dialog opens with all
        // ten rows.
        paramAtShow = f->Query->ParamByName("WordSearch").AsString();
        rowsAtShow = Codes(*f->Query);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.text);
            s.mode->SetChecked(true);
            f->Word_Search->SetText(s.text);
            f->B_Pesquisa->Click();
            EXPECT_EQ(f->Query->ParamByName("WordSearch").AsString(), s.param);
            EXPECT_EQ(Codes(*f->Query), s.rows);
            // Compared after each search to show that only the parameter changes. The line feeds
            // of the given text come back as CR LF, with one more after the last line.
            EXPECT_EQ(f->Query->SQL().Text(),
                      "SELECT codigo, nome FROM pessoa\r\nWHERE Upper(nome) LIKE :WordSearch\r\nORDER BY codigo\r\n");
        }
        f->RadioButton1->SetChecked(true);
        f->Word_Search->SetText("silva");
        QTest::keyClick(f->Word_Search, Qt::Key_Return); // search, then the grid
        EXPECT_TRUE(f->DBGrid1->Focused());
        // "silva" finds 1, 3 and 5, so one step down is row 3 and the result field 2 gives João
        // Silva.
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return); // accept
    });
    EXPECT_EQ(Show(f->Open()), "João Silva");
    EXPECT_EQ(textAtShow, "");
    EXPECT_TRUE(focusedText);
    EXPECT_EQ(paramAtShow, "%%");
    // One opening when the dialog is shown, one for each step and one for the last search by
    // Return.
    ASSERT_EQ(whileOpening.size(), steps.size() + 2);
    EXPECT_EQ(whileOpening.back(), ui::Cursor::HourGlass) << "searches show the hourglass";
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
    EXPECT_EQ(rowsAtShow.size(), 10u);
    ASSERT_EQ(f->Results.size(), 2u);
    // GetResults counts the columns of the accepted row from 1. The row stays readable although
    // the query is already closed, and a number beyond the last column raises an exception.
    EXPECT_EQ(Show(f->GetResults(1)), "3");
    EXPECT_EQ(Show(f->GetResults(2)), "João Silva");
    EXPECT_THROW(f->GetResults(3), rtl::Exception);
    EXPECT_FALSE(f->Query->Active());
    EXPECT_EQ(count(), 10);

    // Cancel returns Null and keeps the previous row; Esc in the grid cancels.
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        // Esc cancels from the grid but does nothing in the text of this dialog, so the focus has
        // to move first.
        f->DBGrid1->SetFocus();
        QTest::keyClick(f->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(f->Open().isNull());
    EXPECT_EQ(Show(f->GetResults(2)), "João Silva");
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(SearchDialogs, ParameterDialogWithoutSearch)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    // There is no :WordSearch here. With WordSearch set to false the dialog shows the list as it
    // is and offers no search.
    f->Query->SQL().SetText("SELECT codigo, nome FROM pessoa ORDER BY codigo");
    f->ResultField = 1;
    f->WordSearch = false;
    bool panelShown = true;
    std::string sqlAfterF3;
    desk->OnModal([&](ui::Form& form) {
        Activate(&form);
        panelShown = f->Panel1->Visible();
        f->DBGrid1->SetFocus();
        QTest::keyClick(f->DBGrid1, Qt::Key_F3); // the search item is disabled
        f->Query->Last();
        // The tenth row counted from 0, reached after Last; a double click on it accepts, as
        // Return in the grid would.
        const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->Model().index(9, 0));
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(Show(f->Open()), "10");
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(f->Pesquisar1->Enabled());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SearchDialogs, ParameterDialogTitleClicksAlternateAndKeepTheCondition)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    f->Query->SQL().SetText("SELECT codigo, nome FROM pessoa\nwhere Upper(nome) LIKE :WordSearch");
    f->WordSearch = true;
    f->ResultField = 1;
    std::vector<std::string> texts;
    std::vector<std::vector<int64_t>> rows;
    desk->OnModal([&](ui::Form&) {
        f->RadioButton1->SetChecked(true);
        f->Word_Search->SetText("silva");
        f->B_Pesquisa->Click();
        // Repeated clicks on one title switch between ascending and descending. A click on another
        // title starts again at ascending, although the click before it was ascending too.
        for (int section : {1, 1, 1, 0}) {
            f->DBGrid1->horizontalHeader()->sectionClicked(section);
            texts.push_back(f->Query->SQL().Text());
            rows.push_back(Codes(*f->Query));
        }
        f->B_Cancela->Click();
    });
    EXPECT_TRUE(f->Open().isNull());
    // The text before "where" keeps the blank that preceded it, so each click adds one.
    const std::string select = "SELECT codigo, nome FROM pessoa\r\n";
    // The caller's "where" is in small letters and must be found and kept as written, parameter
    // included.
    const std::string where = "where Upper(nome) LIKE :WordSearch";
    ASSERT_EQ(texts.size(), 4u);
    // The ordering is written after the condition and replaces the one from the previous click. A
    // trailing comment repeats the direction.
    EXPECT_EQ(texts[0], select + " " + where + " order by \"NOME\" ASC /* ORDER ASC */\r\n");
    EXPECT_EQ(texts[1], select + "  " + where + " order by \"NOME\" DESC /* ORDER DESC */\r\n");
    EXPECT_EQ(texts[2], select + "   " + where + " order by \"NOME\" ASC /* ORDER ASC */\r\n");
    EXPECT_EQ(texts[3], select + "    " + where + " order by \"CODIGO\" ASC /* ORDER ASC */\r\n");
    // For these three names the ascending order by name is the same as by code, so the reversed
    // list of the second click is what proves the ordering took effect.
    EXPECT_EQ(rows[0], (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(rows[1], (std::vector<int64_t>{5, 3, 1}));
    EXPECT_EQ(rows[3], (std::vector<int64_t>{1, 3, 5}));
    EXPECT_TRUE(errors.empty());

    // The caller already orders by the clicked column: the ordering goes.
    f->Query->SQL().SetText("SELECT codigo, nome FROM pessoa order by \"NOME\"");
    f->WordSearch = false;
    desk->OnModal([&](ui::Form&) {
        f->DBGrid1->horizontalHeader()->sectionClicked(1);
        texts.push_back(f->Query->SQL().Text());
        f->B_Cancela->Click();
    });
    f->Open();
    // The click removes "order by" and what follows it, and keeps the blank in front.
    EXPECT_EQ(texts.back(), "SELECT codigo, nome FROM pessoa \r\n");
}

TEST_F(SearchDialogs, ParameterDialogOrderingFailurePutsTheOldTextBack)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    // "where" inside an alias splits the statement in the wrong place.
    const std::string sql = "SELECT codigo AS nowhere_x, nome FROM pessoa";
    f->Query->SQL().SetText(sql);
    f->WordSearch = false;
    f->ResultField = 2;
    std::string textAfter;
    bool activeAfter = false;
    // The click splits the statement inside nowhere_x, so the rebuilt text cannot be run. The
    // dialog reports this with a message, puts the earlier text back and opens the query again, so
    // the person can go on and accept a row.
    desk->OnModal([&](ui::Form&) {
        f->DBGrid1->horizontalHeader()->sectionClicked(1);
        textAfter = f->Query->SQL().Text();
        activeAfter = f->Query->Active();
        // OK after the failed click proves that the reopened query has a current row: the first
        // one, whose second column is Ana Silva.
        f->B_OK->Click();
    });
    EXPECT_EQ(Show(f->Open()), "Ana Silva");
    EXPECT_EQ(textAfter, sql + "\r\n");
    EXPECT_TRUE(activeAfter);
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.text, "Erro no filtro!");
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Error);
    EXPECT_EQ(mensagem.buttons, ui::mbOK);
    EXPECT_TRUE(errors.empty()) << "the click ends silently";
    EXPECT_EQ(ui::Screen::GetCursor(), ui::Cursor::Default);
}

TEST_F(SearchDialogs, LayoutTextsOfTheDialogs)
{
    auto* f = ui::CreateForm<TF_PesquisaGlobal>(&ui::App());
    auto* f2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
    auto* f5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
    // The blank at the end of the caption belongs to the expected text.
    for (ui::Form* form : std::initializer_list<ui::Form*>{f, f2, f5}) EXPECT_EQ(form->Caption(), "Pesquisa ");
    // The ampersand marks the letter that works with Alt and is part of the caption string, so it
    // has to appear in the comparison.
    EXPECT_EQ(f->B_OK->Caption(), "&OK");
    EXPECT_EQ(f2->B_Cancela->Caption(), "&Cancela");
    EXPECT_EQ(f->B_Pesquisa->Caption(), "&Pesquisar");
    EXPECT_EQ(f2->B_Pesquisa->Caption(), "&Pesquisar");
    EXPECT_EQ(f5->B_Localiza->Caption(), "&Localizar");
    EXPECT_EQ(f5->B_Localiza->Hint(), "Localiza um registro");
    // Disabled in a new form because the search text is empty; typing enables it.
    EXPECT_FALSE(f5->B_Localiza->Enabled());
    EXPECT_EQ(f5->B_Localiza->Parent(), f5->ToolBar1);
    EXPECT_TRUE(f->RadioButton1->Checked());
    EXPECT_EQ(f->RadioButton2->Caption(), "Iniciado por");
    EXPECT_EQ(f->RadioButton3->Hint(), "Considera o final do campo para executar a pesquisa");
    EXPECT_EQ(f->Label1->Caption(), "Modo de Pesquisa:");
    EXPECT_TRUE(f2->RadioMaiuscula->Checked());
    EXPECT_EQ(f5->RadioMinuscula->Caption(), "Mi&núsculas");
    EXPECT_EQ(f5->RadioIdentico->Caption(), "&Idêntico");
    EXPECT_EQ(f->Pesquisar1->Caption(), "&Pesquisar");
    EXPECT_EQ(f5->Localizar1->Caption(), "&Localizar");
    EXPECT_EQ(f5->OK1->Caption(), "OK");
    EXPECT_EQ(f5->Cancela1->Caption(), "Cancela");
    EXPECT_TRUE(f5->DBGrid1->ReadOnly());
}

// SQLite reads a statement only up to a NUL: a typed NUL is refused before it reaches the text.
TEST(SearchPredicate, ATypedNulIsAnInputError)
{
    try {
        // The length 5 is given because a plain C string would end at the NUL and pass only "ab",
        // which is a valid search text.
        framework::SearchConditionLine("NOME", SearchCase::Upper, "Contendo", std::string("ab\0cd", 5));
        // Reached only if no exception was thrown, so accepting the text makes the test fail.
        FAIL() << "accepted";
    } catch (const rtl::Exception& e) {
        // The message is compared word for word because it is written for the person at the
        // dialog: it says what is wrong with the text and how to go on.
        EXPECT_STREQ(e.what(), "O texto pesquisado contém um caractere nulo; apague-o e pesquise de novo.");
    }
}
