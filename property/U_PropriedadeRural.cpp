/*
 * Runs the register of rural properties: a list filtered by farmer, whose records are created,
 * changed and deleted through a separate detail form and checked here before a post. The farmer
 * code in Edit1 drives it: leaving the field looks up the entity, reopens the list for it and, if
 * it is an active farmer, unlocks the new button through pecuaristaEscolhido_. Scrolling the list
 * reloads the blocking history of the current row. Blocking writes a history row at once, after
 * which the list only refreshes its copy of the state.
 */
#include "property/U_PropriedadeRural.h"

#include "property/RegistroAux.h"
#include "property/U_PropriedadeRuralDetalhe.h"
#include "property/U_RPropriedadeRural.h"

#include "framework/C_PesquisaGlobal5.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "ui/application.h"
#include "ui/desktop.h"
#include "ui/style.h"

#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/strings.h"
#include "rtl/utf8.h"

#include <initializer_list>
#include <span>
#include <string_view>

TF_PropriedadeRural* F_PropriedadeRural = nullptr;

using registro::EstaEditando;
using registro::Linhas;
using registro::TemRegistro;
using registro::ValorAtual;
using registro::ValorIgual;

namespace {

// Columns stored under their own names, in the order of the list's query.
constexpr const char* kColunasGravadas[] = {"ALIQUOTA_FUNRURAL",
                                            "HABILITADO_UE",
                                            "NIRF",
                                            "INCRA",
                                            "AREA_PROPRIEDADE",
                                            "TIPO_ESTABELECIMENTO",
                                            "LATITUDE",
                                            "LONGITUDE",
                                            "MUNICIPIO_PROXIMO",
                                            "ACESSO_PROPRIEDADE",
                                            "CLASSIFICACAO_PRODUTOR",
                                            "CURRAL_APARTACAO",
                                            "EMBARCADOURO",
                                            "CONCHOS",
                                            "INSUMOS",
                                            "SILOS",
                                            "MAQUINAS_EQUIPAMENTO",
                                            "DEJETOS",
                                            "SUINOCULTURA",
                                            "BRETE_CONTENTACAO",
                                            "INSTALACAO_CONFINAMENTO",
                                            "BALANCA",
                                            "FARMACIA_VETERINARIA",
                                            "FABRICA_RACAO",
                                            "ESCRITORIO",
                                            "COLETORES_LIXO",
                                            "AVICULTURA",
                                            "PECUARIA_CRIA",
                                            "PECUARIA_RECRIA",
                                            "PECUARIA_ENGORDA",
                                            "PECUARIA_LEITE",
                                            "CRIACAO_ALIMENTACAO",
                                            "PASTAGEM",
                                            "TIPOS_AGUADA",
                                            "TIPOS_ROCADA",
                                            "DESTINO_ANIMAL_MORTO",
                                            "DESTINO_MORTO_OUTROS",
                                            "NUMERO_CAR",
                                            "NUMERO_TITULO",
                                            "CNPJ_PROPRIEDADE",
                                            "CAEPF",
                                            "NUMERO_ADEPARA",
                                            "NUMERO_INSCRICAO_FUNDEPEC",
                                            "CCIR",
                                            "NUMERO_MATRICULA"};

// Columns the list shows under a caption of their own: table column, caption.
struct Apelido {
    // Name of the column in the table, used wherever SQL addresses the stored value.
    const char* coluna;
    // Serves three purposes: alias in the select, field name in the dataset and bind name in
    // update and insert. The pair NUMERO and "Número" gives P.NUMERO "Número" in the list and
    // NUMERO = :"Número" in the update. Renaming one also means changing each FieldByName that
    // uses it, such as "Inscrição Produtor" in the save checks.
    const char* nome;
};
constexpr Apelido kColunasComApelido[] = {{"INSCRICAO_PRODUTOR", "Inscrição Produtor"},
                                          {"DESCRICAO", "Nome"},
                                          {"CEP", "CEP"},
                                          {"ENDERECO", "Endereço"},
                                          {"NUMERO", "Número"},
                                          {"BAIRRO", "Bairro"},
                                          {"TELEFONE", "Telefone"},
                                          {"ROTEIRO", "Roteiro"},
                                          {"OBSERVACAO", "Observação"}};

// The twenty facility and exploitation flags, from CURRAL_APARTACAO to PECUARIA_LEITE.
constexpr std::span<const char* const> kIndicadores(kColunasGravadas + 11, 20);
// The span is cut by position: index 11 is CURRAL_APARTACAO and 11 + 20 - 1 = 30 is
// PECUARIA_LEITE. A column added or removed before or inside that range shifts an end and stops
// the build here, instead of giving a zero default to the wrong fields. Two names swapped inside
// the range would still pass.
static_assert(std::string_view(kIndicadores.front()) == "CURRAL_APARTACAO" &&
              std::string_view(kIndicadores.back()) == "PECUARIA_LEITE");

} // namespace

