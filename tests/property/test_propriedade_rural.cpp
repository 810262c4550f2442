// The rural-property list over a real host database (demo data, fresh in memory per test) and
// real widgets offscreen: the list query and its computed columns, the farmer choice, new
// records, blocking with its history, the grid's colours and every check before a save.
#include "banco_demo.h"
#include "last_message.h"

#include "property/U_PropriedadeRural.h"

#include "framework/C_PesquisaGlobal5.h"

#include "hostdb.h"

#include "db/database.h"
#include "db/query.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/strings.h"

#include "ui/dbcontrols.h"
#include "ui/desktop.h"
#include "ui/style.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// The tests compare these texts whole with what the desktop recorded, so the trailing space in
// some of them is part of the expected value.
constexpr const char* kInvalido = "O Código selecionado não é um pecuarista valido! ";
constexpr const char* kInativo =
    "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
constexpr const char* kSemPermissao = "Atenção! Você não tem permissão para Bloquear/Desbloquear Propriedade Rural.";
constexpr const char* kSemRegistro = "Atenção! Selecione uma Propriedade Rural para Bloquear/Desbloquear.";
constexpr const char* kEndereco = "É necessário informar o Endereço com no máximo 60 caracteres !";
constexpr const char* kIEInvalida = "Inscrição Estadual Inválida!";
constexpr const char* kIE14 = "É necessário informar a Inscição Estadual com no máximo 14 números !";
constexpr const char* kCnpj = "CNPJ inválido! ";
constexpr const char* kBairro =
    "É necessário informar o bairro da propriedade Rural! Caso não tenha, preencha como \"Sem Bairro\"!";
constexpr const char* kAliquotaInformar =
    "É necessário informar o campo Alíquota DESCONTO da propriedade rural na aba \"Dados Gerais\"!";
constexpr const char* kAliquotaMaior =
    "O campo Alíquota DESCONTO da propriedade rural deve ser maior que 0. Aba \"Dados Gerais\"!";

// A detail form as the checks and the record operations see it.
class DetalheFalso : public IPropriedadeRuralDetalhe {
public:
    // Read by the address check through DetalheVisivel. While it is false the address is not
    // judged, however long it is.
    bool visivel = false;
    std::string endereco;
    // Calls in the order they arrive. Tests compare the whole vector, so an extra call, a missing
    // one or a changed order fails them. It lives as long as the fixture, so a test clears it
    // before the part it wants to measure.
    std::vector<std::string> chamadas;
    void NovoRegistro(db::Query&) override { chamadas.push_back("Novo"); }
    void AlteraRegistro(db::Query&) override { chamadas.push_back("Altera"); }
    void ExcluiRegistro(db::Query&, bool Pergunta, int Retorno) override
    {
        // A bool goes through to_string as 1 or 0, so "Exclui 1 0" in a test means Pergunta true
        // and Retorno 0.
        chamadas.push_back("Exclui " + std::to_string(Pergunta) + " " + std::to_string(Retorno));
    }
    void DefineLegendaPecuarista(const std::string& l) override { chamadas.push_back("Legenda " + l); }
    bool DetalheVisivel() const override { return visivel; }
    std::string TextoEndereco() const override { return endereco; }
    void AtivaDadosGerais() override { chamadas.push_back("DadosGerais"); }
    void FocaEndereco() override { chamadas.push_back("FocaEndereco"); }
    void FocaInscricao() override { chamadas.push_back("FocaInscricao"); }
};

// Joins the demo database of the base fixture with one open register form, a fake detail form and
// a clock the test controls. Most tests change rows through Sql, open the form with Abre, act on
// its widgets and then compare Ids, Mensagens or the database. Rows changed through Sql after Abre
// reach the list only when it is read again.
class Register : public BancoDemo {
protected:
    void SetUp() override
    {
        BancoDemo::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked about
        // here. The body is then not run, but TearDown is, with form still null.
        if (IsSkipped()) return;
        // The clock reads agora at each call instead of a copy, so a test moves time just by
        // changing the member.
        rtl::SetClock([this] { return agora; });
    }
    void TearDown() override
    {
        // The clock function holds this fixture's address, so it has to be taken out before the
        // fixture goes away.
        rtl::SetClock({});
        // The form goes before the base fixture takes its database down. Tests that free the form
        // themselves set the pointer to nullptr, or it would be freed twice here.
        if (form) form->Free();
        BancoDemo::TearDown();
    }

    // The register shown, as the module shows it.
    TF_PropriedadeRural& Abre()
    {
        form = ui::CreateForm<TF_PropriedadeRural>(&ui::App());
        // Set before the form is shown, because showing it already calls DefineLegendaPecuarista
        // on the detail.
        form->Detalhe = &detalhe;
        ShowActive(form);
        return *form;
    }

    // Types a farmer code and leaves the field, as a person would.
    void EscolhePecuarista(const std::string& codigo)
    {
        // The three steps matter: focus enters the field, the text changes, and moving to the grid
        // fires the field's exit check, which looks the farmer up. Setting the text alone would
        // choose nobody.
        form->FocusControl(form->Edit1, true);
        form->Edit1->SetText(codigo);
        form->FocusControl(form->DBGrid1, true);
    }

    db::Query& Lista() { return *form->MainTable; }
    // The list read again from the database.
    void Releia()
    {
        // Closing and opening loses the current row, so callers that need a given property follow
        // this with VaiPara.
        Lista().Close();
        Lista().Open();
    }

    // Moves the list to the property with this id.
    void VaiPara(int id) { ASSERT_TRUE(Lista().Locate("ID_PROPRIEDADE_RURAL", {rtl::Variant(id)})) << id; }

    std::vector<double> Ids()
    {
        // Collects the ids in list order by row index, without stepping the list with Next. The
        // order is part of what callers compare, so this serves for both filtering and sorting
        // tests.
        std::vector<double> r;
        db::Query& q = Lista();
        const int n = q.RecordCount();
        const int f = q.FieldByName("ID_PROPRIEDADE_RURAL").Index();
        for (int i = 0; i < n; ++i) r.push_back(q.RowValue(i, f).toDouble());
        return r;
    }

    std::vector<std::string> Mensagens() { return desk->messageTexts(); }
    void LimpaMensagens() { desk->clear(); }

    int64_t Conta(const std::string& sql, const db::Args& args = {}) { return conn->selectValue(sql, args).toInt64(); }
    // Runs directly on the connection, past the form and its cached updates.
    void Sql(const std::string& sql, const db::Args& args = {}) { conn->exec(sql, args); }

    // Fixed so that the dates written to the blocking history can be compared as exact text.
    rtl::TDateTime agora = rtl::EncodeDateTime(2024, 5, 20, 10, 30, 0, 0);
    // Null until Abre, and null again after a test frees it to open another.
    TF_PropriedadeRural* form = nullptr;
    // A member, not a local of Abre, because the form keeps its address until TearDown frees the
    // form.
    DetalheFalso detalhe;
};

// ---------------------------------------------------------------- the list query

TEST_F(Register, ListsEveryFarmerBeforeOneIsChosen)
{
    // The farmer field is captioned by the farmer entity type's description.
    Sql("UPDATE vorda_ven.tipo_entidade SET descricao = 'Criador' WHERE codigo_tipo_entidade = 5");
    // The description was changed first because the caption is set while the form is being shown.
    Abre();
    EXPECT_EQ(form->Caption(), "Propriedades Rurais");
    EXPECT_EQ(form->Edit1->Text(), "");
    // Farmer name, then property name.
    EXPECT_EQ(Ids(), (std::vector<double>{4, 5, 1, 2, 3, 6}));
    // New needs a chosen farmer and Localiza a changed code, so both start off. Change stays on,
    // and its handler refuses the click with a message when no farmer is chosen.
    EXPECT_FALSE(form->B_Novo->Enabled());
    EXPECT_FALSE(form->Novo1->Enabled());
    EXPECT_FALSE(form->B_Localiza->Enabled());
    EXPECT_TRUE(form->B_Altera->Enabled());
    EXPECT_EQ(form->Label1->Caption(), "Criador");
    // The whole vector is compared, so showing the form makes this one call to the detail and no
    // other.
    EXPECT_EQ(detalhe.chamadas, (std::vector<std::string>{"Legenda Criador"}));
    EXPECT_TRUE(form->Q_ConfigVorda->Active());
    EXPECT_EQ(form->MASK_CNPJ, "99.999.999/9999-99;1;_");
    EXPECT_EQ(Lista().FieldByName("CNPJ_PROPRIEDADE").EditMask(), "99.999.999/9999-99;1;_");
    // The doubled backslash is C++ escaping; the mask itself holds a single one before the hyphen.
    EXPECT_EQ(Lista().FieldByName("CEP").EditMask(), "99999\\-999;1;_");
    EXPECT_EQ(Lista().FieldByName("ALIQUOTA_FUNRURAL").DisplayFormat(), "##,###,##0.00");
    EXPECT_EQ(Lista().FieldByName("AREA_PROPRIEDADE").DisplayFormat(), "##,###,##0.000");
}

