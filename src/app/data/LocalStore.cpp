#include "data/LocalStore.h"

#include "core/AppPaths.h"
#include "data/QueueMark.h"
#include "data/SendMarks.h"
#include "data/SqliteError.h"
#include "data/SqlTxn.h"
#include "data/StoreGate.h"
#include "data/Ticks.h"
#include "net/Json.h"

namespace {

StoreGate &gate()
{
    static StoreGate g;
    return g;
}

SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

QList<SqlValue> opFields(const PendingOp &op)
{
    return {op.scope,          op.kind,  op.tp, op.prop, op.payloadJson, op.descr, op.total,
            Ticks::fromLocal(op.createdAt), op.attempts, orNull(op.lastError)};
}

QList<SqlValue> lineFields(const CountLine &line)
{
    return {line.scope,
            line.wid,
            line.mid,
            line.num,
            line.code,
            line.name,
            line.unitName,
            line.qty,
            line.balance,
            Ticks::fromLocal(line.balanceAt),
            qint64(line.balanceLive ? 1 : 0),
            Ticks::fromLocal(line.createdAt),
            Ticks::fromLocal(line.updatedAt)};
}

void bindList(SqlStmt &stmt, const QList<SqlValue> &values)
{
    for (int i = 0; i < values.size(); ++i)
        stmt.bind(i + 1, values[i]);
}

// An operation leaves the queue with its send mark.
void removeOp(SqlConn &conn, qint64 id)
{
    conn.prepare(R"(DELETE FROM "PendingOp" WHERE "Id" = ?)").bindAll({id}).run();
    SendMarks::clear(conn, id);
}

const QByteArray chunkHead = QByteArrayLiteral("{\"__chunks\":");

void writeRow(SqlConn &conn, const QString &key, QByteArrayView json)
{
    SqlStmt stmt = conn.prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))");
    stmt.bind(1, key).bindUtf8(2, json).bind(3, Ticks::fromLocal(Clock::now()));
    stmt.run();
}

// The row's text; no row and a row holding nothing both give "".
QByteArray readRow(SqlConn &conn, const QString &key)
{
    SqlStmt stmt = conn.prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)");
    stmt.bind(1, key);
    return stmt.step() ? stmt.utf8(0) : QByteArray();
}

std::optional<JsonValue> decode(const QByteArray &text)
{
    try {
        return Json::parse(text);
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
}

qint64 wholeMember(const JsonValue &head, const char *name, qint64 missing)
{
    const JsonValue v = head.isObject() ? head.object()->value(QString::fromLatin1(name)) : JsonValue();
    if (v.isInt())
        return v.integer();
    if (v.isReal())
        return qint64(v.real());
    return missing;
}

QString chunkKey(const QString &key, qint64 generation, qsizetype index)
{
    return key + '#' + QString::number(generation) + '#' + QString::number(index);
}

qint64 nextGeneration(SqlConn &conn, const QString &key)
{
    const QByteArray old = readRow(conn, key);
    if (!old.startsWith(chunkHead))
        return 1;
    const std::optional<JsonValue> head = decode(old);
    if (!head)
        return 1;
    return wholeMember(*head, "g", 0) % LocalStore::lastGeneration + 1;
}

// The keys that begin with `prefix`, as a half-open range: exact, and free of
// LIKE wildcards that a "_" or "%" in a user name would otherwise become.
QPair<QString, QString> prefixRange(const QString &prefix)
{
    QString end = prefix;
    end[end.size() - 1] = QChar(end.back().unicode() + 1);
    return {prefix, end};
}

void dropOtherGenerations(SqlConn &conn, const QString &key, qint64 generation)
{
    const auto all = prefixRange(key + '#');
    const auto kept = prefixRange(key + '#' + QString::number(generation) + '#');
    conn.prepare(R"(DELETE FROM "KvRow" WHERE "Key" >= ? AND "Key" < ? AND NOT ("Key" >= ? AND "Key" < ?))")
        .bindAll({all.first, all.second, kept.first, kept.second})
        .run();
}

QString likeEscaped(const QString &text)
{
    QString out = text;
    out.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return out;
}

JsonListPtr readChunks(SqlConn &conn, const QString &key, qint64 count, qint64 generation)
{
    auto items = JsonList::create();
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray text = readRow(conn, chunkKey(key, generation, i));
        const std::optional<JsonValue> chunk = text.isEmpty() ? std::nullopt : decode(text);
        if (!chunk || !chunk->isList())
            return nullptr;
        const JsonList &part = *chunk->list();
        items->insert(items->end(), part.begin(), part.end());
    }
    return items;
}

