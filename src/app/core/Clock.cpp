/*
 * Reads wall and monotonic time from a replaceable source, or from the system while none is set.
 * utcNow() goes through now(), so one replaced source moves both.
 */
#include "core/Clock.h"

#include <QElapsedTimer>

std::function<QDateTime()> &Clock::source()
{
    static std::function<QDateTime()> current;
    return current;
}

std::function<qint64()> &Clock::monotonicSource()
{
    static std::function<qint64()> current;
    return current;
}

QDateTime Clock::now()
{
    const auto &s = source();
    return s ? s().toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::utcNow() { return now().toUTC(); }

qint64 Clock::monotonicMs()
{
    const auto &s = monotonicSource();
    if (s)
        return s();
    // Started once, on the first call without a source, so readings count from that moment and
    // begin near 0.
    static const QElapsedTimer base = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return base.elapsed();
}

void Clock::setSourceForTest(std::function<QDateTime()> s) { source() = std::move(s); }

void Clock::setMonotonicSourceForTest(std::function<qint64()> s) { monotonicSource() = std::move(s); }

void Clock::resetForTest()
{
    source() = nullptr;
    monotonicSource() = nullptr;
}
