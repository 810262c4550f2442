/*
 * Edits one postal code in controls bound to the register's data source and keeps the city's name
 * in step with its id. A typed id and one picked in the search both end in DBEdit3Exit, which
 * looks up the name and writes it to CIDADE. The handlers write through the inherited MainTable,
 * which has to be the dataset behind DS_Cep for the controls to show the result.
 */
#include "property/U_CepCadastroDetalhe.h"

#include "framework/C_PesquisaGlobal2.h"
#include "services/U_VORDA.h"

#include "db/query.h"

#include "rtl/errors.h"

TF_CepCadastroDetalhe* F_CepCadastroDetalhe = nullptr;

namespace {

const char* const kPesquisaCidades =
    "select id_cidade \"Código\", descricao \"Descrição\", uf \"UF\" from vorda_fin.cidade";

bool EmEdicao(const db::Query& q)
{
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

} // namespace

TF_CepCadastroDetalhe::TF_CepCadastroDetalhe(ui::Component* owner, ui::DataSource* DS_Cep) : TF_DetailGrid2(owner)
{
    SetName("F_CepCadastroDetalhe");
    SetCaption("Detalhes Cep");
    SetClientSize(470, 150);

    // The table holds the addresses of the member pointers, since the controls do not exist yet;
    // the loop fills them in.
    struct Campo {
        ui::Label** rotulo;
        const char* nomeRotulo;
        const char* texto;
        ui::DBEdit** edit;
        const char* nomeEdit;
        const char* campo;
        int topo, largura;
    } const campos[] = {
        {&Label1, "Label1", "Cep", &DBEdit1, "DBEdit1", "CEP", 52, 90},
        {&Label2, "Label2", "Logradouro", &DBEdit2, "DBEdit2", "LOGRADOURO", 80, 360},
        {&Label3, "Label3", "Cidade", &DBEdit3, "DBEdit3", "CODIGO_CIDADE", 108, 70},
    };
    for (const Campo& c : campos) {
        auto* rotulo = new ui::Label(this, this, c.nomeRotulo, c.texto);
        // A label 15 high beside an edit 21 high is centred by (21 - 15) / 2 = 3.
        rotulo->SetBounds(12, c.topo + 3, 80, 15);
        auto* edit = new ui::DBEdit(this, this, c.nomeEdit);
        edit->SetBounds(96, c.topo, c.largura, 21);
        edit->SetDataSource(DS_Cep);
        edit->SetDataField(c.campo);
        *c.rotulo = rotulo;
        *c.edit = edit;
    }
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    DBEdit3->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) { DBEdit3KeyDown(s, k, sh); };
    b_cep = new ui::SpeedButton(this, this, "b_cep", "");
    b_cep->SetGlyph(ui::GlyphIcon(ui::Glyph::Find));
    b_cep->SetBounds(170, 107, 23, 23);
    b_cep->OnClick = [this](ui::Component* s) { b_cepClick(s); };
    DBText1 = new ui::DBText(this, this, "DBText1");
    DBText1->SetBounds(200, 111, 260, 15);
    DBText1->SetDataSource(DS_Cep);
    DBText1->SetDataField("CIDADE");
}

TF_CepCadastroDetalhe::~TF_CepCadastroDetalhe()
{
    // The test keeps this form from clearing a pointer that already names another one.
    if (F_CepCadastroDetalhe == this) F_CepCadastroDetalhe = nullptr;
}

void TF_CepCadastroDetalhe::FormShow(ui::Component* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
}

void TF_CepCadastroDetalhe::DBEdit3KeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    // Going through Click gives the key and the mouse the same path.
    if (Key == ui::VK_F3) b_cep->Click();
}

void TF_CepCadastroDetalhe::b_cepClick(ui::Component*)
{
    DBEdit3->SetFocus();
    if (!F_PesquisaGlobal2) throw rtl::Exception("A pesquisa de cidades não está disponível.");
    const rtl::Variant cidade = F_PesquisaGlobal2->Open(kPesquisaCidades, 1, 2, 1, pgWordSearch);
    // Without a chosen city the row is neither put into edit state nor changed.
    if (cidade.isNull()) return;
    // A row being inserted must stay an insert, so Edit is called only outside both editing
    // states.
    if (!EmEdicao(*MainTable)) MainTable->Edit();
    MainTable->FieldByName("CODIGO_CIDADE").setValue(cidade);
    // Setting the field in code does not leave the edit, so the name is refreshed here.
    DBEdit3Exit(DBEdit3);
}

// The city's name beside its id; empty when there is no such city (the id may still be saved).
void TF_CepCadastroDetalhe::DBEdit3Exit(ui::Component*)
{
    // Merely tabbing through a row that is not being edited must not change it.
    if (!MainTable || !EmEdicao(*MainTable)) return;
    db::Field& id = MainTable->FieldByName("CODIGO_CIDADE");
    const rtl::Variant nome = BuscaCampo("VORDA_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", "", rtl::Variant(id.AsString()));
    MainTable->FieldByName("CIDADE").setAsString(nome.isNull() ? std::string() : nome.toString());
}
