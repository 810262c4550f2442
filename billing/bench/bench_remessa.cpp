// Remittance and return files of 1,000,000 titles, in MB/s each way, for bank 341's CNAB400
// and bank 104's CNAB400 and CNAB240. The titles go into as many files as each layout's record
// numbering allows; every file is written by the batch's GerarRemessa (bank writer, encoding,
// temporary file, flush, rename) and a return file of the same titles is read by LerRetorno.
// Then a bank-341 return of 100,000 titles is read by fresh processes, as a program reads the
// return it was handed (no allocator tuning, no memory of earlier work), with their peak
// memory against what the titles hold plus the file, beside the same read in this process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "billing/banks/banks.h"
#include "billing/cnab.h"
#include "billing/cobranca.h"

using namespace billing;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kTitulos = 1000000;

struct Layout {
    const char* nome;
    const char* banco;
    TLayoutArquivo layout;
    int porArquivo; // titles per file
};

void Modelo(TqvTitulo& t, const std::string& banco)
{
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.CodigoCedente = "123456";
    t.Cedente.Nome = "Frigorífico Vorda Ltda";
    TqvContaBancaria& conta = t.Cedente.ContaBancaria;
    conta.Banco.SetCodigo(banco);
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.NumeroConta = "98765";
    conta.DigitoConta = "3";
    t.Carteira = "14";
    t.NumeroDocumento = "NF-000123";
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataDocumento = 45352;
    t.ValorMoraJuros = rtl::Currency::fromRaw(4100);
    t.ValorDesconto = rtl::Currency::fromInt(10);
    t.DataDesconto = 45380;
    t.DataProtesto = 45400;
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Silva Pereira";
    t.Sacado.Endereco.Rua = "Rua das Flores";
    t.Sacado.Endereco.Numero = "100";
    t.Sacado.Endereco.Complemento = "Apto 3";
    t.Sacado.Endereco.Bairro = "Centro";
    t.Sacado.Endereco.CEP = "79000000";
    t.Sacado.Endereco.Cidade = "Campo Grande";
    t.Sacado.Endereco.Estado = "MS";
}

void Lote(TqvCobranca& lote, const Layout& l, int primeiro, int n)
{
    lote.LayoutArquivo = l.layout;
    lote.NumeroArquivo = 1 + primeiro / l.porArquivo;
    lote.DataArquivo = 45352.5;
    TqvTitulo t;
    Modelo(t, l.banco);
    for (int i = primeiro; i < primeiro + n; ++i) {
        t.NossoNumero = std::to_string(i + 1);
        t.SeuNumero = "SN" + std::to_string(i + 1);
        t.DataVencimento = 45380 + i % 60;
        t.ValorDocumento = rtl::Currency::fromRaw(100 * (1000 + i % 100000));
        lote.Titulos.Add(t);
    }
}

// A return file of the layout with the titles primeiro .. primeiro + n - 1, by position.
std::string Retorno(const Layout& l, int primeiro, int n)
{
    std::string texto;
    auto linha = [&](const cnab::Registro& r) {
        texto += r.str();
        texto += "\r\n";
    };
    if (l.layout == laCNAB400) {
        const bool caixa = std::string(l.banco) == "104";
        texto.reserve(static_cast<size_t>(n + 2) * 402);
        cnab::Registro h(400);
        h.Literal(1, "02RETORNO01COBRANCA").Esquerda(47, 30, "FRIGORIFICO VORDA LTDA").Literal(77, l.banco);
        h.Literal(95, "010324").Numero(caixa ? 390 : 109, 5, 1, "");
        linha(h);
        cnab::Registro d(400);
        d.Literal(1, "102123456780001951234").Literal(caixa ? 22 : 24, caixa ? "00000098765" : "98765");
        d.Literal(caixa ? 33 : 29, "3").Esquerda(325, 30, "JOSE DA SILVA PEREIRA");
        for (int off : {176, 215, 228, 241, 267, 280}) d.Zeros(off, 13);
        d.Literal(caixa ? 80 : 109, caixa ? "021" : "06").Literal(caixa ? 294 : 296, "150324");
        if (!caixa) d.Literal(174, "01");
        for (int i = primeiro; i < primeiro + n; ++i) {
            d.Esquerda(38, 25, "SN" + std::to_string(i + 1)).Numero(63, caixa ? 10 : 8, i + 1, "");
            d.Numero(153, 13, 1000 + i % 100000, "").Numero(395, 6, (i - primeiro + 2) % 1000000, "");
            linha(d);
        }
        cnab::Registro t(400);
        linha(t.Literal(1, "9"));
        return texto;
    }
    texto.reserve(static_cast<size_t>(2 * n + 4) * 242);
    cnab::Registro h(240);
    h.Literal(1, "10400000").Literal(18, "2").Literal(19, "12345678000195").Literal(143, "2");
    h.Esquerda(73, 30, "FRIGORIFICO VORDA LTDA");
    linha(h);
    cnab::Registro lote(240);
    linha(lote.Literal(1, "10400011T01").Numero(184, 8, 1, "").Literal(192, "01032024"));
    cnab::Registro t(240), u(240);
    t.Literal(1, "10400013").Literal(14, "T").Literal(16, "06").Literal(74, "10042024").Literal(133, "1");
    t.Esquerda(149, 40, "JOSE DA SILVA PEREIRA").Zeros(199, 15);
    u.Literal(1, "10400013").Literal(14, "U").Literal(146, "15032024");
    for (int off : {18, 33, 48, 63, 108, 123}) u.Zeros(off, 15);
    for (int i = primeiro; i < primeiro + n; ++i) {
        t.Numero(47, 10, i + 1, "").Esquerda(59, 11, "SN" + std::to_string(i + 1));
        t.Numero(82, 15, 1000 + i % 100000, "");
        linha(t);
        linha(u);
    }
    cnab::Registro tl(240), ta(240);
    linha(tl.Literal(1, "10400015"));
    linha(ta.Literal(1, "10499999"));
    return texto;
}

