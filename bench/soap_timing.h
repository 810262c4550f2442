#pragma once
// What the SOAP benchmarks share: the best time of a few runs, and the bare token scan of an
// answer that the run time's figures are set beside.
#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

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

// Reads every token of data with the XML reader alone; returns how many there were.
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

} // namespace bench
