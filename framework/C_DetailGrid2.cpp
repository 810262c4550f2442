/*
 * Supplies the record operations of this editor by combining the steps of RecordEditor: insert,
 * save, delete and show. The buttons go through the virtual Novo and Grava, so a derived form's
 * version takes effect there too.
 */
#include "framework/C_DetailGrid2.h"

#include "db/query.h"

TF_DetailGrid2::TF_DetailGrid2(ui::Component* owner)
    : RecordEditor(owner, {.novo = "Grava e insere um novo registro",
                           .grava = "Grava e fecha a tela",
                           .sair = "Fechar a tela",
                           .modifica = ui::MakeShortCut(ui::VK_RETURN, ui::ssAlt)})
{
    SetName("F_DetailGrid2");
}

void TF_DetailGrid2::NovoRegistro(db::Query& MTable)
{
    leDireitos();
    encerraSessaoSomenteLeitura();
    // Must come before Novo, which receives no query of its own.
    MainTable = &MTable;
    Novo();
    mostraSobre(MTable);
}

void TF_DetailGrid2::ConsultaRegistro(db::Query& MTable)
{
    mostraParaConsulta(MTable, [this] {
        // Both are switched on whatever their state was before the consultation.
        for (ui::SpeedButton* b : {B_Grava, B_Novo}) b->SetEnabled(true);
        for (ui::MenuItem* m : {Grava1, Novo1}) m->SetEnabled(true);
    });
}

void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable) { exclui(MTable, true, 0, "Deseja excluir registro?"); }

void TF_DetailGrid2::Novo() { insere(); }

void TF_DetailGrid2::Grava()
{
    ExecutaOnExit();
    salva();
}

void TF_DetailGrid2::B_NovoClick(ui::Component* Sender)
{
    // An exception while saving skips Novo, so no new record is started over unsaved data.
    Grava();
    Novo();
    // The derived form's defaults for a new record apply again.
    if (OnShow) OnShow(Sender);
}

void TF_DetailGrid2::B_GravaClick(ui::Component*)
{
    // Close is reached only after a save that did not throw.
    Grava();
    Close();
}

void TF_DetailGrid2::FormCreate(ui::Component*)
{
    OnCommit = [](int) {};
    OnCancel = [] {};
    SavedObjects.clear();
}

void TF_DetailGrid2::FormShow(ui::Component*)
{
    // The first field is a convenience: a control that cannot take the focus costs nothing.
    try {
        if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus()) FirstTabField->SetFocus();
    } catch (const std::exception&) {}
}

void TF_DetailGrid2::FormClose(ui::Component*, ui::CloseAction& Action)
{
    perguntaAoFechar(Action, "Dados alterados. Deseja gravar o registro?", false);
}
