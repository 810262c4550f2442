#pragma once
// The rural-property report: the properties of a range of farmers (0 = no bound) in one of
// three layouts of growing detail, grouped by farmer, previewed or printed.
#include "framework/C_Print_Form5.h"
#include "framework/NumEdit.h"

#include "db/query.h"

#include "ui/controls.h"

#include <memory>

class TF_RPropriedadeRural : public TF_Print_Form5 {
public:
    UI_CLASS("TF_RPropriedadeRural", "TF_Print_Form5", "TF_Global_Form5", "TForm", "TCustomForm",
             "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_RPropriedadeRural(ui::Component* owner);
    ~TF_RPropriedadeRural() override;

    ui::Label* lbPecuaristaInicialTitulo;
    // Farmer codes: plain edits read as whole numbers until the numeric edit takes their place.
    TNumEdit* edtPecuaristaInicial;
    ui::SpeedButton* b_PecuaristaInicial;
    ui::Label* lbpecuaristaInicial;
    ui::Label* lbPecuaristaFinalTitulo;
    TNumEdit* edtPecuaristaFinal;
    ui::SpeedButton* b_PecuaristaFinal;
    ui::Label* lbpecuaristafinal;
    ui::RadioGroup* rgImprimir;

    // One row per property of the range, flags and codes decoded, by farmer and property name.
    db::Query* q_PropriedadeRural;
    // The three layouts: general data; general and complementary data; everything.
    report::Report* ppReport1;
    report::Report* ppReport2;
    report::Report* ppReport3;

    // The codes typed (digits only; 0 when none).
    int PecuaristaInicial() const;
    int PecuaristaFinal() const;
    // The layout rgImprimir chooses.
    report::Report* Layout() const;

    void B_VisualizaClick(ui::Component* Sender) override;
    virtual void b_PecuaristaInicialClick(ui::Component* Sender);
    virtual void b_PecuaristaFinalClick(ui::Component* Sender);
    virtual void edtPecInicial(ui::Component* Sender);
    virtual void edtPecuaristaFinalExit(ui::Component* Sender);
    virtual void edtPecuaristaInicialKeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void edtPecuaristaFinalKeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void q_PropriedadeRuralBeforeOpen(db::Query& DataSet);
    virtual void ppReport1BeforePrint(report::Report& Sender, bool& PrintReport);
    virtual void ppreport2BeforePrint(report::Report& Sender, bool& PrintReport);
    virtual void ppReport3BeforePrint(report::Report& Sender, bool& PrintReport);

private:
    struct Layout_;
    report::Report* montaLayout(int nivel, Layout_& partes);
    void antesDeImprimir(int nivel);
    void pesquisa(TNumEdit* edit);
    void mostraNome(TNumEdit* edit, ui::Label* nome);

    std::unique_ptr<db::Query> query_;
    std::unique_ptr<Layout_> partes_[3];
};

extern TF_RPropriedadeRural* F_RPropriedadeRural;
