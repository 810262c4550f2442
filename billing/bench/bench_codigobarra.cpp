// Slips per second of real banks: the bar code and the digitable line of a million slips, in
// rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "billing/banks/banks.h"
#include "billing/cobranca.h"

using namespace billing;

namespace {

constexpr int kSlips = 1000000;
constexpr int kRounds = 5;

// Builds kSlips slips of the prepared title, each with its own nosso número, due date and
// value, kRounds times; prints the best and the median round (a shared machine slows some).
bool Measure(const char* bank, TqvTitulo& titulo)
{
    titulo.Cedente.ContaBancaria.Banco.SetCodigo(bank);
    size_t check = 0;
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSlips; ++i) {
            titulo.NossoNumero = std::to_string(i % 10000000);
            titulo.DataVencimento = 45000 + i % 3000;
            titulo.ValorDocumento = rtl::Currency::fromRaw(1000000 + i * 37LL);
            const TqvCobCodBar codigo = titulo.CodigoBarra();
            check += codigo.LinhaDigitavel().size() + codigo.Codigo.size();
        }
        rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("bank %s: %.0f slips/s best, %.0f median (%d rounds of %d slips; %.3f us per slip at best)\n", bank,
                kSlips / rounds.front(), kSlips / rounds[rounds.size() / 2], kRounds, kSlips,
                rounds.front() * 1e6 / kSlips);
    return check == size_t(kRounds) * kSlips * (44 + 54);
}

} // namespace

int main()
{
    banks::RegisterBankModules();
    bool ok = true;

    TqvTitulo itau; // agency, account, portfolio and nosso número with their digits
    itau.Cedente.ContaBancaria.CodigoAgencia = "0057";
    itau.Cedente.ContaBancaria.NumeroConta = "12345";
    itau.Carteira = "109";
    ok = Measure("341", itau) && ok;

    TqvTitulo sicoob; // portfolio, agency, client code with its digit, nosso número, parcel
    sicoob.Cedente.ContaBancaria.CodigoAgencia = "4133";
    sicoob.Cedente.CodigoCedente = "0000012345";
    sicoob.Cedente.DigitoCodigoCedente = "6";
    sicoob.Carteira = "1";
    sicoob.Parcela = "1";
    ok = Measure("756", sicoob) && ok;
    return ok ? 0 : 1;
}
