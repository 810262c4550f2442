#include "arquivos.h"

#include "rtl/errors.h"

namespace billing::banks {

void ConferirQuantidade(const TqvCobranca& ACobranca, int maximo, std::string_view layout)
{
    if (ACobranca.Titulos.Count() == 0) throw rtl::Exception("Não há títulos para gerar remessa");
    if (ACobranca.Titulos.Count() > maximo)
        throw rtl::Exception("A remessa " + std::string(layout) + " comporta no máximo " + std::to_string(maximo) +
                             " títulos por arquivo; o lote tem " + std::to_string(ACobranca.Titulos.Count()));
}

bool DoBanco(const TqvTitulo& ATitulo, const BancoArquivo& banco)
{
    // The account's code is kept normalised to three digits (or empty), as the lookup uses it.
    return ATitulo.Cedente.ContaBancaria.Banco.Codigo() == banco.codigo;
}

std::string IdentificacaoTitulo(const TqvTitulo& ATitulo)
{
    return " - Nosso número: " + ATitulo.NossoNumero + " / Seu número: " + ATitulo.SeuNumero;
}

void OcorrenciaInvalida(const TqvTitulo& ATitulo)
{
    throw rtl::Exception("Ocorrência inválida em remessa" + IdentificacaoTitulo(ATitulo));
}

std::string CodigoInscricao(TTipoInscricao tipo)
{
    switch (tipo) {
    case tiPessoaFisica:
        return "01";
    case tiPessoaJuridica:
        return "02";
    default:
        return "03";
    }
}

TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica, std::string_view juridica)
{
    if (codigo == fisica) return tiPessoaFisica;
    if (codigo == juridica) return tiPessoaJuridica;
    return tiOutro;
}

std::string_view EnderecoSacado(const TqvTitulo& ATitulo)
{
    // A scratch buffer reused from one record to the next; only the caller's field reads it.
    thread_local std::string endereco;
    const TqvEndereco& e = ATitulo.Sacado.Endereco;
    endereco.assign(e.Rua).append(" ").append(e.Numero).append(" ").append(e.Complemento);
    return endereco;
}

void CabecalhoRemessa400(cnab::Registro& r)
{
    r.Literal(1, "01REMESSA01").Esquerda(12, 15, "COBRANCA").Literal(395, "000001");
}

void DetalheComum400(cnab::Registro& r, const TqvTitulo& t, int indice)
{
    const TqvCedente& cedente = t.Cedente;
    const TqvContaBancaria& conta = cedente.ContaBancaria;
    const TqvPessoa& sacado = t.Sacado;
    r.SetContexto([&t] { return IdentificacaoTitulo(t); });
    r.Literal(1, "1")
        .Literal(2, CodigoInscricao(cedente.TipoInscricao))
        .Direita(4, 14, cedente.NumeroCPFCGC)
        .Direita(18, 4, conta.CodigoAgencia)
        .Esquerda(38, 25, t.SeuNumero)
        .Data(121, 6, t.DataVencimento)
        .Valor(127, 13, t.ValorDocumento, "Valor do documento")
        .Direita(140, 3, conta.Banco.Codigo())
        .Zeros(143, 5)
        .Data(151, 6, t.DataDocumento)
        .Literal(219, CodigoInscricao(sacado.TipoInscricao))
        .Direita(221, 14, sacado.NumeroCPFCGC)
        .Esquerda(275, 40, EnderecoSacado(t))
        .Esquerda(315, 12, sacado.Endereco.Bairro)
        .Campo(327, 8, sacado.Endereco.CEP.str(), true, '0')
        .Esquerda(335, 15, sacado.Endereco.Cidade)
        .Campo(350, 2, sacado.Endereco.Estado.str(), false, ' ')
        .Numero(395, 6, indice + 2, "Número do registro");
}

std::string TrailerRemessa400(int titulos)
{
    cnab::Registro r(400);
    r.Literal(1, "9").Numero(395, 6, titulos + 2, "Número do registro");
    return r.Take();
}

void RetornoVazio() { throw rtl::Exception("O retorno está vazio. Não há dados para processar"); }

void ConferirTamanho(const cnab::LinhaRetorno& linha, int tamanho)
{
    if (linha.Tamanho() != tamanho)
        throw rtl::Exception("Registro de tamanho inválido na linha " + std::to_string(linha.Numero()) + ": " +
                             std::to_string(linha.Tamanho()) + " caracteres em vez de " + std::to_string(tamanho));
}

void LerRetorno400(TqvCobranca& ACobranca, const rtl::TStringList& Retorno, const BancoArquivo& banco,
                   std::string_view mensagemHeader, int posNumeroArquivo, const LeitorDetalhe400& detalhe)
{
    TqvTitulo titulo;
    if (Retorno.Count() == 0) RetornoVazio();
    const cnab::LinhaRetorno header(Retorno[0], 1);
    if (!header.Igual(1, "02RETORNO01COBRANCA"))
        throw rtl::Exception(ACobranca.NomeArquivo + std::string(mensagemHeader));
    if (!header.Igual(77, banco.codigo))
        throw rtl::Exception("Este não é um retorno de cobrança do banco " + banco.codigo + " - " + banco.nome);
    titulo.Cedente.Nome.assign(header.Aparado(47, 30));
    titulo.Cedente.ContaBancaria.Banco.SetCodigo(header.Campo(77, 3));
    ACobranca.DataArquivo = header.Data(95, 6);
    ACobranca.NumeroArquivo = static_cast<int>(header.Inteiro(posNumeroArquivo, 5));

    // A detail where the trailer should be: the file was cut short, and its last title would
    // be passed over without a word.
    const std::string& ultima = Retorno[Retorno.Count() - 1];
    if (Retorno.Count() > 1 && !ultima.empty() && ultima[0] == '1')
        throw rtl::Exception("O retorno termina sem o registro trailer: a linha " + std::to_string(Retorno.Count()) +
                             " é um registro de detalhe");

    for (size_t i = 1; i + 1 < Retorno.Count(); ++i) {
        const std::string& texto = Retorno[i];
        if (texto.empty() || texto[0] != '1') continue;
        const cnab::LinhaRetorno linha(texto, static_cast<int>(i) + 1);
        ConferirTamanho(linha, 400);
        detalhe(linha, titulo);
        ACobranca.Titulos.Add(titulo);
    }
}

} // namespace billing::banks
