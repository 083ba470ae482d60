#pragma once

#include "core/Pinger.h"
#include "core/StackTrace.h"
#include "sync/Completion.h"
#include "sync/ConnectivitySource.h"
#include "net/JsonObject.h"
#include "net/PartyRow.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// What a synchronisation cycle answers: whether all went well, and the text to show.
struct SyncOutcome {
    bool ok = false;
    QString message;
    // The device's own database failed: the page offers the data repair.
    bool dataFault = false;
};

// What one push of the queue did.
struct PushCounts {
    int sent = 0;
    // Refused by the server, or held back with a reason the user can act on.
    int failed = 0;
    // Held until the user decides, since the server may already have them.
    int held = 0;
    // The push stopped on a fault of the device's database.
    bool dataFault = false;
};

// The process-wide synchronisation engine: the offline marking of the session,
// the pending count of its scope, the change notification, the cycle that
// pushes the queue, the silent re-login and the sign-in follow-ups.
class SyncService {
public:
    // Operations of the current scope as last read by refreshPending().
    static qint64 pendingCount() { return pendingCount_; }

    // Shows a message to the user (title, body); installed by the start sequence.
    static inline std::function<void(const QString &, const QString &)> messageHook;
    // Pages that show the offline state or the pending count listen here and
    // re-read those members when it fires.
    static Pinger &changed();
    // Makes the connectivity listener; tests put their own source here before init().
    static inline std::function<std::unique_ptr<ConnectivitySource>()> connectivitySource;
    // A listener of link changes from that factory, else from the platform; not started yet.
    static std::unique_ptr<ConnectivitySource> newConnectivitySource();

    // Called once at start: the sync log's hooks, the re-login hook, the connectivity listener.
    static void init();

    // One cycle: secure a live session, push the queue, recount, start a refresh. Never throws.
    static QCoro::Task<SyncOutcome> trySync(bool refreshCache = false);
    static bool syncing() { return syncing_; }

    // Sends the scope's queue in order; only trySync calls it.
    static QCoro::Task<PushCounts> _pushPending();
    // The user's word on an operation held because its earlier send may have reached the
    // server: the next push sends it once more.
    static QCoro::Task<> releaseHeld(qint64 id);
    // Before a held new customer is sent again: the server's customer of the same name and
    // phone when there is exactly one, for the user to take; nothing when there is none or
    // several (then releaseHeld sends it again). Failures of the server's list reach the caller.
    static QCoro::Task<std::optional<PartyRow>> heldCustomerMatch(qint64 id);
    // The user took that customer: the held one counts as sent under its ids, and the
    // documents queued for it carry them from now on and go with the next push.
    static QCoro::Task<> takeHeldCustomer(qint64 id, PartyRow match);
    // The other operations of the scope made for a new customer that is itself still queued:
    // those carrying its temporary ids, which cannot go without it. Nothing for any other kind.
    static QCoro::Task<QList<qint64>> queuedForCustomer(qint64 id);
    // Temporary customer ids (below -899,999) to the ids the server gave: every key at the
    // top of the payload, only id-like keys inside nested objects.
    using IdMap = QHash<qint64, qint64>;
    struct Remapped {
        bool allResolved = true;
        bool changed = false;
    };
    static Remapped remapTempIds(JsonObject &payload, const IdMap &ids);
    // remapTempIds over a queued payload's text: its new text, or nothing when it keeps its own.
    static std::function<std::optional<QString>(const QString &payloadJson)> remapper(IdMap ids);
    static std::optional<qint64> _asInt(const JsonValue &value);

    // Downloads what the screens need offline. Never throws.
    static QCoro::Task<> refreshCache(bool force = false);
    // The heartbeat's call: starts a refresh when one is due (at least an hour since the last).
    static void maybeRefreshCache();
    static bool refreshing() { return refreshing_; }
    static int warmTotal() { return warmTotal_; }
    static int warmDone() { return warmDone_; }
    static int stepsTotal() { return stepsTotal_; }
    static int stepsDone() { return stepsDone_; }
    static const QString &warmStep() { return warmStep_; }
    static const QString &warmError() { return warmError_; }
    static bool warmComplete() { return warmComplete_; }
    static QDateTime lastCacheRefreshUtc() { return lastCacheRefreshUtc_; }
    static int warmPercent();
    static std::optional<QDateTime> lastFullUtc();
    static qint64 lastFullSteps();

    // Signs in again with the saved sign-in of the current scope. Never throws.
    static QCoro::Task<bool> silentRelogin();
    static QCoro::Task<bool> _ensureOnlineSession();

    // Started by the login page after an online or an offline sign-in; return at once.
    static void afterOnlineLogin();
    static void afterOfflineLogin();

    // The server was unreachable.
    static void wentOffline();
    static QCoro::Task<> refreshPending();
    // Some pending operation of the scope was refused or failed before.
    static QCoro::Task<bool> hasRejected();

    // Automatic cache refreshes allowed ("OfflineAutoSync").
    static bool autoEnabled();
    static void setAutoEnabled(bool on);

    static void _notify();
    // Reports a fault of the queue database, at most once in 300 s.
    static void _dataFault(std::exception_ptr error, const StackTrace &stack);

    static void resetForTest();

private:
    static bool _sessionOf(const QString &scope);
    static QCoro::Task<> _onConnectivity(QStringList kinds);
    static QCoro::Task<SyncOutcome> _cycleSteps(bool refreshCache);
    static QString cycleMessage(const PushCounts &counts, qint64 waiting);
    static QCoro::Task<> _afterOnlineLoginJob();
    static QCoro::Task<> _afterOfflineLoginJob();
    static QCoro::Task<> _whenIdle();

    friend class CacheRefresh;

    static inline qint64 pendingCount_ = 0;
    static inline bool refreshing_ = false;
    static inline int warmTotal_ = 0, warmDone_ = 0, stepsTotal_ = 0, stepsDone_ = 0;
    static inline QString warmStep_, warmError_;
    static inline bool warmComplete_ = false;
    static inline QDateTime lastCacheRefreshUtc_ = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    static inline bool syncing_ = false;
    static inline const QString lastFullKey = QStringLiteral("OfflineLastFullUtc");
    static inline const QString lastFullStepsKey = QStringLiteral("OfflineLastFullSteps");
    static inline std::shared_ptr<Completion> cycle_;
    static inline std::unique_ptr<ConnectivitySource> netSub_;
    static QDateTime &onlineOnlyAlertAt();
    static QDateTime &faultSaid();
};
