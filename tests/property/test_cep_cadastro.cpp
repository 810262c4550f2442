// The postal-code register on a real host database (fresh in-memory per test) and real widgets
// (offscreen): the list with its cities, a new code with the city search, a changed number that
// updates the old row, a duplicate refused with the save rolled back, an unknown city id saved
// with an empty name, the delete question, the expression filter and the title click through the
// list, and the printed list read back from a PDF.
#include "property/U_CepCadastro.h"
#include "property/U_CepCadastroDetalhe.h"
#include "property/U_Relatorio_Cep.h"

#include "framework/C_FiltroGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "services/U_VORDA.h"

#include "db/errors.h"

#include "db_fixture.h"
#include "hostdb.h"
#include "testdb.h"
#include "pdf_tools.h"

#include "report/preview.h"

#include "ui/dbgrid.h"
#include "ui/lists.h"

#include <QHeaderView>

#include <string>
#include <vector>

using namespace uitest;

namespace {

// Each test starts from three cities and three postal codes and from an open list form. The tests
// act through the widgets and through q, the form's own dataset, then read the table with separate
// SELECTs, so a value that is only on the screen is not taken for a saved one. The row counts and
// city ids in the tests below rest on the seed in SetUp.
class CepCadastro : public UiDbTest {
protected:
    // The PostgreSQL pass: a server database of the test's own.
    std::string databasePath() const override
    {
        // The server pass swaps only the database; the seed and the tests stay the same, so SQL
        // added here has to run on both engines.
        return pgscratch::serverPass() ? testdb::serverDatabase() : std::string(":memory:");
    }
    void SetUp() override
    {
        VORDA_SKIP_WITHOUT_SERVER();
        UiDbTest::SetUp();
        hostdb::install(*conn);
        conn->session().dbName = "MEMORY"; // as the session of a database in memory reports it
        // The street of 68550-000 is NULL, and the three cities start with different letters,
        // which the filter and sorting tests use. Changing a row here shifts the expected counts:
        // 3 codes at the start, 4 after an insert, 2 after a delete.
        conn->execScript("INSERT INTO vorda_fin.cidade (id_cidade, codigo, descricao, uf) VALUES"
                         " (1, 1, 'REDENÇÃO', 'PA'), (2, 2, 'MARABÁ', 'PA'), (6, 6, 'GOIÂNIA', 'GO');"
                         "INSERT INTO vorda_fin.cep (cep, logradouro, codigo_cidade) VALUES"
                         " ('68550-000', NULL, 1), ('68501-660', 'RODOVIA BR-155', 2),"
                         " ('74003-010', 'AVENIDA GOIÁS', 6);");
        // The city search is reached through this global, so it has to exist before a test presses
        // F3 in the detail form.
        F_PesquisaGlobal2 = ui::CreateForm<TF_PesquisaGlobal2>(&ui::App());
        f = ui::CreateForm<TF_CepCadastro>(&ui::App());
        ShowActive(f);
        // Borrowed from the form; q must not be used once the form is gone.
        q = f->Q_Cep;
    }
    void TearDown() override
    {
        UiDbTest::TearDown();
        // Clears the global assigned in SetUp, so that no pointer from this test is left for the
        // next one.
        F_PesquisaGlobal2 = nullptr;
    }
    // Walks the dataset in its present order and under its present filter, so the result shows
    // both sorting and filtering. It moves the cursor and leaves it at the end; a test that needs
    // a certain row must locate it again afterwards.
    std::vector<std::string> linhas(const char* campo = "CEP")
    {
        std::vector<std::string> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back(q->FieldByName(campo).AsString());
        return r;
    }
    // The column name is joined into the SQL text and so must be a literal of the test; the code
    // is bound as a parameter. A missing row gives a null value, but so does a NULL column, which
    // is why the tests for absence ask for the key column "cep" itself.
    rtl::Variant noBanco(const std::string& coluna, const std::string& cep)
    {
        return conn->selectValue("SELECT " + coluna + " FROM vorda_fin.cep WHERE cep = ?1", {rtl::Variant(cep)});
    }
    // Counts in the table, not in the dataset, so a row that is still being edited does not count.
    int64_t codigos() { return conn->selectValue("SELECT COUNT(*) FROM vorda_fin.cep").toInt64(); }
    // Types into a data-aware edit as a person does; the field gets the text on leaving.
    static void digita(ui::DBEdit* e, const std::string& texto)
    {
        // Taking the focus also makes the edit typed into before hand its text to its field. The
        // text set here stays pending until the focus moves on or the record is saved.
        e->SetFocus();
        e->SetText(texto);
    }
    static void clica(ui::SpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    TF_CepCadastro* f = nullptr;
    db::Query* q = nullptr;
};

} // namespace

TEST_F(CepCadastro, ListShowsTheCodesWithTheirCities)
{
    EXPECT_EQ(f->Caption(), "Cep");
    // Both pointers name the same query, so the filter dialog works on the dataset that the grid
    // shows.
    EXPECT_EQ(f->MainTable, q);
    EXPECT_EQ(f->MainTableFiltro, q);
    ASSERT_NE(F_CepCadastroDetalhe, nullptr);
    EXPECT_EQ(F_CepCadastroDetalhe->Owner(), f);
    EXPECT_EQ(F_CepCadastroDetalhe->Caption(), "Detalhes Cep");
    EXPECT_TRUE(f->DBGrid1->ReadOnly());
    std::vector<std::string> titulos;
    // The order matters beyond this test: the title click further down takes section 2 to be the
    // city.
    for (int i = 0; i < f->DBGrid1->ColumnCount(); ++i) titulos.push_back(f->DBGrid1->Columns(i).Title());
    EXPECT_EQ(titulos, (std::vector<std::string>{"Cep", "Logradouro", "Cidade"}));
    // The second part of the mask, 1, keeps the literal dash in the field's text. That is why the
    // tests type 68555000 and then look for 68555-000.
    EXPECT_EQ(q->FieldByName("CEP").EditMask(), "00000\\-000;1;_");
    q->Locate("CEP", {rtl::Variant("68501-660")});
    EXPECT_EQ(q->FieldByName("CIDADE").AsString(), "MARABÁ");
    EXPECT_EQ(q->FieldByName("LOGRADOURO").AsString(), "RODOVIA BR-155");
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(CepCadastro, NewCodeWithTheCitySearchIsSaved)
{
    // Handlers are registered before the click that opens the dialog, because a modal call returns
    // only once the dialog has closed. This one and the next are told apart by the form's name.
    desk->OnModal(
        [&](ui::Form&) {
            auto* d = F_CepCadastroDetalhe;
            EXPECT_EQ(d->ActiveControl(), d->DBEdit1) << "the postal code is the first field";
            digita(d->DBEdit1, "68555000");
            digita(d->DBEdit2, "RUA NOVA");
            d->DBEdit3->SetFocus();
            // The key opens a second modal form inside this handler. The F_PesquisaGlobal2 handler
            // registered below runs in full before keyClick returns, so the next line already sees
            // the chosen city.
            QTest::keyClick(d->DBEdit3, Qt::Key_F3); // the city search
            EXPECT_EQ(q->FieldByName("CODIGO_CIDADE").AsInteger(), 2);
            EXPECT_EQ(d->DBText1->Caption(), "MARABÁ");
            clica(d->B_Grava);
        },
        "F_CepCadastroDetalhe");
    desk->OnModal(
        [&](ui::Form&) {
            auto* p = F_PesquisaGlobal2;
            EXPECT_EQ(p->ComboBox1->Items(), (std::vector<std::string>{"Código", "Descrição", "UF"}));
            EXPECT_EQ(p->ComboBox1->Text(), "Descrição");
            EXPECT_EQ(p->ComboBox2->Text(), "Contendo");
            // Lower-case "mar" has to find MARABÁ, so the search ignores case; neither REDENÇÃO
            // nor GOIÂNIA contains it, hence one record.
            p->Word_Search->SetText("mar");
            p->B_Pesquisa->Click();
            EXPECT_EQ(p->Query->RecordCount(), 1);
            p->B_OK->Click();
        },
        "F_PesquisaGlobal2");
    f->B_Novo->Click();
    // The streamed errors.front() is evaluated only when the expectation fails, that is, when the
    // list is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
    EXPECT_EQ(noBanco("logradouro", "68555-000").toString(), "RUA NOVA");
    EXPECT_EQ(noBanco("codigo_cidade", "68555-000").toInt(), 2);
    EXPECT_EQ(codigos(), 4);
    // Nothing is left in the dataset's update cache, and the cursor stands on the new row with its
    // city name filled in.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName("CIDADE").AsString(), "MARABÁ");
}

TEST_F(CepCadastro, ChangingTheNumberUpdatesTheOldRow)
{
    // The test edits the key itself, so the update has to find the row by its old number, not by
    // the one just typed.
    ASSERT_TRUE(q->Locate("CEP", {rtl::Variant("68550-000")}));
    desk->OnModal(
        [&](ui::Form&) {
            auto* d = F_CepCadastroDetalhe;
            EXPECT_EQ(q->State(), db::DataSetState::Edit);
            digita(d->DBEdit1, "68550111");
            digita(d->DBEdit2, "TRAVESSA UM");
            clica(d->B_Grava);
        },
        "F_CepCadastroDetalhe");
    // RecNo counts from 1 and the model's rows from 0, hence the minus one. The click has to land
    // on the located row, or another record would be opened for editing.
    QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                       f->DBGrid1->visualRect(f->DBGrid1->Model().index(q->RecNo() - 1, 0)).center());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(noBanco("cep", "68550-000").isNull());
    EXPECT_EQ(noBanco("logradouro", "68550-111").toString(), "TRAVESSA UM");
    EXPECT_EQ(noBanco("codigo_cidade", "68550-111").toInt(), 1) << "the rest of the row kept";
    // Still three rows: the number was changed in place, not added as a fourth row.
    EXPECT_EQ(codigos(), 3);
}

TEST_F(CepCadastro, ADuplicateCodeIsRefusedAndTheSaveRolledBack)
{
    desk->OnModal(
        [&](ui::Form&) {
            auto* d = F_CepCadastroDetalhe;
            digita(d->DBEdit1, "74003010");
            digita(d->DBEdit3, "1");
            clica(d->B_Grava);
            // A fatal assertion inside the lambda leaves only the lambda; the test body goes on
            // after the modal call.
            ASSERT_EQ(errors.size(), 1u);
            // The engine's text of a duplicate key.
            EXPECT_NE(errors[0].find(conn->isServer() ? "unique constraint" : "UNIQUE"), std::string::npos)
                << errors[0];
            EXPECT_TRUE(d->Visible());
            // The refused save must leave no transaction open, while the dataset stays in Insert
            // with the typed values so that the user can correct them.
            EXPECT_FALSE(database->InTransaction());
            EXPECT_EQ(q->State(), db::DataSetState::Insert);
            EXPECT_EQ(q->FieldByName("CEP").AsString(), "74003-010");
            clica(d->B_Sair);
        },
        "F_CepCadastroDetalhe");
    // Queued before the dialog opens, because B_Sair inside the handler is what brings up the
    // question.
    desk->AnswerMessage(ui::mrNo); // do not save the changes
    f->B_Novo->Click();
    EXPECT_EQ(codigos(), 3);
    EXPECT_EQ(noBanco("codigo_cidade", "74003-010").toInt(), 6) << "the existing row untouched";
    EXPECT_FALSE(q->UpdatesPending());
    // Declining to save drops the pending row from the list as well as from the update cache.
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(CepCadastro, ATextWithANulIsRefusedAndTheFormKeepsIt)
{
    // The length is given because the constructor would otherwise stop at the NUL and yield "RUA":
    // 3 letters, the NUL and 4 letters make 8.
    const std::string logradouro("RUA\0NOVA", 8);
    desk->OnModal(
        [&](ui::Form&) {
            auto* d = F_CepCadastroDetalhe;
            digita(d->DBEdit1, "68555000");
            digita(d->DBEdit2, logradouro);
            digita(d->DBEdit3, "2");
            clica(d->B_Grava);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(db::kCaractereNulo), std::string::npos) << errors[0];
            EXPECT_TRUE(d->Visible());
            EXPECT_EQ(q->State(), db::DataSetState::Insert);
            // The full eight bytes are still in the field; neither the widget nor the dataset cut
            // the text at the NUL.
            EXPECT_EQ(q->FieldByName("LOGRADOURO").AsString(), logradouro);
            EXPECT_EQ(q->FieldByName("CEP").AsString(), "68555-000");
            clica(d->B_Sair);
        },
        "F_CepCadastroDetalhe");
    desk->AnswerMessage(ui::mrNo); // do not save the changes
    f->B_Novo->Click();
    EXPECT_EQ(codigos(), 3);
    EXPECT_TRUE(noBanco("cep", "68555-000").isNull());
    // A look-up key holding one is refused the same way.
    try {
        // Nine characters of an existing code plus a NUL make 10 bytes. A key cut at the NUL would
        // match the seeded row 68501-660 and return its street, so only a refusal passes.
        BuscaCampo("VORDA_FIN.CEP", "LOGRADOURO", "CEP", "", rtl::Variant(std::string("68501-660\0", 10)));
        ADD_FAILURE() << "the look-up ran";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), db::kCaractereNulo);
    }
}

