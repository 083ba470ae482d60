/*
 * Copies a SQLite database in two stages, so that the target is written only from a copy that has
 * been checked. The source is backed up into a work file, which LocalDb opens and verify compares
 * with the source by row counts and, for two tables, by content. Only then is the work file backed
 * up into the target. If SQLite fails on the source while a journal lies beside it, the same path
 * runs again from a recovered private copy.
 */
#include "migrate/MauiDbCopy.h"

#include "core/OwnerOnly.h"
#include "data/LocalDb.h"
#include "data/SetAside.h"
#include "data/SqlConn.h"
#include "data/SqliteError.h"
#include "migrate/ImportError.h"
#include "migrate/ImportReport.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// The earlier app's file names its own columns: a quote inside a name is doubled.
QString quoted(const QString &name) { return '"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + '"'; }

// Text is quoted and blobs are written as hex, so the integer 5 and the text "5" do not compare as
// equal. Seventeen significant digits are enough to tell any two different doubles apart.
QString valueText(const SqlValue &value)
{
    if (std::holds_alternative<qint64>(value))
        return QString::number(std::get<qint64>(value));
    if (std::holds_alternative<double>(value))
        return QString::number(std::get<double>(value), 'g', 17);
    if (std::holds_alternative<QString>(value))
        return '"' + std::get<QString>(value) + '"';
    if (std::holds_alternative<QByteArray>(value))
        return "x'" + QString::fromLatin1(std::get<QByteArray>(value).toHex()) + '\'';
    return QStringLiteral("null");
}

SqlConn openSource(const QString &path)
{
    SqlConn conn(path, SqlConn::Mode::ReadOnly);
    // Another process may hold a lock on the file; SQLite then retries for up to five seconds
    // before it fails.
    conn.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    return conn;
}

}

bool MauiDbCopy::targetIsBlank(const QString &target)
{
    if (!QFile::exists(target))
        return true;
    const auto db = LocalDb::openAt(target);
    // Rows in KvRow do not count: KvRow 3 with zeros elsewhere is still blank, while a single row
    // in another table is not.
    for (const auto &[table, rows] : db->counts()) {
        if (table != QLatin1String("KvRow") && rows > 0)
            return false;
    }
    return true;
}

void MauiDbCopy::copyInto(SqlConn &from, const QString &target)
{
    SqlConn to(target, SqlConn::Mode::ReadWriteCreate);
    to.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    from.backupTo(to);
}

void MauiDbCopy::copy(const QString &source, const QString &target)
{
    const QString recovered = target + ".source";
    // Leftovers of an interrupted run are removed first, and the guard removes this run's files on
    // success and on a throw alike.
    SetAside::removeWithCompanions(recovered);
    const auto cleanUp = qScopeGuard([&] { SetAside::removeWithCompanions(recovered); });
    try {
        copyFrom(source, target);
    } catch (const SqliteError &) {
        // Without a journal there is nothing to recover, so the first error goes on to the caller
        // unchanged.
        if (!QFile::exists(source + "-journal"))
            throw;
        copyFrom(recoveredCopy(source, recovered), target);
    }
}

// A rollback journal left by a crash of the earlier app has to be played back before its file
// reads whole, which a read-only open cannot do: a private copy of the pair is recovered instead.
QString MauiDbCopy::recoveredCopy(const QString &source, const QString &recovered)
{
    // The empty suffix copies the database itself. Both copies need matching names, because SQLite
    // looks for the journal under the database's name plus "-journal".
    for (const char *suffix : {"", "-journal"}) {
        if (!OwnerOnly::copy(source + suffix, recovered + suffix))
            throw ImportError("cannot copy " + source + suffix);
    }
    SqlConn conn(recovered, SqlConn::Mode::ReadWriteCreate);
    // Opening a database does not yet read it. This first read makes SQLite notice the journal and
    // roll it back, which needs the writable mode.
    conn.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return recovered;
}

void MauiDbCopy::copyFrom(const QString &source, const QString &target)
{
    const QString work = target + ".import";
    // A journal left by a crashed attempt would be played back into the new
    // work file, so it goes with the file.
    SetAside::removeWithCompanions(work);
    {
        SqlConn from = openSource(source);
        copyInto(from, work);
        verify(from, work);
    }
    // Reached only when verify did not throw; otherwise the work file stays and the target is
    // untouched. The target receives the work file as LocalDb left it, not the raw source.
    SqlConn checked = openSource(work);
    copyInto(checked, target);
    // Closed before the removal, since Windows generally refuses to delete a file that is still
    // open.
    checked.close();
    SetAside::removeWithCompanions(work);
}

void MauiDbCopy::verify(SqlConn &source, const QString &work)
{
    const auto copy = LocalDb::openAt(work);
    const Counts before = countsOf(source);
    const Counts after = copy->counts();
    // The lists are compared with their order, so countsOf must walk the tables in the same order
    // as LocalDb's own counts.
    if (copy->integrity() != QLatin1String("ok") || before != after)
        throw ImportError("copy differs: " + ImportReport::countsText(before) + " vs " + ImportReport::countsText(after));
    for (const QString &table : {QStringLiteral("PendingOp"), QStringLiteral("CountLine")}) {
        // The upkeep only appends columns, so the earlier file's own columns
        // are the ones to compare.
        const QStringList columns = columnsOf(source, table);
        // A table the source lacks has no rows to compare, and the counts above already required
        // it to be empty in the copy.
        if (columns.isEmpty())
            continue;
        if (rowsText(source, table, columns) != rowsText(copy->conn(), table, columns))
            throw ImportError("copy differs in " + table);
    }
}

MauiDbCopy::Counts MauiDbCopy::countsOf(SqlConn &conn)
{
    Counts out;
    for (const LocalDb::Table &table : LocalDb::tables()) {
        qint64 rows = 0;
        // SQLite lists no columns for a table that does not exist. Such a table counts as 0 rows,
        // where preparing the SELECT would fail.
        if (!columnsOf(conn, table.name).isEmpty()) {
            SqlStmt stmt = conn.prepare("SELECT COUNT(*) AS n FROM " + quoted(table.name));
            stmt.step();
            rows = stmt.wholeOrNone(QStringLiteral("n")).value_or(0);
        }
        out.append({table.name, rows});
    }
    return out;
}

QStringList MauiDbCopy::columnsOf(SqlConn &conn, const QString &table)
{
    QStringList names;
    SqlStmt stmt = conn.prepare("PRAGMA table_info(" + quoted(table) + ")");
    while (stmt.step())
        names << stmt.text(QStringLiteral("name"));
    return names;
}

// Writes one line per row, for example [7, "ab", null], so two databases can be compared as plain
// strings.
QString MauiDbCopy::rowsText(SqlConn &conn, const QString &table, const QStringList &columns)
{
    QStringList quotedColumns;
    for (const QString &c : columns)
        quotedColumns << quoted(c);
    // SQLite promises no row order without ORDER BY, and equal rows in a different order would
    // look like a difference.
    const QString order = columns.contains(QLatin1String("Id")) ? QStringLiteral(" ORDER BY \"Id\"") : QString();
    SqlStmt stmt = conn.prepare("SELECT " + quotedColumns.join(", ") + " FROM " + quoted(table) + order);
    QStringList rows;
    while (stmt.step()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << valueText(stmt.value(i));
        rows << '[' + values.join(", ") + ']';
    }
    return rows.join('\n');
}
