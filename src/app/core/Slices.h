#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

// Long work on the UI thread cut into slices: the caller asks after each step
// whether its slice is spent and then hands the event loop a turn, so that no
// single stretch holds the loop for long.
class Slices {
public:
    static constexpr qint64 budgetMs = 8;

    explicit Slices(qint64 budget = budgetMs) : budget_(budget) { since_.start(); }

    // True once the slice is spent; the next slice starts at once.
    bool spent();

    // One turn of the event loop: timers, input and paints waiting run first.
    static QCoro::Task<> yield();

private:
    qint64 budget_;
    QElapsedTimer since_;
};
