/*
 * Checks the CNPJ check and the digit and mask helpers with fixed tables of input and expected
 * result, without a database. The first test wants a plain yes or no for a CNPJ; the second wants
 * digits pulled out of text and then put under the CPF or CNPJ mask, where nullopt means that the
 * text held no digit. Each failure prints the input, so the table row at fault can be told.
 */
#include "documentos.h"

#include <gtest/gtest.h>

using hostdb::cnpjValido;
using hostdb::formataCnpj;
using hostdb::formataCpf;
using hostdb::soNumero;

TEST(HostDocuments, CnpjCheckDigits)
{
    struct Case {
        const char* cnpj;
        bool valido;
    };
    const Case cases[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"44.555.666/0002-62", true},
        {" 11.222.333/0001-81 ", true},
        {"11.222.333/0001-82", false}, // second check digit wrong
        {"11.222.333/0001-91", false}, // first check digit wrong
        {"99.999.999/9999-99", false}, // all digits equal
        {"00.000.000/0000-00", false},
        {"1122233300018", false},      // 13 digits
        {"112223330001811", false},    // 15 digits
        {"11.222.333/0001-8A", false}, // a letter is no punctuation
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cnpjValido(c.cnpj), c.valido) << c.cnpj;
}

TEST(HostDocuments, DigitsAndMasks)
{
    EXPECT_EQ(soNumero("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(soNumero("(94) 3424-1000"), "9434241000");
    EXPECT_EQ(soNumero("ISENTO"), std::nullopt);
    EXPECT_EQ(soNumero(""), std::nullopt);

    struct Case {
        const char* in;
        std::optional<std::string> cpf, cnpj;
    };
    // Shorter numbers are padded with zeros on the left: 1234567890 becomes 01234567890 for the
    // CPF mask and 00001234567890 for the CNPJ mask. A number too long for a mask comes back as
    // bare digits.
    const Case cases[] = {
        {"12345678909", "123.456.789-09", "00.012.345/6789-09"},
        {"123.456.789-09", "123.456.789-09", "00.012.345/6789-09"},
        {"1234567890", "012.345.678-90", "00.001.234/5678-90"},
        {"11222333000181", "11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11222333000181", "11.222.333/0001-81"},
        {"112223330001811", "112223330001811", "112223330001811"},
        {"abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formataCpf(c.in), c.cpf) << c.in;
        EXPECT_EQ(formataCnpj(c.in), c.cnpj) << c.in;
    }
}
