/*
 * Lays a grid out as a printed table, one title label and one data field for each column.
 * CriaRelatorio describes each visible column in a ColunaListagem and hands it to
 * AdicionaColunaListagem, which places the pair, turns the page when needed and takes the pair
 * back out if it still does not fit. The header band itself holds the running position, so columns
 * must be added in print order.
 */
#include "framework/U_Listagem.h"

#include "ui/dbgrid.h"

#include "db/query.h"

namespace framework {

namespace {

// What landscape adds to the band: 1046 - 718 pixels.
constexpr int kGanhoPaisagem = 328;

} // namespace

report::Alignment alinhamentoDe(ui::ColumnAlignment a)
{
    switch (a) {
    case ui::ColumnAlignment::Right:
        return report::Alignment::Right;
    case ui::ColumnAlignment::Center:
        return report::Alignment::Center;
    case ui::ColumnAlignment::Left:
        break;
    }
    return report::Alignment::Left;
}

bool AdicionaColunaListagem(report::Report& r, report::Band& cabecalho, report::Band& detalhe, db::Query* ds,
                            const ColunaListagem& coluna, std::initializer_list<report::Element*> rodape)
{
    // The count of titles already in the band gives both the name suffix and the position. With
    // widths of 64 the first column spans 1 to 65 and the second starts at 75. A column left out
    // leaves no title behind, so a narrower one after it can still take its place.
    const int n = int(cabecalho.Elements().size());
    const int esquerda = n == 0 ? 1 : cabecalho.RightmostEdge() + 10;
    auto& titulo = cabecalho.Add<report::Label>("QRLabelColuna" + std::to_string(n + 1));
    titulo.AutoSize = false;
    titulo.Caption = coluna.Titulo;
    titulo.Left = esquerda;
    titulo.Width = coluna.Largura;
    titulo.Font.Bold = true;
    titulo.Transparent = true;
    titulo.Align = coluna.AlinhamentoTitulo;

    auto& campo = detalhe.Add<report::DBText>("QRDBTextColuna" + std::to_string(n + 1));
    campo.AutoSize = false;
    campo.DataSet = ds;
    campo.DataField = coluna.Campo;
    campo.Width = titulo.Width;
    campo.Left = titulo.Left;
    campo.Align = coluna.AlinhamentoCampo;

    // The orientation test lets the turn, and with it the footer shift, happen once per report; a
    // second shift would push the footer off the page.
    if (campo.Right() > detalhe.Width() && r.PageOrientation() == report::Orientation::Portrait) {
        r.SetOrientation(report::Orientation::Landscape);
        // The footer keeps to the right edge of the wider page.
        for (report::Element* e : rodape) e->Left += kGanhoPaisagem;
    }
    // Measured again because the turn may have widened the band. The page stays in landscape even
    // when the column is dropped.
    if (campo.Right() > detalhe.Width()) {
        cabecalho.Remove(titulo);
        detalhe.Remove(campo);
        return false;
    }
    return true;
}

std::string TituloDaColuna(const ui::GridColumn& c)
{
    if (!c.Title().empty()) return c.Title();
    if (const db::Field* f = c.Field()) return f->DisplayLabel();
    return c.FieldName();
}

} // namespace framework

TF_Listagem::TF_Listagem(ui::Component* owner) : TF_Relatorio_Default(owner)
{
    SetName("F_Listagem");
    ColumnHeaderBand1 = &AddBand(report::BandType::ColumnHeader, "ColumnHeaderBand1");
    ColumnHeaderBand1->Height = 20;
    DetailBand1 = &AddBand(report::BandType::Detail, "DetailBand1");
    DetailBand1->Height = 17;
    QRShape1->Enabled = false;
    QRShape2->Enabled = false;
}

void TF_Listagem::CriaRelatorio(ui::DBGrid* Grid)
{
    ui::DataSource* ds = Grid ? Grid->GetDataSource() : nullptr;
    DataSet = ds ? ds->DataSet() : nullptr;
    // A missing grid, data source or dataset leaves the listing without columns.
    if (!DataSet) return;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        const ui::GridColumn& c = Grid->Columns(i);
        if (!c.Visible()) continue;
        framework::ColunaListagem coluna;
        coluna.Titulo = framework::TituloDaColuna(c);
        coluna.Largura = c.Width();
        coluna.Campo = c.FieldName();
        coluna.AlinhamentoTitulo = framework::alinhamentoDe(c.TitleAlignment());
        coluna.AlinhamentoCampo = framework::alinhamentoDe(c.Alignment());
        // The result is ignored: a column that does not fit does not stop those after it.
        framework::AdicionaColunaListagem(*this, *ColumnHeaderBand1, *DetailBand1, DataSet, coluna,
                                          {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
    }
}