// Fixes the names and order of the query's columns, then the computed columns for chosen rows.
// Property 50 is inserted before the form opens so that the first reading already contains it,
// with no city to find and no farmer record.
TEST_F(Register, ListColumns)
{
    // A property whose postal code is in no table, of an entity that is no farmer.
    Sql("INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, inscricao_produtor, descricao, "
        "cep, bairro, aliquota_funrural) VALUES (50, 1004, 'ISENTO', 'PÁTIO', '99999-999', 'CENTRO', 1)");
    Abre();
    const std::vector<std::string> colunas = {"PECUARISTA",
                                              "ID_PROPRIEDADE_RURAL",
                                              "Entidade",
                                              "Inscrição Produtor",
                                              "Nome",
                                              "CEP",
                                              "Endereço",
                                              "Número",
                                              "Bairro",
                                              "Telefone",
                                              "Roteiro",
                                              "Observação",
                                              "Cidade",
                                              "UF",
                                              "Distancia KM",
                                              "ALIQUOTA_FUNRURAL",
                                              "TIPO_ENTIDADE",
                                              "POSSUI_CNPJ",
                                              "SITUACAO_BLOQUEIO",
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
    // Asserted, not just expected, because the loop below indexes colunas by field position and
    // one field too many would read past its end.
    ASSERT_EQ(Lista().FieldCount(), int(colunas.size()));
    for (int i = 0; i < Lista().FieldCount(); ++i) EXPECT_EQ(Lista().Fields(i).FieldName(), colunas[size_t(i)]) << i;

    // nullptr and nullopt mean that the column must be Null. possuiCnpj needs the optional because
    // 0 and Null are different results: property 1 gives 0, property 50 gives Null.
    struct Caso {
        int id;
        const char* pecuarista;
        const char* cidade; // nullptr: Null
        const char* uf;
        double distancia;
        const char* tipoEntidade;
        std::optional<double> possuiCnpj;
        const char* situacao;
    };
    // Distances are written as sums to show their two parts. For property 1, 45 + 32 gives 77: the
    // first part changes with the current company and the second belongs to the property. Property
    // 2 is blocked, property 4 was unblocked again, and property 1 has no history, so its state is
    // Null and not "D".
    const Caso casos[] = {
        {1, "JOÃO DA SILVA PEREIRA", "REDENÇÃO", "PA", 45 + 32, "F", 0, nullptr},
        {2, "JOÃO DA SILVA PEREIRA", "XINGUARA", "PA", 80 + 15, "F", 0, "B"},
        {4, "AGROPECUÁRIA SANTA FÉ LTDA", "SANTANA DO ARAGUAIA", "PA", 150 + 60, "J", 1, "D"},
        {6, "MARIA APARECIDA SOUZA", "XINGUARA", "PA", 60 + 25, "F", 0, "B"},
        {50, "TRANSPORTADORA RÁPIDO NORTE LTDA", nullptr, nullptr, 0, "J", std::nullopt, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        VaiPara(c.id);
        db::Query& q = Lista();
        EXPECT_EQ(q.FieldByName("PECUARISTA").AsString(), c.pecuarista);
        if (c.cidade) EXPECT_EQ(q.FieldByName("Cidade").AsString(), c.cidade);
        else EXPECT_TRUE(q.FieldByName("Cidade").IsNull());
        if (c.uf) EXPECT_EQ(q.FieldByName("UF").AsString(), c.uf);
        else EXPECT_TRUE(q.FieldByName("UF").IsNull());
        // For property 50 the column must be 0 although its city and state are Null, so a missing
        // distance does not make the result Null.
        EXPECT_DOUBLE_EQ(q.FieldByName("Distancia KM").AsFloat(), c.distancia);
        EXPECT_EQ(q.FieldByName("TIPO_ENTIDADE").AsString(), c.tipoEntidade);
        if (c.possuiCnpj) EXPECT_DOUBLE_EQ(q.FieldByName("POSSUI_CNPJ").AsFloat(), *c.possuiCnpj);
        else EXPECT_TRUE(q.FieldByName("POSSUI_CNPJ").IsNull());
        // The column is called SITUACAO_BLOQUEIO in the query and asked for here in mixed case, so
        // this also relies on field names being found regardless of case.
        if (c.situacao) EXPECT_EQ(q.FieldByName("Situacao_Bloqueio").AsString(), c.situacao);
        else EXPECT_TRUE(q.FieldByName("Situacao_Bloqueio").IsNull());
    }
    VaiPara(1);
    EXPECT_DOUBLE_EQ(Lista().FieldByName("Entidade").AsFloat(), 1001);
    EXPECT_EQ(Lista().FieldByName("Inscrição Produtor").AsString(), "15.123.456-6");
    EXPECT_EQ(Lista().FieldByName("Endereço").AsString(), "ESTRADA DO RIO MARIA KM 32");
    EXPECT_EQ(Lista().FieldByName("Número").AsString(), "S/N");
    EXPECT_EQ(Lista().FieldByName("Observação").AsString(), "");
    EXPECT_DOUBLE_EQ(Lista().FieldByName("AREA_PROPRIEDADE").AsFloat(), 1250.5);
    EXPECT_EQ(Lista().FieldByName("NUMERO_MATRICULA").AsString(), "8.812");
}

// With company 2 the first part for property 1 goes from 45 to 220 while its own 32 stays, giving
// 252. Property 2 has no distance to that company, and the result is 0, not its own 15: a missing
// first part voids the whole sum.
TEST_F(Register, DistanceToTheCurrentCompany)
{
    db::Args args{rtl::Variant(2)};
    // The company is set before the form opens, since the list is read when it is shown.
    conn->callProcedure("VORDA.PKG_VORDA.SET_EMPRESA", args);
    Abre();
    VaiPara(1);
    EXPECT_DOUBLE_EQ(Lista().FieldByName("Distancia KM").AsFloat(), 220 + 32);
    VaiPara(2); // no distance to company 2
    EXPECT_DOUBLE_EQ(Lista().FieldByName("Distancia KM").AsFloat(), 0);
}

// The newest history row decides: the greatest date, and among equal dates the greatest sequence.
TEST_F(Register, BlockingStateFromTheLatestHistoryRow)
{
    // The sequence is given explicitly, so that the order of writing, the order of sequence and
    // the order of date can each differ from the others.
    struct Linha {
        int sequencial;
        const char* data;
        const char* tipo;
    };
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas; // in the order they are written
        const char* esperado;      // nullptr: Null
    };
    // Each case separates one rule. In "data decide sobre sequencia" row 20 is from 1 January and
    // row 10 from 3 January, so the later date wins with "B" despite its smaller sequence. In
    // "gravadas ao contrario" rows 31 and 30 share a date, so 31 wins although it was written
    // first. In "hora decide" one second outweighs the greater sequence 41.
    const Caso casos[] = {
        {"sem historico", {}, nullptr},
        {"um bloqueio", {{10, "2024-01-01 08:00:00", "B"}}, "B"},
        {"desbloqueio depois", {{10, "2024-01-01 08:00:00", "B"}, {11, "2024-01-02 08:00:00", "D"}}, "D"},
        {"data decide sobre sequencia", {{20, "2024-01-01 08:00:00", "D"}, {10, "2024-01-03 08:00:00", "B"}}, "B"},
        {"mesma data, maior sequencia D", {{10, "2024-01-01 08:00:00", "B"}, {11, "2024-01-01 08:00:00", "D"}}, "D"},
        {"mesma data, maior sequencia B", {{10, "2024-01-01 08:00:00", "D"}, {11, "2024-01-01 08:00:00", "B"}}, "B"},
        {"mesma data, gravadas ao contrario",
         {{31, "2024-01-01 08:00:00", "B"}, {30, "2024-01-01 08:00:00", "D"}, {5, "2023-01-01 08:00:00", "D"}},
         "B"},
        {"hora decide no mesmo dia", {{40, "2024-01-01 08:00:01", "D"}, {41, "2024-01-01 08:00:00", "B"}}, "D"},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case or the demo data left for property 3, so that only this
        // case's rows decide.
        Sql("DELETE FROM vorda_pec.historico_bloqueio_propriedade WHERE id_propriedade_rural = 3");
        for (const Linha& l : c.linhas)
            Sql("INSERT INTO vorda_pec.historico_bloqueio_propriedade (sequencial_historico_bloqueio, data, motivo, "
                "tipo, id_propriedade_rural, usuario) VALUES (?1, ?2, 'X', ?3, 3, 'VORDA')",
                {l.sequencial, l.data, l.tipo});
        // The list is read again and then moved, because both the button's caption and the history
        // query follow the current row.
        Releia();
        VaiPara(3);
        const db::Field& s = Lista().FieldByName("Situacao_Bloqueio");
        if (c.esperado) EXPECT_EQ(s.AsString(), c.esperado);
        else EXPECT_TRUE(s.IsNull());
        // Null and "D" both offer blocking; only "B" offers unblocking.
        EXPECT_EQ(form->B_Bloquear->Caption(),
                  c.esperado && std::string(c.esperado) == "B" ? "&Desbloquear" : "&Bloquear");
        // The history of the row, newest first.
        db::Query& h = *form->Q_HistoricoBloqueioPropriedade;
        // The history must hold this case's rows and no others. The count is asserted because the
        // fields read next belong to its first row.
        ASSERT_EQ(h.RecordCount(), int(c.linhas.size()));
        if (!c.linhas.empty()) {
            // The first history row must be the very one that decided the state in the list, so
            // both queries have to rank date and sequence alike.
            EXPECT_EQ(h.FieldByName("TIPO").AsString(), c.esperado);
            EXPECT_EQ(h.FieldByName("Descricao_Tipo").AsString(),
                      std::string(c.esperado) == "D" ? "Desbloqueada" : "Bloqueada");
        }
    }
}

TEST_F(Register, OrderByTheColumnTitle)
{
    Abre();
    // Index 2 is the grid's own column position, not the position of "Nome" in the query.
    form->DBGrid1TitleClick(&form->DBGrid1->Columns(2)); // "Nome"
    // A reference to the list's live SQL, so the checks after the second click see the text that
    // click wrote.
    const auto& sql = Lista().SQL();
    // Count is unsigned: with fewer than three lines the subtractions below would wrap to a huge
    // index.
    ASSERT_GE(sql.Count(), 3u);
    EXPECT_EQ(sql[sql.Count() - 3], "/* Clausula WHERE */");
    EXPECT_EQ(sql[sql.Count() - 2], "/* Clausula ORDER BY */");
    EXPECT_EQ(sql[sql.Count() - 1], "ORDER BY \"Nome\"");
    EXPECT_TRUE(Lista().Active());
    EXPECT_EQ(Ids(), (std::vector<double>{1, 6, 4, 5, 2, 3}));
    form->DBGrid1TitleClick(&form->DBGrid1->Columns(0));
    EXPECT_EQ(sql[sql.Count() - 1], "ORDER BY \"ID_PROPRIEDADE_RURAL\"");
    // The second click must replace the first ORDER BY. If it only added lines, the marker would
    // be found twice and the statement would hold two clauses.
    int marcas = 0;
    for (size_t i = 0; i < sql.Count(); ++i) marcas += sql[i] == "/* Clausula ORDER BY */";
    EXPECT_EQ(marcas, 1);
    EXPECT_EQ(Ids(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// The title of the registration column, from the configuration and the row shown first.
TEST_F(Register, TitleOfTheRegistrationColumn)
{
    // Only the farmer listed first is varied, because the title follows the row shown first.
    struct Caso {
        int pais;
        const char* nomenclatura;
        const char* tipoPrimeiro; // tipo_entidade of the farmer listed first (1002)
        int possuiCnpj;
        const char* titulo;
    };
    // The configured name is used only outside country 55: {595, "RUC"} gives "RUC", while {55,
    // "RUC"} ignores it. Without a usable name, type "F" together with possui_cnpj 1 gives
    // "Inscrição Estadual", and either "J" or 0 gives "Inscrição Produtor".
    const Caso casos[] = {
        {55, nullptr, "J", 1, "Inscrição Produtor"},
        {55, nullptr, "F", 1, "Inscrição Estadual"},
        {55, nullptr, "F", 0, "Inscrição Produtor"},
        {55, "RUC", "F", 1, "Inscrição Estadual"},
        {595, "RUC", "F", 1, "RUC"},
        {595, nullptr, "F", 1, "Inscrição Estadual"},
        {595, nullptr, "J", 1, "Inscrição Produtor"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.pais) + " " + (c.nomenclatura ? c.nomenclatura : "null") + " " + c.tipoPrimeiro);
        // A missing name is bound as an empty Variant, so the column becomes Null rather than an
        // empty text.
        Sql("UPDATE vorda.config_vorda SET codigo_pais_empresa = ?1, nomenclatura_insc_produtor = ?2",
            {c.pais, c.nomenclatura ? rtl::Variant(c.nomenclatura) : rtl::Variant()});
        Sql("UPDATE vorda_ven.entidade SET tipo_entidade = ?1 WHERE id_entidade = 1002", {c.tipoPrimeiro});
        Sql("UPDATE vorda_pec.pecuarista SET possui_cnpj = ?1 WHERE id_entidade = 1002", {c.possuiCnpj});
        // Opened anew for each case, after the three updates, because the title is settled while
        // the form is shown.
        Abre();
        EXPECT_EQ(form->DBGrid1->Columns(1).Title(), c.titulo);
        form->Free();
        form = nullptr;
    }
}

// ---------------------------------------------------------------- the farmer

TEST_F(Register, LeavingTheFarmerCode)
{
    // tipo is compared only when there is a message, so its value means nothing in the rows with
    // nullptr.
    struct Caso {
        const char* codigo;
        const char* mensagem; // nullptr: none
        ui::MsgDlgType tipo;
        bool novo;
        std::vector<double> lista;
    };
    const std::vector<double> todos = {4, 5, 1, 2, 3, 6};
    // The typed code is not the entity's key: 101 leads to the farmer with id 1001. A code without
    // an entity leaves the full list, while an entity that is found narrows it even when it is
    // then refused. So 103 lists property 6 and still leaves New off.
    const Caso casos[] = {
        {"999", kInvalido, ui::MsgDlgType::Information, false, todos}, // no entity: every farmer listed
        {"104", kInvalido, ui::MsgDlgType::Information, false, {}},    // an entity that is no farmer
        {"103", kInativo, ui::MsgDlgType::Error, false, {6}},          // an inactive farmer
        {"101", nullptr, ui::MsgDlgType::Error, true, {1, 2, 3}},
        {"105", nullptr, ui::MsgDlgType::Error, true, {}}, // a farmer without properties
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        Abre();
        // Clears the record so that only what leaving the field shows is compared.
        LimpaMensagens();
        EscolhePecuarista(c.codigo);
        if (c.mensagem) {
            ASSERT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
            EXPECT_EQ(LAST_MESSAGE(*desk).type, c.tipo);
            // EscolhePecuarista moved the focus to the grid, so finding it here means the refusal
            // brought it back to the code.
            EXPECT_TRUE(form->Edit1->Focused());
        } else {
            EXPECT_TRUE(Mensagens().empty());
        }
        EXPECT_TRUE(errors.empty()); // the inactive farmer's abort is silent
        EXPECT_EQ(form->B_Novo->Enabled(), c.novo);
        EXPECT_EQ(form->Novo1->Enabled(), c.novo);
        EXPECT_EQ(Ids(), c.lista);
        // Freed so that the next case starts from a form with no farmer chosen.
        form->Free();
        form = nullptr;
    }
}

// "0" and an empty text both mean no farmer: leaving the field with either shows no message, runs
// no look-up and keeps the full list. The second half starts from a narrowed list, to show that
// Localiza with "0" widens it again.
TEST_F(Register, ZeroOrEmptyCodeChangesNothing)
{
    Abre();
    for (const char* codigo : {"0", ""}) {
        SCOPED_TRACE(codigo);
        LimpaMensagens();
        EscolhePecuarista(codigo);
        EXPECT_TRUE(Mensagens().empty());
        // Still closed, so the codes were not even looked up.
        EXPECT_FALSE(form->Q_Entidade->Active());
        EXPECT_FALSE(form->B_Novo->Enabled());
        EXPECT_EQ(Ids(), (std::vector<double>{4, 5, 1, 2, 3, 6}));
    }
    // Localiza with "0" lists every farmer.
    EscolhePecuarista("101");
    EXPECT_EQ(Ids(), (std::vector<double>{1, 2, 3}));
    // The focus is on the grid after the choice above, so this text change brings no exit check.
    // Only the click on Localiza acts on it.
    form->Edit1->SetText("0");
    EXPECT_TRUE(form->B_Localiza->Enabled());
    form->B_Localiza->Click();
    EXPECT_EQ(Ids(), (std::vector<double>{4, 5, 1, 2, 3, 6}));
    EXPECT_FALSE(form->B_Novo->Enabled());
}

// Localiza clicked while the code field has the focus: the field's exit check runs first.
TEST_F(Register, LocalizaWithTheFocusInTheCode)
{
    Abre();
    form->FocusControl(form->Edit1, true);
    form->Edit1->SetText("102");
    form->B_Localiza->Click();
    // The exit check and the button's own search both handle this code, and together they must end
    // with one chosen farmer and no complaint.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(form->B_Novo->Enabled());
    EXPECT_EQ(Ids(), (std::vector<double>{4, 5}));
    EXPECT_EQ(form->DBText1->Caption(), "AGROPECUÁRIA SANTA FÉ LTDA");
}

// The exit check turns the text into a number and fails on "12a". The failure must end up with the
// application's error handler, which the fixture collects in errors, and not escape through
// FocusControl into the test.
TEST_F(Register, CodeThatIsNoNumberReachesTheErrorHandler)
{
    Abre();
    form->Edit1->SetFocus();
    form->Edit1->SetText("12a");
    form->FocusControl(form->DBGrid1, true);
    ASSERT_EQ(errors.size(), 1u);
}

// Changing the code closes the farmer: New must not stay on over it.
TEST_F(Register, ChangingTheCodeDisablesNew)
{
    Abre();
    EscolhePecuarista("101");
    ASSERT_TRUE(form->B_Novo->Enabled());
    form->Edit1->SetFocus();
    // The field keeps the focus, so no new farmer is chosen yet: the text change alone closes the
    // old one and turns New off.
    form->Edit1->SetText("102");
    EXPECT_FALSE(form->Q_Entidade->Active());
    EXPECT_TRUE(form->B_Localiza->Enabled());
    EXPECT_FALSE(form->B_Novo->Enabled());
    EXPECT_FALSE(form->Novo1->Enabled());
    // The menu's Insert key and a reopened list do not bring it back.
    form->Novo1->Click();
    // Clicking a disabled button or menu item must do nothing. If one got through, the detail
    // would log a "Novo" call.
    form->B_Novo->Click();
    EXPECT_TRUE(detalhe.chamadas.size() == 1); // only the caption at show
    // Opening the list sets the buttons again, which must not turn New back on while no farmer is
    // open.
    Releia();
    EXPECT_FALSE(form->B_Novo->Enabled());
    // Leaving the field chooses the new farmer.
    form->FocusControl(form->DBGrid1, true);
    EXPECT_TRUE(form->B_Novo->Enabled());
    EXPECT_EQ(Ids(), (std::vector<double>{4, 5}));
}

TEST_F(Register, WithoutTheInsertRightNewStaysDisabled)
{
    // Only the insert right is taken away, and 101 is a farmer for whom New is normally enabled,
    // so the right alone must keep it off.
    Sql("INSERT INTO vorda.hostdb_direito (usuario, no_insert, no_update, no_delete) VALUES ('VORDA', 1, 0, 0)");
    Abre();
    EscolhePecuarista("101");
    EXPECT_FALSE(form->B_Novo->Enabled());
}

// F3 in the code field opens the search dialog, and the chosen row's code becomes the field's text
// and the farmer. The handler passed to OnModal plays the user while the dialog is open, so it is
// registered before the key is pressed.
TEST_F(Register, FarmerSearchWithF3)
{
    Abre();
    std::string sqlDaPesquisa, coluna, operador;
    desk->OnModal([&](ui::Form& f) {
        // The cast is not checked at run time, so the next modal form must be this search dialog.
        auto& d = static_cast<TF_PesquisaGlobal5&>(f);
        sqlDaPesquisa = d.Query->SQL().Text();
        coluna = d.ComboBox1->Text();
        operador = d.ComboBox2->Text();
        // An ASSERT inside a lambda leaves only the lambda. If the row is not found, OK is not
        // clicked, and the checks after the dialog fail too.
        ASSERT_TRUE(d.Query->Locate("Entidade", {rtl::Variant(102)}));
        d.B_OK->Click();
    });
    form->Edit1->SetFocus();
    ui::Word f3 = ui::VK_F3;
    form->Edit1->OnKeyDown(form->Edit1, f3, 0);
    // The field now holds the code from the picked row, and the lines below show that the farmer
    // was loaded without leaving the field.
    EXPECT_EQ(form->Edit1->Text(), "102");
    EXPECT_NE(sqlDaPesquisa.find("vorda_ven.v_entidade"), std::string::npos);
    EXPECT_EQ(coluna, "Nome");
    EXPECT_EQ(operador, "Contendo");
    EXPECT_TRUE(form->B_Novo->Enabled());
    EXPECT_EQ(Ids(), (std::vector<double>{4, 5}));
    EXPECT_EQ(form->DBText1->Caption(), "AGROPECUÁRIA SANTA FÉ LTDA");

    // Cancel keeps the code.
    desk->OnModal([](ui::Form& f) { static_cast<TF_PesquisaGlobal5&>(f).B_Cancela->Click(); });
    form->SpeedButton12->Click();
    EXPECT_EQ(form->Edit1->Text(), "102");
    EXPECT_TRUE(desk->problems().empty());
}

// ---------------------------------------------------------------- record operations

TEST_F(Register, RecordButtonsNeedAFarmer)
{
    Abre();
    // One handler serves all four controls and tells them apart by the sender. It is called
    // directly because New is disabled here and a click on it would not reach the code.
    for (ui::Control* b : std::vector<ui::Control*>{form->B_Novo, form->B_Altera, form->B_Exclui, form->DBGrid1}) {
        LimpaMensagens();
        form->B_NovoClick(b);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"É necessário selecionar o Pecuarista !"}) << b->Name();
        EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
    }
    EscolhePecuarista("101");
    // Drops the caption call made when the form was shown.
    detalhe.chamadas.clear();
    form->B_Novo->Click();
    form->B_Altera->Click();
    form->B_Exclui->Click();
    form->DBGrid1->OnDblClick(form->DBGrid1);
    // A double click on the grid acts like the Change button, and deletion is requested with its
    // question switched on.
    EXPECT_EQ(detalhe.chamadas, (std::vector<std::string>{"Novo", "Altera", "Exclui 1 0", "Altera"}));

    // A farmer without properties: the grid's double click has no row to change.
    EscolhePecuarista("105");
    detalhe.chamadas.clear();
    form->DBGrid1->OnDblClick(form->DBGrid1);
    // Delete is tried here through the handler as well: with a farmer chosen but no row in the
    // list, it must not reach the detail.
    form->B_NovoClick(form->B_Exclui);
    EXPECT_TRUE(detalhe.chamadas.empty());
}

// Inserts on the list itself, not through the New button, so the values seen come from the list's
// own handling of a new row.
TEST_F(Register, ValuesOfANewRecord)
{
    Abre();
    EscolhePecuarista("101");
    // Drawing a value here moves the sequence on, so the insert below must receive the one after
    // it.
    const int64_t proximo = conn->nextVal("VORDA_PEC.SQ_PROPRIEDADE_RURAL") + 1;
    Lista().Insert();
    db::Query& q = Lista();
    EXPECT_DOUBLE_EQ(q.FieldByName("ID_PROPRIEDADE_RURAL").AsFloat(), double(proximo));
    // The key of the farmer found through code 101, not the code that was typed.
    EXPECT_DOUBLE_EQ(q.FieldByName("Entidade").AsFloat(), 1001);
    EXPECT_DOUBLE_EQ(q.FieldByName("HABILITADO_UE").AsFloat(), 0);
    EXPECT_EQ(q.FieldByName("TIPO_ESTABELECIMENTO").AsString(), "C");
    EXPECT_EQ(q.FieldByName("CRIACAO_ALIMENTACAO").AsString(), "I");
    EXPECT_EQ(q.FieldByName("TIPOS_ROCADA").AsString(), "M");
    EXPECT_EQ(q.FieldByName("DESTINO_ANIMAL_MORTO").AsString(), "C");
    for (const char* f : {"CURRAL_APARTACAO",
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
                          "PECUARIA_LEITE"}) {
        // Null is ruled out separately, because reading a Null as a number could also give 0 and
        // hide a missing default.
        EXPECT_FALSE(q.FieldByName(f).IsNull()) << f;
        EXPECT_DOUBLE_EQ(q.FieldByName(f).AsFloat(), 0) << f;
    }
    // These stay Null so that the save checks can see them as not filled in. A default of 0 for
    // the rate, for example, would be refused as too low and not as missing.
    for (const char* f : {"Inscrição Produtor", "Nome", "ALIQUOTA_FUNRURAL", "NUMERO_CAR", "Situacao_Bloqueio"})
        EXPECT_TRUE(q.FieldByName(f).IsNull()) << f;
}

// The update object writes every stored column on insert and change, under its own table
// column, and removes the row on delete; the key and the farmer are written on insert only.
TEST_F(Register, SaveThroughTheUpdateObject)
{
    // The values below are wider than several columns' declared sizes (NUMBER(1), VARCHAR2(1)),
    // which a server enforces; SQLite keeps what it is given.
    if (conn->isServer()) GTEST_SKIP() << "values wider than the columns' declared precision";
    // Pairs the name a column has in the list with its name in the table, since the query renames
    // several: "Nome" is stored in descricao. numero picks the kind of value written and how it is
    // compared.
    struct Gravada {
        const char* campo;  // column of the list's row
        const char* coluna; // column of the table
        bool numero;
    };
    std::vector<Gravada> gravadas = {{"Inscrição Produtor", "inscricao_produtor", false},
                                     {"Nome", "descricao", false},
                                     {"CEP", "cep", false},
                                     {"Endereço", "endereco", false},
                                     {"Número", "numero", false},
                                     {"Bairro", "bairro", false},
                                     {"Telefone", "telefone", false},
                                     {"Roteiro", "roteiro", false},
                                     {"Observação", "observacao", false},
                                     {"ALIQUOTA_FUNRURAL", "aliquota_funrural", true},
                                     {"HABILITADO_UE", "habilitado_ue", true},
                                     {"NIRF", "nirf", false},
                                     {"INCRA", "incra", false},
                                     {"AREA_PROPRIEDADE", "area_propriedade", true},
                                     {"TIPO_ESTABELECIMENTO", "tipo_estabelecimento", false},
                                     {"LATITUDE", "latitude", false},
                                     {"LONGITUDE", "longitude", false},
                                     {"MUNICIPIO_PROXIMO", "municipio_proximo", false},
                                     {"ACESSO_PROPRIEDADE", "acesso_propriedade", false},
                                     {"CLASSIFICACAO_PRODUTOR", "classificacao_produtor", false},
                                     {"CRIACAO_ALIMENTACAO", "criacao_alimentacao", false},
                                     {"PASTAGEM", "pastagem", false},
                                     {"TIPOS_AGUADA", "tipos_aguada", false},
                                     {"TIPOS_ROCADA", "tipos_rocada", false},
                                     {"DESTINO_ANIMAL_MORTO", "destino_animal_morto", false},
                                     {"DESTINO_MORTO_OUTROS", "destino_morto_outros", false},
                                     {"NUMERO_CAR", "numero_car", false},
                                     {"NUMERO_TITULO", "numero_titulo", false},
                                     {"CNPJ_PROPRIEDADE", "cnpj_propriedade", false},
                                     {"CAEPF", "caepf", false},
                                     {"NUMERO_ADEPARA", "numero_adepara", false},
                                     {"NUMERO_INSCRICAO_FUNDEPEC", "numero_inscricao_fundepec", false},
                                     {"CCIR", "ccir", false},
                                     {"NUMERO_MATRICULA", "numero_matricula", false}};
    // These have the same name in the list and in the table, so one text serves for both.
    for (const char* f : {"CURRAL_APARTACAO",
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
                          "PECUARIA_LEITE"})
        gravadas.push_back({f, f, true});

    // Every column a value of its own, so that two columns swapped show.
    auto valor = [](const Gravada& g, size_t i, int rodada) {
        // For ALIQUOTA_FUNRURAL at index 9, round 1 gives 100 + 9 + 1 = 110 and round 2 gives 210;
        // a text at index 0 gives "I0" and then "A0". There are fewer than 100 columns, so numbers
        // of the two rounds cannot meet, and a column left out of the update shows its old value.
        return g.numero ? rtl::Variant(double(rodada * 100 + int(i) + 1))
                        : rtl::Variant((rodada == 1 ? "I" : "A") + std::to_string(i));
    };
    auto confere = [&](double id, int rodada) {
        for (size_t i = 0; i < gravadas.size(); ++i) {
            const Gravada& g = gravadas[i];
            // Reads the table over the connection, not the list, so a value that exists only in
            // the list's cache does not pass.
            const rtl::Variant v = conn->selectValue(
                std::string("SELECT ") + g.coluna + " FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = ?1",
                {rtl::Variant(id)});
            if (g.numero) EXPECT_DOUBLE_EQ(v.toDouble(), valor(g, i, rodada).toDouble()) << g.campo;
            else EXPECT_EQ(v.toString(), valor(g, i, rodada).toString()) << g.campo;
        }
    };

    // Only the writing is under test here.
    Sql("UPDATE vorda.config_vorda SET codigo_pais_empresa = 595, validar_cnpj_cpf = 0");
    Abre();
    // This farmer starts without properties, so the counts by farmer below see only the row
    // written here.
    EscolhePecuarista("105");
    db::Query& q = Lista();
    q.Insert();
    // The key was given at the insert. It is kept because the row must still be looked up in the
    // table after it is deleted from the list.
    const double id = q.FieldByName("ID_PROPRIEDADE_RURAL").AsFloat();
    // The values also satisfy the checks that stay on: the neighbourhood is not empty and the rate
    // is above zero.
    for (size_t i = 0; i < gravadas.size(); ++i) q.FieldByName(gravadas[i].campo).setValue(valor(gravadas[i], i, 1));
    // Display-only columns are not written.
    q.FieldByName("Cidade").setAsString("NÃO GRAVA");
    // Three steps: Post puts the row in the list's cache, ApplyUpdates writes it to the database
    // through the update object, and CommitUpdates empties the cache. Without the second nothing
    // would reach the table.
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    const db::Args k{rtl::Variant(id)};
    // The farmer was not set by the test; it comes from the values of a new row and must be stored
    // with it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = ?1 AND "
                    "id_entidade = 1005",
                    k),
              1);
    confere(id, 1);

    q.Edit();
    for (size_t i = 0; i < gravadas.size(); ++i) q.FieldByName(gravadas[i].campo).setValue(valor(gravadas[i], i, 2));
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    confere(id, 2);
    // Still one row, so the change updated the stored record and did not add a second.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM vorda_pec.propriedade_rural WHERE id_entidade = 1005"), 1);

    q.Delete();
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM vorda_pec.propriedade_rural WHERE id_propriedade_rural = ?1", k), 0);
}