double Segundos(Relogio::time_point desde) { return std::chrono::duration<double>(Relogio::now() - desde).count(); }

constexpr int kTitulosFresco = 100000;
const char* const kLerFresco = "--ler-retorno";

// A line of /proc/self/status, in KB.
long StatusKb(const char* campo)
{
    std::ifstream status("/proc/self/status");
    std::string linha;
    const size_t n = std::strlen(campo);
    while (std::getline(status, linha))
        if (linha.compare(0, n, campo) == 0 && linha.size() > n && linha[n] == ':')
            return std::atol(linha.c_str() + n + 1);
    return -1;
}

// The child's side: reads the file once and prints titles, seconds, the bytes the titles hold
// once the read is over, and the resident memory before the read and at its peak (KB).
int LerEmProcessoNovo(const char* arquivo)
{
    banks::RegisterBankModules();
    TqvCobranca lote;
    lote.NomeArquivo = arquivo;
    const long antesKb = StatusKb("VmRSS");
    const size_t antes = mallinfo2().uordblks;
    const auto inicio = Relogio::now();
    if (!lote.LerRetorno()) return 1;
    const double segundos = Segundos(inicio);
    const size_t titulos = mallinfo2().uordblks - antes;
    std::printf("%d %.6f %zu %ld %ld\n", lote.Titulos.Count(), segundos, titulos, antesKb, StatusKb("VmHWM"));
    return 0;
}

struct Fresco {
    int titulos = 0;
    double segundos = 0;
    double titulosMb = 0, picoMb = 0; // the peak: resident memory above the process's start
};

