#pragma once

#include "core/Clock.h"
#include "data/StoredTime.h"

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
    StoredTime createdAt = Clock::now();
    qint64 attempts = 0;
    std::optional<QString> lastError;

    // The last error of an operation whose request reached the server but whose
    // answer never came: the server may have saved it, so it is never resent
    // without the user's word.
    static inline const QString outcomeUnknownMark = QStringLiteral("[outcome-unknown]");

    bool rejected() const { return attempts >= 1 || (lastError && !lastError->isEmpty()); }
    bool outcomeUnknown() const { return lastError == outcomeUnknownMark; }
    // The last error as the user reads it.
    QString errorText() const;
    static PendingOp fromRow(const SqlStmt &row);
};
