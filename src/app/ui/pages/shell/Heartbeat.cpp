#include "ui/pages/shell/Heartbeat.h"

#include "core/ClockTimer.h"
#include "core/Crash.h"
#include "net/Api.h"
#include "net/NetFault.h"
#include "net/PingResponse.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"

Heartbeat::Heartbeat(QObject *parent) : QObject(parent), timer_(new ClockTimer(this))
{
    connect(timer_, &ClockTimer::tick, this, &Heartbeat::onTick);
}

void Heartbeat::start()
{
    timer_->stop();
    timer_->start(periodMs);
}

void Heartbeat::stop() { timer_->stop(); }

bool Heartbeat::isRunning() const { return timer_->isActive(); }

void Heartbeat::onTick()
{
    if (beating_)
        return;
    beating_ = true;
    Crash::run(_beat(this), QStringLiteral("Heartbeat"));
}

// The heartbeat goes away with its page; a beat under way still ends its own work.
QCoro::Task<> Heartbeat::_beat(QPointer<Heartbeat> self)
{
    if (AppSession::offline())
        co_await _offlineRetry();
    else
        co_await _ping(self);
    if (self)
        self->beating_ = false;
}

// The outcome is not shown: a busy cycle or an unreachable server is the normal answer here.
QCoro::Task<> Heartbeat::_offlineRetry()
{
    try {
        co_await SyncService::trySync(false);
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("Ping.OfflineRetry"));
    }
}

QCoro::Task<> Heartbeat::_ping(QPointer<Heartbeat> self)
{
    bool evicted = false;
    std::optional<PingResponse> reply;
    try {
        reply = co_await Api::ping();
        evicted = reply && reply->evicted();
        if (!evicted)
            SyncService::maybeRefreshCache();
    } catch (const NetFault &) {
        SyncService::wentOffline();
    } catch (...) {
        // A lost session or a server error: the next beat tries again.
    }
    if (evicted && self)
        self->_endEvicted();
    else if (evicted)
        AppSession::signOut();
}

void Heartbeat::_endEvicted()
{
    stop();
    // A session already ended (by an earlier answer, or a logout) ends only once.
    if (!AppSession::hasSession())
        return;
    AppSession::signOut();
    emit evicted();
}
