#include "bankmodule.h"
#include "billing/routines.h"
#include "cnab400.h"
#include "rules.h"
#include "textos.h"
#include "units.h"

#include <algorithm>
#include <array>
#include <utility>

namespace billing::banks {

namespace {

// Agency (4), account (5), portfolio (3) and nosso número (8) side by side, each field
// formatted once: the digits the nosso número's check digit is taken over.
std::array<char, 20> AgenciaContaCarteiraNossoNumero(const TqvTitulo& ATitulo)
{
    const TqvContaBancaria& conta = ATitulo.Cedente.ContaBancaria;
    const std::pair<std::string_view, int> campos[] = {
        {conta.CodigoAgencia, 4}, {conta.NumeroConta, 5}, {ATitulo.Carteira, 3}, {ATitulo.NossoNumero, 8}};
    std::array<char, 20> juntos;
    char* o = juntos.data();
    for (const auto& [texto, largura] : campos) {
        const std::string campo = Campo(texto, largura);
        o = std::copy(campo.begin(), campo.end(), o);
    }
    return juntos;
}

std::string_view Texto(const std::array<char, 20>& campos) { return {campos.data(), campos.size()}; }

std::string CalcularDigitoNossoNumero(const TqvTitulo& ATitulo)
{
    return DigitoModulo10(Texto(AgenciaContaCarteiraNossoNumero(ATitulo)));
}

// Portfolio, nosso número and its digit, agency and account with their digit, "000".
std::string GetCampoLivreCodigoBarra(const TqvTitulo& ATitulo)
{
    const auto campos = AgenciaContaCarteiraNossoNumero(ATitulo);
    const std::string_view todos = Texto(campos), agenciaConta = todos.substr(0, 9);
    std::string livre;
    livre.reserve(25);
    livre += todos.substr(9);
    livre += DigitoModulo10(todos);
    livre += agenciaConta;
    livre += DigitoModulo10(agenciaConta);
    livre += "000";
    return livre;
}

TextosBoleto FormatarBoleto(const TqvTitulo& ATitulo)
{
    return {
        .AgenciaCodigoCedente = AgenciaCodigoCedenteDigito(ATitulo, Campo(ATitulo.Cedente.CodigoCedente, 5)),
        .NossoNumero =
            Campo(ATitulo.Carteira, 3) + "/" + Campo(ATitulo.NossoNumero, 8) + "-" + CalcularDigitoNossoNumero(ATitulo),
        .Carteira = Campo(ATitulo.Carteira, 3),
        .EspecieDocumento = "DM",
        .UsoBanco = UsoBancoAparado(ATitulo),
    };
}

} // namespace

// Its CNAB400 files are those of bank 653.
BankClass TqvBanco341()
{
    return CriarClasseBanco(
        ModuloCnab400({"341", "Banco Itaú S.A."}, CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto));
}

} // namespace billing::banks
