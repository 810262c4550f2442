/*
 * Edits one rural property on the record the register's list already holds, and keeps its
 * distances, documents and monitoring requests in three child queries. The constructor builds
 * pages, queries and handlers, FormCreate adds the helper dialogs, and FormShow opens the child
 * queries for the current property. The child queries cache changes but apply them in their post
 * handlers, so a posted row reaches the database at once; a property still being inserted is saved
 * ahead of it. Saving and starting a new record first pass exigeDistancia, which demands a stored
 * distance. Postal-code handlers fill the address from local tables or through F_CEP, as
 * configured.
 */
#include "property/U_PropriedadeRuralDetalhe.h"

#include "property/ClienteMonitoramento.h"
#include "property/RegistroAux.h"
#include "property/U_CepCadastro.h"
#include "property/U_OrdemCompraDetalhePrioridadeMonitoramento.h"
#include "property/U_PropriedadeRural.h"
#include "property/U_PropriedadeRuralDetalheDocumentos.h"

#include "framework/C_PesquisaGlobal5.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "db/database.h"
#include "db/errors.h"

#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/style.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/scope.h"
#include "rtl/strings.h"

#include <exception>
#include <initializer_list>
#include <iterator>

TF_PropriedadeRuralDetalhe* F_PropriedadeRuralDetalhe = nullptr;

using property_layout::Campo;
using property_layout::Rotulo;

using registro::Linhas;
using registro::TemRegistro;
using registro::ValorAtual;
using registro::ValorIgual;

namespace {

// Shown by exigeDistancia when the reopened distance list is empty; the save or the new record is
// then aborted.
constexpr const char* kSemDistancia = "É necessário informar a distância da propriedade rural";
// A warning when the code field is left, but an error after a search and when the form is closed.
constexpr const char* kCepNaoEncontrado = "CEP não encontrado!";
// Used for a non-zero look-up result other than -1; the search also sets -2 apart, which ends
// without a message.
constexpr const char* kFalhaComunicacao = "Falha na Comunicação!";
// Shown when just one of the two distances is filled in. A row with neither is dropped without a
// message.
constexpr const char* kDistanciaIncorreta = "Informe a distância corretamente! ";

// The sixteen facility flags of the first inner page, in the order of the record.
struct Instalacao {
    // Field of the property's record that the control is bound to; it must exist in the register's
    // query.
    const char* coluna;
    const char* legenda;
};
// The position in the table matters: entry i becomes the control DBRadioGroup(i+1) and also
// decides its place on the page, so moving an entry renames and moves its group.
constexpr Instalacao kInstalacoes[16] = {{"CURRAL_APARTACAO", "Curral de Apartação"},
                                         {"EMBARCADOURO", "Embarcadouro"},
                                         {"CONCHOS", "Conchos para Suplementação"},
                                         {"INSUMOS", "Depósito para Insumos"},
                                         {"SILOS", "Silos"},
                                         {"MAQUINAS_EQUIPAMENTO", "Máquinas e Equipamentos"},
                                         {"DEJETOS", "Depósito de Dejetos"},
                                         {"SUINOCULTURA", "Suinocultura"},
                                         {"BRETE_CONTENTACAO", "Brete de Contentação"},
                                         {"INSTALACAO_CONFINAMENTO", "Instalação para Confinamento"},
                                         {"BALANCA", "Balança"},
                                         {"FARMACIA_VETERINARIA", "Farmácia Veterinária"},
                                         {"FABRICA_RACAO", "Fábrica de Ração"},
                                         {"ESCRITORIO", "Escritório"},
                                         {"COLETORES_LIXO", "Coletores de Lixo"},
                                         {"AVICULTURA", "Avicultura"}};
// Entry i becomes DBCheckBox(i+2), so the names run from DBCheckBox2 to DBCheckBox5.
constexpr Instalacao kExploracao[4] = {{"PECUARIA_CRIA", "Cria"},
                                       {"PECUARIA_RECRIA", "Recria"},
                                       {"PECUARIA_ENGORDA", "Engorda"},
                                       {"PECUARIA_LEITE", "Leite"}};

// The postal codes the search offers: code, street, city and state.
constexpr const char* kPesquisaCep =
    "select /*PRG#3398*/ CEP.CEP \"CEP\", CEP.LOGRADOURO \"Logradouro\", C.DESCRICAO \"Cidade\", C.UF \"Estado\" "
    "from VORDA_FIN.CEP CEP, VORDA_FIN.CIDADE C where C.ID_CIDADE = CEP.CODIGO_CIDADE";

// The companies the distance grid's search offers.
constexpr const char* kPesquisaEmpresas =
    "select /*PRG# 3397*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from vorda_fis.empresa";

// A postal code with no digit or letter in it (the edit's empty mask "     -   ") is no code.
bool CepVazio(const std::string& cep)
{
    // One other character is enough to make it a code: "0    -   " is looked up, while a text of
    // blanks, hyphens and underscores is not.
    for (char c : cep)
        if (c != ' ' && c != '-' && c != '_') return false;
    // An empty text never enters the loop and counts as blank too.
    return true;
}

void Mensagem(const std::string& texto, ui::MsgDlgType tipo) { ui::MessageDlg(texto, tipo, ui::mbOK); }

// Sets a field that the form keeps read-only for the person.
void DefineSomenteLeitura(db::Field& f, const rtl::Variant& valor)
{
    // The state found is put back rather than assumed, so a field that was writable stays
    // writable.
    const bool ro = f.ReadOnly();
    f.setReadOnly(false);
    try {
        f.setValue(valor);
    } catch (...) {
        // Restored on failure as well; otherwise a refused value would leave the field open to
        // typing.
        f.setReadOnly(ro);
        throw;
    }
    f.setReadOnly(ro);
}

// Creates a radio group bound to one column. The captions in itens and the stored texts in valores
// pair up by position, so both lists need the same length and order: the second caption stores the
// second value.
ui::DBRadioGroup* Grupo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const std::string& nome,
                        const std::string& legenda, const char* coluna, const std::vector<std::string>& itens,
                        const std::vector<std::string>& valores, int colunas)
{
    auto* g = new ui::DBRadioGroup(owner, parent, nome, legenda);
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(colunas);
    g->SetDataSource(ds);
    g->SetDataField(coluna);
    return g;
}

// Creates a memo bound to one column, with maximo as the longest text it takes: callers give 250
// for the access to the property, 1024 for pasture and water, and 500 for the destination of dead
// animals.
ui::DBMemo* Memo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const char* nome, const char* coluna,
                 int maximo)
{
    auto* m = new ui::DBMemo(owner, parent, nome);
    m->SetDataSource(ds);
    m->SetDataField(coluna);
    m->SetMaxLength(maximo);
    return m;
}

// Creates a flat button for the strip on top of a page. Height 26 at offset 3 fits the strips of
// 32, and callers step x by 94 (4, 98, 192), which leaves a gap of 4 after the width of 90.
ui::SpeedButton* BotaoAba(ui::Component* owner, QWidget* parent, const char* nome, const char* legenda,
                          const char* dica, ui::Glyph glyph, int x)
{
    auto* b = new ui::SpeedButton(owner, parent, nome, legenda);
    b->SetGlyph(ui::GlyphIcon(glyph));
    b->SetFlat(true);
    b->SetHint(dica);
    b->SetBounds(x, 3, 90, 26);
    return b;
}

// The two hints of the monitoring button. AtualizaHintMonitoramento chooses by the newest request:
// one without a monitoring id is consulted, otherwise the button offers a new request.
constexpr const char* kSolicitarMonitoramento = "Solicitar Monitoramento";
constexpr const char* kConsultarMonitoramento = "Consultar Monitoramento";

// The columns of a monitoring request, in the table's order.
constexpr const char* kColunasMonitoramento[] = {"ID_ORDEM_COMPRA_MONITORAMENTO",
                                                 "ID_ORDEM_COMPRA_GADO",
                                                 "ID_SOLICITACAO",
                                                 "DATA_SOLICITACAO",
                                                 "DATA_CONCLUSAO",
                                                 "SITUACAO_SOLICITACAO",
                                                 "ID_MONITORAMENTO",
                                                 "USUARIO_SOLICITACAO",
                                                 "SITUACAO_MONITORAMENTO",
                                                 "MENSAGEM",
                                                 "BIOMA",
                                                 "LATITUDE",
                                                 "LONGITUDE",
                                                 "COORDENADAS_ALTERADAS",
                                                 "PARECER",
                                                 "TIPO_MONITORAMENTO",
                                                 "DATA_MONITORAMENTO",
                                                 "ANOTACOES",
                                                 "STATUS",
                                                 "LATITUDE_DECIMAL",
                                                 "LONGITUDE_DECIMAL",
                                                 "ID_SMBA",
                                                 "COMERCIALIZACAO",
                                                 "DATA_CADASTRO_PARTIDA",
                                                 "USUARIO_ALTERACAO_PERTIDA",
                                                 "BLOCKCHAINHASH",
                                                 "ANALISE_CARTOGRAFICA_COMPL",
                                                 "ANALISE_CARTOGRAFICA_PARECER",
                                                 "LINK_PDF_RESULTADO",
                                                 "ID_PROPRIEDADE_RURAL"};

// One column filled from the service's answer: a text or a date of TMonitoramento.
struct ColunaMonitoramento {
    const char* coluna;
    // Exactly one of this pointer and the next is set in each row of the tables below.
    // CopiaMonitoramento tests this one first and reads the date when it is null, so a row with
    // neither would read through a null member pointer.
    std::string TMonitoramento::*texto;
    rtl::TDateTime TMonitoramento::*data;
};
// Written from every answer that names a request.
constexpr ColunaMonitoramento kColunasSolicitacao[] = {
    {"SITUACAO_SOLICITACAO", &TMonitoramento::status_solicitacao, nullptr},
    {"DESCRICAO_SOLICITACAO", &TMonitoramento::status_solicitacao_descricao, nullptr},
    {"ID_SOLICITACAO", &TMonitoramento::idSolicitacao, nullptr},
    {"MENSAGEM", &TMonitoramento::smessage, nullptr}};
// Written from a consultation once the request is answered.
constexpr ColunaMonitoramento kColunasConclusao[] = {
    {"DATA_CONCLUSAO", nullptr, &TMonitoramento::data_conclusao},
    {"ID_MONITORAMENTO", &TMonitoramento::monitoramento, nullptr},
    {"SITUACAO_MONITORAMENTO", &TMonitoramento::status_monitoramento, nullptr},
    {"DESCRICAO_MONITORAMENTO", &TMonitoramento::status_monitoramento_descricao, nullptr}};
// The monitoring result.
constexpr ColunaMonitoramento kColunasResultado[] = {
    {"BIOMA", &TMonitoramento::bioma, nullptr},
    {"LATITUDE", &TMonitoramento::latitude, nullptr},
    {"LONGITUDE", &TMonitoramento::longitude, nullptr},
    {"COORDENADAS_ALTERADAS", &TMonitoramento::coordenadas_alteradas, nullptr},
    {"PARECER", &TMonitoramento::parecer, nullptr},
    {"TIPO_MONITORAMENTO", &TMonitoramento::tipo_monitoramento, nullptr},
    {"DATA_MONITORAMENTO", nullptr, &TMonitoramento::data_monitoramento},
    {"ANOTACOES", &TMonitoramento::anotacoes, nullptr},
    {"STATUS", &TMonitoramento::status, nullptr},
    {"LATITUDE_DECIMAL", &TMonitoramento::latitudeDecimal, nullptr},
    {"LONGITUDE_DECIMAL", &TMonitoramento::longitudeDecimal, nullptr},
    {"ID_SMBA", &TMonitoramento::id_smba, nullptr},
    {"COMERCIALIZACAO", &TMonitoramento::nao_teve_comercializacao, nullptr},
    {"DATA_CADASTRO_PARTIDA", nullptr, &TMonitoramento::data_cadastro_partida},
    {"USUARIO_ALTERACAO_PERTIDA", &TMonitoramento::user_alteracao_partida, nullptr},
    {"BLOCKCHAINHASH", &TMonitoramento::blockChainHash, nullptr},
    {"ANALISE_CARTOGRAFICA_COMPL", &TMonitoramento::analise_cartografica_complemento, nullptr},
    {"ANALISE_CARTOGRAFICA_PARECER", &TMonitoramento::analise_cartografica_parecer, nullptr},
    {"LINK_PDF_RESULTADO", &TMonitoramento::pdf, nullptr}};

