/*
 * Keeps one key-value row per operation being sent, under a common prefix followed by the
 * operation id. The row's JSON holds the server's saved id, with 0 standing for no answer yet.
 * Rows left at 0 by an interrupted run are turned into a held state on the operation itself, while
 * those with a saved id are left in place.
 */
#include "data/SendMarks.h"

#include "core/Clock.h"
#include "data/PendingOp.h"
#include "data/SqlConn.h"
#include "data/SqlTxn.h"
#include "data/Ticks.h"

#include "net/Json.h"

#include <QList>

const QString SendMarks::prefix = QStringLiteral("push.sending.");

QString SendMarks::keyOf(qint64 id) { return prefix + QString::number(id); }

void SendMarks::write(SqlConn &conn, qint64 id, qint64 savedId)
{
    auto mark = JsonObject::create();
    mark->insert(QStringLiteral("saved"), savedId);
    const QByteArray json = Json::encode(JsonValue(mark));
    // Replacing lets a second write for the same operation, now with its saved id, overwrite the
    // first mark instead of failing on the key.
    conn.prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))")
        .bind(1, keyOf(id))
        .bindUtf8(2, json)
        .bind(3, Ticks::fromLocal(Clock::now()))
        .run();
}

namespace {

// A mark that does not read is one without a saved id: its operation is held, never resent.
qint64 savedIdOf(const QByteArray &json)
{
    try {
        const JsonValue mark = Json::parse(json);
        const JsonValue saved = mark.isObject() ? mark.object()->value(u"saved") : JsonValue();
        // A missing member or a value of another kind counts as 0, the same as no answer.
        return saved.isInt() ? saved.integer() : 0;
    } catch (const JsonFormatError &) {
        return 0;
    }
}

}

std::optional<qint64> SendMarks::read(SqlConn &conn, qint64 id)
{
    SqlStmt stmt = conn.prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)");
    stmt.bind(1, keyOf(id));
    // No row means no mark, which callers must tell apart from a mark holding 0.
    if (!stmt.step())
        return std::nullopt;
    return savedIdOf(stmt.utf8(0));
}

void SendMarks::clear(SqlConn &conn, qint64 id)
{
    conn.prepare(R"(DELETE FROM "KvRow" WHERE "Key" = ?)").bind(1, keyOf(id)).run();
}

QHash<qint64, qint64> SendMarks::all(SqlConn &conn)
{
    QHash<qint64, qint64> marks;
    // A half-open range: the prefix is matched exactly, "." being the last character before "/".
    SqlStmt stmt = conn.prepare(R"(SELECT "Key","Json" FROM "KvRow" WHERE "Key" >= ? AND "Key" < ?)");
    stmt.bindAll({prefix, prefix.chopped(1) + '/'});
    while (stmt.step()) {
        bool ok = false;
        const qint64 id = stmt.text(QStringLiteral("Key")).mid(prefix.size()).toLongLong(&ok);
        // A key whose tail is not a whole number is passed over, so it is neither reported nor
        // settled.
        if (ok)
            marks.insert(id, savedIdOf(stmt.utf8(1)));
    }
    return marks;
}

QHash<qint64, qint64> SendMarks::saved(SqlConn &conn)
{
    QHash<qint64, qint64> marks = all(conn);
    marks.removeIf([](const auto &mark) { return mark.value() <= 0; });
    return marks;
}

void SendMarks::settleInterrupted(SqlConn &conn)
{
    QList<qint64> interrupted;
    // The marks are read in full first, so no select is still stepping over the table when its
    // rows are deleted below.
    const QHash<qint64, qint64> marks = all(conn);
    for (auto it = marks.begin(); it != marks.end(); ++it)
        if (it.value() == 0)
            interrupted << it.key();
    if (interrupted.isEmpty())
        return;
    // Holding the operation and deleting its mark must commit together: a mark lost alone would
    // leave nothing to show that the send's outcome is unknown. A failure midway rolls back every
    // operation in the list, and the marks remain for another attempt.
    SqlTxn txn(conn);
    for (qint64 id : interrupted) {
        conn.prepare(R"(UPDATE "PendingOp" SET "LastError"=? WHERE "Id"=?)")
            .bindAll({PendingOp::outcomeUnknownMark, id})
            .run();
        clear(conn, id);
    }
    txn.commit();
}
