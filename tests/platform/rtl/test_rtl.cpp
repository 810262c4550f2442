/*
 * Pins down the basic library by exact results: dates, number and text conversion, code pages,
 * edit masks, string lists, fixed-point money, JSON depth and variants. Many tests run a table of
 * cases through one function and print the failing input. The expected texts follow Brazilian
 * habits, with a decimal comma and day/month/year, and these rules reappear in the variant tests.
 * The tests do not depend on each other; the replaceable clock is shared state, so the test that
 * sets it also restores it.
 */
#include "rtl/convert.h"
#include "rtl/cp1252.h"
#include "rtl/currency.h"
#include "rtl/datetime.h"
#include "rtl/editmask.h"
#include "rtl/errors.h"
#include "rtl/jsonnesting.h"
#include "rtl/stringlist.h"
#include "rtl/strings.h"
#include "rtl/utf8.h"
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace rtl;

TEST(DateTime, DayCountsMatchTheCalendar)
{
    struct Case {
        int y, m, d;
        double serial;
    };
    // A date is a count of days from 30/12/1899, and earlier dates are negative. 1 March 1900 is
    // 61 because 1 February is 33 and that month had 28 days: 1900 was not a leap year.
    const Case cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},      {1900, 3, 1, 61},
        {1997, 10, 7, 35710}, {2000, 2, 29, 36585}, {2025, 2, 22, 45710}, {1800, 1, 1, -36522},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        DateParts p = DecodeDate(c.serial);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
    // A day that does not exist is refused, not carried over into March.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    // Days of the week run from 1 for Sunday, so Thursday is 5.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 17)), 5); // a Thursday
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecond)
{
    TDateTime t = EncodeDateTime(2025, 2, 22, 18, 0, 0, 0);
    // The time is the fraction of a day: 18 of 24 hours are 0.75.
    EXPECT_DOUBLE_EQ(t - EncodeDate(2025, 2, 22), 0.75);
    // The last millisecond of the day is the hard case, since a fraction stored a little too low
    // would decode as 998 if it were cut instead of rounded.
    TimeParts p = DecodeTime(EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 999);
    // An eighth of the 86,400,000 milliseconds in a day.
    EXPECT_EQ(DateTimeToMSecs(0.125), 10800000);
}

TEST(DateTime, FormatsAndParsesWithTheShortDateFormat)
{
    TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4, 0);
    EXPECT_EQ(DateToStr(t), "07/03/2026");
    EXPECT_EQ(FormatDateTime("dd-mm-yyyy hh:nn:ss", t), "07-03-2026 09:05:04");
    EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", t), "20260307090504");
    EXPECT_EQ(FormatDateTime("hh:mm", t), "09:05"); // m after h is minutes
    EXPECT_EQ(DateTimeToStr(t), "07/03/2026 09:05:04");
    // At midnight the time is left out, so a pure date prints as a date.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 7)), "07/03/2026");

    EXPECT_EQ(StrToDate("07/03/2026"), EncodeDate(2026, 3, 7));
    EXPECT_EQ(StrToDateTime("07/03/2026 09:05:04"), t);
    // The year is required, the day must exist in its month, and text after the date is an error
    // instead of being ignored.
    for (const char* bad : {"", "31/02/2026", "7/3", "abc", "07/03/2026 x"})
        EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
}

TEST(DateTime, IsoTextRoundTrips)
{
    TDateTime t = EncodeDateTime(2024, 12, 31, 23, 59, 58, 0);
    EXPECT_EQ(DateTimeToIso(t), "2024-12-31 23:59:58");
    TDateTime back;
    ASSERT_TRUE(TryIsoToDateTime("2024-12-31 23:59:58", back));
    EXPECT_EQ(back, t);
    // A date without a time stands for midnight.
    ASSERT_TRUE(TryIsoToDateTime("2024-12-31", back));
    EXPECT_EQ(back, EncodeDate(2024, 12, 31));
    // Bad input is reported by the return value here, unlike StrToDate(), which throws.
    EXPECT_FALSE(TryIsoToDateTime("2024-13-01", back));
    EXPECT_FALSE(TryIsoToDateTime("31/12/2024", back));
}

