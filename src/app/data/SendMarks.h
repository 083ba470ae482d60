#pragma once

#include <QHash>
#include <QString>
#include <optional>

class SqlConn;

// The durable marks of writes leaving for the server: one row per operation in the
// key-value table, committed before the write goes. Recording the operation's outcome
// removes its mark in the same transaction, so a mark still there when the file opens
// tells of a send cut short with the process that made it.
class SendMarks {
public:
    static void write(SqlConn &conn, qint64 id, qint64 savedId);
    // Nothing without a mark; else the server's id of what it saved (0 before any answer).
    static std::optional<qint64> read(SqlConn &conn, qint64 id);
    static void clear(SqlConn &conn, qint64 id);
    // Every mark that holds a saved id: operation id to the server's id.
    static QHash<qint64, qint64> saved(SqlConn &conn);
    // Every operation whose mark holds no saved id is held as outcome unknown, as after a
    // fault once its request had left; marks with a saved id stay for the push to finish.
    static void settleInterrupted(SqlConn &conn);

private:
    static const QString prefix;
    // Every mark: operation id to its saved id (0 before any answer).
    static QHash<qint64, qint64> all(SqlConn &conn);
    static QString keyOf(qint64 id);
};
