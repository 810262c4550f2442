#pragma once
// Base of the framework's record editors: a list form hands its main query to NovoRegistro,
// AlteraRegistro, ExcluiRegistro or ConsultaRegistro; the editor works on that same query,
// shows itself modally over it and saves with a transaction around the cached updates.
#include "framework/RecordEditor.h"

#include "ui/lang.h"

namespace ui {
class GridColumn;
}

class TF_DetailGrid5 : public framework::RecordEditor {
public:
    UI_CLASS("TF_DetailGrid5", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_DetailGrid5(ui::Component* owner);

    ui::LangContainer* siLang_F_DetailGrid5;

    // Record operations on the list's query.
    void NovoRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);
    // With Pergunta the person is asked and Retorno is the answer; otherwise Retorno decides
    // (ui::mrYes deletes, anything else does nothing).
    void ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno);

    void Novo();
    void Grava();
    void CliqueTitulo(ui::GridColumn* Column);

    void B_NovoClick(ui::Component* Sender) override;
    void B_GravaClick(ui::Component* Sender) override;
    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    void FormClose(ui::Component* Sender, ui::CloseAction& Action) override;

protected:
    void GravaRegistro() override { Grava(); }
};
