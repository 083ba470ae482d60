#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class ClockTimer;

// The home page's heartbeat: every 45 seconds, a synchronisation while the
// session is offline, else a ping that notices a session taken over by a newer
// sign-in, loses the server, or lets the hourly cache refresh start. A tick
// that comes while the previous beat still runs is skipped, so a slow server
// never has beats stacking up.
class Heartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 periodMs = 45'000;

    explicit Heartbeat(QObject *parent = nullptr);

    // Starts again from now; a running timer is cancelled first.
    void start();
    void stop();
    bool isRunning() const;
    // A beat has started and not ended.
    bool isBeating() const { return beating_; }

signals:
    // A newer sign-in of the same user took the session over. The timer is
    // stopped and the session cleared before this is told, once.
    void evicted();

private:
    void onTick();
    static QCoro::Task<> _beat(QPointer<Heartbeat> self);
    static QCoro::Task<> _offlineRetry();
    static QCoro::Task<> _ping(QPointer<Heartbeat> self);
    void _endEvicted();

    ClockTimer *timer_;
    bool beating_ = false;
};