// ---------------------------------------------------------------- blocking

struct Historico {
    double sequencial;
    // data holds the date as formatted text, so the tests compare it to the second with no
    // rounding of fractions.
    std::string data, motivo, tipo, usuario;
};

// Adds what the blocking tests share: a click with a prepared reason, and a history read on its
// own so that the form's queries are not the witness of their own work.
class Blocking : public Register {
protected:
    std::vector<Historico> HistoricoDe(int id)
    {
        std::vector<Historico> r;
        // A separate query, so it returns what the table holds and nothing that is merely cached
        // in the form.
        db::Query q("Data_Base");
        q.SQL().Add("select SEQUENCIAL_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, USUARIO");
        q.SQL().Add("  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE where ID_PROPRIEDADE_RURAL = :ID");
        // Sequence order is the order of writing here, so the last element is the newest change
        // even when several share a date.
        q.SQL().Add(" order by SEQUENCIAL_HISTORICO_BLOQUEIO");
        q.ParamByName("ID").setAsFloat(id);
        q.Open();
        for (; !q.Eof(); q.Next())
            r.push_back({q.Fields(0).AsFloat(), rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(1).AsDateTime()),
                         q.Fields(2).AsString(), q.Fields(3).AsString(), q.Fields(4).AsString()});
        return r;
    }
    // The list read again shows the property with this blocking state, and the button agrees.
    void ConfereRelida(int id, const std::string& situacao)
    {
        // Both the column and the caption are checked on a fresh reading, to show that what the
        // form displayed right after the click matches what the query computes.
        Releia();
        VaiPara(id);
        EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), situacao);
        EXPECT_EQ(form->B_Bloquear->Caption(), situacao == "B" ? "&Desbloquear" : "&Bloquear");
    }
    // Counts the rows of all properties, so a row written for the wrong one is noticed too.
    int64_t TotalHistorico() { return Conta("SELECT COUNT(*) FROM vorda_pec.historico_bloqueio_propriedade"); }

    // Clicks the block button with this answer to the reason box.
    void Bloqueia(std::optional<std::string> motivo)
    {
        LimpaMensagens();
        // The reason box is modal and opens inside Click, so its answer has to be waiting
        // beforehand. nullopt stands for cancelling, which is different from an empty text.
        desk->AnswerInput(std::move(motivo));
        form->B_Bloquear->Click();
    }
};

