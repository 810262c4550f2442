// The property's documents and the monitoring-priority dialog over a real host database (demo
// data, fresh in memory per test) and real widgets offscreen: the lock and delete rules by the
// integration id, the file stored byte for byte, the type and sub-type look-ups, the property
// saved before its first document, the link column, and the priority dialog's panel and answers.
#include "detalhe_fixture.h"

#include "property/U_OrdemCompraDetalhePrioridadeMonitoramento.h"
#include "property/U_PropriedadeRuralDetalheDocumentos.h"

#include "db/errors.h"
#include "rtl/errors.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Buttons act on the current record and dialogs block inside the click. So every test here works
// by nesting: the editor's action positions Docs(), queues the answers a click will need, clicks,
// and checks the dataset from inside. The database is read again after the editor has closed, to
// see what really stayed.
class Documentos : public detalhe_teste::Detalhe {
protected:
    db::Query& Docs() { return *det->Q_Documentos; }
    TF_PropriedadeRuralDetalheDocumentos& Dialogo() { return *det->documentos; }
    // Opens the editor on the property's documents tab and runs acao while it is up.
    void NosDocumentos(int id, const std::function<void()>& acao)
    {
        // An ASSERT that fails inside acao returns from acao alone, so Cancela still runs and the
        // editor is closed. What the documents dialog or the delete button has already stored is
        // not undone by this cancel, and the tests count on that when they query the tables
        // afterwards.
        Edita(id, [&] {
            det->PageControl1->SetActivePage(det->TabSheet3);
            acao();
            det->Cancela();
        });
    }
    // The dialog over a document, running acao while it is up.
    void NoDialogo(ui::SpeedButton* botao, const std::function<void(TF_PropriedadeRuralDetalheDocumentos&)>& acao)
    {
        // Becomes true only if the dialog came up and acao returned. Without it, a button that
        // opens nothing would skip all the checks inside acao and the test would still pass.
        bool terminou = false;
        // Registered before the click, because the click does not return until the dialog has
        // closed.
        desk->OnModal(
            [&](ui::Form&) {
                acao(Dialogo());
                terminou = true;
                // If acao already closed the dialog, for instance through B_Grava, its result is
                // kept. Otherwise the dialog is cancelled here so that the click can return. For a
                // document still being inserted, this is where the question comes for which the
                // tests queue mrNo beforehand.
                if (Dialogo().Visible() && Dialogo().ModalResult() == ui::mrNone)
                    Dialogo().SetModalResult(ui::mrCancel);
            },
            "F_PropriedadeRuralDetalheDocumentos");
        Clica(botao);
        EXPECT_TRUE(terminou);
    }
    // Writes a file of exactly these bytes and returns its full path. Binary mode prevents
    // line-end translation, and the unnamed stream is destroyed at the end of its statement, so
    // the file is flushed and closed before anyone opens it.
    std::string Arquivo(const std::string& nome, const std::string& bytes)
    {
        const std::string caminho = QDir(pasta.path()).filePath(QString::fromStdString(nome)).toStdString();
        std::ofstream(caminho, std::ios::binary) << bytes;
        return caminho;
    }
    // Removed with its files when the fixture is destroyed; each test has its own fixture, so the
    // same file name can be used again.
    QTemporaryDir pasta;
};

