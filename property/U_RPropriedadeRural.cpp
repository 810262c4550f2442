/*
 * Runs one query for the properties of a range of farmers and prints or previews it through one of
 * three report layouts assembled in code. The constructor writes the SQL first and then builds the
 * layouts, which reach its columns by name, so an alias in montaConsulta and the field name in
 * montaLayout must change together. The two edits supply the query parameters right before each
 * opening, and the radio group picks the layout. Leaving an edit looks up the farmer's name, and a
 * failed check ends in EAbort. The logo and the user name are not query data: they are filled in
 * just before printing.
 */
#include "property/U_RPropriedadeRural.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/U_Preview.h"
#include "framework/U_Relatorio_Default.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"

#include "ui/application.h"
#include "ui/style.h"

#include "rtl/errors.h"
#include "rtl/formatsettings.h"

#include <cctype>
#include <initializer_list>
#include <string>

TF_RPropriedadeRural* F_RPropriedadeRural = nullptr;

// The pieces of one layout whose content does not come from the query. montaLayout creates them on
// its bands and stores their addresses here; antesDeImprimir writes through these pointers before
// printing.
struct TF_RPropriedadeRural::Layout_ {
    report::Image* logo = nullptr;
    report::Label* usuario = nullptr;
};

namespace {

// Shown beside an edit whose code is 0. The SQL texts spell the same words out themselves, so a
// change here has to be repeated there.
constexpr const char* kTodos = "< Todos >";

// The facility and exploitation flags with their captions in the full layout.
struct Indicador {
    const char* coluna;
    const char* rotulo;
};
// The order here is the print order in the third layout, three to a line from left to right. Each
// column name serves as the source column, as the alias in montaConsulta and as the data field in
// montaLayout, so one new row extends both the query and the layout.
constexpr Indicador kIndicadores[] = {
    {"CURRAL_APARTACAO", "Curral de Apartação:"},
    {"EMBARCADOURO", "Embarcadouro:"},
    {"CONCHOS", "Conchos p/ Suplementação:"},
    {"INSUMOS", "Depósito para Insumos:"},
    {"SILOS", "Silos:"},
    {"MAQUINAS_EQUIPAMENTO", "Máquinas e Equipamentos:"},
    {"DEJETOS", "Depósito de Dejetos:"},
    {"SUINOCULTURA", "Suinocultura:"},
    {"BRETE_CONTENTACAO", "Brete de Contentação:"},
    {"INSTALACAO_CONFINAMENTO", "Instalação para Confinamento:"},
    {"BALANCA", "Balança:"},
    {"FARMACIA_VETERINARIA", "Farmácia Veterinária:"},
    {"FABRICA_RACAO", "Fábrica de Ração:"},
    {"ESCRITORIO", "Escritório:"},
    {"COLETORES_LIXO", "Coletores de Lixo:"},
    {"AVICULTURA", "Avicultura:"},
    {"PECUARIA_CRIA", "Cria:"},
    {"PECUARIA_RECRIA", "Recria:"},
    {"PECUARIA_ENGORDA", "Engorda:"},
    {"PECUARIA_LEITE", "Leite:"},
};

// A call left open before its last argument: each use in montaConsulta appends 'A' or 'T' and the
// closing parenthesis.
constexpr const char* kDistancia = "vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL("
                                   "P.ID_PROPRIEDADE_RURAL, vorda.pkg_vorda.Get_Empresa, ";

// The farmers (entities with a farmer row) and the choice of no bound.
constexpr const char* kPesquisaPecuaristas =
    "select /*PRG# 8439*/ 0 \"Entidade\", '< Todos >' \"Nome\" from dual "
    "union all "
    "select E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\" from VORDA_VEN.ENTIDADE E "
    "where exists (select 1 from VORDA_PEC.PECUARISTA PC where PC.ID_ENTIDADE = E.ID_ENTIDADE)";

// Adds the statement to sql line by line. The quoted aliases keep their case, spaces and accents,
// and the layouts and the AfterOpen handler look the fields up under exactly these names.
void montaConsulta(db::SQLLines& sql)
{
    auto add = [&](const std::string& l) { sql.Add(l); };
    add("select /*PRG# 8439*/");
    // Farmers that do not exist read as empty texts, as the concatenation of a null does.
    add("       'Pecuarista :   ' ||");
    add("       case when :PECUARISTA_INICIAL = 0 then '< Todos >'");
    add("            else NVL((select EI.CODIGO_ENTIDADE || ' - ' || EI.NOME from VORDA_VEN.ENTIDADE EI");
    add("                       where EI.CODIGO_ENTIDADE = :PECUARISTA_INICIAL), '') || ' até ' ||");
    add("                 case when :PECUARISTA_FINAL = 0 then '< Todos >'");
    add("                      else NVL((select EF.CODIGO_ENTIDADE || ' - ' || EF.NOME from VORDA_VEN.ENTIDADE EF");
    add("                                 where EF.CODIGO_ENTIDADE = :PECUARISTA_FINAL), '') end");
    add("       end INTERVALO_PECUARISTA,");
    add("       E.CODIGO_ENTIDADE || ' - ' || E.NOME PECUARISTA,");
    add("       E.CODIGO_ENTIDADE,");
    add("       E.NOME,");
    add("       P.ID_PROPRIEDADE_RURAL,");
    add("       P.ID_ENTIDADE \"Entidade\",");
    add("       P.INSCRICAO_PRODUTOR \"Inscrição Produtor\",");
    add("       P.DESCRICAO \"Nome_Propriedade\",");
    add(std::string("       ") + kDistancia + "'A') \"Distancia Asfalto\",");
    add(std::string("       ") + kDistancia + "'T') \"Distância Terra\",");
    // The total is the sum of the same two calls, made again because a select list cannot refer to
    // its own aliases. If either distance is null, the total is null too.
    add(std::string("       ") + kDistancia + "'A') +");
    add(std::string("       ") + kDistancia + "'T') \"Distancia KM\",");
    add("       P.CEP \"CEP\",");
    add("       P.ENDERECO \"Endereço\",");
    add("       P.NUMERO \"Número\",");
    add("       P.BAIRRO \"Bairro\",");
    add("       P.TELEFONE \"Telefone\",");
    add("       P.ROTEIRO \"Roteiro\",");
    add("       P.OBSERVACAO \"Observação\",");
    add("       C.DESCRICAO \"Cidade\",");
    add("       C.UF \"UF\",");
    add("       P.ALIQUOTA_FUNRURAL,");
    add("       E.TIPO_ENTIDADE,");
    add("       PC.POSSUI_CNPJ,");
    // The newest history row decides: greatest date, and among equal dates the greatest sequence.
    add("       (select H.TIPO");
    add("          from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H");
    add("         where H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL");
    // With rows (day 1, sequence 9), (day 2, sequence 5) and (day 2, sequence 7), the inner
    // maximum gives day 2 and the outer one sequence 7. The row is then matched by property and
    // sequence alone, so that pair has to identify a single row, or the scalar subquery fails.
    add("           and H.SEQUENCIAL_HISTORICO_BLOQUEIO =");
    add("               (select max(H2.SEQUENCIAL_HISTORICO_BLOQUEIO)");
    add("                  from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H2");
    add("                 where H2.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL");
    add("                   and H2.DATA = (select max(H3.DATA)");
    add("                                    from VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H3");
    add("                                   where H3.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL))) "
        "Situacao_Bloqueio,");
    // These columns pass through undecoded under their own names.
    for (const char* c :
         {"NIRF", "INCRA", "AREA_PROPRIEDADE", "LATITUDE", "LONGITUDE", "MUNICIPIO_PROXIMO", "ACESSO_PROPRIEDADE",
          "CLASSIFICACAO_PRODUTOR", "PASTAGEM", "TIPOS_AGUADA", "DESTINO_MORTO_OUTROS", "NUMERO_CAR", "NUMERO_TITULO"})
        add(std::string("       P.") + c + ",");
    add("       'Usuário: ' || TRIM(USER) USUARIO,");
    add("       case when P.HABILITADO_UE = 1 then 'Sim' else 'Não' end HABILITADO_UE,");
    // The alias repeats the column name, so a layout field such as SILOS holds the word and not
    // the number. A null flag does not equal 1 and therefore reads "Não".
    for (const Indicador& i : kIndicadores)
        add(std::string("       case when P.") + i.coluna + " = 1 then 'Sim' else 'Não' end " + i.coluna + ",");
    // This decoding and the ones after it end in an else, which also catches nulls and unlisted
    // codes: a null CRIACAO_ALIMENTACAO, for example, prints "Extensivo".
    add("       case when P.TIPO_ESTABELECIMENTO = 'C' then 'Criação' else 'Confinamento' end TIPO_ESTABELECIMENTO,");
    add("       case when P.CRIACAO_ALIMENTACAO = 'I' then 'Intensivo'");
    add("            when P.CRIACAO_ALIMENTACAO = 'S' then 'Semi-Intensivo'");
    add("            else 'Extensivo' end CRIACAO_ALIMENTACAO,");
    add("       case when P.TIPOS_ROCADA = 'M' then 'Manual'");
    add("            when P.TIPOS_ROCADA = 'E' then 'Mecânica'");
    add("            when P.TIPOS_ROCADA = 'H' then 'Herbicida'");
    add("            else 'Outros' end TIPOS_ROCADA,");
    add("       case when P.DESTINO_ANIMAL_MORTO = 'C' then 'Cremação'");
    add("            when P.DESTINO_ANIMAL_MORTO = 'E' then 'Enterramento'");
    // The free text is joined only in this branch: a typed "Doação" prints as "Outros - Doação".
    add("            else 'Outros' || ' - ' || NVL(P.DESTINO_MORTO_OUTROS, '') end DESTINO_ANIMAL_MORTO");
    add("  from VORDA_PEC.PROPRIEDADE_RURAL P");
    add("  join VORDA_VEN.ENTIDADE E on E.ID_ENTIDADE = P.ID_ENTIDADE");
    // An inner join: a property whose entity has no farmer row is left out. A second farmer row
    // for the same entity would repeat each of its properties.
    add("  join VORDA_PEC.PECUARISTA PC on PC.ID_ENTIDADE = E.ID_ENTIDADE");
    // Outer joins from here on, so a property with an empty or unknown postal code still appears,
    // with city and state blank.
    add("  left join VORDA_FIN.CEP CEP on CEP.CEP = P.CEP");
    add("  left join VORDA_FIN.CIDADE C on C.ID_CIDADE = CEP.CODIGO_CIDADE");
    // Both bounds are inclusive, and 0 switches its own bound off: 10 and 0 select the codes from
    // 10 upwards, 10 and 10 just that one farmer.
    add(" where (:PECUARISTA_INICIAL = 0 or E.CODIGO_ENTIDADE >= :PECUARISTA_INICIAL)");
    add("   and (:PECUARISTA_FINAL = 0 or E.CODIGO_ENTIDADE <= :PECUARISTA_FINAL)");
    add(" order by E.NOME, P.DESCRICAO");
}

// ---------------------------------------------------------------- layout pieces

// A coordinate typed as a decimal number ("-9.3322" or "-9,3322") printed with the program's
// decimal separator; any other text (degrees and minutes) as it was typed.
std::string coordenada(std::string texto)
{
    // Leading blanks are skipped but kept in the result. An empty or blank text has nothing to
    // convert and goes back as it came.
    size_t i = texto.find_first_not_of(' ');
    if (i == std::string::npos) return texto;
    if (texto[i] == '-' || texto[i] == '+') ++i;
    // Start of the whole-number digits, kept to tell whether there were any. The casts to unsigned
    // char around the digit tests matter because isdigit is undefined for negative char values,
    // which accented letters and the degree sign can produce.
    const size_t inteiro = i;
    while (i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i]))) ++i;
    // Needs at least one digit and then a point or comma: ".5" fails for lack of digits, "9" for
    // lack of a separator, and degrees and minutes stop at the degree sign.
    if (i == inteiro || i == texto.size() || (texto[i] != '.' && texto[i] != ',')) return texto;
    const size_t separador = i++;
    const size_t fracao = i;
    while (i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i]))) ++i;
    // Needs digits after the separator and nothing but blanks behind them. "1.234.5" stops at its
    // second point and is returned unchanged.
    if (i == fracao || texto.find_first_not_of(' ', i) != std::string::npos) return texto;
    // One character is replaced in place, so sign, digits and blanks survive: with a comma as
    // separator, "-9.3322" becomes "-9,3322".
    texto[separador] = rtl::formatSettings().DecimalSeparator;
    return texto;
}

