/*
 * Turns one queued operation into the texts, tone and button flags of its card, so drawing needs
 * no further look at the operation. An unknown outcome is tested first for tone and note alike and
 * so outranks a refusal.
 */
#include "ui/pages/shell/PendingCard.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "ui/pages/shell/PendingOpsPage.h"

namespace {

PendingCard::Tone toneOf(const PendingOp &op)
{
    if (op.outcomeUnknown())
        return PendingCard::Tone::Held;
    return op.rejected() ? PendingCard::Tone::Refused : PendingCard::Tone::Waiting;
}

QString timeLineOf(const PendingOp &op)
{
    QString line = L::ltr(Fmt::dayTime(op.createdAt.local()));
    if (op.attempts > 0)
        line += QStringLiteral("  ·  ") + L::f(QStringLiteral("pend.attempts"), {op.attempts});
    return line;
}

void setNote(PendingCard &card, const PendingOp &op)
{
    // The first match wins. A recorded error gives its reason even if the operation does not count
    // as rejected, and a rejected one without error text matches no branch and keeps Note::None.
    if (op.outcomeUnknown()) {
        card.note = PendingCard::Note::Held;
        card.noteText = QStringLiteral("⚠ ") + op.errorText();
    } else if (!op.lastError.value_or(QString()).trimmed().isEmpty()) {
        card.note = PendingCard::Note::Reason;
        card.noteText = L::t(QStringLiteral("pend.reason")) + SafeText::clean(*op.lastError);
    } else if (!op.rejected()) {
        card.note = PendingCard::Note::Pending;
        card.noteText = L::t(QStringLiteral("vis.pendingTag"));
    }
}

}

PendingCard PendingCard::of(const PendingOp &op, bool savedUnposted)
{
    PendingCard card;
    card.id = op.id;
    card.tone = toneOf(op);
    card.name = PendingOpsState::typeName(op);
    card.total = Fmt::n(op.total);
    if (!op.descr.trimmed().isEmpty())
        card.description = op.descr;
    card.timeLine = timeLineOf(op);
    setNote(card, op);
    card.taxFix = PendingOpsState::taxReason(op);
    card.sendAgain = op.outcomeUnknown();
    // Posting and sending again exclude each other, which lets the delegate give both buttons the
    // same place.
    card.post = savedUnposted && !op.outcomeUnknown();
    return card;
}
