/*
 * Pins down the arithmetic of the book's rate rule. RatePricing::of takes the book's settings and
 * an optional map of base prices, and price() then gives an amount or nothing. For the bases that
 * need the map, the cases follow base price × main rate / item's rate, raised by the percentage,
 * times the unit's factor, and rounded. An absent map and an empty one are different things and
 * are tested apart.
 */
#include "data/RatePricing.h"

#include <gtest/gtest.h>

namespace {

BookDefaults book(qint64 base, double main, double ref, double pct, qint64 fld2 = 2)
{
    return BookDefaults(Js::build({{"RateBase", base}, {"MainRate", main}, {"RateRef", ref}, {"RatePct", pct},
                                   {"Fld2", fld2}}));
}

RatePricing::Bases bases(qint64 item, double price, double rate) { return {{item, {price, rate}}}; }

TEST(RatePricing, NoRuleOutsideTheFiveBases)
{
    // Only bases 1 to 5 make a rule; these values lie on both sides of that range.
    for (qint64 base : {0, 6, 7, -1})
        EXPECT_FALSE(RatePricing::of(book(base, 3.75, 3.75, 0), std::nullopt)) << base;
    const auto rule = RatePricing::of(book(3, 3.75, 3.6, 12.5), std::nullopt);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->mode, 3);
    EXPECT_DOUBLE_EQ(rule->main, 3.75);
    EXPECT_DOUBLE_EQ(rule->ref, 3.6);
    EXPECT_DOUBLE_EQ(rule->pct, 12.5);
}

// The rates, the percentage and fld2 go into the book, while factor and ownPrice are passed to
// price(). An empty expected value means that no price may come out.
struct PriceCase {
    const char *what;
    qint64 mode;
    double main, ref, pct;
    qint64 fld2;
    double basePrice, baseRate; // item 7's entry; a negative price means no entry
    double factor, ownPrice;
    std::optional<double> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PriceCase &c, std::ostream *os) { *os << c.what; }

class RatePrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(RatePrice, Computes)
{
    const PriceCase &c = GetParam();
    // An item without an entry gets an empty map, not an absent one, so the case tests the lookup
    // and not the missing map.
    const auto map = c.basePrice < 0 ? RatePricing::Bases{} : bases(7, c.basePrice, c.baseRate);
    const auto rule = RatePricing::of(book(c.mode, c.main, c.ref, c.pct, c.fld2), map);
    ASSERT_TRUE(rule);
    const auto got = rule->price(7, c.factor, c.ownPrice);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (c.expected) {
        EXPECT_DOUBLE_EQ(*got, *c.expected) << c.what;
    }
}

// Second case: 10 × 3.75 / 3.5 × 1.10 = 11.7857, rounded to 11.79. The special price divides by
// the reference instead: 10 × 3.75 / 3.0 = 12.5. The sale price is 5 × 1.20 = 6 despite the factor
// of 12. A percentage of -150 gives 10 × -0.5, below zero, so there is no price. 0.125 is exact in
// binary and so a true half.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatePrice,
    ::testing::Values(
        PriceCase{"cost price times the unit's factor", 1, 3.75, 3.75, 0, 2, 10, 0, 12, 99, 120.0},
        PriceCase{"converted from the item's own rate and raised", 1, 3.75, 3.75, 10, 2, 10, 3.5, 1, 99, 11.79},
        PriceCase{"special price ignores the item's rate", 5, 3.75, 3.0, 0, 2, 10, 3.5, 1, 99, 12.5},
        PriceCase{"average price uses the item's rate", 2, 3.75, 3.0, 0, 2, 10, 3.75, 1, 99, 10.0},
        PriceCase{"sale price taken as given, factor ignored", 4, 0, 0, 20, 2, -1, 0, 12, 5, 6.0},
        PriceCase{"sale price of zero gives nothing", 4, 3.75, 3.75, 20, 2, -1, 0, 1, 0, std::nullopt},
        PriceCase{"no entry for the item", 1, 3.75, 3.75, 0, 2, -1, 0, 1, 5, std::nullopt},
        PriceCase{"a base price of zero", 1, 3.75, 3.75, 0, 2, 0, 3.75, 1, 5, std::nullopt},
        PriceCase{"a factor of zero keeps the base", 3, 3.75, 3.75, 0, 2, 10, 0, 0, 5, 10.0},
        PriceCase{"no rates at all: no conversion", 1, 0, 0, 0, 2, 10, 0, 1, 5, 10.0},
        PriceCase{"a raise that drives the price below zero", 1, 3.75, 3.75, -150, 2, 10, 0, 1, 5, std::nullopt},
        PriceCase{"Fld2 of 0 rounds to 2 decimals", 1, 1, 3, 0, 0, 1, 0, 1, 5, 0.33},
        PriceCase{"Fld2 of 9 rounds to 6 decimals", 1, 1, 3, 0, 9, 1, 0, 1, 5, 0.333333},
        PriceCase{"halves go away from zero", 1, 1, 1, 0, 2, 0.125, 0, 1, 5, 0.13}));

TEST(RatePricing, BaseRateFallsBackToTheReference)
{
    const auto cost = RatePricing::of(book(1, 3.75, 3.6, 0), bases(7, 10, 3.5));
    EXPECT_DOUBLE_EQ(cost->baseRateOf(7), 3.5);
    // Item 8 has no entry, so the reference 3.6 stands in. Base 5 uses the reference even for item
    // 7, which has a rate of its own.
    EXPECT_DOUBLE_EQ(cost->baseRateOf(8), 3.6);
    const auto special = RatePricing::of(book(5, 3.75, 3.6, 0), bases(7, 10, 3.5));
    EXPECT_DOUBLE_EQ(special->baseRateOf(7), 3.6);
}

TEST(RatePricing, WithoutAMapOnlyTheSalePriceWorks)
{
    const auto cost = RatePricing::of(book(1, 3.75, 3.75, 0), std::nullopt);
    EXPECT_TRUE(cost->basesMissing());
    EXPECT_FALSE(cost->price(7, 1, 5));
    const auto sale = RatePricing::of(book(4, 3.75, 3.75, 0), std::nullopt);
    EXPECT_FALSE(sale->basesMissing());
    EXPECT_DOUBLE_EQ(*sale->price(7, 1, 5), 5.0);
    // An empty map counts as loaded: it has no prices to give, but the bases are not missing.
    EXPECT_FALSE(RatePricing::of(book(1, 3.75, 3.75, 0), RatePricing::Bases{})->basesMissing());
}

}