TEST_F(Blocking, EmployeePermission)
{
    // permissao has two levels of absence: nullopt means no employee row at all, while an empty
    // Variant means a row whose permission is Null. Both must refuse, just as 0 does.
    struct Caso {
        const char* nome;
        std::optional<rtl::Variant> permissao; // none: the user has no employee row
        bool permitido;
    };
    const Caso casos[] = {
        {"sem funcionario", std::nullopt, false},
        {"nulo", rtl::Variant(), false},
        {"zero", rtl::Variant(0), false},
        {"um", rtl::Variant(1), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the row of the demo data or of the previous case, so the user has at most the
        // one row written below.
        Sql("DELETE FROM vorda_rh.funcionario WHERE username = 'VORDA'");
        if (c.permissao)
            Sql("INSERT INTO vorda_rh.funcionario (id_funcionario, nome, username, permite_bloquear_propriedade) "
                "VALUES (1, 'ADMINISTRADOR', 'VORDA', ?1)",
                {*c.permissao});
        Abre();
        VaiPara(1);
        const int64_t antes = TotalHistorico();
        Bloqueia("MOTIVO");
        if (c.permitido) {
            EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());
            EXPECT_EQ(TotalHistorico(), antes + 1);
        } else {
            ASSERT_EQ(Mensagens(), std::vector<std::string>{kSemPermissao});
            const auto& mensagem = LAST_MESSAGE(*desk);
            EXPECT_EQ(mensagem.caption, "Atenção");
            EXPECT_EQ(mensagem.type, ui::MsgDlgType::Warning);
            EXPECT_EQ(TotalHistorico(), antes);
            // Property 1 has no history in the demo data, so after a refusal the button must still
            // offer to block.
            EXPECT_EQ(form->B_Bloquear->Caption(), "&Bloquear");
            // The reason was never asked.
            EXPECT_FALSE(desk->allAnswersUsed());
            desk->clear();
        }
        form->Free();
        form = nullptr;
    }
}