// Converts at the moment the text is asked for, which leaves the field's own value untouched.
// Montagem::linha chooses this class for the pairs marked as coordinates.
class Coordenada : public report::DBText {
public:
    using DBText::DBText;
    std::string Text(const report::PrintState& s) const override { return coordenada(DBText::Text(s)); }
};

// Places captions and fields on the bands of one report and numbers them as it goes. It holds a
// reference to the report and is needed only while montaLayout runs.
class Montagem {
public:
    explicit Montagem(report::Report& r) : r_(r) {}

    // Adds a caption and returns it for further settings. No width is set here: callers that need
    // a fixed one switch AutoSize off and set it themselves, as linha does.
    report::Label& rotulo(report::Band& b, const std::string& texto, int left, int top, bool negrito = true,
                          int tamanho = 8)
    {
        auto& l = b.Add<report::Label>("ppLabel" + std::to_string(++n_));
        l.Caption = texto;
        l.Left = left;
        l.Top = top;
        l.Height = 14;
        l.Font.Size = tamanho;
        l.Font.Bold = negrito;
        return l;
    }
    // Adds a data field of class Texto, by default a plain DBText. The name given as nome must be
    // a column alias of the query.
    template <class Texto = report::DBText>
    Texto& campo(report::Band& b, const std::string& nome, int left, int top, int width, int tamanho = 8)
    {
        auto& t = b.Add<Texto>("ppDBText" + std::to_string(++n_));
        t.DataField = nome;
        t.Left = left;
        t.Top = top;
        t.Width = width;
        t.Height = 14;
        t.Font.Size = tamanho;
        return t;
    }

