#include "data/StoredTime.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <time.h>

namespace {

// Everything of a time that a reader can see, so "equal" means more than the same instant.
QString seen(const QDateTime &t)
{
    return QStringLiteral("%1 spec %2 offset %3 at %4%5")
        .arg(t.toString(Qt::ISODateWithMs))
        .arg(int(t.timeSpec()))
        .arg(t.offsetFromUtc())
        .arg(t.toMSecsSinceEpoch())
        .arg(t.isDaylightTime() ? QStringLiteral(" summer") : QString());
}

qint64 ticksOf(QDate day, QTime time, qint64 belowAMillisecond = 0)
{
    return QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch() * 10000 + Ticks::unixEpoch + belowAMillisecond;
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone) : previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (previous_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }

private:
    QByteArray previous_;
};

}

// Read later, a stored time shows exactly what converting it at once showed, across the
// clock changes too: the hour skipped in spring and the one repeated in autumn.
TEST(StoredTimeTest, ReadsAsTheTicksConvertedAtOnceAroundClockChanges)
{
    struct Zone {
        const char *name;
        QDate spring;
        QDate autumn;
    };
    for (const Zone &zone : {Zone{"Europe/Paris", {2026, 3, 29}, {2026, 10, 25}},
                             Zone{"America/New_York", {2026, 3, 8}, {2026, 11, 1}}, Zone{"Asia/Riyadh", {2026, 3, 29}, {2026, 10, 25}}}) {
        const ZoneGuard guard(zone.name);
        QList<qint64> stored{0, ticksOf({1970, 1, 1}, {0, 0}), ticksOf({2026, 7, 14}, {9, 30, 15, 123}, 9999)};
        for (const QDate day : {zone.spring, zone.autumn})
            for (const QTime time : {QTime(0, 59, 59, 999), QTime(1, 30), QTime(1, 59, 59, 999), QTime(2, 0), QTime(2, 30),
                                     QTime(2, 59, 59, 999), QTime(3, 0), QTime(3, 30)})
                stored << ticksOf(day, time);
        for (const qint64 ticks : stored)
            EXPECT_EQ(seen(StoredTime::fromTicks(ticks).local()), seen(Ticks::toLocal(ticks))) << zone.name << ' ' << ticks;
        EXPECT_EQ(seen(StoredTime().local()), seen(Ticks::zero())) << zone.name << ": nothing stored reads as never";
    }
}

TEST(StoredTimeTest, ATimeSetInTheProgramIsKeptAsGiven)
{
    const ZoneGuard guard("Europe/Paris");
    for (const QDateTime &given : {QDateTime(QDate(2026, 10, 25), QTime(0, 30, 0, 7), Qt::UTC),
                                   QDateTime(QDate(2026, 10, 25), QTime(2, 30), QTimeZone("Asia/Riyadh")),
                                   QDateTime(QDate(2026, 3, 29), QTime(1, 59), Qt::LocalTime), QDateTime()})
        EXPECT_EQ(seen(StoredTime(given).local()), seen(given));
}