// One full cycle on a property without history. After each click the table, the button, the list's
// column and the history query must agree, and the list must be left neither in edit nor with
// pending changes.
TEST_F(Blocking, BlocksAndUnblocks)
{
    Abre();
    VaiPara(1);
    ASSERT_EQ(form->B_Bloquear->Caption(), "&Bloquear");
    Bloqueia("PENDÊNCIA NO CAR");
    // The reason box is recorded as an input and not as a message, so this list stays empty even
    // though a box was shown.
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(errors.empty());
    // Refers into the desktop's own record, which the next Bloqueia clears, so it must not be used
    // after that.
    const auto& entrada = desk->shown().front();
    EXPECT_EQ(entrada.kind, ui::ScriptedDesktop::Kind::Input);
    EXPECT_EQ(entrada.caption, "Motivo");
    EXPECT_EQ(entrada.text, "Motivo: ");
    auto h = HistoricoDe(1);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].data, "2024-05-20 10:30:00");
    EXPECT_EQ(h[0].motivo, "PENDÊNCIA NO CAR");
    EXPECT_EQ(h[0].tipo, "B");
    EXPECT_EQ(h[0].usuario, "VORDA");
    // The demo history already uses the numbers up to 4, so a new row has to come after them to
    // win when dates are equal.
    EXPECT_GT(h[0].sequencial, 4); // after the demo's rows
    EXPECT_EQ(form->B_Bloquear->Caption(), "&Desbloquear");
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "B");
    // Nothing is left in the list's cache, and the row was not written.
    EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
    // The column is changed in the displayed row without counting as a change of the record.
    // Otherwise a later save would write the property as well.
    EXPECT_FALSE(Lista().UpdatesPending());
    EXPECT_EQ(form->Q_HistoricoBloqueioPropriedade->RecordCount(), 1);
    EXPECT_FALSE(form->Q_HistoricoBloqueioPropriedade->UpdatesPending());

    // A TDateTime counts days, so 1.0 / 24 is one hour: 10:30 becomes 11:30 in the second history
    // row.
    agora += 1.0 / 24;
    Bloqueia("REGULARIZADA");
    h = HistoricoDe(1);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].tipo, "D");
    EXPECT_EQ(h[1].data, "2024-05-20 11:30:00");
    EXPECT_EQ(form->B_Bloquear->Caption(), "&Bloquear");
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "D");
    // The newest row must have become the current one in the history without reading the list
    // again.
    EXPECT_EQ(form->Q_HistoricoBloqueioPropriedade->FieldByName("TIPO").AsString(), "D");

    // The list read again agrees.
    ConfereRelida(1, "D");
}

