#pragma once
// What the fuzz targets share: an input whose first byte picks what the target does with the
// bytes after it (run_fuzz.sh gives each seed every value of that byte the target uses).
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct Input {
    unsigned selector = 0;
    std::string bytes;
};

inline Input Split(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    return {data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

} // namespace fuzz