JsonListPtr readList(SqlConn &conn, const QString &key)
{
    const QByteArray text = readRow(conn, key);
    if (text.isEmpty())
        return nullptr;
    const std::optional<JsonValue> value = decode(text);
    if (!value)
        return nullptr;
    if (!text.startsWith(chunkHead))
        return value->isList() ? std::make_shared<JsonList>(*value->list()) : nullptr;
    const qint64 count = wholeMember(*value, "__chunks", -1);
    if (count < 0)
        return nullptr;
    try {
        return readChunks(conn, key, count, wholeMember(*value, "g", 0));
    } catch (const SqliteError &) {
        return nullptr;
    }
}

}

std::shared_ptr<LocalDb> &LocalStore::opened()
{
    static std::shared_ptr<LocalDb> db;
    return db;
}

// A queue lost since the last run is reported, never taken for a first start; sends that a
// past run left cut short are held before anything reads the queue.
void LocalStore::checkOpened(LocalDb &db)
{
    try {
        QueueMark::check(db.conn(), db.path());
    } catch (...) {
        db.close();
        throw;
    }
    try {
        SendMarks::settleInterrupted(db.conn());
    } catch (const SqliteError &) {
        // The push holds each such operation itself when it gets there.
    }
}

// co_return a copy: QCoro moves from any non-const lvalue it is handed.
QCoro::Task<std::shared_ptr<LocalDb>> LocalStore::db()
{
    co_await gate().pass();
    if (opened())
        co_return std::shared_ptr<LocalDb>(opened());
    gate().beginOpening();
    std::exception_ptr failure;
    try {
        std::shared_ptr<LocalDb> fresh = co_await LocalDb::open();
        checkOpened(*fresh);
        opened() = fresh;
    } catch (...) {
        failure = std::current_exception();
    }
    gate().endOpening();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::shared_ptr<LocalDb>(opened());
}

void LocalStore::close()
{
    if (opened())
        opened()->close();
    opened().reset();
    hotMap().clear();
    writtenMap().clear();
}

QString LocalStore::filePath()
{
    if (opened())
        return opened()->path();
    return AppPaths::dataSync() + '/' + LocalDb::fileName;
}

void LocalStore::hold() { gate().hold(); }

void LocalStore::release() { gate().release(); }

QHash<QString, JsonValue> &LocalStore::hotMap()
{
    static QHash<QString, JsonValue> map;
    return map;
}

QHash<QString, QByteArray> &LocalStore::writtenMap()
{
    static QHash<QString, QByteArray> map;
    return map;
}

// A write that does not keep its value in memory drops the memory copy, so
// a later read cannot be answered from a value the file no longer holds.
void LocalStore::remember(const QString &key, const JsonValue &value, bool hot)
{
    if (hot && !value.isNull())
        hotMap().insert(key, value);
    else
        hotMap().remove(key);
}

namespace {

// The limit counts characters (UTF-16 units); only long texts need counting.
bool fitsWrittenMap(const QByteArray &utf8)
{
    if (utf8.size() <= LocalStore::writtenTextLimit)
        return true;
    return utf8.size() <= 3 * LocalStore::writtenTextLimit &&
           QString::fromUtf8(utf8).size() <= LocalStore::writtenTextLimit;
}

}

QCoro::Task<> LocalStore::set(QString key, JsonValue value, bool hot)
{
    auto d = co_await db();
    remember(key, value, hot);
    const QByteArray text = Json::encode(value);
    const auto known = writtenMap().constFind(key);
    if (known != writtenMap().constEnd() && *known == text)
        co_return;
    writtenMap().remove(key);
    writeRow(d->conn(), key, text);
    if (fitsWrittenMap(text))
        writtenMap().insert(key, text);
}

QCoro::Task<JsonValue> LocalStore::get(QString key, bool hot)
{
    auto d = co_await db();
    if (hot) {
        const auto it = hotMap().constFind(key);
        if (it != hotMap().constEnd())
            co_return *it;
    }
    const QByteArray text = readRow(d->conn(), key);
    if (text.isEmpty())
        co_return JsonValue();
    const JsonValue value = decode(text).value_or(JsonValue());
    if (hot && !value.isNull())
        hotMap().insert(key, value);
    co_return value;
}

QCoro::Task<JsonObjectPtr> LocalStore::getMap(QString key)
{
    const JsonValue value = co_await get(key, true);
    co_return value.isObject() ? value.object() : nullptr;
}

QCoro::Task<std::optional<QString>> LocalStore::getString(QString key, bool hot)
{
    const JsonValue value = co_await get(key, hot);
    if (!value.isText())
        co_return std::nullopt;
    co_return value.text();
}

