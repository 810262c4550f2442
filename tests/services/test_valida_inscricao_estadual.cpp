// Accepted numbers were worked out from each state's rule by hand or with a small
// independent script, and cross-checked against numbers published as valid examples.
#include <gtest/gtest.h>

#include <string>

#include "services/ValidaInscricaoEstadual.h"

namespace {

struct Caso {
    const char* ie;
    const char* uf;
    int esperado; // 0 accepted, 1 rejected
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.uf << " \"" << c.ie << "\""; }

class PerState : public ::testing::TestWithParam<Caso> {};

TEST_P(PerState, Result)
{
    const Caso& c = GetParam();
    EXPECT_EQ(ValidaInscricaoEstadual(c.ie, c.uf), c.esperado);
}

// One accepted number per state, the same with a changed check digit, and prefix tests.
const Caso kAceitosERejeitados[] = {
    {"01.004.823/001-12", "AC", 0}, {"01.004.823/001-13", "AC", 1},  {"01.004.823/001-02", "AC", 1},
    {"0123456789001", "AC", 0},     {"02.004.823/001-12", "AC", 1}, // prefix must be 01
    {"24.123456-5", "AL", 0},       {"24.123456-6", "AL", 1},        {"240000048", "AL", 0},
    {"25.123456-5", "AL", 1},       {"03.012.345-9", "AP", 0},       {"03.012.345-8", "AP", 1},
    {"04.012.345-9", "AP", 1},      {"04.210019-4", "AM", 0},        {"04.210019-5", "AM", 1},
    {"061234567", "CE", 0},         {"061234568", "CE", 1},          {"06000001-5", "CE", 0},
    {"07.300001.001-09", "DF", 0},  {"07.300001.001-19", "DF", 1},   {"07.300001.001-08", "DF", 1},
    {"99999999-0", "ES", 0},        {"08123456-2", "ES", 0},         {"08123456-3", "ES", 1},
    {"10.987.654-7", "GO", 0},      {"10.987.654-8", "GO", 1},       {"12000038-5", "MA", 0},
    {"12345678-9", "MA", 0},        {"12345678-0", "MA", 1},         {"13000038-5", "MA", 1},
    {"0013000001-9", "MT", 0},      {"1300123456-2", "MT", 0},       {"1300123456-3", "MT", 1},
    {"28.123456-6", "MS", 0},       {"28.123456-7", "MS", 1},        {"50.123456-0", "MS", 0},
    {"29.123456-6", "MS", 1},       {"062.307.904/0081", "MG", 0},   {"062.307.904/0091", "MG", 1},
    {"062.307.904/0082", "MG", 1},  {"15-999999-5", "PA", 0},        {"15-123456-6", "PA", 0},
    {"15-123456-7", "PA", 1},       {"06000001-5", "PB", 0},         {"16123456-9", "PB", 0},
    {"16123456-0", "PB", 1},        {"123.45678-50", "PR", 0},       {"123.45678-60", "PR", 1},
    {"123.45678-51", "PR", 1},      {"0321418-40", "PE", 0},         {"0321418-50", "PE", 1},
    {"0321418-41", "PE", 1},        {"18.1.001.0000004-9", "PE", 0}, {"18.1.001.0000004-8", "PE", 1},
    {"19301656-7", "PI", 0},        {"19301656-8", "PI", 1},         {"012345679", "PI", 0},
    {"99.999.99-3", "RJ", 0},       {"81.234.56-6", "RJ", 0},        {"81.234.56-7", "RJ", 1},
    {"20.040.040-1", "RN", 0},      {"20.040.040-2", "RN", 1},       {"20.123456-4", "RN", 0},
    {"21.040.040-1", "RN", 1},      {"224/3658792", "RS", 0},        {"096/1234563", "RS", 0},
    {"096/1234564", "RS", 1},       {"101.62521-3", "RO", 0},        {"101.62521-4", "RO", 1},
    {"0000000112345-9", "RO", 0},   {"0000000112345-8", "RO", 1},    {"24006628-1", "RR", 0},
    {"24123456-8", "RR", 0},        {"24123456-7", "RR", 1},         {"25123456-8", "RR", 1},
    {"251.040.852", "SC", 0},       {"251.040.853", "SC", 1},        {"110.042.490.114", "SP", 0},
    {"110.042.490.115", "SP", 1},   {"110.042.491.114", "SP", 1},    {"123.456.785.909", "SP", 0},
    {"123.456.784.909", "SP", 1},   {"27123456-3", "SE", 0},         {"27123456-4", "SE", 1},
    {"29.01.022783-6", "TO", 0},    {"29.01.022783-7", "TO", 1},     {"29.03.022783-6", "TO", 0},
};
INSTANTIATE_TEST_SUITE_P(States, PerState, ::testing::ValuesIn(kAceitosERejeitados));

// Preparation of the typed text, whatever the state.
const Caso kPreparo[] = {
    {"ISENTO", "SP", 0},
    {"  ISENTO  ", "MG", 0},
    {"\tISENTO ", "XX", 0},
    {"isento", "SP", 1},
    {"Isento", "XX", 1}, // lower-case letters are dropped: nothing left
    {"", "SP", 1},
    {"", "XX", 1},
    {"./-", "SP", 1},
    {"   ", "XX", 1},
    {"abc1", "sp", 0},
    {"1", "XX", 0},
    {"P", "XX", 0},
    {"9", "", 0},
    {"abc", "XX", 1},
    // Lower-case state codes and blanks around the code match no state.
    {"110.042.490.115", "sp", 0},
    {"110.042.490.115", " SP", 0},
    // Letters, blanks and non-ASCII text are dropped before the rule applies.
    {"x110 042 490 114y", "SP", 0},
    {"110\xC2\xBA"
     "042490114",
     "SP", 0},
};
INSTANTIATE_TEST_SUITE_P(Preparation, PerState, ::testing::ValuesIn(kPreparo));

// Layout-dependent rules, padding and short numbers.
const Caso kLayouts[] = {
    // AC: 12 digits lack the second check digit; digits after the 13th are ignored.
    {"01.004.823/001-1", "AC", 1},
    {"01.004.823/001-129", "AC", 0},
    {"01", "AC", 1},
    {"0", "AC", 1},
    // AP: the three bands of the number.
    {"030000012", "AP", 0},
    {"030170007", "AP", 0},
    {"030170071", "AP", 0},
    {"030170070", "AP", 1},
    {"030180009", "AP", 0},
    {"030190231", "AP", 0},
    {"030190290", "AP", 0},
    {"030000009", "AP", 0},
    // AM: small sums take the other branch.
    {"000000012", "AM", 0},
    {"000000050", "AM", 0},
    {"000000000", "AM", 0},
    {"000000011", "AM", 1},
    // BA: 8 and 9 digits, classes 10 and 11; other lengths are not checked.
    {"123456-63", "BA", 0},
    {"123456-64", "BA", 1},
    {"123456-73", "BA", 1},
    {"612345-57", "BA", 0},
    {"612345-58", "BA", 1},
    {"765432-24", "BA", 0},
    {"1000003-06", "BA", 0},
    {"1000003-07", "BA", 1},
    {"1000003-16", "BA", 1},
    {"6123456-07", "BA", 0},
    {"6123456-08", "BA", 1},
    {"1234567-48", "BA", 0},
    {"1000002-08", "BA", 0},
    {"1000002-98", "BA", 1},
    {"1234567", "BA", 0},
    {"1234567890", "BA", 0},
    {"12", "BA", 0},
    // BA: remainders that yield 10 or 11 give the digit 0.
    {"100004-05", "BA", 0},
    {"600015-00", "BA", 0},
    {"7000000-30", "BA", 0},
    {"100004-15", "BA", 1},
    {"600015-10", "BA", 1},
    {"7000000-31", "BA", 1},
    // GO and PA: accepted number prefixes.
    {"11.123456-5", "GO", 0},
    {"20.123456-4", "GO", 0},
    {"29.123456-9", "GO", 0},
    {"12.123456-0", "GO", 1},
    {"19.123456-0", "GO", 1},
    {"30.123456-0", "GO", 1},
    {"75-123456-7", "PA", 0},
    {"79-123456-8", "PA", 0},
    {"16-123456-0", "PA", 1},
    {"74-123456-0", "PA", 1},
    // Padded states: short numbers get zeros on the left.
    {"12345-5", "MT", 0},
    {"12345-6", "MT", 1},
    {"1234-3", "PI", 0},
    {"1234-4", "PI", 1},
    {"123-6", "RJ", 0},
    {"123-7", "RJ", 1},
    {"1234-3", "RS", 0},
    {"1234-4", "RS", 1},
    // PE: only 9 and 14 digits are checked; 14 digits with remainder 0 or 1 never pass.
    {"18.1.001.0000003-0", "PE", 1},
    {"18.1.001.0000003-1", "PE", 1},
    {"18.1.001.0000009-0", "PE", 1},
    {"18.1.001.0000009-1", "PE", 1},
    {"12345678", "PE", 0},
    {"1234567890", "PE", 0},
    // RN: 10 digits weigh from 10 down.
    {"20.0.040.040-0", "RN", 0},
    {"20.0.040.040-1", "RN", 1},
    {"2004004002", "RN", 0},
    // RO: 9 digits take only positions 4 to 9; 14 digits as typed; other lengths fail.
    {"0000000062521-3", "RO", 0},
    {"999.62521-3", "RO", 0},
    {"000.11234-8", "RO", 0},
    {"62521-3", "RO", 1},
    // SP: rural producer with P; other lengths not checked.
    {"P-01100424.3/002", "SP", 0},
    {"P-01100424.4/002", "SP", 1},
    {"P-12345678.5/999", "SP", 0},
    {"1-01100424.3/002", "SP", 1},
    {"P-01100424.3/00", "SP", 1}, // 12 characters: the P cannot be read as a digit
    {"P-01100424.3/0", "SP", 0},  // 11 characters: not checked
    {"100.000.020.129", "SP", 0}, // remainder 10 counts as digit 0
    {"1234567", "SP", 0},
    {"12345678901234", "SP", 0},
    // TO: positions 3 and 4 take no part.
    {"29.99.022783-6", "TO", 0},
    {"29.01.02278-3", "TO", 1},
    // TO with nine digits: the mod-11 digit over the first eight, weights 9 to 2.
    {"29.378.201-6", "TO", 0},
    {"29.378.201-5", "TO", 1},
    {"29.123.456-9", "TO", 0},
    {"29.123.456-0", "TO", 1},
    {"29.383.838-0", "TO", 0}, // remainder 0
    {"29.000.019-0", "TO", 0}, // remainder 1
    {"29.000.019-1", "TO", 1},
    {"29.111.112-2", "TO", 0},
    {"29.P78.201-6", "TO", 1},
    {"293782016", "TO", 0},
    // MG: too short for the first digit.
    {"062.307.904/00", "MG", 1},
};
INSTANTIATE_TEST_SUITE_P(Layouts, PerState, ::testing::ValuesIn(kLayouts));

// Branches a changed check digit alone does not reach.
const Caso kRamos[] = {
    // Check digits right for the number, prefix of no accepted series.
    {"0282610875172", "AC", 1},
    {"258858818", "AL", 1},
    {"043067425", "AP", 1},
    {"130257591", "MA", 1},
    {"214162370", "RN", 1},
    {"257211355", "RR", 1},
    {"293532117", "MS", 1},
    {"124861105", "GO", 1},
    {"744416680", "PA", 1},
    // First check digit wrong, second one right for the digits as typed.
    {"0153200196607", "AC", 1},
    {"0726544752307", "DF", 1},
    {"0687273674990", "MG", 1},
    {"1211821376", "PR", 1},
    {"039241211", "PE", 1},
    {"118835868202", "SP", 1},
    // A digit of 10 becomes 0.
    {"249474000", "AL", 0},
    {"030113330", "AP", 0},
    // RO: remainder 0 gives 1, remainder 1 gives 0, in both layouts.
    {"91088545112851", "RO", 0},
    {"531872831", "RO", 0},
    {"89066137946480", "RO", 0},
    {"614510050", "RO", 0},
    {"91088545112850", "RO", 1},
    {"531872830", "RO", 1},
    {"89066137946481", "RO", 1},
    {"614510051", "RO", 1},
    // BA: a first digit 8 is class 10, 9 is class 11.
    {"89098844", "BA", 0},
    {"865004052", "BA", 0},
    {"90086687", "BA", 0},
    {"938297278", "BA", 0},
};
INSTANTIATE_TEST_SUITE_P(Branches, PerState, ::testing::ValuesIn(kRamos));

// A P where a digit must be read, or a number too short for its rule, is rejected.
const Caso kLeituraImpossivel[] = {
    {"P10.042.490.114", "SP", 1},
    {"110.042.49P.114", "SP", 1},
    {"P1234567-9", "MA", 1},
    {"0P004823/001-12", "AC", 1},
    {"24P00004-8", "AL", 1},
    {"061234P67", "CE", 1},
    {"12P45678", "PE", 0}, // 8 characters: PE does not check that length
    {"1P3456-63", "BA", 1},
    {"P23456-63", "BA", 1},
    {"29.P1.022783-6", "TO", 0},
    {"29.01.022783-P", "TO", 1},
    {"2P", "GO", 1},
    {"P", "MT", 1},
    {"0612345", "CE", 1},
    {"2412345", "RR", 1},
    {"20", "RN", 1},
    {"01.004.823/001-12P", "AC", 0}, // characters after the last position read are ignored
};
INSTANTIATE_TEST_SUITE_P(Unreadable, PerState, ::testing::ValuesIn(kLeituraImpossivel));

TEST(ValidaInscricaoEstadual, EveryStateRejectsPunctuationOnly)
{
    const char* ufs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                         "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    for (const char* uf : ufs) {
        EXPECT_EQ(ValidaInscricaoEstadual("--./", uf), 1) << uf;
        EXPECT_EQ(ValidaInscricaoEstadual(" ISENTO ", uf), 0) << uf;
    }
}

} // namespace
