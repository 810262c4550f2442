#pragma once
// The printed list of the postal-code register: the framework's report page titled "Cep", a
// column header and one line per postal code with its city.
#include "framework/U_Relatorio_Default.h"

namespace db {
class Query;
}

class TF_Relatorio_Cep : public TF_Relatorio_Default {
public:
    UI_CLASS("TF_Relatorio_Cep", "TF_Relatorio_Default", "TQuickRep", "TReport", "TComponent")
    // Prints the rows of the register's query Q_Cep.
    TF_Relatorio_Cep(ui::Component* owner, db::Query* Q_Cep);

    report::Band* ColumnHeaderBand1;
    report::Label* QRLabel2; // "Cep"
    report::Label* QRLabel3; // "Cidade"
    report::Band* DetailBand1;
    report::DBText* QRDBText1; // CEP
    report::DBText* QRDBText2; // CIDADE
};
