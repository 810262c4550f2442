#pragma once
// The register of the host's local postal-code table: the postal codes with street and city,
// a record form to add, change and delete them, and a printed list.
#include "framework/C_EntryGrid2.h"

#include "ui/dbcontrols.h"

#include <memory>

namespace db {
class Query;
class UpdateSQL;
} // namespace db
namespace ui {
class DBGrid;
}

class TF_CepCadastro : public TF_EntryGrid2 {
public:
    UI_CLASS("TF_CepCadastro", "TF_EntryGrid2", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
             "TControl", "TComponent")
    explicit TF_CepCadastro(ui::Component* owner);
    ~TF_CepCadastro() override;

    db::Query* Q_Cep;
    db::UpdateSQL* Upd_Cep;
    ui::DataSource* DS_Cep;
    ui::DBGrid* DBGrid1;

    void FormCreate(ui::Component* Sender) override;
    void FormShow(ui::Component* Sender) override;
    void FormDestroy(ui::Component* Sender) override;
    virtual void B_NovoClick(ui::Component* Sender);
    void B_AlteraClick(ui::Component* Sender) override;
    void B_ExcluiClick(ui::Component* Sender) override;
    void B_PrintClick(ui::Component* Sender) override;
    virtual void Q_CepAfterOpen(db::Query& DataSet);

private:
    std::unique_ptr<db::Query> cep_;
    std::unique_ptr<db::UpdateSQL> updCep_;
};