// Locking and deleting follow different rules, and -1 is the value that separates them: the
// document is locked like one with id 5, yet its row is really removed like one with NULL or 0.
// Only the positive id keeps the row, marked as deleted.
TEST_F(Documentos, TravaEExclusaoPeloIdDeIntegracao)
{
    struct Caso {
        // Kept as SQL text rather than a number so that NULL can be one of the cases.
        const char* id; // ID_INTEGRACAO of document 3
        bool travado;
        bool removido; // false: only marked EXCLUIDO = 1
    } casos[] = {{"NULL", false, true}, {"0", false, true}, {"-1", true, true}, {"5", true, false}};
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // Runs before the editor opens, so the documents query reads the new id when it loads.
        conn->exec(std::string("UPDATE vorda_pec.propriedade_rural_documentos SET id_integracao = ") + c.id +
                   " WHERE id_propriedade_rural_doctos = 3");
        NosDocumentos(4, [&] {
            ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(3)}));
            NoDialogo(det->btnAlterarDocumentos, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
                EXPECT_EQ(d.edtDescricao->ReadOnly(), c.travado);
                EXPECT_EQ(d.edtNumero->ReadOnly(), c.travado);
                EXPECT_EQ(d.cmbTipo->isEnabled(), !c.travado);
                EXPECT_EQ(d.cmbSubTipo->isEnabled(), !c.travado);
                EXPECT_EQ(d.edtDataValidade->isEnabled(), !c.travado);
                EXPECT_EQ(d.btnArquivo->Enabled(), !c.travado);
                // The code stays read-only in all four cases, whatever the lock says.
                EXPECT_TRUE(d.edtCodigo->ReadOnly());
            });
            // Located again so that the delete acts on document 3 whatever row the dialog left
            // current.
            ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(3)}));
            // Queued first, since the question is asked and answered within the click.
            desk->AnswerMessage(ui::mrYes);
            Clica(det->btnExcluirDocumento);
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
            EXPECT_FALSE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(3)})); // gone from the list
        });
        // Counted after the editor was cancelled, which shows that the delete does not wait for
        // the property to be saved.
        const int64_t linhas =
            Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural_doctos = 3");
        // With -1 the count is 0; with 5 it is 1 and EXCLUIDO must then be 1, although both
        // documents have left the list in the same way.
        EXPECT_EQ(linhas, c.removido ? 0 : 1);
        if (!c.removido)
            EXPECT_EQ(Conta("SELECT excluido FROM vorda_pec.propriedade_rural_documentos WHERE "
                            "id_propriedade_rural_doctos = 3"),
                      1);
        // Puts document 3 back for the next round. After the case with id 5 the marked row is
        // still in the table and has to go before the insert; after the others this finds nothing.
        conn->exec("DELETE FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural_doctos = 3");
        // Property 4 and EXCLUIDO 0 bring the row back into the list. The integration id of 0 does
        // not matter, as the next round's UPDATE replaces it.
        conn->exec("INSERT INTO vorda_pec.propriedade_rural_documentos (id_propriedade_rural_doctos, "
                   "id_propriedade_rural, descricao, tipo, sub_tipo, numero, id_integracao, excluido) VALUES "
                   "(3, 4, 'CERTIDÃO DA MATRÍCULA', 4, 5, '12.003', 0, 0)");
    }
}

TEST_F(Documentos, ExcluirPerguntaAntes)
{
    Abre();
    NosDocumentos(4, [&] {
        const int antes = Docs().RecordCount();
        // With mrNo neither the list nor the table may change, whichever document is current.
        desk->AnswerMessage(ui::mrNo);
        Clica(det->btnExcluirDocumento);
        EXPECT_EQ(Docs().RecordCount(), antes);
    });
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Deseja excluir registro?"});
    // Four rows against three in the list: the fourth is document 6, already marked as deleted.
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural = 4"), 4);
}

TEST_F(Documentos, NumeroLongoApareceDoComeco)
{
    const std::string car = "PA-1506708-0A1B2C3D4E5F46A7B8C9D0E1F2A3B4C5"; // document 5 of the demo
    Abre();
    NosDocumentos(4, [&] {
        ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(5)}));
        NoDialogo(det->btnAlterarDocumentos, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            ASSERT_EQ(d.edtNumero->Text(), car);
            // Focus can move the cursor by itself, so the position is only worth checking on an
            // edit that never received it.
            ASSERT_FALSE(d.edtNumero->hasFocus());
            // If the text fitted, its start would be visible wherever the cursor was. A Qt line
            // edit leaves the cursor at the end after its text is set, which would scroll a number
            // this long to its tail.
            ASSERT_GT(d.edtNumero->fontMetrics().horizontalAdvance(QString::fromStdString(car)), d.edtNumero->width())
                << "the number is longer than the edit";
            // The number is shown from its start, the state's code in sight.
            EXPECT_EQ(d.edtNumero->cursorPosition(), 0);
        });
    });
}

