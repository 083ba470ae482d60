/*
 * Checks the number code of net_format: the rounding helpers, the default number text, the
 * standard format strings and the lenient parser. Fixed tables pin single results, and loops over
 * seeded random doubles compare wide ranges with printf and std::from_chars. Some checks hold one
 * function against another: netRoundAsShown has to agree with what netFormatDouble prints, and the
 * R text has to read back as the double it came from. The random loops use ASSERT, so they stop at
 * the first mismatch.
 */
#include "print/NetFormat.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using namespace net_format;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares bit patterns, because == calls 0.0 and -0.0 equal and a NaN unequal to itself.
bool sameDouble(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

QString printfText(const char *format, int precision, double x)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, x);
    return QString::fromLatin1(buf);
}

// Finite doubles of every magnitude, subnormals included, from random bits.
std::vector<double> randomDoubles(std::size_t count)
{
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937_64 gen(20240305);
    std::vector<double> values;
    while (values.size() < count) {
        const double x = std::bit_cast<double>(gen());
        // An exponent field of all ones is an infinity or a NaN; those are dropped and the loop
        // draws again until count values are in.
        if (std::isfinite(x))
            values.push_back(x);
    }
    // Random bits hardly ever give a money amount, so count / 2 more values between -100 million
    // and 100 million with two decimals follow. The list ends up with one and a half times count
    // entries.
    std::uniform_int_distribution<long long> cents(-10000000000LL, 10000000000LL);
    for (std::size_t i = 0; i < count / 2; ++i)
        values.push_back(double(cents(gen)) / 100.0);
    return values;
}

}

