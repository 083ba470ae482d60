#pragma once

#include <QList>
#include <QPair>
#include <QString>

class SqlConn;

// Carries the earlier app's database into this application's file. The
// earlier file is only ever read: it is opened read-only and copied with
// SQLite's backup, and the schema upkeep runs on the copy alone. A file left
// half-written by a crash is read through a recovered private copy.
class MauiDbCopy {
public:
    // True when the target is missing or holds neither pending operations
    // nor count lines: nothing of this application's own would be replaced.
    static bool targetIsBlank(const QString &target);
    // Copies, upgrades and checks the copy beside the target ("<target>.import"),
    // then writes it into the target. A failed check leaves the work file
    // and the target as they were.
    static void copy(const QString &source, const QString &target);

private:
    using Counts = QList<QPair<QString, qint64>>;

    static void copyFrom(const QString &source, const QString &target);
    static QString recoveredCopy(const QString &source, const QString &recovered);
    static void copyInto(SqlConn &from, const QString &target);
    static void verify(SqlConn &source, const QString &work);
    static Counts countsOf(SqlConn &conn);
    static QStringList columnsOf(SqlConn &conn, const QString &table);
    static QString rowsText(SqlConn &conn, const QString &table, const QStringList &columns);
};