TEST_F(CepCadastro, AnUnknownCityIdIsSavedWithAnEmptyName)
{
    desk->OnModal(
        [&](ui::Form&) {
            auto* d = F_CepCadastroDetalhe;
            digita(d->DBEdit1, "01001000");
            digita(d->DBEdit3, "999");
            d->DBEdit1->SetFocus(); // leaving the city id looks its name up
            EXPECT_EQ(q->FieldByName("CIDADE").AsString(), "");
            // A valid city comes in between so that the name is filled once; the second 999 then
            // has to clear it instead of finding it empty already.
            digita(d->DBEdit3, "6");
            d->DBEdit2->SetFocus();
            EXPECT_EQ(d->DBText1->Caption(), "GOIÂNIA");
            digita(d->DBEdit3, "999");
            // The city edit still has the focus here, so the save itself must take over the
            // pending 999.
            clica(d->B_Grava);
        },
        "F_CepCadastroDetalhe");
    f->B_Novo->Click();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(noBanco("codigo_cidade", "01001-000").toInt(), 999);
    EXPECT_EQ(q->FieldByName("CIDADE").AsString(), "");
}

TEST_F(CepCadastro, DeleteAsksFirst)
{
    ASSERT_TRUE(q->Locate("CEP", {rtl::Variant("74003-010")}));
    // The first round answers no and must leave the table alone; only the second deletes. The same
    // row stays current in between, so no new Locate is needed.
    desk->AnswerMessage(ui::mrNo);
    f->B_Exclui->Click();
    EXPECT_EQ(codigos(), 3);
    desk->AnswerMessage(ui::mrYes);
    f->B_Exclui->Click();
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>(2, "Deseja excluir registro?"));
    EXPECT_EQ(codigos(), 2);
    EXPECT_TRUE(noBanco("cep", "74003-010").isNull());
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(CepCadastro, FilterAndTitleClickThroughTheList)
{
    desk->OnModal(
        [](ui::Form& form) {
            auto& d = dynamic_cast<TF_FiltroGlobal&>(form);
            d.ListFieldWhere->SetItemIndex(d.ListFieldWhere->IndexOf("CIDADE"));
            d.MemoWhere->SetText(" \"UF\" = 'PA'");
            // The lines after the dispatched click still run although the filter is refused, so
            // the dialog can be seen to stay open and is then closed by hand.
            ui::Dispatch(d.B_OK, [&d] { d.B_OK->Click(); });
            EXPECT_TRUE(d.Visible()) << "the dialog stays open";
            d.B_Cancela->Click();
        },
        "F_FiltroGlobal");
    f->B_Filtro->Click();
    // "UF" is no column of the list: the filter refuses it and the list stays as it was.
    ASSERT_EQ(desk->messageTexts().size(), 1u);
    // rfind with position 0 tests for a prefix only; the rest of the message may differ between
    // engines.
    EXPECT_EQ(desk->messageTexts()[0].rfind("Erro no filtro!", 0), 0u);
    EXPECT_EQ(q->RecordCount(), 3);
    desk->clear();

    desk->OnModal(
        [](ui::Form& form) {
            auto& d = dynamic_cast<TF_FiltroGlobal&>(form);
            d.ListFieldWhere->SetItemIndex(d.ListFieldWhere->IndexOf("CIDADE"));
            // M% keeps MARABÁ and G% keeps GOIÂNIA, so REDENÇÃO drops out and two of the three
            // codes remain.
            d.MemoWhere->SetText(" \"CIDADE\" like 'M%' OR \"CIDADE\" like 'G%'");
            d.B_OK->Click();
        },
        "F_FiltroGlobal");
    f->B_Filtro->Click();
    EXPECT_EQ(linhas(), (std::vector<std::string>{"68501-660", "74003-010"}));
    EXPECT_EQ(q->FieldByName("CEP").EditMask(), "00000\\-000;1;_") << "after every open";

    QHeaderView* h = f->DBGrid1->horizontalHeader();
    // The click lands 5 pixels inside section 2, the city title. The first click sorts ascending
    // and the second one reverses the order, both on the filtered rows.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    EXPECT_EQ(linhas("CIDADE"), (std::vector<std::string>{"GOIÂNIA", "MARABÁ"}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    EXPECT_EQ(linhas("CIDADE"), (std::vector<std::string>{"MARABÁ", "GOIÂNIA"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(CepCadastro, PrintPreviewsThePostalCodeReport)
{
    std::string classe;
    int paginas = 0;
    // No form name is given here; the cast to a reference throws if the window is not the report
    // preview.
    desk->OnModal([&](ui::Form& w) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(w);
        // Class name and page count are copied out while the preview is open, because the report
        // is expected to be gone once B_Print's click returns.
        classe = preview.report().ClassName();
        EXPECT_EQ(preview.report().Owner(), f);
        paginas = preview.report().PageCount();
        preview.B_Close->Click();
    });
    f->B_Print->Click();
    EXPECT_EQ(classe, "TF_Relatorio_Cep");
    EXPECT_EQ(paginas, 1);
    // The report was owned by the list form, so one that had not been freed would still be among
    // the form's components.
    for (int i = 0; i < f->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TF_Relatorio_Cep*>(f->Components(i)), nullptr) << "freed after its preview";
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
}

