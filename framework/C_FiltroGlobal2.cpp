/*
 * Shows a modal grid of filter rows and rewrites a list query's WHERE clause from them. Filtro
 * drives it: it fills the column box from the query, remembers the query's parameters and shows
 * the dialog, then CriteriaLines turns the rows into SQL lines. QryTeste opens the new text with a
 * condition that returns no rows, and only when that succeeds is the list's query closed, given
 * the new text and reopened. Marker lines in the SQL text show where the filter and the ordering
 * begin, so a later filter replaces the earlier one.
 */
#include "framework/C_FiltroGlobal2.h"

#include "framework/C_DetailGrid5.h"
#include "framework/SqlLiterals.h"
#include "framework/SqlMarkers.h"
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "db/updatesql.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/dbcontrols.h"
#include "ui/desktop.h"
#include "ui/lists.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include <QEvent>

TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;

namespace {

struct Operador {
    const char* nome;
    const char* sql;
};

// The operator words as the person picks them, and what each becomes in SQL.
constexpr Operador kOperadores[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// The match is exact, so the name has to arrive trimmed and in upper case; null means unknown, and
// CriteriaLines raises on it.
const Operador* AchaOperador(const std::string& nome)
{
    for (const Operador& o : kOperadores)
        if (nome == o.nome) return &o;
    return nullptr;
}

// The text after the SQL operator: literals only, by the class of the column's field.
std::string TextoDoValor(const std::string& operador, db::FieldType tipo, const std::string& x, const std::string& y)
{
    // The three LIKE words differ only in where the wildcard goes: for the value AB the patterns
    // are AB%, %AB and %AB%.
    if (operador == "INICIADO") return framework::FieldLiteral(tipo, x + "%");
    if (operador == "FINALIZADO") return framework::FieldLiteral(tipo, "%" + x);
    if (operador == "CONTENDO") return framework::FieldLiteral(tipo, "%" + x + "%");
    if (operador == "ENTRE") return framework::FieldLiteral(tipo, x) + " AND " + framework::FieldLiteral(tipo, y);
    // IS NULL is complete by itself, so both values are ignored.
    if (operador == "NULO") return "";
    if (operador == "DENTRO") {
        std::string itens;
        size_t inicio = 0;
        while (true) {
            // Splits at the commas and trims each piece: "1, 2,3" gives the items 1, 2 and 3.
            // After the last comma find returns npos, and npos - inicio is then a length past the
            // end, which substr cuts to the rest of the text. An empty value still gives one
            // literal, made from the empty text.
            const size_t virgula = x.find(',', inicio);
            if (!itens.empty()) itens += ",";
            itens += framework::FieldLiteral(tipo, rtl::Trim(x.substr(inicio, virgula - inicio)));
            if (virgula == std::string::npos) break;
            inicio = virgula + 1;
        }
        return "(" + itens + ")";
    }
    // The plain comparisons, from IGUAL to MENOR IGUAL, take the first value as it stands.
    return framework::FieldLiteral(tipo, x);
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::Component* owner)
    : TF_Global_Form5(owner), criterio_(std::make_unique<db::Query>(kDatabaseName)),
      updCriterio_(std::make_unique<db::UpdateSQL>()), teste_(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_FiltroGlobal2");
    SetCaption("Filtro");
    SetBorderStyle(ui::BorderStyle::Single);
    SetPosition(ui::Position::ScreenCenter);
    SetClientSize(640, 330);

    // The public pointers only borrow; the unique_ptr members own the objects, so nobody else may
    // delete them.
    Q_Criterio = criterio_.get();
    Upd_Criterio = updCriterio_.get();
    QryTeste = teste_.get();
    // WHERE 1 = 0 makes this return no rows, just the five columns the controls bind to. The rpad
    // lengths shape those columns; the longest operator word, MAIOR IGUAL, has 11 characters and
    // fits the 15.
    Q_Criterio->SQL().Add("select  rpad(' ',2) conector, ");
    Q_Criterio->SQL().Add("           rpad(' ',30) campo,");
    Q_Criterio->SQL().Add("           rpad(' ',15) operador,");
    Q_Criterio->SQL().Add("           rpad(' ',40) valor1,");
    Q_Criterio->SQL().Add("           rpad(' ',40) valor2");
    Q_Criterio->SQL().Add("    from dual");
    Q_Criterio->SQL().Add("where 1 = 0");
    // Inserted, edited and deleted rows stay in the cached updates. The three statements below
    // hold nothing but an SQL comment, so they name no table to write to.
    Q_Criterio->setCachedUpdates(true);
    Q_Criterio->setUpdateObject(Upd_Criterio);
    Upd_Criterio->ModifySQL().Add("/* inserido para permitir alterar */");
    Upd_Criterio->InsertSQL().Add("/* inserido para permitir inserir */");
    Upd_Criterio->DeleteSQL().Add("/* inserido para permitir excluir */");
    Q_Criterio->AfterInsert = [this](db::Query& q) { Q_CriterioAfterInsert(q); };
    DS_Criterio = new ui::DataSource(this, "DS_Criterio", Q_Criterio);

    B_OK = framework::BotaoBarra(this, ToolBar1, "B_OK", "&OK", "Aplica o filtro", ui::Glyph::Ok);
    B_Cancela = framework::BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "Cancela o filtro", ui::Glyph::Cancel);
    // Both buttons only end the modal loop; Filtro does the work after ShowModal returns.
    B_OK->OnClick = [this](ui::Component*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](ui::Component*) { SetModalResult(ui::mrCancel); };

    Label1 = new ui::Label(this, this, "Label1", "Critério de Seleção");
    Label1->SetBounds(12, 48, 200, 16);
    Label1->SetFontBold(true);
    DBNavigator1 = new ui::DBNavigator(this, this, "DBNavigator1");
    DBNavigator1->SetVisibleButtons(ui::DBNavigator::nbInsert | ui::DBNavigator::nbDelete);
    DBNavigator1->SetDataSource(DS_Criterio);
    DBNavigator1->ConfirmDelete = false;
    DBNavigator1->SetBounds(570, 44, 48, 24);
    Label2 = new ui::Label(this, this, "Label2", "Campo");
    Label2->SetBounds(66, 74, 100, 16);
    Label3 = new ui::Label(this, this, "Label3", "Operador");
    Label3->SetBounds(252, 74, 100, 16);
    Label4 = new ui::Label(this, this, "Label4", "Valor");
    Label4->SetBounds(374, 74, 100, 16);

    DBCtrlGrid1 = new ui::DBCtrlGrid(this, this, "DBCtrlGrid1");
    DBCtrlGrid1->SetRowCount(8);
    DBCtrlGrid1->SetPanelHeight(28);
    // The height is the row count times the panel height, 8 * 28 = 224, so the three calls change
    // together. Starting at 92, the grid ends at 316, inside the client height of 330.
    DBCtrlGrid1->SetBounds(8, 92, 624, 8 * 28);
    DBCtrlGrid1->SetDataSource(DS_Criterio);
    QWidget* linha = DBCtrlGrid1->Panel();

    // The boxes sit on the grid's row panel, so left counts from that panel. Neighbours are 4
    // apart: the first ends at 4 + 54 = 58 and the next starts at 62, while the last edit ends at
    // 498 + 122 = 620 of the 624 available.
    auto lista = [&](const char* nome, const char* campo, int left, int width) {
        auto* c = new ui::DBComboBox(this, linha, nome);
        c->SetStyle(ui::ComboStyle::DropDownList);
        c->SetDataSource(DS_Criterio);
        c->SetDataField(campo);
        c->SetBounds(left, 2, width, 24);
        return c;
    };
    DBComboBox3 = lista("DBComboBox3", "CONECTOR", 4, 54);
    DBComboBox3->SetItems({"E", "OU"});
    DBComboBox1 = lista("DBComboBox1", "CAMPO", 62, 182);
    DBComboBox2 = lista("DBComboBox2", "OPERADOR", 248, 120);
    // Filled from kOperadores, so each word offered is one that AchaOperador finds.
    std::vector<std::string> operadores;
    for (const Operador& o : kOperadores) operadores.push_back(o.nome);
    DBComboBox2->SetItems(operadores);
    DBComboBox2->OnChange = [this](ui::Component* s) { DBComboBox2Change(s); };

    auto valor = [&](const char* nome, const char* campo, int left) {
        auto* e = new ui::DBEdit(this, linha, nome);
        e->SetDataSource(DS_Criterio);
        e->SetDataField(campo);
        e->SetBounds(left, 2, 122, 24);
        return e;
    };
    DBEdit1 = valor("DBEdit1", "VALOR1", 372);
    DBEdit2 = valor("DBEdit2", "VALOR2", 498);
    DBEdit1->OnClick = [this](ui::Component* s) { DBEdit1Click(s); };
    DBEdit2->OnClick = [this](ui::Component* s) { DBEdit2Click(s); };
    DBEdit2->OnDblClick = [this](ui::Component* s) { DBEdit2Click(s); };
    // Focus can arrive by keyboard, without a mouse press, and the read-only state has to be
    // settled then too.
    DBEdit2->OnEnter = [this](ui::Component* s) { DBEdit2Click(s); };
    // A press of the mouse is the click that decides whether the box takes text.
    for (ui::DBEdit* e : {DBEdit1, DBEdit2}) e->installEventFilter(this);
}

TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    // Another instance may have taken over the global pointer, so it is cleared only when it still
    // points here.
    if (F_FiltroGlobal2 == this) F_FiltroGlobal2 = nullptr;
}

bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == DBEdit1 || watched == DBEdit2)) {
        ui::Component* edit = watched == DBEdit1 ? static_cast<ui::Component*>(DBEdit1) : DBEdit2;
        // An event filter sees the press before the box does. The base class still gets the event
        // afterwards and decides whether it goes on to the box.
        ui::Dispatch(edit, [&] { watched == DBEdit1 ? DBEdit1Click(edit) : DBEdit2Click(edit); });
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Query& q)
{
    // A new row starts complete enough to be valid SQL apart from its value. The connector is set
    // on the first row as well, where CriteriaLines ignores it.
    q.FieldByName("CONECTOR").setAsString("E");
    q.FieldByName("OPERADOR").setAsString("IGUAL");
    if (rtl::Trim(q.FieldByName("CAMPO").AsString()).empty()) q.FieldByName("CAMPO").setAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(ui::Component*)
{
    const std::string operador = DBComboBox2->Text();
    if (!DS_Criterio->Edit()) return;
    // Drops values the new operator does not use, so that none lingers in a box that no longer
    // takes text: NULO clears both, ENTRE keeps both, and the other operators clear only the
    // second.
    if (operador == "NULO") Q_Criterio->FieldByName("VALOR1").Clear();
    if (operador != "ENTRE") Q_Criterio->FieldByName("VALOR2").Clear();
}

void TF_FiltroGlobal2::DBEdit1Click(ui::Component*)
{
    // Decided again at each click, because the operator can differ from row to row.
    const bool nulo = DBComboBox2->Text() == "NULO";
    DBEdit1->SetReadOnly(nulo);
    DBEdit1->SetCursor(nulo ? ui::Cursor::No : ui::Cursor::IBeam);
}

void TF_FiltroGlobal2::DBEdit2Click(ui::Component*)
{
    // ENTRE is the one operator that reads a second value.
    const bool entre = DBComboBox2->Text() == "ENTRE";
    DBEdit2->SetReadOnly(!entre);
    DBEdit2->SetCursor(entre ? ui::Cursor::IBeam : ui::Cursor::No);
}

void TF_FiltroGlobal2::applyParameters(db::Query& q) const
{
    // Matches parameters by position and stops at the shorter list. The types are indexed under
    // the count of the values, so both vectors must be filled together, as Filtro does. The type
    // is set first, so a null parameter has one as well.
    for (size_t i = 0; i < ParametersValues.size() && i < q.Parameters().Count(); ++i) {
        db::Param& p = q.Parameters()[i];
        p.setDataType(parameterTypes_[i]);
        if (ParametersValues[i].isNull()) p.Clear();
        else p.setValue(ParametersValues[i]);
    }
}

// Returns nothing for an empty grid; otherwise the marker, "WHERE " and then one line per row.
// Filtro relies on the first row being at index 2. Rows are joined flat, so SQL precedence
// applies: A, OU B, E C means A OR (B AND C).
std::vector<std::string> TF_FiltroGlobal2::CriteriaLines(const db::Query& MTable)
{
    std::vector<std::string> lines;
    Q_Criterio->First();
    bool primeira = true;
    while (!Q_Criterio->Eof()) {
        const std::string campo = rtl::Trim(Q_Criterio->FieldByName("CAMPO").AsString());
        const std::string operador = rtl::Trim(Q_Criterio->FieldByName("OPERADOR").AsString());
        const Operador* op = AchaOperador(operador);
        // This is not the exception Filtro catches, so it leaves Filtro too, with the list's query
        // still unchanged.
        if (!op) throw rtl::Exception("Operador desconhecido no filtro: \"" + operador + "\"");
        std::string conector;
        if (primeira) {
            lines.push_back(framework::kWhereMarker);
            lines.push_back("WHERE ");
        } else {
            // Whatever is not OU counts as AND, a blank connector included.
            conector = rtl::Trim(Q_Criterio->FieldByName("CONECTOR").AsString()) == "OU" ? "OR" : "AND";
        }
        const db::Field* f = MTable.FindField(campo);
        // A column the list does not have is treated as text; its name still goes into the SQL,
        // and the test query gives the verdict.
        const db::FieldType tipo = f ? f->DataType() : db::FieldType::String;
        const std::string x = rtl::Trim(Q_Criterio->FieldByName("VALOR1").AsString());
        const std::string y = rtl::Trim(Q_Criterio->FieldByName("VALOR2").AsString());
        lines.push_back(conector + "  " + framework::QuotedIdentifier(campo) + " " + op->sql + " " +
                        TextoDoValor(operador, tipo, x, y));
        primeira = false;
        Q_Criterio->Next();
    }
    return lines;
}

void TF_FiltroGlobal2::Filtro(db::Query& MTable)
{
    std::vector<std::string> campos;
    for (int i = 0; i < MTable.FieldCount(); ++i) campos.push_back(MTable.Fields(i).FieldName());
    DBComboBox1->SetItems(campos);
    CampoDefault = campos.empty() ? std::string() : campos.front();
    // Both vectors are refilled on each call, before the dialog opens, and serve twice: for the
    // test query and for the list's query once its text is replaced.
    ParametersValues.clear();
    parameterTypes_.clear();
    for (size_t i = 0; i < MTable.Parameters().Count(); ++i) {
        ParametersValues.push_back(MTable.Parameters()[i].Value());
        parameterTypes_.push_back(MTable.Parameters()[i].DataType());
    }

    // The cutting and adding is done on a copy, so a cancelled or rejected filter leaves the list
    // as it was.
    rtl::TStringList trabalho = MTable.SQL().List();
    Q_Criterio->First();
    // Reset before the first way out, so cancelling or an exception reads as not applied.
    OK = false;
    if (ShowModal() != ui::mrOk) return;
    ui::HourGlass wait;
    // Posts the row still being typed, so that its last values are part of the criteria.
    if (Q_Criterio->State() != db::DataSetState::Browse) Q_Criterio->Post();

    rtl::TStringList cauda;
    const int w = framework::LastMarkerLine(trabalho, framework::kWhereMarker);
    const int o = framework::LastMarkerLine(trabalho, framework::kOrderByMarker);
    if (o > 0)
        while (int(trabalho.Count()) > o) {
            // Lines are taken from the end and put in front, which keeps their order.
            cauda.Insert(0, trabalho[trabalho.Count() - 1]);
            trabalho.Delete(trabalho.Count() - 1);
        }
    if (w > 0)
        while (int(trabalho.Count()) > w) trabalho.Delete(trabalho.Count() - 1);

    std::vector<std::string> criterios;
    try {
        criterios = CriteriaLines(MTable);
    } catch (const rtl::EConvertError&) {
        // An unreadable date is caught before any SQL is sent; the abort leaves OK false.
        ui::MessageDlg("Data Inválida!\n\rFormato válido : DD/MM/AAAA", ui::MsgDlgType::Error, ui::mbOK);
        ParametersValues.clear();
        throw rtl::EAbort();
    }
    QryTeste->Close();
    QryTeste->SQL().Assign(trabalho);
    if (criterios.empty()) {
        // This condition goes into the test only: with no criteria the list runs without a filter
        // block.
        QryTeste->SQL().Add("WHERE 1 = 0");
    } else {
        // The rows' lines (after the marker and "WHERE ") in parentheses: after an OR row a bare
        // "AND 1 = 0" would bind to that row alone, and the check would read the rows it means
        // to leave unread.
        for (size_t i = 0; i < criterios.size(); ++i) QryTeste->SQL().Add(i == 2 ? "(" + criterios[i] : criterios[i]);
        QryTeste->SQL().Add(") AND 1 = 0");
    }
    // The list gets the lines without the test's parentheses and without 1 = 0.
    for (const std::string& l : criterios) trabalho.Add(l);
    applyParameters(*QryTeste);
    try {
        QryTeste->Open();
    } catch (const std::exception&) {
        // The database's verdict is all that matters here: the criteria are valid when it opens.
    }
    // Has to be read before Close, which makes the query inactive whatever the verdict was.
    const bool valido = QryTeste->Active();
    QryTeste->Close();

    if (valido) {
        // The ordering goes back behind the new filter, its marker line included, so the next call
        // can find it again.
        for (size_t i = 0; i < cauda.Count(); ++i) trabalho.Add(cauda[i]);
        MTable.Close();
        MTable.SQL().Assign(trabalho);
        applyParameters(MTable);
        MTable.Open();
        OK = true;
    } else {
        ui::MessageDlg("Erro no Critério de Seleção!", ui::MsgDlgType::Error, ui::mbOK);
    }
    ParametersValues.clear();
}
