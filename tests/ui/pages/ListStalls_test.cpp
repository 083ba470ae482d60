// The longest UI-thread stall while a long list opens again and while a search
// is typed into it, on 2,000 rows. The ceiling leaves a margin for loaded
// machines; the benchmark (bench/ListStalls_bench) gives the figures.
#include "support/ListStallScene.h"

#include <gtest/gtest.h>

using test_support::ListStallScene;
using List = ListStallScene::List;

namespace {

constexpr int rows = 2000;
constexpr double ceilingMs = 100;

class ListStalls : public ListStallScene, public ::testing::WithParamInterface<List> {};

}

TEST_P(ListStalls, OpeningAndSearchingTwoThousandRowsNeverStallsPastTheCeiling)
{
    const List list = GetParam();
    fill(list, rows);
    // The first page of the process warms what every later one shares (fonts, the cards' shadows).
    ASSERT_GE(openStall(list), 0) << "the list never showed its rows";
    close();
    const double opening = openStall(list);
    ASSERT_GE(opening, 0) << "the list never showed its rows";
    EXPECT_LT(opening, ceilingMs) << "opening";
    if (hasSearch(list)) {
        const double searching = searchStall(list);
        ASSERT_GE(searching, 0) << "the search never showed its rows";
        EXPECT_LT(searching, ceilingMs) << "typing the search";
    }
    close();
}

INSTANTIATE_TEST_SUITE_P(Lists, ListStalls, ::testing::Values(List::Pending, List::Visits, List::Customers),
                         [](const ::testing::TestParamInfo<List> &info) {
                             return ListStallScene::nameOf(info.param).toStdString();
                         });