    // One caption and its value: caption at left, rotuloW wide; value after it, valorW wide.
    struct Par {
        const char* rotulo;
        const char* campo;
        // The value starts at left + rotuloW and ends valorW later, and nothing checks for
        // overlap, so the tables must leave room: the telephone in montaLayout ends at 0 + 120 +
        // 122 = 242, before the next caption at 250.
        int left, rotuloW, valorW;
        // The default lets the lists omit this member for ordinary fields.
        bool coordenada = false;
    };
    void linha(report::Band& b, int top, std::initializer_list<Par> pares)
    {
        for (const Par& p : pares) {
            auto& l = rotulo(b, p.rotulo, p.left, top);
            // A fixed width keeps the value's position independent of how long the caption is.
            l.AutoSize = false;
            l.Width = p.rotuloW;
            if (p.coordenada) campo<Coordenada>(b, p.campo, p.left + p.rotuloW, top, p.valorW);
            else campo(b, p.campo, p.left + p.rotuloW, top, p.valorW);
        }
    }
    // A caption and a text that grows downwards, in a band of its own after `depois`.
    report::Band& texto(report::Band& depois, const char* nome, const char* rotuloTexto, const char* nomeCampo)
    {
        report::Band& b = depois.AddChild(nome);
        b.Height = 16;
        auto& l = rotulo(b, rotuloTexto, 0, 1);
        l.AutoSize = false;
        l.Width = 150;
        // The text takes all the width to the right of the 150 reserved for the caption.
        auto& t = campo(b, nomeCampo, 150, 1, b.Width() - 150);
        t.WordWrap = true;
        t.Stretch = true;
        // Returning the new band lets the caller hang the next piece below it, so the order of the
        // calls is the order on paper.
        return b;
    }

private:
    report::Report& r_;
    // Shared by captions and fields, so no number is used twice within a layout: the names run
    // ppLabel1, ppLabel2, ppDBText3. Adding a control in the middle renumbers those created after
    // it.
    int n_ = 0;
};

} // namespace

