#include "data/LocalStore.h"

#include "core/AppPaths.h"
#include "data/AsideWrite.h"
#include "data/CountStore.h"
#include "data/DataFolderLock.h"
#include "data/LaterRelease.h"
#include "data/OpRows.h"
#include "data/QueueMark.h"
#include "data/SendMarks.h"
#include "data/SqliteError.h"
#include "data/SqlTxn.h"
#include "data/StoreGate.h"
#include "data/Ticks.h"
#include "core/Slices.h"
#include "data/ChunkWriters.h"
#include "net/Json.h"

#include <QFileInfo>

namespace {

StoreGate &gate()
{
    static StoreGate g;
    return g;
}

SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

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
            Ticks::fromLocal(line.balanceAt.local()),
            qint64(line.balanceLive ? 1 : 0),
            Ticks::fromLocal(line.createdAt.local()),
            Ticks::fromLocal(line.updatedAt.local())};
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

void writeRow(SqlConn &conn, const QString &key, QByteArrayView json, qint64 at)
{
    SqlStmt stmt = conn.prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))");
    stmt.bind(1, key).bindUtf8(2, json).bind(3, at);
    stmt.run();
}

void writeRow(SqlConn &conn, const QString &key, QByteArrayView json)
{
    writeRow(conn, key, json, Ticks::fromLocal(Clock::now()));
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

// The chunk rows of the key that belong to another generation than the one kept.
QStringList otherGenerations(SqlConn &conn, const QString &key, qint64 generation)
{
    const auto all = prefixRange(key + '#');
    const auto kept = prefixRange(key + '#' + QString::number(generation) + '#');
    SqlStmt stmt = conn.prepare(
        R"(SELECT "Key" FROM "KvRow" WHERE "Key" >= ? AND "Key" < ? AND NOT ("Key" >= ? AND "Key" < ?))");
    stmt.bindAll({all.first, all.second, kept.first, kept.second});
    QStringList keys;
    while (stmt.step())
        keys << stmt.text("Key");
    return keys;
}

QString likeEscaped(const QString &text)
{
    QString out = text;
    out.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return out;
}

// The texts of a stored list, none when there is no list under the key. Writes of the key
// wait meanwhile (ChunkWriters), so every chunk read belongs to the generation of the head.
QCoro::Task<std::optional<QList<QByteArray>>> readListTexts(std::shared_ptr<LocalDb> d, QString key)
{
    const QByteArray text = readRow(d->conn(), key);
    if (text.isEmpty())
        co_return std::nullopt;
    if (!text.startsWith(chunkHead))
        co_return QList<QByteArray>{text};
    const std::optional<JsonValue> head = decode(text);
    const qint64 count = head ? wholeMember(*head, "__chunks", -1) : -1;
    if (count < 0)
        co_return std::nullopt;
    const qint64 generation = wholeMember(*head, "g", 0);
    QList<QByteArray> texts;
    Slices slices;
    for (qint64 i = 0; i < count; ++i) {
        texts << readRow(d->conn(), chunkKey(key, generation, i));
        if (texts.last().isEmpty())
            co_return std::nullopt;
        if (slices.spent())
            co_await Slices::yield();
    }
    co_return texts;
}

// Decodes the texts one by one, handing the event loop a turn whenever a slice is spent.
QCoro::Task<JsonListPtr> decodeList(QList<QByteArray> texts)
{
    auto items = JsonList::create();
    Slices slices;
    for (const QByteArray &text : std::as_const(texts)) {
        const std::optional<JsonValue> part = decode(text);
        if (!part || !part->isList())
            co_return JsonListPtr();
        const JsonList &values = *part->list();
        if (texts.size() == 1)
            co_return std::make_shared<JsonList>(values);
        items->insert(items->end(), values.begin(), values.end());
        if (slices.spent())
            co_await Slices::yield();
    }
    co_return items;
}

// Encodes the chunks of a list, with turns of the event loop between them.
QCoro::Task<QList<QByteArray>> encodeChunks(JsonListPtr list)
{
    QList<QByteArray> texts;
    Slices slices;
    const JsonList &items = *list;
    for (size_t start = 0; start < items.size(); start += LocalStore::chunkSize) {
        const size_t end = std::min(items.size(), start + LocalStore::chunkSize);
        auto chunk = std::make_shared<JsonList>(items.begin() + qsizetype(start), items.begin() + qsizetype(end));
        texts << Json::encode(JsonValue(std::move(chunk)));
        if (slices.spent())
            co_await Slices::yield();
    }
    co_return texts;
}

// The text Json::encode makes, a list's made item by item with turns of the event loop
// between slices. Items are taken by index: the list may change between turns.
QCoro::Task<QByteArray> encodeInSlices(JsonValue value)
{
    if (!value.isList())
        co_return Json::encode(value);
    const JsonListPtr list = value.list();
    QByteArray text("[");
    Slices slices;
    for (size_t i = 0; i < list->size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(Json::encode((*list)[i]));
        if (slices.spent())
            co_await Slices::yield();
    }
    text.append(']');
    co_return text;
}

}

