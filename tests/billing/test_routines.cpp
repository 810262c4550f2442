#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "billing/routines.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"

using namespace billing;

TEST(CheckDigits, Modulo10)
{
    struct Case {
        const char* valor;
        const char* digito;
    } cases[] = {
        {"4", "2"}, {"18", "2"}, {"261533", "4"}, {"", "0"}, {"0", "0"}, {"5", "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitoModulo10(c.valor), c.digito) << c.valor;
}

TEST(CheckDigits, Modulo11)
{
    struct Case {
        const char* valor;
        int base;
        bool resto;
        const char* esperado;
    } cases[] = {
        {"261533", 9, false, "9"}, {"261533", 9, true, "2"},     {"9", 9, false, "4"},
        {"1234567", 7, true, "7"}, {"5", 9, true, "10"},         // remainder 10 comes back as two characters
        {"5", 9, false, "1"},      {"0", 9, false, "0"},         // remainder 0
        {"6", 9, false, "0"},                                    // remainder 1
        {"", 9, true, "0"},        {"11", 2, true, "4"},         // base below 3: every weight is 2
        {"11", 9, true, "5"},      {"1111111111", 9, true, "5"}, // weights restart at 2 after 9: 2+3+...+9+2+3 = 49
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitoModulo11(c.valor, c.base, c.resto), c.esperado) << c.valor << " base " << c.base;
}

TEST(CheckDigits, Modulo11Variants)
{
    EXPECT_EQ(DigitoModulo11Base9("261533"), "9");
    EXPECT_EQ(DigitoModulo11Base9("0"), "0");
    EXPECT_EQ(DigitoModulo11Base9("6"), "0");
    EXPECT_EQ(DigitoModulo11Base9("9"), "4");

    EXPECT_EQ(DigitoModulo11ZeroUm("1234567", 7), "4");
    EXPECT_EQ(DigitoModulo11ZeroUm("0", 9), "1"); // remainder 0
    EXPECT_EQ(DigitoModulo11ZeroUm("6", 9), "0"); // remainder 1
    EXPECT_EQ(DigitoModulo11ZeroUm("5", 9, true), "10");

    EXPECT_EQ(DigitoModulo10Pesos1973("123456789012345678901"), "0");
    EXPECT_EQ(DigitoModulo10Pesos1973("0012"), "3"); // 0*0 + 0*1 + 1*9 + 2*7 = 23
    EXPECT_THROW(DigitoModulo10Pesos1973("1234567890123456789012"), rtl::EConvertError);
}

TEST(CheckDigits, NonDigitRaisesConversionError)
{
    for (const char* valor : {"12a4", " 1", "1 ", "1.2", "-1", "12é"}) {
        EXPECT_THROW(DigitoModulo10(valor), rtl::EConvertError) << valor;
        EXPECT_THROW(DigitoModulo11(valor, 9), rtl::EConvertError) << valor;
        EXPECT_THROW(DigitoModulo11(valor, 9, true), rtl::EConvertError) << valor;
        EXPECT_THROW(DigitoModulo11Base9(valor), rtl::EConvertError) << valor;
        EXPECT_THROW(DigitoModulo11ZeroUm(valor, 9), rtl::EConvertError) << valor;
        EXPECT_THROW(DigitoModulo10Pesos1973(valor), rtl::EConvertError) << valor;
    }
    try {
        DigitoModulo10("12é");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'é' is not a valid integer value");
    }
}

// The digit test that lets the check digits skip their per-character checks: every byte that
// is not '0' to '9' is caught, wherever it stands, also the ones next to the digits' codes.
TEST(CheckDigits, OnlyDigitsAreTakenForDigits)
{
    const char outros[] = {'/', ':', '?', ' ', '\x1A', '\x2A', '\x3F', '\x40', '\xB0', '\xF9', '\xFF', '\0'};
    for (size_t n = 1; n <= 20; ++n) {
        const std::string digitos(n, '7');
        EXPECT_TRUE(SoDigitos(digitos)) << n;
        for (size_t at = 0; at < n; ++at)
            for (char c : outros) {
                std::string s = digitos;
                s[at] = c;
                EXPECT_FALSE(SoDigitos(s)) << n << " " << at << " " << int(static_cast<unsigned char>(c));
            }
    }
    EXPECT_TRUE(SoDigitos("0123456789012345678901234567890123456789012"));
    EXPECT_TRUE(SoDigitos(""));
}

TEST(AjustarCampo, Table)
{
    struct Case {
        const char* texto;
        int tamanho;
        bool esquerda;
        char fill;
        const char* esperado;
    } cases[] = {
        {"7", 3, false, '0', "007"},
        {"12345", 3, false, '0', "345"},
        {"12345", 3, true, '0', "123"},
        {"ab", 4, true, 'z', "ABZZ"},
        {"São Paulo?", 12, true, ' ', "SAO PAULO   "},
        {"", 8, true, ' ', "        "},
        {"", 13, false, '0', "0000000000000"},
        {"12", 5, false, '*', "   12"}, // an asterisk fills with blanks
        {"12", 5, true, '-', "12   "},
        {"abc", 0, true, ' ', ""},
        {"abc", 0, false, '0', ""},
        {"abc", -2, false, '0', ""},
        {"\r\nAB\r\nCD\r\n", 6, true, ' ', "AB  CD"}, // inner line break: one blank per character
        {"\r\nAB\r\nCD\r\n", 8, false, '0', "00AB  CD"},
        {"AB?", 5, false, '0', "00AB "}, // the question mark turns blank after trimming
        {"  x\t", 3, false, '0', "00X"},
        {"A\tB", 3, true, ' ', "A B"},
        {"ação", 4, true, ' ', "ACAO"},
        {"Ñandú çà", 8, true, ' ', "NANDU CA"},
        {"ÈÌÒÙ", 4, true, ' ', "EIOU"},
        {"Æ×Øß€", 5, true, 'x', "     "},   // no letter to fold to: blanks, length kept
        {"straße", 6, true, ' ', "STRA E"}, // upper-cased one character at a time
        {"ıſ", 2, true, ' ', "IS"},
        {"\xC2\xA0"
         "1",
         3, false, '0', "0 1"}, // a no-break space is not trimmed
        // Beyond the 16-bit range: the two halves of a surrogate pair, two blanks.
        {"\xF0\x9F\x98\x80"
         "1",
         4, false, '0', "0  1"},
        {"x\xF0\x9F\x98\x80", 2, true, ' ', "X "},
        // Bytes that are no well-formed character: one blank each, never the ASCII
        // character an overlong form spells.
        {"a\xC0\xAF"
         "b",
         4, true, ' ', "A  B"},
        {"\xF4\x90\x80\x80", 4, false, '0', "    "}, // beyond U+10FFFF
        {"\xED\xA0\x80", 3, false, '0', "   "},      // an encoded surrogate
        {"1\xE2\x82", 4, false, '0', "01  "},        // cut short at the end
        {"\xFF"
         "1",
         3, false, '0', "0 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AjustarCampo(c.texto, c.tamanho, c.esquerda, c.fill), c.esperado)
            << '"' << c.texto << "\" " << c.tamanho;
}

TEST(AplicarMascara, EditMasks)
{
    struct Case {
        const char* mascara;
        const char* texto;
        const char* esperado;
    } cases[] = {
        {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000195", "12.345.678/0001-95"},
        {"#####\\-##;0; ", "12345678", "12345-678"},
        {"00000-000;0; ", "12345678", "12345-678"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "2345678000195", " 2.345.678/0001-95"}, // filled from the right
        {"!000\\.000\\.000\\-00;0; ", "1234567890", " 12.345.678-90"},
        {"#####\\-##;0; ", "123", "123  -  "},
        {"#####\\-##;0;_", "123", "123__-__"},
        {"#####\\-##;0", "123", "123__-__"},
        {"##\\-##;0; ", "123456", "12-3456"}, // characters beyond the mask are kept
        {"00000-000;1;_", "12345-678", "12345-678"},
        {"#####\\-##;0; ", "", "     -  "},
    };
    for (const auto& c : cases) EXPECT_EQ(AplicarMascara(c.mascara, c.texto), c.esperado) << c.mascara;
}

TEST(RemoverZerosEsquerda, Table)
{
    struct Case {
        const char* valor;
        const char* esperado;
    } cases[] = {
        {"000123", "123"}, {"00-5", "-5"}, {"0A12", "12"}, {"0000", ""}, {"", ""}, {" 0 7x", "7x"}, {"10", "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoverZerosEsquerda(c.valor), c.esperado) << c.valor;
}

TEST(FatorVencimentoBoleto, Table)
{
    struct Case {
        rtl::TDateTime data;
        const char* fator;
    } cases[] = {
        {rtl::EncodeDate(1997, 10, 7), "0"},
        {rtl::EncodeDate(2000, 7, 3), "1000"},
        {rtl::EncodeDate(2025, 2, 21), "9999"},
        {rtl::EncodeDate(2025, 2, 21) + 0.75, "9999"},
        {rtl::EncodeDate(2025, 2, 22), "1000"},
        {rtl::EncodeDateTime(2025, 2, 22, 18, 0), "1000"},
        {rtl::EncodeDate(2025, 3, 10), "1016"},
        {rtl::EncodeDate(2049, 10, 13), "9999"},
        {rtl::EncodeDate(2049, 10, 14), "10000"}, // no second rollover here
        {rtl::EncodeDate(1997, 10, 6), "-1"},
        {0, "-35710"},
        // No 64-bit day count: the smallest integer, as the processor's masked conversion gives.
        {std::nan(""), "-9223372036854775808"},
        {std::numeric_limits<double>::infinity(), "-9223372036854775808"},
        {1e300, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FatorVencimentoBoleto(c.data), c.fator) << c.data;
}
