/*
 * Recovers the rows of two tables from a database that may be damaged. read opens the file and
 * hands each table to readTable, which tries one full read and, if that fails, fetches the rows by
 * id up to the number highestId finds. The result keeps apart an empty table, a partly read one
 * and an unreadable one.
 */
#include "data/DbSalvage.h"

#include "data/SqlConn.h"
#include "data/SqliteError.h"

#include <QFile>

namespace {

DbSalvage::Row rowOf(const SqlStmt &stmt, const QStringList &names)
{
    DbSalvage::Row row;
    for (int i = 0; i < names.size(); ++i)
        row.append({names[i], stmt.value(i)});
    return row;
}

QList<DbSalvage::Row> allRows(SqlConn &conn, const QString &table)
{
    // A table name cannot be bound as a parameter, so it is quoted into the text; the names come
    // from the constants in read.
    SqlStmt stmt = conn.prepare("SELECT * FROM \"" + table + "\" ORDER BY \"Id\"");
    const QStringList names = stmt.columnNames();
    QList<DbSalvage::Row> rows;
    while (stmt.step())
        rows << rowOf(stmt, names);
    return rows;
}

// Gives nothing for an error, for no row and for a value that is not an integer, such as the NULL
// that MAX returns on an empty table.
std::optional<qint64> firstWhole(SqlConn &conn, const QString &sql, const QString &table)
{
    try {
        SqlStmt stmt = conn.prepare(sql);
        if (sql.contains('?'))
            stmt.bind(1, table);
        if (!stmt.step())
            return std::nullopt;
        const SqlValue v = stmt.value(0);
        return std::holds_alternative<qint64>(v) ? std::optional<qint64>(std::get<qint64>(v)) : std::nullopt;
    } catch (const SqliteError &) {
        return std::nullopt;
    }
}

}

// The larger of the table's own highest id (its b-tree's right edge) and the
// id counter; either may sit on a damaged page.
std::optional<qint64> DbSalvage::highestId(SqlConn &conn, const QString &table)
{
    const auto fromRows = firstWhole(conn, "SELECT MAX(\"Id\") FROM \"" + table + "\"", table);
    const auto fromCounter = firstWhole(conn, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), table);
    // With a highest row of 40 and a counter of 55 the result is 55. If one of them cannot be read
    // it counts as 0 and the other decides.
    const qint64 high = std::max(fromRows.value_or(0), fromCounter.value_or(0));
    return high > 0 ? std::optional<qint64>(high) : std::nullopt;
}

DbSalvage::Table DbSalvage::readTable(SqlConn &conn, const QString &table)
{
    try {
        SqlStmt exists = conn.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"));
        exists.bind(1, table);
        // A table that is not there has nothing to lose, so it counts as empty and complete.
        if (!exists.step())
            return {QList<Row>(), false};
    } catch (const SqliteError &) {
        return {std::nullopt, false};
    }
    try {
        return {allRows(conn, table), false};
    } catch (const SqliteError &) {
        // Read what the damage left row by row below.
    }
    const std::optional<qint64> high = highestId(conn, table);
    const qint64 last = high.value_or(guessedHighestId);
    QList<Row> kept;
    int failed = 0;
    for (qint64 id = 1; id <= last; ++id) {
        try {
            // Prepared and run inside the try for each id, so a damaged page costs the rows on it
            // and not the rest. An id without a row is a plain gap, not a failure.
            SqlStmt stmt = conn.prepare("SELECT * FROM \"" + table + "\" WHERE \"Id\" = ?");
            stmt.bind(1, id);
            if (stmt.step())
                kept << rowOf(stmt, stmt.columnNames());
        } catch (const SqliteError &) {
            ++failed;
        }
    }
    // Failures without a single row saved mean unreadable, not empty.
    if (kept.isEmpty() && failed > 0)
        return {std::nullopt, false};
    // Also lossy when the last id was a guess, since rows may lie beyond it.
    return {kept, failed > 0 || !high};
}

DbSalvage::Carried DbSalvage::read(const QString &path)
{
    if (!QFile::exists(path))
        return {{QList<Row>(), false}, {QList<Row>(), false}};
    try {
        SqlConn conn(path, SqlConn::Mode::ReadOnly);
        Carried carried;
        carried.ops = readTable(conn, QStringLiteral("PendingOp"));
        carried.counts = readTable(conn, QStringLiteral("CountLine"));
        return carried;
    } catch (const SqliteError &) {
        return {{std::nullopt, false}, {std::nullopt, false}};
    }
}
