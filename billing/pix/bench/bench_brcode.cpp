// Static and dynamic BR Codes per second through the PIX client component (no log).
#include <chrono>
#include <cstdio>
#include <string>

#include "billing/pix/pixcdloc.h"

using namespace pix;

namespace {

// Times count calls of make and returns codes per second. Adding up the sizes uses every result,
// so the work cannot be dropped as unused, and the printed total shows whether two runs produced
// the same amount of text.
template <class F>
double PerSecond(const char* label, int count, F&& make)
{
    size_t check = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) check += make(i).size();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = count / secs;
    std::printf("%-8s %d codes in %.3f s: %.0f per second (%zu bytes)\n", label, count, secs, rate, check);
    return rate;
}

} // namespace

int main()
{
    TPixCDLoc pix;
    pix.Recebedor().SetNome("Frigorifico Vorda Ltda");
    pix.Recebedor().SetCidade("Campo Grande");
    pix.Recebedor().SetCEP("79000000");
    const std::string key = "123e4567-e12b-12d1-a456-426655440000";
    const std::string location = "pix.example.com/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca25";
    constexpr int kCodes = 2000000;

    // Warm-up so the first timing does not pay for page faults.
    PerSecond("warm-up", kCodes / 10, [&](int i) { return pix.GerarQRCodeEstatico(key, rtl::Currency::fromRaw(i)); });
    // Each pass has its own amount, with raw values from 10000 up in steps of 100, so no code is
    // simply repeated.
    const double st = PerSecond("static", kCodes, [&](int i) {
        return pix.GerarQRCodeEstatico(key, rtl::Currency::fromRaw(10000 + i * 100LL), "Pedido", "TX12345");
    });
    // Odd passes give a zero amount and even ones 150000 raw, so both cases weigh equally in the
    // rate.
    const double dy = PerSecond("dynamic", kCodes, [&](int i) {
        return pix.GerarQRCodeDinamico(location, {}, rtl::Currency::fromRaw(i % 2 ? 0 : 150000));
    });
    // A missed aim is only printed; the exit status stays 0.
    std::printf("aim: 1500000 per second; static %s, dynamic %s\n", st >= 1.5e6 ? "met" : "missed",
                dy >= 1.5e6 ? "met" : "missed");
    return 0;
}
