/*
 * Turns constant tables of column, field and JSON type into eight lists on the heap, and frees
 * them again. kListas ties each table to the global pointer it fills, so building and freeing are
 * loops over the same rows, and a new list needs a table, a global and a row there. Calls are
 * counted and must come in pairs, Initialization first. Nothing here locks, so the calls must not
 * overlap between threads.
 */
#include "integrations/UMapeamentoEcotrace.h"

#include <span>

TDeDadosParaJSONList* MapaEscalaAbate = nullptr;
TDeDadosParaJSONList* MapaNotaProdutor = nullptr;
TDeDadosParaJSONList* MapaClassificacaoCarcaca = nullptr;
TDeDadosParaJSONList* MapaPesagemCarcaca = nullptr;
TDeDadosParaJSONList* MapaPesagemCarcacaSemLote = nullptr;
TDeDadosParaJSONList* MapaCarcacaLote = nullptr;
TDeDadosParaJSONList* MapaFornecedorLote = nullptr;
TDeDadosParaJSONList* MapaLadoCarcaca = nullptr;

namespace {

struct Mapeamento {
    const char* coluna;
    const char* campo;
    TJSONTipoCampo tipo;
};

constexpr auto S = TJSONTipoCampo::tpString;
constexpr auto N = TJSONTipoCampo::tpNumeric;
constexpr auto I = TJSONTipoCampo::tpInteger;
constexpr auto D = TJSONTipoCampo::tpDate;

// The five fields of the schedule that no dataset column feeds carry a single blank.
const Mapeamento kEscalaAbate[] = {
    {"NUMERO_ORDEM_PRODUCAO", "nr_op", S},
    {"DATA_ABATE", "dt_abate", D},
    {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", S},
    {"PROPRIEDADE_RURAL", "faz_nome", S},
    {"NUMERO_CAR", "faz_num_car", S},
    {"INCRA", "faz_num_incra", S},
    {" ", "faz_num_lar_lau", S},
    {" ", "faz_num_licenca_ambiental", S},
    {" ", "faz_num_licenca_operacao", S},
    {"NIRF", "faz_num_nirf", S},
    {" ", "faz_num_sisbov", S},
    {"PROPRIEDADE_ENDERECO", "faz_endereco", S},
    {"PROPRIEDADE_CIDADE", "faz_cidade", S},
    {"PROPRIEDADE_ESTADO", "faz_estado", S},
    {"PROPRIEDADE_CEP", "faz_cep", S},
    {"ID_LOTE_ECOTRACE", "nr_lote_abate", S},
    {"SEQUENCIA", "nr_escala_abate", S},
    {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", S},
    {"CURRAIS", "nr_currais", S},
    {"SIGLA", "mercado", S},
    {"QUANTIDADE", "qtde", I},
    {"ESPECIE", "tipo_animal", S},
    {"GTAS", "gtas", S},
    {"NOME_PRODUTOR", "prod_nome_razaosocial", S},
    {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", S},
    {"INSCRICAO_PRODUTOR", "prod_num_ie", S},
    {"NUMERO_RG", "prod_rg", S},
    {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", S},
    {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", D},
    {"ENDERECO", "prod_endereco", S},
    {"CIDADE", "prod_cidade", S},
    {"UF", "prod_estado", S},
    {"CEP", "prod_cep", S},
    {"E_MAIL", "prod_email", S},
    {" ", "dt_alteracao_escala", D},
    {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", S},
};

const Mapeamento kNotaProdutor[] = {
    {"CHAVE_ACESSO", "chave", S},
    {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", S},
    {"SERIE", "serie", S},
};

// A field is "in_" plus the column name except in four rows: id_contusao, data_abate,
// id_escala_abate and in_dif. The field names therefore cannot be derived from the columns.
const Mapeamento kClassificacaoCarcaca[] = {
    {"id_acabamento", "in_id_acabamento", I},
    {"id_conformacao", "in_id_conformacao", I},
    {"id_contusao", "in_flag_contusao", I},
    {"data_abate", "in_dt_abate", D},
    {"id_destino_abate", "in_id_destino_abate", I},
    {"id_destino_mercado", "in_id_destino_mercado", N},
    {"st_genero_animal", "in_st_genero_animal", S},
    {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", S},
    {"id_escala_abate", "in_nr_escala_abate", I},
    {"id_empresa_abate", "in_id_empresa_abate", S},
    {"st_forn_ie", "in_st_forn_ie", S},
    {"id_status_integracao", "in_id_status_integracao", I},
    {"nr_banda", "in_nr_banda", I},
    {"id_maturidade", "in_id_maturidade", I},
    {"nr_lote_abate", "in_nr_lote_abate", S},
    {"id_raca", "in_id_raca", I},
    {"nr_sequencial", "in_nr_sequencial", I},
    {"nr_sequencial_final", "in_nr_sequencial_final", I},
    {"st_sisbov", "in_st_sisbov", S},
    {"st_chip", "in_st_chip", S},
    {"peso", "in_peso", N},
    {"in_dif", "in_dif", S},
    {"cod_barra_ind", "in_cod_barra_ind", S},
};

const Mapeamento kPesagemCarcaca[] = {
    {"DATA_ABATE", "in_dt_abate", D}, {"SEQUENCIA", "in_nr_sequencial", I},        {"CARCACA", "in_nr_banda", I},
    {"PESO", "in_peso", N},           {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", S},
};

// The rows of kPesagemCarcaca without ID_LOTE_ECOTRACE; a change to a shared row belongs in both
// tables.
const Mapeamento kPesagemCarcacaSemLote[] = {
    {"DATA_ABATE", "in_dt_abate", D},
    {"SEQUENCIA", "in_nr_sequencial", I},
    {"CARCACA", "in_nr_banda", I},
    {"PESO", "in_peso", N},
};

const Mapeamento kCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", D},
    {"SEQUENCIA", "in_nr_sequencial", I},
    {"CARCACA", "in_nr_banda", I},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", S},
};

const Mapeamento kFornecedorLote[] = {
    {"data_abate", "v_dt_abate", D},
    {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", S},
    {"st_forn_ie", "v_forn_ie", S},
    {"forn_nfs", "v_forn_nfes", S},
    {"nr_lote_abate", "v_nr_lote_abate", S},
    {"nr_sequencial", "v_nr_sequencial", I},
    {"nr_sequencial_final", "v_nr_sequencial_final", I},
    {"id_escala_abate", "v_nr_escala_abate", I},
};

// The date column is dt_abate here but data_abate in the other two lower-case tables; look-up
// ignores case, not spelling.
const Mapeamento kLadoCarcaca[] = {
    {"dt_abate", "in_dt_abate", D},
    {"nr_sequencial", "in_nr_sequencial", I},
    {"nr_lote_abate", "in_nr_lote_abate", S},
    {"nr_lado", "in_nr_lado", I},
};

// The member global refers to the pointer variable itself, so assigning through it changes
// MapaEscalaAbate and the others, not a copy. The span only views its table, which has static
// storage.
struct Lista {
    TDeDadosParaJSONList*& global;
    std::span<const Mapeamento> entradas;
};

// In the order they are built.
const Lista kListas[] = {
    {MapaEscalaAbate, kEscalaAbate},
    {MapaNotaProdutor, kNotaProdutor},
    {MapaClassificacaoCarcaca, kClassificacaoCarcaca},
    {MapaPesagemCarcaca, kPesagemCarcaca},
    {MapaPesagemCarcacaSemLote, kPesagemCarcacaSemLote},
    {MapaCarcacaLote, kCarcacaLote},
    {MapaFornecedorLote, kFornecedorLote},
    {MapaLadoCarcaca, kLadoCarcaca},
};

// Counts down from 0, which means not built. Two Initialization calls bring it to -2; the first
// Finalization raises it to -1 and leaves the lists alone, the second reaches 0 and frees them.
int initializationCounter = 0;

} // namespace

void LiberaListaMapeamento(TDeDadosParaJSONList*& Lista, const TLiberaEntrada& Libera)
{
    if (!Lista) return;
    for (int i = 0; i < Lista->Count(); ++i) {
        try {
            // The entry leaves the list before it is freed, so deleting the list cannot free it a
            // second time. Without a Libera, the unique_ptr deletes it at the end of this pass.
            std::unique_ptr<TDeDadosParaJSON> entrada = Lista->ExtractObject(i);
            if (Libera) Libera(std::move(entrada));
        } catch (...) {
            // One entry that cannot be freed does not keep the rest of the list.
        }
    }
    TDeDadosParaJSONList* lista = Lista;
    Lista = nullptr;
    delete lista;
}

namespace UMapeamentoEcotrace {

void Initialization()
{
    if (initializationCounter-- != 0) return;
    for (const Lista& l : kListas) {
        // The global is set before its rows are added: if adding one throws, Finalization still
        // finds the partial list, and the globals not yet reached are null and skipped.
        l.global = new TDeDadosParaJSONList;
        // The column is both the look-up key and part of the entry. Five schedule entries share
        // the blank key, so it does not identify one of them.
        for (const Mapeamento& m : l.entradas)
            l.global->AddObject(m.coluna, std::make_unique<TDeDadosParaJSON>(m.coluna, m.campo, m.tipo));
    }
}

void Finalization()
{
    if (++initializationCounter != 0) return;
    for (const Lista& l : kListas) LiberaListaMapeamento(l.global);
}

} // namespace UMapeamentoEcotrace
