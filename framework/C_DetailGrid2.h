#pragma once
// The earlier record editor base, kept for the registers built on it: the same record
// operations and save protocol as the newer one, with fixed Portuguese texts, a delete that
// always asks, and a new-record and a save step that derived forms may replace.
#include "framework/RecordEditor.h"

class TF_DetailGrid2 : public framework::RecordEditor {
public:
    UI_CLASS("TF_DetailGrid2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_DetailGrid2(ui::Component* owner);

    ui::Component* CurrentComponent = nullptr;

    // Record operations on the list's query.
    void NovoRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);
    // Asks "Deseja excluir registro?"; only Yes deletes.
    void ExcluiRegistro(db::Query& MTable);

    virtual void Novo();
    // Hands the focused control's value over first, then saves.
    virtual void Grava();

    void B_NovoClick(ui::Component* Sender) override;
    void B_GravaClick(ui::Component* Sender) override;
    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    void FormClose(ui::Component* Sender, ui::CloseAction& Action) override;

protected:
    void GravaRegistro() override { Grava(); }
};