// An empty text leaves the column empty; a date of 0 is one the service did not give and
// leaves it empty too, rather than store 30/12/1899.
template <size_t N>
void CopiaMonitoramento(db::Query& q, const ColunaMonitoramento (&colunas)[N], const TMonitoramento& m)
{
    for (const ColunaMonitoramento& c : colunas) {
        // A column named in the tables has to be in the select as well. The two DESCRICAO columns
        // are case expressions there and exist just in the row: the insert and update statements
        // do not write them.
        db::Field& f = q.FieldByName(c.coluna);
        // The row's member pointer is applied to this answer. State codes travel as texts too: "2"
        // goes into SITUACAO_SOLICITACAO, which solicitaMonitoramento later reads as the number 2.
        if (c.texto) f.setAsString(m.*c.texto);
        else if (m.*c.data == 0) f.Clear();
        else f.setAsDateTime(m.*c.data);
    }
}

// The columns of one request of the union, as the table holds them plus the texts of its codes.
void SelecaoMonitoramento(db::SQLLines& sql, const char* inicio)
{
    // inicio is the opening of the select, with or without its tag. Each column is followed by a
    // comma, including the last one, because the case expressions added at the end continue the
    // list.
    std::string linha = inicio;
    for (const char* c : kColunasMonitoramento) {
        // The length is tested before a column is added, so a line may pass 90: at 88 characters,
        // " M.LINK_PDF_RESULTADO," still goes on the same line and makes it 110.
        if (linha.size() > 90) {
            sql.Add(linha);
            linha = "      ";
        }
        linha += std::string(" M.") + c + ",";
    }
    // Writes the line still being filled; without it the last columns would be missing from the
    // select.
    sql.Add(linha);
    // There is no else branch: a null state, or one outside 0 to 3, gives a null text and not an
    // error.
    sql.Add("       case M.SITUACAO_SOLICITACAO when 0 then 'Em Aberto' when 1 then 'Em Análise'");
    sql.Add("            when 2 then 'Respondida' when 3 then 'Dados Insuficientes' end DESCRICAO_SOLICITACAO,");
    sql.Add("       case M.SITUACAO_MONITORAMENTO when 0 then 'Em Aberto' when 1 then 'Liberado'");
    sql.Add("            when 2 then 'Alerta' when 3 then 'Bloqueado' end DESCRICAO_MONITORAMENTO");
}

// The database component every query of the module reaches by name.
db::Database& BancoCompartilhado()
{
    // The result is a reference, so an absent component has to be an exception. The monitoring
    // button calls this inside its try block and reports it after refreshing the list.
    if (db::Database* d = db::Database::find(kDatabaseName)) return *d;
    throw db::EDatabaseError(std::string("Database '") + kDatabaseName + "' not found");
}

} // namespace

// ---------------------------------------------------------------- construction

