/*
 * Constant tables are turned into five global mapping lists, whose entries pair an item text with
 * a column, a field and a JSON type. InitializeUDeDadosParaJSON hands each global to Cria, which
 * fills a new list through a PreencheLista function and publishes it only once it is complete.
 * Code that reads the lists through the globals must run between that call and
 * FinalizeUDeDadosParaJSON, which empties and deletes them through Libera. Nothing here locks, so
 * start-up and shutdown must not overlap with any use of the lists.
 */
#include "services/UDeDadosParaJSON.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

TDeDadosParaJSONList* ListaTituloJSON = nullptr;
TDeDadosParaJSONList* ListaImpressaoJSON = nullptr;
TDeDadosParaJSONList* ListaCedenteJSON = nullptr;
TDeDadosParaJSONList* ListaContaJSON = nullptr;
TDeDadosParaJSONList* ListaConvenioJSON = nullptr;

// The index is taken after the append, so the first entry gets 0. A null Entry is accepted and
// leaves an item without an entry, as ExtractObject does.
int TDeDadosParaJSONList::AddObject(const std::string& S, std::unique_ptr<TDeDadosParaJSON> Entry)
{
    FItems.emplace_back(S, std::move(Entry));
    return Count() - 1;
}

void TDeDadosParaJSONList::CheckIndex(int Index) const
{
    // An Index equal to Count() is refused as well: a list of one item accepts only 0, and an
    // empty list accepts none.
    if (Index < 0 || Index >= Count()) throw rtl::Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

// The reference points into the vector, so a later AddObject that makes it grow, or a Clear,
// leaves it dangling. Copy the text to keep it longer.
const std::string& TDeDadosParaJSONList::Strings(int Index) const
{
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].first;
}

// The list keeps ownership. The entry sits on the heap, so the pointer survives growth of the list
// but not Clear; it is null once ExtractObject has taken the entry.
TDeDadosParaJSON* TDeDadosParaJSONList::Objects(int Index) const
{
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].second.get();
}

std::unique_ptr<TDeDadosParaJSON> TDeDadosParaJSONList::ExtractObject(int Index)
{
    CheckIndex(Index);
    // Moving out leaves a null pointer in the item, so Count and the other indexes do not change.
    // A second call for the same index returns null.
    return std::move(FItems[static_cast<size_t>(Index)].second);
}

int TDeDadosParaJSONList::IndexOf(const std::string& S) const
{
    // Linear search from the front: in the list built from kTitulo, "cep" finds CEP at index 9. Of
    // several items with the same text only the first can be reached this way.
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(FItems[static_cast<size_t>(i)].first, S)) return i;
    return -1;
}

void TDeDadosParaJSONList::Clear()
{
    // Index order, as the entries were added.
    for (auto& item : FItems) item.second.reset();
    // A vector does not promise the order in which it destroys its elements, so the loop has
    // already freed the entries and only null pointers are dropped here.
    FItems.clear();
}

