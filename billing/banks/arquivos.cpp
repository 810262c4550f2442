/*
 * Holds the steps that bank units share when they write remittance files and read return files of
 * fixed-width records. For the 400-position layout, one driver writes header, details and trailer
 * and another reads them back, each calling the bank's own functions for what differs. The record
 * helpers beside them fill or read the common positions, and a bank's callback can call them.
 * Failures are raised as rtl::Exception with Portuguese messages, so a caller may be left with a
 * partly filled list.
 */
#include "arquivos.h"

#include "rtl/errors.h"

namespace billing::banks {

// Refuses an empty batch as well as one above maximo, so code that runs after it may use the first
// title.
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

// Asks the processor to load a title into its cache ahead of use, one request per 64 bytes from
// the start of the object up to SacadoAvalista. It is only a hint and changes no data. What lies
// from that member on is not requested.
void BuscarAdiante(const TqvTitulo& ATitulo)
{
    const char* inicio = reinterpret_cast<const char*>(&ATitulo);
    const char* fim = reinterpret_cast<const char*>(&ATitulo.SacadoAvalista);
    for (const char* p = inicio; p < fim; p += 64) __builtin_prefetch(p);
}

std::string IdentificacaoTitulo(const TqvTitulo& ATitulo)
{
    return " - Nosso número: " + ATitulo.NossoNumero + " / Seu número: " + ATitulo.SeuNumero;
}

// Always throws; it does not return to the caller.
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

// The two codes come from the caller, as the numbering depends on the layout being read. Any other
// code becomes tiOutro and raises no error.
TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica, std::string_view juridica)
{
    if (codigo == fisica) return tiPessoaFisica;
    if (codigo == juridica) return tiPessoaJuridica;
    return tiOutro;
}

// Writes the payer's address as one block from pos on, and only the district's width varies. With
// pos 275 and width 12, the street takes 275 to 314, the district 315 to 326, the postal code 327
// to 334, the city 335 to 349 and the state 350 to 351.
void EnderecoPagador(cnab::Registro& r, int pos, int larguraBairro, const TqvPessoa& sacado)
{
    // A scratch buffer reused from one record to the next for street, number and complement.
    thread_local std::string rua;
    const TqvEndereco& e = sacado.Endereco;
    rua.assign(e.Rua).append(" ").append(e.Numero).append(" ").append(e.Complemento);
    const int cep = pos + 40 + larguraBairro;
    r.Esquerda(pos, 40, rua)
        .Esquerda(pos + 40, larguraBairro, e.Bairro)
        .Campo(cep, 8, e.CEP.str(), true, '0')
        .Esquerda(cep + 8, 15, e.Cidade)
        .Campo(cep + 23, 2, e.Estado.str(), false, ' ');
}

// Writes the whole remittance into Remessa, replacing what it held. All titles must belong to
// banco; the first one that does not stops the run with an exception, and the records added before
// it stay in the list.
bool GerarRemessa400(const BancoArquivo& banco, TqvCobranca& ACobranca, rtl::TStringList& Remessa,
                     CabecalhoRemessa400 cabecalho, DetalheRemessa400 detalhe)
{
    Remessa.Clear();
    // The record number has six digits: the header, the details and the trailer.
    ConferirQuantidade(ACobranca, 999997, "CNAB400");
    // Exists because the quantity check has already refused an empty batch. The header takes the
    // beneficiary, branch and bank from this title alone.
    const TqvTitulo& primeiro = ACobranca.Titulos[0];
    const TqvContaBancaria& conta = primeiro.Cedente.ContaBancaria;
    cnab::Registro header(400);
    header.Literal(1, "01REMESSA01")
        .Esquerda(12, 15, "COBRANCA")
        .Direita(27, 4, conta.CodigoAgencia)
        .Esquerda(47, 30, primeiro.Cedente.Nome)
        .Direita(77, 3, conta.Banco.Codigo())
        .Data(95, 6, ACobranca.DataArquivo)
        .Literal(395, "000001");
    cabecalho(header, ACobranca, primeiro);
    Remessa.Add(header.Take());

    // Built once, ahead of the loop, as it is the same for each title.
    const std::string outroBanco = "Titulo não pertence ao banco " + banco.codigo + " - " + banco.nome;
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
        const TqvTitulo& t = ACobranca.Titulos[i];
        // The next title is requested while this one is being written; the test keeps the last
        // round from reaching past the end.
        if (i + 1 < ACobranca.Titulos.Count()) BuscarAdiante(ACobranca.Titulos[i + 1]);
        if (!DoBanco(t, banco)) throw rtl::Exception(outroBanco);
        cnab::Registro r(400);
        detalhe(r, t, i);
        Remessa.Add(r.Take());
    }
    cnab::Registro trailer(400);
    // Header and details come before it, so three titles make the trailer record 5. At the limit
    // of 999997 titles it is 999999, the largest number six digits hold.
    trailer.Literal(1, "9").Numero(395, 6, ACobranca.Titulos.Count() + 2, "Número do registro");
    Remessa.Add(trailer.Take());
    return true;
}