// Two changes within one second share the date: the greater sequence decides, for the caption
// and the list alike.
TEST_F(Blocking, SameSecondIsDecidedByTheSequence)
{
    Abre();
    VaiPara(1);
    Bloqueia("A");
    Bloqueia("B");
    Bloqueia("C");
    const auto h = HistoricoDe(1);
    ASSERT_EQ(h.size(), 3u);
    // The clock stands still between the clicks, so the three rows share a date. Each click
    // reverses the one before, which gives B, D, B in order of sequence.
    EXPECT_EQ(h[0].tipo + h[1].tipo + h[2].tipo, "BDB");
    EXPECT_EQ(h[0].data, h[2].data);
    EXPECT_EQ(form->B_Bloquear->Caption(), "&Desbloquear");
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "B");
    ConfereRelida(1, "B");
}

// Cancelling the box and confirming it empty are not the same: the first writes nothing, the
// second blocks with an empty reason. The first attempt leaves no history, so the single row found
// at the end belongs to the second.
TEST_F(Blocking, EmptyOrCancelledReason)
{
    Abre();
    VaiPara(1);
    Bloqueia(std::nullopt);
    EXPECT_TRUE(HistoricoDe(1).empty());
    EXPECT_EQ(form->B_Bloquear->Caption(), "&Bloquear");
    Bloqueia("");
    const auto h = HistoricoDe(1);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].motivo, "");
    EXPECT_EQ(h[0].tipo, "B");
}

// A row that no longer passes the save checks is still blocked; the checks do not run for it
// and no change of it stays behind.
TEST_F(Blocking, RowThatFailsTheChecks)
{
    // With both columns Null an ordinary save of this row is refused, so blocking works here only
    // if it does not post the row.
    Sql("UPDATE vorda_pec.propriedade_rural SET bairro = NULL, aliquota_funrural = NULL WHERE id_propriedade_rural = "
        "2");
    Abre();
    VaiPara(2);
    ASSERT_EQ(form->B_Bloquear->Caption(), "&Desbloquear");
    Bloqueia("LIBERADA");
    EXPECT_TRUE(Mensagens().empty());
    // The demo data already has history for this property, so only the newest row is judged.
    EXPECT_EQ(HistoricoDe(2).back().tipo, "D");
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "D");
    EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
    EXPECT_FALSE(Lista().UpdatesPending());
    // Cancelling every cached change keeps what the list shows.
    Lista().CancelUpdates();
    // Cancelling may move the current row, so the list is put back on property 2 before the column
    // is read.
    VaiPara(2);
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "D");
}

TEST_F(Blocking, RecordBeingEditedGetsOnlyTheColumn)
{
    Abre();
    VaiPara(1);
    Lista().Edit();
    // An unsaved change, used to see that blocking neither posts nor discards what the person has
    // typed.
    Lista().FieldByName("Nome").setAsString("NOVO NOME");
    Bloqueia("M");
    EXPECT_EQ(Lista().State(), db::DataSetState::Edit);
    EXPECT_EQ(Lista().FieldByName("Situacao_Bloqueio").AsString(), "B");
    EXPECT_EQ(Lista().FieldByName("Nome").AsString(), "NOVO NOME");
    // The history row is already in the table although the property itself is still being edited.
    EXPECT_EQ(HistoricoDe(1).size(), 1u);
}

TEST_F(Blocking, WithoutACurrentRecordNothingIsSaved)
{
    Abre();
    EscolhePecuarista("105");
    // Asserted because the test means nothing if the list has a row to block.
    ASSERT_TRUE(Lista().IsEmpty());
    const int64_t antes = TotalHistorico();
    Bloqueia("M");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{kSemRegistro});
    EXPECT_EQ(TotalHistorico(), antes);
    // Without a current row the property id would be Null, so this looks for a history row tied to
    // no property.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM vorda_pec.historico_bloqueio_propriedade WHERE id_propriedade_rural IS NULL"),
              0);
    desk->clear();
}

// ---------------------------------------------------------------- grid colours

TEST_F(Register, GridColours)
{
    Abre();
    // Calls the draw handler with hand-made cell data and returns the font colour it chose.
    // Nothing has to be painted, and each mix of row, selection and focus can be tried directly.
    auto estilo = [&](int row, bool selected, bool focused) {
        ui::DrawCellInfo info;
        info.row = row;
        info.column = &form->DBGrid1->Columns(2);
        info.selected = selected;
        info.gridFocused = focused;
        ui::CellStyle st;
        form->DBGrid1DrawColumnCell(form->DBGrid1, info, st);
        return st.font;
    };
    // Rows in list order: 4 (unblocked again), 5, 1, 2 (blocked), 3, 6 (blocked).
    EXPECT_EQ(estilo(0, false, false), ui::clBlack());
    EXPECT_EQ(estilo(3, false, false), ui::clRed());
    EXPECT_EQ(estilo(5, false, true), ui::clRed());
    // A selected row keeps its red while the grid is without focus. Only selection and focus
    // together turn the font white, and white then wins over red.
    EXPECT_EQ(estilo(3, true, false), ui::clRed());
    EXPECT_EQ(estilo(3, true, true), ui::clWhite());
    EXPECT_EQ(estilo(0, true, true), ui::clWhite());
    EscolhePecuarista("105");
    // With an empty list there is no row to judge, so the handler leaves the colour unset.
    EXPECT_FALSE(estilo(0, false, false).isValid());
}

// ---------------------------------------------------------------- checks before a save

class Validation : public Register {
protected:
    // Posts the row as it stands; the messages shown. A refused post leaves the row as it was.
    std::vector<std::string> Posta()
    {
        LimpaMensagens();
        errors.clear();
        // The state before the post is Edit or Insert depending on the caller, and a refusal must
        // keep it so that the person can correct the row.
        const db::DataSetState antes = Lista().State();
        try {
            Lista().Post();
        } catch (const rtl::EAbort&) {
            EXPECT_EQ(Lista().State(), antes);
        }
        return Mensagens();
    }
    // Changes property id (of farmer 101) and posts it.
    std::vector<std::string> Altera(int id, const std::function<void(db::Query&)>& muda)
    {
        // An accepted change is posted to the list's cache but not applied to the table. A refused
        // one leaves the row in edit, so callers cancel it before the next case.
        VaiPara(id);
        Lista().Edit();
        muda(Lista());
        return Posta();
    }
    // A new property of the chosen farmer that passes every check, changed by muda, then posted.
    std::vector<std::string> Insere(const std::function<void(db::Query&)>& muda)
    {
        Lista().Insert();
        db::Query& q = Lista();
        q.FieldByName("Inscrição Produtor").setAsString("15.999.999-5");
        q.FieldByName("Nome").setAsString("FAZENDA TESTE");
        q.FieldByName("CEP").setAsString("68550-000");
        // Set by hand because here no postal code look-up fills it in, and the registration is
        // judged by the rule of this state.
        q.FieldByName("UF").setAsString("PA");
        q.FieldByName("Bairro").setAsString("ZONA RURAL");
        q.FieldByName("ALIQUOTA_FUNRURAL").setAsFloat(1.5);
        // Runs last, so a test can overwrite or clear one of the valid values above and leave the
        // others alone.
        muda(q);
        return Posta();
    }
    void Pais(int codigo)
    {
        Sql("UPDATE vorda.config_vorda SET codigo_pais_empresa = ?1", {codigo});
        // The open form holds the configuration in this query, so it is read again to bring in the
        // new country.
        form->Q_ConfigVorda->Close();
        form->Q_ConfigVorda->Open();
    }
    static std::function<void(db::Query&)> Define(const char* campo, rtl::Variant v)
    {
        // Field name and value are captured by copy, since the function runs later. Only the
        // pointer of the name is copied, so it must outlive the call, as the string literals used
        // here do.
        return [campo, v](db::Query& q) { q.FieldByName(campo).setValue(v); };
    }
    using Msgs = std::vector<std::string>;
};

