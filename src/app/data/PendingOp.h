#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QString>
#include <optional>

class SqlStmt;

// One server operation queued on the device until it can be sent.
struct PendingOp {
    qint64 id = 0;
    QString scope;
    QString kind;
    qint64 tp = 0;
    qint64 prop = 0;
    QString payloadJson;
    QString descr;
    double total = 0;
    QDateTime createdAt = Clock::now();
    qint64 attempts = 0;
    std::optional<QString> lastError;

    bool rejected() const { return attempts >= 1 || (lastError && !lastError->isEmpty()); }
    static PendingOp fromRow(const SqlStmt &row);
};
