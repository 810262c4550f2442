/*
 * Builds the property list form on top of the tool bar, print button and DS_MainTable that the
 * base form has to provide first. The constructor adds a block button, a farmer panel along the
 * top and a read-only grid filling the rest. It attaches no click handlers and gives DBText1 no
 * data source.
 */
#include "property/C_PropriedadeRural.h"

#include "framework/C_DetailGrid5.h"

#include "ui/style.h"

TCF_PropriedadeRural::TCF_PropriedadeRural(ui::Component* owner) : TF_EntryGrid5(owner)
{
    SetName("CF_PropriedadeRural");
    SetClientSize(840, 460);

    // The block button sits after the print button, before the divider of the close button.
    B_Bloquear = framework::BotaoBarra(this, ToolBar1, "B_Bloquear", "&Bloquear",
                                       "Bloquear ou Desbloquear a Propriedade", ui::Glyph::Cancel);
    // One pixel past the print button's left edge sets the order only; the two overlap until
    // Realign spreads the bar out.
    B_Bloquear->SetLeft(B_Print->Left() + 1);
    ToolBar1->Realign();

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(36);
    Panel1->SetAlign(ui::Align::Top);

    Label1 = new ui::Label(this, Panel1, "Label1", "Pecuarista");
    Label1->SetBounds(8, 11, 70, 16);

    Edit1 = new ui::Edit(this, Panel1, "Edit1");
    Edit1->SetBounds(82, 7, 90, 22);
    Label1->SetFocusControl(Edit1);

    SpeedButton12 = new ui::SpeedButton(this, Panel1, "SpeedButton12");
    SpeedButton12->SetGlyph(ui::GlyphIcon(ui::Glyph::Find));
    SpeedButton12->SetFlat(true);
    SpeedButton12->SetHint("Pesquisa Código dos Pecuaristas");
    SpeedButton12->SetBounds(175, 6, 24, 24);

    DBText1 = new ui::DBText(this, Panel1, "DBText1");
    DBText1->SetBounds(208, 11, 520, 16);
    DBText1->SetFontBold(true);
    DBText1->SetFontColor(ui::clNavy());

    DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_MainTable);
    // Field name, caption and width: "Distancia KM" has no accent as a field but has one in its
    // caption, so the two texts are not interchangeable.
    DBGrid1->AddColumn("ID_PROPRIEDADE_RURAL", "Código", 60);
    DBGrid1->AddColumn("Inscrição Produtor", "Inscrição Produtor", 120);
    DBGrid1->AddColumn("Nome", "Nome", 220);
    DBGrid1->AddColumn("Cidade", "Cidade", 150);
    DBGrid1->AddColumn("Bairro", "Bairro", 100);
    DBGrid1->AddColumn("UF", "UF", 30);
    DBGrid1->AddColumn("Distancia KM", "Distância KM", 85);
}
