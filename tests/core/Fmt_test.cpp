/*
 * Pins how numbers and dates are written as text and how typed text is read back. The Fmt tests
 * need no setup: they compare plain calls with expected results. The NumText tests set up a
 * temporary data directory and run Settings::init before they call L::setLang, because the
 * language decides what a comma or a space means. The last test gives each text to both the strict
 * read and the lenient parse, so a row shows where the two part ways.
 */
#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <cmath>

// Halves round away from zero, judged on the value the double holds: 0.125 is exact in binary and
// gives 0.13, while 1.005 is stored slightly below itself and gives 1.00. A result that rounds to
// zero loses its minus sign, and grouping follows rounding, so 999.999 becomes 1,000.00.
TEST(Fmt, AmountsWithGrouping)
{
    struct Case {
        double x;
        int decimals;
        const char *text;
    } cases[] = {
        {1234.567, 2, "1,234.57"}, {-0.001, 2, "0.00"},       {-5, 2, "-5.00"},
        {999.999, 2, "1,000.00"},  {1234, 0, "1,234"},        {0.125, 2, "0.13"},
        {2.5, 0, "3"},             {-2.5, 0, "-3"},           {1.005, 2, "1.00"},
        {-0.0, 2, "0.00"},         {123456789.0, 2, "123,456,789.00"},
        {100, 0, "100"},           {1e21, 0, "1,000,000,000,000,000,000,000"},
        {0.5, 0, "1"},             {-0.4, 0, "0"},            {12.345, 3, "12.345"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fmt::n(c.x, c.decimals), c.text) << c.x;
}

TEST(Fmt, UpToDropsTrailingZeros)
{
    struct Case {
        double x;
        int decimals;
        const char *text;
    } cases[] = {
        {1.50, 2, "1.5"}, {2.00, 2, "2"},   {-0.001, 2, "0"},    {10, 2, "10"},
        {0.125, 2, "0.13"}, {-1.25, 1, "-1.3"}, {1234.5, 2, "1234.5"}, {0.0001, 3, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fmt::upTo(c.x, c.decimals), c.text) << c.x;
}

TEST(Fmt, ParseDateTexts)
{
    EXPECT_EQ(Fmt::parse("2024/3/5"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(Fmt::parse(" 2024-03-05T07:08 "), QDateTime(QDate(2024, 3, 5), QTime(7, 8)));
    // The fraction of a second is dropped, and the Z does not shift the clock: the digits are kept
    // as written.
    EXPECT_EQ(Fmt::parse("2024-03-05T07:08:09.123Z"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // Month 13 rolls over into January of the next year instead of being refused.
    EXPECT_EQ(Fmt::parse("2024-13-01"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // February 2024 has 29 days, so day 30 becomes 1 March; hour 25 then adds a day and leaves
    // 01:00 on 2 March.
    EXPECT_EQ(Fmt::parse("2024-02-30 25:00"), QDateTime(QDate(2024, 3, 2), QTime(1, 0)));
    EXPECT_FALSE(Fmt::parse("letters").has_value());
    EXPECT_FALSE(Fmt::parse("").has_value());
    EXPECT_EQ(Fmt::parse("2024-03-05T07:08:09+02:00"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
}

TEST(Fmt, FixedDateForms)
{
    // The 59 seconds show that the minute forms cut seconds off and do not round up to 07:09.
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 59));
    EXPECT_EQ(Fmt::day(at), "2024-03-05");
    EXPECT_EQ(Fmt::dayTime(at), "2024-03-05 07:08");
    EXPECT_EQ(Fmt::slashDayTime(at), "2024/03/05  07:08");
}

TEST(NumText, ReadsTypedNumbers)
{
    test_support::TempDataDir dir;
    test_support::runTask(Settings::init());
    test_support::runTask(L::setLang("ar"));
    // A normalized text need not be a valid number: "1,234.5" becomes "1.234.5" and still parses
    // as 1234.5, while "7-" stays as it is and parses as 0.
    struct Case {
        QString text;
        QString normalized;
        double value;
    } cases[] = {
        {QString::fromUtf8("١٢٫٥"), "12.5", 12.5},
        {QString::fromUtf8("۳۴"), "34", 34},
        {"1,5", "1.5", 1.5},
        {"1,234.5", "1.234.5", 1234.5},
        {"  ", "", 0},
        {"", "", 0},
        {"-7.25", "-7.25", -7.25},
        {"7-", "7-", 0},
        {"+3 kg", "3", 3},
        {QString::fromUtf8("1٬000"), "1000", 1000},
        {".5", ".5", 0.5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NumText::normalize(c.text), c.normalized) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(NumText::parse(c.text), c.value) << c.text.toStdString();
    }
}

// A typed amount by the interface language's separators, in thousands groups,
// with at most 12 digits before the decimal separator and the field's decimals
// after it; what does not read so is parsed as before, never as infinity.
TEST(NumText, TypedAmountsFollowTheLanguagesSeparatorsAndBounds)
{
    test_support::TempDataDir dir;
    test_support::runTask(Settings::init());
    const std::optional<double> none;
    // In English "1,5" is no thousands group, so read refuses it while parse gives 1.5. In French
    // the comma is the decimal sign, so "1,000" has three decimals where two are allowed and is
    // refused too.
    const struct Case {
        const char *lang;
        QString text;
        int decimals;
        std::optional<double> read;
        double parsed;
    } cases[] = {
        {"en", "1,000", 2, 1000, 1000},
        {"en", "1,000.5", 2, 1000.5, 1000.5},
        {"en", "12,345,678.25", 2, 12345678.25, 12345678.25},
        {"en", "1,5", 2, none, 1.5},
        {"en", "1,0000", 2, none, 1},
        {"en", ",100", 2, none, 0.1},
        {"en", "1.234", 2, none, 1.234},
        {"en", "1.234", 3, 1.234, 1.234},
        {"en", "999999999999", 2, 999999999999, 999999999999},
        {"en", "999,999,999,999.99", 2, 999999999999.99, 999999999999.99},
        {"en", "1000000000000", 2, none, 1e12},
        {"en", QString(40, u'9'), 2, none, 1e40},
        {"en", "1" + QString(400, u'0'), 2, none, 0},
        {"en", "1e400", 2, none, 1400},
        {"en", "nan", 2, none, 0},
        {"en", "inf", 2, none, 0},
        {"en", "12.", 2, 12, 12},
        {"en", ".5", 2, 0.5, 0.5},
        {"en", ".", 2, none, 0},
        {"en", "-5", 2, none, -5},
        {"fr", "1,000", 2, none, 1},
        {"fr", "1,5", 2, 1.5, 1.5},
        {"fr", "1 000,5", 2, 1000.5, 1000.5},
        {"fr", QString::fromUtf8("1\u202F000"), 2, 1000, 1000},
        {"fr", "1.5", 2, 1.5, 1.5},
        {"ar", "1,000", 2, 1000, 1000},
        {"ar", QString::fromUtf8("١٬٠٠٠٫٥"), 2, 1000.5, 1000.5},
        {"ar", QString::fromUtf8("١٢٫٥"), 2, 12.5, 12.5},
        {"ar", "1,5", 2, none, 1.5},
    };
    for (const Case &c : cases) {
        test_support::runTask(L::setLang(c.lang));
        // Cut to 20 characters because one row holds 401 digits.
        const std::string what = std::string(c.lang) + " " + c.text.left(20).toStdString();
        EXPECT_EQ(NumText::read(c.text, c.decimals), c.read) << what;
        const double parsed = NumText::parse(c.text);
        // Those 401 digits exceed the largest double, about 1.8e308, and must come out as 0.
        EXPECT_TRUE(std::isfinite(parsed)) << what;
        EXPECT_DOUBLE_EQ(parsed, c.parsed) << what;
    }
}
