#pragma once

#include "data/PendingOp.h"

#include <QString>
#include <Qt>

// What the card of one pending operation says, in the current language.
struct PendingCard {
    // Refused: the server refused it, or sending failed before. Held: it may
    // have reached the server, and waits for the user's word.
    enum class Tone { Waiting, Refused, Held };
    // The line under the time: the refusal with its reason, the held state in
    // plain words, the pending tag of an operation never tried, or nothing.
    enum class Note { None, Reason, Held, Pending };

    qint64 id = 0;
    Tone tone = Tone::Waiting;
    QString name;
    QString total;
    // Empty: no line.
    QString description;
    QString timeLine;
    Note note = Note::None;
    QString noteText;
    bool taxFix = false;
    bool sendAgain = false;
    // A voucher the server saved and did not post: posting it now saves nothing again.
    bool post = false;

    // The item role under which a model of the queue hands its cards to the delegate.
    static constexpr int role = Qt::UserRole + 1;

    static PendingCard of(const PendingOp &op, bool savedUnposted = false);
};
