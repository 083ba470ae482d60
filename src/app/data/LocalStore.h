#pragma once

#include "data/CountLine.h"
#include "data/LocalDb.h"
#include "data/PendingOp.h"
#include "data/ScopeCount.h"
#include "net/JsonValue.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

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

    // A null value stands for "nothing" in both directions. With hot on, the
    // value itself stays in memory and later readers get that very value. The row is
    // committed on a worker's connection; writes of one key take turns.
    static QCoro::Task<> set(QString key, JsonValue value, bool hot = true);
    // As set, with a long answer's text made in slices between turns of the event loop.
    static QCoro::Task<> setAside(QString key, JsonValue value, bool hot = true);
    static QCoro::Task<JsonValue> get(QString key, bool hot = true);
    static QCoro::Task<JsonObjectPtr> getMap(QString key);
    static QCoro::Task<std::optional<QString>> getString(QString key, bool hot = true);
    // The value kept in memory for the key, or null; never reads the database.
    static JsonValue peek(const QString &key);

    // Stores the list in chunks of at most 300 items under a head row; the head and
    // the rows of `also` become visible together, once every chunk is written.
    using Rows = QList<QPair<QString, JsonValue>>;
    static QCoro::Task<> setChunked(QString key, JsonListPtr list, Rows also = {}, bool hot = true);
    // As setChunked with hot off, from chunks already encoded: each the text of a list of at most
    // chunkSize items. A caller that makes a long list only to store it need not hold it whole.
    static QCoro::Task<> setChunkedTexts(QString key, QList<QByteArray> texts, Rows also = {});
    static QCoro::Task<JsonListPtr> getList(QString key, bool hot = true);
    // Keys beginning with the prefix, chunk rows left out.
    static QCoro::Task<QStringList> keys(QString prefix);

    static constexpr int chunkSize = 300;
    static constexpr qsizetype writtenTextLimit = 16384;
    static constexpr qint64 lastGeneration = 1000000;

    static QCoro::Task<qint64> enqueue(PendingOp op);
    static QCoro::Task<QList<PendingOp>> pending(QString scope);
    static QCoro::Task<qint64> pendingCount(QString scope);
    static QCoro::Task<QList<ScopeCount>> pendingScopes();
    static QCoro::Task<> updateOp(PendingOp op);
    // The operation as stored now, or nothing when it is gone.
    static QCoro::Task<std::optional<PendingOp>> pendingOp(qint64 id);
    // Writes back the outcome of a failed send and nothing else, so an edit made meanwhile stays.
    static QCoro::Task<> noteAttempt(qint64 id, qint64 attempts, std::optional<QString> lastError);
    // As noteAttempt, for a voucher the server saved and did not post: its mark keeps the saved id.
    static QCoro::Task<> noteUnposted(qint64 id, qint64 attempts, QString lastError, qint64 savedId);
    // The durable mark that the operation's write is leaving for the server (SendMarks),
    // committed on its own; `savedId` is the server's id of a voucher saved and not yet
    // posted. Noting an attempt and every removal below clear it with their outcome.
    static QCoro::Task<> markSending(qint64 id, qint64 savedId = 0);
    static QCoro::Task<std::optional<qint64>> sendingMark(qint64 id);
    static QCoro::Task<> clearSending(qint64 id);
    static QCoro::Task<> setPayload(qint64 id, QString payloadJson);
    // Removes a sent operation and, in the same transaction, rewrites the payload of
    // every other operation of the scope for which `rewrite` gives a new text.
    using PayloadRewrite = std::function<std::optional<QString>(const QString &payloadJson)>;
    static QCoro::Task<> deleteOpRewriting(qint64 id, QString scope, PayloadRewrite rewrite);
    static QCoro::Task<> deleteOp(qint64 id);
    // Removes all of them in one transaction: a document and what it depends on go together or not at all.
    static QCoro::Task<> deleteOps(QList<qint64> ids);
    // Removes a sent operation and writes the cache row of `key` in one step.
    static QCoro::Task<> deleteOpAnd(qint64 id, QString key, JsonObjectPtr object);

    // Gives back the line as saved: its id and times set.
    static QCoro::Task<CountLine> saveCountLine(CountLine line);
    static QCoro::Task<QList<CountLine>> countLines(QString scope, qint64 wid);
    static QCoro::Task<> clearCount(QString scope, qint64 wid);
    static QCoro::Task<> deleteCountLine(qint64 id);

    static void resetForTest();

private:
    static std::shared_ptr<LocalDb> &opened();
    static void checkOpened(LocalDb &db);
    static QHash<QString, JsonValue> &hotMap();
    static QHash<QString, QByteArray> &writtenMap();
    // Counts the writes of cache rows, so a read that decoded across turns of the event
    // loop can tell whether its copy may still be kept in memory.
    static quint64 &writes();
    static QCoro::Task<> _writeChunked(QString key, QList<QByteArray> texts, Rows also);
    using ChunkTexts = std::function<QCoro::Task<QList<QByteArray>>()>;
    static QCoro::Task<> _putChunks(QString key, ChunkTexts texts, Rows also);
    static QCoro::Task<> _writeAside(QString path, QString key, QByteArray text);
    static QCoro::Task<> _setThroughWorker(QString key, JsonValue value, bool hot, bool inSlices);
    static void remember(const QString &key, const JsonValue &value, bool hot);
};