// The join is wrapped in an outer select so that text placed after it can use the aliases, such as
// "Nome", as ordinary columns. The two marker comments at the end hold the places of a where and
// an order clause.
void MontaConsultaPrincipal(db::SQLLines& sql)
{
    sql.Add("select * from (");
    sql.Add("select distinct /*PRG# 3397*/");
    sql.Add("       E.NOME PECUARISTA,");
    sql.Add("       P.ID_PROPRIEDADE_RURAL,");
    sql.Add("       P.ID_ENTIDADE \"Entidade\",");
    for (const Apelido& a : kColunasComApelido) sql.Add(std::string("       P.") + a.coluna + " \"" + a.nome + "\",");
    // The distance is the sum of the function's 'A' and 'T' results, so a null from either one
    // makes the whole sum null. A property with no history row gets a null Situacao_Bloqueio,
    // which the form treats as not blocked.
    Linhas(sql,
           {
               "       C.DESCRICAO \"Cidade\",",
               "       C.UF \"UF\",",
               "       vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, "
               "vorda.pkg_vorda.Get_Empresa, 'A') +",
               "       vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, "
               "vorda.pkg_vorda.Get_Empresa, 'T') \"Distancia KM\",",
               "       P.ALIQUOTA_FUNRURAL,",
               "       E.TIPO_ENTIDADE,",
               "       PC.POSSUI_CNPJ,",
               // The newest history row decides: greatest date, and among equal dates the greatest sequence.
               "       (select H.TIPO",
               "          from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H",
               "         where H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL",
               "           and H.SEQUENCIAL_HISTORICO_BLOQUEIO =",
               "               (select max(H2.SEQUENCIAL_HISTORICO_BLOQUEIO)",
               "                  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H2",
               "                 where H2.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL",
               "                   and H2.DATA = (select max(H3.DATA)",
               "                                    from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H3",
               "                                   where H3.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL))) "
               "Situacao_Bloqueio,",
           });
    // The last column must not be followed by a comma, because the from clause comes next. With 45
    // names, i runs from 1 to 44: the comma is added up to CCIR at 43 and left out for
    // NUMERO_MATRICULA at 44.
    constexpr size_t n = std::size(kColunasGravadas);
    for (size_t i = 1; i < n; ++i) // ALIQUOTA_FUNRURAL is listed above
        sql.Add(std::string("       P.") + kColunasGravadas[i] + (i + 1 < n ? "," : ""));
    // The left joins keep a property whose postal code or farmer record has no match; its city and
    // UF are then null. The join to ENTIDADE is an inner one, so a property without an entity is
    // not listed. The value 0 in :ENTIDADE switches the filter off.
    Linhas(sql, {
                    "  from VORDA_PEC.PROPRIEDADE_RURAL P",
                    "  left join VORDA_FIN.CEP CEP on CEP.CEP = P.CEP",
                    "  left join VORDA_FIN.CIDADE C on C.ID_CIDADE = CEP.CODIGO_CIDADE",
                    "  join VORDA_VEN.ENTIDADE E on E.ID_ENTIDADE = P.ID_ENTIDADE",
                    "  left join VORDA_PEC.PECUARISTA PC on PC.ID_ENTIDADE = P.ID_ENTIDADE",
                    " where (P.ID_ENTIDADE = :ENTIDADE or :ENTIDADE = 0)",
                    " order by E.NOME, P.DESCRICAO",
                    ")",
                    "/* Clausula WHERE */",
                    "/* Clausula ORDER BY */",
                });
}

namespace {

// Fills the three statements from the same column tables as the select, so a stored column added
// to a table reaches the list, the update and the insert together. Values read from joins or
// subqueries, such as the city, the distance and Situacao_Bloqueio, appear in none of them and are
// therefore never written.
void MontaAtualizacao(db::UpdateSQL& upd)
{
    rtl::TStringList& m = upd.ModifySQL();
    m.Add("update /*PRG# 3397*/ VORDA_PEC.PROPRIEDADE_RURAL set");
    // The bind names are quoted because captions such as "Inscrição Produtor" contain spaces and
    // accents. ID_ENTIDADE is absent from the set list, so changing a record cannot move it to
    // another farmer.
    for (const Apelido& a : kColunasComApelido) m.Add(std::string("       ") + a.coluna + " = :\"" + a.nome + "\",");
    constexpr size_t n = std::size(kColunasGravadas);
    for (size_t i = 0; i < n; ++i)
        m.Add(std::string("       ") + kColunasGravadas[i] + " = :" + kColunasGravadas[i] + (i + 1 < n ? "," : ""));
    m.Add(" where ID_PROPRIEDADE_RURAL = :OLD_ID_PROPRIEDADE_RURAL");

    // Column list and value list are matched by position. Both start with the key and the entity
    // and then walk the same two tables in the same order; a column added by hand to one half has
    // to go to the same place in the other.
    rtl::TStringList& ins = upd.InsertSQL();
    ins.Add("insert /*PRG# 3397*/ into VORDA_PEC.PROPRIEDADE_RURAL (");
    ins.Add("       ID_PROPRIEDADE_RURAL,");
    ins.Add("       ID_ENTIDADE,");
    for (const Apelido& a : kColunasComApelido) ins.Add(std::string("       ") + a.coluna + ",");
    for (size_t i = 0; i < n; ++i) ins.Add(std::string("       ") + kColunasGravadas[i] + (i + 1 < n ? "," : ")"));
    ins.Add("values (");
    ins.Add("       :ID_PROPRIEDADE_RURAL,");
    ins.Add("       :\"Entidade\",");
    for (const Apelido& a : kColunasComApelido) ins.Add(std::string("       :\"") + a.nome + "\",");
    for (size_t i = 0; i < n; ++i) ins.Add(std::string("       :") + kColunasGravadas[i] + (i + 1 < n ? "," : ")"));

    upd.DeleteSQL().Add("delete /*PRG# 3397*/ from VORDA_PEC.PROPRIEDADE_RURAL");
    upd.DeleteSQL().Add(" where ID_PROPRIEDADE_RURAL = :OLD_ID_PROPRIEDADE_RURAL");
}

// The farmers the search offers: code, name and tax number of the entities that are farmers.
constexpr const char* kPesquisaPecuaristas =
    "select /*PRG# 3397*/ E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\", E.CPF_CNPJ \"CPF/CNPJ\" "
    "from vorda_ven.v_entidade E, vorda_pec.pecuarista P where P.ID_ENTIDADE = E.ID_ENTIDADE";

// Only shows the message. It does not stop anything, so a caller that must refuse has to return or
// abort afterwards.
void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK); }

} // namespace

