#pragma once
// The record dialog of one document of a property: description, number, type and sub-type,
// validity and the PDF file, which is stored the moment it is picked. A document already sent to
// the monitoring service can only be looked at.
#include "framework/C_DetailGrid5.h"

#include "ui/dbcontrols.h"
#include "ui/dialogs.h"

#include "db/query.h"

#include <cstdint>
#include <memory>

class TF_PropriedadeRuralDetalheDocumentos : public TF_DetailGrid5 {
public:
    UI_CLASS("TF_PropriedadeRuralDetalheDocumentos", "TF_DetailGrid5", "TForm", "TCustomForm", "TScrollingWinControl",
             "TWinControl", "TControl", "TComponent")
    // Documentos: the data source of the property's documents (the editor's).
    TF_PropriedadeRuralDetalheDocumentos(ui::Component* owner, ui::DataSource* Documentos);

    // The type before the current change of the type combo.
    double oldTipo = 0;
    // The largest file the document's column takes, in bytes.
    std::uintmax_t TamanhoMaximoArquivo = 1'000'000'000;

    ui::Panel* pnlComponentes;
    ui::DBEdit* edtCodigo;
    ui::DBEdit* edtDescricao;
    ui::DBEdit* edtNumero;
    ui::DBLookupComboBox* cmbTipo;
    ui::DBLookupComboBox* cmbSubTipo;
    ui::DBDateEdit* edtDataValidade;
    ui::DBEdit* edtArquivo;
    ui::SpeedButton* btnArquivo;
    ui::OpenDialog* opdArquivo;
    // The document types, and the sub-types of one type (parameter codigo_tipo).
    db::Query* Q_Tipo;
    ui::DataSource* dtsTipo;
    db::Query* Q_SubTipo;
    ui::DataSource* dtsSubTipo;

    void FormShow(ui::Component* Sender) override;
    virtual void cmbTipoEnter(ui::Component* Sender);
    virtual void cmbTipoExit(ui::Component* Sender);
    virtual void cmbTipoPropertiesCloseUp(ui::Component* Sender);
    virtual void btnArquivoClick(ui::Component* Sender);

private:
    void abreSubTipos(const rtl::Variant& tipo);
    void tipoMudou();
    std::unique_ptr<db::Query> tipo_, subTipo_;
};

extern TF_PropriedadeRuralDetalheDocumentos* F_PropriedadeRuralDetalheDocumentos;