namespace {

// Short aliases that keep each table row on one line. They are declared below the list's methods,
// whose parameter S is a text and has nothing to do with them.
constexpr TJSONTipoCampo S = TJSONTipoCampo::tpString;
constexpr TJSONTipoCampo I = TJSONTipoCampo::tpInteger;
constexpr TJSONTipoCampo B = TJSONTipoCampo::tpBoolean;
constexpr TJSONTipoCampo M = TJSONTipoCampo::tpMoney;

// A column of the bank-slip query and the registration service's field it fills; the
// column is also the item text, empty where the service's field has no column.
struct ColunaCampo {
    const char* coluna;
    const char* campo;
    TJSONTipoCampo tipo;
};

// A field of the service that no column fills: the item text names it; the entry's
// column and field stay empty.
struct Campo {
    const char* campo;
    TJSONTipoCampo tipo;
};

// Row order becomes list order and so fixes the indexes: LOCAL_PAGAMENTO is 0 and VALOR, the only
// money field, is 22. A row inserted in the middle shifts all those after it.
constexpr ColunaCampo kTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", S},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", S},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", S},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", S},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", S},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", S},
    {"EMAIL_FINANCEIRO", "SacadoEmail", S},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", S},
    {"BAIRRO", "SacadoEnderecoBairro", S},
    {"CEP", "SacadoEnderecoCep", S},
    {"CIDADE", "SacadoEnderecoCidade", S},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", S},
    {"ENDERECO", "SacadoEnderecoLogradouro", S},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", S},
    {"UF", "SacadoEnderecoUf", S},
    {"NOME_CLIENTE", "SacadoNome", S},
    {"SacadoTelefone", "SacadoTelefone", S},
    {"SacadoCelular", "SacadoCelular", S},
    {"DATA_EMISSAO", "TituloDataEmissao", S},
    {"DATA_VENCIMENTO", "TituloDataVencimento", S},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", S},
    {"NUMERO_TITULO", "TituloNumeroDocumento", S},
    {"VALOR", "TituloValor", M},
    {"ACEITE_COBRANCA", "TituloAceite", S},
    {"TituloDocEspecie", "TituloDocEspecie", S},
    {"", "TituloCodDesconto", S},
    {"DATA_DESCONTO", "TituloDataDesconto", S},
    {"DESCONTO", "TituloValorDescontoTaxa", S},
    {"", "TituloCodDesconto2", S},
    {"", "TituloDataDesconto2", S},
    {"", "TituloValorDescontoTaxa2", S},
    {"", "TituloCodigoJuros", S},
    {"", "TituloDataJuros", S},
    {"", "TituloValorJuros", S},
    {"TituloCodigoMulta", "TituloCodigoMulta", S},
    {"TituloDataMulta", "TituloDataMulta", S},
    {"MULTA", "TituloValorMultaTaxa", S},
    {"CODIGO_PROTESTO", "titulocodprotesto", S},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", S},
    {"", "TituloCodBaixaDevolucao", S},
    {"", "TituloPrazoBaixa", S},
    {"", "TituloSacadorAvalista", S},
    {"", "TituloSacadorAvalistaEndereco", S},
    {"", "TituloSacadorAvalistaCidade", S},
    {"", "TituloSacadorAvalistaCEP", S},
    {"", "TituloSacadorAvalistaUF", S},
    {"", "TituloInscricaoSacadorAvalista", S},
    {"", "TituloEmissaoBoleto", S},
    {"", "TituloCategoria", S},
    {"", "TituloPostagemBoleto", S},
    {"", "TituloCodEmissaoBloqueto", S},
    {"", "TituloOutrosAcrescimos", S},
    {"", "TituloInformacoesAdicionais", S},
    {"", "TituloInstrucoes", S},
    {"", "TituloParcela", S},
    {"", "TituloVariacaoCarteira", S},
    {"", "TituloCodigoReferencia", S},
    {"", "TituloTipoCobranca", S},
    {"hibrido", "hibrido", B},
};

constexpr ColunaCampo kImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", I},
};

// clang-format off
constexpr Campo kCedente[] = {
    {"CedenteRazaoSocial", S},
    {"CedenteNomeFantasia", S},
    {"CedenteCPFCNPJ", S},
    {"CedenteEnderecoLogradouro", S},
    {"CedenteEnderecoNumero", S},
    {"CedenteEnderecoComplemento", S},
    {"CedenteEnderecoBairro", S},
    {"CedenteEnderecoCEP", S},
    {"CedenteEnderecoCidadeIBGE", S},
    {"CedenteTelefone", S},
    {"CedenteEmail", S},
};

constexpr Campo kConta[] = {
    {"ContaCodigoBanco", S},
    {"ContaAgencia", S},
    {"ContaAgenciaDV", S},
    {"ContaNumero", S},
    {"ContaNumeroDV", S},
    {"ContaTipo", S},
    {"ContaCodigoBeneficiario", S},
    {"ContaCodigoEmpresa", S},
    {"ContaValidacaoAtiva", B},
    {"ContaImpressaoAtualizada", B},
};