// The unique_ptr members own the queries, and the Q_ pointers assigned below are plain views of
// them. All SQL text, parameters and handlers are set here, before the form events open anything.
TF_PropriedadeRural::TF_PropriedadeRural(ui::Component* owner)
    : TCF_PropriedadeRural(owner), entidade_(std::make_unique<db::Query>(kDatabaseName)),
      tipoEntidade_(std::make_unique<db::Query>(kDatabaseName)), historico_(std::make_unique<db::Query>(kDatabaseName)),
      permissao_(std::make_unique<db::Query>(kDatabaseName)),
      verificaBloqueio_(std::make_unique<db::Query>(kDatabaseName)),
      configVorda_(std::make_unique<db::Query>(kDatabaseName)), updHistorico_(std::make_unique<db::UpdateSQL>())
{
    SetName("F_PropriedadeRural");
    SetCaption("Propriedades Rurais");

    MontaConsultaPrincipal(MainTable->SQL());
    MontaAtualizacao(*UPD_MainTable);
    // No farmer chosen yet: the list shows every farmer's properties.
    MainTable->ParamByName("ENTIDADE").setAsFloat(0);
    // These three handlers are hooked by hand. Those for after open, after post and after delete
    // extend methods of the base class and are not assigned here.
    MainTable->AfterInsert = [this](db::Query& q) { MainTableAfterInsert(q); };
    MainTable->AfterScroll = [this](db::Query& q) { MainTableAfterScroll(q); };
    MainTable->BeforePost = [this](db::Query& q) { MainTableBeforePost(q); };

    // Turns the code typed by the user into an entity. The parameter is called ENTIDADE here as in
    // the list, but the two differ: here it holds CODIGO_ENTIDADE, in the list it holds
    // ID_ENTIDADE.
    Q_Entidade = entidade_.get();
    Linhas(Q_Entidade->SQL(), {"select /*PRG# 3397*/ ID_ENTIDADE, CODIGO_ENTIDADE, NOME", "  from VORDA_VEN.ENTIDADE",
                               " where CODIGO_ENTIDADE = :ENTIDADE"});
    DS_Entidade = new ui::DataSource(this, "DS_Entidade", Q_Entidade);
    DBText1->SetDataSource(DS_Entidade);
    DBText1->SetDataField("NOME");

    Q_Tipo_Entidade = tipoEntidade_.get();
    Linhas(Q_Tipo_Entidade->SQL(),
           {"select /*PRG# 3397*/ ID_TIPO_ENTIDADE, DESCRICAO", "  from VORDA_VEN.TIPO_ENTIDADE",
            " where CODIGO_TIPO_ENTIDADE = :CODIGO_TIPO_ENTIDADE"});

    Q_HistoricoBloqueioPropriedade = historico_.get();
    UPD_BloqueioPropriedade = updHistorico_.get();
    // dense_rank gives 1 to the newest date and the same number to equal dates, and within one
    // rank the greater sequence comes first. Sequence 5 from yesterday and 6 and 7 from one same
    // moment today come out as 7, 6, 5. A TIPO other than 'D', null included, is described as
    // "Bloqueada".
    Linhas(Q_HistoricoBloqueioPropriedade->SQL(),
           {"select /*PRG# 3397*/ H.SEQUENCIAL_HISTORICO_BLOQUEIO, H.DATA, H.MOTIVO, H.TIPO,",
            "       H.ID_PROPRIEDADE_RURAL, H.USUARIO,",
            "       case when H.TIPO = 'D' then 'Desbloqueada' else 'Bloqueada' end \"Descricao_Tipo\",",
            "       dense_rank() over (order by H.DATA desc) RANK_DATA",
            "  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H",
            " where H.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL",
            " order by RANK_DATA, H.SEQUENCIAL_HISTORICO_BLOQUEIO desc"});
    // Only an insert statement is supplied, so this form adds history rows and has no SQL to
    // change or remove them. USUARIO is filled by the database with the session user, whatever the
    // dataset field contains.
    Linhas(UPD_BloqueioPropriedade->InsertSQL(),
           {"insert /*PRG# 3397*/ into VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE",
            "       (SEQUENCIAL_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, ID_PROPRIEDADE_RURAL, USUARIO)",
            "values (:SEQUENCIAL_HISTORICO_BLOQUEIO, :DATA, :MOTIVO, :TIPO, :ID_PROPRIEDADE_RURAL, trim(user))"});
    // With cached updates a post stays in memory until it is applied; the after-post handler does
    // that at once, through the insert statement above.
    Q_HistoricoBloqueioPropriedade->setCachedUpdates(true);
    Q_HistoricoBloqueioPropriedade->setUpdateObject(UPD_BloqueioPropriedade);
    Q_HistoricoBloqueioPropriedade->AfterInsert = [this](db::Query& q) {
        Q_HistoricoBloqueioPropriedadeAfterInsert(q);
    };
    Q_HistoricoBloqueioPropriedade->AfterPost = [this](db::Query& q) { Q_HistoricoBloqueioPropriedadeAfterPost(q); };
    DS_HistoricoBloqueioPropriedade =
        new ui::DataSource(this, "DS_HistoricoBloqueioPropriedade", Q_HistoricoBloqueioPropriedade);

    Q_Permissao = permissao_.get();
    // The permission belongs to the employee whose USERNAME equals the database session user. A
    // login without such a row gives an empty result, which the block button treats as a refusal.
    Linhas(Q_Permissao->SQL(), {"select /*PRG# 3397*/ PERMITE_BLOQUEAR_PROPRIEDADE", "  from VORDA_RH.FUNCIONARIO",
                                " where USERNAME = user"});

    // Among rows of the same date the greatest sequence comes first, as in the list.
    Q_VerificaBloqueio = verificaBloqueio_.get();
    // All rows sharing the newest date come back, and the reader takes only the first, so the
    // descending sequence decides the current state. The property parameter occurs twice in the
    // text and both places must get the same id.
    Linhas(Q_VerificaBloqueio->SQL(),
           {"select /*PRG# 3397*/ TIPO", "  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE",
            " where ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL", "   and DATA = (select max(DATA)",
            "                 from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE",
            "                where ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL)",
            " order by SEQUENCIAL_HISTORICO_BLOQUEIO desc"});

    Q_ConfigVorda = configVorda_.get();
    Linhas(Q_ConfigVorda->SQL(),
           {"select /*PRG#3398*/ CODIGO_PAIS_EMPRESA, UTILIZA_WEBSERVICE_CEP, NOMENCLATURA_INSC_PRODUTOR",
            "  from VORDA.CONFIG_VORDA"});

    // One handler serves new, change, delete and the grid's double click.
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    DBGrid1->OnDblClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Bloquear->OnClick = [this](ui::Component* s) { B_BloquearClick(s); };
    SpeedButton12->OnClick = [this](ui::Component* s) { SpeedButton12Click(s); };
    Edit1->OnChange = [this](ui::Component* s) { Edit1Change(s); };
    Edit1->OnExit = [this](ui::Component* s) { Edit1Exit(s); };
    Edit1->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) { Edit1KeyDown(s, k, sh); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };
    DBGrid1->OnDrawColumnCell = [this](ui::Component* s, const ui::DrawCellInfo& i, ui::CellStyle& st) {
        DBGrid1DrawColumnCell(s, i, st);
    };
}

