// The print form (button guard, Enter as Tab, preview, spreadsheet and PDF exports, the
// export dialog) and the consultation base's title-click ordering.
#include "framework/C_Consult_Form5.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "last_message.h"

#include "db_fixture.h"
#include "hostdb.h"
#include "pdf_tools.h"

#include "report/printers.h"
#include "ui/dbgrid.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

using namespace uitest;

namespace {

// The cells of a worksheet part: reference -> {type attribute, style attribute, value or text}.
struct Cell {
    // An empty type means the cell has no t attribute, which in a worksheet stands for a number.
    // Texts carry one.
    std::string type, style, value;
};
// A cell missing from the sheet has no entry in the map, so count gives 0 for it and at throws.
// The null checks below rest on this.
std::map<std::string, Cell> cells(const std::string& xml)
{
    std::map<std::string, Cell> r;
    // The attribute group is lazy so that it stops before "/>". For <c r="B3" s="1"/> it takes
    // s="1" and the body stays empty; a greedy group would swallow the slash and take the text up
    // to the next closing tag as this cell's body. The patterns are static, so they are compiled
    // once.
    static const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"([^>]*?)(/>|>(.*?)</c>))re");
    static const std::regex type(R"re(t="([^"]*)")re"), style(R"re(s="([^"]*)")re"),
        value(R"re(<v>(.*?)</v>|<t[^>]*>(.*?)</t>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
        Cell c;
        // Group 4 takes no part in the match of a self-closing cell and then converts to an empty
        // string.
        const std::string attrs = (*it)[2], body = (*it)[4];
        std::smatch m;
        if (std::regex_search(attrs, m, type)) c.type = m[1];
        if (std::regex_search(attrs, m, style)) c.style = m[1];
        // Two alternatives, one group each: <v>1234.5</v> fills group 1, and <t>CPF</t> fills
        // group 2. The text is kept as written, with XML entities not decoded.
        if (std::regex_search(body, m, value)) c.value = m[1].matched ? m[1].str() : m[2].str();
        r[(*it)[1]] = c;
    }
    return r;
}

// Column widths of a worksheet part: column number (from 1) -> width.
std::map<int, double> widths(const std::string& xml)
{
    // An element spanning several columns is entered under its first number alone: min 2 with max
    // 4 gives key 2 and nothing for 3 or 4. The pattern also needs min, max and width in that
    // order.
    std::map<int, double> r;
    static const std::regex col(R"re(<col min="([0-9]+)" max="[0-9]+" width="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), col); it != std::sregex_iterator(); ++it)
        r[std::stoi((*it)[1])] = std::stod((*it)[2]);
    return r;
}

// A small print form to drive the base class with: two edits and a memo for focus and Enter, and
// counters that show which handlers really ran.
class TF_TesteImpressao : public TF_Print_Form5 {
public:
    explicit TF_TesteImpressao(ui::Component* owner) : TF_Print_Form5(owner)
    {
        SetName("F_TesteImpressao");
        SetClientSize(400, 200);
        Edit1 = new ui::Edit(this, this, "Edit1");
        Edit1->SetBounds(10, 50, 100, 22);
        Edit2 = new ui::Edit(this, this, "Edit2");
        Edit2->SetBounds(10, 80, 100, 22);
        Memo1 = new ui::Memo(this, this, "Memo1");
        Memo1->SetBounds(10, 110, 100, 40);
        // Counts before it may throw, so a refused exit is counted too. The text "ruim" plays the
        // invalid entry.
        Edit1->OnExit = [this](ui::Component*) {
            ++saidas;
            if (Edit1->Text() == "ruim") throw rtl::Exception("valor inválido");
        };
        // Takes the place of the handler on the button and calls the base one last. The count goes
        // up before acao runs, so a click whose acao throws still counts, but the base handler is
        // then skipped.
        B_Visualiza->OnClick = [this](ui::Component* s) {
            ++visualizacoes;
            if (acao) acao();
            TF_Print_Form5::B_VisualizaClick(s);
        };
        // Counts and nothing else; the base handler is not called, so a click here prints nothing.
        B_Imprime->OnClick = [this](ui::Component*) { ++impressoes; };
    }
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::Memo* Memo1;
    int visualizacoes = 0, impressoes = 0, saidas = 0;
    // What a test wants done during a preview click; empty means nothing extra.
    std::function<void()> acao;
};