bool LerFresco(const std::string& arquivo, Fresco& r)
{
    const std::string eu = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args{eu, kLerFresco, arquivo};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int canal[2];
    if (pipe(canal) != 0) return false;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, eu.c_str(), &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(canal[1]);
    std::string saida;
    char buf[256];
    for (ssize_t n; rc == 0 && (n = read(canal[0], buf, sizeof buf)) > 0;) saida.append(buf, size_t(n));
    close(canal[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    size_t titulosBytes = 0;
    long antesKb = 0, picoKb = 0;
    if (std::sscanf(saida.c_str(), "%d %lf %zu %ld %ld", &r.titulos, &r.segundos, &titulosBytes, &antesKb, &picoKb) !=
        5)
        return false;
    r.titulosMb = titulosBytes / 1e6;
    r.picoMb = (picoKb - antesKb) * 1024 / 1e6;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kLerFresco) == 0) return LerEmProcessoNovo(argv[2]);
    banks::RegisterBankModules();
    std::string modelo = (std::filesystem::temp_directory_path() / "bench-remessa-XXXXXX").string();
    if (!mkdtemp(modelo.data())) return 1;
    const std::filesystem::path pasta = modelo;

    const Layout layouts[] = {
        {"341 CNAB400", "341", laCNAB400, 500000},
        {"104 CNAB400", "104", laCNAB400, 500000},
        {"104 CNAB240", "104", laCNAB240, 40000},
    };
    // The first pass runs on memory the process has not touched yet, which costs a page fault
    // per 4 KiB on top of the work (titles take 4.5 KB each). Freed memory stays with the
    // process, so the second pass reuses it and shows the work alone.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    int falhas = 0;
    for (int passada = 1; passada <= 2; ++passada)
        for (const Layout& l : layouts) {
            double escrita = 0, leitura = 0;
            uintmax_t bytesEscritos = 0, bytesLidos = 0;
            long lidos = 0;
            for (int primeiro = 0; primeiro < kTitulos; primeiro += l.porArquivo) {
                const int n = std::min(l.porArquivo, kTitulos - primeiro);
                {
                    TqvCobranca lote;
                    Lote(lote, l, primeiro, n);
                    lote.NomeArquivo = (pasta / "remessa.rem").string();
                    const auto inicio = Relogio::now();
                    if (!lote.GerarRemessa()) ++falhas;
                    escrita += Segundos(inicio);
                    bytesEscritos += std::filesystem::file_size(lote.NomeArquivo);
                }
                {
                    TqvCobranca lote;
                    lote.NomeArquivo = (pasta / "retorno.ret").string();
                    {
                        const std::string texto = Retorno(l, primeiro, n);
                        FILE* f = std::fopen(lote.NomeArquivo.c_str(), "wb");
                        if (!f || std::fwrite(texto.data(), 1, texto.size(), f) != texto.size()) return 1;
                        std::fclose(f);
                    }
                    const auto inicio = Relogio::now();
                    if (!lote.LerRetorno()) ++falhas;
                    leitura += Segundos(inicio);
                    bytesLidos += std::filesystem::file_size(lote.NomeArquivo);
                    lidos += lote.Titulos.Count();
                }
            }
            if (lidos != kTitulos) ++falhas;
            std::printf(
                "pass %d, %s: %d titles in %d files; write %.1f MB in %.2f s = %.0f MB/s; read %.1f MB in %.2f s = "
                "%.0f MB/s\n",
                passada, l.nome, kTitulos, (kTitulos + l.porArquivo - 1) / l.porArquivo, bytesEscritos / 1e6, escrita,
                bytesEscritos / 1e6 / escrita, bytesLidos / 1e6, leitura, bytesLidos / 1e6 / leitura);
            std::fflush(stdout);
        }

    // The same kind of file read by fresh processes, and here, where memory is warm.
    const Layout& itau = layouts[0];
    const std::string arquivo = (pasta / "retorno-341.ret").string();
    {
        const std::string texto = Retorno(itau, 0, kTitulosFresco);
        FILE* f = std::fopen(arquivo.c_str(), "wb");
        if (!f || std::fwrite(texto.data(), 1, texto.size(), f) != texto.size()) return 1;
        std::fclose(f);
    }
    const double mb = std::filesystem::file_size(arquivo) / 1e6;
    std::vector<Fresco> frescos(3);
    for (Fresco& r : frescos)
        if (!LerFresco(arquivo, r) || r.titulos != kTitulosFresco) ++falhas;
    std::sort(frescos.begin(), frescos.end(), [](const Fresco& a, const Fresco& b) { return a.segundos < b.segundos; });
    double quente = 1e30;
    for (int i = 0; i < 3; ++i) {
        TqvCobranca lote;
        lote.NomeArquivo = arquivo;
        const auto inicio = Relogio::now();
        if (!lote.LerRetorno() || lote.Titulos.Count() != kTitulosFresco) ++falhas;
        quente = std::min(quente, Segundos(inicio));
    }
    const Fresco& mediana = frescos[1];
    std::printf("341 CNAB400 return of %d titles, %.1f MB: read %.1f MB/s in a fresh process (median of 3, best "
                "%.1f), %.0f MB/s warm in this process\n",
                kTitulosFresco, mb, mb / mediana.segundos, mb / frescos[0].segundos, mb / quente);
    std::printf("  fresh process's peak memory: %.0f MB = the titles' %.0f MB + %.0f MB held while reading (the file's "
                "lines; the file is %.1f MB)\n",
                mediana.picoMb, mediana.titulosMb, mediana.picoMb - mediana.titulosMb, mb);
    std::filesystem::remove_all(pasta);
    return falhas == 0 ? 0 : 1;
}