namespace {

// SQLite opens a file it may not write read-only for the connection's life.
bool &openedReadOnly()
{
    static bool readOnly = false;
    return readOnly;
}

bool writable(const QString &path)
{
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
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
        CountStore::settleInterrupted(db.conn());
    } catch (const SqliteError &) {
        // The marks stay; the next opening settles them.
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
    // Once the folder can be written again the file is opened anew, so trying again succeeds.
    if (opened() && openedReadOnly() && writable(opened()->path()))
        close();
    if (opened())
        co_return std::shared_ptr<LocalDb>(opened());
    gate().beginOpening();
    std::exception_ptr failure;
    try {
        DataFolderLock::require();
        std::shared_ptr<LocalDb> fresh = co_await LocalDb::open();
        checkOpened(*fresh);
        opened() = fresh;
        openedReadOnly() = !writable(fresh->path());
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

quint64 &LocalStore::writes()
{
    static quint64 count = 0;
    return count;
}

QHash<QString, QByteArray> &LocalStore::writtenMap()
{
    static QHash<QString, QByteArray> map;
    return map;
}

namespace {

// A list of a hundred thousand objects freed at once held the UI thread for most of 100 ms.
void releaseAside(JsonValue value)
{
    if (!value.isList())
        return;
    JsonListPtr list = value.list();
    value = JsonValue();
    LaterRelease::objects(std::move(list));
}

}

// A write that does not keep its value in memory drops the memory copy, so
// a later read cannot be answered from a value the file no longer holds.
void LocalStore::remember(const QString &key, const JsonValue &value, bool hot)
{
    JsonValue replaced = hotMap().take(key);
    if (hot && !value.isNull())
        hotMap().insert(key, value);
    releaseAside(std::move(replaced));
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

// Hands the key back to the other writers however the step that took it ends.
class KeyHeld {
public:
    explicit KeyHeld(QString key) : key_(std::move(key)) {}
    ~KeyHeld() { ChunkWriters::give(key_); }
    KeyHeld(const KeyHeld &) = delete;
    KeyHeld &operator=(const KeyHeld &) = delete;

private:
    QString key_;
};

}

// The commit goes to a worker too: a commit waits for the disk, and a disk busy with another
// program's writes held the window for half a second over a row of a few hundred bytes.
QCoro::Task<> LocalStore::set(QString key, JsonValue value, bool hot)
{
    co_await _setThroughWorker(std::move(key), std::move(value), hot, false);
}

QCoro::Task<> LocalStore::setAside(QString key, JsonValue value, bool hot)
{
    co_await _setThroughWorker(std::move(key), std::move(value), hot, true);
}

// Writes of one key take turns, so an earlier write still out on its worker lands before this newer value.
QCoro::Task<> LocalStore::_setThroughWorker(QString key, JsonValue value, bool hot, bool inSlices)
{
    auto d = co_await db();
    ++writes();
    remember(key, value, hot);
    co_await ChunkWriters::take(key);
    const KeyHeld held(key);
    QByteArray text;
    if (inSlices)
        text = co_await encodeInSlices(value);
    else
        text = Json::encode(value);
    co_await _writeAside(d->path(), key, text);
}

// Only the commit goes to the worker: readers on this thread change shared values in place,
// so the text is made here.
QCoro::Task<> LocalStore::_writeAside(QString path, QString key, QByteArray text)
{
    if (writtenMap().value(key) == text)
        co_return;
    writtenMap().remove(key);
    const qint64 at = Ticks::fromLocal(Clock::now());
    std::function<void(SqlConn &)> write = [key, text, at](SqlConn &conn) { writeRow(conn, key, text, at); };
    co_await aside_write::run(path, std::move(write));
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
    // A write of the key still out on its worker is read back, not the row it replaces.
    co_await ChunkWriters::take(key);
    const KeyHeld held(key);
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

// The new generation's chunks are written first, in transactions of their own between turns
// of the event loop; nothing reads them until the head row names their generation. The head
// and the rows of `also` follow in one transaction, so a reader sees one whole list or the other.
// Writes of one key take turns in the order they were asked for, so two refreshes never fill
// the same generation and the later one stays.
QCoro::Task<> LocalStore::setChunked(QString key, JsonListPtr list, Rows also, bool hot)
{
    if (!list)
        list = JsonList::create();
    ChunkTexts encode = [list] { return encodeChunks(list); };
    co_await _putChunks(key, std::move(encode), also);
    remember(key, JsonValue(list), hot);
    // Callers hand over lists they keep no more, of up to a hundred thousand objects.
    releaseAside(JsonValue(std::move(list)));
}

QCoro::Task<> LocalStore::setChunkedTexts(QString key, QList<QByteArray> texts, Rows also)
{
    ChunkTexts made = [texts = std::move(texts)]() mutable -> QCoro::Task<QList<QByteArray>> {
        co_return std::move(texts);
    };
    co_await _putChunks(key, std::move(made), also);
    remember(key, JsonValue(), false);
}

// The texts are made once this key's earlier writes are done, so writes of one key land in turn.
QCoro::Task<> LocalStore::_putChunks(QString key, ChunkTexts texts, Rows also)
{
    co_await ChunkWriters::take(key);
    std::exception_ptr failure;
    QList<QByteArray> made;
    {
        const KeyHeld held(key);
        try {
            made = co_await texts();
            co_await _writeChunked(key, std::move(made), also);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        hotMap().remove(key);
        std::rethrow_exception(failure);
    }
    ++writes();
    for (const auto &[alsoKey, value] : also) {
        writtenMap().remove(alsoKey);
        remember(alsoKey, value, true);
    }
}

namespace {

using RowTexts = QList<QPair<QString, QByteArray>>;

// In one transaction: the new generation's chunks, the head that names it, the rows of
// `also`, and the old generation's rows gone; a failure leaves the old list whole.
void writeGeneration(SqlConn &conn, const QString &key, const QList<QByteArray> &texts, const RowTexts &also,
                     qint64 at)
{
    const qint64 generation = nextGeneration(conn, key);
    for (qsizetype next = 0; next < texts.size(); ++next)
        writeRow(conn, chunkKey(key, generation, next), texts[next], at);
    writeRow(conn, key,
             chunkHead + QByteArray::number(texts.size()) + ",\"g\":" + QByteArray::number(generation) + '}', at);
    for (const auto &[alsoKey, text] : also)
        writeRow(conn, alsoKey, text, at);
    SqlStmt drop = conn.prepare(R"(DELETE FROM "KvRow" WHERE "Key" = ?)");
    for (const QString &stale : otherGenerations(conn, key, generation)) {
        drop.bindAll({stale});
        drop.run();
        drop.reset();
    }
}

}

QCoro::Task<> LocalStore::_writeChunked(QString key, QList<QByteArray> texts, Rows also)
{
    auto d = co_await db();
    writtenMap().remove(key);
    RowTexts alsoTexts;
    for (const auto &[alsoKey, value] : also)
        alsoTexts.append({alsoKey, Json::encode(value)});
    const qint64 at = Ticks::fromLocal(Clock::now());
    // The texts go with the write, to be freed on its worker: a catalogue's are tens of megabytes.
    std::function<void(SqlConn &)> write = [key, texts = std::move(texts), alsoTexts, at](SqlConn &conn) {
        writeGeneration(conn, key, texts, alsoTexts, at);
    };
    co_await aside_write::run(d->path(), std::move(write));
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
    co_await ChunkWriters::take(key);
    std::optional<QList<QByteArray>> texts;
    {
        const KeyHeld held(key);
        try {
            texts = co_await readListTexts(d, key);
        } catch (const SqliteError &) {
            // A list that cannot be read counts as none.
        }
    }
    if (!texts)
        co_return JsonListPtr();
    const quint64 writesBefore = writes();
    JsonListPtr list = co_await decodeList(*texts);
    // A write while the texts were decoded holds newer rows: this copy is not kept.
    if (hot && list && writes() == writesBefore)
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
    const qint64 id = OpRows::insert(d->conn(), op);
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
    bindList(stmt, OpRows::fields(op) << SqlValue(op.id));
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

QCoro::Task<> LocalStore::noteUnposted(qint64 id, qint64 attempts, QString lastError, qint64 savedId)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    conn.prepare(R"(UPDATE "PendingOp" SET "Attempts"=?,"LastError"=? WHERE "Id"=?)")
        .bindAll({attempts, lastError, id})
        .run();
    SendMarks::write(conn, id, savedId);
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

QCoro::Task<> LocalStore::deleteOps(QList<qint64> ids)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    SqlTxn txn(conn);
    for (const qint64 id : ids)
        removeOp(conn, id);
    txn.commit();
}

QCoro::Task<> LocalStore::deleteOpAnd(qint64 id, QString key, JsonObjectPtr object)
{
    auto d = co_await db();
    SqlConn &conn = d->conn();
    const QByteArray text = Json::encode(JsonValue(object));
    // A write of the key still out on its worker would land after this one and undo it.
    co_await ChunkWriters::take(key);
    const KeyHeld held(key);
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
    DataFolderLock::releaseForTest();
    gate().reset();
    ChunkWriters::resetForTest();
}
