#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

// Long work on the UI thread cut into slices: the caller asks after each step
// whether its slice is spent and then hands the event loop a turn, so that no
// single stretch holds the loop for long.
class Slices {
public:
    static constexpr qint64 budgetMs = 5;

    explicit Slices(qint64 budget = budgetMs) : budget_(budget) { since_.start(); }

    // True once the slices of this pass of the event loop, this work's and any other's, have
    // spent the budget; the caller then yields, and its next slice starts with the next check.
    bool spent();

    // One turn of the event loop: timers, input and paints waiting run first. Works that
    // wait here take turns, one slice a turn: a catalogue's encoding, its search index and
    // a list let go of, all waiting at once, would otherwise run back to back in one pass.
    static QCoro::Task<> yield();

private:
    qint64 budget_;
    QElapsedTimer since_;
    bool turnTaken_ = false;
};
