#pragma once

#include "data/PendingOp.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

// The readable log of what the synchronisation engine does: the latest 400
// lines of this run in memory, and "sync.log" in the data folder.
class SyncTrace {
public:
    static constexpr int memoryLines = 400;
    static constexpr qint64 fileLimit = 307200;
    static constexpr int reportFileLines = 200;

    static inline std::function<bool()> autoEnabled = [] { return false; };
    static inline std::function<qint64()> pendingCount = [] { return qint64(0); };

    // Never throws.
    static void line(const QString &text);
    static void begin(const QString &title);
    static QString describe(const PendingOp &op);
    // The report the sync-log page shows and copies.
    static QCoro::Task<QString> exportText();
    static void clear();

    static QStringList lines();
    static void resetForTest();

private:
    static QStringList &memory();
    static QString filePath();
    static void appendToFile(const QString &path, const QString &stamped);
};