TEST_F(Documentos, ListaSoOsNaoExcluidosComTiposSemSubtipo)
{
    Abre();
    NosDocumentos(4, [&] {
        // Collected by row index, without moving the current record. The vectors are compared in
        // order, so the test also fixes the order of the list: ascending by id.
        std::vector<double> ids;
        const int n = Docs().RecordCount();
        for (int i = 0; i < n; ++i)
            ids.push_back(Docs().RowValue(i, Docs().FieldByName("ID_PROPRIEDADE_RURAL_DOCTOS").Index()).toDouble());
        // 6 is marked as deleted; 4 is of a type without sub-types.
        EXPECT_EQ(ids, (std::vector<double>{3, 4, 5}));
        // Both descriptions come from look-ups and join the code and the text. Document 4 has no
        // sub-type to find, and it must stay in the list all the same.
        ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(5)}));
        EXPECT_EQ(Docs().FieldByName("DESCRICAO_TIPO").AsString(), "1 - CAR - CADASTRO AMBIENTAL RURAL");
        EXPECT_EQ(Docs().FieldByName("DESCRICAO_SUBTIPO").AsString(), "1 - RECIBO DE INSCRIÇÃO");
    });
}

TEST_F(Documentos, ArquivoGuardadoComoEsta)
{
    // The content is built to break anything that treats it as text: a header with a line feed,
    // then every byte value from 0 to 255, then a tail with more zero bytes and bytes that are not
    // valid UTF-8. That makes 9 + 256 + 9 = 274 bytes.
    std::string bytes = "%PDF-1.4\n";
    for (int i = 0; i < 256; ++i) bytes += char(i);
    // The length is given because a plain literal would end at its first zero byte. The visible
    // tail has 8 bytes, so 9 takes in the literal's terminator and the file ends in a zero byte.
    bytes += std::string("\0\0\xff\xfe fim", 9);
    const std::string caminho = Arquivo("laudo técnico.pdf", bytes);
    Abre();
    // Declared out here because the key is needed after the dialog and the editor have closed.
    double id = 0;
    NosDocumentos(4, [&] {
        NoDialogo(det->btnInserirDocumento, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            // The new row has its key, its property and EXCLUIDO = 0 from the moment the dialog
            // opens, before anything is saved.
            id = Docs().FieldByName("ID_PROPRIEDADE_RURAL_DOCTOS").AsFloat();
            EXPECT_DOUBLE_EQ(Docs().FieldByName("ID_PROPRIEDADE_RURAL").AsFloat(), 4);
            EXPECT_DOUBLE_EQ(Docs().FieldByName("EXCLUIDO").AsFloat(), 0);
            Digita(d.edtDescricao, "LAUDO");
            desk->AnswerFile(caminho);
            Clica(d.btnArquivo);
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
            // Stored at once, the row first and then the file, before the dialog's save.
            EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos WHERE "
                            "id_propriedade_rural_doctos = " +
                            std::to_string(int64_t(id))),
                      1);
            // Only the file's name is shown, not the folder it came from.
            EXPECT_EQ(d.edtArquivo->Text(), "laudo técnico.pdf");
            // Storing the file has already posted the row, so the dialog goes on in Edit and
            // B_Grava updates that row instead of inserting a second one.
            EXPECT_EQ(Docs().State(), db::DataSetState::Edit);
            Clica(d.B_Grava);
        });
        ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(id)}));
        EXPECT_EQ(Docs().FieldByName("NOME_ARQUIVO").AsString(), "laudo técnico.pdf");
    });
    // Reads one column straight from the table, past the dataset. The column name has to be joined
    // into the text, as SQL parameters can stand only for values; the id is bound.
    auto valor = [&](const char* coluna) {
        return conn->selectValue(
            std::string("SELECT ") + coluna +
                " FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural_doctos = ?1",
            {rtl::Variant(id)});
    };
    // std::string compares by length, so a value cut at the first zero byte would fail here.
    EXPECT_EQ(valor("arquivo").blob(), bytes);
    EXPECT_EQ(valor("nome_arquivo").toString(), "laudo técnico.pdf");
    EXPECT_EQ(valor("descricao").toString(), "LAUDO");
}

