// The multi-select search dialog on a real host database (fresh in-memory per test) and real
// widgets (offscreen): marked rows returned in the query's order, the single hit that closes the
// dialog, the activity filter and its painting, the parameters reset after every call, and a
// query the dialog cannot show reported as an error instead of a Cancel.
#include "framework/C_PesquisaGlobal5Report.h"

#include "db_fixture.h"
#include "hostdb.h"

#include "ui/controls.h"
#include "ui/dbgrid.h"

#include "rtl/errors.h"

#include <functional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Drives the dialog through its public controls and checks what Open() returns and what state it
// leaves behind. A test fills d->parametrosPesquisa, then usually calls abre(), which registers
// the steps to run while the dialog is modal and then opens it. Open() gives null after a cancel
// and a list of texts after an OK or a single hit. The parameters must be filled again before a
// second Open(), because padrao() expects them back at their defaults, while the form and its
// widgets last for the whole test.
const char* const kComSel = "select 0 SEL, codigo, nome, uf from vorda_pec.teste_pessoa order by codigo";
// There is no SEL column here, and the alias ativo matters: the dialog fills nomeCampoAtivo with
// "ATIVO" from it, without the test setting that parameter.
const char* const kComAtivo = "select codigo, nome, situacao_ativo ativo from vorda_pec.teste_pessoa order by codigo";

