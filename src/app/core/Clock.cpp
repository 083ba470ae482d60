#include "core/Clock.h"

std::function<QDateTime()> &Clock::source()
{
    static std::function<QDateTime()> current;
    return current;
}

QDateTime Clock::now()
{
    const auto &s = source();
    return s ? s().toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::utcNow() { return now().toUTC(); }

void Clock::setSourceForTest(std::function<QDateTime()> s) { source() = std::move(s); }

void Clock::resetForTest() { source() = nullptr; }
