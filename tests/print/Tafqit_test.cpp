/*
 * Pins down the exact wording Tafqit gives to amounts of money and to whole numbers, in Arabic and
 * English. The tables pair a value with its full text, so spacing, colons and joining words count
 * as well. Tafqit::amount is tested for splitting a value into main unit and subunit,
 * Tafqit::words for the number alone. The last test marks the limits beyond which both must throw.
 */
#include "print/Tafqit.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The fourth argument picks the language, true for Arabic; digits is the number of decimals the
// subunit holds.
QString ar(double value, int digits = 2)
{
    return Tafqit::amount(QString::fromUtf8("ريال"), QString::fromUtf8("هللة"), digits, true, value);
}

QString en(double value, int digits = 2) { return Tafqit::amount("SAR", "Halala", digits, false, value); }

}

TEST(Tafqit, AmountsInArabic)
{
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {1500.75, "فقط : ألف وخمسمائة ريال و خمس وسبعون هللة"},
        {0.5, "فقط خمسون هللة"},
        {0, "فقط صفر هللة"},
        {-1500.75, "فقط : ألف وخمسمائة ريال و خمس وسبعون هللة"},
        {1, "فقط : واحد ريال"},
        {2000000.01, "فقط : مليونان ريال و واحدة هللة"},
        {200000, "فقط : مائتا ألف ريال"},
        {200200000, "فقط : مائتا مليون ومائتا ألف ريال"},
        {200000000200, "فقط : مائتا مليار ومائتان ريال"},
        {202000, "فقط : مائتان واثنان ألف ريال"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ar(c.value), QString::fromUtf8(c.text)) << c.value;
}

// The count of the subunit takes the gender of its name: هللة is feminine, فلس masculine.
TEST(Tafqit, ArabicSubunitCountFollowsTheGenderOfItsName)
{
    struct Case {
        const char *currency;
        const char *subunit;
        int digits;
        double value;
        const char *text;
    } cases[] = {
        {"ريال", "هللة", 2, 0.13, "فقط ثلاث عشرة هللة"},
        {"ريال", "هللة", 2, 0.11, "فقط إحدى عشرة هللة"},
        {"ريال", "هللة", 2, 7.12, "فقط : سبعة ريال و اثنتا عشرة هللة"},
        {"ريال", "هللة", 2, 3.08, "فقط : ثلاثة ريال و ثماني هللة"},
        {"ريال", "هللة ", 2, 0.02, "فقط اثنتان هللة"},
        {"دينار", "فلس", 3, 0.013, "فقط ثلاثة عشر فلس"},
        {"دينار", "فلس", 3, 1500.75, "فقط : ألف وخمسمائة دينار و سبعمائة وخمسون فلس"},
        {"دينار", "فلس", 3, 2.075, "فقط : اثنان دينار و خمسة وسبعون فلس"},
        {"ريال", "بيسة", 3, 0.275, "فقط مائتان وخمس وسبعون بيسة"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tafqit::amount(QString::fromUtf8(c.currency), QString::fromUtf8(c.subunit), c.digits, true, c.value),
                  QString::fromUtf8(c.text))
            << c.subunit << " " << c.value;
}

TEST(Tafqit, AmountsInEnglish)
{
    struct Case {
        double value;
        int digits;
        const char *text;
    } cases[] = {
        {1500.75, 2, "SAR : ONE THOUSAND FIVE HUNDRED and SEVENTY-FIVE Halala ONLY"},
        {0.5, 2, "SAR FIFTY Halala ONLY"},
        {0, 2, "SAR ZERO Halala ONLY"},
        {-12.3, 2, "SAR : TWELVE and THIRTY Halala ONLY"},
        {0.125, 2, "SAR TWELVE Halala ONLY"},
        {1.999, 2, "SAR : TWO ONLY"},
        {12.345, 3, "SAR : TWELVE and THREE HUNDRED FORTY-FIVE Halala ONLY"},
        {7.25, 0, "SAR : SEVEN and TWENTY-FIVE Halala ONLY"},
        {1999999999999.0, 2, "SAR : NINETEEN HUNDRED NINETY-NINE BILLION NINE HUNDRED NINETY-NINE MILLION "
                             "NINE HUNDRED NINETY-NINE THOUSAND NINE HUNDRED NINETY-NINE ONLY"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(en(c.value, c.digits), QString::fromUtf8(c.text)) << c.value;
}

// Arabic scale words change with their count: a dual for 2000, the plural for 3000 and 10000, the
// singular again from 11000. Groups of zero are skipped, as in 2000000001.
TEST(Tafqit, WholeNumbers)
{
    struct Case {
        long long n;
        bool arabic;
        const char *text;
    } cases[] = {
        {2000, true, "ألفان"},
        {3000, true, "ثلاثة آلاف"},
        {10000, true, "عشرة آلاف"},
        {11000, true, "أحد عشر ألف"},
        {21, true, "واحد وعشرون"},
        {1000000, true, "مليون"},
        {3000000000, true, "ثلاثة مليارات"},
        {215, true, "مائتان وخمسة عشر"},
        {200, true, "مائتان"},
        {200000, true, "مائتا ألف"},
        {999999999999, true, "تسعمائة وتسعة وتسعون مليار وتسعمائة وتسعة وتسعون مليون وتسعمائة وتسعة وتسعون ألف وتسعمائة وتسعة وتسعون"},
        {100, false, "ONE HUNDRED"},
        {1005000, false, "ONE MILLION FIVE THOUSAND"},
        {40, false, "FORTY"},
        {119, false, "ONE HUNDRED NINETEEN"},
        {2000000001, false, "TWO BILLION ONE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tafqit::words(c.n, c.arabic), QString::fromUtf8(c.text)) << c.n;
}

// Arabic stops below 1e12, but English counts billions up to NINETEEN HUNDRED NINETY-NINE and so
// stops below 2e12. With 400 digits the power of ten overflows a double. A negative number is
// refused by words, although amount drops the sign.
TEST(Tafqit, RefusesWhatTheWordTablesCannotHold)
{
    EXPECT_THROW(ar(1e12), std::exception);
    EXPECT_NO_THROW(en(1e12));
    EXPECT_THROW(en(2e12), std::exception);
    EXPECT_THROW(en(std::numeric_limits<double>::quiet_NaN()), std::exception);
    EXPECT_THROW(ar(std::numeric_limits<double>::infinity()), std::exception);
    EXPECT_THROW(en(1e300), std::exception);
    EXPECT_THROW(en(1.5, 400), std::exception);
    EXPECT_THROW(Tafqit::words(-1, false), std::exception);
}
