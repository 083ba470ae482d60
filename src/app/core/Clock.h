#pragma once

#include <QDateTime>
#include <functional>

// Every rule that reads the time (throttles, ticks, day boundaries) asks this
// clock, so tests can move time instead of sleeping.
class Clock {
public:
    static QDateTime now();          // local wall-clock time
    static QDateTime utcNow();
    // Milliseconds from an arbitrary start that never jumps with the wall
    // clock: the time base of stopwatches.
    static qint64 monotonicMs();

    static void setSourceForTest(std::function<QDateTime()> source);
    static void setMonotonicSourceForTest(std::function<qint64()> source);
    static void resetForTest();

private:
    static std::function<QDateTime()> &source();
    static std::function<qint64()> &monotonicSource();
};
