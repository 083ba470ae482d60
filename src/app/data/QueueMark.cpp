/*
 * Compares the highest queued operation id, kept in Settings, with the counter SQLite keeps for
 * the PendingOp table. note() moves the setting up, check() throws when the counter stands below
 * it, and raise() lifts the counter so that new ids continue above the mark. If the setting cannot
 * be read the mark counts as 0, so check() passes and raise() changes nothing.
 */
#include "data/QueueMark.h"

#include "data/SetAside.h"
#include "data/Settings.h"
#include "data/SqlConn.h"
#include "data/SqliteError.h"

#include <QFileInfo>
#include <sqlite3.h>

const QString QueueMark::key = QStringLiteral("rorod.lastOpId");

qint64 QueueMark::mark()
{
    if (!Settings::isInitialised())
        return 0;
    try {
        return Settings::integer(key, 0);
    } catch (const std::exception &) {
        return 0;
    }
}

void QueueMark::note(qint64 id)
{
    // The mark only grows, so ids noted out of order cannot lower it.
    if (id <= mark() || !Settings::isInitialised())
        return;
    try {
        Settings::put(key, id);
    } catch (const std::exception &) {
        // Only the check of a lost queue is weakened until the next operation.
    }
}

qint64 QueueMark::counter(SqlConn &conn)
{
    SqlStmt stmt = conn.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'PendingOp'"));
    // SQLite adds the table's row with its first insert, so no row means a counter of 0.
    return stmt.step() ? stmt.wholeOrNone(QStringLiteral("seq")).value_or(0) : 0;
}

void QueueMark::check(SqlConn &conn, const QString &path)
{
    const qint64 high = mark();
    const qint64 now = counter(conn);
    // A counter ahead of the mark is accepted, since a failed note() leaves the mark behind. A
    // mark of 42 with a counter of 40 throws.
    if (now >= high)
        return;
    QStringList copies;
    for (const QString &copy : SetAside::copiesOf(path))
        copies << QFileInfo(copy).fileName();
    const QString kept = copies.isEmpty() ? QStringLiteral("no set-aside copy was found")
                                          : QStringLiteral("set-aside copies: ") + copies.join(QStringLiteral(", "));
    throw SqliteError(SQLITE_CORRUPT,
                      QStringLiteral("the pending operations were lost: %1 holds operations up to #%2, but #%3 "
                                     "was queued on this device; %4")
                          .arg(QFileInfo(path).fileName())
                          .arg(now)
                          .arg(high)
                          .arg(kept));
}

void QueueMark::raise(SqlConn &conn)
{
    const qint64 high = mark();
    if (high <= 0)
        return;
    // The insert covers a file without a counter row and the update one that is too low: with a
    // mark of 42, a counter of 40 becomes 42 and one of 50 stays.
    conn.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'PendingOp', ?1 "
                                "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'PendingOp')"))
        .bindAll({high})
        .run();
    conn.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ?1 WHERE name = 'PendingOp' AND seq < ?1"))
        .bindAll({high})
        .run();
}