// Fills the detail positions common to the banks; the rest is left to the caller. indice counts
// from 0 and the header is record 1, so the first title is numbered 2.
void DetalheComum400(cnab::Registro& r, const TqvTitulo& t, int indice)
{
    const TqvCedente& cedente = t.Cedente;
    const TqvContaBancaria& conta = cedente.ContaBancaria;
    const TqvPessoa& sacado = t.Sacado;
    // Passed as a function, so the text is not put together at this point. It refers to t, which
    // has to outlive the record's use of it.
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
        .Numero(395, 6, indice + 2, "Número do registro");
    EnderecoPagador(r, 275, 12, sacado);
}

void RetornoVazio() { throw rtl::Exception("O retorno está vazio. Não há dados para processar"); }

// Names the line and both lengths in the message, so the faulty record can be found in the file.
void ConferirTamanho(const cnab::LinhaRetorno& linha, int tamanho)
{
    if (linha.Tamanho() != tamanho)
        throw rtl::Exception("Registro de tamanho inválido na linha " + std::to_string(linha.Numero()) + ": " +
                             std::to_string(linha.Tamanho()) + " caracteres em vez de " + std::to_string(tamanho));
}

// Swapping with an empty string gives the line's memory back, which clear() need not do. The entry
// itself stays, so the count and the indices of the other lines hold.
void LiberarLinha(rtl::TStringList& Retorno, size_t indice) { std::string().swap(Retorno[indice]); }

// Reads a return file: checks the header, takes its date and file number, then turns each detail
// line into a title through detalhe. The list is used up on the way, as each detail line is
// emptied once read.
void LerRetorno400(TqvCobranca& ACobranca, rtl::TStringList& Retorno, const BancoArquivo& banco,
                   std::string_view mensagemHeader, int posNumeroArquivo, LeitorDetalhe400 detalhe)
{
    // One object serves all lines. The beneficiary's name and bank code set from the header thus
    // reach each title, and a field that detalhe does not set keeps the value of the line before.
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
    // With a single line the last one is the header itself, so the test needs more than one. The
    // check for an empty line comes before its first character is looked at.
    if (Retorno.Count() > 1 && !ultima.empty() && ultima[0] == '1')
        throw rtl::Exception("O retorno termina sem o registro trailer: a linha " + std::to_string(Retorno.Count()) +
                             " é um registro de detalhe");

    // Skips the first and last lines: with five lines, i takes 1, 2 and 3. Adding 1 on the left
    // avoids subtracting from an unsigned count. Lines that are empty or do not start with '1' are
    // passed over.
    for (size_t i = 1; i + 1 < Retorno.Count(); ++i) {
        const std::string& texto = Retorno[i];
        if (texto.empty() || texto[0] != '1') continue;
        const cnab::LinhaRetorno linha(texto, static_cast<int>(i) + 1);
        ConferirTamanho(linha, 400);
        detalhe(linha, titulo);
        ACobranca.Titulos.Add(titulo);
        // Comes last, once detalhe and Add are done with the line.
        LiberarLinha(Retorno, i);
    }
}

// Reads the positions where DetalheComum400 writes the same data: type at 2, document at 4, branch
// at 18. A type written as "03" comes back as tiOutro.
void BeneficiarioRetorno400(const cnab::LinhaRetorno& l, TqvTitulo& t)
{
    t.Cedente.TipoInscricao = InscricaoLida(l.Campo(2, 2), "01", "02");
    t.Cedente.NumeroCPFCGC.assign(l.Campo(4, 14));
    t.Cedente.ContaBancaria.CodigoAgencia.assign(l.Campo(18, 4));
}

// Each amount is 13 positions wide. The fields are not all adjacent: positions 254 to 266, between
// discount and interest, are not read here.
void ValoresRetorno400(const cnab::LinhaRetorno& l, TqvTitulo& t)
{
    t.ValorDespesaCobranca = l.Centavos(176, 13);
    t.ValorIOF = l.Centavos(215, 13);
    t.ValorAbatimento = l.Centavos(228, 13);
    t.ValorDesconto = l.Centavos(241, 13);
    t.ValorMoraJuros = l.Centavos(267, 13);
    t.ValorOutrosCreditos = l.Centavos(280, 13);
}

// Checks the length of the first line only and returns it for further reading. LayoutArquivo is
// set on both outcomes: to layout when the length fits, to laOutro just before the exception, so a
// caller that catches it can still see the result.
cnab::LinhaRetorno ConferirTamanhoRetorno(TqvCobranca& ACobranca, const rtl::TStringList& Retorno, int tamanho,
                                          TLayoutArquivo layout)
{
    if (Retorno.Count() == 0) RetornoVazio();
    cnab::LinhaRetorno header(Retorno[0], 1);
    if (header.Tamanho() != tamanho) {
        ACobranca.LayoutArquivo = laOutro;
        throw rtl::Exception("Tamanho de registro diferente de " + std::to_string(tamanho) +
                             " bytes. Tamanho = " + std::to_string(header.Tamanho()) + " bytes");
    }
    ACobranca.LayoutArquivo = layout;
    return header;
}

} // namespace billing::banks