TF_PropriedadeRuralDetalhe::TF_PropriedadeRuralDetalhe(ui::Component* owner, TF_PropriedadeRural& lista)
    : TCF_PropriedadeRuralDetalhe(owner, lista.DS_MainTable), Lista(lista),
      cidade_(std::make_unique<db::Query>(kDatabaseName)), distancia_(std::make_unique<db::Query>(kDatabaseName)),
      documentos_(std::make_unique<db::Query>(kDatabaseName)),
      parametroCompra_(std::make_unique<db::Query>(kDatabaseName)),
      monitoramento_(std::make_unique<db::Query>(kDatabaseName)), updDistancia_(std::make_unique<db::UpdateSQL>()),
      updDocumentos_(std::make_unique<db::UpdateSQL>()), updMonitoramento_(std::make_unique<db::UpdateSQL>())
{
    SetName("F_PropriedadeRuralDetalhe");
    SetCaption("Detalhes das Propriedades Rurais");

    // The Q_ and Upd pointers only borrow: the unique_ptr members own the queries and update
    // objects, and nothing else may delete them.
    Q_Cidade = cidade_.get();
    // The join makes a postal code whose city is missing look like an unknown code: both give no
    // row. DBEdit6Exit sets the parameter and closes the query again after reading it.
    Linhas(Q_Cidade->SQL(),
           {"select /*PRG#3398*/ C.DESCRICAO, C.UF, C.ID_CIDADE", "  from VORDA_FIN.CEP CEP, VORDA_FIN.CIDADE C",
            " where C.ID_CIDADE = CEP.CODIGO_CIDADE", "   and CEP.CEP = :CEP"});

    // Parameters of the current company, reopened by AbreParametroCompra. The monitoring request
    // takes its unit code from here.
    Q_Parametro_Compra = parametroCompra_.get();
    Linhas(
        Q_Parametro_Compra->SQL(),
        {"select /*PRG# 3356*/ CODIGO_EMPRESA, CATEGORIA_ENTRADA_CT, UNIDADE_COMPRA, VISUALIZA_COMPRA_TRANSFERENCIA,",
         "       UTILIZA_LIBERACAO_PRECO, PROGRAMA_BONUS, VALIDA_CADAST_AMBIENTAL_RURAL, INFORMAR_COMPRADOR_OC,",
         "       CONTROLE_DESCONTO, CONTA_BANCARIA_FAVORECIDO, UTILIZA_FECHAMENTO_PREVISAO,",
         "       UTILIZA_INTEGRACAO_NICEPLANET, NICEPLANET_CODIGO_UNIDADE, VISUALIZA_NEGOCIACAO_PESO_VIVO,",
         "       VALIDAR_COTA_OC, VALIDAR_COTA_METODO, COTA_ABATE_DATA_DIGITACAO",
         "  from VORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO", " where CODIGO_EMPRESA = :CODIGO_EMPRESA"});

    // Each call adds its page to PageControl1, so the order of the calls is the order of the tabs
    // after TabSheet1.
    buildComplementares();
    buildDocumentos();
    buildDistancia();
    buildCaracterizacao();
    buildHistoricos();
    buildMonitoramento();

    // Handlers are attached after the pages are built: DBRadioGroup20, for one, does not exist
    // before buildCaracterizacao has run.
    PageControl1->OnChange = [this](ui::Component* s) { PageControl1Change(s); };
    DBEdit6->OnExit = [this](ui::Component* s) { DBEdit6Exit(s); };
    DBEdit6->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) { DBEdit6KeyDown(s, k, sh); };
    DBEdit5->OnKeyPress = [this](ui::Component* s, ui::KeyChar& k) { DBEdit5KeyPress(s, k); };
    SpeedButton8->OnClick = [this](ui::Component* s) { SpeedButton8Click(s); };
    sbCadastroCep->OnClick = [this](ui::Component* s) { sbCadastroCepClick(s); };
    DBRadioGroup20->OnClick = [this](ui::Component* s) { DBRadioGroup20Click(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnCloseQuery = [this](ui::Component* s, bool& c) { FormCloseQuery(s, c); };
}

// The global pointer is cleared only if it still refers to this form, so the destruction of an
// older form does not wipe the pointer to a newer one.
TF_PropriedadeRuralDetalhe::~TF_PropriedadeRuralDetalhe()
{
    if (F_PropriedadeRuralDetalhe == this) F_PropriedadeRuralDetalhe = nullptr;
}

// Builds the page of supplementary data. Its inputs bind to DS_Registro, the same record the
// register lists, so typing here changes the list's current row and no copy of it.
void TF_PropriedadeRuralDetalhe::buildComplementares()
{
    TabSheet2 = new ui::TabSheet(this, PageControl1, "TabSheet2", "Dados &Complementares");
    QWidget* p = TabSheet2;
    ui::DataSource* ds = DS_Registro;
    DBEdit15 = Campo(this, p, ds, "DBEdit15", "Label18", "NIRF", "NIRF", 8, 6, 180, true);
    DBEdit16 = Campo(this, p, ds, "DBEdit16", "Label19", "INCRA", "INCRA", 200, 6, 180, true);
    DBEdit17 =
        Campo(this, p, ds, "DBEdit17", "Label20", "Área Propriedade (Hectare)", "AREA_PROPRIEDADE", 392, 6, 170, false);
    DBEdit17->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stored letters are not all initials: "C" is Criação, so Confinamento is stored as "O".
    DBRadioGroup17 = Grupo(this, p, ds, "DBRadioGroup17", "Tipo Estabelecimento", "TIPO_ESTABELECIMENTO",
                           {"Criação", "Confinamento"}, {"C", "O"}, 2);
    DBRadioGroup17->SetBounds(574, 2, 314, 42);

    DBEdit18 = Campo(this, p, ds, "DBEdit18", "Label21", "Latitude", "LATITUDE", 8, 50, 180, false);
    DBEdit19 = Campo(this, p, ds, "DBEdit19", "Label22", "Longitude", "LONGITUDE", 200, 50, 180, false);
    DBEdit20 =
        Campo(this, p, ds, "DBEdit20", "Label23", "Município mais Próximo", "MUNICIPIO_PROXIMO", 392, 50, 496, true);

    Rotulo(this, p, "Label24", "Classificação Produtor", 8, 94);
    DBComboBox1 = new ui::DBComboBox(this, p, "DBComboBox1");
    DBComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    // Unlike the radio groups, no separate list of values is given: these texts are themselves the
    // values of CLASSIFICACAO_PRODUTOR, so respelling an item would part it from rows already
    // stored.
    DBComboBox1->SetItems({"Proprietário", "Condomínio", "Arrendatário", "Comodatário", "Posseiro", "Filiação",
                           "Cônjude", "Sócio", "Outros"});
    DBComboBox1->SetBounds(8, 110, 180, 21);
    DBComboBox1->SetDataSource(ds);
    DBComboBox1->SetDataField("CLASSIFICACAO_PRODUTOR");
    // Rotulo's label is found again by its name to tie it to the input, so this name must match
    // the one passed to Rotulo.
    Find<ui::Label>("Label24")->SetFocusControl(DBComboBox1);
    DBEdit21 =
        Campo(this, p, ds, "DBEdit21", "Label25", "Cadastro Ambiental Rura(CAR)", "NUMERO_CAR", 200, 94, 688, false);

    DBEdit22 = Campo(this, p, ds, "DBEdit22", "Label26", "No. Título Propriedade", "NUMERO_TITULO", 8, 138, 180, false);
    DBEdit23 =
        Campo(this, p, ds, "DBEdit23", "Label27", "Cred. Fundepec", "NUMERO_INSCRICAO_FUNDEPEC", 200, 138, 180, false);
    DBEdit24 = Campo(this, p, ds, "DBEdit24", "Label28", "CCIR", "CCIR", 392, 138, 180, false);
    DBEdit25 = Campo(this, p, ds, "DBEdit25", "Label29", "Nr. Matrícula", "NUMERO_MATRICULA", 584, 138, 304, false);

    Rotulo(this, p, "Label30", "Acesso à Propriedade", 8, 182);
    DBMemo3 = Memo(this, p, ds, "DBMemo3", "ACESSO_PROPRIEDADE", 250);
    DBMemo3->SetBounds(8, 198, 880, 96);
    Find<ui::Label>("Label30")->SetFocusControl(DBMemo3);
}

// Builds the documents page: buttons, list and the statements that write it. The person changes
// nothing in the grid itself; inserting and altering go through the documents dialog, and deleting
// through btnExcluirDocumentoClick.
void TF_PropriedadeRuralDetalhe::buildDocumentos()
{
    TabSheet3 = new ui::TabSheet(this, PageControl1, "TabSheet3", "Documentos");
    pnlDocumentos = new ui::Panel(this, TabSheet3, "pnlDocumentos");
    pnlDocumentos->SetBevelOuter(ui::BevelKind::None);
    pnlDocumentos->SetHeight(32);
    pnlDocumentos->SetAlign(ui::Align::Top);
    btnInserirDocumento =
        BotaoAba(this, pnlDocumentos, "btnInserirDocumento", "Incluir", "Incluir arquivo", ui::Glyph::New, 4);
    btnAlterarDocumentos =
        BotaoAba(this, pnlDocumentos, "btnAlterarDocumentos", "Alterar", "Altera Item", ui::Glyph::Edit, 98);
    btnExcluirDocumento =
        BotaoAba(this, pnlDocumentos, "btnExcluirDocumento", "Excluir", "Excluir Arquivo", ui::Glyph::Delete, 192);

    // The inner join leaves out a document whose type is not in the type view. EXCLUIDO = 0 hides
    // the documents that btnExcluirDocumentoClick has only marked as deleted.
    Q_Documentos = documentos_.get();
    updDocumentos = updDocumentos_.get();
    // Documents of a type without sub-types (sub-type 0) are listed too.
    Linhas(Q_Documentos->SQL(),
           {"select /*PRG# 3397*/ D.ID_PROPRIEDADE_RURAL_DOCTOS, D.ID_PROPRIEDADE_RURAL, D.DESCRICAO, D.TIPO,",
            "       D.SUB_TIPO, D.NUMERO, D.DATA_VALIDADE, D.URL_RETORNO_NICEPLANET, D.ID_INTEGRACAO, D.EXCLUIDO,",
            "       D.NOME_ARQUIVO,", "       T.CODIGO || ' - ' || T.DESCRICAO DESCRICAO_TIPO,",
            "       S.CODIGO || ' - ' || S.DESCRICAO DESCRICAO_SUBTIPO",
            "  from VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS D",
            "  join VORDA_PEC.V_TIPO_DOC_PROPRIEDADE_SMGEO T on T.CODIGO = D.TIPO",
            "  left join VORDA_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO S on S.CODIGO = D.SUB_TIPO",
            " where D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL", "   and D.EXCLUIDO = 0",
            " order by D.ID_PROPRIEDADE_RURAL_DOCTOS"});
    // An edit writes just the columns named here. The property, the return link, the integration
    // id and the file name are left as stored, whatever the row in memory holds.
    Linhas(updDocumentos->ModifySQL(),
           {"update /*PRG# 3397*/ VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS set", "       DESCRICAO = :DESCRICAO,",
            "       TIPO = :TIPO,", "       SUB_TIPO = :SUB_TIPO,", "       DATA_VALIDADE = :DATA_VALIDADE,",
            "       NUMERO = :NUMERO,", "       EXCLUIDO = :EXCLUIDO",
            " where ID_PROPRIEDADE_RURAL_DOCTOS = :OLD_ID_PROPRIEDADE_RURAL_DOCTOS"});
    Linhas(updDocumentos->InsertSQL(),
           {"insert /*PRG# 3397*/ into VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS",
            "       (ID_PROPRIEDADE_RURAL_DOCTOS, ID_PROPRIEDADE_RURAL, DESCRICAO, TIPO, SUB_TIPO, NUMERO,",
            "        DATA_VALIDADE, URL_RETORNO_NICEPLANET, ID_INTEGRACAO, EXCLUIDO)",
            "values (:ID_PROPRIEDADE_RURAL_DOCTOS, :ID_PROPRIEDADE_RURAL, :DESCRICAO, :TIPO, :SUB_TIPO, :NUMERO,",
            "        :DATA_VALIDADE, :URL_RETORNO_NICEPLANET, :ID_INTEGRACAO, :EXCLUIDO)"});
    // Reached only for documents without an integration id; the others are marked through the
    // update statement.
    Linhas(updDocumentos->DeleteSQL(), {"delete /*PRG# 3397*/ from VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS",
                                        " where ID_PROPRIEDADE_RURAL_DOCTOS = :OLD_ID_PROPRIEDADE_RURAL_DOCTOS"});
    // The select joins views, so writing goes through the update object's statements, which name
    // the documents table alone.
    Q_Documentos->setCachedUpdates(true);
    Q_Documentos->setUpdateObject(updDocumentos);
    Q_Documentos->AfterInsert = [this](db::Query& q) { Q_DocumentosAfterInsert(q); };
    Q_Documentos->AfterPost = [this](db::Query& q) { Q_DocumentosAfterPost(q); };
    dtsDocumentos = new ui::DataSource(this, "dtsDocumentos", Q_Documentos);

    grdDocumentos = new ui::CxGrid(this, TabSheet3, "grdDocumentos");
    grdDocumentos->SetAlign(ui::Align::Client);
    grdDocumentos->SetReadOnly(true);
    grdDocumentos->SetDataSource(dtsDocumentos);
    grdDocumentos->AddColumn("DESCRICAO", "Descrição", 160);
    grdDocumentos->AddColumn("NOME_ARQUIVO", "Nome Arquivo", 110);
    grdDocumentos->AddColumn("NUMERO", "Número", 100);
    grdDocumentos->AddColumn("DESCRICAO_TIPO", "Tipo", 165);
    grdDocumentos->AddColumn("DESCRICAO_SUBTIPO", "SubTipo", 165);
    grdDocumentos->AddColumn("DATA_VALIDADE", "Data Validade", 85);
    grdDocumentos->AddColumn("URL_RETORNO_NICEPLANET", "Arquivo Retorno NicePlanet", 200).SetLink(true);

    btnInserirDocumento->OnClick = [this](ui::Component* s) { btnInserirDocumentoClick(s); };
    btnAlterarDocumentos->OnClick = [this](ui::Component* s) { btnAlterarDocumentosClick(s); };
    btnExcluirDocumento->OnClick = [this](ui::Component* s) { btnExcluirDocumentoClick(s); };
    grdDocumentos->OnDblClick = [this](ui::Component* s) { grdDocumentosDBTableView1DblClick(s); };
}

// Builds the distance page: one row per company with its asphalt and dirt-road parts. The person
// types straight into the grid, so the checks and the saving of the property hang on the query's
// events.
void TF_PropriedadeRuralDetalhe::buildDistancia()
{
    TabSheet4 = new ui::TabSheet(this, PageControl1, "TabSheet4", "D&istância");
    Panel2 = new ui::Panel(this, TabSheet4, "Panel2");
    Panel2->SetBevelOuter(ui::BevelKind::None);
    Panel2->SetHeight(32);
    Panel2->SetAlign(ui::Align::Top);
    SpeedButton5 =
        BotaoAba(this, Panel2, "SpeedButton5", "Incluir", "Inclui a Distancia da Propriedade", ui::Glyph::New, 4);
    SpeedButton7 =
        BotaoAba(this, Panel2, "SpeedButton7", "Excluir", "Exclui a Distancia da Propriedade", ui::Glyph::Delete, 98);

    Q_Propriedade_Rural_Distancia = distancia_.get();
    Upd_PropriedadeRuralDistancia = updDistancia_.get();
    // RAZAO_SOCIAL and DISTANCIA_TOTAL are display columns that the statements below do not write;
    // DBGrid2ColExit refreshes them while a row is typed. The outer select makes them plain column
    // names that a clause placed at the two markers can use.
    Linhas(Q_Propriedade_Rural_Distancia->SQL(),
           {"select * from (", "select /*PRG# 3397*/ D.ID_PROPRIEDADE_RURAL_DISTANCIA, D.ID_PROPRIEDADE_RURAL,",
            "       D.CODIGO_EMPRESA, D.DISTANCIA_ASFALTO, D.DISTANCIA_TERRA,",
            "       D.DISTANCIA_TERRA + D.DISTANCIA_ASFALTO DISTANCIA_TOTAL, E.RAZAO_SOCIAL",
            "  from VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA D",
            "  left join VORDA_FIS.EMPRESA E on E.CODIGO_EMPRESA = D.CODIGO_EMPRESA",
            " where D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL", ")", "/* Clausula WHERE */",
            "/* Clausula ORDER BY */"});
    // :OLD_ carries the key as it was read. It is needed because the key is itself among the
    // columns set: the row must be found by its former value.
    Linhas(Upd_PropriedadeRuralDistancia->ModifySQL(),
           {"update /*PRG# 3397*/ VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA set",
            "       ID_PROPRIEDADE_RURAL_DISTANCIA = :ID_PROPRIEDADE_RURAL_DISTANCIA,",
            "       ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,", "       CODIGO_EMPRESA = :CODIGO_EMPRESA,",
            "       DISTANCIA_ASFALTO = :DISTANCIA_ASFALTO,", "       DISTANCIA_TERRA = :DISTANCIA_TERRA",
            " where ID_PROPRIEDADE_RURAL_DISTANCIA = :OLD_ID_PROPRIEDADE_RURAL_DISTANCIA"});
    Linhas(Upd_PropriedadeRuralDistancia->InsertSQL(),
           {"insert /*PRG# 3397*/ into VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA",
            "       (ID_PROPRIEDADE_RURAL_DISTANCIA, ID_PROPRIEDADE_RURAL, CODIGO_EMPRESA, DISTANCIA_ASFALTO,",
            "        DISTANCIA_TERRA)",
            "values (:ID_PROPRIEDADE_RURAL_DISTANCIA, :ID_PROPRIEDADE_RURAL, :CODIGO_EMPRESA, :DISTANCIA_ASFALTO,",
            "        :DISTANCIA_TERRA)"});
    Linhas(Upd_PropriedadeRuralDistancia->DeleteSQL(),
           {"delete /*PRG# 3397*/ from VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA",
            " where ID_PROPRIEDADE_RURAL_DISTANCIA = :OLD_ID_PROPRIEDADE_RURAL_DISTANCIA"});
    // Changes are cached, but the handlers below apply them as soon as a row is posted or deleted,
    // so nothing waits for the form's save button.
    Q_Propriedade_Rural_Distancia->setCachedUpdates(true);
    Q_Propriedade_Rural_Distancia->setUpdateObject(Upd_PropriedadeRuralDistancia);
    Q_Propriedade_Rural_Distancia->AfterInsert = [this](db::Query& q) { Q_Propriedade_Rural_DistanciaAfterInsert(q); };
    Q_Propriedade_Rural_Distancia->AfterScroll = [this](db::Query& q) { Q_Propriedade_Rural_DistanciaAfterScroll(q); };
    // The pair works in order: BeforePost checks the row and saves a property being edited, then
    // AfterPost writes the row. Writing first could put a distance in the table before its
    // property.
    Q_Propriedade_Rural_Distancia->BeforePost = [this](db::Query& q) { Q_Propriedade_Rural_DistanciaBeforePost(q); };
    Q_Propriedade_Rural_Distancia->AfterPost = [this](db::Query& q) { Q_Propriedade_Rural_DistanciaAfterPost(q); };
    Q_Propriedade_Rural_Distancia->AfterDelete = [this](db::Query& q) { Q_Propriedade_Rural_DistanciaAfterDelete(q); };
    DS_Propriedade_Rural_Distancia =
        new ui::DataSource(this, "DS_Propriedade_Rural_Distancia", Q_Propriedade_Rural_Distancia);

    DBGrid2 = new ui::DBGrid(this, TabSheet4, "DBGrid2");
    DBGrid2->SetAlign(ui::Align::Client);
    DBGrid2->SetDataSource(DS_Propriedade_Rural_Distancia);
    // Marks the two columns that are filled by the program and not typed.
    const QColor amarelo(0xFF, 0xFF, 0xE1);
    // The order of the columns is relied on: SpeedButton5Click makes the fields of columns 1 and 4
    // read-only by index.
    DBGrid2->AddColumn("CODIGO_EMPRESA", "Código Empresa", 100);
    DBGrid2->AddColumn("RAZAO_SOCIAL", "Razão Social", 330).SetColor(amarelo);
    DBGrid2->AddColumn("DISTANCIA_ASFALTO", "Distância Asfalto", 110);
    DBGrid2->AddColumn("DISTANCIA_TERRA", "Distância Terra", 110);
    DBGrid2->AddColumn("DISTANCIA_TOTAL", "Distância Total", 110).SetColor(amarelo);

    PopupMenu3 = new ui::PopupMenu(this, "PopupMenu3");
    Adiciona2 = PopupMenu3->Add("Adiciona2", "&Adiciona", ui::MakeShortCut(ui::VK_INSERT, 0),
                                [this](ui::Component* s) { SpeedButton5Click(s); });
    // Ctrl+Del, so that plain Del stays free for editing the text of a cell.
    Exclui2 = PopupMenu3->Add("Exclui2", "&Exclui", ui::MakeShortCut(ui::VK_DELETE, ui::ssCtrl),
                              [this](ui::Component* s) { SpeedButton7Click(s); });
    DBGrid2->SetPopupMenu(PopupMenu3);

    SpeedButton5->OnClick = [this](ui::Component* s) { SpeedButton5Click(s); };
    SpeedButton7->OnClick = [this](ui::Component* s) { SpeedButton7Click(s); };
    DBGrid2->OnEnter = [this](ui::Component* s) { DBGrid2Enter(s); };
    DBGrid2->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) { DBGrid2KeyDown(s, k, sh); };
    DBGrid2->OnColExit = [this](ui::Component* s) { DBGrid2ColExit(s); };
    DBGrid2->OnTitleClick = [this](ui::GridColumn* c) { DBGrid2TitleClick(c); };
}

