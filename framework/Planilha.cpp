#include "framework/Planilha.h"

#include "rtl/errors.h"
#include "rtl/utf8.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace framework {

struct Planilha::Impl {
    std::string caminho;
    std::string temporario;
    int descritor = -1; // of the side file, which the writer reaches through it
    lxw_workbook* livro = nullptr;
    std::vector<lxw_worksheet*> abas;
    lxw_format* data = nullptr;
    lxw_format* dataHora = nullptr;
    // Per worksheet: sized to its cells when written, and the widest cell of each column in
    // characters.
    std::vector<bool> ajusta;
    std::vector<std::vector<double>> larguras;

    void mede(int aba, int coluna, double caracteres)
    {
        std::vector<double>& l = larguras.at(size_t(aba));
        if (l.size() <= size_t(coluna)) l.resize(size_t(coluna) + 1, 0);
        l[size_t(coluna)] = std::max(l[size_t(coluna)], caracteres);
    }
};

namespace {

void verifica(lxw_error e, const char* oque, int linha, int coluna)
{
    if (e == LXW_NO_ERROR) return;
    throw rtl::Exception(std::string(oque) + " (linha " + std::to_string(linha + 1) + ", coluna " +
                         std::to_string(coluna + 1) + "): " + lxw_strerror(e));
}

} // namespace

Planilha::Planilha(const std::string& caminho) : d_(new Impl)
{
    d_->caminho = caminho;
    const std::filesystem::path alvo(caminho);
    std::error_code ec;
    const std::filesystem::path pasta = alvo.has_parent_path() ? alvo.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(pasta, ec)) {
        delete d_;
        throw rtl::Exception("Pasta não encontrada: " + pasta.string());
    }
    if (!CriaArquivoLateral(alvo)) {
        const std::string porque = std::strerror(errno);
        delete d_;
        throw rtl::Exception("Não foi possível criar o arquivo " + caminho + ": " + porque);
    }
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = LXW_TRUE;
    // The writer opens its output by name when it closes: this name is the file made above,
    // whatever has been put at its path since.
    const std::string saida = "/proc/self/fd/" + std::to_string(d_->descritor);
    d_->livro = workbook_new_opt(saida.c_str(), &opcoes);
    if (!d_->livro) {
        DescartaArquivoLateral();
        ::close(d_->descritor);
        delete d_;
        throw rtl::Exception("Não foi possível criar o arquivo " + caminho);
    }
    d_->data = workbook_add_format(d_->livro);
    format_set_num_format(d_->data, "dd/mm/yyyy");
    d_->dataHora = workbook_add_format(d_->livro);
    format_set_num_format(d_->dataHora, "dd/mm/yyyy hh:mm:ss");
}

Planilha::~Planilha()
{
    if (d_->livro) {
        // Not concluded: nothing of it may stay on disk.
        lxw_workbook_free(d_->livro);
        DescartaArquivoLateral();
    }
    if (d_->descritor >= 0) ::close(d_->descritor);
    delete d_;
}

// Beside the target, so that the final rename stays on one file system: ".<name>.<pid>.tmp",
// created here and only here (never through a link, never over a file already there; another
// name then). Mode as for any new file.
bool Planilha::CriaArquivoLateral(const std::filesystem::path& alvo)
{
    const std::string base = "." + alvo.filename().string() + "." + std::to_string(::getpid());
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const std::string sufixo = tentativa == 0 ? std::string() : "." + std::to_string(aleatorio());
        const std::filesystem::path lateral = alvo.parent_path() / (base + sufixo + ".tmp");
        const int fd = ::open(lateral.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            d_->temporario = lateral.string();
            d_->descritor = fd;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void Planilha::DescartaArquivoLateral()
{
    std::error_code ec;
    std::filesystem::remove(d_->temporario, ec);
}

int Planilha::NovaAba(const std::string& nome)
{
    lxw_worksheet* aba = workbook_add_worksheet(d_->livro, nome.empty() ? nullptr : nome.c_str());
    if (!aba) throw rtl::Exception("Não foi possível criar a planilha \"" + nome + "\"");
    d_->abas.push_back(aba);
    d_->ajusta.push_back(false);
    d_->larguras.emplace_back();
    return int(d_->abas.size()) - 1;
}

void Planilha::Texto(int aba, int linha, int coluna, const std::string& valor)
{
    if (valor.empty()) return;
    verifica(
        worksheet_write_string(d_->abas.at(size_t(aba)), lxw_row_t(linha), lxw_col_t(coluna), valor.c_str(), nullptr),
        "Texto que não cabe na planilha", linha, coluna);
    d_->mede(aba, coluna, double(rtl::Utf8Length(valor)));
}

void Planilha::Numero(int aba, int linha, int coluna, double valor)
{
    verifica(worksheet_write_number(d_->abas.at(size_t(aba)), lxw_row_t(linha), lxw_col_t(coluna), valor, nullptr),
             "Número que não cabe na planilha", linha, coluna);
    // The general format shows at most ten significant digits.
    char texto[32];
    d_->mede(aba, coluna, double(std::snprintf(texto, sizeof texto, "%.10g", valor)));
}

void Planilha::Data(int aba, int linha, int coluna, rtl::TDateTime valor)
{
    // Day counts from 1899-12-30 are the spreadsheet's own date serials.
    const bool temHora = std::fabs(valor - std::floor(valor)) > 1e-9;
    verifica(worksheet_write_number(d_->abas.at(size_t(aba)), lxw_row_t(linha), lxw_col_t(coluna), valor,
                                    temHora ? d_->dataHora : d_->data),
             "Data que não cabe na planilha", linha, coluna);
    d_->mede(aba, coluna, temHora ? 19 : 10);
}

void Planilha::Largura(int aba, int coluna, double largura)
{
    verifica(worksheet_set_column(d_->abas.at(size_t(aba)), lxw_col_t(coluna), lxw_col_t(coluna), largura, nullptr),
             "Largura de coluna", 0, coluna);
}

void Planilha::AjustaLarguras(int aba) { d_->ajusta.at(size_t(aba)) = true; }

void Planilha::Conclui()
{
    for (size_t aba = 0; aba < d_->abas.size(); ++aba) {
        if (!d_->ajusta[aba]) continue;
        const std::vector<double>& l = d_->larguras[aba];
        // Two characters of margin; the spreadsheet takes no column wider than 255.
        for (size_t c = 0; c < l.size(); ++c)
            if (l[c] > 0) Largura(int(aba), int(c), std::min(l[c] + 2, 255.0));
    }
    lxw_workbook* livro = d_->livro;
    d_->livro = nullptr;
    const lxw_error e = workbook_close(livro);
    if (e != LXW_NO_ERROR) {
        DescartaArquivoLateral();
        throw rtl::Exception("Não foi possível gravar o arquivo " + d_->caminho + ": " + lxw_strerror(e));
    }
    std::error_code ec;
    std::filesystem::rename(d_->temporario, d_->caminho, ec);
    if (ec) {
        DescartaArquivoLateral();
        throw rtl::Exception("Não foi possível gravar o arquivo " + d_->caminho);
    }
}

} // namespace framework