TEST(DateTime, ClockCanBeFixed)
{
    SetClock([] { return EncodeDateTime(2020, 1, 2, 12, 0, 0, 0); });
    EXPECT_EQ(Date(), EncodeDate(2020, 1, 2));
    // A null clock goes back to the system time. The comparison uses the day after the fixed date,
    // so a clock still fixed would fail it.
    SetClock(nullptr);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 3));
}

TEST(Convert, IntegersAndFloats)
{
    EXPECT_EQ(StrToInt("42"), 42);
    // A leading blank is accepted in an integer, but a trailing one is not: "7 " is among the
    // errors below.
    EXPECT_EQ(StrToInt(" -7"), -7);
    // The dollar sign marks hexadecimal: 1 x 16 + 15 = 31.
    EXPECT_EQ(StrToInt("$1F"), 31);
    // 2147483648 is one more than a 32-bit signed integer can hold and must raise an error, not
    // wrap around.
    for (const char* bad : {"", "4 2", "12a", "2147483648", "1,5", "7 "})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    // Numbers with decimals may have blanks on both sides, and an exponent: -2.25 x 100 = -225.
    EXPECT_DOUBLE_EQ(StrToFloat(" -2,25E2 "), -225);
    // The dot is not taken as a decimal sign or skipped as a thousands separator.
    for (const char* bad : {"", "1.5", "1,5,0", ",", "abc"}) EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(12), "12");
    // The sum is 0.30000000000000004 as a double; the text is rounded to fewer digits, which hides
    // the error.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(FloatToStr(1e20), "1E+20");
}

TEST(Convert, FormatFloatPictures)
{
    struct Case {
        const char* fmt;
        double v;
        const char* out;
    };
    // In a picture the dot marks the decimals and a comma anywhere turns on grouping, while the
    // output uses them the other way round. Semicolons separate the forms for positive, negative
    // and zero values. A negative form supplies its own sign, so -1.5 with "(0.00)" gives "(1,50)"
    // without a minus.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -5.5, "-5,50"},
        {"0.00", 0.125, "0,13"}, // ties away from zero
        {"0.00", 1.005, "1,00"}, // the double is below the tie
        {"00", 7, "07"},
        {"000000", 1234, "001234"},
        {"0", 2.5, "3"},
        {"#.##", 0.5, ",5"},
        {"0.##", 3, "3"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"Total:,0", 1234, "Total:1.234"},
        {"0.00;(0.00)", -1.5, "(1,50)"},
        {"0.00;-0.00;\"zero\"", 0, "zero"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.fmt, c.v), c.out) << c.fmt << " " << c.v;
}

