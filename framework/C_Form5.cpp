/*
 * Adds closing and keyboard movement to the tool-bar form: an exit button, Esc through a popup
 * menu, and Enter to go to the next control. The constructor ties the form's events to virtual
 * handlers, so a derived form changes a step by overriding it.
 */
#include "framework/C_Form5.h"

#include "ui/application.h"
#include "ui/style.h"

TF_Single_Form5::TF_Single_Form5(ui::Component* owner) : TF_Global_Form5(owner)
{
    SetName("F_Single_Form5");
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    // Lets the form see key presses before the focused control, which FormKeyPress needs in order
    // to swallow Enter.
    KeyPreview = true;

    B_Sair = new ui::SpeedButton(this, ToolBar1, "B_Sair", "&Sair");
    B_Sair->SetHint("Fechar a tela");
    B_Sair->SetFlat(true);
    B_Sair->SetGlyph(ui::GlyphIcon(ui::Glyph::Close));
    B_Sair->SetGlyphTop(true);
    B_Sair->SetFontBold(true);
    B_Sair->SetFontColor(ui::clNavy());
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu3 = new ui::PopupMenu(this, "PopupMenu3");
    Sair1 = PopupMenu3->Add("Sair1", "&Sair", ui::TextToShortCut("Esc"), [this](ui::Component* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu3);

    // The lambdas call virtual methods, so an override in a derived form runs without being
    // assigned again.
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { FormKeyPress(s, k); };
}

void TF_Single_Form5::B_SairClick(ui::Component*) { Close(); }

// Esc runs whatever the exit button runs, a derived form's own handler included.
void TF_Single_Form5::Sair1Click(ui::Component*) { B_Sair->Click(); }

// Lets the screen repaint while a slow form is being built.
void TF_Single_Form5::FormCreate(ui::Component*) { ui::App().ProcessMessages(); }

void TF_Single_Form5::FormDestroy(ui::Component*) {}

void TF_Single_Form5::FormShow(ui::Component*) {}

void TF_Single_Form5::FormKeyPress(ui::Component*, ui::KeyChar& Key)
{
    if (Key != 13) return;
    ui::Control* active = ActiveControl();
    if (active && active->InheritsFrom("TDBGrid")) {
        // Enter walks the grid's columns and wraps; the grid still gets the key.
        if (auto* grid = dynamic_cast<ui::ColumnCursor*>(active)) {
            // In a grid of 4 columns, index 3 gives 4, which is not below the count, so the
            // selection returns to 0.
            const int next = grid->SelectedIndex() + 1;
            grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        }
        return;
    }
    // These controls use Enter themselves, so the key is left to them.
    if (active && (active->InheritsFrom("TCustomMemo") || active->InheritsFrom("TcxGridSite"))) return;
    // Zero marks the key as handled; the focused control does not receive it.
    Key = 0;
    SelectNext(active, true, true);
}
