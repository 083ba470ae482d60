#pragma once

#include "data/PendingOp.h"

#include <QList>
#include <QString>
#include <optional>

// The pending operations page without its widgets: the queue as last loaded
// and whether a synchronisation started here runs.
struct PendingOpsState {
    // None until the first load ends.
    std::optional<QList<PendingOp>> operations;
    bool syncing = false;

    bool progressShown() const { return syncing || !operations; }
    bool emptyShown() const { return operations && operations->isEmpty(); }

    // Refused and held operations first, each group newest first.
    static QList<PendingOp> sorted(QList<PendingOp> operations);
    // The name of the operation's kind on its card.
    static QString typeName(const PendingOp &op);
    // A sale the server refused over its tax account.
    static bool taxReason(const PendingOp &op);
    // The payload with "GetTax" set to the account (in its place when it had
    // one, else last), every other key and number as it was; none when the
    // payload is no JSON object.
    static std::optional<QString> withTaxAccount(const QString &payloadJson, qint64 account);
};