TF_PropriedadeRural::~TF_PropriedadeRural()
{
    // The queries' handlers point into this form.
    MainTable->AfterInsert = nullptr;
    MainTable->AfterScroll = nullptr;
    MainTable->BeforePost = nullptr;
}

// ---------------------------------------------------------------- creation and show

void TF_PropriedadeRural::FormCreate(ui::Component* Sender)
{
    // The detail form receives a reference to this register. Detalhe is the pointer the handlers
    // test and call, while detalheCriado_ keeps hold of the created object so that FormDestroy can
    // free it.
    auto* detalhe = ui::CreateForm<TF_PropriedadeRuralDetalhe>(this, *this);
    F_PropriedadeRuralDetalhe = detalhe;
    Detalhe = detalhe;
    detalheCriado_ = detalhe;
    F_RPropriedadeRural = ui::CreateForm<TF_RPropriedadeRural>(this);
    TF_EntryGrid5::FormCreate(Sender);
}

void TF_PropriedadeRural::FormDestroy(ui::Component* Sender)
{
    // Cleared before the object is freed, so a handler that still runs during the teardown finds
    // null and skips the detail form instead of calling into a destroyed one.
    Detalhe = nullptr;
    ui::FreeAndNil(detalheCriado_); // clears the global when it is this register's
    ui::FreeAndNil(F_RPropriedadeRural);
    TF_EntryGrid5::FormDestroy(Sender);
}

void TF_PropriedadeRural::FormShow(ui::Component* Sender)
{
    TF_EntryGrid5::FormShow(Sender);

    {
        // The block limits the life of this query to the one read. With no configuration row the
        // mask becomes an empty string.
        db::Query q(kDatabaseName);
        q.SQL().Add("select /*PRG#3398*/ mascara_cnpj from vorda.config_vorda");
        q.Open();
        MASK_CNPJ = q.IsEmpty() ? std::string() : q.Fields(0).AsString();
    }
    // The list was opened before the mask was known.
    if (db::Field* cnpj = MainTable->FindField("CNPJ_PROPRIEDADE")) cnpj->setEditMask(MASK_CNPJ);

    Q_ConfigVorda->Close();
    Q_ConfigVorda->Open();
    const rtl::Variant nomenclatura = ValorAtual(*Q_ConfigVorda, "NOMENCLATURA_INSC_PRODUTOR");
    std::string titulo;
    // Country code 55 or a missing term selects the built-in titles. With 55, TIPO_ENTIDADE "F"
    // and POSSUI_CNPJ 1 the title is "Inscrição Estadual"; with 55 and any other combination it is
    // "Inscrição Produtor". Another country with a configured term shows that term. The row
    // examined is the one current when the form is shown.
    if (ValorIgual(ValorAtual(*Q_ConfigVorda, "CODIGO_PAIS_EMPRESA"), 55) || nomenclatura.isNull()) {
        const bool pessoaFisicaComCnpj = ValorAtual(*MainTable, "TIPO_ENTIDADE").toString() == "F" &&
                                         ValorIgual(ValorAtual(*MainTable, "POSSUI_CNPJ"), 1);
        titulo = pessoaFisicaComCnpj ? "Inscrição Estadual" : "Inscrição Produtor";
    } else {
        titulo = nomenclatura.toString();
    }
    DBGrid1->Columns(1).SetTitle(titulo);

    // Each show starts without an accepted farmer, even if Edit1 still contains a code. The code
    // has to pass the checks in Edit1Exit before the new button is enabled.
    pecuaristaEscolhido_ = false;
    habilitaNovo();
    B_Localiza->SetEnabled(false);

    // The row found for code 5 is used twice: its description labels the farmer field here and in
    // the detail form, and its id is what Edit1Exit looks for in the entity's relationships. The
    // query must therefore stay open while the form is in use.
    Q_Tipo_Entidade->Close();
    Q_Tipo_Entidade->ParamByName("CODIGO_TIPO_ENTIDADE").setAsFloat(5);
    Q_Tipo_Entidade->Open();
    const std::string legenda = ValorAtual(*Q_Tipo_Entidade, "DESCRICAO").toString();
    Label1->SetCaption(legenda);
    if (Detalhe) Detalhe->DefineLegendaPecuarista(legenda);
}

