/*
 * Builds and runs the dialog for one document row, bound to the data source passed to the
 * constructor, while its methods work on that row through MainTable. Showing the form opens the
 * type list and the sub-type list of the current type, and decides whether the row may be changed.
 * A change of type reloads the sub-types and resets the chosen one, with oldTipo as the baseline
 * for spotting the change. Picking a file reads it fully, posts pending edits, writes the bytes
 * with a separate UPDATE and leaves the row in edit state.
 */
#include "property/U_PropriedadeRuralDetalheDocumentos.h"

#include "property/C_PropriedadeRuralDetalhe.h"
#include "property/RegistroAux.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "ui/style.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

TF_PropriedadeRuralDetalheDocumentos* F_PropriedadeRuralDetalheDocumentos = nullptr;

using property_layout::Campo;
using property_layout::Rotulo;
using registro::EstaEditando;
using registro::Linhas;
using registro::ValorAtual;

namespace {

bool MesmoValor(const rtl::Variant& a, const rtl::Variant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

// The combo stores CODIGO in the document's column but shows the list's "Descrição" alias, so the
// list queries must return both names. Code 3 with description ABC appears as 3-ABC.
ui::DBLookupComboBox* Combo(ui::Component* owner, QWidget* parent, ui::DataSource* ds, const char* nome,
                            const char* coluna, ui::DataSource* lista, int x, int y, int largura)
{
    auto* c = new ui::DBLookupComboBox(owner, parent, nome);
    c->SetBounds(x, y, largura, 21);
    c->SetKeyField("CODIGO");
    c->SetListField("Descrição");
    c->SetListSource(lista);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

// The whole file, or a clear error; nothing else happens before it has been read.
std::string LeArquivo(const std::filesystem::path& caminho, std::uintmax_t maximo)
{
    std::error_code erro;
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
    // On failure file_size returns the largest possible value, so the error has to be tested
    // before the size is compared with the limit.
    if (erro) throw rtl::Exception("Não foi possível ler o arquivo \"" + caminho.string() + "\": " + erro.message());
    // The size is checked before reading, so an oversized file is never loaded into memory. With a
    // limit of 1000 bytes, 1000 is accepted and 1001 is refused.
    if (tamanho > maximo)
        throw rtl::Exception("O arquivo \"" + caminho.filename().string() + "\" tem " + std::to_string(tamanho) +
                             " bytes; o documento aceita no máximo " + std::to_string(maximo) + " bytes.");
    std::ifstream in(caminho, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw rtl::Exception("Não foi possível ler o arquivo \"" + caminho.string() + "\".");
    // A file that shrank, grew or was cut short during the read gives a byte count different from
    // the size taken earlier, and is rejected rather than stored incomplete.
    if (bytes.size() != tamanho)
        throw rtl::Exception("O arquivo \"" + caminho.string() + "\" mudou enquanto era lido; escolha-o de novo.");
    return bytes;
}

} // namespace

// The two list queries are owned by this object, and Q_Tipo and Q_SubTipo merely point at them.
// They get their SQL here but are opened in FormShow, because the sub-type query needs the row's
// type as its parameter.
TF_PropriedadeRuralDetalheDocumentos::TF_PropriedadeRuralDetalheDocumentos(ui::Component* owner,
                                                                           ui::DataSource* Documentos)
    : TF_DetailGrid5(owner), tipo_(std::make_unique<db::Query>(kDatabaseName)),
      subTipo_(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_PropriedadeRuralDetalheDocumentos");
    SetCaption("Documentos Propriedade Rural");
    SetClientSize(560, 250);

    Q_Tipo = tipo_.get();
    Linhas(Q_Tipo->SQL(), {"select /*PRG# 3397*/ codigo CODIGO, codigo || '-' || descricao \"Descrição\"",
                           "  from VORDA_PEC.V_TIPO_DOC_PROPRIEDADE_SMGEO", " order by codigo"});
    dtsTipo = new ui::DataSource(this, "dtsTipo", Q_Tipo);
    Q_SubTipo = subTipo_.get();
    Linhas(Q_SubTipo->SQL(),
           {"select /*PRG# 3397*/ codigo CODIGO, codigo || '-' || descricao \"Descrição\"",
            "  from VORDA_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO", " where codigo_tipo = :codigo_tipo", " order by codigo"});
    dtsSubTipo = new ui::DataSource(this, "dtsSubTipo", Q_SubTipo);

    pnlComponentes = new ui::Panel(this, this, "pnlComponentes");
    pnlComponentes->SetBevelOuter(ui::BevelKind::None);
    pnlComponentes->SetAlign(ui::Align::Client);
    QWidget* p = pnlComponentes;
    ui::DataSource* ds = Documentos;

    edtCodigo = Campo(this, p, ds, "edtCodigo", "lblCodigo", "Código", "ID_PROPRIEDADE_RURAL_DOCTOS", 8, 8, 100, false);
    edtCodigo->SetReadOnly(true);
    edtCodigo->SetTabStop(false);
    edtCodigo->SetColor(ui::clBtnFace());
    edtDescricao = Campo(this, p, ds, "edtDescricao", "lblDescricao", "Descrição", "DESCRICAO", 120, 8, 430, true);
    edtNumero = Campo(this, p, ds, "edtNumero", "lblNumero", "Número", "NUMERO", 8, 52, 240, false);
    Rotulo(this, p, "lblDataValidade", "Data Validade", 260, 52);
    edtDataValidade = new ui::DBDateEdit(this, p, "edtDataValidade");
    edtDataValidade->SetBounds(260, 68, 120, 21);
    edtDataValidade->SetDataSource(ds);
    edtDataValidade->SetDataField("DATA_VALIDADE");

    Rotulo(this, p, "lblTipo", "Tipo", 8, 96);
    cmbTipo = Combo(this, p, ds, "cmbTipo", "TIPO", dtsTipo, 8, 112, 266);
    Rotulo(this, p, "lblSubTipo", "SubTipo", 284, 96);
    cmbSubTipo = Combo(this, p, ds, "cmbSubTipo", "SUB_TIPO", dtsSubTipo, 284, 112, 266);

    edtArquivo = Campo(this, p, ds, "edtArquivo", "lblArquivo", "Arquivo", "NOME_ARQUIVO", 8, 140, 510, false);
    edtArquivo->SetReadOnly(true);
    btnArquivo = new ui::SpeedButton(this, p, "btnArquivo");
    btnArquivo->SetGlyph(ui::GlyphIcon(ui::Glyph::Find));
    btnArquivo->SetFlat(true);
    btnArquivo->SetHint("Escolher o arquivo PDF");
    btnArquivo->SetBounds(524, 155, 26, 23);
    opdArquivo = new ui::OpenDialog(this, "opdArquivo");

    // Close-up reacts as soon as a type is picked from the list; exit also catches a value changed
    // without opening it.
    cmbTipo->OnEnter = [this](ui::Component* s) { cmbTipoEnter(s); };
    cmbTipo->OnExit = [this](ui::Component* s) { cmbTipoExit(s); };
    cmbTipo->OnCloseUp = [this](ui::Component* s) { cmbTipoPropertiesCloseUp(s); };
    btnArquivo->OnClick = [this](ui::Component* s) { btnArquivoClick(s); };
    SetActiveControl(edtDescricao);
}

// The query is closed so that it runs again with the new parameter. A null type matches no row in
// SQL, which leaves the sub-type list empty.
void TF_PropriedadeRuralDetalheDocumentos::abreSubTipos(const rtl::Variant& tipo)
{
    Q_SubTipo->Close();
    db::Param& p = Q_SubTipo->ParamByName("codigo_tipo");
    p.setDataType(db::FieldType::Float);
    p.setValue(tipo);
    Q_SubTipo->Open();
}

void TF_PropriedadeRuralDetalheDocumentos::FormShow(ui::Component* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    db::Query& doc = *MainTable;
    const rtl::Variant tipo = ValorAtual(doc, "TIPO");
    // A row without a type gives a baseline of 0.
    oldTipo = tipo.isNull() ? 0.0 : tipo.toDouble();
    Q_Tipo->Close();
    Q_Tipo->Open();
    abreSubTipos(tipo);

    bool habilita = true;
    if (doc.State() == db::DataSetState::Insert) {
        if (!Q_Tipo->IsEmpty()) doc.FieldByName("TIPO").setValue(Q_Tipo->FieldByName("CODIGO").Value());
    } else if (doc.State() == db::DataSetState::Edit) {
        // Sent to the monitoring service: to be looked at only.
        habilita = doc.FieldByName("ID_INTEGRACAO").AsFloat() == 0;
    }
    // The read-only flags are set after this call, so they hold whatever it does to the controls.
    HabilitaControles(*pnlComponentes, habilita);
    cmbTipo->SetEnabled(habilita);
    cmbSubTipo->SetEnabled(habilita);
    // The key and the file's name are never typed.
    edtCodigo->SetReadOnly(true);
    edtArquivo->SetReadOnly(true);
}

// Does nothing while the type equals oldTipo. Otherwise the old sub-type belongs to another type,
// so the first one by code replaces it: going from type 2 to type 5, whose sub-types are 51 and
// 52, stores 51. oldTipo is left alone here and refreshed by the enter and exit handlers.
void TF_PropriedadeRuralDetalheDocumentos::tipoMudou()
{
    db::Query& doc = *MainTable;
    const rtl::Variant tipo = ValorAtual(doc, "TIPO");
    if (MesmoValor(tipo, rtl::Variant(oldTipo))) return;
    abreSubTipos(tipo);
    if (!EstaEditando(doc)) doc.Edit();
    // A type without sub-types stores 0.
    doc.FieldByName("SUB_TIPO")
        .setValue(Q_SubTipo->IsEmpty() ? rtl::Variant(0) : Q_SubTipo->FieldByName("CODIGO").Value());
}

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoEnter(ui::Component*)
{
    const rtl::Variant tipo = ValorAtual(*MainTable, "TIPO");
    oldTipo = tipo.isNull() ? 0.0 : tipo.toDouble();
}

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoPropertiesCloseUp(ui::Component*) { tipoMudou(); }

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoExit(ui::Component* Sender)
{
    // The comparison must come before the baseline is refreshed; in the reverse order the two
    // values would be equal and the change would go unnoticed.
    tipoMudou();
    cmbTipoEnter(Sender);
}

void TF_PropriedadeRuralDetalheDocumentos::btnArquivoClick(ui::Component*)
{
    opdArquivo->Filter = "Arquivos pdf (*.pdf)|*.pdf";
    if (!opdArquivo->Execute()) return;
    const std::string nome = opdArquivo->FileName;
    if (rtl::Trim(nome).empty()) return;
    const std::filesystem::path caminho(nome);
    std::error_code erro;
    // Cancelling, a blank name or a path that is not a regular file ends quietly; the error code
    // overload keeps a bad path from throwing.
    if (!std::filesystem::is_regular_file(caminho, erro)) return;
    // Read before anything is written: a file that cannot be stored leaves the row as it was.
    const std::string bytes = LeArquivo(caminho, TamanhoMaximoArquivo);
    const std::string nomeArquivo = caminho.filename().string();

    db::Query& doc = *MainTable;
    // The UPDATE below finds its row by key, so a newly inserted document must already be in the
    // table.
    if (EstaEditando(doc)) doc.Post(); // stored at once by the documents' after-post step
    doc.Edit();

    db::Query q(kDatabaseName);
    q.SQL().Add(
        "UPDATE VORDA_PEC.PROPRIEDADE_RURAL_DOCUMENTOS SET ARQUIVO = :ARQUIVO , NOME_ARQUIVO = :NOME_ARQUIVO  ");
    q.SQL().Add("  WHERE ID_PROPRIEDADE_RURAL_DOCTOS = :ID_PROPRIEDADE_RURAL_DOCTOS ");
    q.ParamByName("ARQUIVO").setAsBlob(bytes);
    q.ParamByName("NOME_ARQUIVO").setAsString(nomeArquivo);
    q.ParamByName("ID_PROPRIEDADE_RURAL_DOCTOS").setAsFloat(doc.FieldByName("ID_PROPRIEDADE_RURAL_DOCTOS").AsFloat());
    q.ExecSQL();

    // The UPDATE bypasses the dataset, so its copy of the name is set separately. If the UPDATE
    // throws, this name stays unchanged, though the edits posted earlier remain stored.
    doc.FieldByName("NOME_ARQUIVO").setAsString(nomeArquivo);
    doc.Post();
    // Returns the row to edit state so the user can go on typing in the dialog.
    doc.Edit();
}
