#pragma once

#include "data/DbSalvage.h"
#include "data/FreshResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Checks the device's database and, when asked, starts a fresh file that
// carries over the pending operations and count lines that can still be read.
class DataRepair {
public:
    // Sound or not, with the check's text. Raises the failure when the storage refuses for now
    // (a full disk, a folder that cannot be written, a file in use): that is no damage.
    static QCoro::Task<std::pair<bool, QString>> check();
    // What a fresh start would carry: nothing for a table that cannot be read.
    static QCoro::Task<std::pair<std::optional<qint64>, std::optional<qint64>>> waiting();
    static QCoro::Task<FreshResult> startFresh();
    static bool refillPending();

    // Waits until no synchronisation cycle or cache refresh runs; installed by
    // SyncService::init. Store calls are held from then until the repair ends.
    static inline std::function<QCoro::Task<>()> waitForSyncIdle;

    static const QString refillKey;

    // The moments of a fresh start after which a file has changed; tests end the process at each.
    enum class FreshStep { Written, Marked, MovedAside, InPlace, Unmarked };
    static inline std::function<void(FreshStep)> afterStep;

private:
    struct Source {
        QString path;
        DbSalvage::Carried carried;
    };
    static QList<Source> readSources(const QString &path);
    static FreshResult writeFresh(const QString &fresh, const QList<Source> &sources, const QStringList &copies);
    static void putInPlace(const QString &path, const QString &fresh, const QString &copy, const QStringList &copies,
                           const QList<Source> &sources);
    static void stepDone(FreshStep step);
};
