#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

// A periodic timer on the clock's monotonic reading. A Qt timer wakes it when
// a tick is due; a test that moves the fake clock fires the due ticks itself
// (pollAll), so nothing waits for real time to pass.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    // Starts afresh: the first tick comes one interval from now.
    void start(qint64 intervalMs);
    void stop();
    bool isActive() const { return active_; }

    // Fires every tick that has come due on the clock, in order.
    void poll();
    // Polls every timer that exists; the fake clock calls it after each move.
    static void pollAll();

signals:
    void tick();

private:
    void arm();

    qint64 interval_ = 0;
    qint64 due_ = 0;
    bool active_ = false;
    QTimer *wake_;
    static QList<QPointer<ClockTimer>> &live();
};