TEST(Strings, ClampedCopyAndCaseRules)
{
    // Positions count from 1. A start below 1 is moved to 1 and a count past the end is cut, so no
    // combination here fails.
    EXPECT_EQ(Copy("abcdef", 3, 2), "cd");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abc", 10, 2), "");
    EXPECT_EQ(Copy("abc", 0, 2), "ab");
    EXPECT_EQ(Pos("cd", "abcdef"), 3u);
    // Zero means not found, which is free because positions start at 1.
    EXPECT_EQ(Pos("x", "abc"), 0u);
    EXPECT_EQ(Trim("  a b \t"), "a b");
    // Plain UpperCase changes ASCII letters and leaves the accented ones; the Ansi version also
    // handles those, except "ÿ", which stays as it is.
    EXPECT_EQ(UpperCase("ação"), "AçãO");
    EXPECT_EQ(AnsiUpperCase("ação é ÿ"), "AÇÃO É ÿ");
    EXPECT_EQ(AnsiLowerCase("AÇÃO"), "ação");
    EXPECT_TRUE(SameText("Data_Base", "data_base"));
    // The replaced text is not searched again: the first "aa" becomes "a", the third letter is
    // left, and the result is "aa" and not "a".
    EXPECT_EQ(StringReplaceAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(OnlyDigits("12.345-6"), "123456");
}

TEST(Codepage, Windows1252RoundTrip)
{
    std::string utf8 = "Ação € “x” ÿ";
    std::string bytes = Utf8ToCp1252(utf8);
    EXPECT_EQ(bytes, "A\xE7\xE3o \x80 \x93x\x94 \xFF");
    EXPECT_EQ(Cp1252ToUtf8(bytes), utf8);
    // A character that the code page lacks becomes one question mark, however many bytes it had,
    // so such text does not survive the round trip.
    EXPECT_EQ(Utf8ToCp1252("✓"), "?");
}

TEST(Codepage, BadUtf8BytesBecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");         // cut short
    // Each invalid byte gives its own question mark, and reading goes on at the next byte, so the
    // "z" is kept.
    EXPECT_EQ(Utf8ToCp1252("\xC0\x80z"), "??z");    // overlong NUL
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???"); // surrogate
}

TEST(Utf8, CountsAndCutsByCharacter)
{
    const std::string s = "Ação€x"; // 2-, 3-byte characters
    EXPECT_EQ(Utf8Length(s), 6u);
    EXPECT_EQ(Utf8Left(s, 3), "Açã");
    EXPECT_EQ(Utf8Left(s, 10), s);
    EXPECT_EQ(Utf8DropRight(s, 2), "Ação");
    EXPECT_EQ(Utf8DropRight(s, 6), "");
    // The index counts bytes, not characters: "ç" takes bytes 1 and 2, so it moves on to 3.
    size_t i = 1;
    EXPECT_EQ(Utf8Next(s, i), "ç");
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(Utf8Start(s, 2), 1u); // the second byte of "ç"
    i = 0;
    const std::string bad = "\xF0\x9F\x98";
    EXPECT_EQ(Utf8Decode(bad, i), U'\uFFFD'); // a truncated sequence gives one replacement per byte
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(Utf8SequenceLength(0xC3), 2u);
    EXPECT_EQ(Utf8SequenceLength(0xA7), 1u); // a continuation byte
    EXPECT_EQ(Utf8SequenceLength(0xF8), 1u); // no sequence starts so
    // The third text is the replacement character itself, which is valid when really present.
    // Finding it after decoding is therefore no proof of bad input.
    for (const char* good : {"", "Ação", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}) EXPECT_TRUE(Utf8Valid(good)) << good;
    // The fifth text would be a code point above U+10FFFF. The last is a Windows-1252 "ã" before a
    // letter, a lead byte without its continuation.
    for (const char* bad : {"a\xC3", "\xA7", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3o"})
        EXPECT_FALSE(Utf8Valid(bad)) << bad;
    std::string out;
    for (char32_t cp : {U'A', U'ç', U'€', U'\U0001F600'}) Utf8Append(out, cp);
    EXPECT_EQ(out, "Aç€\xF0\x9F\x98\x80");
}

TEST(EditMask, FormatsValuesAsTheMaskedEditDoes)
{
    // A mask may carry two more sections: whether the value includes the literals (1) or not (0),
    // and the character shown for an empty place. With "!" the value fills the places from the
    // right.
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        {"99_99;0;*", "1234", "12 34"},         // "_" is a literal blank
        {"99_99;1;*", "12 34", "12 34"},        // ... which a value with literals carries
        {"99\\_99;0;*", "1234", "12_34"},       // an escaped underscore is itself
        {">LL<ll<>cc;0;_", "AbCdEf", "AbCdEf"}, // case directives are not characters
        {"!99-99;0;·", "12", "··-12"},          // a blank of two bytes
        {"99\\;99;0; ", "1234", "12;34"},       // an escaped semicolon belongs to the mask
        {"99-99", "1", "1_-__"},                // no sections: literals saved, '_' blank
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.expected) << c.mask;

    const MaskLayout m = ParseEditMask("!>LL\\-99;0;·");
    EXPECT_TRUE(m.rightAligned);
    EXPECT_FALSE(m.saveLiterals);
    EXPECT_EQ(m.blank, "·");
    EXPECT_EQ(m.places, 4u);
    // The case directive counts as an item but not as a place, while "!" becomes a flag: ">", L,
    // L, "-", 9, 9 are six items with four places.
    ASSERT_EQ(m.items.size(), 6u);
    EXPECT_EQ(m.items[0].kind, MaskItem::Kind::Upper);
    EXPECT_EQ(m.items[3].literal, "-");
}

TEST(StringList, NameValueLookupIsCaseInsensitiveFirstWins)
{
    TStringList l;
    // All three line endings are mixed here on purpose and must each end a line, which makes four.
    l.SetText("LANGUAGE=2\r\nDEFAULT COMPANY=5\nlanguage=3\rNOVALUE");
    ASSERT_EQ(l.Count(), 4u);
    EXPECT_EQ(l.Values("Language"), "2");
    EXPECT_EQ(l.Values("default company"), "5");
    EXPECT_EQ(l.Values("missing"), "");
    // A line without "=" has no name, so it cannot be found by one.
    EXPECT_EQ(l.IndexOfName("NOVALUE"), -1);
    l.SetValue("LANGUAGE", "1");
    EXPECT_EQ(l[0], "LANGUAGE=1");
    // Setting an empty value removes the line. The lookup then reaches the later "language=3",
    // which the first one had hidden.
    l.SetValue("LANGUAGE", "");
    EXPECT_EQ(l.Values("LANGUAGE"), "3");
    EXPECT_EQ(l.Text(), "DEFAULT COMPANY=5\r\nlanguage=3\r\nNOVALUE\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsItAndReadsItBack)
{
    // One item for each reason to quote: a blank, nothing at all, a comma and quotes, which are
    // doubled inside. "CODIGO" needs none and stays bare.
    const rtl::TStringList items{"NOME desc", "CODIGO", "", "A,B", "DIZ \"OI\""};
    EXPECT_EQ(items.CommaText(), "\"NOME desc\",CODIGO,\"\",\"A,B\",\"DIZ \"\"OI\"\"\"");
    rtl::TStringList back;
    back.SetCommaText(items.CommaText());
    EXPECT_EQ(back.Lines(), items.Lines());

    // Reading is lenient: an unclosed quote runs to the end of the text. A trailing comma adds an
    // empty item, though an empty text gives no items.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"", {}},          {"  a b ,c", {"a", "b", "c"}}, // outside quotes a blank separates too
        {"a,", {"a", ""}}, {"\"NOME\"", {"NOME"}},        {"\"open", {"open"}},
    };
    for (const Case& c : cases) {
        rtl::TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(l.Lines(), c.lines) << c.text;
    }
}

TEST(StringList, FilesAreWindows1252WithBomDetection)
{
    // The process id in the name keeps test runs at the same time apart.
    auto dir = std::filesystem::temp_directory_path() / ("rtl_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "a.txt").string();
    TStringList out{"ação", "linha 2"};
    out.SaveToFile(path);
    std::ifstream raw(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_EQ(bytes, "a\xE7\xE3o\r\nlinha 2\r\n");
    TStringList in;
    in.LoadFromFile(path);
    EXPECT_EQ(in.Lines(), out.Lines());
    {
        // The inner block closes the stream, so the bytes are on disk before the list loads the
        // file.
        std::ofstream f(path, std::ios::binary);
        // The literal is split because "a" is a hex digit and would otherwise be read as part of
        // the escape before it.
        f << "\xEF\xBB\xBF"
          << "ação\n";
    }
    in.LoadFromFile(path);
    EXPECT_EQ(in[0], "ação");
    {
        std::ofstream f(path, std::ios::binary);
        // Little-endian UTF-16 with its byte order mark. The length of 6 is given because the text
        // contains zero bytes, at which a plain C string would end.
        f << std::string("\xFF\xFE"
                         "a\0\xE7\0",
                         6);
    }
    in.LoadFromFile(path);
    EXPECT_EQ(in[0], "aç");
    EXPECT_THROW(in.LoadFromFile((dir / "missing.txt").string()), Exception);
    std::filesystem::remove_all(dir);
}

TEST(Currency, FixedPointWithFourDecimals)
{
    Currency a = Currency::fromDouble(10.12345);
    EXPECT_EQ(a.raw(), 101234); // tie to even
    // Amounts are whole ten-thousandths, so 3 x 1000 is exactly 3000. With doubles, three times
    // 0.1 is not equal to 0.3.
    EXPECT_EQ(Currency::fromDouble(0.1).raw() * 3, Currency::fromDouble(0.3).raw());
    EXPECT_EQ((Currency::fromInt(5) - Currency::fromDouble(0.005)).cents(), 500); // 4.995 -> 500 cents
    EXPECT_EQ(Currency::fromDouble(1234.56).cents(), 123456);
    EXPECT_LT(Currency::fromInt(1), Currency::fromInt(2));
}

TEST(JsonNesting, CountsOpenArraysAndObjectsOutsideStrings)
{
    // Builds n arrays inside one another, so the depth is exactly n.
    const auto aninhado = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
    const struct {
        std::string texto;
        bool fundo; // deeper than 3
    } casos[] = {
        {"", false},
        {"[[[]]]", false},
        {"[[[[]]]]", true},
        {R"({"a":{"b":[{}]}})", true},
        {R"({"a":{"b":[1]},"c":{"d":[2]}})", false}, // siblings do not add up
        {R"(["[[[[", "{{{{"])", false},               // brackets inside strings
        {R"(["\\", [[[]]]])", true},                // an escaped backslash ends before the quote
        {R"(["\"[[[[", 1])", false},                // an escaped quote keeps the string open
        {"]]]][[[", false},                           // closings without openings do not go below zero
    };
    for (const auto& c : casos) EXPECT_EQ(JsonProfundoDemais(c.texto, 3), c.fundo) << c.texto;

    // The limit itself is still allowed; one level more is too deep.
    EXPECT_FALSE(JsonProfundoDemais(aninhado(kJsonNiveisMaximos)));
    EXPECT_TRUE(JsonProfundoDemais(aninhado(kJsonNiveisMaximos + 1)));
    EXPECT_NO_THROW(ConfereNiveisJson(aninhado(kJsonNiveisMaximos)));
    // A try block instead of EXPECT_THROW, so that the message can be checked as well. ADD_FAILURE
    // is reached only if nothing was thrown.
    try {
        ConfereNiveisJson(aninhado(100000));
        ADD_FAILURE();
    } catch (const EJsonProfundo& e) {
        EXPECT_STREQ(e.what(), "JSON recusado: tem mais de 128 níveis de listas e objetos, um dentro do outro.");
    }
}

TEST(Variant, ConversionRules)
{
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant(12).toString(), "12");
    EXPECT_EQ(Variant(1.5).toString(), "1,5");
    EXPECT_EQ(Variant("2,5").toDouble(), 2.5);
    EXPECT_EQ(Variant("7").toInt(), 7);
    // Null turns into an empty text without complaint, but asking it for a number or a truth value
    // is an error, not 0 or false.
    EXPECT_THROW(Variant().toDouble(), EVariantError);
    EXPECT_THROW(Variant("x").toInt(), EVariantError);
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_FALSE(Variant(0).toBool());
    EXPECT_THROW(Variant("maybe").toBool(), EVariantError);
    EXPECT_THROW(Variant().toBool(), EVariantError);
    EXPECT_EQ(IIf(Variant(1), Variant("a"), Variant("b")).toString(), "a");
    EXPECT_EQ(IIf(Variant(false), Variant("a"), Variant()).isNull(), true);
    // The condition has to be a real truth value: null is refused instead of choosing the second
    // result. As a result, null is fine.
    EXPECT_THROW(IIf(Variant(), Variant(1), Variant(2)), EVariantError);
    EXPECT_EQ(Variant::DateTime(EncodeDate(2026, 1, 2)).toString(), "02/01/2026");
    EXPECT_TRUE(Variant() == Variant::Null());
    // Equality compares the type too, so an integer 1 and a floating 1.0 differ.
    EXPECT_FALSE(Variant(1) == Variant(1.0));
}
