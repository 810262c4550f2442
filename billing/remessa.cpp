// Remittance and return files of a batch: the bank's writer or reader does the layout; the
// batch picks the bank, recognises the return layout and writes or reads the file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "bankregistry.h"
#include "cnab.h"
#include "cobranca.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/stringlist.h"

namespace billing {

namespace {

const char kSemProcessamento[] = "Processamento de arquivos remessa / retorno para o banco %s não está disponível";

[[noreturn]] void FalhaArquivo(const std::string& acao, const std::string& caminho)
{
    throw rtl::Exception("Não foi possível " + acao + " o arquivo " + caminho + ": " + std::strerror(errno));
}

// A temporary file beside the final one; removed unless it was renamed into place. Messages
// name the file as the caller gave it.
class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const std::string& nome) : nome_(nome)
    {
        // A link is followed: the file it points at is the one replaced, as writing through
        // the link would.
        std::error_code erro;
        const std::filesystem::path alvo = std::filesystem::canonical(nome, erro);
        destino_ = erro ? nome : alvo.string();
        temporario_ = destino_ + ".XXXXXX";
        fd_ = mkstemp(temporario_.data());
        if (fd_ < 0) FalhaArquivo("criar", nome_);
        // mkstemp makes the file private; give it the mode the final file would have had.
        struct stat atual;
        mode_t modo;
        if (stat(destino_.c_str(), &atual) == 0) {
            modo = atual.st_mode & 07777;
        } else {
            const mode_t mascara = umask(0);
            umask(mascara);
            modo = 0666 & ~mascara;
        }
        fchmod(fd_, modo);
    }
    ~ArquivoTemporario()
    {
        if (fd_ >= 0) close(fd_);
        if (!renomeado_) unlink(temporario_.c_str());
    }
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;

    void Escrever(std::string_view dados)
    {
        while (!dados.empty()) {
            const ssize_t n = write(fd_, dados.data(), dados.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                FalhaArquivo("gravar", nome_);
            }
            dados.remove_prefix(static_cast<size_t>(n));
        }
    }

    // Flushes the content to disk and puts the file in place of the final one.
    void Concluir()
    {
        if (fsync(fd_) != 0) FalhaArquivo("gravar", nome_);
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) FalhaArquivo("gravar", nome_);
        if (rename(temporario_.c_str(), destino_.c_str()) != 0) FalhaArquivo("gravar", nome_);
        renomeado_ = true;
    }

private:
    const std::string& nome_;
    std::string destino_;
    std::string temporario_;
    int fd_ = -1;
    bool renomeado_ = false;
};

// The lines in Windows-1252 with CR LF after each one, no byte-order mark. The file under
// `caminho` is replaced only once the whole content is written.
void SalvarArquivo(const rtl::TStringList& linhas, const std::string& caminho)
{
    ArquivoTemporario arquivo(caminho);
    constexpr size_t kBloco = 1 << 20;
    std::string bloco;
    bloco.reserve(kBloco + 1024);
    for (const std::string& linha : linhas.Lines()) {
        if (cnab::Ascii(linha)) bloco += linha;
        else bloco += rtl::Utf8ToCp1252(linha);
        bloco += "\r\n";
        if (bloco.size() >= kBloco) {
            arquivo.Escrever(bloco);
            bloco.clear();
        }
    }
    arquivo.Escrever(bloco);
    arquivo.Concluir();
}

// The open file of a return, read block by block.
class ArquivoLido {
public:
    explicit ArquivoLido(const std::string& caminho) : caminho_(caminho)
    {
        fd_ = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) FalhaArquivo("abrir", caminho);
    }
    ~ArquivoLido() { close(fd_); }
    ArquivoLido(const ArquivoLido&) = delete;
    ArquivoLido& operator=(const ArquivoLido&) = delete;

    // Appends up to `n` bytes to `destino`; 0 at the end of the file.
    size_t Ler(std::string& destino, size_t n)
    {
        const size_t antes = destino.size();
        destino.resize(antes + n);
        for (;;) {
            const ssize_t lidos = read(fd_, destino.data() + antes, n);
            if (lidos >= 0) {
                destino.resize(antes + static_cast<size_t>(lidos));
                return static_cast<size_t>(lidos);
            }
            if (errno != EINTR) FalhaArquivo("ler", caminho_);
        }
    }

