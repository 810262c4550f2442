// The expression filter over a real host database and real widgets: what each button writes,
// the ordering text, the statements built and tested, and criteria that are not what the
// buttons write refused before they reach the database.
#include "framework/C_FiltroGlobal.h"
#include "framework/FilterCriterion.h"
#include "fuzz_seeds.h"
#include "last_message.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "ui/controls.h"
#include "ui/lists.h"

#include "rtl/errors.h"

#include <optional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Serves both as the SQL of the list and as the inner query of the filter. The expected statements
// below repeat it letter for letter inside "SELECT * FROM ( ... ) X", so a change here has to be
// made in those literals too.
const char* const kBase = "select codigo, nome, nascimento from vorda_pec.teste_filtro";

// Fixture for the tests below: a small table, an open query over it and the filter form wired to
// that query. SetUp runs before each test, so texts left in the form by one test don't reach the
// next.
class ExpressionFilter : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // The three columns give the buttons a number, a text and a date to format. The single row
        // in segredo is bait: the refused criteria try to read or delete it, and linhasSegredo()
        // tells whether it is still there.
        conn->execScript("CREATE TABLE vorda_pec.teste_filtro (codigo NUMBER PRIMARY KEY, nome VARCHAR2(40),"
                         " nascimento DATE);"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (1, 'ANA SILVA', '2024-01-05 00:00:00');"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (2, 'BRUNO', '2024-03-05 00:00:00');"
                         "INSERT INTO vorda_pec.teste_filtro VALUES (3, 'O''NEIL', NULL);"
                         "CREATE TABLE vorda_pec.segredo (senha VARCHAR2(20));"
                         "INSERT INTO vorda_pec.segredo VALUES ('x');");
        lista = query(kBase);
        lista->Open();
        f = ui::CreateForm<TF_FiltroGlobal>(&ui::App());
        f->SQL_MAINTABLE = kBase;
    }

    // Fills the field lists as Filtro does, without showing the dialog.
    void prepara()
    {
        // The answer to the dialog has to be registered first, because Filtro with false opens it
        // modally and returns only once it is closed. Cancelling leaves the lists filled.
        desk->OnModal([this](ui::Form&) { f->B_Cancela->Click(); }, "F_FiltroGlobal");
        f->Filtro(*lista, false);
        // Drops what the desk recorded so far, so later checks on messageTexts() count only the
        // test's own messages.
        desk->clear();
    }

    // Clicks a button with a column selected (or none) and the answers typed in the input boxes.
    std::string clica(ui::SpeedButton* b, const char* coluna, std::vector<std::optional<std::string>> respostas)
    {
        // Emptying the memo first makes the returned text exactly what this one click wrote.
        f->MemoWhere->Clear();
        f->ListFieldWhere->SetItemIndex(coluna ? f->ListFieldWhere->IndexOf(coluna) : -1);
        // Answers are queued before the click because the boxes open inside it. They are used in
        // order, so {"1", "3"} on B_Periodo becomes BETWEEN 1 AND 3; nullopt stands for a
        // cancelled box.
        for (auto& r : respostas) desk->AnswerInput(r);
        // Run through Dispatch so that the memo can still be read when the handler gives up
        // midway, as it does for a missing column or a bad date.
        ui::Dispatch(b, [b] { b->Click(); });
        return f->MemoWhere->Text();
    }

    int64_t linhasSegredo() { return conn->selectValue("SELECT COUNT(*) FROM vorda_pec.segredo").toInt64(); }

    db::Query* lista = nullptr;
    TF_FiltroGlobal* f = nullptr;
};

} // namespace

