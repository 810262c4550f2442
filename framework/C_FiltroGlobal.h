#pragma once
// The expression filter of the older register lists: the person writes a criterion with the help
// of buttons that append column comparisons, connectors and parentheses, and picks the ordering.
// The dialog checks the criterion against the database and returns the list's new SQL text.
// With Oculto the same steps run without showing the dialog (re-applying a stored criterion).
#include "framework/C_Global_Form5.h"

#include "rtl/variant.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace db {
class Query;
} // namespace db
namespace ui {
class CheckBox;
class GroupBox;
class Label;
class ListBox;
class Memo;
class PageControl;
class SpeedButton;
class TabSheet;
} // namespace ui

class TF_FiltroGlobal : public TF_Global_Form5 {
public:
    UI_CLASS("TF_FiltroGlobal", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_FiltroGlobal(ui::Component* owner);
    ~TF_FiltroGlobal() override;

    // Set by the caller.
    std::string SQL_MAINTABLE;
    std::string CONDICAO_EXTRA;
    // Built by the last accepted OK.
    std::string ResultCommand;
    // Per parameter of the list's query: value, name, data type (ordinal).
    std::vector<std::array<rtl::Variant, 3>> ParametersValues;
    int ParametersCount = 0;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1; // "Critério de Seleção"
    ui::TabSheet* TabSheet2; // "Classificação"
    ui::Label* Label1;       // "Campos disponíveis"
    ui::Label* Label2;       // "Critério"
    ui::ListBox* ListFieldWhere;
    ui::Memo* MemoWhere;
    ui::GroupBox* GroupBox1; // "Operadores"
    ui::SpeedButton* B_Igual;
    ui::SpeedButton* B_Diferente;
    ui::SpeedButton* B_Menor;
    ui::SpeedButton* B_Maior;
    ui::SpeedButton* B_MenorIgual;
    ui::SpeedButton* B_MaiorIgual;
    ui::SpeedButton* B_Iniciado;
    ui::SpeedButton* B_Contendo;
    ui::SpeedButton* B_Finalizado;
    ui::SpeedButton* B_Periodo;
    ui::SpeedButton* B_E;
    ui::SpeedButton* B_OU;
    ui::SpeedButton* B_AbreParenteses;
    ui::SpeedButton* B_FechaParenteses;
    ui::SpeedButton* SpeedButton1; // "&Limpar"
    ui::SpeedButton* SpeedButton2; // "&Restaurar"
    ui::Label* Label3;             // "Campos disponíveis"
    ui::Label* Label4;             // "Classificar por"
    ui::ListBox* ListFieldOrder;
    ui::ListBox* ListFieldOrderSelect;
    ui::SpeedButton* B_adiciona;
    ui::SpeedButton* B_Remove;
    ui::CheckBox* ckDesc;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    db::Query* Query1;

    // Returns the SQL text the list should use: the built one after an accepted OK, the list's
    // current text otherwise.
    std::string Filtro(db::Query& MainTable, bool Oculto);

    void B_OKClick(ui::Component* Sender);
    void B_adicionaClick(ui::Component* Sender);
    void B_RemoveClick(ui::Component* Sender);

private:
    // The comparison buttons: input box, then the column check, then the literal.
    void Compara(const char* operador, const char* caixa);
    // The LIKE buttons: the pattern around the typed value.
    void Semelhante(const char* caixa, const char* antes, const char* depois);
    void Periodo();
    void Acrescenta(const std::string& texto);
    std::string ColunaSelecionada() const;
    // The literal of a typed value for the selected column; false after an unreadable date.
    bool Literal(const std::string& coluna, const std::string& valor, std::string& literal);
    std::string Ordenacao() const;

    db::Query* MTable = nullptr;
    std::string StrWhere;
    std::unique_ptr<db::Query> query1_;
};

extern TF_FiltroGlobal* F_FiltroGlobal;
