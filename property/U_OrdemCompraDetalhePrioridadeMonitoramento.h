#pragma once
// The small dialog in which the person confirms a new monitoring request, with its priority and
// an observation. It also lists the properties kept under key 26 of the host's scratch list;
// nothing in this module fills that list or reads the choice made there.
#include "framework/C_Form5.h"

#include "ui/dbcontrols.h"

#include "db/query.h"

#include <memory>

class TF_OrdemCompraDetalhePrioridadeMonitoramento : public TF_Single_Form5 {
public:
    UI_CLASS("TF_OrdemCompraDetalhePrioridadeMonitoramento", "TF_Single_Form5", "TF_Global_Form5", "TForm",
             "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_OrdemCompraDetalhePrioridadeMonitoramento(ui::Component* owner);

    // Set when the person confirmed with "&Solicitar".
    bool vConfirmaSolicitacao = false;
    bool vNovaSolicitacao = false;

    ui::SpeedButton* btnSolicitar;
    ui::Panel* pnlPropriedade;
    ui::Label* lblPropriedade;
    ui::DBLookupComboBox* cmbPropriedade;
    ui::RadioGroup* rdgPrioridade; // "Normal" 0, "Urgente" 1
    ui::GroupBox* grpObservacao;
    ui::Memo* edtObservacao;
    db::Query* Q_Propriedade;
    ui::DataSource* dtsPropriedade;

    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    virtual void btnSolicitarClick(ui::Component* Sender);

private:
    std::unique_ptr<db::Query> propriedade_;
};

extern TF_OrdemCompraDetalhePrioridadeMonitoramento* F_OrdemCompraDetalhePrioridadeMonitoramento;
