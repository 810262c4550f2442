/*
 * Checks how a query text, held as a list of lines, gets a new ORDER BY behind marker comments.
 * Each table case runs a copy of its lines through ReplaceOrderBy under one WhereMarkerRule and
 * compares the whole result, so a stray or lost marker line fails as well. The other tests repeat
 * the edit on its own output and check the helpers that build the ordering line and locate a
 * marker.
 */
#include "framework/SqlMarkers.h"
#include "rtl/stringlist.h"

#include <gtest/gtest.h>

using framework::WhereMarkerRule;

namespace {

rtl::TStringList lines(std::initializer_list<std::string> l) { return rtl::TStringList(l); }

struct Case {
    const char* name;
    rtl::TStringList before;
    WhereMarkerRule rule;
    rtl::TStringList after;
};

} // namespace

TEST(SqlMarkers, ReplaceOrderByRewritesOnlyWhatFollowsTheLastMarker)
{
    const std::string order = "ORDER BY \"NOME\"";
    // The rule decides only whether a WHERE marker is added. WhenTextHasNone looks at the text
    // before the cut: with WHERE after the ORDER marker, the tail is dropped and no new WHERE
    // marker appears. WhenNoOrderMarker ignores an existing WHERE marker, hence the doubled one in
    // the detail form.
    const Case cases[] = {
        {"no markers, list form", lines({"select * from t"}), WhereMarkerRule::WhenTextHasNone,
         lines({"select * from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", order})},
        {"both markers, list form",
         lines(
             {"select * from t", "/* Clausula WHERE */", "WHERE X = 1", "/* Clausula ORDER BY */", "ORDER BY \"ID\""}),
         WhereMarkerRule::WhenTextHasNone,
         lines({"select * from t", "/* Clausula WHERE */", "WHERE X = 1", "/* Clausula ORDER BY */", order})},
        {"order marker on line 0 is not removed", lines({"/* Clausula ORDER BY */ select * from t"}),
         WhereMarkerRule::WhenTextHasNone,
         lines({"/* Clausula ORDER BY */ select * from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", order})},
        {"the last of two order markers wins",
         lines({"a", "/* Clausula ORDER BY */", "b", "/* Clausula ORDER BY */", "c"}), WhereMarkerRule::WhenTextHasNone,
         lines({"a", "/* Clausula ORDER BY */", "b", "/* Clausula WHERE */", "/* Clausula ORDER BY */", order})},
        {"where marker only in the tail, list form", lines({"a", "/* Clausula ORDER BY */", "/* Clausula WHERE */"}),
         WhereMarkerRule::WhenTextHasNone, lines({"a", "/* Clausula ORDER BY */", order})},
        {"where marker only in the tail, detail form", lines({"a", "/* Clausula ORDER BY */", "/* Clausula WHERE */"}),
         WhereMarkerRule::WhenNoOrderMarker, lines({"a", "/* Clausula ORDER BY */", order})},
        {"where marker but no order marker, detail form", lines({"a", "/* Clausula WHERE */"}),
         WhereMarkerRule::WhenNoOrderMarker,
         lines({"a", "/* Clausula WHERE */", "/* Clausula WHERE */", "/* Clausula ORDER BY */", order})},
        {"search dialog text",
         lines({"SELECT * FROM (", "q", ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"X\""}),
         WhereMarkerRule::Never,
         lines({"SELECT * FROM (", "q", ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */", order})},
    };
    for (const auto& c : cases) {
        rtl::TStringList l = c.before;
        framework::ReplaceOrderBy(l, order, c.rule);
        EXPECT_EQ(l.Lines(), c.after.Lines()) << c.name;
    }
}

TEST(SqlMarkers, ClickingTheSameTitleTwiceLeavesOneOrdering)
{
    rtl::TStringList l = lines({"select * from t"});
    // The first pass appends three lines to the single one. The second finds the ORDER marker at
    // index 2, replaces from there on and keeps the WHERE marker at index 1, so the text stays at
    // four lines.
    for (int i = 0; i < 2; ++i)
        framework::ReplaceOrderBy(l, framework::OrderByLine("NOME"), WhereMarkerRule::WhenTextHasNone);
    EXPECT_EQ(
        l.Lines(),
        lines({"select * from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}).Lines());
}

TEST(SqlMarkers, ColumnNamesAreQuotedIdentifiers)
{
    EXPECT_EQ(framework::OrderByLine("Inscrição Produtor"), "ORDER BY \"Inscrição Produtor\"");
    // A quote inside the name is doubled, turning a"b into "a""b", and the direction stays outside
    // the quotes.
    EXPECT_EQ(framework::OrderByLine("a\"b", "DESC"), "ORDER BY \"a\"\"b\" DESC");
    // Indexes count from 0, so 0 is a real hit. The marker may stand anywhere within its line.
    EXPECT_EQ(framework::LastMarkerLine(lines({"/* Clausula WHERE */", "x"}), framework::kWhereMarker), 0);
    EXPECT_EQ(framework::LastMarkerLine(lines({"x", "-- /* Clausula WHERE */ --", "y"}), framework::kWhereMarker), 1);
}
