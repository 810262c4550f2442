#pragma once
// The editor of one rural property of the register: a record form over the register's own
// query. Besides the record's columns it looks the postal code up (local tables or the
// postal-code service), keeps the distances per company (written the moment they are posted)
// and the property's documents, shows the blocking history, and asks the monitoring service for
// the property's monitoring, listing every request made for it.
#include "property/C_PropriedadeRuralDetalhe.h"
#include "property/ConsultaCep.h"
#include "property/PropriedadeRuralDetalhe.h"

#include "ui/dbgrid.h"

#include "db/query.h"
#include "db/updatesql.h"

#include <memory>
#include <string>

class TF_PropriedadeRural;
class TF_PropriedadeRuralDetalheDocumentos;
class TF_OrdemCompraDetalhePrioridadeMonitoramento;
class IClienteMonitoramento;

class TF_PropriedadeRuralDetalhe : public TCF_PropriedadeRuralDetalhe, public IPropriedadeRuralDetalhe {
public:
    UI_CLASS("TF_PropriedadeRuralDetalhe", "TCF_PropriedadeRuralDetalhe", "TF_DetailGrid5", "TForm", "TCustomForm",
             "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    // Lista: the register whose record this form edits (its owner).
    TF_PropriedadeRuralDetalhe(ui::Component* owner, TF_PropriedadeRural& Lista);
    ~TF_PropriedadeRuralDetalhe() override;

    TF_PropriedadeRural& Lista;

    // "Dados &Complementares".
    ui::TabSheet* TabSheet2;
    ui::DBEdit* DBEdit15;             // NIRF
    ui::DBEdit* DBEdit16;             // INCRA
    ui::DBEdit* DBEdit17;             // AREA_PROPRIEDADE
    ui::DBRadioGroup* DBRadioGroup17; // TIPO_ESTABELECIMENTO
    ui::DBEdit* DBEdit18;             // LATITUDE
    ui::DBEdit* DBEdit19;             // LONGITUDE
    ui::DBEdit* DBEdit20;             // MUNICIPIO_PROXIMO
    ui::DBComboBox* DBComboBox1;      // CLASSIFICACAO_PRODUTOR
    ui::DBEdit* DBEdit21;             // NUMERO_CAR
    ui::DBEdit* DBEdit22;             // NUMERO_TITULO
    ui::DBEdit* DBEdit23;             // NUMERO_INSCRICAO_FUNDEPEC
    ui::DBEdit* DBEdit24;             // CCIR
    ui::DBEdit* DBEdit25;             // NUMERO_MATRICULA
    ui::DBMemo* DBMemo3;              // ACESSO_PROPRIEDADE

    // "Documentos".
    ui::TabSheet* TabSheet3;
    ui::Panel* pnlDocumentos;
    ui::SpeedButton* btnInserirDocumento;
    ui::SpeedButton* btnAlterarDocumentos;
    ui::SpeedButton* btnExcluirDocumento;
    ui::CxGrid* grdDocumentos;

    // "D&istância".
    ui::TabSheet* TabSheet4;
    ui::Panel* Panel2;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton7;
    ui::DBGrid* DBGrid2;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Adiciona2;
    ui::MenuItem* Exclui2;

    // "C&aracterização do Sistema Produtivo".
    ui::TabSheet* TabSheet5;
    ui::PageControl* PageControl2;
    ui::TabSheet* TabSheet8;           // "Inf&ra-estrutura e Logística da Produção"
    ui::DBRadioGroup* Instalacoes[16]; // DBRadioGroup1 .. DBRadioGroup16
    ui::TabSheet* TabSheet9;           // "&Tipos da Exploração Pecuária"
    ui::DBCheckBox* Exploracao[4];     // DBCheckBox2 .. DBCheckBox5
    ui::TabSheet* TabSheet10;          // "Siste&mas de Criação e Alimentação"
    ui::DBRadioGroup* DBRadioGroup18;  // CRIACAO_ALIMENTACAO
    ui::TabSheet* TabSheet11;          // "&Pastagem/ Aguada/ Roçada"
    ui::DBMemo* DBMemo4;               // PASTAGEM
    ui::DBMemo* DBMemo5;               // TIPOS_AGUADA
    ui::DBRadioGroup* DBRadioGroup19;  // TIPOS_ROCADA
    ui::TabSheet* TabSheet12;          // "&Destino dos animais mortos"
    ui::DBRadioGroup* DBRadioGroup20;  // DESTINO_ANIMAL_MORTO
    ui::DBMemo* DBMemo6;               // DESTINO_MORTO_OUTROS

    // "&Histórico Bloqueio".
    ui::TabSheet* TabSheet6;
    ui::DBGrid* DBGrid3;

    // "Histórico Monitoramento".
    ui::TabSheet* TabSheet7;
    ui::Panel* pnlMonitoramento;
    ui::SpeedButton* btnIntegracaoNicePlanet;
    ui::CxGrid* grdMonitoramento;

    // City and state of a postal code (parameter CEP).
    db::Query* Q_Cidade;
    // The property's distances per company; every post and delete is written at once.
    db::Query* Q_Propriedade_Rural_Distancia;
    db::UpdateSQL* Upd_PropriedadeRuralDistancia;
    ui::DataSource* DS_Propriedade_Rural_Distancia;
    // The property's documents not marked as deleted; every post is written at once.
    db::Query* Q_Documentos;
    db::UpdateSQL* updDocumentos;
    ui::DataSource* dtsDocumentos;
    // The cattle-purchase parameters of the current company.
    db::Query* Q_Parametro_Compra;
    // The monitoring requests of the property and of its purchase orders, newest first; every
    // post is written at once.
    db::Query* Q_Monitoramento;
    db::UpdateSQL* UPD_Monitoramento;
    ui::DataSource* dtsMonitoramento;

    // The postal-code look-up (owned by this form), the document dialog and the monitoring-priority
    // dialog (without owner, freed by this form).
    IConsultaCep* F_CEP = nullptr;
    TF_PropriedadeRuralDetalheDocumentos* documentos = nullptr;
    TF_OrdemCompraDetalhePrioridadeMonitoramento* prioridade = nullptr;

    // IPropriedadeRuralDetalhe: the record operations of the base, and what the checks before
    // a save need of this form.
    void NovoRegistro(db::Query& MTable) override { TF_DetailGrid5::NovoRegistro(MTable); }
    void AlteraRegistro(db::Query& MTable) override { TF_DetailGrid5::AlteraRegistro(MTable); }
    void ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno) override
    {
        TF_DetailGrid5::ExcluiRegistro(MTable, Pergunta, Retorno);
    }
    void DefineLegendaPecuarista(const std::string& Legenda) override;
    bool DetalheVisivel() const override;
    std::string TextoEndereco() const override;
    void AtivaDadosGerais() override;
    void FocaEndereco() override;
    void FocaInscricao() override;