// The head and the new chunks become visible together at the commit; the old
// generation goes only afterwards, so a reader sees one whole list or the other.
QCoro::Task<> LocalStore::setChunked(QString key, JsonListPtr list, Rows also, bool hot)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    writtenMap().remove(key);
    const qint64 generation = nextGeneration(conn, key);
    if (!list)
        list = JsonList::create();
    const JsonList &items = *list;
    qsizetype chunks = 0;
    try {
        SqlTxn txn(conn);
        for (size_t start = 0; start < items.size(); start += chunkSize, ++chunks) {
            const size_t end = std::min(items.size(), start + chunkSize);
            auto chunk = std::make_shared<JsonList>(items.begin() + qsizetype(start), items.begin() + qsizetype(end));
            writeRow(conn, chunkKey(key, generation, chunks), Json::encode(JsonValue(std::move(chunk))));
        }
        writeRow(conn, key, chunkHead + QByteArray::number(chunks) + ",\"g\":" + QByteArray::number(generation) + '}');
        for (const auto &[alsoKey, value] : also)
            writeRow(conn, alsoKey, Json::encode(value));
        txn.commit();
    } catch (...) {
        hotMap().remove(key);
        throw;
    }
    remember(key, JsonValue(list), hot);
    for (const auto &[alsoKey, value] : also) {
        writtenMap().remove(alsoKey);
        remember(alsoKey, value, true);
    }
    try {
        dropOtherGenerations(conn, key, generation);
    } catch (const SqliteError &) {
        // The stale chunks stay until the next write of this list.
    }
}

JsonValue LocalStore::peek(const QString &key) { return hotMap().value(key); }

QCoro::Task<JsonListPtr> LocalStore::getList(QString key, bool hot)
{
    auto d = co_await db();
    if (hot) {
        const auto it = hotMap().constFind(key);
        if (it != hotMap().constEnd() && it->isList())
            co_return it->list();
    }
    JsonListPtr list = readList(d->conn(), key);
    if (hot && list)
        hotMap().insert(key, JsonValue(list));
    co_return list;
}

QCoro::Task<QStringList> LocalStore::keys(QString prefix)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(SELECT "Key" FROM "KvRow" WHERE "Key" LIKE ? ESCAPE '\' AND "Key" NOT LIKE '%#%')");
    stmt.bind(1, likeEscaped(prefix) + '%');
    QStringList out;
    while (stmt.step())
        out << stmt.text("Key");
    co_return out;
}

QCoro::Task<qint64> LocalStore::enqueue(PendingOp op)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(INSERT INTO "PendingOp" ("Scope","Kind","Tp","Prop","PayloadJson","Descr","Total","CreatedAt","Attempts","LastError") VALUES (?,?,?,?,?,?,?,?,?,?))");
    bindList(stmt, opFields(op));
    stmt.run();
    const qint64 id = d->conn().lastInsertId();
    QueueMark::note(id);
    co_return id;
}

QCoro::Task<QList<PendingOp>> LocalStore::pending(QString scope)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "PendingOp" WHERE "Scope" = ? ORDER BY "Id")");
    stmt.bindAll({scope});
    QList<PendingOp> ops;
    while (stmt.step())
        ops << PendingOp::fromRow(stmt);
    co_return ops;
}

QCoro::Task<qint64> LocalStore::pendingCount(QString scope)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT COUNT(*) AS n FROM "PendingOp" WHERE "Scope" = ?)");
    stmt.bindAll({scope});
    stmt.step();
    co_return stmt.wholeOrNone("n").value_or(0);
}

QCoro::Task<QList<ScopeCount>> LocalStore::pendingScopes()
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(SELECT "Scope" AS Scope, COUNT(*) AS Cnt FROM "PendingOp" GROUP BY "Scope" ORDER BY Cnt DESC)");
    QList<ScopeCount> out;
    while (stmt.step())
        out << ScopeCount{stmt.text("Scope"), stmt.wholeOrNone("Cnt").value_or(0)};
    co_return out;
}

QCoro::Task<> LocalStore::updateOp(PendingOp op)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(UPDATE "PendingOp" SET "Scope"=?,"Kind"=?,"Tp"=?,"Prop"=?,"PayloadJson"=?,"Descr"=?,"Total"=?,"CreatedAt"=?,"Attempts"=?,"LastError"=? WHERE "Id"=?)");
    bindList(stmt, opFields(op) << SqlValue(op.id));
    stmt.run();
}

QCoro::Task<std::optional<PendingOp>> LocalStore::pendingOp(qint64 id)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "PendingOp" WHERE "Id" = ?)");
    stmt.bindAll({id});
    if (!stmt.step())
        co_return std::nullopt;
    co_return PendingOp::fromRow(stmt);
}

