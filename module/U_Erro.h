#pragma once
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menus.h"

#include <exception>
#include <string>

// The module's message form: every error that reaches the application object is shown here
// with the user's text that the database gives for it.
class TF_Erro : public ui::Form {
public:
    UI_CLASS("TF_Erro", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_Erro(ui::Component* owner);

    ui::Image* Image1;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Fechar1;
    ui::MenuItem* Copiarinformaestcnicas1;

    // The exception's own text of the last error shown.
    std::string sMensagemTecnica;

    // The application object's exception handler.
    void Translate(ui::Component* Sender, const std::exception& E);
    void SpeedButton1Click(ui::Component* Sender);
    void Copiarinformaestcnicas1Click(ui::Component* Sender);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ProcessarContabilizacao();
};

extern TF_Erro* F_Erro;
