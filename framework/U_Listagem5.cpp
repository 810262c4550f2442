/*
 * Builds the same kind of listing as the older form, but takes the alignment from each field's
 * data type instead of from the column. The three CriaRelatorio overloads differ in which columns
 * they take and in the alignment rule; all of them end in adiciona, which passes the column to the
 * shared layout function. DataSet must be set before the first adiciona call, since every printed
 * field is bound to it.
 */
#include "framework/U_Listagem5.h"

#include "ui/dbgrid.h"

#include "db/query.h"

namespace {

db::FieldType tipoDe(const ui::GridColumn& c)
{
    const db::Field* f = c.Field();
    // A column without a field counts as Unknown, which both alignment rules place on the left.
    return f ? f->DataType() : db::FieldType::Unknown;
}

// A data grid's column: numbers to the right, everything else to the left.
report::Alignment alinhamentoNaGrade(const ui::GridColumn& c)
{
    const db::FieldType t = tipoDe(c);
    return t == db::FieldType::Integer || t == db::FieldType::Float ? report::Alignment::Right
                                                                    : report::Alignment::Left;
}

// A view's column: texts, numbers and dates to the right, the rest (memos, blobs) to the left.
report::Alignment alinhamentoNaVisao(const ui::GridColumn& c)
{
    // Differs from the data grid's rule for texts and dates: a String column prints on the right
    // from a view and on the left from a data grid.
    switch (tipoDe(c)) {
    case db::FieldType::String:
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::DateTime:
        return report::Alignment::Right;
    default:
        return report::Alignment::Left;
    }
}

db::Query* datasetDe(ui::DataSource* ds) { return ds ? ds->DataSet() : nullptr; }

} // namespace

TF_Listagem5::TF_Listagem5(ui::Component* owner) : TF_Relatorio_Default5(owner)
{
    SetName("F_Listagem5");
    ColumnHeaderBand1 = &AddBand(report::BandType::ColumnHeader, "ColumnHeaderBand1");
    ColumnHeaderBand1->Height = 20;
    DetailBand1 = &AddBand(report::BandType::Detail, "DetailBand1");
    DetailBand1->Height = 17;
    QRShape2->Enabled = false;
    ShapeRodape->Enabled = false;
}

void TF_Listagem5::adiciona(const ui::GridColumn& c, report::Alignment alinhamento)
{
    framework::ColunaListagem coluna;
    coluna.Titulo = framework::TituloDaColuna(c);
    coluna.Largura = c.Width();
    coluna.Campo = c.FieldName();
    // Title and cells share one alignment, so the title stands over its values; the column's own
    // alignment settings are not used.
    coluna.AlinhamentoTitulo = alinhamento;
    coluna.AlinhamentoCampo = alinhamento;
    framework::AdicionaColunaListagem(*this, *ColumnHeaderBand1, *DetailBand1, DataSet, coluna,
                                      {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid* Grid)
{
    DataSet = Grid ? datasetDe(Grid->GetDataSource()) : nullptr;
    if (!DataSet) return;
    // No visibility test here: hidden columns are printed too and use up page width.
    for (int i = 0; i < Grid->ColumnCount(); ++i) adiciona(Grid->Columns(i), alinhamentoNaGrade(Grid->Columns(i)));
}

void TF_Listagem5::colunasDaVisao(ui::CxGrid* view, bool soVisiveis)
{
    DataSet = view ? datasetDe(view->GetDataSource()) : nullptr;
    if (!DataSet) return;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        const ui::GridColumn& c = view->Columns(i);
        // Only the banded view asks for this filter; the plain table view passes false and prints
        // its hidden columns.
        if (soVisiveis && !c.Visible()) continue;
        adiciona(c, alinhamentoNaVisao(c));
    }
}

void TF_Listagem5::CriaRelatorio(TcxGridDBTableView cxGridTV) { colunasDaVisao(cxGridTV.View, false); }

void TF_Listagem5::CriaRelatorio(TcxGridDBBandedTableView cxGridBDTV) { colunasDaVisao(cxGridBDTV.View, true); }
