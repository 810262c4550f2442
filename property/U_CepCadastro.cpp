/*
 * Browses the postal-code table in a read-only grid and passes record changes to a detail form and
 * printing to a report. The grid, the detail form and the report are all given the one query
 * Q_Cep, so the record handlers act on the grid's current row. Changes are cached in the query and
 * written through the statements of Upd_Cep. FormCreate has to run before the record handlers,
 * because it makes the detail form they call.
 */
#include "property/U_CepCadastro.h"

#include "property/U_CepCadastroDetalhe.h"
#include "property/U_Relatorio_Cep.h"
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "db/updatesql.h"

#include "ui/dbgrid.h"

TF_CepCadastro::TF_CepCadastro(ui::Component* owner)
    : TF_EntryGrid2(owner), cep_(std::make_unique<db::Query>(kDatabaseName)), updCep_(std::make_unique<db::UpdateSQL>())
{
    SetName("F_CepCadastro");
    SetCaption("Cep");
    SetClientSize(560, 380);

    // Plain pointers to the objects owned by cep_ and updCep_; they must not be deleted.
    Q_Cep = cep_.get();
    Upd_Cep = updCep_.get();
    // The left join keeps postal codes whose city id matches no city. The outer select turns
    // CIDADE into an ordinary column that a condition or sort can name.
    Q_Cep->SQL().SetText("SELECT * FROM (\n"
                         "SELECT CEP.CEP,\n"
                         "       CEP.LOGRADOURO,\n"
                         "       CEP.CODIGO_CIDADE,\n"
                         "       CIDADE.DESCRICAO CIDADE\n"
                         "  FROM VORDA_FIN.CEP CEP\n"
                         "  LEFT JOIN VORDA_FIN.CIDADE CIDADE ON CIDADE.ID_CIDADE = CEP.CODIGO_CIDADE\n"
                         ")");
    // The rows come from a join, so the update object supplies the statements. They leave out
    // CIDADE, which belongs to the other table.
    Q_Cep->setCachedUpdates(true);
    Q_Cep->setUpdateObject(Upd_Cep);
    // A changed postal code updates the row found by its old number.
    Upd_Cep->ModifySQL().SetText("UPDATE VORDA_FIN.CEP\n"
                                 "   SET CEP = :CEP,\n"
                                 "       LOGRADOURO = :LOGRADOURO,\n"
                                 "       CODIGO_CIDADE = :CODIGO_CIDADE\n"
                                 " WHERE CEP = :OLD_CEP");
    Upd_Cep->InsertSQL().SetText("INSERT INTO VORDA_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE)\n"
                                 "VALUES (:CEP, :LOGRADOURO, :CODIGO_CIDADE)");
    Upd_Cep->DeleteSQL().SetText("DELETE FROM VORDA_FIN.CEP WHERE CEP = :OLD_CEP");
    Q_Cep->AfterOpen = [this](db::Query& q) { Q_CepAfterOpen(q); };
    DS_Cep = new ui::DataSource(this, "DS_Cep", Q_Cep);

    DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Cep);
    DBGrid1->AddColumn("CEP", "Cep", 80);
    DBGrid1->AddColumn("LOGRADOURO", "Logradouro", 240);
    DBGrid1->AddColumn("CIDADE", "Cidade", 180);
    DBGrid1->OnDblClick = [this](ui::Component* s) { B_AlteraClick(s); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { OnCliqueTitulo(c); };

    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
}

TF_CepCadastro::~TF_CepCadastro()
{
    // The query's handler points into this form.
    Q_Cep->AfterOpen = nullptr;
}

void TF_CepCadastro::FormCreate(ui::Component* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Cep;
    F_CepCadastroDetalhe = ui::CreateForm<TF_CepCadastroDetalhe>(this, DS_Cep);
}

void TF_CepCadastro::FormShow(ui::Component* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    // Closing first makes each showing run the select again.
    Q_Cep->Close();
    Q_Cep->Open();
}

void TF_CepCadastro::FormDestroy(ui::Component* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    // The detail form's destructor clears this pointer, so the test covers a form that is already
    // gone.
    if (F_CepCadastroDetalhe) F_CepCadastroDetalhe->Release();
}

void TF_CepCadastro::Q_CepAfterOpen(db::Query& DataSet)
{
    // Five digits, a literal hyphen and three digits; the 1 keeps the hyphen in the text, so
    // 01310100 becomes 01310-100.
    if (db::Field* cep = DataSet.FindField("CEP")) cep->setEditMask("00000\\-000;1;_");
}

void TF_CepCadastro::B_NovoClick(ui::Component*) { F_CepCadastroDetalhe->NovoRegistro(*Q_Cep); }

void TF_CepCadastro::B_AlteraClick(ui::Component* Sender)
{
    // The base step runs before the detail form is called, as in the delete handler.
    TF_EntryGrid2::B_AlteraClick(Sender);
    F_CepCadastroDetalhe->AlteraRegistro(*Q_Cep);
}

void TF_CepCadastro::B_ExcluiClick(ui::Component* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    F_CepCadastroDetalhe->ExcluiRegistro(*Q_Cep);
}

void TF_CepCadastro::B_PrintClick(ui::Component* Sender)
{
    TF_EntryGrid2::B_PrintClick(Sender);
    // The custom deleter ends the report through Free, even when Preview throws.
    std::unique_ptr<TF_Relatorio_Cep, void (*)(TF_Relatorio_Cep*)> relatorio(new TF_Relatorio_Cep(this, Q_Cep),
                                                                             [](TF_Relatorio_Cep* r) { r->Free(); });
    relatorio->Preview();
}