// Fixture that gives each test its own table of four people and one form. Its helpers read the
// grid and query through d, so they work both inside the modal steps and after them.
class MultiSelecao : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the next lines already use conn.
        UiDbTest::SetUp();
        hostdb::install(*conn);
        // The rows are picked for their edge cases: BRUNO is the one inactive person and has a
        // null uf, and O'NEIL carries a quote that a search text has to survive.
        conn->execScript("CREATE TABLE vorda_pec.teste_pessoa (codigo NUMBER PRIMARY KEY, nome VARCHAR2(40),"
                         " uf VARCHAR2(2), situacao_ativo NUMBER);"
                         "INSERT INTO vorda_pec.teste_pessoa VALUES (1, 'ANA', 'SP', 1);"
                         "INSERT INTO vorda_pec.teste_pessoa VALUES (2, 'BRUNO', NULL, 0);"
                         "INSERT INTO vorda_pec.teste_pessoa VALUES (3, 'CARLA', 'PA', 1);"
                         "INSERT INTO vorda_pec.teste_pessoa VALUES (4, 'O''NEIL', 'GO', 1);");
        d = ui::CreateForm<TF_PesquisaGlobal5Report>(&ui::App());
    }
    // Open with what `acao` does while the dialog is up.
    std::unique_ptr<rtl::TStringList> abre(const std::function<void(TF_PesquisaGlobal5Report&)>& acao)
    {
        // The handler must be registered before Open(), which runs it while the dialog is up. It
        // keeps its own copy of acao and passes d, because the form it receives has only the base
        // type.
        desk->OnModal([this, acao](ui::Form&) { acao(*d); }, "F_PesquisaGlobal5Report");
        return d->Open();
    }
    // Reads the CODIGO text of every row the query holds, by zero-based row index and without a
    // call that moves the current record, so tests can use it between checks of RecNo().
    std::vector<std::string> codigos()
    {
        std::vector<std::string> r;
        db::Query& q = *d->Query;
        // The end is known only once all rows are fetched, so the loop goes on past the fetched
        // count and asks for up to 64 more. A fetch that brings nothing ends it, which also covers
        // an empty result.
        for (int i = 0; i < q.FetchedRowCount() || !q.AllRowsFetched(); ++i) {
            if (i >= q.FetchedRowCount() && q.FetchRows(64) == 0) break;
            r.push_back(q.RowDisplayText(i, q.FieldByName("CODIGO").Index()));
        }
        return r;
    }
    // Ticks a row through the grid's model. linha is zero-based, so marca(3) marks the fourth row,
    // and a refused change fails the test.
    void marca(int linha)
    {
        auto& m = d->cxGrid1->Model();
        EXPECT_TRUE(m.setData(m.index(linha, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Counts the visible ones among Coluna(1) to Coluna(9). The selection and activity columns are
    // checked separately, so kComSel counts 3 although it selects four fields.
    int colunasVisiveis() const
    {
        int n = 0;
        for (int i = 1; i < 10; ++i) n += d->Coluna(i).Visible();
        return n;
    }
    // The state expected after a call, whether it ended in OK, cancel or an error. The field
    // numbers start at 1 and skip SEL: with kComSel, DefaultField 2 is NOME and ResultField 1 is
    // the codigo. DefaultOperator 3 shows as "Contendo".
    static void padrao(const TParametrosPesquisa& p)
    {
        EXPECT_EQ(p.Sql, "");
        EXPECT_EQ(p.ResultField.toInt(), 1);
        EXPECT_EQ(p.DefaultField.toInt(), 2);
        EXPECT_EQ(p.DefaultOperator.toInt(), 3);
        EXPECT_EQ(p.nomeCampoAtivo, "");
        EXPECT_EQ(p.Style, pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
        EXPECT_FALSE(p.EscondeCheckAtivoInativo);
    }

    TF_PesquisaGlobal5Report* d = nullptr;
};

} // namespace

TEST_F(MultiSelecao, MarkedRowsComeBackInTheQueryOrder)
{
    d->parametrosPesquisa.Sql = kComSel;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    auto lista = abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_TRUE(f.pnlMultiplasSelecao->Visible());
        EXPECT_TRUE(f.grdColunSelecionado->Visible());
        EXPECT_FALSE(f.pnlAtivo->Visible());
        EXPECT_EQ(f.ComboBox1->Items(), (std::vector<std::string>{"CODIGO", "NOME", "UF"}));
        EXPECT_EQ(f.ComboBox1->Text(), "NOME");
        EXPECT_EQ(f.ComboBox2->Text(), "Contendo");
        EXPECT_EQ(colunasVisiveis(), 3);
        EXPECT_EQ(codigos(), (std::vector<std::string>{"1", "2", "3", "4"}));
        // Marked out of order on purpose: rows 3, 0 and 2 hold codes 4, 1 and 3, yet the list must
        // come back as 1, 3, 4.
        for (int linha : {3, 0, 2}) marca(linha);
        f.B_OK->Click();
    });
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Lines(), (std::vector<std::string>{"1", "3", "4"}));
    padrao(d->parametrosPesquisa);
    EXPECT_FALSE(d->Query->Active());
    EXPECT_EQ(conn->selectValue("SELECT COUNT(*) FROM vorda_pec.teste_pessoa").toInt64(), 4);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MultiSelecao, SelectAllNoneAndInvertKeepTheCurrentRow)
{
    d->parametrosPesquisa.Sql = kComSel;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Makes the list carry the second data column, so names come back instead of codes.
    d->parametrosPesquisa.ResultField = 2;
    auto lista = abre([](TF_PesquisaGlobal5Report& f) {
        f.Query->setRecNo(2);
        // Selecting all and then inverting leaves nothing marked, and neither pass over the rows
        // may move the current record from 2.
        f.b_SelecionarTodos->Click();
        f.b_InverterSelecao->Click();
        EXPECT_EQ(f.Query->RecNo(), 2);
        // Edit() works on the current record, still BRUNO at this point, so the cursor has to go
        // to ANA first.
        f.Query->First();
        f.Query->Edit();
        f.Query->FieldByName("SEL").setAsInteger(1);
        f.Query->Post();
        f.b_InverterSelecao->Click(); // all but ANA
        f.B_OK->Click();
    });
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Lines(), (std::vector<std::string>{"BRUNO", "CARLA", "O'NEIL"}));

    d->parametrosPesquisa.Sql = kComSel;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    lista = abre([](TF_PesquisaGlobal5Report& f) {
        f.b_SelecionarTodos->Click();
        f.b_DesmarcarTodos->Click();
        f.B_OK->Click();
    });
    // OK with nothing marked gives an empty list, which a caller can tell from the null of a
    // cancel.
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(lista->Lines().empty());
}

