#pragma once

#include "data/PendingOp.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

// The queue of one scope as it is listed for the user, read on a worker's connection from one
// state of the file: a queue of thousands costs the window nothing while it is read.
struct QueueSnapshot {
    QList<PendingOp> operations;
    // The operations of vouchers the server saved and did not post.
    QSet<qint64> savedUnposted;

    static QCoro::Task<QueueSnapshot> read(QString scope);
};
