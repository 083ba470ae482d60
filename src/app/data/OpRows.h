#pragma once

#include "data/PendingOp.h"
#include "data/SqlValue.h"

#include <QList>

class SqlConn;

// An operation as a row of the queue: its column values in statement order, and the insert
// every way into the queue shares, inside the caller's transaction. The caller notes the new
// id (QueueMark::note) once that transaction has committed.
class OpRows {
public:
    static QList<SqlValue> fields(const PendingOp &op);
    static qint64 insert(SqlConn &conn, const PendingOp &op);
};