    // Handlers.
    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    virtual void FormDestroy(ui::Component* Sender);
    void FormClose(ui::Component* Sender, ui::CloseAction& Action) override;
    virtual void FormCloseQuery(ui::Component* Sender, bool& CanClose);
    void B_NovoClick(ui::Component* Sender) override;
    void B_GravaClick(ui::Component* Sender) override;
    void B_SairClick(ui::Component* Sender) override;
    virtual void PageControl1Change(ui::Component* Sender);
    virtual void DBEdit6Exit(ui::Component* Sender);
    virtual void DBEdit6KeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void SpeedButton8Click(ui::Component* Sender);
    virtual void sbCadastroCepClick(ui::Component* Sender);
    virtual void DBRadioGroup20Click(ui::Component* Sender);
    virtual void DBEdit5KeyPress(ui::Component* Sender, ui::KeyChar& Key);
    // Documents.
    virtual void btnInserirDocumentoClick(ui::Component* Sender);
    virtual void btnAlterarDocumentosClick(ui::Component* Sender);
    virtual void btnExcluirDocumentoClick(ui::Component* Sender);
    virtual void grdDocumentosDBTableView1DblClick(ui::Component* Sender);
    virtual void Q_DocumentosAfterInsert(db::Query& DataSet);
    virtual void Q_DocumentosAfterPost(db::Query& DataSet);
    // Monitoring.
    virtual void btnIntegracaoNicePlanetClick(ui::Component* Sender);
    virtual void Q_MonitoramentoAfterInsert(db::Query& DataSet);
    virtual void Q_MonitoramentoAfterPost(db::Query& DataSet);
    // Distances.
    virtual void SpeedButton5Click(ui::Component* Sender);
    virtual void SpeedButton7Click(ui::Component* Sender);
    virtual void DBGrid2Enter(ui::Component* Sender);
    virtual void DBGrid2KeyDown(ui::Component* Sender, ui::Word& Key, ui::ShiftState Shift);
    virtual void DBGrid2ColExit(ui::Component* Sender);
    virtual void DBGrid2TitleClick(ui::GridColumn* Column);
    virtual void Q_Propriedade_Rural_DistanciaAfterInsert(db::Query& DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterScroll(db::Query& DataSet);
    virtual void Q_Propriedade_Rural_DistanciaBeforePost(db::Query& DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterPost(db::Query& DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterDelete(db::Query& DataSet);

    // The editor's own steps.
    void ExibeNumeroADEPARA();
    int ConsultaCepLocal(const std::string& CEP);
    // Reads the distances and the documents of the record again.
    void AbreDistancias();
    void AbreDocumentos();
    void AbreMonitoramento();

private:
    // The distance row being edited or inserted is posted when something was typed in it, and
    // dropped otherwise.
    void assentaDistancia();
    // The distance row is settled; then the record must have a distance.
    void exigeDistancia();
    // A new record stored ahead of what must point at it (a document, a monitoring request).
    void gravaNova();
    bool usaWebServiceCep();
    // The look-up's result into the record (the postal code itself too when comCep).
    void copiaDadosCep(bool comCep);
    // The record holds a change (typed text handed to its fields first).
    bool registroMudou();
    // Opens the document dialog for a new document or the current one.
    void editaDocumento(bool novo);
    void buildComplementares();
    void buildDocumentos();
    void buildDistancia();
    void buildCaracterizacao();
    void buildHistoricos();
    void buildMonitoramento();
    // The button's hint from the newest request: consult while it has no monitoring id.
    void AtualizaHintMonitoramento();
    // The request or consultation of one click, through the client made for it.
    void solicitaMonitoramento(IClienteMonitoramento& cliente);
    void AbreParametroCompra();

    std::unique_ptr<db::Query> cidade_, distancia_, documentos_, parametroCompra_, monitoramento_;
    std::unique_ptr<db::UpdateSQL> updDistancia_, updDocumentos_, updMonitoramento_;
};

extern TF_PropriedadeRuralDetalhe* F_PropriedadeRuralDetalhe;
