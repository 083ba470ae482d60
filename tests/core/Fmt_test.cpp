#include "core/Fmt.h"
#include "core/NumText.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(Fmt::parse("2024-03-05T07:08:09.123Z"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(Fmt::parse("2024-13-01"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(Fmt::parse("2024-02-30 25:00"), QDateTime(QDate(2024, 3, 2), QTime(1, 0)));
    EXPECT_FALSE(Fmt::parse("letters").has_value());
    EXPECT_FALSE(Fmt::parse("").has_value());
    EXPECT_EQ(Fmt::parse("2024-03-05T07:08:09+02:00"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
}

TEST(Fmt, FixedDateForms)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 59));
    EXPECT_EQ(Fmt::day(at), "2024-03-05");
    EXPECT_EQ(Fmt::dayTime(at), "2024-03-05 07:08");
    EXPECT_EQ(Fmt::slashDayTime(at), "2024/03/05  07:08");
}

TEST(NumText, ReadsTypedNumbers)
{
    struct Case {
        QString text;
        QString normalized;
        double value;
    } cases[] = {
        {QString::fromUtf8("١٢٫٥"), "12.5", 12.5},
        {QString::fromUtf8("۳۴"), "34", 34},
        {"1,5", "1.5", 1.5},
        {"1,234.5", "1.234.5", 0},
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