TEST_F(ExpressionFilter, WhatEachButtonWrites)
{
    prepara();
    // The names come out in upper case and alphabetical order, not in the order of the select, so
    // the tests pick columns by name or by position in this order.
    EXPECT_EQ(f->ListFieldWhere->Items(), (std::vector<std::string>{"CODIGO", "NASCIMENTO", "NOME"}));
    // The column type decides how an answer is written. On CODIGO 10 stays bare but abc is quoted;
    // on NOME even 10 is quoted, and a quote inside the text is doubled. On NASCIMENTO 5/3/2024 is
    // read day first and padded to 05/03/2024, while the like buttons keep plain text. B_Contendo
    // trims its answer and skips a blank one, yet B_Periodo accepts two empty bounds.
    struct Caso {
        ui::SpeedButton* botao;
        const char* coluna;
        std::vector<std::optional<std::string>> respostas;
        const char* texto;
    } const casos[] = {
        {f->B_Igual, "CODIGO", {"10"}, " \"CODIGO\" = 10"},
        {f->B_Igual, "CODIGO", {"abc"}, " \"CODIGO\" = 'abc'"},
        {f->B_Diferente, "NOME", {"O'NEIL"}, " \"NOME\" <> 'O''NEIL'"},
        {f->B_Menor, "CODIGO", {"-2.5"}, " \"CODIGO\" < -2.5"},
        {f->B_Maior, "NOME", {"10"}, " \"NOME\" > '10'"},
        {f->B_MenorIgual, "NASCIMENTO", {"5/3/2024"}, " \"NASCIMENTO\" <= TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        {f->B_MaiorIgual, "CODIGO", {"1"}, " \"CODIGO\" >= 1"},
        {f->B_Iniciado, "NOME", {"ab"}, " \"NOME\" like 'ab%'"},
        {f->B_Contendo, "NOME", {" it's \t"}, " \"NOME\" like '%it''s%'"},
        {f->B_Finalizado, "NASCIMENTO", {"2024"}, " \"NASCIMENTO\" like '%2024'"},
        {f->B_Periodo, "CODIGO", {"1", "3"}, " \"CODIGO\" BETWEEN 1 AND 3"},
        {f->B_Periodo, "NOME", {"", ""}, " \"NOME\" BETWEEN '' AND ''"},
        {f->B_E, nullptr, {}, " AND "},
        {f->B_OU, nullptr, {}, " OR "},
        {f->B_AbreParenteses, nullptr, {}, " ( "},
        {f->B_FechaParenteses, nullptr, {}, " ) "},
        // Cancelled or empty input boxes append nothing.
        {f->B_Igual, "CODIGO", {std::nullopt}, ""},
        {f->B_Contendo, "NOME", {"  "}, ""},
    };
    for (const Caso& c : casos) {
        // The column is null for AND, OR and the parentheses, and a null pointer must not be
        // appended to a string.
        SCOPED_TRACE(c.botao->Name() + " " + (c.coluna ? c.coluna : ""));
        EXPECT_EQ(clica(c.botao, c.coluna, c.respostas), c.texto);
    }
    EXPECT_TRUE(desk->messageTexts().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExpressionFilter, ButtonsWithoutAColumnOrWithABadDate)
{
    prepara();
    EXPECT_EQ(clica(f->B_Igual, nullptr, {"10"}), "");
    // No answers are queued: the missing column is reported before either box opens.
    EXPECT_EQ(clica(f->B_Periodo, nullptr, {}), "");
    EXPECT_EQ(desk->messageTexts(),
              (std::vector<std::string>{"Selecione um campo disponível!", "Selecione um campo disponível!"}));
    desk->clear();

    // Unlike the comparison and period buttons, this one reports the missing column through errors
    // and not as a message.
    EXPECT_EQ(clica(f->B_Contendo, nullptr, {}), "");
    EXPECT_EQ(errors, std::vector<std::string>{"Nenhum campo foi selecionado !"});

    // The text has the right form, but February has no day 31, so the date itself is checked too.
    EXPECT_EQ(clica(f->B_Igual, "NASCIMENTO", {"31/02/2024"}), "");
    // The first bound is good and the second is not. The memo must stay empty, without half a
    // BETWEEN in it.
    EXPECT_EQ(clica(f->B_Periodo, "NASCIMENTO", {"01/01/2024", "x"}), "");
    EXPECT_EQ(desk->messageTexts(), (std::vector<std::string>{"Data Inválida!\n\rEstilo válido : DD/MM/AAAA",
                                                              "Data Inválida!\n\rEstilo válido : DD/MM/AAAA"}));
    // The one entry is still that of B_Contendo above, since desk->clear() leaves errors alone. A
    // second entry would mean that a bad date had raised a visible error.
    EXPECT_EQ(errors.size(), 1u) << "a bad date ends the action silently";
}

TEST_F(ExpressionFilter, StatementsBuiltAndTested)
{
    struct Caso {
        const char* nome;
        const char* criterio;
        const char* extra;
        std::vector<std::string> ordem;
        // Criterion and extra condition are trimmed and each gets its own parentheses. Without
        // them the last case would read CODIGO = 1 OR CODIGO = 2 AND codigo > 1, and since AND
        // binds tighter, row 1 would pass despite the extra condition.
        const char* resultado;
    } const casos[] = {
        {"neither", "", "", {}, "SELECT * FROM ( select codigo, nome, nascimento from vorda_pec.teste_filtro) X"},
        {"criterion only",
         " \"NOME\" like 'A%'",
         "",
         {},
         "SELECT * FROM ( select codigo, nome, nascimento from vorda_pec.teste_filtro) X where (\"NOME\" like 'A%')"},
        {"extra only",
         "",
         " codigo > 1 ",
         {},
         "SELECT * FROM ( select codigo, nome, nascimento from vorda_pec.teste_filtro) X where (codigo > 1)"},
        {"both, with an ordering",
         " \"CODIGO\" = 1  OR  \"CODIGO\" = 2",
         "codigo > 1",
         {"NOME desc", "CODIGO"},
         "SELECT * FROM ( select codigo, nome, nascimento from vorda_pec.teste_filtro) X where (\"CODIGO\" = 1  OR  "
         "\"CODIGO\" = 2) AND (codigo > 1)/* Clausula ORDER BY */ order by \"NOME\" desc,CODIGO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fuzzseeds::Keep("criterio", c.criterio);
        // Each pass sets the criterion, the extra condition and the ordering, empty ones included,
        // so nothing carries over from the case before.
        f->MemoWhere->SetText(c.criterio);
        f->CONDICAO_EXTRA = c.extra;
        f->ListFieldOrderSelect->SetItems(c.ordem);
        EXPECT_EQ(f->Filtro(*lista, true), c.resultado);
        EXPECT_EQ(f->ResultCommand, c.resultado);
        // The trial query must be closed again, while its SQL text remains for the check below.
        EXPECT_FALSE(f->Query1->Active());
        // The test ran the same statement, emptied by 1 = 0.
        const std::string teste = f->Query1->SQL().Text();
        EXPECT_NE(teste.find("1 = 0"), std::string::npos) << teste;
    }
    EXPECT_TRUE(desk->messageTexts().empty());
}

TEST_F(ExpressionFilter, OrderingPageAndItsText)
{
    // Set before the dialog opens: a field already chosen for ordering is left out of the
    // available list, and "NOME desc" has to be matched to NOME despite its suffix.
    f->ListFieldOrderSelect->SetItems({"NOME desc"});
    prepara();
    EXPECT_EQ(f->ListFieldOrder->Items(), (std::vector<std::string>{"CODIGO", "NASCIMENTO"}));
    f->ListFieldOrder->SetItemIndex(0);
    f->ckDesc->SetChecked(false);
    f->B_adiciona->Click();
    EXPECT_EQ(f->ListFieldOrderSelect->Items(), (std::vector<std::string>{"NOME desc", "CODIGO"}));
    // Index 0 is now NASCIMENTO, because adding CODIGO took it out of the available list.
    f->ListFieldOrder->SetItemIndex(0);
    f->ckDesc->SetChecked(true);
    f->B_adiciona->Click();
    EXPECT_EQ(f->ListFieldOrderSelect->Items(), (std::vector<std::string>{"NOME desc", "CODIGO", "NASCIMENTO desc"}));
    f->ListFieldOrderSelect->SetItemIndex(0);
    f->B_Remove->Click();
    // The field goes back without its " desc", so it can be added again in either direction.
    EXPECT_EQ(f->ListFieldOrder->Items(), std::vector<std::string>{"NOME"});
    f->ListFieldOrderSelect->SetItemIndex(-1);
    f->B_Remove->Click(); // nothing selected: nothing moves
    EXPECT_EQ(f->ListFieldOrderSelect->Count(), 2);
    // With no criterion there is no where, and the ordering follows X directly. Only the
    // descending field is written in quotes.
    EXPECT_EQ(f->Filtro(*lista, true), std::string("SELECT * FROM ( select codigo, nome, nascimento from "
                                                   "vorda_pec.teste_filtro) X/* Clausula ORDER BY */ order by "
                                                   "CODIGO,\"NASCIMENTO\" desc"));
}

TEST_F(ExpressionFilter, RefusedCriteriaKeepTheDialogOpenAndTheDataUnchanged)
{
    prepara();
    const std::string base = "Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r";
    // The first entry is the subtle one: wrapped in parentheses it gives ("CODIGO" = 1) OR (1=1),
    // which balances and is true for every row, so comparing the number of opening and closing
    // parentheses is not enough. The others cover comparisons without a column, a second
    // statement, comments, subqueries, unknown columns, column against column, function calls and
    // incomplete text.
    const char* const recusados[] = {
        "\"CODIGO\" = 1) OR (1=1",
        "1=1",
        "\"CODIGO\" = 1 OR 1 = 1",
        "\"CODIGO\" = 1; DELETE FROM vorda_pec.segredo",
        "\"CODIGO\" = 1 -- comment",
        "\"CODIGO\" = 1 /* c */",
        "\"CODIGO\" IN (SELECT 1 FROM vorda_pec.segredo)",
        "\"CODIGO\" = (SELECT COUNT(*) FROM vorda_pec.segredo)",
        "(\"CODIGO\" = 1",
        "\"CODIGO\" = 1)",
        "\"SENHA\" = 'x'",
        "\"CODIGO\" = \"NOME\"",
        "\"NOME\" = 'a' || (select senha from vorda_pec.segredo)",
        "\"NOME\" like upper('a')",
        "\"NOME\" = 'unterminated",
        "\"CODIGO\" =",
        "AND \"CODIGO\" = 1",
    };
    for (const char* criterio : recusados) {
        SCOPED_TRACE(criterio);
        fuzzseeds::Keep("criterio", criterio);
        desk->clear();
        errors.clear();
        f->MemoWhere->SetText(criterio);
        // Reset on each pass, so the check below sees only what this click on OK did.
        f->SetModalResult(ui::mrNone);
        ui::Dispatch(f->B_OK, [this] { f->B_OK->Click(); });
        EXPECT_EQ(f->ModalResult(), ui::mrNone) << "the dialog stays open";
        ASSERT_EQ(desk->messageTexts().size(), 1u);
        // rfind with position 0 is a starts-with test; the text after the common opening is left
        // free.
        EXPECT_EQ(desk->messageTexts()[0].rfind(base, 0), 0u) << desk->messageTexts()[0];
        EXPECT_TRUE(errors.empty()) << "ended silently";
        EXPECT_EQ(f->MemoWhere->Text(), criterio);
    }
    EXPECT_EQ(linhasSegredo(), 1);
    // With Oculto the caller's action ends.
    f->MemoWhere->SetText("1=1");
    // Called without Dispatch, so the abort reaches the test itself.
    EXPECT_THROW(f->Filtro(*lista, true), rtl::EAbort);
}

TEST_F(ExpressionFilter, EveryShapeTheButtonsWriteIsAccepted)
{
    // The last name has lower-case letters and a space, so it can only be matched when a quoted
    // name is taken exactly as written.
    const std::vector<std::string> colunas = {"CODIGO", "NOME", "NASCIMENTO", "Distancia KM"};
    // Includes signed numbers, blank text, and unquoted names with IS NULL, which the button table
    // above does not produce. An empty result from CriterionProblem means accepted.
    const char* const aceitos[] = {
        " \"CODIGO\" = 10",
        " \"CODIGO\" < -2.5 AND  \"CODIGO\" >= +1",
        " \"NOME\" like '%it''s%'",
        " ( \"CODIGO\" = 1  OR  \"NOME\" <> 'x' )  AND  \"NASCIMENTO\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND "
        "TO_DATE('31/01/2024', 'DD-MM-YYYY')",
        " \"NOME\" BETWEEN '' AND ''",
        " \"Distancia KM\" > 100",
        "NOME IS NULL OR codigo IS NOT NULL",
        "",
        "   ",
    };
    for (const char* c : aceitos) {
        fuzzseeds::Keep("criterio", c);
        EXPECT_EQ(framework::CriterionProblem(c, colunas), "") << c;
    }
}

TEST_F(ExpressionFilter, ADatabaseRejectionIsShownAndTheDialogStaysOpen)
{
    prepara();
    f->MemoWhere->SetText(" \"CODIGO\" = 1");
    // The criterion is well formed; the unknown column sits in the extra condition, so the failure
    // comes from trying the statement, and the message must name that column.
    f->CONDICAO_EXTRA = "nao_existe = 1";
    f->SetModalResult(ui::mrNone);
    ui::Dispatch(f->B_OK, [this] { f->B_OK->Click(); });
    EXPECT_EQ(f->ModalResult(), ui::mrNone);
    ASSERT_EQ(desk->messageTexts().size(), 1u);
    EXPECT_EQ(
        desk->messageTexts()[0].rfind("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r", 0),
        0u);
    EXPECT_NE(desk->messageTexts()[0].find("nao_existe"), std::string::npos) << desk->messageTexts()[0];
    EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
}

TEST_F(ExpressionFilter, ParametersTravelByNameAndCancelReturnsTheListsText)
{
    lista->Close();
    lista->SQL().SetText("select codigo, nome, nascimento from vorda_pec.teste_filtro where codigo >= :minimo");
    lista->ParamByName("minimo").setAsInteger(2);
    lista->Open();
    // Must carry the same :minimo as the list's SQL, because this text is what gets wrapped.
    f->SQL_MAINTABLE = lista->SQL().Text();

    desk->OnModal([this](ui::Form&) { f->B_Cancela->Click(); }, "F_FiltroGlobal");
    EXPECT_EQ(f->Filtro(*lista, false), lista->SQL().Text());
    // One row per parameter: value, name, then field type as an integer.
    ASSERT_EQ(f->ParametersCount, 1);
    EXPECT_EQ(f->ParametersValues[0][0].toInt64(), 2);
    EXPECT_EQ(f->ParametersValues[0][1].toString(), "minimo");
    EXPECT_EQ(f->ParametersValues[0][2].toInt64(), int64_t(db::FieldType::Integer));

    // The restore button goes back to the criterion the dialog opened with.
    f->MemoWhere->SetText(" \"NOME\" like 'B%'");
    desk->OnModal(
        [this](ui::Form&) {
            f->SpeedButton1->Click();
            EXPECT_EQ(f->MemoWhere->Text(), "");
            f->SpeedButton2->Click();
            EXPECT_EQ(f->MemoWhere->Text(), " \"NOME\" like 'B%'");
            f->B_OK->Click();
        },
        "F_FiltroGlobal");
    const std::string sql = f->Filtro(*lista, false);
    // The :minimo marker stays inside the wrapped query, so whoever runs the returned text still
    // has to supply its value.
    EXPECT_EQ(sql, "SELECT * FROM ( " + f->SQL_MAINTABLE + ") X where (\"NOME\" like 'B%')");
    EXPECT_TRUE(desk->messageTexts().empty());
}

TEST_F(ExpressionFilter, TheDialogsLayout)
{
    EXPECT_EQ(f->Caption(), "Filtro");
    EXPECT_EQ(f->TabSheet1->Caption(), "Critério de Seleção");
    EXPECT_EQ(f->TabSheet2->Caption(), "Classificação");
    EXPECT_EQ(f->GroupBox1->Caption(), "Operadores");
    // Only the first entry spells out std::tuple; it fixes the element type for the braced ones
    // after it.
    for (const auto& [b, texto, dica] : {std::tuple{f->B_Igual, "=", "Igual"},
                                         {f->B_Diferente, "<>", "Diferente"},
                                         {f->B_Menor, "<", "Menor"},
                                         {f->B_Maior, ">", "Maior"},
                                         {f->B_MenorIgual, "<=", "Menor ou Igual"},
                                         {f->B_MaiorIgual, ">=", "Maior ou Igual"},
                                         {f->B_AbreParenteses, "(", "Abre Parênteses"},
                                         {f->B_FechaParenteses, ")", "Fecha Parênteses"}}) {
        EXPECT_EQ(b->Caption(), texto);
        EXPECT_EQ(b->Hint(), dica);
    }
    EXPECT_EQ(f->SpeedButton1->Caption(), "&Limpar");
    EXPECT_EQ(f->SpeedButton2->Caption(), "&Restaurar");
    EXPECT_EQ(f->B_adiciona->Caption(), "&Adiciona >>");
    EXPECT_EQ(f->B_Remove->Caption(), "<< &Remove");
    EXPECT_EQ(f->ckDesc->Caption(), "Decrescente");
}
