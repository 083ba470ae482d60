/*
 * Keeps counted lines in one table and, while an online apply is under way, a mark in another that
 * holds the operation and the quantities sent. markSending() writes the mark, and queue(),
 * settleAccepted() or dropMark() removes it. The first two also subtract what was sent, in the
 * same transaction, while dropMark() leaves the lines as they are. settleInterrupted() turns the
 * marks still stored into held operations. lines() and saveBalances() do their work on a worker's
 * own connection.
 */
#include "data/CountStore.h"

#include "core/Clock.h"
#include "data/AsideRead.h"
#include "data/AsideWrite.h"
#include "data/LocalStore.h"
#include "data/OpRows.h"
#include "data/QueueMark.h"
#include "data/SqliteError.h"
#include "data/SqlTxn.h"
#include "data/Ticks.h"
#include "net/Json.h"
#include "net/JsonList.h"
#include "net/JsonObject.h"

#include <QUuid>

#include <memory>

const QString CountStore::markPrefix = QStringLiteral("count.sending.");

namespace {

// A remainder below this counts as none, since sums of doubles leave traces: 0.1 + 0.2 counted and
// 0.3 sent leaves about 5.6e-17.
constexpr double nothingLeft = 1e-7;

// A quantity may be read from JSON as an integer or a real, so both are accepted; anything else
// counts as 0.
double numberOf(const JsonValue &value)
{
    if (value.isInt())
        return double(value.integer());
    return value.isReal() ? value.real() : 0.0;
}

// decodeMark() reads these same keys, so the two must change together. The operation's kind is not
// stored, because decoding sets it.
QByteArray encodeMark(const CountStore::Sending &s)
{
    auto sent = JsonList::create();
    for (const CountSent &line : s.sent) {
        auto entry = JsonObject::create();
        entry->insert(QStringLiteral("id"), line.lineId);
        entry->insert(QStringLiteral("qty"), line.qty);
        sent->push_back(JsonValue(entry));
    }
    auto mark = JsonObject::create();
    mark->insert(QStringLiteral("scope"), s.op.scope);
    mark->insert(QStringLiteral("wid"), s.wid);
    mark->insert(QStringLiteral("payload"), s.op.payloadJson);
    mark->insert(QStringLiteral("descr"), s.op.descr);
    mark->insert(QStringLiteral("total"), s.op.total);
    mark->insert(QStringLiteral("at"), Ticks::fromLocal(s.op.createdAt.local()));
    mark->insert(QStringLiteral("sent"), JsonValue(sent));
    return Json::encode(JsonValue(mark));
}

// Gives nothing when the JSON cannot be parsed, has no payload, or has a sent list that is absent
// or holds something other than objects. The remaining fields fall back to empty text or zero.
std::optional<CountStore::Sending> decodeMark(const QString &key, const QByteArray &json)
{
    JsonValue decoded;
    try {
        decoded = Json::parse(json);
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
    if (!decoded.isObject())
        return std::nullopt;
    const JsonObject &mark = *decoded.object();
    CountStore::Sending s;
    s.mark = key;
    s.op.scope = mark.value(u"scope").isText() ? mark.value(u"scope").text() : QString();
    s.op.kind = QStringLiteral("stockcount");
    s.op.payloadJson = mark.value(u"payload").isText() ? mark.value(u"payload").text() : QString();
    s.op.descr = mark.value(u"descr").isText() ? mark.value(u"descr").text() : QString();
    s.op.total = numberOf(mark.value(u"total"));
    s.op.createdAt = Ticks::toLocal(qint64(numberOf(mark.value(u"at"))));
    s.wid = qint64(numberOf(mark.value(u"wid")));
    if (s.op.payloadJson.isEmpty() || !mark.value(u"sent").isList())
        return std::nullopt;
    for (const JsonValue &entry : *mark.value(u"sent").list()) {
        if (!entry.isObject())
            return std::nullopt;
        s.sent << CountSent{qint64(numberOf(entry.object()->value(u"id"))), numberOf(entry.object()->value(u"qty"))};
    }
    return s;
}

void writeMark(SqlConn &conn, const CountStore::Sending &s)
{
    conn.prepare(R"(INSERT INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))")
        .bind(1, s.mark)
        .bindUtf8(2, encodeMark(s))
        .bind(3, Ticks::fromLocal(Clock::now()))
        .run();
}

void removeMark(SqlConn &conn, const QString &mark)
{
    // An empty mark means the count was queued without a request, so there is no row to delete.
    if (!mark.isEmpty())
        conn.prepare(R"(DELETE FROM "KvRow" WHERE "Key" = ?)").bindAll({mark}).run();
}

// Each line loses at most what was sent of it: a scan while the apply waited stays counted.
void clearSent(SqlConn &conn, const QList<CountSent> &sent)
{
    const qint64 now = Ticks::fromLocal(Clock::now());
    for (const CountSent &line : sent) {
        SqlStmt read = conn.prepare(R"(SELECT "Qty" FROM "CountLine" WHERE "Id" = ?)");
        read.bindAll({line.lineId});
        // The line may have been deleted since it was sent.
        if (!read.step())
            continue;
        // With 5 sent and the line now at 7, 2 stays; with the line still at 5, or lowered to 3,
        // it is deleted.
        const double left = read.numberOrNone(QStringLiteral("Qty")).value_or(0) - line.qty;
        if (left < nothingLeft)
            conn.prepare(R"(DELETE FROM "CountLine" WHERE "Id" = ?)").bindAll({line.lineId}).run();
        else
            conn.prepare(R"(UPDATE "CountLine" SET "Qty"=?,"UpdatedAt"=? WHERE "Id"=?)")
                .bindAll({left, now, line.lineId})
                .run();
    }
}

CountStore::Left linesOf(SqlConn &conn, const QString &scope, qint64 wid)
{
    SqlStmt stmt = conn.prepare(R"(SELECT * FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ? ORDER BY "Id")");
    stmt.bindAll({scope, wid});
    CountStore::Left lines;
    while (stmt.step())
        lines << CountLine::fromRow(stmt);
    return lines;
}

// Queues the count and clears what it sent, in the caller's transaction.
qint64 queueIn(SqlConn &conn, const PendingOp &op, const QList<CountSent> &sent, const QString &mark)
{
    const qint64 id = OpRows::insert(conn, op);
    clearSent(conn, sent);
    removeMark(conn, mark);
    return id;
}

QList<std::pair<QString, QByteArray>> marksIn(SqlConn &conn)
{
    QList<std::pair<QString, QByteArray>> marks;
    // A half-open range: the prefix is matched exactly, "." being the last character before "/".
    SqlStmt stmt = conn.prepare(R"(SELECT "Key","Json" FROM "KvRow" WHERE "Key" >= ? AND "Key" < ?)");
    stmt.bindAll({CountStore::markPrefix, CountStore::markPrefix.chopped(1) + '/'});
    while (stmt.step())
        marks.append({stmt.text(QStringLiteral("Key")), stmt.utf8(1)});
    return marks;
}

}

QCoro::Task<std::pair<qint64, CountStore::Left>> CountStore::queue(PendingOp op, qint64 wid, QList<CountSent> sent,
                                                                   QString sending)
{
    auto d = co_await LocalStore::db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    const qint64 id = queueIn(conn, op, sent, sending);
    // Read inside the transaction, so the caller gets the lines exactly as this write leaves them.
    Left left = linesOf(conn, op.scope, wid);
    txn.commit();
    // Noted only after the commit, so that an insert that was rolled back leaves no id behind.
    QueueMark::note(id);
    co_return std::pair<qint64, Left>(id, left);
}

QCoro::Task<CountStore::Sending> CountStore::markSending(PendingOp op, qint64 wid, QList<CountSent> sent)
{
    auto d = co_await LocalStore::db();
    // A new UUID gives each apply a key of its own, so two marks never meet on one row.
    Sending s{markPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces), op, wid, sent};
    writeMark(d->conn(), s);
    co_return s;
}