QCoro::Task<> LocalStore::noteAttempt(qint64 id, qint64 attempts, std::optional<QString> lastError)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    conn.prepare(R"(UPDATE "PendingOp" SET "Attempts"=?,"LastError"=? WHERE "Id"=?)")
        .bindAll({attempts, orNull(lastError), id})
        .run();
    SendMarks::clear(conn, id);
    txn.commit();
}

QCoro::Task<> LocalStore::markSending(qint64 id, qint64 savedId)
{
    auto d = co_await db();
    SendMarks::write(d->conn(), id, savedId);
}

QCoro::Task<std::optional<qint64>> LocalStore::sendingMark(qint64 id)
{
    auto d = co_await db();
    co_return SendMarks::read(d->conn(), id);
}

QCoro::Task<> LocalStore::clearSending(qint64 id)
{
    auto d = co_await db();
    SendMarks::clear(d->conn(), id);
}

QCoro::Task<> LocalStore::setPayload(qint64 id, QString payloadJson)
{
    auto d = co_await db();
    d->conn().prepare(R"(UPDATE "PendingOp" SET "PayloadJson"=? WHERE "Id"=?)").bindAll({payloadJson, id}).run();
}

QCoro::Task<> LocalStore::deleteOpRewriting(qint64 id, QString scope, PayloadRewrite rewrite)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    QList<std::pair<qint64, QString>> changed;
    {
        SqlStmt stmt = conn.prepare(R"(SELECT "Id","PayloadJson" FROM "PendingOp" WHERE "Scope" = ? AND "Id" <> ?)");
        stmt.bindAll({scope, id});
        while (stmt.step())
            if (const std::optional<QString> text = rewrite(stmt.text("PayloadJson")))
                changed.append({stmt.wholeOrNone("Id").value_or(0), *text});
    }
    for (const auto &[other, text] : changed)
        conn.prepare(R"(UPDATE "PendingOp" SET "PayloadJson"=? WHERE "Id"=?)").bindAll({text, other}).run();
    removeOp(conn, id);
    txn.commit();
}

QCoro::Task<> LocalStore::deleteOp(qint64 id)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    removeOp(conn, id);
    txn.commit();
}

QCoro::Task<> LocalStore::deleteOpAnd(qint64 id, QString key, JsonObjectPtr object)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    const QByteArray text = Json::encode(JsonValue(object));
    SqlTxn txn(conn);
    removeOp(conn, id);
    writeRow(conn, key, text);
    txn.commit();
    writtenMap().remove(key);
    remember(key, JsonValue(object), true);
}

QCoro::Task<CountLine> LocalStore::saveCountLine(CountLine line)
{
    auto d = co_await db();
    line.updatedAt = Clock::now();
    if (line.id < 1) {
        line.createdAt = line.updatedAt;
        SqlStmt stmt = d->conn().prepare(
            R"(INSERT INTO "CountLine" ("Scope","Wid","Mid","Num","Code","Name","UnitName","Qty","Balance","BalanceAt","BalanceLive","CreatedAt","UpdatedAt") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?))");
        bindList(stmt, lineFields(line));
        stmt.run();
        line.id = d->conn().lastInsertId();
    } else {
        SqlStmt stmt = d->conn().prepare(
            R"(UPDATE "CountLine" SET "Scope"=?,"Wid"=?,"Mid"=?,"Num"=?,"Code"=?,"Name"=?,"UnitName"=?,"Qty"=?,"Balance"=?,"BalanceAt"=?,"BalanceLive"=?,"CreatedAt"=?,"UpdatedAt"=? WHERE "Id"=?)");
        bindList(stmt, lineFields(line) << SqlValue(line.id));
        stmt.run();
    }
    co_return line;
}

QCoro::Task<QList<CountLine>> LocalStore::countLines(QString scope, qint64 wid)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ? ORDER BY "Id")");
    stmt.bindAll({scope, wid});
    QList<CountLine> lines;
    while (stmt.step())
        lines << CountLine::fromRow(stmt);
    co_return lines;
}

QCoro::Task<> LocalStore::clearCount(QString scope, qint64 wid)
{
    auto d = co_await db();
    d->conn().prepare(R"(DELETE FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ?)").bindAll({scope, wid}).run();
}

QCoro::Task<> LocalStore::deleteCountLine(qint64 id)
{
    auto d = co_await db();
    d->conn().prepare(R"(DELETE FROM "CountLine" WHERE "Id" = ?)").bindAll({id}).run();
}

void LocalStore::resetForTest()
{
    close();
    gate().reset();
}
