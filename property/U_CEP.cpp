/*
 * Looks postal codes up through the remote service, by code or by address, and copies each code
 * found into the local city and postal-code tables. Consulta is the one path to a result: it fills
 * Dados_, from which SincronizaTabelas adds the missing rows and sets the city id. Pesquisa shows
 * the dialog, where B_LocalizaClick fills an in-memory list, then passes the chosen row's code to
 * Consulta, so a pick makes a second service call. Both kinds of call send HashDaChamada and
 * InfoSessao, which query the shared connection first.
 */
#include "property/U_CEP.h"

#include "property/WS_CEP.h"

#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "db/connection.h"
#include "net/hash.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/strings.h"
#include "ui/controls.h"
#include "ui/dbcontrols.h"
#include "ui/dbgrid.h"
#include "ui/keys.h"
#include "ui/menus.h"
#include "ui/style.h"

#include <climits>
#include <cstdlib>

namespace {

std::string setting(const char* name)
{
    // Only an unset variable raises; one set to an empty text is returned as it is, and
    // HashDaChamada checks the digit further.
    const char* v = std::getenv(name);
    if (!v) throw rtl::Exception(std::string("A configuração ") + name + " da consulta de CEP não está definida.");
    return v;
}

// "78000000" -> "78000-000": a hyphen before the sixth character.
std::string comHifen(const std::string& cep)
{
    // With five characters or fewer the hyphen goes at the end: "780" gives "780-". The code must
    // come without a hyphen, since none is looked for.
    if (cep.size() <= 5) return cep + "-";
    return cep.substr(0, 5) + "-" + cep.substr(5);
}

// One text column of a one-row query on the shared connection; empty without a row.
std::string umValor(const std::string& sql)
{
    db::Query q(kDatabaseName);
    q.SQL().SetText(sql);
    q.Open();
    std::string r;
    if (!q.IsEmpty()) {
        // Joins all columns of the first row with no separator. IdentificacaoCliente relies on
        // this: BANCO "BASE" and CNPJ "123" give "BASE123".
        for (int i = 0; i < q.FieldCount(); ++i) r += q.Fields(i).AsString();
    }
    q.Close();
    return r;
}

ui::SpeedButton* botao(ui::Component* owner, ui::ToolBar* bar, const char* name, const char* caption, ui::Glyph glyph)
{
    auto* b = new ui::SpeedButton(owner, bar, name, caption);
    b->SetGlyph(ui::GlyphIcon(glyph));
    b->SetFlat(true);
    b->SetGlyphTop(true);
    return b;
}

ui::Edit* campo(ui::Component* owner, ui::Panel* panel, const char* name, const char* label, int left, int top,
                int width)
{
    auto* l = new ui::Label(owner, panel, std::string(name) + "_Label", label);
    l->SetBounds(left, top, width, 15);
    auto* e = new ui::Edit(owner, panel, name);
    e->SetBounds(left, top + 16, width, 21);
    e->SetCharCase(ui::CharCase::UpperCase);
    l->SetFocusControl(e);
    return e;
}

} // namespace

std::string HashAutenticacao(const std::string& Texto)
{
    return rtl::UpperCase(net::Md5Hex(setting("VORDA_CEP_HASH_PREFIX") + Texto + setting("VORDA_CEP_HASH_SUFFIX")));
}

std::string IdentificacaoCliente()
{
    return umValor("SELECT UPPER(SUBSTR(SYS_CONTEXT('USERENV', 'DB_NAME'), 1, 100)) AS BANCO,\n"
                   "       SUBSTR(VORDA.SO_NUMERO(CGC), 1, 100) AS CNPJ\n"
                   "  FROM VORDA_FIS.EMPRESA\n"
                   " WHERE CODIGO_EMPRESA = VORDA.PKG_VORDA.Get_Empresa");
}

std::string InfoSessao()
{
    return umValor("SELECT 'SR:' || SYS_CONTEXT('USERENV', 'SERVER_HOST') ||\n"
                   "       ' CL:' || SYS_CONTEXT('USERENV', 'HOST') ||\n"
                   "       ' DB:' || SYS_CONTEXT('USERENV', 'DB_NAME') ||\n"
                   "       ' U:' || SYS_CONTEXT('USERENV', 'OS_USER') ||\n"
                   "       ' UC:' || SYS_CONTEXT('USERENV', 'SESSION_USER') AS INFO\n"
                   "  FROM DUAL");
}

