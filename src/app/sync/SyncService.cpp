#include "sync/SyncService.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "session/AppSession.h"

namespace {

const QString autoSyncKey = QStringLiteral("OfflineAutoSync");

QDateTime unixEpoch() { return QDateTime::fromMSecsSinceEpoch(0).toLocalTime(); }

QDateTime startOf2000() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime); }

}

QDateTime &SyncService::onlineOnlyAlertAt()
{
    static QDateTime at = unixEpoch();
    return at;
}

QDateTime &SyncService::faultSaid()
{
    static QDateTime at = startOf2000();
    return at;
}

void SyncService::wentOffline()
{
    if (AppSession::onlineOnly()) {
        const QDateTime now = Clock::now();
        if (onlineOnlyAlertAt().secsTo(now) <= 19)
            return;
        onlineOnlyAlertAt() = now;
        if (!messageHook)
            return;
        try {
            messageHook(L::t("warn"), L::t("svc.onlineOnly"));
        } catch (...) {
            // The warning is a courtesy; its failure must not reach the caller.
        }
        return;
    }
    if (AppSession::offline())
        return;
    AppSession::setOffline(true);
    _notify();
}

QCoro::Task<> SyncService::refreshPending()
{
    try {
        pendingCount_ = co_await LocalStore::pendingCount(AppSession::scope());
    } catch (...) {
        _dataFault(std::current_exception(), StackTrace::capture());
    }
    _notify();
}

QCoro::Task<bool> SyncService::hasRejected()
{
    try {
        const QList<PendingOp> ops = co_await LocalStore::pending(AppSession::scope());
        co_return std::any_of(ops.begin(), ops.end(), [](const PendingOp &op) { return op.rejected(); });
    } catch (...) {
        co_return false;
    }
}

bool SyncService::autoEnabled() { return Settings::flag(autoSyncKey, false); }

void SyncService::setAutoEnabled(bool on) { Settings::put(autoSyncKey, on); }

Pinger &SyncService::changed()
{
    static Pinger notifier;
    return notifier;
}

void SyncService::_notify()
{
    try {
        changed().ping();
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("SyncService.Notify"));
    }
}

void SyncService::_dataFault(std::exception_ptr error, const StackTrace &stack)
{
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError &) {
    } catch (...) {
        return;
    }
    const QDateTime now = Clock::now();
    if (faultSaid().msecsTo(now) < 300000)
        return;
    faultSaid() = now;
    Crash::report(error, QStringLiteral("Outbox"), stack.text());
}

void SyncService::resetForTest()
{
    pendingCount_ = 0;
    messageHook = nullptr;
    changed().disconnect();
    onlineOnlyAlertAt() = unixEpoch();
    faultSaid() = startOf2000();
}
