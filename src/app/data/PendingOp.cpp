#include "data/PendingOp.h"

#include "core/L.h"
#include "data/SqlStmt.h"

PendingOp PendingOp::fromRow(const SqlStmt &row)
{
    const SqlValue created = row.value("CreatedAt");
    // Made whole, without a default time first: the queue is also read on workers, where the
    // clock, which tests move, is asked only for a row without its time.
    return PendingOp{
        .id = row.wholeOrNone("Id").value_or(0),
        .scope = row.text("Scope"),
        .kind = row.text("Kind"),
        .tp = row.wholeOrNone("Tp").value_or(0),
        .prop = row.wholeOrNone("Prop").value_or(0),
        .payloadJson = row.text("PayloadJson"),
        .descr = row.text("Descr"),
        .total = row.numberOrNone("Total").value_or(0),
        .createdAt = std::holds_alternative<qint64>(created) ? StoredTime::fromTicks(std::get<qint64>(created))
                                                             : StoredTime(Clock::now()),
        .attempts = row.wholeOrNone("Attempts").value_or(0),
        .lastError = row.isNull("LastError") ? std::nullopt : std::optional<QString>(row.text("LastError")),
    };
}

QString PendingOp::errorText() const
{
    if (outcomeUnknown())
        return L::t(QStringLiteral("svc.outcomeUnknown"));
    return lastError.value_or(QString());
}