// Builds the production page, whose inner PageControl2 splits the flags and descriptions of the
// property over five pages. All its inputs bind to the register's record and are saved with it.
void TF_PropriedadeRuralDetalhe::buildCaracterizacao()
{
    TabSheet5 = new ui::TabSheet(this, PageControl1, "TabSheet5", "C&aracterização do Sistema Produtivo");
    PageControl2 = new ui::PageControl(this, TabSheet5, "PageControl2");
    PageControl2->SetAlign(ui::Align::Client);
    ui::DataSource* ds = DS_Registro;

    TabSheet8 = new ui::TabSheet(this, PageControl2, "TabSheet8", "Inf&ra-estrutura e Logística da Produção");
    for (int i = 0; i < 16; ++i) {
        // A facility is kept as "1" or "0", not as the caption.
        Instalacoes[i] = Grupo(this, TabSheet8, ds, "DBRadioGroup" + std::to_string(i + 1), kInstalacoes[i].legenda,
                               kInstalacoes[i].coluna, {"Sim ", "Não"}, {"1", "0"}, 2);
        // Four to a row: entry 10 (BALANCA) has column 10 % 4 = 2 and row 10 / 4 = 2, so it lands
        // at x = 8 + 2 * 220 = 448 and y = 6 + 2 * 52 = 110.
        Instalacoes[i]->SetBounds(8 + (i % 4) * 220, 6 + (i / 4) * 52, 212, 46);
    }

    TabSheet9 = new ui::TabSheet(this, PageControl2, "TabSheet9", "&Tipos da Exploração Pecuária");
    for (int i = 0; i < 4; ++i) {
        Exploracao[i] =
            new ui::DBCheckBox(this, TabSheet9, "DBCheckBox" + std::to_string(i + 2), kExploracao[i].legenda);
        Exploracao[i]->SetBounds(16, 12 + i * 26, 200, 20);
        Exploracao[i]->SetDataSource(ds);
        Exploracao[i]->SetDataField(kExploracao[i].coluna);
    }

    TabSheet10 = new ui::TabSheet(this, PageControl2, "TabSheet10", "Siste&mas de Criação e Alimentação");
    DBRadioGroup18 = Grupo(this, TabSheet10, ds, "DBRadioGroup18", "Sistemas de Criação e Alimentação",
                           "CRIACAO_ALIMENTACAO", {"Intensivo", "Semi-intensivo", "Extensivo"}, {"I", "S", "E"}, 1);
    DBRadioGroup18->SetBounds(8, 6, 260, 90);

    TabSheet11 = new ui::TabSheet(this, PageControl2, "TabSheet11", "&Pastagem/ Aguada/ Roçada");
    Rotulo(this, TabSheet11, "Label31", "Pastagem", 8, 6);
    DBMemo4 = Memo(this, TabSheet11, ds, "DBMemo4", "PASTAGEM", 1024);
    DBMemo4->SetBounds(8, 22, 430, 120);
    Rotulo(this, TabSheet11, "Label32", "Tipos de Aguada", 450, 6);
    DBMemo5 = Memo(this, TabSheet11, ds, "DBMemo5", "TIPOS_AGUADA", 1024);
    DBMemo5->SetBounds(450, 22, 430, 120);
    // "M" is Manual, so Mecânica is stored as "E"; the letters must stay in step with the
    // captions.
    DBRadioGroup19 = Grupo(this, TabSheet11, ds, "DBRadioGroup19", "Tipos de Roçada", "TIPOS_ROCADA",
                           {"Manual", "Mecânica", "Herbicida", "Outros"}, {"M", "E", "H", "O"}, 4);
    DBRadioGroup19->SetBounds(8, 152, 420, 46);

    TabSheet12 = new ui::TabSheet(this, PageControl2, "TabSheet12", "&Destino dos animais mortos");
    // "Outros" has to remain the third item: DBRadioGroup20Click shows the free-text memo when
    // index 2 is chosen.
    DBRadioGroup20 = Grupo(this, TabSheet12, ds, "DBRadioGroup20", "Destino dos animais mortos", "DESTINO_ANIMAL_MORTO",
                           {"Cremação", "Enterramento", "Outros"}, {"C", "E", "O"}, 1);
    DBRadioGroup20->SetBounds(8, 6, 220, 90);
    DBMemo6 = Memo(this, TabSheet12, ds, "DBMemo6", "DESTINO_MORTO_OUTROS", 500);
    DBMemo6->SetBounds(240, 12, 640, 84);
}

// Builds the blocking history page as a read-only view. The query belongs to the register, which
// also writes the rows, so this form neither opens nor closes it.
void TF_PropriedadeRuralDetalhe::buildHistoricos()
{
    TabSheet6 = new ui::TabSheet(this, PageControl1, "TabSheet6", "&Histórico Bloqueio");
    DBGrid3 = new ui::DBGrid(this, TabSheet6, "DBGrid3");
    DBGrid3->SetAlign(ui::Align::Client);
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(Lista.DS_HistoricoBloqueioPropriedade);
    DBGrid3->AddColumn("DATA", "Data", 130);
    DBGrid3->AddColumn("MOTIVO", "Motivo", 420);
    DBGrid3->AddColumn("Descricao_Tipo", "Tipo", 100);
    DBGrid3->AddColumn("USUARIO", "Usuário", 110);
}