// ---------------------------------------------------------------- the form

TF_RPropriedadeRural::TF_RPropriedadeRural(ui::Component* owner)
    : TF_Print_Form5(owner), query_(std::make_unique<db::Query>(kDatabaseName))
{
    SetName("F_RPropriedadeRural");
    SetCaption("Relação de Propriedades Rurais");
    SetClientSize(470, 230);

    lbPecuaristaInicialTitulo = new ui::Label(this, this, "lbPecuaristaInicialTitulo", "Pecuarista Inicial");
    lbPecuaristaInicialTitulo->SetBounds(12, 52, 120, 16);
    edtPecuaristaInicial = new TNumEdit(this, this, "edtPecuaristaInicial");
    edtPecuaristaInicial->SetDecimals(0);
    edtPecuaristaInicial->SetBounds(12, 70, 80, 22);
    edtPecuaristaInicial->SetValue(0);
    b_PecuaristaInicial = new ui::SpeedButton(this, this, "b_PecuaristaInicial", "...");
    b_PecuaristaInicial->SetHint("Pesquisa Pecuaristas");
    b_PecuaristaInicial->SetBounds(94, 70, 24, 22);
    lbpecuaristaInicial = new ui::Label(this, this, "lbpecuaristaInicial", kTodos);
    lbpecuaristaInicial->SetBounds(124, 73, 330, 16);

    lbPecuaristaFinalTitulo = new ui::Label(this, this, "lbPecuaristaFinalTitulo", "Pecuarista Final");
    lbPecuaristaFinalTitulo->SetBounds(12, 100, 120, 16);
    edtPecuaristaFinal = new TNumEdit(this, this, "edtPecuaristaFinal");
    edtPecuaristaFinal->SetDecimals(0);
    edtPecuaristaFinal->SetBounds(12, 118, 80, 22);
    edtPecuaristaFinal->SetValue(0);
    b_PecuaristaFinal = new ui::SpeedButton(this, this, "b_PecuaristaFinal", "...");
    b_PecuaristaFinal->SetHint("Pesquisa Pecuaristas");
    b_PecuaristaFinal->SetBounds(94, 118, 24, 22);
    lbpecuaristafinal = new ui::Label(this, this, "lbpecuaristafinal", kTodos);
    lbpecuaristafinal->SetBounds(124, 121, 330, 16);

    rgImprimir = new ui::RadioGroup(this, this, "rgImprimir", "Imprimir");
    // The positions matter: Layout() maps index 1 to ppReport2, index 2 to ppReport3 and the rest
    // to ppReport1.
    rgImprimir->SetItems({"Dados Gerais", "Dados Gerais e Complementares", "Todas as Informações"});
    rgImprimir->SetItemIndex(0);
    rgImprimir->SetBounds(12, 148, 446, 76);

    // A plain pointer to the query that query_ owns. It has to be set before montaLayout runs,
    // since each report takes its data set from it.
    q_PropriedadeRural = query_.get();
    montaConsulta(q_PropriedadeRural->SQL());
    // The formats belong to the fields of the opened result, so they are applied again after each
    // opening. A renamed alias has to be renamed here as well.
    q_PropriedadeRural->AfterOpen = [](db::Query& q) {
        for (const char* d : {"Distancia Asfalto", "Distância Terra", "Distancia KM"})
            q.FieldByName(d).setDisplayFormat("#,##0.00");
        q.FieldByName("ALIQUOTA_FUNRURAL").setDisplayFormat("##,###,##0.00");
        q.FieldByName("AREA_PROPRIEDADE").setDisplayFormat("##,###,##0.000");
    };

    // The parts must exist before montaLayout fills them. Index i belongs to level i + 1, the same
    // shift antesDeImprimir uses.
    for (int i = 0; i < 3; ++i) partes_[i] = std::make_unique<Layout_>();
    ppReport1 = montaLayout(1, *partes_[0]);
    ppReport2 = montaLayout(2, *partes_[1]);
    ppReport3 = montaLayout(3, *partes_[2]);
    ppReport1->BeforePrint = [this](report::Report& s, bool& p) { ppReport1BeforePrint(s, p); };
    ppReport2->BeforePrint = [this](report::Report& s, bool& p) { ppreport2BeforePrint(s, p); };
    ppReport3->BeforePrint = [this](report::Report& s, bool& p) { ppReport3BeforePrint(s, p); };

    // Both buttons run the same handler; it tells them apart by the sender.
    B_Imprime->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    b_PecuaristaInicial->OnClick = [this](ui::Component* s) { b_PecuaristaInicialClick(s); };
    b_PecuaristaFinal->OnClick = [this](ui::Component* s) { b_PecuaristaFinalClick(s); };
    // pesquisa also calls these exit handlers directly, after it has put a code into the edit.
    edtPecuaristaInicial->OnExit = [this](ui::Component* s) { edtPecInicial(s); };
    edtPecuaristaFinal->OnExit = [this](ui::Component* s) { edtPecuaristaFinalExit(s); };
    edtPecuaristaInicial->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) {
        edtPecuaristaInicialKeyDown(s, k, sh);
    };
    edtPecuaristaFinal->OnKeyDown = [this](ui::Component* s, ui::Word& k, ui::ShiftState sh) {
        edtPecuaristaFinalKeyDown(s, k, sh);
    };
}

