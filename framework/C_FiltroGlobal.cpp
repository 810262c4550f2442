/*
 * Lets the user compose a WHERE criterion and an ordering for a query and returns the resulting
 * SQL text, leaving the query itself unchanged. Filtro loads the field names and saves the
 * parameters, then shows the dialog or, when hidden, runs the OK step directly. The operator
 * buttons append text fragments to one memo, while the second tab moves fields between an
 * available and a chosen list. The OK step checks the criterion, wraps SQL_MAINTABLE as a subquery
 * and opens a variant that returns no rows; the result is stored when that succeeds. SQL_MAINTABLE
 * and CONDICAO_EXTRA are read but not set here, so they must be filled before Filtro is called.
 */
#include "framework/C_FiltroGlobal.h"

#include "framework/C_DetailGrid5.h"
#include "framework/FilterCriterion.h"
#include "framework/SqlLiterals.h"
#include "framework/SqlMarkers.h"
#include "services/U_Datamodule_Library.h"

#include "db/errors.h"
#include "db/query.h"

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/lists.h"

#include "rtl/errors.h"
#include "rtl/stringlist.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cctype>
#include <functional>

TF_FiltroGlobal* F_FiltroGlobal = nullptr;

namespace {

constexpr const char* kSelecione = "Selecione um campo disponível!";

// The name of an ordering entry without a final " desc".
std::string SemDesc(const std::string& item)
{
    // The comparison ignores case, and the strict size test leaves an entry that is nothing but
    // the suffix untouched. "NOME desc" becomes "NOME"; "NOME" comes back as it is.
    constexpr std::string_view desc = " desc";
    if (item.size() > desc.size() && rtl::SameText(std::string_view(item).substr(item.size() - desc.size()), desc))
        return item.substr(0, item.size() - desc.size());
    return item;
}

} // namespace