// Builds the monitoring page. The select, insert and update all come from kColunasMonitoramento,
// so a stored column is added in one place and the three statements cannot drift apart.
void TF_PropriedadeRuralDetalhe::buildMonitoramento()
{
    TabSheet7 = new ui::TabSheet(this, PageControl1, "TabSheet7", "Histórico Monitoramento");
    pnlMonitoramento = new ui::Panel(this, TabSheet7, "pnlMonitoramento");
    pnlMonitoramento->SetBevelOuter(ui::BevelKind::None);
    pnlMonitoramento->SetHeight(32);
    pnlMonitoramento->SetAlign(ui::Align::Top);
    btnIntegracaoNicePlanet = BotaoAba(this, pnlMonitoramento, "btnIntegracaoNicePlanet", "Monitoramento",
                                       kSolicitarMonitoramento, ui::Glyph::Find, 4);
    btnIntegracaoNicePlanet->SetWidth(120);

    Q_Monitoramento = monitoramento_.get();
    UPD_Monitoramento = updMonitoramento_.get();
    db::SQLLines& sql = Q_Monitoramento->SQL();
    // Requests of the property's purchase orders, then those made for the property itself.
    SelecaoMonitoramento(sql, "select /*PRG# 3397*/");
    // union all loses and doubles nothing: this half needs a purchase order to join with, while
    // the second half takes only rows whose purchase order is null.
    Linhas(sql, {"  from VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO M, VORDA_PEC.ORDEM_COMPRA_GADO O",
                 " where O.ID_ORDEM_COMPRA_GADO = M.ID_ORDEM_COMPRA_GADO",
                 "   and O.ID_PROPRIEDADE_RURAL = :id_propriedade_rural", "union all"});
    SelecaoMonitoramento(sql, "select");
    // Newest key first. solicitaMonitoramento and AtualizaHintMonitoramento rely on it when they
    // take the first row as the latest request.
    Linhas(sql,
           {"  from VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO M", " where M.ID_ORDEM_COMPRA_GADO is null",
            "   and M.ID_PROPRIEDADE_RURAL = :id_propriedade_rural", " order by ID_ORDEM_COMPRA_MONITORAMENTO desc"});

    auto& modifica = UPD_Monitoramento->ModifySQL();
    modifica.Add("update /*PRG# 3397*/ VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO set");
    auto& insere = UPD_Monitoramento->InsertSQL();
    insere.Add("insert /*PRG# 3397*/ into VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO (");
    std::string valores = "values (";
    for (size_t i = 0; i < std::size(kColunasMonitoramento); ++i) {
        const std::string c = kColunasMonitoramento[i];
        // The last column closes the lists: no comma in the update, and ")" in place of "," in the
        // insert's columns and values.
        const bool ultima = i + 1 == std::size(kColunasMonitoramento);
        modifica.Add("       " + c + " = :" + c + (ultima ? "" : ","));
        insere.Add("       " + c + (ultima ? ")" : ","));
        valores += ":" + c + (ultima ? ")" : ", ");
    }
    modifica.Add(" where ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO");
    // The values go in after the loop, once the column list has been closed.
    insere.Add(valores);
    Linhas(UPD_Monitoramento->DeleteSQL(),
           {"delete /*PRG# 3397*/ from VORDA_PEC.ORDEM_COMPRA_MONITORAMENTO",
            " where ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO"});
    Q_Monitoramento->setCachedUpdates(true);
    Q_Monitoramento->setUpdateObject(UPD_Monitoramento);
    Q_Monitoramento->AfterInsert = [this](db::Query& q) { Q_MonitoramentoAfterInsert(q); };
    Q_Monitoramento->AfterPost = [this](db::Query& q) { Q_MonitoramentoAfterPost(q); };
    dtsMonitoramento = new ui::DataSource(this, "dtsMonitoramento", Q_Monitoramento);

    grdMonitoramento = new ui::CxGrid(this, TabSheet7, "grdMonitoramento");
    grdMonitoramento->SetAlign(ui::Align::Client);
    grdMonitoramento->SetReadOnly(true);
    grdMonitoramento->SetDataSource(dtsMonitoramento);
    ui::CxGrid& g = *grdMonitoramento;
    // AddBand gives back the index that SetBand later takes, so each column is tied to its band by
    // these three numbers.
    const int solicitacao = g.AddBand("Solicitação");
    const int monitoramento = g.AddBand("Monitoramento");
    const int mensagem = g.AddBand("");
    // A grid column as data; memo marks the long texts, such as PARECER and MENSAGEM.
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
        bool memo;
    };
    const Coluna colunasSolicitacao[] = {{"ID_SOLICITACAO", "ID", 60, false},
                                         {"DATA_SOLICITACAO", "Data", 120, false},
                                         {"USUARIO_SOLICITACAO", "Usuário", 90, false},
                                         {"DESCRICAO_SOLICITACAO", "Situação", 115, false}};
    const Coluna colunasMonitoramento[] = {
        {"ID_MONITORAMENTO", "ID", 60, false},
        {"DATA_CONCLUSAO", "Data", 120, false},
        {"DESCRICAO_MONITORAMENTO", "Situação", 80, false},
        {"BIOMA", "Bioma", 90, false},
        {"LATITUDE", "Latitude", 80, false},
        {"LONGITUDE", "Longitude", 80, false},
        {"COORDENADAS_ALTERADAS", "Coordenadas Alteradas", 130, false},
        {"PARECER", "Parecer", 200, true},
        {"TIPO_MONITORAMENTO", "Tipo", 90, false},
        {"DATA_MONITORAMENTO", "Data", 120, false},
        {"ANOTACOES", "Anotações", 200, true},
        {"STATUS", "Status", 80, false},
        {"LATITUDE_DECIMAL", "Latitude Decimal", 100, false},
        {"LONGITUDE_DECIMAL", "Longitude Decimal", 105, false},
        {"ID_SMBA", "ID SMBA", 70, false},
        {"COMERCIALIZACAO", "Comercialização", 95, false},
        {"DATA_CADASTRO_PARTIDA", "Data Partida", 120, false},
        {"USUARIO_ALTERACAO_PERTIDA", "Usuário Partida", 100, false},
        {"BLOCKCHAINHASH", "Código Hash", 140, false},
        {"ANALISE_CARTOGRAFICA_COMPL", "Analise Cartográfica Complementar", 200, true},
        {"ANALISE_CARTOGRAFICA_PARECER", "Analise Cartográfica Receber", 170, false}};
    auto adiciona = [&g](const Coluna& c, int banda) {
        g.AddColumn(c.campo, c.titulo, c.largura).SetBand(banda).SetMemo(c.memo);
    };
    for (const Coluna& c : colunasSolicitacao) adiciona(c, solicitacao);
    for (const Coluna& c : colunasMonitoramento) adiciona(c, monitoramento);
    // Added apart from the tables because it is shown as a link; coming after them, it stands last
    // in the monitoring band.
    g.AddColumn("LINK_PDF_RESULTADO", "Arquivo Retorno NicePlanet", 220).SetBand(monitoramento).SetLink(true);
    adiciona({"MENSAGEM", "Mensagem", 260, true}, mensagem);
    // The service's ids are numbers kept as text: they line up on the right as numbers do.
    for (const char* id : {"ID_SOLICITACAO", "ID_MONITORAMENTO", "ID_SMBA"})
        g.FindColumn(id)->SetAlignment(ui::ColumnAlignment::Right);

    btnIntegracaoNicePlanet->OnClick = [this](ui::Component* s) { btnIntegracaoNicePlanetClick(s); };
}

// ---------------------------------------------------------------- what the register's checks need

void TF_PropriedadeRuralDetalhe::DefineLegendaPecuarista(const std::string& Legenda) { Label1->SetCaption(Legenda); }

bool TF_PropriedadeRuralDetalhe::DetalheVisivel() const { return Visible(); }

// Reads the control and not the field, so the register's check also sees text that was typed but
// has not reached the record yet.
std::string TF_PropriedadeRuralDetalhe::TextoEndereco() const { return DBEdit4->Text(); }

void TF_PropriedadeRuralDetalhe::AtivaDadosGerais() { PageControl1->SetActivePage(TabSheet1); }

// CanFocus is asked first because focusing a hidden or disabled control raises an error; in that
// case the focus stays where it is.
void TF_PropriedadeRuralDetalhe::FocaEndereco()
{
    if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
}

void TF_PropriedadeRuralDetalhe::FocaInscricao()
{
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
}

// ---------------------------------------------------------------- creation, show, close

void TF_PropriedadeRuralDetalhe::FormCreate(ui::Component* Sender)
{
    // The base step runs before this form's helpers are created.
    TF_DetailGrid5::FormCreate(Sender);
    // The consultation is created with this form as owner, yet FormDestroy frees it earlier,
    // through its component side.
    F_CEP = CriaConsultaCep(this);
    F_PropriedadeRuralDetalheDocumentos = ui::CreateForm<TF_PropriedadeRuralDetalheDocumentos>(nullptr, dtsDocumentos);
    // The form keeps its own pointer next to the global one. FormDestroy compares the two, so it
    // clears a global only while it still refers to the dialog this form created.
    documentos = F_PropriedadeRuralDetalheDocumentos;
    F_OrdemCompraDetalhePrioridadeMonitoramento = ui::CreateForm<TF_OrdemCompraDetalhePrioridadeMonitoramento>(nullptr);
    prioridade = F_OrdemCompraDetalhePrioridadeMonitoramento;
}

// Releases the helpers made in FormCreate. Each global is cleared before its object is freed, so
// it is not left pointing at a destroyed dialog.
void TF_PropriedadeRuralDetalhe::FormDestroy(ui::Component*)
{
    // F_CEP is an interface; the cast reaches the component behind it, which is what can be freed.
    if (auto* c = dynamic_cast<ui::Component*>(F_CEP)) {
        F_CEP = nullptr;
        c->Free();
    }
    // Covers the case where the cast fails: the pointer is dropped even though nothing was freed
    // here.
    F_CEP = nullptr;
    // The two dialogs have no owner: this form frees them.
    if (F_PropriedadeRuralDetalheDocumentos == documentos) F_PropriedadeRuralDetalheDocumentos = nullptr;
    if (F_OrdemCompraDetalhePrioridadeMonitoramento == prioridade)
        F_OrdemCompraDetalhePrioridadeMonitoramento = nullptr;
    // The pointers are nulled as well as freed, which editaDocumento and solicitaMonitoramento
    // rely on: both test for null before using their dialog.
    ui::FreeAndNil(documentos);
    ui::FreeAndNil(prioridade);
}

// Tells which of the two postal-code sources to use. The register's configuration query is opened
// here if it is still closed, and is left open for later callers.
bool TF_PropriedadeRuralDetalhe::usaWebServiceCep()
{
    db::Query& config = *Lista.Q_ConfigVorda;
    if (!config.Active()) config.Open();
    return ValorIgual(ValorAtual(config, "UTILIZA_WEBSERVICE_CEP"), 1);
}

// Brings the form in line with the record it is shown for: captions, first page, dependent
// controls and child lists. The same form can be shown again for another property, so nothing from
// the previous showing may be kept.
void TF_PropriedadeRuralDetalhe::FormShow(ui::Component* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    if (!MainTable) return; // shown by no record operation: nothing to show

    db::Query& config = *Lista.Q_ConfigVorda;
    if (!config.Active()) config.Open();
    const rtl::Variant nomenclatura = ValorAtual(config, "NOMENCLATURA_INSC_PRODUTOR");
    // The configured term is used when the country code is not 55 and a term exists. With code 55,
    // or with no term, the caption depends on the farmer.
    if (!ValorIgual(ValorAtual(config, "CODIGO_PAIS_EMPRESA"), 55) && !nomenclatura.isNull()) {
        Label2->SetCaption(nomenclatura.toString());
    } else {
        // Type "F" with POSSUI_CNPJ = 1 gives "Inscrição Estadual"; "F" with 0, or another type,
        // gives "Inscrição Produtor".
        const bool pessoaFisicaComCnpj = ValorAtual(*MainTable, "TIPO_ENTIDADE").toString() == "F" &&
                                         ValorIgual(ValorAtual(*MainTable, "POSSUI_CNPJ"), 1);
        Label2->SetCaption(pessoaFisicaComCnpj ? "Inscrição Estadual" : "Inscrição Produtor");
    }

    // The page left active by an earlier showing would otherwise stay in front.
    PageControl1->SetActivePage(TabSheet1);
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();

    // The handler is called by hand because the memo must follow the record being shown, without
    // waiting for a click.
    DBRadioGroup20Click(DBRadioGroup20);

    // The child queries take the property's id as a parameter when they are opened, so each has to
    // be reopened for the new record.
    AbreDistancias();
    ExibeNumeroADEPARA();

    AbreDocumentos();
    AbreMonitoramento();
    // The hint of a request made for the record shown before does not describe this one.
    btnIntegracaoNicePlanet->SetHint(kSolicitarMonitoramento);
    AbreParametroCompra();
}

// Reopens the purchase parameters for the current company. It also runs before each monitoring
// request, so the unit code is read again at that moment.
void TF_PropriedadeRuralDetalhe::AbreParametroCompra()
{
    Q_Parametro_Compra->Close();
    db::Param& empresa = Q_Parametro_Compra->ParamByName("CODIGO_EMPRESA");
    empresa.setDataType(db::FieldType::Float);
    empresa.setValue(EmpresaAtual());
    Q_Parametro_Compra->Open();
}

// Refuses to close while the record holds a postal code that the local tables do not know. A blank
// code passes, and CanClose is left as received unless the look-up fails.
void TF_PropriedadeRuralDetalhe::FormCloseQuery(ui::Component*, bool& CanClose)
{
    if (!MainTable) return;
    const std::string cep = ValorAtual(*MainTable, "CEP").toString();
    if (CepVazio(cep)) return;
    // The local tables decide here even when the web service is configured. A code that is found
    // also overwrites the data kept in F_CEP.
    if (ConsultaCepLocal(cep) != 0) {
        Mensagem(kCepNaoEncontrado, ui::MsgDlgType::Error);
        CanClose = false;
    }
}

// Settles the distance list before the base closes the form. The base step comes last because
// posting a distance may still save the property, which needs its record.
void TF_PropriedadeRuralDetalhe::FormClose(ui::Component* Sender, ui::CloseAction& Action)
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    if (d.Active()) {
        // With no row in edit, just leftovers of the cache can remain, since posted rows were
        // applied at once; they are discarded.
        if (!registro::EstaEditando(d)) d.CancelUpdates();
        else assentaDistancia();
    }
    TF_DetailGrid5::FormClose(Sender, Action);
}

// ---------------------------------------------------------------- save, new, exit

