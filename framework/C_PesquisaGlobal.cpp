/*
 * Runs modal search dialogs: a query fills a grid, the person picks a row, and the caller gets one
 * field of it back. SearchDialog supplies the query, buttons, grid, menus and the reading of the
 * chosen row; TF_PesquisaGlobal adds a search text with three ways of matching and ordering by
 * column title. A derived constructor first places its controls on Panel1 and then calls
 * FinishLayout. Open shows the form, FormShow opens the query, and the buttons only set the modal
 * result that ShowAndChoose acts on.
 */
#include "framework/C_PesquisaGlobal.h"

#include "framework/C_DetailGrid5.h"
#include "framework/SqlMarkers.h"
#include "services/U_Datamodule_Library.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/desktop.h"

#include "rtl/errors.h"
#include "rtl/stringlist.h"
#include "rtl/strings.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// Takes off one line break at most, so "A\r\n" becomes "A" but "A\n\n" keeps its first break.
// DBGrid1TitleClick needs this to compare the ordering with a bare column name.
std::string WithoutFinalLineBreak(std::string s)
{
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
    else if (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

} // namespace

namespace framework {

SearchDialogLayout PanelSearchLayout(const char* name, bool menuOnGridOnly)
{
    // A null toolBarSearchName means that no search button is put on the tool bar; the search then
    // starts from the panel's button or the menus.
    return {.name = name,
            .toolBarSearchName = nullptr,
            .toolBarSearchCaption = nullptr,
            .toolBarSearchHint = nullptr,
            .searchItemName = "Pesquisar1",
            .searchItemCaption = "&Pesquisar",
            .enterItemName = "Localizar1",
            .enterItemCaption = "&Localizar",
            .enterMenuOnSearchText = false,
            .menuOnGridOnly = menuOnGridOnly};
}

// Builds only the part that does not depend on the derived dialog. Panel1 is still empty here, and
// the grid and menus do not exist before FinishLayout.
SearchDialog::SearchDialog(ui::Component* owner, const SearchDialogLayout& layout)
    : TF_Global_Form5(owner), layout_(layout)
{
    SetName(layout.name);
    SetCaption("Pesquisa ");
    SetPosition(ui::Position::ScreenCenter);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu);
    SetClientSize(600, 400);

    Query = std::make_unique<db::Query>(kDatabaseName);
    DataSource1 = new ui::DataSource(this, "DataSource1", Query.get());

    if (layout.toolBarSearchName) {
        toolBarSearch_ = BotaoBarra(this, ToolBar1, layout.toolBarSearchName, layout.toolBarSearchCaption,
                                    layout.toolBarSearchHint, ui::Glyph::Find);
        toolBarSearch_->OnClick = [this](ui::Component* s) { Search(s); };
    }
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "", ui::Glyph::Ok);
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "", ui::Glyph::Cancel);
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::BevelKind::None);
    Panel1->SetHeight(58);
    Panel1->SetAlign(ui::Align::Top);
}

// The button comes without a position; the derived constructor sets its bounds.
ui::Button* SearchDialog::NewPanelSearchButton()
{
    auto* b = new ui::Button(this, Panel1, "B_Pesquisa", "&Pesquisar");
    b->OnClick = [this](ui::Component* s) { Search(s); };
    return b;
}

