#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "billing/bankregistry.h"
#include "billing/cobranca.h"
#include "fuzz_seeds.h"
#include "rtl/datetime.h"
#include "rtl/stringlist.h"
#include "testbank.h"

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
    fuzzseeds::Keep("cnab_retorno", bytes);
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

// The remittance lines that the bank's writer gives for the batch.
inline std::vector<std::string> RemessaDoBanco(const std::string& banco, billing::TqvCobranca& lote)
{
    rtl::TStringList linhas;
    EXPECT_TRUE(
        (*billing::GetClass("TqvBanco" + banco)->MethodAddress<billing::GerarRemessaFn>("GerarRemessa"))(lote, linhas));
    return linhas.Lines();
}

// The message of the error that the bank's writer raises for the batch.
inline std::string ErroRemessaDoBanco(const std::string& banco, billing::TqvCobranca& lote)
{
    rtl::TStringList linhas;
    return Mensagem([&] {
        (*billing::GetClass("TqvBanco" + banco)->MethodAddress<billing::GerarRemessaFn>("GerarRemessa"))(lote, linhas);
    });
}

// The bank's reader over the lines of a return file; `retorno` keeps what the reader left of them.
inline bool RetornoDoBanco(const std::string& banco, billing::TqvCobranca& lote, std::vector<std::string> linhas,
                           rtl::TStringList& retorno)
{
    fuzzseeds::Keep("cnab_retorno", Arquivo(linhas));
    for (auto& l : linhas) retorno.Add(std::move(l));
    return (*billing::GetClass("TqvBanco" + banco)->MethodAddress<billing::LerRetornoFn>("LerRetorno"))(lote, retorno);
}

inline bool RetornoDoBanco(const std::string& banco, billing::TqvCobranca& lote, std::vector<std::string> linhas)
{
    rtl::TStringList retorno;
    return RetornoDoBanco(banco, lote, std::move(linhas), retorno);
}

// The lines a reader freed once their titles were built: their 1-based numbers.
inline std::vector<int> LinhasLiberadas(const rtl::TStringList& retorno)
{
    std::vector<int> liberadas;
    for (size_t i = 0; i < retorno.Count(); ++i)
        if (retorno[i].empty() && retorno[i].capacity() < 32) liberadas.push_back(int(i) + 1);
    return liberadas;
}

// The beneficiary of the bank-file tests: a company with an account at the bank.
inline void CedenteEmpresa(billing::TqvTitulo& t, const std::string& banco)
{
    t.Cedente.TipoInscricao = billing::tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.Nome = "Frigorífico Vorda Ltda";
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
}

// The first title of the remittance tests: a trade bill due 2024-04-10 with interest, a
// discount until 2024-04-05, a rebate and a payer with a full address.
inline void TituloComEncargos(billing::TqvTitulo& t)
{
    t.DataVencimento = rtl::EncodeDate(2024, 4, 10);
    t.ValorDocumento = rtl::Currency::fromRaw(12345600);
    t.EspecieDocumento = billing::edDuplicataMercantil;
    t.AceiteDocumento = billing::adSim;
    t.DataDocumento = rtl::EncodeDate(2024, 3, 1);
    t.ValorMoraJuros = rtl::Currency::fromRaw(4100);
    t.ValorDesconto = rtl::Currency::fromInt(10);
    t.DataDesconto = rtl::EncodeDate(2024, 4, 5);
    t.ValorAbatimento = rtl::Currency::fromRaw(55000);
    PagadorCompleto(t.Sacado);
}

// The second: a cheque of one cent due 2024-12-31 with IOF only, its payer without address.
inline void TituloSemEncargos(billing::TqvTitulo& t, const std::string& cidade)
{
    t.NossoNumero = "98765";
    t.DataVencimento = rtl::EncodeDate(2024, 12, 31);
    t.ValorDocumento = rtl::Currency::fromRaw(100);
    t.EspecieDocumento = billing::edCheque;
    t.DataDocumento = rtl::EncodeDate(2024, 3, 1);
    t.ValorIOF = rtl::Currency::fromRaw(12300);
    PagadorSemEndereco(t.Sacado, cidade);
}

// A detail of a CNAB400 return file with what every bank places alike: "1", the amounts from
// 153 to 292 (a document of 1,234.56 settled with costs, IOF, rebate, discount, interest and
// other credits) and the payer's name; each bank's fixture adds its own fields.
inline Linha DetalheRetorno400()
{
    Linha l = Linha::Livre(400);
    l(1, 1, "1")(153, 165, "0000000123456")(176, 188, "0000000000250")(215, 227, "0000000000010")(
        228, 240, "0000000000020")(241, 253, "0000000000030")(267, 279, "0000000000041")(280, 292, "0000000000005")(
        325, 354, Largura("JOSE DA SILVA", 30));
    return l;
}

// The amounts and payer's name that DetalheRetorno400 gives a title.
inline void EsperarValoresRetorno400(const billing::TqvTitulo& t)
{
    EXPECT_EQ(t.ValorDocumento, rtl::Currency::fromRaw(12345600));
    EXPECT_EQ(t.ValorDespesaCobranca, rtl::Currency::fromRaw(25000));
    EXPECT_EQ(t.ValorIOF, rtl::Currency::fromRaw(1000));
    EXPECT_EQ(t.ValorAbatimento, rtl::Currency::fromRaw(2000));
    EXPECT_EQ(t.ValorDesconto, rtl::Currency::fromRaw(3000));
    EXPECT_EQ(t.ValorMoraJuros, rtl::Currency::fromRaw(4100));
    EXPECT_EQ(t.ValorOutrosCreditos, rtl::Currency::fromRaw(500));
    EXPECT_EQ(t.Sacado.Nome, Largura("JOSE DA SILVA", 30));
}

// A return file that the bank's reader refuses: its lines and the message expected.
struct RetornoRecusado {
    const char* nome;
    std::vector<std::string> linhas;
    std::string mensagem;
};

// Each file is refused with its message and leaves no title in the batch.
inline void EsperarRecusas(const std::string& banco, const std::vector<RetornoRecusado>& casos)
{
    for (const RetornoRecusado& c : casos) {
        SCOPED_TRACE(c.nome);
        billing::TqvCobranca lote;
        lote.NomeArquivo = "retorno.ret";
        EXPECT_EQ(Mensagem([&] { RetornoDoBanco(banco, lote, c.linhas); }), c.mensagem);
        EXPECT_EQ(lote.Titulos.Count(), 0);
    }
}
