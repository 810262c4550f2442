#pragma once
// The framework's report preview: one page at a time with a page-number field, page turning,
// a zoom list and printing. Report forms create it for one preview, call Execute with their
// report and release it afterwards.
#include "framework/NumEdit.h"
#include "report/viewer.h"

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menus.h"

#include <string>

class TF_Preview : public ui::Form {
public:
    UI_CLASS("TF_Preview", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_Preview(ui::Component* owner);
    ~TF_Preview() override;

    report::Viewer* ppViewer1;
    ui::Panel* Panel1;
    ui::Label* L_Status;
    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    ui::Panel* Panel_Paginacao;
    ui::Label* L_Paginacao;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton4;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton6;
    // The page number; a plain edit read as a whole number until the numeric edit takes its place.
    TNumEdit* NumEdit1;
    ui::Panel* Panel_Zoom;
    ui::Label* L_Zoom;
    ui::ComboBox* ComboBox1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* IrParaPagina1;
    ui::MenuItem* Zoom1;
    ui::MenuItem* Sair1;

    // Shows Report in the viewer, modally; returns when the form closes.
    void Execute(report::Report& Report);

    // The report has been generated into the viewer during this showing.
    bool Executed() const { return executed_; }

    virtual void FormShow(ui::Component* Sender);
    virtual void NumEdit1Enter(ui::Component* Sender);
    virtual void NumEdit1Exit(ui::Component* Sender);
    virtual void NumEdit1KeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void ppViewer1PageChange(ui::Component* Sender);
    virtual void ppViewer1StatusChange(ui::Component* Sender);
    virtual void ComboBox1Change(ui::Component* Sender);
    virtual void SpeedButton3Click(ui::Component* Sender);
    virtual void SpeedButton4Click(ui::Component* Sender);
    virtual void SpeedButton5Click(ui::Component* Sender);
    virtual void SpeedButton6Click(ui::Component* Sender);
    virtual void B_ImprimeClick(ui::Component* Sender);
    virtual void B_SairClick(ui::Component* Sender);

private:
    // The number typed in the page field (digits only; 0 when there are none).
    int paginaDigitada() const;
    bool executed_ = false;
};

extern TF_Preview* F_Preview;