TEST(NetRound, AwayFromZeroOnTheScaledDouble)
{
    // The value is scaled and the product is rounded, half away from zero: 1.005 * 100 is
    // 100.49999999999999 in binary and gives 1.0, while 2.675 * 100 comes out as 267.5 and gives
    // 2.68. With -1 digits, 12.345 gives the same 12 as with 0.
    struct Case {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {1.005, 2, 1.0},    {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.5, 0, 3.0},   {-2.5, 0, -3.0},
        {2.675, 2, 2.68},   {1.4999, 0, 1.0}, {-0.5, 0, -1.0},     {0.0, 2, 0.0},   {12.345, -1, 12.0},
        {123.4567, 3, 123.457},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(netRoundAway(c.value, c.digits), c.expected) << c.value << " @" << c.digits;
    EXPECT_TRUE(std::isnan(netRoundAway(kNaN, 2)));
    EXPECT_EQ(netRoundAway(kInf, 2), kInf);
    EXPECT_EQ(netRoundAway(-kInf, 0), -kInf);
}

// The figure a printed money format shows: a total rounded with it prints as
// the unrounded total would, and its two-decimal text is that same figure.
TEST(NetRound, AsShownMatchesThePrintedMoneyFormat)
{
    // Here 1.005 gives 1.01 where netRoundAway gives 1.0: the result follows the decimal digits
    // that get shown, not the scaled binary product.
    struct Case {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {34.785, 2, 34.79}, {2.675, 2, 2.68},   {-2.675, 2, -2.68}, {1.005, 2, 1.01},  {11.495, 2, 11.5},
        {0.125, 2, 0.13},   {1.0049, 2, 1.0},   {12.5, 0, 13.0},    {12.345, -1, 12.0}, {0.0, 2, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(netRoundAsShown(c.value, c.digits), c.expected) << c.value << " @" << c.digits;
    EXPECT_FALSE(std::signbit(netRoundAsShown(-0.001, 2))) << "a rounded zero carries no sign into a text";
    EXPECT_TRUE(std::isnan(netRoundAsShown(kNaN, 2)));
    EXPECT_EQ(netRoundAsShown(-kInf, 2), -kInf);

    std::mt19937_64 gen(20240306);
    // Three decimals put about one value in ten on a decimal half cent, such as 34.785, where the
    // two ways of rounding can differ.
    std::uniform_int_distribution<long long> thousandths(-100000000LL, 100000000LL);
    for (int i = 0; i < 20000; ++i) {
        const double x = double(thousandths(gen)) / 1000.0;
        const double shown = netRoundAsShown(x, 2);
        ASSERT_EQ(netFormatDouble("#,##0.00", shown), netFormatDouble("#,##0.00", x)) << x;
        ASSERT_EQ(netFormatDouble("F2", shown), netFormatDouble("F2", x)) << x;
    }
}

TEST(NetRound, HalvesToEven)
{
    // Ties go to the even neighbour: 2.5 to 2 but 3.5 to 4. For -0.5 the comparison accepts -0.0
    // as well as 0.0.
    struct Case {
        double value;
        double expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-3.7, -4}, {7, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(netRoundEven(c.value), c.expected) << c.value;
    EXPECT_TRUE(std::isnan(netRoundEven(kNaN)));
    EXPECT_EQ(netRoundEven(-kInf), -kInf);
    // Ties go to even on the scaled value here too: 0.125 becomes 12.5, then 12 and 0.12, while
    // 0.135 becomes 13.5, then 14 and 0.14.
    EXPECT_DOUBLE_EQ(netRound(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(netRound(0.135, 2), 0.14);
    EXPECT_DOUBLE_EQ(netRound(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(netRound(1.0005, 3), 1.0);
}

TEST(NetNum, DefaultTexts)
{
    // The text keeps at most 15 significant digits. Exponents begin at 1E+15 and below 0.0001, and
    // have at least two digits. 100000000000000.5 is a tie at the 15th digit and goes to the even
    // 0, and -0.0 prints without its sign.
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {1e15, "1E+15"},
        {123456789012345, "123456789012345"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {2.5e-7, "2.5E-07"},
        {-1.5e300, "-1.5E+300"},
        {12345678901234567.0, "1.23456789012346E+16"},
        {100000000000000.5, "100000000000000"},
        {-0.0, "0"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
        {-42, "-42"},
        {1234.5, "1234.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(netNum(c.value), c.text) << c.text;
}

// printf's %.15G rounds the exact binary value; netNum starts from the
// shortest round-trip digits. Both must land on the same 15 digits.
TEST(NetNum, AgreesWithPrintfAt15Digits)
{
    for (double x : randomDoubles(20000))
        ASSERT_EQ(netNum(x), printfText("%.*G", 15, x)) << std::bit_cast<quint64>(x);
}

TEST(NetFormatDouble, StandardFormats)
{
    // Halves round away from zero on the decimal digits: N of 1.005 is 1.01 and G1 of 2.5 is 3. P
    // multiplies by 100 first, so 0.12345 becomes 12.345 and prints 12.35 %. A negative value that
    // rounds to zero loses its sign, and with C its parentheses. R prints 0.1 as it is but 1/3
    // with 17 digits, because 15 do not read back. NaN and the infinities print by name even for
    // X2, and N123 or a leading space makes the format literal text.
    struct Case {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"N", 1234567.891, "1,234,567.89"},
        {"N", 1.005, "1.01"},
        {"F", 1.005, "1.01"},
        {"F2", 2.675, "2.68"},
        {"N0", -0.4, "0"},
        {"F3", -2, "-2.000"},
        {"n1", -1234.56, "-1,234.6"},
        {"F0", 0.5, "1"},
        {"N2", 0.0, "0.00"},
        {"N2", -0.0, "0.00"},
        {"P", 0.12345, "12.35 %"},
        {"P0", -0.125, "-13 %"},
        {"p1", 12.3456, "1,234.6 %"},
        {"C", -1234.5, "(¤1,234.50)"},
        {"C0", 1234.5, "¤1,235"},
        {"c", -0.001, "¤0.00"},
        {"E", 1234.5678, "1.234568E+003"},
        {"e2", -0.000123, "-1.23e-004"},
        {"E", 0, "0.000000E+000"},
        {"E0", 25, "3E+001"},
        {"E2", 9.999, "1.00E+001"},
        {"G3", 1234, "1.23E+03"},
        {"g3", 1234, "1.23e+03"},
        {"g", 1e15, "1E+15"},
        {"G0", 0.1, "0.1"},
        {"G17", 0.1, "0.10000000000000001"},
        {"G5", 0.000012345, "1.2345E-05"},
        {"G2", 2.5, "2.5"},
        {"G1", 2.5, "3"},
        {"G4", -0.0001, "-0.0001"},
        {"R", 1.0 / 3, "0.33333333333333331"},
        {"R", 0.1, "0.1"},
        {"r7", 0.1, "0.1"},
        {"R", -1.0 / 3, "-0.33333333333333331"},
        {"R", 12345678901234567.0, "1.2345678901234568E+16"},
        {"N", kNaN, "NaN"},
        {"X2", kInf, "Infinity"},
        {"", -kInf, "-Infinity"},
        {"", 2.5, "2.5"},
        {"N123", 5, "N123"},
        {" N2", 5, " N2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(netFormatDouble(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
}

TEST(NetFormatDouble, UnknownStandardLetterThrowsWithTheFormat)
{
    // A finite value is needed to make X2 throw; the table above prints infinity through the same
    // format.
    for (const char *format : {"X2", "D", "x", "Z99"}) {
        try {
            netFormatDouble(QString::fromLatin1(format), 1.5);
            ADD_FAILURE() << format << " was accepted";
        } catch (const NetFormatException &e) {
            EXPECT_EQ(e.input, QLatin1String(format));
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("Input string was not in a correct format: \"%1\"").arg(format));
        }
    }
}

// G with more than 15 digits rounds the exact expansion ties to even, as
// printf does; this checks the exact decimal expansion across all magnitudes.
TEST(NetFormatDouble, LongGeneralMatchesPrintfExactDigits)
{
    // Precisions stop at 99 because a letter with three digits, like N123 above, is not read as a
    // standard format.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> precision(16, 99);
    for (double x : randomDoubles(4000)) {
        const int p = precision(gen);
        ASSERT_EQ(netFormatDouble(QStringLiteral("G%1").arg(p), x), printfText("%.*G", p, x))
            << std::bit_cast<quint64>(x) << " G" << p;
    }
}

TEST(NetFormatDouble, RoundTripReadsBackTheSameDouble)
{
    for (double x : randomDoubles(20000)) {
        const QByteArray text = netFormatDouble(QStringLiteral("R"), x).toLatin1();
        double back = 0;
        // from_chars ignores the locale and gives the nearest double, so it is an independent
        // reader of the text.
        const auto read = std::from_chars(text.constData(), text.constData() + text.size(), back);
        ASSERT_EQ(read.ec, std::errc()) << text.constData();
        ASSERT_TRUE(back == x) << text.constData() << " " << std::bit_cast<quint64>(x);
        // The longest form takes 24 characters: a sign, 17 digits, a point, E, its sign and three
        // exponent digits.
        ASSERT_LE(text.size(), 25);
    }
}

TEST(NetParseDouble, LenientNumberTexts)
{
    // Commas need not mark groups of three, so 1,2,3 reads as 123. Parentheses and a minus each
    // flip the sign, which makes (-12) positive. A magnitude too small for a double reads as 0.
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"1,234.50", 1234.5},   {"1,2,3", 123},    {"(12)", -12},   {"12-", -12},      {"(-12)", 12},
        {"(¤1,234.50)", -1234.5}, {".5", 0.5},     {"5.", 5},       {"1e5", 100000},   {" \t7 \n", 7},
        {"+3", 3},              {"3+", 3},         {"1E-2", 0.01},  {"- 4", -4},       {"¤ 5", 5},
        {"1e-400", 0},          {"0.000", 0},      {"12.5e+1", 125},
    };
    for (const auto &c : cases) {
        const auto value = netParseDouble(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
    // EXPECT_DOUBLE_EQ treats both zeros as equal, so the kept sign of -0 is checked by its bits.
    const auto minusZero = netParseDouble(QStringLiteral("-0"));
    ASSERT_TRUE(minusZero.has_value());
    EXPECT_TRUE(sameDouble(*minusZero, -0.0));
    EXPECT_TRUE(std::isnan(*netParseDouble(QStringLiteral("NaN"))));
    EXPECT_EQ(*netParseDouble(QStringLiteral(" Infinity ")), kInf);
    EXPECT_EQ(*netParseDouble(QStringLiteral("-Infinity")), -kInf);
}

TEST(NetParseDouble, RefusesWhatIsNotANumber)
{
    // Leniency has limits: a comma needs a digit before it and may not follow the point, -Infinity
    // reads but +Infinity does not, and 1e400 is refused as too large although 1e-400 reads as 0.
    for (const char *text : {",5", "e5", ".", "1 234", "12.50 %", "+Infinity", "1e400", "", "   ", "()", "-", "1e",
                             "1e+", "0x10", "1..2", "1.2.3", "abc", "1,234.5,6", "infinity", "١٢", "--5"}) {
        EXPECT_FALSE(netParseDouble(QString::fromUtf8(text)).has_value()) << text;
    }
}
