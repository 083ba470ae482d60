/*
 * Works out how documents change account balances and keeps those changes counted until a fetched
 * balance list includes them. _effects derives them from a payload, both while the document is
 * queued and when confirmPushed books them in a stored ledger under the next sequence number.
 * Storing a fetched list records the ledger's last number as that list's mark;
 * pendingBalanceEffects then adds the queue's effects and the ledger entries above the mark.
 * Fetching with storing, and sending with confirming, must each run whole under the balance lock,
 * or a mark could misjudge what its list contains.
 */
#include "data/Data.h"

#include "core/Rounding.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "net/Json.h"
#include "session/AppSession.h"

#include <cmath>

namespace {

const QString pushedKey = QStringLiteral("bal.pushed");

// Payload values as the balance rules read them: keys exactly as spelled, a
// whole number only from an integer or a text of one.
qint64 _whole(const JsonObjectPtr &payload, const char *key)
{
    const JsonValue v = payload->value(QString::fromLatin1(key));
    if (v.isInt())
        return v.integer();
    if (!v.isText())
        return 0;
    bool ok = false;
    // Text " 42 " gives 42, while "42.0" is not a whole number in text and gives 0.
    const qint64 n = v.text().trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// Missing, unreadable and non-finite values count as 0, so a NaN cannot spread through the sums.
double _real(const JsonValue &v)
{
    if (v.isInt())
        return double(v.integer());
    if (v.isReal())
        return std::isfinite(v.real()) ? v.real() : 0.0;
    if (!v.isText())
        return 0.0;
    bool ok = false;
    const double x = v.text().trimmed().toDouble(&ok);
    return ok && std::isfinite(x) ? x : 0.0;
}

double _real(const JsonObjectPtr &payload, const char *key) { return _real(payload->value(QString::fromLatin1(key))); }

void _add(Data::Effects &effects, qint64 account, double amount)
{
    if (account == 0 || amount == 0)
        return;
    // Rounding at each step stops binary residue from keeping a settled account in the map: 0.1
    // plus 0.2 is stored as 0.3, and adding -0.3 then removes the entry.
    const double sum = rounding::awayFromZero(effects.value(account) + amount, 2);
    if (sum == 0)
        effects.remove(account);
    else
        effects.insert(account, sum);
}

Data::Effects _invoiceEffects(qint64 tp, const JsonObjectPtr &payload)
{
    Data::Effects effects;
    const int sign = tp == 22 ? 1 : tp == 23 ? -1 : 0;
    const qint64 account = _whole(payload, "GetCSAID");
    if (sign == 0 || account == 0)
        return effects;
    double amount = _real(payload, "GetTotalNet");
    if (amount == 0)
        amount = _real(payload, "GetTotal");
    // The payment is taken off unless GetHowBill is 2. With tp 22, a net total of 100 and a
    // payment of 30, the account changes by +70, or by +100 when GetHowBill is 2. A missing
    // GetHowBill reads as 0, so the payment is subtracted.
    if (_whole(payload, "GetHowBill") != 2)
        amount -= _real(payload, "GetPayment");
    amount = rounding::awayFromZero(amount, 2);
    // A document paid in full or overpaid leaves no effect; the sign comes from tp alone.
    if (amount > 0)
        _add(effects, account, sign * amount);
    return effects;
}

Data::Effects _takePayEffects(qint64 tp, const JsonObjectPtr &payload)
{
    Data::Effects effects;
    const int sign = tp == 7 ? -1 : tp == 8 ? 1 : 0;
    const JsonValue lines = payload->value(u"Lines");
    if (sign == 0 || !lines.isList())
        return effects;
    const qint64 box = _whole(payload, "GetAcc181");
    for (const JsonValue &line : *lines.list()) {
        if (!line.isObject())
            continue;
        const qint64 account = _whole(line.object(), "GetAccount");
        const double amount = _real(line.object(), "GetTotal");
        if (account == 0 || amount == 0)
            continue;
        _add(effects, account, sign * amount);
        // The box takes the opposite side of each line: with tp 7, a line of 50 gives its account
        // -50 and the box +50, and tp 8 reverses both. Should the line's account be the box
        // itself, the two cancel out.
        if (box != 0)
            _add(effects, box, -sign * amount);
    }
    return effects;
}

void _addAll(Data::Effects &into, const Data::Effects &from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        _add(into, it.key(), it.value());
}

std::optional<qint64> _wholeNumber(const JsonValue &v)
{
    if (v.isInt())
        return v.integer();
    // Stored numbers may come back as reals; their fraction is cut off. The bound keeps the cast
    // within the range of qint64, since converting a larger value is undefined.
    if (v.isReal() && std::isfinite(v.real()) && std::abs(v.real()) < 9.0e18)
        return qint64(v.real());
    return std::nullopt;
}

// _ledger reads these three back by position, so their order and count are part of the stored
// format.
JsonValue _entryJson(const Data::PushedEntry &e)
{
    auto triple = JsonList::create();
    *triple = {JsonValue(e.seq), JsonValue(e.account), JsonValue(e.amount)};
    return JsonValue(triple);
}

}

Data::Effects Data::_effects(const QString &kind, qint64 tp, const JsonObjectPtr &payload)
{
    if (!payload)
        return {};
    if (kind == QLatin1String("invoice"))
        return _invoiceEffects(tp, payload);
    if (kind == QLatin1String("takepay"))
        return _takePayEffects(tp, payload);
    return {};
}

QString Data::_markKey(const QString &listKey) { return QStringLiteral("balmark:") + listKey; }

QCoro::Task<Data::Ledger> Data::_ledger()
{
    Ledger ledger;
    const JsonObjectPtr record = co_await LocalStore::getMap(k(pushedKey));
    if (!record)
        co_return ledger;
    // The last number is kept apart from the entries, so it stays valid when old entries are
    // trimmed or the entry list is unreadable.
    ledger.last = _wholeNumber(record->value(u"s")).value_or(0);
    const JsonValue entries = record->value(u"e");
    if (!entries.isList())
        co_return ledger;
    for (const JsonValue &entry : *entries.list()) {
        // A malformed entry is skipped alone, and the others still count.
        if (!entry.isList() || entry.list()->size() != 3)
            continue;
        const JsonList &triple = *entry.list();
        const auto seq = _wholeNumber(triple[0]);
        const auto account = _wholeNumber(triple[1]);
        if (!seq || !account || !triple[2].isNumber())
            continue;
        ledger.entries.append({*seq, *account, _real(triple[2])});
    }
    co_return ledger;
}

QCoro::Task<qint64> Data::_balanceMark(QString listKey)
{
    const JsonValue mark = co_await LocalStore::get(k(_markKey(listKey)));
    // Without a mark the answer is 0. Booked numbers start at 1, so the whole ledger then counts
    // for the list.
    co_return _wholeNumber(mark).value_or(0);
}

QCoro::Task<> Data::_putBalanceList(QString listKey, JsonListPtr rows)
{
    qint64 last = 0;
    try {
        last = (co_await _ledger()).last;
    } catch (...) {
        // An unreadable record counts as none: every later push still counts for this list.
        last = 0;
    }
    // The mark is handed over in the same call as the rows, because it is only true of these rows:
    // it says that pushes up to `last` are already in their balances.
    LocalStore::Rows mark;
    mark.append({k(_markKey(listKey)), JsonValue(last)});
    co_await LocalStore::setChunked(k(listKey), std::move(rows), mark);
}

QCoro::Task<Data::Effects> Data::pendingBalanceEffects(QString listKey)
{
    Effects effects;
    QList<PendingOp> ops;
    try {
        ops = co_await LocalStore::pending(AppSession::scope());
    } catch (...) {
        co_return effects;
    }
    for (const PendingOp &op : ops) {
        try {
            const JsonValue payload = Json::parse(op.payloadJson.toUtf8());
            if (payload.isObject())
                _addAll(effects, _effects(op.kind, op.tp, payload.object()));
        } catch (const JsonFormatError &) {
            // Its own effect is lost; the rest stands.
        }
    }
    try {
        const qint64 mark = co_await _balanceMark(listKey);
        const Ledger ledger = co_await _ledger();
        for (const PushedEntry &entry : ledger.entries) {
            // With a mark of 5, an entry numbered 5 is already in the list's balances and is left
            // out, while one numbered 6 is added.
            if (entry.seq > mark)
                _add(effects, entry.account, entry.amount);
        }
    } catch (...) {
        // The queued effects alone are still better than none.
    }
    co_return effects;
}

QCoro::Task<> Data::confirmPushed(PendingOp op, JsonObjectPtr payload)
{
    const Effects effects = _effects(op.kind, op.tp, payload);
    bool booked = false;
    // A document without effects takes no sequence number and is simply deleted from the queue
    // below.
    if (!effects.isEmpty()) {
        try {
            const Ledger ledger = co_await _ledger();
            // All accounts of one operation share its number, so a mark covers the operation whole
            // or not at all: after a last number of 7, each of its entries gets 8.
            const qint64 seq = ledger.last + 1;
            QList<PushedEntry> entries = ledger.entries;
            for (auto it = effects.begin(); it != effects.end(); ++it)
                entries.append({seq, it.key(), it.value()});
            if (entries.size() > pushedKept)
                entries = entries.mid(entries.size() - pushedKept);
            auto list = JsonList::create();
            list->reserve(size_t(entries.size()));
            for (const PushedEntry &entry : entries)
                list->push_back(_entryJson(entry));
            auto record = JsonObject::create();
            record->insert(QStringLiteral("s"), seq);
            record->insert(QStringLiteral("e"), JsonValue(list));
            // Deleting the operation and writing the ledger go in one call, since the effect moves
            // from queue to ledger: done apart, a stop in between would count it twice or lose it.
            co_await LocalStore::deleteOpAnd(op.id, k(pushedKey), record);
            booked = true;
        } catch (...) {
            // The sent operation must leave the queue even if its effect is lost.
            booked = false;
        }
    }
    // This waits until after the try block because C++ does not allow co_await inside a catch
    // handler.
    if (!booked)
        co_await LocalStore::deleteOp(op.id);
}