TEST_F(Validation, DigitCountOfTheRegistration)
{
    Abre();
    struct Caso {
        const char* ie;
        bool ok;
    };
    // Dots, hyphens, slashes, blanks and a capital P are left out of the count, and whatever
    // remains may have at most 14 characters. "12.345.678/9012-34" is 18 characters long and
    // counts 14. Letters count like digits, so "ISENTO" counts 6.
    const Caso casos[] = {
        {"", true},
        {"12345678901234", true},
        {"123456789012345", false},
        {"12.345.678/9012-34", true},
        {"P1 2.3-4/5678901234", true},
        {"P12345678901234", true},
        {"p12345678901234", false}, // a lower-case p counts
        {"ISENTO", true},
        {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", true}, // characters, not bytes
        {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(form->ValidaTotalDigitosIE(c.ie), c.ok) << c.ie;
}

// True means that this farmer already has the registration. Blanks around it are ignored, another
// farmer's use does not count, and an empty text is not found. "ISENTO" gets no exception in this
// method, although the save accepts it repeatedly.
TEST_F(Validation, FarmerRegistrationAlreadyUsed)
{
    Abre();
    EXPECT_TRUE(form->VerificaIEPecuarista("15.123.456-6", 1001));
    EXPECT_TRUE(form->VerificaIEPecuarista(" 15.123.456-6  ", 1001));
    EXPECT_FALSE(form->VerificaIEPecuarista("15.123.456-6", 1002));
    EXPECT_FALSE(form->VerificaIEPecuarista("", 1001));
    EXPECT_TRUE(form->VerificaIEPecuarista("ISENTO", 1001));
}

TEST_F(Validation, CnpjCheckedAsConfigured)
{
    Abre();
    struct Caso {
        rtl::Variant configuracao;
        const char* cnpj;
        bool ok;
    };
    // The check runs only with the setting at 1; with 0, Null or 2 every number here passes. For
    // 11.222.333/0001 the weighted sums are 102 and 120: 102 leaves 3 modulo 11, giving 8, and 120
    // leaves 10, giving 1, so the check digits are 81 and not 80.
    const Caso casos[] = {
        {rtl::Variant(1), "11.222.333/0001-81", true},  {rtl::Variant(1), "11.222.333/0001-80", false},
        {rtl::Variant(1), "99.999.999/9999-99", false}, {rtl::Variant(0), "11.222.333/0001-80", true},
        {rtl::Variant(), "11.222.333/0001-80", true},   {rtl::Variant(2), "99.999.999/9999-99", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cnpj) + " " + c.configuracao.toString());
        // The setting changes while the form is open and no query is reopened, so the check has to
        // read it afresh on each call.
        Sql("UPDATE vorda.config_vorda SET validar_cnpj_cpf = ?1", {c.configuracao});
        LimpaMensagens();
        EXPECT_EQ(form->ValidaCNPJ(c.cnpj), c.ok);
        if (c.ok) {
            EXPECT_TRUE(Mensagens().empty());
        } else {
            EXPECT_EQ(Mensagens(), Msgs{kCnpj});
            EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Information);
        }
    }
}

TEST_F(Validation, AddressOnlyWithTheDetailVisible)
{
    Abre();
    const std::string sessenta(60, 'A');
    const std::string sessentaEUm(61, 'A');
    std::string acentos;
    // Sixty characters but 120 bytes in UTF-8, so a limit counted in bytes would refuse this
    // address.
    for (int i = 0; i < 60; ++i) acentos += "Ç";
    struct Caso {
        bool comDetalhe;
        bool visivel;
        std::string endereco;
        bool recusa;
    };
    // The address is taken from the detail form's edit box and not from the row, so the check
    // applies only when a detail exists and is visible. The last case has no detail at all, which
    // the check must survive.
    const Caso casos[] = {
        {true, true, sessenta, false},     {true, true, sessentaEUm, true},    {true, true, acentos, false},
        {true, false, sessentaEUm, false}, {false, false, sessentaEUm, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.endereco.size()) + (c.visivel ? " visivel" : " oculto"));
        form->Detalhe = c.comDetalhe ? &detalhe : nullptr;
        detalhe.visivel = c.visivel;
        detalhe.endereco = c.endereco;
        detalhe.chamadas.clear();
        // Nothing in the row is changed; editing and posting it is enough to run the checks.
        const Msgs m = Altera(1, [](db::Query&) {});
        if (c.recusa) {
            EXPECT_EQ(m, Msgs{kEndereco});
            EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
            // The order counts: the tab that holds the field is brought forward first, and the
            // field is focused after it.
            EXPECT_EQ(detalhe.chamadas, (std::vector<std::string>{"DadosGerais", "FocaEndereco"}));
            Lista().Cancel();
        } else {
            // The text after << is built only when the expectation fails, so front() is not called
            // on an empty vector.
            EXPECT_TRUE(m.empty()) << m.front();
            EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
        }
    }
}

TEST_F(Validation, StateRegistrationInBrazil)
{
    struct Caso {
        const char* nome;
        int pais;
        const char* gravada;  // the registration stored before
        const char* digitada; // nullptr: not changed
        Msgs mensagens;
    };
    // Two rules apply in country 55. The check digit is tested only when the registration was
    // changed, so a wrong stored one passes untouched; the limit of 14 is tested even without a
    // change. In "sinais nao contam" 13 digits remain. For 15.123.456 the weights 9 down to 2 give
    // 126, which leaves 5 modulo 11, so the digit is 11 - 5 = 6 and 7 is wrong.
    const Caso casos[] = {
        {"sem mudanca", 55, "15.123.456-6", nullptr, {}},
        {"mudada valida", 55, "15.123.456-6", "15.999.999-5", {}},
        {"mudada invalida", 55, "15.123.456-6", "15.123.456-7", {kIEInvalida}},
        {"gravada invalida sem mudanca", 55, "15.123.456-7", nullptr, {}},
        {"gravada com 15 digitos", 55, "151234567890123", nullptr, {kIE14}},
        {"sinais nao contam", 55, "P-1.2/3 4567890123", nullptr, {}},
        {"p minusculo conta", 55, "p12345678901234", nullptr, {kIE14}},
        {"fora do Brasil invalida", 595, "15.123.456-6", "15.123.456-7", {}},
        {"fora do Brasil longa", 595, "151234567890123", "1512345678901234", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Stored before the form opens, because the list must load it as the old value against
        // which a change is recognised.
        Sql("UPDATE vorda_pec.propriedade_rural SET inscricao_produtor = ?1 WHERE id_propriedade_rural = 1",
            {c.gravada});
        Abre();
        // After Abre, since it reopens a query that belongs to the form.
        Pais(c.pais);
        detalhe.chamadas.clear();
        const Msgs m = Altera(1, [&](db::Query& q) {
            // Cases without a typed value still edit and post the row, so the checks run on an
            // unchanged registration.
            if (c.digitada) q.FieldByName("Inscrição Produtor").setAsString(c.digitada);
        });
        EXPECT_EQ(m, c.mensagens);
        if (!c.mensagens.empty()) {
            const auto& ultima = LAST_MESSAGE(*desk);
            if (c.mensagens.front() == std::string(kIEInvalida)) {
                EXPECT_EQ(ultima.caption, "Atenção");
            }
            EXPECT_EQ(ultima.type, ui::MsgDlgType::Error);
            // Both refusals lead the person to the same place: first the general data tab, then
            // the registration field.
            EXPECT_EQ(detalhe.chamadas, (std::vector<std::string>{"DadosGerais", "FocaInscricao"}));
            EXPECT_EQ(Lista().State(), db::DataSetState::Edit);
        } else {
            EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
        }
        form->Free();
        form = nullptr;
    }
}

// A new row's registration is always checked, an empty one too; a stored row's only when changed.
TEST_F(Validation, RegistrationAlwaysCheckedOnInsert)
{
    struct Caso {
        const char* nome;
        rtl::Variant inscricao;
        rtl::Variant uf;
        Msgs mensagens;
    };
    // The check digit for 15.999.999 is 5: the weighted sum 292 leaves 6 modulo 11, and 11 - 6 =
    // 5. So the ending 4 is wrong, and it passes only where there is no state to supply a rule.
    const Caso casos[] = {
        {"invalida", "15.999.999-4", "PA", {kIEInvalida}},
        {"vazia", rtl::Variant(), "PA", {kIEInvalida}},
        // The state comes from the postal code's look-up: without it no rule applies.
        {"sem UF", "15.999.999-4", rtl::Variant(), {}},
    };
    Abre();
    EscolhePecuarista("101");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Insere([&](db::Query& q) {
                      q.FieldByName("Inscrição Produtor").setValue(c.inscricao);
                      q.FieldByName("UF").setValue(c.uf);
                  }),
                  c.mensagens);
        // Only a refused row is still in insert; an accepted one has already been posted and has
        // nothing to cancel.
        if (Lista().State() == db::DataSetState::Insert) Lista().Cancel();
    }
    // A stored row without a registration, saved unchanged, is not checked.
    Sql("UPDATE vorda_pec.propriedade_rural SET inscricao_produtor = NULL WHERE id_propriedade_rural = 2");
    Releia();
    EXPECT_EQ(Altera(2, [](db::Query&) {}), Msgs{});
}

