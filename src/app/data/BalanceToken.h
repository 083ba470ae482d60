#pragma once

#include <QObject>
#include <memory>

// The completion marker of one holder of the balance lock; waiters wake when it completes.
class BalanceToken : public QObject {
    Q_OBJECT
public:
    bool completed() const { return completed_; }
    // Wakes the waiters from the event loop, never inside the releasing call.
    void complete();

signals:
    void done();

private:
    bool completed_ = false;
};

using BalanceTokenPtr = std::shared_ptr<BalanceToken>;
