/*
 * Runs the preview, print and export actions of a report form. The constructor builds the toolbar
 * and wires its events; when the form is created, the click handlers of B_Visualiza and B_Imprime
 * are set aside and replaced by calls to guarda, which runs one at a time under the flag
 * BotaoClicado. The exports that write a file first ask podeGravar. Spreadsheets are then filled
 * row by row from a query through celula, while a PDF comes from printing the report with its
 * output settings switched for that call.
 */
#include "framework/C_Print_Form5.h"

#include "framework/C_DetailGrid5.h"
#include "framework/Planilha.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"

#include "report/progress.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/desktop.h"
#include "ui/style.h"

#include "db/query.h"

#include "rtl/errors.h"
#include "rtl/utf8.h"

#include <QFileInfo>

#include <vector>

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

constexpr const char* kSobrescrever = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
constexpr const char* kExportado = "Relatório exportado com sucesso";
constexpr const char* kErroGerar =
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.";
// Exports of many rows show their progress from the start; small ones only when slow.
report::ProgressDisplay progressoDe(const std::string& titulo, int linhas)
{
    // The total is fixed in the text here, while %1 stays in it as a placeholder. With 1500 rows
    // the text ends in "de 1500" and the last argument is 0; exactly 1000 rows still counts as
    // small and gets 500.
    return report::ProgressDisplay(titulo, "Exportando: linha %1 de " + std::to_string(linhas),
                                   linhas > 1000 ? 0 : 500);
}
// Width of a column the export has not widened (the spreadsheet's default).
constexpr double kLarguraPadrao = 8.43;

// Characters of a UTF-8 text.
double caracteres(const std::string& s) { return double(rtl::Utf8Length(s)); }

// One cell by the field's type: numbers and dates as such, everything else as its text; a null
// leaves the cell empty.
void celula(framework::Planilha& p, int aba, int linha, int coluna, db::Query& q, const db::Field& f, int row)
{
    // Nulls leave first, so the conversions below only meet real values. row counts the query's
    // rows and linha the sheet's; callers pass r and r + 1 because the titles take sheet row 0.
    if (q.RowIsNull(row, f.Index())) return;
    switch (f.DataType()) {
    case db::FieldType::Integer:
    case db::FieldType::Float:
        p.Numero(aba, linha, coluna, q.RowValue(row, f.Index()).toDouble());
        break;
    case db::FieldType::DateTime:
        p.Data(aba, linha, coluna, q.RowValue(row, f.Index()).toDateTime());
        break;
    case db::FieldType::Blob:
        // A blob has no cell form here; its cell stays empty, like a null's.
        break;
    default:
        p.Texto(aba, linha, coluna, q.RowDisplayText(row, f.Index()));
        break;
    }
}

} // namespace

TF_Print_Form5::TF_Print_Form5(ui::Component* owner) : TF_Global_Form5(owner)
{
    SetName("F_Print_Form5");
    SetCaption("Relatorio");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu);
    KeyPreview = true;

    using framework::BotaoBarra;
    B_Visualiza =
        BotaoBarra(this, ToolBar1, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", ui::Glyph::Preview);
    B_Imprime = BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", ui::Glyph::Print);
    B_Exportar = BotaoBarra(this, ToolBar1, "B_Exportar", "E&xportar", "Exportar", ui::Glyph::Export);
    // This button and B_Envia start hidden and get no handler here; a derived form that shows one
    // must also set its OnClick.
    B_Exportar->SetVisible(false);
    B_Envia = BotaoBarra(this, ToolBar1, "B_Envia", "&Envia", "Enviar E-mail", ui::Glyph::Export);
    B_Envia->SetVisible(false);
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela", ui::Glyph::Close);

    PrintDialog1 = new ui::PrintDialog(this, "PrintDialog1");
    PrintDialog1->PageNumbers = true;
    siLang_F_Print_Form5 = new ui::LangContainer(this, "siLang_F_Print_Form5");

    // The lambdas call virtual methods, so a derived form's override is reached without wiring the
    // button again.
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::Component* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { FormKeyPress(s, k); };
}

TF_Print_Form5::~TF_Print_Form5()
{
    // Cleared only when it points at this form, so destroying one instance leaves a pointer to
    // another intact.
    if (F_Print_Form5 == this) F_Print_Form5 = nullptr;
}