// ---------------------------------------------------------------- the farmer

void TF_PropriedadeRural::habilitaNovo()
{
    // The one place that decides whether a record may be added: a farmer has been accepted and
    // NO_Insert is off. It is called after the base class steps so that this rule has the last
    // word, and the menu item copies the button.
    B_Novo->SetEnabled(pecuaristaEscolhido_ && !NO_Insert);
    Novo1->SetEnabled(B_Novo->Enabled());
}

void TF_PropriedadeRural::Edit1KeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    if (Key == ui::VK_F3) SpeedButton12->Click();
}

void TF_PropriedadeRural::SpeedButton12Click(ui::Component*)
{
    Edit1->SetFocus();
    const rtl::Variant codigo = F_PesquisaGlobal5->Open(kPesquisaPecuaristas, 1, 2, 3, pgWordSearch, "");
    // A null result means nothing was chosen; the code, the list and the accepted farmer stay as
    // they were.
    if (codigo.isNull()) return;
    Edit1->SetText(codigo.toString());
    // The focus is still in Edit1, so no exit event has happened yet. The direct call runs the
    // lookup and the checks at once for the chosen code.
    Edit1Exit(Edit1);
}

// Any change of the text invalidates what was known about the farmer. Closing Q_Entidade removes
// the name shown beside the code and also makes the test in B_NovoClick fail, while the list keeps
// its rows until the next lookup.
void TF_PropriedadeRural::Edit1Change(ui::Component*)
{
    Q_Entidade->Close();
    B_Localiza->SetEnabled(true);
    // The farmer the new record would belong to is no longer known.
    pecuaristaEscolhido_ = false;
    habilitaNovo();
}

void TF_PropriedadeRural::B_LocalizaClick(ui::Component* Sender)
{
    TF_EntryGrid5::B_LocalizaClick(Sender);
    Q_Entidade->Close();
    Q_Entidade->ParamByName("ENTIDADE").setAsFloat(rtl::StrToInt(Edit1->Text()));
    Q_Entidade->Open();
    // The list filters by id, not by the typed code, so the lookup has to come first. A code that
    // matches no entity gives a null id, which becomes 0, and with 0 the list shows the properties
    // of every farmer.
    const rtl::Variant id = ValorAtual(*Q_Entidade, "ID_ENTIDADE");
    MainTable->Close();
    MainTable->ParamByName("ENTIDADE").setAsFloat(id.isNull() ? 0.0 : id.toDouble());
    MainTable->Open();
}