TF_RPropriedadeRural::~TF_RPropriedadeRural()
{
    // Cleared only when it points to this instance, so destroying one form does not take away the
    // pointer to another.
    if (F_RPropriedadeRural == this) F_RPropriedadeRural = nullptr;
}

// Builds the layout for nivel 1, 2 or 3; other values would index outside titulos. Level 1 prints
// one line per property, level 2 a block made of a chain of child bands, and level 3 the same
// chain with more bands at its end. The addresses of logo and user label are handed back in
// partes.
report::Report* TF_RPropriedadeRural::montaLayout(int nivel, Layout_& partes)
{
    static const char* const titulos[] = {"Propriedades Rurais - Dados Gerais",
                                          "Propriedades Rurais - Dados Gerais e Complementares",
                                          "Propriedades Rurais - Todas as Informações"};
    auto* r = new report::Report(this, "ppReport" + std::to_string(nivel));
    r->DataSet = q_PropriedadeRural;
    r->ReportTitle = titulos[nivel - 1];
    r->ShowPrintDialog = true;
    r->PrintIfEmpty = true;
    Montagem m(*r);
    const int largura = r->BandWidth();

    // Page header: logo, title, the farmers' range.
    report::Band& cab = r->AddBand(report::BandType::PageHeader, "ppHeaderBand1");
    cab.Height = 60;
    cab.Frame.Bottom = true;
    partes.logo = &cab.Add<report::Image>("ppImageLogo");
    partes.logo->Left = 0;
    partes.logo->Top = 2;
    partes.logo->Width = 120;
    partes.logo->Height = 40;
    partes.logo->Stretch = true;
    partes.logo->KeepAspect = true;
    auto& titulo = m.rotulo(cab, titulos[nivel - 1], 0, 4, true, 12);
    titulo.AlignToBand = true;
    titulo.Align = report::Alignment::Right;
    titulo.Height = 20;
    // The range text depends on the two parameters alone and is the same in each row, so the page
    // header can take it from whichever row is current.
    auto& intervalo = m.campo(cab, "INTERVALO_PECUARISTA", 130, 40, largura - 130, 9);
    intervalo.Align = report::Alignment::Right;

    // A group per farmer.
    report::Band& grupo = r->AddBand(report::BandType::GroupHeader, "ppGroupHeaderBand1");
    grupo.Expression = "PECUARISTA";
    // Level 1 also carries the column titles, which start at 23 and end at 37. The other levels
    // need room just for the farmer's line, which ends at 19.
    grupo.Height = nivel == 1 ? 40 : 24;
    // A page that goes on with a farmer's properties names the farmer (and, in the first
    // layout, the columns) again.
    grupo.ReprintOnSubsequentPage = true;
    m.rotulo(grupo, "Pecuarista", 0, 5, true, 9);
    m.campo(grupo, "PECUARISTA", 80, 5, largura - 80, 9).Font.Bold = true;

    report::Band& det = r->AddBand(report::BandType::Detail, "ppDetailBand1");
    // A property's block is not split over two pages when it fits on one.
    det.KeepTogether = true;
    if (nivel == 1) {
        // One line per property under column titles.
        grupo.Frame.Bottom = true;
        struct Coluna {
            const char* titulo;
            const char* campo;
            int left, width;
            bool direita;
        };
        // One row positions both the title in the group band and the value in the detail band,
        // which keeps them in line. Each column ends a few units before the next begins: 0 + 110
        // is followed by 116, and 116 + 300 by 422.
        static const Coluna colunas[] = {{"Inscrição Produto", "Inscrição Produtor", 0, 110, false},
                                         {"Nome", "Nome_Propriedade", 116, 300, false},
                                         {"Cidade", "Cidade", 422, 176, false},
                                         {"UF", "UF", 604, 26, false},
                                         {"Distância KM", "Distancia KM", 634, 84, true}};
        det.Height = 15;
        for (const Coluna& c : colunas) {
            auto& t = m.rotulo(grupo, c.titulo, c.left, 23);
            t.AutoSize = false;
            t.Width = c.width;
            auto& v = m.campo(det, c.campo, c.left, 1, c.width);
            // Title and value are aligned together, so the figures end right under their heading.
            if (c.direita) t.Align = v.Align = report::Alignment::Right;
        }
    } else {
        // A block per property.
        det.Height = 64;
        m.linha(
            det, 2,
            {{"Inscrição Produtor:", "Inscrição Produtor", 0, 120, 128}, {"Nome:", "Nome_Propriedade", 250, 44, 424}});
        m.linha(
            det, 17,
            {{"Cep:", "CEP", 0, 120, 128}, {"Endereço:", "Endereço", 250, 60, 320}, {"Nro:", "Número", 640, 30, 48}});
        m.linha(det, 32,
                {{"Bairro:", "Bairro", 0, 120, 128}, {"Cidade:", "Cidade", 250, 60, 320}, {"UF:", "UF", 640, 30, 48}});
        m.linha(det, 47,
                {{"Telefone:", "Telefone", 0, 120, 122},
                 {"Distância Asfaltada:", "Distancia Asfalto", 250, 112, 56},
                 {"Distância Terra:", "Distância Terra", 426, 88, 56},
                 {"Distância Total:", "Distancia KM", 578, 88, 52}});
        // From here each band is the child of the one before it. A long text stretches its own
        // band and pushes the following ones down instead of running over them.
        report::Band& roteiro = m.texto(det, "ppRoteiro", "Roteiro:", "Roteiro");
        report::Band& obs = m.texto(roteiro, "ppObservacao", "Observação:", "Observação");
        report::Band& compl1 = obs.AddChild("ppComplementares");
        compl1.Height = 48;
        m.linha(compl1, 2,
                {{"Alíquota Desconto:", "ALIQUOTA_FUNRURAL", 0, 120, 60},
                 {"Habilitada U.E.:", "HABILITADO_UE", 190, 100, 40},
                 {"NIRF:", "NIRF", 350, 40, 120},
                 {"INCRA:", "INCRA", 520, 46, 152}});
        // The closing true on latitude and longitude sends them through Coordenada; the other
        // pairs print the field as it is.
        m.linha(compl1, 17,
                {{"Área:", "AREA_PROPRIEDADE", 0, 120, 70},
                 {"Tipo Estabelecimento:", "TIPO_ESTABELECIMENTO", 190, 130, 90},
                 {"Latitude:", "LATITUDE", 420, 56, 80, true},
                 {"Longitude:", "LONGITUDE", 568, 64, 86, true}});
        m.linha(compl1, 32,
                {{"Município Próximo:", "MUNICIPIO_PROXIMO", 0, 120, 210},
                 {"Classificação Produtor:", "CLASSIFICACAO_PRODUTOR", 330, 136, 252}});
        report::Band& acesso = m.texto(compl1, "ppAcesso", "Acesso a Propriedade:", "ACESSO_PROPRIEDADE");
        report::Band& compl2 = acesso.AddChild("ppCadastros");
        compl2.Height = 18;
        m.linha(compl2, 2,
                {{"Cad Ambiental Rural:", "NUMERO_CAR", 0, 120, 330},
                 {"N. Título Propriedade:", "NUMERO_TITULO", 450, 130, 138}});
        // The band the block ends with so far. Level 2 leaves it here and level 3 moves it to the
        // last of its extra bands, so the separator below closes either block.
        report::Band* ultima = &compl2;
        if (nivel == 3) {
            // The facilities and exploitation types, three to a line.
            report::Band& inst = compl2.AddChild("ppInstalacoes");
            // Whole-number division: a band 720 wide gives columns 240 apart. Each cell uses passo
            // - 44 for the caption and 34 for the value, leaving 10 free before the next column.
            const int porLinha = 3, passo = largura / porLinha;
            // Rounds the number of lines up: the 20 entries give (20 + 2) / 3 = 7 lines, hence a
            // height of 4 + 15 * 7 = 109.
            inst.Height = 4 + 15 * int((std::size(kIndicadores) + porLinha - 1) / porLinha);
            for (size_t i = 0; i < std::size(kIndicadores); ++i) {
                const int left = int(i % porLinha) * passo, top = 2 + 15 * int(i / porLinha);
                m.linha(inst, top, {{kIndicadores[i].rotulo, kIndicadores[i].coluna, left, passo - 44, 34}});
            }
            report::Band& producao = inst.AddChild("ppProducao");
            producao.Height = 18;
            m.linha(producao, 2,
                    {{"Criação e Alimentação:", "CRIACAO_ALIMENTACAO", 0, 150, 110},
                     {"Tipos de Roçada:", "TIPOS_ROCADA", 300, 110, 100}});
            report::Band& pastagem = m.texto(producao, "ppPastagem", "Pastagem:", "PASTAGEM");
            report::Band& aguada = m.texto(pastagem, "ppAguada", "Tipos de Aguada:", "TIPOS_AGUADA");
            // The reference returned by texto is to a band of the report, so its address stays
            // usable after this block ends.
            ultima = &m.texto(aguada, "ppDestino", "Destino Animais Mortos:", "DESTINO_ANIMAL_MORTO");
        }
        // A line closes each property's block.
        report::Band& fim = ultima->AddChild("ppSeparador");
        fim.Height = 8;
        fim.Frame.Bottom = true;
    }

    // Page footer: the product, the user, the moment of printing and the page.
    report::Band& rod = r->AddBand(report::BandType::PageFooter, "ppFooterBand1");
    rod.Height = 22;
    rod.Frame.Top = true;
    m.rotulo(rod, "VELMARIX Software", 0, 5, false);
    m.rotulo(rod, "Usuário:", 170, 5, false);
    // Left empty here, because the user is written by antesDeImprimir before each printing.
    partes.usuario = &m.rotulo(rod, "", 214, 5, false);
    m.rotulo(rod, "Emissão:", 420, 5, false);
    auto& emissao = rod.Add<report::SysData>("ppSystemVariable1");
    emissao.Data = report::SysData::Kind::DateTime;
    emissao.Left = 470;
    emissao.Top = 5;
    emissao.Font.Size = 8;
    m.rotulo(rod, "Página:", 630, 5, false);
    auto& pagina = rod.Add<report::SysData>("ppSystemVariable2");
    pagina.Data = report::SysData::Kind::PageNumber;
    pagina.Left = 672;
    pagina.Top = 5;
    pagina.Width = 44;
    pagina.Align = report::Alignment::Right;
    pagina.Font.Size = 8;
    return r;
}