class PrintForm : public UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use its connection.
        UiDbTest::SetUp();
        hostdb::install(*conn);
        dir = std::make_unique<pdftest::TempDir>("print-form");
        // Three rows chosen for the exports: one full, with leading zeros in the cpf; one null in
        // all but the cpf; and one with a negative value, a zero and a date with a time. With the
        // titles in sheet row 1 they land in rows 2, 3 and 4.
        conn->execScript(
            "CREATE TABLE vorda_pec.teste_exporta (cpf VARCHAR2(14), \"Nome\" VARCHAR2(40), valor NUMBER(10,2), "
            "qtd INTEGER, data DATE, \"Descrição Longa\" VARCHAR2(40));"
            "INSERT INTO vorda_pec.teste_exporta VALUES ('01234567890', 'ANA MARIA DA', 1234.5, 7, "
            "'2024-03-05', 'doze letras!');"
            "INSERT INTO vorda_pec.teste_exporta VALUES ('00012', NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO vorda_pec.teste_exporta VALUES ('68552-210', 'JOSÉ', -2, 0, '2024-03-05 10:30:00', 'x');");
        // The fixed order ties each inserted row to its sheet row, which the cell references in
        // the tests depend on.
        q = query("select cpf, \"Nome\", valor, qtd, data, \"Descrição Longa\" from vorda_pec.teste_exporta "
                  "order by rowid");
        q->Open();
        f = ui::CreateForm<TF_TesteImpressao>(&ui::App());
    }
    void TearDown() override
    {
        // The form goes before the temporary folder and before the base class takes down what it
        // set up.
        ui::FreeAndNil(f);
        dir.reset();
        UiDbTest::TearDown();
    }

    std::string file(const std::string& name) const { return dir->file(name); }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A file that is missing reads as an empty string, so comparing with "anterior" also tells a
    // deleted file from an untouched one.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // A one-band report over the test table.
    std::unique_ptr<report::Report> relatorio()
    {
        auto r = std::make_unique<report::Report>(nullptr, "ppRelatorio");
        // The report and the spreadsheet exports share this one query, already open from SetUp.
        r->DataSet = q;
        r->ReportTitle = "Exportação";
        report::Band& d = r->AddBand(report::BandType::Detail, "Detalhe");
        auto& t = d.Add<report::DBText>("Cpf");
        t.DataField = "CPF";
        t.Width = 200;
        return r;
    }

    TF_TesteImpressao* f = nullptr;
    db::Query* q = nullptr;
    std::unique_ptr<pdftest::TempDir> dir;
};

// ---------------------------------------------------------------- form and guard