TF_FiltroGlobal::TF_FiltroGlobal(ui::Component* owner)
    : TF_Global_Form5(owner), query1_(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_FiltroGlobal");
    SetCaption("Filtro");
    SetBorderStyle(ui::BorderStyle::Dialog);
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(560, 360);
    Query1 = query1_.get();

    B_OK = framework::BotaoBarra(this, ToolBar1, "B_OK", "&OK", "Aplica o filtro", ui::Glyph::Ok);
    B_Cancela = framework::BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "Cancela o filtro", ui::Glyph::Cancel);
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    // Cancelling makes Filtro return the query's current SQL, so the caller receives a usable
    // statement either way.
    B_Cancela->OnClick = [this](ui::Component*) { SetModalResult(ui::mrCancel); };

    PageControl1 = new ui::PageControl(this, this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabSheet1 = new ui::TabSheet(this, PageControl1, "TabSheet1", "Critério de Seleção");
    TabSheet2 = new ui::TabSheet(this, PageControl1, "TabSheet2", "Classificação");

    Label1 = new ui::Label(this, TabSheet1, "Label1", "Campos disponíveis");
    Label1->SetBounds(8, 6, 160, 16);
    ListFieldWhere = new ui::ListBox(this, TabSheet1, "ListFieldWhere");
    // Sorting makes a list index differ from the field's position in the query, so the code below
    // works with the item text.
    ListFieldWhere->SetSorted(true);
    ListFieldWhere->SetBounds(8, 24, 160, 250);
    Label2 = new ui::Label(this, TabSheet1, "Label2", "Critério");
    Label2->SetBounds(176, 6, 200, 16);
    MemoWhere = new ui::Memo(this, TabSheet1, "MemoWhere");
    MemoWhere->SetBounds(176, 24, 370, 120);

    GroupBox1 = new ui::GroupBox(this, TabSheet1, "GroupBox1", "Operadores");
    GroupBox1->SetBounds(176, 150, 370, 92);
    // One row per operator button: the member to fill, its name, text and hint, the line and
    // horizontal place, and the action to run.
    struct Botao {
        ui::SpeedButton** alvo;
        const char* nome;
        const char* texto;
        const char* dica;
        int linha, esquerda, largura;
        std::function<void()> acao;
    };
    const Botao botoes[] = {
        {&B_Igual, "B_Igual", "=", "Igual", 0, 8, 40, [this] { Compara("=", "Valor igual a"); }},
        {&B_Diferente, "B_Diferente", "<>", "Diferente", 0, 52, 40, [this] { Compara("<>", "Diferente de"); }},
        {&B_Menor, "B_Menor", "<", "Menor", 0, 96, 40, [this] { Compara("<", "Menor que"); }},
        {&B_Maior, "B_Maior", ">", "Maior", 0, 140, 40, [this] { Compara(">", "Maior que"); }},
        {&B_MenorIgual, "B_MenorIgual", "<=", "Menor ou Igual", 0, 184, 40,
         [this] { Compara("<=", "Menor ou igual a"); }},
        {&B_MaiorIgual, "B_MaiorIgual", ">=", "Maior ou Igual", 0, 228, 40,
         [this] { Compara(">=", "Maior ou igual a"); }},
        {&B_AbreParenteses, "B_AbreParenteses", "(", "Abre Parênteses", 0, 272, 40, [this] { Acrescenta(" ( "); }},
        {&B_FechaParenteses, "B_FechaParenteses", ")", "Fecha Parênteses", 0, 316, 40, [this] { Acrescenta(" ) "); }},
        {&B_Iniciado, "B_Iniciado", "Iniciado por", "", 1, 8, 84, [this] { Semelhante("Iniciado por", "", "%"); }},
        {&B_Contendo, "B_Contendo", "Contendo", "", 1, 94, 68, [this] { Semelhante("Contendo", "%", "%"); }},
        {&B_Finalizado, "B_Finalizado", "Finalizado por", "", 1, 164, 96,
         [this] { Semelhante("Finalizado por", "%", ""); }},
        {&B_Periodo, "B_Periodo", "Período", "", 1, 262, 60, [this] { Periodo(); }},
        {&B_E, "B_E", "E", "", 1, 324, 18, [this] { Acrescenta(" AND "); }},
        {&B_OU, "B_OU", "OU", "", 1, 342, 24, [this] { Acrescenta(" OR "); }},
    };
    for (const Botao& b : botoes) {
        auto* botao = new ui::SpeedButton(this, GroupBox1, b.nome, b.texto);
        // The buttons with worded captions carry an empty hint, and none is set for them.
        if (*b.dica) botao->SetHint(b.dica);
        botao->SetBounds(b.esquerda, 20 + b.linha * 34, b.largura, 28);
        // The action is copied into the handler because the table is local and gone once the
        // constructor returns.
        auto acao = b.acao;
        botao->OnClick = [acao](ui::Component*) { acao(); };
        *b.alvo = botao;
    }
    SpeedButton1 = new ui::SpeedButton(this, TabSheet1, "SpeedButton1", "&Limpar");
    SpeedButton1->SetBounds(176, 248, 90, 26);
    SpeedButton1->OnClick = [this](ui::Component*) { MemoWhere->Clear(); };
    SpeedButton2 = new ui::SpeedButton(this, TabSheet1, "SpeedButton2", "&Restaurar");
    SpeedButton2->SetBounds(272, 248, 90, 26);
    // Brings back the text that Filtro saved before showing the dialog, not the state before the
    // last click.
    SpeedButton2->OnClick = [this](ui::Component*) { MemoWhere->SetText(StrWhere); };

    Label3 = new ui::Label(this, TabSheet2, "Label3", "Campos disponíveis");
    Label3->SetBounds(8, 6, 200, 16);
    ListFieldOrder = new ui::ListBox(this, TabSheet2, "ListFieldOrder");
    ListFieldOrder->SetSorted(true);
    ListFieldOrder->SetBounds(8, 24, 200, 250);
    ListFieldOrder->OnDblClick = [this](ui::Component* s) { B_adicionaClick(s); };
    Label4 = new ui::Label(this, TabSheet2, "Label4", "Classificar por");
    Label4->SetBounds(340, 6, 200, 16);
    ListFieldOrderSelect = new ui::ListBox(this, TabSheet2, "ListFieldOrderSelect");
    ListFieldOrderSelect->SetBounds(340, 24, 200, 250);
    ListFieldOrderSelect->OnDblClick = [this](ui::Component* s) { B_RemoveClick(s); };
    B_adiciona = new ui::SpeedButton(this, TabSheet2, "B_adiciona", "&Adiciona >>");
    B_adiciona->SetBounds(216, 90, 116, 26);
    B_adiciona->OnClick = [this](ui::Component* s) { B_adicionaClick(s); };
    B_Remove = new ui::SpeedButton(this, TabSheet2, "B_Remove", "<< &Remove");
    B_Remove->SetBounds(216, 124, 116, 26);
    B_Remove->OnClick = [this](ui::Component* s) { B_RemoveClick(s); };
    ckDesc = new ui::CheckBox(this, TabSheet2, "ckDesc", "Decrescente");
    ckDesc->SetBounds(216, 160, 116, 20);
}

TF_FiltroGlobal::~TF_FiltroGlobal()
{
    // Clears the global if it points to this dialog, so it does not dangle; a pointer to another
    // instance is left alone.
    if (F_FiltroGlobal == this) F_FiltroGlobal = nullptr;
}

// Returns an empty string when nothing is selected, which the callers test before building a
// condition.
std::string TF_FiltroGlobal::ColunaSelecionada() const
{
    const int i = ListFieldWhere->ItemIndex();
    return i < 0 ? std::string() : ListFieldWhere->Item(i);
}

