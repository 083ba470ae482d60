#include "data/DataRepair.h"

#include "core/Crash.h"
#include "core/Errors.h"
#include "core/Clock.h"
#include "core/OwnerOnly.h"
#include "data/AsideWrite.h"
#include "data/DataFolderLock.h"
#include "data/LocalStore.h"
#include "data/QueueMark.h"
#include "data/SetAside.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "data/SqlTxn.h"
#include "data/StorageFault.h"
#include "data/Ticks.h"
#include "net/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

const QString DataRepair::refillKey = QStringLiteral("rorod.refillCache");

namespace {

// Names the set-aside copies, one a line, whose rows are not yet in a fresh file in place:
// a retried fresh start carries from them rather than from an empty new file.
QString carryMarker(const QString &path) { return path + ".repair-from"; }

// Beside a copy whose rows were not all carried: it is never tidied away.
QString incompleteMarker(const QString &copy) { return copy + ".incomplete"; }

// A fresh file records in its carry transaction the copies it carried from, so a marker left
// behind by a process that ended after putting the file in place is known to be stale.
const QString carriedKey = QStringLiteral("repair.carriedFrom");

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

bool writeText(const QString &path, const QString &text)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.setPermissions(OwnerOnly::permissions)
        && out.write(text.toUtf8()) >= 0 && out.commit();
}

QStringList carriedInto(const QString &path)
{
    if (!QFile::exists(path))
        return {};
    try {
        SqlConn conn(path, SqlConn::Mode::ReadOnly);
        SqlStmt stmt = conn.prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)");
        stmt.bind(1, carriedKey);
        if (!stmt.step())
            return {};
        const JsonValue names = Json::parse(stmt.utf8(0));
        QStringList out;
        if (names.isList())
            for (const JsonValue &name : *names.list())
                if (name.isText())
                    out << name.text();
        return out;
    } catch (const SqliteError &) {
        return {};
    } catch (const JsonFormatError &) {
        return {};
    }
}

void recordCarried(SqlConn &conn, const QStringList &copies)
{
    auto names = JsonList::create();
    for (const QString &copy : copies)
        names->push_back(JsonValue(copy));
    conn.prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))")
        .bind(1, carriedKey)
        .bindUtf8(2, Json::encode(JsonValue(names)))
        .bind(3, Ticks::fromLocal(Clock::now()))
        .run();
}

// The copies the marker names that exist and whose rows the file in place does not hold.
QStringList pendingCarryFrom(const QString &path)
{
    QFile marker(carryMarker(path));
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    const QStringList named = QString::fromUtf8(marker.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList carried = carriedInto(path);
    const QString folder = QFileInfo(path).absolutePath();
    QStringList pending;
    for (const QString &line : named) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !carried.contains(name) && QFileInfo::exists(folder + '/' + name))
            pending << folder + '/' + name;
    }
    return pending;
}

QSet<QString> keptCopies(const QString &path)
{
    const QFileInfo db(path);
    QSet<QString> keep;
    for (const QString &name : QDir(db.absolutePath()).entryList({db.fileName() + ".damaged-*.incomplete"}, QDir::Files))
        keep.insert(db.absolutePath() + '/' + name.chopped(QStringLiteral(".incomplete").size()));
    for (const QString &pending : pendingCarryFrom(path))
        keep.insert(pending);
    return keep;
}

struct TableCount {
    qint64 rows = 0;
    bool anyRead = false;
    bool anyLossy = false;
    bool anyUnread = false;
    qint64 result() const { return anyRead ? rows : -1; }
    // A table read from one source but not from another also lost rows.
    bool lossy() const { return anyLossy || (anyRead && anyUnread); }
};

// Rows keep their ids, so the queue keeps its order; a row of a later source
// whose id is already taken gets a new one after them.
void writeRows(SqlConn &conn, const QString &table, const QList<DbSalvage::Row> &rows, QSet<qint64> &usedIds)
{
    const QStringList columns = LocalDb::columnNames(table);
    for (const DbSalvage::Row &row : rows) {
        QStringList names;
        QList<SqlValue> values;
        for (const auto &[name, value] : row) {
            if (!columns.contains(name))
                continue;
            if (name == "Id" && std::holds_alternative<qint64>(value) && usedIds.contains(std::get<qint64>(value)))
                continue;
            names << '"' + name + '"';
            values << value;
        }
        if (names.isEmpty())
            continue;
        SqlStmt stmt = conn.prepare("INSERT INTO \"" + table + "\" (" + names.join(',') + ") VALUES (" +
                                    QStringList(names.size(), "?").join(',') + ")");
        for (int i = 0; i < values.size(); ++i)
            stmt.bind(i + 1, values[i]);
        stmt.run();
        usedIds.insert(conn.lastInsertId());
    }
}

void countTable(TableCount &count, const DbSalvage::Table &table)
{
    if (table.rows) {
        count.anyRead = true;
        count.rows += table.rows->size();
    }
    count.anyLossy = count.anyLossy || table.lossy;
    count.anyUnread = count.anyUnread || !table.rows;
}

struct HoldStore {
    HoldStore() { LocalStore::hold(); }
    ~HoldStore() { LocalStore::release(); }
    HoldStore(const HoldStore &) = delete;
    HoldStore &operator=(const HoldStore &) = delete;
};

}

