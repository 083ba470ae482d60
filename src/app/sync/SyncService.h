#pragma once

#include "core/Pinger.h"
#include "core/StackTrace.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

// The process-wide synchronisation engine: here, the offline marking of the
// session, the pending count of its scope and the change notification.
class SyncService {
public:
    // Operations of the current scope as last read by refreshPending().
    static qint64 pendingCount() { return pendingCount_; }

    // Shows a message to the user (title, body); installed by the start sequence.
    static inline std::function<void(const QString &, const QString &)> messageHook;
    // Pages that show the offline state or the pending count listen here and
    // re-read those members when it fires.
    static Pinger &changed();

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
    static inline qint64 pendingCount_ = 0;
    static QDateTime &onlineOnlyAlertAt();
    static QDateTime &faultSaid();
};
