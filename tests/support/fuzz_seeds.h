#pragma once
// The inputs the tests hand to the module's readers, kept as the fuzz targets' seeds: when
// VORDA_FUZZ_SEEDS names a folder (the sanitizer build sets it for every test), each one is
// written to <folder>/<kind>/<hash of its bytes>, once. Without it nothing is written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzseeds {

inline void Keep(const char* kind, std::string_view bytes)
{
    const char* root = std::getenv("VORDA_FUZZ_SEEDS");
    if (!root || !*root) return;
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    const std::filesystem::path dir = std::filesystem::path(root) / kind;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::filesystem::exists(dir / name, ec)) return;
    // Tests run side by side: each writes its own file and renames it into place.
    const std::filesystem::path part = dir / (std::string(name) + "." + std::to_string(::getpid()) + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    std::filesystem::rename(part, dir / name, ec);
    if (ec) std::filesystem::remove(part, ec);
}

} // namespace fuzzseeds
