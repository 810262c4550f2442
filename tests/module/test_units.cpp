// The unit runner: initializations in table order up to the first failure, finalizations of
// the completed units in reverse order, each failure reported while the others still run.
#include "module/Units.h"

#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

template <char Name>
void Init()
{
    calls.push_back(std::string("init ") + Name);
}
template <char Name>
void Fin()
{
    calls.push_back(std::string("fin ") + Name);
}
template <char Name>
void InitFails()
{
    calls.push_back(std::string("init ") + Name);
    throw rtl::Exception("no memory");
}
template <char Name>
void FinFails()
{
    calls.push_back(std::string("fin ") + Name);
    throw rtl::Exception("list already freed");
}
void FinThrowsNoException()
{
    calls.push_back("fin X");
    throw 42;
}

} // namespace

TEST(UnitRunner, EveryCompletedUnitIsFinalizedWhateverFailsOnTheWay)
{
    using shell::Unit;
    struct Case {
        const char* name;
        std::vector<Unit> units;
        std::vector<std::string> calls;
        std::string error;
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        {"all well",
         {{"A", Init<'A'>, Fin<'A'>}, {"B", nullptr, Fin<'B'>}, {"C", Init<'C'>, nullptr}},
         {"init A", "init C", "fin B", "fin A"},
         "",
         {}},
        {"a finalization fails: the units before it still finalize",
         {{"A", Init<'A'>, Fin<'A'>}, {"B", Init<'B'>, FinFails<'B'>}, {"C", Init<'C'>, Fin<'C'>}},
         {"init A", "init B", "init C", "fin C", "fin B", "fin A"},
         "",
         {"Module finalization failed in unit B: list already freed"}},
        {"two fail, one with no exception object",
         {{"A", Init<'A'>, FinFails<'A'>}, {"X", nullptr, FinThrowsNoException}, {"C", Init<'C'>, Fin<'C'>}},
         {"init A", "init C", "fin C", "fin X", "fin A"},
         "",
         {"Module finalization failed in unit X: unknown error",
          "Module finalization failed in unit A: list already freed"}},
        {"an initialization fails: loading stops, only the units before it finalize",
         {{"A", Init<'A'>, Fin<'A'>}, {"B", InitFails<'B'>, Fin<'B'>}, {"C", Init<'C'>, Fin<'C'>}},
         {"init A", "init B", "fin A"},
         "Module initialization failed in unit B: no memory",
         {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        shell::UnitRunner runner(c.units);
        runner.Initialize();
        EXPECT_EQ(runner.Error(), c.error) << c.name;
        EXPECT_EQ(runner.Finalize(), c.failures) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_TRUE(runner.Finalize().empty()) << c.name; // nothing is finalized twice
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// The main block lives in the module library; reading the table here needs only its name.
namespace shell {
void MainBlock() {}
void MainBlockFinalization() {}
} // namespace shell

// The module's own table: the trip risk-management service's production declaration loads
// before the other, which is the last unit initialized before the main block.
TEST(UnitTable, RiskManagementDeclarationsLoadInTheirPlaces)
{
    std::vector<std::string> names;
    for (const shell::Unit& u : shell::UnitTable()) names.push_back(u.name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "PropriedadeRural");
    EXPECT_EQ(names[names.size() - 2], "ApisulLog");
    const auto prod = std::find(names.begin(), names.end(), "ApisulLogProd");
    ASSERT_NE(prod, names.end());
    EXPECT_LT(prod - names.begin(), long(names.size()) - 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ApisulLog"), 1);
}