// Three choices that must leave no trace: a file one byte over the limit, a file that does not
// exist, and no choice at all. Only the first one reports an error.
TEST_F(Documentos, ArquivoQueNaoCabeOuNaoExisteNaoGuardaNada)
{
    const std::string grande = Arquivo("grande.pdf", std::string(64, 'x'));
    Abre();
    const int64_t antes = Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos");
    NosDocumentos(4, [&] {
        NoDialogo(det->btnInserirDocumento, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            // One byte less than the 64 of the file, so the limit is tested right at its edge
            // without writing a huge file.
            d.TamanhoMaximoArquivo = 63;
            desk->AnswerFile(grande);
            Clica(d.btnArquivo);
            // ASSERT and not EXPECT, because the next checks read errors[0].
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("grande.pdf"), std::string::npos);
            EXPECT_NE(errors[0].find("63"), std::string::npos);
            // The size is checked before the row is posted. Had the row gone first, as it does for
            // an accepted file, the state would be Edit and an empty document would be left in the
            // table.
            EXPECT_EQ(Docs().State(), db::DataSetState::Insert);
            // A file that is not there, or no choice: nothing happens.
            desk->AnswerFile(QDir(pasta.path()).filePath("nenhum.pdf").toStdString());
            Clica(d.btnArquivo);
            desk->AnswerFile(std::nullopt);
            Clica(d.btnArquivo);
            // Still the one error from the large file, so the two later clicks added none.
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_EQ(Docs().State(), db::DataSetState::Insert);
            // The dialog object belongs to det and outlasts this showing, so the tiny limit is not
            // left on it.
            d.TamanhoMaximoArquivo = 1'000'000'000;
            desk->AnswerMessage(ui::mrNo); // the new document is not saved
        });
    });
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos"), antes);
}

TEST_F(Documentos, DescricaoComCaractereNuloNaoEGravada)
{
    // The length of 6 keeps the zero byte and the "DO" behind it; without it the string would be
    // just "LAU" and would be saved normally.
    const std::string descricao("LAU\0DO", 6);
    Abre();
    const int64_t antes = Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos");
    NosDocumentos(4, [&] {
        NoDialogo(det->btnInserirDocumento, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            Digita(d.edtDescricao, descricao);
            Clica(d.B_Grava);
            // Refused with the layer's message; the dialog stays up with what was typed.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(db::kCaractereNulo), std::string::npos) << errors[0];
            // NoDialogo has to find the dialog still open here: it then cancels it, and the mrNo
            // queued below drops the new row.
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(Docs().FieldByName("DESCRICAO").AsString(), descricao);
            desk->AnswerMessage(ui::mrNo);
        });
    });
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos"), antes);
}