// A single hit returns every field of the row, SEL's "0" included, in both modes and with no row
// marked. The lower-case texts must find upper-case names, and the quote in o'neil must not break
// the query.
TEST_F(MultiSelecao, ASearchWithOneHitClosesTheDialogWithTheWholeRow)
{
    struct Caso {
        bool multipla;
        const char* texto;
        std::vector<std::string> linha;
    } const casos[] = {
        {true, "carla", {"0", "3", "CARLA", "PA"}},
        {false, "o'neil", {"0", "4", "O'NEIL", "GO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        d->parametrosPesquisa.Sql = kComSel;
        d->parametrosPesquisa.utilizaMultiplasSelecao = c.multipla;
        auto lista = abre([&c](TF_PesquisaGlobal5Report& f) {
            f.Word_Search->SetText(c.texto);
            EXPECT_TRUE(f.B_Localiza->Enabled());
            QTest::keyClick(f.Word_Search, Qt::Key_Return);
        });
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->Lines(), c.linha);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(MultiSelecao, TwoHitsLeaveTheFirstCurrentAndTheDialogOpen)
{
    d->parametrosPesquisa.Sql = kComSel;
    d->parametrosPesquisa.DefaultField = 3;    // UF
    d->parametrosPesquisa.DefaultOperator = 4; // =
    auto lista = abre([this](TF_PesquisaGlobal5Report& f) {
        f.Word_Search->SetText("pa");
        f.B_Localiza->Click();
        EXPECT_EQ(codigos(), std::vector<std::string>{"3"});
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
        // The single hit has already set mrOk, but these steps are still running inside the modal
        // call. Clearing the result keeps the dialog open for the second search and lets the later
        // check prove that two hits do not set it.
        f.SetModalResult(ui::mrNone);
        // BRUNO is missing from the result because a comparison with his null uf is not true in
        // SQL. That leaves SP and GO, codes 1 and 4.
        f.ComboBox2->SetItemIndex(int(f.ComboBox2->Items().size()) - 1); // <>
        f.B_Localiza->Click();
        EXPECT_EQ(codigos(), (std::vector<std::string>{"1", "4"}));
        EXPECT_EQ(f.Query->RecNo(), 1);
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        // Moves from ANA to O'NEIL, so the returned row shows that OK takes the current record and
        // not simply the first.
        f.Query->Next();
        f.B_OK->Click();
    });
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Lines(), (std::vector<std::string>{"0", "4", "O'NEIL", "GO"}));
}

TEST_F(MultiSelecao, TheWordAtivoTurnsTheActivityFilterOn)
{
    d->parametrosPesquisa.Sql = kComAtivo;
    d->parametrosPesquisa.DefaultField = 2;
    auto lista = abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_TRUE(f.pnlAtivo->Visible());
        EXPECT_EQ(f.parametrosPesquisa.nomeCampoAtivo, "ATIVO");
        EXPECT_EQ(f.ComboBox1->Items(), (std::vector<std::string>{"CODIGO", "NOME"}));
        EXPECT_EQ(colunasVisiveis(), 2) << "the activity column is not shown";
        EXPECT_FALSE(f.grdAtivo->Visible());
        // Shown with the active rows only.
        EXPECT_EQ(codigos(), (std::vector<std::string>{"1", "3", "4"}));
        EXPECT_EQ(f.Query->SQL()[f.Query->SQL().Count() - 1], " AND ATIVO = 1 ");

        f.chkInativos->SetChecked(true); // a click searches
        EXPECT_EQ(codigos(), (std::vector<std::string>{"1", "2", "3", "4"}));
        auto& m = f.cxGrid1->Model();
        // Takes a zero-based model row, while RecNo() counts from 1: record 1 below is row 0.
        auto cor = [&](int linha) { return m.data(m.index(linha, 0), Qt::ForegroundRole).value<QBrush>().color(); };
        // With ANA current, the three rows cover the three cases: row 0 has the current row's
        // colours, row 1 is the inactive BRUNO in red, and row 2 is an active row in black.
        f.Query->setRecNo(1);
        EXPECT_EQ(cor(0), QColor(Qt::white));
        EXPECT_EQ(m.data(m.index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(10, 36, 106));
        EXPECT_EQ(cor(1), QColor(Qt::red));
        EXPECT_EQ(cor(2), QColor(Qt::black));

        f.chkAtivos->SetChecked(false);
        EXPECT_EQ(codigos(), std::vector<std::string>{"2"});
        const std::string antes = f.Query->SQL().Text();
        // Drops what the desk has recorded so far, so the comparison below sees just the message
        // caused by unticking the second box.
        desk->clear();
        f.chkInativos->SetChecked(false);
        EXPECT_EQ(desk->messageTexts(),
                  std::vector<std::string>{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        EXPECT_EQ(f.Query->SQL().Text(), antes) << "no query is run";
        f.B_Cancela->Click();
    });
    EXPECT_EQ(lista, nullptr);
    padrao(d->parametrosPesquisa);
    EXPECT_TRUE(errors.empty());
}

// Hiding the boxes leaves the panel visible and the default filter in force, so the inactive BRUNO
// stays out.
TEST_F(MultiSelecao, HiddenActivityBoxesStillFilter)
{
    d->parametrosPesquisa.Sql = kComAtivo;
    d->parametrosPesquisa.EscondeCheckAtivoInativo = true;
    abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_TRUE(f.pnlAtivo->Visible());
        EXPECT_FALSE(f.chkAtivos->Visible());
        EXPECT_EQ(codigos(), (std::vector<std::string>{"1", "3", "4"}));
        f.B_Cancela->Click();
    });
}

TEST_F(MultiSelecao, CancelResetsAndASecondCallShowsAllItsColumns)
{
    d->parametrosPesquisa.Sql = "select codigo, nome from vorda_pec.teste_pessoa";
    d->parametrosPesquisa.DefaultField = 1;
    d->parametrosPesquisa.DefaultOperator = 1;
    auto lista = abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_EQ(colunasVisiveis(), 2);
        EXPECT_FALSE(f.pnlMultiplasSelecao->Visible());
        QTest::keyClick(f.cxGrid1->Site(), Qt::Key_Escape);
    });
    EXPECT_EQ(lista, nullptr);
    padrao(d->parametrosPesquisa);

    // Five columns after a call with two, on the same form, show that columns hidden for the first
    // query come back.
    d->parametrosPesquisa.Sql =
        "select codigo, nome, uf, codigo * 2 dobro, codigo + 1 seguinte from vorda_pec.teste_pessoa order by codigo";
    lista = abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_EQ(colunasVisiveis(), 5);
        EXPECT_EQ(f.ComboBox1->Text(), "NOME");
        EXPECT_EQ(f.ComboBox2->Text(), "Contendo");
        f.Query->setRecNo(2);
        QTest::keyClick(f.cxGrid1->Site(), Qt::Key_Return);
    });
    ASSERT_NE(lista, nullptr);
    // Record 2 gives dobro 2 * 2 = 4 and seguinte 2 + 1 = 3.
    EXPECT_EQ(lista->Lines(), (std::vector<std::string>{"2", "BRUNO", "", "4", "3"})) << "a null gives an empty text";
}