std::string HashDaChamada()
{
    const std::string digito = setting("VORDA_CEP_HASH_DIGIT");
    // The length is tested first, so an empty or longer setting is refused before its first
    // character is examined.
    if (digito.size() != 1 || digito[0] < '0' || digito[0] > '9')
        throw rtl::Exception("A configuração VORDA_CEP_HASH_DIGIT da consulta de CEP deve ser um dígito.");
    return HashAutenticacao(IdentificacaoCliente() + digito);
}

TF_CEP::TF_CEP(ui::Component* owner) : ui::Form(owner)
{
    SetName("F_CEP");
    SetCaption("Pesquisa CEP");
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(640, 400);

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(37);
    Panel1->SetAlign(ui::Align::Top);
    ToolBar1 = new ui::ToolBar(this, Panel1, "ToolBar1");
    ToolBar1->SetAlign(ui::Align::Client);
    B_Localiza = botao(this, ToolBar1, "B_Localiza", "&Localizar", ui::Glyph::Find);
    B_OK = botao(this, ToolBar1, "B_OK", "&OK", ui::Glyph::Ok);
    B_Cancela = botao(this, ToolBar1, "B_Cancela", "&Cancela", ui::Glyph::Cancel);
    // The lambdas call virtual handlers, so an override in a derived form takes effect without
    // wiring the buttons again.
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };

    Panel2 = new ui::Panel(this, this, "Panel2");
    Panel2->SetBevelOuter(ui::BevelKind::None);
    Panel2->SetHeight(92);
    Panel2->SetAlign(ui::Align::Top);
    edtMunic = campo(this, Panel2, "edtMunic", "Município", 8, 4, 300);
    edtUf = campo(this, Panel2, "edtUf", "UF", 316, 4, 40);
    edtEnd = campo(this, Panel2, "edtEnd", "Endereço", 8, 46, 300);
    edtBairro = campo(this, Panel2, "edtBairro", "Bairro", 316, 46, 200);
    auto* limite = new ui::Label(this, Panel2, "spnLimite_Label", "Limitar ao máximo");
    limite->SetBounds(524, 4, 110, 15);
    spnLimite = new ui::SpinEdit(this, Panel2, "spnLimite");
    spnLimite->SetBounds(524, 20, 80, 21);
    // The range is that of int, so the control itself refuses no limit; B_LocalizaClick sends the
    // value as it stands.
    spnLimite->SetRange(INT_MIN, INT_MAX);
    spnLimite->SetValue(30);
    limite->SetFocusControl(spnLimite);

    // The result list: an in-memory table of its own, outside the shared connection.
    memoria_ = db::Connection::open(":memory:");
    memoria_->execScript("CREATE TABLE cds (ordem INTEGER, cep VARCHAR2(9), endereco VARCHAR2(100),"
                         " bairro VARCHAR2(100), municipio VARCHAR2(100), uf VARCHAR2(2))");
    memoriaDb_ = std::make_unique<db::Database>();
    // Queries reach a database by its name. Two dialogs alive at once cannot share an address, so
    // each gets a name, and therefore a list, of its own.
    memoriaDb_->setDatabaseName("F_CEP.CDS." + std::to_string(reinterpret_cast<uintptr_t>(this)));
    memoriaDb_->setHandle(memoria_.get());
    cds_ = std::make_unique<db::Query>(memoriaDb_->DatabaseName());
    // The column ordem is not selected; it only keeps the rows in the order in which the service
    // returned them.
    cds_->SQL().SetText("SELECT cep AS \"Cep\", endereco AS \"Endereco\", bairro AS \"Bairro\",\n"
                        "       municipio AS \"Municipio\", uf AS \"Uf\" FROM cds ORDER BY ordem");
    // CDS, like Q_Cidade and Q_CEP below, is a plain pointer to a query that a unique_ptr owns, so
    // it must not be deleted.
    CDS = cds_.get();
    DataSource1 = new ui::DataSource(this, "DataSource1", CDS);

    cxGrid1 = new ui::CxGrid(this, this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1->SetDataSource(DataSource1);
    cxGrid1->AddColumn("Cep", "CEP", 80);
    cxGrid1->AddColumn("Endereco", "Endereco", 200);
    cxGrid1->AddColumn("Bairro", "Bairro", 120);
    cxGrid1->AddColumn("Municipio", "Municipio", 140);
    cxGrid1->AddColumn("Uf", "UF", 40);
    cxGrid1->SetReadOnly(true);
    cxGrid1->OnDblClick = [this](ui::Component* s) { cxGrid1DBTableView1DblClick(s); };

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Localizar", ui::TextToShortCut("F3"),
                                 [this](ui::Component* s) { Pesquisar1Click(s); });
    OK1 = PopupMenu1->Add("OK1", "OK", ui::TextToShortCut("Enter"), [this](ui::Component* s) { OK1Click(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"),
                               [this](ui::Component* s) { Cancela1Click(s); });
    cxGrid1->SetPopupMenu(PopupMenu1);

    cidade_ = std::make_unique<db::Query>(kDatabaseName);
    cidade_->SQL().SetText("select id_cidade from vorda_fin.cidade where uf = :uf and descricao = :descricao");
    Q_Cidade = cidade_.get();
    cep_ = std::make_unique<db::Query>(kDatabaseName);
    cep_->SQL().SetText("select cep from vorda_fin.cep where cep = :cep");
    Q_CEP = cep_.get();
}

TF_CEP::~TF_CEP()
{
    // The grid's data source lets go of the list before the list and its database go (freed
    // through Free, the owned data source is already gone).
    if (DataSource1) DataSource1->SetDataSet(nullptr);
    // The query goes before the database object it was opened on. The connection memoria_, which
    // that object holds as a raw handle, is destroyed after this body, with the other members.
    cds_.reset();
    memoriaDb_.reset();
}

void TF_CEP::BeforeDestruction()
{
    ui::Form::BeforeDestruction(); // frees the owned components, the data source among them
    // Cleared so that the destructor, which runs later, does not call SetDataSet on a freed
    // object.
    DataSource1 = nullptr;
}

void TF_CEP::Inicializa() { Dados_ = TDadosCEP(); }

int TF_CEP::Consulta(const std::string& pCEP)
{
    // Asks for nine characters with the first hyphen at index 5; the other eight are not tested
    // for being digits. This return comes before Inicializa, so Dados_ still holds the previous
    // look-up.
    if (pCEP.size() != 9 || pCEP.find('-') != 5) return kCepNaoEncontrado;
    try {
        Inicializa();
        std::string cep = pCEP;
        // The service is sent the bare code: "78000-000" becomes "78000000". The hyphen is put
        // back when the answer is stored below.
        cep.erase(5, 1);
        const auto servico = WS_CEP::GetIKPXCep();
        const WS_CEP::CepStructArray lista = servico->ConsultaCep(HashDaChamada(), cep, InfoSessao());
        // Only the first entry is used, and a null one counts as not found. Dados_ has already
        // been emptied at this point.
        if (lista.Count() == 0 || !lista[0]) return kCepNaoEncontrado;
        const WS_CEP::CepStruct& r = *lista[0];
        Dados_.CodigoMunicipio = r.cod_munic();
        Dados_.CEP = comHifen(r.cep());
        Dados_.Endereco = r.endereco();
        Dados_.UF = r.uf();
        Dados_.Municipio = r.nome_munic();
        Dados_.Bairro = r.bairro();
        // Needs the fields above filled in. If it raises, the result is kCepFalha although Dados_
        // already holds the service's answer, so Dados_ counts only when the result is
        // kCepEncontrado.
        SincronizaTabelas();
        return kCepEncontrado;
    } catch (const std::exception&) {
        // Whatever derives from std::exception, be it from a setting, the service or the local
        // tables, ends as this one code, and its message is not passed on.
        return kCepFalha;
    }
}

void TF_CEP::SincronizaTabelas()
{
    Q_Cidade->Close();
    Q_Cidade->ParamByName("uf").setAsString(Dados_.UF);
    Q_Cidade->ParamByName("descricao").setAsString(Dados_.Municipio);
    Q_Cidade->Open();
    // A city is matched by state and name; the IBGE code plays no part in the match and is used
    // only for a new row.
    if (!Q_Cidade->IsEmpty()) {
        Dados_.IDCidade = Q_Cidade->FieldByName("ID_CIDADE").AsFloat();
    } else {
        // Converted before the sequence number is drawn, so if the conversion raises, no number is
        // used up and no city is inserted.
        const int64_t ibge = rtl::StrToInt64(Dados_.CodigoMunicipio);
        Dados_.IDCidade = ProximoSequencial("VORDA_FIN.SQ_CIDADE");
        db::Query insere(kDatabaseName);
        insere.SQL().SetText("insert into vorda_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)\n"
                             "values (:id_cidade, :codigo, :descricao, :uf, :codigo_municipio_ibge)");
        insere.ParamByName("id_cidade").setAsFloat(Dados_.IDCidade);
        // A new city takes the same number as its id and as its codigo.
        insere.ParamByName("codigo").setAsFloat(Dados_.IDCidade);
        insere.ParamByName("descricao").setAsString(Dados_.Municipio);
        insere.ParamByName("uf").setAsString(Dados_.UF);
        insere.ParamByName("codigo_municipio_ibge").setAsInteger(ibge);
        insere.ExecSQL();
    }
    Q_Cidade->Close();

    Q_CEP->Close();
    // The city step has to come first, as it sets the IDCidade that a new row stores. The code is
    // compared and stored with its hyphen, as in "78000-000".
    Q_CEP->ParamByName("cep").setAsString(Dados_.CEP);
    Q_CEP->Open();
    const bool existe = !Q_CEP->IsEmpty();
    Q_CEP->Close();
    // A code already in the table is left as it is; its street and district are not updated from
    // the answer.
    if (existe) return;
    db::Query insere(kDatabaseName);
    insere.SQL().SetText("insert into vorda_fin.cep (cep, logradouro, codigo_cidade, bairro)\n"
                         "values (:cep, :logradouro, :codigo_cidade, :bairro)");
    insere.ParamByName("cep").setAsString(Dados_.CEP);
    insere.ParamByName("logradouro").setAsString(Dados_.Endereco);
    insere.ParamByName("codigo_cidade").setAsFloat(Dados_.IDCidade);
    insere.ParamByName("bairro").setAsString(Dados_.Bairro);
    insere.ExecSQL();
}

int TF_CEP::Pesquisa()
{
    // Any other way of closing the dialog counts as cancelled, and Dados_ stays as it was.
    if (ShowModal() != ui::mrOk) return kCepCancelado;
    // OK before any search: no row is chosen, which is no code.
    if (!CDS->Active() || CDS->IsEmpty()) return Consulta("");
    // The list holds codes written by comHifen, so an eight-digit code already has the form that
    // Consulta requires.
    return Consulta(CDS->FieldByName("Cep").AsString());
}

void TF_CEP::B_LocalizaClick(ui::Component*)
{
    const auto servico = WS_CEP::GetIKPXCep();
    // There is no catch here, unlike in Consulta, so an error leaves the handler. As the call
    // comes before the list is touched, the earlier results then remain.
    const WS_CEP::CepStructArray lista =
        servico->ConsultaEndereco(HashDaChamada(), edtEnd->Text(), edtBairro->Text(), edtMunic->Text(), edtUf->Text(),
                                  spnLimite->Value(), InfoSessao());
    // The query is closed while its table is emptied and refilled; opening it again below makes
    // the new rows visible to the grid.
    CDS->Close();
    memoria_->exec("DELETE FROM cds");
    for (int i = 0; i < lista.Count(); ++i) {
        const WS_CEP::CepStruct* r = lista[i];
        // A skipped entry leaves a gap in ordem, which does not disturb the sorting: with the
        // second of three null, the rows get 0 and 2.
        if (!r) continue;
        memoria_->exec("INSERT INTO cds (ordem, cep, endereco, bairro, municipio, uf) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {int64_t(i), comHifen(r->cep()), r->endereco(), r->bairro(), r->nome_munic(), r->uf()});
    }
    CDS->Open();
    if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
}

// Setting the result ends ShowModal, after which Pesquisa reads the row that is current in CDS.
void TF_CEP::B_OKClick(ui::Component*) { SetModalResult(ui::mrOk); }

void TF_CEP::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

// Goes through the button, as the menu handlers below do, so every way of confirming ends in
// B_OKClick.
void TF_CEP::cxGrid1DBTableView1DblClick(ui::Component*) { B_OK->Click(); }

void TF_CEP::Pesquisar1Click(ui::Component*) { B_Localiza->Click(); }

void TF_CEP::OK1Click(ui::Component*) { B_OK->Click(); }

void TF_CEP::Cancela1Click(ui::Component*) { B_Cancela->Click(); }
