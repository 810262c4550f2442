// Time to compute the bar code and the digitable line of 1,000,000 slips.
#include <chrono>
#include <cstdio>

#include "billing/bankregistry.h"
#include "billing/cobranca.h"
#include "billing/routines.h"

using namespace billing;

int main()
{
    // A bank whose free field is built like the common layouts: agency, portfolio, nosso
    // número with its digit and account, all through the shared field routines.
    BankClass banco("TqvBanco999");
    banco.Publish("CalcularDigitoNossoNumero", [](const TqvTitulo& t) {
        return DigitoModulo10(AjustarCampo(t.Cedente.ContaBancaria.CodigoAgencia, 4, false, '0') +
                              AjustarCampo(t.Carteira, 3, false, '0') + AjustarCampo(t.NossoNumero, 8, false, '0'));
    });
    banco.Publish("GetCampoLivreCodigoBarra", [](const TqvTitulo& t) {
        const auto& conta = t.Cedente.ContaBancaria;
        const std::string agenciaConta =
            AjustarCampo(conta.CodigoAgencia, 4, false, '0') + AjustarCampo(conta.NumeroConta, 5, false, '0');
        return AjustarCampo(t.Carteira, 3, false, '0') + AjustarCampo(t.NossoNumero, 8, false, '0') +
               t.CalcularDigitoNossoNumero() + agenciaConta + DigitoModulo10(agenciaConta) + "000";
    });
    RegisterClass(std::move(banco));

    TqvTitulo titulo;
    titulo.Cedente.ContaBancaria.Banco.SetCodigo("999");
    titulo.Cedente.ContaBancaria.CodigoAgencia = "0057";
    titulo.Cedente.ContaBancaria.NumeroConta = "12345";
    titulo.Carteira = "110";

    constexpr int kSlips = 1000000;
    size_t check = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSlips; ++i) {
        titulo.NossoNumero = std::to_string(i);
        titulo.DataVencimento = 45000 + i % 3000;
        titulo.ValorDocumento = rtl::Currency::fromRaw(1000000 + i * 37LL);
        const TqvCobCodBar codigo = titulo.CodigoBarra();
        check += codigo.LinhaDigitavel().size() + codigo.Codigo.size();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bar code + digitable line: %d slips in %.3f s (%.2f us per slip)\n", kSlips, secs,
                secs * 1e6 / kSlips);
    return check == size_t(kSlips) * (44 + 54) ? 0 : 1;
}
