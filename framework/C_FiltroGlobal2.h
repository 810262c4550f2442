#pragma once
// The criteria-table filter of the register lists: the person fills rows of connector, column,
// operator and values; on OK the rows become the WHERE clause of the list's query, tested
// against the database first, and the list reopens filtered. Values always travel as literals.
#include "framework/C_Global_Form5.h"

#include "db/query.h"
#include "rtl/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace db {
class UpdateSQL;
} // namespace db
namespace ui {
class DataSource;
class DBComboBox;
class DBCtrlGrid;
class DBEdit;
class DBNavigator;
class Label;
class SpeedButton;
} // namespace ui

class TF_FiltroGlobal2 : public TF_Global_Form5 {
public:
    UI_CLASS("TF_FiltroGlobal2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl",
             "TComponent")
    explicit TF_FiltroGlobal2(ui::Component* owner);
    ~TF_FiltroGlobal2() override;

    // The criteria rows: in memory only, nothing reaches the database.
    db::Query* Q_Criterio;
    db::UpdateSQL* Upd_Criterio;
    ui::DataSource* DS_Criterio;
    db::Query* QryTeste;

    ui::Label* Label1; // "Critério de Seleção"
    ui::Label* Label2; // "Campo"
    ui::Label* Label3; // "Operador"
    ui::Label* Label4; // "Valor"
    ui::DBNavigator* DBNavigator1;
    ui::DBCtrlGrid* DBCtrlGrid1;
    ui::DBComboBox* DBComboBox3; // CONECTOR
    ui::DBComboBox* DBComboBox1; // CAMPO
    ui::DBComboBox* DBComboBox2; // OPERADOR
    ui::DBEdit* DBEdit1;         // VALOR1
    ui::DBEdit* DBEdit2;         // VALOR2
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;

    std::vector<rtl::Variant> ParametersValues;
    std::string CampoDefault;
    bool OK = false;

    // Shows the dialog over the list's query and, when the person accepts valid criteria,
    // rewrites and reopens it; OK tells the outcome.
    void Filtro(db::Query& MTable);

    void Q_CriterioAfterInsert(db::Query& DataSet);
    void DBComboBox2Change(ui::Component* Sender);
    void DBEdit1Click(ui::Component* Sender);
    void DBEdit2Click(ui::Component* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The WHERE lines of the criteria rows; raises rtl::EConvertError for an unreadable date.
    std::vector<std::string> CriteriaLines(const db::Query& MTable);
    void applyParameters(db::Query& q) const;

    std::vector<db::FieldType> parameterTypes_;

    std::unique_ptr<db::Query> criterio_;
    std::unique_ptr<db::UpdateSQL> updCriterio_;
    std::unique_ptr<db::Query> teste_;
};

extern TF_FiltroGlobal2* F_FiltroGlobal2;
