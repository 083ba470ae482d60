#pragma once

#include "net/Json.h"

#include <QString>

#include <optional>

// Refuses a document whose debit account is also its credit account.
class AccGuard {
public:
    // The account on both sides of the document, 0 when there is none.
    static qint64 offender(const JsonObject &payload);
    // The refusal under the message key ("acc.sameSave", "acc.samePost") naming the account.
    static QString message(const QString &key, qint64 accountId, const std::optional<QString> &name = std::nullopt);
    // "name (#id)", or "#id" without a name.
    static QString accountLabel(qint64 accountId, const std::optional<QString> &name);
};
