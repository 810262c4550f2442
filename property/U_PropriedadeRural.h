#pragma once
// The register of the rural properties of one cattle farmer at a time: the farmer is typed or
// searched, the grid lists the farmer's properties (every farmer's while none is chosen), the
// tool bar opens the detail form, prints, and blocks or unblocks the selected property with a
// reason kept as history. The list's query is also the detail form's record, and every post of
// it passes the checks of MainTableBeforePost.
#include "property/C_PropriedadeRural.h"
#include "property/PropriedadeRuralDetalhe.h"

#include "db/query.h"
#include "db/updatesql.h"

#include <memory>
#include <string>

// The list's query (MainTable): every property with its farmer, city, distance to the current
// company and blocking state; parameter ENTIDADE, 0 for every farmer.
void MontaConsultaPrincipal(db::SQLLines& sql);

class TF_PropriedadeRural : public TCF_PropriedadeRural {
public:
    UI_CLASS("TF_PropriedadeRural", "TCF_PropriedadeRural", "TF_EntryGrid5", "TForm", "TCustomForm",
             "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_PropriedadeRural(ui::Component* owner);
    ~TF_PropriedadeRural() override;

    // The CNPJ edit mask of the core configuration, read at show.
    std::string MASK_CNPJ;

    // The farmer by code (parameter ENTIDADE) and the farmer entity type (CODIGO_TIPO_ENTIDADE).
    db::Query* Q_Entidade;
    ui::DataSource* DS_Entidade;
    db::Query* Q_Tipo_Entidade;
    // Blocking history of the current property, newest first; a new row is written at once.
    db::Query* Q_HistoricoBloqueioPropriedade;
    db::UpdateSQL* UPD_BloqueioPropriedade;
    ui::DataSource* DS_HistoricoBloqueioPropriedade;
    // The session user's right to block and unblock properties.
    db::Query* Q_Permissao;
    // The newest history type of one property (parameter ID_PROPRIEDADE_RURAL).
    db::Query* Q_VerificaBloqueio;
    // CODIGO_PAIS_EMPRESA, UTILIZA_WEBSERVICE_CEP, NOMENCLATURA_INSC_PRODUTOR; open from show on.
    db::Query* Q_ConfigVorda;

    // The detail form, once there is one (not owned here).
    IPropriedadeRuralDetalhe* Detalhe = nullptr;

    // True when the registration, without "/", "-", " ", "P" and ".", has at most 14 characters.
    bool ValidaTotalDigitosIE(const std::string& IE);
    // True when the farmer (entity id) already has a property with this registration (both trimmed).
    bool VerificaIEPecuarista(const std::string& IE, double Pecuarista);
    // False (after telling the person) when CNPJ validation is configured and the number is invalid.
    bool ValidaCNPJ(const std::string& cnpj);

    // Handlers.
    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    void FormDestroy(ui::Component* Sender) override;
    virtual void B_NovoClick(ui::Component* Sender);
    void B_LocalizaClick(ui::Component* Sender) override;
    void B_PrintClick(ui::Component* Sender) override;
    void B_SairClick(ui::Component* Sender) override;
    virtual void B_BloquearClick(ui::Component* Sender);
    virtual void SpeedButton12Click(ui::Component* Sender);
    virtual void Edit1Change(ui::Component* Sender);
    virtual void Edit1Exit(ui::Component* Sender);
    virtual void Edit1KeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void DBGrid1TitleClick(ui::GridColumn* Column);
    virtual void DBGrid1DrawColumnCell(ui::Component* Sender, const ui::DrawCellInfo& Info, ui::CellStyle& Style);
    virtual void MainTableAfterInsert(db::Query& DataSet);
    void MainTableAfterOpen(db::Query& DataSet) override;
    void MainTableAfterPost(db::Query& DataSet) override;
    void MainTableAfterDelete(db::Query& DataSet) override;
    virtual void MainTableAfterScroll(db::Query& DataSet);
    virtual void MainTableBeforePost(db::Query& DataSet);
    virtual void Q_HistoricoBloqueioPropriedadeAfterInsert(db::Query& DataSet);
    virtual void Q_HistoricoBloqueioPropriedadeAfterPost(db::Query& DataSet);

private:
    // New stays off until a valid, active farmer is chosen for the code now in Edit1.
    void habilitaNovo();
    bool pecuaristaEscolhido_ = false;
    // The block flow refreshes the row's display-only blocking state: no checks, nothing cached.
    bool atualizandoSituacao_ = false;
    // The detail form this register created (owned by it).
    ui::Component* detalheCriado_ = nullptr;

    std::unique_ptr<db::Query> entidade_, tipoEntidade_, historico_, permissao_, verificaBloqueio_, configVorda_;
    std::unique_ptr<db::UpdateSQL> updHistorico_;
};

extern TF_PropriedadeRural* F_PropriedadeRural;