// ---------------------------------------------------------------- values

namespace {

// A farmer code typed in a numeric edit (codes are whole numbers).
int numeroDe(const TNumEdit* e)
{
    const double v = e->Value();
    // The limits are applied before the conversion because turning a double that does not fit into
    // an int is undefined. Fractions are cut towards zero, so 12.9 reads as 12.
    return v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : int(v);
}

} // namespace

// The range check, the query parameters and the name lookup all go through numeroDe, so they agree
// on the code for a given entry.
int TF_RPropriedadeRural::PecuaristaInicial() const { return numeroDe(edtPecuaristaInicial); }
int TF_RPropriedadeRural::PecuaristaFinal() const { return numeroDe(edtPecuaristaFinal); }

report::Report* TF_RPropriedadeRural::Layout() const
{
    switch (rgImprimir->ItemIndex()) {
    case 1:
        return ppReport2;
    case 2:
        return ppReport3;
    // Takes the first item and also any index outside the list, such as no choice at all, so a
    // layout is always returned.
    default:
        return ppReport1;
    }
}

// ---------------------------------------------------------------- farmer choice

void TF_RPropriedadeRural::edtPecuaristaInicialKeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    // Goes through the button's click, so key and mouse take the same path into pesquisa.
    if (Key == ui::VK_F3) b_PecuaristaInicial->Click();
}

