// The rural-property report over the demo database: the report query (ranges, header text,
// decodes), the farmer choice, the range check, the three layouts rendered to PDF, preview and
// print, and the register's print button.
#include "last_message.h"
#include "qt_test_env.h"

#include "property/U_PropriedadeRural.h"
#include "property/U_RPropriedadeRural.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/U_Preview.h"

#include "hostdb.h"
#include "pdf_tools.h"
#include "testdb.h"

#include "report/printers.h"

#include "db/database.h"
#include "db/query.h"

#include "rtl/datetime.h"
#include "rtl/strings.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Gives each test its own server database with the demo rows, a database component bound to it,
// the search form in its global and the report form in f. Tests about the data call consulta or
// linha, which set the two range edits and run the report query without showing the form. Tests
// about behaviour show the form and press its buttons, with the expected dialogs answered through
// desk. The layouts print from the same query, so a test that exports one directly must call
// consulta first.
class PropertyReport : public UiTest {
protected:
    // GoogleTest runs TearDown even after SetUp has skipped the test, which is why the members
    // start out empty and the server check comes before anything is created.
    void SetUp() override
    {
        UiTest::SetUp();
        VORDA_SKIP_WITHOUT_SERVER();
        conn = testdb::fresh();
        hostdb::loadDemo(*conn);
        // Queries find their database by this name, so the component has to exist and hold its
        // handle before the report query is opened. It gets a bare pointer, and conn stays the
        // owner of the connection.
        database = std::make_unique<db::Database>("Data_Base");
        database->setHandle(conn.get());
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&ui::App());
        // A fixed clock makes the issue date printable text that can be compared: layout 1 has to
        // show 20/05/2024 10:30:00.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 5, 20, 10, 30, 0, 0); });
        // A property of an entity that is no farmer, and one without a postal code.
        conn->exec("INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                   "tipo_estabelecimento, criacao_alimentacao, tipos_rocada, destino_animal_morto) "
                   "VALUES (90, 1004, 'PÁTIO DA TRANSPORTADORA', 'C', 'I', 'M', 'C')");
        // This row drives the fallbacks of the decodes. A null flag must read "Não", a null
        // feeding code "Extensivo", and the codes 'Z' and 'X' for clearing and dead animals
        // "Outros" and "Outros - ". The null postal code finds no city, and the row must still be
        // listed.
        conn->exec("INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep, "
                   "tipo_estabelecimento, criacao_alimentacao, tipos_rocada, destino_animal_morto, habilitado_ue) "
                   "VALUES (91, 1005, 'CHÁCARA SEM CEP', NULL, 'X', NULL, 'Z', 'X', NULL)");
        f = ui::CreateForm<TF_RPropriedadeRural>(&ui::App());
        F_RPropriedadeRural = f;
    }
    // The forms go first because their queries work on the database component, and that component
    // goes before conn because it holds a bare pointer to the connection. The fixed clock is
    // removed so that it does not reach the next test.
    void TearDown() override
    {
        ui::FreeAndNil(f);
        ui::FreeAndNil(F_PesquisaGlobal5);
        rtl::SetClock({});
        UiTest::TearDown();
        database.reset();
        conn.reset();
    }

    // Opens the report query for a range, as the preview does.
    db::Query& consulta(int inicial, int final)
    {
        // A bound of 0 means no limit on that side. The result is the form's own query, so a later
        // call to consulta or linha reopens it and changes what an earlier reference shows.
        // Closing first makes a second call in one test run the query again with the new bounds.
        f->edtPecuaristaInicial->SetText(std::to_string(inicial));
        f->edtPecuaristaFinal->SetText(std::to_string(final));
        db::Query& q = *f->q_PropriedadeRural;
        q.Close();
        f->q_PropriedadeRuralBeforeOpen(q);
        q.Open();
        return q;
    }
    // Reads by row number and so does not use the query's current record. The values are display
    // texts, already decoded and formatted, and a range without rows gives an empty vector.
    static std::vector<std::string> coluna(db::Query& q, const std::string& campo)
    {
        std::vector<std::string> r;
        const int i = q.FieldByName(campo).Index();
        for (int row = 0; report::RowAvailable(q, row); ++row) r.push_back(q.RowDisplayText(row, i));
        return r;
    }
    // The decoded and joined values of one property.
    std::map<std::string, std::string> linha(double id)
    {
        // The range 0 to 0 leaves out no farmer, so a property can be located whoever owns it.
        // This also overwrites a range that the test had set before.
        db::Query& q = consulta(0, 0);
        std::map<std::string, std::string> r;
        EXPECT_TRUE(q.Locate("ID_PROPRIEDADE_RURAL", {rtl::Variant(id)})) << id;
        // The query mixes the case of its field names, as in "Distancia KM" and
        // "CURRAL_APARTACAO", so the keys are stored in upper case and a lookup has to convert its
        // name in the same way. A failed Locate is recorded but does not stop here, so the map
        // then holds some other record.
        for (int i = 0; i < q.FieldCount(); ++i) r[rtl::UpperCase(q.Fields(i).FieldName())] = q.Fields(i).DisplayText();
        return r;
    }

    // Declared before database because members are destroyed in reverse order: the component
    // holding the bare pointer goes before the connection even without TearDown.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    // Created with the application as owner and freed in TearDown. A test that frees it earlier
    // must do so with FreeAndNil, so that TearDown meets a null pointer.
    TF_RPropriedadeRural* f = nullptr;
};

