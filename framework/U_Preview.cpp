/*
 * Shows a report in a modal window with paging, zoom and printing. Execute hands the report to the
 * viewer and opens the form; FormShow clears executed_, and the first entry into the page field
 * then starts the generation. From there the viewer drives the display through its events, which
 * update the page field and the status line, while buttons, keys and the zoom list send commands
 * back to it. The page field is also the keyboard centre: its key handler does the scrolling and
 * page turning, so focus returns to it after a zoom change.
 */
#include "framework/U_Preview.h"

#include "framework/C_DetailGrid5.h"

#include "ui/style.h"

#include <QScrollBar>

TF_Preview* F_Preview = nullptr;

namespace {

// The zoom list: caption and the viewer's setting (percentage 0: a fitting setting).
struct ZoomItem {
    const char* caption;
    report::Viewer::ZoomSetting setting;
    int percent;
};
// The order matters: the combo box is filled from this table and its item index is used to look
// the entry up again. The first entry must match the zoom the constructor gives the viewer,
// because FormShow selects it without applying it.
constexpr ZoomItem kZoom[] = {
    {"Largura da Página", report::Viewer::ZoomSetting::PageWidth, 0},
    {"Página Inteira", report::Viewer::ZoomSetting::WholePage, 0},
    {"Tamanho Normal", report::Viewer::ZoomSetting::Percentage, 100},
    {"10%", report::Viewer::ZoomSetting::Percentage, 10},
    {"25%", report::Viewer::ZoomSetting::Percentage, 25},
    {"50%", report::Viewer::ZoomSetting::Percentage, 50},
    {"75%", report::Viewer::ZoomSetting::Percentage, 75},
    {"100%", report::Viewer::ZoomSetting::Percentage, 100},
    {"150%", report::Viewer::ZoomSetting::Percentage, 150},
};

ui::SpeedButton* botaoPagina(ui::Component* owner, ui::Panel* panel, const char* name, const char* caption,
                             const char* hint, int left)
{
    auto* b = new ui::SpeedButton(owner, panel, name, caption);
    b->SetHint(hint);
    b->SetFlat(true);
    b->SetBounds(left, 18, 28, 26);
    return b;
}

} // namespace