// Goes through three kinds of type: 4 with one sub-type, 1 with two and 5 with none. The sub-type
// list and SUB_TIPO must follow the type both when the list closes and when the combo loses the
// focus.
TEST_F(Documentos, TipoESubtipo)
{
    Abre();
    NosDocumentos(4, [&] {
        ASSERT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(3)}));
        NoDialogo(det->btnAlterarDocumentos, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            EXPECT_EQ(d.cmbTipo->ItemCount(), 5);
            EXPECT_EQ(d.cmbTipo->Text(), "4-MATRÍCULA DO IMÓVEL");
            EXPECT_EQ(d.cmbSubTipo->ItemCount(), 1);
            // The combo needs the focus now so that moving to edtDescricao later counts as leaving
            // it.
            d.cmbTipo->SetFocus();
            // The list closed on another type: its first sub-type.
            d.cmbTipo->SelectItem(0);
            // The handler is called by hand because the item is chosen from code, with no
            // drop-down list to close.
            d.cmbTipoPropertiesCloseUp(d.cmbTipo);
            EXPECT_DOUBLE_EQ(Docs().FieldByName("TIPO").AsFloat(), 1);
            EXPECT_DOUBLE_EQ(Docs().FieldByName("SUB_TIPO").AsFloat(), 1);
            EXPECT_EQ(d.cmbSubTipo->ItemCount(), 2);
            // A type without sub-types: 0, stored and still listed.
            d.cmbTipo->SelectItem(4);
            // SelectItem counts from 0, so item 4 is type 5. No close-up is raised this time: the
            // change of focus alone must refresh the sub-types.
            d.edtDescricao->SetFocus(); // leaving the combo
            EXPECT_DOUBLE_EQ(Docs().FieldByName("SUB_TIPO").AsFloat(), 0);
            EXPECT_EQ(d.cmbSubTipo->ItemCount(), 0);
            EXPECT_DOUBLE_EQ(d.oldTipo, 5);
            Clica(d.B_Grava);
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
        // A stored sub-type of 0 matches no row of the look-up, yet the document must not drop out
        // of the list.
        EXPECT_TRUE(Docs().Locate("ID_PROPRIEDADE_RURAL_DOCTOS", {rtl::Variant(3)}));
    });
    EXPECT_EQ(Conta("SELECT tipo FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural_doctos = 3"),
              5);
    EXPECT_EQ(
        Conta("SELECT sub_tipo FROM vorda_pec.propriedade_rural_documentos WHERE id_propriedade_rural_doctos = 3"), 0);
}

TEST_F(Documentos, NovoDocumentoComecaNoMenorTipo)
{
    // Done before the editor opens so that the look-ups load without type 1. The lowest type left
    // is 2, and a new document must start there and not at a fixed 1.
    conn->exec("DELETE FROM vorda_pec.tipo_doc_propriedade_smgeo WHERE codigo = 1");
    Abre();
    NosDocumentos(4, [&] {
        NoDialogo(det->btnInserirDocumento, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            EXPECT_DOUBLE_EQ(Docs().FieldByName("TIPO").AsFloat(), 2);
            // The sub-types are those of the default type 1 until the type is changed.
            EXPECT_EQ(d.cmbSubTipo->ItemCount(), 2);
            EXPECT_TRUE(d.cmbTipo->isEnabled());
            EXPECT_FALSE(d.edtDescricao->ReadOnly());
            desk->AnswerMessage(ui::mrNo);
        });
    });
}

