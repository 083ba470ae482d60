#pragma once

#include <QCoro/QCoroTask>
#include <QHash>

// The server's ids the device already holds for its documents: an answer that gives one of
// them to another document cannot be trusted.
class KnownIds {
public:
    // Whether a customer of the device's lists has that id or that account (ids above 0 only).
    static QCoro::Task<bool> customer(qint64 mid, qint64 aid);
    // Whether another operation's send mark holds that saved voucher id.
    static QCoro::Task<bool> voucher(qint64 savedId, qint64 opId);
    // The saved and not yet posted vouchers: operation id to the server's id.
    static QCoro::Task<QHash<qint64, qint64>> savedVouchers();
};