// The report shows the farmer's code, not the entity's id: the rows inserted for entity 1001 are
// listed under code 101.
constexpr const char* kJoao = "101 - JOÃO DA SILVA PEREIRA";
constexpr const char* kAgro = "102 - AGROPECUÁRIA SANTA FÉ LTDA";

// The rows and the header text come from one query but follow different rules, so both are
// compared for each range. The rows must also come in the expected order, as whole vectors are
// compared.
TEST_F(PropertyReport, RangesPickTheFarmersAndNameThemInTheHeader)
{
    struct Case {
        int inicial, final;
        std::vector<std::string> propriedades;
        std::string cabecalho;
    };
    const std::vector<Case> cases = {
        {0,
         0,
         {"FAZENDA SANTA FÉ I", "FAZENDA SANTA FÉ II", "CHÁCARA SEM CEP", "FAZENDA BOA ESPERANÇA", "FAZENDA SÃO JOSÉ",
          "SÍTIO ÁGUA LIMPA", "FAZENDA PORTEIRA VELHA"},
         "Pecuarista :   < Todos >"},
        {101,
         102,
         {"FAZENDA SANTA FÉ I", "FAZENDA SANTA FÉ II", "FAZENDA BOA ESPERANÇA", "FAZENDA SÃO JOSÉ", "SÍTIO ÁGUA LIMPA"},
         std::string("Pecuarista :   ") + kJoao + " até " + kAgro},
        {102,
         0,
         {"FAZENDA SANTA FÉ I", "FAZENDA SANTA FÉ II", "CHÁCARA SEM CEP", "FAZENDA PORTEIRA VELHA"},
         std::string("Pecuarista :   ") + kAgro + " até < Todos >"},
        {0, 101, {"FAZENDA BOA ESPERANÇA", "FAZENDA SÃO JOSÉ", "SÍTIO ÁGUA LIMPA"}, "Pecuarista :   < Todos >"},
        {104, 104, {}, ""},
        {999, 0, {}, ""},
        {103, 998, {"CHÁCARA SEM CEP", "FAZENDA PORTEIRA VELHA"}, "Pecuarista :   103 - MARIA APARECIDA SOUZA até "},
    };
    for (const Case& c : cases) {
        db::Query& q = consulta(c.inicial, c.final);
        EXPECT_EQ(coluna(q, "Nome_Propriedade"), c.propriedades) << c.inicial << "-" << c.final;
        // The header text is a column of the query, so a range without rows has none, and front()
        // on an empty vector would be undefined.
        if (!c.propriedades.empty()) {
            EXPECT_EQ(coluna(q, "INTERVALO_PECUARISTA").front(), c.cabecalho);
        }
    }
    // A farmer without a farmer row is never printed, even inside the range.
    db::Query& todos = consulta(0, 0);
    for (const std::string& p : coluna(todos, "Nome_Propriedade")) EXPECT_NE(p, "PÁTIO DA TRANSPORTADORA");
    // Farmers are ordered by name, which puts code 102 before code 101.
    EXPECT_EQ(coluna(todos, "PECUARISTA").front(), kAgro);
}

