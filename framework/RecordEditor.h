#pragma once
// What the framework's record editors share: a list form hands its main query to a record
// operation; the editor works on that same query, shows itself modally over it, saves and
// deletes with a transaction around the cached updates, and gives a user without the update
// right a read-only session. The newer and the older detail bases build on it.
#include "framework/C_Global_Form5.h"

#include "ui/menus.h"
#include "ui/style.h"

#include "rtl/variant.h"

#include <functional>
#include <string>
#include <vector>

namespace db {
class Query;
}
namespace ui {
class GridColumn;
}

namespace framework {

// The record rights of the session's user in the current program; true = denied.
struct DireitosRegistro {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
// Reads the rights from the host's core package on kDatabaseName: a flag is denied exactly when
// its value is 1 (null counts as allowed).
DireitosRegistro LeDireitosRegistro();

// Texts of a refused record operation.
inline constexpr const char* kSemDireitoIncluir = "Atenção! Você não tem permissão para incluir registros.";
inline constexpr const char* kSemDireitoAlterar = "Atenção! Você não tem permissão para alterar registros.";
inline constexpr const char* kSemDireitoExcluir = "Atenção! Você não tem permissão para excluir registros.";

// A tool-bar button of the framework's forms: flat, glyph above the caption, bold navy text.
ui::SpeedButton* BotaoBarra(ui::Component* owner, ui::ToolBar* bar, const char* name, const char* caption,
                            const char* hint, ui::Glyph glyph);

// A divider between groups of tool-bar buttons.
ui::Bevel* DivisorBarra(ui::Component* owner, ui::ToolBar* bar, const char* name);

// Enter moves to the next control and is consumed; in a data grid (TDBGrid) it walks the
// columns, wrapping from the last to the first, and the grid still gets the key; with
// memoKeepsEnter a memo keeps the key for its line break.
void EnterPassaAdiante(ui::Form& form, ui::KeyChar& Key, bool memoKeepsEnter);

// The query behind a grid column: the dataset of the data grid that holds the column.
// Raises rtl::Exception when that grid is not linked to a query.
db::Query& ConsultaDaColuna(const ui::GridColumn& Column);

} // namespace framework

// One saved control state of a read-only session.
struct TSavedObject {
    ui::Component* SavedObject = nullptr;
    std::string SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    ui::NotifyEvent OnShow;
    ui::NotifyEvent OnEnter;
    ui::NotifyEvent OnExit;
    ui::KeyEvent OnKeyDown;
};
// Entry 0 holds the form's show handler; the others the saved controls, as many as there are.
using TSavedObjects = std::vector<TSavedObject>;

namespace framework {

class RecordEditor : public TF_Global_Form5 {
public:
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::Bevel* Template_Separator1;
    ui::SpeedButton* B_Sair;
    ui::Bevel* Template_Separator2;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* N1;
    ui::MenuItem* Sair1;
    // For the derived forms' child grids; no handlers in the base.
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;

    std::string LogVorda;
    TSavedObjects SavedObjects;
    // Entries in use, entry 0 included; 0 when nothing is saved.
    int SavedObjectsCount() const { return int(SavedObjects.size()); }
    // Start a read-only session at the next activation.
    bool SaveObjectsNow = false;
    // The list's query handed to the last record operation (not owned).
    db::Query* MainTable = nullptr;
    int ButtonResult = 0;
    ui::Control* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the save (0) and delete (1) transactions; a derived form may replace it.
    std::function<void(int)> OnCommit;
    std::function<void()> OnCancel;

    // Shows the form over MTable's current record in edit state; a user without the update
    // right gets a read-only session.
    void AlteraRegistro(db::Query& MTable);

    void Altera();
    // Cancels every cached change of MainTable.
    void Cancela();
    // Makes the focused control hand over its value and run its exit check exactly once.
    void ExecutaOnExit();

    // Handlers; derived forms call them as inherited steps of their own.
    virtual void B_NovoClick(ui::Component* Sender) = 0;
    virtual void B_GravaClick(ui::Component* Sender) = 0;
    virtual void B_SairClick(ui::Component* Sender);
    virtual void Novo1Click(ui::Component* Sender);
    virtual void Grava1Click(ui::Component* Sender);
    virtual void Sair1Click(ui::Component* Sender);
    virtual void FormCreate(ui::Component* Sender) = 0;
    virtual void FormShow(ui::Component* Sender) = 0;
    virtual void FormActivate(ui::Component* Sender);
    virtual void FormClose(ui::Component* Sender, ui::CloseAction& Action) = 0;
    virtual void FormKeyPress(ui::Component* Sender, ui::KeyChar& Key);

protected:
    struct Dicas {
        const char* novo;
        const char* grava;
        const char* sair;
        ui::ShortCut modifica; // shortcut of Modifica1
    };
    RecordEditor(ui::Component* owner, const Dicas& dicas);

    // The concrete editor's save, as its save button runs it.
    virtual void GravaRegistro() = 0;

    void leDireitos();
    // Ends a read-only session left from before: the saved states come back.
    void encerraSessaoSomenteLeitura();
    // Shows the form modally over MTable; afterwards an edit or insert still pending is cancelled.
    void mostraSobre(db::Query& MTable);
    // Shows the form for a look with the save and new actions off; depois gives them back. A
    // change typed during the look does not stay behind in the list's query.
    void mostraParaConsulta(db::Query& MTable, const std::function<void()>& depois);
    // Inserts a record into MainTable (a user without the insert right is refused).
    void insere();
    // The save protocol: a transaction when none is open, post, apply, OnCommit(0), commit;
    // on an error rollback, the record back in edit and the error raised again.
    void salva();
    // Deletes MTable's current record when Retorno is Yes (asked with pergunta when Pergunta).
    void exclui(db::Query& MTable, bool Pergunta, int Retorno, const std::string& pergunta);
    // Asks pergunta about unsaved changes on closing: Yes saves (a failure keeps the form
    // open), No cancels, Cancel keeps the form open.
    void perguntaAoFechar(ui::CloseAction& Action, const std::string& pergunta, bool executaOnExit);

private:
    void garanteDireitos();
    [[noreturn]] void recusa(const char* texto);
    void exigeDireitoGravar();
    void voltaInclusao(const std::vector<rtl::Variant>& valores);
    bool direitosLidos_ = false;
};

} // namespace framework