void TF_PropriedadeRuralDetalhe::assentaDistancia()
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    // Nothing is pending, so there is nothing to post or to drop.
    if (!registro::EstaEditando(d)) return;
    // Entering the grid puts its row into edit (a new one when there is none). Posting a row
    // left untouched, or one with no distance at all, would save the property first (before
    // the close step's question, or without any distance) and only then drop the row: such a
    // row is dropped at once.
    d.UpdateRecord();
    // With asphalt 12 and dirt road empty the row counts as typed and is posted, so that
    // BeforePost can report the missing part. With both empty, or with nothing changed, it is
    // cancelled.
    const bool digitada =
        d.Modified() && !(d.FieldByName("DISTANCIA_ASFALTO").IsNull() && d.FieldByName("DISTANCIA_TERRA").IsNull());
    // Where saving is disabled even a typed row is dropped, since posting it would write to the
    // database.
    if (digitada && B_Grava->Enabled()) d.Post();
    else d.Cancel();
}

// Gate before a save or a new record: settles the row being typed and then demands at least one
// distance. On failure it raises a silent abort, so the caller's remaining steps do not run.
void TF_PropriedadeRuralDetalhe::exigeDistancia()
{
    assentaDistancia();
    // Read again from the database, so the test below counts stored rows and not what the grid
    // happens to hold.
    AbreDistancias();
    if (Q_Propriedade_Rural_Distancia->IsEmpty()) {
        Mensagem(kSemDistancia, ui::MsgDlgType::Warning);
        rtl::Abort();
    }
    // Posting the distance may have saved the property and ended its edit state; the caller's save
    // expects the record in edit.
    if (!registro::EstaEditando(*MainTable)) MainTable->Edit();
}

// Saves a property still being inserted, for callers about to store a document or a monitoring
// request that refers to it. It raises an abort when there is no distance, which also stops the
// caller.
void TF_PropriedadeRuralDetalhe::gravaNova()
{
    // Saved as the save button saves it: never without a distance.
    exigeDistancia();
    Grava();
}

void TF_PropriedadeRuralDetalhe::B_GravaClick(ui::Component* Sender)
{
    exigeDistancia();
    TF_DetailGrid5::B_GravaClick(Sender);
}

// The property being left must have a distance too, so the gate runs before the base starts the
// next record.
void TF_PropriedadeRuralDetalhe::B_NovoClick(ui::Component* Sender)
{
    exigeDistancia();
    TF_DetailGrid5::B_NovoClick(Sender);
    PageControl1->SetActivePage(TabSheet1);
}

// Leaves the form by way of the base, then settles the property's record: changes go to the list's
// cache, while a record that is not in edit or may not be saved is cancelled.
void TF_PropriedadeRuralDetalhe::B_SairClick(ui::Component* Sender)
{
    TF_DetailGrid5::B_SairClick(Sender);
    if (!MainTable) return;
    if (registro::EstaEditando(*MainTable) && B_Grava->Enabled()) {
        // An untouched record is not posted: that would run the checks and leave a change to
        // ask about where there is none.
        if (!registroMudou()) return;
        // Post runs the register's checks and hands the changes to the list's cache; Edit then
        // puts the record back into the state it was in.
        MainTable->Post();
        MainTable->Edit();
    } else {
        Cancela();
    }
}

// Tells whether the record differs from what it was, without posting it.
bool TF_PropriedadeRuralDetalhe::registroMudou()
{
    // Brings text still in the active control into the record first; otherwise the last field
    // typed would not count as a change.
    MainTable->UpdateRecord();
    // Modified starts over after each post, so it speaks for the current edit alone;
    // RegistroAlterado is asked as well.
    return MainTable->Modified() || RegistroAlterado(MainTable);
}

// ---------------------------------------------------------------- pages

void TF_PropriedadeRuralDetalhe::PageControl1Change(ui::Component*)
{
    // TabSheet3, TabSheet4 and TabSheet7 have no target and keep the focus where it is. On
    // TabSheet4 this matters: focusing the grid would put a distance row into edit through
    // DBGrid2Enter.
    ui::TabSheet* page = PageControl1->ActivePage();
    ui::Control* alvo = nullptr;
    if (page == TabSheet1) alvo = DBEdit3;
    else if (page == TabSheet2) alvo = DBEdit15;
    else if (page == TabSheet6) alvo = DBGrid3;
    if (alvo) {
        if (alvo->CanFocus()) alvo->SetFocus();
        return;
    }
    if (page == TabSheet5) {
        PageControl2->SetFocus();
        // The inner page is chosen before SelectNext, which can only move to a control that is
        // showing.
        PageControl2->SetActivePage(TabSheet8);
        SelectNext(PageControl2, true, true);
    }
}

// Shows the free text for "Outros" alone. Only the visibility changes: a text typed earlier stays
// in DESTINO_MORTO_OUTROS when another option is chosen.
void TF_PropriedadeRuralDetalhe::DBRadioGroup20Click(ui::Component*)
{
    DBMemo6->SetVisible(DBRadioGroup20->ItemIndex() == 2);
}

// ---------------------------------------------------------------- postal code

void TF_PropriedadeRuralDetalhe::ExibeNumeroADEPARA()
{
    if (!MainTable) return;
    // The label and its input are shown for the state PA alone. The state changes with the postal
    // code, so this is called again after the look-ups that set UF.
    const bool pa = ValorAtual(*MainTable, "UF").toString() == "PA";
    Label16->SetVisible(pa);
    DBEdit5->SetVisible(pa);
}

// Lets digits through and swallows other characters by setting the key to 0. Code 8 is backspace,
// without which a digit could not be removed by that key.
void TF_PropriedadeRuralDetalhe::DBEdit5KeyPress(ui::Component*, ui::KeyChar& Key)
{
    if (!((Key >= '0' && Key <= '9') || Key == 8)) Key = 0;
}

// F3 presses the button, so the key and the mouse take the same path.
void TF_PropriedadeRuralDetalhe::DBEdit6KeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    if (Key == ui::VK_F3) SpeedButton8->Click();
}

// Completes the address when the postal code is left. The source is either the local tables, where
// an unknown code gives just a warning, or the web service, where a failure keeps the person on
// the field.
void TF_PropriedadeRuralDetalhe::DBEdit6Exit(ui::Component*)
{
    if (!MainTable || !MainTable->Active()) return;
    const std::string texto = DBEdit6->Text();
    if (CepVazio(texto)) return;
    db::Field& cep = MainTable->FieldByName("CEP");
    const db::DataSetState estado = MainTable->State();
    // A new record is always looked up, a stored one only if its code differs from the value read.
    // Passing through an unchanged code therefore does not overwrite an address corrected by hand.
    const bool consulta =
        estado == db::DataSetState::Insert || (estado == db::DataSetState::Edit && !(cep.Value() == cep.OldValue()));
    if (!consulta) return;
    // The edit's text served only for the blank test; the look-ups use the code as the field holds
    // it.
    const std::string codigo = cep.AsString();

    if (!usaWebServiceCep()) {
        Q_Cidade->Close();
        Q_Cidade->ParamByName("CEP").setAsString(codigo);
        Q_Cidade->Open();
        // Closes the query on each way out of this branch, including an exception from one of the
        // look-ups.
        struct Fecha {
            db::Query* q;
            ~Fecha() { q->Close(); }
        } fecha{Q_Cidade};
        // For an unknown code the city, state and street already in the record are kept.
        if (!Q_Cidade->IsEmpty()) {
            // City and state are read-only for the person, so they are set through the helper that
            // lifts the lock for a moment.
            DefineSomenteLeitura(MainTable->FieldByName("Cidade"), Q_Cidade->FieldByName("DESCRICAO").Value());
            DefineSomenteLeitura(MainTable->FieldByName("UF"), Q_Cidade->FieldByName("UF").Value());
            const rtl::Variant logradouro = BuscaCampo("VORDA_FIN.CEP", "Logradouro", "CEP", "", rtl::Variant(codigo));
            // A postal code without a street clears the address instead of leaving the one of the
            // previous code.
            MainTable->FieldByName("Endereço").setAsString(logradouro.isNull() ? std::string() : logradouro.toString());
            ExibeNumeroADEPARA();
        }
        if (!codigo.empty()) {
            // The postal code's city, as the look-ups above find it.
            db::Query q(kDatabaseName);
            Linhas(q.SQL(), {"select /*PRG#3398*/ CEP.CEP", "  from VORDA_FIN.CEP CEP, VORDA_FIN.CIDADE C",
                             " where C.ID_CIDADE = CEP.CODIGO_CIDADE", "   and CEP.CEP = :CEP"});
            q.ParamByName("CEP").setAsString(codigo);
            q.Open();
            // The code stays and the focus moves on, but FormCloseQuery will refuse to close the
            // form while the code is unknown.
            if (q.IsEmpty()) Mensagem("CEP Inválido!!", ui::MsgDlgType::Warning);
        }
        return;
    }

    const int r = F_CEP->Consulta(cep.AsString());
    if (r != 0) {
        Mensagem(r == -1 ? kCepNaoEncontrado : kFalhaComunicacao,
                 r == -1 ? ui::MsgDlgType::Warning : ui::MsgDlgType::Error);
        // Returning the focus and aborting keeps the person on the code until it is corrected or
        // blanked.
        DBEdit6->SetFocus();
        rtl::Abort();
    }
    // The code itself was just typed into the record, so only the rest of the answer is copied.
    copiaDadosCep(false);
}

// Searches for a postal code and fills in the address, from the local tables or the web service.
// The enabled test at the start covers calls that do not come from a mouse click.
void TF_PropriedadeRuralDetalhe::SpeedButton8Click(ui::Component*)
{
    if (!SpeedButton8->Enabled()) return;
    if (!usaWebServiceCep()) {
        DBEdit6->SetFocus();
        const rtl::Variant codigo = F_PesquisaGlobal5->Open(kPesquisaCep, 1, 3, 1, pgWordSearch, "");
        // No code came back from the search: the record is left untouched and is not put into
        // edit.
        if (codigo.isNull()) return;
        if (!registro::EstaEditando(*MainTable)) MainTable->Edit();
        MainTable->FieldByName("CEP").setAsString(codigo.toString());
        // The rest of the address comes from the exit handler, called by hand. If the chosen code
        // equals the stored one, that handler does no look-up and the address stays.
        DBEdit6Exit(DBEdit6);
        return;
    }
    const int r = F_CEP->Pesquisa();
    // This result ends the search with no message and no change to the record.
    if (r == -2) return;
    if (r != 0) {
        Mensagem(r == -1 ? kCepNaoEncontrado : kFalhaComunicacao, ui::MsgDlgType::Error);
        if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
        return;
    }
    // Here the code came from the search and not from typing, so it is copied too.
    copiaDadosCep(true);
}

// Copies the last look-up held by F_CEP into the record. It must follow a Consulta or Pesquisa
// that returned 0: after a failure it would copy whatever the data held before.
void TF_PropriedadeRuralDetalhe::copiaDadosCep(bool comCep)
{
    const TDadosCEP& dados = F_CEP->Dados();
    // Fields can be set only in edit or insert state, and the search may start from a record that
    // is merely shown.
    if (!registro::EstaEditando(*MainTable)) MainTable->Edit();
    if (comCep) MainTable->FieldByName("CEP").setAsString(dados.CEP);
    MainTable->FieldByName("Endereço").setAsString(dados.Endereco);
    MainTable->FieldByName("Bairro").setAsString(dados.Bairro);
    DefineSomenteLeitura(MainTable->FieldByName("Cidade"), rtl::Variant(dados.Municipio));
    DefineSomenteLeitura(MainTable->FieldByName("UF"), rtl::Variant(dados.UF));
    // The state has just changed, so the controls that depend on it are set again.
    ExibeNumeroADEPARA();
    DBEdit4->SetFocus();
}