// Only the fields listed for a property are compared, so a case names just those where its row
// adds something: another code, a null or a joined value.
TEST_F(PropertyReport, QueryDecodesFlagsAndCodesAndJoinsCityAndDistances)
{
    struct Case {
        double id;
        std::map<std::string, std::string> esperado;
    };
    // Property 1 checks the total distance as a sum: 45,00 of asphalt and 32,00 of dirt road give
    // 77,00. Property 91, inserted without distances, must read 0,00 and not blank. Its empty city
    // and state show that the join to the city keeps rows that have no match.
    const std::vector<Case> cases = {
        {1,
         {{"HABILITADO_UE", "Sim"},
          {"CURRAL_APARTACAO", "Sim"},
          {"SILOS", "Não"},
          {"PECUARIA_LEITE", "Não"},
          {"PECUARIA_ENGORDA", "Sim"},
          {"TIPO_ESTABELECIMENTO", "Criação"},
          {"CRIACAO_ALIMENTACAO", "Extensivo"},
          {"TIPOS_ROCADA", "Manual"},
          {"DESTINO_ANIMAL_MORTO", "Enterramento"},
          {"Cidade", "REDENÇÃO"},
          {"UF", "PA"},
          {"Distancia Asfalto", "45,00"},
          {"Distância Terra", "32,00"},
          {"Distancia KM", "77,00"},
          {"ALIQUOTA_FUNRURAL", "1,50"},
          {"AREA_PROPRIEDADE", "1.250,500"},
          {"PECUARISTA", kJoao},
          {"USUARIO", "Usuário: VORDA"},
          {"Situacao_Bloqueio", ""}}},
        {2, {{"Situacao_Bloqueio", "B"}, {"TIPOS_ROCADA", "Mecânica"}, {"HABILITADO_UE", "Não"}}},
        {3,
         {{"CRIACAO_ALIMENTACAO", "Semi-Intensivo"},
          {"DESTINO_ANIMAL_MORTO", "Outros - COMPOSTAGEM"},
          {"PECUARIA_LEITE", "Sim"}}},
        {4, {{"TIPOS_ROCADA", "Herbicida"}, {"DESTINO_ANIMAL_MORTO", "Cremação"}, {"Situacao_Bloqueio", "D"}}},
        {5, {{"TIPO_ESTABELECIMENTO", "Confinamento"}, {"CRIACAO_ALIMENTACAO", "Intensivo"}}},
        {91,
         {{"Cidade", ""},
          {"UF", ""},
          {"CEP", ""},
          {"HABILITADO_UE", "Não"},
          {"TIPO_ESTABELECIMENTO", "Confinamento"},
          {"CRIACAO_ALIMENTACAO", "Extensivo"},
          {"TIPOS_ROCADA", "Outros"},
          {"DESTINO_ANIMAL_MORTO", "Outros - "},
          {"Distancia KM", "0,00"}}},
    };
    for (const Case& c : cases) {
        const auto row = linha(c.id);
        for (const auto& [campo, valor] : c.esperado) {
            // Stops at a missing field by name, since at() on the next line would throw without
            // saying which one it was.
            ASSERT_EQ(row.count(rtl::UpperCase(campo)), 1u) << campo;
            EXPECT_EQ(row.at(rtl::UpperCase(campo)), valor) << "property " << c.id << ", " << campo;
        }
    }
    EXPECT_NE(f->q_PropriedadeRural->SQL().Text().find("/*PRG# 8439*/"), std::string::npos);
}

