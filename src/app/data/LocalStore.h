#pragma once

#include "data/CountLine.h"
#include "data/LocalDb.h"
#include "data/PendingOp.h"
#include "data/ScopeCount.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>

// The one process-wide store over the application's database file: cache
// rows and chunked lists, the queue of pending operations, count lines.
class LocalStore {
public:
    // Opened on first use and kept until close().
    static QCoro::Task<std::shared_ptr<LocalDb>> db();
    static void close();
    static QString filePath();

    // Store calls wait while a hold is taken (the data repair takes one).
    static void hold();
    static void release();

    static QCoro::Task<qint64> enqueue(PendingOp op);
    static QCoro::Task<QList<PendingOp>> pending(QString scope);
    static QCoro::Task<qint64> pendingCount(QString scope);
    static QCoro::Task<QList<ScopeCount>> pendingScopes();
    static QCoro::Task<> updateOp(PendingOp op);
    static QCoro::Task<> deleteOp(qint64 id);

    // Gives back the line as saved: its id and times set.
    static QCoro::Task<CountLine> saveCountLine(CountLine line);
    static QCoro::Task<QList<CountLine>> countLines(QString scope, qint64 wid);
    static QCoro::Task<> clearCount(QString scope, qint64 wid);
    static QCoro::Task<> deleteCountLine(qint64 id);

    static void resetForTest();

private:
    static std::shared_ptr<LocalDb> &opened();
};