// Text goes to the end of the memo, wherever the caret is, so a criterion grows from left to right
// in click order.
void TF_FiltroGlobal::Acrescenta(const std::string& texto) { MemoWhere->SetText(MemoWhere->Text() + texto); }

// The field's type decides how the value is written; a column the query does not know is treated
// as text. A failed conversion is reported here and returns false, and callers then raise EAbort
// without a message of their own.
bool TF_FiltroGlobal::Literal(const std::string& coluna, const std::string& valor, std::string& literal)
{
    const db::Field* f = MTable ? MTable->FindField(coluna) : nullptr;
    try {
        literal = framework::FieldLiteral(f ? f->DataType() : db::FieldType::String, valor);
        return true;
    } catch (const rtl::EConvertError&) {
        ui::MessageDlg("Data Inválida!\n\rEstilo válido : DD/MM/AAAA", ui::MsgDlgType::Error, ui::mbOK);
        return false;
    }
}

void TF_FiltroGlobal::Compara(const char* operador, const char* caixa)
{
    const std::string valor = ui::InputBox(caixa, "", "");
    const std::string coluna = ColunaSelecionada();
    if (coluna.empty()) {
        ui::MessageDlg(kSelecione, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // An empty answer adds nothing to the criterion. The column is checked before this, so a
    // missing selection is reported even then.
    if (valor.empty()) return;
    std::string literal;
    if (!Literal(coluna, valor, literal)) throw rtl::EAbort();
    Acrescenta(" " + framework::QuotedIdentifier(coluna) + " " + operador + " " + literal);
}

void TF_FiltroGlobal::Semelhante(const char* caixa, const char* antes, const char* depois)
{
    const std::string coluna = ColunaSelecionada();
    if (coluna.empty()) throw rtl::Exception("Nenhum campo foi selecionado !");
    const std::string valor = rtl::Trim(ui::InputBox(caixa, "", ""));
    if (valor.empty()) return;
    // The two affixes place the wildcards: for "ana", "Iniciado por" gives ana%, "Contendo" gives
    // %ana% and "Finalizado por" gives %ana. The value is written as a text literal whatever the
    // column's type.
    Acrescenta(" " + framework::QuotedIdentifier(coluna) + " like " +
               framework::QuotedLiteral(std::string(antes) + valor + depois));
}

void TF_FiltroGlobal::Periodo()
{
    const std::string coluna = ColunaSelecionada();
    if (coluna.empty()) {
        ui::MessageDlg(kSelecione, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    const std::string inicial = ui::InputBox("Valor Inicial", "", "");
    const std::string final_ = ui::InputBox("Valor Final", "", "");
    std::string de, ate;
    // Both bounds are converted before anything is appended, so a bad second value leaves the memo
    // unchanged. If the first one fails, the second is not tried and one message appears. BETWEEN
    // includes both bounds.
    if (!Literal(coluna, inicial, de) || !Literal(coluna, final_, ate)) throw rtl::EAbort();
    Acrescenta(" " + framework::QuotedIdentifier(coluna) + " BETWEEN " + de + " AND " + ate);
}

void TF_FiltroGlobal::B_adicionaClick(ui::Component*)
{
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0) return;
    // The direction is fixed when the field is added; changing the check box later does not alter
    // entries already chosen. The text must be read before the Delete below invalidates the index.
    ListFieldOrderSelect->Add(ListFieldOrder->Item(i) + (ckDesc->Checked() ? " desc" : ""));
    ListFieldOrder->Delete(i);
}

void TF_FiltroGlobal::B_RemoveClick(ui::Component*)
{
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0) return;
    // The suffix is dropped so that the available list holds plain field names again, as Filtro
    // fills it.
    ListFieldOrder->Add(SemDesc(ListFieldOrderSelect->Item(i)));
    ListFieldOrderSelect->Delete(i);
}

std::string TF_FiltroGlobal::Ordenacao() const
{
    // CommaText puts quotes around an entry that contains a space, so CODIGO and NOME desc become
    // CODIGO,"NOME desc", with the direction inside the quotes.
    rtl::TStringList itens;
    for (const std::string& item : ListFieldOrderSelect->Items()) itens.Add(item);
    std::string texto = rtl::Trim(itens.CommaText());
    // A quoted name-and-desc entry becomes the quoted name followed by desc.
    for (size_t at; (at = rtl::LowerCase(texto).find(" desc\"")) != std::string::npos;) {
        // Removes the quote after desc and puts it before the space: "NOME desc" turns into "NOME"
        // desc. Erasing first keeps the position valid, and each pass uses up one match, so the
        // loop ends.
        texto.erase(at + 5, 1);
        texto.insert(at, "\"");
    }
    return texto;
}

std::string TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto)
{
    // Kept so that Literal can look up field types while the user works; the query must outlive
    // the dialog's run.
    MTable = &MainTable;
    ParametersValues.clear();
    ParametersCount = int(MainTable.Parameters().Count());
    // The parameters are saved as value, name and type because the test query in B_OKClick
    // contains the same SQL and needs them bound.
    for (int i = 0; i < ParametersCount; ++i) {
        const db::Param& p = MainTable.Parameters()[size_t(i)];
        ParametersValues.push_back({p.Value(), rtl::Variant(p.Name()), rtl::Variant(int64_t(p.DataType()))});
    }

    std::vector<std::string> campos;
    for (int i = 0; i < MainTable.FieldCount(); ++i) campos.push_back(MainTable.Fields(i).FieldName());
    ListFieldWhere->SetItems(campos);
    ListFieldOrder->Clear();
    // The chosen ordering is not cleared, so a reused dialog keeps it. Its fields are left out of
    // the available list, whether stored plain or with " desc", so none is offered twice.
    const std::vector<std::string> ordem = ListFieldOrderSelect->Items();
    for (const std::string& c : campos)
        if (std::find(ordem.begin(), ordem.end(), c) == ordem.end() &&
            std::find(ordem.begin(), ordem.end(), c + " desc") == ordem.end())
            ListFieldOrder->Add(c);

    StrWhere = MemoWhere->Text();
    if (Oculto) {
        // On failure the OK step raises EAbort, so the return is reached just with a freshly built
        // command.
        B_OKClick(B_OK);
        return ResultCommand;
    }
    return ShowModal() == ui::mrOk ? ResultCommand : MainTable.SQL().Text();
}

void TF_FiltroGlobal::B_OKClick(ui::Component*)
{
    const std::string criterioDigitado = rtl::Trim(MemoWhere->Text());
    const std::string extra = rtl::Trim(CONDICAO_EXTRA);
    const std::string erroFiltro = "Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r";

    // Only what the buttons write may reach the statement (the caller's extra condition is its own).
    if (const std::string problema = framework::CriterionProblem(criterioDigitado, ListFieldWhere->Items());
        !problema.empty()) {
        ui::MessageDlg(erroFiltro + problema, ui::MsgDlgType::Error, ui::mbOK);
        throw rtl::EAbort();
    }

    // The parentheses keep an OR from escaping the combination: A = 1 OR B = 2 with the extra C =
    // 3 becomes (A = 1 OR B = 2) AND (C = 3). Without them AND would bind to B = 2 alone.
    std::string criterio;
    if (!criterioDigitado.empty() && !extra.empty()) criterio = "(" + criterioDigitado + ") AND (" + extra + ")";
    else if (!criterioDigitado.empty()) criterio = "(" + criterioDigitado + ")";
    else if (!extra.empty()) criterio = "(" + extra + ")";
    criterio = rtl::Trim(criterio);

    const std::string ordenacao = Ordenacao();
    // As a subquery, the original statement can keep its own WHERE, and the criterion refers to
    // its result columns by name.
    const std::string base = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";
    const std::string ordem =
        ordenacao.empty() ? "" : std::string("/* Clausula ORDER BY */") + " order by " + ordenacao;
    // The test text differs from the result just by the false condition. For (A = 1) it ends in
    // "where (A = 1) and 1 = 0", so the database checks names, types and ordering but returns no
    // rows; with no criterion it is "where 1 = 0" and the result has no WHERE.
    const std::string teste = base + (criterio.empty() ? " where 1 = 0" : " where " + criterio + " and 1 = 0") + ordem;
    const std::string resultado = base + (criterio.empty() ? "" : " where " + criterio) + ordem;

    try {
        Query1->Close();
        Query1->SQL().SetText(teste);
        // Values are matched by name, and names the test query lacks are skipped. The type is set
        // after the value, so the saved type is the last one assigned.
        for (const auto& [valor, nome, tipo] : ParametersValues)
            if (db::Param* p = Query1->Parameters().FindParam(nome.toString())) {
                p->setValue(valor);
                p->setDataType(db::FieldType(tipo.toInt64()));
            }
        Query1->Open();
        Query1->Close();
    } catch (const std::exception& e) {
        // Leaves the test query closed, shows the database's own message where there is one, and
        // aborts, so the command from an earlier run stays in place.
        Query1->Close();
        const auto* dbErro = dynamic_cast<const db::EDatabaseError*>(&e);
        ui::MessageDlg(erroFiltro + (dbErro ? dbErro->message() : std::string(e.what())), ui::MsgDlgType::Error,
                       ui::mbOK);
        throw rtl::EAbort();
    }
    // Reached after the test statement has opened without error, so Filtro never sees mrOk with an
    // untested command.
    ResultCommand = resultado;
    SetModalResult(ui::mrOk);
}
