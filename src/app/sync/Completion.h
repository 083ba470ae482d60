/*
 * Keeps the first outcome given to complete() and wakes waiting coroutines through the signal.
 */
#pragma once

#include "core/NextSignal.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

// A one-shot outcome that any number of coroutines can wait for.
class Completion : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    bool value() const { return value_; }

    void complete(bool value)
    {
        if (done_)
            return;
        // State is set before the signal, so resumed waiters read the final value.
        done_ = true;
        value_ = value;
        emit completed();
    }

    static QCoro::Task<bool> wait(std::shared_ptr<Completion> mark)
    {
        // Once done, no further signal comes, so a late caller must skip the wait.
        if (!mark->done_)
            co_await NextSignal(mark.get(), &Completion::completed);
        co_return mark->value_;
    }

signals:
    void completed();

private:
    bool done_ = false;
    bool value_ = false;
};
