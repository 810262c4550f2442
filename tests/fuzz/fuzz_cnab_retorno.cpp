// Return files of the bank batches: the bytes as a file on disk, read as the batch reads it
// (byte-order mark and encoding, layout, then the reader of the bank its header names), and
// the report of what was read. A refusal is an error of the run time; any other exception, a
// crash, a leak or undefined behaviour is a fault.
#include "billing/banks/banks.h"
#include "billing/cobranca.h"
#include "rtl/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string arquivo;

void Remove() { std::remove(arquivo.c_str()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    billing::banks::RegisterBankModules();
    std::string modelo = (std::filesystem::temp_directory_path() / "fuzz-cnab-XXXXXX").string();
    const int fd = mkstemp(modelo.data());
    if (fd < 0) std::abort();
    close(fd);
    arquivo = modelo;
    std::atexit(Remove);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(arquivo.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    billing::TqvCobranca lote;
    lote.NomeArquivo = arquivo;
    try {
        if (lote.LerRetorno()) (void)lote.GerarRelatorio();
    } catch (const rtl::Exception&) {}
    return 0;
}
