#include "core/ClockTimer.h"

#include "core/Clock.h"

#include <algorithm>

ClockTimer::ClockTimer(QObject *parent) : QObject(parent), wake_(new QTimer(this))
{
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    connect(wake_, &QTimer::timeout, this, &ClockTimer::poll);
    live().append(this);
}

ClockTimer::~ClockTimer() { live().removeAll(this); }

QList<QPointer<ClockTimer>> &ClockTimer::live()
{
    static QList<QPointer<ClockTimer>> timers;
    return timers;
}

void ClockTimer::start(qint64 intervalMs)
{
    interval_ = std::max<qint64>(1, intervalMs);
    due_ = Clock::monotonicMs() + interval_;
    active_ = true;
    arm();
}

void ClockTimer::stop()
{
    active_ = false;
    wake_->stop();
}

void ClockTimer::poll()
{
    // A listener may stop the timer or delete it while it is told.
    const QPointer<ClockTimer> self(this);
    while (self && active_ && Clock::monotonicMs() >= due_) {
        due_ += interval_;
        emit tick();
    }
    if (self && active_)
        arm();
}

void ClockTimer::pollAll()
{
    const QList<QPointer<ClockTimer>> timers = live();
    for (const QPointer<ClockTimer> &timer : timers)
        if (timer)
            timer->poll();
}

// A wake that comes early (coarse system timers) polls, finds nothing due and arms again.
void ClockTimer::arm() { wake_->start(int(std::clamp<qint64>(due_ - Clock::monotonicMs(), 0, 24 * 3600 * 1000))); }