// A document needs the id of a stored property, so inserting one first saves the property. The
// test meets the ways this can end in turn: a failed check, a missing distance, and success.
TEST_F(Documentos, PropriedadeNovaGravadaAntesDoDocumento)
{
    Abre();
    // Id 0 opens the editor on a new property. Edita is used directly because the test has to move
    // between tabs instead of starting on the documents one.
    Edita(0, [&] {
        // A check that fails: the dialog does not open.
        Digita(det->DBEdit3, "FAZENDA DOS DOCUMENTOS");
        Digita(det->DBEdit10, "1,5");
        det->PageControl1->SetActivePage(det->TabSheet3);
        Clica(det->btnInserirDocumento);
        EXPECT_FALSE(Mensagens().empty()); // the district is missing
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);

        det->PageControl1->SetActivePage(det->TabSheet1);
        Digita(det->DBEdit2, "ISENTO");
        Digita(det->DBEdit6, "68552-210");
        Digita(det->DBEdit8, "CENTRO");
        det->FocusControl(det->DBEdit3, true);
        // Checks passed, but no distance: refused as a save is, nothing stored, no dialog.
        desk->clear();
        det->PageControl1->SetActivePage(det->TabSheet3);
        Clica(det->btnInserirDocumento);
        // The exact list holds only because the desk was cleared just before; the messages of the
        // first refusal would otherwise still be in it.
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"É necessário informar a distância da propriedade rural"});
        EXPECT_EQ(Registro().State(), db::DataSetState::Insert);
        EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = 'FAZENDA DOS DOCUMENTOS'"),
                  0);

        // A distance typed (not yet posted): it is posted, the property saved, the dialog opens.
        det->PageControl1->SetActivePage(det->TabSheet4);
        // The distance row is filled and left unposted on purpose, as a user would leave it when
        // going straight to the documents tab.
        Clica(det->SpeedButton5);
        Distancias().FieldByName("CODIGO_EMPRESA").setAsFloat(1);
        Distancias().FieldByName("DISTANCIA_ASFALTO").setAsFloat(10);
        Distancias().FieldByName("DISTANCIA_TERRA").setAsFloat(2);
        det->PageControl1->SetActivePage(det->TabSheet3);
        NoDialogo(det->btnInserirDocumento, [&](TF_PropriedadeRuralDetalheDocumentos& d) {
            // Counted while the dialog is up, so the property is already in the table before the
            // document has even a description.
            EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural WHERE descricao = "
                            "'FAZENDA DOS DOCUMENTOS'"),
                      1);
            Digita(d.edtDescricao, "CONTRATO");
            Clica(d.B_Grava);
        });
        EXPECT_EQ(Docs().RecordCount(), 1);
        desk->AnswerMessage(ui::mrNo);
    });
    // The join makes this more than a count of documents: a row left with another property id,
    // such as 0, would find no partner and give 0.
    EXPECT_EQ(Conta("SELECT count(*) FROM vorda_pec.propriedade_rural_documentos d JOIN vorda_pec.propriedade_rural p "
                    "ON p.id_propriedade_rural = d.id_propriedade_rural WHERE d.descricao = 'CONTRATO'"),
              1);
}

TEST_F(Documentos, LinkSoAbreEnderecoDaWeb)
{
    // Document 3 is the first row of the list, so its link is the one clicked at row 0. It gets an
    // address that names a local file instead of a web page.
    conn->exec("UPDATE vorda_pec.propriedade_rural_documentos SET url_retorno_niceplanet = 'file:///etc/passwd' "
               "WHERE id_propriedade_rural_doctos = 3");
    Abre();
    NosDocumentos(4, [&] {
        ui::CxGrid* g = det->grdDocumentos;
        ui::GridColumn* link = g->FindColumn("URL_RETORNO_NICEPLANET");
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->IsLink());
        ClicaCelula(*g, *link, 0); // file:///etc/passwd
        // The refused link opens nothing and is reported as one error, not ignored in silence.
        EXPECT_TRUE(desk->opened().empty());
        EXPECT_EQ(errors.size(), 1u);
        // Row 2 is document 5, whose web address is passed on unchanged. The list still holds only
        // this one, which confirms that the first click added nothing.
        ClicaCelula(*g, *link, 2);
        EXPECT_EQ(desk->opened(), std::vector<std::string>{"http://127.0.0.1:8089/arquivos/7002.pdf"});
    });
}

// ---------------------------------------------------------------- monitoring priority

class Prioridade : public detalhe_teste::Detalhe {
protected:
    TF_OrdemCompraDetalhePrioridadeMonitoramento& Dialogo() { return *det->prioridade; }
    // Shows the dialog and returns its modal result. Unlike NoDialogo, it does not close the
    // dialog afterwards: acao must do that itself, or ShowModal would not return.
    int Mostra(const std::function<void(TF_OrdemCompraDetalhePrioridadeMonitoramento&)>& acao)
    {
        desk->OnModal([&](ui::Form&) { acao(Dialogo()); });
        return Dialogo().ShowModal();
    }
};

