#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "billing/cobranca.h"

// Expected records of the bank files, written field by field at the positions of the layout
// (1-based, both ends included), so that a golden file never comes from the writer under test.
class Linha {
public:
    // A record whose every position must be given (a golden remittance record)...
    static Linha Completa(int tamanho) { return Linha(tamanho, true); }
    // ... or one whose positions left out are blank (a return-file fixture).
    static Linha Livre(int tamanho) { return Linha(tamanho, false); }

    // The field de..ate holds exactly `texto`.
    Linha& operator()(int de, int ate, std::string_view texto)
    {
        if (ate - de + 1 != static_cast<int>(texto.size()) || de < 1 || ate > static_cast<int>(texto_.size())) {
            ADD_FAILURE() << "field " << de << "-" << ate << " given " << texto.size() << " characters: \"" << texto
                          << "\"";
            return *this;
        }
        for (int p = de; p <= ate; ++p) {
            if (escrito_[p - 1]) ADD_FAILURE() << "position " << p << " given twice";
            escrito_[p - 1] = true;
            texto_[p - 1] = texto[p - de];
        }
        return *this;
    }
    Linha& Brancos(int de, int ate) { return (*this)(de, ate, std::string(ate - de + 1, ' ')); }
    Linha& Zeros(int de, int ate) { return (*this)(de, ate, std::string(ate - de + 1, '0')); }

    std::string str() const
    {
        if (completa_) {
            for (size_t p = 0; p < escrito_.size(); ++p) {
                if (!escrito_[p]) ADD_FAILURE() << "position " << p + 1 << " left out";
            }
        }
        return texto_;
    }
    operator std::string() const { return str(); }

private:
    Linha(int tamanho, bool completa)
        : texto_(static_cast<size_t>(tamanho), ' '), escrito_(static_cast<size_t>(tamanho), false), completa_(completa)
    {}
    std::string texto_;
    std::vector<bool> escrito_;
    bool completa_;
};

// Text padded with blanks (or cut) to `n` characters, for fields of a fixture.
inline std::string Largura(std::string texto, size_t n, char preenchimento = ' ')
{
    texto.resize(n, preenchimento);
    return texto;
}

// A fresh folder for the files of one test, removed afterwards.
class PastaTemporaria {
public:
    PastaTemporaria()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "cnab-XXXXXX").string();
        if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp failed");
        caminho_ = modelo;
    }
    ~PastaTemporaria()
    {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    std::string Arquivo(const std::string& nome) const { return (caminho_ / nome).string(); }
    const std::filesystem::path& Caminho() const { return caminho_; }

private:
    std::filesystem::path caminho_;
};

inline std::string LerArquivo(const std::string& caminho)
{
    std::ifstream in(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void GravarArquivo(const std::string& caminho, const std::string& bytes)
{
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The lines joined with CR LF after each one, as the files travel.
inline std::string Arquivo(const std::vector<std::string>& linhas)
{
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    return texto;
}

// The payers of the remittance tests: one with a full address that the fields must cut and
// fold, one with no address at all.
inline void PagadorCompleto(billing::TqvPessoa& s)
{
    s.TipoInscricao = billing::tiPessoaFisica;
    s.NumeroCPFCGC = "12345678909";
    s.Nome = "José da Silva";
    s.Endereco.Rua = "Rua das Flores";
    s.Endereco.Numero = "100";
    s.Endereco.Complemento = "Apto 3";
    s.Endereco.Bairro = "Centro Histórico";
    s.Endereco.CEP = "12345";
    s.Endereco.Cidade = "Campo Grande";
    s.Endereco.Estado = "MS";
}

inline void PagadorSemEndereco(billing::TqvPessoa& s, const std::string& cidade)
{
    s.TipoInscricao = billing::tiOutro;
    s.Nome = "Agropecuária Três Irmãos do Pantanal S/A";
    s.Endereco.Cidade = cidade;
    s.Endereco.Estado = "SP";
}