TEST_F(PrintForm, ButtonsAndForm)
{
    EXPECT_EQ(f->Caption(), "Relatorio");
    EXPECT_TRUE(f->KeyPreview);
    struct B {
        ui::SpeedButton* b;
        const char* caption;
        const char* hint;
        bool visible;
    };
    // Export and e-mail start hidden on the base form; the other three buttons are visible.
    for (const B& b :
         {B{f->B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", true},
          B{f->B_Imprime, "&Imprime", "Imprimir o relatório", true}, B{f->B_Exportar, "E&xportar", "Exportar", false},
          B{f->B_Envia, "&Envia", "Enviar E-mail", false}, B{f->B_Sair, "&Sair", "Fechar a janela", true}}) {
        EXPECT_EQ(b.b->Caption(), b.caption);
        EXPECT_EQ(b.b->Hint(), b.hint);
        EXPECT_EQ(b.b->Visible(), b.visible) << b.caption;
    }
    EXPECT_TRUE(f->PrintDialog1->PageNumbers);
}

TEST_F(PrintForm, ASecondClickWhileTheFirstRunsIsIgnored)
{
    ShowActive(f);
    auto r = relatorio();
    // The preview is opened from inside the button's own handler, so the handler is still running
    // while the form is modal. That is the state in which the second clicks arrive.
    f->acao = [&] { f->Preview(f->B_Visualiza, *r); };
    desk->OnModal([&](ui::Form& p) {
        EXPECT_TRUE(f->BotaoEmExecucao());
        // The person clicks again while the preview is up.
        QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
        QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
        p.Close();
    });
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(f->visualizacoes, 1);
    EXPECT_EQ(f->impressoes, 0);
    EXPECT_FALSE(f->BotaoEmExecucao());
    // The preview form has been freed and its global cleared by the time the click returns.
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Once done, the buttons work again.
    f->acao = nullptr;
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(f->visualizacoes, 2);
    EXPECT_EQ(f->impressoes, 1);
}

TEST_F(PrintForm, PendingEditsAreCheckedBeforeTheReportRuns)
{
    ShowActive(f);
    f->Edit1->SetFocus();
    f->Edit1->SetText("ruim");
    // The click runs the focused edit's exit handler before the button's own. Its exception goes
    // to the error list, the report handler is not reached and the guard ends up cleared.
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(f->visualizacoes, 0);
    EXPECT_EQ(errors, std::vector<std::string>{"valor inválido"});
    EXPECT_FALSE(f->BotaoEmExecucao());
    f->Edit1->SetText("bom");
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(f->visualizacoes, 1);
    // Two exits: the refused one with "ruim" and the accepted one with "bom".
    EXPECT_EQ(f->saidas, 2);

    // A failing handler clears the guard too.
    f->acao = [] { throw rtl::Exception("falhou"); };
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_FALSE(f->BotaoEmExecucao());
    f->acao = nullptr;
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(f->visualizacoes, 3);
}

TEST_F(PrintForm, EnterMovesToTheNextControlButAMemoKeepsIt)
{
    ShowActive(f);
    f->Edit1->SetFocus();
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->Edit2);
    f->Memo1->SetFocus();
    QTest::keyClicks(f->Memo1, "a");
    // In a memo Enter has to stay a line break, stored as CR LF, so "a", Enter, "b" reads "a\r\nb"
    // and the focus does not move.
    QTest::keyClick(f->Memo1, Qt::Key_Return);
    QTest::keyClicks(f->Memo1, "b");
    EXPECT_EQ(f->ActiveControl(), f->Memo1);
    EXPECT_EQ(f->Memo1->Text(), "a\r\nb");
}

TEST_F(PrintForm, PreviewFormIsReleasedAlsoWhenThePreviewFails)
{
    auto r = relatorio();
    // Fails as generation starts, with the preview form already created, which is the path where
    // it could be left behind.
    r->BeforePrint = [](report::Report&, bool&) { throw rtl::Exception("sem dados"); };
    desk->OnModal([](ui::Form& p) { p.Close(); }, "F_Preview");
    f->Preview(f->B_Visualiza, *r);
    EXPECT_EQ(errors, std::vector<std::string>{"sem dados"});
    EXPECT_EQ(F_Preview, nullptr);
    // Pending events run first, so that a deletion put off to the event loop has happened before
    // the component is looked up by name.
    ProcessEvents();
    EXPECT_EQ(ui::App().FindComponent("F_Preview"), nullptr);
}

// ---------------------------------------------------------------- spreadsheets

