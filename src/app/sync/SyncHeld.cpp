/*
 * Carries out the user's decision on an operation held with an unknown outcome: release it for
 * another send or, for a new customer, take the matching one the server already has.
 * `heldCustomerMatch` only looks for a candidate; `takeHeldCustomer` acts on the row it is given,
 * removing the queued customer and putting the real ids into its documents. Both re-read the store
 * first, so an operation settled in the meantime is left alone.
 */
#include "sync/SyncService.h"

#include "core/Errors.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "net/Json.h"
#include "sync/SyncTrace.h"

namespace {

QString folded(const std::optional<QString> &text) { return text.value_or(QString()).trimmed().toCaseFolded(); }

// The name and the phone number a new customer was made with on the device.
struct Card {
    QString name;
    QString phone;
};

std::optional<Card> cardOf(const PendingOp &op)
{
    try {
        const JsonValue payload = Json::parse(op.payloadJson.toUtf8());
        if (!payload.isObject())
            return std::nullopt;
        const auto text = [&](QStringView key) { return Api::dotNetText(payload.object()->value(key)); };
        const QString mobile = text(u"mobile").trimmed();
        // The mobile number wins and the phone is used only when it is blank; `sameCustomer`
        // applies the same rule to the server's row, so like is compared with like.
        return Card{folded(text(u"name")), mobile.isEmpty() ? text(u"phone").trimmed() : mobile};
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
}

// Names ignore case and outer spaces, and either the Arabic or the English one may match. Phones
// must be equal after trimming; two blank ones count as equal, which leaves the name to decide.
bool sameCustomer(const PartyRow &row, const Card &card)
{
    const QString mobile = row.mobile().value_or(QString()).trimmed();
    const QString phone = mobile.isEmpty() ? row.phone().value_or(QString()).trimmed() : mobile;
    return phone == card.phone && (folded(row.arName()) == card.name || folded(row.enName()) == card.name);
}

QCoro::Task<> refetchCustomers() { co_await Data::customers(); }

// Whether the payload holds one of the ids where the push would replace it.
bool carries(const QString &payloadJson, const SyncService::IdMap &ids)
{
    try {
        const JsonValue payload = Json::parse(payloadJson.toUtf8());
        // An identity map finds the places on a copy that is thrown away.
        return payload.isObject() && SyncService::remapTempIds(*payload.object(), ids).changed;
    } catch (const JsonFormatError &) {
        return false;
    }
}

QCoro::Task<std::optional<PendingOp>> heldCustomer(qint64 id)
{
    std::optional<PendingOp> op = co_await LocalStore::pendingOp(id);
    if (!op || op->kind != u"customer" || !op->outcomeUnknown())
        op.reset();
    co_return op;
}

}

QCoro::Task<> SyncService::releaseHeld(qint64 id)
{
    const std::optional<PendingOp> op = co_await LocalStore::pendingOp(id);
    if (!op || !op->outcomeUnknown())
        co_return;
    // Clearing the error text removes the unknown mark that makes a push skip the operation; the
    // attempt count stays.
    co_await LocalStore::noteAttempt(id, op->attempts, std::nullopt);
    SyncTrace::line(QStringLiteral("الحركة #") + QString::number(id) + QStringLiteral(" أُطلقت بقرار المستخدم لإرسال واحد آخر"));
    co_await refreshPending();
}

QCoro::Task<std::optional<PartyRow>> SyncService::heldCustomerMatch(qint64 id)
{
    const std::optional<PendingOp> op = co_await heldCustomer(id);
    const std::optional<Card> card = op ? cardOf(*op) : std::nullopt;
    if (!card)
        co_return std::nullopt;
    const QList<PartyRow> rows = co_await Api::customers();
    std::optional<PartyRow> found;
    int matches = 0;
    for (const PartyRow &row : rows) {
        if (!sameCustomer(row, *card))
            continue;
        ++matches;
        found = row;
    }
    SyncTrace::line(QStringLiteral("الحركة #") + QString::number(id) + QStringLiteral(": عملاء الخادم بالاسم والهاتف نفسيهما: ") + QString::number(matches));
    // Two customers with the same name and phone cannot be told apart here, so several matches
    // give the same answer as none.
    if (matches != 1)
        found.reset();
    co_return found;
}

QCoro::Task<> SyncService::takeHeldCustomer(qint64 id, PartyRow match)
{
    if (match.mid() <= 0)
        throw ArgumentError(QStringLiteral("a customer of the server has an id above 0"));
    const std::optional<PendingOp> op = co_await heldCustomer(id);
    if (!op)
        co_return;
    IdMap ids;
    // With id 7, `aid` 512 and `mid` 88, -1000007 becomes 512 and -2000007 becomes 88, the same
    // scheme the push uses. An account of 0 is left out so that no document is given it.
    if (match.aid() > 0)
        ids.insert(-id - 1000000, match.aid());
    ids.insert(-id - 2000000, match.mid());
    co_await LocalStore::deleteOpRewriting(id, op->scope, remapper(ids));
    SyncTrace::line(QStringLiteral("الحركة #") + QString::number(id) + QStringLiteral(": أُخذ عميل الخادم ") + QString::number(match.mid())
        + QStringLiteral(" بقرار المستخدم — مستنداته تُرحَّل بمعرّفه"));
    // The queue is already rewritten, so a failed refresh must not make the whole step look
    // failed.
    try {
        co_await refetchCustomers();
    } catch (...) {
        // The device's list learns the real ids at its next read.
    }
    co_await refreshPending();
}

QCoro::Task<QList<qint64>> SyncService::queuedForCustomer(qint64 id)
{
    const std::optional<PendingOp> customer = co_await LocalStore::pendingOp(id);
    QList<qint64> found;
    if (!customer || customer->kind != u"customer")
        co_return found;
    // For id 7 these are -1000007 and -2000007, the temporary ids its documents carry until the
    // customer is accepted or taken.
    const qint64 account = -id - 1000000, item = -id - 2000000;
    const IdMap ids{{account, account}, {item, item}};
    const QList<PendingOp> queue = co_await LocalStore::pending(customer->scope);
    for (const PendingOp &op : queue)
        if (op.id != id && carries(op.payloadJson, ids))
            found.append(op.id);
    co_return found;
}
