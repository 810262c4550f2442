/*
 * Gives the editor its record operations, with questions in three languages and ordering by column
 * title. The operations pass the list's own query to the steps inherited from RecordEditor, and
 * the buttons hand over the focused control's value before they save.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/SqlMarkers.h"

#include "db/query.h"

#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/desktop.h"

TF_DetailGrid5::TF_DetailGrid5(ui::Component* owner)
    : RecordEditor(owner, {.novo = "Gravar e inserir um registro",
                           .grava = "Gravar e fechar a tela",
                           .sair = "Fechar a janela",
                           .modifica = ui::MakeShortCut(ui::VK_RETURN, 0)})
{
    SetName("F_DetailGrid5");
    siLang_F_DetailGrid5 = new ui::LangContainer(this, "siLang_F_DetailGrid5");
    siLang_F_DetailGrid5->AddString("IDS_0",
                                    {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    siLang_F_DetailGrid5->AddString(
        "IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"});
}

// ---------------------------------------------------------------- record operations

void TF_DetailGrid5::NovoRegistro(db::Query& MTable)
{
    // Set before Novo, which takes no query and relies on the one stored here.
    MainTable = &MTable;
    leDireitos();
    encerraSessaoSomenteLeitura();
    Novo();
    mostraSobre(MTable);
}

void TF_DetailGrid5::ConsultaRegistro(db::Query& MTable)
{
    // The states are read before the form is shown and put back by the step passed on: a B_Novo
    // that was disabled stays disabled. The step holds these locals by reference, so it must run
    // before this method returns.
    const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
    const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
    mostraParaConsulta(MTable, [&] {
        B_Grava->SetEnabled(grava);
        B_Novo->SetEnabled(novo);
        Grava1->SetEnabled(grava1);
        Novo1->SetEnabled(novo1);
    });
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    // The text is looked up only when the question will be asked.
    exclui(MTable, Pergunta, Retorno, Pergunta ? siLang_F_DetailGrid5->GetText("IDS_0") : std::string());
}

void TF_DetailGrid5::Novo() { insere(); }

// Does not run the focused control's exit step; code that calls it directly must do that first if
// an edit may be pending.
void TF_DetailGrid5::Grava() { salva(); }

void TF_DetailGrid5::CliqueTitulo(ui::GridColumn* Column)
{
    ui::HourGlass ampulheta;
    const std::string campo = Column->FieldName();
    db::Query& q = framework::ConsultaDaColuna(*Column);
    framework::ReplaceOrderBy(q.SQL(), framework::OrderByLine(campo), framework::WhereMarkerRule::WhenNoOrderMarker);
    q.Open();
}

// ---------------------------------------------------------------- handlers

void TF_DetailGrid5::B_NovoClick(ui::Component* Sender)
{
    // Has to precede Grava, or a value still being typed could miss the save.
    ExecutaOnExit();
    Grava();
    Novo();
    // The derived form's defaults for a new record apply again.
    if (OnShow) OnShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(ui::Component*)
{
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::FormCreate(ui::Component*)
{
    OnCommit = [](int) {};
    OnCancel = [] {};
    // Remembers the control that is active at creation, so that FormShow can return the focus to
    // it.
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(ui::Component*)
{
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormClose(ui::Component*, ui::CloseAction& Action)
{
    perguntaAoFechar(Action, siLang_F_DetailGrid5->GetText("IDS_1"), true);
}
