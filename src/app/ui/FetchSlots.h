#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

class Completion;

// A limit on requests in flight: enter() waits for one of `count` slots, and
// leave() hands the slot straight to the longest waiter, so waiters start in
// the order they came. Touched only between awaits, on the UI thread.
class FetchSlots {
public:
    explicit FetchSlots(int count) : count_(count) {}

    QCoro::Task<> enter();
    void leave();

    int running() const { return running_; }
    int waiting() const { return int(waiting_.size()); }
    // Waiters are dropped unresumed.
    void reset();

private:
    int count_;
    int running_ = 0;
    QList<std::shared_ptr<Completion>> waiting_;
};