// SEL does not count against the ten data columns: eleven fields are refused without multiple
// choice, and twelve with it.
TEST_F(MultiSelecao, AQueryTheDialogCannotShowIsAnErrorNotACancel)
{
    struct Caso {
        const char* nome;
        std::string sql;
        bool multipla;
        const char* trecho;
    } const casos[] = {
        {"eleven columns without multiple choice",
         "select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k from dual", false, "no máximo 10"},
        {"twelve with SEL", "select 0 SEL, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k from dual", true,
         "no máximo 11"},
        {"a statement the database refuses", "select codigo from vorda_pec.nao_existe", false, "nao_existe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        d->parametrosPesquisa.Sql = c.sql;
        d->parametrosPesquisa.utilizaMultiplasSelecao = c.multipla;
        try {
            // Called directly and not through abre(), since the error must come before the dialog
            // is shown and there are no modal steps to run.
            d->Open();
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            const std::string texto = e.what();
            // rfind with position 0 can match only at the start, so this checks the prefix; the
            // next line looks for the cause anywhere in the text.
            EXPECT_EQ(texto.rfind("A pesquisa não pôde ser aberta: ", 0), 0u) << texto;
            EXPECT_NE(texto.find(c.trecho), std::string::npos) << texto;
        }
        // The reset and the closing of the query must happen on the error path too, or the next
        // case would start from this one's parameters.
        padrao(d->parametrosPesquisa);
        EXPECT_FALSE(d->Query->Active());
    }
    EXPECT_TRUE(desk->shown().empty()) << "the dialog is not shown";

    // Ten data columns with SEL fit: the tenth lands on the hidden activity column.
    d->parametrosPesquisa.Sql = "select 0 SEL, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j from dual";
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    auto lista = abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_EQ(colunasVisiveis(), 9);
        EXPECT_EQ(f.grdAtivo->FieldName(), "J");
        f.B_OK->Click();
    });
    ASSERT_NE(lista, nullptr);
    // SEL plus a to j makes 11 values. The row is not marked, yet OK returns it whole, whereas the
    // same click on the four unmarked rows of kComSel gives an empty list.
    EXPECT_EQ(lista->Count(), 11u) << "the single row, every column";
}

// Opens the same form twice: the parameters are reset between the calls, but the search text and
// the chosen radio button stay.
TEST_F(MultiSelecao, SearchButtonFollowsTheTextAndTheTextStays)
{
    d->parametrosPesquisa.Sql = kComSel;
    abre([](TF_PesquisaGlobal5Report& f) {
        EXPECT_FALSE(f.B_Localiza->Enabled());
        f.Word_Search->SetText("an");
        EXPECT_TRUE(f.B_Localiza->Enabled());
        f.RadioIdentico->SetChecked(true);
        f.B_Cancela->Click();
    });
    d->parametrosPesquisa.Sql = kComSel;
    abre([this](TF_PesquisaGlobal5Report& f) {
        EXPECT_EQ(f.Word_Search->Text(), "an");
        EXPECT_TRUE(f.RadioIdentico->Checked());
        // The search at showing uses them and never closes the dialog.
        EXPECT_EQ(codigos(), std::vector<std::string>{});
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.B_Cancela->Click();
    });
}
