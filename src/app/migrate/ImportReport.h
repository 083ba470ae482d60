#pragma once

#include "net/JsonObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// What one run of the earlier app's import did.
struct ImportReport {
    QString source = QStringLiteral("none");
    bool alreadyDone = false;
    QStringList prefs;
    QString cred = QStringLiteral("none");
    std::optional<QString> credUser;
    std::optional<QString> integrity;
    // Rows per table of this application's database, in table order.
    QList<QPair<QString, qint64>> counts;
    QStringList notes;
    std::optional<QString> error;

    // Stored as the done marker; "at" is the time of the call.
    JsonObjectPtr toJson() const;
    // The marker's object with the remaining fields, indented by two blanks.
    QString toString() const;

    // "{KvRow: 3, PendingOp: 1, CountLine: 0}"
    static QString countsText(const QList<QPair<QString, qint64>> &counts);
};
