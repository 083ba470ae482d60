/*
 * Reads a scope's queued operations, in id order, together with the ids that SendMarks::saved
 * reports. Both queries run on the one connection that aside_read::run passes to the closure, and
 * read() waits for it before copying the result out.
 */
#include "data/QueueSnapshot.h"

#include "data/AsideRead.h"
#include "data/LocalStore.h"
#include "data/SendMarks.h"
#include "data/SqlStmt.h"

#include <memory>

namespace {

void readInto(SqlConn &conn, const QString &scope, QueueSnapshot &snapshot)
{
    SqlStmt stmt = conn.prepare(R"(SELECT * FROM "PendingOp" WHERE "Scope" = ? ORDER BY "Id")");
    stmt.bindAll({scope});
    while (stmt.step())
        snapshot.operations << PendingOp::fromRow(stmt);
    const QHash<qint64, qint64> saved = SendMarks::saved(conn);
    // Only the keys, the operation ids, are kept; the mapped values are dropped.
    for (auto it = saved.begin(); it != saved.end(); ++it)
        snapshot.savedUnposted.insert(it.key());
}

}

QCoro::Task<QueueSnapshot> QueueSnapshot::read(QString scope)
{
    const auto db = co_await LocalStore::db();
    // Shared ownership keeps the result alive for both the closure and this coroutine.
    const auto snapshot = std::make_shared<QueueSnapshot>();
    std::function<void(SqlConn &)> read = [scope, snapshot](SqlConn &conn) { readInto(conn, scope, *snapshot); };
    co_await aside_read::run(db->path(), std::move(read));
    const QueueSnapshot taken = *snapshot;
    co_return taken;
}