TEST_F(Validation, PropertyCnpj)
{
    struct Caso {
        rtl::Variant configuracao;
        rtl::Variant cnpj;
        Msgs mensagens;
    };
    // An empty number is accepted even with the check on, since the field is optional, and blanks
    // around a valid number do no harm.
    const Caso casos[] = {
        {rtl::Variant(1), rtl::Variant(), {}},
        {rtl::Variant(1), rtl::Variant("11.222.333/0001-81"), {}},
        {rtl::Variant(1), rtl::Variant(" 11.222.333/0001-81 "), {}},
        {rtl::Variant(1), rtl::Variant("11.222.333/0001-80"), {kCnpj}},
        {rtl::Variant(1), rtl::Variant("99.999.999/9999-99"), {kCnpj}},
        {rtl::Variant(0), rtl::Variant("11.222.333/0001-80"), {}},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnpj.toString() + " " + c.configuracao.toString());
        Sql("UPDATE vorda.config_vorda SET validar_cnpj_cpf = ?1", {c.configuracao});
        EXPECT_EQ(Altera(1, Define("CNPJ_PROPRIEDADE", c.cnpj)), c.mensagens);
        // Takes a refused row out of edit. After an accepted one the list is already browsing, and
        // the next case sets the same field again anyway.
        Lista().Cancel();
    }
}

TEST_F(Validation, NeighbourhoodAndRate)
{
    struct Caso {
        const char* campo;
        rtl::Variant valor;
        Msgs mensagens;
    };
    // A text of blanks counts as no neighbourhood. For the rate, Null and zero give different
    // messages, negative values are treated like zero, and 0.01 is already enough.
    const Caso casos[] = {
        {"Bairro", rtl::Variant(), {kBairro}},
        {"Bairro", rtl::Variant("   "), {kBairro}},
        {"Bairro", rtl::Variant("SEM BAIRRO"), {}},
        {"ALIQUOTA_FUNRURAL", rtl::Variant(), {kAliquotaInformar}},
        {"ALIQUOTA_FUNRURAL", rtl::Variant(0.0), {kAliquotaMaior}},
        {"ALIQUOTA_FUNRURAL", rtl::Variant(-1.5), {kAliquotaMaior}},
        {"ALIQUOTA_FUNRURAL", rtl::Variant(0.01), {}},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toString());
        EXPECT_EQ(Altera(1, Define(c.campo, c.valor)), c.mensagens);
        if (!c.mensagens.empty()) {
            EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
        }
        // Undoes the refused change, so the next case starts from a row with only its own field
        // wrong.
        Lista().Cancel();
    }
    // The first check that fails is the only one shown.
    EXPECT_EQ(Altera(1,
                     [](db::Query& q) {
                         q.FieldByName("Bairro").Clear();
                         q.FieldByName("ALIQUOTA_FUNRURAL").Clear();
                     }),
              Msgs{kBairro});
}

// The checks run in a fixed order and only the first that fails is shown: each step below
// mends the failure of the step before and meets the next.
TEST_F(Validation, OrderOfTheChecks)
{
    // Gives the stored row several failures at once, so that the message shown tells which check
    // came first.
    Sql("UPDATE vorda_pec.propriedade_rural SET inscricao_produtor = '151234567890123', "
        "cnpj_propriedade = '11.222.333/0001-80', bairro = NULL, aliquota_funrural = NULL "
        "WHERE id_propriedade_rural = 1");
    Sql("UPDATE vorda.config_vorda SET codigo_pais_empresa = 55, validar_cnpj_cpf = 1");
    Abre();
    // Without a visible detail the address check would be left out and the first step would meet a
    // different message.
    detalhe.visivel = true;
    detalhe.endereco = std::string(61, 'A');
    struct Passo {
        const char* nome;
        std::function<void(db::Query&)> muda;
        Msgs mensagens;
    };
    // The first step changes the registration to another wrong one of 15 digits, which breaks two
    // rules. Once the address is mended, the invalid digit is reported before the length. Typing
    // the stored value back makes it unchanged, so only the length is left to report, and
    // "15.123.456-6" then clears both and uncovers the CNPJ.
    const Passo passos[] = {
        {"endereco", Define("Inscrição Produtor", "151234567890124"), {kEndereco}},
        {"inscricao mudada", [&](db::Query&) { detalhe.endereco = "RUA"; }, {kIEInvalida}},
        {"inscricao gravada longa", Define("Inscrição Produtor", "151234567890123"), {kIE14}},
        {"cnpj", Define("Inscrição Produtor", "15.123.456-6"), {kCnpj}},
        {"bairro", Define("CNPJ_PROPRIEDADE", rtl::Variant()), {kBairro}},
        {"aliquota nula", Define("Bairro", "ZONA RURAL"), {kAliquotaInformar}},
        {"aliquota zero", Define("ALIQUOTA_FUNRURAL", 0.0), {kAliquotaMaior}},
        {"tudo certo", Define("ALIQUOTA_FUNRURAL", 1.0), {}},
    };
    VaiPara(1);
    // Edit is called once for all steps. A refused post keeps the row in edit, so the corrections
    // add up from step to step.
    Lista().Edit();
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.muda(Lista());
        EXPECT_EQ(Posta(), p.mensagens);
    }
    EXPECT_EQ(Lista().State(), db::DataSetState::Browse);

    // On insert the repeated registration comes last.
    EscolhePecuarista("101");
    EXPECT_EQ(Insere([](db::Query& q) {
                  q.FieldByName("Inscrição Produtor").setAsString("15.123.456-6");
                  q.FieldByName("ALIQUOTA_FUNRURAL").setAsFloat(0);
              }),
              Msgs{kAliquotaMaior});
}

// The repetition check applies to a new property and only among those of the same farmer. The test
// follows one insert through two refusals to an accepted save, then tries a change to an existing
// property, and at last the same registration for another farmer.
TEST_F(Validation, RepeatedRegistrationOfTheSameFarmer)
{
    Abre();
    EscolhePecuarista("101");
    const std::string repetida =
        "Não é permitido inserir a Propriedade Rural FAZENDA TESTE Inscrição Produtor 15.123.456-6 já esta em uso!";
    // The message carries the name and registration of the row being inserted, here the values
    // that Insere and Define put in.
    EXPECT_EQ(Insere(Define("Inscrição Produtor", "15.123.456-6")), Msgs{repetida});
    EXPECT_EQ(LAST_MESSAGE(*desk).type, ui::MsgDlgType::Error);
    // The row stays in insert with what was typed, which lets the corrections below go on from it.
    EXPECT_EQ(Lista().State(), db::DataSetState::Insert);
    // Corrected and saved again, as the person would.
    Lista().FieldByName("Inscrição Produtor").setAsString("15.123.456-6 ");
    // The trailing blank is ignored when comparing, so it is still a repetition, but the message
    // shows the text as typed. That is why two blanks stand before "já".
    EXPECT_EQ(Posta(), Msgs{"Não é permitido inserir a Propriedade Rural FAZENDA TESTE Inscrição Produtor "
                            "15.123.456-6  já esta em uso!"});
    // "ISENTO" is never a repetition.
    Lista().FieldByName("Inscrição Produtor").setAsString("ISENTO");
    EXPECT_EQ(Posta(), Msgs{});
    EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
    // Changing another property of the farmer to a registration in use is no insert.
    EXPECT_EQ(Altera(2, Define("Inscrição Produtor", "15.123.456-6")), Msgs{});
    // The accepted changes above are only cached, so they are dropped before another farmer is
    // chosen.
    Lista().CancelUpdates();

    // Another farmer may use the same registration.
    EscolhePecuarista("102");
    EXPECT_EQ(Insere(Define("Inscrição Produtor", "15.123.456-6")), Msgs{});
}

} // namespace

// The register inherits the criteria-table filter: a criterion on a computed column filters the
// list, and the same criteria come back at the next filter.
TEST_F(Register, TheListIsFilteredByTheCriteriaTable)
{
    Abre();
    const int todas = Lista().RecordCount();
    // Makes sure there are enough rows for a filter to keep some and drop others.
    ASSERT_GT(todas, 2);
    // The handler fills in the filter dialog while B_Filtro's click waits for it. It is meant for
    // the form named "F_FiltroGlobal2", so another dialog would not be driven by it.
    desk->OnModal(
        [&](ui::Form& dlg) {
            // The dialog's parts are reached by component name. A renamed component would make the
            // lookup or the cast give null and break the test here.
            auto* criterios = dynamic_cast<ui::DataSource*>(dlg.FindComponent("DS_Criterio"))->DataSet();
            criterios->Append();
            // "Distancia KM" is computed by the query, so the filter must work on the result and
            // not on a column of the table. With the limit 100, property 1 with 77 drops out and
            // property 4 with 210 stays.
            criterios->FieldByName("CAMPO").setAsString("Distancia KM");
            criterios->FieldByName("OPERADOR").setAsString("MAIOR");
            criterios->FieldByName("VALOR1").setAsString("100");
            criterios->Post();
            dynamic_cast<ui::Control*>(dlg.FindComponent("B_OK"))->Click();
        },
        "F_FiltroGlobal2");
    form->B_Filtro->Click();
    const int filtradas = Lista().RecordCount();
    // Both bounds are needed: an empty result would let the loop below pass without checking
    // anything, and an unchanged count would mean that nothing was filtered.
    EXPECT_GT(filtradas, 0);
    EXPECT_LT(filtradas, todas);
    for (Lista().First(); !Lista().Eof(); Lista().Next()) EXPECT_GT(Lista().FieldByName("Distancia KM").AsFloat(), 100);
    // The criterion stays in the form's own query after the dialog has closed, which is where the
    // next filter finds it.
    EXPECT_EQ(form->Q_Criterio_Filtro2->RecordCount(), 1);
    EXPECT_TRUE(desk->messageTexts().empty());
}
