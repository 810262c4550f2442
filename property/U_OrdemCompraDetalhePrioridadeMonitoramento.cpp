/*
 * Builds the whole request dialog in code and reports its outcome through a flag, not a return
 * value. Each show lowers the flag, empties the observation and reruns the property query; the
 * confirm button raises the flag and closes the form. A caller therefore has to read the flag
 * after the dialog has closed and before it is shown again.
 */
#include "property/U_OrdemCompraDetalhePrioridadeMonitoramento.h"

#include "property/RegistroAux.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "ui/style.h"

TF_OrdemCompraDetalhePrioridadeMonitoramento* F_OrdemCompraDetalhePrioridadeMonitoramento = nullptr;

TF_OrdemCompraDetalhePrioridadeMonitoramento::TF_OrdemCompraDetalhePrioridadeMonitoramento(ui::Component* owner)
    : TF_Single_Form5(owner), propriedade_(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_OrdemCompraDetalhePrioridadeMonitoramento");
    SetCaption("Prioridade Solicitação Monitoramento");
    SetBorderStyle(ui::BorderStyle::Single);
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(440, 270);

    btnSolicitar = new ui::SpeedButton(this, ToolBar1, "btnSolicitar", "&Solicitar");
    btnSolicitar->SetHint("Solicitar");
    btnSolicitar->SetFlat(true);
    btnSolicitar->SetGlyph(ui::GlyphIcon(ui::Glyph::Ok));
    btnSolicitar->SetGlyphTop(true);
    btnSolicitar->SetFontBold(true);
    btnSolicitar->SetFontColor(ui::clNavy());
    btnSolicitar->Tag = 1;
    B_Sair->SetCaption("&Cancelar");
    B_Sair->Tag = 2;
    btnSolicitar->OnClick = [this](ui::Component* s) { btnSolicitarClick(s); };

    // The unique_ptr member owns the query and this public pointer only gives access to it, so it
    // must not be deleted. The quoted aliases in the select become field names: the combo below
    // lists by "Descrição", and renaming that alias alone would break the binding.
    Q_Propriedade = propriedade_.get();
    registro::Linhas(
        Q_Propriedade->SQL(),
        {"select /*PRG# 3397*/ p.id_propriedade_rural ID_PROPRIEDADE_RURAL, p.descricao \"Descrição\",",
         "       p.cep \"Cep\", p.endereco || ' ' || p.numero \"Endereço\", p.telefone \"Telefone\"",
         "  from vorda_pec.propriedade_rural p",
         " where p.id_propriedade_rural in (select c.numero from vorda.clausula_in c where c.chave = 26)"});
    dtsPropriedade = new ui::DataSource(this, "dtsPropriedade", Q_Propriedade);

    pnlPropriedade = new ui::Panel(this, this, "pnlPropriedade");
    pnlPropriedade->SetBevelOuter(ui::BevelKind::None);
    pnlPropriedade->SetHeight(48);
    pnlPropriedade->SetAlign(ui::Align::Top);
    lblPropriedade = new ui::Label(this, pnlPropriedade, "lblPropriedade", "Propriedade Rural");
    lblPropriedade->SetLeft(8);
    lblPropriedade->SetTop(4);
    cmbPropriedade = new ui::DBLookupComboBox(this, pnlPropriedade, "cmbPropriedade");
    cmbPropriedade->SetBounds(8, 20, 424, 21);
    cmbPropriedade->SetKeyField("ID_PROPRIEDADE_RURAL");
    cmbPropriedade->SetListField("Descrição");
    cmbPropriedade->SetListSource(dtsPropriedade);
    lblPropriedade->SetFocusControl(cmbPropriedade);

    rdgPrioridade = new ui::RadioGroup(this, this, "rdgPrioridade", "Prioridade da Consulta");
    rdgPrioridade->SetItems({"Normal", "Urgente"});
    rdgPrioridade->SetColumns(2);
    rdgPrioridade->SetItemIndex(0);
    rdgPrioridade->SetHeight(48);
    rdgPrioridade->SetAlign(ui::Align::Top);

    grpObservacao = new ui::GroupBox(this, this, "grpObservacao", "Observação");
    grpObservacao->SetAlign(ui::Align::Client);
    edtObservacao = new ui::Memo(this, grpObservacao, "edtObservacao");
    edtObservacao->SetAlign(ui::Align::Client);
}

void TF_OrdemCompraDetalhePrioridadeMonitoramento::FormCreate(ui::Component* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    vNovaSolicitacao = false;
}

// Because the flag is lowered on every show, leaving by the cancel button or by closing the window
// reads as not confirmed, even if the previous showing ended with a confirmation.
void TF_OrdemCompraDetalhePrioridadeMonitoramento::FormShow(ui::Component* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    vConfirmaSolicitacao = false;
    OrganizaBotoes(*ToolBar1);
    edtObservacao->Clear();
    // Closing first makes the open run the select again, so the combo follows the ids stored under
    // the key at this moment. The combo is then set to the id of the current row.
    Q_Propriedade->Close();
    Q_Propriedade->Open();
    cmbPropriedade->SetKeyValue(registro::ValorAtual(*Q_Propriedade, "ID_PROPRIEDADE_RURAL"));
    // The choice is offered only among several properties; nothing reads it.
    pnlPropriedade->SetVisible(Q_Propriedade->RecordCount() > 1);
}

void TF_OrdemCompraDetalhePrioridadeMonitoramento::btnSolicitarClick(ui::Component*)
{
    // The flag is raised before the close, so code that runs while the form closes already sees
    // the confirmation.
    vConfirmaSolicitacao = true;
    Close();
}