QCoro::Task<std::pair<bool, QString>> DataRepair::check()
{
    std::exception_ptr failure;
    try {
        LocalStore::close();
        auto db = co_await LocalStore::db();
        // The full check: the quick one misses an overflow page that no longer matches its index.
        SqlStmt stmt = db->conn().prepare(QStringLiteral("PRAGMA integrity_check"));
        QStringList lines;
        while (stmt.step())
            lines << stmt.text(stmt.columnNames().value(0));
        const QString text = lines.join('\n').trimmed();
        const bool sound = text == QLatin1String("ok");
        if (!sound)
            LocalStore::close();
        co_return std::pair<bool, QString>(sound, text);
    } catch (...) {
        failure = std::current_exception();
    }
    Crash::log(failure, QStringLiteral("DataRepair.Check"));
    LocalStore::close();
    if (StorageFault::refuses(StorageFault::causeOf(failure)))
        std::rethrow_exception(failure);
    co_return std::pair<bool, QString>(false, Crash::describe(failure));
}

QList<DataRepair::Source> DataRepair::readSources(const QString &path)
{
    QList<Source> sources;
    for (const QString &pending : pendingCarryFrom(path))
        sources << Source{pending, DbSalvage::read(pending)};
    sources << Source{path, DbSalvage::read(path)};
    return sources;
}

QCoro::Task<std::pair<std::optional<qint64>, std::optional<qint64>>> DataRepair::waiting()
{
    TableCount ops;
    TableCount counts;
    for (const Source &source : readSources(LocalStore::filePath())) {
        countTable(ops, source.carried.ops);
        countTable(counts, source.carried.counts);
    }
    const auto orNothing = [](const TableCount &c) { return c.anyRead ? std::optional<qint64>(c.rows) : std::nullopt; };
    co_return std::pair(orNothing(ops), orNothing(counts));
}

FreshResult DataRepair::writeFresh(const QString &fresh, const QList<Source> &sources, const QStringList &copies)
{
    SetAside::removeWithCompanions(fresh);
    TableCount ops;
    TableCount counts;
    try {
        auto db = LocalDb::openAt(fresh);
        SqlTxn txn(db->conn());
        QSet<qint64> opIds;
        QSet<qint64> lineIds;
        for (const Source &source : sources) {
            writeRows(db->conn(), QStringLiteral("PendingOp"), source.carried.ops.rows.value_or(QList<DbSalvage::Row>()), opIds);
            writeRows(db->conn(), QStringLiteral("CountLine"), source.carried.counts.rows.value_or(QList<DbSalvage::Row>()), lineIds);
            countTable(ops, source.carried.ops);
            countTable(counts, source.carried.counts);
        }
        recordCarried(db->conn(), copies);
        // Ids never go back below one already queued, so the new file does not read as a lost queue.
        QueueMark::raise(db->conn());
        txn.commit();
        db->close();
    } catch (...) {
        SetAside::removeWithCompanions(fresh);
        throw;
    }
    return {ops.result(), counts.result(), ops.lossy() || counts.lossy()};
}

void DataRepair::stepDone(FreshStep step)
{
    if (afterStep)
        afterStep(step);
}

// The damaged file moves aside only once the fresh one is complete, and only after the
// marker naming its copy is down: wherever the process ends, a retry finds every row once.
void DataRepair::putInPlace(const QString &path, const QString &fresh, const QString &copy, const QStringList &copies,
                            const QList<Source> &sources)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!copies.isEmpty() && !writeText(carryMarker(path), copies.join('\n') + '\n'))
        throw std::runtime_error(("cannot write the carry marker beside " + path).toStdString());
    stepDone(FreshStep::Marked);
    if (!copy.isEmpty()) {
        if (!sources.last().carried.complete())
            writeText(incompleteMarker(folder + '/' + copy), QStringLiteral("rows of this copy were not all carried over\n"));
        SetAside::moveAside(path, folder + '/' + copy);
        stepDone(FreshStep::MovedAside);
    }
    if (!QFile::rename(fresh, path))
        throw std::runtime_error(("cannot put the fresh file in place: " + path).toStdString());
    stepDone(FreshStep::InPlace);
    QFile::remove(carryMarker(path));
    stepDone(FreshStep::Unmarked);
    SetAside::tidy(path, keptCopies(path));
}

QCoro::Task<FreshResult> DataRepair::startFresh()
{
    try {
        if (waitForSyncIdle)
            co_await waitForSyncIdle();
        HoldStore hold;
        // A write still out on a worker would land in the file once it is moved aside.
        co_await aside_write::settled();
        // Only the program that holds the folder may replace its file.
        DataFolderLock::require();
        const QString path = QFileInfo(LocalStore::filePath()).absoluteFilePath();
        LocalStore::close();
        const QList<Source> sources = readSources(path);
        const QString copy = QFile::exists(path) ? nameOf(SetAside::freeName(path)) : QString();
        QStringList copies;
        for (const Source &source : sources)
            if (source.path != path)
                copies << nameOf(source.path);
        if (!copy.isEmpty())
            copies << copy;
        const QString fresh = path + ".fresh";
        const FreshResult result = writeFresh(fresh, sources, copies);
        stepDone(FreshStep::Written);
        Settings::put(refillKey, QStringLiteral("repair"));
        putInPlace(path, fresh, copy, copies, sources);
        co_return result;
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("DataRepair.Fresh"));
        throw;
    }
}

bool DataRepair::refillPending()
{
    try {
        return !Settings::strN(refillKey).value_or(QString()).isEmpty();
    } catch (const TypeError &) {
        return false;
    }
}