TEST_F(CepCadastro, TheReportListsEveryCodeOfTheListWithItsCity)
{
    const pdftest::TempDir dir("relatorio-cep");
    const std::string pdf = dir.file("cep.pdf");
    // Built directly on the form and its query, without the preview, so the PDF holds just what
    // the dataset lists.
    TF_Relatorio_Cep relatorio(f, q);
    relatorio.ExportToPdf(pdf);
    const std::string texto = pdftest::Text(pdf);
    EXPECT_EQ(pdftest::Pages(pdf), 1);
    for (const char* esperado : {"Cep", "Cidade", "68550-000", "REDENÇÃO", "68501-660", "MARABÁ", "74003-010",
                                 "GOIÂNIA", "VORDA - Sistemas Corporativos", "Emissão:", "Página:"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    // One line per code, its city beside it.
    const std::pair<const char*, const char*> linhas[] = {
        {"68550-000", "REDENÇÃO"}, {"68501-660", "MARABÁ"}, {"74003-010", "GOIÂNIA"}};
    for (const auto& [cep, cidade] : linhas) {
        const size_t at = texto.find(cep);
        ASSERT_NE(at, std::string::npos) << cep;
        // Cuts the text from the code to the end of its line and looks for the city there. On a
        // last line without a line break the count is huge, and substr stops at the end of the
        // text.
        EXPECT_NE(texto.substr(at, texto.find('\n', at) - at).find(cidade), std::string::npos) << cep;
    }
    EXPECT_EQ(texto.find("RODOVIA"), std::string::npos) << "the street is not printed";
}
