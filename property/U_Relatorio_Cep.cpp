/*
 * Lays out a two-column list of postal codes and cities on the inherited report page, reading rows
 * from the query the caller supplies. The constructor does all the work: it adds a column header
 * band and a detail band, then fills both from one small table.
 */
#include "property/U_Relatorio_Cep.h"

TF_Relatorio_Cep::TF_Relatorio_Cep(ui::Component* owner, db::Query* Q_Cep) : TF_Relatorio_Default(owner)
{
    SetName("F_Relatorio_Cep");
    DataSet = Q_Cep;
    QRLabel1->Caption = "Cep";

    ColumnHeaderBand1 = &AddBand(report::BandType::ColumnHeader, "ColumnHeaderBand1");
    ColumnHeaderBand1->Height = 20;
    DetailBand1 = &AddBand(report::BandType::Detail, "DetailBand1");
    DetailBand1->Height = 18;
    // Holds the addresses of the class's own pointers, so the loop can create each control and
    // also store it in its member.
    struct Coluna {
        report::Label** titulo;
        const char* nomeTitulo;
        const char* texto;
        report::DBText** dado;
        const char* nomeDado;
        const char* campo;
        int esquerda, largura;
    } const colunas[] = {
        {&QRLabel2, "QRLabel2", "Cep", &QRDBText1, "QRDBText1", "CEP", 1, 90},
        {&QRLabel3, "QRLabel3", "Cidade", &QRDBText2, "QRDBText2", "CIDADE", 110, 400},
    };
    // Title and value share left and width and so line up; the first column ends at 91, before the
    // second starts at 110.
    for (const Coluna& c : colunas) {
        report::Label& titulo = ColumnHeaderBand1->Add<report::Label>(c.nomeTitulo);
        titulo.Caption = c.texto;
        titulo.Font.Bold = true;
        titulo.AutoSize = false;
        titulo.Left = c.esquerda;
        titulo.Top = 3;
        titulo.Width = c.largura;
        titulo.Height = 15;
        *c.titulo = &titulo;
        report::DBText& dado = DetailBand1->Add<report::DBText>(c.nomeDado);
        dado.DataField = c.campo;
        dado.AutoSize = false;
        dado.Left = c.esquerda;
        dado.Top = 2;
        dado.Width = c.largura;
        dado.Height = 15;
        *c.dado = &dado;
    }
}