void TF_PropriedadeRural::Edit1Exit(ui::Component*)
{
    const std::string codigo = Edit1->Text();
    // An empty code or "0" means no farmer was requested: the list is left alone and no message
    // appears. The new button stays disabled, since the change of text already withdrew the
    // acceptance.
    if (codigo.empty() || codigo == "0") return;
    // The click runs the lookup in B_LocalizaClick, which opens Q_Entidade. The checks below read
    // that row, so they cannot be moved above this line.
    B_Localiza->Click();

    const rtl::Variant idEntidade = ValorAtual(*Q_Entidade, "ID_ENTIDADE");
    bool pecuarista;
    {
        db::Query q(kDatabaseName);
        Linhas(q.SQL(), {"select /*PRG# 3397*/ ID_ENTIDADE", "  from VORDA_VEN.RELACIONAMENTO_ENTIDADE",
                         " where ID_ENTIDADE = :ID_ENTIDADE", "   and ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE"});
        // The type is declared explicitly because the id may be null after an unknown code. A
        // comparison with null matches no row, so an unknown code ends in the same "not a farmer"
        // message as an entity of another type.
        q.ParamByName("ID_ENTIDADE").setDataType(db::FieldType::Float);
        q.ParamByName("ID_ENTIDADE").setValue(idEntidade);
        q.ParamByName("ID_TIPO_ENTIDADE").setDataType(db::FieldType::Float);
        q.ParamByName("ID_TIPO_ENTIDADE").setValue(ValorAtual(*Q_Tipo_Entidade, "ID_TIPO_ENTIDADE"));
        q.Open();
        pecuarista = !q.IsEmpty();
    }
    if (!pecuarista) {
        ui::MessageDlg("O Código selecionado não é um pecuarista valido! ", ui::MsgDlgType::Information, ui::mbOK);
        Edit1->SetFocus();
        pecuaristaEscolhido_ = false;
        habilitaNovo();
        return;
    }
    // A relationship row was found, so the id cannot be null here and the conversion has a real
    // value.
    if (EntidadeAtiva(idEntidade.toDouble()) == 0) {
        Erro("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        Edit1->SetFocus();
        pecuaristaEscolhido_ = false;
        habilitaNovo();
        // Unlike the return above, the abort leaves by an exception and also stops the code that
        // called this handler. The flag and the buttons must therefore be reset before it.
        rtl::Abort();
    }
    pecuaristaEscolhido_ = true;
    habilitaNovo();
}

// ---------------------------------------------------------------- record operations

void TF_PropriedadeRural::B_NovoClick(ui::Component* Sender)
{
    // This check covers all the actions that share the handler, so changing or deleting a listed
    // record also needs a code in Edit1.
    if (Edit1->Text().empty()) {
        Erro("É necessário selecionar o Pecuarista !");
        return;
    }
    if (!Detalhe) return;
    if (Sender == B_Novo) {
        // Only over a chosen farmer: the new record takes its entity id.
        if (!pecuaristaEscolhido_ || !Q_Entidade->Active() || Q_Entidade->IsEmpty()) return;
        Detalhe->NovoRegistro(*MainTable);
        return;
    }
    // Change and delete need a current row (the grid's double click works on an empty list too).
    if (!TemRegistro(*MainTable)) return;
    // Only the delete button is singled out. Every other sender that gets this far, the change
    // button or a double click on the grid, opens the record for change.
    if (Sender == B_Exclui) Detalhe->ExcluiRegistro(*MainTable, true, 0);
    else Detalhe->AlteraRegistro(*MainTable);
}

// Gives a new record its key and defaults as soon as it is inserted. The entity comes from the
// looked-up farmer and not from a row of the list, so this also works for a farmer who has no
// property yet. The twenty flags start at 0 and not null; HABILITADO_UE lies outside that range
// and is set on its own.
void TF_PropriedadeRural::MainTableAfterInsert(db::Query& DataSet)
{
    DataSet.FieldByName("ID_PROPRIEDADE_RURAL").setAsFloat(ProximoSequencial("VORDA_PEC.SQ_PROPRIEDADE_RURAL"));
    DataSet.FieldByName("Entidade").setValue(ValorAtual(*Q_Entidade, "id_entidade"));
    DataSet.FieldByName("HABILITADO_UE").setAsFloat(0);
    DataSet.FieldByName("TIPO_ESTABELECIMENTO").setAsString("C");
    DataSet.FieldByName("CRIACAO_ALIMENTACAO").setAsString("I");
    DataSet.FieldByName("TIPOS_ROCADA").setAsString("M");
    DataSet.FieldByName("DESTINO_ANIMAL_MORTO").setAsString("C");
    for (const char* indicador : kIndicadores) DataSet.FieldByName(indicador).setAsFloat(0);
}

// Formats and masks are applied again after each open, since changing the farmer closes and
// reopens the list. The CNPJ mask is the one read by FormShow and is still empty for an open that
// happens before it; FormShow then sets it on the field.
void TF_PropriedadeRural::MainTableAfterOpen(db::Query& DataSet)
{
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    habilitaNovo();
    DataSet.FieldByName("ALIQUOTA_FUNRURAL").setDisplayFormat("##,###,##0.00");
    DataSet.FieldByName("CEP").setEditMask("99999\\-999;1;_");
    DataSet.FieldByName("AREA_PROPRIEDADE").setDisplayFormat("##,###,##0.000");
    DataSet.FieldByName("CNPJ_PROPRIEDADE").setEditMask(MASK_CNPJ);
}

void TF_PropriedadeRural::MainTableAfterPost(db::Query& DataSet)
{
    TF_EntryGrid5::MainTableAfterPost(DataSet);
    habilitaNovo();
}

void TF_PropriedadeRural::MainTableAfterDelete(db::Query& DataSet)
{
    TF_EntryGrid5::MainTableAfterDelete(DataSet);
    habilitaNovo();
}

// Keeps the block button and the history in step with the current row. The caption is more than a
// label: B_BloquearClick reads it to decide which kind of row to add. Without history the state is
// null and the button offers to block.
void TF_PropriedadeRural::MainTableAfterScroll(db::Query& DataSet)
{
    B_Bloquear->SetCaption(ValorAtual(DataSet, "Situacao_Bloqueio").toString() == "B" ? "&Desbloquear" : "&Bloquear");
    Q_HistoricoBloqueioPropriedade->Close();
    // The parameter is typed before it is set because an empty list yields a null id. The history
    // query then opens with no rows instead of keeping those of the previous property.
    db::Param& p = Q_HistoricoBloqueioPropriedade->ParamByName("ID_PROPRIEDADE_RURAL");
    p.setDataType(db::FieldType::Float);
    p.setValue(ValorAtual(DataSet, "id_propriedade_rural"));
    Q_HistoricoBloqueioPropriedade->Open();
}

// ---------------------------------------------------------------- blocking

void TF_PropriedadeRural::B_BloquearClick(ui::Component*)
{
    // A history row needs a stored property.
    if (!TemRegistro(*MainTable) || MainTable->State() == db::DataSetState::Insert ||
        MainTable->FieldByName("ID_PROPRIEDADE_RURAL").IsNull()) {
        ui::App().MessageBox("Atenção! Selecione uma Propriedade Rural para Bloquear/Desbloquear.", "Atenção",
                             ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }

    // Reopened on every click, so a permission granted or withdrawn meanwhile counts without
    // reopening the form.
    Q_Permissao->Close();
    Q_Permissao->Open();
    // A missing employee row, a null and a 0 all refuse. The null test comes first, so the number
    // is read only when there is one.
    if (ValorAtual(*Q_Permissao, "PERMITE_BLOQUEAR_PROPRIEDADE").isNull() ||
        Q_Permissao->FieldByName("PERMITE_BLOQUEAR_PROPRIEDADE").AsFloat() == 0) {
        ui::App().MessageBox("Atenção! Você não tem permissão para Bloquear/Desbloquear Propriedade Rural.", "Atenção",
                             ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }

    std::string motivo;
    // Cancelling the prompt leaves before anything has been inserted.
    if (!ui::InputQuery("Motivo", "Motivo: ", motivo)) return;

    // Called as an ordinary method, this opens the history for the current property and also
    // brings the caption up to date before it is read below.
    if (!Q_HistoricoBloqueioPropriedade->Active()) MainTableAfterScroll(*MainTable);
    Q_HistoricoBloqueioPropriedade->Insert();
    // The caption names the action on offer, so "&Bloquear" stores 'B' and any other text stores
    // 'D'. The comparison includes the ampersand: rewording or translating the caption without
    // this line would turn every block into an unblock.
    Q_HistoricoBloqueioPropriedade->FieldByName("Tipo").setAsString(B_Bloquear->Caption() == "&Bloquear" ? "B" : "D");
    Q_HistoricoBloqueioPropriedade->FieldByName("Motivo").setAsString(motivo);
    // The post triggers the after-post handler, which writes the row to the database. The state
    // query below depends on that, because it reads the table and not the cache.
    Q_HistoricoBloqueioPropriedade->Post();

    const rtl::Variant id = MainTable->FieldByName("ID_PROPRIEDADE_RURAL").Value();
    Q_VerificaBloqueio->Close();
    db::Param& p = Q_VerificaBloqueio->ParamByName("ID_PROPRIEDADE_RURAL");
    p.setDataType(db::FieldType::Float);
    p.setValue(id);
    Q_VerificaBloqueio->Open();
    // The state is read back and not derived from the row just added, since another row with a
    // later date would still be the deciding one. The caption then offers the opposite action.
    const rtl::Variant tipo = ValorAtual(*Q_VerificaBloqueio, "TIPO");
    B_Bloquear->SetCaption(tipo.toString() == "B" ? "&Desbloquear" : "&Bloquear");

    // The blocking state is shown by the list, never written by it: the row takes the new
    // value without passing the save checks and without leaving a change in the cache.
    db::Field& situacao = MainTable->FieldByName("Situacao_Bloqueio");
    // A row already being edited only takes the value. Posting here would end the user's edit
    // before it is finished.
    if (EstaEditando(*MainTable)) {
        situacao.setValue(tipo);
        return;
    }
    // Taken before the edit, because the post below itself leaves a pending change and the answer
    // would then always be yes.
    const bool pendentes = MainTable->UpdatesPending();
    // Raises the flag for the rest of this method, which makes MainTableBeforePost return at once.
    // The destructor lowers it even when the post throws; otherwise every later save would skip
    // its checks.
    struct Marca {
        bool& b;
        explicit Marca(bool& v) : b(v) { b = true; }
        ~Marca() { b = false; }
    } marca(atualizandoSituacao_);
    MainTable->Edit();
    situacao.setValue(tipo);
    MainTable->Post();
    // Committing empties the whole cache without sending anything, which is right only if this
    // refresh is its sole content. With other changes waiting it would drop them, so the entry is
    // left among them; the update statement has no column for the state.
    if (!pendentes) MainTable->CommitUpdates();
}

// Completes a history row with its key, its property and its moment. The property is taken from
// the list's current row, so the list must not move between the insert and this handler. Now
// includes the time of day, so two changes on one day normally differ in DATA and the sequence
// decides only between equal values.
void TF_PropriedadeRural::Q_HistoricoBloqueioPropriedadeAfterInsert(db::Query& DataSet)
{
    DataSet.FieldByName("SEQUENCIAL_HISTORICO_BLOQUEIO")
        .setAsFloat(ProximoSequencial("VORDA_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE"));
    DataSet.FieldByName("ID_PROPRIEDADE_RURAL").setValue(ValorAtual(*MainTable, "ID_PROPRIEDADE_RURAL"));
    DataSet.FieldByName("DATA").setAsDateTime(rtl::Now());
}

// Applying sends the insert to the database and committing then clears it from the cache. If
// applying throws, the commit is skipped and the row stays pending.
void TF_PropriedadeRural::Q_HistoricoBloqueioPropriedadeAfterPost(db::Query& DataSet)
{
    DataSet.ApplyUpdates();
    DataSet.CommitUpdates();
}

// ---------------------------------------------------------------- grid

void TF_PropriedadeRural::DBGrid1DrawColumnCell(ui::Component*, const ui::DrawCellInfo& Info, ui::CellStyle& Style)
{
    if (!MainTable->Active() || MainTable->IsEmpty() || Info.row < 0) return;
    // White is used only while the grid has the focus. A selected row in an unfocused grid falls
    // through to the red or black of its state.
    if (Info.selected && Info.gridFocused) {
        Style.font = ui::clWhite();
        return;
    }
    const db::Field* situacao = MainTable->FindField("Situacao_Bloqueio");
    // Reads the value of the row being painted without making it current. Moving the dataset
    // instead would fire the scroll handler and reload the history during painting.
    const bool bloqueada = situacao && MainTable->RowValue(Info.row, situacao->Index()).toString() == "B";
    Style.font = bloqueada ? ui::clRed() : ui::clBlack();
}

void TF_PropriedadeRural::DBGrid1TitleClick(ui::GridColumn* Column) { CliqueTitulo(Column); }

// ---------------------------------------------------------------- other buttons

void TF_PropriedadeRural::B_PrintClick(ui::Component* Sender)
{
    // No grid is assigned to the base listing: the base step prints nothing here.
    TF_EntryGrid5::B_PrintClick(Sender);
    if (F_RPropriedadeRural) F_RPropriedadeRural->Show();
}

void TF_PropriedadeRural::B_SairClick(ui::Component* Sender) { TF_EntryGrid5::B_SairClick(Sender); }

// ---------------------------------------------------------------- checks before a save

bool TF_PropriedadeRural::ValidaTotalDigitosIE(const std::string& IE)
{
    // Strips the separators and the letter P, then counts characters: "P-12345678.9/012" becomes
    // "123456789012", which is 12 and passes. Other letters are left in and count towards the 14.
    // An empty text passes, as does "ISENTO" with 6.
    std::string s = IE;
    for (const char* sinal : {"/", "-", " ", "P", "."}) s = SubstituiTexto(s, sinal, "");
    return rtl::Utf8Length(s) <= 14;
}

// Tells whether this farmer already has a property with the same registration, ignoring spaces at
// both ends. The same number under another farmer does not count. A count returns one row even
// when nothing matches, so the first field can be read without a test for an empty result.
bool TF_PropriedadeRural::VerificaIEPecuarista(const std::string& IE, double Pecuarista)
{
    db::Query q(kDatabaseName);
    Linhas(q.SQL(), {"select /*PRG# 3397*/ count(*) QUANTIDADE", "  from VORDA_PEC.PROPRIEDADE_RURAL",
                     " where ID_ENTIDADE = :PECUARISTA", "   and trim(INSCRICAO_PRODUTOR) = trim(:IE)"});
    q.ParamByName("PECUARISTA").setAsFloat(Pecuarista);
    q.ParamByName("IE").setAsString(IE);
    q.Open();
    return q.Fields(0).AsFloat() > 0;
}

// Unless the configuration value is 1, every number is accepted without asking the database.
// Otherwise an "N" from the database function refuses it, and so does the number made only of
// nines, whatever the function answers. The message is shown here, so the caller only has to
// abort.
bool TF_PropriedadeRural::ValidaCNPJ(const std::string& cnpj)
{
    if (!ValorIgual(ValorConfig("VALIDAR_CNPJ_CPF"), 1)) return true;
    db::Query q(kDatabaseName);
    q.SQL().Add("select /*PRG#3397*/ vorda_mat.cnpj(:cnpj) \"valido\" from dual");
    q.ParamByName("cnpj").setAsString(cnpj);
    q.Open();
    if (q.FieldByName("valido").AsString() == "N" || cnpj == "99.999.999/9999-99") {
        ui::MessageDlg("CNPJ inválido! ", ui::MsgDlgType::Information, ui::mbOK);
        return false;
    }
    return true;
}

// Each failed check shows its message and aborts, which cancels the post and leaves the record in
// editing. The checks run in a fixed order, so the user sees only the first problem.
void TF_PropriedadeRural::MainTableBeforePost(db::Query& DataSet)
{
    if (atualizandoSituacao_) return;

    // Counts characters and not bytes, since an accented letter takes two bytes in UTF-8: "São" is
    // 3 characters but 4 bytes. The text is taken from the detail form's editor, so the check
    // applies only while that form is visible.
    if (Detalhe && Detalhe->DetalheVisivel() && rtl::Utf8Length(Detalhe->TextoEndereco()) > 60) {
        Erro("É necessário informar o Endereço com no máximo 60 caracteres !");
        Detalhe->AtivaDadosGerais();
        Detalhe->FocaEndereco();
        rtl::Abort();
    }

    if (!Q_ConfigVorda->Active()) Q_ConfigVorda->Open();
    db::Field& inscricao = DataSet.FieldByName("Inscrição Produtor");
    if (ValorIgual(ValorAtual(*Q_ConfigVorda, "CODIGO_PAIS_EMPRESA"), 55)) {
        const bool inserindo = DataSet.State() == db::DataSetState::Insert;
        // A stored registration that was not touched is not validated again, so an old record can
        // still be changed in its other fields. A new record always goes through it. The UF comes
        // from the list's join on the postal code, and a result of 1 means refusal.
        if (inserindo || !(inscricao.Value() == inscricao.OldValue())) {
            if (ValidaInscricaoEstadual(inscricao.AsString(), DataSet.FieldByName("UF").AsString()) == 1) {
                ui::App().MessageBox("Inscrição Estadual Inválida!", "Atenção", ui::MB_OK | ui::MB_ICONERROR);
                if (Detalhe) {
                    Detalhe->AtivaDadosGerais();
                    Detalhe->FocaInscricao();
                }
                rtl::Abort();
            }
        }
        // Unlike the validation above, the length limit is checked on every save with country code
        // 55, even if the number did not change.
        if (!ValidaTotalDigitosIE(rtl::Trim(inscricao.AsString()))) {
            Erro("É necessário informar a Inscição Estadual com no máximo 14 números !");
            if (Detalhe) {
                Detalhe->AtivaDadosGerais();
                Detalhe->FocaInscricao();
            }
            rtl::Abort();
        }
    }

    const db::Field& cnpj = DataSet.FieldByName("CNPJ_PROPRIEDADE");
    // The CNPJ is optional: an empty one skips the validation.
    if (!cnpj.AsString().empty() && !ValidaCNPJ(rtl::Trim(cnpj.AsString()))) rtl::Abort();

    const db::Field& bairro = DataSet.FieldByName("bairro");
    // A text made only of spaces counts as missing, just like null.
    if (bairro.IsNull() || rtl::Trim(bairro.AsString()).empty()) {
        Erro("É necessário informar o bairro da propriedade Rural! Caso não tenha, preencha como \"Sem Bairro\"!");
        rtl::Abort();
    }

    const db::Field& aliquota = DataSet.FieldByName("ALIQUOTA_FUNRURAL");
    if (aliquota.IsNull()) {
        Erro("É necessário informar o campo Alíquota DESCONTO da propriedade rural na aba \"Dados Gerais\"!");
        rtl::Abort();
    }
    // Null was handled above with its own message, so this one covers zero and negative rates: 0
    // is refused and 1.5 passes.
    if (!(aliquota.AsFloat() > 0)) {
        Erro("O campo Alíquota DESCONTO da propriedade rural deve ser maior que 0. Aba \"Dados Gerais\"!");
        rtl::Abort();
    }

    // Runs for new records only, because a stored property would find its own row in the count and
    // could never be saved again. "ISENTO" is left out so that one farmer can have several exempt
    // properties; it must be written in capitals to match.
    if (DataSet.State() == db::DataSetState::Insert && rtl::Trim(inscricao.AsString()) != "ISENTO" &&
        VerificaIEPecuarista(inscricao.AsString(), DataSet.FieldByName("Entidade").AsFloat())) {
        Erro("Não é permitido inserir a Propriedade Rural " + DataSet.FieldByName("Nome").AsString() +
             " Inscrição Produtor " + inscricao.AsString() + " já esta em uso!");
        rtl::Abort();
    }
}
