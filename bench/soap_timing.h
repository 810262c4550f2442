#pragma once
// What the SOAP benchmarks share: an answer written by the run time, then read through it
// beside two bare scans of the same bytes (Qt's stream reader and libxml2's xmlReader), and
// the peak memory of reading it in a process of its own.
#include <QByteArray>
#include <QXmlStreamReader>

#include <libxml/xmlreader.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace bench {

inline double bestSeconds(const std::function<void()>& fn, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Reads every token of data with Qt's XML reader alone; returns how many there were.
inline size_t scanTokens(const QByteArray& data)
{
    QXmlStreamReader r(data);
    size_t tokens = 0;
    while (!r.atEnd()) {
        r.readNext();
        ++tokens;
    }
    return tokens;
}

// Walks every node of data with libxml2's streaming reader; returns how many there were.
inline size_t scanNodes(std::string_view data)
{
    xmlTextReaderPtr r = xmlReaderForMemory(data.data(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET);
    size_t nodes = 0;
    while (xmlTextReaderRead(r) == 1) ++nodes;
    xmlFreeTextReader(r);
    return nodes;
}

// The peak resident size (KiB) of this process so far: its own, counted from its start.
inline long peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// This program run again as a child with the given mode: the peak it reports, -1 on failure.
inline long childPeakKiB(const char* mode, const std::string& file)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* p = ::popen(("'" + self + "' " + mode + " '" + file + "'").c_str(), "r");
    if (!p) return -1;
    long peak = -1;
    if (std::fscanf(p, "%ld", &peak) != 1) peak = -1;
    return ::pclose(p) == 0 ? peak : -1;
}

struct AnswerBench {
    const char* items;                         // what the answer holds ("records", "loads")
    std::function<void()> registerTypes;       // the units' registrations
    std::function<std::string()> write;        // the answer written by the run time
    std::function<int(std::string_view)> read; // read through the run time: items that came back right
    int expected;                              // items the answer holds
};

// With "--load FILE" or "--read FILE": the child that only holds the answer's bytes, or reads
// them too, and prints its peak resident size.
inline int Run(int argc, char** argv, const AnswerBench& b)
{
    b.registerTypes();
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        std::string bytes(std::filesystem::file_size(argv[2]), '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        if (std::strcmp(argv[1], "--read") == 0 && b.read(bytes) != b.expected) return 1;
        std::printf("%ld\n", bytes.empty() ? -1 : peakKiB());
        return 0;
    }
    std::string bytes;
    const double write = bestSeconds([&] { bytes = b.write(); }, 3);
    const QByteArray data = QByteArray::fromStdString(bytes);
    const double mb = double(bytes.size()) / (1024.0 * 1024.0);
    size_t tokens = 0, nodes = 0;
    const double qt = bestSeconds([&] { tokens = scanTokens(data); }, 5);
    const double libxml = bestSeconds([&] { nodes = scanNodes(bytes); }, 5);
    int count = 0;
    const double read = bestSeconds([&] { count = b.read(bytes); }, 5);

    const std::string file =
        (std::filesystem::temp_directory_path() / ("soap_bench_answer_" + std::to_string(::getpid()) + ".xml"))
            .string();
    std::ofstream(file, std::ios::binary) << bytes;
    const long held = childPeakKiB("--load", file);
    const long peak = childPeakKiB("--read", file);
    std::filesystem::remove(file);
    // What reading costs: the child's peak above the same child holding no answer (the one that
    // only loads it, less the answer's own bytes), as a multiple of the answer's size.
    const double answerKiB = double(bytes.size()) / 1024.0;
    const double cost = double(peak) - (double(held) - answerKiB);

    std::printf("answer: %d %s, %.2f MB, %zu Qt tokens, %zu libxml2 nodes\n", count, b.items, mb, tokens, nodes);
    std::printf("bare scan, Qt (QXmlStreamReader):   %8.1f MB/s\n", mb / qt);
    std::printf("bare scan, libxml2 (xmlReader):     %8.1f MB/s\n", mb / libxml);
    std::printf("run time, read into contracts:      %8.1f MB/s  (%.2fx the Qt scan's time, %.2fx xmlReader's)\n",
                mb / read, read / qt, read / libxml);
    std::printf("run time, write from contracts:     %8.1f MB/s  (%.2fx the Qt scan's time)\n", mb / write, write / qt);
    if (held < 0 || peak < 0) {
        std::printf("peak memory of reading: the child process failed\n");
        return 1;
    }
    std::printf("peak memory of reading: %.1f MB, %.2fx the answer's size (child's max RSS %.1f MB, %.1f MB "
                "holding the answer alone)\n",
                cost / 1024.0, cost / answerKiB, double(peak) / 1024.0, double(held) / 1024.0);
    return count == b.expected ? 0 : 1;
}

} // namespace bench
