#pragma once
// The postal-code look-up through the data-module server's service: the access hash and
// session description every call carries, and TF_CEP, the dialog that looks a code up
// directly (Consulta) or lets the person search by address and pick one (Pesquisa). Every
// code found is copied, with its city, into the local tables VORDA_FIN.CEP and VORDA_FIN.CIDADE.
//
// Settings (the module's environment), agreed with the service:
//   VORDA_DATAMODULE_URL   scheme, host and port of the data-module server
//   VORDA_CEP_HASH_PREFIX  text placed before the hashed identification
//   VORDA_CEP_HASH_DIGIT   the one digit that follows the identification
//   VORDA_CEP_HASH_SUFFIX  text placed after it
#include "property/ConsultaCep.h"

#include "ui/form.h"

#include "db/database.h"
#include "db/query.h"

#include <memory>
#include <string>

namespace db {
class Connection;
}
namespace ui {
class CxGrid;
class DataSource;
class Edit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class SpeedButton;
class SpinEdit;
class ToolBar;
} // namespace ui

// MD5 of prefix + Texto + suffix, as 32 upper-case hexadecimal characters. Raises
// rtl::Exception when the prefix or suffix setting is missing.
std::string HashAutenticacao(const std::string& Texto);
// The database name (upper case) followed by the current company's tax number in digits;
// empty when the company has no row.
std::string IdentificacaoCliente();
// "SR:<server> CL:<client> DB:<database> U:<os user> UC:<session user>"; empty without a row.
std::string InfoSessao();
// The hash every call sends: of IdentificacaoCliente followed by the digit setting.
std::string HashDaChamada();

// Results of Consulta and Pesquisa.
inline constexpr int kCepEncontrado = 0;
inline constexpr int kCepNaoEncontrado = -1;
inline constexpr int kCepCancelado = -2;
inline constexpr int kCepFalha = 9;

class TF_CEP : public ui::Form, public IConsultaCep {
public:
    UI_CLASS("TF_CEP", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl", "TControl", "TComponent")
    explicit TF_CEP(ui::Component* owner);
    ~TF_CEP() override;

    // The last successful look-up; the next Consulta clears it.
    TDadosCEP& Dados() override { return Dados_; }

    // Looks a code of the form "78000-000" up; 0 found (local tables completed), -1 not found
    // or not of that form (no call then), 9 any failure.
    int Consulta(const std::string& pCEP) override;
    // Shows the dialog; -2 unless it closes with OK, else Consulta of the chosen row's code.
    int Pesquisa() override;
    // Adds the city and the postal code of Dados to the local tables when they are missing.
    void SincronizaTabelas();
    // Empties Dados.
    void Inicializa();

    ui::Panel* Panel1;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel2;
    ui::Edit* edtMunic;
    ui::Edit* edtUf;
    ui::Edit* edtEnd;
    ui::Edit* edtBairro;
    ui::SpinEdit* spnLimite;
    // The result list, kept between showings.
    db::Query* CDS;
    ui::DataSource* DataSource1;
    ui::CxGrid* cxGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    db::Query* Q_Cidade;
    db::Query* Q_CEP;

    virtual void B_LocalizaClick(ui::Component* Sender);
    virtual void B_OKClick(ui::Component* Sender);
    virtual void B_CancelaClick(ui::Component* Sender);
    virtual void cxGrid1DBTableView1DblClick(ui::Component* Sender);
    virtual void Pesquisar1Click(ui::Component* Sender);
    virtual void OK1Click(ui::Component* Sender);
    virtual void Cancela1Click(ui::Component* Sender);

protected:
    void BeforeDestruction() override;

private:
    // The result list lives in an in-memory database of its own.
    std::unique_ptr<db::Connection> memoria_;
    std::unique_ptr<db::Database> memoriaDb_;
    std::unique_ptr<db::Query> cds_, cidade_, cep_;
    TDadosCEP Dados_;
};
