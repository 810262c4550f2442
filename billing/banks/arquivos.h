#pragma once
#include <string>
#include <string_view>

#include "billing/cnab.h"
#include "billing/cobranca.h"
#include "rtl/stringlist.h"

// What the remittance writers and return readers of the banks share.
namespace billing::banks {

// Code and display name of the bank whose file is written or read, for the messages.
struct BancoArquivo {
    std::string codigo;
    std::string nome;
};

// The records of one file are numbered in a field of fixed width: a batch with more titles
// than the numbering can count is refused before anything is written.
void ConferirQuantidade(const TqvCobranca& ACobranca, int maximo, std::string_view layout);

// Whether the title's account is of the bank (a title of another bank is refused).
bool DoBanco(const TqvTitulo& ATitulo, const BancoArquivo& banco);

// Asks for the title's fields to be brought into the cache. Each title lies apart from the
// others (about 4.5 KB), and a record reads fields from all over it: a writer that fetches the
// next title while it writes this one does not stall on every field. The fields the records read
// lie before the guarantor.
void BuscarAdiante(const TqvTitulo& ATitulo);

// " - Nosso número: %s / Seu número: %s": names the title in a message.
std::string IdentificacaoTitulo(const TqvTitulo& ATitulo);
[[noreturn]] void OcorrenciaInvalida(const TqvTitulo& ATitulo);

// Registration type "01" (individual), "02" (company), "03" (other).
std::string CodigoInscricao(TTipoInscricao tipo);
// Reads "1"/"01" as an individual, "2"/"02" as a company, anything else as other.
TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica, std::string_view juridica);

// The payer's address from `pos`: street, number and complement (40), district
// (`larguraBairro`), postal code (8, zeros on the right), city (15) and state (2).
void EnderecoPagador(cnab::Registro& r, int pos, int larguraBairro, const TqvPessoa& sacado);

// A code of a layout's table, looked up by the value it stands for.
template <class T>
struct CodigoTabela {
    T valor;
    const char* codigo;
};
// The code of `valor`, or `outro` when the table has none.
template <class T, size_t N>
const char* CodigoDe(const CodigoTabela<T> (&tabela)[N], T valor, const char* outro = nullptr)
{
    for (const CodigoTabela<T>& c : tabela)
        if (c.valor == valor) return c.codigo;
    return outro;
}
// The remittance code of the title's occurrence; an occurrence the table lacks is refused.
template <size_t N>
const char* CodigoOcorrencia(const CodigoTabela<TTipoOcorrencia> (&tabela)[N], const TqvTitulo& ATitulo)
{
    const char* codigo = CodigoDe(tabela, ATitulo.TipoOcorrencia);
    if (!codigo) OcorrenciaInvalida(ATitulo);
    return codigo;
}

// Codes of a return file's table: de..ate stand for `valor`.
template <class T>
struct FaixaRetorno {
    int64_t de, ate;
    T valor;
};
// The value of a return code, or `outro` when the table has none.
template <class T, size_t N>
T ValorRetorno(const FaixaRetorno<T> (&tabela)[N], int64_t codigo, T outro)
{
    for (const FaixaRetorno<T>& f : tabela)
        if (codigo >= f.de && codigo <= f.ate) return f.valor;
    return outro;
}

// CNAB400 remittance: the header (positions 1-30, 47-79, 95-100 and 395-400 alike for every
// bank, the rest by `cabecalho`), one detail per title, built by `detalhe` (a title of another bank is
// refused with "Titulo não pertence ao banco"), and the trailer.
using CabecalhoRemessa400 = void (*)(cnab::Registro& r, const TqvCobranca& ACobranca, const TqvTitulo& primeiro);
using DetalheRemessa400 = void (*)(cnab::Registro& r, const TqvTitulo& t, int indice);
bool GerarRemessa400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Remessa,
                     CabecalhoRemessa400 cabecalho, DetalheRemessa400 detalhe);
// The detail fields that every CNAB400 writer places alike: the payer block at 219-234 and
// 275-351, dates, amount, bank and record number.
void DetalheComum400(cnab::Registro& r, const TqvTitulo& t, int indice);

// Clears the batch's titles unless the reading completed: a failed read leaves no half-read list.
class LeituraRetorno {
public:
    explicit LeituraRetorno(TqvCobranca& ACobranca) : cobranca_(ACobranca) { cobranca_.Titulos.Clear(); }
    ~LeituraRetorno()
    {
        if (!concluida_) cobranca_.Titulos.Clear();
    }
    LeituraRetorno(const LeituraRetorno&) = delete;
    LeituraRetorno& operator=(const LeituraRetorno&) = delete;
    bool Concluir()
    {
        concluida_ = true;
        return true;
    }

private:
    TqvCobranca& cobranca_;
    bool concluida_ = false;
};

[[noreturn]] void RetornoVazio();
// A return's detail lines are read once: the reader frees each one when its title is in the
// batch, so a large file and its titles are not held in memory side by side.
void LiberarLinha(rtl::TStringList& Retorno, size_t indice);
// A detail of a return file must have the record's length; otherwise its fields would be
// read from the wrong positions.
void ConferirTamanho(const cnab::LinhaRetorno& linha, int tamanho);

// CNAB400 return: checks the header (`mensagemHeader` follows the file name when positions
// 1-19 are wrong), reads the beneficiary name, the file date and, from `posNumeroArquivo`,
// the file number into the batch; then hands every detail line ("1" in position 1, between
// the header and the trailer) to `detalhe` with the work title, which it adds to the batch.
// Each detail line is released once its title is built (see LiberarLinha).
using LeitorDetalhe400 = void (*)(const cnab::LinhaRetorno& linha, TqvTitulo& titulo);
void LerRetorno400(TqvCobranca& ACobranca, rtl::TStringList& Retorno, const BancoArquivo& banco,
                   std::string_view mensagemHeader, int posNumeroArquivo, LeitorDetalhe400 detalhe);
// What every CNAB400 return detail holds at the same positions: the beneficiary's
// registration (2-17) and agency (18-21), and the amounts from 176 to 292.
void BeneficiarioRetorno400(const cnab::LinhaRetorno& linha, TqvTitulo& titulo);
void ValoresRetorno400(const cnab::LinhaRetorno& linha, TqvTitulo& titulo);

// The first line of a return file of `tamanho` characters sets the batch's layout; a line of
// another length is refused and the layout set to laOutro, a file without lines refused as
// empty. The first line as read.
cnab::LinhaRetorno ConferirTamanhoRetorno(TqvCobranca& ACobranca, const rtl::TStringList& Retorno, int tamanho,
                                          TLayoutArquivo layout);

} // namespace billing::banks
