/*
 * Checks how netFormatDate writes dates and netParseDate reads them, mostly with tables of inputs
 * and expected results. Most formatting cases share one fixed moment. Parsing fills in what the
 * text leaves out from the current date, so the table tests for it first put a FakeClock at 14
 * July 2026 in place. The daylight saving test switches the process's time zone through LocalZone,
 * which has to live as long as the conversions that depend on it.
 */
#include "print/NetFormat.h"
#include "support/FakeClock.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace net_format;

namespace {

// Day and month are different single digits and the hour is past noon, so swapped fields, lost
// zeros and 12-hour slips all show. QDateTime stops at milliseconds, so the other 456 microseconds
// are passed separately and the fraction reads .1234560.
const QDateTime kAt(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
constexpr int kMicro = 456;

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

}

// A single letter picks a whole format, and an empty one gives the same text as "G". "u" and "r"
// append Z and GMT without shifting the hour, which stays 14.
TEST(NetFormatDate, StandardFormats)
{
    struct Case {
        const char *format;
        const char *text;
    } cases[] = {
        {"d", "03/05/2024"},
        {"D", "Tuesday, 05 March 2024"},
        {"f", "Tuesday, 05 March 2024 14:07"},
        {"F", "Tuesday, 05 March 2024 14:07:09"},
        {"g", "03/05/2024 14:07"},
        {"G", "03/05/2024 14:07:09"},
        {"", "03/05/2024 14:07:09"},
        {"m", "March 05"},
        {"M", "March 05"},
        {"s", "2024-03-05T14:07:09"},
        {"t", "14:07"},
        {"T", "14:07:09"},
        {"u", "2024-03-05 14:07:09Z"},
        {"y", "2024 March"},
        {"Y", "2024 March"},
        {"o", "2024-03-05T14:07:09.1234560"},
        {"O", "2024-03-05T14:07:09.1234560"},
        {"r", "Tue, 05 Mar 2024 14:07:09 GMT"},
        {"R", "Tue, 05 Mar 2024 14:07:09 GMT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(netFormatDate(kAt, QString::fromLatin1(c.format), kMicro), c.text) << c.format;
}

// A % turns one letter into a pattern: "%d" gives 5, where "d" alone gives the full date.
// Fractions stop at seven digits, and F also drops trailing zeros, so 1234560 becomes 123456. An
// unclosed quote runs to the end.
TEST(NetFormatDate, CustomPatterns)
{
    struct Case {
        const char *format;
        const char *text;
    } cases[] = {
        {"%d", "5"},
        {"%y", "24"},
        {"%M", "3"},
        {"%H", "14"},
        {"%h", "2"},
        {"d/M/yy", "5/3/24"},
        {"dd.MM.yyyy", "05.03.2024"},
        {"yyyy-MM-dd HH:mm", "2024-03-05 14:07"},
        {"yyyyy", "02024"},
        {"yyy", "2024"},
        {"ddd", "Tue"},
        {"dddd", "Tuesday"},
        {"MMM", "Mar"},
        {"MMMMM", "March"},
        {"h:mm tt", "2:07 PM"},
        {"h t", "2 P"},
        {"HH:mm:ss.fff", "14:07:09.123"},
        {"fffffffff", "1234560"},
        {"FFFFFFF", "123456"},
        {"'Day' d", "Day 5"},
        {"\"Day\" d", "Day 5"},
        {"zzz", ""},
        {"HH K", "14 "},
        {"\\d", "d"},
        {"d\\", "5"},
        {"'open", "open"},
        {"Tq%g", "Tqg"},
        {"dd MMMM", "05 March"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(netFormatDate(kAt, QString::fromLatin1(c.format), kMicro), c.text) << c.format;
}

TEST(NetFormatDate, MidnightAndEmptyFraction)
{
    // Hour 0 reads as 12 AM on the 12-hour clock. FFF writes nothing for a zero fraction, but the
    // dot before it stays.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 7, 9));
    EXPECT_EQ(netFormatDate(midnight, "h tt"), "12 AM");
    EXPECT_EQ(netFormatDate(midnight, "hh:mm"), "12:07");
    EXPECT_EQ(netFormatDate(midnight, "ss.FFF"), "09.");
    EXPECT_EQ(netFormatDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), "h tt"), "12 PM");
    EXPECT_EQ(netFormatDate(QDateTime(QDate(7, 1, 1), QTime(0, 0)), "yy yyyy y"), "07 0007 7");
}

// One character on its own has to name a standard format, so "H" throws although "%H" works. The
// exception carries the refused format.
TEST(NetFormatDate, UnknownOneLetterFormatThrows)
{
    for (const char *format : {"H", "q", "x", "%"}) {
        try {
            netFormatDate(kAt, QString::fromLatin1(format));
            ADD_FAILURE() << format << " was accepted";
        } catch (const NetFormatException &e) {
            EXPECT_EQ(e.input, QLatin1String(format));
        }
    }
}

// In the dashed form, extra minutes and seconds carry over: 10:75 becomes 11:15, and 23:58:99
// becomes 23:59:39. With slashes the month comes first, so 05/03/2024 is 3 May. A missing day
// becomes 1, and a missing year is the clock's.
TEST(NetParseDate, Forms)
{
    test_support::FakeClock clock(QDateTime(QDate(2026, 7, 14), QTime(9, 30)));
    struct Case {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024-2-5", at(2024, 2, 5)},
        {"  2024-03-05  ", at(2024, 3, 5)},
        {"2024-03-05T14:07:09.5", at(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 10:75", at(2024, 3, 5, 11, 15)},
        {"2024-03-05 23:58:99", at(2024, 3, 5, 23, 59, 39)},
        {"2024-02-29", at(2024, 2, 29)},
        {"3/5/2024 2:07 pm", at(2024, 3, 5, 14, 7)},
        {"3/5/2024 2:07PM", at(2024, 3, 5, 14, 7)},
        {"12/31/2024 12:00 AM", at(2024, 12, 31)},
        {"12/31/2024 12:00:30 pm", at(2024, 12, 31, 12, 0, 30)},
        {"3/5/2024 23:07", at(2024, 3, 5, 23, 7)},
        {"05/03/2024", at(2024, 5, 3)},
        {"3.5", at(2026, 3, 5)},
        {"3/5", at(2026, 3, 5)},
        {"2024/3", at(2024, 3, 1)},
        {"3/2024", at(2024, 3, 1)},
        {"2024.12", at(2024, 12, 1)},
        {"23:59", at(2026, 7, 14, 23, 59)},
        {"7:05:09", at(2026, 7, 14, 7, 5, 9)},
    };
    for (const auto &c : cases) {
        const auto parsed = netParseDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

// 23:59:99 would carry to 24:00:39, past midnight, so it is refused although 23:58:99 is read. A
// bare time does not carry at all (23:60), and hours 0 and 13 are refused beside AM or PM.
TEST(NetParseDate, RefusedTexts)
{
    test_support::FakeClock clock(QDateTime(QDate(2026, 7, 14), QTime(9, 30)));
    for (const char *text : {"2024-02-30", "2023-02-29", "2024-03-05 24:00", "2024-03-05 23:59:99", "2024-13-01", "2024-00-10", "2024-01-00",
                             "3/5/2024 0:07 AM", "3/5/2024 13:07 PM", "3/5/2024 24:00", "2/30/2024", "13/1/2024",
                             "13.2024", "0/2024", "0000/5", "2.30", "13.1", "24:00", "23:60", "1:2", "0000-01-01",
                             "", "  ", "abc", "2024-03-05T", "2024-03-05 1:2", "3/5/24", "2024-03-05Z"}) {
        EXPECT_FALSE(netParseDate(QString::fromLatin1(text)).has_value()) << text;
    }
}

namespace {

// Switches the process's local zone for one test, without needing tzdata.
class LocalZone {
public:
    // The initialisers save the old value before the body overwrites it. had_ keeps an unset TZ
    // apart from an empty one.
    explicit LocalZone(const char *posixRule) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", posixRule);
        // Makes the C library read TZ again, as changing the variable alone may leave the former
        // zone in use.
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

}

TEST(NetParseDate, TimeInADaylightSavingGapStaysValid)
{
    // Under this rule clocks jump from 02:00 to 03:00 on the last Sunday in March, the 31st in
    // 2024. 02:30 does not exist that day and comes out as 03:30, while 01:30 is untouched.
    LocalZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto parsed = netParseDate("2024-03-31 02:30");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(parsed->isValid());
    EXPECT_EQ(netFormatDate(*parsed, "yyyy-MM-dd HH:mm"), "2024-03-31 03:30");
    EXPECT_EQ(netFormatDate(*netParseDate("2024-03-31 01:30"), "HH:mm"), "01:30");
}

TEST(NetFormatDate, InvalidDateTimeWritesNoNames)
{
    // An invalid date has no day or month names, so just the two spaces and the bar of the pattern
    // remain.
    EXPECT_EQ(netFormatDate(QDateTime(), "dddd MMMM|ddd MMM"), " | ");
}