TEST_F(PropertyReport, FarmerFieldsNameTheFarmerOrAll)
{
    // Focus changes need a shown, active window, and the labels are checked after such changes.
    ShowActive(f);
    struct Case {
        const char* codigo;
        const char* nome;
    };
    // The three cases are a known farmer, 0 for all, and an unknown code, which must leave the
    // label empty without raising an error.
    for (const Case& c : {Case{"102", "AGROPECUÁRIA SANTA FÉ LTDA"}, Case{"0", "< Todos >"}, Case{"999", ""}}) {
        f->FocusControl(f->edtPecuaristaInicial, true);
        f->edtPecuaristaInicial->SetText(c.codigo);
        // Moving to the other edit ends the entry, so the label is read once the focus has left
        // the field that was typed in.
        f->FocusControl(f->edtPecuaristaFinal, true);
        EXPECT_EQ(f->lbpecuaristaInicial->Caption(), c.nome) << c.codigo;
        f->edtPecuaristaFinal->SetText(c.codigo);
        // Going back to the first edit ends the entry in the second one and also puts the focus
        // where the next round begins.
        f->FocusControl(f->edtPecuaristaInicial, true);
        EXPECT_EQ(f->lbpecuaristafinal->Caption(), c.nome) << c.codigo;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PropertyReport, F3SearchesTheFarmersWithAllAsTheFirstChoice)
{
    ShowActive(f);
    std::string sql, primeiro;
    // The answer is registered before the key is sent, because the search form is modal and the
    // key handler does not return until that form has closed.
    desk->OnModal([&](ui::Form& d) {
        auto& p = static_cast<TF_PesquisaGlobal5&>(d);
        sql = p.Query->SQL().Text();
        // Read before the two Locate calls, since a successful one moves the record and the first
        // choice could no longer be seen.
        primeiro = p.Query->FieldByName("Nome").AsString();
        EXPECT_FALSE(p.Query->Locate("Entidade", {rtl::Variant(104)})) << "not a farmer";
        ASSERT_TRUE(p.Query->Locate("Entidade", {rtl::Variant(103)}));
        p.B_OK->Click();
    });
    f->edtPecuaristaFinal->SetFocus();
    ui::Word f3 = ui::VK_F3;
    // The key handler is called directly, so the test checks what F3 does in this edit and not how
    // the key event gets there.
    f->edtPecuaristaFinal->OnKeyDown(f->edtPecuaristaFinal, f3, 0);
    EXPECT_EQ(f->edtPecuaristaFinal->Text(), "103");
    EXPECT_EQ(f->lbpecuaristafinal->Caption(), "MARIA APARECIDA SOUZA");
    EXPECT_EQ(primeiro, "< Todos >");
    EXPECT_NE(sql.find("/*PRG# 8439*/"), std::string::npos);
    EXPECT_EQ(f->b_PecuaristaFinal->Hint(), "Pesquisa Pecuaristas");

    // Cancelling the search must leave the code as it was, here the 0 that the form starts with.
    desk->OnModal([](ui::Form& d) { static_cast<TF_PesquisaGlobal5&>(d).B_Cancela->Click(); });
    f->b_PecuaristaInicial->Click();
    EXPECT_EQ(f->edtPecuaristaInicial->Text(), "0");
    EXPECT_TRUE(desk->problems().empty());
}

TEST_F(PropertyReport, AFinalCodeBelowTheInitialOneIsRefusedButZeroMeansNoBound)
{
    ShowActive(f);
    // 103 is above 101 and neither is 0, so this is a real reversed range.
    f->edtPecuaristaInicial->SetText("103");
    f->edtPecuaristaFinal->SetText("101");
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    const auto& mensagem = LAST_MESSAGE(*desk);
    EXPECT_EQ(mensagem.text, "O código do pecuarista inicial não pode ser maior que o final.");
    EXPECT_EQ(mensagem.caption, "Intervalo inválido.");
    EXPECT_EQ(mensagem.type, ui::MsgDlgType::Warning);
    // The refusal has to come before the preview form is created, so a warning followed by a
    // preview would fail here.
    for (const auto& s : desk->shown()) EXPECT_NE(s.kind, ui::ScriptedDesktop::Kind::Modal);

    // From 102 up: previewed.
    desk->clear();
    // As plain numbers 102 to 0 is reversed as well, so the check has to leave out a final code of
    // 0. The four properties from farmer 102 up fit on one page.
    f->edtPecuaristaInicial->SetText("102");
    f->edtPecuaristaFinal->SetText("0");
    // Starts at 0 so that a preview that does not open fails the page check below.
    int paginas = 0;
    desk->OnModal(
        [&](ui::Form& p) {
            paginas = static_cast<TF_Preview&>(p).ppViewer1->PageCount();
            p.Close();
        },
        "F_Preview");
    QTest::mouseClick(f->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(paginas, 1);
    // The earlier warning was cleared before this second attempt, so an empty list means that the
    // accepted range raised no message.
    EXPECT_TRUE(desk->messageTexts().empty());
}

TEST_F(PropertyReport, PreviewOwnsItsFormAndPrintGoesThroughThePrintDialog)
{
    report::RecordingPrinters printers({"Laser", "Jato"});
    ShowActive(f);
    // The choice counts from 0, so index 2 selects the third layout, ppReport3.
    f->rgImprimir->SetItemIndex(2);
    // The owner is noted while the preview is open. Once the click returns, the preview form is
    // gone and its global must be null.
    ui::Component* dono = nullptr;
    desk->OnModal(
        [&](ui::Form& p) {
            dono = p.Owner();
            EXPECT_EQ(static_cast<TF_Preview&>(p).ppViewer1->GetReport(), f->ppReport3);
            p.Close();
        },
        "F_Preview");
    f->B_Visualiza->Click();
    EXPECT_EQ(dono, f);
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_EQ(f->ppReport3->DeviceType, report::Device::Screen);
    // The logo was read once for this layout, and the footer names the user.
    EXPECT_EQ(f->ppReport3->Find<report::Image>("ppImageLogo")->Tag, 1);
    EXPECT_FALSE(f->ppReport3->Find<report::Image>("ppImageLogo")->Picture.isNull());
    // Tag marks a layout whose logo has been loaded. Layout 1 was not previewed, so its mark must
    // still be 0.
    EXPECT_EQ(f->ppReport1->Find<report::Image>("ppImageLogo")->Tag, 0);

    // The answer picks the second printer, so the job shows that the choice in the dialog is used
    // and not just the first printer of the list.
    desk->AnswerPrint(true, "Jato");
    f->B_Imprime->Click();
    ASSERT_EQ(printers.Jobs().size(), 1u);
    EXPECT_EQ(printers.Jobs()[0].Settings.Printer, "Jato");
    EXPECT_EQ(printers.Jobs()[0].Settings.Title, "Propriedades Rurais - Todas as Informações");
    // Preview and print use the same report object, so its device tells which of them ran last:
    // Screen after the preview, Printer now.
    EXPECT_EQ(f->ppReport3->DeviceType, report::Device::Printer);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(desk->problems().empty()) << desk->problems().front();
}

// The texts are looked for in the exported PDF and not in the fields, so a label or value that is
// loaded but not printed fails too.
TEST_F(PropertyReport, EachLayoutRendersItsTitleGroupsAndFields)
{
    const pdftest::TempDir dir("relatorio-propriedades");
    // The three exports below share this one opened query, so each layout has to start again from
    // the first record.
    consulta(0, 0);
    struct Case {
        report::Report* layout;
        std::vector<std::string> textos;
        // Texts that must not be printed. They tell the layouts apart, since the title of layout 1
        // is also the beginning of the title of layout 2 and would be found there as well.
        std::vector<std::string> ausentes;
    };
    const std::vector<Case> cases = {
        {f->ppReport1,
         {"Propriedades Rurais - Dados Gerais",
          "Pecuarista : < Todos >",
          "Pecuarista",
          kJoao,
          kAgro,
          "Inscrição Produto",
          "Nome",
          "Cidade",
          "UF",
          "Distância KM",
          "15.123.456-6",
          "FAZENDA BOA ESPERANÇA",
          "REDENÇÃO",
          "77,00",
          "VELMARIX Software",
          "Usuário:",
          "VORDA",
          "Emissão:",
          "20/05/2024 10:30:00",
          "Página:"},
         {"Roteiro:", "Curral de Apartação:"}},
        {f->ppReport2,
         {"Propriedades Rurais - Dados Gerais e Complementares",
          "Inscrição Produtor:",
          "Cep:",
          "68550-000",
          "Endereço:",
          "ESTRADA DO RIO MARIA KM 32",
          "Nro:",
          "Bairro:",
          "ZONA RURAL",
          "Telefone:",
          "Distância Asfaltada:",
          "45,00",
          "Distância Terra:",
          "32,00",
          "Distância Total:",
          "Roteiro:",
          "SAIR DE REDENÇÃO PELA PA-287",
          "Observação:",
          "BLOQUEADA ATÉ REGULARIZAÇÃO DO CAR.",
          "Alíquota Desconto:",
          "Habilitada U.E.:",
          "NIRF:",
          "1234567-8",
          "INCRA:",
          "Área:",
          "1.250,500",
          "Tipo Estabelecimento:",
          "Criação",
          "Confinamento",
          "Latitude:",
          "-8,0283",
          "Longitude:",
          "Município Próximo:",
          "Acesso a Propriedade:",
          "ESTRADA DE TERRA EM BOM ESTADO",
          "Classificação Produtor:",
          "Cad Ambiental Rural:",
          "PA-1506138-1A2B3C4D5E6F47A8B9C0D1E2F3A4B5C6",
          "N. Título Propriedade:",
          "T-4471"},
         {"Curral de Apartação:"}},
        {f->ppReport3,
         {"Propriedades Rurais - Todas as Informações",
          "Roteiro:",
          "Curral de Apartação:",
          "Embarcadouro:",
          "Conchos p/ Suplementação:",
          "Depósito para Insumos:",
          "Silos:",
          "Máquinas e Equipamentos:",
          "Depósito de Dejetos:",
          "Suinocultura:",
          "Brete de Contentação:",
          "Instalação para Confinamento:",
          "Balança:",
          "Farmácia Veterinária:",
          "Fábrica de Ração:",
          "Escritório:",
          "Coletores de Lixo:",
          "Avicultura:",
          "Cria:",
          "Recria:",
          "Engorda:",
          "Leite:",
          "Criação e Alimentação:",
          "Semi-Intensivo",
          "Pastagem:",
          "BRAQUIÁRIA E MOMBAÇA",
          "Tipos de Aguada:",
          "POÇO ARTESIANO",
          "Tipos de Roçada:",
          "Herbicida",
          "Destino Animais Mortos:",
          "Outros - COMPOSTAGEM",
          "Sim",
          "Não"},
         {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Files are numbered from 1, and layout1.pdf is read again after the loop, so the name
        // must stay the same in both places.
        const std::string path = dir.file("layout" + std::to_string(i + 1) + ".pdf");
        cases[i].layout->ExportToPdf(path);
        const std::string t = pdftest::Text(path);
        for (const std::string& s : cases[i].textos)
            EXPECT_NE(t.find(s), std::string::npos) << "layout " << i + 1 << ": " << s;
        for (const std::string& s : cases[i].ausentes)
            EXPECT_EQ(t.find(s), std::string::npos) << "layout " << i + 1 << ": " << s;
        EXPECT_NE(pdftest::PageText(path, 1).find("Pecuarista : < Todos >"), std::string::npos) << "every layout";
        if (std::getenv("VORDA_KEEP_TEST_FILES")) pdftest::Png(path, 1, 96);
    }
    // The groups follow the farmers' names; each farmer once.
    const std::string t1 = pdftest::Text(dir.file("layout1.pdf"));
    // A missing kAgro gives npos, the largest value, and fails. A missing kJoao would pass here,
    // but the text list of layout 1 has already checked for it.
    EXPECT_LT(t1.find(kAgro), t1.find(kJoao));
    // The second search starts one byte after the first hit, so npos means that the name occurs
    // once.
    EXPECT_EQ(t1.find(kJoao, t1.find(kJoao) + 1), std::string::npos);
}

// A farmer with more properties than a page holds: each page that goes on with them names the
// farmer again (and the columns, in the first layout), and a property's block stays on one page.
TEST_F(PropertyReport, PagesThatContinueAFarmerNameHimAndKeepEachPropertyWhole)
{
    const pdftest::TempDir dir("relatorio-paginas");
    // The 80 rows get ids 200 to 279 and the names SÍTIO 100 to SÍTIO 179. Each third one has a
    // route text of 600 letters and the others 20, so the blocks differ in height and page ends
    // fall at different places within them.
    for (int i = 0; i < 80; ++i)
        conn->exec("INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                   "roteiro, tipo_estabelecimento, criacao_alimentacao, tipos_rocada, destino_animal_morto) "
                   "VALUES (?, 1001, ?, ?, 'C', 'I', 'M', 'C')",
                   {rtl::Variant(200 + i), rtl::Variant("SÍTIO " + std::to_string(100 + i)),
                    rtl::Variant(std::string(i % 3 == 0 ? 600 : 20, 'R'))});
    // With a single farmer in the range, his name is due on each page, whichever properties the
    // page holds.
    consulta(101, 101);
    struct Caso {
        report::Report* layout;
        const char* inicio; // what opens a property
        const char* fim;    // what closes it, or nullptr for a single line
    } casos[] = {{f->ppReport1, "SÍTIO 1", nullptr},
                 {f->ppReport2, "Inscrição Produtor:", "N. Título Propriedade:"},
                 {f->ppReport3, "Inscrição Produtor:", "Destino Animais Mortos:"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout->Name());
        const std::string path = dir.file(c.layout->Name() + ".pdf");
        c.layout->ExportToPdf(path);
        const int pages = pdftest::Pages(path);
        // On a single page nothing is continued and the checks below would prove nothing.
        ASSERT_GE(pages, 2);
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            const std::string t = pdftest::PageText(path, p);
            const size_t primeira = t.find(c.inicio);
            // Has to stop here: with npos as the position, the comparison below would pass for a
            // page that names the farmer but holds no property.
            ASSERT_NE(primeira, std::string::npos);
            EXPECT_LT(t.find(kJoao), primeira) << t;
            // In the first layout a property is one line and cannot be split, so the column titles
            // are checked instead.
            if (!c.fim) {
                EXPECT_LT(t.find("Inscrição Produto"), primeira) << "the column titles";
                continue;
            }
            auto conta = [&](const char* texto) {
                int n = 0;
                for (size_t at = t.find(texto); at != std::string::npos; at = t.find(texto, at + 1)) ++n;
                return n;
            };
            // A split leaves a start without its end on one page and the end on the next. A page
            // with the tail of one property and the head of another would balance, but page 1
            // cannot begin with a tail, so the first split shows as one start too many.
            EXPECT_EQ(conta(c.inicio), conta(c.fim)) << "a property split over two pages";
        }
        if (std::getenv("VORDA_KEEP_TEST_FILES")) pdftest::Png(path, 2, 96);
    }
}

// Coordinates typed as decimal numbers print with the program's decimal separator; other
// texts as typed.
TEST_F(PropertyReport, CoordinatesPrintWithTheProgramsDecimalSeparator)
{
    const pdftest::TempDir dir("relatorio-coordenadas");
    // A sign and a single point between digits make a decimal number, so "+12.5" prints as
    // "+12,5". A second point, as in "1.234.5", or no digit after the point, as in "-9.", makes it
    // ordinary text that stays as typed.
    struct Caso {
        const char* digitado;
        const char* impresso;
    } casos[] = {{"-9.3322", "-9,3322"},       {"-50,3467", "-50,3467"}, {"+12.5", "+12,5"},
                 {"8°01'42\"S", "8°01'42\"S"}, {"1.234.5", "1.234.5"},   {"-9.", "-9."}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        conn->exec("UPDATE vorda_pec.propriedade_rural SET latitude = ?, longitude = ? WHERE id_propriedade_rural = 1",
                   {rtl::Variant(c.digitado), rtl::Variant(c.digitado)});
        // Opened again in each round, because the rows read before the update still hold the
        // previous text.
        consulta(101, 101);
        const std::string path = dir.file("coordenadas.pdf");
        f->ppReport2->ExportToPdf(path);
        const std::string t = pdftest::Text(path);
        for (const std::string rotulo : {"Latitude:", "Longitude:"}) {
            // Finds the first label in the document, so the changed property 1 has to be the first
            // one printed for farmer 101.
            size_t at = t.find(rotulo);
            ASSERT_NE(at, std::string::npos) << rotulo;
            at = t.find_first_not_of(' ', at + rotulo.size());
            // The length is counted in bytes, as substr does, so the degree sign, which takes more
            // than one byte in UTF-8, is compared whole.
            EXPECT_EQ(t.substr(at, std::strlen(c.impresso)), c.impresso) << rotulo;
        }
    }
}

TEST_F(PropertyReport, TheRegistersPrintButtonOpensTheReport)
{
    // The fixture's form must go first, so that the global checked below is the form that the
    // register creates. FreeAndNil also leaves nothing for TearDown to free.
    ui::FreeAndNil(f);
    auto* lista = ui::CreateForm<TF_PropriedadeRural>(&ui::App());
    ShowActive(lista);
    ASSERT_NE(F_RPropriedadeRural, nullptr);
    EXPECT_EQ(F_RPropriedadeRural->Owner(), lista);
    EXPECT_EQ(F_RPropriedadeRural->Caption(), "Relação de Propriedades Rurais");
    lista->B_Print->Click();
    EXPECT_TRUE(F_RPropriedadeRural->Visible());
    // The report opens beside the register, so the click returns at once and needs no prepared
    // modal answer.
    EXPECT_FALSE(F_RPropriedadeRural->Modal());
    // The register owns the report form, so freeing it takes the report along, and the global must
    // not keep pointing at it.
    lista->Free();
    EXPECT_EQ(F_RPropriedadeRural, nullptr);
}

} // namespace