// The panel for choosing a property appears only when there is a choice to make: no id or one id
// under key 26 hides it, two show it.
TEST_F(Prioridade, PainelDasPropriedadesPelaChave26)
{
    Abre();
    EXPECT_EQ(Dialogo().Caption(), "Prioridade Solicitação Monitoramento");
    // Two ids under key 27 stay there throughout. If the dialog ignored the key, the empty case
    // would already count two properties and show the panel.
    conn->exec("INSERT INTO vorda.clausula_in (chave, numero) VALUES (27, 1), (27, 2)"); // another key
    struct Caso {
        std::vector<int> ids;
        bool visivel;
    } casos[] = {{{}, false}, {{5}, false}, {{5, 2}, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ids.size());
        // Clears the ids of the previous round; otherwise {5, 2} would come on top of the 5
        // already there and make three rows.
        conn->exec("DELETE FROM vorda.clausula_in WHERE chave = 26");
        for (int id : c.ids)
            conn->exec("INSERT INTO vorda.clausula_in (chave, numero) VALUES (26, ?1)", {rtl::Variant(id)});
        Mostra([&](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) {
            EXPECT_EQ(d.pnlPropriedade->Visible(), c.visivel);
            if (c.visivel) {
                EXPECT_EQ(d.cmbPropriedade->ItemCount(), 2);
                // Compared with the query's current row and not with 5 or 2, so the test does not
                // depend on how the properties are sorted.
                EXPECT_EQ(d.cmbPropriedade->KeyValue().toDouble(),
                          d.Q_Propriedade->FieldByName("ID_PROPRIEDADE_RURAL").AsFloat()); // the first row
            }
            d.B_Sair->Click();
        });
    }
}

TEST_F(Prioridade, ConfirmaCancelaOuEsc)
{
    Abre();
    // Shown and hidden once so that the buttons have their final places before their positions are
    // compared.
    Dialogo().Show();
    Dialogo().Hide();
    EXPECT_LT(Dialogo().btnSolicitar->Left(), Dialogo().B_Sair->Left());
    EXPECT_EQ(Dialogo().B_Sair->Caption(), "&Cancelar");
    EXPECT_EQ(Dialogo().rdgPrioridade->Items(), (std::vector<std::string>{"Normal", "Urgente"}));

    // A first showing starts at Normal with an empty note. The answers set here are read after the
    // dialog has closed, so closing must not clear them.
    Mostra([](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) {
        EXPECT_EQ(d.rdgPrioridade->ItemIndex(), 0);
        EXPECT_TRUE(d.edtObservacao->Text().empty());
        d.rdgPrioridade->SetItemIndex(1);
        d.edtObservacao->SetText("VERIFICAR ÁREA NORTE");
        QTest::mouseClick(d.btnSolicitar, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialogo().vConfirmaSolicitacao);
    EXPECT_EQ(Dialogo().rdgPrioridade->ItemIndex(), 1);
    EXPECT_EQ(Dialogo().edtObservacao->Text(), "VERIFICAR ÁREA NORTE");

    // Every way of leaving without confirming must give the same result. The first round matters
    // most, as it follows the confirmed showing and so has a true flag and a note to clear.
    struct Saida {
        const char* nome;
        std::function<void(TF_OrdemCompraDetalhePrioridadeMonitoramento&)> sai;
    } saidas[] = {
        {"Cancelar",
         [](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) { QTest::mouseClick(d.B_Sair, Qt::LeftButton); }},
        {"Esc",
         [](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) { QTest::keyClick(d.edtObservacao, Qt::Key_Escape); }},
        {"close box", [](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) { d.close(); }},
    };
    for (const Saida& s : saidas) {
        SCOPED_TRACE(s.nome);
        Mostra([&](TF_OrdemCompraDetalhePrioridadeMonitoramento& d) {
            EXPECT_TRUE(d.edtObservacao->Text().empty()); // cleared at every show
            EXPECT_FALSE(d.vConfirmaSolicitacao);
            // Esc is sent to the note field and not to the form, so the field must let the key
            // through for the dialog to close.
            d.edtObservacao->SetFocus();
            s.sai(d);
        });
        EXPECT_FALSE(Dialogo().vConfirmaSolicitacao);
        EXPECT_FALSE(Dialogo().Visible());
    }
    EXPECT_TRUE(desk->problems().empty());
}

} // namespace
