/*
 * Builds a title for the bank tests from a flat list of field names and text values. MontarTitulo
 * sets the bank code, due date and amount, then passes each pair to Preencher, which looks the
 * name up in a table of small setters and runs the one that matches. The setters write to the
 * title itself, its Cedente or that Cedente's ContaBancaria.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "billing/cobranca.h"
#include "rtl/currency.h"
#include "rtl/datetime.h"

// Titles of the bank tests, filled field by field from name-value pairs.
namespace titulo_teste {

using namespace billing;

inline void Preencher(TqvTitulo& t, const std::string& campo, const std::string& valor)
{
    TqvCedente& c = t.Cedente;
    TqvContaBancaria& conta = c.ContaBancaria;
    // The table is rebuilt on every call because its lambdas capture this call's references.
    // Building it runs none of them, so std::stoi only sees the value of a numeric field.
    const std::map<std::string, std::function<void()>> campos = {
        {"NossoNumero", [&] { t.NossoNumero = valor; }},
        {"Carteira", [&] { t.Carteira = valor; }},
        {"CobrancaRegistrada", [&] { t.CobrancaRegistrada = std::stoi(valor); }},
        {"DataJuliana", [&] { t.DataJuliana = valor; }},
        {"Parcela", [&] { t.Parcela = valor; }},
        {"TipoImpressaoBoleto", [&] { t.TipoImpressaoBoleto = std::stoi(valor); }},
        {"CodigoCedente", [&] { c.CodigoCedente = valor; }},
        {"DigitoCodigoCedente", [&] { c.DigitoCodigoCedente = valor; }},
        {"CodigoConvenio", [&] { c.CodigoConvenio = valor; }},
        {"CodigoEmpresaBanco", [&] { c.CodigoEmpresaBanco = valor; }},
        {"Cedente7posicoes", [&] { c.Cedente7posicoes = valor == "1"; }},
        {"CodigoAgencia", [&] { conta.CodigoAgencia = valor; }},
        {"DigitoAgencia", [&] { conta.DigitoAgencia = valor; }},
        {"PostoAgencia", [&] { conta.PostoAgencia = valor; }},
        {"NumeroConta", [&] { conta.NumeroConta = valor; }},
        {"DigitoConta", [&] { conta.DigitoConta = valor; }},
        {"BancoCorrespondente", [&] { conta.BancoCorrespondente = valor; }},
        {"CodigoAgenciaCorrespondente", [&] { conta.CodigoAgenciaCorrespondente = valor; }},
        {"TipoContrato", [&] { conta.TipoContrato = valor; }},
        {"NumeroContrato", [&] { conta.NumeroContrato = valor; }},
        {"DigitoContrato", [&] { conta.DigitoContrato = valor; }},
        {"TipoConta", [&] { conta.TipoConta = valor; }},
        {"UsoBanco", [&] { conta.UsoBanco = valor; }},
        {"ImprimirDigitoBoleto", [&] { conta.ImprimirDigitoBoleto = std::stoi(valor); }},
        {"NossoNumeroRegraPadrao", [&] { conta.NossoNumeroRegraPadrao = std::stoi(valor); }},
    };
    // An unknown name makes at() throw std::out_of_range, so a misspelt field cannot pass
    // unnoticed.
    campos.at(campo)();
}

// A slip of the bank due on 2024-03-05 for 1234.56 with the given fields.
inline void MontarTitulo(TqvTitulo& t, const std::string& banco,
                         const std::vector<std::pair<std::string, std::string>>& campos)
{
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t.DataVencimento = rtl::EncodeDate(2024, 3, 5);
    // The raw amount counts ten-thousandths: 12345600 / 10000 = 1234.56.
    t.ValorDocumento = rtl::Currency::fromRaw(12345600);
    // Pairs run in list order, so the last value of a repeated name stays.
    for (const auto& [campo, valor] : campos) Preencher(t, campo, valor);
}

} // namespace titulo_teste
