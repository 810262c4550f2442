#pragma once
#include <functional>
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

// " - Nosso número: %s / Seu número: %s": names the title in a message.
std::string IdentificacaoTitulo(const TqvTitulo& ATitulo);
[[noreturn]] void OcorrenciaInvalida(const TqvTitulo& ATitulo);

// Registration type "01" (individual), "02" (company), "03" (other).
std::string CodigoInscricao(TTipoInscricao tipo);
// Reads "1"/"01" as an individual, "2"/"02" as a company, anything else as other.
TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica, std::string_view juridica);

// The payer's street, number and complement in one text (valid until the next call).
std::string_view EnderecoSacado(const TqvTitulo& ATitulo);

// CNAB400 remittance: header positions 1-26 and 395-400, the trailer, and the detail fields
// that every CNAB400 writer places alike (the payer block at 219-234 and 275-351, dates,
// amount, bank and record number).
void CabecalhoRemessa400(cnab::Registro& r);
void DetalheComum400(cnab::Registro& r, const TqvTitulo& t, int indice);
std::string TrailerRemessa400(int titulos);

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
// A detail of a return file must have the record's length; otherwise its fields would be
// read from the wrong positions.
void ConferirTamanho(const cnab::LinhaRetorno& linha, int tamanho);

// CNAB400 return: checks the header (`mensagemHeader` follows the file name when positions
// 1-19 are wrong), reads the beneficiary name, the file date and, from `posNumeroArquivo`,
// the file number into the batch; then hands every detail line ("1" in position 1, between
// the header and the trailer) to `detalhe` with the work title, which it adds to the batch.
using LeitorDetalhe400 = std::function<void(const cnab::LinhaRetorno& linha, TqvTitulo& titulo)>;
void LerRetorno400(TqvCobranca& ACobranca, const rtl::TStringList& Retorno, const BancoArquivo& banco,
                   std::string_view mensagemHeader, int posNumeroArquivo, const LeitorDetalhe400& detalhe);

} // namespace billing::banks
