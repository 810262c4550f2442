/*
 * Builds the general-data tab of the property editor from small helpers that create, place and
 * bind one control each. The constructor passes the same data source to all the bound controls, so
 * they show and edit the same record. Positions are fixed pixels in rows, and the labels created
 * inside Campo are fetched back by component name.
 */
#include "property/C_PropriedadeRuralDetalhe.h"

#include "ui/style.h"

namespace property_layout {

ui::Label* Rotulo(ui::Component* owner, QWidget* parent, const char* nome, const char* legenda, int x, int y)
{
    auto* l = new ui::Label(owner, parent, nome, legenda);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

// Here x and y are the caption's corner; the edit starts 16 pixels lower and is 21 high. A field
// at y = 50 has its edit from 66 to 87, which leaves 7 pixels before the next row at 94. Only the
// edit is returned; the label is reachable under the name given in rotulo.
ui::DBEdit* Campo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const char* nome, const char* rotulo,
                  const char* legenda, const char* coluna, int x, int y, int largura, bool maiusculas)
{
    ui::Label* l = Rotulo(owner, parent, rotulo, legenda, x, y);
    auto* e = new ui::DBEdit(owner, parent, nome);
    e->SetBounds(x, y + 16, largura, 21);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    if (maiusculas) e->SetCharCase(ui::CharCase::UpperCase);
    l->SetFocusControl(e);
    return e;
}

} // namespace property_layout

using property_layout::Campo;
using property_layout::Rotulo;

namespace {

ui::SpeedButton* BotaoPequeno(ui::Component* owner, QWidget* parent, const char* nome, const char* dica,
                              ui::Glyph glyph, int x, int y)
{
    auto* b = new ui::SpeedButton(owner, parent, nome);
    b->SetGlyph(ui::GlyphIcon(glyph));
    b->SetFlat(true);
    b->SetHint(dica);
    b->SetBounds(x, y, 23, 23);
    return b;
}

// Unlike Campo, this makes no caption, and y is the top of the memo itself.
ui::DBMemo* Memo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const char* nome, const char* coluna, int x,
                 int y, int w, int h)
{
    auto* m = new ui::DBMemo(owner, parent, nome);
    m->SetBounds(x, y, w, h);
    m->SetDataSource(ds);
    m->SetDataField(coluna);
    return m;
}

// Locks the edit, takes it out of the tab order and greys it like the form's face. It returns the
// same edit, so it can wrap a Campo call.
ui::DBEdit* SomenteLeitura(ui::DBEdit* e)
{
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(ui::clBtnFace());
    return e;
}

} // namespace

