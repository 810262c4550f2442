/*
 * Adds the consultation buttons to the toolbar and reorders a grid when a column title is clicked.
 * Only the find button gets its handler here. A title click rewrites the ordering in the SQL of
 * the query behind the grid and opens it again.
 */
#include "framework/C_Consult_Form5.h"

#include "framework/C_DetailGrid5.h"
#include "framework/SqlMarkers.h"

#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/style.h"

#include "db/query.h"

TF_Consult_Form5::TF_Consult_Form5(ui::Component* owner) : TF_Single_Form5(owner)
{
    SetName("F_Consult_Form5");
    using framework::BotaoBarra;
    B_Localiza = BotaoBarra(this, ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro", ui::Glyph::Find);
    b_detalhe =
        BotaoBarra(this, ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", ui::Glyph::Edit);
    b_imprime = BotaoBarra(this, ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta", ui::Glyph::Print);
    b_grafico = BotaoBarra(this, ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta", ui::Glyph::Preview);
    // Hidden, yet its Left and Width still place the exit button: at 300 with a width of 75, that
    // button goes to 376.
    b_grafico->SetVisible(false);
    // The exit button stays last.
    B_Sair->SetLeft(b_grafico->Left() + b_grafico->Width() + 1);
    PrintDialog1 = new ui::PrintDialog(this, "PrintDialog1");
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
}

void TF_Consult_Form5::B_LocalizaClick(ui::Component*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::GridColumn* Column)
{
    // Lives until the method returns, so it also ends if opening the query throws.
    ui::HourGlass ampulheta;
    db::Query& q = framework::ConsultaDaColuna(*Column);
    framework::ReplaceOrderBy(q.SQL(), framework::OrderByLine(Column->FieldName()),
                              framework::WhereMarkerRule::WhenNoOrderMarker);
    q.Open();
}