TF_Preview::TF_Preview(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_Preview");
    SetCaption("Visualização");
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(1000, 700);
    SetWindowState(ui::WindowState::Maximized);

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetBevelOuter(ui::BevelKind::None);
    Panel_ToolBar->SetColor(ui::clWhite());
    Panel_ToolBar->SetHeight(52);
    Panel_ToolBar->SetAlign(ui::Align::Top);
    ToolBar1 = new ui::ToolBar(this, Panel_ToolBar, "ToolBar1");
    ToolBar1->ButtonWidth = 87;
    ToolBar1->ButtonHeight = 50;
    ToolBar1->SetColor(ui::clWhite());
    ToolBar1->SetAlign(ui::Align::Client);
    B_Sair = framework::BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela", ui::Glyph::Close);
    B_Imprime =
        framework::BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", ui::Glyph::Print);

    Panel_Paginacao = new ui::Panel(this, ToolBar1, "Panel_Paginacao");
    Panel_Paginacao->SetBevelOuter(ui::BevelKind::None);
    Panel_Paginacao->SetColor(ui::clWhite());
    // The 210 pixels hold the whole row: buttons at 4 and 32, the field from 62 to 148, then
    // buttons at 150 and 178, the last ending at 206.
    Panel_Paginacao->SetBounds(Panel_Paginacao->Left(), 0, 210, 50);
    L_Paginacao = new ui::Label(this, Panel_Paginacao, "L_Paginacao", "Paginação");
    L_Paginacao->SetBounds(4, 2, 120, 14);
    SpeedButton3 = botaoPagina(this, Panel_Paginacao, "SpeedButton3", "|<", "Primeira página", 4);
    SpeedButton4 = botaoPagina(this, Panel_Paginacao, "SpeedButton4", "<", "Página anterior", 32);
    // The page field comes first among the controls that take the focus: entering it as the
    // form shows generates the report.
    NumEdit1 = new TNumEdit(this, Panel_Paginacao, "NumEdit1");
    NumEdit1->SetHint("Ir para a página ...");
    NumEdit1->SetAlignment(TNumEdit::TAlignment::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetBounds(62, 20, 86, 22);
    SpeedButton5 = botaoPagina(this, Panel_Paginacao, "SpeedButton5", ">", "Próxima página", 150);
    SpeedButton6 = botaoPagina(this, Panel_Paginacao, "SpeedButton6", ">|", "Última página", 178);

    Panel_Zoom = new ui::Panel(this, ToolBar1, "Panel_Zoom");
    Panel_Zoom->SetBevelOuter(ui::BevelKind::None);
    Panel_Zoom->SetColor(ui::clWhite());
    Panel_Zoom->SetBounds(Panel_Zoom->Left(), 0, 170, 50);
    L_Zoom = new ui::Label(this, Panel_Zoom, "L_Zoom", "Zoom");
    L_Zoom->SetBounds(4, 2, 60, 14);
    ComboBox1 = new ui::ComboBox(this, Panel_Zoom, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetHint("Zoom");
    std::vector<std::string> itens;
    // Captions go in table order, so item i of the list is kZoom[i].
    for (const ZoomItem& z : kZoom) itens.push_back(z.caption);
    ComboBox1->SetItems(itens);
    ComboBox1->SetBounds(4, 20, 160, 22);

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(22);
    Panel1->SetAlign(ui::Align::Bottom);
    L_Status = new ui::Label(this, Panel1, "L_Status", "...");
    L_Status->SetBounds(8, 4, 600, 14);

    ppViewer1 = new report::Viewer(this, this, "ppViewer1");
    ppViewer1->DeadSpace = 30;
    ppViewer1->SetZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    ppViewer1->SetAlign(ui::Align::Client);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    // The print and exit items click the tool-bar buttons, so menu, shortcut and button share one
    // handler. The other two items only move the focus.
    Imprime1 = PopupMenu1->Add("Imprime1", "Imprime", ui::TextToShortCut("Ctrl+P"),
                               [this](ui::Component*) { B_Imprime->Click(); });
    IrParaPagina1 = PopupMenu1->Add("IrParaPagina1", "Ir para página ...", ui::TextToShortCut("Ctrl+G"),
                                    [this](ui::Component*) { NumEdit1->SetFocus(); });
    Zoom1 = PopupMenu1->Add("Zoom1", "Zoom", ui::TextToShortCut("Ctrl+Z"),
                            [this](ui::Component*) { ComboBox1->SetFocus(); });
    Sair1 = PopupMenu1->Add("Sair1", "Sair", ui::TextToShortCut("Esc"), [this](ui::Component*) { B_Sair->Click(); });
    SetPopupMenu(PopupMenu1);

    // Handlers are attached after the controls are set up, so none of the settings above can call
    // them.
    OnShow = [this](ui::Component* s) { FormShow(s); };
    NumEdit1->OnEnter = [this](ui::Component* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](ui::Component* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) { NumEdit1KeyDown(s, k, sh); };
    ppViewer1->OnPageChange = [this](ui::Component* s) { ppViewer1PageChange(s); };
    ppViewer1->OnStatusChange = [this](ui::Component* s) { ppViewer1StatusChange(s); };
    ComboBox1->OnChange = [this](ui::Component* s) { ComboBox1Change(s); };
    SpeedButton3->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](ui::Component* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](ui::Component* s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](ui::Component* s) { SpeedButton6Click(s); };
    B_Imprime->OnClick = [this](ui::Component* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
}

TF_Preview::~TF_Preview()
{
    // Clears the global only when it points to this form; a pointer to another preview stays as it
    // is.
    if (F_Preview == this) F_Preview = nullptr;
}

void TF_Preview::Execute(report::Report& Report)
{
    // The viewer receives the report's address, so Report must live at least until ShowModal
    // returns.
    ppViewer1->SetReport(&Report);
    ShowModal();
}

int TF_Preview::paginaDigitada() const
{
    const double v = NumEdit1->Value();
    // The limits come before the conversion because a double beyond the int range has no defined
    // int value. -3 gives 0, 2.7 gives 2, and anything above 100 million gives 100 million.
    return v < 0 ? 0 : v > 1e8 ? 100000000 : int(v);
}

void TF_Preview::FormShow(ui::Component*)
{
    // Reset at each showing, so a form used again generates the report it was last given.
    executed_ = false;
    // The viewer already starts at the page's width: the first item is only shown.
    ComboBox1->SetItemIndex(0);
}

void TF_Preview::NumEdit1Enter(ui::Component*)
{
    // The field is entered many times in one showing, from Ctrl+G or after a zoom change; only the
    // first entry generates. The flag is set before the call, so an entry during generation does
    // not start a second one.
    if (executed_) return;
    executed_ = true;
    ppViewer1->PrintToDevices();
}

// Leaving the field works like Enter. As page changes are written into the field, leaving it
// unedited asks for the page last reported.
void TF_Preview::NumEdit1Exit(ui::Component*) { ppViewer1->GotoPage(paginaDigitada()); }

void TF_Preview::NumEdit1KeyDown(ui::Component*, ui::Word& Key, ui::ShiftState Shift)
{
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    const int passo = v->singleStep();
    // True for Ctrl alone: with Ctrl+Shift, Home and End scroll within the page instead of
    // changing it.
    const bool soCtrl = Shift == ui::ssCtrl;
    // The keys stay with the field too (caret movement).
    switch (Key) {
    case ui::VK_RETURN:
        ppViewer1->GotoPage(paginaDigitada());
        break;
    case ui::VK_NEXT:
        // On the last page there is no next one: the position still goes to the top.
        if (v->value() < v->maximum()) v->setValue(v->value() + 10 * passo);
        else {
            // Reached only with the bar at its maximum. With a step of 20 and a maximum of 300,
            // the key goes from 150 to 300, as the scroll bar clamps 350, and the next press turns
            // the page.
            ppViewer1->NextPage();
            v->setValue(0);
        }
        break;
    case ui::VK_PRIOR:
        if (v->value() > 0) v->setValue(v->value() - 10 * passo);
        else {
            ppViewer1->PriorPage();
            // Reading backwards goes on from the foot of the page. The maximum is read after the
            // page turn, so it is the one in force then.
            v->setValue(v->maximum());
        }
        break;
    case ui::VK_HOME:
        if (soCtrl) ppViewer1->FirstPage();
        else v->setValue(0);
        break;
    case ui::VK_END:
        if (soCtrl) ppViewer1->LastPage();
        else v->setValue(v->maximum());
        break;
    case ui::VK_DOWN:
        // No range check is needed: the scroll bar clamps the value. Unlike Page Down, the arrows
        // do not turn the page at the edge.
        v->setValue(v->value() + passo);
        break;
    case ui::VK_UP:
        v->setValue(v->value() - passo);
        break;
    case ui::VK_RIGHT:
        h->setValue(h->value() + h->singleStep());
        break;
    case ui::VK_LEFT:
        h->setValue(h->value() - h->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::ppViewer1PageChange(ui::Component*) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(ui::Component*) { L_Status->SetCaption(ppViewer1->Status()); }

void TF_Preview::ComboBox1Change(ui::Component*)
{
    const int i = ComboBox1->ItemIndex();
    // The index is -1 when nothing is selected, which must not reach the table.
    if (i >= 0 && i < int(std::size(kZoom))) {
        const ZoomItem& z = kZoom[i];
        // "75%" sets a percentage of 75; "Página Inteira" carries 0 and so sets the fitting mode.
        if (z.percent) ppViewer1->SetZoomPercentage(z.percent);
        else ppViewer1->SetZoomSetting(z.setting);
    }
    // The paging keys are handled only in this field, so without the focus they would act on the
    // zoom list.
    NumEdit1->SetFocus();
}

void TF_Preview::SpeedButton3Click(ui::Component*) { ppViewer1->FirstPage(); }
void TF_Preview::SpeedButton4Click(ui::Component*) { ppViewer1->PriorPage(); }
void TF_Preview::SpeedButton5Click(ui::Component*) { ppViewer1->NextPage(); }
void TF_Preview::SpeedButton6Click(ui::Component*) { ppViewer1->LastPage(); }
void TF_Preview::B_ImprimeClick(ui::Component*) { ppViewer1->Print(); }
void TF_Preview::B_SairClick(ui::Component*) { Close(); }
