/*
 * Checks how a scanned code leads to an item and to one of its units. The table is built from item
 * entries that each carry a list of coded units, and match looks for the code among the item ids
 * it is given. Blanks around the code and letter case don't count, and when several units fit, the
 * smaller unit number wins, then the smaller item id.
 */
#include "data/UnitCodeTable.h"

#include <gtest/gtest.h>

namespace {

JsonObjectPtr unit(qint64 n, const char *code, qint64 k = 0, qint64 u = 0)
{
    return Js::build({{"N", n}, {"C", code}, {"K", k}, {"U", u}}).map();
}

UnitCodeItem entry(qint64 m, std::initializer_list<JsonObjectPtr> units)
{
    auto list = JsonList::create();
    for (const auto &u : units)
        list->push_back(JsonValue(u));
    return UnitCodeItem(Js::build({{"M", m}, {"X", list}}));
}

// Without an item the scan must find nothing, and unitId is then not looked at.
struct ScanCase {
    const char *what;
    const char *code;
    std::optional<qint64> item;
    qint64 unitId = 0;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.what; }

class UnitCodeMatch : public ::testing::TestWithParam<ScanCase> {};

TEST_P(UnitCodeMatch, PicksTheRightUnit)
{
    // The entries stand in descending id order, so taking the first hit would give item 30 for
    // "SHARED" and "TIE" instead of 20. Item 20 also has a unit with an empty code, which a blank
    // scan must not find.
    const UnitCodeTable table({
        entry(30, {unit(3, "SHARED", 0, 33), unit(2, "TIE", 0, 31)}),
        entry(20, {unit(2, "SHARED", 0, 22), unit(2, "TIE", 0, 21), unit(1, "", 0, 29)}),
        entry(10, {unit(4, "123456789", 6, 11), unit(1, " low-case ", 0, 12), unit(5, "AB", 9, 13)}),
        entry(40, {unit(1, "HIDDEN", 0, 41)}),
    });
    // Item 40 is in the table but not in this set, so its code "HIDDEN" must stay unfound.
    const auto got = table.match(QString::fromUtf8(GetParam().code), {10, 20, 30});
    ASSERT_EQ(got.has_value(), GetParam().item.has_value()) << GetParam().what;
    if (got) {
        EXPECT_EQ(got->entry.m(), *GetParam().item) << GetParam().what;
        EXPECT_EQ(got->unit.u(), GetParam().unitId) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UnitCodeMatch,
    ::testing::Values(ScanCase{"smaller unit number wins", "shared", 20, 22},
                      ScanCase{"equal numbers: smaller item id", "TIE", 20, 21},
                      ScanCase{"counted leading characters", "123456", 10, 11},
                      ScanCase{"the full code is not its counted part", "123456789", std::nullopt},
                      ScanCase{"a count longer than the code keeps it whole", "AB", 10, 13},
                      ScanCase{"case and blanks ignored", "  LOW-CASE\t", 10, 12},
                      ScanCase{"an item outside the set", "HIDDEN", std::nullopt},
                      ScanCase{"an empty scan", "   ", std::nullopt},
                      ScanCase{"an unknown code", "NOPE", std::nullopt}));

TEST(UnitCodeTable, ALaterRowOfAnItemReplacesTheEarlier)
{
    // Item 5 comes twice but counts once, and the code of its earlier row must leave the lookup
    // together with that row.
    const UnitCodeTable table({entry(5, {unit(1, "OLD")}), entry(6, {unit(1, "SIX")}), entry(5, {unit(1, "NEW")})});
    EXPECT_EQ(table.size(), 2);
    EXPECT_FALSE(table.match("OLD", {5, 6}));
    EXPECT_TRUE(table.match("NEW", {5, 6}));
    EXPECT_TRUE(table.entryOf(6));
    EXPECT_FALSE(table.entryOf(7));
}

TEST(UnitCodeTable, AnItemReadBackHoldsEverythingItCameWithAndAMatchGivesItsOwnUnit)
{
    // The texts are compared after encoding, so a lost field would show, even the null one named
    // "Extra".
    const Js kept = Js::parse(R"({"M":7,"U2":3,"U2N":"علبة","C2":12.5,"X":[)"
                              R"({"N":1,"C":"111","K":0,"U":70,"UN":"حبة","P":2.25,"R":1,"Q":1},)"
                              R"({"N":2,"C":"222","K":0,"U":71,"UN":"علبة","P":27,"R":12,"Q":12,"Extra":null}]})");
    // Item 8 carries the code "222" as well, but the lookup below is limited to item 7.
    const UnitCodeTable table({UnitCodeItem(kept), entry(8, {unit(1, "222")})});
    const auto read = table.entryOf(7);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->js.encode(), kept.encode());
    const auto found = table.match("222", {7});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unit.js.encode(), kept.list(u"X").at(1).encode());
    EXPECT_EQ(found->unit.uN(), QString::fromUtf8("علبة"));
    EXPECT_EQ(found->unit.p(), 27);
}

}