private:
    const std::string& caminho_;
    int fd_;
};

// The lines of a text file: a byte-order mark says UTF-8 or UTF-16, otherwise Windows-1252;
// a line ends with CR LF, LF or CR.
rtl::TStringList CarregarArquivo(const std::string& caminho)
{
    rtl::TStringList linhas;
    ArquivoLido arquivo(caminho);
    constexpr size_t kBloco = 1 << 20;
    std::string bloco;
    bloco.reserve(2 * kBloco);
    while (bloco.size() < 3 && arquivo.Ler(bloco, 3 - bloco.size()) > 0) {}
    if (bloco.rfind("\xFF\xFE", 0) == 0 || bloco.rfind("\xFE\xFF", 0) == 0) {
        linhas.LoadFromFile(caminho); // UTF-16: rare enough for the general reader
        return linhas;
    }
    const bool utf8 = bloco.rfind("\xEF\xBB\xBF", 0) == 0;
    size_t i = utf8 ? 3 : 0;
    bool fim = false;
    bool crPendente = false; // the block ended in CR: a LF opening the next one belongs to it
    while (!fim) {
        fim = arquivo.Ler(bloco, kBloco) == 0;
        if (crPendente && i < bloco.size()) {
            if (bloco[i] == '\n') ++i;
            crPendente = false;
        }
        while (i < bloco.size()) {
            size_t j = i;
            bool ascii = true;
            while (j < bloco.size() && bloco[j] != '\r' && bloco[j] != '\n') {
                if (static_cast<unsigned char>(bloco[j]) >= 0x80) ascii = false;
                ++j;
            }
            if (j == bloco.size() && !fim) break; // the rest of the line is in the next block
            const std::string_view linha(bloco.data() + i, j - i);
            linhas.Add(ascii || utf8 ? std::string(linha) : rtl::Cp1252ToUtf8(linha));
            if (j == bloco.size()) {
                i = j;
                break;
            }
            i = j + 1;
            if (bloco[j] == '\r') {
                if (i < bloco.size()) {
                    if (bloco[i] == '\n') ++i;
                } else {
                    crPendente = true;
                }
            }
        }
        bloco.erase(0, i);
        i = 0;
    }
    return linhas;
}

bool ArquivoExiste(const std::string& caminho)
{
    struct stat info;
    return stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool TqvCobranca::GerarRemessa()
{
    if (Titulos.Count() == 0)
        throw rtl::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    rtl::TStringList remessa;
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
    const bool gerar = CallBankOperation<GerarRemessaFn>(
        NormalizarCodigoBanco(Titulos[0].Cedente.ContaBancaria.Banco.Codigo()), "GerarRemessa", kSemProcessamento,
        "A geração de arquivo remessa para o banco %s não está disponível", *this, remessa);
    if (gerar) SalvarArquivo(remessa, NomeArquivo);
    return gerar;
}

bool TqvCobranca::LerRetorno()
{
    Titulos.Clear();
    if (!ArquivoExiste(NomeArquivo)) throw rtl::Exception("O arquivo " + NomeArquivo + " não foi localizado");
    rtl::TStringList retorno = CarregarArquivo(NomeArquivo);
    if (retorno.Count() < 3) return false;

    const cnab::LinhaRetorno header(retorno[0], 1);
    std::string banco;
    if (header.Tamanho() == 240) {
        LayoutArquivo = laCNAB240;
        if (!header.Igual(143, "2"))
            throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
        banco = header.Campo(1, 3);
    } else if (header.Tamanho() == 400) {
        LayoutArquivo = laCNAB400;
        if (!header.Igual(1, "02RETORNO01COBRANCA"))
            throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
        banco = header.Campo(77, 3);
    } else {
        LayoutArquivo = laOutro;
        throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
    TipoMovimento = tmRetorno;

    // The bank's answer is passed on: a bank that reads nothing does not make an empty
    // success, and a reader that fails leaves no half-read list behind.
    try {
        const bool lido = CallBankOperation<LerRetornoFn>(
            banco, "LerRetorno", kSemProcessamento,
            "O processamento de arquivo retorno do banco %s não está disponível", *this, retorno);
        if (!lido) Titulos.Clear();
        return lido;
    } catch (...) {
        Titulos.Clear();
        throw;
    }
}

} // namespace billing
