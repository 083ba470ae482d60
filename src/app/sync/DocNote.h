#pragma once

#include "net/Json.h"

#include <QString>

#include <optional>

// The note ("GetNote") of every document payload: stamped with the document's
// title and number, and kept within the server's limit.
class DocNote {
public:
    // UTF-16 code units the server keeps.
    static constexpr qsizetype limit = 250;

    // Cut to the limit, never inside a surrogate pair, then trimmed at the end.
    static QString fit(const QString &text);
    // Fits the document's note and the notes of its lines ("MatsLS", "Lines") in place.
    static void capPayload(JsonObject &payload);
    // "title : number :: note"; an unknown number is written "—".
    static QString stamp(const QString &title, const std::optional<QString> &number, const QString &userNote);
    // Puts the number a queued document got at push time in place of "—".
    static void withNumber(JsonObject &payload, const QString &number);
};