// Only names and types stand here, no values. Conta, at index 8, is typed as an integer while
// ConvenioNumero is a string.
constexpr Campo kConvenio[] = {
    {"ConvenioNumero", S},
    {"ConvenioDescricao", S},
    {"ConvenioCarteira", S},
    {"ConvenioEspecie", S},
    {"ConvenioPadraoCNAB", S},
    {"ConvenioReiniciarDiariamente", B},
    {"ConvenioNumeroRemessa", S},
    {"ConvenioUtilizaVan", B},
    {"Conta", I},
    {"ConvenioDensidaDeRemessa", I},
    {"ConvenioApiId", S},
    {"ConvenioApiKey", S},
    {"ConvenioApiSecret", S},
    {"ConvenioEstacao", S},
    {"ConvenioNossoNumeroBanco", B},
};
// clang-format on

template <size_t N>
void Preenche(TDeDadosParaJSONList& lista, const ColunaCampo (&linhas)[N])
{
    // N is deduced from the array, so a new table row needs no count to be updated. The column
    // serves both as item text and as the entry's column.
    for (const ColunaCampo& l : linhas)
        lista.AddObject(l.coluna, std::make_unique<TDeDadosParaJSON>(l.coluna, l.campo, l.tipo));
}

// The row type selects this overload.
template <size_t N>
void Preenche(TDeDadosParaJSONList& lista, const Campo (&linhas)[N])
{
    // The name goes into the item text alone, so a reader gets it from Strings(i) and not from the
    // entry at that index.
    for (const Campo& l : linhas) lista.AddObject(l.campo, std::make_unique<TDeDadosParaJSON>("", "", l.tipo));
}

// Plain functions with one common signature, so that Cria can take any of them as a pointer.
void PreencheListaTitulo(TDeDadosParaJSONList& lista) { Preenche(lista, kTitulo); }
void PreencheListaImpressao(TDeDadosParaJSONList& lista) { Preenche(lista, kImpressao); }
void PreencheListaCedente(TDeDadosParaJSONList& lista) { Preenche(lista, kCedente); }
void PreencheListaConta(TDeDadosParaJSONList& lista) { Preenche(lista, kConta); }
void PreencheListaConvenio(TDeDadosParaJSONList& lista) { Preenche(lista, kConvenio); }

void Cria(TDeDadosParaJSONList*& lista, void (*preenche)(TDeDadosParaJSONList&))
{
    // An existing list is left alone, which makes a repeated start-up harmless and keeps pointers
    // already handed out valid.
    if (lista) return;
    // If filling throws, the unique_ptr frees the partial list and the global stays null, so a
    // later call can try again.
    auto nova = std::make_unique<TDeDadosParaJSONList>();
    preenche(*nova);
    lista = nova.release();
}

void Libera(TDeDadosParaJSONList*& lista)
{
    if (!lista) return;
    TDeDadosParaJSONList* l = lista;
    // The entries go while the global still points to the list. The destructor run by the delete
    // calls Clear once more, on a list that is empty by then.
    l->Clear();
    lista = nullptr;
    delete l;
}

} // namespace

void InitializeUDeDadosParaJSON()
{
    Cria(ListaTituloJSON, PreencheListaTitulo);
    Cria(ListaImpressaoJSON, PreencheListaImpressao);
    Cria(ListaCedenteJSON, PreencheListaCedente);
    Cria(ListaContaJSON, PreencheListaConta);
    Cria(ListaConvenioJSON, PreencheListaConvenio);
}

void FinalizeUDeDadosParaJSON()
{
    Libera(ListaTituloJSON);
    Libera(ListaImpressaoJSON);
    Libera(ListaCedenteJSON);
    Libera(ListaContaJSON);
    Libera(ListaConvenioJSON);
}