TCF_PropriedadeRuralDetalhe::TCF_PropriedadeRuralDetalhe(ui::Component* owner, ui::DataSource* Registro)
    : TF_DetailGrid5(owner), DS_Registro(Registro)
{
    SetName("CF_PropriedadeRuralDetalhe");
    SetClientSize(900, 478);

    PageControl1 = new ui::PageControl(this, this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabSheet1 = new ui::TabSheet(this, PageControl1, "TabSheet1", "Dados G&erais");
    QWidget* p = TabSheet1;
    ui::DataSource* ds = DS_Registro;

    DBEdit1 = SomenteLeitura(Campo(this, p, ds, "DBEdit1", "Label1", "Pecuarista", "PECUARISTA", 8, 6, 500, false));
    // Must repeat the label name passed to Campo just above; a rename has to change both.
    Label1 = Find<ui::Label>("Label1");
    DBEdit2 = Campo(this, p, ds, "DBEdit2", "Label2", "Inscrição Produtor", "Inscrição Produtor", 520, 6, 200, true);
    Label2 = Find<ui::Label>("Label2");

    DBEdit3 = Campo(this, p, ds, "DBEdit3", "Label3", "Propriedade Rural", "Nome", 8, 50, 500, true);
    Label3 = Find<ui::Label>("Label3");
    DBEdit6 = Campo(this, p, ds, "DBEdit6", "Label4", "CEP", "CEP", 520, 50, 90, true);
    Label4 = Find<ui::Label>("Label4");
    // BotaoPequeno takes the button's own top. The CEP edit spans 66 to 87, so a 23-pixel button
    // at 65 overhangs it by one pixel above and below; it starts 3 pixels after the edit's right
    // edge at 520 + 90 = 610.
    SpeedButton8 = BotaoPequeno(this, p, "SpeedButton8", "Consulta código do CEP", ui::Glyph::Find, 613, 65);
    sbCadastroCep = BotaoPequeno(this, p, "sbCadastroCep", "Cadastrar Cep", ui::Glyph::New, 638, 65);

    DBEdit4 = Campo(this, p, ds, "DBEdit4", "Label5", "Endereço", "Endereço", 8, 94, 500, true);
    Label5 = Find<ui::Label>("Label5");
    DBEdit7 = Campo(this, p, ds, "DBEdit7", "Label6", "Número", "Número", 520, 94, 90, false);
    Label6 = Find<ui::Label>("Label6");
    DBEdit8 = Campo(this, p, ds, "DBEdit8", "Label7", "Bairro", "Bairro", 622, 94, 266, true);
    Label7 = Find<ui::Label>("Label7");

    DBEdit13 = SomenteLeitura(Campo(this, p, ds, "DBEdit13", "Label8", "Cidade", "Cidade", 8, 138, 440, false));
    Label8 = Find<ui::Label>("Label8");
    DBEdit14 = SomenteLeitura(Campo(this, p, ds, "DBEdit14", "Label9", "UF", "UF", 458, 138, 50, false));
    Label9 = Find<ui::Label>("Label9");
    DBEdit9 = Campo(this, p, ds, "DBEdit9", "Label10", "Telefone", "Telefone", 520, 138, 200, true);
    Label10 = Find<ui::Label>("Label10");
    DBEdit10 =
        Campo(this, p, ds, "DBEdit10", "Label11", "Alíquota DESCONTO", "ALIQUOTA_FUNRURAL", 732, 138, 130, false);
    Label11 = Find<ui::Label>("Label11");
    DBEdit10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The edit ends at 732 + 130 = 862, so the sign stands 5 pixels to its right.
    Label17 = Rotulo(this, p, "Label17", "%", 867, 157);

    Label12 = Rotulo(this, p, "Label12", "Roteiro", 8, 182);
    // Caption top 182 plus 16 gives 198, the same offset Campo uses. The focus link that Campo
    // sets for its labels is made by hand for the memos.
    DBMemo1 = Memo(this, p, ds, "DBMemo1", "Roteiro", 8, 198, 430, 96);
    Label12->SetFocusControl(DBMemo1);
    Label13 = Rotulo(this, p, "Label13", "Observação", 450, 182);
    DBMemo2 = Memo(this, p, ds, "DBMemo2", "Observação", 450, 198, 438, 96);
    Label13->SetFocusControl(DBMemo2);

    // The check box carries its own caption, so it needs no separate label.
    DBCheckBox1 = new ui::DBCheckBox(this, p, "DBCheckBox1", "Habilitada para União Européia");
    DBCheckBox1->SetBounds(8, 304, 300, 20);
    DBCheckBox1->SetDataSource(ds);
    DBCheckBox1->SetDataField("HABILITADO_UE");

    DBEdit11 = Campo(this, p, ds, "DBEdit11", "Label14", "CNPJ Propriedade", "CNPJ_PROPRIEDADE", 8, 332, 180, true);
    Label14 = Find<ui::Label>("Label14");
    DBEdit12 = Campo(this, p, ds, "DBEdit12", "Label15", "CAEPF", "CAEPF", 200, 332, 180, false);
    Label15 = Find<ui::Label>("Label15");
    DBEdit5 = Campo(this, p, ds, "DBEdit5", "Label16", "Número ADEPARA", "NUMERO_ADEPARA", 392, 332, 180, true);
    Label16 = Find<ui::Label>("Label16");

    // Typing starts at the property's name, since the farmer at the top is read-only. This has to
    // follow the creation of DBEdit3.
    SetActiveControl(DBEdit3);
}