void TF_RPropriedadeRural::edtPecuaristaFinalKeyDown(ui::Component*, ui::Word& Key, ui::ShiftState)
{
    if (Key == ui::VK_F3) b_PecuaristaFinal->Click();
}

// Lets the user pick a farmer and puts the code into the given edit; the two search buttons differ
// only in the edit they pass.
void TF_RPropriedadeRural::pesquisa(TNumEdit* edit)
{
    edit->SetFocus();
    const rtl::Variant codigo = F_PesquisaGlobal5->Open(kPesquisaPecuaristas, 1, 2, 3, pgWordSearch, "");
    // Without a code the edit and the name beside it stay as they were.
    if (codigo.isNull()) return;
    edit->SetValue(codigo.toDouble());
    if (edit->OnExit) edit->OnExit(edit);
}

void TF_RPropriedadeRural::b_PecuaristaInicialClick(ui::Component*) { pesquisa(edtPecuaristaInicial); }
void TF_RPropriedadeRural::b_PecuaristaFinalClick(ui::Component*) { pesquisa(edtPecuaristaFinal); }

// Shows the name for the code in edit. Code 0 stands for no bound and is answered without touching
// the database.
void TF_RPropriedadeRural::mostraNome(TNumEdit* edit, ui::Label* nome)
{
    const int codigo = numeroDe(edit);
    if (codigo == 0) {
        nome->SetCaption(kTodos);
        return;
    }
    // The caption is assigned only once the lookup has returned, so after a failure the label
    // still shows the previous name. A std::exception raised in the lookup is answered with the
    // same warning.
    try {
        nome->SetCaption(
            BuscaCampo("VORDA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", rtl::Variant(int64_t(codigo))).toString());
    } catch (const std::exception&) {
        ui::App().MessageBox("Pecuarista não encontrado.", "Registro não encontrado.", ui::MB_OK | ui::MB_ICONWARNING);
        // The failed exit keeps the focus in the edit.
        throw rtl::EAbort();
    }
}

