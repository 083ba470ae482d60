#include "data/PendingOp.h"

#include "core/L.h"
#include "data/SqlStmt.h"

PendingOp PendingOp::fromRow(const SqlStmt &row)
{
    PendingOp op;
    op.id = row.wholeOrNone("Id").value_or(0);
    op.scope = row.text("Scope");
    op.kind = row.text("Kind");
    op.tp = row.wholeOrNone("Tp").value_or(0);
    op.prop = row.wholeOrNone("Prop").value_or(0);
    op.payloadJson = row.text("PayloadJson");
    op.descr = row.text("Descr");
    op.total = row.numberOrNone("Total").value_or(0);
    const SqlValue created = row.value("CreatedAt");
    op.createdAt =
        std::holds_alternative<qint64>(created) ? StoredTime::fromTicks(std::get<qint64>(created)) : StoredTime(Clock::now());
    op.attempts = row.wholeOrNone("Attempts").value_or(0);
    if (!row.isNull("LastError"))
        op.lastError = row.text("LastError");
    return op;
}

QString PendingOp::errorText() const
{
    if (outcomeUnknown())
        return L::t(QStringLiteral("svc.outcomeUnknown"));
    return lastError.value_or(QString());
}