// Call it once, after the search controls exist: with enterMenuOnSearchText set, Word_Search is
// dereferenced here.
void SearchDialog::FinishLayout()
{
    DBGrid1 = new ui::DBGrid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = [this](ui::Component* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };

    // F3 searches, Enter accepts, Esc cancels; in the search panel (or text) Enter searches
    // instead, the nearest menu being the one that counts.
    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    searchItem_ = PopupMenu1->Add(layout_.searchItemName, layout_.searchItemCaption, ui::TextToShortCut("F3"),
                                  [this](ui::Component* s) { Search(s); });
    OK1 = PopupMenu1->Add("OK1", "OK", ui::TextToShortCut("Enter"), [this](ui::Component* s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", ui::TextToShortCut("Esc"),
                               [this](ui::Component* s) { B_CancelaClick(s); });
    // With the menu on the grid only, F3, Enter and Esc belong to the grid; otherwise they belong
    // to the whole form.
    if (layout_.menuOnGridOnly) DBGrid1->SetPopupMenu(PopupMenu1);
    else SetPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    enterItem_ = PopupMenu2->Add(layout_.enterItemName, layout_.enterItemCaption, ui::TextToShortCut("Enter"),
                                 [this](ui::Component* s) { SearchThenFocusGrid(s); });
    if (layout_.enterMenuOnSearchText) Word_Search->SetPopupMenu(PopupMenu2);
    else Panel1->SetPopupMenu(PopupMenu2);

    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void SearchDialog::SearchThenFocusGrid(ui::Component* Sender)
{
    Search(Sender);
    // Moves on to the results, where the next Enter accepts the row instead of searching again.
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

rtl::Variant SearchDialog::ShowAndChoose(int ResultField, std::vector<rtl::Variant>* row)
{
    const QueryCloser closer{*Query};

    // Cancelling gives Null and leaves row untouched, so the caller can tell it from an accepted
    // row whose field is null.
    if (ShowModal() != ui::mrOk) return rtl::Variant::Null();
    // A query that failed to open has no row to return.
    if (!Query->Active()) return rtl::Variant::Null();
    if (row) {
        row->clear();
        for (int i = 0; i < Query->FieldCount(); ++i) row->push_back(Query->Fields(i).Value());
    }
    // ResultField counts from 1, so 1 reads Fields(0); the value is not checked here.
    return Query->Fields(ResultField - 1).Value();
}

void SearchDialog::B_OKClick(ui::Component*) { SetModalResult(ui::mrOk); }

void SearchDialog::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

void SearchDialog::DBGrid1DblClick(ui::Component*) { SetModalResult(ui::mrOk); }

} // namespace framework

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner)
    : SearchDialog(owner, framework::PanelSearchLayout("F_PesquisaGlobal", true))
{
    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(8, 6, 380, 21);
    B_Pesquisa = NewPanelSearchButton();
    B_Pesquisa->SetBounds(396, 5, 90, 23);

    Label1 = new ui::Label(this, Panel1, "Label1", "Modo de Pesquisa:");
    Label1->SetBounds(8, 36, 100, 13);
    RadioButton1 = new ui::RadioButton(this, Panel1, "RadioButton1", "Conteúdo");
    RadioButton1->SetBounds(112, 34, 90, 17);
    RadioButton1->SetHint("Considera o conteúdo do campo para executar a pesquisa");
    RadioButton2 = new ui::RadioButton(this, Panel1, "RadioButton2", "Iniciado por");
    RadioButton2->SetBounds(208, 34, 100, 17);
    RadioButton2->SetHint("Considera o início do campo para executar a pesquisa");
    RadioButton3 = new ui::RadioButton(this, Panel1, "RadioButton3", "Finalizado por");
    RadioButton3->SetBounds(314, 34, 110, 17);
    RadioButton3->SetHint("Considera o final do campo para executar a pesquisa");
    // A mode is checked from the start, since SetWordSearchParam leaves the pattern empty when
    // none is.
    RadioButton1->SetChecked(true);

    // Has to come before the two assignments below, because it creates the menu items they copy.
    FinishLayout();
    Pesquisar1 = searchItem_;
    Localizar1 = enterItem_;
}

rtl::Variant TF_PesquisaGlobal::Open()
{
    std::vector<rtl::Variant> row;
    const rtl::Variant result = ShowAndChoose(ResultField, &row);
    // Only an accepted row replaces the previous one.
    if (!row.empty()) Results = std::move(row);
    return result;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const
{
    // The index counts from 1, so 1 returns Results[0], while 0 and size + 1 raise. Testing for
    // less than 1 first keeps a negative index from being converted to a huge unsigned number.
    if (index < 1 || size_t(index) > Results.size()) throw rtl::Exception("Range check error");
    return Results[size_t(index - 1)];
}

void TF_PesquisaGlobal::SetWordSearchParam()
{
    // For " ana " the text becomes ANA and the pattern %ANA%, ANA% or %ANA, by mode. As it is
    // always in upper case, the query has to compare upper-case data if case is not to matter. An
    // empty text leaves only wildcards.
    const std::string text = rtl::AnsiUpperCase(rtl::Trim(Word_Search->Text()));
    std::string pattern;
    if (RadioButton1->Checked()) pattern = "%" + text + "%";
    else if (RadioButton2->Checked()) pattern = text + "%";
    else if (RadioButton3->Checked()) pattern = "%" + text;
    Query->ParamByName("WordSearch").setAsString(pattern);
}

void TF_PesquisaGlobal::FormShow(ui::Component*)
{
    // WordSearch tells whether the query takes a search text. Without it the panel is hidden, F3
    // is off and the parameter is not touched.
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->Clear();
    if (WordSearch) {
        // The panel is made visible first, since a control on a hidden panel cannot take the
        // focus.
        Panel1->SetVisible(true);
        Word_Search->SetFocus();
        SetWordSearchParam();
    } else {
        Panel1->SetVisible(false);
    }
    // Runs after the parameter is set, so the first result already uses the cleared text and the
    // mode still checked.
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(ui::Component*)
{
    ui::HourGlass wait;
    SetWordSearchParam();
    // Reopening is what makes the new parameter value take effect.
    Query->Close();
    Query->Open();
}

// Orders by the clicked column: the caller's condition is kept, clicks on one title alternate
// ascending and descending, and a click on the column the caller's SQL already orders by
// takes that ordering away.
void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn* Column)
{
    db::Query* q = DBGrid1->GetDataSource() ? DBGrid1->GetDataSource()->DataSet() : nullptr;
    if (!q) return;
    ui::HourGlass wait;

    // The text and parameters are kept for two uses: the values go back in after the SQL changes,
    // and the whole state returns if the new ordering fails.
    const rtl::TStringList oldLines = q->SQL().List();
    std::vector<db::Param> saved;
    for (size_t i = 0; i < q->Parameters().Count(); ++i) saved.push_back(q->Parameters()[i]);
    auto restoreParams = [&] {
        // Matches by name, so a parameter that the new text no longer has is skipped.
        for (const db::Param& p : saved)
            if (db::Param* target = q->Parameters().FindParam(p.Name())) *target = p;
    };

    const std::string T = q->SQL().Text();
    const std::string lower = rtl::LowerCase(T);
    // Positions count from 1 and 0 means absent. In "select * from t where a = 1 order by b", w is
    // 17 and o is 29: the condition starts at 17 + 6 = 23 and takes 29 - 23 = 6 characters, and
    // the ordering starts at 29 + 9 = 38.
    const long long w = (long long)rtl::Pos("where", lower);
    const long long o = (long long)rtl::Pos("order by", lower);
    const long long n = (long long)T.size();
    std::string base = T, condition, ordering;
    if (w > 0 && o == 0) {
        condition = WithoutFinalLineBreak(rtl::Copy(T, w + 6, n));
        base = rtl::Copy(T, 1, w - 1);
    } else if (w == 0 && o > 0) {
        ordering = WithoutFinalLineBreak(rtl::Copy(T, o + 9, n));
        base = rtl::Copy(T, 1, o - 1);
    } else if (w > 0 && o > 0) {
        condition = rtl::Copy(T, w + 6, o - (w + 6));
        ordering = WithoutFinalLineBreak(rtl::Copy(T, o + 9, n));
        base = rtl::Copy(T, 1, w - 1);
    }

    std::string text = base;
    // A blank condition is dropped, since a bare "where" would not be valid SQL.
    if (!rtl::Trim(condition).empty()) text += " where " + rtl::Trim(condition);
    const std::string quoted = framework::QuotedIdentifier(Column->FieldName());
    // The SQL text itself remembers the last direction through the comment after the column: the
    // first click writes ASC, the second finds that and writes DESC, and the third finds no ASC
    // and starts over.
    const std::string direction = T.find(" order by " + quoted + " ASC /* ORDER ASC */") != std::string::npos
                                      ? " DESC /* ORDER DESC */"
                                      : " ASC /* ORDER ASC */";
    // Equal only when the ordering is just the quoted column. An ordering written by an earlier
    // click carries its direction and comment, so it never matches and the alternation goes on.
    if (ordering != quoted) text += " order by " + quoted + direction;

    q->SQL().Clear();
    q->SQL().Add(text);
    restoreParams();
    try {
        q->Close();
        q->Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Erro no filtro!", ui::MsgDlgType::Error, ui::mbOK);
        // Puts the earlier text and values back and reopens, so the grid shows the list as it was
        // before the click.
        q->SQL().Assign(oldLines);
        restoreParams();
        q->Close();
        q->Open();
    }
}
