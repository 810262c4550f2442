/*
 * Shows the accounting inconsistencies in a read-only grid and prints the same rows as a report.
 * The constructor only writes the query text and builds the grid and report around it;
 * TF_Erro::ProcessarContabilizacao opens the query and shows the form when there are rows.
 * FormCreate then supplies the company and period texts, which reach the page header just before
 * printing. The caller deletes the table's rows once the form has closed, so printing has to
 * happen while it is open.
 */
#include "module/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/C_DetailGrid5.h"

#include "rtl/datetime.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "ui/style.h"

// Set and cleared by TF_Erro::ProcessarContabilizacao. It stays null when creating the form
// throws, which is how the caller knows whether there is a form to release.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

// The form owns the query, while the data source and the report keep its raw address; replacing
// the query object later would leave both pointing at a deleted one.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    SetClientSize(760, 420);
    // The grid shows descricao, the first 250 characters, while the report prints the whole
    // descricao_erro: of a 400-character error the grid has 250 and the paper all 400.
    for (const char* line :
         {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from vorda_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"})
        Q_Inconsistencia->SQL().Add(line);

    DS_Inconsistencia = new ui::DataSource(this, "DS_Inconsistencia", Q_Inconsistencia.get());
    cxGrid1 = new ui::CxGrid(this, this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1->SetReadOnly(true);
    cxGrid1->SetDataSource(DS_Inconsistencia);
    cxGrid1->AddColumn("CODIGO_EMPRESA", "Empresa", 60).SetFooterFormat("Total:,0");
    cxGrid1->AddColumn("DATA", "Data", 80);
    cxGrid1->AddColumn("CHAVE", "Chave", 90);
    cxGrid1->AddColumn("ESPECIE", "Espécie", 70);
    cxGrid1->AddColumn("DOCUMENTO", "Documento", 90);
    cxGrid1->AddColumn("DESCRICAO", "Descrição", 340);
    cxGrid1->SetFooterVisible(true);

    B_Imprime =
        framework::BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", ui::Glyph::Print);
    B_Imprime->SetLeft(B_Sair->Left() - 1);
    B_Imprime->OnClick = [this](ui::Component* s) { B_ImprimeClick(s); };
    montaRelatorio();
}

namespace {

// Leaves the width unset, so a caller that needs a column width sets it afterwards. The result
// refers to the label in the band, not to a copy, so montaRelatorio can keep its address.
report::Label& texto(report::Band& b, const char* name, const std::string& caption, int left, int top, int size = 8,
                     bool bold = false)
{
    auto& l = b.Add<report::Label>(name);
    l.Caption = caption;
    l.Left = left;
    l.Top = top;
    l.Height = 14;
    l.Font.Size = size;
    l.Font.Bold = bold;
    return l;
}

} // namespace

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    Relatorio = new report::Report(this, "Relatorio");
    Relatorio->DataSet = Q_Inconsistencia.get();
    Relatorio->ReportTitle = "Relação Inconsistências Contabilização";
    Relatorio->ShowPrintDialog = true;
    Relatorio->PrintIfEmpty = true;
    Relatorio->BeforePrint = [this](report::Report& s, bool& print) { RelatorioBeforePrint(s, print); };

    // Columns: title, field, left, width, numbers to the right.
    struct Coluna {
        const char* titulo;
        const char* campo;
        int left, width;
        bool direita;
    };
    // Titles and values are both placed from this table, so they stay in line. Each column must
    // end before the next begins: Empresa ends at 0 + 48 = 48 and Data starts at 56; Documento
    // ends at 312 + 84 = 396, before the description at 402.
    static const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 48, true},
                                     {"Data", "DATA", 56, 68, false},
                                     {"Chave", "CHAVE", 130, 120, false},
                                     {"Espécie", "ESPECIE", 256, 50, false},
                                     {"Documento", "DOCUMENTO", 312, 84, false}};

    report::Band& cab = Relatorio->AddBand(report::BandType::PageHeader, "ppHeaderBand1");
    cab.Height = 78;
    auto& titulo = texto(cab, "ppLabel1", "Relação Inconsistências Contabilização", 0, 0, 12, true);
    titulo.Height = 20;
    titulo.AlignToBand = true;
    titulo.Align = report::Alignment::Center;
    texto(cab, "ppLabelEmpresa", "Empresa:", 0, 26, 8, true);
    // Created blank and remembered, because the company name is not known until FormCreate has
    // run; the same holds for the period.
    pplbEmpresa = &texto(cab, "pplbEmpresa", "", 56, 26);
    texto(cab, "ppLabelPeriodo", "Período:", 0, 42, 8, true);
    pplbPeriodo = &texto(cab, "pplbPeriodo", "", 56, 42);
    for (const Coluna& c : colunas) {
        auto& l = texto(cab, (std::string("ppTitulo") + c.campo).c_str(), c.titulo, c.left, 60, 8, true);
        l.AutoSize = false;
        l.Width = c.width;
        if (c.direita) l.Align = report::Alignment::Right;
    }
    auto& ld = texto(cab, "ppTituloDescricao", "Descrição", 402, 60, 8, true);
    ld.AutoSize = false;
    // The description takes what is left of the band's width. The 402 is repeated in the detail
    // band and must change in both places.
    ld.Width = cab.Width() - 402;
    cab.Frame.Bottom = true;

    report::Band& det = Relatorio->AddBand(report::BandType::Detail, "ppDetailBand1");
    det.Height = 16;
    for (const Coluna& c : colunas) {
        auto& f = det.Add<report::DBText>(std::string("ppDB") + c.campo);
        f.DataField = c.campo;
        f.Left = c.left;
        f.Top = 1;
        f.Width = c.width;
        f.Height = 14;
        f.Font.Size = 8;
        if (c.direita) f.Align = report::Alignment::Right;
    }
    auto& memo = det.Add<report::DBText>("ppDBMemoDescricao");
    memo.DataField = "DESCRICAO_ERRO";
    memo.Left = 402;
    memo.Top = 1;
    memo.Width = det.Width() - 402;
    memo.Height = 14;
    memo.Font.Size = 8;
    // Wrapping and stretching together let a long error run over several lines instead of being
    // held to the 14 units of height set above.
    memo.WordWrap = true;
    memo.Stretch = true;

    report::Band& rod = Relatorio->AddBand(report::BandType::PageFooter, "ppFooterBand1");
    rod.Height = 22;
    rod.Frame.Top = true;
    texto(rod, "ppLabelRodape", "Vorda - Sistemas Corporativos - RB", 0, 5);
    texto(rod, "ppLabelEmissao", "Emissão:", 440, 5);
    auto& emissao = rod.Add<report::SysData>("ppSystemVariable1");
    emissao.Data = report::SysData::Kind::Date;
    emissao.Left = 488;
    emissao.Top = 5;
    emissao.Font.Size = 8;
    texto(rod, "ppLabelPagina", "Pag.:", 656, 5);
    auto& pagina = rod.Add<report::SysData>("ppSystemVariable2");
    pagina.Data = report::SysData::Kind::PageNumber;
    pagina.Left = 686;
    pagina.Top = 5;
    pagina.Width = 30;
    pagina.Align = report::Alignment::Right;
    pagina.Font.Size = 8;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::Component*)
{
    Relatorio->DeviceType = report::Device::Printer;
    Relatorio->Print();
}

// Copies the texts at print time, since the labels are built in the constructor, before FormCreate
// computes them. The print flag is left as it came.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(report::Report&, bool&)
{
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::Component* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // The server's day is read once and used for both ends, so they cannot differ around midnight.
    // The text does not limit the rows: the query has no date condition.
    const std::string dia = rtl::DateToStr(DataHoraServidor());
    sPeriodoContabil = dia + " a " + dia;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::Component* Sender) { TF_Single_Form5::FormShow(Sender); }