TEST_F(PrintForm, AutomationExportKeepsTypesLeadingZerosAndEmptyNulls)
{
    const std::string path = file("automacao.xlsx");
    // A column count of 0 exports all the fields, as the F column below shows.
    f->exportar_excel(*q, path, 0);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Relatório exportado com sucesso"});
    const std::string sheet = ziptest::Member(path, "xl/worksheets/sheet1.xml");
    // Fatal, because at would throw on the empty map and hide the real cause.
    ASSERT_FALSE(sheet.empty());
    const auto c = cells(sheet);
    // Titles: the fields' display names.
    EXPECT_EQ(c.at("A1").value, "CPF");
    EXPECT_EQ(c.at("B1").value, "Nome");
    EXPECT_EQ(c.at("F1").value, "Descrição Longa");
    // Texts stay texts: leading zeros and postal codes unchanged.
    EXPECT_EQ(c.at("A2").value, "01234567890");
    // The type attribute is what marks the cell as text. Stored as a number, 01234567890 would
    // lose its leading zero.
    EXPECT_NE(c.at("A2").type, "");
    EXPECT_EQ(c.at("A3").value, "00012");
    EXPECT_NE(c.at("A3").type, "");
    EXPECT_EQ(c.at("A4").value, "68552-210");
    // Numbers and dates as numbers; dates with a date style.
    EXPECT_EQ(c.at("C2").type, "");
    EXPECT_DOUBLE_EQ(std::stod(c.at("C2").value), 1234.5);
    EXPECT_DOUBLE_EQ(std::stod(c.at("D2").value), 7);
    // A sheet holds a date as a day count with the time as a fraction: 2024-03-05 is 45356, and
    // 10:30 adds 0.4375. The style is what makes a reader show it as a date.
    EXPECT_DOUBLE_EQ(std::stod(c.at("E2").value), rtl::EncodeDate(2024, 3, 5));
    EXPECT_NE(c.at("E2").style, "");
    EXPECT_DOUBLE_EQ(std::stod(c.at("E4").value), rtl::EncodeDateTime(2024, 3, 5, 10, 30));
    EXPECT_DOUBLE_EQ(std::stod(c.at("C4").value), -2);
    // Nulls are empty cells, not zeros.
    for (const char* ref : {"B3", "C3", "D3", "E3", "F3"}) EXPECT_EQ(c.count(ref), 0u) << ref;
    // Widths: "Nome" (4) with a 12-character value ends 22; "Descrição Longa" (15) makes 18 and a
    // 12-character value leaves it so.
    const auto w = widths(sheet);
    // The title gives its length plus 3, and a value longer than the title gives its length plus
    // 10. "ANA MARIA DA" has 12 characters, so 12 + 10 = 22; "Descrição Longa" has 15, so 15 + 3 =
    // 18, and the shorter value does not change it. The tolerance of 1 allows for rounding in the
    // file.
    EXPECT_NEAR(w.at(2), 22, 1);
    EXPECT_NEAR(w.at(6), 18, 1);
    EXPECT_NEAR(w.at(1), 21, 1) << "11 characters + 10";
    EXPECT_EQ(w.count(4), 0u) << "a column nothing widened keeps the default width";

    // Only the first columns when asked.
    const std::string duas = file("duas.xlsx");
    // With 2 the cut falls after column B, so B1 is there and C1 is not.
    f->exportar_excel(*q, duas, 2);
    const auto c2 = cells(ziptest::Member(duas, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(c2.count("B1"), 1u);
    EXPECT_EQ(c2.count("C1"), 0u);
}

TEST_F(PrintForm, ExportsAskBeforeReplacingAFile)
{
    auto r = relatorio();
    // The same question is expected from the three exports: 0 is the automation one, 1 the
    // component one and 2 the PDF.
    for (int tipo = 0; tipo < 3; ++tipo) {
        // The name has no extension, and the result is read back from this very path, so the
        // exports must write to the path as given.
        const std::string path = file("existente" + std::to_string(tipo));
        write(path, "anterior");
        auto exporta = [&] {
            if (tipo == 0) f->exportar_excel(*q, path, 0);
            else if (tipo == 1) f->exportar_excel2(*q, path);
            else f->exportar_pdf(*r, path);
        };
        // Drops the messages and answers of the round before, so the count of one message below
        // belongs to this call.
        desk->clear();
        desk->AnswerMessage(ui::mrNo);
        exporta();
        EXPECT_EQ(read(path), "anterior") << tipo;
        ASSERT_EQ(desk->messageTexts().size(), 1u);
        EXPECT_EQ(desk->messageTexts()[0],
                  "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
        EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Warning);

        desk->clear();
        desk->AnswerMessage(ui::mrYes);
        // This answer is for the offer to open the sheet, which the component export makes. The
        // other two may leave it unused, so the last check demands that all answers were taken for
        // type 1 alone.
        desk->AnswerMessage(ui::mrNo); // the spreadsheet is not opened
        exporta();
        EXPECT_NE(read(path), "anterior") << tipo;
        EXPECT_TRUE(desk->allAnswersUsed() || tipo != 1);
    }
}

TEST_F(PrintForm, ComponentExportWritesTheReportSheetAndOffersToOpenIt)
{
    const std::string path = file("componente.xlsx");
    desk->AnswerMessage(ui::mrYes);
    f->exportar_excel2(*q, path);
    const auto& pergunta = LAST_MESSAGE(*desk);
    EXPECT_EQ(pergunta.text, "Exportação concluída! \r\nDeseja visualizar a planilha?");
    EXPECT_EQ(pergunta.caption, ".:: Processo Concluído ::.");
    // The opener is given the absolute path, which does not depend on the current folder.
    EXPECT_EQ(desk->opened(), std::vector<std::string>{std::filesystem::absolute(path).string()});

    const std::string book = ziptest::Member(path, "xl/workbook.xml");
    EXPECT_NE(book.find("name=\"Relatório\""), std::string::npos) << book;
    EXPECT_NE(book.find("name=\"Sheet2\""), std::string::npos) << book;
    // The report sheet comes first in the workbook, and its cells are read from sheet1.xml below.
    EXPECT_LT(book.find("Relatório"), book.find("Sheet2"));
    const auto c = cells(ziptest::Member(path, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(c.at("A1").value, "CPF");
    EXPECT_EQ(c.at("A2").value, "01234567890");
    EXPECT_DOUBLE_EQ(std::stod(c.at("C2").value), 1234.5);
    EXPECT_DOUBLE_EQ(std::stod(c.at("E2").value), rtl::EncodeDate(2024, 3, 5));
    EXPECT_NE(c.at("E2").style, "");
    // A null date or number is an empty cell, not the zero date.
    EXPECT_EQ(c.count("C3"), 0u);
    EXPECT_EQ(c.count("E3"), 0u);
    EXPECT_EQ(c.count("B3"), 0u);

    // Saying no leaves it closed.
    desk->clear();
    desk->AnswerMessage(ui::mrNo);
    // A new file name, so the question about replacing a file does not come up and take the queued
    // answer.
    f->exportar_excel2(*q, file("outra.xlsx"));
    EXPECT_TRUE(desk->opened().empty());
}

TEST_F(PrintForm, ComponentExportSizesEachColumnToItsFormat)
{
    const std::string path = file("larguras.xlsx");
    desk->AnswerMessage(ui::mrNo);
    f->exportar_excel2(*q, path);
    const auto w = widths(ziptest::Member(path, "xl/worksheets/sheet1.xml"));
    // The widest cell of each column, with a little margin: a date and time is written
    // "dd/mm/yyyy hh:mm:ss", which the default width of about 8 would show as "####".
    struct Coluna {
        int coluna;
        double largura; // characters of the widest cell
        const char* oque;
    } colunas[] = {{1, 11, "CPF 01234567890"},    {2, 12, "Nome"},           {3, 6, "valor 1234.5"}, {4, 3, "QTD"},
                   {5, 19, "DATA with its time"}, {6, 15, "Descrição Longa"}};
    for (const Coluna& c : colunas) {
        SCOPED_TRACE(c.oque);
        // Fatal, because the lines below would throw on a column without a width.
        ASSERT_EQ(w.count(c.coluna), 1u);
        // The margin must lie between 1 and 3 characters, so the date column with its 19 has to
        // come out between 20 and 22.
        EXPECT_GE(w.at(c.coluna), c.largura + 1);
        EXPECT_LE(w.at(c.coluna), c.largura + 3);
    }
    EXPECT_EQ(w.size(), 6u);
    // The second, empty worksheet keeps the default widths.
    EXPECT_TRUE(widths(ziptest::Member(path, "xl/worksheets/sheet2.xml")).empty());
}

TEST_F(PrintForm, AFailedExportSaysWhyAndLeavesNoFile)
{
    // The folder is never created, so the file cannot be opened for writing.
    const std::string path = file("sem-pasta") + "/x.xlsx";
    f->exportar_excel2(*q, path);
    // The system's own text, as an information with OK, and the cause on the line after it.
    ASSERT_EQ(desk->messageTexts().size(), 1u);
    const std::string aviso =
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.";
    // A search from the end limited to position 0 finds the text at the very start or not at all,
    // so this asks for the message to begin with the notice and a line break.
    EXPECT_EQ(desk->messageTexts()[0].rfind(aviso + "\r\n", 0), 0u) << desk->messageTexts()[0];
    // The 2 is the CR LF after the notice; anything beyond it is the cause.
    EXPECT_GT(desk->messageTexts()[0].size(), aviso.size() + 2) << "the cause is missing";
    EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Information);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir->path()));

    // The automation export's errors reach the error handler; no half file is left.
    EXPECT_THROW(f->exportar_excel(*q, path, 0), std::exception);
    // Here the folder is fine but 40 columns are asked of a query with six. The failure must leave
    // nothing behind either, as the next line checks.
    EXPECT_THROW(f->exportar_excel(*q, file("demais.xlsx"), 40), std::exception);
    EXPECT_TRUE(std::filesystem::is_empty(dir->path()));
}

TEST_F(PrintForm, OpenerWarnsWhenNoProgramCanOpenTheFile)
{
    // The path names a file that was never written, so opening it fails and the warning is the
    // expected outcome.
    f->AbrePlanilha(file("nao-existe.xlsx"));
    const auto& m = LAST_MESSAGE(*desk);
    EXPECT_EQ(m.caption, ".:: Advertência ::.");
    EXPECT_EQ(m.text, "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                      "softwares estão instalado!");
    EXPECT_EQ(m.type, ui::MsgDlgType::Warning);
}

// ---------------------------------------------------------------- PDF

TEST_F(PrintForm, PdfExportLeavesTheReportOnItsOwnDevice)
{
    report::RecordingPrinters printers({"Laser"});
    auto r = relatorio();
    // Switched on so the test can see the setting survive. The success message is the one
    // expected, and no answer for a print dialog is queued.
    r->ShowPrintDialog = true;
    const std::string path = file("relatorio.pdf");
    f->exportar_pdf(*r, path);
    EXPECT_EQ(desk->messageTexts(), std::vector<std::string>{"Relatório exportado com sucesso"});
    const std::string t = pdftest::Text(path);
    EXPECT_NE(t.find("01234567890"), std::string::npos);
    EXPECT_NE(t.find("68552-210"), std::string::npos);
    // The export works on the caller's own report, so device, file name and dialog setting must be
    // back as they were. Left on the file device, the next print would write over the PDF instead
    // of reaching the printer.
    EXPECT_EQ(r->DeviceType, report::Device::Printer);
    EXPECT_TRUE(r->TextFileName.empty());
    EXPECT_TRUE(r->ShowPrintDialog);

    // A later print goes to the printer; the file stays as written.
    const auto before = std::filesystem::last_write_time(path);
    const std::string content = read(path);
    // The dialog setting is still on, so this print asks and takes "Laser". One job is recorded
    // and the file is not touched.
    desk->AnswerPrint(true, "Laser");
    r->Print();
    EXPECT_EQ(printers.Jobs().size(), 1u);
    EXPECT_EQ(read(path), content);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

// ---------------------------------------------------------------- the export dialog

TEST_F(PrintForm, ExportDialogWritesTheChosenFormat)
{
    auto r = relatorio();
    const std::string base = file("rel");
    struct Case {
        const char* formato;
        std::string expected;
    };
    // The same path without an extension is typed for both formats: the PDF gets ".pdf" added,
    // while the spreadsheet is written under the name as typed.
    for (const Case& c : {Case{"PDF", base + ".pdf"}, Case{"Excel", base}}) {
        desk->clear();
        // Filled in while the dialog is up and checked after it has closed.
        bool auxiliar = false;
        std::string selecionado;
        desk->OnModal(
            [&](ui::Form& w) {
                auto& d = dynamic_cast<TF_RelatorioExportar&>(w);
                EXPECT_EQ(d.Caption(), "Exportar");
                EXPECT_EQ(d.B_Localiza->Caption(), "&Salvar");
                EXPECT_FALSE(d.b_detalhe->Visible());
                EXPECT_FALSE(d.b_imprime->Visible());
                // Read before the format is changed below, so it holds the entry the dialog starts
                // with.
                selecionado = d.cxComboFormaExportar->Text();
                // While the dialog is open a print form exists behind F_Print_Form5 without being
                // shown. It has to be gone again once the dialog closes.
                auxiliar = F_Print_Form5 && !F_Print_Form5->Visible();
                d.cxComboFormaExportar->SetItemIndex(d.cxComboFormaExportar->findText(c.formato));
                d.caminho->SetText(base);
                d.B_Localiza->Click();
                d.Close();
            },
            "F_RelatorioExportar");
        desk->AnswerMessage(ui::mrNo); // spreadsheet: not opened
        f->exportar_relatorio(q, r.get(), 0);
        // Lets releases put off to the event loop finish before the global is checked.
        ProcessEvents();
        EXPECT_EQ(selecionado, "Excel");
        EXPECT_TRUE(auxiliar);
        EXPECT_EQ(F_Print_Form5, nullptr) << "released with the dialog";
        EXPECT_TRUE(std::filesystem::exists(c.expected)) << c.formato;
        std::filesystem::remove(c.expected);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PrintForm, ExportDialogAsksForAPathAndTakesOneFromTheSaveDialog)
{
    const std::string chosen = file("escolhido.xlsx");
    // Queued ahead for the save dialog, which opens inside the click on b_arquivo further down.
    desk->AnswerFile(chosen);
    std::string depois;
    ui::Control* foco = nullptr;
    desk->OnModal(
        [&](ui::Form& w) {
            auto& d = dynamic_cast<TF_RelatorioExportar&>(w);
            // With no path typed, the click gives the message checked below and puts the focus on
            // the path field, ready for typing.
            d.B_Localiza->Click();
            // Kept only to compare with null afterwards. The control belongs to a dialog that is
            // gone by then, so the pointer must not be followed.
            foco = d.ActiveControl() == d.caminho ? d.caminho : nullptr;
            EXPECT_EQ(d.SaveDialog1->DefaultExt, "xlsx");
            d.b_arquivo->Click();
            depois = d.caminho->Text();
            d.Close();
        },
        "F_RelatorioExportar");
    // No report is needed here: the one save click is turned down for want of a path, so no export
    // starts.
    f->exportar_relatorio(q, nullptr, 0);
    EXPECT_EQ(desk->messageTexts(),
              std::vector<std::string>{"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"});
    EXPECT_NE(foco, nullptr);
    EXPECT_EQ(depois, chosen);
}

// ---------------------------------------------------------------- consultation ordering

TEST_F(PrintForm, ConsultationTitleClickAppendsTheMarkersOnceAndReplacesTheOrdering)
{
    // Created outside the fixture, so it is freed by hand at the end, and the data source and grid
    // created with it as owner go along.
    auto* c = ui::CreateForm<TF_Consult_Form5>(&ui::App());
    EXPECT_EQ(c->B_Localiza->Caption(), "&Localizar");
    EXPECT_EQ(c->b_detalhe->Hint(), "Exibir detalhes do item selecionado");
    EXPECT_EQ(c->b_imprime->Hint(), "Imprimir os dados da consulta");
    EXPECT_FALSE(c->b_grafico->Visible());
    db::Query* consulta = query("select cpf, \"Nome\" from vorda_pec.teste_exporta");
    auto* ds = new ui::DataSource(c, "DS", consulta);
    auto* g = new ui::DBGrid(c, c, "DBGrid1");
    g->SetDataSource(ds);
    g->AddColumn("CPF");
    g->AddColumn("Nome");
    consulta->Open();
    // The first click on a title appends the two marker comments and the ordering, then opens the
    // query again with the new text.
    c->CliqueTitulo(&g->Columns(1));
    auto linhas = [&] {
        std::vector<std::string> r;
        for (size_t i = 0; i < consulta->SQL().Count(); ++i) r.push_back(consulta->SQL()[i]);
        return r;
    };
    EXPECT_EQ(linhas(),
              (std::vector<std::string>{"select cpf, \"Nome\" from vorda_pec.teste_exporta", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
    EXPECT_TRUE(consulta->Active());
    // The second click finds the markers in place and swaps the line after the ORDER BY one. The
    // text stays at four lines instead of growing with each click.
    c->CliqueTitulo(&g->Columns(0));
    EXPECT_EQ(linhas(),
              (std::vector<std::string>{"select cpf, \"Nome\" from vorda_pec.teste_exporta", "/* Clausula WHERE */",
                                        "/* Clausula ORDER BY */", "ORDER BY \"CPF\""}));
    // The reopened query stands on its first row. By text, "00012" sorts before "01234567890"
    // because its second character, 0, is lower than 1.
    EXPECT_EQ(consulta->FieldByName("CPF").AsString(), "00012");
    c->Free();
}

} // namespace
