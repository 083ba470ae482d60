#pragma once

#include "data/CountLine.h"
#include "data/PendingOp.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class SqlConn;

// What an apply sent of one count line: the line and the quantity it counted then.
struct CountSent {
    qint64 lineId = 0;
    double qty = 0;
};

// The stock count's writes that span many rows, each one transaction, and the read of a whole
// count. What an apply sent leaves the lines together with its outcome (queued, or accepted),
// so a count is never both applied and still open; lines counted meanwhile stay.
class CountStore {
public:
    // A count being sent: its queued form and the quantities sent, kept under one mark until
    // the answer is settled.
    struct Sending {
        QString mark;
        PendingOp op;
        qint64 wid = 0;
        QList<CountSent> sent;
    };

    // The lines of the store left on the device once what was sent is cleared.
    using Left = QList<CountLine>;

    // Queues the count and clears what it sent; `sending` names the mark settled with it.
    static QCoro::Task<std::pair<qint64, Left>> queue(PendingOp op, qint64 wid, QList<CountSent> sent,
                                                      QString sending = QString());
    // The durable mark of a count leaving for the server, committed before the request goes.
    static QCoro::Task<Sending> markSending(PendingOp op, qint64 wid, QList<CountSent> sent);
    // The server took the count: the mark goes and what was sent is cleared.
    static QCoro::Task<Left> settleAccepted(Sending sending);
    // The server did not act on it: the lines stay as they are.
    static QCoro::Task<> dropMark(QString mark);
    // Counts whose send a past run left cut short: each is queued held (it may have reached the
    // server) and what it sent is cleared.
    static void settleInterrupted(SqlConn &conn);

    // The lines of the store's count, oldest first, read on a worker's connection: a count of
    // thousands costs the window nothing while it is read.
    static QCoro::Task<QList<CountLine>> lines(QString scope, qint64 wid);

    // Writes the balance of every line given, in one transaction; quantities are left alone.
    static QCoro::Task<> saveBalances(QList<CountLine> lines);

    static const QString markPrefix;
};
