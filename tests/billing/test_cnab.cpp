/*
 * Checks both directions of fixed-width bank records. Registro is filled column by column through
 * chained calls, refuses values that do not fit, and ends those messages with a context text;
 * LinhaRetorno wraps one line already read, with its line number, and turns ranges of columns back
 * into text, integers, amounts and dates. Positions start at 1 and count characters. Mensagem runs
 * a callable and gives the text of the exception it raises, which the tests compare whole.
 */
#include <gtest/gtest.h>

#include "billing/cnab.h"
#include "billing/routines.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "testbank.h"

using namespace billing;
using billing::cnab::LinhaRetorno;
using billing::cnab::Registro;

namespace {

TEST(CnabRecord, FieldsAreWhatAjustarCampoMakesOfTheText)
{
    struct Caso {
        std::string texto;
        int largura;
        bool esquerda;
        char preenchimento;
    };
    const Caso casos[] = {
        {"7", 3, false, '0'},
        {"12345", 3, false, '0'},
        {"ab", 4, true, 'z'},
        {"São Paulo?", 12, true, ' '},
        {"", 8, true, ' '},
        {"", 13, false, '0'},
        {"  x  ", 5, false, '*'},
        {"\r\nPROTESTAR\r\nNAO RECEBER\r\n", 30, true, ' '},
        {"tab\there", 9, true, ' '},
        {"ÁÉÍÓÚ çñ ß", 12, false, '0'},
        {"abc~{}", 6, true, ' '},
        {"1234567890", 4, true, '0'},
        {std::string("a\x7f") + "b", 3, true, ' '},
        {"x", 0, true, ' '},
        {"àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ", 40, true, ' '},
        {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", 40, false, '0'},
        {"\u00a0nbsp\u00a0 ¿µ¡ © \u0085", 14, false, '0'},
        {"Ωmega € Ÿ", 10, true, ' '},
        {"\xC3 \xE9t\xC3\xA9", 6, true, ' '},
        {std::string(600, 'a') + "é", 8, false, '0'},
        {"José da Silva", 10, false, '0'},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The record is two columns wider than the field and the field starts at 2, so a field
        // written one column off or too wide would spoil one of the blanks compared below.
        Registro r(c.largura + 2);
        r.Campo(2, c.largura, c.texto, c.esquerda, c.preenchimento);
        EXPECT_EQ(r.str(), " " + AjustarCampo(c.texto, c.largura, c.esquerda, c.preenchimento) + " ");
    }
}

TEST(CnabRecord, NumbersAmountsAndDatesFillTheirFieldOrAreRefused)
{
    // The five fields fill all 39 columns without a gap: 6 + 13 + 6 + 8 + 6.
    Registro r(39);
    r.SetContexto([] { return std::string(" - Nosso número: 12 / Seu número: A"); });
    r.Numero(1, 6, 42, "Número do registro")
        .Valor(7, 13, rtl::Currency::fromRaw(12345600), "Valor do documento")
        .Data(20, 6, rtl::EncodeDate(2024, 3, 5))
        .Data(26, 8, rtl::EncodeDate(1999, 12, 31))
        .Hora(34, rtl::EncodeDateTime(2024, 1, 1, 7, 8, 9));
    // Currency counts ten-thousandths, so raw 12345600 is 1234.56 and goes out as 123456 centavos,
    // padded to 0000000123456.
    EXPECT_EQ(r.str(), "000042000000012345605032431121999070809");

    // Half a cent goes up; the greatest amount of 13 digits fits.
    Registro meio(13);
    EXPECT_EQ(meio.Valor(1, 13, rtl::Currency::fromRaw(50), "Valor").str(), "0000000000001");
    EXPECT_EQ(Registro(13).Valor(1, 13, rtl::Currency::fromRaw(999999999999900), "Valor").str(), "9999999999999");
    // Date 0 is a real day, 30/12/1899, and is written as such, not as zeros.
    EXPECT_EQ(Registro(6).Data(1, 6, 0).str(), "301299");

    // 100 billion is 10,000,000,000,000 centavos: 14 digits, one more than the field holds.
    EXPECT_EQ(Mensagem([&] { r.Valor(7, 13, rtl::Currency::fromInt(100000000000), "Valor do documento"); }),
              "Valor do documento não cabe no arquivo: 100.000.000.000,00 (13 dígitos de centavos, sem sinal) - "
              "Nosso número: 12 / Seu número: A");
    EXPECT_EQ(Mensagem([&] { r.Valor(7, 13, rtl::Currency::fromInt(-1), "Valor do IOF"); }),
              "Valor do IOF não cabe no arquivo: -1,00 (13 dígitos de centavos, sem sinal) - Nosso número: 12 / "
              "Seu número: A");
    EXPECT_EQ(Mensagem([&] { r.Numero(1, 2, 100, "Prazo de protesto em dias"); }),
              "Prazo de protesto em dias não cabe no arquivo: 100 (2 dígitos) - Nosso número: 12 / Seu número: A");
    EXPECT_EQ(Mensagem([&] { r.Numero(1, 2, -1, "Número do arquivo"); }),
              "Número do arquivo não cabe no arquivo: -1 (2 dígitos) - Nosso número: 12 / Seu número: A");
    // A refused field leaves the record as it was.
    EXPECT_EQ(r.str(), "000042000000012345605032431121999070809");
    EXPECT_THROW(r.Literal(39, "xy"), std::logic_error);
}

TEST(CnabReturnLine, PositionsCountCharactersNotBytes)
{
    // These are 21 characters but 22 bytes, as É takes two in UTF-8; counting bytes would shift
    // the fields after the name by one.
    const LinhaRetorno l("1JOSÉ  0012345 310324", 7);
    EXPECT_EQ(l.Tamanho(), 21);
    EXPECT_EQ(l.Texto(2, 6), "JOSÉ  ");
    EXPECT_EQ(l.Aparado(2, 6), "JOSÉ");
    EXPECT_EQ(l.Inteiro(8, 7), 12345);
    EXPECT_EQ(l.Centavos(8, 7), rtl::Currency::fromRaw(1234500));
    EXPECT_EQ(l.Data(16, 6), rtl::EncodeDate(2024, 3, 31));
    EXPECT_EQ(l.Texto(20, 5), "24"); // past the end: what is there
}

TEST(CnabReturnLine, DatesAndNumbers)
{
    struct Caso {
        std::string campo;
        rtl::TDateTime esperado;
    };
    // Two-digit years from 70 on belong to the 1900s and those up to 69 to the 2000s; zeros or
    // blanks mean no date and give 0.
    const Caso datas6[] = {
        {"050324", rtl::EncodeDate(2024, 3, 5)},
        {"311299", rtl::EncodeDate(1999, 12, 31)},
        {"010170", rtl::EncodeDate(1970, 1, 1)},
        {"311269", rtl::EncodeDate(2069, 12, 31)},
        {"000000", 0},
        {"      ", 0},
    };
    for (const Caso& c : datas6) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(LinhaRetorno("x" + c.campo, 1).Data(2, 6), c.esperado);
    }
    EXPECT_EQ(LinhaRetorno("05032024", 1).Data(1, 8), rtl::EncodeDate(2024, 3, 5));
    EXPECT_EQ(LinhaRetorno("00000000", 1).Data(1, 8), 0);

    struct Erro {
        std::string linha;
        int pos, largura;
        std::string mensagem;
    };
    // The message gives the range asked for, even when the line ends sooner: x0503 still reports 2
    // to 7. Blanks mean no date for Data but are an error for Inteiro.
    const Erro erros[] = {
        {"x310224", 2, 6, "Campo inválido na linha 9, posições 2 a 7: \"310224\""},
        {"x05 324", 2, 6, "Campo inválido na linha 9, posições 2 a 7: \"05 324\""},
        {"x0503", 2, 6, "Campo inválido na linha 9, posições 2 a 7: \"0503\""},
        {"x05o324", 2, 6, "Campo inválido na linha 9, posições 2 a 7: \"05o324\""},
        {"x   ", 2, 3, "Campo inválido na linha 9, posições 2 a 4: \"   \""},
        {"x1 2", 2, 3, "Campo inválido na linha 9, posições 2 a 4: \"1 2\""},
        {"x-12", 2, 3, "Campo inválido na linha 9, posições 2 a 4: \"-12\""},
    };
    for (const Erro& e : erros) {
        SCOPED_TRACE(e.linha);
        const LinhaRetorno l(e.linha, 9);
        // Width 6 picks Data here, other widths Inteiro; the casts to void give both arms of the
        // conditional one type.
        EXPECT_EQ(Mensagem([&] { e.largura == 6 ? (void)l.Data(e.pos, 6) : (void)l.Inteiro(e.pos, e.largura); }),
                  e.mensagem);
    }
    // Blanks around a number are accepted, unlike the one inside "1 2" above.
    EXPECT_EQ(LinhaRetorno("x 12 ", 1).Inteiro(2, 4), 12);
    EXPECT_THROW(LinhaRetorno("x1a", 1).Centavos(2, 2), rtl::EConvertError);
}

} // namespace