QCoro::Task<CountStore::Left> CountStore::settleAccepted(Sending sending)
{
    auto d = co_await LocalStore::db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    clearSent(conn, sending.sent);
    removeMark(conn, sending.mark);
    Left left = linesOf(conn, sending.op.scope, sending.wid);
    txn.commit();
    co_return left;
}

QCoro::Task<> CountStore::dropMark(QString mark)
{
    auto d = co_await LocalStore::db();
    removeMark(d->conn(), mark);
}

void CountStore::settleInterrupted(SqlConn &conn)
{
    // marksIn() has read all rows into a list by now, so no select is open on the table while
    // marks are deleted.
    for (const auto &[key, json] : marksIn(conn)) {
        const std::optional<Sending> s = decodeMark(key, json);
        // One transaction per mark: a failure on a later one does not undo those already settled.
        SqlTxn txn(conn);
        qint64 id = 0;
        if (s) {
            PendingOp held = s->op;
            // Whether the server applied the count is unknown, so it is queued as held, just as
            // after a lost answer.
            held.lastError = PendingOp::outcomeUnknownMark;
            // Passing the key removes the mark together with the insert, so a second run cannot
            // queue the same count again.
            id = queueIn(conn, held, s->sent, key);
        } else {
            // Nothing says what it sent: its lines stay open.
            removeMark(conn, key);
        }
        txn.commit();
        // The id is still 0 when the mark could not be decoded and nothing was queued.
        if (id > 0)
            QueueMark::note(id);
    }
}

QCoro::Task<QList<CountLine>> CountStore::lines(QString scope, qint64 wid)
{
    auto d = co_await LocalStore::db();
    // The closure fills this on the worker while the coroutine is suspended. Both share ownership,
    // and it is read here only after run() has returned.
    const auto read = std::make_shared<Left>();
    std::function<void(SqlConn &)> reading = [scope, wid, read](SqlConn &conn) { *read = linesOf(conn, scope, wid); };
    co_await aside_read::run(d->path(), std::move(reading));
    const Left lines = *read;
    co_return lines;
}

namespace {

// Touches only the balance columns and the update time, so a quantity scanned while the balances
// were being fetched is kept.
void writeBalances(SqlConn &conn, const QList<CountLine> &lines, qint64 now)
{
    SqlStmt stmt =
        conn.prepare(R"(UPDATE "CountLine" SET "Balance"=?,"BalanceAt"=?,"BalanceLive"=?,"UpdatedAt"=? WHERE "Id"=?)");
    for (const CountLine &line : lines) {
        stmt.bindAll({line.balance, Ticks::fromLocal(line.balanceAt.local()), qint64(line.balanceLive ? 1 : 0), now, line.id});
        stmt.run();
        // SQLite takes new bindings only after a reset, and one prepared statement serves the
        // whole list.
        stmt.reset();
    }
}

}

QCoro::Task<> CountStore::saveBalances(QList<CountLine> lines)
{
    if (lines.isEmpty())
        co_return;
    auto d = co_await LocalStore::db();
    const QString path = d->path();
    // Taken once, so that all lines of this save carry the same update time.
    const qint64 now = Ticks::fromLocal(Clock::now());
    std::function<void(SqlConn &)> write = [lines, now](SqlConn &conn) { writeBalances(conn, lines, now); };
    co_await aside_write::run(path, std::move(write));
}