void TF_RPropriedadeRural::edtPecInicial(ui::Component*) { mostraNome(edtPecuaristaInicial, lbpecuaristaInicial); }

void TF_RPropriedadeRural::edtPecuaristaFinalExit(ui::Component*) { mostraNome(edtPecuaristaFinal, lbpecuaristafinal); }

// ---------------------------------------------------------------- preview and print

void TF_RPropriedadeRural::q_PropriedadeRuralBeforeOpen(db::Query& DataSet)
{
    // The edits are read at this moment, so codes changed since the last opening take effect.
    DataSet.ParamByName("PECUARISTA_INICIAL").setAsInteger(PecuaristaInicial());
    DataSet.ParamByName("PECUARISTA_FINAL").setAsInteger(PecuaristaFinal());
}

// Serves preview and print alike: checks the range, runs the query again with the current codes
// and hands the chosen layout to the printer or to a preview form. A refused range throws before
// the query is closed, so the previous result stays open.
void TF_RPropriedadeRural::B_VisualizaClick(ui::Component* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // A final code of 0 is no upper bound, as the query and the header read it.
    if (PecuaristaFinal() != 0 && PecuaristaFinal() < PecuaristaInicial()) {
        // Reached with 20 and 10, for example; 20 and 20 pass as a single farmer, and 20 and 0
        // pass as open-ended.
        ui::App().MessageBox("O código do pecuarista inicial não pode ser maior que o final.", "Intervalo inválido.",
                             ui::MB_OK | ui::MB_ICONWARNING);
        throw rtl::EAbort();
    }
    // An open query would keep its old rows; closing it first makes Open execute again with the
    // new parameters.
    q_PropriedadeRural->Close();
    // The query has no before-open event of its own: its handler runs right before opening.
    q_PropriedadeRuralBeforeOpen(*q_PropriedadeRural);
    q_PropriedadeRural->Open();
    report::Report* relatorio = Layout();
    if (Sender == B_Imprime) {
        relatorio->DeviceType = report::Device::Printer;
        relatorio->Print();
        return;
    }
    if (relatorio != ppReport1) relatorio->DeviceType = report::Device::Screen;
    auto* preview = ui::CreateForm<TF_Preview>(this);
    // The global pointer names this preview while Execute runs and is reset on both ways out.
    F_Preview = preview;
    try {
        preview->Execute(*relatorio);
    } catch (...) {
        // The same cleanup as after a normal end, done before the exception travels on, so
        // F_Preview is not left pointing to a released form.
        preview->Release();
        F_Preview = nullptr;
        throw;
    }
    preview->Release();
    F_Preview = nullptr;
}

// Fills the parts of one layout that the query does not supply. It runs as each report starts, so
// logo and user are fetched anew for every run.
void TF_RPropriedadeRural::antesDeImprimir(int nivel)
{
    Layout_& p = *partes_[size_t(nivel - 1)];
    framework::CarregaLogotipo(*p.logo);
    p.usuario->Caption = UsuarioBanco();
}

// The three handlers differ only in the level they pass on, and they leave the print flag as they
// received it.
void TF_RPropriedadeRural::ppReport1BeforePrint(report::Report&, bool&) { antesDeImprimir(1); }
void TF_RPropriedadeRural::ppreport2BeforePrint(report::Report&, bool&) { antesDeImprimir(2); }
void TF_RPropriedadeRural::ppReport3BeforePrint(report::Report&, bool&) { antesDeImprimir(3); }
