#pragma once

#include <QString>

class SqlConn;

// The highest operation id ever queued on this device, kept outside the database (a setting
// written once the insert has committed). A database whose operation counter stands below it
// has lost its queue (emptied, truncated or replaced) and is reported as damaged rather than
// read as a first start.
class QueueMark {
public:
    static const QString key;

    // Never fails: the mark is a safety net, and the operation is already queued.
    static void note(qint64 id);
    // SqliteError, naming the set-aside copies that may hold the queue, when the counter is behind.
    static void check(SqlConn &conn, const QString &path);
    // Brings the file's counter up to the mark; runs inside the caller's transaction.
    static void raise(SqlConn &conn);

private:
    static qint64 mark();
    static qint64 counter(SqlConn &conn);
};