void TF_PropriedadeRuralDetalhe::sbCadastroCepClick(ui::Component*)
{
    auto* cadastro = ui::CreateForm<TF_CepCadastro>(this);
    // Released afterwards, also when showing it fails.
    const rtl::ScopeExit libera([cadastro]() noexcept { cadastro->Release(); });
    cadastro->ShowModal();
}

// Looks a postal code up in the local tables, with result codes like those of F_CEP: 0 for found,
// -1 for unknown. When found, the data in F_CEP is replaced; when unknown, it is left as it was.
int TF_PropriedadeRuralDetalhe::ConsultaCepLocal(const std::string& CEP)
{
    db::Query q(kDatabaseName);
    Linhas(q.SQL(), {"select /*PRG#3398*/ C.ID_CIDADE, C.CODIGO_MUNICIPIO_IBGE, CEP.CEP, CEP.LOGRADOURO, C.UF,",
                     "       C.DESCRICAO, CEP.BAIRRO", "  from VORDA_FIN.CEP CEP, VORDA_FIN.CIDADE C",
                     " where C.ID_CIDADE = CEP.CODIGO_CIDADE", "   and CEP.CEP = :CEP"});
    q.ParamByName("CEP").setAsString(CEP);
    q.Open();
    if (q.IsEmpty()) return -1;
    TDadosCEP& d = F_CEP->Dados();
    d.IDCidade = q.FieldByName("ID_CIDADE").AsFloat();
    d.CodigoMunicipio = q.FieldByName("CODIGO_MUNICIPIO_IBGE").AsString();
    d.CEP = q.FieldByName("CEP").AsString();
    d.Endereco = q.FieldByName("LOGRADOURO").AsString();
    d.UF = q.FieldByName("UF").AsString();
    d.Municipio = q.FieldByName("DESCRICAO").AsString();
    d.Bairro = q.FieldByName("BAIRRO").AsString();
    return 0;
}

// ---------------------------------------------------------------- documents

void TF_PropriedadeRuralDetalhe::AbreDocumentos()
{
    Q_Documentos->Close();
    db::Param& p = Q_Documentos->ParamByName("ID_PROPRIEDADE_RURAL");
    // The type is stated explicitly, so the parameter is bound as a number even when the id is
    // null.
    p.setDataType(db::FieldType::Float);
    p.setValue(ValorAtual(*MainTable, "ID_PROPRIEDADE_RURAL"));
    Q_Documentos->Open();
}

// Opens the documents dialog for a new or the current document, after settling the property. If
// gravaNova or the register's checks abort, the dialog does not open.
void TF_PropriedadeRuralDetalhe::editaDocumento(bool novo)
{
    if (!documentos) return;
    // There is no current document to alter.
    if (!novo && !TemRegistro(*Q_Documentos)) return;
    if (registro::EstaEditando(*MainTable) && B_Grava->Enabled()) {
        // A property that is not in the database yet is saved first, so that no document
        // points at a property that may never be saved; a stored one with changes goes into the
        // list's cache.
        if (MainTable->State() == db::DataSetState::Insert) gravaNova();
        else if (registroMudou()) MainTable->Post();
    }
    // Saving or posting ends the edit state, and this form goes on editing. On a record already in
    // edit or insert the call changes nothing.
    MainTable->Edit();
    if (novo) documentos->NovoRegistro(*Q_Documentos);
    else documentos->AlteraRegistro(*Q_Documentos);
    // Read again because the type and sub-type texts come from the joined views and not from the
    // dialog.
    AbreDocumentos();
}

void TF_PropriedadeRuralDetalhe::btnInserirDocumentoClick(ui::Component*) { editaDocumento(true); }

void TF_PropriedadeRuralDetalhe::btnAlterarDocumentosClick(ui::Component*) { editaDocumento(false); }

// A double click counts as the alter button, and only while that button is enabled.
void TF_PropriedadeRuralDetalhe::grdDocumentosDBTableView1DblClick(ui::Component* Sender)
{
    if (btnAlterarDocumentos->Enabled()) btnAlterarDocumentosClick(Sender);
}

// Deletes the current document after a confirmation, either for real or by marking it, and writes
// the change at once. On failure the list is reloaded and the error goes on to the caller.
void TF_PropriedadeRuralDetalhe::btnExcluirDocumentoClick(ui::Component*)
{
    db::Query& d = *Q_Documentos;
    if (!TemRegistro(d)) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    try {
        // Never sent to the monitoring service: removed; sent: only marked, the service keeps it.
        if (d.FieldByName("ID_INTEGRACAO").AsFloat() <= 0) {
            // A null id reads as 0 and is removed as well; an id such as 37 takes the other
            // branch.
            d.Delete();
        } else {
            d.Edit();
            // The list's filter on EXCLUIDO = 0 makes the marked document disappear when the list
            // is reopened.
            d.FieldByName("EXCLUIDO").setAsFloat(1);
            d.Post();
        }
        // Needed for the removal, because this query has no handler after a delete. For a marked
        // document, Q_DocumentosAfterPost has already applied the change.
        d.ApplyUpdates();
        d.CommitUpdates();
    } catch (...) {
        // The list shows again what the database kept.
        try {
            // A failure while reloading is swallowed, so that the person is told of the original
            // error and not of this one.
            d.CancelUpdates();
            AbreDocumentos();
        } catch (...) {}
        throw;
    }
    AbreDocumentos();
}

// Gives a new document its key, its property and its starting values before the dialog fills in
// the rest.
void TF_PropriedadeRuralDetalhe::Q_DocumentosAfterInsert(db::Query& DataSet)
{
    DataSet.FieldByName("ID_PROPRIEDADE_RURAL_DOCTOS")
        .setAsFloat(ProximoSequencial("VORDA_PEC.SQ_PROPRIEDADE_RURAL_DOCTOS"));
    DataSet.FieldByName("ID_PROPRIEDADE_RURAL").setValue(ValorAtual(*MainTable, "ID_PROPRIEDADE_RURAL"));
    // The list shows only rows with 0 here; with a null the stored document would not appear.
    DataSet.FieldByName("EXCLUIDO").setAsFloat(0);
    DataSet.FieldByName("TIPO").setAsFloat(1);
}

// Sends the posted document to the database and then clears it from the cache. Without the second
// call it would stay pending and be sent again by the next apply.
void TF_PropriedadeRuralDetalhe::Q_DocumentosAfterPost(db::Query& DataSet)
{
    DataSet.ApplyUpdates();
    DataSet.CommitUpdates();
}

// ---------------------------------------------------------------- monitoring

void TF_PropriedadeRuralDetalhe::AbreMonitoramento()
{
    Q_Monitoramento->Close();
    db::Param& p = Q_Monitoramento->ParamByName("id_propriedade_rural");
    p.setDataType(db::FieldType::Float);
    p.setValue(ValorAtual(*MainTable, "ID_PROPRIEDADE_RURAL"));
    Q_Monitoramento->Open();
}

// Runs one monitoring round: reload the data, consult or place a request, then refresh the list
// and hint whatever happened. An exception is held back until the refresh is done and then
// rethrown.
void TF_PropriedadeRuralDetalhe::btnIntegracaoNicePlanetClick(ui::Component*)
{
    if (!MainTable) return;
    std::unique_ptr<IClienteMonitoramento> cliente;
    std::exception_ptr erro;
    try {
        // Created inside the try block, so a missing database component also goes through the
        // refresh below.
        cliente = CriaClienteMonitoramento(BancoCompartilhado());
        // Reloaded first, so the choice between consulting and requesting rests on what is stored
        // now.
        AbreMonitoramento();
        AbreParametroCompra();
        solicitaMonitoramento(*cliente);
    } catch (...) {
        // A silent abort, such as a cancelled dialog, is held in the same way as a real error.
        erro = std::current_exception();
    }
    // Also after a cancelled dialog or an error: the client goes, the list shows what is stored.
    cliente.reset();
    try {
        AbreMonitoramento();
        AtualizaHintMonitoramento();
    } catch (...) {
        // The first error wins: a failing refresh is reported only when the request itself went
        // through.
        if (!erro) erro = std::current_exception();
    }
    // The exception keeps its original type, so an abort stays silent.
    if (erro) std::rethrow_exception(erro);
}

// Consults the newest request if it is still open, otherwise asks for a priority and places a new
// one. The caller must have opened Q_Monitoramento and the purchase parameters. In both cases the
// post handler writes the row at once.
void TF_PropriedadeRuralDetalhe::solicitaMonitoramento(IClienteMonitoramento& cliente)
{
    db::Query& m = *Q_Monitoramento;
    const std::string car = ValorAtual(*MainTable, "NUMERO_CAR").toString();
    const std::string unidade = ValorAtual(*Q_Parametro_Compra, "NICEPLANET_CODIGO_UNIDADE").toString();
    const std::string propriedade = rtl::FloatToStr(MainTable->FieldByName("ID_PROPRIEDADE_RURAL").AsFloat());

    // The newest request is open while the service has it in state 0 or 1 (no state reads as
    // 0). One without a request id cannot be consulted: asking with an empty id would place a
    // new request unasked and write its answer over that row.
    m.First();
    const bool temLinha = TemRegistro(m);
    // With no row the state is -1, which fails both tests below and leads to a new request.
    const int64_t situacao = temLinha ? m.FieldByName("SITUACAO_SOLICITACAO").AsInteger() : -1;
    const std::string aberta = temLinha ? m.FieldByName("ID_SOLICITACAO").AsString() : std::string();
    // State 1 with id "812" is consulted. State 2, or state 0 with an empty id, goes on to a new
    // request.
    if ((situacao == 0 || situacao == 1) && !aberta.empty()) {
        const TMonitoramento r = cliente.obterMonitoramento(car, unidade, "0", aberta, true, "0", " ", propriedade);
        // An answer that names no request leaves the stored row as it is.
        if (r.idSolicitacao.empty()) return;
        // The row to change is the newest one, the same one that aberta was read from.
        m.First();
        m.Edit();
        CopiaMonitoramento(m, kColunasSolicitacao, r);
        // State "2" is the answered one. Until then the conclusion and result columns are not
        // touched.
        if (r.status_solicitacao == "2") {
            CopiaMonitoramento(m, kColunasConclusao, r);
            CopiaMonitoramento(m, kColunasResultado, r);
        }
        m.Post();
        return;
    }

    if (!prioridade) throw rtl::Exception("O diálogo de prioridade do monitoramento não foi criado.");
    // The same dialog serves each request; without this it would open with the priority chosen
    // last time.
    prioridade->rdgPrioridade->SetItemIndex(0);
    prioridade->ShowModal();
    // The request is given up silently. Nothing has been saved or sent at this point, and the
    // button's handler still refreshes the list.
    if (!prioridade->vConfirmaSolicitacao) rtl::Abort();
    // The position chosen is the level, so the third option gives "2". With nothing chosen the
    // index is negative and is raised to 0.
    const std::string nivel = std::to_string(std::max(0, prioridade->rdgPrioridade->ItemIndex()));
    const std::string observacao = prioridade->edtObservacao->Text();

    // A property not in the database yet is saved first, so that the request's row never
    // points at a property that may never be saved.
    if (MainTable->State() == db::DataSetState::Insert) {
        // This comes before the service is called: if the property cannot be saved, for lack of a
        // distance for instance, no request is placed.
        gravaNova();
        MainTable->Edit();
    }
    const TMonitoramento r = cliente.obterMonitoramento(car, unidade, "0", "", true, nivel, observacao, propriedade);
    // An answer without a state, or with request id "0", is not recorded.
    if (r.status_solicitacao.empty() || r.idSolicitacao == "0") return;
    // Insert fires Q_MonitoramentoAfterInsert, which supplies the key, the property and the user.
    m.Insert();
    CopiaMonitoramento(m, kColunasSolicitacao, r);
    // Set here because the answer has no such date among the columns copied from it.
    m.FieldByName("DATA_SOLICITACAO").setAsDateTime(DataHoraServidor());
    // The conclusion columns are not copied for a new request. Its monitoring id stays empty,
    // which makes the button's hint offer a consultation next.
    CopiaMonitoramento(m, kColunasResultado, r);
    m.Post();
}