void TF_Print_Form5::B_VisualizaClick(ui::Component*) {}
void TF_Print_Form5::B_ImprimeClick(ui::Component*) {}
void TF_Print_Form5::FormShow(ui::Component*) {}
void TF_Print_Form5::B_SairClick(ui::Component*) { Close(); }
void TF_Print_Form5::B_ConfiguraClick(ui::Component*) { PrintDialog1->Execute(); }

void TF_Print_Form5::FormKeyPress(ui::Component*, ui::KeyChar& Key) { framework::EnterPassaAdiante(*this, Key, true); }

// The buttons' handlers, the derived form's included, run behind the guard.
void TF_Print_Form5::FormCreate(ui::Component*)
{
    ui::App().ProcessMessages();
    // Whatever OnClick holds at this moment is what gets guarded: a handler assigned later
    // replaces the guard itself. This must run once per form. A second run would store the guard
    // as its own handler, and each click would then end in EAbort at the BotaoClicado test.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](ui::Component* s) { guarda(s, EventoVisualizaFilho); };
    B_Imprime->OnClick = [this](ui::Component* s) { guarda(s, EventoImprimeFilho); };
    BotaoClicado = false;
}

void TF_Print_Form5::guarda(ui::Component* Sender, const ui::NotifyEvent& handler)
{
    // Pending edits end here, and their exit checks run, before the report does.
    SetActiveControl(nullptr);
    // Thrown before the try block on purpose: the flag belongs to the action still running, and
    // the catch below would clear it and let a third click through.
    if (BotaoClicado) throw rtl::EAbort();
    BotaoClicado = true;
    try {
        if (handler) handler(Sender);
    } catch (...) {
        // Without this reset a failed report would leave both buttons refusing every later click.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::Preview(ui::Component*, report::Report& Report)
{
    F_Preview = ui::CreateForm<TF_Preview>(&ui::App());
    // The local pointer keeps hold of the form created here, so the release below does not depend
    // on what the global holds by then.
    TF_Preview* preview = F_Preview;
    try {
        preview->Execute(Report);
    } catch (...) {
        preview->Release();
        F_Preview = nullptr;
        throw;
    }
    preview->Release();
    F_Preview = nullptr;
}

bool TF_Print_Form5::podeGravar(const std::string& caminho)
{
    // A path with no file yet needs no question. Otherwise only an explicit Yes lets the caller go
    // on; closing the question counts as a refusal.
    if (!QFileInfo::exists(QString::fromStdString(caminho))) return true;
    return ui::MessageDlg(kSobrescrever, ui::MsgDlgType::Warning, ui::mbYesNo) == ui::mrYes;
}

// Errors pass on to the caller here, while exportar_excel2 reports them itself. The titles are
// written along with the first row, so a query without rows gives a sheet without titles.
void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas)
{
    if (!podeGravar(caminho)) return;
    {
        // The inner block ends the wait cursor and the progress display before the success message
        // opens.
        ui::HourGlass espera(ui::Cursor::SQLWait);
        if (!Q_Registro.Active()) Q_Registro.Open();
        const int colunas = NumeroTotalColunas == 0 ? Q_Registro.FieldCount() : NumeroTotalColunas;
        std::vector<db::Field*> campos;
        for (int c = 0; c < colunas; ++c) campos.push_back(&Q_Registro.Fields(c));
        framework::Planilha planilha(caminho);
        const int aba = planilha.NovaAba();
        // Each width starts at the default and only grows. The same constant later marks the
        // columns that were never widened, which are then left alone.
        std::vector<double> largura(size_t(colunas), kLarguraPadrao);
        report::ProgressDisplay progresso = progressoDe(Caption(), Q_Registro.RecordCount());
        // RowAvailable decides where the rows end; the record count above feeds only the progress
        // text.
        for (int r = 0; report::RowAvailable(Q_Registro, r); ++r) {
            if (r == 0)
                for (int c = 0; c < colunas; ++c) {
                    // A title widens its column only past the column's width.
                    const std::string& titulo = campos[size_t(c)]->DisplayLabel();
                    if (largura[size_t(c)] < caracteres(titulo)) largura[size_t(c)] = caracteres(titulo) + 3;
                    planilha.Texto(aba, 0, c, titulo);
                }
            for (int c = 0; c < colunas; ++c) {
                const db::Field& f = *campos[size_t(c)];
                if (!Q_Registro.RowIsNull(r, f.Index())) {
                    const double n = caracteres(Q_Registro.RowDisplayText(r, f.Index()));
                    // The margin of 10 spares a new width for each slightly longer text. A
                    // 12-character title sets 15; a 20-character text then sets 30, one of 28
                    // changes nothing, and one of 31 sets 41.
                    if (largura[size_t(c)] < n) largura[size_t(c)] = n + 10;
                }
                celula(planilha, aba, r + 1, c, Q_Registro, f, r);
            }
            progresso.Step(r + 1);
        }
        // Widths are set after the loop because they are final only once the last row has been
        // measured.
        for (int c = 0; c < colunas; ++c)
            if (largura[size_t(c)] != kLarguraPadrao) planilha.Largura(aba, c, largura[size_t(c)]);
        planilha.Conclui();
    }
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const std::string& caminho)
{
    // Replacing a file is asked first, as the other exports do.
    if (!podeGravar(caminho)) return;
    // When something fails, the wait cursor and the progress display are gone before the handler
    // shows its message, since leaving the block destroys them.
    try {
        ui::HourGlass espera(ui::Cursor::SQLWait);
        if (!Q_Registro.Active()) Q_Registro.Open();
        framework::Planilha planilha(caminho);
        const int aba = planilha.NovaAba("Relatório");
        planilha.AjustaLarguras(aba);
        // Adds a second sheet that gets no data; aba still names the first one, where everything
        // below is written.
        planilha.NovaAba();
        const int colunas = Q_Registro.FieldCount();
        // Titles are written before the row loop, so a query without rows still gives a sheet with
        // its header line.
        for (int c = 0; c < colunas; ++c) planilha.Texto(aba, 0, c, Q_Registro.Fields(c).DisplayLabel());
        report::ProgressDisplay progresso = progressoDe(Caption(), Q_Registro.RecordCount());
        for (int r = 0; report::RowAvailable(Q_Registro, r); ++r) {
            for (int c = 0; c < colunas; ++c) celula(planilha, aba, r + 1, c, Q_Registro, Q_Registro.Fields(c), r);
            progresso.Step(r + 1);
        }
        planilha.Conclui();
    } catch (const std::exception& e) {
        // The system's message, and under it the cause, so that a missing folder or a locked
        // file can be told apart.
        ui::MessageDlg(std::string(kErroGerar) + "\r\n" + e.what(), ui::MsgDlgType::Information, ui::mbOK);
        // Leaves before the offer to open the file, which would make no sense after a failed
        // export.
        return;
    }
    if (ui::MessageDlgCaption(".:: Processo Concluído ::.", "Exportação concluída! \r\nDeseja visualizar a planilha?",
                              ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
        AbrePlanilha(caminho);
}

void TF_Print_Form5::AbrePlanilha(const std::string& arquivo)
{
    // A failure to open ends in a warning and goes no further: the spreadsheet is already written
    // by then.
    try {
        ui::OpenFile(arquivo);
    } catch (const std::exception&) {
        ui::MessageDlgCaption(
            ".:: Advertência ::.",
            "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
            "softwares estão instalado!",
            ui::MsgDlgType::Warning, ui::mbOK);
    }
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const std::string& caminho)
{
    if (!podeGravar(caminho)) return;
    // The report goes back to its own device afterwards: a later print must not rewrite this file.
    const report::Device dispositivo = ppRelatorio.DeviceType;
    const std::string arquivo = ppRelatorio.TextFileName;
    const bool dialogo = ppRelatorio.ShowPrintDialog;
    // Shared by the failing and the normal path. It captures by reference, so the saved copies and
    // the report must outlive its calls, as they do within this method.
    auto restaura = [&] {
        ppRelatorio.DeviceType = dispositivo;
        ppRelatorio.TextFileName = arquivo;
        ppRelatorio.ShowPrintDialog = dialogo;
    };
    ppRelatorio.DeviceType = report::Device::PDFFile;
    ppRelatorio.TextFileName = caminho;
    // The destination is already chosen, so the report must not ask for a printer.
    ppRelatorio.ShowPrintDialog = false;
    try {
        ppRelatorio.Print();
    } catch (...) {
        restaura();
        throw;
    }
    // Restored before the message, so the report has its own settings back while the dialog is
    // open.
    restaura();
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas)
{
    auto* dialogo = ui::CreateForm<TF_RelatorioExportar>(&ui::App());
    // The dialog gets plain pointers and the column count before it is shown; the query and the
    // report stay the caller's and must live until ShowModal returns.
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    try {
        dialogo->ShowModal();
    } catch (...) {
        dialogo->Release();
        throw;
    }
    dialogo->Release();
}