// Sets the button's hint from the newest request. With no request at all, or one that already has
// a monitoring id, the hint offers a new request.
void TF_PropriedadeRuralDetalhe::AtualizaHintMonitoramento()
{
    db::Query& m = *Q_Monitoramento;
    if (m.Active()) m.First();
    const bool semMonitoramento = TemRegistro(m) && m.FieldByName("ID_MONITORAMENTO").AsString().empty();
    btnIntegracaoNicePlanet->SetHint(semMonitoramento ? kConsultarMonitoramento : kSolicitarMonitoramento);
}

// Completes a request placed from this form. The purchase order is left null, which puts the row
// in the second half of the union, among the requests made for the property itself.
void TF_PropriedadeRuralDetalhe::Q_MonitoramentoAfterInsert(db::Query& DataSet)
{
    DataSet.FieldByName("ID_ORDEM_COMPRA_MONITORAMENTO")
        .setAsFloat(ProximoSequencial("vorda_pec.sq_ordem_compra_monitoramento"));
    DataSet.FieldByName("ID_PROPRIEDADE_RURAL").setValue(ValorAtual(*MainTable, "ID_PROPRIEDADE_RURAL"));
    DataSet.FieldByName("USUARIO_SOLICITACAO").setAsString(UsuarioBanco());
}

// Writes a request or its updated state as soon as it is posted, so an answer already received
// does not wait for the property to be saved.
void TF_PropriedadeRuralDetalhe::Q_MonitoramentoAfterPost(db::Query& DataSet)
{
    DataSet.ApplyUpdates();
    DataSet.CommitUpdates();
}

// ---------------------------------------------------------------- distances

void TF_PropriedadeRuralDetalhe::AbreDistancias()
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    // Closing drops a row still being typed, which is why exigeDistancia settles that row before
    // calling this.
    d.Close();
    db::Param& p = d.ParamByName("ID_PROPRIEDADE_RURAL");
    p.setDataType(db::FieldType::Integer);
    p.setValue(ValorAtual(*MainTable, "id_propriedade_rural"));
    d.Open();
}

// Starts a new distance row at the company column. If a row is already being edited it stays the
// current one, and no second row is begun.
void TF_PropriedadeRuralDetalhe::SpeedButton5Click(ui::Component*)
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    DBGrid2->SetReadOnly(false);
    if (!d.Active()) AbreDistancias();
    // Columns 1 and 4 are the company's name and the total. The lock is put on their fields, so it
    // is set once the list is open; DefineSomenteLeitura puts it back after each change.
    DBGrid2->Columns(1).Field()->setReadOnly(true);
    DBGrid2->Columns(4).Field()->setReadOnly(true);
    if (registro::EstaEditando(d)) return;
    // The insert precedes the focus: DBGrid2Enter calls Edit, which leaves a row in insert state
    // as it is.
    d.Insert();
    DBGrid2->SetFocus();
    DBGrid2->SetSelectedIndex(0);
}

// Lets the person type as soon as the grid has the focus. A row left untouched this way is dropped
// later by assentaDistancia.
void TF_PropriedadeRuralDetalhe::DBGrid2Enter(ui::Component*)
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    if (!d.Active()) return;
    d.Edit();
    DBGrid2->SetSelectedIndex(0);
}

// Offers the company search with F3, in the company code column alone.
void TF_PropriedadeRuralDetalhe::DBGrid2KeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    if (Key != ui::VK_F3) return;
    db::Field* f = DBGrid2->SelectedField();
    if (!f || !rtl::SameText(f->FieldName(), "CODIGO_EMPRESA")) return;
    const rtl::Variant codigo = F_PesquisaGlobal5->Open(kPesquisaEmpresas, 1, 2, 3, pgWordSearch, "");
    if (codigo.isNull()) return;
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    if (!registro::EstaEditando(d)) d.Edit();
    // Only the code is set here; the company's name follows in DBGrid2ColExit when the column is
    // left.
    f->setValue(codigo);
}

// Refreshes the display columns of the row being typed, because the database computes them only
// when the list is opened. The selected field is the column being left.
void TF_PropriedadeRuralDetalhe::DBGrid2ColExit(ui::Component*)
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    if (!registro::EstaEditando(d)) return;
    db::Field* f = DBGrid2->SelectedField();
    if (!f) return;
    if (rtl::SameText(f->FieldName(), "CODIGO_EMPRESA")) {
        db::Field& razao = d.FieldByName("RAZAO_SOCIAL");
        // An empty company code clears the name as well.
        DefineSomenteLeitura(razao, f->IsNull() ? rtl::Variant()
                                                : BuscaCampo("vorda_fis.empresa", "razao_social", "codigo_empresa", "",
                                                             rtl::Variant(f->AsString())));
    } else if (rtl::SameText(f->FieldName(), "DISTANCIA_ASFALTO") || rtl::SameText(f->FieldName(), "DISTANCIA_TERRA")) {
        // An empty part counts as 0 here: 12.5 of asphalt with no dirt road yet shows 12.5. The
        // total is for display and is not saved.
        const double total = d.FieldByName("DISTANCIA_ASFALTO").AsFloat() + d.FieldByName("DISTANCIA_TERRA").AsFloat();
        DefineSomenteLeitura(d.FieldByName("DISTANCIA_TOTAL"), rtl::Variant(total));
    }
}

void TF_PropriedadeRuralDetalhe::DBGrid2TitleClick(ui::GridColumn* Column) { CliqueTitulo(Column); }

void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterInsert(db::Query& DataSet)
{
    DataSet.FieldByName("id_propriedade_rural").setValue(ValorAtual(*MainTable, "id_propriedade_rural"));
    // The key is needed before the post: the duplicate check in BeforePost uses it to leave the
    // row itself out of the count.
    DataSet.FieldByName("id_propriedade_rural_distancia")
        .setAsFloat(ProximoSequencial("VORDA_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA"));
}

// Posts a row that is still in edit after a move, provided it has a company and at least one
// distance. A row that fails either test stays in edit for more typing.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterScroll(db::Query& DataSet)
{
    if (!registro::EstaEditando(DataSet)) return;
    if (DataSet.FieldByName("CODIGO_EMPRESA").IsNull()) return;
    if (DataSet.FieldByName("DISTANCIA_ASFALTO").IsNull() && DataSet.FieldByName("DISTANCIA_TERRA").IsNull()) return;
    DataSet.Post();
}

// Decides whether a distance row may be posted, in this order: drop an empty row, refuse a
// half-filled one, refuse a second row for the same company, and only then save the property. Each
// refusal aborts the post.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaBeforePost(db::Query& DataSet)
{
    // The row is checked before its property is saved for it: a refused or dropped row saves
    // nothing, and a new property is never stored without a distance.
    const bool semAsfalto = DataSet.FieldByName("DISTANCIA_ASFALTO").IsNull();
    const bool semTerra = DataSet.FieldByName("DISTANCIA_TERRA").IsNull();
    if (semAsfalto && semTerra) {
        // The row is cancelled before the abort, so an empty row vanishes without a message
        // instead of staying in edit.
        DataSet.Cancel();
        rtl::Abort();
    }
    // Empty is not the same as zero: asphalt 0 with dirt road 8 passes, while asphalt left blank
    // with 8 is refused.
    if (semAsfalto || semTerra) {
        Mensagem(kDistanciaIncorreta, ui::MsgDlgType::Error);
        // Unlike the empty row, this one stays in edit so the missing part can be filled in.
        rtl::Abort();
    }

    // One row per company: the register's total and the report read one distance per company.
    const db::Field& empresa = DataSet.FieldByName("CODIGO_EMPRESA");
    // A row without a company has nothing to compare and skips the check.
    if (!empresa.IsNull()) {
        db::Query q(kDatabaseName);
        // The row's own key is left out. When row 70 of a company is edited, the count is 0 if it
        // stands alone and 1 if row 71 has the same company, which refuses the post.
        Linhas(q.SQL(),
               {"select /*PRG# 3397*/ count(*) QUANTIDADE", "  from VORDA_PEC.PROPRIEDADE_RURAL_DISTANCIA",
                " where ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL", "   and CODIGO_EMPRESA = :CODIGO_EMPRESA",
                "   and ID_PROPRIEDADE_RURAL_DISTANCIA <> :ID_PROPRIEDADE_RURAL_DISTANCIA"});
        q.ParamByName("ID_PROPRIEDADE_RURAL").setAsFloat(DataSet.FieldByName("ID_PROPRIEDADE_RURAL").AsFloat());
        q.ParamByName("CODIGO_EMPRESA").setAsFloat(empresa.AsFloat());
        q.ParamByName("ID_PROPRIEDADE_RURAL_DISTANCIA")
            .setAsFloat(DataSet.FieldByName("ID_PROPRIEDADE_RURAL_DISTANCIA").AsFloat());
        q.Open();
        if (q.Fields(0).AsFloat() > 0) {
            Mensagem("A distância da empresa " + empresa.AsString() + " já foi informada para esta propriedade rural!",
                     ui::MsgDlgType::Error);
            rtl::Abort();
        }
    }

    // The row is written the moment it is posted: its property is saved first.
    if (MainTable && registro::EstaEditando(*MainTable) && B_Grava->Enabled()) Grava();
}

// Writes the row right after BeforePost has let it through and, where needed, saved its property.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterPost(db::Query& DataSet)
{
    DataSet.ApplyUpdates();
    DataSet.CommitUpdates();
}

// Applies a deletion at once. In SpeedButton7Click this happens inside the transaction opened
// there, so a failure can still be rolled back.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterDelete(db::Query& DataSet)
{
    DataSet.ApplyUpdates();
    DataSet.CommitUpdates();
}

// Deletes the current distance after a confirmation, within a transaction. On failure the
// transaction is rolled back, the list is reloaded and the original error goes on to the caller.
void TF_PropriedadeRuralDetalhe::SpeedButton7Click(ui::Component*)
{
    db::Query& d = *Q_Propriedade_Rural_Distancia;
    if (!d.Active() || !TemRegistro(d)) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    // The component set on the query comes first; without one, the database is found by its name.
    db::Database* base = d.DatabaseComponent() ? d.DatabaseComponent() : db::Database::find(d.DatabaseName());
    if (!base) throw db::EDatabaseError("Database '" + d.DatabaseName() + "' not found");
    // A transaction already open is joined, and it is then committed or rolled back here together
    // with the deletion.
    if (!base->InTransaction()) base->StartTransaction();
    try {
        // This also fires the handler after delete, which applies the deletion before the next
        // line does.
        d.Delete();
        d.ApplyUpdates();
        if (base->InTransaction()) base->Commit();
    } catch (...) {
        try {
            // Asked first because the failure may already have ended the transaction. An error
            // from the rollback itself is swallowed in favour of the original one.
            if (base->InTransaction()) base->Rollback();
        } catch (...) {}
        // The grid shows again what the database kept: the row was not deleted.
        try {
            d.CancelUpdates();
            AbreDistancias();
        } catch (...) {}
        throw;
    }
    d.CommitUpdates();
}
